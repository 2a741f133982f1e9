/*
 * Drives one object of each music interface kind, the base class included, through the same list
 * of calls and checks that the answers are those of silence: no song loads or plays, the position
 * is 0 and rewinding fails. The calls without an answer only have to return, also for a song that
 * was not loaded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/MusicInterface.h"

namespace Tamo {
namespace {

// Every kind the application may create answers as silence, whatever it is asked.
TEST(SilentMusic, EveryInterfaceAnswersNothing) {
    std::vector<std::unique_ptr<MusicInterface>> kinds;
    kinds.push_back(std::make_unique<MusicInterface>());
    kinds.push_back(std::make_unique<BassMusicInterface>(3));
    kinds.push_back(std::make_unique<FModMusicInterface>());
    for (auto& music : kinds) {
        EXPECT_FALSE(music->LoadSong(1, "music\\title.ogg"));
        music->SetMusicVolume(0.85);
        music->PlaySong(1, 0, false);
        music->FadeInSong(1, -1, 0.01, true);
        EXPECT_FALSE(music->IsSongPlaying(1));
        EXPECT_EQ(music->GetSongPosition(1), 0.0);
        EXPECT_FALSE(music->RewindSong(1));
        music->SetSongVolume(1, 0.5);
        music->SetSongPeakVolume(1, 0.5);
        music->SetSongAmplify(1, 50);
        music->FadeOutSong(1, true, 0.01);
        music->FadeOutAllSongs(true, 0.01);
        music->PauseSong(1);
        music->ResumeSong(1);
        music->PauseAllSongs();
        music->ResumeAllSongs();
        music->UpdateFades();
        music->StopSong(1);
        music->StopAllSongs();
        music->UnloadSong(1);
        music->UnloadAllSongs();
        EXPECT_FALSE(music->IsSongPlaying(1));
    }
    // The cast holds only for the second element, the BASS one; 3 is the value given to its
    // constructor.
    EXPECT_EQ(static_cast<BassMusicInterface&>(*kinds[1]).Window(), 3u);
}

}  // namespace
}  // namespace Tamo
