/*
 * Sums the playing voices into interleaved 16-bit stereo and decides what pulls that mix. SDL's
 * callback and the test Pull go through Mix, while the null output has no thread and is brought up
 * to date by CatchUp whenever a caller enters the layer. Both paths share the one MixerState
 * behind S(). The first AcquireOutput opens an output and the last ReleaseOutput stops it. A
 * change to a voice follows one order: CatchUp first, then voiceLock, then the change. Where locks
 * nest, outputLock comes before faultLock, and voiceLock comes last.
 */
#include "platform/audio/Mixer.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/audio/AudioTesting.h"

namespace Platform::Audio {

namespace Internal {

namespace {

// Everything here lives until the process ends and is never destroyed: an output
// thread still running during static destruction would otherwise mix from freed
// memory. The exit hook stops the output first.
struct MixerState {
    // Guards the voice table and the fields of the voices in it, as well as the capture and null
    // clock fields marked below.
    std::mutex voiceLock;
    std::vector<Voice*> voices;
    // Master gain from 0 to 65535, where 65535 leaves samples unchanged.
    std::atomic<uint32_t> master{65535};

    std::atomic<int> liveBuffers{0};
    std::atomic<int> liveVoices{0};
    std::atomic<uint64_t> mixedFrames{0};
    std::atomic<uint32_t> createBufferCalls{0};
    std::atomic<int> sdlOpenFailures{0};

    // Guards the faults, the cooperative level and the primary format.
    std::mutex faultLock;
    Testing::Faults faults;
    uint32_t cooperativeLevel = 0;
    WaveFormat primaryFormat;

    // While these are null, NowNanos uses the monotonic clock and Log writes to stderr.
    std::atomic<uint64_t (*)()> nowNanos{nullptr};
    std::atomic<void (*)(const char*)> debugOutput{nullptr};

    // The output, under outputLock. The null output's fields are also read by
    // CatchUp under voiceLock.
    std::mutex outputLock;
    int users = 0;
    bool open = false;
    Testing::OutputKind kind = Testing::OutputKind::Null;
    // Set by SelectOutput; it overrides the environment and is read when an output opens, so an
    // open output keeps its kind.
    std::optional<Testing::OutputKind> selected;
    bool exitHookSet = false;
    bool sdlFailureLogged = false;

