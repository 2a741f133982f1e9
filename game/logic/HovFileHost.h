#pragma once
// Files and profiles: the per-user data folder, whole-file access, and the profile
// that plays with its saving.
#include <string>

namespace Tamo {
class Buffer;
}  // namespace Tamo

class HovProfile;

class HovFileHost {
public:
    // The per-user data folder, ending in '/'.
    virtual std::string DataFolder() const = 0;
    // Whole-file access through the application's outside-input wrappers.
    virtual bool ReadFileToBuffer(const std::string& path, Tamo::Buffer& buffer) = 0;
    virtual bool WriteFile(const std::string& path, const void* data, int byteCount) = 0;
    virtual bool DeleteGameFile(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // The game's box for something the player should know while the game goes on
    // (captioned with the game's title, a warning), such as a profile that could not
    // be written; returns once it is closed.
    virtual void ShowGameNotice(const std::string& text) = 0;
    // The profile that plays; null before one is chosen.
    virtual HovProfile* GetCurrentProfile() const = 0;
    // Writes the profile's file; false when it could not be written.
    virtual bool SaveProfile(HovProfile* profile) = 0;

protected:
    ~HovFileHost() = default;
};
