// The paged screens as a player sees them: the generated pictures, the game's fonts,
// texts and level files, drawn through a widget manager into an 800 x 600 picture.
// With TAMO_REVIEW_DIR set, each frame is also written there as a PNG to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/HovGameApp.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextNumbers.h"
#include "game/screens/HovAwardsScreen.h"
#include "game/screens/HovLevelsScreen.h"
#include "game/screens/HovTutorial.h"
#include "platform/window/headless/PngWriter.h"
#include "tests/game/app/AssetGameApp.h"
#include "tests/game/logic/RepositoryData.h"
#include "tests/support/TempHome.h"

namespace {

class ScreenReview : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TamoTest::LoadRepositoryLevels(host));
        ASSERT_TRUE(HovLevel::LoadImages(host));
        ASSERT_TRUE(HovAwardsScreen::LoadClassResources(host));
        ASSERT_TRUE(HovTutorial::LoadResources(host));
        frame.SetSize(800, 600);
        manager.SetDrawImage(&frame);
        manager.SetMouseMapping(Tamo::Rect(0, 0, 800, 600), Tamo::Rect(0, 0, 800, 600));
    }
    void TearDown() override {
        gCurrentProfile = nullptr;
        HovLevel::FreeImages();
        HovLevel::FreeLevels();
        HovAwardsScreen::FreeClassResources();
        HovTutorial::FreeResources();
    }
    // Draws the tree and keeps the frame under `name` when asked to.
    void Shoot(const std::string& name) {
        manager.InvalidateTree();
        manager.DrawDirtyWidgets();
        if (const char* folder = std::getenv("TAMO_REVIEW_DIR"))
            Platform::Window::Headless::WritePng(std::string(folder) + "/" + name + ".png", 800,
                                                 600, frame.PixelData());
    }
    uint32_t Pixel(int x, int y) { return frame.PixelData()[y * 800 + x] & 0xFFFFFF; }

    TamoTest::TempHome home;
    TamoTest::AssetGameApp host{TAMO_ASSET_DIR};
    Tamo::MemoryImage frame;
    Tamo::WidgetManager manager{nullptr};
};

TEST_F(ScreenReview, AwardsPagesWithTheirTips) {
    HovProfile profile(&host, 0);
    profile.SetName("Zoe");
    profile.SetOpponentGroup(1);
    profile.SetCompletion(1);
    profile.SetProgress(9);
    profile.SetLevelFlags(0, 1 | 2 | 4 | 8 | 0x20 | 0x40);
    profile.SetBestScore(0, 34);
    profile.SetBestMargin(0, 12);
    profile.SetLevelFlags(1, 1 | 0x10);
    profile.SetBestScore(1, 22);
    profile.SetWinStreak(2, 1);
    profile.SetLevelFlags(2, 1);
    gCurrentProfile = &profile;

    auto* screen = new HovAwardsScreen(-1, &host);
    manager.AddChild(screen);
    ASSERT_TRUE(screen->Init());
    EXPECT_EQ(screen->GetPage(), 0);
    Shoot("awards-page1");
    // The row frames are drawn in white.
    EXPECT_GE(Pixel(102, 124) & 0xFF, 0xF0u);

    // Resting over level 1's first award shows its tip above the rows.
    manager.HandleMouseMove(500, 150);
    for (int i = 0; i < 21; ++i)
        manager.UpdateWidgets();
    ASSERT_TRUE(screen->HasToolTip());
    Shoot("awards-tip");

    // Over to the page button, which takes the tip down, and a click.
    manager.HandleMouseMove(330, 505);
    manager.UpdateWidgets();
    EXPECT_FALSE(screen->HasToolTip());
    screen->ButtonClick(1);
    EXPECT_EQ(screen->GetPage(), 1);
    Shoot("awards-page2");

    screen->Shutdown();
    manager.RemoveChild(screen);
    delete screen;
}

