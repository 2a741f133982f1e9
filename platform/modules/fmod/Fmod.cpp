// The sample-music library: whole decoded samples played on 64 channels, streams
// from disk files and tracker modules, all voices of the sound layer's mixer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/DirectSound.h"
#include "platform/audio/StreamVoice.h"
#include "platform/files/Files.h"
#include "platform/modules/decoders/Decoders.h"
#include "platform/modules/decoders/ModuleTestHook.h"
#include "platform/modules/fmod/FmodApi.h"

// C linkage and default visibility let the entry points be looked up by their plain names.
#define FMOD_EXPORT extern "C" __attribute__((visibility("default")))

using Platform::Audio::MixerLock;
using Platform::Audio::StreamSource;
using Platform::Audio::StreamVoice;
using Platform::Music::Decoder;
using Platform::Music::DecoderSource;
using Platform::Music::ModulePlayer;
using Platform::Music::Note;

// A sample handle, owned by the library's set of samples. Volume, pan and mode are defaults that
// FSOUND_PlaySound copies to the channel.
struct FSOUND_SAMPLE {
    uint16_t channels = 2;
    uint16_t bits = 16;
    uint32_t frames = 0;
    int frequency = 44100;
    int volume = 255;
    int pan = 128;
    int priority = 0;
    unsigned int mode = 0;
    // What the channels play; a lock works on a copy that its unlock publishes.
    std::shared_ptr<const std::vector<uint8_t>> data;
    // Holds the writable copy between lock and unlock, so channels go on reading data undisturbed.
    std::vector<uint8_t> staging;
    bool locked = false;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;  // 0: the whole sample
    // 16-bit stereo gives 4 bytes, 8-bit mono 1.
    uint32_t FrameBytes() const { return channels * bits / 8u; }
};

// Each member reads from the one above it: the decoder from bytes, the source from the decoder,
// the voice from the source. The order of the fields matters, as they are destroyed from the last
// to the first.
struct FSOUND_STREAM {
    std::vector<uint8_t> bytes;
    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<DecoderSource> source;
    std::unique_ptr<StreamVoice> voice;
};

// Built like a stream, but without the file's bytes, because the player keeps its own copy.
struct FMUSIC_MODULE {
    std::unique_ptr<ModulePlayer> player;
    std::unique_ptr<DecoderSource> source;
    std::unique_ptr<StreamVoice> voice;
    bool playing = false;
    bool paused = false;
    int volume = 100;
};

namespace {

// One channel: a sample from a frame on, looping over its loop points when asked.
// Everything but the constructor runs under the mixer's lock.
class SampleSource : public StreamSource {
public:
    uint32_t Render(int16_t* out, uint32_t frames) override {
        if (!data_ || frames_ == 0)
            return 0;
        // Sample frames per output frame in 32.32 fixed point; a sample at twice the output rate
        // steps by 2.0.
        const uint64_t step = (static_cast<uint64_t>(rate_) << 32) / Platform::Audio::kOutputRate;
        const uint64_t end = static_cast<uint64_t>(loopEnd_) << 32;
        const uint64_t last = static_cast<uint64_t>(frames_) << 32;
        for (uint32_t k = 0; k < frames; ++k) {
            // The high half is the frame and the low half the way to the next: a position of 2.25
            // gives i = 2 and t = 0.25.
            uint32_t i = static_cast<uint32_t>(position_ >> 32);
            float t = static_cast<float>(static_cast<uint32_t>(position_)) / 4294967296.0f;
            uint32_t j = i + 1;
            // The neighbour of a loop's last frame is its first, which keeps the seam smooth: in a
            // loop over frames 10 to 19, frame 19 blends into 10. Otherwise the sample's last
            // frame blends with itself.
            if (looping_ && j >= loopEnd_)
                j = loopStart_;
            if (j >= frames_)
                j = i;
            float l0, r0, l1, r1;
            Frame(i, l0, r0);
            Frame(j, l1, r1);
            out[2 * k] = static_cast<int16_t>(std::lrintf(l0 + (l1 - l0) * t));
            out[2 * k + 1] = static_cast<int16_t>(std::lrintf(r0 + (r1 - r0) * t));
            position_ += step;
            if (looping_ && position_ >= end) {
                const uint64_t span = end - (static_cast<uint64_t>(loopStart_) << 32);
                // Takes off as many whole loops as were overshot, since a short loop can be passed
                // more than once in a step. With a loop from 0 to 4, position 9.5 is 5.5 past the
                // end, so two spans go and 1.5 is left.
                position_ -= span * ((position_ - end) / span + 1);
            } else if (!looping_ && position_ >= last) {
                return k + 1;
            }
        }
        return frames;
    }

