#include "platform/files/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/SettingsFormat.h"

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

// Any trouble reading gives an empty tree: a missing, oversized or damaged file
// holds no values as far as the program can tell.
Format::Tree ReadTree(const std::string& path) {
    Format::Tree tree;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return tree;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= kMaxFileSize) {
        std::string bytes;
        char buf[16384];
        bool ok = true;
        while (bytes.size() <= kMaxFileSize) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            bytes.append(buf, std::size_t(n));
        }
        if (ok && bytes.size() <= kMaxFileSize)
            Format::Parse(bytes, tree);
    }
    ::close(fd);
    return tree;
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
// another process between our read and our write cannot be lost.
bool Mutate(const std::string& filePath, const std::function<Change(Format::Tree&)>& change) {
    std::string folder = filePath.substr(0, filePath.rfind('/'));
    if (!MakeFolders(folder))
        return false;
    std::string lockPath = filePath.substr(0, filePath.size() - std::strlen(".settings")) + ".lock";
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(lockFd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    bool ok = false;
    if (rc == 0) {
        Format::Tree tree = ReadTree(filePath);
        switch (change(tree)) {
            case Change::None:
                ok = true;
                break;
            case Change::Fail:
                break;
            case Change::Write: {
                std::string bytes = Format::Serialise(tree);
                ok = bytes.size() <= kMaxFileSize &&
                     Files::WriteFileAtomic(filePath, bytes.data(), bytes.size());
                break;
            }
        }
    }
    ::close(lockFd);  // releases the lock
    return ok;
}

}  // namespace

bool SettingsStore::KeyExists(const std::string& keyPath) const {
    std::string sub;
    if (!SubKeyPath(applicationKey_, keyPath, sub))
        return false;
    Format::Tree tree = ReadTree(FilePath());
    for (const Format::Key& key : tree.keys) {
        // A sub-key implies the keys above it, even in a hand-edited file.
        if (Format::EqualNoCase(key.path, sub))
            return true;
        if (sub.empty() || (key.path.size() > sub.size() && key.path[sub.size()] == '\\' &&
                            Format::EqualNoCase(key.path.substr(0, sub.size()), sub))) {
            return true;
        }
    }
    return false;
}

bool SettingsStore::CreateKey(const std::string& keyPath) {
    std::string sub;
    if (!SubKeyPath(applicationKey_, keyPath, sub))
        return false;
    return Mutate(FilePath(), [&](Format::Tree& tree) {
        std::size_t before = tree.keys.size();
        AddKeyWithParents(tree, sub);
        return tree.keys.size() == before ? Change::None : Change::Write;
    });
}

bool SettingsStore::SetValue(const std::string& keyPath, const std::string& valueName,
                             uint32_t type, const void* data, uint32_t size) {
    std::string sub;
    if (!SubKeyPath(applicationKey_, keyPath, sub))
        return false;
    if (size > 0 && !data)
        return false;
    std::string_view bytes(static_cast<const char*>(data), size);
    return Mutate(FilePath(), [&](Format::Tree& tree) {
        Format::SetValue(AddKeyWithParents(tree, sub), valueName, type, bytes);
        return Change::Write;
    });
}

bool SettingsStore::QueryValue(const std::string& keyPath, const std::string& valueName, void* data,
                               uint32_t& size, uint32_t& type) const {
    std::string sub;
    if (!SubKeyPath(applicationKey_, keyPath, sub))
        return false;
    Format::Tree tree = ReadTree(FilePath());
    Format::Key* key = Format::FindKey(tree, sub);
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
    return Mutate(FilePath(), [&](Format::Tree& tree) {
        Format::Key* key = Format::FindKey(tree, sub);
        if (!key)
            return Change::Fail;
        for (auto it = key->values.begin(); it != key->values.end(); ++it) {
            if (Format::EqualNoCase(it->name, valueName)) {
                key->values.erase(it);
                return Change::Write;
            }
        }
        return Change::Fail;
    });
}

}  // namespace Platform
