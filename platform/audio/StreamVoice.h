#pragma once
// Voices whose frames are made as the mixer pulls them: the music modules' streams,
// tracker modules and sample channels play through these, so that they meet the
// sound effects in the one mixer, master gain and capture.
//
// A source renders the mixer's own format (kOutputRate, interleaved stereo, 16-bit)
// under the mixer's lock, one block at a time. Whoever changes a source's state from
// another thread (seek, loop flag) takes that lock too, through MixerLock(), which
// first mixes what the null output owes up to now.
#include <cstdint>
#include <mutex>

namespace Platform::Audio {

class StreamSource {
public:
    virtual ~StreamSource() = default;
    // Fills at most frames frames; fewer means the source has ended.
    virtual uint32_t Render(int16_t* out, uint32_t frames) = 0;
};

// The lock the mixer holds while it renders. Lock order: any lock of the caller
// first, then this one.
std::unique_lock<std::mutex> MixerLock();

class StreamVoice {
public:
    // Joins the mixer, stopped. The source is not owned; it must outlive the voice.
    explicit StreamVoice(StreamSource* source);
    // Leaves the mixer: once it returns the mixer holds no pointer into the voice or
    // its source, so both may go (and the module holding them may be unloaded).
    ~StreamVoice();
    StreamVoice(const StreamVoice&) = delete;
    StreamVoice& operator=(const StreamVoice&) = delete;

    // These take the mixer's lock; the *Locked forms expect it held.
    void SetPlaying(bool playing);
    bool Playing();
    void SetGains(float left, float right);
    void SetPlayingLocked(bool playing);
    bool PlayingLocked() const;
    // Also from the source's Render: the gains then apply to the block it renders.
    void SetGainsLocked(float left, float right);

private:
    struct State;
    State* state_;
};

// How many stream voices are in the mixer now.
int LiveStreamVoices();

}  // namespace Platform::Audio