    // Copies what it needs and shares the data, so freeing the sample or unlocking new contents
    // does not disturb a channel already playing. New loop points likewise wait for the next
    // start.
    void Start(const FSOUND_SAMPLE& sample) {
        data_ = sample.data;
        channels_ = sample.channels;
        bits_ = sample.bits;
        frames_ = sample.frames;
        rate_ = static_cast<uint32_t>(std::clamp(sample.frequency, 100, 100000));
        // Without a loop length the loop is the whole sample, whatever loopStart says.
        loopStart_ = sample.loopLength ? sample.loopStart : 0;
        loopEnd_ = sample.loopLength ? sample.loopStart + sample.loopLength : sample.frames;
        looping_ = (sample.mode & FSOUND_LOOP_NORMAL) != 0;
        position_ = 0;
    }
    void SetLooping(bool looping) { looping_ = looping; }
    // Drops the share in the data; Render then returns 0 until the next Start.
    void Clear() { data_.reset(); }

private:
    // Widens a frame of either format to stereo on the 16-bit scale. 8-bit samples are unsigned
    // around 128, so 192 becomes 16384, and mono goes to both sides.
    void Frame(uint32_t i, float& left, float& right) const {
        const uint8_t* p = data_->data() + static_cast<size_t>(i) * channels_ * bits_ / 8;
        if (bits_ == 16) {
            left = static_cast<int16_t>(p[0] | (p[1] << 8));
            right = channels_ == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : left;
        } else {
            left = (p[0] - 128) * 256.0f;
            right = channels_ == 2 ? (p[1] - 128) * 256.0f : left;
        }
    }

