#include "platform/files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace Platform::Files {

namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

std::string MapSeparators(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool NameExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The first name in byte order in `folder` that equals `name` but for case. The
// folder is read afresh each time: a cache would have to notice files made since.
bool FindCaseMatch(const std::string& folder, const std::string& name, std::string& match) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        std::string candidate = entry->d_name;
        if (!EqualNoCase(candidate, name))
            continue;
        if (!found || candidate < match) {
            match = candidate;
            found = true;
        }
    }
    ::closedir(dir);
    return found;
}

// Splits a mapped path into its folder part (without the trailing '/', "/" for
// the root, "" for none) and its last component.
void SplitLast(const std::string& path, std::string& folder, std::string& name) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// ---- text-mode streams --------------------------------------------------------
// A text stream reads through this cookie: CR LF reaches the caller as LF, a lone
// CR stays. Positions are those of the file, so ftell after dropped CRs is a few
// bytes off, as it may be on text streams.

struct TextCookie {
    int fd = -1;
    std::array<char, 4096> raw{};
    std::size_t pos = 0;
    std::size_t len = 0;
    bool pendingCr = false;  // a CR was consumed; its fate depends on the next byte

    // Bytes taken from the file but not yet handed out.
    off_t Unread() const { return off_t(len - pos) + (pendingCr ? 1 : 0); }
    void Drop() {
        pos = len = 0;
        pendingCr = false;
    }
};

ssize_t TextRead(void* c, char* buf, size_t size) {
    auto* cookie = static_cast<TextCookie*>(c);
    size_t out = 0;
    while (out < size) {
        if (cookie->pos == cookie->len) {
            if (out > 0 && !cookie->pendingCr)
                break;
            ssize_t n;
            do {
                n = ::read(cookie->fd, cookie->raw.data(), cookie->raw.size());
            } while (n < 0 && errno == EINTR);
            if (n < 0)
                return out > 0 ? ssize_t(out) : -1;
            if (n == 0) {
                if (cookie->pendingCr) {  // a CR at the very end stays
                    cookie->pendingCr = false;
                    buf[out++] = '\r';
                }
                break;
            }
            cookie->pos = 0;
            cookie->len = size_t(n);
        }
        char ch = cookie->raw[cookie->pos];
        if (cookie->pendingCr) {
            cookie->pendingCr = false;
            if (ch == '\n') {
                ++cookie->pos;
                buf[out++] = '\n';
            } else {
                buf[out++] = '\r';  // lone CR; `ch` is looked at again next round
            }
        } else if (ch == '\r') {
            ++cookie->pos;
            cookie->pendingCr = true;
        } else {
            ++cookie->pos;
            buf[out++] = ch;
        }
    }
    return ssize_t(out);
}

ssize_t TextWrite(void* c, const char* buf, size_t size) {
    auto* cookie = static_cast<TextCookie*>(c);
    // Writing after reading continues where the caller has read to, not where
    // our read-ahead left the file.
    if (cookie->Unread() > 0) {
        if (::lseek(cookie->fd, -cookie->Unread(), SEEK_CUR) < 0)
            return -1;
    }
    cookie->Drop();
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(cookie->fd, buf + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += size_t(n);
    }
    return ssize_t(done);
}

int TextSeek(void* c, off64_t* offset, int whence) {
    auto* cookie = static_cast<TextCookie*>(c);
    off_t target;
    if (whence == SEEK_CUR) {
        off_t here = ::lseek(cookie->fd, 0, SEEK_CUR);
        if (here < 0)
            return -1;
        target = ::lseek(cookie->fd, here - cookie->Unread() + *offset, SEEK_SET);
    } else {
        target = ::lseek(cookie->fd, *offset, whence);
    }
    if (target < 0)
        return -1;
    cookie->Drop();
    *offset = target;
    return 0;
}

int TextClose(void* c) {
    auto* cookie = static_cast<TextCookie*>(c);
    int rc = ::close(cookie->fd);
    delete cookie;
    return rc;
}

// The name WriteFileAtomic gives its temporary for `name`, up to the process id:
// hidden, and short enough to stay inside NAME_MAX.
std::string TemporaryPrefix(const std::string& name) {
    return "." + name.substr(0, 180) + ".tmp";
}

