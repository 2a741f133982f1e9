/*
 * Owns the DirectSound device, a table of loaded sound buffers by id and a table of channels
 * holding the playing instances. CreateInstance duplicates a loaded buffer into a vacant channel,
 * and finished instances are collected when a channel is next looked for. Without a device the
 * manager still works and hands out silent instances. Teardown runs from the dependents to the
 * device: instances, sound buffers, primary buffer, then the device itself.
 */
#include "framework/sound/DSoundManager.h"

#include <cmath>

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/MusicLibraries.h"
#include "framework/util/StringHelpers.h"
#include "platform/audio/SoundModule.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Module.h"

namespace Tamo {

using namespace Platform::Audio;
using Platform::Display::Failed;
using Platform::Display::Succeeded;

namespace {

SoundFatalErrorHook gFatalErrorHook = nullptr;

// The five codes a failed duplication names in its box; any other ends the
// process without one.
const char* DuplicateFailureName(Result code) {
    using namespace Platform::Display;
    switch (code) {
        case DSERR_INVALIDPARAM:
            return "DSERR_INVALIDPARAM";
        case DSERR_OUTOFMEMORY:
            return "DSERR_OUTOFMEMORY";
        case DSERR_ALLOCATED:
            return "DSERR_ALLOCATED";
        case DSERR_INVALIDCALL:
            return "DSERR_INVALIDCALL";
        case DSERR_UNINITIALIZED:
            return "DSERR_UNINITIALIZED";
        default:
            return nullptr;
    }
}

// With a hook set, the hook gets the name, which may be null, and control returns to the caller;
// without one the process ends here.
void ReportDuplicateFailure(Result code) {
    const char* name = DuplicateFailureName(code);
    if (gFatalErrorHook != nullptr) {
        gFatalErrorHook(name, "Hey", false);
        return;
    }
    if (name != nullptr)
        Platform::OutputDebugText(std::string("Hey: ") + name + "\n");
    std::exit(1);
}

}  // namespace

uint32_t GetWaveOutVolumeValue() {
    return GetMixerVolume();
}

void SetWaveOutVolumeValue(uint32_t value) {
    Platform::Audio::SetMixerVolume(value);
}

void SetSoundFatalErrorHook(SoundFatalErrorHook hook) {
    gFatalErrorHook = hook;
}

// Does not return: the hook, if set, is told so by its last argument, and the process ends after
// it as well.
void EndWithSoundFatalError(const char* boxText, const char* caption) {
    if (gFatalErrorHook != nullptr)
        gFatalErrorHook(boxText, caption, true);
    else
        Platform::OutputDebugText(std::string(caption) + ": " + boxText + "\n");
    std::exit(1);
}

// Maps a linear volume to hundredths of a decibel on a logarithmic curve. 1.0 gives 0, full level,
// and 0.5 gives -605. Results under -2000, from volumes below about 0.043, drop to -10000, which
// DirectSound treats as silence; 0.0 comes out at -2333 and so lands there.
int VolumeToDirectSound(double volume) {
    int a = static_cast<int>((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    return a < -2000 ? -10000 : a;
}

DSoundManager::DSoundManager(Platform::Window::WindowHandle window, bool sampleLibrary)
    : useSampleLibrary(sampleLibrary) {
    for (int id = 0; id < kSoundCount; ++id) {
        volumeFactor[id] = 1.0;
        panOffset[id] = 0;
    }
    // Without a window there is no device, and IsReady stays false; the defaults above are already
    // set, so silent instances can still be created.
    if (window == 0)
        return;
    RegisterSoundModule();
    library = Platform::Module::Load("dsound.dll");
    if (!library)
        return;
    auto create = reinterpret_cast<DirectSoundCreateFunction>(library->Find("DirectSoundCreate"));
    if (create == nullptr || Failed(create(nullptr, &device, nullptr))) {
        device = nullptr;
        return;
    }
    // Acquired only once the device exists, which is why the destructor closes and releases it
    // inside its own device check.
    if (useSampleLibrary) {
        fmod = AcquireFModInstance();
        fmod->FSOUND_SetHWND(window);
        fmod->FSOUND_SetBufferSize(200);
        fmod->FSOUND_Init(44100, 64, 2);
    }
    // DirectSound lets the primary buffer's format be set only at priority level or above, so
    // after falling back to the normal level the constructor leaves that step out.
    if (Failed(device->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        device->SetCooperativeLevel(window, DSSCL_NORMAL);
        return;
    }
    BufferDesc desc;
    desc.flags = DSBCAPS_PRIMARYBUFFER;
    if (Succeeded(device->CreateSoundBuffer(&desc, &primaryBuffer, nullptr))) {
        WaveFormat format = PcmFormat(2, 44100, 16);
        primaryBuffer->SetFormat(&format);
    } else {
        primaryBuffer = nullptr;
    }
}

DSoundManager::~DSoundManager() {
    // Instances go first: each holds a duplicate buffer made by the device, and has to release it
    // while the device is still there.
    DiscardAllInstances();
    UnloadAllSounds();
    if (primaryBuffer != nullptr)
        primaryBuffer->Release();
    primaryBuffer = nullptr;
    if (device != nullptr) {
        // Close before the release: the library's voices leave the mixer, and only
        // then may the library be unloaded.
        if (fmod != nullptr)
            fmod->FSOUND_Close();
        device->Release();
        if (fmod != nullptr)
            ReleaseFModInstance();
        fmod = nullptr;
    }
    device = nullptr;
}

bool DSoundManager::IsReady() {
    return device != nullptr;
}

// A name already in the table returns its id without loading again. New sounds take vacant ids
// from the top down, whereas FindVacantSoundId searches from the bottom up. A failed load gives -1
// without trying another slot.
int DSoundManager::FindOrLoadSound(const std::string& name) {
    for (int id = 0; id < kSoundCount; ++id) {
        if (fileName[id] == name)
            return id;
    }
    for (int id = kSoundCount - 1; id >= 0; --id) {
        if (soundBuffer[id] == nullptr)
            return LoadSoundFile(id, name) ? id : -1;
    }
    return -1;
}

void DSoundManager::UnloadSound(uint32_t id) {
    // The id is unsigned, so a -1 passed on from FindOrLoadSound turns into a huge number and is
    // refused by the same test.
    if (id >= kSoundCount || soundBuffer[id] == nullptr)
        return;
    ReleaseSoundBuffer(id);
    // The name has to go with the buffer, or FindOrLoadSound would return this id as if the sound
    // were still loaded.
    fileName[id].clear();
}

void DSoundManager::SetEffectsVolume(double volume) {
    effectsVolume = volume;
    // Instances multiply the effects volume in when they apply their own, so each must apply it
    // again for the change to be heard at once.
    for (DSoundInstance* channel : channels) {
        if (channel != nullptr)
            channel->ApplyVolume();
    }
}

// Only stored here: CreateInstance hands the factor to new instances, and those already made keep
// theirs. The pan offset works the same way.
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

SoundInstance* DSoundManager::CreateInstance(uint32_t id) {
    if (id >= kSoundCount)
        return nullptr;
    int channel = FindVacantChannel();
    if (channel < 0)
        return nullptr;
    // With a device, an id without a loaded buffer is refused; without one, any id within range
    // gets a silent instance.
    if (device != nullptr && soundBuffer[id] == nullptr)
        return nullptr;
    auto instance =
        std::make_unique<DSoundInstance>(device != nullptr ? soundBuffer[id] : nullptr, this);
    if (Failed(instance->DuplicateResult())) {
        Result code = instance->DuplicateResult();
        // Destroyed before the report, since the report may end the process.
        instance.reset();
        ReportDuplicateFailure(code);
        return nullptr;
    }
    // The channel table owns the instance from here on. Callers get a plain pointer that dies when
    // the discarded instance is collected.
    channels[channel] = instance.release();
    channels[channel]->SetPanOffset(panOffset[id]);
    channels[channel]->SetVolumeFactor(volumeFactor[id]);
    return channels[channel];
}

void DSoundManager::UnloadAllSounds() {
    for (uint32_t id = 0; id < kSoundCount; ++id) {
        if (soundBuffer[id] != nullptr)
            ReleaseSoundBuffer(id);
    }
}

void DSoundManager::DiscardAllInstances() {
    for (DSoundInstance*& channel : channels) {
        delete channel;
        channel = nullptr;
    }
}

// The wave-out volume is one 16-bit-range value; volumes are that value / 65535 and
// go back in as volume x 65535 truncated.
double DSoundManager::GetMixerVolume() {
    return GetWaveOutVolumeValue() / 65535.0;
}

void DSoundManager::SetMixerVolume(double volume) {
    double raw = volume * 65535.0;
    // Written as a negated test so that NaN ends up at 0 too, along with negative volumes.
    if (!(raw > 0.0))
        raw = 0.0;
    SetWaveOutVolumeValue(raw >= 65535.0 ? 65535u : static_cast<uint32_t>(raw));
}

void DSoundManager::Idle() {}

void DSoundManager::SetOwnerWindow(Platform::Window::WindowHandle window, bool windowed) {
    ownerWindow = window;
    ownerWindowed = windowed;
    if (device != nullptr)
        device->SetCooperativeLevel(window, DSSCL_NORMAL);
}

void DSoundManager::StopAllInstances() {
    for (DSoundInstance* channel : channels) {
        if (channel == nullptr)
            continue;
        // StopPlayback clears the flag; stopped instances that were to go when done
        // are still collected at the next purge.
        bool discard = channel->DiscardWhenDone();
        channel->StopPlayback();
        channel->SetDiscardWhenDone(discard);
    }
}

int DSoundManager::FindVacantSoundId() {
    for (int id = 0; id < kSoundCount; ++id) {
        if (soundBuffer[id] == nullptr)
            return id;
    }
    return -1;
}

int DSoundManager::CountLoadedSounds() {
    int count = 0;
    for (SoundBuffer* buffer : soundBuffer)
        count += buffer != nullptr;
    return count;
}

int DSoundManager::FindVacantChannel() {
    uint32_t now = Platform::Clock::TickCount();
    // Purges at most about once a second. The unsigned difference stays right when the tick count
    // wraps: from 0xFFFFFF00 to 0x200 it is 768, so no purge yet.
    if (now - lastPurgeTime > 1000) {
        PurgeDiscardedInstances();
        lastPurgeTime = now;
    }
    for (int i = 0; i < kChannelCount; ++i) {
        if (channels[i] == nullptr)
            return i;
        // Between purges a discarded instance still gives up its channel here, so a full table
        // does not have to wait for the next purge.
        if (channels[i]->IsDiscarded()) {
            delete channels[i];
            channels[i] = nullptr;
            return i;
        }
    }
    return -1;
}

void DSoundManager::PurgeDiscardedInstances() {
    for (DSoundInstance*& channel : channels) {
        if (channel != nullptr && channel->IsDiscarded()) {
            delete channel;
            channel = nullptr;
        }
    }
}

SoundInstance* DSoundManager::Channel(int index) const {
    return index >= 0 && index < kChannelCount ? channels[index] : nullptr;
}

// Replaces the sound's buffer and returns its locked memory for the caller to fill. Needs a device
// and a valid id, neither of which is checked here. A non-null result must be followed by EndFill
// with the same pointer; on null the slot is already empty again.
uint8_t* DSoundManager::BeginFill(uint32_t id, uint16_t channelCount, uint32_t rate, uint16_t bits,
                                  uint32_t bytes) {
    ReleaseSoundBuffer(id);
    // Kept because EndFill needs the length again for the unlock.
    dataLength[id] = bytes;
    WaveFormat format = PcmFormat(channelCount, rate, bits);
    BufferDesc desc;
    desc.flags = kStaticBufferCaps;
    desc.bufferBytes = bytes;
    desc.format = &format;
    if (Failed(device->CreateSoundBuffer(&desc, &soundBuffer[id], nullptr))) {
        soundBuffer[id] = nullptr;
        return nullptr;
    }
    void* data = nullptr;
    uint32_t locked = 0;
    if (Failed(soundBuffer[id]->Lock(0, bytes, &data, &locked, nullptr, nullptr, 0))) {
        ReleaseSoundBuffer(id);
        return nullptr;
    }
    return static_cast<uint8_t*>(data);
}

bool DSoundManager::EndFill(uint32_t id, uint8_t* data, bool complete) {
    // The unlock stands first in the condition so that it runs for an incomplete fill too, before
    // the buffer is released.
    if (Failed(soundBuffer[id]->Unlock(data, dataLength[id], nullptr, 0)) || !complete) {
        ReleaseSoundBuffer(id);
        return false;
    }
    return true;
}

void DSoundManager::ReleaseSoundBuffer(uint32_t id) {
    if (soundBuffer[id] != nullptr)
        soundBuffer[id]->Release();
    // A null entry is what marks the id as vacant, and it makes a second release harmless.
    soundBuffer[id] = nullptr;
}

}  // namespace Tamo
