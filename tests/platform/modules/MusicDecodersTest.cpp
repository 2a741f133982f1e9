// The music modules' decoders and the voice source that plays them: formats taken
// and refused, decoded positions that wrap when a stream loops, seeks, and the
// conversion to the mixer's rate and stereo.
#include <gtest/gtest.h>

#include <vector>

#include "platform/modules/decoders/Decoders.h"
#include "tools/assetgen/SoundWriter.h"

namespace Platform::Music {

namespace {

std::vector<uint8_t> Wav(uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<int16_t>& samples) {
    AssetGen::SoundSpec spec;
    spec.channels = channels;
    spec.rate = rate;
    spec.bits = bits;
    return AssetGen::WavFile(spec, AssetGen::PcmBytes(samples, bits));
}

std::vector<int16_t> Ramp(int frames, int step) {
    std::vector<int16_t> r(frames);
    for (int i = 0; i < frames; ++i)
        r[i] = static_cast<int16_t>(i * step);
    return r;
}

TEST(MusicDecoders, WavFormatsAreTakenOrRefused) {
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        bool taken;
    } cases[] = {
        {1, 44100, 16, true}, {2, 22050, 16, true},   {1, 100, 8, true},     {2, 100000, 8, true},
        {1, 99, 16, false},   {1, 100001, 16, false}, {3, 44100, 16, false}, {1, 44100, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.rate << " Hz " << c.bits);
        std::vector<uint8_t> file =
            Wav(c.channels, c.rate, c.bits, std::vector<int16_t>(64 * c.channels));
        std::unique_ptr<Decoder> d = OpenStream(file.data(), file.size());
        EXPECT_EQ(d != nullptr, c.taken);
        if (d) {
            EXPECT_EQ(d->Rate(), c.rate);
            EXPECT_EQ(d->Channels(), c.channels);
            EXPECT_EQ(d->Length(), 64);
        }
    }
    const uint8_t junk[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_EQ(OpenStream(junk, sizeof junk), nullptr);
    EXPECT_EQ(LoadModule(junk, sizeof junk), nullptr);
}

// At the mixer's rate the frames come through unchanged, mono on both sides; the
// position wraps to the loop's start and a seek lands on its frame.
TEST(MusicDecoders, ALoopingStreamWrapsItsPositionAndSeeksByFrame) {
    for (uint32_t rate : {44100u, 22050u}) {
        SCOPED_TRACE(rate);
        std::vector<int16_t> ramp = Ramp(1000, 10);
        std::vector<uint8_t> file = Wav(1, rate, 16, ramp);
        std::unique_ptr<Decoder> d = OpenStream(file.data(), file.size());
        ASSERT_NE(d, nullptr);
        DecoderSource source(d.get());
        source.SetLooping(true);
        const uint32_t outFrames = rate == 44100 ? 1000 : 2000;  // one pass
        std::vector<int16_t> out(2 * (outFrames + 300));
        ASSERT_EQ(source.Render(out.data(), outFrames + 300), outFrames + 300);
        // 300 output frames into the second pass.
        EXPECT_EQ(source.Position(), rate == 44100 ? 300u : 150u);
        if (rate == 44100) {
            for (uint32_t i = 0; i < outFrames + 300; ++i) {
                ASSERT_EQ(out[2 * i], ramp[i % 1000]) << i;
                ASSERT_EQ(out[2 * i + 1], ramp[i % 1000]) << i;
            }
        } else {
            // Every other output frame lies halfway between two input frames.
            EXPECT_EQ(out[2 * 10], ramp[5]);
            EXPECT_EQ(out[2 * 11], (ramp[5] + ramp[6]) / 2);
        }
        ASSERT_TRUE(source.SeekTo(500));
        EXPECT_EQ(source.Position(), 500u);
        source.Render(out.data(), 1);
        EXPECT_EQ(out[0], ramp[500]);
    }
}

TEST(MusicDecoders, AStreamThatDoesNotLoopEndsAndStays) {
    std::vector<uint8_t> file = Wav(2, 44100, 16, Ramp(200, 3));
    std::unique_ptr<Decoder> d = OpenStream(file.data(), file.size());
    ASSERT_NE(d, nullptr);
    DecoderSource source(d.get());
    std::vector<int16_t> out(2 * 256);
    EXPECT_EQ(source.Render(out.data(), 256), 100u);
    EXPECT_EQ(source.Render(out.data(), 256), 0u);
    EXPECT_FALSE(source.SeekTo(101));  // past the end
    EXPECT_TRUE(source.SeekTo(0));
    EXPECT_EQ(source.Render(out.data(), 256), 100u);
}

// A loop of a few frames above the mixer's rate: one read adds fewer frames than
// one output step passes. Every block is made, each output frame lies between the
// loop's own values, and the position stays inside the loop while the loops count on
// (past the point where the frames played are dropped).
TEST(MusicDecoders, ALoopShorterThanAnOutputStepPlaysOnInsideItsFrames) {
    for (uint32_t rate : {48000u, 100000u}) {
        for (int frames : {1, 2, 9}) {
            SCOPED_TRACE(testing::Message() << frames << " frames at " << rate << " Hz");
            // Stereo: left and right step apart, 0 .. 100 * (2 * frames - 1).
            std::vector<uint8_t> file = Wav(2, rate, 16, Ramp(2 * frames, 100));
            std::unique_ptr<Decoder> d = OpenStream(file.data(), file.size());
            ASSERT_NE(d, nullptr);
            DecoderSource source(d.get());
            source.SetLooping(true);
            const int blocks = 12;
            std::vector<int16_t> out(2 * 1024);
            for (int block = 0; block < blocks; ++block) {
                ASSERT_EQ(source.Render(out.data(), 1024), 1024u) << block;
                for (int16_t v : out) {
                    ASSERT_GE(v, 0);
                    ASSERT_LE(v, 100 * (2 * frames - 1));
                }
                ASSERT_LT(source.Position(), static_cast<uint64_t>(frames)) << block;
            }
            const double passed = blocks * 1024.0 * rate / 44100;
            EXPECT_NEAR(static_cast<double>(source.Loops()), passed / frames, 2.0);
            // Without the loop: its frames once, at the mixer's rate, then nothing.
            ASSERT_TRUE(source.SeekTo(0));
            source.SetLooping(false);
            const uint32_t once = source.Render(out.data(), 1024);
            EXPECT_GE(once, 1u);
            EXPECT_LE(once, static_cast<uint32_t>(frames * 44100 / rate + 1));
            EXPECT_EQ(source.Render(out.data(), 1024), 0u);
        }
    }
}

TEST(MusicDecoders, AWholeSampleKeepsTheWavsBitsAndDecodesTheRest) {
    std::vector<uint8_t> file = Wav(1, 11025, 8, Ramp(100, 100));
    DecodedSample sample;
    ASSERT_TRUE(DecodeSample(file.data(), file.size(), sample));
    EXPECT_EQ(sample.bits, 8);
    EXPECT_EQ(sample.channels, 1);
    EXPECT_EQ(sample.rate, 11025u);
    EXPECT_EQ(sample.Frames(), 100u);
    const uint8_t nothing[] = {0, 1, 2, 3};
    EXPECT_FALSE(DecodeSample(nothing, sizeof nothing, sample));
}

}  // namespace

}  // namespace Platform::Music