// "<pid>-<n>", both decimal, as WriteFileAtomic appends them.
bool ParseTemporarySuffix(std::string_view suffix, pid_t& pid) {
    std::size_t dash = suffix.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == suffix.size() || dash > 9)
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (i != dash && (suffix[i] < '0' || suffix[i] > '9'))
            return false;
    }
    pid = 0;
    for (std::size_t i = 0; i < dash; ++i)
        pid = pid * 10 + (suffix[i] - '0');
    return true;
}

bool ProcessIsAlive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string StripTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// XDG folders: the variable when it holds an absolute path (relative ones are to
// be ignored), else the default below the home folder.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return StripTrailingSlash(value);
    return StripTrailingSlash(HomeFolder() + "/" + fallback);
}

bool MatchFrom(const char* p, const char* n) {
    // Iterative glob with one backtrack point: the last '*' seen.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*n) {
        if (*p == '*') {
            starP = p++;
            starN = n;
        } else if (*p == '?' || (*p && FoldAscii(*p) == FoldAscii(*n))) {
            ++p;
            ++n;
        } else if (starP) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == 0;
}

void FillRecord(const std::string& fullPath, const std::string& name, FindRecord& record) {
    record = FindRecord{};
    record.name = name;
    struct stat st;
    if (::stat(fullPath.c_str(), &st) != 0 && ::lstat(fullPath.c_str(), &st) != 0) {
        record.attributes = kAttributeNormal;
        return;
    }
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= kAttributeDirectory;
    if ((st.st_mode & S_IWUSR) == 0)
        attributes |= kAttributeReadOnly;
    record.attributes = attributes == 0 ? uint32_t(kAttributeNormal) : attributes;
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    record.sizeLow = uint32_t(size & 0xffffffffu);
    record.sizeHigh = uint32_t(size >> 32);
    record.lastWriteTime = UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    record.lastAccessTime = UnixTimeToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    // POSIX stat has no birth time; the last write is the closest stable stand-in.
    record.creationTime = record.lastWriteTime;
}

