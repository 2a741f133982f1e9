#pragma once
// DirectSound-style sound buffers over one software mixer. A device gives a primary
// buffer (its format is recorded; the output stays 44100 Hz, 16-bit stereo) and
// static buffers of 8-bit unsigned or 16-bit signed PCM at any rate; a duplicate of a
// static buffer is a voice of its own (position, volume, pan, frequency) that shares
// the sample data by reference, so it outlives the buffer it was made from.
//
// Reaching it: RegisterSoundModule() (platform/audio/SoundModule.h) once, then
// Platform::Module::Load("dsound.dll") and Find("DirectSoundCreate"); cast to
// DirectSoundCreateFunction.
//
// Threads: buffers may be made and filled on one thread while voices are driven on
// another; mixing happens on the output's thread. One lock guards the voice table,
// and the mixer holds it one block at a time. The data a voice plays is the data of
// the source's last Unlock and never changes under it.
//
// This library is shared by the program and the modules it loads, so effects and
// music meet in one mixer, one master gain and one capture.
#include <atomic>
#include <cstdint>

#include "platform/display/ResultCodes.h"

namespace Platform::Audio {

using Display::Result;

// Cooperative levels.
constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;

// Buffer capabilities.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x0001;
constexpr uint32_t DSBCAPS_STATIC = 0x0002;
constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x0008;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x0020;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x0040;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x0080;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION = 0x8000;
// The one set of capabilities a secondary buffer may have.
constexpr uint32_t kStaticBufferCaps = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE |
                                       DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                       DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION;

constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;

// Volumes in hundredths of a decibel; -10000 is silence.
constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
// Pans: p > 0 lowers the left side by p/100 dB, p < 0 the right; +-10000 silences it.
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 100000;

constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The largest static buffer.
constexpr uint32_t kMaxBufferBytes = 256u << 20;

// The mixer's own output format.
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kOutputChannels = 2;

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// PCM with block align and bytes per second computed as the buffers require.
inline WaveFormat PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
}

struct BufferDesc {
    uint32_t size = 20;  // the structure's size as callers state it; must be 20
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
};

struct BufferState;

class SoundBuffer {
public:
    uint32_t AddRef();
    uint32_t Release();

    // One contiguous part: part2 is always null. The bytes reach the mixer at Unlock.
    Result Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                uint32_t* bytes2, uint32_t flags);
    Result Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
    Result GetFormat(WaveFormat* out);
    Result SetFormat(const WaveFormat* format);  // the primary only

    // Out-of-range values are refused with DSERR_INVALIDPARAM; the old value stays.
    Result SetVolume(int32_t volume);
    Result GetVolume(int32_t* volume);
    Result SetPan(int32_t pan);
    Result GetPan(int32_t* pan);
    Result SetFrequency(uint32_t hz);
    Result GetFrequency(uint32_t* hz);

    // From the current position; a non-looping voice stops at its end and rewinds.
    Result Play(uint32_t reserved, uint32_t priority, uint32_t flags);
    Result Stop();  // keeps the position
    Result SetCurrentPosition(uint32_t byteOffset);
    Result GetCurrentPosition(uint32_t* play, uint32_t* write);
    Result GetStatus(uint32_t* status);

    BufferState& State() { return *state_; }

private:
    friend class SoundDevice;
    explicit SoundBuffer(BufferState* state);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    std::atomic<uint32_t> references_{1};
    BufferState* state_;
};

class SoundDevice {
public:
    uint32_t AddRef();
    uint32_t Release();

    // DSSCL_NORMAL or DSSCL_PRIORITY; recorded, nothing else changes.
    Result SetCooperativeLevel(uint32_t window, uint32_t level);
    // The primary (DSBCAPS_PRIMARYBUFFER, size 0, no format) or a static buffer (see
    // kStaticBufferCaps; PCM, 1-2 channels, 8 or 16 bits, 100-100000 Hz, block align
    // and bytes per second consistent, 4 bytes to 256 MiB). Else DSERR_INVALIDPARAM.
    Result CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** out, void* outer);
    // A new voice on the source's data, at position 0, volume 0, pan 0 and the
    // source's frequency.
    Result DuplicateSoundBuffer(SoundBuffer* source, SoundBuffer** out);

private:
    friend Result DirectSoundCreate(const void*, SoundDevice**, void*);
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;
    std::atomic<uint32_t> references_{1};
    uint32_t level_ = 0;
};

// The entry point of the built-in "dsound.dll". guid and outer must be null. The
// first device opens the output; the last one released closes it.
using DirectSoundCreateFunction = Result (*)(const void* guid, SoundDevice** out, void* outer);
Result DirectSoundCreate(const void* guid, SoundDevice** out, void* outer);

// The master gain after the mix: the wave-out volume as a raw 0..65535 value, linear,
// full at start, kept in this process only (a larger value is clamped).
uint32_t GetMixerVolume();
void SetMixerVolume(uint32_t value);

// While set (by the crash handler, from a signal handler: it is one atomic store)
// every mix gives silence and no voice moves on, so nothing keeps playing under the
// crash report.
void SetCrashSilence(bool on);
bool CrashSilence();

// Users of the output besides devices (the music modules): the output opens with the
// first user and closes with the last.
void AcquireOutput();
void ReleaseOutput();

// What the library needs of the program's process state, installed by the program
// (RegisterSoundModule): its clock, so that a virtual clock drives the null output,
// and its diagnostic output. Until then the monotonic clock and stderr serve.
struct Host {
    uint64_t (*nowNanos)() = nullptr;
    void (*debugOutput)(const char* text) = nullptr;
};
void InstallHost(const Host& host);

}  // namespace Platform::Audio
