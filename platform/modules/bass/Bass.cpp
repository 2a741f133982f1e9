// The streaming music library: streams over caller memory (WAV, Ogg, MP3) and
// tracker modules, each a channel playing as a voice of the sound layer's mixer.
//
// Built several times from this source: the program's bass.so in the newer form,
// and test variants (see CMakeLists.txt) that leave entry points out.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/DirectSound.h"
#include "platform/audio/StreamVoice.h"
#include "platform/modules/bass/BassApi.h"
#include "platform/modules/bass/Effects.h"
#include "platform/modules/decoders/Decoders.h"
#include "platform/modules/decoders/ModuleTestHook.h"

// C linkage keeps the plain names that callers look up, and default visibility exports them even
// when the rest of the library is built hidden.
#define BASS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Platform::Audio::MixerLock;
using Platform::Audio::StreamSource;
using Platform::Audio::StreamVoice;
using Platform::Music::Decoder;
using Platform::Music::DecoderSource;
using Platform::Music::Effect;
using Platform::Music::ModulePlayer;
using Platform::Music::Note;
using Platform::Music::PcmDecoder;

// ---- syncs ----

// A sync that fired, on its way to its proc.
struct SyncEvent {
    // Holds copies of what the call needs, so the proc can still be called after its channel is
    // gone.
    BASS_DWORD sync;
    BASS_DWORD channel;
    BASS_DWORD data;
    // Tells Run to drop the sync from live_ before the call.
    bool onetime;
    BASS_SYNCPROC proc;
    void* user;
};

// The library's sync thread: it calls the procs of fired syncs in order, holding
// no lock of the library, so that a proc may call the library. A sync removed
// before its turn is not called.
class SyncDelivery {
public:
    SyncDelivery() : thread_([this] { Run(); }) {}
    // Calls what is still waiting, then ends the thread.
    ~SyncDelivery() {
        {
            // Set under the lock: otherwise Run could test its condition, miss the change and
            // sleep through the notification.
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        // Waits for a proc that is still running. So this must not happen on the sync thread
        // itself, nor under a lock that such a proc may want.
        thread_.join();
    }
    SyncDelivery(const SyncDelivery&) = delete;
    SyncDelivery& operator=(const SyncDelivery&) = delete;

    // Has to come before the sync can fire, since Run drops events whose sync is not in live_.
    void Add(BASS_DWORD sync, BASS_DWORD channel) {
        std::lock_guard<std::mutex> guard(lock_);
        live_[sync] = channel;
    }
    // False when the channel has no such sync (any more).
    bool Remove(BASS_DWORD sync, BASS_DWORD channel) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = live_.find(sync);
        // The channel is compared too, so a sync cannot be removed through another channel's
        // handle.
        if (it == live_.end() || it->second != channel)
            return false;
        live_.erase(it);
        return true;
    }
    // Only queues the event. The mixer's rendering calls this under the mixer's lock, where a proc
    // must not run.
    void Post(const SyncEvent& event) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            waiting_.push_back(event);
        }
        // Notified after the lock is released, so the woken thread does not run straight into it.
        wake_.notify_one();
    }
    bool OnItsThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void Run() {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            // Waiting events are served even while stopping, so an empty queue after this wait
            // means that the thread is to end.
            wake_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty())
                return;
            SyncEvent event = waiting_.front();
            waiting_.pop_front();
            // The sync may have been removed between Post and now; its event is then dropped
            // without a call.
            auto it = live_.find(event.sync);
            if (it == live_.end())
                continue;
            // Erased before the call, so a removal from inside the proc finds nothing, and further
            // events queued for the same sync are dropped.
            if (event.onetime)
                live_.erase(it);
            // The proc may call back into Add, Remove or Post, which take this lock. The iterator
            // is not used after this point.
            guard.unlock();
            event.proc(event.sync, event.channel, event.data, event.user);
            guard.lock();
        }
    }

    // The innermost lock: it is taken while the library's or the mixer's lock is held, and no
    // other is taken under it.
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<SyncEvent> waiting_;
    std::map<BASS_DWORD, BASS_DWORD> live_;  // sync -> its channel
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

// The channel's half of a sync, which decides when it fires. SyncDelivery keeps the other half,
// which decides whether the proc is still called; both are entered and removed together.
struct Sync {
    BASS_DWORD handle;
    BASS_DWORD type;  // without BASS_SYNC_ONETIME
    // A byte position for BASS_SYNC_POS, a packed order and row for BASS_SYNC_MUSICPOS; the other
    // types do not read it.
    BASS_QWORD param;
    bool onetime;
    BASS_SYNCPROC proc;
    void* user;
};

// Owns the effect. The handle is also a key in Library::effects, which leads back to the channel,
// so the two entries must come and go together.
struct EffectSlot {
    BASS_DWORD handle;
    int priority;
    std::unique_ptr<Effect> effect;
};

// What a channel's voice plays: its decoder's frames, through its effects; on the
// way it notes the syncs that fire and keeps the block for the level meter and
// BASS_ChannelGetData. Everything runs under the mixer's lock.
class ChannelOutput : public StreamSource {
public:
    // The pointers are borrowed from the Channel, which must outlive this object. module and pcm
    // are null unless the decoder is of that kind.
    ChannelOutput(BASS_DWORD handle, DecoderSource* source, ModulePlayer* module, PcmDecoder* pcm,
                  uint32_t frameBytes)
        : handle_(handle), source_(source), module_(module), pcm_(pcm), frameBytes_(frameBytes) {}

    // The order matters: effects run before the block is kept, so the meter sees what they made,
    // and slides move last, so a new value holds from the next block on. Fewer frames than asked
    // means that the source ran out.
    uint32_t Render(int16_t* out, uint32_t frames) override {
        // Position and loop count are taken first because rendering moves both; NoteSyncs needs
        // them to tell what the block passed.
        const uint64_t before = source_->Position();
        const uint64_t loops = Loops();
        const uint32_t made = source_->Render(out, frames);
        if (!effects_.empty())
            RunEffects(out, made);
        // Two samples a frame, and only the frames really made.
        last_.assign(out, out + 2 * made);
        if (!syncs_.empty())
            NoteSyncs(before, Loops() != loops, made < frames);
        // Moves by the frames asked for, not those made, so a slide keeps its time when the source
        // runs dry.
        if (Sliding() != 0)
            Slide(frames);
        return made;
    }

    // Rendering reads and edits this list, so entry points change it under the mixer's lock.
    std::vector<Sync> syncs_;
    std::vector<EffectSlot> effects_;   // highest priority first
    SyncDelivery* delivery_ = nullptr;  // set with the first sync

    const std::vector<int16_t>& LastBlock() const { return last_; }
    // After a seek the last block is no longer what the channel plays.
    void Forget() { last_.clear(); }

    // ---- volume (0..100), pan (-100..100) and frequency, and their slides ----

    // An attribute's value, on its way from one value to another while it slides.
    struct Attribute {
        // The value in use now; during a slide it lies between from and to.
        float value = 0;
        float from = 0, to = 0;
        // The length of the slide and how much of it has passed, both in output frames.
        uint64_t frames = 0, done = 0;
        bool sliding = false;
        // Also ends a slide that is under way.
        void Set(float v) {
            value = v;
            sliding = false;
        }
        // A slide over no frames is a plain Set, which also keeps Advance from dividing by zero.
        // Otherwise it starts at the present value, so a new slide takes over from a running one
        // without a jump.
        void SlideTo(float target, uint64_t over) {
            if (over == 0)
                return Set(target);
            from = value;
            to = target;
            frames = over;
            done = 0;
            sliding = true;
        }
        // True when the slide ends here.
        bool Advance(uint64_t passed) {
            if (!sliding)
                return false;
            // The cap keeps a long block from overshooting. From 100 to 20 over 1000 frames, a
            // block of 250 gives 100 - 80 * 250 / 1000 = 80.
            done = std::min(done + passed, frames);
            value = from + (to - from) * static_cast<float>(done) / static_cast<float>(frames);
            sliding = done < frames;
            // True for the one block in which the slide finishes; later calls return false above.
            return !sliding;
        }
    };
    // Starting values only; AddChannel replaces them before the channel is reachable.
    Attribute volume_{100}, pan_{0}, frequency_{44100};

