/*
 * Turns sound files held in memory into 16-bit frames and feeds them to the mixer. OpenStream
 * tells WAV, Ogg and MP3 apart by their first bytes and returns a decoder that reads from the
 * caller's bytes, while DecodeSample unpacks a whole sound at once and LoadModule renders tracker
 * modules through libxmp. DecoderSource pulls from a decoder on the mixer's demand, either
 * directly or through a read-ahead buffer that it interpolates to the output rate. The end of a
 * stream shows as a short read, which the source answers by seeking to frame 0 or by ending.
 */
#include "platform/modules/decoders/Decoders.h"

#include <mpg123.h>
#include <tremor/ivorbisfile.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/audio/DirectSound.h"

namespace Platform::Music {

namespace {

// The top byte is widened to unsigned before the shift, since a value of 0x80 or more would
// overflow a signed int. The bytes 44 AC 00 00 give 44100.
uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Bytes in memory as a file: what the Ogg and MP3 readers pull from.
struct MemoryFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;

    // Copies what is left when fewer bytes remain than asked, so 0 means the end. The subtraction
    // relies on at staying within size, which Seek keeps.
    size_t Read(void* out, size_t bytes) {
        size_t n = std::min(bytes, size - at);
        std::memcpy(out, data + at, n);
        at += n;
        return n;
    }
    // -1 when the place is outside the bytes.
    int64_t Seek(int64_t offset, int whence) {
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(at) : int64_t(size);
        int64_t to = base + offset;
        // A place equal to size is allowed: it is the end, where the next Read gives 0.
        if (to < 0 || to > static_cast<int64_t>(size))
            return -1;
        at = static_cast<size_t>(to);
        return to;
    }
};

// ---- WAV ----

}  // namespace

PcmDecoder::PcmDecoder(const WavPcm& pcm) : pcm_(pcm) {
    rate_ = pcm.rate;
    channels_ = pcm.channels;
    // Whole frames only: 16-bit stereo has 4 bytes a frame, so 176400 bytes are 44100 frames.
    // Channels and bits must not be zero here, which ParseWav checks.
    frames_ = pcm.bytes / (pcm.channels * pcm.bits / 8);
}

uint32_t PcmDecoder::Read(int16_t* out, uint32_t frames) {
    // The minimum is taken in 64 bits and is at most frames, so the narrowing loses nothing. Since
    // at_ never passes frames_, the difference cannot wrap, and it is 0 at the end.
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames, frames_ - at_));
    const uint32_t samples = n * channels_;
    const size_t first = static_cast<size_t>(at_) * channels_;
    if (pcm_.bits == 16) {
        for (uint32_t i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>(Le16(pcm_.data + 2 * (first + i)));
    } else {
        // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        for (uint32_t i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>((pcm_.data[first + i] - 128) * 256);
    }
    at_ += n;
    return n;
}

bool PcmDecoder::Seek(uint64_t frame) {
    // The frame just past the last is accepted, and Read then returns 0.
    if (frame > frames_)
        return false;
    at_ = frame;
    return true;
}

// Changes what Rate() reports and leaves the samples alone. DecoderSource::Render asks for the
// rate on each call, so a new pitch starts with its next block.
void PcmDecoder::SetRate(uint32_t rate) {
    rate_ = std::clamp<uint32_t>(rate, 100, 100000);
}

