// The mixer through the pull output: what a listener would hear from generated tones.
#include <algorithm>

#include "tests/platform/audio/AudioFixture.h"

namespace Platform::Audio {
namespace {

using Mixer = PullDevice;

// The rates cover upsampling from 11025 and 22050, a plain copy at 44100 and downsampling from
// 48000. A mixer that stepped one source frame per output frame would play the 22050 case at 2000
// Hz instead of 1000.
TEST_F(Mixer, ResamplesAToneToItsOwnPitch) {
    struct Case {
        uint32_t rate;
        double hz;
    } cases[] = {{22050, 1000}, {44100, 1000}, {11025, 440}, {48000, 2000}};
    for (const Case& c : cases) {
        SoundBuffer* voice = Voice(Mono16(Tone(c.hz, c.rate, c.rate, 16000), c.rate));
        ASSERT_EQ(voice->Play(0, 0, 0), Display::DS_OK);
        // Tone's third argument is a frame count, so each source lasts one second, and kOutputRate
        // frames pull just that second. The result is interleaved: frame f has its left sample at
        // 2f and its right at 2f + 1.
        std::vector<int16_t> out = Testing::Pull(kOutputRate);
        EXPECT_NEAR(Frequency(out, 0), c.hz, c.hz * 0.01) << c.rate;
        // Mono goes to both sides alike.
        EXPECT_NEAR(Frequency(out, 1), c.hz, c.hz * 0.01) << c.rate;
        EXPECT_NEAR(Peak(out, 0), 16000, 160) << c.rate;
        // A voice left playing would be summed into the next case and spoil its frequency and
        // peak.
        voice->Stop();
    }
}

// The gain is 10^(value / 2000), so -600 gives 10^-0.3 = 0.501. A positive pan attenuates only the
// left side and a negative one only the right. Pan adds to volume: with -600 and 600 the left side
// gets -1200, which is 0.251, while the right keeps 0.501.
TEST_F(Mixer, VolumeAndPanScaleEachSideInHundredthsOfADecibel) {
    struct Case {
        int32_t volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1, 1},      {-600, 0, 0.501, 0.501}, {-10000, 0, 0, 0},   {0, 10000, 0, 1},
        {0, -10000, 1, 0}, {0, 600, 0.501, 1},      {0, -600, 1, 0.501}, {-600, 600, 0.251, 0.501},
    };
    // At 44100 Hz no resampling disturbs the peak, and 4410 frames hold 44 periods of 441 Hz, so
    // the measured peak divided by 20000 is the gain itself.
    SoundBuffer* source = Mono16(Tone(441, 44100, 44100, 20000), 44100);
    for (const Case& c : cases) {
        SoundBuffer* voice = Voice(source);
        ASSERT_EQ(voice->SetVolume(c.volume), Display::DS_OK);
        ASSERT_EQ(voice->SetPan(c.pan), Display::DS_OK);
        voice->Play(0, 0, 0);
        std::vector<int16_t> out = Testing::Pull(4410);
        EXPECT_NEAR(Peak(out, 0) / 20000.0, c.left, 0.01) << c.volume << " " << c.pan;
        EXPECT_NEAR(Peak(out, 1) / 20000.0, c.right, 0.01) << c.volume << " " << c.pan;
        voice->Stop();
    }
}

TEST_F(Mixer, ANonLoopingVoiceEndsAfterExactlyItsFramesAndALoopingOneWraps) {
    // With a constant level, the first frame past the end shows up as a jump from 1000 to 0, so a
    // count wrong by a single frame fails.
    std::vector<int16_t> ones(1000, 1000);
    SoundBuffer* source = Mono16(ones, 44100);
    SoundBuffer* once = Voice(source);
    once->Play(0, 0, 0);
    std::vector<int16_t> out = Testing::Pull(1500);
    for (size_t frame = 0; frame < 1500; ++frame)
        ASSERT_EQ(out[2 * frame], frame < 1000 ? 1000 : 0) << frame;
    // The starting value 99 makes sure that the 0 checked below was written by GetStatus.
    uint32_t status = 99;
    once->GetStatus(&status);
    EXPECT_EQ(status, 0u);

    SoundBuffer* loop = Voice(source);
    loop->Play(0, 0, DSBPLAY_LOOPING);
    loop->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // 3500 frames are three whole passes and 500 frames of a fourth, so the last frame pulled is
    // silent unless the voice wraps.
    out = Testing::Pull(3500);
    EXPECT_EQ(out[2 * 3499], 1000);
    loop->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    uint32_t play = 0;
    loop->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 500u * 2);  // 3500 frames into a 1000-frame loop, in bytes
}

TEST_F(Mixer, FrequencyChangesPitchAndDuration) {
    SoundBuffer* voice = Voice(Mono16(Tone(500, 22050, 22050, 10000), 22050));
    // Doubling the rate plays the 22050 source frames in 22050 output frames at 44100 Hz, and
    // turns 500 Hz into 1000 Hz.
    ASSERT_EQ(voice->SetFrequency(44100), Display::DS_OK);
    voice->Play(0, 0, 0);
    std::vector<int16_t> out = Testing::Pull(22050);
    EXPECT_NEAR(Frequency(out, 0), 1000, 10);
    uint32_t status = 1;
    voice->GetStatus(&status);
    EXPECT_EQ(status, 0u);  // a second of sound played in half a second
}

