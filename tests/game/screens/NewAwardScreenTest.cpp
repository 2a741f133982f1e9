// The announcements after a game: the check walk over chained screens, the text
// wrapping, the sparkles and balloons, and the way on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/util/RandomGenerator.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovNewAwardScreen.h"
#include "tests/game/screens/FakeScreenHost.h"
#include "tests/support/DrawingFakes.h"

namespace {

using TamoTest::FakeScreenHost;

// Opens award screens over a fake host, one board and one profile, and compares their titles,
// texts, effects and button results with fixed expectations. What gets announced is the difference
// between the board, which holds the values from set-up, and the profile, which holds the values
// now, so the tests set both sides. Most tests then set PendingAwards and call Walk, which opens
// screens until that count is used up and leaves them in the screens vector for checking. The
// current profile and active level are globals, filled in SetUp and cleared in TearDown.
class NewAwardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped level files, read as the game reads them (text 116's folder).
        const char* source = std::getenv("TAMO_SOURCE_DIR");
        // Must be fatal and come first: building a std::string from a null pointer is undefined. A
        // fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(source, nullptr);
        // The working directory belongs to the whole process, so TAMO_SOURCE_DIR has to be an
        // absolute path: with a relative one the next test in the same run would resolve it from
        // inside the data folder. This also has to precede LoadLevels, which reads from here.
        ASSERT_EQ(chdir((std::string(source) + "/data").c_str()), 0);
        ASSERT_TRUE(HovLevel::LoadLevels(&host));
        // The popup's picture, without which Init fails; the last test erases it to show that.
        host.images["menus\\newaward"] = {760, 340};
        profile = std::make_unique<HovProfile>(&host, 0);
        gCurrentProfile = profile.get();
        // The records at set-up equal the profile's: no new best unless a test says so.
        board.RecordScore = 0;
        board.RecordMargin = 0;
        SetLevel(0);
    }
    void TearDown() override {
        // The order matters: the screens go while the board, the globals and the levels they
        // worked with still exist, and the active level pointer is cleared before FreeLevels
        // releases what it points to.
        screens.clear();
        gCurrentProfile = nullptr;
        gActiveLevel = nullptr;
        HovLevel::FreeLevels();
    }
    // The index counts from 0 while the titles show it from 1, so SetLevel(4) leads to titles with
    // a 5 in them.
    void SetLevel(int index) {
        level = index;
        gActiveLevel = HovLevel::GetLevel(index);
    }
    // Opens one announcement after another, carrying the check bits, while awards
    // are pending (as the buttons do); returns the titles shown.
    std::vector<std::string> Walk() {
        std::vector<std::string> titles;
        int bits = 0;
        // Opening a screen is expected to lower the pending count. The limit of 12 ends the loop
        // when it does not, for example when Init fails, since the EXPECT below does not stop the
        // walk.
        while (board.GetPendingAwardCount() > 0 && titles.size() < 12) {
            screens.push_back(std::make_unique<HovNewAwardScreen>(&host, &board, bits));
            HovNewAwardScreen& screen = *screens.back();
            EXPECT_TRUE(screen.Init());
            titles.push_back(screen.Title);
            // The next screen starts from these bits, so the walk goes on behind the checks
            // already done instead of announcing the same award again.
            bits = screen.GetCheckBits();
        }
        return titles;
    }
    std::string Name(int index) const { return HovLevel::GetLevel(index)->GetName(); }

    // Declared first so that it is destroyed last: the board, the profile and the screens below
    // are built with its address.
    FakeScreenHost host;
    HovBoard board{&host};
    std::unique_ptr<HovProfile> profile;
    std::vector<std::unique_ptr<HovNewAwardScreen>> screens;
    int level = 0;
};