namespace {

// ---- Ogg Vorbis ----

size_t OggRead(void* out, size_t size, size_t count, void* source) {
    // The reader follows fread and answers in whole items, so an item size of 0 would divide by
    // zero below.
    if (size == 0)
        return 0;
    return static_cast<MemoryFile*>(source)->Read(out, size * count) / size;
}
int OggSeek(void* source, ogg_int64_t offset, int whence) {
    return static_cast<MemoryFile*>(source)->Seek(offset, whence) < 0 ? -1 : 0;
}
long OggTell(void* source) {
    return static_cast<long>(static_cast<MemoryFile*>(source)->at);
}

class OggDecoder : public Decoder {
public:
    // Open hands vf_ the address of file_, so the object must stay where it is once opened.
    OggDecoder(const uint8_t* data, size_t size) { file_ = {data, size, 0}; }
    ~OggDecoder() override {
        if (open_)
            ov_clear(&vf_);
    }
    bool Open() {
        // There is no close callback because the bytes belong to the caller.
        ov_callbacks callbacks{&OggRead, &OggSeek, nullptr, &OggTell};
        if (ov_open_callbacks(&file_, &vf_, nullptr, 0, callbacks) < 0)
            return false;
        // Set before the format check, so that the destructor also clears a file that opened but
        // is refused below.
        open_ = true;
        vorbis_info* info = ov_info(&vf_, -1);
        // More than two channels would overrun the blocks that DecoderSource reads into, which are
        // sized for stereo.
        if (!info || info->channels < 1 || info->channels > 2 || info->rate < 100 ||
            info->rate > 100000)
            return false;
        rate_ = static_cast<uint32_t>(info->rate);
        channels_ = static_cast<uint16_t>(info->channels);
        return true;
    }
    uint32_t Read(int16_t* out, uint32_t frames) override {
        const size_t want = static_cast<size_t>(frames) * channels_ * 2;
        size_t got = 0;
        int section = 0;
        // Counted over this one call and not reset by good data: sixteen failed reads are skipped
        // and the seventeenth ends the loop.
        int failures = 0;
        while (got < want) {
            // ov_read may give less than asked, so the loop goes on until the block is full. Each
            // request is capped at 1 MB, which keeps the size within an int.
            long n = ov_read(&vf_, reinterpret_cast<char*>(out) + got,
                             static_cast<int>(std::min<size_t>(want - got, 1 << 20)), &section);
            if (n == 0)
                break;
            if (n < 0) {
                // A damaged page: skip it, but give up on a stream of nothing else.
                if (++failures > 16)
                    break;
                continue;
            }
            // A chained stream that changes its format ends here.
            vorbis_info* info = ov_info(&vf_, -1);
            // Leaving before got grows keeps the bytes just read, laid out for another channel
            // count, out of the result.
            if (!info || info->channels != channels_)
                break;
            got += static_cast<size_t>(n);
        }
        return static_cast<uint32_t>(got / (channels_ * 2u));
    }
    bool Seek(uint64_t frame) override {
        return ov_pcm_seek(&vf_, static_cast<ogg_int64_t>(frame)) == 0;
    }
    int64_t Length() override {
        ogg_int64_t n = ov_pcm_total(&vf_, -1);
        return n < 0 ? -1 : n;
    }

private:
    MemoryFile file_;
    OggVorbis_File vf_{};
    bool open_ = false;
};

// ---- MP3 ----

mpg123_ssize_t Mp3Read(void* source, void* out, size_t bytes) {
    return static_cast<mpg123_ssize_t>(static_cast<MemoryFile*>(source)->Read(out, bytes));
}
// Unlike OggSeek, which answers 0 for success, mpg123 expects the new place itself, or -1.
off_t Mp3Seek(void* source, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<MemoryFile*>(source)->Seek(offset, whence));
}

class Mp3Decoder : public Decoder {
public:
    Mp3Decoder(const uint8_t* data, size_t size) { file_ = {data, size, 0}; }
    ~Mp3Decoder() override {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }
    // Probes the stream's own format first, then pins the output to 16 bits at that rate and
    // channel count. On a failure the destructor frees whatever handle was made.
    bool Open() {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        handle_ = mpg123_new(nullptr, nullptr);
        if (!handle_)
            return false;
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // The callbacks must be in place before the open, which passes them file_ as their source.
        if (mpg123_replace_reader_handle(handle_, &Mp3Read, &Mp3Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, &file_) != MPG123_OK)
            return false;
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK)
            return false;
        if (channels < 1 || channels > 2 || rate < 100 || rate > 100000)
            return false;
        // All output formats are cleared so that the one added next is the only choice. The
        // channel count doubles as mpg123's flag, where mono is 1 and stereo is 2.
        mpg123_format_none(handle_);
        if (mpg123_format(handle_, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK)
            return false;
        rate_ = static_cast<uint32_t>(rate);
        channels_ = static_cast<uint16_t>(channels);
        return true;
    }
    uint32_t Read(int16_t* out, uint32_t frames) override {
        const size_t want = static_cast<size_t>(frames) * channels_ * 2;
        size_t got = 0;
        while (got < want) {
            size_t done = 0;
            int r = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out) + got, want - got,
                                &done);
            // Added before the result is looked at, since the call that reports the end may still
            // have delivered bytes.
            got += done;
            if (r == MPG123_NEW_FORMAT)
                continue;
            // Stopping on an empty read keeps a stream that yields nothing from looping forever.
            if (r != MPG123_OK || done == 0)
                break;
        }
        return static_cast<uint32_t>(got / (channels_ * 2u));
    }
    bool Seek(uint64_t frame) override {
        return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }
    int64_t Length() override {
        off_t n = mpg123_length(handle_);
        return n < 0 ? -1 : static_cast<int64_t>(n);
    }