    std::shared_ptr<const std::vector<uint8_t>> data_;
    uint16_t channels_ = 2, bits_ = 16;
    uint32_t frames_ = 0, rate_ = 44100;
    uint32_t loopStart_ = 0, loopEnd_ = 0;
    bool looping_ = false;
    uint64_t position_ = 0;  // frames, 32.32
};

// The voice keeps a pointer to the source beside it, so a channel must not move; the library holds
// them in a fixed array.
struct Channel {
    SampleSource source;
    std::unique_ptr<StreamVoice> voice;
    bool active = false;  // a sample was started and not stopped
    bool paused = false;
    int volume = 255;
    int pan = 128;
};

// Everything under one lock, taken before the mixer's.
struct Library {
    // The helpers below expect this lock held and do not take it. An entry point that calls
    // another one while holding it would deadlock.
    std::mutex lock;
    bool initialized = false;
    uint32_t window = 0;
    int bufferMs = 200;
    Channel channels[FSOUND_CHANNELS];
    std::set<FSOUND_SAMPLE*> samples;
    std::set<FSOUND_STREAM*> streams;
    std::set<FMUSIC_MODULE*> modules;
    // Test hook: a lock hands out at most this many bytes (0: no limit), as a
    // library whose sample memory is not contiguous would.
    unsigned int lockLimit = 0;
};

// A plain static: it goes with the library when it is unloaded, after FSOUND_Close.
Library& L() {
    static Library library;
    return library;
}

// Maps 0..100 to a gain of 0..1. Values outside are clamped, so the default volume of 255 plays at
// full level.
float Level(int volume) {
    return std::clamp(volume, 0, 100) / 100.0f;
}

void ApplyChannelGains(Channel& c) {
    float g = Level(c.volume);
    int pan = std::clamp(c.pan, 0, 255);
    // Pan lowers the far side and leaves the near side at full level. At 128 both are full, at 64
    // the right side is halved, at 192 the left is 63/127, about half, and at 0 or 255 one side is
    // silent.
    float left = pan > 128 ? g * (255 - pan) / 127.0f : g;
    float right = pan < 128 ? g * pan / 128.0f : g;
    c.voice->SetGains(left, right);
}

// Also gives null before FSOUND_Init and after FSOUND_Close, when the channels have no voice. A
// channel it returns can therefore be used with its voice.
Channel* ChannelAt(int index) {
    Library& l = L();
    if (!l.initialized || index < 0 || index >= FSOUND_CHANNELS)
        return nullptr;
    return &l.channels[index];
}

// The voice runs while the channel plays a sample and is not paused.
void ApplyRunning(Channel& c) {
    auto mixer = MixerLock();
    c.voice->SetPlayingLocked(c.active && !c.paused);
}

// A voice that reaches the end stops in the mixer without telling the library, so the stale flag
// is cleared when someone asks. A paused voice is also stopped, but by request, so its channel
// still counts as taken.
bool ChannelPlaying(Channel& c) {
    auto mixer = MixerLock();
    if (c.active && !c.paused && !c.voice->PlayingLocked())
        c.active = false;
    return c.active;
}

// Returns an empty vector for a null name, a file that does not open, an empty one or one over 256
// MB. Callers need no separate error, as the decoders refuse empty input.
std::vector<uint8_t> ReadDiskFile(const char* name) {
    std::vector<uint8_t> bytes;
    if (name == nullptr)
        return bytes;
    std::FILE* f = Platform::Files::Open(name, "rb");
    if (!f)
        return bytes;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        bytes.insert(bytes.end(), block, block + n);
        if (bytes.size() > (256u << 20)) {
            // An oversized file is dropped whole and not cut short, so no decoder sees half of it.
            bytes.clear();
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

// Clearing active makes a later resume fail, and letting go of the data frees it if the sample
// itself is already gone. The voice stops under the same mixer lock, so no block falls between the
// two.
void StopSample(Channel& c) {
    c.active = false;
    c.paused = false;
    auto mixer = MixerLock();
    c.voice->SetPlayingLocked(false);
    c.source.Clear();
}

void FreeStream(FSOUND_STREAM* stream) {
    // The voice goes first, so the mixer has stopped pulling from the source before the source,
    // decoder and bytes are deleted.
    stream->voice.reset();
    L().streams.erase(stream);
    delete stream;
}

void FreeModule(FMUSIC_MODULE* module) {
    module->voice.reset();
    L().modules.erase(module);
    delete module;
}

// Pushes the module's volume and run state to its voice after a change. It takes the mixer's lock
// itself, so the callers release theirs first.
void ApplyModule(FMUSIC_MODULE& m) {
    float g = Level(m.volume);
    m.voice->SetGains(g, g);
    auto mixer = MixerLock();
    m.voice->SetPlayingLocked(m.playing && !m.paused);
}

}  // namespace

// ---- set-up ----

FMOD_EXPORT signed char FSOUND_SetBufferSize(int milliseconds) {
    Note("FSOUND_SetBufferSize", milliseconds);
    // As in the other calls with this result type, 0 means refused and 1 means done.
    if (milliseconds < 25 || milliseconds > 2000)
        return 0;
    std::lock_guard<std::mutex> guard(L().lock);
    L().bufferMs = milliseconds;
    return 1;
}

FMOD_EXPORT signed char FSOUND_SetHWND(uint32_t window) {
    Note("FSOUND_SetHWND", window);
    std::lock_guard<std::mutex> guard(L().lock);
    L().window = window;
    return 1;
}

FMOD_EXPORT signed char FSOUND_Init(int mixRate, int maxChannels, unsigned int flags) {
    Note("FSOUND_Init", mixRate, maxChannels, flags);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    // A second call is refused until FSOUND_Close. The rate and channel count are only checked:
    // the mixer's own rate and the fixed channel array are what gets used.
    if (l.initialized || mixRate <= 0 || maxChannels <= 0)
        return 0;
    // Our reference on the one output; the sound device holds its own.
    Platform::Audio::AcquireOutput();
    for (Channel& c : l.channels) {
        c.voice = std::make_unique<StreamVoice>(&c.source);
        // A new voice knows nothing of the channel's volume and pan, so they are handed to it
        // here.
        ApplyChannelGains(c);
    }
    l.initialized = true;
    return 1;
}

FMOD_EXPORT void FSOUND_Close(void) {
    Note("FSOUND_Close");
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    // Closing twice does nothing, which keeps one release for each output reference taken.
    if (!l.initialized)
        return;
    // Every voice leaves the mixer before anything it reads goes, so the library
    // may be unloaded once this returns.
    for (Channel& c : l.channels) {
        c.voice.reset();
        c.source.Clear();
        c.active = c.paused = false;
        // The next FSOUND_Init builds its voices from these values, so they go back to their
        // defaults.
        c.volume = 255;
        c.pan = 128;
    }
    // FreeStream removes the stream from the set, which is what moves this loop on; the module
    // loop works the same way.
    while (!l.streams.empty())
        FreeStream(*l.streams.begin());
    while (!l.modules.empty())
        FreeModule(*l.modules.begin());
    for (FSOUND_SAMPLE* s : l.samples)
        delete s;
    l.samples.clear();
    l.initialized = false;
    // Comes last, once no voice of this library is left in the mixer.
    Platform::Audio::ReleaseOutput();
}

// ---- samples ----

FMOD_EXPORT FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned int mode,
                                              int memoryLength) {
    Note("FSOUND_Sample_Load", index, name, mode, memoryLength);
    // Reading and decoding happen before the lock is taken, so a long file does not hold up the
    // other calls. Whether the library is open is therefore checked afterwards.
    std::vector<uint8_t> bytes = ReadDiskFile(name);
    Platform::Music::DecodedSample decoded;
    if (bytes.empty() || !Platform::Music::DecodeSample(bytes.data(), bytes.size(), decoded))
        return nullptr;
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return nullptr;
    auto* s = new FSOUND_SAMPLE;
    s->channels = decoded.channels;
    s->bits = decoded.bits;
    s->frequency = static_cast<int>(decoded.rate);
    // Must come before the bytes are moved out below, because the count is worked out from their
    // size.
    s->frames = decoded.Frames();
    // The mode describes the file and ignores the caller's flags. No loop flag is set, so a loaded
    // sample plays once unless FSOUND_SetLoopMode is called after it starts.
    s->mode = (decoded.bits == 8 ? FSOUND_8BITS : 0u) | (decoded.channels == 1 ? FSOUND_MONO : 0u);
    s->data = std::make_shared<const std::vector<uint8_t>>(std::move(decoded.bytes));
    l.samples.insert(s);
    return s;
}

FMOD_EXPORT FSOUND_SAMPLE* FSOUND_Sample_Alloc(int index, int length, unsigned int mode,
                                               int frequency, int volume, int pan, int priority) {
    Note("FSOUND_Sample_Alloc", index, length, mode, frequency, volume, pan, priority);
    // The length is in frames. At the upper limit, 16-bit stereo takes 256 MB.
    if (length <= 0 || length > (64 << 20) || frequency < 100 || frequency > 100000)
        return nullptr;
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return nullptr;
    auto* s = new FSOUND_SAMPLE;
    // Stereo and 16 bits apply when the flags name neither mono nor 8 bits.
    s->channels = (mode & FSOUND_MONO) ? 1 : 2;
    s->bits = (mode & FSOUND_8BITS) ? 8 : 16;
    s->frames = static_cast<uint32_t>(length);
    s->frequency = frequency;
    s->volume = volume;
    s->pan = pan;
    s->priority = priority;
    s->mode = mode;
    // Starts as silence, which is 128 for unsigned 8-bit samples and 0 for 16-bit ones.
    s->data = std::make_shared<const std::vector<uint8_t>>(
        static_cast<size_t>(length) * s->FrameBytes(), s->bits == 8 ? 128 : 0);
    l.samples.insert(s);
    return s;
}

FMOD_EXPORT void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) {
    Note("FSOUND_Sample_Free", sample);
    Library& l = L();
    // The pointer is looked up in the set before it is used, so null, an unknown handle or a
    // second free does nothing.
    std::lock_guard<std::mutex> guard(l.lock);
    // Channels keep the data they play by reference.
    if (l.samples.erase(sample))
        delete sample;
}