// The paged screens repaint their buttons from copies over the snapshot: every frame
// equals the snapshot with the buttons drawn over it, at rest, while the mouse-over
// look fades in and out, and on the other page. Within two steps of a channel: the
// drawing kernels round a blend differently in places, by how often a picture was
// drawn (the live drawing itself moves so between its first and later frames).
TEST_F(ScreenReview, ButtonsRepaintedFromTheirCopiesLookAsDrawnThemselves) {
    HovProfile profile(&host, 0);
    profile.SetName("Zoe");
    profile.SetProgress(3);
    profile.SetTipSeen(1, true);
    gCurrentProfile = &profile;
    auto* screen = new HovAwardsScreen(0, &host);
    manager.AddChild(screen);
    ASSERT_TRUE(screen->Init());
    Tamo::MemoryImage reference;
    reference.SetSize(800, 600);
    auto drawnThemselves = [&] {
        Tamo::Graphics g(&reference);
        g.Translate(screen->x, screen->y);
        g.DrawImage(screen->GetSnapshot().GetPicture(), 0, 0);
        for (Tamo::ButtonWidget* button : {screen->GetCloseButton(), screen->GetPageButton()}) {
            Tamo::Graphics b(g);
            b.Translate(button->x, button->y);
            b.ClipRect(0, 0, button->width, button->height);
            button->Draw(b);
        }
    };
    auto differing = [&] {
        const uint32_t* shown = frame.PixelData();
        const uint32_t* wanted = reference.PixelData();
        int count = 0;
        for (int i = 0; i < 800 * 600; ++i)
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((shown[i] >> shift) & 0xFF) -
                             static_cast<int>((wanted[i] >> shift) & 0xFF)) > 2) {
                    ++count;
                    break;
                }
        return count;
    };
    auto repaint = [&] {
        manager.UpdateWidgets();
        screen->Invalidate();
        manager.DrawDirtyWidgets();
        drawnThemselves();
    };
    Tamo::ButtonWidget* pageButton = screen->GetPageButton();
    const Tamo::Point onPage = pageButton->GetScreenPosition();
    const struct Step {
        const char* what;
        Tamo::Point mouse;
        int updates;
    } steps[] = {
        {"at rest", {10, 10}, 3},
        {"the mouse over the page button", {onPage.x + 20, onPage.y + 10}, 30},
        {"the mouse gone again", {10, 10}, 30},
    };
    for (const Step& step : steps) {
        manager.HandleMouseMove(step.mouse.x, step.mouse.y);
        for (int i = 0; i < step.updates; ++i) {
            repaint();
            ASSERT_EQ(differing(), 0) << step.what << ", update " << i;
        }
    }
    screen->ButtonClick(1);
    repaint();
    EXPECT_EQ(pageButton->label, "Levels 1-5");
    EXPECT_EQ(differing(), 0) << "the other page";

    screen->Shutdown();
    manager.RemoveChild(screen);
    delete screen;
}

// An open tab draws its picture pre-tinted: over the levels page, within two steps of
// a channel of the picture drawn with the tint, on every pixel of every tab.
TEST_F(ScreenReview, TheTintedTabPicturesDrawAsTheTintedDraw) {
    std::unique_ptr<Tamo::MemoryImage> page(host.LoadGameImage("levels\\page1", true, true));
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < HovLevel::kLevelCount; ++i) {
        Tamo::Image* tab = HovLevel::GetTabImage(i);
        Tamo::Image* tinted = HovLevel::GetTintedTabImage(i);
        ASSERT_NE(tinted, nullptr) << i;
        Tamo::MemoryImage live, copied;
        for (Tamo::MemoryImage* image : {&live, &copied}) {
            image->SetSize(tab->Width(), tab->Height());
            Tamo::Graphics g(image);
            g.DrawImage(page.get(), -312, -106);
        }
        Tamo::Graphics g(&live);
        g.SetTintImages(true);
        g.SetColor(Tamo::Color(245, 245, 245));
        g.DrawImage(tab, 0, 0);
        Tamo::Graphics(&copied).DrawImage(tinted, 0, 0);
        const uint32_t* a = live.PixelData();
        const uint32_t* b = copied.PixelData();
        int misses = 0;
        for (int p = 0; p < tab->Width() * tab->Height(); ++p)
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((a[p] >> shift) & 0xFF) -
                             static_cast<int>((b[p] >> shift) & 0xFF)) > 2) {
                    ++misses;
                    break;
                }
        EXPECT_EQ(misses, 0) << "tab " << i + 1;
    }
}