    // Applies the levels at once, so the voice does not start with gains of its own. The caller
    // holds the mixer's lock.
    void SetVoice(StreamVoice* voice) {
        voice_ = voice;
        ApplyLevels();
    }
    // The global volume of the channel's kind, 0..1.
    void SetGlobal(float global) {
        global_ = global;
        ApplyLevels();
    }
    // The channel's volume within its global volume, 0..1.
    float Gain() const { return std::clamp(volume_.value, 0.0f, 100.0f) / 100.0f * global_; }
    // The voice's gains and, for a sample channel, its rate, as the attributes are now.
    void ApplyLevels() {
        // Only a sample channel follows the frequency. Streams and modules have no pcm_, and their
        // value is merely recorded.
        if (pcm_)
            pcm_->SetRate(static_cast<uint32_t>(std::lround(frequency_.value)));
        if (!voice_)
            return;
        // Pan lowers the gain of the side it moves away from and leaves the other: gain 0.8 at pan
        // 50 gives 0.4 and 0.8, and pan -100 silences the second side.
        const float g = Gain(), pan = pan_.value;
        voice_->SetGainsLocked(pan > 0 ? g * (100 - pan) / 100.0f : g,
                               pan < 0 ? g * (100 + pan) / 100.0f : g);
    }
    // One bit for each attribute on the move; 0 when everything is at rest.
    BASS_DWORD Sliding() const {
        return (frequency_.sliding ? BASS_SLIDE_FREQ : 0u) |
               (volume_.sliding ? BASS_SLIDE_VOL : 0u) | (pan_.sliding ? BASS_SLIDE_PAN : 0u);
    }

private:
    void Slide(uint32_t frames) {
        // Advance stands before the || in the next lines, so an earlier true cannot short-circuit
        // it and leave an attribute behind.
        bool ended = frequency_.Advance(frames);
        ended = volume_.Advance(frames) || ended;
        ended = pan_.Advance(frames) || ended;
        ApplyLevels();
        // Fires once, when the last running slide ends: if volume finishes in block 3 and pan in
        // block 5, the sync comes with block 5.
        if (ended && Sliding() == 0) {
            std::vector<Sync> passed;
            for (const Sync& s : syncs_) {
                if (s.type == BASS_SYNC_SLIDE)
                    passed.push_back(s);
            }
            PostAll(passed, 0);
        }
    }

    // Takes a copy of the syncs, because one-time ones are erased from syncs_ here and so cannot
    // fire again. delivery_ is set by then, as BASS_ChannelSetSync sets it before it adds a sync.
    void PostAll(const std::vector<Sync>& passed, BASS_DWORD data) {
        for (const Sync& s : passed) {
            delivery_->Post(SyncEvent{s.handle, handle_, data, s.onetime, s.proc, s.user});
            if (s.onetime)
                std::erase_if(syncs_, [&](const Sync& t) { return t.handle == s.handle; });
        }
    }

    // A module loops inside its player, as ApplyLooping arranges, so the count comes from there;
    // for the rest the source does the looping.
    uint64_t Loops() const {
        return module_ ? static_cast<uint64_t>(module_->LoopCount()) : source_->Loops();
    }

    // Effects work in float, so a peak that one raises and the next lowers again is not cut in
    // between. Only the final result is clamped: 40000 becomes 32767.
    void RunEffects(int16_t* out, uint32_t frames) {
        work_.resize(2 * frames);
        for (uint32_t i = 0; i < 2 * frames; ++i)
            work_[i] = out[i];
        for (EffectSlot& slot : effects_)
            slot.effect->Process(work_.data(), frames);
        for (uint32_t i = 0; i < 2 * frames; ++i)
            out[i] = static_cast<int16_t>(std::lrintf(std::clamp(work_[i], -32768.0f, 32767.0f)));
    }

    // before is the position at the block's start. wrapped says that the sound looped within the
    // block, ended that it ran out.
    void NoteSyncs(uint64_t before, bool wrapped, bool ended) {
        const uint64_t after = source_->Position();
        // Each sync whose moment the block passed; a copy, since a fired one-time
        // sync leaves the list.
        std::vector<Sync> passed, musicPositions;
        int order = -1, row = -1;
        if (module_) {
            order = module_->Order();
            row = module_->Row();
        }
        // The module's place is compared once a block with that of the block before. The members
        // start at -1, so the first block counts as a move.
        const bool moved = order != lastOrder_ || row != lastRow_;
        lastOrder_ = order;
        lastRow_ = row;
        for (const Sync& s : syncs_) {
            switch (s.type) {
                case BASS_SYNC_POS: {
                    // Bytes to frames: with 4 bytes a frame, a parameter of 4000 is frame 1000.
                    const uint64_t frame = s.param / frameBytes_;
                    // The range includes its start but not its end. From 1000 to 1500, a sync at
                    // 1500 waits for the next block and none fires twice. After a loop from 9000
                    // round to 200, frames from 9000 up and those below 200 were passed.
                    if (wrapped ? (frame >= before || frame < after)
                                : (frame >= before && frame < after))
                        passed.push_back(s);
                    break;
                }
                case BASS_SYNC_END:
                    // A looping channel reports its end on each pass, not just when it finally
                    // runs out.
                    if (wrapped || ended)
                        passed.push_back(s);
                    break;
                case BASS_SYNC_MUSICPOS: {
                    // The low word is the order, the high word the row, and 0xFFFF in either
                    // matches anything: 0x0010FFFF is row 16 of any order.
                    const uint32_t wantOrder = s.param & 0xFFFF, wantRow = (s.param >> 16) & 0xFFFF;
                    if (module_ && moved && (wantOrder == 0xFFFF || wantOrder == uint32_t(order)) &&
                        (wantRow == 0xFFFF || wantRow == uint32_t(row)))
                        musicPositions.push_back(s);
                    break;
                }
                default:
                    break;
            }
        }
        PostAll(passed, 0);
        // The module syncs carry where the module is.
        PostAll(musicPositions, static_cast<BASS_DWORD>((order & 0xFFFF) | (row << 16)));
    }

    BASS_DWORD handle_;
    // This pointer and the next two belong to the Channel and are not freed here.
    DecoderSource* source_;
    ModulePlayer* module_;
    PcmDecoder* pcm_;
    uint32_t frameBytes_;
    StreamVoice* voice_ = nullptr;
    float global_ = 1.0f;
    // Samples after the effects but before the channel's volume, which the voice applies later.
    std::vector<int16_t> last_;
    // Scratch space kept between blocks, so that rendering seldom has to allocate.
    std::vector<float> work_;
    int lastOrder_ = -1, lastRow_ = -1;
};

// ---- channels and samples ----

struct Channel {
    // Decides which global volume applies, which calls accept the channel and which counter it is
    // part of.
    enum class Kind { Stream, Module, SampleChannel } kind = Kind::Stream;
    bool IsModule() const { return kind == Kind::Module; }
    BASS_DWORD handle = 0;
    uint64_t serial = 0;              // the order channels were made in
    std::vector<uint8_t> ownedBytes;  // a stream opened from a file by name
    // A sample channel: its sample, whose data it reads.
    BASS_DWORD sample = 0;
    // Shared with the Sample, so the bytes last as long as the channel that plays them.
    std::shared_ptr<const std::vector<uint8_t>> sampleBytes;
    // The decoder again under its own type, for setting the rate; null unless this is a sample
    // channel.
    PcmDecoder* pcm = nullptr;
    // Members are destroyed in reverse order, so the voice, output and source go before the
    // decoder they read, and the decoder before the bytes above. Keep this order.
    std::unique_ptr<Decoder> decoder;
    ModulePlayer* module = nullptr;  // the decoder, for a module
    std::unique_ptr<DecoderSource> source;
    std::unique_ptr<ChannelOutput> output;
    std::unique_ptr<StreamVoice> voice;
    // The state last recorded. A voice that ran out by itself shows here only after NoteEndLocked.
    enum class State { Stopped, Playing, Paused } state = State::Stopped;
    BASS_DWORD flags = 0;
    // The caller's figure, 0 to 100, kept so that it can be read back.
    BASS_DWORD amplify = 50;
};

struct Sample {
    // Never changed after loading; channels hold their own reference to it.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint16_t channels = 2;
    uint16_t bits = 16;
    // length is the size of the data. Frequency, volume, pan and flags are where new channels
    // start, and max limits how many there may be.
    BASS_SAMPLE info{};
};