    // Atomic so that CatchUp can leave without the lock when another output runs; it is tested
    // again under voiceLock.
    std::atomic<bool> nullRunning{false};
    uint64_t nullStartNanos = 0;                  // under voiceLock
    // Frames made since nullStartNanos. The frames due are the clock's total less this one.
    uint64_t nullProduced = 0;                    // under voiceLock
    bool capturing = false;                       // under voiceLock
    std::vector<int16_t> captured;                // under voiceLock
    std::deque<Testing::VoiceStart> voiceStarts;  // under voiceLock
    std::string capturePath;                      // under outputLock
};

// Built on first use, so code that runs during static initialisation can already reach it.
MixerState& S() {
    static MixerState* state = new MixerState;
    return *state;
}

uint64_t MonotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t NowNanos() {
    uint64_t (*now)() = S().nowNanos.load();
    return now ? now() : MonotonicNanos();
}

// The mix is summed in floats, one pair per output frame.
float gAccumulator[2 * kBlockFrames];

// Gives both sample widths one scale, that of 16 bits. 8-bit data is unsigned around 128, so 128
// becomes 0, 0 becomes -32768 and 255 becomes 32512. Mono data fills both sides.
template <int Channels, int Bits>
inline void ReadFrame(const uint8_t* data, uint32_t frame, float& left, float& right) {
    if constexpr (Bits == 16) {
        int16_t s[2];
        // Copied rather than read through an int16_t pointer, because the data is a plain byte
        // array.
        std::memcpy(s, data + static_cast<size_t>(frame) * Channels * 2, Channels * 2);
        left = s[0];
        right = Channels == 2 ? s[1] : s[0];
    } else {
        const uint8_t* p = data + static_cast<size_t>(frame) * Channels;
        left = (static_cast<int>(p[0]) - 128) * 256.0f;
        right = Channels == 2 ? (static_cast<int>(p[1]) - 128) * 256.0f : left;
    }
}

// Linear resampling from the voice's frequency to the output rate. A non-looping
// voice stops (and rewinds) once its position passes the last frame.
template <int Channels, int Bits>
void MixVoice(Voice& voice, float* acc, uint32_t frames) {
    const Pcm& pcm = *voice.pcm;
    const uint8_t* data = pcm.bytes.data();
    const uint32_t count = pcm.frames;
    const uint64_t end = static_cast<uint64_t>(count) << 32;
    // Source frames per output frame in 32.32 fixed point. At an output of 44100, a 22050 Hz voice
    // steps by 0.5, which is 0x80000000, so each source frame spans two output frames.
    const uint64_t step = (static_cast<uint64_t>(voice.frequency) << 32) / kOutputRate;
    const float gl = voice.gainLeft, gr = voice.gainRight;
    const bool looping = voice.looping;
    uint64_t pos = voice.position;
    constexpr float kFraction = 1.0f / 4294967296.0f;
    for (uint32_t k = 0; k < frames; ++k) {
        uint32_t i = static_cast<uint32_t>(pos >> 32);
        // The cast to 32 bits drops the whole frames and leaves the fraction between frame i and
        // the next one.
        float f = static_cast<float>(static_cast<uint32_t>(pos)) * kFraction;
        // The last frame blends into the first when looping, so the seam is interpolated too.
        // Otherwise it blends with itself and holds its value.
        uint32_t j = i + 1 < count ? i + 1 : (looping ? 0 : i);
        float l0, r0, l1, r1;
        // Frame i is read before the position is tested against the end, so the position must lie
        // inside the data on entry. The check at the bottom of the loop keeps that true for the
        // next round and the next block.
        ReadFrame<Channels, Bits>(data, i, l0, r0);
        ReadFrame<Channels, Bits>(data, j, l1, r1);
        acc[2 * k] += (l0 + (l1 - l0) * f) * gl;
        acc[2 * k + 1] += (r0 + (r1 - r0) * f) * gr;
        pos += step;
        if (pos >= end) {
            if (!looping) {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            // A remainder, not one subtraction: a short sound at a high frequency can pass its end
            // several times in one step.
            pos %= end;
        }
    }
    voice.position = pos;
}

// A stream voice's next frames, added at its gains; it stops when its source ends.
void MixSource(Voice& voice, float* acc, uint32_t frames) {
    int16_t block[2 * kBlockFrames];
    // Render runs under voiceLock and may call SetGainsLocked. The gains are read only after it
    // returns, so they apply to this very block.
    uint32_t got = voice.source->Render(block, frames);
    for (uint32_t k = 0; k < 2 * got; k += 2) {
        acc[k] += block[k] * voice.gainLeft;
        acc[k + 1] += block[k + 1] * voice.gainRight;
    }
    // A short count means the source has ended. The frames it did deliver have been added above,
    // and the rest of the block gets nothing from this voice.
    if (got < frames)
        voice.playing = false;
}

// Nobody listens, but a stream's position still moves on as time passes.
void AdvanceSource(Voice& voice, uint64_t frames) {
    // Rendered only to move the source on; the samples are dropped.
    int16_t block[2 * kBlockFrames];
    while (frames > 0 && voice.playing) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames, kBlockFrames));
        if (voice.source->Render(block, n) < n)
            voice.playing = false;
        frames -= n;
    }
}

// Whether the voice plays something; one that plays no data ends at once.
bool Audible(Voice& voice) {
    if (!voice.playing)
        return false;
    if (voice.source)
        return true;
    if (voice.pcm && voice.pcm->frames > 0)
        return true;
    voice.playing = false;
    voice.position = 0;
    return false;
}

// Moves the voices as MixVoice would, but in one calculation per pcm voice instead of a loop over
// frames. The caller holds voiceLock.
void AdvanceLocked(uint64_t frames) {
    for (Voice* voice : S().voices) {
        if (!Audible(*voice))
            continue;
        if (voice->source) {
            AdvanceSource(*voice, frames);
            continue;
        }
        const uint64_t end = static_cast<uint64_t>(voice->pcm->frames) << 32;
        const uint64_t step = (static_cast<uint64_t>(voice->frequency) << 32) / kOutputRate;
        // Frames left before the end, in whole output frames, decide without overflow.
        uint64_t left = end > voice->position ? (end - voice->position + step - 1) / step : 0;
        if (frames < left) {
            voice->position += frames * step;
        } else if (!voice->looping) {
            voice->playing = false;
            voice->position = 0;
        } else {
            // A long gap times the step can exceed 64 bits, so the product is formed in 128 bits
            // before it wraps into the loop.
            unsigned __int128 moved =
                static_cast<unsigned __int128>(frames) * step + voice->position;
            voice->position = static_cast<uint64_t>(moved % end);
        }
    }
    S().mixedFrames.fetch_add(frames);
}

// Writes the low bytes of value, lowest first, whatever the byte order of the machine. bytes may
// be at most 4.
bool WriteLe(std::FILE* f, uint32_t value, int bytes) {
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                    uint8_t(value >> 24)};
    return std::fwrite(b, 1, bytes, f) == static_cast<size_t>(bytes);
}

