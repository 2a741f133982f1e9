#pragma once
// The decoders the two music modules share: WAV PCM, Ogg Vorbis (Tremor) and MP3
// (mpg123) streams from memory, tracker modules (libxmp), and the voice source that
// plays any of them in the sound layer's mixer.
//
// Every file is outside input: a decoder refuses what it cannot read (null) and
// never reads past the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/StreamVoice.h"

namespace Platform::Music {

// Frames of 16-bit samples at the decoder's own rate and channel count.
class Decoder {
public:
    virtual ~Decoder() = default;
    uint32_t Rate() const { return rate_; }
    uint16_t Channels() const { return channels_; }
    // Interleaved frames into out; fewer than asked (0 included) only at the end.
    virtual uint32_t Read(int16_t* out, uint32_t frames) = 0;
    // To a decoded frame; false when the decoder cannot get there.
    virtual bool Seek(uint64_t frame) = 0;
    // Frames in all, -1 when unknown.
    virtual int64_t Length() = 0;

protected:
    uint32_t rate_ = 44100;
    uint16_t channels_ = 2;
};

// WAV, Ogg or MP3, told apart by content. The bytes must outlive the decoder.
std::unique_ptr<Decoder> OpenStream(const uint8_t* data, size_t size);

// The format of a WAV file's PCM: 8 (unsigned) or 16 (signed) bits, 1-2 channels,
// 100..100000 Hz. The data points into the file's bytes. False when it is no such file.
struct WavPcm {
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
};
bool ParseWav(const uint8_t* data, size_t size, WavPcm& out);

// PCM in memory as a WAV file holds it (a WAV stream, or a whole decoded sample).
// The bytes must outlive the decoder. Its rate may change as it plays (under the
// mixer's lock while a source plays it): a sample channel's frequency.
class PcmDecoder : public Decoder {
public:
    explicit PcmDecoder(const WavPcm& pcm);
    uint32_t Read(int16_t* out, uint32_t frames) override;
    bool Seek(uint64_t frame) override;
    int64_t Length() override { return static_cast<int64_t>(frames_); }
    // Kept within 100..100000 Hz.
    void SetRate(uint32_t rate);

private:
    WavPcm pcm_;
    uint64_t frames_ = 0;
    uint64_t at_ = 0;
};

// A tracker module (.mod, .s3m, .xm, .it, ...) rendered at 44100 Hz stereo. The
// player keeps its own copy of the data.
class ModulePlayer : public Decoder {
public:
    ~ModulePlayer() override;
    uint32_t Read(int16_t* out, uint32_t frames) override;
    // Frame 0 restarts the module; other frames are refused.
    bool Seek(uint64_t frame) override;
    int64_t Length() override { return -1; }

    // Once through (false) or round and round (true).
    void SetLooping(bool looping) { looping_ = looping; }
    bool SetOrder(int order);
    // Where the player is: the order and the row within its pattern.
    int Order();
    int Row();
    // How many times a looping module has gone round.
    int LoopCount();
    int Orders() const;
    // Amplification, 0..3 as libxmp takes it.
    void SetAmplify(int amount);
    uint64_t FramesPlayed() const { return played_; }

private:
    friend std::unique_ptr<ModulePlayer> LoadModule(const uint8_t*, size_t);
    ModulePlayer() = default;
    void* context_ = nullptr;
    bool looping_ = false;
    bool ended_ = false;
    uint64_t played_ = 0;
    int orders_ = 0;
};
std::unique_ptr<ModulePlayer> LoadModule(const uint8_t* data, size_t size);

// A whole decoded sound: WAV keeps its 8 or 16 bits, Ogg and MP3 give 16.
struct DecodedSample {
    uint16_t channels = 0;
    uint16_t bits = 16;
    uint32_t rate = 0;
    std::vector<uint8_t> bytes;  // 8-bit unsigned or 16-bit signed little-endian
    uint32_t Frames() const { return bytes.size() / (channels * bits / 8); }
};
bool DecodeSample(const uint8_t* data, size_t size, DecodedSample& out);

// Plays a decoder in the mixer: converts its frames to the mixer's rate and stereo,
// loops over it when asked, and counts the decoded position. All calls but Render
// expect the mixer's lock held (Platform::Audio::MixerLock).
class DecoderSource : public Platform::Audio::StreamSource {
public:
    explicit DecoderSource(Decoder* decoder) : decoder_(decoder) {}
    uint32_t Render(int16_t* out, uint32_t frames) override;

    void SetLooping(bool looping) { looping_ = looping; }
    bool Looping() const { return looping_; }
    // The decoded frame the next output comes from; it wraps when the stream loops.
    uint64_t Position() const { return position_; }
    bool SeekTo(uint64_t frame);
    // How many times the output has gone round the loop and on from frame 0.
    uint64_t Loops() const { return loops_; }
    // Drops what was read ahead after the decoder moved by itself (a module's order
    // jump); the position counts on from frame.
    void Restart(uint64_t frame);

private:
    bool Refill();
    uint32_t RenderDirect(int16_t* out, uint32_t frames);
    Decoder* decoder_;
    bool looping_ = false;
    bool ended_ = false;
    uint64_t position_ = 0;
    uint64_t loops_ = 0;
    // Native frames read ahead, as stereo floats, and the fraction between the
    // first two (32.32), for rates other than the mixer's.
    std::vector<float> ahead_;
    size_t aheadFirst_ = 0;
    uint64_t fraction_ = 0;
    // Where in ahead_ the decoder started again from frame 0 (looping).
    static constexpr size_t kNoWrap = ~size_t(0);
    size_t wrapAt_ = kNoWrap;
};

}  // namespace Platform::Music