// Everything under one lock; the mixer's lock is taken inside it, never around it.
struct Library {
    std::mutex lock;
    // Between BASS_Init and BASS_Free. started is narrower: BASS_Stop clears it while the library
    // stays initialised.
    bool initialized = false;
    bool started = false;
    BASS_DWORD window = 0;
    // Stored and reported back as the latency; no buffering here depends on it.
    BASS_DWORD bufferMs = 500;
    // This and the two below are 0 to 100 and multiply the volume of each channel of their kind.
    int streamVolume = 100;
    int musicVolume = 100;
    int sampleVolume = 100;
    std::map<BASS_DWORD, std::unique_ptr<Channel>> channels;
    std::map<BASS_DWORD, std::unique_ptr<Sample>> samples;
    std::map<BASS_DWORD, BASS_DWORD> effects;  // effect -> its channel
    // Made with the first sync; the mixer reaches it under its lock.
    std::unique_ptr<SyncDelivery> delivery;
    // Channels, samples, syncs and effects share one run of handles.
    BASS_DWORD nextHandle = 1;
    // Separate from the handles because those can wrap round, after which a smaller handle no
    // longer means an older channel.
    uint64_t nextSerial = 0;
    // Live channels of the kind, raised in AddChannel and lowered in FreeChannel. Sample channels
    // are in neither count.
    int streams = 0;
    int modules = 0;
};

// A plain static: it goes with the library when it is unloaded, after BASS_Free.
Library& L() {
    static Library library;
    return library;
}

// One for each thread, so a failure in one does not overwrite the code another is about to read.
thread_local int tError = BASS_OK;

// Records the code and hands back the caller's failure value, so an entry point can do both in one
// return.
template <typename T>
T Fail(int code, T value) {
    tError = code;
    return value;
}

// Success clears the code, so BASS_ErrorGetCode tells of the thread's latest call and not of an
// older failure.
template <typename T>
T Ok(T value) {
    tError = BASS_OK;
    return value;
}

// Skips 0, which the calls that hand out handles return on failure: after the largest value the
// next handle is 1. The caller holds the library's lock.
BASS_DWORD NewHandle() {
    Library& l = L();
    BASS_DWORD handle = l.nextHandle++;
    if (l.nextHandle == 0)
        l.nextHandle = 1;
    return handle;
}

// The channel under handle; the caller holds the library's lock.
Channel* Find(BASS_DWORD handle) {
    // The pointer is good only while the library's lock is held, as another thread may free the
    // channel afterwards.
    auto it = L().channels.find(handle);
    return it == L().channels.end() ? nullptr : it->second.get();
}

// The channels an entry point takes: the module calls refuse every other channel,
// and the stream calls every other one.
enum class Takes { AnyChannel, Modules, Streams };

// A call on one channel as the log shows it. The queries polled every update are
// not logged, so that their lines do not bury the rest.
struct ChannelCall {
    BASS_DWORD handle;
    std::string line;  // empty: not logged
};
template <typename... T>
ChannelCall Logged(const char* name, BASS_DWORD handle, T... args) {
    // The line is put together here, before OnChannel takes the lock.
    return ChannelCall{handle, Platform::Music::CallLine(name, handle, args...)};
}
ChannelCall Unlogged(BASS_DWORD handle) {
    return ChannelCall{handle, {}};
}

// What every entry point on one channel does first: the call logged, the library's
// lock held for the rest of the call and the channel found. A handle that names no
// channel the entry point takes fails with BASS_ERROR_HANDLE and its failure value.
template <typename T, typename Body>
T OnChannel(const ChannelCall& call, Takes takes, T failure, Body&& body) {
    // Logged before the lock and the lookup, so a call with a bad handle shows in the log as well.
    if (!call.line.empty())
        Platform::Music::LogCall(call.line);
    // The lock is not recursive, so no body may call an exported function that takes it.
    std::lock_guard<std::mutex> guard(L().lock);
    Channel* c = Find(call.handle);
    if (!c || (takes == Takes::Modules && c->kind != Channel::Kind::Module) ||
        (takes == Takes::Streams && c->kind != Channel::Kind::Stream))
        return Fail(BASS_ERROR_HANDLE, failure);
    // A body may free the channel, so nothing touches it after this call.
    return body(*c);
}

// Takes the end of a stream into account: a channel whose voice stopped by itself
// while playing has ended. The caller holds both locks.
void NoteEndLocked(Channel& c) {
    // With the output stopped no voice runs, which says nothing about the channel's end; hence the
    // test of started.
    if (c.state == Channel::State::Playing && L().started && !c.voice->PlayingLocked())
        c.state = Channel::State::Stopped;
}

// The channel's voice at its kind's global volume, and its attributes as they are.
void ApplyGains(Channel& c) {
    const Library& l = L();
    int global = c.kind == Channel::Kind::Module          ? l.musicVolume
                 : c.kind == Channel::Kind::SampleChannel ? l.sampleVolume
                                                          : l.streamVolume;
    auto mixer = MixerLock();
    // Becomes a factor on the channel's own volume: 50 under a global 80 plays at 0.4.
    c.output->SetGlobal(global / 100.0f);
}

// The voice runs while the channel plays and the output is started.
void ApplyRunning(Channel& c) {
    auto mixer = MixerLock();
    // A channel played while the output is stopped keeps its Playing state in silence and sounds
    // once BASS_Start comes.
    c.voice->SetPlayingLocked(c.state == Channel::State::Playing && L().started);
}

// Looping is set at one place only: in the player for a module, in the source otherwise.
// ChannelOutput::Loops reads the count from that same place.
void ApplyLooping(Channel& c) {
    bool loop = (c.flags & BASS_SAMPLE_LOOP) != 0;
    auto mixer = MixerLock();
    if (c.module)
        c.module->SetLooping(loop);
    else
        c.source->SetLooping(loop);
}

// A new channel, stopped, at volume 0..100 and pan -100..100.
BASS_DWORD AddChannel(std::unique_ptr<Channel> c, int volume = 100, int pan = 0) {
    // The caller holds the library's lock and has set kind, decoder and flags, and module or pcm
    // where the channel has one.
    Library& l = L();
    c->handle = NewHandle();
    c->serial = l.nextSerial++;
    c->source = std::make_unique<DecoderSource>(c->decoder.get());
    // Samples are 16-bit, so a stereo frame is 4 bytes.
    c->output = std::make_unique<ChannelOutput>(c->handle, c->source.get(), c->module, c->pcm,
                                                c->decoder->Channels() * 2u);
    // No mixer lock is needed yet: the voice that would read these is made further down.
    c->output->volume_.Set(static_cast<float>(volume));
    c->output->pan_.Set(static_cast<float>(pan));
    // The decoder's own rate, which for a sample channel is the frequency in the sample's info.
    c->output->frequency_.Set(static_cast<float>(c->decoder->Rate()));
    c->voice = std::make_unique<StreamVoice>(c->output.get());
    {
        auto mixer = MixerLock();
        c->output->SetVoice(c->voice.get());
    }
    // This and the next call take the mixer's lock themselves, so they stand outside the block
    // above.
    ApplyGains(*c);
    ApplyLooping(*c);
    if (c->kind == Channel::Kind::Stream)
        l.streams += 1;
    else if (c->kind == Channel::Kind::Module)
        l.modules += 1;
    // Read before the move below, after which c is empty.
    BASS_DWORD handle = c->handle;
    l.channels[handle] = std::move(c);
    return handle;
}

// Frees the channel: its voice leaves the mixer before its decoder goes. Its free
// syncs fire; its other syncs and its effects go with it.
void FreeChannel(BASS_DWORD handle) {
    // The caller holds the library's lock. A handle that names nothing is passed over in silence.
    Library& l = L();
    auto it = l.channels.find(handle);
    if (it == l.channels.end())
        return;
    Channel& c = *it->second;
    if (c.kind == Channel::Kind::Stream)
        l.streams -= 1;
    else if (c.kind == Channel::Kind::Module)
        l.modules -= 1;
    // Goes first: once the voice is gone no Render can run, so the lists below can be walked
    // without the mixer's lock.
    c.voice.reset();
    // The mixer holds nothing of the channel now.
    for (const Sync& s : c.output->syncs_) {
        // A free sync is posted as one-time, so Run takes it out of live_ when it calls it. The
        // others are removed at once, which also drops their events still in the queue.
        if (s.type == BASS_SYNC_FREE)
            l.delivery->Post(SyncEvent{s.handle, handle, 0, true, s.proc, s.user});
        else
            l.delivery->Remove(s.handle, handle);
    }
    // Without this the effect handles would go on naming a channel that no longer exists.
    for (const EffectSlot& slot : c.output->effects_)
        l.effects.erase(slot.handle);
    // Destroys the channel; the reference c and pointers held by callers are dead from here on.
    l.channels.erase(it);
}

void FreeAll() {
    // Starts from begin() each time, because FreeChannel erases the entry and with it the
    // iterator.
    while (!L().channels.empty())
        FreeChannel(L().channels.begin()->first);
    L().samples.clear();
}

