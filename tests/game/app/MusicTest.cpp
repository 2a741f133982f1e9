// The music list, the shuffled playlist and the calls the music makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/resources/PakInterface.h"
#include "framework/util/RandomGenerator.h"
#include "game/app/HovMusic.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "platform/system/DebugOutput.h"
#include "tests/game/app/RecordingMusic.h"
#include "tests/support/TempHome.h"

namespace {

// Checks how the game's music list is parsed, how the playlist is shuffled, and which calls the
// music makes on its sound interface. The fixture writes a list into a temporary home, reads it
// through the pak interface into one HovMusic and collects the error texts that would be shown to
// the player. Tracks and error texts pile up over several reads, so a test that reads twice must
// reset both. The playlist tests need no file: they fill the listed tracks directly, seed the
// random generator and compare orders or recorded calls.
class MusicListTest : public ::testing::Test {
protected:
    void SetUp() override {
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
    }
    // Returns the parser's own verdict, which is false as soon as one line was wrong, even though
    // the good lines have been taken over.
    bool Read(const std::string& content) {
        TamoTest::WriteWholeFile(home.Path("music.txt"), content);
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(home.Path("music.txt"), "r");
        EXPECT_NE(file, nullptr);
        // The name given here is the one the messages use; the file itself has already been opened
        // from the temporary path.
        bool result = music.ReadMusicList(
            file, "m.txt", [this](const std::string& text) { boxes.push_back(text); });
        Tamo::gPakInterface->Close(file);
        return result;
    }
    // Builds the expected text from the same text table as the parser, so the tests fix the line
    // number, counted from 1, and not the wording.
    std::string BadLine(int line) { return FormatText(HovTexts::kBadLine, line, "m.txt"); }

    TamoTest::TempHome home;
    HovMusic music;
    std::vector<std::string> boxes;
};

TEST_F(MusicListTest, DescriptionsBecomeListedOrFixedTracks) {
    // The comment line and the blank line are passed over without an error. Slot=0 and Slot=1 take
    // title.ogg and jingle.ogg out of the listed tracks, which leaves a.ogg and b.xm.
    EXPECT_TRUE(
        Read("# list\n\nFile=title.ogg\nTitle=Morning\nLength=70\nVolume=0.8\nSlot=0\n"
             "File=a.ogg\nTitle=A\nLen=110\nVOLUME=0.5\n"
             "File=jingle.ogg\nSlot=1\n"
             "File=b.xm\n"));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(music.ListedCount(), 2);
    EXPECT_EQ(music.listed[0].fileName, "a.ogg");
    EXPECT_EQ(music.listed[0].title, "A");
    // A key that is a shortened form of the length key sets the length.
    EXPECT_EQ(music.listed[0].playLength, 110);
    // Keys match in any letter case: VOLUME sets the same field as Volume.
    EXPECT_FLOAT_EQ(music.listed[0].volume, 0.5f);
    EXPECT_EQ(music.listed[1].fileName, "b.xm");
    // A track without a volume line plays at full volume.
    EXPECT_FLOAT_EQ(music.listed[1].volume, 1.0f);
    EXPECT_EQ(music.fixed[0].fileName, "title.ogg");
    EXPECT_EQ(music.fixed[0].title, "Morning");
    EXPECT_EQ(music.fixed[0].playLength, 70);
    EXPECT_FLOAT_EQ(music.fixed[0].volume, 0.8f);
    EXPECT_EQ(music.fixed[1].fileName, "jingle.ogg");
    // Fixed songs are numbered after the listed ones: with two listed tracks, slot 0 is song 2 and
    // slot 1 is song 3.
    EXPECT_EQ(music.FixedSongId(0), 2);
    EXPECT_EQ(music.FixedSongId(1), 3);
}

TEST_F(MusicListTest, EveryWrongLineIsShownAndReadingGoesOn) {
    EXPECT_FALSE(
        Read("Title=before any file\nFile=a.ogg\nSlot=2\nno separator\nColour=red\n"
             "File=b.ogg\nSlot=0\n"));
    ASSERT_EQ(boxes.size(), 4u);
    // A title needs a file line before it, as there is no track yet that it could belong to.
    EXPECT_EQ(boxes[0], BadLine(1));
    // A slot outside 0..1 is wrong and the track stays listed.
    EXPECT_EQ(boxes[1], BadLine(3));
    EXPECT_EQ(boxes[2], BadLine(4));
    EXPECT_EQ(boxes[3], BadLine(5));
    ASSERT_EQ(music.ListedCount(), 1);
    EXPECT_EQ(music.listed[0].fileName, "a.ogg");
    EXPECT_EQ(music.fixed[0].fileName, "b.ogg");
}

TEST_F(MusicListTest, TracksPastTheThirtiethAreDroppedEachWithItsLine) {
    std::string list;
    for (int i = 0; i < 31; ++i)
        list += "File=t" + std::to_string(i) + ".ogg\nLength=5\n";
    EXPECT_FALSE(Read(list));
    EXPECT_EQ(music.ListedCount(), 30);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], BadLine(61));
    EXPECT_EQ(music.listed[29].fileName, "t29.ogg");
}

