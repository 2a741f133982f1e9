// Streamed music over the streaming library, played into the pull output.
#include <filesystem>
#include <memory>

#include "framework/sound/BassMusicInterface.h"
#include "tests/framework/sound/MusicFixture.h"

namespace Tamo {

namespace {

namespace fs = std::filesystem;

// Plays songs through BassMusicInterface and checks them in two ways: by measuring the samples
// pulled from the output, and by asking the interface or the library for volume, position and
// counts. Sound moves on only when a test pulls frames, and fades move on only with UpdateFades,
// so each test sets its own timing and its results don't depend on a clock. SetUp builds the
// interface after the base fixture has chosen the pull output, and TearDown removes it before the
// base cleans up.
class StreamedMusic : public MusicTest {
protected:
    void SetUp() override {
        MusicTest::SetUp();
        music = std::make_unique<BassMusicInterface>(5);
        music->SetMusicVolume(1.0);
    }
    void TearDown() override {
        // Null when a test has already reset the interface itself to watch the library go.
        if (music)
            music->UnloadAllSongs();
        music.reset();
        MusicTest::TearDown();
    }
    double Volume(int id) {
        // Starts at -1 so that a lookup which writes nothing can't pass for a real volume, such as
        // the 0.0 of a silent song.
        double volume = -1, step, peak;
        bool stop;
        music->GetSongRecord(id, volume, step, peak, stop);
        return volume;
    }
    uint64_t BytePosition(int id) {
        return BassInstance()->BASS_ChannelGetPosition(music->SongHandle(id));
    }