BASS_BOOL Init(int device, BASS_DWORD freq, BASS_DWORD flags, BASS_DWORD window) {
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    (void)freq;
    (void)flags;
    // -1 is accepted; the number is checked and otherwise not used.
    if (device < -1)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    // A second call fails until BASS_Free, so the output is acquired once and released once.
    if (l.initialized)
        return Fail(BASS_ERROR_ALREADY, 0);
    // Our reference on the one output; the sound device holds its own.
    Platform::Audio::AcquireOutput();
    l.initialized = true;
    l.started = true;
    l.window = window;
    return Ok(1);
}

// A file that cannot be opened gives no bytes, just as an empty one does; InputBytes answers both
// with BASS_ERROR_FILEOPEN.
std::vector<uint8_t> ReadWholeFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The bytes a load reads: length bytes of the caller's memory from offset, or the
// named file from offset (length 0: to its end) read into owned. A failure code,
// or BASS_OK.
int InputBytes(BASS_BOOL memory, const void* file, BASS_DWORD offset, BASS_DWORD length,
               std::vector<uint8_t>& owned, const uint8_t*& data, size_t& size) {
    if (file == nullptr)
        return BASS_ERROR_ILLPARAM;
    // For memory the length is the caller's word and cannot be checked. The bytes are not copied,
    // so data is good only as long as the caller's memory.
    if (memory) {
        data = static_cast<const uint8_t*>(file) + offset;
        size = length;
        return BASS_OK;
    }
    owned = ReadWholeFile(static_cast<const char*>(file));
    if (owned.empty())
        return BASS_ERROR_FILEOPEN;
    // An offset equal to the size passes and leaves no bytes to read.
    if (offset > owned.size())
        return BASS_ERROR_ILLPARAM;
    // data points into owned, which must therefore outlive whatever reads it.
    data = owned.data() + offset;
    // In a file of 1000 bytes, offset 200 with length 0 gives 800, and so does a length of 900.
    size = length == 0 ? owned.size() - offset : std::min<size_t>(length, owned.size() - offset);
    return BASS_OK;
}

// The common body of both forms of BASS_MusicLoad.
BASS_DWORD MusicLoad(BASS_BOOL memory, const void* file, BASS_DWORD offset, BASS_DWORD length,
                     BASS_DWORD flags) {
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0u);
    std::vector<uint8_t> fromDisk;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // BASS_OK is zero, so any other value enters the branch and is passed on as the error.
    if (int error = InputBytes(memory, file, offset, length, fromDisk, data, size))
        return Fail(error, 0u);
    // The player copies the module, so the caller may free its memory at once.
    std::unique_ptr<ModulePlayer> player = Platform::Music::LoadModule(data, size);
    if (!player)
        return Fail(BASS_ERROR_FILEFORM, 0u);
    auto c = std::make_unique<Channel>();
    c->kind = Channel::Kind::Module;
    // Taken before the move. Moving the unique_ptr leaves the player where it is, so the pointer
    // stays good.
    c->module = player.get();
    c->decoder = std::move(player);
    // AddChannel reads the loop bit from here through ApplyLooping.
    c->flags = flags;
    return Ok(AddChannel(std::move(c)));
}

}  // namespace

// ---- set-up ----

#ifdef TAMO_BASS_OLDER
BASS_EXPORT BASS_BOOL BASS_Init(int device, BASS_DWORD freq, BASS_DWORD flags, BASS_DWORD window) {
    Note("BASS_Init", device, freq, flags, window);
    return Init(device, freq, flags, window);
}
#else
BASS_EXPORT BASS_BOOL BASS_Init(int device, BASS_DWORD freq, BASS_DWORD flags, BASS_DWORD window,
                                const void* guid) {
    // The guid is logged only as given or not; Init does not receive it.
    Note("BASS_Init", device, freq, flags, window, guid == nullptr ? 0 : 1);
    return Init(device, freq, flags, window);
}
#endif

BASS_EXPORT BASS_BOOL BASS_Free(void) {
    Note("BASS_Free");
    Library& l = L();
    // Declared outside the locked block, so the sync thread can be ended after the lock is
    // released.
    std::unique_ptr<SyncDelivery> delivery;
    {
        std::lock_guard<std::mutex> guard(l.lock);
        if (!l.initialized)
            return Fail(BASS_ERROR_INIT, 0);
        // The sync thread cannot wait for itself.
        if (l.delivery && l.delivery->OnItsThread())
            return Fail(BASS_ERROR_NOTAVAIL, 0);
        // Every voice leaves the mixer here, so the library may be unloaded after.
        FreeAll();
        {
            // Under the mixer's lock, as the delivery object is something rendering uses.
            auto mixer = MixerLock();
            delivery = std::move(l.delivery);
        }
        l.initialized = false;
        l.started = false;
        // Gives back the reference that Init took.
        Platform::Audio::ReleaseOutput();
    }
    // The procs still waiting (the free syncs among them) are called before the
    // sync thread ends; outside the lock, since they may call the library.
    delivery.reset();
    return Ok(1);
}

namespace {
BASS_BOOL SetStarted(bool started) {
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0);
    // Voices that have already run out are noted while started is still true, since NoteEndLocked
    // cannot tell afterwards. Otherwise a later BASS_Start would set them playing again.
    if (!started) {
        auto mixer = MixerLock();
        for (auto& [handle, c] : l.channels)
            NoteEndLocked(*c);
    }
    // Comes before the loop, because ApplyRunning reads it.
    l.started = started;
    for (auto& [handle, c] : l.channels)
        ApplyRunning(*c);
    return Ok(1);
}
}  // namespace

BASS_EXPORT BASS_BOOL BASS_Stop(void) {
    Note("BASS_Stop");
    // Channels keep their state and position, so BASS_Start takes up those that were playing.
    return SetStarted(false);
}

BASS_EXPORT BASS_BOOL BASS_Start(void) {
    Note("BASS_Start");
    return SetStarted(true);
}

namespace {
// The caller holds the library's lock; the mixer's is taken afresh for each channel.
void ApplyAllGains() {
    for (auto& [handle, c] : L().channels)
        ApplyGains(*c);
}
}  // namespace

#if !defined(TAMO_BASS_NO_GLOBAL_VOLUMES) && !defined(TAMO_BASS_NO_VOLUMES)
BASS_EXPORT BASS_BOOL BASS_SetGlobalVolumes(int musics, int samples, int streams) {
    Note("BASS_SetGlobalVolumes", musics, samples, streams);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    // All three are checked before one is stored, so a refused call changes nothing. -1 leaves its
    // volume as it is.
    if (musics < -1 || musics > 100 || samples < -1 || samples > 100 || streams < -1 ||
        streams > 100)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    if (musics >= 0)
        l.musicVolume = musics;
    if (samples >= 0)
        l.sampleVolume = samples;
    if (streams >= 0)
        l.streamVolume = streams;
    ApplyAllGains();
    return Ok(1);
}
#endif

#ifndef TAMO_BASS_NO_VOLUMES
// The master gain of the one output: the system's wave-out volume.
BASS_EXPORT BASS_BOOL BASS_SetVolume(BASS_DWORD volume) {
    Note("BASS_SetVolume", volume);
    // 100 becomes 65535 and 50 becomes 32767. With this limit the product below is at most 6553500
    // and cannot overflow.
    if (volume > 100)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    Platform::Audio::SetMixerVolume(volume * 65535u / 100u);
    return Ok(1);
}
#endif

#ifndef TAMO_BASS_OLDER
// Returns the value now in force. Failure is -1 rather than 0, because 0 is a valid volume.
BASS_EXPORT BASS_DWORD BASS_SetConfig(BASS_DWORD option, BASS_DWORD value) {
    Note("BASS_SetConfig", option, value);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    switch (option) {
        case BASS_CONFIG_BUFFER:
            l.bufferMs = value;
            return Ok(value);
        case BASS_CONFIG_GVOL_STREAM:
        case BASS_CONFIG_GVOL_MUSIC:
            // The two volume options share this check; the one that was named is then picked as
            // the target of the assignment.
            if (value > 100)
                return Fail(BASS_ERROR_ILLPARAM, static_cast<BASS_DWORD>(-1));
            (option == BASS_CONFIG_GVOL_STREAM ? l.streamVolume : l.musicVolume) =
                static_cast<int>(value);
            ApplyAllGains();
            return Ok(value);
        default:
            return Fail(BASS_ERROR_ILLPARAM, static_cast<BASS_DWORD>(-1));
    }
}

