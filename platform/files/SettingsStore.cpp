#include "platform/files/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/SettingsFormat.h"
#include "platform/system/DebugOutput.h"

namespace Platform {

namespace {

namespace Format = SettingsFormat;

// A larger file is not one of ours; reading it as empty bounds what a damaged or
// hostile file can cost, and a write that would pass this size is refused so a
// store never makes a file it would itself ignore.
constexpr std::size_t kMaxFileSize = 1024 * 1024;

// Registry paths: parts between '\'. One trailing separator is tolerated; any
// other empty part makes the path invalid.
bool SplitKeyPath(const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    std::string_view rest = path;
    if (!rest.empty() && rest.back() == '\\')
        rest.remove_suffix(1);
    if (rest.empty())
        return false;
    std::size_t start = 0;
    while (true) {
        std::size_t end = rest.find('\\', start);
        std::string_view part = rest.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty())
            return false;
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

std::string JoinParts(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            out += '\\';
        out += parts[i];
    }
    return out;
}

// A key name as one file name that stays in our folder: no '/', no leading '.'
// (so never "." or ".."), nothing outside printable ASCII, never empty. Case is
// folded because registry key names ignore it.
std::string EscapeFileName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    if (name.empty())
        return "%";  // no other name escapes to a lone '%'
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        bool plain =
            c >= 0x20 && c <= 0x7E && c != '/' && c != '\\' && c != '%' && !(i == 0 && c == '.');
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // Keep well inside NAME_MAX; a hash of the whole name keeps long names apart.
    if (out.size() > 180) {
        uint64_t hash = 14695981039346656037ull;
        for (char ch : out)
            hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
        std::string tail = "%-";
        for (int shift = 60; shift >= 0; shift -= 4)
            tail += hex[(hash >> shift) & 15];
        out = out.substr(0, 160) + tail;
    }
    return out;
}

std::string StoreFolder() {
    return Files::UserConfigFolder() + "/tamo";
}

bool MakeFolders(const std::string& folder) {
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        std::string prefix = folder.substr(0, slash);
        bool last = slash == std::string::npos;
        if (::mkdir(prefix.c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Warn(const std::string& text) {
    OutputDebugText("Settings: " + text + "\r\n");
}

// What this process last read of one settings file. A read parses the file only
// when its bytes differ from those it parsed last, so a change made by another
// process or by hand is always seen; a file that has not been changed for a while
// is known by its identity, without reading it (see Refresh).
struct LoadedFile {
    enum class State {
        Unknown,   // not read yet, or a write failed: the next read parses again
        Missing,   // no file: no values
        Parsed,    // `tree` holds what the file holds, lines in `skipped` apart
        Unusable,  // not a settings file, too large or not a regular file: no values
    };
    State state = State::Unknown;
    std::string bytes;  // the file's bytes, when they were read
    Format::Tree tree;
    std::size_t skipped = 0;    // lines of a Parsed file that did not parse
    struct stat identity = {};  // the file as it was when read
    // Its last change was long enough before it was read that any later change,
    // even one in place to the same size, shows in its times.
    bool settled = false;

    // A write would lose what the file holds beyond the tree.
    bool NeedsKeepingAside() const {
        return state == State::Unusable || (state == State::Parsed && skipped > 0);
    }
    void Forget() { *this = LoadedFile{}; }
};

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void ReportSkippedLines(const std::string& path, const std::vector<std::size_t>& lines) {
    constexpr std::size_t kNamed = 10;  // a file of garbage must not flood the log
    for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i)
        Warn(path + ": line " + std::to_string(lines[i]) + " does not parse; skipped");
    if (lines.size() > kNamed)
        Warn(path + ": " + std::to_string(lines.size() - kNamed) + " more lines skipped");
}

// File times are as coarse as the file system makes them (a clock tick, up to
// two seconds on some): a file last changed longer ago than this when we read
// it shows any later change in its times.
constexpr int64_t kSettledNanoseconds = 2'000'000'000;

int64_t Nanoseconds(const timespec& t) {
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Brings `file` up to what is on disk. `exact` (for a write, under the lock)
// always compares the bytes; otherwise a settled file whose identity and times
// are unchanged is taken as it is. False when the file cannot be read now (no
// permission, too many open files, an I/O error): the operation fails and
// nothing is written, since the file may well be sound.
bool Refresh(const std::string& path, LoadedFile& file, bool exact) {
    const bool read = file.state == LoadedFile::State::Parsed ||
                      (file.state == LoadedFile::State::Unusable && !file.bytes.empty());
    if (!exact && read && file.settled) {
        struct stat now;
        if (::stat(path.c_str(), &now) == 0 && SameFile(now, file.identity))
            return true;
    }
    // Non-blocking, so that a FIFO put in the file's place cannot hang us.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const bool missing = errno == ENOENT;
        file.Forget();
        if (missing)
            file.state = LoadedFile::State::Missing;
        return missing;
    }
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    struct stat st;
    std::string bytes;
    const char* problem = nullptr;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        problem = "is not a regular file";
    } else if (ok && std::size_t(st.st_size) > kMaxFileSize) {
        problem = "is larger than 1 MiB";
    } else if (ok) {
        // One byte more than the file holds shows whether it grew meanwhile.
        bytes.resize(std::size_t(st.st_size) + 1);
        std::size_t got = 0;
        while (true) {
            if (got == bytes.size()) {
                if (got > kMaxFileSize)
                    break;
                bytes.resize(std::min(bytes.size() * 2, kMaxFileSize + 1));
            }
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        bytes.resize(got);
        if (got > kMaxFileSize)
            problem = "is larger than 1 MiB";  // it grew after the fstat
    }
    ::close(fd);
    if (!ok) {
        file.Forget();
        return false;
    }
    if (problem) {
        const bool known = file.state == LoadedFile::State::Unusable && file.bytes.empty() &&
                           SameFile(file.identity, st);
        if (!known)
            Warn(path + " " + problem + "; its values are ignored");
        file.Forget();
        file.state = LoadedFile::State::Unusable;
        file.identity = st;
        return true;
    }
    // A change in place sets the modification time to the present; only one that
    // also sets it back could go unseen, and then its change time tells.
    const bool settled = Nanoseconds(st.st_mtim) + kSettledNanoseconds < Nanoseconds(readAt);
    if (!read || file.bytes != bytes) {
        file.Forget();
        std::vector<std::size_t> skipped;
        if (!Format::Parse(bytes, file.tree, &skipped)) {
            Warn(path + " is not a settings file; its values are ignored");
            file.state = LoadedFile::State::Unusable;
        } else {
            ReportSkippedLines(path, skipped);
            file.state = LoadedFile::State::Parsed;
            file.skipped = skipped.size();
        }
        file.bytes = std::move(bytes);
    }
    file.identity = st;
    file.settled = settled;
    return true;
}

// The files this process read, by path. Held for a whole operation, so the
// threads of one process take their turns as two processes do.
struct ReadFiles {
    std::mutex mutex;
    std::map<std::string, LoadedFile> files;

    LoadedFile& For(const std::string& path) {
        if (files.size() >= 8 && !files.contains(path))
            files.clear();  // a program uses one or two; tests may use many homes
        return files[path];
    }
};

ReadFiles& TheReadFiles() {
    static ReadFiles readFiles;
    return readFiles;
}

// Keeps a file that a write is about to replace, and that was not read whole,
// beside it under a ".bad" name. A hard link leaves the file in place until the
// write replaces it, so a crash in between loses nothing; where no link can be
// made (a folder in the file's place, a file system without links) it is
// renamed.
bool KeepAside(const std::string& path, std::string& kept) {
    for (int n = 1; n < 100; ++n) {
        kept = path + (n == 1 ? std::string() : "." + std::to_string(n)) + ".bad";
        if (::link(path.c_str(), kept.c_str()) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT)
            return false;
        return ::rename(path.c_str(), kept.c_str()) == 0;
    }
    return false;
}

enum class Change { None, Write, Fail };

}  // namespace

SettingsStore::SettingsStore(std::string applicationKey)
    : applicationKey_(std::move(applicationKey)) {}

std::string SettingsStore::FilePath() const {
    std::vector<std::string> parts;
    std::string name =
        SplitKeyPath(applicationKey_, parts) ? JoinParts(parts, 0, parts.size()) : applicationKey_;
    return StoreFolder() + "/" + EscapeFileName(name) + ".settings";
}

namespace {

// The sub-key path below the application key, or false when keyPath is not in
// "SOFTWARE\" + applicationKey.
bool SubKeyPath(const std::string& applicationKey, const std::string& keyPath,
                std::string& subPath) {
    std::vector<std::string> app, key;
    if (!SplitKeyPath(applicationKey, app) || !SplitKeyPath(keyPath, key))
        return false;
    if (key.size() < app.size() + 1 || !Format::EqualNoCase(key[0], "SOFTWARE"))
        return false;
    for (std::size_t i = 0; i < app.size(); ++i) {
        if (!Format::EqualNoCase(key[i + 1], app[i]))
            return false;
    }
    subPath = JoinParts(key, app.size() + 1, key.size());
    return true;
}

// The key and every key above it up to the application key, as the registry
// creates them.
Format::Key& AddKeyWithParents(Format::Tree& tree, const std::string& subPath) {
    Format::AddKey(tree, "");
    for (std::size_t slash = subPath.find('\\'); slash != std::string::npos;
         slash = subPath.find('\\', slash + 1)) {
        Format::AddKey(tree, std::string_view(subPath).substr(0, slash));
    }
    return Format::AddKey(tree, subPath);
}

// Read, change and write back under the product's lock, so a change made by
// another process between our read and our write cannot be lost. `change` gets
// the tree as read and the bytes it was parsed from; on Change::Write it leaves
// the file's new bytes in `out` (at most kMaxFileSize) and the tree to match.
// After Change::Fail or a failed write the file is parsed afresh next time, so a
// change the disk did not take is never seen.
using ChangeFunction =
    std::function<Change(Format::Tree& tree, const std::string& read, std::string& out)>;

bool Mutate(const std::string& filePath, const ChangeFunction& change) {
    std::string folder = filePath.substr(0, filePath.rfind('/'));
    if (!MakeFolders(folder))
        return false;
    std::lock_guard<std::mutex> guard(TheReadFiles().mutex);
    std::string lockPath = filePath.substr(0, filePath.size() - std::strlen(".settings")) + ".lock";
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(lockFd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    LoadedFile& file = TheReadFiles().For(filePath);
    bool ok = false;
    if (rc == 0) {
        // Every save holds this lock, so no temporary of a save under way is here
        // now: one that is older, or whose process has gone, was left by a save
        // that never finished.
        timespec lockedAt{};
        ::clock_gettime(CLOCK_REALTIME, &lockedAt);
        Files::RemoveStaleTemporaries(filePath, lockedAt);
        if (Refresh(filePath, file, true)) {
            std::string bytes;
            switch (change(file.tree, file.bytes, bytes)) {
                case Change::None:
                    ok = true;
                    break;
                case Change::Fail:
                    break;
                case Change::Write: {
                    std::string kept;
                    if (file.NeedsKeepingAside()) {
                        if (!KeepAside(filePath, kept)) {
                            Warn(filePath + " could not be kept aside; it is left as it is");
                            break;
                        }
                        Warn(filePath +
                             (file.state == LoadedFile::State::Unusable
                                  ? " could not be read"
                                  : " had lines that could not be read") +
                             "; kept it as " + kept + " and wrote the settings afresh");
                    }
                    ok = Files::WriteFileAtomic(filePath, bytes.data(), bytes.size());
                    if (ok) {
                        file.state = LoadedFile::State::Parsed;
                        file.bytes = std::move(bytes);
                        file.skipped = 0;
                        file.settled = false;  // a new file: the next read looks at it
                    }
                    break;
                }
            }
            if (!ok)
                file.Forget();  // the tree may hold a change the disk does not
        }
    }
    ::close(lockFd);  // releases the lock
    return ok;
}

// Sets one value, creating its key and the keys above it; false when the value
// was already stored as given.
bool Apply(Format::Tree& tree, const std::string& subPath, const SettingsStore::ValueWrite& write) {
    std::size_t keys = tree.keys.size();
    bool changed =
        Format::SetValue(AddKeyWithParents(tree, subPath), write.valueName, write.type, write.data);
    return changed || tree.keys.size() != keys;
}

}  // namespace

bool SettingsStore::KeyExists(const std::string& keyPath) const {
    std::string sub;
    if (!SubKeyPath(applicationKey_, keyPath, sub))
        return false;
    std::lock_guard<std::mutex> guard(TheReadFiles().mutex);
    const std::string path = FilePath();
    LoadedFile& file = TheReadFiles().For(path);
    if (!Refresh(path, file, false))
        return false;
    const Format::Tree& tree = file.tree;
    if (Format::FindKey(tree, sub))
        return true;
    // A sub-key implies the keys above it, even in a hand-edited file.
    for (const Format::Key& key : tree.keys) {
        std::string_view below = key.path;
        if (sub.empty() || (below.size() > sub.size() && below[sub.size()] == '\\' &&
                            Format::EqualNoCase(below.substr(0, sub.size()), sub))) {
            return true;
        }
    }
    return false;
}

bool SettingsStore::CreateKey(const std::string& keyPath) {
    std::string sub;
    if (!SubKeyPath(applicationKey_, keyPath, sub))
        return false;
    return Mutate(FilePath(), [&](Format::Tree& tree, const std::string&, std::string& out) {
        std::size_t before = tree.keys.size();
        AddKeyWithParents(tree, sub);
        if (tree.keys.size() == before)
            return Change::None;
        out = Format::Serialise(tree);
        return out.size() <= kMaxFileSize ? Change::Write : Change::Fail;
    });
}

bool SettingsStore::SetValue(const std::string& keyPath, const std::string& valueName,
                             uint32_t type, const void* data, uint32_t size) {
    if (size > 0 && !data)
        return false;
    std::string bytes = data ? std::string(static_cast<const char*>(data), size) : std::string();
    return SetValues({ValueWrite{keyPath, valueName, type, std::move(bytes)}})[0];
}

std::vector<bool> SettingsStore::SetValues(const std::vector<ValueWrite>& writes) {
    const std::size_t count = writes.size();
    std::vector<bool> stored(count, false);
    std::vector<std::string> subPaths(count);
    std::vector<bool> valid(count, false);
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        valid[i] = SubKeyPath(applicationKey_, writes[i].keyPath, subPaths[i]);
        any = any || valid[i];
    }
    if (!any)
        return stored;
    bool ok =
        Mutate(FilePath(), [&](Format::Tree& tree, const std::string& read, std::string& out) {
            bool changed = false;
            for (std::size_t i = 0; i < count; ++i) {
                if (valid[i]) {
                    changed = Apply(tree, subPaths[i], writes[i]) || changed;
                    stored[i] = true;
                }
            }
            if (!changed)
                return Change::None;
            out = Format::Serialise(tree);
            if (out.size() <= kMaxFileSize)
                return Change::Write;
            // Too large together: take each value as if it were written alone, in
            // order, so only those that would pass the limit are lost.
            Format::Parse(read, tree);
            out.clear();
            changed = false;
            for (std::size_t i = 0; i < count; ++i) {
                if (!valid[i])
                    continue;
                Format::Tree trial = tree;
                if (!Apply(trial, subPaths[i], writes[i]))
                    continue;  // already stored as given
                std::string bytes = Format::Serialise(trial);
                stored[i] = bytes.size() <= kMaxFileSize;
                if (stored[i]) {
                    tree = std::move(trial);
                    out = std::move(bytes);
                    changed = true;
                }
            }
            return changed ? Change::Write : Change::None;
        });
    if (!ok)
        stored.assign(count, false);
    return stored;
}

bool SettingsStore::QueryValue(const std::string& keyPath, const std::string& valueName, void* data,
                               uint32_t& size, uint32_t& type) const {
    std::string sub;
    if (!SubKeyPath(applicationKey_, keyPath, sub))
        return false;
    std::lock_guard<std::mutex> guard(TheReadFiles().mutex);
    const std::string path = FilePath();
    LoadedFile& file = TheReadFiles().For(path);
    if (!Refresh(path, file, false))
        return false;
    Format::Key* key = Format::FindKey(file.tree, sub);
    Format::Value* value = key ? Format::FindValue(*key, valueName) : nullptr;
    if (!value)
        return false;
    const auto stored = uint32_t(value->data.size());
    type = value->type;
    if (!data) {  // asking for the size only
        size = stored;
        return true;
    }
    if (stored > size) {
        size = stored;
        return false;
    }
    if (stored > 0)
        std::memcpy(data, value->data.data(), stored);
    size = stored;
    return true;
}

bool SettingsStore::DeleteValue(const std::string& keyPath, const std::string& valueName) {
    std::string sub;
    if (!SubKeyPath(applicationKey_, keyPath, sub))
        return false;
    return Mutate(FilePath(), [&](Format::Tree& tree, const std::string&, std::string& out) {
        Format::Key* key = Format::FindKey(tree, sub);
        if (!key || !Format::DeleteValue(*key, valueName))
            return Change::Fail;
        out = Format::Serialise(tree);  // smaller than what was read
        return Change::Write;
    });
}

void SettingsStore::ForgetReadFiles() {
    std::lock_guard<std::mutex> guard(TheReadFiles().mutex);
    TheReadFiles().files.clear();
}

}  // namespace Platform
