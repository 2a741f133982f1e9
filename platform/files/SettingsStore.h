#pragma once
// The registry's place: typed values under key paths, kept in one file per
// application key under the user's config folder. Key and value names compare
// without regard to case. Every operation sees the file as it is on disk (the
// process keeps what it parsed and parses again only when the bytes changed),
// and every change is written at once (atomically, under a file lock), so two
// processes of one product lose no value.
//
// The file is the user's to edit. A line that does not parse is skipped (and
// logged with its number); a file that is not a settings file at all, or larger
// than 1 MiB, reads as empty. Before a write replaces a file that was not read
// whole, the file is kept beside it under a ".bad" name and a warning names it.
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

enum : uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegBinary = 3,
    kRegDword = 4,
};

class SettingsStore {
public:
    // applicationKey: the application's registry key name, e.g. "Company\Product".
    // Its tree is "SOFTWARE\" + applicationKey; sub-keys below it ("Test3D") are
    // sections of the same file.
    explicit SettingsStore(std::string applicationKey);

    // keyPath is relative to the user's root, e.g. "SOFTWARE\Company\Product\Test3D".
    // Paths outside the application's tree read as absent and cannot be written.
    bool KeyExists(const std::string& keyPath) const;
    bool CreateKey(const std::string& keyPath);

    // Creates the key when needed. False when the path is outside the tree or the
    // file cannot be written.
    bool SetValue(const std::string& keyPath, const std::string& valueName, uint32_t type,
                  const void* data, uint32_t size);

    struct ValueWrite {
        std::string keyPath;
        std::string valueName;
        uint32_t type = kRegNone;
        std::string data;
    };
    // Sets every value as SetValue would, in order, with one rewrite of the file
    // (or none when every value is already stored as given). Outcome i tells
    // whether write i is stored; a value that would take the file past its size
    // limit is refused on its own, as it would be when written alone.
    std::vector<bool> SetValues(const std::vector<ValueWrite>& writes);

    // On entry size is the capacity of data; fails (returns false) when the key or
    // value is absent or the value is larger than the capacity. On success type and
    // size hold the stored type and byte count and data the bytes. When the value
    // is too large, size and type are still set to the stored ones. A null data
    // asks for the type and size only and succeeds whenever the value exists.
    bool QueryValue(const std::string& keyPath, const std::string& valueName, void* data,
                    uint32_t& size, uint32_t& type) const;

    bool DeleteValue(const std::string& keyPath, const std::string& valueName);

    // The file this application's values live in.
    std::string FilePath() const;

    // Drops what this process keeps of the files it read, as a process that has
    // just started knows nothing of them; for measurements.
    static void ForgetReadFiles();

private:
    std::string applicationKey_;
};

}  // namespace Platform