// Works before BASS_Init as well, since the settings have starting values.
BASS_EXPORT BASS_DWORD BASS_GetConfig(BASS_DWORD option) {
    Note("BASS_GetConfig", option);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    switch (option) {
        case BASS_CONFIG_BUFFER:
            return Ok(l.bufferMs);
        case BASS_CONFIG_GVOL_STREAM:
            return Ok(static_cast<BASS_DWORD>(l.streamVolume));
        case BASS_CONFIG_GVOL_MUSIC:
            return Ok(static_cast<BASS_DWORD>(l.musicVolume));
        default:
            return Fail(BASS_ERROR_ILLPARAM, static_cast<BASS_DWORD>(-1));
    }
}
#endif

BASS_EXPORT int BASS_GetVolume(void) {
    Note("BASS_GetVolume");
    return Ok(static_cast<int>(Platform::Audio::GetMixerVolume() * 100u / 65535u));
}

BASS_EXPORT BASS_BOOL BASS_GetInfo(BASS_INFO* info) {
    Note("BASS_GetInfo");
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0);
    if (info == nullptr)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    // Rate and speakers describe the one shared output, not what BASS_Init was asked for.
    info->flags = 0;
    info->freq = Platform::Audio::kOutputRate;
    info->latency = l.bufferMs;
    info->speakers = 2;
    return Ok(1);
}

BASS_EXPORT BASS_DWORD BASS_GetVersion(void) {
    Note("BASS_GetVersion");
    return Ok(BASS_VERSION_NUMBER);
}

// Leaves the code as it is, unlike calls that end in Ok, so it can be read repeatedly.
BASS_EXPORT int BASS_ErrorGetCode(void) {
    return tError;
}

// ---- channels ----

BASS_EXPORT float BASS_ChannelBytes2Seconds(BASS_DWORD handle, BASS_QWORD position) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, -1.0f, [&](Channel& c) {
        // Two bytes a sample: 44100 Hz stereo is 176400 bytes a second, so position 88200 is half
        // a second.
        double bytesPerSecond = c.decoder->Rate() * c.decoder->Channels() * 2.0;
        return Ok(static_cast<float>(static_cast<double>(position) / bytesPerSecond));
    });
}

BASS_EXPORT BASS_BOOL BASS_ChannelStop(BASS_DWORD handle) {
    return OnChannel(Logged("BASS_ChannelStop", handle), Takes::AnyChannel, 0, [](Channel& c) {
        // The position stays: a later play without restart goes on from it.
        c.state = Channel::State::Stopped;
        ApplyRunning(c);
        return Ok(1);
    });
}

#ifndef TAMO_BASS_NO_CHANNEL_PLAY
BASS_EXPORT BASS_BOOL BASS_ChannelPlay(BASS_DWORD handle, BASS_BOOL restart) {
    return OnChannel(
        Logged("BASS_ChannelPlay", handle, restart), Takes::AnyChannel, 0, [&](Channel& c) {
            {
                auto mixer = MixerLock();
                // A voice that ran out still has the state Playing until this call; the test for
                // an ended stream needs it to read Stopped.
                NoteEndLocked(c);
                // A stream that ran to its end starts again from 0.
                bool ended = c.state == Channel::State::Stopped && !c.IsModule() &&
                             c.decoder->Length() >= 0 &&
                             c.source->Position() >= static_cast<uint64_t>(c.decoder->Length());
                // Otherwise play goes on from the kept position: after a pause, after a stop, and
                // for a module, which goes back to its start only on restart.
                if (restart || ended) {
                    c.source->SeekTo(0);
                    c.output->Forget();
                }
            }
            // Set after the seek, so the voice does not begin with a piece of the old position.
            c.state = Channel::State::Playing;
            ApplyRunning(c);
            return Ok(1);
        });
}
#endif

BASS_EXPORT BASS_BOOL BASS_ChannelPause(BASS_DWORD handle) {
    return OnChannel(Logged("BASS_ChannelPause", handle), Takes::AnyChannel, 0, [](Channel& c) {
        {
            // Without this a channel that had just run out would be marked paused instead of
            // refused.
            auto mixer = MixerLock();
            NoteEndLocked(c);
        }
        // Also the answer for a stopped channel, not only for a paused one.
        if (c.state != Channel::State::Playing)
            return Fail(BASS_ERROR_ALREADY, 0);
        c.state = Channel::State::Paused;
        ApplyRunning(c);
        return Ok(1);
    });
}

namespace {
// The attributes given (freq -1 or 0, volume -1 and pan -101 leave theirs) set at
// once (over 0 frames) or slid to. Streams and modules play at their own rate and
// only record a frequency; a sample channel plays at it.
BASS_BOOL MoveAttributes(Channel& c, int freq, int volume, int pan, uint64_t over) {
    // Checked before anything moves, so a refused call leaves all three attributes alone.
    if (volume > 100 || pan > 100 || (pan < -100 && pan != -101))
        return Fail(BASS_ERROR_ILLPARAM, 0);
    auto mixer = MixerLock();
    ChannelOutput& out = *c.output;
    if (volume >= 0)
        out.volume_.SlideTo(static_cast<float>(volume), over);
    if (pan != -101)
        out.pan_.SlideTo(static_cast<float>(pan), over);
    // A sample channel is held to 100..100000, the range that ValidSampleInfo accepts too.
    if (freq > 0)
        out.frequency_.SlideTo(
            c.pcm ? static_cast<float>(std::clamp(freq, 100, 100000)) : static_cast<float>(freq),
            over);
    // Needed for values set at once: Render applies levels only while something slides, so
    // otherwise they would not be heard.
    out.ApplyLevels();
    return Ok(1);
}
}  // namespace

BASS_EXPORT BASS_BOOL BASS_ChannelSetAttributes(BASS_DWORD handle, int freq, int volume, int pan) {
    // Zero frames, so each attribute given is set at once and a slide of it ends.
    return OnChannel(Logged("BASS_ChannelSetAttributes", handle, freq, volume, pan),
                     Takes::AnyChannel, 0,
                     [&](Channel& c) { return MoveAttributes(c, freq, volume, pan, 0); });
}

BASS_EXPORT BASS_BOOL BASS_ChannelGetAttributes(BASS_DWORD handle, BASS_DWORD* freq,
                                                BASS_DWORD* volume, int* pan) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, 0, [&](Channel& c) {
        // During a slide this reads the value reached so far, rounded. Each pointer may be null
        // when the caller does not want that attribute.
        auto mixer = MixerLock();
        const ChannelOutput& out = *c.output;
        if (freq)
            *freq = static_cast<BASS_DWORD>(std::lround(out.frequency_.value));
        if (volume)
            *volume = static_cast<BASS_DWORD>(std::lround(out.volume_.value));
        if (pan)
            *pan = static_cast<int>(std::lround(out.pan_.value));
        return Ok(1);
    });
}

BASS_EXPORT BASS_BOOL BASS_ChannelSetPosition(BASS_DWORD handle, BASS_QWORD position) {
    return OnChannel(
        Logged("BASS_ChannelSetPosition", handle, position), Takes::AnyChannel, 0, [&](Channel& c) {
            auto mixer = MixerLock();
            c.output->Forget();
            const uint32_t low = static_cast<uint32_t>(position);
            if (c.IsModule()) {
                // A module position with all high bits set and the order flag in its low half
                // names an order, held in the low 16 bits.
                if ((position >> 32) == 0xFFFFFFFFu && (low & BASS_MUSIC_ORDER_FLAG) != 0) {
                    if (!c.module->SetOrder(static_cast<int>(low & 0xFFFF)))
                        return Fail(BASS_ERROR_POSITION, 0);
                    // SetOrder moved the player underneath the source, so the source has to start
                    // afresh as well.
                    c.source->Restart(0);
                    return Ok(1);
                }
                // As a byte position a module accepts only its start.
                if (position == 0)
                    return c.source->SeekTo(0) ? Ok(1) : Fail(BASS_ERROR_POSITION, 0);
                return Fail(BASS_ERROR_POSITION, 0);
            }
            const uint64_t frameBytes = c.decoder->Channels() * 2u;
            int64_t length = c.decoder->Length();
            // Rounds down to a whole frame: with 4 bytes a frame, position 4003 is frame 1000.
            uint64_t frame = position / frameBytes;
            // The end itself is allowed. A negative length means that it is not known, and then
            // SeekTo decides.
            if (length >= 0 && frame > static_cast<uint64_t>(length))
                return Fail(BASS_ERROR_POSITION, 0);
            return c.source->SeekTo(frame) ? Ok(1) : Fail(BASS_ERROR_POSITION, 0);
        });
}

BASS_EXPORT BASS_QWORD BASS_ChannelGetPosition(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, static_cast<BASS_QWORD>(-1),
                     [](Channel& c) {
                         auto mixer = MixerLock();
                         // Frames back to bytes, the unit that BASS_ChannelSetPosition takes.
                         return Ok(c.source->Position() * c.decoder->Channels() * 2u);
                     });
}

