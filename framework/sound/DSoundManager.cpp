#include "framework/sound/DSoundManager.h"

#include <atomic>

#include "framework/sound/SoundInstance.h"

namespace Tamo {

namespace {
// The system mixer starts at full volume.
std::atomic<uint32_t> gWaveOutVolume{65535};
}  // namespace

uint32_t GetWaveOutVolumeValue() {
    return gWaveOutVolume.load();
}

void SetWaveOutVolumeValue(uint32_t value) {
    gWaveOutVolume = value > 65535 ? 65535 : value;
}

DSoundManager::DSoundManager(Platform::Window::WindowHandle, bool sampleLibrary)
    : useSampleLibrary(sampleLibrary) {
    for (int id = 0; id < kSoundCount; ++id) {
        volumeFactor[id] = 1.0;
        panOffset[id] = 0;
    }
}

DSoundManager::~DSoundManager() {
    DiscardAllInstances();
}

bool DSoundManager::IsReady() {
    return false;
}

int DSoundManager::FindOrLoadSound(const std::string&) {
    return -1;
}

bool DSoundManager::LoadSoundFile(uint32_t, const std::string&) {
    // Without a device no sound can be held.
    return false;
}

void DSoundManager::UnloadSound(uint32_t) {}

void DSoundManager::SetEffectsVolume(double volume) {
    effectsVolume = volume;
}

bool DSoundManager::SetSoundVolumeFactor(uint32_t id, double factor) {
    if (id >= kSoundCount)
        return false;
    volumeFactor[id] = factor;
    return true;
}

bool DSoundManager::SetSoundPanOffset(uint32_t id, int pan) {
    if (id >= kSoundCount)
        return false;
    panOffset[id] = pan;
    return true;
}

SoundInstance* DSoundManager::CreateInstance(uint32_t) {
    // No slot ever holds a sound, so there is nothing to play.
    return nullptr;
}

void DSoundManager::UnloadAllSounds() {}

void DSoundManager::DiscardAllInstances() {
    for (SoundInstance*& channel : channels) {
        delete channel;
        channel = nullptr;
    }
}

// The mixer keeps one 16-bit-range value; volumes are that value / 65535 and go back
// in as volume x 65535 truncated.
double DSoundManager::GetMixerVolume() {
    return GetWaveOutVolumeValue() / 65535.0;
}

void DSoundManager::SetMixerVolume(double volume) {
    double raw = volume * 65535.0;
    if (!(raw > 0.0))
        raw = 0.0;
    SetWaveOutVolumeValue(raw >= 65535.0 ? 65535u : static_cast<uint32_t>(raw));
}

void DSoundManager::Idle() {}

void DSoundManager::SetOwnerWindow(Platform::Window::WindowHandle window, bool windowed) {
    ownerWindow = window;
    ownerWindowed = windowed;
}

void DSoundManager::StopAllInstances() {
    for (SoundInstance* channel : channels) {
        if (channel != nullptr)
            channel->StopPlayback();
    }
}

int DSoundManager::FindVacantSoundId() {
    // Every slot is empty.
    return 0;
}

int DSoundManager::CountLoadedSounds() {
    return 0;
}

}  // namespace Tamo
