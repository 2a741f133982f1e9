/*
 * Supplies the fade arithmetic for one song and the do-nothing bodies of the base music interface.
 * A derived class overrides the operations it supports; the others fall back to these, which
 * ignore their arguments and return false or 0.
 */
#include "framework/sound/MusicInterface.h"

namespace Tamo {

// Both references are updated in place. From 0.25 a step of -0.5 gives -0.25, which becomes 0 with
// the step cleared, and the result is true; reaching the peak returns false.
bool AdvanceFade(double& volume, double& fadeStep, double peakVolume) {
    volume += fadeStep;
    if (volume > peakVolume) {
        volume = peakVolume;
        fadeStep = 0;
    } else if (volume < 0) {
        volume = 0;
        fadeStep = 0;
        return true;
    }
    return false;
}

bool MusicInterface::LoadSong(int, const std::string&) {
    return false;
}
void MusicInterface::PlaySong(int, int, bool) {}
void MusicInterface::StopSong(int) {}
void MusicInterface::PauseSong(int) {}
void MusicInterface::ResumeSong(int) {}
void MusicInterface::StopAllSongs() {}
void MusicInterface::UnloadSong(int) {}
void MusicInterface::UnloadAllSongs() {}
void MusicInterface::PauseAllSongs() {}
void MusicInterface::ResumeAllSongs() {}
void MusicInterface::FadeInSong(int, int, double, bool) {}
void MusicInterface::FadeOutSong(int, bool, double) {}
void MusicInterface::FadeOutAllSongs(bool, double) {}
void MusicInterface::SetSongVolume(int, double) {}
void MusicInterface::SetSongPeakVolume(int, double) {}
bool MusicInterface::IsSongPlaying(int) {
    return false;
}
double MusicInterface::GetSongPosition(int) {
    return 0.0;
}
bool MusicInterface::RewindSong(int) {
    return false;
}
void MusicInterface::SetMusicVolume(double) {}
void MusicInterface::SetSongAmplify(int, int) {}
void MusicInterface::UpdateFades() {}

}  // namespace Tamo
