#include "platform/system/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/system/DebugOutput.h"
#include "platform/system/PrivateFolder.h"

namespace Platform {

namespace {

// A connection that has not sent its byte within this time is given up.
constexpr uint64_t kPendingLimitNs = 2'000'000'000;
constexpr size_t kMaxPending = 8;

uint64_t MonotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The per-user folder for the lock and the socket.
std::string RunFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && IsOwnFolder(TrimSlashes(runtime)))
        return TrimSlashes(runtime);
    return PrivateCacheFolder("tamo-run");
}

std::string FileSafe(const std::string& name) {
    std::string out;
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                     (byte >= '0' && byte <= '9') || byte == '.' || byte == '_' || byte == '-';
        if (plain) {
            out.push_back(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}

std::string Fnv1a64Hex(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Both files share one stem so they always belong together; it is hashed when the
// socket's path would not fit in a socket address.
std::string Stem(const std::string& name) {
    std::string folder = RunFolder();
    if (folder.empty())
        return {};
    std::string stem = folder + "/" + FileSafe(name);
    if (stem.size() + 5 >= sizeof(sockaddr_un{}.sun_path))
        stem = folder + "/tamo-" + Fnv1a64Hex(name);
    return stem;
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    return true;
}

}  // namespace

std::string InstanceLock::LockPath(const std::string& name) {
    std::string stem = Stem(name);
    return stem.empty() ? stem : stem + ".lock";
}

std::string InstanceLock::SocketPath(const std::string& name) {
    std::string stem = Stem(name);
    return stem.empty() ? stem : stem + ".sock";
}

InstanceLock::InstanceLock(std::string name) : name_(std::move(name)) {}

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::Acquire() {
    if (held_)
        return true;
    std::string lockPath = LockPath(name_);
    int fd = lockPath.empty() ? -1 : open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Without a place for the lock we cannot tell whether another copy runs; let
        // this one run rather than refuse to start at all.
        OutputDebugText("InstanceLock: cannot open the lock file; running unguarded\n");
        held_ = true;
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    lockFd_ = fd;
    held_ = true;

    // Only the lock holder gets here, so a socket file left behind is stale.
    std::string socketPath = SocketPath(name_);
    sockaddr_un address{};
    if (!MakeAddress(socketPath, address))
        return true;
    unlink(socketPath.c_str());
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return true;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0) {
        close(listener);
        OutputDebugText("InstanceLock: cannot listen for restore requests\n");
        return true;
    }
    listenFd_ = listener;
    socketPath_ = socketPath;
    return true;
}

bool InstanceLock::IsHeld() const {
    return held_;
}

void InstanceLock::Release() {
    for (const Pending& p : pending_)
        close(p.fd);
    pending_.clear();
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        unlink(socketPath_.c_str());
        socketPath_.clear();
    }
    if (lockFd_ >= 0) {
        // The lock file stays: removing it would let a newcomer lock a fresh file
        // while a late one still locks the old.
        close(lockFd_);
        lockFd_ = -1;
    }
    held_ = false;
}

bool InstanceLock::PollRestoreRequest() {
    if (listenFd_ < 0)
        return false;
    const uid_t self = getuid();
    const uint64_t now = MonotonicNanos();
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            break;  // nothing waiting (or a transient failure: try next time)
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != self) {
            close(fd);
            continue;
        }
        if (pending_.size() >= kMaxPending) {
            close(pending_.front().fd);
            pending_.erase(pending_.begin());
        }
        pending_.push_back({fd, now});
    }

    bool requested = false;
    for (size_t i = 0; i < pending_.size();) {
        char byte = 0;
        ssize_t got = recv(pending_[i].fd, &byte, 1, MSG_DONTWAIT);
        bool waiting = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        if (got == 1)
            requested = true;
        if (waiting && now - pending_[i].acceptedNs < kPendingLimitNs) {
            ++i;
            continue;
        }
        close(pending_[i].fd);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return requested;
}

bool InstanceLock::SendRestoreRequest(const std::string& name) {
    sockaddr_un address{};
    if (!MakeAddress(SocketPath(name), address))
        return false;
    // Non-blocking, so a holder that stopped accepting cannot stall the newcomer.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const char byte = 'R';
        sent = send(fd, &byte, 1, MSG_NOSIGNAL) == 1;
    }
    close(fd);
    return sent;
}

}  // namespace Platform