TEST_F(Mixer, VoicesSumWithSaturationAndTheMasterGainComesLast) {
    // The four pulls take 400 frames in total, so no voice of 4410 frames runs out and changes the
    // sum.
    std::vector<int16_t> level(4410, 12000);
    SoundBuffer* source = Mono16(level, 44100);
    SoundBuffer* a = Voice(source);
    SoundBuffer* b = Voice(source);
    a->Play(0, 0, 0);
    b->Play(0, 0, 0);
    std::vector<int16_t> out = Testing::Pull(100);
    EXPECT_EQ(out[0], 24000);
    SoundBuffer* c = Voice(source);
    c->Play(0, 0, 0);
    out = Testing::Pull(100);
    EXPECT_EQ(out[0], 32767);  // 36000 saturates
    // 32768 of 65535 is about one half. Applied after saturation it gives 32767 / 2 = 16383;
    // applied before, it would give 36000 / 2 = 18000.
    SetMixerVolume(32768);
    out = Testing::Pull(100);
    EXPECT_NEAR(out[0], 16383, 1);  // the saturated sum, halved
    c->Stop();
    out = Testing::Pull(100);
    EXPECT_NEAR(out[0], 12000, 1);
}

TEST_F(Mixer, TheCrashSilenceStopsTheMixAndTheVoicesWhereTheyAre) {
    // Each sample equals its own index, so an output value tells which source frame was played.
    std::vector<int16_t> ramp(4410);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i);
    SoundBuffer* voice = Voice(Mono16(ramp, 44100));
    voice->Play(0, 0, 0);
    EXPECT_EQ(Testing::Pull(10)[2 * 9], 9);
    SetCrashSilence(true);
    // Had the voice kept advancing during these 2000 frames, the next sample would be 2010 rather
    // than 10.
    const std::vector<int16_t> silent = Testing::Pull(2000);
    SetCrashSilence(false);
    EXPECT_EQ(std::count(silent.begin(), silent.end(), 0), static_cast<long>(silent.size()));
    // The voice went on from where the silence found it.
    EXPECT_EQ(Testing::Pull(1)[0], 10);
}

TEST_F(Mixer, EightBitStereoIsUnsignedAndKeepsItsSides) {
    // Unsigned 8-bit samples rest at 128 and widen by 256: (192 - 128) * 256 = 16384 and (96 -
    // 128) * 256 = -8192. The 200 passed below is in bytes, two for each of the 100 frames.
    std::vector<uint8_t> frames;
    for (int i = 0; i < 100; ++i) {
        frames.push_back(128 + 64);  // left +64 -> +16384
        frames.push_back(128 - 32);  // right -32 -> -8192
    }
    SoundBuffer* voice = Voice(Static(frames.data(), 200, Pcm(2, 44100, 8)));
    voice->Play(0, 0, 0);
    std::vector<int16_t> out = Testing::Pull(10);
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], -8192);
}

TEST_F(Mixer, TheSameCallsAndPullsGiveTheSameSamples) {
    auto run = [&] {
        SoundBuffer* voice = Voice(Mono16(Tone(700, 32000, 8000, 9000), 32000));
        voice->SetPan(-1234);
        voice->SetVolume(-321);
        voice->SetFrequency(31000);
        voice->Play(0, 0, DSBPLAY_LOOPING);
        std::vector<int16_t> out = Testing::Pull(5000);
        // The voice loops, so without this stop the first run would still sound in the second and
        // the two results would differ.
        voice->Stop();
        return out;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(Mixer, DuplicatesKeepTheirDataWhenTheSourceIsReleased) {
    std::vector<int16_t> level(2000, 5000);
    SoundBuffer* source = Mono16(level, 44100);
    SoundBuffer* voice = Voice(source);
    // The source leaves made before it is released, so that the list holds no pointer to a
    // released buffer.
    made.erase(std::find(made.begin(), made.end(), source));
    // A count of 0 while the duplicate still exists shows that the duplicate holds no reference to
    // the source object.
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(Testing::GetCounters().liveBuffers, 0);
    voice->Play(0, 0, 0);
    std::vector<int16_t> out = Testing::Pull(2000);
    EXPECT_EQ(out[2 * 1999], 5000);
}

TEST_F(Mixer, MasterGainIsTheRawWaveOutValueClamped) {
    // The test needs full gain at its start, so a value set by another test must not carry over.
    EXPECT_EQ(GetMixerVolume(), 65535u);
    SetMixerVolume(1234);
    EXPECT_EQ(GetMixerVolume(), 1234u);
    SetMixerVolume(70000);
    EXPECT_EQ(GetMixerVolume(), 65535u);
    SetMixerVolume(0);
    SoundBuffer* voice = Voice(Mono16(std::vector<int16_t>(100, 30000), 44100));
    voice->Play(0, 0, 0);
    EXPECT_EQ(Peak(Testing::Pull(100), 0), 0);
}

}  // namespace
}  // namespace Platform::Audio