private:
    MemoryFile file_;
    mpg123_handle* handle_ = nullptr;
};

// Accepts an ID3 tag, or a frame header's sync of eleven set bits: 0xFF, then a byte whose top
// three bits are set, as in 0xFB.
bool LooksLikeMp3(const uint8_t* data, size_t size) {
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0)
        return true;
    return size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;
}

}  // namespace

// Walks the RIFF chunks until the data chunk, which must come after the format. When it returns
// false, out may already hold part of a format.
bool ParseWav(const uint8_t* data, size_t size, WavPcm& out) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = data + at;
        uint32_t length = Le32(chunk + 4);
        size_t body = at + 8;
        size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || available < 16)
                return false;
            const uint8_t* f = data + body;
            // Format tag 1 is plain PCM; compressed WAV files are refused.
            if (Le16(f) != 1)
                return false;
            out.channels = Le16(f + 2);
            out.rate = Le32(f + 4);
            out.bits = Le16(f + 14);
            if (out.channels < 1 || out.channels > 2 || (out.bits != 8 && out.bits != 16) ||
                out.rate < 100 || out.rate > 100000)
                return false;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            const uint32_t align = out.channels * out.bits / 8;
            // A data chunk that claims more than the file holds is cut to what is there, then to
            // whole frames. For 16-bit stereo, a claim of 1000 with 403 bytes left gives 400.
            uint64_t bytes = std::min<uint64_t>(length, available);
            bytes -= bytes % align;
            out.data = data + body;
            out.bytes = static_cast<uint32_t>(bytes);
            return true;
        }
        // Chunks are padded to even sizes.
        uint64_t next = static_cast<uint64_t>(body) + length + (length & 1);
        // The sum is 64-bit, so a huge length cannot wrap back into the file. Each step moves on
        // by at least the 8-byte header, so the walk ends.
        if (next > size)
            return false;
        at = static_cast<size_t>(next);
    }
    return false;
}

std::unique_ptr<Decoder> OpenStream(const uint8_t* data, size_t size) {
    // Four bytes are needed for the "OggS" comparison below; the other tests check their own
    // sizes.
    if (data == nullptr || size < 4)
        return nullptr;
    WavPcm pcm;
    if (ParseWav(data, size, pcm))
        return std::make_unique<PcmDecoder>(pcm);
    if (std::memcmp(data, "OggS", 4) == 0) {
        auto ogg = std::make_unique<OggDecoder>(data, size);
        return ogg->Open() ? std::move(ogg) : nullptr;
    }
    if (LooksLikeMp3(data, size)) {
        auto mp3 = std::make_unique<Mp3Decoder>(data, size);
        return mp3->Open() ? std::move(mp3) : nullptr;
    }
    return nullptr;
}

// PCM WAV bytes are copied as they are, so 8-bit sounds stay 8-bit; anything else is decoded block
// by block to 16 bits. A sound without a single frame counts as a failure, and out may have
// changed by then.
bool DecodeSample(const uint8_t* data, size_t size, DecodedSample& out) {
    WavPcm pcm;
    if (data != nullptr && ParseWav(data, size, pcm)) {
        out.channels = pcm.channels;
        out.bits = pcm.bits;
        out.rate = pcm.rate;
        out.bytes.assign(pcm.data, pcm.data + pcm.bytes);
        return out.Frames() > 0;
    }
    std::unique_ptr<Decoder> decoder = OpenStream(data, size);
    if (!decoder)
        return false;
    out.channels = decoder->Channels();
    out.bits = 16;
    out.rate = decoder->Rate();
    out.bytes.clear();
    std::vector<int16_t> block(8192u * out.channels);
    for (;;) {
        uint32_t n = decoder->Read(block.data(), 8192);
        if (n == 0)
            break;
        const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
        out.bytes.insert(out.bytes.end(), bytes, bytes + n * out.channels * 2u);
        // Caps the decoded size at 256 MB, since a small compressed file can unpack to far more.
        if (out.bytes.size() > (256u << 20))
            return false;
    }
    return out.Frames() > 0;
}

// ---- modules ----