namespace {
// Compares the address without reading through it, so a stale handle gives null and not a read of
// freed memory. The caller holds the library's lock.
FSOUND_SAMPLE* KnownSample(FSOUND_SAMPLE* sample) {
    return L().samples.count(sample) ? sample : nullptr;
}
}  // namespace

// Offset and length are in bytes. The pointer handed out leads into the staging copy and is good
// until the unlock.
FMOD_EXPORT signed char FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, int offset, int length,
                                           void** part1, void** part2, unsigned int* length1,
                                           unsigned int* length2) {
    Note("FSOUND_Sample_Lock", sample, offset, length);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    FSOUND_SAMPLE* s = KnownSample(sample);
    if (!s || !part1 || !length1 || offset < 0 || length <= 0 || s->locked)
        return 0;
    // Added in 64 bits to avoid overflow. A range past the end is refused, not wrapped into a
    // second part.
    if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) > s->data->size())
        return 0;
    // The whole sample is copied, so bytes outside the locked range, or left unwritten, keep their
    // values when the copy is published.
    s->staging = *s->data;
    s->locked = true;
    *part1 = s->staging.data() + offset;
    *length1 = static_cast<unsigned int>(length);
    // The caller sees the cut in length1 alone: a request of 1000 under a limit of 400 gives 400,
    // with a second part of 0. It must lock again for the rest.
    if (l.lockLimit != 0)
        *length1 = std::min(*length1, l.lockLimit);
    if (part2)
        *part2 = nullptr;
    if (length2)
        *length2 = 0;
    return 1;
}

