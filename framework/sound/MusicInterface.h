#pragma once
// Music by song ids chosen by the caller. The base class is the silent music
// interface: every operation does nothing and reports nothing, so an instance of it
// serves when sound is switched off.
#include <string>

namespace Tamo {

// One update of a song's fade: the volume moves by the step; passing the peak or
// going below 0 clamps it there and ends the fade (so a fade that lands exactly on
// its end runs one more update). True when the fade just ended in silence.
bool AdvanceFade(double& volume, double& fadeStep, double peakVolume);

class MusicInterface {
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    virtual bool LoadSong(int id, const std::string& fileName);
    // Offsets: a byte position in a stream (-1: where it is) or an order number in
    // a module.
    virtual void PlaySong(int id, int offset, bool noLoop);
    virtual void StopSong(int id);
    virtual void PauseSong(int id);
    virtual void ResumeSong(int id);
    virtual void StopAllSongs();
    virtual void UnloadSong(int id);
    virtual void UnloadAllSongs();
    virtual void PauseAllSongs();
    virtual void ResumeAllSongs();
    // Speeds are volume units per UpdateFades call.
    virtual void FadeInSong(int id, int offset, double speed, bool noLoop);
    virtual void FadeOutSong(int id, bool stopWhenSilent, double speed);
    virtual void FadeOutAllSongs(bool stopWhenSilent, double speed);
    virtual void SetSongVolume(int id, double volume);
    virtual void SetSongPeakVolume(int id, double volume);
    virtual bool IsSongPlaying(int id);
    virtual double GetSongPosition(int id);
    virtual bool RewindSong(int id);
    virtual void SetMusicVolume(double volume);
    virtual void SetSongAmplify(int id, int amount);
    // Advances every running fade; called once per update step.
    virtual void UpdateFades();
};

}  // namespace Tamo