std::unique_ptr<ModulePlayer> LoadModule(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0 || size > (64u << 20))
        return nullptr;
    xmp_context context = xmp_create_context();
    if (!context)
        return nullptr;
    // Each failure from here on undoes the steps already done, in reverse: the player, then the
    // module, then the context.
    if (xmp_load_module_from_memory(context, data, static_cast<long>(size)) != 0) {
        xmp_free_context(context);
        return nullptr;
    }
    if (xmp_start_player(context, 44100, 0) != 0) {
        xmp_release_module(context);
        xmp_free_context(context);
        return nullptr;
    }
    // libxmp's default output with no flags is 16-bit stereo, so the base class's 44100 Hz and two
    // channels already describe it.
    std::unique_ptr<ModulePlayer> player(new ModulePlayer);
    player->context_ = context;
    xmp_module_info info{};
    xmp_get_module_info(context, &info);
    player->orders_ = info.mod ? info.mod->len : 0;
    return player;
}

ModulePlayer::~ModulePlayer() {
    auto context = static_cast<xmp_context>(context_);
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
}

uint32_t ModulePlayer::Read(int16_t* out, uint32_t frames) {
    if (ended_)
        return 0;
    auto context = static_cast<xmp_context>(context_);
    // A stereo 16-bit frame is 4 bytes. The last argument is the loop count to stop at: 1 ends
    // after one pass, 0 turns the check off. The answer is either the full request or 0.
    if (xmp_play_buffer(context, out, static_cast<int>(frames * 4), looping_ ? 0 : 1) != 0) {
        ended_ = true;
        return 0;
    }
    played_ += frames;
    return frames;
}

bool ModulePlayer::Seek(uint64_t frame) {
    if (frame != 0)
        return false;
    auto context = static_cast<xmp_context>(context_);
    // The loop count starts again with the player.
    xmp_end_player(context);
    if (xmp_start_player(context, 44100, 0) != 0)
        return false;
    ended_ = false;
    played_ = 0;
    return true;
}

// Moves the player only. A DecoderSource on top must be given Restart afterwards, or it may play
// frames read before the jump and stay ended.
bool ModulePlayer::SetOrder(int order) {
    if (order < 0 || order >= orders_)
        return false;
    ended_ = false;
    return xmp_set_position(static_cast<xmp_context>(context_), order) >= 0;
}

// Tells where libxmp's rendering stands, which can be ahead of the sound heard when DecoderSource
// has read ahead.
int ModulePlayer::Order() {
    xmp_frame_info info{};
    xmp_get_frame_info(static_cast<xmp_context>(context_), &info);
    return info.pos;
}

int ModulePlayer::Row() {
    xmp_frame_info info{};
    xmp_get_frame_info(static_cast<xmp_context>(context_), &info);
    return info.row;
}

int ModulePlayer::LoopCount() {
    xmp_frame_info info{};
    xmp_get_frame_info(static_cast<xmp_context>(context_), &info);
    return info.loop_count;
}

int ModulePlayer::Orders() const {
    return orders_;
}

void ModulePlayer::SetAmplify(int amount) {
    xmp_set_player(static_cast<xmp_context>(context_), XMP_PLAYER_AMP, std::clamp(amount, 0, 3));
}

// ---- the mixer's side ----

bool DecoderSource::Refill() {
    if (ended_)
        return false;
    const uint16_t channels = decoder_->Channels();
    int16_t block[2 * 1024];
    uint32_t n = decoder_->Read(block, 1024);
    if (n == 0 && looping_ && decoder_->Seek(0)) {
        // Marks the index at which frame 0 will land, so that Render resets the position when the
        // output gets there and not when it is decoded.
        wrapAt_ = ahead_.size() / 2;
        n = decoder_->Read(block, 1024);
    }
    if (n == 0) {
        ended_ = true;
        return false;
    }
    // Frames already played are dropped now and then.
    if (aheadFirst_ > 8192) {
        ahead_.erase(ahead_.begin(), ahead_.begin() + 2 * aheadFirst_);
        // The mark shifts with the trimmed frames: with 9000 dropped, a mark at 9001 becomes 1.
        if (wrapAt_ != kNoWrap)
            wrapAt_ = wrapAt_ >= aheadFirst_ ? wrapAt_ - aheadFirst_ : kNoWrap;
        aheadFirst_ = 0;
    }
    for (uint32_t i = 0; i < n; ++i) {
        float left = block[i * channels];
        float right = channels == 2 ? block[i * channels + 1] : left;
        ahead_.push_back(left);
        ahead_.push_back(right);
    }
    return true;
}