FMOD_EXPORT signed char FSOUND_Sample_Unlock(FSOUND_SAMPLE* sample, void*, void*, unsigned int,
                                             unsigned int) {
    Note("FSOUND_Sample_Unlock", sample);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    FSOUND_SAMPLE* s = KnownSample(sample);
    if (!s || !s->locked)
        return 0;
    // Publishes the whole staging copy, whatever pointers and lengths were passed. Channels
    // already playing keep the old data, and the next FSOUND_PlaySound picks up the new.
    s->data = std::make_shared<const std::vector<uint8_t>>(std::move(s->staging));
    s->staging.clear();
    s->locked = false;
    return 1;
}

// Start and length are in frames. With 1000 frames, 900 and 100 are accepted, 900 and 101 refused.
FMOD_EXPORT signed char FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, int start, int length) {
    Note("FSOUND_Sample_SetLoopPoints", sample, start, length);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    FSOUND_SAMPLE* s = KnownSample(sample);
    if (!s || start < 0 || length <= 0 ||
        static_cast<uint64_t>(start) + static_cast<uint64_t>(length) > s->frames)
        return 0;
    s->loopStart = static_cast<uint32_t>(start);
    s->loopLength = static_cast<uint32_t>(length);
    return 1;
}

// The length is in frames, not bytes; an unknown sample gives 0.
FMOD_EXPORT unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample) {
    std::lock_guard<std::mutex> guard(L().lock);
    FSOUND_SAMPLE* s = KnownSample(sample);
    return s ? s->frames : 0;
}

