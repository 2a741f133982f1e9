#pragma once
// The sound manager over the platform's sound buffers.
//
// For now it is always silent: no device is opened and no sound is loaded, so no
// instance is ever made. It keeps the volumes and the owner window it is given, and
// the system mixer's wave-out volume is real.
#include <string>

#include "framework/sound/SoundManager.h"

namespace Tamo {

class DSoundManager : public SoundManager {
public:
    static constexpr int kSoundCount = 256;
    static constexpr int kChannelCount = 32;

    // A null window makes a silent manager; `useSampleLibrary` also decodes ".mp3"
    // files through the sample library.
    DSoundManager(Platform::Window::WindowHandle window, bool useSampleLibrary);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool IsReady() override;
    int FindOrLoadSound(const std::string& fileName) override;
    bool LoadSoundFile(uint32_t id, const std::string& fileNameWithoutExtension) override;
    void UnloadSound(uint32_t id) override;
    void SetEffectsVolume(double volume) override;
    bool SetSoundVolumeFactor(uint32_t id, double factor) override;
    bool SetSoundPanOffset(uint32_t id, int pan) override;
    SoundInstance* CreateInstance(uint32_t id) override;
    void UnloadAllSounds() override;
    void DiscardAllInstances() override;
    double GetMixerVolume() override;
    void SetMixerVolume(double volume) override;
    void Idle() override;
    void SetOwnerWindow(Platform::Window::WindowHandle window, bool windowed) override;
    void StopAllInstances() override;
    int FindVacantSoundId() override;
    int CountLoadedSounds() override;

    double EffectsVolume() const { return effectsVolume; }
    double VolumeFactor(uint32_t id) const { return id < kSoundCount ? volumeFactor[id] : 0.0; }
    int PanOffset(uint32_t id) const { return id < kSoundCount ? panOffset[id] : 0; }
    Platform::Window::WindowHandle OwnerWindow() const { return ownerWindow; }
    bool OwnerWindowed() const { return ownerWindowed; }
    bool UsesSampleLibrary() const { return useSampleLibrary; }

private:
    double effectsVolume = 1.0;
    double volumeFactor[kSoundCount];
    int panOffset[kSoundCount];
    std::string fileName[kSoundCount];
    SoundInstance* channels[kChannelCount] = {};
    uint32_t lastPurgeTime = 0;
    bool useSampleLibrary = false;
    Platform::Window::WindowHandle ownerWindow = 0;
    bool ownerWindowed = true;
};

}  // namespace Tamo
