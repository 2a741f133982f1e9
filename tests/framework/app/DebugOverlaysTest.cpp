// The developer's boxes in the corner of the frame as they reach the window: where
// they sit, what they say and when they say something new, and that their images
// are gone before the display they live on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/DebugOverlays.h"
#include "framework/app/TamoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/fonts/SysFont.h"
#include "framework/util/Globals.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/app/FrameTimingSeam.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;
using Platform::Clock::Sleep;
using Platform::Clock::TickCount;

constexpr uint32_t kRgb = 0xFFFFFF;

// Notes how many images are still registered with it when it goes.
class WatchedDisplay : public DDInterface {
public:
    explicit WatchedDisplay(int& imagesLeft) : imagesLeft_(imagesLeft) {}
    ~WatchedDisplay() override { imagesLeft_ = LiveImageCount(); }

private:
    int& imagesLeft_;
};

class OverlayApp : public TamoAppBase {
public:
    OverlayApp() {
        productName = "OverlayTest";
        registryKeyName = "Tamo Tests\\Overlay";
    }
    bool ChangeToWorkingFolder(const std::string&) override { return true; }
};

// A box's pixels, row by row, without the unused top byte.
using BoxPixels = std::vector<uint32_t>;

class DebugOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        Platform::Clock::SetMainThread();
        ASSERT_TRUE(Initialize(Backend::Headless));
        app = std::make_unique<OverlayApp>();
        app->display = std::make_unique<WatchedDisplay>(imagesLeftAtDisplayEnd);
        app->display->host = app.get();
        app->Initialize();
        ASSERT_TRUE(app->initialized);
        ASSERT_NE(app->display->ScreenImage(), nullptr);
        imagesBeforeOverlays = app->display->LiveImageCount();
        // White behind the boxes, so that their black edges show.
        Graphics g(app->display->ScreenImage());
        g.SetColor(ColorWhite);
        g.FillRect(0, 0, app->width, app->height);
        SysFont font("Tahoma", 8);
        boxHeight = font.Height() + 4;
        ASSERT_GT(boxHeight, 8);
        app->debugOverlayShown = true;
    }
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
    }

    Headless::Frame Present() {
        TimingOf(*app).forcePresent = true;
        TimingOf(*app).updateRanSinceDraw = true;
        TimingOf(*app).nextPresentAllowedTime = TickCount();
        EXPECT_TRUE(app->RedrawIfDue());
        return Headless::LastFrame();
    }

    Rect SharedBox() const { return Rect(800 - 50 - 10, 600 - boxHeight - 10, 50, boxHeight); }
    Rect DemoTimeBox() const {
        return Rect(800 - 50 - 10, 600 - 2 * boxHeight - 15, 50, boxHeight);
    }

    // The box lies exactly there, the white screen all round it, and is black but
    // for its text: grey levels up to white (the glyphs' edges are smoothed), clear
    // of the two columns left of x 2, the last column and the rows below the font.
    static BoxPixels ReadBox(const Headless::Frame& frame, const Rect& box) {
        auto at = [&](int x, int y) {
            return frame.pixels[static_cast<size_t>(y) * frame.width + x] & kRgb;
        };
        const uint32_t ground = at(400, 300);
        EXPECT_GE(ground & 0xFF, 0xF0u) << "the screen is not white";
        for (int x = box.x - 1; x <= box.x + box.width; ++x) {
            EXPECT_EQ(at(x, box.y - 1), ground) << "above, x " << x;
            EXPECT_EQ(at(x, box.y + box.height), ground) << "below, x " << x;
        }
        for (int y = box.y; y < box.y + box.height; ++y) {
            EXPECT_EQ(at(box.x - 1, y), ground) << "left, y " << y;
            EXPECT_EQ(at(box.x + box.width, y), ground) << "right, y " << y;
        }
        BoxPixels pixels;
        int textPixels = 0;
        uint32_t brightest = 0;
        for (int y = 0; y < box.height; ++y) {
            for (int x = 0; x < box.width; ++x) {
                uint32_t p = at(box.x + x, box.y + y);
                pixels.push_back(p);
                const bool margin = x < 2 || x == box.width - 1 || y >= box.height - 2;
                if (margin) {
                    EXPECT_EQ(p, 0u) << "margin at " << x << "," << y;
                }
                EXPECT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == (p >> 16))
                    << "not grey at " << x << "," << y;
                textPixels += p != 0 ? 1 : 0;
                brightest = std::max(brightest, p & 0xFF);
            }
        }
        EXPECT_GE(textPixels, 20) << "no text";
        EXPECT_GE(brightest, 0xE0u) << "no white text";
        return pixels;
    }

    // The same box written apart from the loop, for what the text says.
    BoxPixels Written(const std::string& text) {
        SysFont font("Tahoma", 8);
        DDImage image(app->display.get());
        image.SetSize(50, boxHeight);
        image.ForceImageMode(false, false);
        Graphics g(&image);
        g.SetColor(ColorBlack);
        g.FillRect(0, 0, 50, boxHeight);
        g.SetFont(&font);
        g.SetColor(ColorWhite);
        g.DrawString(text, 2, font.Ascent());
        const uint32_t* words = image.PixelData();
        BoxPixels pixels;
        for (int i = 0; i < 50 * boxHeight; ++i)
            pixels.push_back(words[i] & kRgb);
        return pixels;
    }

    TamoTest::TempHome home;
    std::unique_ptr<OverlayApp> app;
    int imagesLeftAtDisplayEnd = -1;
    int imagesBeforeOverlays = 0;
    int boxHeight = 0;
};

