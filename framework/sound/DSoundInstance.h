#pragma once
// One playing copy of a loaded sound: its own duplicate of the sound's static buffer,
// with its own volume, pan and pitch. Made and owned by DSoundManager.
#include <cstdint>

#include "framework/sound/SoundInstance.h"
#include "platform/audio/DirectSound.h"

namespace Tamo {

class DSoundManager;

class DSoundInstance : public SoundInstance {
public:
    // A null source makes an instance that accepts every call and plays nothing.
    DSoundInstance(Platform::Audio::SoundBuffer* source, DSoundManager* manager);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void Discard() override;
    void SetVolumeFactor(double factor) override;
    void SetPanOffset(int pan) override;
    void ShiftPitch(double semitones) override;
    void SetInstanceVolume(double volume) override;
    void SetInstancePan(int pan) override;
    bool StartPlayback(bool looping, bool discardWhenDone) override;
    void StopPlayback() override;
    bool IsSounding() override;
    bool IsDiscarded() override;
    double GetInstanceVolume() override;

    void ApplyVolume();
    void ApplyPan();

    // The result of duplicating the source: a failure leaves the instance without a
    // buffer, and the manager ends the process.
    Platform::Audio::Result DuplicateResult() const { return duplicateResult; }
    bool DiscardWhenDone() const { return discardWhenDone; }
    void SetDiscardWhenDone(bool discard) { discardWhenDone = discard; }
    Platform::Audio::SoundBuffer* Buffer() const { return duplicate; }
    uint32_t BaseFrequency() const { return baseFrequency; }

private:
    DSoundManager* manager;
    Platform::Audio::SoundBuffer* source;
    Platform::Audio::SoundBuffer* duplicate = nullptr;
    Platform::Audio::Result duplicateResult = 0;
    bool discardWhenDone = false;
    bool played = false;
    bool discarded = false;
    int panOffset = 0;
    double volumeFactor = 1.0;
    int ownPan = 0;
    double ownVolume = 1.0;
    uint32_t baseFrequency = 44100;
};

}  // namespace Tamo
