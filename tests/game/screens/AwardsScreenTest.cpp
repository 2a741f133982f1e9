// The awards screen: the page the progress opens, the pips and award icons of each
// row, the tool tips of icons, pips and trophies, its class pictures and the page
// snapshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovProfile.h"
#include "game/screens/HovAwardsScreen.h"
#include "game/widgets/HovAwardPictures.h"
#include "tests/game/logic/RepositoryData.h"
#include "tests/game/screens/FakeScreenHost.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

using TamoTest::DrawnCall;
using TamoTest::FakeScreenHost;
using TamoTest::RecordingImage;

// The ten levels of the game's own level files (capacities 2 2 3 3 3 3 3 4 4 4).
class AwardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TamoTest::LoadRepositoryLevels(host))
            << (host.boxes.empty() ? "" : host.boxes.front());
        profile.SetName("Zoe");
        profile.SetOpponentGroup(1);
        gCurrentProfile = &profile;
    }
    void TearDown() override {
        gCurrentProfile = nullptr;
        HovLevel::FreeLevels();
        HovAwardsScreen::FreeClassResources();
        PauseCounter = 0;
    }
    static int Progress(int level) { return HovLevel::GetLevel(level)->GetProgress(); }

    TamoTest::TempHome home;
    FakeScreenHost host{home.Path("data") + "/"};
    HovProfile profile{&host, 0};
};

