#pragma once
// Sound and music: what the table, the profiles and the screens ask of the
// application's sound effects and its music player.

class HovSoundHost {
public:
    virtual void PlayGameSound(int id) = 0;
    // Index 0 or 1 a fixed track, -1 the next listed one.
    virtual void PlayNextMusic(int index) = 0;
    virtual bool IsTitleMusicPlaying() const = 0;
    // The playing track's length and position, in the music interface's units.
    virtual int GetTrackLength() const = 0;
    virtual float GetTrackPosition() const = 0;

protected:
    ~HovSoundHost() = default;
};