// Fills the block without interpolation, going round as often as needed. A looping stream of 100
// frames asked for 256 gives 100, 100 and 56, and leaves position_ at 56 with two more loops
// counted.
uint32_t DecoderSource::RenderDirect(int16_t* out, uint32_t frames) {
    uint32_t made = 0;
    int16_t mono[1024];
    while (made < frames && !ended_) {
        uint32_t want = std::min<uint32_t>(frames - made, 1024);
        uint32_t got;
        if (decoder_->Channels() == 2) {
            got = decoder_->Read(out + 2 * made, want);
        } else {
            got = decoder_->Read(mono, want);
            for (uint32_t i = 0; i < got; ++i)
                out[2 * (made + i)] = out[2 * (made + i) + 1] = mono[i];
        }
        made += got;
        position_ += got;
        if (got < want) {
            // The last test stops an empty stream, whose seek succeeds without ever giving a
            // frame, from spinning here.
            if (looping_ && decoder_->Seek(0) && (got > 0 || position_ > 0)) {
                position_ = 0;
                ++loops_;
            } else
                ended_ = true;
        }
    }
    return made;
}

uint32_t DecoderSource::Render(int16_t* out, uint32_t frames) {
    // At the mixer's own rate nothing needs interpolating: the decoder writes
    // straight into the block.
    if (decoder_->Rate() == Platform::Audio::kOutputRate && ahead_.empty())
        return RenderDirect(out, frames);
    // Native frames per output frame in 32.32 fixed point. A decoder at half the output rate gives
    // 0x80000000, so two outputs come from each native frame.
    const uint64_t step =
        (static_cast<uint64_t>(decoder_->Rate()) << 32) / Platform::Audio::kOutputRate;
    uint32_t made = 0;
    while (made < frames) {
        size_t count = ahead_.size() / 2;
        // Two frames to interpolate between, or the last one at the very end.
        if (aheadFirst_ + 1 >= count && !Refill() && aheadFirst_ >= count)
            break;
        // Counted again because Refill may have added or trimmed frames. The pointers below are
        // taken after it for the same reason.
        count = ahead_.size() / 2;
        const float* f0 = &ahead_[2 * aheadFirst_];
        const float* f1 = aheadFirst_ + 1 < count ? f0 + 2 : f0;
        // The low 32 bits are the way from f0 to f1: 0x40000000 is 0.25, so 100 and 200 give 125.
        const float t = static_cast<float>(static_cast<uint32_t>(fraction_)) / 4294967296.0f;
        for (int c = 0; c < 2; ++c) {
            float v = f0[c] + (f1[c] - f0[c]) * t;
            out[2 * made + c] =
                static_cast<int16_t>(std::lrintf(std::clamp(v, -32768.0f, 32767.0f)));
        }
        ++made;
        fraction_ += step;
        while (fraction_ >= (1ull << 32)) {
            // The frame stepped onto is read first: a short loop above the mixer's
            // rate adds fewer frames per read than one output step passes, and the
            // first frame must never pass what was read (nor the loop's start).
            if (aheadFirst_ + 1 >= ahead_.size() / 2 && !Refill()) {
                // Nothing follows, so the index goes past the last frame, and the check below and
                // later calls see the end.
                aheadFirst_ = ahead_.size() / 2;
                ++position_;
                break;
            }
            fraction_ -= 1ull << 32;
            ++aheadFirst_;
            ++position_;
            if (aheadFirst_ == wrapAt_) {
                position_ = 0;
                ++loops_;
                wrapAt_ = kNoWrap;
            }
        }
        if (aheadFirst_ >= ahead_.size() / 2 && ended_)
            break;
    }
    return made;
}

// The decoder moves first; if it refuses, the read-ahead and the position stay as they were.
bool DecoderSource::SeekTo(uint64_t frame) {
    if (!decoder_->Seek(frame))
        return false;
    Restart(frame);
    return true;
}

// Looping and the loop count are kept. Emptying ahead_ also lets Render take the direct path
// again.
void DecoderSource::Restart(uint64_t frame) {
    ahead_.clear();
    aheadFirst_ = 0;
    fraction_ = 0;
    wrapAt_ = kNoWrap;
    ended_ = false;
    position_ = frame;
}

}  // namespace Platform::Music