TEST_F(AwardsTest, ANegativePageOpensWhereTheProgressStands) {
    struct Case {
        int progress;
        int page;
        std::vector<int> levels;  // the progress each level gets
    };
    const Case cases[] = {
        {0, 0, {0, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        // Exactly filling level 3 opens level 4 with nothing in it.
        {7, 0, {2, 2, 3, 0, -1, -1, -1, -1, -1, -1}},
        {12, 0, {2, 2, 3, 3, 2, -1, -1, -1, -1, -1}},
        {13, 1, {2, 2, 3, 3, 3, 0, -1, -1, -1, -1}},
        // Every level full: the last page.
        {31, 1, {2, 2, 3, 3, 3, 3, 3, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        profile.SetProgress(c.progress);
        HovAwardsScreen screen(-1, &host);
        EXPECT_EQ(screen.GetPage(), c.page);
        std::vector<int> levels;
        for (int i = 0; i < HovLevel::kLevelCount; ++i)
            levels.push_back(Progress(i));
        EXPECT_EQ(levels, c.levels);
    }
    // A page given is kept, and spreads nothing.
    profile.SetProgress(0);
    HovAwardsScreen second(1, &host);
    EXPECT_EQ(second.GetPage(), 1);
    EXPECT_EQ(Progress(9), 4);
    // Without a profile the progress is 0.
    gCurrentProfile = nullptr;
    HovAwardsScreen none(-1, &host);
    EXPECT_EQ(none.GetPage(), 0);
    EXPECT_EQ(Progress(1), -1);
}

TEST_F(AwardsTest, RowsDrawEarnedAndOpenPipsAndTheAwardIcons) {
    using P = HovAwardPictures;
    TamoTest::Picture earned(24, 24), open(28, 28);
    TamoTest::Picture icons[4] = {{44, 44}, {44, 44}, {44, 44}, {44, 44}};
    TamoTest::Picture missing[6] = {{48, 48}, {48, 48}, {48, 48}, {48, 48}, {48, 48}, {48, 48}};
    // The table holds memory pictures; the drawing only compares where each went.
    auto as = [](TamoTest::Picture& picture) {
        return reinterpret_cast<Tamo::MemoryImage*>(&picture);
    };
    P::EarnedPip = as(earned);
    P::OpenPip = as(open);
    for (int i = 0; i < 4; ++i)
        P::AwardIcons[i] = as(icons[i]);
    for (int i = 0; i < 6; ++i)
        P::MissingIcons[i] = as(missing[i]);

    // Levels 1 and 2 full, level 3 open and empty, level 4 locked.
    profile.SetProgress(4);
    profile.SetLevelFlags(0, 1 | 8 | 0x20);
    profile.SetWinStreak(1, 2);
    profile.SetWinStreak(2, 7);
    HovAwardsScreen screen(-1, &host);
    RecordingImage image(800, 600);
    Tamo::Graphics g(&image);
    screen.Draw(g);
    for (auto* slot : {&P::EarnedPip, &P::OpenPip})
        *slot = nullptr;
    for (auto& slot : P::AwardIcons)
        slot = nullptr;
    for (auto& slot : P::MissingIcons)
        slot = nullptr;

    auto placed = [&image](const Tamo::Image* picture) {
        std::vector<Tamo::Point> at;
        for (const DrawnCall& call : image.Named("DrawImage"))
            if (call.image == picture)
                at.push_back(Tamo::Point(call.x, call.y));
        return at;
    };
    using Points = std::vector<Tamo::Point>;
    // Rows at y 134, 204, 274, 344, 414; pips centred on 412, earned at y + 6.
    EXPECT_EQ(placed(&earned), (Points{{382, 140}, {412, 140}, {382, 210}, {412, 210}}));
    // Open level 3, locked levels 4 and 5: three open pips each.
    EXPECT_EQ(placed(&open), (Points{{365, 278},
                                     {395, 278},
                                     {425, 278},
                                     {365, 348},
                                     {395, 348},
                                     {425, 348},
                                     {365, 418},
                                     {395, 418},
                                     {425, 418}}));
    EXPECT_EQ(placed(&icons[0]), (Points{{478, 134}}));
    EXPECT_EQ(placed(&icons[2]), (Points{{582, 134}}));
    EXPECT_EQ(placed(&icons[1]), Points{});
    // Missing icons 2 pixels up and left; the three-wins icon by the streak (capped at 2).
    EXPECT_EQ(placed(&missing[1]).size(), 5u);
    EXPECT_EQ(placed(&missing[3]), (Points{{632, 132}, {632, 342}, {632, 412}}));
    EXPECT_EQ(placed(&missing[5]), (Points{{632, 202}, {632, 272}}));
    EXPECT_EQ(placed(&missing[4]), Points{});
    // The five row frames.
    const auto frames = image.Named("DrawRect");
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[4].rect, Tamo::Rect(102, 404, 592, 70));
}

TEST_F(AwardsTest, ToolTipsExplainPipsAwardsAndTrophies) {
    // Levels 1 and 2 full, level 3 one star short, level 4 locked.
    profile.SetProgress(6);
    profile.SetLevelFlags(0, 1 | 8 | 0x20);
    profile.SetLevelFlags(1, 1 | 0x40);
    profile.SetWinStreak(2, 2);
    profile.SetCompletion(2);
    struct Case {
        int page, x, y;
        const char* text;  // null: no tip
    };
    // The score award names the level file's target, which a retuning moves.
    const std::string scoreAward = "Level 1 award: score " +
                                   std::to_string(HovLevel::GetLevel(0)->GetScoreTarget()) +
                                   " or more in one game.";
    const Case cases[] = {
        {0, 408, 150, "Level 1 needs no more stars to open level 2."},
        {0, 408, 300, "Level 3 needs one more star to open level 4."},
        {0, 408, 370, "Level 4 needs three more stars to open level 5."},
        {1, 400, 460, "Level 10 needs four more stars to complete the fair."},
        {0, 500, 150, "Level 1 award won: all two kinds of bed planted in one game."},
        {0, 550, 191, scoreAward.c_str()},
        {0, 600, 127, "Level 1 award won: prize plants in at least one of the beds in one game."},
        {0, 650, 200, "Level 2 award won: three wins in a row."},
        {0, 660, 280, "Level 3 award: two wins in a row so far, one more to go."},
        {0, 660, 350, "Level 4 award: win three games in a row."},
        {0, 110, 100, "Keen Rosette: You won it against the Keen exhibitors."},
        {0, 150, 100, "Keen Cup: You won every award against the Keen exhibitors."},
        // Between the icons, left of the rows, beside the trophies.
        {0, 530, 150, nullptr},
        {0, 300, 126, nullptr},
        {0, 160, 100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.x << "," << c.y);
        HovAwardsScreen screen(c.page, &host);
        screen.SpreadProgress();
        std::string text;
        int heading = -1;
        bool below = false;
        const bool found = screen.GetToolTip(c.x, c.y, text, heading, below);
        EXPECT_EQ(found, c.text != nullptr);
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
            EXPECT_EQ(heading, 1);
            EXPECT_TRUE(below);
        }
    }
    gCurrentProfile = nullptr;
    HovAwardsScreen screen(0, &host);
    std::string text;
    int heading = -1;
    bool below = true;
    EXPECT_FALSE(screen.GetToolTip(500, 150, text, heading, below));
}

TEST_F(AwardsTest, TheClassPicturesLoadTwentyStepsAndFeedTheTrophyLookups) {
    const char* kNames[] = {"pip",          "pipopen",      "icon1",        "icon2",
                            "icon3",        "icon4",        "iconopen1",    "iconopen2",
                            "iconopen3",    "iconopen4",    "iconopen5",    "iconopen6",
                            "trophy1",      "trophy2",      "trophy3",      "trophy4",
                            "smalltrophy1", "smalltrophy2", "smalltrophy3", "smalltrophy4"};
    std::vector<std::string> paths;
    for (const char* name : kNames) {
        paths.push_back(std::string("awards\\") + name);
        if (paths.back() != "awards\\icon3")
            host.images[paths.back()] = {24, 24};
    }
    host.loadedImages.clear();
    const int stepsBefore = host.steps;
    EXPECT_FALSE(HovAwardsScreen::LoadClassResources(host));
    EXPECT_EQ(host.loadedImages, paths);
    EXPECT_EQ(host.steps - stepsBefore, HovAwardPictures::kPictureCount);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("awards\\icon3"), std::string::npos);
    EXPECT_EQ(HovAwardPictures::AwardIcons[2], nullptr);
    ASSERT_NE(HovAwardPictures::SmallTrophies[3], nullptr);
    // Palette form for the open pip and the missing icons only.
    EXPECT_TRUE(HovAwardPictures::OpenPip->HasPalette());
    EXPECT_TRUE(HovAwardPictures::MissingIcons[5]->HasPalette());
    EXPECT_FALSE(HovAwardPictures::EarnedPip->HasPalette());
    EXPECT_FALSE(HovAwardPictures::Trophies[0]->HasPalette());
    EXPECT_EQ(HovLookups::Trophy(3), HovAwardPictures::Trophies[3]);

    HovAwardsScreen::FreeClassResources();
    EXPECT_EQ(HovAwardPictures::OpenPip, nullptr);
    EXPECT_EQ(HovLookups::Trophy(3), nullptr);
}

TEST_F(AwardsTest, ThePageIsRenderedOnceAndRepaintsCopyTheSnapshot) {
    host.images["awards\\page1"] = {800, 600};
    host.images["awards\\page2"] = {800, 600};
    host.images["menus\\backdrop"] = {640, 600};
    HovAwardsScreen screen(0, &host);
    ASSERT_TRUE(screen.Init());
    EXPECT_EQ(screen.GetBounds(), Tamo::Rect(80, 0, 640, 600));
    EXPECT_EQ(screen.GetSnapshot().GetState(), HovPageSnapshot::kValid);
    EXPECT_EQ(host.duplicates, 1);
    // The buttons keep their places in the drawing area when the screen adopts them.
    EXPECT_EQ(screen.GetCloseButton()->GetScreenPosition(), Tamo::Point(405, 490));
    EXPECT_EQ(screen.GetPageButton()->GetScreenPosition(), Tamo::Point(395 - 188, 490));
    EXPECT_EQ(screen.GetPageButton()->label, "Levels 6-10");

    RecordingImage image(800, 600);
    Tamo::Graphics g(&image);
    screen.Draw(g);
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_EQ(image.calls[0].image, screen.GetSnapshot().GetPicture());

    // The page button turns the page and renders again into the same picture.
    screen.ButtonClick(1);
    EXPECT_EQ(screen.GetPage(), 1);
    EXPECT_EQ(screen.GetPageButton()->label, "Levels 1-5");
    EXPECT_EQ(host.duplicates, 1);
    EXPECT_EQ(host.sounds, (std::vector<int>{1}));
    screen.ButtonClick(0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"awards off 0"}));

    // A missing page picture fails the start.
    host.images.erase("awards\\page2");
    HovAwardsScreen broken(0, &host);
    EXPECT_FALSE(broken.Init());
}

TEST_F(AwardsTest, TipsWaitWhileInactiveOrPaused) {
    Tamo::WidgetManager manager(nullptr);
    HovAwardsScreen screen(0, &host);
    screen.SetBounds(0, 0, 800, 600);
    screen.SetToolTipBounds(800, 0);
    manager.AddChild(&screen);
    // Over level 1's first award: the start counts as long rested.
    manager.mouseX = 500;
    manager.mouseY = 150;
    PauseCounter = 1;
    manager.UpdateWidgets();
    EXPECT_FALSE(screen.IsToolTipActive());
    PauseCounter = 0;
    host.active = false;
    manager.UpdateWidgets();
    EXPECT_FALSE(screen.IsToolTipActive());
    host.active = true;
    manager.UpdateWidgets();
    EXPECT_TRUE(screen.HasToolTip());
    manager.RemoveChild(&screen);
}

}  // namespace
