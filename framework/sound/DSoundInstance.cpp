/*
 * Plays one copy of a sound through a duplicate of its DirectSound buffer, so several copies can
 * sound at once with separate settings. Volume and pan each have two parts, one for the sound and
 * one for this copy; a setter stores its part and sends the combined value to the buffer. Once
 * started with the discard option, an instance becomes discarded when IsDiscarded is asked after
 * playback has ended.
 */
#include "framework/sound/DSoundInstance.h"

#include <cmath>

#include "framework/sound/DSoundManager.h"

namespace Tamo {

using namespace Platform::Audio;

DSoundInstance::DSoundInstance(SoundBuffer* sourceBuffer, DSoundManager* owner)
    : manager(owner), source(sourceBuffer) {
    if (source != nullptr) {
        Result result = manager->Device()->DuplicateSoundBuffer(source, &duplicate);
        if (Platform::Display::Failed(result)) {
            duplicate = nullptr;
            duplicateResult = result;
            return;
        }
        duplicate->GetFrequency(&baseFrequency);
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance() {
    if (duplicate != nullptr)
        duplicate->Release();
}

void DSoundInstance::Discard() {
    StopPlayback();
    discarded = true;
}

void DSoundInstance::SetVolumeFactor(double factor) {
    volumeFactor = factor;
    ApplyVolume();
}

void DSoundInstance::SetPanOffset(int pan) {
    panOffset = pan;
    ApplyPan();
}

// The constant is the twelfth root of 2, so 12 semitones double the rate: 44100 becomes 88200. At
// 24 the result, 176400, is held at 100000.
void DSoundInstance::ShiftPitch(double semitones) {
    if (duplicate == nullptr)
        return;
    // Counted from the sound's own rate every time: 0 restores it.
    double f = std::pow(1.0594630943592953, semitones) * baseFrequency;
    if (f < 100.0)
        f = 100.0;
    if (f > 100000.0)
        f = 100000.0;
    duplicate->SetFrequency(static_cast<uint32_t>(f));
}

void DSoundInstance::SetInstanceVolume(double volume) {
    ownVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetInstancePan(int pan) {
    ownPan = pan;
    ApplyPan();
}

bool DSoundInstance::StartPlayback(bool looping, bool discard) {
    // Stopped and rewound first, so a sound always starts at its beginning.
    StopPlayback();
    played = true;
    // Set after StopPlayback, which clears this flag.
    discardWhenDone = discard;
    if (duplicate == nullptr)
        return false;
    return Platform::Display::Succeeded(duplicate->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
}

void DSoundInstance::StopPlayback() {
    if (duplicate == nullptr)
        return;
    duplicate->Stop();
    duplicate->SetCurrentPosition(0);
    discardWhenDone = false;
}

bool DSoundInstance::IsSounding() {
    if (!played || duplicate == nullptr)
        return false;
    uint32_t status = 0;
    if (Platform::Display::Failed(duplicate->GetStatus(&status)))
        return false;
    return (status & DSBSTATUS_PLAYING) != 0;
}

bool DSoundInstance::IsDiscarded() {
    // An instance that was never started is kept, even though it is silent; otherwise it could be
    // collected between its creation and its first StartPlayback.
    if (!discarded && discardWhenDone && played && !IsSounding())
        Discard();
    return discarded;
}

double DSoundInstance::GetInstanceVolume() {
    return ownVolume;
}

void DSoundInstance::ApplyVolume() {
    if (duplicate != nullptr)
        duplicate->SetVolume(
            VolumeToDirectSound(ownVolume * volumeFactor * manager->EffectsVolume()));
}

void DSoundInstance::ApplyPan() {
    // Passed as it is: a sum outside -10000..10000 is refused and the pan stays.
    if (duplicate != nullptr)
        duplicate->SetPan(ownPan + panOffset);
}

}  // namespace Tamo