// The capture as a plain 44100 Hz, 16-bit stereo WAV file.
void WriteCapture(const std::string& path, const std::vector<int16_t>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log("sound: cannot write the capture " + path + "\n");
        return;
    }
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // The 36 counts what follows the first size field before the samples: 4 bytes of WAVE, 24 of
    // the format chunk and 8 of the data chunk's header. The chain stops at the first failed
    // write.
    bool ok = std::fwrite("RIFF", 1, 4, f) == 4 && WriteLe(f, 36 + dataBytes, 4) &&
              std::fwrite("WAVEfmt ", 1, 8, f) == 8 && WriteLe(f, 16, 4) && WriteLe(f, 1, 2) &&
              WriteLe(f, kOutputChannels, 2) && WriteLe(f, kOutputRate, 4) &&
              WriteLe(f, kOutputRate * 4, 4) && WriteLe(f, 4, 2) && WriteLe(f, 16, 2) &&
              std::fwrite("data", 1, 4, f) == 4 && WriteLe(f, dataBytes, 4);
    for (size_t i = 0; ok && i < samples.size(); ++i)
        ok = WriteLe(f, static_cast<uint16_t>(samples[i]), 2);
    // fclose stands first so that the file is closed even after a failed write. It also reports
    // errors from data that was still buffered.
    if (std::fclose(f) != 0 || !ok)
        Log("sound: the capture " + path + " is incomplete\n");
}

// A test's selection wins, then TAMO_AUDIO, then the headless window setting. TAMO_AUDIO set to
// sdl therefore asks for a device even in a headless run, and an unknown value falls through to
// the window check.
Testing::OutputKind ChosenOutput(MixerState& s) {
    if (s.selected)
        return *s.selected;
    const char* choice = std::getenv("TAMO_AUDIO");
    if (choice && std::strcmp(choice, "null") == 0)
        return Testing::OutputKind::Null;
    if (choice && std::strcmp(choice, "sdl") == 0)
        return Testing::OutputKind::Sdl;
    // Headless window runs have no sound device either.
    const char* window = std::getenv("TAMO_WINDOW");
    if (window && std::strcmp(window, "headless") == 0)
        return Testing::OutputKind::Null;
    return Testing::OutputKind::Sdl;
}

// Starts counting from now, so time that passed while no output was open is never owed. The flag
// goes up last, after the start time and count are set.
void StartNull(MixerState& s) {
    std::lock_guard<std::mutex> voices(s.voiceLock);
    s.nullStartNanos = NowNanos();
    s.nullProduced = 0;
    s.nullRunning = true;
}

