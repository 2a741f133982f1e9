#pragma once
// Controls for tests: the output to use, the samples a pull gives, faults to inject
// into the sound layer and counts of what it holds. The program uses none of it
// except the capture, which TAMO_AUDIO_CAPTURE turns on.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/DirectSound.h"

namespace Platform::Audio::Testing {

enum class OutputKind { Sdl, Null, Pull };

// The output the next opening uses, in place of TAMO_AUDIO. Pull: time moves only by
// Pull. Null: the program's clock drives it.
void SelectOutput(OutputKind kind);
// The output open now (Null when none is open).
OutputKind CurrentOutput();
bool OutputOpen();

// Mixes the next frames and returns them, interleaved left and right. Only while the
// pull output is open; empty otherwise.
std::vector<int16_t> Pull(uint32_t frames);

// Keeps everything the null output mixes from now on (TAMO_AUDIO_CAPTURE does it too).
void StartCapture();
// The frames captured so far, interleaved.
std::vector<int16_t> CapturedSamples();

struct Faults {
    bool hideDirectSoundCreate = false;  // "dsound.dll" does not answer the name
    Result failCreateDevice = 0;         // non-zero: DirectSoundCreate fails with it
    bool refusePriority = false;         // SetCooperativeLevel(PRIORITY): DSERR_OTHERAPPHASPRIO
    bool failSetFormat = false;          // the primary's SetFormat: DSERR_BADFORMAT
    // CreateSoundBuffer number failCreateBufferNth (1 = the next call after SetFaults)
    // fails with failCreateBufferCode; 0 turns it off.
    int failCreateBufferNth = 0;
    Result failCreateBufferCode = Display::DSERR_OUTOFMEMORY;
    bool failLock = false;     // DSERR_INVALIDCALL
    bool failUnlock = false;   // DSERR_INVALIDCALL; the data does not arrive
    Result failDuplicate = 0;  // non-zero: DuplicateSoundBuffer fails with it
    bool failOpenSdl = false;  // the SDL device does not open
};
// Replaces all faults and starts the records afresh: the CreateSoundBuffer count,
// the last cooperative level and the last primary format, the SDL open failures
// (counted and logged), so that a test reads what its own devices did, whatever
// ran before it in the process.
void SetFaults(const Faults& faults);
Faults GetFaults();

struct Counters {
    int liveBuffers = 0;  // static buffers alive
    int voices = 0;       // duplicates alive
    uint64_t mixedFrames = 0;
    uint32_t cooperativeLevel = 0;  // the last one set on any device
    WaveFormat primaryFormat;       // the last format set on a primary
    int sdlOpenFailures = 0;
};
Counters GetCounters();

// A voice's start (Play on a static or duplicate buffer): the rate it plays at and the
// rate its data was written at, so a pitch shift reads as their ratio.
struct VoiceStart {
    uint32_t frequency = 0;
    uint32_t dataFrequency = 0;
    bool looping = false;
};
// The starts since SetFaults, oldest first; only the last kKeptVoiceStarts are kept,
// so a long run does not grow without end.
constexpr size_t kKeptVoiceStarts = 256;
std::vector<VoiceStart> VoiceStarts();
void ClearVoiceStarts();

}  // namespace Platform::Audio::Testing
