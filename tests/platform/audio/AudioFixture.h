/*
 * Gives each sound test a new device on a chosen output, by default one that mixes when the test
 * pulls frames. SetUp clears the injected faults and selects the output before it creates the
 * device. The helpers make buffers and voices and enter them in `made`, from which TearDown
 * releases them. Peak and Frequency measure the interleaved stereo samples that come out.
 */
#pragma once
// A pull-output device and tones to fill its buffers, for the sound layer's tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/AudioTesting.h"
#include "platform/audio/DirectSound.h"
#include "platform/audio/SoundModule.h"

namespace Platform::Audio {

// The amplitude is in 16-bit sample units and must stay within 32767, since the cast does not
// clamp. A 441 Hz tone at 44100 repeats every 100 frames and first peaks at frame 25.
inline std::vector<int16_t> Tone(double hz, uint32_t rate, uint32_t frames, double amplitude) {
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return samples;
}

inline WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    return PcmFormat(channels, rate, bits);
}

class PullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSoundModule();
        Testing::SetFaults({});
        // A derived fixture has to set `kind` before it calls this SetUp.
        Testing::SelectOutput(kind);
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), Display::DS_OK);
        ASSERT_EQ(Testing::CurrentOutput(), kind);
    }
    void TearDown() override {
        // A test that releases a buffer itself must first take it out of `made`, or it is released
        // twice.
        for (SoundBuffer* b : made)
            b->Release();
        if (device)
            device->Release();
    }

    // A static buffer holding bytes, unlocked.
    SoundBuffer* Static(const void* data, uint32_t bytes, const WaveFormat& format) {
        BufferDesc desc;
        desc.flags = kStaticBufferCaps;
        desc.bufferBytes = bytes;
        desc.format = &format;
        SoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), Display::DS_OK);
        // The ASSERT macros need a function returning void, so a failed creation is recorded by
        // EXPECT and handed on as null.
        if (!buffer)
            return nullptr;
        void* p = nullptr;
        uint32_t n = 0;
        EXPECT_EQ(buffer->Lock(0, bytes, &p, &n, nullptr, nullptr, 0), Display::DS_OK);
        std::memcpy(p, data, n);
        EXPECT_EQ(buffer->Unlock(p, n, nullptr, 0), Display::DS_OK);
        made.push_back(buffer);
        return buffer;
    }
    SoundBuffer* Mono16(const std::vector<int16_t>& samples, uint32_t rate) {
        return Static(samples.data(), static_cast<uint32_t>(samples.size() * 2), Pcm(1, rate, 16));
    }
    SoundBuffer* Voice(SoundBuffer* source) {
        SoundBuffer* voice = nullptr;
        EXPECT_EQ(device->DuplicateSoundBuffer(source, &voice), Display::DS_OK);
        if (voice)
            made.push_back(voice);
        return voice;
    }

    Testing::OutputKind kind = Testing::OutputKind::Pull;
    SoundDevice* device = nullptr;
    std::vector<SoundBuffer*> made;
};

// Peak of one side (0 left, 1 right) of interleaved samples from frame `from` on.
inline int Peak(const std::vector<int16_t>& s, int side, size_t from = 0) {
    int peak = 0;
    // Frame `from` starts at index 2 * from: from frame 10 on, the right side begins at index 21.
    for (size_t i = 2 * from + side; i < s.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

// Rising zero crossings of one side per second of output.
inline double Frequency(const std::vector<int16_t>& s, int side) {
    int crossings = 0;
    // Starts at the second frame because each sample is compared with the one a frame earlier.
    for (size_t i = 2 + side; i < s.size(); i += 2)
        crossings += s[i - 2] < 0 && s[i] >= 0;
    // Half the sample count is the frame count: 220 crossings in half a second give 440 Hz. The
    // input must not be empty.
    return crossings * double(kOutputRate) / (s.size() / 2);
}

}  // namespace Platform::Audio
