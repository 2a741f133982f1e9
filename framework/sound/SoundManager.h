#pragma once
// The sound-effect interface: numbered sound slots (ids 0..255) and the playing
// instances made from them.
#include <cstdint>
#include <string>

#include "platform/window/WindowTypes.h"

namespace Tamo {

class SoundInstance;

class SoundManager {
public:
    virtual ~SoundManager() = default;
    // True when a sound device exists.
    virtual bool IsReady() = 0;
    // Sound id or -1.
    virtual int FindOrLoadSound(const std::string& fileName) = 0;
    virtual bool LoadSoundFile(uint32_t id, const std::string& fileNameWithoutExtension) = 0;
    virtual void UnloadSound(uint32_t id) = 0;
    // 0..1; scales every instance's volume.
    virtual void SetEffectsVolume(double volume) = 0;
    virtual bool SetSoundVolumeFactor(uint32_t id, double factor) = 0;
    virtual bool SetSoundPanOffset(uint32_t id, int pan) = 0;
    // A new instance in a vacant channel, owned by the manager; null when the id
    // holds no sound or every channel is busy.
    virtual SoundInstance* CreateInstance(uint32_t id) = 0;
    virtual void UnloadAllSounds() = 0;
    virtual void DiscardAllInstances() = 0;
    // The system mixer's wave-out volume, 0..1.
    virtual double GetMixerVolume() = 0;
    virtual void SetMixerVolume(double volume) = 0;
    virtual void Idle() = 0;
    virtual void SetOwnerWindow(Platform::Window::WindowHandle window, bool windowed) = 0;
    virtual void StopAllInstances() = 0;
    // The lowest empty id, -1 when all 256 are in use.
    virtual int FindVacantSoundId() = 0;
    virtual int CountLoadedSounds() = 0;
};

// The process-wide wave-out volume of the system mixer, as the mixer keeps it:
// one unsigned 16-bit-range value 0..65535 (the mixer starts at full volume).
uint32_t GetWaveOutVolumeValue();
void SetWaveOutVolumeValue(uint32_t value);

}  // namespace Tamo