TEST_F(ScreenReview, LevelsPagesWithGlowingTabsAndATip) {
    HovProfile profile(&host, 0);
    profile.SetName("Zoe");
    profile.SetOpponentGroup(0);
    profile.SetCompletion(2);
    profile.SetProgress(12);
    profile.SetTipSeen(1, true);
    gCurrentProfile = &profile;

    // The seats' pictures the card-table loader will provide, for the whole block.
    std::unique_ptr<Tamo::MemoryImage> portrait(host.LoadGameImage("seats\\portrait1", true, true));
    std::unique_ptr<Tamo::MemoryImage> plate(host.LoadGameImage("seats\\nameplate", true, true));
    ASSERT_NE(portrait, nullptr);
    ASSERT_NE(plate, nullptr);
    HovLookups::portraits[0] = portrait.get();
    HovLookups::namePlate = plate.get();
    HovLookups::seatNameFont = host.GetFont(HovTexts::kNameFont);
    auto* screen = new HovLevelsScreen(&host);
    manager.AddChild(screen);
    ASSERT_TRUE(screen->Init());
    EXPECT_EQ(screen->GetPage(), 0);
    for (int i = 0; i < 40; ++i)
        manager.UpdateWidgets();
    Shoot("levels-page1");

    // Resting over level 5's pips.
    manager.HandleMouseMove(606, 452);
    for (int i = 0; i < 21; ++i)
        manager.UpdateWidgets();
    ASSERT_TRUE(screen->HasToolTip());
    Shoot("levels-tip");

    manager.HandleMouseMove(330, 505);
    manager.UpdateWidgets();
    screen->ButtonClick(1);
    Shoot("levels-page2");

    screen->Shutdown();
    manager.RemoveChild(screen);
    delete screen;
    HovLookups::portraits[0] = nullptr;
    HovLookups::namePlate = nullptr;
    HovLookups::seatNameFont = nullptr;
}

// The table's pictures as the board loads them: the sparkle picture carries its own
// alpha and has no companion, so the copy loaded without looking for one (drawn
// additively) and the one loaded with it (drawn tinted) are the same pixels.
TEST_F(ScreenReview, TheBoardLoadsTheTableAndTwoEqualSparkleCopies) {
    ASSERT_TRUE(HovBoard::LoadResources(&host)) << (host.boxes.empty() ? "" : host.boxes[0]);
    ASSERT_NE(HovBoard::TablePicture, nullptr);
    EXPECT_EQ(HovBoard::TablePicture->width, 800);
    EXPECT_EQ(HovBoard::TablePicture->height, 600);
    auto* first = static_cast<Tamo::MemoryImage*>(HovBoard::SparklePictures[0]);
    auto* second = static_cast<Tamo::MemoryImage*>(HovBoard::SparklePictures[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->width, second->width);
    ASSERT_EQ(first->height, second->height);
    EXPECT_EQ(first->width % 19, 0);
    EXPECT_EQ(first->height % 10, 0);
    const uint32_t* a = first->PixelData();
    const uint32_t* b = second->PixelData();
    int differing = 0;
    bool translucent = false;
    for (int i = 0; i < first->width * first->height; ++i) {
        differing += a[i] != b[i];
        translucent = translucent || (a[i] >> 24) < 255;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(translucent);
    HovBoard::FreeResources();
}

}  // namespace