FMOD_EXPORT signed char FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency,
                                                  int* volume, int* pan, int* priority) {
    std::lock_guard<std::mutex> guard(L().lock);
    FSOUND_SAMPLE* s = KnownSample(sample);
    if (!s)
        return 0;
    // A null output pointer means that the caller does not want that value.
    if (frequency)
        *frequency = s->frequency;
    if (volume)
        *volume = s->volume;
    if (pan)
        *pan = s->pan;
    if (priority)
        *priority = s->priority;
    return 1;
}

FMOD_EXPORT unsigned int FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample) {
    std::lock_guard<std::mutex> guard(L().lock);
    FSOUND_SAMPLE* s = KnownSample(sample);
    return s ? s->mode : 0;
}

// ---- channels ----

FMOD_EXPORT int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) {
    Note("FSOUND_PlaySound", channel, sample);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    FSOUND_SAMPLE* s = KnownSample(sample);
    if (!s || !l.initialized)
        return -1;
    if (channel == FSOUND_FREE) {
        // Takes the lowest channel that is idle; paused ones are passed over. If all are taken,
        // channel stays negative, ChannelAt refuses it and the call returns -1.
        for (int i = 0; i < FSOUND_CHANNELS && channel < 0; ++i) {
            if (!ChannelPlaying(l.channels[i]))
                channel = i;
        }
    }
    Channel* c = ChannelAt(channel);
    if (!c)
        return -1;
    {
        // The channel may still be playing another sample, so its source is switched between two
        // mixer blocks. The lock ends with this scope because ApplyRunning takes it again.
        auto mixer = MixerLock();
        c->source.Start(*s);
    }
    c->active = true;
    c->paused = false;
    // Each start resets volume and pan to the sample's defaults, so a caller sets its own after
    // this call and not before.
    c->volume = s->volume;
    c->pan = s->pan;
    ApplyChannelGains(*c);
    ApplyRunning(*c);
    return channel;
}

FMOD_EXPORT signed char FSOUND_StopSound(int channel) {
    Note("FSOUND_StopSound", channel);
    std::lock_guard<std::mutex> guard(L().lock);
    Channel* c = ChannelAt(channel);
    if (!c)
        return 0;
    StopSample(*c);
    return 1;
}

FMOD_EXPORT signed char FSOUND_SetVolume(int channel, int volume) {
    Note("FSOUND_SetVolume", channel, volume);
    std::lock_guard<std::mutex> guard(L().lock);
    Channel* c = ChannelAt(channel);
    if (!c)
        return 0;
    // Negative volumes become silence; those above 100 are stored but play at full level.
    c->volume = std::max(volume, 0);
    ApplyChannelGains(*c);
    return 1;
}

FMOD_EXPORT signed char FSOUND_SetPaused(int channel, signed char paused) {
    Note("FSOUND_SetPaused", channel, static_cast<int>(paused));
    std::lock_guard<std::mutex> guard(L().lock);
    Channel* c = ChannelAt(channel);
    // Resuming needs a started sample. Pausing asks ChannelPlaying first, so a sample that has
    // already run out is refused instead of being held as paused.
    if (!c || (!paused && !c->active) || (paused && !ChannelPlaying(*c) && !c->paused))
        return 0;
    c->paused = paused != 0;
    ApplyRunning(*c);
    return 1;
}

FMOD_EXPORT signed char FSOUND_SetLoopMode(int channel, unsigned int mode) {
    Note("FSOUND_SetLoopMode", channel, mode);
    std::lock_guard<std::mutex> guard(L().lock);
    Channel* c = ChannelAt(channel);
    if (!c || (mode != FSOUND_LOOP_OFF && mode != FSOUND_LOOP_NORMAL))
        return 0;
    auto mixer = MixerLock();
    // Acts on the current play alone, as the next FSOUND_PlaySound goes back to the sample's own
    // mode. With looping off, playback runs on past the loop's end to the end of the sample.
    c->source.SetLooping(mode == FSOUND_LOOP_NORMAL);
    return 1;
}

