// The levels screen: the progress spread into the tabs, the start page, the tips of
// tabs, pips and trophies, the tab glow and the page turn with its tip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovProfile.h"
#include "game/screens/HovLevelsScreen.h"
#include "game/screens/HovTutorial.h"
#include "game/widgets/HovAwardPictures.h"
#include "tests/game/logic/RepositoryData.h"
#include "tests/game/screens/FakeScreenHost.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

using TamoTest::FakeScreenHost;

// The game's ten level files (capacities 2 2 3 3 3 3 3 4 4 4), tabs of 164 x 110.
class LevelsTest : public ::testing::Test {
protected:
    // The pictures must be registered with the host before LoadImages asks for them. No current
    // profile is set here, so a test that needs a player sets one itself.
    void SetUp() override {
        ASSERT_TRUE(TamoTest::LoadRepositoryLevels(host));
        for (int i = 1; i <= 10; ++i)
            host.images["levels\\tab" + std::to_string(i)] = {164, 110};
        host.images["levels\\locked"] = {164, 110};
        host.images["levels\\page1"] = {800, 600};
        host.images["levels\\page2"] = {800, 600};
        host.images["menus\\backdrop"] = {800, 600};
        ASSERT_TRUE(HovLevel::LoadImages(host));
        // Gives the pips a known size of 24 x 24 without loading the other award pictures.
        // TearDown releases it through FreeAll.
        HovAwardPictures::EarnedPip = new Tamo::MemoryImage();
        HovAwardPictures::EarnedPip->SetSize(24, 24);
        host.tipOverlay = &overlay;
        profile.SetName("Zoe");
        // The levels tip counts as seen, because a player who has not seen it starts on the first
        // page whatever the progress.
        profile.SetTipSeen(1, true);
    }
    // Levels, pictures, tip flags and the pause counter are global and outlive the test. The
    // profile is a member of the fixture, so the global pointer to it must be cleared before it is
    // destroyed.
    void TearDown() override {
        gCurrentProfile = nullptr;
        HovAwardPictures::FreeAll();
        HovLevel::FreeImages();
        HovLevel::FreeLevels();
        HovTutorial::ResetTipShownFlags();
        PauseCounter = 0;
    }
    // A value of -1 stands for a locked level, while 0 is an open level without stars.
    static std::vector<int> Progress() {
        std::vector<int> values;
        for (int i = 0; i < HovLevel::kLevelCount; ++i)
            values.push_back(HovLevel::GetLevel(i)->GetProgress());
        return values;
    }
    // An index of -1 means that the tab takes no clicks; otherwise it is the level's own index,
    // counted from 0.
    static std::vector<int> TabIndexes() {
        std::vector<int> values;
        for (int i = 0; i < HovLevel::kLevelCount; ++i)
            values.push_back(HovLevel::GetLevel(i)->GetTabIndex());
        return values;
    }

    TamoTest::TempHome home;
    // Members are built in the order of their declaration. The host needs the folder above it, and
    // the overlay and the profile below take the host's address, so the order must stay.
    FakeScreenHost host{home.Path("data") + "/"};
    HovTutorial overlay{&host, -1};
    HovProfile profile{&host, 0};
};

