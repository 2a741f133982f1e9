#pragma once
// One playing copy of a loaded sound. The manager that made it owns it.
#include <cstdint>

namespace Tamo {

class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    // Stops the instance; its manager deletes it later.
    virtual void Discard() = 0;
    virtual void SetVolumeFactor(double factor) = 0;
    virtual void SetPanOffset(int pan) = 0;
    virtual void ShiftPitch(double semitones) = 0;
    // 0..1.
    virtual void SetInstanceVolume(double volume) = 0;
    // Hundredths of a decibel, -10000 full left .. 10000 full right.
    virtual void SetInstancePan(int pan) = 0;
    virtual bool StartPlayback(bool looping, bool discardWhenDone) = 0;
    virtual void StopPlayback() = 0;
    virtual bool IsSounding() = 0;
    virtual bool IsDiscarded() = 0;
    virtual double GetInstanceVolume() = 0;
};

}  // namespace Tamo
