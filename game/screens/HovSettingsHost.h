#pragma once
// The settings the menus change: volumes, the screen mode, and their writing.

namespace Tamo {
class SoundInstance;
}  // namespace Tamo

class HovSettingsHost {
public:
    // The registry settings, with the current profile's id.
    virtual void WriteSettings() = 0;
    virtual double GetMusicVolumeSetting() const = 0;
    virtual double GetSfxVolumeSetting() const = 0;
    virtual void ApplyMusicVolume(double volume) = 0;
    virtual void ApplySfxVolume(double volume) = 0;
    virtual bool IsWindowedMode() const = 0;
    virtual void ChangeScreenMode(bool windowed) = 0;
    // A new playing instance of sound id that the caller starts (the sample of the
    // effects volume); null without one.
    virtual Tamo::SoundInstance* CreateSoundInstance(int id) = 0;

protected:
    ~HovSettingsHost() = default;
};