TEST_F(LevelsTest, TheProgressOpensTheTabsOfThePageShown) {
    struct Case {
        bool withProfile;
        int progress;
        int page;
        std::vector<int> progress10;
        std::vector<int> tabs;
    };
    const std::vector<int> none(10, -1);
    // Progress is poured into the levels from the first on. A total of 7 fills 2 + 2 + 3 and
    // leaves 0 for level 4, which is open nonetheless. A total of 31 is the sum of all ten
    // capacities, so no level stays locked.
    const Case cases[] = {
        // No player: level 1 open and empty, the rest locked.
        {false,
         0,
         0,
         {0, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {0, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        // Levels 1-3 exactly full: level 4 open with 0, level 5 locked.
        {true, 7, 0, {2, 2, 3, 0, -1, -1, -1, -1, -1, -1}, {0, 1, 2, 3, -1, -1, -1, -1, -1, -1}},
        // Everything full, on the second page: only its tabs take clicks.
        {true, 31, 1, {2, 2, 3, 3, 3, 3, 3, 4, 4, 4}, {-1, -1, -1, -1, -1, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        profile.SetProgress(c.progress);
        gCurrentProfile = c.withProfile ? &profile : nullptr;
        HovLevelsScreen screen(&host);
        ASSERT_TRUE(screen.Init());
        EXPECT_EQ(screen.GetPage(), c.page);
        EXPECT_EQ(Progress(), c.progress10);
        EXPECT_EQ(TabIndexes(), c.tabs);
        // Five levels share a page, so index 4 is on page 0 and index 5 on page 1. Locked levels
        // of the shown page are visible too.
        for (int i = 0; i < HovLevel::kLevelCount; ++i)
            EXPECT_EQ(HovLevel::GetLevel(i)->visible, i / 5 == c.page) << i;
        // The levels are global objects that the screen borrows as child widgets. After shutting
        // down they must have no parent, or the next screen would meet tabs still tied to this
        // one.
        screen.Shutdown();
        // The tabs outlive the screen, shut and hidden.
        EXPECT_EQ(TabIndexes(), none);
        EXPECT_EQ(HovLevel::GetLevel(c.page * 5)->Parent(), nullptr);
        EXPECT_FALSE(HovLevel::GetLevel(c.page * 5)->visible);
    }
}

TEST_F(LevelsTest, TheStartPageIsThatOfTheLastOpenLevel) {
    struct Case {
        bool withProfile;
        bool seenTip;
        int progress;
        int page;
    };
    // The first five levels hold 2 + 2 + 3 + 3 + 3 = 13 stars. With 12 the last open level is the
    // fifth, still on page 0; with 13 the sixth opens and takes the start to page 1, even though
    // it is empty.
    const Case cases[] = {
        {false, false, 0, 0},
        {true, true, 12, 0},  // level 5 holds 2 of 3
        {true, true, 13, 1},  // level 6 open with 0
        {true, true, 31, 1},
        // A player who has not seen the levels tip starts on the first page.
        {true, false, 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << (c.seenTip ? " seen" : ""));
        profile.SetProgress(c.progress);
        profile.SetTipSeen(1, c.seenTip);
        gCurrentProfile = c.withProfile ? &profile : nullptr;
        HovLevelsScreen screen(&host);
        // The page is chosen from the profile alone; the screen need not be initialised and loads
        // no pictures for it.
        screen.SetStartPage();
        EXPECT_EQ(screen.GetPage(), c.page);
    }
}

TEST_F(LevelsTest, TipsOfTabsPipsAndTrophies) {
    // Levels 1 and 2 full, level 3 one short, level 4 locked.
    profile.SetProgress(6);
    // With completion 2 both trophies have been won, so the rosette and the cup each have a tip.
    // The opponent group supplies the name "Friendly" in their texts.
    profile.SetCompletion(2);
    profile.SetOpponentGroup(0);
    gCurrentProfile = &profile;
    HovLevelsScreen screen(&host);
    ASSERT_TRUE(screen.Init());
    struct Case {
        int x, y;
        const char* text;  // null: no tip
        int heading;
    };
    // The points sit on the edges of the areas. Level 1's tab starts at 312, 106 and measures 164
    // x 110, so 476, 216 is its far corner and still inside. For the pips of level 3, x 226 is the
    // last column that answers and 227 is already outside.
    const Case first[] = {
        {312, 106,
         "Level 1: Swap seeds with your fellow exhibitors: take two cards, put one on the compost "
         "heap, and lay out sets of Tulips and Daffodils.",
         0},
        {476, 216, nullptr, 0},  // the tab's far corner belongs to the tab
        {400, 350, "Level 4 is still locked. Fill the level before it with stars to open it.", 0},
        {136, 446, "Level 3 needs one more star to open level 4.", 1},
        {226, 470, "Level 3 needs one more star to open level 4.", 1},
        {227, 446, nullptr, 1},
        {100, 150, "Friendly Rosette: You won it against the Friendly exhibitors.", 1},
        {250, 182, "Friendly Cup: You won every award against the Friendly exhibitors.", 1},
        {200, 150, nullptr, 1},
        {50, 50, nullptr, 1},
    };
    for (const Case& c : first) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        std::string text;
        // The starting values differ from what a found tip reports, which proves that the call
        // wrote both outputs.
        int heading = -1;
        bool below = false;
        const bool found = screen.GetToolTip(c.x, c.y, text, heading, below);
        // The corner point carries no text in the table but must still be found, so it is named
        // here; its text is not compared.
        const bool expectFound = c.text != nullptr || (c.x == 476 && c.y == 216);
        EXPECT_EQ(found, expectFound);
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        }
        if (found) {
            EXPECT_EQ(heading, c.heading);
            EXPECT_TRUE(below);
        }
    }
    // Level 10 has no next level.
    screen.ButtonClick(1);
    std::string text;
    int heading = -1;
    bool below = false;
    ASSERT_TRUE(screen.GetToolTip(605, 446, text, heading, below));
    EXPECT_EQ(text, "Level 10 needs four more stars to complete the fair.");
}

TEST_F(LevelsTest, TheGlowRunsDownAndBackFastestWhenFaint) {
    struct Case {
        int value, step, next, nextStep;
    };
    // The step grows as the glow fades: 1 from 224 up, 2 from 192, 3 from 128, 5 from 64 and 8
    // below that. The cases stand on both sides of these limits. At the ends the value is held at
    // 0 or 255 and the direction turns, so 5 going down gives 0 and not -3.
    const Case cases[] = {
        {255, -1, 254, -1}, {224, -1, 223, -1}, {223, -1, 221, -1}, {192, -1, 190, -1},
        {191, -1, 188, -1}, {128, -1, 125, -1}, {127, -1, 122, -1}, {64, -1, 59, -1},
        {63, -1, 55, -1},   {5, -1, 0, 1},      {0, 1, 8, 1},       {253, 1, 254, 1},
        {254, 1, 255, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The glow and its direction are globals, so each case sets both before taking a single
        // step.
        LevelTabPulse = c.value;
        LevelTabPulseStep = c.step;
        HovLevelsScreen::StepLevelTabPulse();
        EXPECT_EQ(LevelTabPulse, c.next);
        EXPECT_EQ(LevelTabPulseStep, c.nextStep);
    }
    HovLevelsScreen::ResetLevelTabPulse();
    EXPECT_EQ(LevelTabPulse, 255);
    EXPECT_EQ(LevelTabPulseStep, -1);
}

TEST_F(LevelsTest, UpdatesGlowAndRepaintOnlyWhileActiveAndUnpaused) {
    HovLevelsScreen screen(&host);
    ASSERT_TRUE(screen.Init());
    EXPECT_EQ(LevelTabPulse, 255);
    // Each condition is tried alone: first paused while active, then inactive with the pause
    // lifted. Either is enough to hold the glow at 255.
    PauseCounter = 1;
    screen.Update();
    EXPECT_EQ(LevelTabPulse, 255);
    PauseCounter = 0;
    host.active = false;
    screen.Update();
    EXPECT_EQ(LevelTabPulse, 255);
    host.active = true;
    screen.dirty = false;
    screen.Update();
    // One update makes one step, and at full brightness that step is 1.
    EXPECT_EQ(LevelTabPulse, 254);
}

TEST_F(LevelsTest, ThePageTurnRaisesTipTenAndRepaintsFromTheSnapshot) {
    gCurrentProfile = &profile;
    HovLevelsScreen screen(&host);
    ASSERT_TRUE(screen.Init());
    EXPECT_EQ(screen.GetSnapshot().GetState(), HovPageSnapshot::kValid);
    EXPECT_EQ(screen.GetPageButton()->label, "Levels 6-10");
    EXPECT_EQ(screen.GetCloseButton()->label, "Back");

    TamoTest::RecordingImage image(800, 600);
    Tamo::Graphics g(&image);
    screen.Draw(g);
    // A single call means that the whole page, tabs included, came from the stored picture and
    // nothing was drawn over it.
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_EQ(image.calls[0].image, screen.GetSnapshot().GetPicture());

    // A value well away from 255 makes the reset on the page turn visible.
    LevelTabPulse = 10;
    screen.ButtonClick(1);
    EXPECT_EQ(screen.GetPage(), 1);
    EXPECT_EQ(TipShownFlags[10], 1);
    EXPECT_EQ(LevelTabPulse, 255);
    EXPECT_EQ(screen.GetPageButton()->label, "Levels 1-5");
    // Still one duplicate after the turn, so the second page was rendered into the picture made
    // for the first.
    EXPECT_EQ(host.duplicates, 1);
    // Clearing the flags lets the next click show that going back to the first page does not raise
    // tip 10 again.
    HovTutorial::ResetTipShownFlags();
    screen.ButtonClick(1);
    EXPECT_EQ(screen.GetPage(), 0);
    EXPECT_EQ(TipShownFlags[10], 0);
    screen.ButtonClick(0);
    // Two page turns and the close button each play sound 1.
    EXPECT_EQ(host.sounds, (std::vector<int>{1, 1, 1}));
    // The close button just asks the host to hide the screen, and turning pages leaves no entry in
    // the log.
    EXPECT_EQ(host.log, (std::vector<std::string>{"levels off"}));

    // A missing page picture fails the start.
    host.images.erase("levels\\page2");
    // The start page is the first, yet the missing second picture makes Init fail, so both pages
    // are needed from the start. A new screen is used because the pictures are checked in Init.
    HovLevelsScreen broken(&host);
    EXPECT_FALSE(broken.Init());
    EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(LevelsTest, AnOpenLevelWithoutCardCategoriesShowsButDoesNotReact) {
    // The game's levels again, level 1 without any kind of bed.
    HovLevel::FreeImages();
    // The old levels must go before the changed files are read, since the level list is global.
    HovLevel::FreeLevels();
    const std::string folder = home.Path("game");
    std::filesystem::create_directories(folder + "/levels");
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "/levels/level" + std::to_string(i) + ".txt";
        std::ifstream in(TamoTest::RepositoryDataFolder() + name);
        std::ofstream out(folder + name);
        // Searching backwards from position 0 can match at the start of the line alone, so this
        // tests for a prefix. Other lines, and the other nine files, are copied as they are.
        for (std::string line; std::getline(in, line);)
            out << (i == 1 && line.rfind("CategoryCount=", 0) == 0 ? "CategoryCount=0" : line)
                << "\n";
    }
    // Both streams were closed at the end of each round of the loop, so the files are complete
    // when they are read here.
    TamoTest::LoadLevelFiles(host, folder);
    ASSERT_NE(HovLevel::GetLevel(0), nullptr);
    // Confirms that the replacement took effect; if the key in the level file were renamed, the
    // rest of the test would prove nothing.
    ASSERT_EQ(HovLevel::GetLevel(0)->GetCategoryCount(), 0);
    // The newly read levels have no pictures yet, and the screen needs them to start.
    ASSERT_TRUE(HovLevel::LoadImages(host));

    HovLevelsScreen screen(&host);
    ASSERT_TRUE(screen.Init());
    EXPECT_FALSE(HovLevel::GetLevel(0)->IsLocked());
    EXPECT_TRUE(HovLevel::GetLevel(0)->visible);
    // Without a profile level 1 is open, so the missing tab index comes from its lack of
    // categories and not from a lock.
    EXPECT_EQ(HovLevel::GetLevel(0)->GetTabIndex(), -1);
    // Its tab explains nothing, yet takes the tip's place.
    std::string text = "x";
    int heading = -1;
    bool below = false;
    // The point lies inside level 1's tab. The text starts as "x", so an empty result shows that
    // the call cleared it and did not merely leave it alone.
    EXPECT_TRUE(screen.GetToolTip(400, 150, text, heading, below));
    EXPECT_EQ(text, "");
    EXPECT_EQ(heading, 0);
}

}  // namespace