BASS_EXPORT BASS_DWORD BASS_ChannelIsActive(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, 0u, [](Channel& c) {
        auto mixer = MixerLock();
        // Polling this is one way a finished channel gets its Stopped state; the voice does not
        // report it.
        NoteEndLocked(c);
        switch (c.state) {
            case Channel::State::Playing:
                return Ok(static_cast<BASS_DWORD>(BASS_ACTIVE_PLAYING));
            case Channel::State::Paused:
                return Ok(static_cast<BASS_DWORD>(BASS_ACTIVE_PAUSED));
            default:
                return Ok(static_cast<BASS_DWORD>(BASS_ACTIVE_STOPPED));
        }
    });
}

BASS_EXPORT BASS_BOOL BASS_ChannelSetFlags(BASS_DWORD handle, BASS_DWORD flags) {
    return OnChannel(Logged("BASS_ChannelSetFlags", handle, flags), Takes::AnyChannel, 0,
                     [&](Channel& c) {
                         // Only the loop bit has an effect here. A module may also pass bits 8 to
                         // 15, which are stored.
                         BASS_DWORD allowed = BASS_SAMPLE_LOOP | (c.IsModule() ? 0xFF00u : 0u);
                         if ((flags & ~allowed) != 0)
                             return Fail(BASS_ERROR_ILLPARAM, 0);
                         // Replaces the whole set, so a call without the loop bit turns looping
                         // off.
                         c.flags = flags;
                         ApplyLooping(c);
                         return Ok(1);
                     });
}

BASS_EXPORT BASS_BOOL BASS_ChannelSlideAttributes(BASS_DWORD handle, int freq, int volume, int pan,
                                                  BASS_DWORD milliseconds) {
    return OnChannel(Logged("BASS_ChannelSlideAttributes", handle, freq, volume, pan, milliseconds),
                     Takes::AnyChannel, 0, [&](Channel& c) {
                         // Slides are counted in output frames: at 44100 a second, 500
                         // milliseconds is 22050. The product is 64-bit, so long times do not
                         // overflow, and 0 sets the values at once.
                         const uint64_t frames = static_cast<uint64_t>(milliseconds) *
                                                 Platform::Audio::kOutputRate / 1000u;
                         return MoveAttributes(c, freq, volume, pan, frames);
                     });
}

BASS_EXPORT BASS_DWORD BASS_ChannelIsSliding(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, 0u, [](Channel& c) {
        auto mixer = MixerLock();
        // Sliding changes while the mixer renders, hence the lock.
        return Ok(c.output->Sliding());
    });
}

BASS_EXPORT BASS_DWORD BASS_ChannelGetLevel(BASS_DWORD handle) {
    return OnChannel(
        Unlogged(handle), Takes::AnyChannel, static_cast<BASS_DWORD>(-1), [](Channel& c) {
            // The peaks of the last block the mixer took, at the channel's gain.
            auto mixer = MixerLock();
            NoteEndLocked(c);
            // Silence is a valid answer for a channel that is not playing, so this is a success,
            // apart from the failure value -1.
            if (c.state != Channel::State::Playing)
                return Ok(0u);
            // Samples alternate between the two sides, so the index's lowest bit picks the peak.
            int peak[2] = {0, 0};
            const std::vector<int16_t>& block = c.output->LastBlock();
            for (size_t i = 0; i < block.size(); ++i)
                peak[i % 2] = std::max(peak[i % 2], std::abs(static_cast<int>(block[i])));
            // Volume and global volume count, pan does not.
            const float g = c.output->Gain();
            auto level = [g](int p) { return static_cast<BASS_DWORD>(std::min(32768.0f, p * g)); };
            // The first side is in the low word: peaks of 16384 and 8192 at gain 0.5 give 8192 and
            // 4096. The cap of 32768 keeps each within its 16 bits.
            return Ok(level(peak[0]) | (level(peak[1]) << 16));
        });
}

namespace {
// Starts the sync thread on first need. The caller holds the library's lock, so it is made once.
SyncDelivery& Delivery() {
    Library& l = L();
    if (!l.delivery) {
        // Made before the mixer's lock is taken, so that starting a thread does not hold up the
        // sound.
        auto made = std::make_unique<SyncDelivery>();
        auto mixer = MixerLock();
        l.delivery = std::move(made);
    }
    return *l.delivery;
}
}  // namespace

BASS_EXPORT BASS_DWORD BASS_ChannelSetSync(BASS_DWORD handle, BASS_DWORD type, BASS_QWORD param,
                                           BASS_SYNCPROC proc, void* user) {
    return OnChannel(Logged("BASS_ChannelSetSync", handle, type, param, proc), Takes::AnyChannel,
                     0u, [&](Channel& c) {
                         // The one-time flag is split off, so the kind can be compared by itself
                         // here and in NoteSyncs.
                         const BASS_DWORD kind = type & ~BASS_SYNC_ONETIME;
                         if (kind != BASS_SYNC_POS && kind != BASS_SYNC_END &&
                             kind != BASS_SYNC_SLIDE && kind != BASS_SYNC_FREE &&
                             kind != BASS_SYNC_MUSICPOS)
                             return Fail(BASS_ERROR_ILLTYPE, 0u);
                         // Only a module has orders and rows to wait for.
                         if (kind == BASS_SYNC_MUSICPOS && !c.IsModule())
                             return Fail(BASS_ERROR_ILLTYPE, 0u);
                         if (proc == nullptr)
                             return Fail(BASS_ERROR_ILLPARAM, 0u);
                         SyncDelivery& delivery = Delivery();
                         const BASS_DWORD sync = NewHandle();
                         // Before it joins syncs_: from then on the mixer may fire it, and Run
                         // would drop an event whose sync it does not know.
                         delivery.Add(sync, c.handle);
                         // Taken only now, because Delivery takes this lock itself.
                         auto mixer = MixerLock();
                         c.output->delivery_ = &delivery;
                         c.output->syncs_.push_back(
                             Sync{sync, kind, param, (type & BASS_SYNC_ONETIME) != 0, proc, user});
                         return Ok(sync);
                     });
}

BASS_EXPORT BASS_BOOL BASS_ChannelRemoveSync(BASS_DWORD handle, BASS_DWORD sync) {
    return OnChannel(
        Logged("BASS_ChannelRemoveSync", handle, sync), Takes::AnyChannel, 0, [&](Channel& c) {
            // A one-time sync that fired is gone once its proc was called.
            if (!L().delivery || !L().delivery->Remove(sync, c.handle))
                return Fail(BASS_ERROR_HANDLE, 0);
            // The sync has already left live_, so if the mixer fires it before the lock is gained,
            // Run drops the event.
            auto mixer = MixerLock();
            std::erase_if(c.output->syncs_, [&](const Sync& s) { return s.handle == sync; });
            return Ok(1);
        });
}

BASS_EXPORT BASS_DWORD BASS_ChannelGetData(BASS_DWORD handle, void* buffer, BASS_DWORD length) {
    const BASS_DWORD failed = static_cast<BASS_DWORD>(-1);
    return OnChannel(Unlogged(handle), Takes::AnyChannel, failed, [&](Channel& c) {
        if (buffer == nullptr)
            return Fail(BASS_ERROR_ILLPARAM, failed);
        auto mixer = MixerLock();
        NoteEndLocked(c);
        // A paused channel is refused too, though its last block is still there.
        if (c.state != Channel::State::Playing)
            return Fail(BASS_ERROR_NOPLAY, failed);
        const std::vector<int16_t>& block = c.output->LastBlock();
        // Whole stereo frames only: a length of 1023 copies at most 1020 bytes. The block is not
        // used up, so a second call before the next one gives the same samples.
        const size_t bytes = std::min<size_t>(length / 4 * 4, block.size() * 2);
        std::memcpy(buffer, block.data(), bytes);
        return Ok(static_cast<BASS_DWORD>(bytes));
    });
}

namespace {
// The effect under fx and its channel; the caller holds the library's lock.
Effect* FindEffect(BASS_DWORD fx) {
    // Two steps: the map leads from the effect to its channel, then the channel's own list holds
    // the effect.
    auto it = L().effects.find(fx);
    Channel* c = it == L().effects.end() ? nullptr : Find(it->second);
    if (!c)
        return nullptr;
    for (EffectSlot& slot : c->output->effects_) {
        if (slot.handle == fx)
            return slot.effect.get();
    }
    return nullptr;
}
}  // namespace