FMOD_EXPORT signed char FSOUND_IsPlaying(int channel) {
    std::lock_guard<std::mutex> guard(L().lock);
    Channel* c = ChannelAt(channel);
    // A paused channel reports 0 here although it still counts as taken.
    return c && ChannelPlaying(*c) && !c->paused ? 1 : 0;
}

// ---- streams ----

FMOD_EXPORT FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned int mode,
                                                  int memoryLength) {
    Note("FSOUND_Stream_OpenFile", name, mode, memoryLength);
    auto stream = std::make_unique<FSOUND_STREAM>();
    stream->bytes = ReadDiskFile(name);
    // The decoder points into the stream's own bytes, which must not change from here on.
    stream->decoder = Platform::Music::OpenStream(stream->bytes.data(), stream->bytes.size());
    if (!stream->decoder)
        return nullptr;
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return nullptr;
    stream->source = std::make_unique<DecoderSource>(stream->decoder.get());
    stream->source->SetLooping((mode & FSOUND_LOOP_NORMAL) != 0);
    stream->voice = std::make_unique<StreamVoice>(stream->source.get());
    l.streams.insert(stream.get());
    // The set now tracks the stream, and the raw handle is freed by FSOUND_Stream_Close or
    // FSOUND_Close.
    return stream.release();
}

FMOD_EXPORT signed char FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    Note("FSOUND_Stream_Close", stream);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.streams.count(stream))
        return 0;
    FreeStream(stream);
    return 1;
}

FMOD_EXPORT int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
    Note("FSOUND_Stream_Play", channel, stream);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.streams.count(stream))
        return -1;
    // A stream plays on a voice of its own; the channel number is handed back.
    {
        // Rewind and start share one hold of the lock, so no block comes from the old position.
        // Playing a running stream starts it over.
        auto mixer = MixerLock();
        stream->source->SeekTo(0);
        stream->voice->SetPlayingLocked(true);
    }
    // Failure is -1, so a negative request comes back as 0. Channel calls with this number reach
    // the sample channel and not the stream.
    return channel < 0 ? 0 : channel;
}

// ---- modules ----

FMOD_EXPORT FMUSIC_MODULE* FMUSIC_LoadSong(const char* name) {
    Note("FMUSIC_LoadSong", name);
    std::vector<uint8_t> bytes = ReadDiskFile(name);
    auto module = std::make_unique<FMUSIC_MODULE>();
    // The local bytes may go when this function returns, since the player holds a copy. An empty
    // read is refused by LoadModule.
    module->player = Platform::Music::LoadModule(bytes.data(), bytes.size());
    if (!module->player)
        return nullptr;
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return nullptr;
    module->source = std::make_unique<DecoderSource>(module->player.get());
    module->voice = std::make_unique<StreamVoice>(module->source.get());
    l.modules.insert(module.get());
    return module.release();
}

namespace {
// The same lookup as KnownSample: by address, with the library's lock held.
FMUSIC_MODULE* KnownModule(FMUSIC_MODULE* module) {
    return L().modules.count(module) ? module : nullptr;
}
}  // namespace

FMOD_EXPORT signed char FMUSIC_PlaySong(FMUSIC_MODULE* module) {
    Note("FMUSIC_PlaySong", module);
    std::lock_guard<std::mutex> guard(L().lock);
    FMUSIC_MODULE* m = KnownModule(module);
    if (!m)
        return 0;
    {
        auto mixer = MixerLock();
        // Playing starts the song over, even from a pause. It also undoes an earlier order jump,
        // so FMUSIC_SetOrder belongs after this call.
        m->source->SeekTo(0);
    }
    m->playing = true;
    m->paused = false;
    ApplyModule(*m);
    return 1;
}

FMOD_EXPORT signed char FMUSIC_StopSong(FMUSIC_MODULE* module) {
    Note("FMUSIC_StopSong", module);
    std::lock_guard<std::mutex> guard(L().lock);
    FMUSIC_MODULE* m = KnownModule(module);
    if (!m)
        return 0;
    // The place in the song is left as it is, but FMUSIC_PlaySong rewinds anyway.
    m->playing = false;
    m->paused = false;
    ApplyModule(*m);
    return 1;
}