// Opens a file the program reads or writes as a file. Windows refuses to open a
// folder as a file; Linux would open it for reading. A FIFO, a device or a socket
// in a file's place would hold a read (or an open) for ever, or never end: the
// open does not block, and anything but a regular file is refused (EISDIR for a
// folder, EINVAL for the rest), so the caller sees a file that cannot be read.
// Once the file is known to be regular its descriptor blocks again.
int OpenRegular(const std::string& disk, int flags) {
    int fd;
    do {
        fd = ::open(disk.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        errno = folder ? EISDIR : EINVAL;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::string ResolveDiskPath(const std::string& path) {
    std::string mapped = MapSeparators(path);
    if (mapped.empty() || NameExists(mapped))
        return mapped;

    const bool absolute = mapped[0] == '/';
    const bool trailingSlash = mapped.size() > 1 && mapped.back() == '/';
    std::string out = absolute ? "/" : "";
    bool matching = true;  // false once a folder is missing: nothing below it exists
    std::size_t start = absolute ? 1 : 0;
    while (start <= mapped.size()) {
        std::size_t end = mapped.find('/', start);
        if (end == std::string::npos)
            end = mapped.size();
        std::string component = mapped.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        std::string candidate = Join(out, component);
        if (matching && component != "." && component != ".." && !NameExists(candidate)) {
            std::string match;
            if (errno == ENOENT && FindCaseMatch(out, component, match)) {
                candidate = Join(out, match);
            } else {
                matching = false;
            }
        }
        out = candidate;
    }
    if (trailingSlash && (out.empty() || out.back() != '/'))
        out += '/';
    return out;
}

FileBytes::~FileBytes() {
    Close();
}

void FileBytes::Close() {
    if (mapped_)
        ::munmap(data_, size_);
    std::vector<uint8_t>().swap(read_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

bool FileBytes::Open(const std::string& path, How how) {
    Close();
    const std::string disk = ResolveDiskPath(path);
    const int fd = OpenRegular(disk, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    const bool mappable = st.st_size > 0 && static_cast<uint64_t>(st.st_size) <= SIZE_MAX / 2;
    if (how == How::Map && mappable) {
        void* at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE, fd, 0);
        if (at != MAP_FAILED) {
            ::close(fd);
            data_ = static_cast<uint8_t*>(at);
            size_ = static_cast<std::size_t>(st.st_size);
            mapped_ = true;
            return true;
        }
    }
    // Read to the end, whatever the size said: the file may grow meanwhile.
    bool ok = true;
    std::size_t have = 0;
    read_.resize(mappable ? static_cast<std::size_t>(st.st_size) + 1 : 65536);
    for (;;) {
        if (have == read_.size())
            read_.resize(read_.size() * 2);
        const ssize_t n = ::read(fd, read_.data() + have, read_.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        have += static_cast<std::size_t>(n);
    }
    const int error = errno;
    ::close(fd);
    if (!ok) {
        std::vector<uint8_t>().swap(read_);
        errno = error;
        return false;
    }
    read_.resize(have);
    data_ = read_.data();
    size_ = have;
    return true;
}

void FileBytes::PrepareToChange(std::size_t offset, std::size_t length) {
#if defined(MADV_POPULATE_WRITE)
    if (!mapped_ || offset >= size_)
        return;
    length = std::min(length, size_ - offset);
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data_ + offset) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(data_ + offset + length);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)offset;
    (void)length;
#endif
}

std::FILE* Open(const std::string& path, const char* mode) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        errno = EINVAL;
        return nullptr;
    }
    bool plus = false, binary = false, exclusive = false;
    // Stop at ',' so a Windows "ccs=..." suffix is ignored.
    for (const char* m = mode + 1; *m && *m != ','; ++m) {
        if (*m == '+')
            plus = true;
        if (*m == 'b')
            binary = true;
        if (*m == 'x')
            exclusive = true;
    }
    int flags = O_CLOEXEC;
    switch (mode[0]) {
        case 'r':
            flags |= plus ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        default:
            flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
    }
    if (exclusive && mode[0] == 'w')
        flags |= O_EXCL;

    const std::string disk = ResolveDiskPath(path);
    const int fd = OpenRegular(disk, flags);
    if (fd < 0)
        return nullptr;

    char stdioMode[4] = {mode[0], 0, 0, 0};
    if (plus)
        stdioMode[1] = '+';

    const bool reads = mode[0] == 'r' || plus;
    if (binary || !reads) {
        // Text writes pass the bytes as given, so only reading needs the filter.
        std::FILE* file = ::fdopen(fd, stdioMode);
        if (!file)
            ::close(fd);
        return file;
    }
    auto* cookie = new TextCookie;
    cookie->fd = fd;
    cookie_io_functions_t functions{TextRead, TextWrite, TextSeek, TextClose};
    std::FILE* file = ::fopencookie(cookie, stdioMode, functions);
    if (!file) {
        ::close(fd);
        delete cookie;
    }
    return file;
}

bool Delete(const std::string& path) {
    return ::unlink(ResolveDiskPath(path).c_str()) == 0;
}

bool MakeFolder(const std::string& path) {
    std::string disk = StripTrailingSlash(ResolveDiskPath(path));
    if (disk.empty())
        return false;
    return ::mkdir(disk.c_str(), 0777) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(ResolveDiskPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size) {
    const std::string disk = ResolveDiskPath(path);
    std::string folder, name;
    SplitLast(disk, folder, name);
    if (name.empty() || name == "." || name == "..") {
        errno = EISDIR;
        return false;
    }
    struct stat old;
    const bool hadOld = ::stat(disk.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }

    // The temporary lives beside the target so the rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = Join(folder, TemporaryPrefix(name) + std::to_string(::getpid()) + "-" +
                                std::to_string(counter.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = true;
    if (hadOld)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, data, size) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), disk.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // Make the rename itself durable; a failure here cannot undo it, so ignore it.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

namespace {

// Removes the temporaries in `folder` whose names `isTemporary` takes for its own
// and gives the process id of: those of processes no longer alive and those last
// changed before `startedBefore`.
template <typename IsTemporary>
int RemoveStaleIn(const std::string& folder, const timespec& startedBefore,
                  const IsTemporary& isTemporary) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view entryName = entry->d_name;
        pid_t pid = 0;
        if (!isTemporary(entryName, pid))
            continue;
        const std::string full = Join(folder, std::string(entryName));
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const bool older = st.st_mtim.tv_sec < startedBefore.tv_sec ||
                           (st.st_mtim.tv_sec == startedBefore.tv_sec &&
                            st.st_mtim.tv_nsec < startedBefore.tv_nsec);
        if ((older || !ProcessIsAlive(pid)) && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& path, const timespec& startedBefore) {
    std::string folder, name;
    SplitLast(ResolveDiskPath(path), folder, name);
    const std::string prefix = TemporaryPrefix(name);
    return RemoveStaleIn(folder, startedBefore, [&](std::string_view entryName, pid_t& pid) {
        return entryName.starts_with(prefix) &&
               ParseTemporarySuffix(entryName.substr(prefix.size()), pid);
    });
}

int RemoveStaleTemporariesIn(const std::string& folder, const timespec& startedBefore) {
    const std::string disk = StripTrailingSlash(ResolveDiskPath(folder));
    return RemoveStaleIn(disk, startedBefore, [](std::string_view entryName, pid_t& pid) {
        // "." + name + ".tmp" + "<pid>-<n>"; the name itself may hold ".tmp".
        if (!entryName.starts_with('.'))
            return false;
        for (std::size_t at = entryName.rfind(".tmp"); at != std::string_view::npos && at > 1;
             at = entryName.rfind(".tmp", at - 1)) {
            if (ParseTemporarySuffix(entryName.substr(at + 4), pid))
                return true;
        }
        return false;
    });
}

void PinPathVariables() {
    static constexpr const char* kPathVariables[] = {"HOME", "TAMO_HEADLESS_SCRIPT",
                                                     "TAMO_HEADLESS_FRAME"};
    std::string here;
    for (const char* name : kPathVariables) {
        const char* value = std::getenv(name);
        if (!value || !*value || value[0] == '/')
            continue;
        if (here.empty()) {
            char* folder = ::getcwd(nullptr, 0);
            if (!folder)
                return;
            here = folder;
            std::free(folder);
        }
        std::string absolute = StripTrailingSlash(here) + "/" + value;
        ::setenv(name, absolute.c_str(), 1);
    }
}

bool ChangeFolder(const std::string& path) {
    PinPathVariables();
    return ::chdir(ResolveDiskPath(path).c_str()) == 0;
}

std::string UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}
std::string UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}
std::string UserCacheFolder() {
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    if (MatchFrom(pattern.c_str(), name.c_str()))
        return true;
    // DOS rule: a trailing ".*" also matches a name with no extension, which is
    // what makes "*.*" match every name.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos) {
        return MatchFrom(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    }
    return false;
}

uint64_t UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    return uint64_t((seconds + kSecondsFrom1601To1970) * 10000000LL + nanoseconds / 100);
}

// ---- DirectorySearch ------------------------------------------------------------

DirectorySearch::~DirectorySearch() {
    End();
}

bool DirectorySearch::First(const std::string& pattern, FindRecord& record) {
    End();
    std::string folderPart, wildcard;
    SplitLast(MapSeparators(pattern), folderPart, wildcard);
    if (wildcard.empty())
        return false;
    folder_ = folderPart.empty() ? "" : StripTrailingSlash(ResolveDiskPath(folderPart));
    wildcard_ = wildcard;

    if (wildcard.find_first_of("*?") == std::string::npos) {
        // No wildcard: the question is whether that one name exists.
        std::string disk = ResolveDiskPath(Join(folder_, wildcard));
        if (!NameExists(disk))
            return false;
        std::string dummy, diskName;
        SplitLast(disk, dummy, diskName);
        names_.push_back(diskName);
    } else {
        DIR* dir = ::opendir(folder_.empty() ? "." : folder_.c_str());
        if (!dir)
            return false;
        while (dirent* entry = ::readdir(dir)) {
            if (WildcardMatch(wildcard, entry->d_name))
                names_.push_back(entry->d_name);
        }
        ::closedir(dir);
        // Byte order, so a listing comes out the same on every run and file system.
        std::sort(names_.begin(), names_.end());
    }
    return Next(record);
}

bool DirectorySearch::Next(FindRecord& record) {
    if (next_ >= names_.size())
        return false;
    const std::string& name = names_[next_++];
    FillRecord(Join(folder_, name), name, record);
    return true;
}

void DirectorySearch::End() {
    names_.clear();
    next_ = 0;
}

}  // namespace Platform::Files