namespace {
// The effect under fx with both locks held, for its parameters.
template <typename Body>
BASS_BOOL OnEffect(BASS_DWORD fx, const void* parameters, Body&& body) {
    // The handle is checked before the parameters, so a call wrong in both reports
    // BASS_ERROR_HANDLE. The mixer's lock keeps Process from running while body works on the
    // effect.
    std::lock_guard<std::mutex> guard(L().lock);
    Effect* effect = FindEffect(fx);
    if (!effect)
        return Fail(BASS_ERROR_HANDLE, 0);
    if (parameters == nullptr)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    auto mixer = MixerLock();
    return body(*effect);
}
}  // namespace

BASS_EXPORT BASS_BOOL BASS_FXSetParameters(BASS_DWORD fx, const void* parameters) {
    Note("BASS_FXSetParameters", fx, parameters);
    return OnEffect(fx, parameters, [&](Effect& effect) {
        // The effect itself judges the values; a refusal becomes BASS_ERROR_ILLPARAM.
        return effect.SetParameters(parameters) ? Ok(1) : Fail(BASS_ERROR_ILLPARAM, 0);
    });
}

BASS_EXPORT BASS_BOOL BASS_FXGetParameters(BASS_DWORD fx, void* parameters) {
    return OnEffect(fx, parameters, [&](Effect& effect) {
        effect.GetParameters(parameters);
        return Ok(1);
    });
}

BASS_EXPORT BASS_DWORD BASS_ChannelSetFX(BASS_DWORD handle, BASS_DWORD type, int priority) {
    return OnChannel(Logged("BASS_ChannelSetFX", handle, type, priority), Takes::AnyChannel, 0u,
                     [&](Channel& c) {
                         // Made before a handle is taken or an entry written, so an unknown type
                         // leaves nothing behind.
                         std::unique_ptr<Effect> effect = Platform::Music::MakeEffect(type);
                         if (!effect)
                             return Fail(BASS_ERROR_ILLTYPE, 0u);
                         const BASS_DWORD fx = NewHandle();
                         L().effects[fx] = c.handle;
                         auto mixer = MixerLock();
                         auto& effects = c.output->effects_;
                         // After those of its priority or above: equal ones run in the
                         // order they were set.
                         auto at = std::find_if(
                             effects.begin(), effects.end(),
                             [&](const EffectSlot& e) { return e.priority < priority; });
                         // Into the priorities 5, 3, 3, 1 a new 3 goes just before the 1. If none
                         // is lower, at is the end of the list.
                         effects.insert(at, EffectSlot{fx, priority, std::move(effect)});
                         return Ok(fx);
                     });
}

BASS_EXPORT BASS_BOOL BASS_ChannelRemoveFX(BASS_DWORD handle, BASS_DWORD fx) {
    return OnChannel(
        Logged("BASS_ChannelRemoveFX", handle, fx), Takes::AnyChannel, 0, [&](Channel& c) {
            auto it = L().effects.find(fx);
            // An effect of another channel is refused, even though its handle is valid.
            if (it == L().effects.end() || it->second != c.handle)
                return Fail(BASS_ERROR_HANDLE, 0);
            L().effects.erase(it);
            auto mixer = MixerLock();
            // Also destroys the effect, under the mixer's lock, so no block can be passing through
            // it.
            std::erase_if(c.output->effects_, [&](const EffectSlot& e) { return e.handle == fx; });
            return Ok(1);
        });
}

// ---- modules ----

#ifdef TAMO_BASS_OLDER
BASS_EXPORT BASS_DWORD BASS_MusicLoad(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                      BASS_DWORD length, BASS_DWORD flags) {
    Note("BASS_MusicLoad", memory, offset, length, flags);
    return MusicLoad(memory, file, offset, length, flags);
}
#else
BASS_EXPORT BASS_DWORD BASS_MusicLoad(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                      BASS_DWORD length, BASS_DWORD flags, BASS_DWORD freq) {
    // freq goes into the log and no further; a module plays at its decoder's own rate.
    Note("BASS_MusicLoad", memory, offset, length, flags, freq);
    return MusicLoad(memory, file, offset, length, flags);
}
#endif

BASS_EXPORT BASS_BOOL BASS_MusicFree(BASS_DWORD handle) {
    return OnChannel(Logged("BASS_MusicFree", handle), Takes::Modules, 0, [&](Channel&) {
        // Uses the handle and not the channel reference, which is dead once this returns.
        FreeChannel(handle);
        return Ok(1);
    });
}

BASS_EXPORT BASS_DWORD BASS_MusicGetAttribute(BASS_DWORD handle, BASS_DWORD attribute) {
    return OnChannel(Unlogged(handle), Takes::Modules, static_cast<BASS_DWORD>(-1),
                     [&](Channel& c) {
                         if (attribute != BASS_MUSIC_ATTRIB_AMPLIFY)
                             return Fail(BASS_ERROR_ILLPARAM, static_cast<BASS_DWORD>(-1));
                         return Ok(c.amplify);
                     });
}

BASS_EXPORT BASS_BOOL BASS_MusicSetAttribute(BASS_DWORD handle, BASS_DWORD attribute,
                                             BASS_DWORD value) {
    return OnChannel(Logged("BASS_MusicSetAttribute", handle, attribute, value), Takes::Modules, 0,
                     [&](Channel& c) {
                         // An unknown attribute and a value above 100 get the same error.
                         if (attribute != BASS_MUSIC_ATTRIB_AMPLIFY || value > 100)
                             return Fail(BASS_ERROR_ILLPARAM, 0);
                         // Kept as given, because the player receives only value * 3 / 100: 34
                         // becomes 1, 67 becomes 2 and 100 becomes 3, from which the caller's
                         // figure could not be recovered.
                         c.amplify = value;
                         auto mixer = MixerLock();
                         // 0..100 onto the player's four steps, 50 its default of 1.
                         c.module->SetAmplify(static_cast<int>(value * 3 / 100));
                         return Ok(1);
                     });
}

BASS_EXPORT BASS_DWORD BASS_MusicGetOrders(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::Modules, static_cast<BASS_DWORD>(-1),
                     [](Channel& c) { return Ok(static_cast<BASS_DWORD>(c.module->Orders())); });
}

BASS_EXPORT BASS_DWORD BASS_MusicGetOrderPosition(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::Modules, static_cast<BASS_DWORD>(-1), [](Channel& c) {
        // The order moves on while the mixer renders, so it is read under the mixer's lock.
        auto mixer = MixerLock();
        return Ok(static_cast<BASS_DWORD>(c.module->Order()));
    });
}

// ---- streams ----

BASS_EXPORT BASS_DWORD BASS_StreamCreateFile(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                             BASS_DWORD length, BASS_DWORD flags) {
    Note("BASS_StreamCreateFile", memory, offset, length, flags);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0u);
    // Looping is the only flag a stream takes; any other bit refuses the call before a file is
    // read.
    if ((flags & ~static_cast<BASS_DWORD>(BASS_SAMPLE_LOOP)) != 0)
        return Fail(BASS_ERROR_ILLPARAM, 0u);
    auto c = std::make_unique<Channel>();
    const uint8_t* data = nullptr;
    size_t size = 0;
    // A file is read straight into the channel, since the decoder goes on reading those bytes for
    // as long as the stream lives.
    if (int error = InputBytes(memory, file, offset, length, c->ownedBytes, data, size))
        return Fail(error, 0u);
    // From memory the stream reads the caller's bytes until BASS_StreamFree.
    c->decoder = Platform::Music::OpenStream(data, size);
    if (!c->decoder)
        return Fail(BASS_ERROR_FILEFORM, 0u);
    c->flags = flags;
    return Ok(AddChannel(std::move(c)));
}

BASS_EXPORT BASS_BOOL BASS_StreamFree(BASS_DWORD handle) {
    // Modules and sample channels are refused here with BASS_ERROR_HANDLE.
    return OnChannel(Logged("BASS_StreamFree", handle), Takes::Streams, 0, [&](Channel&) {
        FreeChannel(handle);
        return Ok(1);
    });
}

#ifndef TAMO_BASS_OLDER
BASS_EXPORT BASS_QWORD BASS_ChannelGetLength(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, static_cast<BASS_QWORD>(-1),
                     [](Channel& c) {
                         // The decoder is the mixer's while the channel plays.
                         int64_t frames;
                         {
                             auto mixer = MixerLock();
                             frames = c.decoder->Length();
                         }
                         // A decoder that cannot tell its length gives a negative number, which
                         // must not be turned into bytes.
                         if (frames < 0)
                             return Fail(BASS_ERROR_NOTAVAIL, static_cast<BASS_QWORD>(-1));
                         return Ok(static_cast<BASS_QWORD>(frames) * c.decoder->Channels() * 2u);
                     });
}

