/*
 * Resolves host names to IPv4 addresses and runs one non-blocking TCP connection per object over
 * the POSIX socket calls. A connection goes through Create and Connect; if Connect gives
 * InProgress, the caller waits for the socket to become writable and then asks ConnectSucceeded.
 * After that, Send and Receive are paired with Wait. The socket methods share just the descriptor,
 * while name lookup uses a replaceable resolver kept behind a mutex.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <mutex>

namespace Platform {

namespace {
std::mutex& ResolverMutex() {
    static std::mutex mutex;
    return mutex;
}
Resolver& TestResolver() {
    static Resolver resolver;
    return resolver;
}

bool SystemResolve(const std::string& host, uint32_t* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    if (found->ai_family == AF_INET && found->ai_addr) {
        *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
        ok = true;
    }
    freeaddrinfo(found);
    return ok;
}
}  // namespace

bool ResolveIPv4(const std::string& host, uint32_t* address) {
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
        *address = dotted.s_addr;
        return true;
    }
    // The resolver is copied under the lock and called after the lock is gone, so a slow lookup
    // holds up no other thread and a resolver may itself call SetResolverForTesting without
    // deadlock.
    Resolver resolver;
    {
        std::lock_guard<std::mutex> lock(ResolverMutex());
        resolver = TestResolver();
    }
    return resolver ? resolver(host, address) : SystemResolve(host, address);
}

void SetResolverForTesting(Resolver resolver) {
    std::lock_guard<std::mutex> lock(ResolverMutex());
    TestResolver() = std::move(resolver);
}

TcpSocket::~TcpSocket() {
    Close();
}

bool TcpSocket::Create() {
    // An object can be reused: the old descriptor is closed first, or it would leak when fd_ is
    // overwritten.
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd_ >= 0;
}

void TcpSocket::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    // With -1 stored, a second Close, or the destructor after Close, does nothing.
    fd_ = -1;
}

ConnectResult TcpSocket::Connect(uint32_t address, uint16_t port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return ConnectResult::Connected;
    return errno == EINPROGRESS ? ConnectResult::InProgress : ConnectResult::Failed;
}

bool TcpSocket::ConnectSucceeded() const {
    int error = 0;
    socklen_t size = sizeof error;
    // Reading SO_ERROR also clears the pending error, so the answer has to be taken from the first
    // call.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return false;
    return error == 0;
}

WaitResult TcpSocket::Wait(bool readable, bool writable, int timeoutMs) const {
    // poll, not select: select cannot watch a descriptor above 1023.
    pollfd entry{};
    entry.fd = fd_;
    entry.events = static_cast<short>((readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
    int ready;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return WaitResult::Failed;
    if (ready == 0)
        return WaitResult::TimedOut;
    if (entry.revents & (POLLERR | POLLNVAL))
        return WaitResult::Failed;
    // A hang-up counts as readable so that the caller goes on to Receive, which hands out what is
    // still buffered and then reports the close.
    if ((readable && (entry.revents & (POLLIN | POLLHUP))) ||
        (writable && (entry.revents & POLLOUT)))
        return WaitResult::Ready;
    return WaitResult::TimedOut;
}

ssize_t TcpSocket::Send(const char* data, size_t size) {
    const ssize_t sent = ::send(fd_, data, size, MSG_NOSIGNAL);
    return sent < 0 ? -1 : sent;
}

ssize_t TcpSocket::Receive(char* data, size_t size) {
    const ssize_t got = ::recv(fd_, data, size, 0);
    return got < 0 ? -1 : got;
}

}  // namespace Platform