    std::unique_ptr<BassMusicInterface> music;
};

TEST_F(StreamedMusic, EachFormatComesOutAtItsPitchAndTheMusicVolume) {
    // The encoders' own level: the MP3 encoder gives back a few percent less.
    struct Case {
        const char* file;
        double tolerance;  // of the 20000 the tone was made with
    } cases[] = {{"music440.ogg", 0.02}, {"music440.wav", 0.001}, {"music440.mp3", 0.04}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(music->LoadSong(1, Copy(c.file, c.file)));
        // The case before left the volume at 0.3, and full has to be measured at 1.0.
        music->SetMusicVolume(1.0);
        music->PlaySong(1, 0, false);
        Pull(4410);  // past the MP3 encoder's delay
        // 8820 frames are 0.2 seconds, or 88 whole periods of 440 Hz, so no partial period skews
        // the RMS. The later checks scale this measured level instead of 20000, which keeps the
        // encoder's loss out of the volume comparison.
        const double full = MeasureLeft(Pull(8820)).amplitude;
        EXPECT_NEAR(full, 20000, 20000 * c.tolerance);
        music->SetMusicVolume(0.3);
        Measure m = MeasureLeft(Pull(13230));
        EXPECT_NEAR(m.hz, 440.0, 440.0 * 0.02);
        EXPECT_NEAR(m.amplitude, full * 0.3, full * 0.3 * 0.02);
        // It loops: a second and a half later it still plays at that level.
        Pull(66150);
        // 92610 frames, 2.1 seconds, have been pulled since PlaySong.
        EXPECT_TRUE(music->IsSongPlaying(1));
        EXPECT_NEAR(MeasureLeft(Pull(4410)).amplitude, full * 0.3, full * 0.3 * 0.03);
        // Frees id 1 for the next case: a load under a taken id keeps the old song, and the next
        // file would go unmeasured.
        music->UnloadSong(1);
    }
}

TEST_F(StreamedMusic, RewindThenFadeInStartsAtTheFirstSampleAndRisesPerUpdate) {
    ASSERT_TRUE(music->LoadSong(2, Copy("music440.ogg", "title.ogg")));
    music->PlaySong(2, 0, false);
    // Moves the stream off its start, so that position 0 below can only come from the rewind.
    Pull(10000);
    music->StopSong(2);
    ASSERT_TRUE(music->RewindSong(2));
    // -1 keeps the current position, so the fade-in itself doesn't rewind.
    music->FadeInSong(2, -1, 0.002, false);
    EXPECT_EQ(BytePosition(2), 0u);
    EXPECT_TRUE(music->IsSongPlaying(2));
    for (int update = 1; update <= 5; ++update) {
        music->UpdateFades();
        // The fade starts from silence: 0.002 after the first update, 0.010 after the fifth.
        EXPECT_NEAR(Volume(2), 0.002 * update, 1e-12);
    }
}

TEST_F(StreamedMusic, TheExtensionDecidesStreamOrModule) {
    struct Case {
        const char* fixture;
        const char* name;
        bool stream;
    } cases[] = {
        {"music440.ogg", "SONG.OGG", true}, {"music440.wav", "music/Song.Wav", true},
        {"tune.xm", "tune.xm", false},      {"tune.xm", "tune.mod", false},
        {"tune.xm", "tune", false},
    };
    // Songs stay loaded from case to case, so each takes a new id and the counts are compared as
    // differences.
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleHook hook = BassHook();
        TamoMusicModuleCounts before = hook.Counts();
        ASSERT_TRUE(music->LoadSong(id, Copy(c.fixture, c.name)));
        TamoMusicModuleCounts after = hook.Counts();
        EXPECT_EQ(after.streams - before.streams, c.stream ? 1 : 0);
        EXPECT_EQ(after.modules - before.modules, c.stream ? 0 : 1);
        ++id;
    }
    EXPECT_FALSE(music->LoadSong(99, "missing.ogg"));
    Copy("tune.xm", "wrong.ogg");  // not a stream: the library refuses it
    EXPECT_FALSE(music->LoadSong(99, "wrong.ogg"));
}

TEST_F(StreamedMusic, ASecondLoadUnderOneIdKeepsTheFirstAndFreesTheSecond) {
    ASSERT_TRUE(music->LoadSong(1, Copy("music440.ogg", "a.ogg")));
    uint32_t first = music->SongHandle(1);
    EXPECT_TRUE(music->LoadSong(1, Copy("music440.wav", "b.wav")));
    EXPECT_TRUE(music->LoadSong(1, Copy("tune.xm", "c.xm")));
    EXPECT_EQ(music->SongHandle(1), first);
    EXPECT_EQ(music->SongCount(), 1u);
    // The song count can't show a leaked handle. The library's own counts do: one stream left
    // means the second stream and the module were freed.
    TamoMusicModuleCounts counts = BassHook().Counts();
    EXPECT_EQ(counts.streams, 1);
    EXPECT_EQ(counts.modules, 0);
}

TEST_F(StreamedMusic, FadesEndOneUpdateAfterTheyLandAndStopWhenSilentIfAsked) {
    ASSERT_TRUE(music->LoadSong(1, Copy("music440.ogg", "a.ogg")));
    music->PlaySong(1, 0, false);
    // From 1.0 the updates give 0.5, then 0.0 with the song still playing; the third finds it
    // silent and stops it.
    music->FadeOutSong(1, true, 0.5);
    struct Step {
        double volume;
        bool playing;
    } steps[] = {{0.5, true}, {0.0, true}, {0.0, false}};
    for (const Step& s : steps) {
        music->UpdateFades();
        EXPECT_DOUBLE_EQ(Volume(1), s.volume);
        EXPECT_EQ(music->IsSongPlaying(1), s.playing);
    }
    // At volume 0 a fade-out starts no fade but still sets stop-when-silent.
    music->FadeOutSong(1, false, 0.1);
    double volume, step, peak;
    bool stop;
    ASSERT_TRUE(music->GetSongRecord(1, volume, step, peak, stop));
    // Still 0.0 although the call asked for 0.1.
    EXPECT_EQ(step, 0.0);
    EXPECT_FALSE(stop);
}

TEST_F(StreamedMusic, APeakBelowTheVolumeDropsItAndCapsALaterFadeIn) {
    ASSERT_TRUE(music->LoadSong(1, Copy("music440.ogg", "a.ogg")));
    music->PlaySong(1, 0, false);
    music->SetSongPeakVolume(1, 0.3);
    EXPECT_DOUBLE_EQ(Volume(1), 0.3);
    EXPECT_NEAR(MeasureLeft(Pull(8820)).amplitude, 20000 * 0.3, 20000 * 0.3 * 0.02);
    // The library's level meter agrees.
    uint32_t level = BassInstance()->BASS_ChannelGetLevel(music->SongHandle(1));
    // The low word is the left channel and the high word the right, both on the 16-bit sample
    // scale: about 6000 here.
    EXPECT_NEAR(level & 0xFFFF, 20000 * 0.3, 20000 * 0.3 * 0.03);
    EXPECT_NEAR(level >> 16, 20000 * 0.3, 20000 * 0.3 * 0.03);
    music->SetSongVolume(1, 0.0);
    music->FadeInSong(1, -1, 0.2, false);
    for (int i = 0; i < 3; ++i)
        music->UpdateFades();
    // Steps of 0.2 give 0.2, then 0.4 cut to the peak of 0.3, where the third update leaves it.
    EXPECT_DOUBLE_EQ(Volume(1), 0.3);
}

TEST_F(StreamedMusic, PositionsPausesAndOffsets) {
    ASSERT_TRUE(music->LoadSong(1, Copy("music440.wav", "a.wav")));
    music->PlaySong(1, 0, false);
    Pull(22050);
    EXPECT_NEAR(music->GetSongPosition(1), 0.5, 0.01);
    music->PauseSong(1);
    // A paused song reports 0.0, but its place isn't lost: resuming brings back 0.5.
    EXPECT_EQ(music->GetSongPosition(1), 0.0);
    music->ResumeSong(1);
    EXPECT_NEAR(music->GetSongPosition(1), 0.5, 0.01);
    // -1 goes on where the stream was, 0 starts it again.
    music->StopSong(1);
    music->PlaySong(1, -1, false);
    // A frame is 4 bytes, two 16-bit channels, so half a second is 88200 bytes.
    EXPECT_NEAR(static_cast<double>(BytePosition(1)), 22050.0 * 4, 4096.0 * 4);
    music->PlaySong(1, 0, false);
    EXPECT_EQ(BytePosition(1), 0u);
}

TEST_F(StreamedMusic, PauseAllThenResumeAllRestartsExactlyThePlayingSongs) {
    ASSERT_TRUE(music->LoadSong(1, Copy("music440.ogg", "a.ogg")));
    ASSERT_TRUE(music->LoadSong(2, Copy("music440.wav", "b.wav")));
    ASSERT_TRUE(music->LoadSong(3, Copy("tune.xm", "c.xm")));
    music->PlaySong(1, 0, false);
    music->PlaySong(3, 0, false);
    music->PauseAllSongs();
    for (int id : {1, 2, 3})
        EXPECT_FALSE(music->IsSongPlaying(id)) << id;
    music->ResumeAllSongs();
    EXPECT_TRUE(music->IsSongPlaying(1));
    // Song 2 was loaded but never started, so resuming must not start it.
    EXPECT_FALSE(music->IsSongPlaying(2));
    EXPECT_TRUE(music->IsSongPlaying(3));
}

TEST_F(StreamedMusic, AModuleStartedAtOrderTwoPlaysOrderTwo) {
    ASSERT_TRUE(music->LoadSong(4, Copy("tune.xm", "tune.xm")));
    // For a module the second argument is an order, not just the choice between going on and
    // restarting.
    music->PlaySong(4, 2, false);
    Measure m = MeasureLeft(Pull(22050));
    EXPECT_GT(m.amplitude, 100.0);
    EXPECT_EQ(BassInstance()->BASS_MusicGetOrderPosition(music->SongHandle(4)), 2u);
    EXPECT_TRUE(music->IsSongPlaying(4));
}

// The library goes while a stream plays: BASS_Free takes every voice out of the
// mixer first, so the next mix reads nothing of the unloaded module.
TEST_F(StreamedMusic, UnloadingTheLibraryWhileAStreamPlaysLeavesTheMixerClean) {
    ASSERT_TRUE(music->LoadSong(1, Copy("music440.ogg", "a.ogg")));
    music->PlaySong(1, 0, false);
    Pull(4410);
    // Counted while the song plays and compared as a difference, since other voices may be live.
    const int voices = Platform::Audio::LiveStreamVoices();
    EXPECT_GE(voices, 1);
    // Destroys the interface with its song still loaded and playing, which also unloads the
    // library.
    music.reset();
    EXPECT_EQ(BassInstance(), nullptr);
    EXPECT_EQ(Platform::Audio::LiveStreamVoices(), voices - 1);
    std::vector<int16_t> after = Pull(4410);
    EXPECT_EQ(MeasureLeft(after).amplitude, 0.0);
}

}  // namespace

}  // namespace Tamo
