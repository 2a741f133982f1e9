#pragma once
// The registry's place: typed values under key paths, kept in one file per
// application key under the user's config folder. Key and value names compare
// without regard to case. Every operation reads the file afresh and every change
// is written at once (atomically, under a file lock), so two processes of one
// product lose no value.
#include <cstdint>
#include <string>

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

private:
    std::string applicationKey_;
};

}  // namespace Platform
