/*
 * Runs DDInterface against a simulated desktop and checks the geometry, timing and pixel facts it
 * derives, and the frames it presents. The fixture tests first describe the desktop, then make a
 * display and a window and call InitDisplay, and finally read the display's fields or the last
 * headless frame. The tests that loop over desktops shut the window layer down after each case,
 * because the next SetUpDesktop initializes it again. The remaining tests need no desktop: they
 * check pixel tables, result names and shape comparison, or a display that was never set up.
 */
#include "framework/graphics/DDInterface.h"

#include <gtest/gtest.h>

#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace Tamo {
namespace {

namespace Window = Platform::Window;
namespace Headless = Platform::Window::Headless;

Window::LRESULT Procedure(Window::WindowHandle window, uint32_t message, Window::WPARAM wparam,
                          Window::LPARAM lparam) {
    return Window::DefaultProcessing(window, message, wparam, lparam);
}

// A headless desktop of the given shape with one window on it.
class DisplayTest : public ::testing::Test {
protected:
    // Call this before InitDisplay, whose results are checked against this size and rate. A
    // failing ASSERT leaves only this helper, not the test that called it.
    void SetUpDesktop(int width, int height, int refreshRate) {
        ASSERT_TRUE(Window::Initialize(Window::Backend::Headless));
        Headless::Desktop desktop;
        desktop.width = width;
        desktop.height = height;
        desktop.workArea = {0, 0, width, height};
        desktop.refreshRate = refreshRate;
        Headless::SetDesktop(desktop);
    }
    // Only the framed window is shown here. Its 802 x 631 is not the size of the drawing area,
    // which the tests expect to be 800 x 600.
    Window::WindowHandle MakeWindow(bool fullScreen) {
        Window::WindowDesc desc;
        desc.kind = fullScreen ? Window::WindowKind::FullScreen : Window::WindowKind::Framed;
        desc.title = "display";
        desc.width = 802;
        desc.height = 631;
        desc.procedure = Procedure;
        Window::WindowHandle window = Window::CreateWindow(desc);
        if (!fullScreen)
            Window::ShowWindow(window, Window::SW_SHOWNORMAL);
        return window;
    }
    // Runs after the test body, so a display local to the test is already destroyed. After the
    // looping tests this is a second Shutdown in a row.
    void TearDown() override { Window::Shutdown(); }
};

TEST_F(DisplayTest, WindowedShowsTheDrawingAreaAtTheOrigin) {
    SetUpDesktop(1280, 1024, 60);
    DDInterface display(nullptr);
    EXPECT_EQ(display.ScreenImage(), nullptr);
    EXPECT_FALSE(display.PresentFrame(nullptr));  // nothing set up yet

    Window::WindowHandle window = MakeWindow(false);
    // The second argument is true for a framed window and false for a full-screen one.
    ASSERT_EQ(display.InitDisplay(window, true), RESULT_OK);
    EXPECT_TRUE(display.IsInitialized());
    EXPECT_EQ(display.presentationRect, Rect(0, 0, 800, 600));
    EXPECT_FALSE(display.aspectCorrected);
    EXPECT_EQ(display.displayWidth, 800);
    EXPECT_EQ(display.desktopWidth, 1280);
    EXPECT_EQ(display.drawAspect.numerator, 4);
    EXPECT_EQ(display.drawAspect.denominator, 3);
    EXPECT_EQ(display.DrawSurfacePixels().size(), 800u * 600u);
    // The pitch is in bytes: 800 pixels of 4 bytes each.
    EXPECT_EQ(display.DrawSurfacePitch(), 3200);

    // The count is compared with its value from before, so presentations made during set-up don't
    // matter; the partial and the whole presentation must each add one.
    int before = Headless::LastFrame().presentCount;
    Rect dirty(10, 10, 50, 50);
    EXPECT_TRUE(display.PresentFrame(&dirty));
    EXPECT_TRUE(display.PresentFrame(nullptr));
    Headless::Frame frame = Headless::LastFrame();
    EXPECT_EQ(frame.presentCount, before + 2);
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    for (uint32_t pixel : frame.pixels)
        ASSERT_EQ(pixel & 0xFFFFFFu, 0u);  // the frame is the cleared surface
    EXPECT_FALSE(display.presenting);

    // Releasing makes presentation fail again until InitDisplay is repeated, which has to work on
    // the same window.
    display.ReleaseAll();
    EXPECT_FALSE(display.PresentFrame(nullptr));
    EXPECT_EQ(display.InitDisplay(window, true), RESULT_OK);
    EXPECT_TRUE(display.PresentFrame(nullptr));
}

struct FullScreenCase {
    int desktopWidth, desktopHeight;
    Rect presentation;
    bool corrected;
};

TEST_F(DisplayTest, FullScreenScalesIntoTheDesktopKeepingTheShape) {
    // The 4:3 area grows until one side fills the desktop, and the rest is split evenly. For 1920
    // x 1080 the height limits: 1080 * 4 / 3 = 1440 wide, and (1920 - 1440) / 2 = 240 at the left.
    // For 1280 x 1024 the width limits: 1280 * 3 / 4 = 960 high, and (1024 - 960) / 2 = 32 at the
    // top.
    const FullScreenCase cases[] = {
        {1920, 1080, {240, 0, 1440, 1080}, true},  // bars left and right
        {1280, 1024, {0, 32, 1280, 960}, true},    // bars above and below
        {1600, 1200, {0, 0, 1600, 1200}, false},   // same shape
        {800, 600, {0, 0, 800, 600}, false},
    };
    for (const FullScreenCase& c : cases) {
        SetUpDesktop(c.desktopWidth, c.desktopHeight, 60);
        {
            // The inner block destroys the display before the Shutdown that ends the case.
            DDInterface display(nullptr);
            Window::WindowHandle window = MakeWindow(true);
            ASSERT_EQ(display.InitDisplay(window, false), RESULT_OK);
            EXPECT_EQ(display.presentationRect, c.presentation) << c.desktopWidth;
            EXPECT_EQ(display.aspectCorrected, c.corrected) << c.desktopWidth;
            EXPECT_EQ(display.displayWidth, c.desktopWidth);
            EXPECT_EQ(display.displayHeight, c.desktopHeight);
            // The drawing area itself keeps its size.
            EXPECT_EQ(display.drawWidth, 800);
            ASSERT_TRUE(display.PresentFrame(nullptr));
            Headless::Frame frame = Headless::LastFrame();
            // In full screen the presented frame has the desktop's size, bars included, not the
            // 800 x 600 of the drawing area.
            EXPECT_EQ(frame.width, c.desktopWidth);
            EXPECT_EQ(frame.height, c.desktopHeight);
        }
        Window::Shutdown();
    }
}

TEST_F(DisplayTest, WidenedFullScreenTakesTheDesktopShape) {
    SetUpDesktop(1920, 1080, 60);
    DDInterface display(nullptr);
    // Set before InitDisplay, which works out the drawing area. The height stays 600 and the width
    // becomes 16 * 600 / 9 = 1066, rounded down, so the picture fills 1920 x 1080 without bars.
    display.widenDrawingArea = true;
    ASSERT_EQ(display.InitDisplay(MakeWindow(true), false), RESULT_OK);
    EXPECT_EQ(display.drawWidth, 16 * 600 / 9);
    EXPECT_EQ(display.drawHeight, 600);
    EXPECT_EQ(display.presentationRect, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(display.DrawSurfacePixels().size(), size_t(16 * 600 / 9) * 600u);
}

TEST_F(DisplayTest, RefreshRateIsHeldBetween60And100Hertz) {
    // The milliseconds are 1000 / rate rounded down: 16 for 60, 13 for 75, 10 for 100. The limits
    // themselves don't count as clamped, while 59 and 144 do, and so does a desktop that reports
    // 0.
    const struct {
        int desktop;
        unsigned rate, milliseconds;
        bool clamped;
    } cases[] = {{0, 60, 16, true},   {59, 60, 16, true},    {60, 60, 16, false},
                 {75, 75, 13, false}, {100, 100, 10, false}, {144, 100, 10, true}};
    for (const auto& c : cases) {
        SetUpDesktop(1280, 1024, c.desktop);
        {
            DDInterface display(nullptr);
            ASSERT_EQ(display.InitDisplay(MakeWindow(false), true), RESULT_OK);
            EXPECT_EQ(display.refreshRate, c.rate) << c.desktop;
            EXPECT_EQ(display.millisecondsPerFrame, c.milliseconds) << c.desktop;
            EXPECT_EQ(display.refreshRateClamped, c.clamped) << c.desktop;
        }
        Window::Shutdown();
    }
}

TEST_F(DisplayTest, SetUpGivesThe32BitPixelFactsAndNo3D) {
    SetUpDesktop(1280, 1024, 60);
    DDInterface display(nullptr);
    EXPECT_EQ(display.pixelFormat.bitsPerPixel, 0);
    // There is no renderer: asking for 3-D fails as a 3-D set-up, and without it the
    // same display comes up in software.
    Platform::Window::WindowHandle window = MakeWindow(false);
    display.Set3D(true);
    // The failed attempt must leave the display and its window usable, since both serve again for
    // the software set-up below.
    EXPECT_EQ(display.InitDisplay(window, true), RESULT_3D_FAIL);
    display.Set3D(false);
    ASSERT_EQ(display.InitDisplay(window, true), RESULT_OK);
    EXPECT_FALSE(display.Is3D());
    EXPECT_FALSE(display.renderTargetFailed);
    EXPECT_EQ(display.tester, nullptr);
    const DisplayPixelFormat& f = display.pixelFormat;
    EXPECT_EQ(f.bitsPerPixel, 32);
    EXPECT_EQ(f.redMask, 0xFF0000);
    EXPECT_EQ(f.greenMask, 0xFF00);
    EXPECT_EQ(f.blueMask, 0xFF);
    EXPECT_EQ(f.redShift, 16);
    EXPECT_EQ(f.greenShift, 8);
    EXPECT_EQ(f.blueShift, 0);
    // Eight bits per channel; the top byte of the 32 belongs to none of them.
    EXPECT_EQ(f.redBits + f.greenBits + f.blueBits, 24);
    EXPECT_TRUE(gMasksOrderedRGB);
}

TEST(DisplayPixelFormat, TablesFollowTheChannelLayout) {
    DisplayPixelFormat f;
    // Five, six and five bits. A shift is the position of the mask's lowest set bit, so 0x07E0
    // gives 5 and 0xF800 gives 11.
    f.SetFromMasks(16, 0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(f.redBits, 5);
    EXPECT_EQ(f.greenBits, 6);
    EXPECT_EQ(f.blueBits, 5);
    EXPECT_EQ(f.redShift, 11);
    EXPECT_EQ(f.greenShift, 5);
    // Indexed by the sum of two channel values, so 6 bits need 63 + 63 + 1 = 127 entries. Sums
    // above the channel's maximum give the maximum: 126 becomes 63.
    ASSERT_EQ(f.greenAddTable.size(), 127u);
    EXPECT_EQ(f.greenAddTable[40], 40);
    EXPECT_EQ(f.greenAddTable[63], 63);
    EXPECT_EQ(f.greenAddTable[126], 63);
    ASSERT_EQ(f.redAddTable.size(), 63u);
    EXPECT_EQ(f.redAddTable[62], 31);
    // (mask * k / 255) & mask: the low bits of the product are cut by the mask.
    EXPECT_EQ(f.redScaleTable[0], 0u);
    // 0xF800 * 128 / 255 is 0x7C7C, and the mask leaves 0x7800.
    EXPECT_EQ(f.redScaleTable[128], 0x7800u);
    EXPECT_EQ(f.redScaleTable[255], 0xF800u);
    EXPECT_EQ(f.greenScaleTable[255], 0x07E0u);

    // Reuses the same object: the tables must be rebuilt, not extended, to have 255 + 255 + 1 =
    // 511 entries.
    f.SetFromMasks(32, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_EQ(f.redAddTable.size(), 511u);
    EXPECT_EQ(f.redAddTable[300], 255);
    EXPECT_EQ(f.redScaleTable[128], 0x800000u);
    EXPECT_EQ(f.blueScaleTable[77], 77u);
}

TEST(DisplayResultNames, NameEveryCodeAndNothingElse) {
    const char* names[] = {"RESULT_OK",
                           "RESULT_FAIL",
                           "RESULT_DD_CREATE_FAIL",
                           "RESULT_SURFACE_FAIL",
                           "RESULT_EXCLUSIVE_FAIL",
                           "RESULT_DISPCHANGE_FAIL",
                           "RESULT_INVALID_COLORDEPTH"};
    // The position in the list is the code, so the order of the names matters.
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(DDInterface::DisplayResultName(code), names[code]);
    for (int code : {7, -1, 100})
        EXPECT_EQ(DDInterface::DisplayResultName(code), "RESULT_UNKNOWN");
}

TEST(DisplayAspect, WiderComparesShapes) {
    auto f = [](int n, int d) {
        Fraction r;
        r.Set(n, d);
        return r;
    };
    EXPECT_TRUE(IsWiderAspect(f(16, 9), f(4, 3)));
    EXPECT_FALSE(IsWiderAspect(f(4, 3), f(16, 9)));
    // The same shape in other numbers is not wider: the comparison is strict.
    EXPECT_FALSE(IsWiderAspect(f(4, 3), f(8, 6)));
    EXPECT_FALSE(IsWiderAspect(f(5, 4), f(4, 3)));
    EXPECT_TRUE(IsWiderAspect(f(4, 3), f(0, 0)));   // a zero-wide shape (0/1)
    EXPECT_FALSE(IsWiderAspect(f(4, 3), f(1, 0)));  // no height: no shape at all
    // A shape without height gives false on either side, so a false result doesn't mean that the
    // other shape is wider.
    EXPECT_FALSE(IsWiderAspect(f(1, 0), f(4, 3)));
}

TEST(DisplayCursor, ImageChangesAndPlacementWithoutAPicture) {
    DDInterface display(nullptr);
    int a = 0, b = 0;
    // These addresses belong to ints, not images: the display may store and compare them here but
    // must not read through them.
    Image* first = reinterpret_cast<Image*>(&a);
    Image* second = reinterpret_cast<Image*>(&b);
    // The result tells whether the image changed. Null on a fresh display is no change, and
    // neither is the same image twice, but going back to null is one.
    EXPECT_FALSE(display.UseCursorImage(nullptr));
    EXPECT_TRUE(display.UseCursorImage(first));
    EXPECT_FALSE(display.UseCursorImage(first));
    EXPECT_TRUE(display.UseCursorImage(second));
    EXPECT_TRUE(display.UseCursorImage(nullptr));

    // With no cursor image set, the position and the drawn position move together and nothing goes
    // on the screen.
    display.PlaceCursor(12, 34);
    EXPECT_EQ(display.cursorX, 12);
    EXPECT_EQ(display.cursorY, 34);
    EXPECT_EQ(display.drawnCursorX, 12);
    EXPECT_EQ(display.drawnCursorY, 34);
    EXPECT_FALSE(display.cursorOnScreen);

    // During a presentation only the position is stored; the frame draws it.
    display.presenting = true;
    // The flag is set by hand, which imitates a running frame; the drawn position has to stay at
    // the 12 of the earlier placement.
    display.PlaceCursor(56, 78);
    EXPECT_EQ(display.cursorX, 56);
    EXPECT_EQ(display.drawnCursorX, 12);
    display.presenting = false;
}

TEST(DisplayLock, IsReentrantOnOneThread) {
    DDInterface display(nullptr);
    // Were the lock not reentrant, the calls below would block forever on their own thread.
    display.lock.Enter();
    // Operations that take the lock run inside a held section of the same thread.
    EXPECT_TRUE(display.UseCursorImage(reinterpret_cast<Image*>(&display)));
    display.SetDrawInVideoMemory(true);
    EXPECT_TRUE(display.drawInVideoMemory);
    display.ReleaseAll();
    display.lock.Leave();
    // The display never had a window, so these calls have to cope with nothing set up, and the
    // first also with a null image.
    display.DropImageTextures(nullptr);
    display.FlipToGDISurface();
    display.RestoreDisplayMode();
    EXPECT_EQ(display.errorText, "");
}

}  // namespace
}  // namespace Tamo