// Stops the output; the caller holds outputLock.
void StopOutputLocked(MixerState& s) {
    if (!s.open)
        return;
    if (s.kind == Testing::OutputKind::Sdl) {
        // Closing the device joins SDL's mixing thread.
        CloseSdlOutput();
    } else if (s.kind == Testing::OutputKind::Null) {
        // Must come before the flag is cleared, as CatchUp does nothing afterwards and the last
        // due frames would be lost. It takes voiceLock itself, so the caller must not hold that
        // lock.
        CatchUp();
        s.nullRunning = false;
    }
    s.open = false;
}

// Runs before the destructors of statics made before the first output opened, on
// every way out through exit: a fatal box and exit never race the mixer.
void ExitHook() {
    MixerState& s = S();
    // The program's diagnostic output may already be gone; stderr stays.
    s.debugOutput = nullptr;
    std::vector<int16_t> captured;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s.outputLock);
        // Stopping comes before the copy, so the capture includes the frames the null output still
        // owed.
        StopOutputLocked(s);
        // A ReleaseOutput that arrives later finds no users and returns.
        s.users = 0;
        path = s.capturePath;
        std::lock_guard<std::mutex> voices(s.voiceLock);
        captured = s.captured;
    }
    if (!path.empty())
        WriteCapture(path, captured);
}

// The caller holds outputLock. The exit hook and the capture setting are handled on the first open
// only; the kind of output is chosen anew on each open.
void OpenOutputLocked(MixerState& s) {
    if (!s.exitHookSet) {
        s.exitHookSet = true;
        std::atexit(&ExitHook);
        const char* capture = std::getenv("TAMO_AUDIO_CAPTURE");
        if (capture && *capture) {
            s.capturePath = capture;
            std::lock_guard<std::mutex> voices(s.voiceLock);
            // Set before the null output starts, so the capture begins with its first frame. Only
            // CatchUp adds samples to it, so an SDL or Pull output captures nothing.
            s.capturing = true;
        }
    }
    s.kind = ChosenOutput(s);
    if (s.kind == Testing::OutputKind::Sdl) {
        std::string failure = "refused for the test";
        bool refused = Testing::GetFaults().failOpenSdl;
        // A refusal set by a test skips the real open but takes the same path as a device that
        // fails.
        if (refused || !OpenSdlOutput(failure)) {
            s.sdlOpenFailures.fetch_add(1);
            if (!s.sdlFailureLogged) {
                s.sdlFailureLogged = true;
                Log("sound: no sound device opened, the program runs silent: " + failure + "\n");
            }
            // Falling back to the null output keeps time moving: voices still advance and end
            // without a device.
            s.kind = Testing::OutputKind::Null;
        }
    }
    if (s.kind == Testing::OutputKind::Null)
        StartNull(s);
    s.open = true;
}

}  // namespace

std::mutex& VoiceLock() {
    return S().voiceLock;
}

// The table does not own the voice. It must be removed before it is destroyed, since the mixer
// follows this pointer on every block.
void AddVoice(Voice* voice) {
    S().voices.push_back(voice);
}