FMOD_EXPORT signed char FMUSIC_SetLooping(FMUSIC_MODULE* module, unsigned char looping) {
    Note("FMUSIC_SetLooping", module, static_cast<int>(looping));
    std::lock_guard<std::mutex> guard(L().lock);
    FMUSIC_MODULE* m = KnownModule(module);
    if (!m || (looping != FMUSIC_PLAY_ONCE && looping != FMUSIC_PLAY_LOOPING))
        return 0;
    auto mixer = MixerLock();
    // Looping is set on the player and not on the source: libxmp goes round by itself, and the
    // source just sees a stream that does not end.
    m->player->SetLooping(looping == FMUSIC_PLAY_LOOPING);
    return 1;
}

FMOD_EXPORT signed char FMUSIC_SetOrder(FMUSIC_MODULE* module, int order) {
    Note("FMUSIC_SetOrder", module, order);
    std::lock_guard<std::mutex> guard(L().lock);
    FMUSIC_MODULE* m = KnownModule(module);
    // A negative order (a play from "where it is") changes nothing.
    if (!m || order < 0)
        return 0;
    auto mixer = MixerLock();
    if (!m->player->SetOrder(order))
        return 0;
    // The player has jumped, but the source may hold frames from the old place or have ended, so
    // it starts afresh under the same lock.
    m->source->Restart(0);
    return 1;
}

FMOD_EXPORT signed char FMUSIC_SetPaused(FMUSIC_MODULE* module, signed char paused) {
    Note("FMUSIC_SetPaused", module, static_cast<int>(paused));
    std::lock_guard<std::mutex> guard(L().lock);
    FMUSIC_MODULE* m = KnownModule(module);
    if (!m)
        return 0;
    // Accepted for a stopped song too, where it has no effect on the sound; FMUSIC_PlaySong clears
    // the flag.
    m->paused = paused != 0;
    ApplyModule(*m);
    return 1;
}

FMOD_EXPORT signed char FMUSIC_SetMasterVolume(FMUSIC_MODULE* module, int volume) {
    Note("FMUSIC_SetMasterVolume", module, volume);
    std::lock_guard<std::mutex> guard(L().lock);
    FMUSIC_MODULE* m = KnownModule(module);
    // Unlike FSOUND_SetVolume, a negative volume is refused here. Values above 100 play as 100.
    if (!m || volume < 0)
        return 0;
    m->volume = volume;
    ApplyModule(*m);
    return 1;
}

#ifndef TAMO_FMOD_NO_IS_PLAYING
FMOD_EXPORT signed char FMUSIC_IsPlaying(FMUSIC_MODULE* module) {
    std::lock_guard<std::mutex> guard(L().lock);
    FMUSIC_MODULE* m = KnownModule(module);
    if (!m)
        return 0;
    // Held to the end, because the voice's state is read under it.
    auto mixer = MixerLock();
    // A module played once through stops by itself.
    if (m->playing && !m->paused && !m->voice->PlayingLocked())
        m->playing = false;
    return m->playing && !m->paused ? 1 : 0;
}
#endif

// ---- test hook (the call log is exported with the decoders) ----

FMOD_EXPORT void TamoMusicTest_LimitSampleLock(unsigned int bytes) {
    std::lock_guard<std::mutex> guard(L().lock);
    // Applies to locks made from now on; a range already handed out keeps its length.
    L().lockLimit = bytes;
}

FMOD_EXPORT TamoMusicModuleCounts TamoMusicTest_Counts(void) {
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    // Counts the handles still open, so a test can tell whether everything loaded was freed again.
    return TamoMusicModuleCounts{static_cast<int>(l.samples.size()),
                                 static_cast<int>(l.streams.size()),
                                 static_cast<int>(l.modules.size())};
}
