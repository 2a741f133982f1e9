// The menu, quit and credits pop-ups: their layout, what each button does, the veil
// over the card table, and what a missing picture or font does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovCreditsScreen.h"
#include "game/screens/HovMenuScreen.h"
#include "game/screens/HovQuitScreen.h"
#include "game/screens/HovTutorial.h"
#include "tests/game/screens/FakeScreenHost.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

using TamoTest::DrawnCall;
using TamoTest::FakeScreenHost;
using TamoTest::RecordingImage;

// Builds the key under which the fake host holds a picture: both numbers go through the text table
// and then the path format, so an entry is found only if the screen forms the very same string.
std::string Path(int folder, int file) {
    return FormatText(HovTexts::kPathFormat, GetString(folder), GetString(file));
}

class PopupTest : public ::testing::Test {
protected:
    // Registers the pictures the pop-ups load. Their sizes feed the expected positions below, and
    // a test that needs a missing or differently sized picture changes the entry before it calls
    // Init.
    void SetUp() override {
        host.images[Path(235, 236)] = {308, 330};
        host.images[Path(237, 238)] = {310, 280};
        host.images[FormatText(HovTexts::kCreditsPageFormat, GetString(HovTexts::kCreditsFolder),
                               1)] = {800, 600};
        host.images[FormatText(HovTexts::kCreditsPageFormat, GetString(HovTexts::kCreditsFolder),
                               2)] = {800, 600};
    }
    // The current profile is a global and one test points it at a local object, so it is cleared
    // here even when a failed assertion ends that test early.
    void TearDown() override { gCurrentProfile = nullptr; }

    // The pop-up's draw calls into a fresh recording.
    std::vector<DrawnCall> DrawOf(Tamo::Widget& screen) {
        // The recording is new for each call but the screen is not: a veil laid by one draw still
        // counts as laid in the next.
        RecordingImage image(800, 600);
        Tamo::Graphics g(&image);
        screen.Draw(g);
        return image.calls;
    }
    static int Count(const std::vector<DrawnCall>& calls, const std::string& op) {
        int n = 0;
        for (const DrawnCall& call : calls)
            n += call.op == op;
        return n;
    }

    // Must stand before host, whose initializer asks it for the data folder; members are built in
    // declaration order.
    TamoTest::TempHome home;
    FakeScreenHost host{home.Path("data") + "/"};
};