// Does nothing when the voice is not in the table.
void RemoveVoice(Voice* voice) {
    auto& voices = S().voices;
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

// Volume and pan are hundredths of a decibel: -600 gives 10^-0.3, about 0.5. At DSBVOLUME_MIN or
// below the gain is exactly 0.
void UpdateGains(Voice& voice) {
    auto gain = [](int32_t hundredthsDb) {
        return hundredthsDb <= DSBVOLUME_MIN
                   ? 0.0f
                   : static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
    };
    float g = gain(voice.volume);
    // Pan only lowers the opposite side. A pan of 1000 leaves the right side alone and takes 10 dB
    // off the left, a factor of about 0.32.
    voice.gainLeft = g * (voice.pan > 0 ? gain(-voice.pan) : 1.0f);
    voice.gainRight = g * (voice.pan < 0 ? gain(voice.pan) : 1.0f);
}

namespace {
std::atomic<bool> gCrashSilence{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

void MixBlockLocked(int16_t* out, uint32_t frames) {
    // Leaves before touching the voices, so they keep their positions and mixedFrames does not
    // grow while silenced. Relaxed order is enough, as the flag announces no other data.
    if (gCrashSilence.load(std::memory_order_relaxed)) {
        std::fill(out, out + 2 * frames, int16_t{0});
        return;
    }
    // One shared buffer serves every output because the caller holds voiceLock. It has room for
    // kBlockFrames frames and no more.
    float* acc = gAccumulator;
    std::fill(acc, acc + 2 * frames, 0.0f);
    for (Voice* voice : S().voices) {
        if (!Audible(*voice))
            continue;
        if (voice->source) {
            MixSource(*voice, acc, frames);
            continue;
        }
        // The format is settled once per voice, so the loop over frames carries no test for it.
        bool stereo = voice->pcm->channels == 2;
        if (voice->pcm->bits == 16)
            stereo ? MixVoice<2, 16>(*voice, acc, frames) : MixVoice<1, 16>(*voice, acc, frames);
        else
            stereo ? MixVoice<2, 8>(*voice, acc, frames) : MixVoice<1, 8>(*voice, acc, frames);
    }
    // Made signed here: multiplying by the unsigned value would turn negative samples into large
    // positive ones.
    const int64_t master = S().master.load();
    for (uint32_t i = 0; i < 2 * frames; ++i) {
        // Limited only after all voices are summed, so two voices at 20000 give 32767 instead of
        // wrapping to a negative sample.
        float s = std::clamp(acc[i], -32768.0f, 32767.0f);
        int64_t v = static_cast<int64_t>(std::lrintf(s));
        // With master at 32768 a sample of 10000 becomes 5000; the division drops the fraction
        // towards zero.
        out[i] = static_cast<int16_t>(v * master / 65535);
    }
    S().mixedFrames.fetch_add(frames);
}

// Letting go of the lock between blocks gives other threads a chance to change voices. A request
// for 1500 frames runs as 1024 and then 476.
void Mix(int16_t* out, uint32_t frames) {
    while (frames > 0) {
        uint32_t n = std::min(frames, kBlockFrames);
        {
            std::lock_guard<std::mutex> lock(S().voiceLock);
            MixBlockLocked(out, n);
        }
        out += 2 * n;
        frames -= n;
    }
}

void CatchUp() {
    MixerState& s = S();
    if (!s.nullRunning.load())
        return;
    // Read once, before the loop, so the target stays fixed and the loop ends however long the
    // mixing takes.
    uint64_t now = NowNanos();
    int16_t block[2 * kBlockFrames];
    for (;;) {
        std::lock_guard<std::mutex> lock(s.voiceLock);
        // The output may have stopped since the test above, or between two blocks.
        if (!s.nullRunning.load())
            return;
        // A clock reading before the start counts as no time passed, where the unsigned difference
        // would be huge.
        uint64_t elapsed = now > s.nullStartNanos ? now - s.nullStartNanos : 0;
        // Computed from the whole time since the start, so rounding never adds up over many calls;
        // 10 ms gives 441 frames. The product needs 128 bits because nanoseconds times the rate
        // would overflow 64 bits after about five days.
        uint64_t target = static_cast<uint64_t>(static_cast<unsigned __int128>(elapsed) *
                                                kOutputRate / 1'000'000'000u);
        if (target <= s.nullProduced)
            return;
        uint64_t due = target - s.nullProduced;
        if (!s.capturing) {
            // Nobody listens: the voices only move on.
            AdvanceLocked(due);
            s.nullProduced = target;
            return;
        }
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(due, kBlockFrames));
        MixBlockLocked(block, n);
        s.captured.insert(s.captured.end(), block, block + 2 * n);
        // The lock is released after each block, and the next round works out what is due again,
        // so frames another thread made meanwhile are not made twice.
        s.nullProduced += n;
    }
}

void Log(const std::string& text) {
    void (*out)(const char*) = S().debugOutput.load();
    if (out)
        out(text.c_str());
    else
        std::fputs(text.c_str(), stderr);
}

void CountBuffer(int delta) {
    S().liveBuffers.fetch_add(delta);
}

void CountVoice(int delta) {
    S().liveVoices.fetch_add(delta);
}

// Calls are numbered from 1, and SetFaults starts the count again.
uint32_t NextCreateBufferCall() {
    return S().createBufferCalls.fetch_add(1) + 1;
}

void RecordCooperativeLevel(uint32_t level) {
    std::lock_guard<std::mutex> lock(S().faultLock);
    S().cooperativeLevel = level;
}

void RecordPrimaryFormat(const WaveFormat& format) {
    std::lock_guard<std::mutex> lock(S().faultLock);
    S().primaryFormat = format;
}

void RecordVoiceStartLocked(uint32_t frequency, uint32_t dataFrequency, bool looping) {
    auto& starts = S().voiceStarts;
    // Keeps the newest kKeptVoiceStarts entries by dropping the oldest. Entries arrive one at a
    // time, so the size never passes the limit.
    if (starts.size() == Testing::kKeptVoiceStarts)
        starts.pop_front();
    starts.push_back({frequency, dataFrequency, looping});
}

}  // namespace Internal

// Just a lock-free store, with no mutex, so that a signal handler can call it whatever lock the
// interrupted thread holds.
void SetCrashSilence(bool on) {
    Internal::gCrashSilence.store(on, std::memory_order_relaxed);
}

bool CrashSilence() {
    return Internal::gCrashSilence.load(std::memory_order_relaxed);
}

using namespace Internal;

// ---- stream voices ----

namespace {
std::atomic<int> gLiveStreamVoices{0};
}

struct StreamVoice::State {
    Voice voice;
};

std::unique_lock<std::mutex> MixerLock() {
    // What was due up to now plays with the state from before the change.
    CatchUp();
    // CatchUp takes this same lock and gives it back, so it has to run before the lock is taken
    // here.
    return std::unique_lock<std::mutex>(S().voiceLock);
}

StreamVoice::StreamVoice(StreamSource* source) : state_(new State) {
    state_->voice.source = source;
    state_->voice.frequency = kOutputRate;
    CatchUp();
    std::lock_guard<std::mutex> lock(S().voiceLock);
    AddVoice(&state_->voice);
    gLiveStreamVoices.fetch_add(1);
}

StreamVoice::~StreamVoice() {
    CatchUp();
    {
        // The mixer renders under this lock, so after it no block is in flight.
        std::lock_guard<std::mutex> lock(S().voiceLock);
        RemoveVoice(&state_->voice);
    }
    gLiveStreamVoices.fetch_sub(1);
    // Freed only after the voice has left the table, as the table points into this state.
    delete state_;
}

void StreamVoice::SetPlaying(bool playing) {
    // Time that passed before the change is accounted for with the old flag, so a voice started
    // now does not lose its first frames to it.
    CatchUp();
    std::lock_guard<std::mutex> lock(S().voiceLock);
    state_->voice.playing = playing;
}

bool StreamVoice::Playing() {
    // May run the source to its end, so the answer holds for the present moment and not for the
    // last mix.
    CatchUp();
    std::lock_guard<std::mutex> lock(S().voiceLock);
    return state_->voice.playing;
}

void StreamVoice::SetGains(float left, float right) {
    CatchUp();
    std::lock_guard<std::mutex> lock(S().voiceLock);
    SetGainsLocked(left, right);
}

void StreamVoice::SetGainsLocked(float left, float right) {
    state_->voice.gainLeft = left;
    state_->voice.gainRight = right;
}

// The Locked forms leave out CatchUp, which would wait forever on the lock the caller already
// holds. Callers outside Render get it through MixerLock.
void StreamVoice::SetPlayingLocked(bool playing) {
    state_->voice.playing = playing;
}

bool StreamVoice::PlayingLocked() const {
    return state_->voice.playing;
}

int LiveStreamVoices() {
    return gLiveStreamVoices.load();
}

uint32_t GetMixerVolume() {
    CatchUp();
    return S().master.load();
}

void SetMixerVolume(uint32_t value) {
    // The mix up to now was heard at the old gain.
    CatchUp();
    // The limit keeps the scaled sample within 16 bits.
    S().master = std::min<uint32_t>(value, 65535);
}

void AcquireOutput() {
    MixerState& s = S();
    std::lock_guard<std::mutex> lock(s.outputLock);
    if (s.users++ == 0)
        OpenOutputLocked(s);
}

void ReleaseOutput() {
    MixerState& s = S();
    std::lock_guard<std::mutex> lock(s.outputLock);
    // Also reached after the exit hook has set the count to zero; without this test the count
    // would go negative.
    if (s.users == 0)
        return;
    if (--s.users == 0)
        StopOutputLocked(s);
}

// Null members bring back the defaults. The null output measures from a start time taken at its
// opening, so the clock should be in place before then: a swap while it runs would compare
// readings of two clocks.
void InstallHost(const Host& host) {
    S().nowNanos = host.nowNanos;
    S().debugOutput = host.debugOutput;
}

namespace Testing {

void SelectOutput(OutputKind kind) {
    std::lock_guard<std::mutex> lock(S().outputLock);
    S().selected = kind;
}

OutputKind CurrentOutput() {
    std::lock_guard<std::mutex> lock(S().outputLock);
    return S().open ? S().kind : OutputKind::Null;
}

bool OutputOpen() {
    std::lock_guard<std::mutex> lock(S().outputLock);
    return S().open;
}

std::vector<int16_t> Pull(uint32_t frames) {
    {
        std::lock_guard<std::mutex> lock(S().outputLock);
        if (!S().open || S().kind != OutputKind::Pull)
            return {};
    }
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    // Called after outputLock is released; Mix takes voiceLock itself, block by block.
    Mix(out.data(), frames);
    return out;
}

void StartCapture() {
    std::lock_guard<std::mutex> lock(S().voiceLock);
    S().capturing = true;
}

// Returns a copy, including what was due up to now. The capture itself is kept and goes on
// growing.
std::vector<int16_t> CapturedSamples() {
    CatchUp();
    std::lock_guard<std::mutex> lock(S().voiceLock);
    return S().captured;
}

// outputLock is released before faultLock is taken. Holding them nested would be fine only in the
// order OpenOutputLocked uses, outputLock first. The live counts and mixedFrames are not reset.
void SetFaults(const Faults& faults) {
    {
        std::lock_guard<std::mutex> output(S().outputLock);
        S().sdlFailureLogged = false;
    }
    std::lock_guard<std::mutex> lock(S().faultLock);
    S().faults = faults;
    S().createBufferCalls = 0;
    S().sdlOpenFailures = 0;
    S().cooperativeLevel = 0;
    S().primaryFormat = WaveFormat{};
    std::lock_guard<std::mutex> voices(S().voiceLock);
    S().voiceStarts.clear();
}

Faults GetFaults() {
    std::lock_guard<std::mutex> lock(S().faultLock);
    return S().faults;
}

// The atomics are read one after another, so while the mixer runs they need not belong to the same
// moment.
Counters GetCounters() {
    MixerState& s = S();
    Counters c;
    c.liveBuffers = s.liveBuffers.load();
    c.voices = s.liveVoices.load();
    c.mixedFrames = s.mixedFrames.load();
    c.sdlOpenFailures = s.sdlOpenFailures.load();
    std::lock_guard<std::mutex> lock(s.faultLock);
    c.cooperativeLevel = s.cooperativeLevel;
    c.primaryFormat = s.primaryFormat;
    return c;
}

std::vector<VoiceStart> VoiceStarts() {
    std::lock_guard<std::mutex> lock(S().voiceLock);
    return {S().voiceStarts.begin(), S().voiceStarts.end()};
}

void ClearVoiceStarts() {
    std::lock_guard<std::mutex> lock(S().voiceLock);
    S().voiceStarts.clear();
}

}  // namespace Testing

}  // namespace Platform::Audio
