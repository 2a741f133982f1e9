#pragma once
// The sound manager over the platform's sound buffers: 256 numbered slots, each one
// sound decoded whole into a static buffer, and 32 channels of playing instances.
// Sounds come from ".wav", ".ogg" and ".au" files through the archive-aware file
// interface, and with the sample library also from ".mp3" files, which that library
// reads from disk; a decoded Ogg, AU or MP3 sound is kept in the per-user cache
// "cached\" under the data folder, so that it is decoded only once.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/sound/SoundManager.h"
#include "platform/audio/DirectSound.h"

namespace Platform {
class Module;
}

namespace Tamo {

class DSoundInstance;
class FMOD_INSTANCE;

// Hundredths of a decibel for a volume 0..1: 1 is 0, below about 0.0432 silence.
int VolumeToDirectSound(double volume);
// The file's last-write time on disk as a FILETIME; 0 and false when there is none.
bool GetFileWriteTime(const std::string& fileName, uint64_t& fileTime);

// What a fatal sound error does (a failed buffer duplication, a music library or
// entry point that is missing). The application shows the box (null text: no box;
// with the error icon when asked) and ends the process with code 1; without a hook
// the box is logged and the process exits with 1.
using SoundFatalErrorHook = void (*)(const char* boxText, const char* caption, bool errorIcon);
void SetSoundFatalErrorHook(SoundFatalErrorHook hook);
// The box through the hook; the process ends here even when the hook returns.
[[noreturn]] void EndWithSoundFatalError(const char* boxText, const char* caption);

class DSoundManager : public SoundManager {
public:
    static constexpr int kSoundCount = 256;
    static constexpr int kChannelCount = 32;
    // The mask byte written into every cache file.
    static constexpr uint8_t kCacheMask = 0x5A;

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

    // Each decodes one file (extension included) into the id's slot.
    bool LoadWavSound(uint32_t id, const std::string& fileName);
    bool LoadOggSound(uint32_t id, const std::string& fileName);
    bool LoadAuSound(uint32_t id, const std::string& fileName);
    bool LoadFModSound(uint32_t id, const std::string& fileName);
    bool WriteCachedWav(const std::string& cacheFileName, uint32_t id,
                        const std::string& sourceFileName);
    int FindVacantChannel();
    void PurgeDiscardedInstances();

    // The cache file of a sound name; empty for a name that gets none.
    static std::string CacheFileName(const std::string& fileNameWithoutExtension);

    Platform::Audio::SoundDevice* Device() const { return device; }
    double EffectsVolume() const { return effectsVolume; }
    double VolumeFactor(uint32_t id) const { return id < kSoundCount ? volumeFactor[id] : 0.0; }
    int PanOffset(uint32_t id) const { return id < kSoundCount ? panOffset[id] : 0; }
    const std::string& FileName(uint32_t id) const { return fileName[id < kSoundCount ? id : 0]; }
    uint32_t DataLength(uint32_t id) const { return id < kSoundCount ? dataLength[id] : 0; }
    Platform::Audio::SoundBuffer* Buffer(uint32_t id) const {
        return id < kSoundCount ? soundBuffer[id] : nullptr;
    }
    SoundInstance* Channel(int index) const;
    Platform::Window::WindowHandle OwnerWindow() const { return ownerWindow; }
    bool OwnerWindowed() const { return ownerWindowed; }
    bool UsesSampleLibrary() const { return useSampleLibrary; }

private:
    // The id's slot gets a new static buffer of the format (any old one goes first),
    // locked whole for filling; null when it cannot be made or locked.
    uint8_t* BeginFill(uint32_t id, uint16_t channels, uint32_t rate, uint16_t bits,
                       uint32_t bytes);
    // Unlocks the filled buffer. A loader that failed after making the buffer (short
    // data, unlock failure) empties the slot again instead of leaving it half filled.
    bool EndFill(uint32_t id, uint8_t* data, bool complete);
    void ReleaseSoundBuffer(uint32_t id);

    std::unique_ptr<Platform::Module> library;
    // The sample library's binding, held while the flag is set and a device exists.
    FMOD_INSTANCE* fmod = nullptr;
    Platform::Audio::SoundDevice* device = nullptr;
    Platform::Audio::SoundBuffer* primaryBuffer = nullptr;
    Platform::Audio::SoundBuffer* soundBuffer[kSoundCount] = {};
    std::string fileName[kSoundCount];
    uint32_t dataLength[kSoundCount] = {};
    double volumeFactor[kSoundCount];
    int panOffset[kSoundCount];
    DSoundInstance* channels[kChannelCount] = {};
    double effectsVolume = 1.0;
    uint32_t lastPurgeTime = 0;
    bool useSampleLibrary = false;
    Platform::Window::WindowHandle ownerWindow = 0;
    bool ownerWindowed = true;
};

}  // namespace Tamo