TEST_F(DebugOverlaysTest, TheFrameRateIsRenewedOncePerSecondOfThePerformanceTimer) {
    app->overlayKind = 0;
    // The first frame resets: 0 at once.
    EXPECT_EQ(ReadBox(Present(), SharedBox()), Written("FPS: 0"));
    // Ten frames 100 ms apart: the tenth is the second's end.
    for (int frame = 1; frame <= 10; ++frame) {
        Sleep(100);
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(ReadBox(Present(), SharedBox()), Written(frame < 10 ? "FPS: 0" : "FPS: 10"));
    }
    // Seven frames 150 ms apart span 1050 ms: 6.67 frames a second, rounded to 7.
    for (int frame = 1; frame <= 7; ++frame) {
        Sleep(150);
        SCOPED_TRACE("then frame " + std::to_string(frame));
        EXPECT_EQ(ReadBox(Present(), SharedBox()), Written(frame < 7 ? "FPS: 10" : "FPS: 7"));
    }
    // Without a demo there is no box above.
    const Headless::Frame frame = Headless::LastFrame();
    auto at = [&](int x, int y) {
        return frame.pixels[static_cast<size_t>(y) * frame.width + x] & kRgb;
    };
    const Rect above = DemoTimeBox();
    for (int y = above.y; y < above.y + above.height; ++y)
        for (int x = above.x; x < above.x + above.width; ++x)
            ASSERT_EQ(at(x, y), at(400, 300)) << x << "," << y;
}

TEST_F(DebugOverlaysTest, TheMousePositionFollowsEveryFrameAlsoWhenOnlyPartsArePresented) {
    app->overlayKind = 1;
    app->widgetManager->HandleMouseMove(123, 45);
    EXPECT_EQ(ReadBox(Present(), SharedBox()), Written("123,45"));
    // A frame that presents only the area drawn still brings the box along.
    app->widgetManager->HandleMouseMove(7, 580);
    app->widgetManager->AddDirtyArea(Rect(10, 10, 20, 20));
    EXPECT_EQ(ReadBox(Present(), SharedBox()), Written("7,580"));
    // Back to the frame rate, the shared box starts it afresh.
    app->overlayKind = 0;
    EXPECT_EQ(ReadBox(Present(), SharedBox()), Written("FPS: 0"));
}

TEST_F(DebugOverlaysTest, ThePlayingDemosTimeLeftSitsAboveAtMostOncePerStepOfItsRate) {
    app->overlayKind = 1;
    app->widgetManager->HandleMouseMove(10, 20);
    app->demoPlaying = true;
    app->demoReplay.lengthUpdates = 400000;  // 4000 s of 10 ms updates
    app->updateCount = 0;
    app->updateRateMultiplier = 2.0;  // renewed at most every 500 ms
    Headless::Frame frame = Present();
    EXPECT_EQ(ReadBox(frame, DemoTimeBox()), Written("01:06:40"));
    EXPECT_EQ(ReadBox(frame, SharedBox()), Written("10,20"));
    app->updateCount = 100;
    Sleep(499);
    EXPECT_EQ(ReadBox(Present(), DemoTimeBox()), Written("01:06:40"));
    Sleep(1);
    EXPECT_EQ(ReadBox(Present(), DemoTimeBox()), Written("01:06:39"));
    app->demoPlaying = false;
}

TEST_F(DebugOverlaysTest, BothImagesAreGoneBeforeTheDisplayAtDestruction) {
    app->overlayKind = 0;
    app->demoPlaying = true;
    app->demoReplay.lengthUpdates = 1000;
    Present();
    app->demoPlaying = false;
    ASSERT_NE(app->debugOverlays, nullptr);
    EXPECT_EQ(app->display->LiveImageCount(), imagesBeforeOverlays + 2);
    app.reset();
    EXPECT_EQ(imagesLeftAtDisplayEnd, imagesBeforeOverlays);
}

}  // namespace
}  // namespace Tamo
