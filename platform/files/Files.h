#pragma once
// Disk files as the program names them: '\' separators, letters in any case, text
// modes that drop the carriage return of CR LF. Every call maps '\' to '/'; a name
// that is not found falls back, component by component, to a case-insensitive
// match in its folder (an exact match wins, then the first in byte order).
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace Platform::Files {

// The disk path for a program path: separators mapped and existing components
// matched as above. Components that do not exist are kept as written.
std::string ResolveDiskPath(const std::string& path);

// fopen with the program's modes ("r", "rb", "rt", "w", "wb", "w+b", "a", ...).
// "r"/"rt" (and "r+t" ...) read CR LF as LF; binary modes deliver every byte.
// Opening to write reuses an existing case-insensitive match of the name.
// Only regular files open: a folder, a FIFO, a device or a socket fails at once
// (EISDIR for a folder, EINVAL for the rest). A text stream that reads is filtered (fopencookie):
// fileno() gives -1 on it and ftell may be off by the CRs dropped; fseek to 0 or the end is exact.
// Text writes pass the bytes as given.
std::FILE* Open(const std::string& path, const char* mode);

// A whole file's bytes in memory as a private copy the program may change: mapped
// copy-on-write from the page cache where the system allows, so that no read copies
// the file into a buffer first, else read into a buffer of its own. Changes never
// reach the file. Opened as Open(path, "rb") would find it; only regular files open.
class FileBytes {
public:
    enum class How { Map, Read };

    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // False when the file cannot be opened or read. With How::Map a file that
    // cannot be mapped (empty, a mapping the system refuses) is read instead;
    // How::Read always reads.
    bool Open(const std::string& path, How how = How::Map);
    void Close();
    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    bool IsMapped() const { return mapped_; }
    // About to change bytes [offset, offset + length): a mapped file gets its own
    // copies of those pages in one system call (where the system has it) instead
    // of a read fault and a copy fault a page. Only a hint; the bytes are the same.
    void PrepareToChange(std::size_t offset, std::size_t length);

private:
    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::vector<uint8_t> read_;
};

bool Delete(const std::string& path);
bool MakeFolder(const std::string& path);  // one level; false when it fails or exists
bool IsFolder(const std::string& path);

// Writes the whole file or leaves the old one: a temporary file in the target
// folder is written, flushed, synced and renamed over the target. On failure the
// temporary is removed and the old file is untouched.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size);

// Removes the temporaries that interrupted WriteFileAtomic calls for this path
// left behind: those of processes no longer alive and those last changed before
// `startedBefore`. Only for a caller holding a lock that every writer of the path
// holds while it writes, so that no temporary of a write under way is taken.
// Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path, const timespec& startedBefore);

// The same for every file in one folder: removes what interrupted WriteFileAtomic
// calls of any name there left behind, on the same terms. For a program's start-up,
// before it writes to the folder itself.
int RemoveStaleTemporariesIn(const std::string& folder, const timespec& startedBefore);

// Makes the environment's relative paths absolute against the current folder:
// HOME and the TAMO_* variables that name files (TAMO_HEADLESS_SCRIPT,
// TAMO_HEADLESS_FRAME). A program that changes its folder later still finds and
// writes the same files as before the change. Relative XDG_* values are left as
// they are: the XDG rules have them ignored, so they name no folder either way.
// Changes the environment: call it before other threads start.
void PinPathVariables();

// Changes the current folder (a program path, mapped as above), the path variables
// pinned first. False when the folder cannot be entered.
bool ChangeFolder(const std::string& path);

// The user's folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME or their
// ~/.config, ~/.local/share, ~/.cache defaults), without a trailing '/'.
std::string UserConfigFolder();
std::string UserDataFolder();
std::string UserCacheFolder();

// Windows wildcard match: '*' any run, '?' one character, case-insensitive;
// "*.*" matches every name.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// FILETIME: 100-nanosecond intervals since 1601-01-01 UTC.
uint64_t UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds);

enum : uint32_t {
    kAttributeReadOnly = 0x01,
    kAttributeDirectory = 0x10,
    kAttributeNormal = 0x80,
};

struct FindRecord {
    uint32_t attributes = 0;
    uint64_t creationTime = 0;
    uint64_t lastAccessTime = 0;
    uint64_t lastWriteTime = 0;
    uint32_t sizeHigh = 0;
    uint32_t sizeLow = 0;
    std::string name;  // the bare name, no folder

    bool IsDirectory() const { return (attributes & kAttributeDirectory) != 0; }
    uint64_t Size() const { return (uint64_t(sizeHigh) << 32) | sizeLow; }
};

// A search in one folder: the pattern's folder part names the folder, its last
// component is the wildcard. "." and ".." are reported like any other name.
// Matching names are taken when First runs and come out in byte order; a pattern
// with no wildcard finds at most that one name (exact, else a case match).
class DirectorySearch {
public:
    DirectorySearch() = default;
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    bool First(const std::string& pattern, FindRecord& record);  // false: no match
    bool Next(FindRecord& record);                               // false: no more
    void End();

private:
    std::string folder_;
    std::string wildcard_;
    std::vector<std::string> names_;
    std::size_t next_ = 0;
};

}  // namespace Platform::Files
