#pragma once
// Inside the sound layer: the voice table, the mixer and the outputs.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/DirectSound.h"
#include "platform/audio/StreamVoice.h"

namespace Platform::Audio::Internal {

// Sample data as the last Unlock left it; shared by every voice that plays it.
struct Pcm {
    std::vector<uint8_t> bytes;
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t frames = 0;
};

// One playing position over some data. Every field is guarded by the mixer's lock.
struct Voice {
    std::shared_ptr<const Pcm> pcm;
    uint64_t position = 0;  // frames, 32.32 fixed point
    uint32_t frequency = 22050;
    int32_t volume = 0;
    int32_t pan = 0;
    float gainLeft = 1.0f, gainRight = 1.0f;
    bool playing = false;
    bool looping = false;
    // A stream voice renders its frames from here instead of reading pcm.
    StreamSource* source = nullptr;
};

// Frames mixed under one hold of the lock.
constexpr uint32_t kBlockFrames = 1024;

std::mutex& VoiceLock();
// Voices in the table take part in the mix; the caller holds VoiceLock.
void AddVoice(Voice* voice);
void RemoveVoice(Voice* voice);
// Recomputes the side gains from volume and pan; the caller holds VoiceLock.
void UpdateGains(Voice& voice);

// Mixes frames (at most kBlockFrames) into out, interleaved stereo, master gain
// applied; the caller holds VoiceLock.
void MixBlockLocked(int16_t* out, uint32_t frames);
// Mixes any number of frames, taking the lock one block at a time.
void Mix(int16_t* out, uint32_t frames);

// Null output: mixes (with capture) or advances the frames the clock says are due.
// Every entry point of the layer calls it first.
void CatchUp();

void Log(const std::string& text);

// Counters kept by the buffers.
void CountBuffer(int delta);
void CountVoice(int delta);
uint32_t NextCreateBufferCall();
void RecordCooperativeLevel(uint32_t level);
void RecordPrimaryFormat(const WaveFormat& format);
// The caller holds VoiceLock.
void RecordVoiceStartLocked(uint32_t frequency, uint32_t dataFrequency, bool looping);

// The SDL output (SdlOutput.cpp); false when the device does not open, with the
// reason SDL (and below it ALSA) gave in `failure`.
bool OpenSdlOutput(std::string& failure);
void CloseSdlOutput();

}  // namespace Platform::Audio::Internal
