/*
 * Implements the sound device and its buffers as a front to a mixer that runs on the output's
 * thread. Each buffer owns a BufferState; the mixer reads the voice in it, so voice fields are
 * touched under VoiceLock, while kind, format and bytes are fixed at creation and read without it.
 * Samples travel from the staging bytes that Lock hands out, through Unlock, into a shared block
 * that duplicates made later hold too. Where a call needs both CatchUp and the lock, CatchUp comes
 * first. Test faults can make chosen calls fail.
 */
#include "platform/audio/DirectSound.h"

#include <limits>

#include "platform/audio/AudioTesting.h"
#include "platform/audio/Mixer.h"

namespace Platform::Audio {

using namespace Display;
using Internal::CatchUp;
using Internal::VoiceLock;

// Belongs to one SoundBuffer, whose destructor deletes it. format describes the data as written;
// SetFrequency changes only voice.frequency. A primary leaves bytes at 0.
struct BufferState {
    enum class Kind { Primary, Static, Duplicate } kind = Kind::Static;
    WaveFormat format;
    uint32_t bytes = 0;
    // What Lock hands out. Unlock moves it into the data the voices share; a later
    // Lock takes a fresh copy of that data, so what a voice plays never changes.
    std::vector<uint8_t> staging;
    Internal::Voice voice;  // fields under VoiceLock
};

namespace {

// Gives a block align of 2 * 16 / 8 = 4 and 4 * 44100 = 176400 bytes per second.
WaveFormat OutputFormat() {
    return PcmFormat(kOutputChannels, kOutputRate, 16);
}

// For 16-bit stereo at 22050 Hz, blockAlign must be 4 and avgBytesPerSec 88200. A format that
// passes has a block align of 1 to 4, so the later divisions by it cannot meet zero.
bool ValidPcmFormat(const WaveFormat& f) {
    if (f.formatTag != WAVE_FORMAT_PCM || f.channels < 1 || f.channels > 2)
        return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        return false;
    if (f.samplesPerSec < DSBFREQUENCY_MIN || f.samplesPerSec > DSBFREQUENCY_MAX)
        return false;
    return f.blockAlign == f.channels * f.bitsPerSample / 8 &&
           f.avgBytesPerSec == f.blockAlign * f.samplesPerSec;
}

bool IsSecondary(const BufferState& s) {
    return s.kind != BufferState::Kind::Primary;
}

}  // namespace

// ---- buffers ----

SoundBuffer::SoundBuffer(BufferState* state) : state_(state) {
    // A primary has nothing to mix, so its voice never enters the mixer's table and it is not
    // counted.
    if (IsSecondary(*state_)) {
        std::lock_guard<std::mutex> lock(VoiceLock());
        Internal::AddVoice(&state_->voice);
    }
    if (state_->kind == BufferState::Kind::Static)
        Internal::CountBuffer(1);
    else if (state_->kind == BufferState::Kind::Duplicate)
        Internal::CountVoice(1);
}

// The voice must leave the table, under the lock, before the state is deleted, or the mixing
// thread could reach freed memory. Duplicates hold their own share of the samples and play on.
SoundBuffer::~SoundBuffer() {
    if (IsSecondary(*state_)) {
        std::lock_guard<std::mutex> lock(VoiceLock());
        Internal::RemoveVoice(&state_->voice);
    }
    if (state_->kind == BufferState::Kind::Static)
        Internal::CountBuffer(-1);
    else if (state_->kind == BufferState::Kind::Duplicate)
        Internal::CountVoice(-1);
    delete state_;
}

uint32_t SoundBuffer::AddRef() {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The acquire-release order makes the other owners' earlier writes visible to the thread that
// deletes. The count is returned from a local because the object may be gone by then.
uint32_t SoundBuffer::Release() {
    CatchUp();
    uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

// Until an Unlock succeeds, repeated calls hand out the same staging, so several partial writes
// add up. The pointer must not be used after that Unlock.
Result SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                         void** part2, uint32_t* bytes2, uint32_t /*flags*/) {
    CatchUp();
    if (!part1 || !bytes1)
        return DSERR_INVALIDPARAM;
    if (Testing::GetFaults().failLock || state_->kind != BufferState::Kind::Static)
        return DSERR_INVALIDCALL;
    // The sum is made in 64 bits because in 32 bits offset 4294967295 plus 2 would wrap to 1 and
    // pass. A range beyond the end is refused, not wrapped to the start.
    if (bytes == 0 || static_cast<uint64_t>(offset) + bytes > state_->bytes)
        return DSERR_INVALIDPARAM;
    // Staging is empty only once Unlock has moved it out. The lock covers just taking a reference;
    // the copy can run outside it because a published block never changes.
    if (state_->staging.empty()) {
        std::shared_ptr<const Internal::Pcm> published;
        {
            std::lock_guard<std::mutex> lock(VoiceLock());
            published = state_->voice.pcm;
        }
        state_->staging = published->bytes;
    }
    *part1 = state_->staging.data() + offset;
    *bytes1 = bytes;
    if (part2)
        *part2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    return DS_OK;
}

// Publishes the whole staging, not only the part last locked, so the arguments are not needed. The
// new block is filled before the lock is taken, which keeps the mixer's wait short.
Result SoundBuffer::Unlock(void* /*part1*/, uint32_t /*bytes1*/, void* /*part2*/,
                           uint32_t /*bytes2*/) {
    CatchUp();
    if (Testing::GetFaults().failUnlock || state_->kind != BufferState::Kind::Static)
        return DSERR_INVALIDCALL;
    // The voices playing the old data keep it; new duplicates take this one.
    auto pcm = std::make_shared<Internal::Pcm>();
    pcm->bytes = std::move(state_->staging);
    // A moved-from vector is not guaranteed to be empty, and Lock relies on emptiness to know that
    // it must copy.
    state_->staging.clear();
    pcm->channels = state_->format.channels;
    pcm->bits = state_->format.bitsPerSample;
    // 88200 bytes at a block align of 4 make 22050 frames; trailing bytes short of a frame are not
    // counted.
    pcm->frames = state_->bytes / state_->format.blockAlign;
    std::lock_guard<std::mutex> lock(VoiceLock());
    state_->voice.pcm = std::move(pcm);
    return DS_OK;
}

// A primary reports the mixer's own format, whatever SetFormat was given.
Result SoundBuffer::GetFormat(WaveFormat* out) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = IsSecondary(*state_) ? state_->format : OutputFormat();
    return DS_OK;
}

Result SoundBuffer::SetFormat(const WaveFormat* format) {
    if (IsSecondary(*state_))
        return DSERR_INVALIDCALL;
    if (!format)
        return DSERR_INVALIDPARAM;
    if (Testing::GetFaults().failSetFormat)
        return DSERR_BADFORMAT;
    // Recorded only: the mixer's output keeps its own format.
    Internal::RecordPrimaryFormat(*format);
    return DS_OK;
}

// The value and its gains change in one lock scope, so the mixing thread cannot run between them.
// A primary stores the value too, but its voice is not mixed.
Result SoundBuffer::SetVolume(int32_t volume) {
    CatchUp();
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(VoiceLock());
    state_->voice.volume = volume;
    Internal::UpdateGains(state_->voice);
    return DS_OK;
}

Result SoundBuffer::GetVolume(int32_t* volume) {
    if (!volume)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(VoiceLock());
    *volume = state_->voice.volume;
    return DS_OK;
}

Result SoundBuffer::SetPan(int32_t pan) {
    CatchUp();
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(VoiceLock());
    state_->voice.pan = pan;
    Internal::UpdateGains(state_->voice);
    return DS_OK;
}

Result SoundBuffer::GetPan(int32_t* pan) {
    if (!pan)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(VoiceLock());
    *pan = state_->voice.pan;
    return DS_OK;
}

// Changes the playing rate, not the data: samples written at 22050 Hz and set to 44100 play twice
// as fast and an octave higher.
Result SoundBuffer::SetFrequency(uint32_t hz) {
    CatchUp();
    if (!IsSecondary(*state_))
        return DSERR_INVALIDCALL;
    if (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(VoiceLock());
    state_->voice.frequency = hz;
    return DS_OK;
}

Result SoundBuffer::GetFrequency(uint32_t* hz) {
    if (!hz)
        return DSERR_INVALIDPARAM;
    if (!IsSecondary(*state_))
        return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(VoiceLock());
    *hz = state_->voice.frequency;
    return DS_OK;
}

// Leaves the position alone, so a stopped voice resumes where it was. On a voice already playing
// it does not rewind, but it replaces the looping flag and records another start.
Result SoundBuffer::Play(uint32_t /*reserved*/, uint32_t /*priority*/, uint32_t flags) {
    CatchUp();
    if (!IsSecondary(*state_))
        return DS_OK;
    std::lock_guard<std::mutex> lock(VoiceLock());
    state_->voice.playing = true;
    state_->voice.looping = (flags & DSBPLAY_LOOPING) != 0;
    Internal::RecordVoiceStartLocked(state_->voice.frequency, state_->format.samplesPerSec,
                                     state_->voice.looping);
    return DS_OK;
}

Result SoundBuffer::Stop() {
    CatchUp();
    std::lock_guard<std::mutex> lock(VoiceLock());
    state_->voice.playing = false;
    return DS_OK;
}

Result SoundBuffer::SetCurrentPosition(uint32_t byteOffset) {
    CatchUp();
    if (!IsSecondary(*state_))
        return DSERR_INVALIDCALL;
    if (byteOffset >= state_->bytes)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(VoiceLock());
    // The upper 32 bits of a position count whole frames. Byte 4098 at a block align of 4 becomes
    // frame 1024, since an offset inside a frame drops to the frame's start. The widening must
    // precede the shift, or the frame number would be lost.
    state_->voice.position = static_cast<uint64_t>(byteOffset / state_->format.blockAlign) << 32;
    return DS_OK;
}

Result SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    CatchUp();
    if (!IsSecondary(*state_))
        return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(VoiceLock());
    // Frame 1024 at a block align of 4 reads back as byte 4096. Both cursors get this offset, and
    // either pointer may be null.
    uint32_t at = static_cast<uint32_t>(state_->voice.position >> 32) * state_->format.blockAlign;
    if (play)
        *play = at;
    if (write)
        *write = at;
    return DS_OK;
}

Result SoundBuffer::GetStatus(uint32_t* status) {
    CatchUp();
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(VoiceLock());
    // Stop leaves the looping flag set, so looping is reported only while the voice plays.
    const Internal::Voice& v = state_->voice;
    *status = v.playing ? DSBSTATUS_PLAYING | (v.looping ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
}

// ---- the device ----

SoundDevice::SoundDevice() {
    AcquireOutput();
}

// Buffers have their own reference counts, so releasing the device frees none of them.
SoundDevice::~SoundDevice() {
    ReleaseOutput();
}

uint32_t SoundDevice::AddRef() {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t SoundDevice::Release() {
    uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

// A refused call leaves the previously recorded level in place.
Result SoundDevice::SetCooperativeLevel(uint32_t /*window*/, uint32_t level) {
    CatchUp();
    if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY)
        return DSERR_INVALIDPARAM;
    if (level == DSSCL_PRIORITY && Testing::GetFaults().refusePriority)
        return DSERR_OTHERAPPHASPRIO;
    level_ = level;
    Internal::RecordCooperativeLevel(level);
    return DS_OK;
}

Result SoundDevice::CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** out, void* outer) {
    CatchUp();
    Testing::Faults faults = Testing::GetFaults();
    // Counted before any check, so calls refused for bad arguments also move the count towards
    // failCreateBufferNth.
    uint32_t call = Internal::NextCreateBufferCall();
    if (!out || !desc)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (faults.failCreateBufferNth > 0 && call == static_cast<uint32_t>(faults.failCreateBufferNth))
        return faults.failCreateBufferCode;
    if (desc->size != 20)
        return DSERR_INVALIDPARAM;
    // The unique_ptr frees the state on the refusals below; on success, release passes it to the
    // new buffer.
    auto state = std::make_unique<BufferState>();
    if (desc->flags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->flags != DSBCAPS_PRIMARYBUFFER || desc->bufferBytes != 0 || desc->format)
            return DSERR_INVALIDPARAM;
        state->kind = BufferState::Kind::Primary;
        state->format = OutputFormat();
    } else {
        if (desc->flags != kStaticBufferCaps || !desc->format || !ValidPcmFormat(*desc->format))
            return DSERR_INVALIDPARAM;
        if (desc->bufferBytes < 4 || desc->bufferBytes > kMaxBufferBytes)
            return DSERR_INVALIDPARAM;
        state->kind = BufferState::Kind::Static;
        state->format = *desc->format;
        state->bytes = desc->bufferBytes;
        // Silence is the midpoint 0x80 in unsigned 8-bit data and 0 in signed 16-bit data. Filling
        // staging here also lets the first Lock work before anything has been published.
        state->staging.assign(desc->bufferBytes, desc->format->bitsPerSample == 8 ? 0x80 : 0);
        state->voice.frequency = desc->format->samplesPerSec;
    }
    *out = new SoundBuffer(state.release());
    return DS_OK;
}

Result SoundDevice::DuplicateSoundBuffer(SoundBuffer* source, SoundBuffer** out) {
    CatchUp();
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (Result code = Testing::GetFaults().failDuplicate; code != 0)
        return code;
    // A duplicate may itself be the source; only a primary is refused.
    if (!source || !IsSecondary(source->State()))
        return DSERR_INVALIDPARAM;
    const BufferState& from = source->State();
    auto state = std::make_unique<BufferState>();
    state->kind = BufferState::Kind::Duplicate;
    state->format = from.format;
    state->bytes = from.bytes;
    // Starts at the rate the data was written at, even if SetFrequency has changed the source's.
    state->voice.frequency = from.format.samplesPerSec;
    {
        std::lock_guard<std::mutex> lock(VoiceLock());
        // Shares the block without copying samples. The lock is needed because an Unlock on
        // another thread may be replacing the source's pointer; a later one leaves this voice on
        // the old block.
        state->voice.pcm = from.voice.pcm;
    }
    *out = new SoundBuffer(state.release());
    return DS_OK;
}

// Constructing the device acquires the output, so it comes after every check and a refused call
// leaves the output untouched. The caller owns the device's first reference.
Result DirectSoundCreate(const void* guid, SoundDevice** out, void* outer) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (guid)
        return DSERR_NODRIVER;
    if (Result code = Testing::GetFaults().failCreateDevice; code != 0)
        return code;
    *out = new SoundDevice();
    return DS_OK;
}

}  // namespace Platform::Audio