TEST_F(PopupTest, MenuAndQuitCentreTheirPictureAndStackTheirButtons) {
    struct Case {
        const char* name;
        int pictureWidth;
        int firstTop;
        std::vector<int> labels;
    };
    // The picture's top is 75 in both pop-ups although their heights differ, so the first button
    // lies 100 below it in the menu and 99 below it in the quit pop-up.
    const Case cases[] = {{"menu", 308, 175, {365, 366, 367, 368}},
                          {"quit", 310, 174, {369, 370, 371}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<HovPausePopup> popup;
        if (std::string(c.name) == "menu")
            popup = std::make_unique<HovMenuScreen>(&host);
        else
            popup = std::make_unique<HovQuitScreen>(&host);
        // A wide drawing area: the picture and its buttons follow its centre.
        host.drawingArea = Tamo::Point(960, 600);
        ASSERT_TRUE(popup->Init());
        EXPECT_EQ(popup->depthOrder, 4);
        EXPECT_EQ(popup->GetBounds(), Tamo::Rect(0, 0, 960, 600));
        // For the menu (960 - 308) / 2 is 326, which puts its buttons at x 416 with tops 175, 225,
        // 275 and 325; for quit it is 325, with buttons at 415 and tops 174, 224 and 274.
        const int px = (960 - c.pictureWidth) / 2;
        EXPECT_EQ(popup->PictureLeft(), px);
        ASSERT_EQ(popup->children.size(), c.labels.size());
        for (size_t id = 0; id < c.labels.size(); ++id) {
            Tamo::ButtonWidget* button = popup->GetButton(static_cast<int>(id));
            EXPECT_EQ(button->id, static_cast<int>(id));
            EXPECT_EQ(button->label, GetString(c.labels[id]));
            EXPECT_FALSE(button->label.empty());
            EXPECT_EQ(button->GetBounds(),
                      Tamo::Rect(px + 90, c.firstTop + 50 * static_cast<int>(id), 188, 44));
            EXPECT_EQ(button->normalImage, host.GetTablePicture(HovTexts::kBigButtonPicture));
            EXPECT_EQ(button->disabledImage, host.GetTablePicture(HovTexts::kBigButtonPicture + 3));
            EXPECT_TRUE(button->wantsHandCursor);
            EXPECT_EQ(button->GetColorEntry(1), Tamo::Color(235, 240, 31));
            EXPECT_NE(button->GetFont(), nullptr);
        }
        auto draws = DrawOf(*popup);
        ASSERT_EQ(Count(draws, "DrawImage"), 1);
        // The picture being the last call also fixes the order: anything else the pop-up itself
        // draws lies under it.
        EXPECT_EQ(draws.back().x, px);
        EXPECT_EQ(draws.back().y, 75);
        // The buttons go to the host's deletion when the pop-up closes.
        int deletionsBefore = host.deletions;
        popup->Shutdown();
        EXPECT_TRUE(popup->children.empty());
        // The host serves both cases and its count keeps growing, so the difference is compared: 4
        // for the menu, 3 for quit.
        EXPECT_EQ(host.deletions - deletionsBefore, static_cast<int>(c.labels.size()));
    }
}

TEST_F(PopupTest, EveryMenuChoiceClosesTheMenuAfterItsAction) {
    struct Case {
        int id;
        std::vector<std::string> log;
    };
    // Choice 1 is help, whose tip has a test of its own; here it shows just the closing. Choices 2
    // and 3 must open the next screen before the menu goes.
    const Case cases[] = {{0, {"menu off"}},
                          {1, {"menu off"}},
                          {2, {"options on", "menu off"}},
                          {3, {"quit on", "menu off"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.log.clear();
        host.sounds.clear();
        host.ShowMenuScreen(true);
        // Cleared a second time so that opening the menu stays out of the compared log.
        host.log.clear();
        HovMenuScreen menu(&host);
        ASSERT_TRUE(menu.Init());
        menu.ButtonClick(c.id);
        EXPECT_EQ(host.log, c.log);
        EXPECT_EQ(host.sounds, std::vector<int>{1});
        // Choice 2 leaves the options open; closing them keeps that from carrying into the next
        // case.
        host.ShowOptionsScreen(false);
    }
}

TEST_F(PopupTest, OptionsFromTheMenuKeepTheGamePausedThroughout) {
    host.ShowMenuScreen(true);
    HovMenuScreen menu(&host);
    ASSERT_TRUE(menu.Init());
    menu.ButtonClick(2);
    // The options raised the pause before the menu lowered it.
    EXPECT_EQ(host.log, (std::vector<std::string>{"menu on", "options on", "menu off"}));
    EXPECT_EQ(host.pauses, 1);
}

TEST_F(PopupTest, HelpRaisesItsTipEachTimeAndSavesTheProfileOnlyWhenItBecomesSeen) {
    HovTutorial tutorial(&host, 1);
    host.gameTutorial = &tutorial;
    HovProfile player(&host, 4);
    player.SetName("Fern");
    gCurrentProfile = &player;
    HovMenuScreen menu(&host);
    ASSERT_TRUE(menu.Init());

    // The shown flags are global, so a tip raised by an earlier test could otherwise pass for this
    // one.
    HovTutorial::ResetTipShownFlags();
    menu.ButtonClick(1);
    EXPECT_EQ(TipShownFlags[50], 1);
    EXPECT_TRUE(player.IsTipSeen(5));
    EXPECT_EQ(host.writes, std::vector<std::string>{ProfileFileName(host, 4)});
    // Clears the flag but not the profile, which tells the two records apart: the second click
    // must set the flag again, yet it finds the tip already seen and writes no file.
    HovTutorial::ResetTipShownFlags();
    menu.ButtonClick(1);
    EXPECT_EQ(TipShownFlags[50], 1);
    EXPECT_EQ(host.writes.size(), 1u);

    // Without a profile help only raises the tip.
    gCurrentProfile = nullptr;
    menu.ButtonClick(1);
    EXPECT_EQ(host.writes.size(), 1u);
}

TEST_F(PopupTest, TheQuitButtonsGoBackEndTheGameOrShutDown) {
    struct Case {
        int id;
        std::vector<std::string> log;
    };
    // Only going back and ending the game close the pop-up; shutting down leaves it alone. Id 7
    // belongs to no button and shows that an id other than 0 and 1 shuts the game down.
    const Case cases[] = {{0, {"quit off"}},
                          {1, {"end game", "title on", "levels on", "quit off"}},
                          {2, {"shut down"}},
                          {7, {"shut down"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.log.clear();
        host.sounds.clear();
        HovQuitScreen quit(&host);
        ASSERT_TRUE(quit.Init());
        quit.ButtonClick(c.id);
        EXPECT_EQ(host.log, c.log);
        EXPECT_EQ(host.sounds, std::vector<int>{1});
    }
}

TEST_F(PopupTest, TheVeilIsLaidOnceOverAStillTableAndAgainAfterTheTableRepaints) {
    Tamo::WidgetManager manager(nullptr);
    // A table with nothing laid out: only whether it repaints matters here.
    HovBoard board(&host);
    manager.AddChild(&board);
    host.board = &board;
    HovMenuScreen menu(&host);
    manager.AddChild(&menu);
    ASSERT_TRUE(menu.Init());

    // The table has not repainted since the menu came: it darkens again next time.
    board.dirty = true;
    EXPECT_EQ(Count(DrawOf(menu), "DimRect"), 1);
    EXPECT_FALSE(menu.IsDimmed());
    // Clearing the flag by hand stands for the table having been repainted. Only a veil laid over
    // a clean table is remembered as laid.
    board.dirty = false;
    auto first = DrawOf(menu);
    ASSERT_EQ(Count(first, "DimRect"), 1);
    EXPECT_EQ(first.front().rect, Tamo::Rect(0, 0, 800, 600));
    // Repaints over the still table: the picture only, never a second darkening.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Count(DrawOf(menu), "DimRect"), 0) << i;

    // Invalidating the menu repaints the table under it and lifts the veil, without
    // the two invalidating each other for ever.
    board.dirty = false;
    menu.Invalidate();
    EXPECT_TRUE(board.dirty);
    EXPECT_FALSE(menu.IsDimmed());
    board.dirty = false;
    EXPECT_EQ(Count(DrawOf(menu), "DimRect"), 1);

    // Without a table the veil stays as it is.
    host.board = nullptr;
    // With nothing beneath to repaint, the old darkening would still be on the screen, and lifting
    // the veil would darken it twice.
    menu.Invalidate();
    EXPECT_TRUE(menu.IsDimmed());
    // The widgets are locals destroyed before the manager, so they are detached while they still
    // exist.
    manager.RemoveChild(&menu);
    manager.RemoveChild(&board);
}

TEST_F(PopupTest, AMissingPictureOrFontFailsInitAfterTheErrorBox) {
    host.images.erase(Path(237, 238));
    HovQuitScreen quit(&host);
    EXPECT_FALSE(quit.Init());
    EXPECT_EQ(host.boxes,
              std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, Path(237, 238))});
    // The picture is needed before any button is made, so a failed Init leaves no children behind.
    EXPECT_TRUE(quit.children.empty());

    host.boxes.clear();
    host.missingFonts.insert(29);
    HovMenuScreen menu(&host);
    EXPECT_FALSE(menu.Init());
    EXPECT_TRUE(host.boxes.empty());

    host.missingFonts.clear();
    // Only the second page is gone, so the failure shows that Init loads both pages instead of
    // waiting for the page to be turned.
    host.images.erase(
        FormatText(HovTexts::kCreditsPageFormat, GetString(HovTexts::kCreditsFolder), 2));
    HovCreditsScreen credits(&host);
    EXPECT_FALSE(credits.Init());
    EXPECT_EQ(host.boxes,
              std::vector<std::string>{FormatText(
                  HovTexts::kFileLoadFailed, FormatText(HovTexts::kCreditsPageFormat,
                                                        GetString(HovTexts::kCreditsFolder), 2))});
}

TEST_F(PopupTest, CreditsStandCentredAtTheTopAndTurnTheirTwoPages) {
    host.images[FormatText(HovTexts::kCreditsPageFormat, GetString(HovTexts::kCreditsFolder), 1)] =
        {640, 560};
    HovCreditsScreen credits(&host);
    ASSERT_TRUE(credits.Init());
    EXPECT_EQ(credits.depthOrder, 0);
    // The left edge is (800 - 640) / 2 = 80. The two buttons keep 5 pixels on each side of the
    // middle at 400: one ends at 395, the other starts at 405.
    EXPECT_EQ(credits.GetBounds(), Tamo::Rect(80, 0, 640, 560));
    EXPECT_EQ(credits.GetCloseButton()->GetBounds(), Tamo::Rect(405, 451, 188, 44));
    EXPECT_EQ(credits.GetCloseButton()->label, GetString(HovTexts::kCreditsBack));
    EXPECT_EQ(credits.GetPageButton()->GetBounds(), Tamo::Rect(395 - 188, 451, 188, 44));

    const std::string labels[] = {GetString(HovTexts::kLicencesPage),
                                  GetString(HovTexts::kThanksPage)};
    // Gives the image of the first draw call, so pages are told apart by pointer and not by
    // content.
    auto drawnPicture = [&] {
        auto draws = DrawOf(credits);
        return draws.empty() ? nullptr : draws.front().image;
    };
    const Tamo::Image* firstPage = drawnPicture();
    // The pages run 0, 1, 0, which proves that the second turn comes back to the first picture and
    // does not run past the last page.
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(credits.GetPage(), turn % 2);
        EXPECT_EQ(credits.GetPageButton()->label, labels[turn % 2]);
        EXPECT_EQ(drawnPicture() == firstPage, turn % 2 == 0);
        credits.ButtonClick(1);
    }
    EXPECT_TRUE(host.log.empty());
    credits.ButtonClick(0);
    EXPECT_EQ(host.log, std::vector<std::string>{"credits off"});
    // Three page turns and the closing click make one sound each.
    EXPECT_EQ(host.sounds, (std::vector<int>{1, 1, 1, 1}));
}

}  // namespace