BASS_EXPORT BASS_BOOL BASS_ChannelPreBuf(BASS_DWORD handle, BASS_DWORD /*length*/) {
    // Decoding happens as the mixer pulls, in blocks; nothing is buffered ahead.
    return OnChannel(Unlogged(handle), Takes::AnyChannel, 0, [](Channel&) { return Ok(1); });
}

BASS_EXPORT BASS_DWORD BASS_PluginLoad(const char*, BASS_DWORD) {
    // Every format this library plays is built in.
    return Fail(BASS_ERROR_NOTAVAIL, 0u);
}
#endif

// ---- samples: whole decoded sounds, played on channels of their own ----

namespace {
// The pointer holds only under the library's lock, until the sample is erased.
Sample* FindSample(BASS_DWORD handle) {
    auto it = L().samples.find(handle);
    return it == L().samples.end() ? nullptr : it->second.get();
}

// The sample's channels, oldest first; the caller holds the library's lock.
std::vector<Channel*> ChannelsOf(BASS_DWORD sample) {
    // A separate list, so callers can free these channels while walking it, although that changes
    // the map.
    std::vector<Channel*> found;
    for (auto& [handle, c] : L().channels) {
        if (c->kind == Channel::Kind::SampleChannel && c->sample == sample)
            found.push_back(c.get());
    }
    // By serial, since the map runs by handle and handles can wrap.
    std::sort(found.begin(), found.end(),
              [](const Channel* a, const Channel* b) { return a->serial < b->serial; });
    return found;
}

// The length is not looked at, because BASS_SampleSetInfo keeps the sample's own. The rate limits
// match those of BASS_SampleLoad, so unchanged info read from a sample is accepted again.
bool ValidSampleInfo(const BASS_SAMPLE& info) {
    return info.freq >= 100 && info.freq <= 100000 && info.volume <= 100 && info.pan >= -100 &&
           info.pan <= 100 && (info.flags & ~static_cast<BASS_DWORD>(BASS_SAMPLE_LOOP)) == 0 &&
           info.max >= 1 && info.max <= 65535;
}
}  // namespace

BASS_EXPORT BASS_DWORD BASS_SampleLoad(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                       BASS_DWORD length, BASS_DWORD max, BASS_DWORD flags) {
    Note("BASS_SampleLoad", memory, offset, length, max, flags);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0u);
    // max is the number of channels that may play the sample at once, and at least one is
    // required.
    if (max < 1 || max > 65535 || (flags & ~static_cast<BASS_DWORD>(BASS_SAMPLE_LOOP)) != 0)
        return Fail(BASS_ERROR_ILLPARAM, 0u);
    // Local, unlike a stream's bytes: after decoding the file's contents are not needed.
    std::vector<uint8_t> fromDisk;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (int error = InputBytes(memory, file, offset, length, fromDisk, data, size))
        return Fail(error, 0u);
    // Decoded whole now: the caller may free its memory at once.
    Platform::Music::DecodedSample decoded;
    // Data that cannot be decoded and a rate outside 100..100000 are answered alike.
    if (!Platform::Music::DecodeSample(data, size, decoded) || decoded.rate < 100 ||
        decoded.rate > 100000)
        return Fail(BASS_ERROR_FILEFORM, 0u);
    auto sample = std::make_unique<Sample>();
    sample->channels = decoded.channels;
    sample->bits = decoded.bits;
    sample->info.freq = decoded.rate;
    sample->info.volume = 100;
    sample->info.pan = 0;
    sample->info.flags = flags;
    sample->info.length = static_cast<BASS_DWORD>(decoded.bytes.size());
    sample->info.max = max;
    // Moved, not copied, into shared constant storage, from which the channels read directly.
    sample->bytes = std::make_shared<const std::vector<uint8_t>>(std::move(decoded.bytes));
    const BASS_DWORD handle = NewHandle();
    l.samples[handle] = std::move(sample);
    return Ok(handle);
}

BASS_EXPORT BASS_BOOL BASS_SampleFree(BASS_DWORD handle) {
    Note("BASS_SampleFree", handle);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!FindSample(handle))
        return Fail(BASS_ERROR_HANDLE, 0);
    // The channels go first, because they refer to the sample by its handle.
    for (Channel* c : ChannelsOf(handle))
        FreeChannel(c->handle);
    l.samples.erase(handle);
    return Ok(1);
}

BASS_EXPORT BASS_BOOL BASS_SampleSetInfo(BASS_DWORD handle, const BASS_SAMPLE* info) {
    Note("BASS_SampleSetInfo", handle, info);
    std::lock_guard<std::mutex> guard(L().lock);
    Sample* s = FindSample(handle);
    if (!s)
        return Fail(BASS_ERROR_HANDLE, 0);
    if (info == nullptr || !ValidSampleInfo(*info))
        return Fail(BASS_ERROR_ILLPARAM, 0);
    // The length is the data's; the rest is what the next channels start with.
    const BASS_DWORD length = s->info.length;
    s->info = *info;
    s->info.length = length;
    return Ok(1);
}

BASS_EXPORT BASS_BOOL BASS_SampleGetInfo(BASS_DWORD handle, BASS_SAMPLE* info) {
    std::lock_guard<std::mutex> guard(L().lock);
    Sample* s = FindSample(handle);
    if (!s)
        return Fail(BASS_ERROR_HANDLE, 0);
    if (info == nullptr)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    *info = s->info;
    return Ok(1);
}

BASS_EXPORT BASS_DWORD BASS_SampleGetChannel(BASS_DWORD handle, BASS_BOOL onlyNew) {
    Note("BASS_SampleGetChannel", handle, onlyNew);
    std::lock_guard<std::mutex> guard(L().lock);
    Sample* s = FindSample(handle);
    if (!s)
        return Fail(BASS_ERROR_HANDLE, 0u);
    std::vector<Channel*> mine = ChannelsOf(handle);
    // At the limit one channel has to go first. With onlyNew the call fails instead and nothing is
    // freed.
    if (mine.size() >= s->info.max) {
        if (onlyNew)
            return Fail(BASS_ERROR_NOCHAN, 0u);
        // The oldest, unless the loop below finds a stopped one. With an older channel playing and
        // a newer one stopped, the newer is freed.
        Channel* givesWay = mine.front();
        {
            auto mixer = MixerLock();
            for (Channel* c : mine) {
                // So that a channel that has just run out counts as stopped.
                NoteEndLocked(*c);
                if (c->state == Channel::State::Stopped) {
                    givesWay = c;
                    break;
                }
            }
        }
        // Done after the mixer's lock is released; from here that pointer in mine is dead.
        FreeChannel(givesWay->handle);
    }
    auto c = std::make_unique<Channel>();
    c->kind = Channel::Kind::SampleChannel;
    c->sample = handle;
    // This reference keeps alive the bytes that the decoder below reads through a plain pointer.
    c->sampleBytes = s->bytes;
    Platform::Music::WavPcm pcm;
    pcm.channels = s->channels;
    pcm.bits = s->bits;
    // The frequency from the info, not the one the data was recorded at, so a changed info changes
    // the pitch of new channels.
    pcm.rate = s->info.freq;
    pcm.data = s->bytes->data();
    pcm.bytes = static_cast<uint32_t>(s->bytes->size());
    auto decoder = std::make_unique<PcmDecoder>(pcm);
    // Kept under its own type before the move, so that ApplyLevels can set its rate later.
    c->pcm = decoder.get();
    c->decoder = std::move(decoder);
    c->flags = s->info.flags;
    // The channel starts stopped, at the sample's volume and pan; BASS_ChannelPlay sets it going.
    return Ok(AddChannel(std::move(c), static_cast<int>(s->info.volume), s->info.pan));
}

BASS_EXPORT BASS_BOOL BASS_SampleStop(BASS_DWORD handle) {
    Note("BASS_SampleStop", handle);
    std::lock_guard<std::mutex> guard(L().lock);
    if (!FindSample(handle))
        return Fail(BASS_ERROR_HANDLE, 0);
    // The channels stay in being with their positions, and each still counts towards the sample's
    // max.
    for (Channel* c : ChannelsOf(handle)) {
        c->state = Channel::State::Stopped;
        ApplyRunning(*c);
    }
    return Ok(1);
}

// ---- test hook (the call log is exported with the decoders) ----

BASS_EXPORT TamoMusicModuleCounts TamoMusicTest_Counts(void) {
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    // Channels that play samples appear in none of the three numbers.
    return TamoMusicModuleCounts{static_cast<int>(l.samples.size()), l.streams, l.modules};
}
