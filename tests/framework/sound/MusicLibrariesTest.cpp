// Binding the music libraries: the forms the bindings choose, the boxes that end the
// program, and the shared instances' references.
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/FModMusicInterface.h"
#include "tests/framework/sound/MusicFixture.h"

namespace Tamo {

namespace {

using Binding = MusicTest;

// Looks for text that ends at the end of a log line, so a longer argument list does not match. The
// text may start anywhere in a line and may hold newlines, which then demand that those calls
// follow one another directly.
bool Contains(const std::string& log, const std::string& line) {
    return log.find(line + "\n") != std::string::npos;
}

TEST_F(Binding, TheNewerFormInitialisesWithFiveArgumentsAndSetsBothGlobalVolumes) {
    BassMusicInterface music(7);
    ASSERT_TRUE(BassInstance()->newerInterface);
    EXPECT_EQ(BassInstance()->BASS_Init_Older, nullptr);
    EXPECT_EQ(BassInstance()->BASS_MusicLoad_Older, nullptr);
    EXPECT_NE(BassInstance()->BASS_ChannelPreBuf, nullptr);
    std::string log = BassHook().Log();
    EXPECT_TRUE(Contains(log, "BASS_Init(1,44100,0,7,0)\nBASS_SetConfig(0,2000)\nBASS_Start()"))
        << log;
    // The start-up calls are dropped from the log, so the comparison below covers the volume calls
    // alone, both in order: 0.3 gives 30 for setting 6 and then for setting 5.
    BassHook().Clear();
    music.SetMusicVolume(0.3);
    EXPECT_EQ(BassHook().Log(), "BASS_SetConfig(6,30)\nBASS_SetConfig(5,30)\n");
}

TEST_F(Binding, TheOlderFormInitialisesWithFourArgumentsAndScalesTheGlobalVolumesBy40) {
    UseVariant("bass-older");
    BassMusicInterface music(7);
    ASSERT_FALSE(BassInstance()->newerInterface);
    EXPECT_EQ(BassInstance()->BASS_Init, nullptr);
    EXPECT_EQ(BassInstance()->BASS_PluginLoad, nullptr);
    EXPECT_EQ(BassInstance()->BASS_ChannelPreBuf, nullptr);
    // The first argument is -1 here and 1 in the newer form, and no BASS_SetConfig comes between
    // the two calls.
    EXPECT_TRUE(Contains(BassHook().Log(), "BASS_Init(-1,44100,0,7)\nBASS_Start()"));
    // 0.59 x 40 = 23.6: truncated.
    for (auto [volume, g] : {std::pair{0.59, 23}, {1.0, 40}, {0.0, 0}}) {
        BassHook().Clear();
        music.SetMusicVolume(volume);
        EXPECT_EQ(BassHook().Log(), FormatString("BASS_SetGlobalVolumes(%d,%d,%d)\n", g, g, g));
    }
}

TEST_F(Binding, ALibraryWithOnlySetVolumePassesBinding) {
    UseVariant("bass-set-volume-only");
    BassMusicInterface music(7);
    // One of the two volume functions is enough to bind; the case without both, bass-no-volumes,
    // ends the program below.
    EXPECT_EQ(BassInstance()->BASS_SetGlobalVolumes, nullptr);
    EXPECT_NE(BassInstance()->BASS_SetVolume, nullptr);
}

TEST_F(Binding, TwoAcquiresAndOneReleaseKeepTheLibraryTheSecondUnloadsIt) {
    // The free count runs through the whole process, so only its growth from here is compared.
    const int freed = Platform::Module::FreeCount();
    BASS_INSTANCE* first = AcquireBassInstance();
    EXPECT_EQ(AcquireBassInstance(), first);
    ReleaseBassInstance();
    EXPECT_EQ(BassInstance(), first);
    EXPECT_EQ(Platform::Module::FreeCount(), freed);
    ReleaseBassInstance();
    EXPECT_EQ(BassInstance(), nullptr);
    EXPECT_EQ(Platform::Module::FreeCount(), freed + 1);
    // A later acquire loads it again.
    EXPECT_NE(AcquireFModInstance(), nullptr);
    // This was the only reference to FMOD, so it unloads at once, and the count covers both
    // libraries: one for BASS, one for FMOD.
    ReleaseFModInstance();
    EXPECT_EQ(Platform::Module::FreeCount(), freed + 2);
}

// Each in a child process: the box's text (logged without the application's hook)
// and exit code 1.
TEST(BindingDeath, AMissingLibraryOrEntryPointEndsTheProgramWithItsBox) {
    // This style runs the test program anew for each child, so a library bound by an earlier test
    // cannot hide the missing one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* variant;  // empty: a folder without the library
        bool fmod;
        const char* box;
    } cases[] = {
        {"bass-no-channel-play", false, "Error: BASS_ChannelPlay function not found in bass.dll"},
        {"bass-no-volumes", false,
         "Error: Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll"},
        {"", false, "Error: Can't find bass.dll\\."},
        {"", true, "Error: Can't find fmod.dll\\."},
        {"fmod-no-is-playing", true,
         "Error: \"_FMUSIC_IsPlaying@4\" function not found in fmod.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // If the acquire came back, the child would exit with 0 and the check would fail. The box
        // text is a regular expression matched against the child's error output, hence the escaped
        // final dots in the table.
        EXPECT_EXIT(
            {
                Platform::SetProgramFolderForTesting(
                    *c.variant ? std::string(TAMO_MUSIC_TEST_MODULES) + "/" + c.variant
                               : std::string(TAMO_MUSIC_TEST_MODULES));
                if (c.fmod)
                    AcquireFModInstance();
                else
                    AcquireBassInstance();
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), c.box);
    }
}

}  // namespace

}  // namespace Tamo