TEST_F(NewAwardTest, CompletionChangesAnnounceInTheirOrder) {
    const std::string group = profile->GetOpponentGroupText();
    // Added to a base text id to pick the wording for the profile's group, for both the rosette
    // and the cup.
    const int g = profile->GetOpponentGroup();
    // The before value goes to the board and the after value to the profile. The balloons list
    // runs parallel to titles, and a 0 in it also stands for no sparkles and no jingle.
    struct Case {
        const char* what;
        int before;
        int after;
        std::vector<std::string> titles;
        std::vector<int> balloons;  // balloons flying on each screen
    };
    const Case cases[] = {
        {"0 to 1",
         0,
         1,
         {FormatText(HovTexts::kTrophyTitle, GetString(HovTexts::kFriendlyRosette + g)),
          GetString(HovTexts::kWholeFairTitle)},
         {10, 0}},
        {"1 to 2",
         1,
         2,
         {FormatText(HovTexts::kTrophyTitle, GetString(HovTexts::kFriendlyCup + g))},
         {18}},
        {"0 to 2",
         0,
         2,
         {FormatText(HovTexts::kTrophyTitle, GetString(HovTexts::kFriendlyRosette + g)),
          GetString(HovTexts::kWholeFairTitle),
          FormatText(HovTexts::kTrophyTitle, GetString(HovTexts::kFriendlyCup + g))},
         {10, 0, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens.clear();
        // The host lives through the whole table, so jingles of the previous case would otherwise
        // be counted again.
        host.music.clear();
        profile->SetCompletion(c.after);
        board.Completion = c.before;
        // Walk opens exactly as many screens as titles are expected. An announcement that fails to
        // come therefore shows up as a wrong or empty title, not as a shorter list.
        board.PendingAwards = static_cast<int>(c.titles.size());
        EXPECT_EQ(Walk(), c.titles);
        // Fatal because the loop below indexes both lists with the same i.
        ASSERT_EQ(screens.size(), c.balloons.size());
        for (std::size_t i = 0; i < screens.size(); ++i) {
            EXPECT_EQ(screens[i]->Balloons.size(), static_cast<std::size_t>(c.balloons[i])) << i;
            // The quiet second announcement has no sparkles either.
            EXPECT_EQ(screens[i]->Sparkles.empty(), c.balloons[i] == 0) << i;
        }
        // The jingle for each big achievement.
        EXPECT_EQ(host.music.size(), std::count_if(c.balloons.begin(), c.balloons.end(),
                                                   [](int n) { return n != 0; }));
        // Every case in the table opens with a trophy, so the first screen is the one that must
        // carry the group line.
        EXPECT_EQ(screens[0]->GroupLine, FormatText(HovTexts::kAwardGroupLine, group));
    }
}

TEST_F(NewAwardTest, TheWalkCarriesItsBitsThroughEveryKindOfAnnouncement) {
    SetLevel(4);
    const HovLevel& five = *HovLevel::GetLevel(4);
    const int g = profile->GetOpponentGroup();
    // The second case shows which bit is which: with 0x10 and 0x40 already held, the all-beds and
    // prize-beds titles remain, and those belong to 0x8 and 0x20.
    const int allAwards = 0x8 | 0x10 | 0x20 | 0x40;
    struct Case {
        const char* what;
        int flags;        // the level's flags now
        int recordFlags;  // and at set-up
        bool records;     // a new best score and margin
        int gained;       // progress, the level filling at 1
        int completion;   // reached from 0
        std::vector<std::string> titles;
        // The pictureKind of each screen, parallel to titles. Score and margin records have 0, the
        // level awards 3 to 6, and the completion steps a base plus the group. The -5 belongs to
        // the opening of level 6.
        std::vector<int> kinds;
        // In the last case 0x7FF & ~0x80 is 0x77F: bit 0x80 is set by the screen for the filled
        // level and cleared again by the one announcing the next level, so it is gone at the end
        // of the walk.
        int bits;  // carried out of the last screen
    };
    const std::vector<Case> cases = {
        {"every award of the level",
         allAwards,
         0,
         false,
         0,
         0,
         {FormatText(HovTexts::kAllBedsTitle, 5, Name(4)),
          FormatText(HovTexts::kTopScoreTitle, 5, Name(4)),
          FormatText(HovTexts::kPrizeBedsTitle, 5, Name(4)),
          FormatText(HovTexts::kThreeInARowTitle, 5, Name(4))},
         {3, 4, 5, 6},
         // Check 1 sets its bit only when it applies; the others once they ran.
         0x2 | 0x4 | 0x8 | 0x10 | 0x20},
        // Awards held before the game are not announced again.
        {"awards held at set-up",
         allAwards,
         0x10 | 0x40,
         false,
         0,
         0,
         {FormatText(HovTexts::kAllBedsTitle, 5, Name(4)),
          FormatText(HovTexts::kPrizeBedsTitle, 5, Name(4))},
         {3, 5},
         0x2 | 0x4 | 0x8 | 0x10},
        {"everything in one game",
         0x8,
         0,
         true,
         1,
         2,
         {FormatText(HovTexts::kBestScoreTitle, 5, Name(4)),
          FormatText(HovTexts::kWidestWinTitle, 5, Name(4)),
          FormatText(HovTexts::kAllBedsTitle, 5, Name(4)),
          FormatText(HovTexts::kStarsTitle, GetString(HovTexts::kEmptyWord), 5, Name(4)),
          GetString(HovTexts::kNewLevelTitle),
          FormatText(HovTexts::kTrophyTitle, GetString(HovTexts::kFriendlyRosette + g)),
          GetString(HovTexts::kWholeFairTitle),
          FormatText(HovTexts::kTrophyTitle, GetString(HovTexts::kFriendlyCup + g))},
         {0, 0, 3, 1, -5, 7 + g, 11 + g, 9 + g},
         0x7FF & ~0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens.clear();
        // Profile and board are shared by the cases, so every input is written on both sides in
        // each round. A value left from the case before would add a title or take one away.
        profile->SetLevelFlags(4, c.flags);
        board.RecordFlags = c.recordFlags;
        // With records on, 50 against 40 and 12 against 5 are both new bests. Otherwise both sides
        // are 0, and equal values announce nothing here.
        profile->SetBestScore(4, c.records ? 50 : 0);
        board.RecordScore = c.records ? 40 : 0;
        profile->SetBestMargin(4, c.records ? 12 : 0);
        board.RecordMargin = c.records ? 5 : 0;
        // The margin record counts only for a won game, so the win goes together with the records.
        board.humanWon = c.records;
        board.ProgressGained = c.gained;
        board.StartProgress = 2;
        // Start 2 plus 1 gained reaches the capacity of 3, which gives the stars title and then
        // the new-level title. With 0 gained neither appears.
        board.LevelCapacity = 3;
        profile->SetCompletion(c.completion);
        board.Completion = 0;
        board.PendingAwards = static_cast<int>(c.titles.size());
        // The picture for the level that opens, numbered from 1: after index 4 comes level 6.
        host.images["awards\\gate6"] = {96, 96};
        EXPECT_EQ(Walk(), c.titles);
        ASSERT_EQ(screens.size(), c.kinds.size());
        for (std::size_t i = 0; i < screens.size(); ++i)
            EXPECT_EQ(screens[i]->pictureKind, c.kinds[i]) << i;
        EXPECT_EQ(screens.back()->GetCheckBits(), c.bits);
        EXPECT_EQ(board.GetPendingAwardCount(), 0);
        // The award texts name what was won.
        if (c.flags == allAwards && c.recordFlags == 0) {
            // Only the first case reaches this block, so indexes 0 to 3 are its four award screens
            // in the order of its titles.
            EXPECT_EQ(screens[0]->text, GetString(HovTexts::kAllBedsTitle + 1));
            EXPECT_EQ(screens[1]->text, FormatText(HovTexts::kTopScoreText, five.GetScoreTarget()));
            // The target is written as a word, found by adding the number to the text id of
            // kCountWordNone.
            EXPECT_EQ(screens[2]->text,
                      FormatText(HovTexts::kPrizeBedsText,
                                 GetString(HovTexts::kCountWordNone + five.GetSetTarget())));
            EXPECT_EQ(screens[3]->text, GetString(HovTexts::kThreeInARowTitle + 1));
        }
    }
}

TEST_F(NewAwardTest, FillingALevelAnnouncesItThenOpensTheNext) {
    SetLevel(4);
    board.ProgressGained = 1;
    board.StartProgress = 2;
    board.LevelCapacity = 3;
    // One award for the filled level and one for the level that opens after it.
    board.PendingAwards = 2;
    host.images["awards\\gate6"] = {96, 96};
    EXPECT_EQ(Walk(), (std::vector<std::string>{FormatText(HovTexts::kStarsTitle, "", 5, Name(4)),
                                                GetString(HovTexts::kNewLevelTitle)}));
    HovNewAwardScreen& full = *screens[0];
    EXPECT_EQ(full.text,
              FormatText(HovTexts::kLevelFullOfStars, GetString(HovTexts::kNewStar), 5, Name(4)));
    EXPECT_EQ(full.PictureOffset, 4);
    // Bit 0x80 travels from this screen to the next one, which announces the opened level and
    // clears it. Progress that stops short of full never sets it, as the next test checks.
    EXPECT_NE(full.GetCheckBits() & 0x80, 0);
    HovNewAwardScreen& opens = *screens[1];
    // The same level in both counts: number 6 for the player, index 5 for the name.
    EXPECT_EQ(opens.text, FormatText(HovTexts::kLevelIsOpen, 6, Name(5)));
    EXPECT_EQ(opens.GetCheckBits() & 0x80, 0);
    EXPECT_EQ(opens.pictureKind, -5);
    ASSERT_NE(opens.AwardPicture, nullptr);
    EXPECT_EQ(host.loadedImages.back(), "awards\\gate6");
    // The sound may come at any point of the walk, so the whole list is searched.
    EXPECT_NE(std::find(host.sounds.begin(), host.sounds.end(), 19), host.sounds.end());
}

TEST_F(NewAwardTest, ProgressShortOfFullSaysHowMuchIsMissing) {
    struct Case {
        int start, gained, capacity, lastLevel;
        int missingText;
    };
    // Missing is capacity minus start minus gained, and the text id is 336 plus that number, at
    // most 4. So 4 - 0 - 1 = 3 gives 339, 4 - 1 - 2 = 1 gives 337, and 9 - 0 - 1 = 8 is cut to 4
    // and gives 340.
    const Case cases[] = {
        {0, 1, 4, 0, 339},  // three missing, level 2 opens then
        {1, 2, 4, 0, 337},
        {0, 1, 4, 9, 339},  // the last level: the fair is complete then
        {0, 1, 9, 0, 340},  // more than four missing: clamped
    };
    for (const Case& c : cases) {
        screens.clear();
        SetLevel(c.lastLevel);
        board.StartProgress = c.start;
        board.ProgressGained = c.gained;
        board.LevelCapacity = c.capacity;
        board.PendingAwards = 1;
        Walk();
        const std::string base =
            GetString(c.gained == 1 ? HovTexts::kNewStar : HovTexts::kNewStars);
        const std::string missing = FormatText(c.missingText, base);
        // lastLevel is an index, so the next level's number is two higher: index 0 leads to level
        // 2. Index 9 has no next level and takes the sentence about the complete fair.
        const std::string expected =
            c.lastLevel < 9 ? FormatText(HovTexts::kThenLevelOpens, missing, c.lastLevel + 2)
                            : FormatText(HovTexts::kThenFairComplete, missing);
        EXPECT_EQ(screens[0]->text, expected) << c.missingText;
        EXPECT_EQ(screens[0]->GetCheckBits() & 0x80, 0);
        // One star gained has a picture kind of its own; two or more share kind 2.
        EXPECT_EQ(screens[0]->pictureKind, c.gained == 1 ? 1 : 2);
    }
}

TEST_F(NewAwardTest, ABestScoreCountsOnlyWhenHigherOrNewlyWon) {
    struct Case {
        const char* what;
        int best, record, flags, recordFlags;
        bool applies;
    };
    // A record of -1 stands for no score yet, so a first score beats it. Flag 4 marks a won level:
    // at equal scores the announcement comes only if the profile has the flag and the board did
    // not have it at set-up.
    const Case cases[] = {
        {"higher", 50, 40, 0, 0, true},
        {"first ever", 50, -1, 0, 0, true},
        {"equal, no win", 50, 50, 0, 0, false},
        {"equal, a new win", 50, 50, 4, 0, true},
        {"equal, won before", 50, 50, 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens.clear();
        profile->SetBestScore(0, c.best);
        profile->SetLevelFlags(0, c.flags);
        board.RecordScore = c.record;
        board.RecordFlags = c.recordFlags;
        board.PendingAwards = 1;
        Walk();
        HovNewAwardScreen& s = *screens[0];
        // Compares two truths, so it also fails when the title appears although the case does not
        // apply.
        EXPECT_EQ(s.Title == FormatText(HovTexts::kBestScoreTitle, 1, Name(0)), c.applies);
        EXPECT_EQ((s.GetCheckBits() & 1) != 0, c.applies);
        if (c.applies) {
            EXPECT_EQ(s.Summary, FormatText(HovTexts::kBestScoreSummary, c.best,
                                            GetString(HovTexts::kPluralWord)));
        }
    }
    // The margin needs a win.
    screens.clear();
    // Score and record are equal again, and the last case left win flag 4 on both sides, so the
    // score check stays silent. That leaves board.humanWon to decide about the margin.
    profile->SetBestScore(0, 0);
    board.RecordScore = 0;
    profile->SetBestMargin(0, 12);
    board.RecordMargin = 5;
    board.humanWon = false;
    board.PendingAwards = 1;
    Walk();
    // The screen still opened and used up the pending award, but had nothing to announce.
    EXPECT_TRUE(screens[0]->Title.empty());
    screens.clear();
    board.humanWon = true;
    // The walk before used the count up. Without a new one no screen would open and screens[0]
    // would not exist.
    board.PendingAwards = 1;
    Walk();
    EXPECT_EQ(screens[0]->Title, FormatText(HovTexts::kWidestWinTitle, 1, Name(0)));
    // Two texts, one inside the other: the new margin of 12 is put into words first and then set
    // beside the old lead of 5.
    EXPECT_EQ(screens[0]->text,
              FormatText(HovTexts::kWidestLeadBefore,
                         FormatText(HovTexts::kWonBy, 12, GetString(HovTexts::kPluralWord)), 5,
                         GetString(HovTexts::kPluralWord)));
}

TEST_F(NewAwardTest, MorePendingThanChecksOpensAnEmptyScreenWithItsButtonSoonOn) {
    // SetUp leaves board and profile equal, so an award is pending while no check applies.
    board.PendingAwards = 1;
    Walk();
    HovNewAwardScreen& s = *screens[0];
    EXPECT_TRUE(s.Title.empty());
    EXPECT_TRUE(s.text.empty());
    EXPECT_EQ(s.AwardPicture, nullptr);
    EXPECT_TRUE(s.Sparkles.empty());
    EXPECT_EQ(board.GetPendingAwardCount(), 0);
    ASSERT_NE(s.button, nullptr);
    EXPECT_TRUE(s.button->disabled);
    // There are no sparkles to wait for, so a single update is enough to turn the button on.
    s.Update();
    EXPECT_FALSE(s.button->disabled);
}

TEST_F(NewAwardTest, EffectsFreezeWithoutFocusAndTheButtonWaitsForThem) {
    profile->SetLevelFlags(0, 0x8);
    board.PendingAwards = 1;
    Walk();
    HovNewAwardScreen& s = *screens[0];
    EXPECT_EQ(s.Title, FormatText(HovTexts::kAllBedsTitle, 1, Name(0)));
    // 24 points, rows 3 and 7.
    EXPECT_EQ(s.Sparkles.size(), 48u);
    const float x0 = s.Sparkles[0].x;
    // While the host is inactive, neither the sparkles nor the wait for the button may advance.
    host.active = false;
    for (int i = 0; i < 50; ++i)
        s.Update();
    EXPECT_FLOAT_EQ(s.Sparkles[0].x, x0);
    EXPECT_TRUE(s.button->disabled);
    host.active = true;
    // Counted from the return of focus. If the 50 updates above had moved the animation on, fewer
    // than 214 would be left.
    int updates = 0;
    while (s.button->disabled && updates < 1000) {
        s.Update();
        ++updates;
    }
    EXPECT_TRUE(s.Sparkles.empty());
    // Frame f lasts f / 2 + 7 updates: 214 in all.
    EXPECT_EQ(updates, 214);
}

TEST_F(NewAwardTest, BalloonsTakeEveryPictureIndexOnce) {
    auto screen = std::make_unique<HovNewAwardScreen>(&host, &board, 0);
    // The screen is used without Init here, so its resources are loaded by hand before balloons
    // are added.
    ASSERT_TRUE(screen->LoadResources());
    // Seeded just before the call so that the balloon order below is the same in every run.
    Tamo::SeedRandom(7);
    screen->AddBalloons(14);
    ASSERT_EQ(screen->Balloons.size(), 18u);
    std::vector<int> rows;
    for (const Particle& p : screen->Balloons)
        rows.push_back(p.row);
    // For an argument of 14, rows 0 to 9 come once each in rising order, and rows 10 to 13 twice
    // each in between: 10 + 8 = 18 balloons.
    EXPECT_EQ(rows,
              (std::vector<int>{0, 10, 1, 11, 12, 2, 13, 3, 4, 11, 5, 12, 13, 6, 10, 7, 8, 9}));
    // They start below the drawing area, one above the other.
    EXPECT_FLOAT_EQ(screen->Balloons[0].y, 600.0f);
    // Larger y is further down, so each balloon starts more than 9 pixels below the one before it.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_GT(screen->Balloons[i].y, screen->Balloons[i - 1].y + 9.0f);
    // Emptied so that the count below covers the second call alone. With an argument of 10 there
    // are no extra rows, and the list ends at row 9.
    screen->Balloons.clear();
    screen->AddBalloons(10);
    EXPECT_EQ(screen->Balloons.size(), 10u);
    EXPECT_EQ(screen->Balloons.back().row, 9);
}

TEST_F(NewAwardTest, WrappingKeepsLinesWithinTenPixelsOfTheOneBefore) {
    TamoTest::FixedFont font(10);  // every character 10 pixels
    std::string lines[4];
    int last = 0;
    struct Case {
        const char* what;
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    // At 10 pixels a character, "aaaa bbbb" takes 90 and a third word would need 140, so it wraps.
    // The 12-letter word needs 120: it is not split, but moves down and leaves the first line
    // empty. The markers are a backslash and a letter, two characters in the text; \\h throws away
    // what stood before it, so "zz" is lost.
    const Case cases[] = {
        {"fits", "one two", 100, {"one two", "", "", ""}},
        {"a block", "aaaa bbbb cccc dddd", 100, {"aaaa bbbb", "cccc dddd", "", ""}},
        // The second line stops once within 10 pixels of the first's 90.
        {"shrinking", "aaaa bbbb cc dd ee ff", 100, {"aaaa bbbb", "cc dd ee", "ff", ""}},
        {"first word too wide", "abcdefghijkl ab", 100, {"", "abcdefghijkl", "ab", ""}},
        {"explicit break", "ab\\ncd", 100, {"ab", "cd", "", ""}},
        {"restart marker", "zz\\hab cd", 100, {"ab cd", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand so that lines the text does not reach must be emptied, not just left
        // alone.
        for (std::string& line : lines)
            line = "old";
        HovNewAwardScreen::WrapText(font, c.text, c.width, lines, last);
        EXPECT_EQ(std::vector<std::string>(lines, lines + 4), c.lines);
    }
}

TEST_F(NewAwardTest, TheButtonOpensTheNextOrClosesEverything) {
    board.PendingAwards = 2;
    Walk();
    ASSERT_EQ(screens.size(), 2u);
    // Still one pending on the first screen's click (the walk used them up: give one).
    board.PendingAwards = 1;
    host.log.clear();
    screens[0]->ButtonClick(1);
    // The next screen is opened with the clicked screen's own bits, which is how the chain
    // continues where this one stopped.
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"award on " + std::to_string(screens[0]->GetCheckBits())}));
    // None pending, or a next one that cannot open: everything closes.
    const std::vector<std::string> closing = {"results off", "end game", "title on", "levels on",
                                              "award off"};
    board.PendingAwards = 0;
    host.log.clear();
    screens[1]->ButtonClick(1);
    EXPECT_EQ(host.log, closing);
    board.PendingAwards = 1;
    // Makes the host refuse the next screen. The attempt is still logged, so it stands in front of
    // the closing steps.
    host.awardComesUp = false;
    host.log.clear();
    screens[1]->ButtonClick(1);
    std::vector<std::string> failed = {"award on " + std::to_string(screens[1]->GetCheckBits())};
    failed.insert(failed.end(), closing.begin(), closing.end());
    EXPECT_EQ(host.log, failed);
    // One click sound for each of the three clicks, whichever way they led.
    EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), 1), 3);
}

TEST_F(NewAwardTest, AMissingPopupFailsInitWithItsBox) {
    host.images.erase("menus\\newaward");
    HovNewAwardScreen screen(&host, &board, 0);
    EXPECT_FALSE(screen.Init());
    // The failure is reported through a message box naming the picture, besides the false result.
    EXPECT_EQ(host.boxes.back(), FormatText(HovTexts::kFileLoadFailed, "menus\\newaward"));
}

}  // namespace