// A list of thousands of wrong lines or tracks: each is in the log, the player sees
// three boxes and one for the rest, and the tracks past the 30th go in one trim.
TEST_F(MusicListTest, ManyWrongLinesOrTracksShowAFewBoxesAndOneForTheRest) {
    std::string log;
    // The capture writes into a local string, so it has to be taken off again before the test
    // returns.
    Platform::SetDebugCapture([&log](std::string_view text) { log += text; });
    std::string wrongLines = "File=a.ogg\n";
    for (int i = 0; i < 20000; ++i)
        wrongLines += "Colour=red\n";
    EXPECT_FALSE(Read(wrongLines));
    // The wrong lines are 2 to 20001. Three get their own box, and the last box counts the other
    // 20000 - 3 = 19997.
    EXPECT_EQ(boxes, (std::vector<std::string>{BadLine(2), BadLine(3), BadLine(4),
                                               "... and 19997 more lines of m.txt could not be "
                                               "read."}));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 20000);
    EXPECT_NE(log.find(BadLine(20001) + "\n"), std::string::npos);

    boxes.clear();
    log.clear();
    music.ClearListed();
    std::string tracks;
    for (int i = 0; i < 20000; ++i)
        tracks += "File=t" + std::to_string(i) + ".ogg\n";
    EXPECT_FALSE(Read(tracks));
    EXPECT_EQ(music.ListedCount(), 30);
    EXPECT_EQ(music.listed[29].fileName, "t29.ogg");
    // Here each track is one line: 20000 - 30 = 19970 are dropped, three of them with their own
    // box and 19967 in the summary.
    EXPECT_EQ(boxes, (std::vector<std::string>{BadLine(31), BadLine(32), BadLine(33),
                                               "... and 19967 more lines of m.txt could not be "
                                               "read."}));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 19970);
    Platform::SetDebugCapture(nullptr);
}

// A file name is joined to the music folder: one that would leave it is a wrong line,
// and the lines of its description go with it, without touching the track before.
TEST_F(MusicListTest, AFileNameThatWouldLeaveTheMusicFolderIsRefusedWithItsDescription) {
    for (const char* name :
         {"../../etc/passwd", "..\\..\\x.ogg", "sub/a.ogg", "a\\b.ogg", "..", ""}) {
        SCOPED_TRACE(name);
        boxes.clear();
        // A fresh object for each name, since a read adds to the tracks already there.
        music = HovMusic();
        EXPECT_FALSE(Read(std::string("File=a.ogg\nTitle=A\nFile=") + name +
                          "\nTitle=Away\nLength=9\nSlot=0\nFile=b.ogg\n"));
        EXPECT_EQ(boxes, std::vector<std::string>{BadLine(3)});
        // Had the refused description's Slot=0 reached the track before it, a.ogg would have left
        // the list and only b.ogg would remain.
        ASSERT_EQ(music.ListedCount(), 2);
        EXPECT_EQ(music.listed[0].fileName, "a.ogg");
        EXPECT_EQ(music.listed[0].title, "A");
        EXPECT_EQ(music.listed[1].fileName, "b.ogg");
        EXPECT_EQ(music.fixed[0].fileName, "");
    }
    // Dots inside a name are no way out.
    boxes.clear();
    music = HovMusic();
    EXPECT_TRUE(Read("File=title.v2.ogg\nSlot=0\n"));
    EXPECT_EQ(music.fixed[0].fileName, "title.v2.ogg");
}

TEST_F(MusicListTest, WithoutListedTracksTheTitleIsSongZeroAndTheJingleOne) {
    EXPECT_TRUE(Read("File=title.ogg\nSlot=0\nFile=jingle.ogg\nSlot=1\n"));
    EXPECT_EQ(music.ListedCount(), 0);
    EXPECT_EQ(music.FixedSongId(0), 0);
    EXPECT_EQ(music.FixedSongId(1), 1);
}

// Fills the list with n tracks named by their ids.
void MakeTracks(HovMusic& music, int n) {
    for (int i = 0; i < n; ++i) {
        MusicTrack track;
        track.fileName = std::to_string(i);
        track.title = "T" + std::to_string(i);
        // Length 100 + i tells the tracks apart, so a test can see from the length which one is
        // playing.
        track.playLength = 100 + i;
        track.volume = 0.5f;
        music.listed.push_back(track);
    }
}

TEST(Playlist, EveryOrderIsAPermutationWhoseStartAvoidsTheLastOrdersEnd) {
    for (int n : {2, 3, 5, 12, 13, 30}) {
        SCOPED_TRACE(n);
        Tamo::SeedRandom(1234 + n);
        HovMusic music;
        MakeTracks(music, n);
        // The first k tracks of an order may not be among the last k of the one before: k is 0 for
        // two tracks, 1 for three, 4 for twelve and 5 from thirteen on.
        const int k = n > 12 ? 5 : n / 3;
        // The playlist as it stands before the first draw counts as the previous order, so round 0
        // is tested too.
        std::vector<int> previous(music.playlist, music.playlist + n);
        std::set<std::vector<int>> seen;
        for (int round = 0; round < 1000; ++round) {
            music.DrawNewOrder();
            std::vector<int> order(music.playlist, music.playlist + n);
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(sorted[i], i);
            for (int i = 0; i < k; ++i)
                for (int j = n - k; j < n; ++j)
                    ASSERT_NE(order[i], previous[j]) << "round " << round;
            seen.insert(order);
            previous = order;
        }
        // With nothing to avoid, both orders of two tracks come up.
        if (n == 2) {
            EXPECT_EQ(seen.size(), 2u);
        }
        if (n == 3) {
            // The first track must differ from the last one played, which leaves 2 * 2 = 4 of the
            // six orders in a round.
            EXPECT_GE(seen.size(), 4u);
        }
    }
}

// PlayNextMusic takes a fixed slot, or -1 for the next playlist track. With three listed tracks
// the title is song 3 and the jingle song 4.
TEST(Playlist, PlayNextMusicFadesBetweenTracksAsTraced) {
    Tamo::SeedRandom(77);
    HovMusic music;
    MakeTracks(music, 3);
    music.fixed[0].volume = 0.8f;
    music.fixed[0].title = "Title";
    music.fixed[1].volume = 1.0f;
    TamoTest::RecordingMusic rec;

    music.PlayNextMusic(0, &rec);
    EXPECT_TRUE(music.IsTitleMusicPlaying());
    EXPECT_EQ(music.currentTitle, "Title");
    // The title music again goes on.
    music.PlayNextMusic(0, &rec);
    music.PlayNextMusic(1, &rec);
    music.PlayNextMusic(-1, &rec);
    // The shuffle picks this track, so the expected calls below are built from its id.
    int first = music.currentId;
    ASSERT_GE(first, 0);
    EXPECT_EQ(music.GetTrackLength(), 100 + first);

    // Fade speeds follow the track's volume: 0.002 times it going in and 0.004 times it going out,
    // so 0.8 gives 0.0016 and 0.0032. The old song starts its fade-out before the new one is
    // rewound, and the repeated title request adds no call.
    std::vector<std::string> expected = {
        "rewind 3",
        "fade-in 3 -1 0.0016 loop",
        "fade-out 3 stop 0.0032",
        "rewind 4",
        "fade-in 4 -1 0.0020 loop",
        "fade-out 4 stop 0.0040",
        "rewind " + std::to_string(first),
        "fade-in " + std::to_string(first) + " -1 0.0010 loop",
    };
    EXPECT_EQ(rec.calls, expected);
    EXPECT_FALSE(music.IsTitleMusicPlaying());
    // The recorder reports 12.5 for song 0 and zero for the others, so the expected position
    // depends on the track drawn.
    EXPECT_FLOAT_EQ(music.GetTrackPosition(&rec), first == 0 ? 12.5f : 0.0f);

    // Without listed tracks the next one is none, and the last still fades out.
    HovMusic empty;
    TamoTest::RecordingMusic silent;
    empty.PlayNextMusic(0, &silent);
    empty.PlayNextMusic(-1, &silent);
    EXPECT_EQ(empty.currentId, -1);
    // With nothing listed the title is song 0, and its default volume of 1.0 gives the speed
    // 0.0040.
    EXPECT_EQ(silent.calls.back(), "fade-out 0 stop 0.0040");
    EXPECT_FLOAT_EQ(empty.GetTrackPosition(&silent), 0.0f);
}

}  // namespace
