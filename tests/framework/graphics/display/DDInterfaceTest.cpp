/*
 * Sets up displays on an in-memory desktop and checks geometry, pixel formats, refresh pacing,
 * presenting, release and failure handling. A typical test describes a desktop, makes a window,
 * perhaps injects faults, calls InitDisplay, draws, calls PresentFrame and then reads the pixels
 * back from the last headless frame. The desktop, the injected faults and the surface count live
 * outside the display object, so one test's settings could reach the next. Displays are therefore
 * destroyed first, then the display layer is reset and the window backend shut down. Tests that
 * use plain TEST work on values or on a display that was never set up, and need no desktop.
 */
#include "framework/graphics/display/DDInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/util/Globals.h"
#include "platform/display/DisplayTesting.h"
#include "platform/system/Clock.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace Tamo {
namespace {

namespace Window = Platform::Window;
namespace Headless = Platform::Window::Headless;

// Adds nothing to default processing, so what the tests see comes from the display code and not
// from the window's own handling of messages.
Window::LRESULT Procedure(Window::WindowHandle window, uint32_t message, Window::WPARAM wparam,
                          Window::LPARAM lparam) {
    return Window::DefaultProcessing(window, message, wparam, lparam);
}

// A headless desktop of the given shape with one window on it.
class DisplayTest : public ::testing::Test {
protected:
    // The backend must be initialized before the desktop is described. A failed ASSERT in here
    // leaves only this helper, not the calling test.
    void SetUpDesktop(int width, int height, int refreshRate) {
        ASSERT_TRUE(Window::Initialize(Window::Backend::Headless));
        Headless::Desktop desktop;
        desktop.width = width;
        desktop.height = height;
        // The work area covers the whole desktop, so no strip is held back from windows.
        desktop.workArea = {0, 0, width, height};
        desktop.refreshRate = refreshRate;
        Headless::SetDesktop(desktop);
    }
    // The windowed tests expect an 800 by 600 presentation from this 802 by 631 framed window,
    // that is 2 columns and 31 rows less. Changing either size here breaks those expectations. The
    // same numbers are passed for a full-screen window, where the tests expect the desktop's size
    // instead.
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
    // Runs after the test body has returned, so displays local to the test are already destroyed.
    // Tests that loop over several desktops repeat this pair of calls themselves and close an
    // inner block first to get the same order.
    void TearDown() override {
        Platform::Display::Testing::Reset();
        Window::Shutdown();
    }
};

// Walks one display through its whole life: unusable before set-up, presenting while set up,
// refused after release, and usable again after a second set-up on the same window.
TEST_F(DisplayTest, WindowedShowsTheDrawingAreaAtTheOrigin) {
    SetUpDesktop(1280, 1024, 60);
    DDInterface display;
    EXPECT_EQ(display.ScreenImage(), nullptr);
    EXPECT_FALSE(display.PresentFrame(nullptr));  // nothing set up yet

    Window::WindowHandle window = MakeWindow(false);
    // The second argument asks for windowed mode; full-screen tests pass false together with a
    // full-screen window.
    ASSERT_EQ(display.InitDisplay(window, true), RESULT_OK);
    EXPECT_TRUE(display.IsInitialized());
    EXPECT_EQ(display.presentationRect, Rect(0, 0, 800, 600));
    EXPECT_FALSE(display.aspectCorrected);
    // In a window the display size is that of the drawing area, while the desktop size is kept
    // apart. In full screen displayWidth is the desktop's width instead.
    EXPECT_EQ(display.displayWidth, 800);
    EXPECT_EQ(display.desktopWidth, 1280);
    // The aspect is held in lowest terms: 800 to 600 becomes 4 to 3.
    EXPECT_EQ(display.drawAspect.numerator, 4);
    EXPECT_EQ(display.drawAspect.denominator, 3);
    ASSERT_NE(display.ScreenImage(), nullptr);
    EXPECT_EQ(display.ScreenImage()->Width(), 800);
    EXPECT_EQ(display.ScreenImage()->Height(), 600);
    Platform::Display::SurfaceDesc desc;
    ASSERT_EQ(display.DrawSurface()->GetSurfaceDesc(&desc), Platform::Display::DD_OK);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.height, 600u);

    // Counted from here rather than from zero, so presents made during set-up do not matter.
    int before = Headless::LastFrame().presentCount;
    // A present of one area and a present of the whole frame must each add exactly one to the
    // count.
    Rect dirty(10, 10, 50, 50);
    EXPECT_TRUE(display.PresentFrame(&dirty));
    EXPECT_TRUE(display.PresentFrame(nullptr));
    Headless::Frame frame = Headless::LastFrame();
    EXPECT_EQ(frame.presentCount, before + 2);
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    for (uint32_t pixel : frame.pixels)
        ASSERT_EQ(pixel & 0xFFFFFFu, 0u);  // the frame is the cleared surface
    // The flag must be down again once a present returns, because PlaceCursor only stores the
    // position while it is up.
    EXPECT_FALSE(display.presenting);

    display.ReleaseAll();
    EXPECT_FALSE(display.PresentFrame(nullptr));
    EXPECT_EQ(display.InitDisplay(window, true), RESULT_OK);
    EXPECT_TRUE(display.PresentFrame(nullptr));
}

// One desktop size with the rectangle the 800 by 600 drawing area should land in, and whether its
// shape differs from the desktop's.
struct FullScreenCase {
    int desktopWidth, desktopHeight;
    Rect presentation;
    bool corrected;
};

// The desktop keeps its mode: the drawing area is scaled into it, keeping its
// shape between black bars.
TEST_F(DisplayTest, FullScreenScalesIntoTheDesktopKeepingTheShape) {
    // The factor is the smaller of width / 800 and height / 600. For 1920 by 1080 that is min(2.4,
    // 1.8) = 1.8, giving 1440 by 1080 with (1920 - 1440) / 2 = 240 columns on each side. From 2
    // upward it is cut to a whole number: 2560 by 1440 gives min(3.2, 2.4) = 2.4, so 2, hence 1600
    // by 1200 at 480, 120.
    const FullScreenCase cases[] = {
        {1920, 1080, {240, 0, 1440, 1080}, true},  // bars left and right
        {1280, 1024, {0, 32, 1280, 960}, true},    // bars above and below
        {1600, 1200, {0, 0, 1600, 1200}, false},   // same shape
        {800, 600, {0, 0, 800, 600}, false},
        // At least twice each way: the largest whole factor, centred.
        {2560, 1440, {480, 120, 1600, 1200}, true},
        {3840, 2160, {720, 180, 2400, 1800}, true},
        {1700, 1300, {50, 50, 1600, 1200}, true},
    };
    for (const FullScreenCase& c : cases) {
        SetUpDesktop(c.desktopWidth, c.desktopHeight, 60);
        {
            // The inner block destroys the display before the reset and shutdown below; the next
            // turn then initializes the backend afresh.
            DDInterface display;
            Window::WindowHandle window = MakeWindow(true);
            ASSERT_EQ(display.InitDisplay(window, false), RESULT_OK) << display.errorText;
            EXPECT_EQ(display.presentationRect, c.presentation) << c.desktopWidth;
            EXPECT_EQ(display.aspectCorrected, c.corrected) << c.desktopWidth;
            EXPECT_EQ(display.displayWidth, c.desktopWidth);
            EXPECT_EQ(display.displayHeight, c.desktopHeight);
            // The drawing area itself keeps its size.
            EXPECT_EQ(display.drawWidth, 800);
            // A white drawing area shows where the letterbox puts it.
            Platform::Display::BltFx fx;
            fx.fillColor = 0xFFFFFF;
            // With no destination rectangle the fill covers the whole surface, so every presented
            // pixel that is not part of a bar should be white.
            ASSERT_EQ(display.DrawSurface()->Blt(nullptr, nullptr, nullptr,
                                                 Platform::Display::DDBLT_COLORFILL, &fx),
                      Platform::Display::DD_OK);
            ASSERT_TRUE(display.PresentFrame(nullptr)) << display.errorText;
            Headless::Frame frame = Headless::LastFrame();
            ASSERT_EQ(frame.width, c.desktopWidth);
            ASSERT_EQ(frame.height, c.desktopHeight);
            // Pixels are stored row by row, so the index is y * width + x. The mask drops the top
            // byte, which carries no colour.
            auto at = [&](int x, int y) {
                return frame.pixels[static_cast<size_t>(y) * frame.width + x] & 0xFFFFFFu;
            };
            EXPECT_EQ(at(c.presentation.x, c.presentation.y), 0xFFFFFFu) << c.desktopWidth;
            // The last pixel inside is at position + size - 1; for 1920 by 1080 that is column 240
            // + 1440 - 1 = 1679 and row 1079.
            EXPECT_EQ(at(c.presentation.x + c.presentation.width - 1,
                         c.presentation.y + c.presentation.height - 1),
                      0xFFFFFFu);
            // Checked only where there is a bar. With x at 0, the pixel before it would lie
            // outside the row.
            if (c.presentation.x > 0) {
                EXPECT_EQ(at(c.presentation.x - 1, c.presentation.y), 0u);
            }
            if (c.presentation.y > 0) {
                EXPECT_EQ(at(c.presentation.x, c.presentation.y - 1), 0u);
            }
        }
        Platform::Display::Testing::Reset();
        Window::Shutdown();
    }
}

// A fractional full-screen factor filters the stretch, so an edge between two
// columns shows in between shades; a whole factor repeats pixels, so none does.
TEST_F(DisplayTest, FullScreenFiltersFractionalFactorsOnly) {
    // The factors are 1.6, 1.8, 2 and 2. The last desktop would allow 2.4 but is cut to 2, so it
    // too must show hard edges.
    const struct {
        int width, height;
        bool blended;
    } cases[] = {{1280, 1024, true}, {1920, 1080, true}, {1600, 1200, false}, {2560, 1440, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        SetUpDesktop(c.width, c.height, 60);
        {
            DDInterface display;
            ASSERT_EQ(display.InitDisplay(MakeWindow(true), false), RESULT_OK);
            // White columns 0..399 beside black ones.
            Platform::Display::BltFx fx;
            fx.fillColor = 0xFFFFFF;
            Platform::Display::Rect left{0, 0, 400, 600};
            ASSERT_EQ(display.DrawSurface()->Blt(&left, nullptr, nullptr,
                                                 Platform::Display::DDBLT_COLORFILL, &fx),
                      Platform::Display::DD_OK);
            ASSERT_TRUE(display.PresentFrame(nullptr)) << display.errorText;
            Headless::Frame frame = Headless::LastFrame();
            const Rect& r = display.presentationRect;
            int between = 0;
            // Scans the middle row of the presented area. The source holds only black and white,
            // so one channel is enough: a low byte that is neither 0 nor 255 can only come from
            // blending at column 400.
            for (int x = r.x; x < r.x + r.width; ++x) {
                uint32_t p =
                    frame.pixels[static_cast<size_t>(r.y + r.height / 2) * frame.width + x];
                between += (p & 0xFF) != 0 && (p & 0xFF) != 0xFF;
            }
            EXPECT_EQ(between > 0, c.blended) << between;
        }
        Platform::Display::Testing::Reset();
        Window::Shutdown();
    }
}

// Instead of adding bars, the drawing area keeps its 600 rows and grows to the desktop's 16 to 9
// shape. 16 * 600 / 9 is 1066 in whole numbers, slightly under the exact width, yet the
// presentation still has to cover all 1920 columns.
TEST_F(DisplayTest, WidenedFullScreenTakesTheDesktopShape) {
    SetUpDesktop(1920, 1080, 60);
    DDInterface display;
    // Has to be set before InitDisplay, which works out the drawing size.
    display.widenDrawingArea = true;
    ASSERT_EQ(display.InitDisplay(MakeWindow(true), false), RESULT_OK);
    EXPECT_EQ(display.drawWidth, 16 * 600 / 9);
    EXPECT_EQ(display.drawHeight, 600);
    EXPECT_EQ(display.presentationRect, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(display.ScreenImage()->Width(), 16 * 600 / 9);
}

// The 3-D path has the same geometry; its set-up then ends in the 3-D failure,
// since there is no renderer.
TEST_F(DisplayTest, ThreeDFullScreenLetterboxesOrWidens) {
    SetUpDesktop(1920, 1200, 60);
    {
        DDInterface display;
        display.Set3D(true);
        EXPECT_EQ(display.InitDisplay(MakeWindow(true), false), RESULT_OK);
        EXPECT_TRUE(display.aspectCorrected);
        EXPECT_EQ(display.displayWidth, 1920);
        // The height limits the factor to 1200 / 600 = 2, so the picture is 1600 wide and (1920 -
        // 1600) / 2 = 160 columns stay free on each side.
        EXPECT_EQ(display.presentationRect, Rect((1920 - 800 * 1200 / 600) / 2, 0, 1600, 1200));
        EXPECT_EQ(display.drawWidth, 800);
    }
    {
        DDInterface display;
        display.Set3D(true);
        display.widenDrawingArea = true;
        EXPECT_EQ(display.InitDisplay(MakeWindow(true), false), RESULT_OK);
        // 1920 by 1200 reduces to 8 to 5, so the widened area is 8 * 600 / 5 = 960 columns. Both
        // directions then scale by exactly 2 and no bars remain.
        EXPECT_EQ(display.drawWidth, 8 * 600 / 5);
        EXPECT_EQ(display.drawHeight, 600);
        EXPECT_EQ(display.presentationRect, Rect(0, 0, 1920, 1200));
    }
}

// The frame time is 1000 / rate in whole milliseconds: 60 gives 16, 75 gives 13, 100 gives 10. A
// desktop that reports 0 is treated like one that is too slow and gets 60. The limits themselves
// count as inside the range, so 60 and 100 are not marked as clamped.
TEST_F(DisplayTest, RefreshRateIsHeldBetween60And100Hertz) {
    const struct {
        int desktop;
        unsigned rate, milliseconds;
        bool clamped;
    } cases[] = {{0, 60, 16, true},   {59, 60, 16, true},    {60, 60, 16, false},
                 {75, 75, 13, false}, {100, 100, 10, false}, {120, 100, 10, true},
                 {144, 100, 10, true}};
    for (const auto& c : cases) {
        SetUpDesktop(1280, 1024, c.desktop);
        {
            DDInterface display;
            ASSERT_EQ(display.InitDisplay(MakeWindow(false), true), RESULT_OK);
            EXPECT_EQ(display.refreshRate, c.rate) << c.desktop;
            EXPECT_EQ(display.millisecondsPerFrame.load(), c.milliseconds) << c.desktop;
            EXPECT_EQ(display.refreshRateClamped, c.clamped) << c.desktop;
        }
        Window::Shutdown();
    }
}

TEST_F(DisplayTest, SetUpGivesThe32BitPixelFactsWithAndWithout3D) {
    SetUpDesktop(1280, 1024, 60);
    DDInterface display;
    EXPECT_EQ(display.pixelFormat.bitsPerPixel, 0);
    // With 3-D the renderer attaches to the draw surface; without it the same display
    // comes up in software and the renderer lets go.
    Platform::Window::WindowHandle window = MakeWindow(false);
    // The choice of 3-D takes effect through the InitDisplay that follows. The second set-up below
    // reuses the same window without a release in between.
    display.Set3D(true);
    ASSERT_EQ(display.InitDisplay(window, true), RESULT_OK) << display.errorText;
    // With 3-D on, the renderer must hold a device and the screen image must be one it can draw
    // into; presenting goes through the same call as in software.
    EXPECT_NE(display.Renderer()->device, nullptr);
    EXPECT_TRUE(display.ScreenImage()->IsRenderTarget());
    EXPECT_TRUE(display.PresentFrame(nullptr));
    display.Set3D(false);
    ASSERT_EQ(display.InitDisplay(window, true), RESULT_OK);
    EXPECT_FALSE(display.Is3D());
    EXPECT_FALSE(display.renderTargetFailed);
    // Nothing from the earlier 3-D set-up may linger after the switch to software, neither a
    // failure mark nor the tester object.
    EXPECT_EQ(display.tester, nullptr);
    const DisplayPixelFormat& f = display.pixelFormat;
    EXPECT_EQ(f.bitsPerPixel, 32);
    EXPECT_EQ(f.redMask, 0xFF0000);
    EXPECT_EQ(f.greenMask, 0xFF00);
    EXPECT_EQ(f.blueMask, 0xFF);
    EXPECT_EQ(f.redShift, 16);
    EXPECT_EQ(f.greenShift, 8);
    EXPECT_EQ(f.blueShift, 0);
    // Eight bits for each of three channels; the remaining top byte of the 32 belongs to none of
    // them.
    EXPECT_EQ(f.redBits + f.greenBits + f.blueBits, 24);
    EXPECT_TRUE(gMasksOrderedRGB);
}

// The 3-D set-up reports the renderer's error text: the failed call and its name.
TEST_F(DisplayTest, The3DFailureNamesTheRenderersError) {
    SetUpDesktop(1280, 1024, 60);
    DDInterface display;
    // Faults must be in place before InitDisplay, since the device is created during that call.
    Platform::Display::Testing::Faults faults;
    faults.failCreateDevice = Platform::Display::DDERR_OUTOFVIDEOMEMORY;
    Platform::Display::Testing::SetFaults(faults);
    display.Set3D(true);
    EXPECT_EQ(display.InitDisplay(MakeWindow(false), true), RESULT_3D_FAIL);
    EXPECT_EQ(display.errorText,
              "3D init error: CreateDevice IID_IDirect3DHALDevice: DDERR_OUTOFVIDEOMEMORY");
    // This text is held outside the display object, so it is emptied here to keep the failure out
    // of later tests.
    Direct3DErrorText.clear();
}

// Checks the lookup tables for adding and scaling channels, first for 5-6-5 and then for 8-8-8.
// The same object is used for both, so a second SetFromMasks must replace the tables of the first.
TEST(DisplayPixelFormat, TablesFollowTheChannelLayout) {
    DisplayPixelFormat f;
    f.SetFromMasks(16, 0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(f.redBits, 5);
    EXPECT_EQ(f.greenBits, 6);
    EXPECT_EQ(f.blueBits, 5);
    EXPECT_EQ(f.redShift, 11);
    EXPECT_EQ(f.greenShift, 5);
    // The add table is indexed by the sum of two channel values and stops at the channel's
    // maximum. Six bits reach 63, so sums run to 126 and the table needs 127 entries; 40 stays 40,
    // while 126 gives 63. Five bits need 2 * 31 + 1 = 63 entries.
    ASSERT_EQ(f.greenAddTable.size(), 127u);
    EXPECT_EQ(f.greenAddTable[40], 40);
    EXPECT_EQ(f.greenAddTable[63], 63);
    EXPECT_EQ(f.greenAddTable[126], 63);
    ASSERT_EQ(f.redAddTable.size(), 63u);
    EXPECT_EQ(f.redAddTable[62], 31);
    // (mask * k / 255) & mask: the low bits of the product are cut by the mask.
    EXPECT_EQ(f.redScaleTable[0], 0u);
    // 0xF800 * 128 / 255 is 0x7C7C in whole numbers, and masking with 0xF800 leaves 0x7800.
    EXPECT_EQ(f.redScaleTable[128], 0x7800u);
    EXPECT_EQ(f.redScaleTable[255], 0xF800u);
    EXPECT_EQ(f.greenScaleTable[255], 0x07E0u);

    f.SetFromMasks(32, 0xFF0000, 0xFF00, 0xFF);
    // Eight bits need 2 * 255 + 1 = 511 entries, and the sum 300 is held at 255.
    ASSERT_EQ(f.redAddTable.size(), 511u);
    EXPECT_EQ(f.redAddTable[300], 255);
    // 0xFF0000 * 128 / 255 divides evenly to 0x800000. At 255 the red product before the division
    // is 4,261,478,400, which fits an unsigned 32-bit number but not a signed one.
    EXPECT_EQ(f.redScaleTable[128], 0x800000u);
    EXPECT_EQ(f.blueScaleTable[77], 77u);
}

// The array position is the numeric code, so reordering or inserting results among 0 to 6 makes
// this fail. Codes on either side of that range must get the fallback name rather than read past a
// table.
TEST(DisplayResultNames, NameEveryCodeAndNothingElse) {
    const char* names[] = {"RESULT_OK",
                           "RESULT_FAIL",
                           "RESULT_DD_CREATE_FAIL",
                           "RESULT_SURFACE_FAIL",
                           "RESULT_EXCLUSIVE_FAIL",
                           "RESULT_DISPCHANGE_FAIL",
                           "RESULT_INVALID_COLORDEPTH"};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(DDInterface::DisplayResultName(code), names[code]);
    for (int code : {7, -1, 100})
        EXPECT_EQ(DDInterface::DisplayResultName(code), "RESULT_UNKNOWN");
}

// True only when the first shape is strictly wider. 16:9 against 4:3 compares 16 * 3 = 48 with 4 *
// 9 = 36; 4:3 against 8:6 gives 24 on both sides, which is not wider; 5:4 against 4:3 gives 15
// against 16.
TEST(DisplayAspect, WiderComparesShapes) {
    auto f = [](int n, int d) {
        Fraction r;
        r.Set(n, d);
        return r;
    };
    EXPECT_TRUE(IsWiderAspect(f(16, 9), f(4, 3)));
    EXPECT_FALSE(IsWiderAspect(f(4, 3), f(16, 9)));
    EXPECT_FALSE(IsWiderAspect(f(4, 3), f(8, 6)));
    EXPECT_FALSE(IsWiderAspect(f(5, 4), f(4, 3)));
    EXPECT_TRUE(IsWiderAspect(f(4, 3), f(0, 0)));   // a zero-wide shape (0/1)
    EXPECT_FALSE(IsWiderAspect(f(4, 3), f(1, 0)));  // no height: no shape at all
    EXPECT_FALSE(IsWiderAspect(f(1, 0), f(4, 3)));
}

// UseCursorImage reports whether the image changed: setting the same one again, or null on a fresh
// display, gives false, while going back to null from an image gives true.
TEST(DisplayCursor, ImageChangesAndPlacementWithoutAPicture) {
    DDInterface display;
    int a = 0, b = 0;
    // The addresses of two ints stand for images. They serve only as distinct identities and must
    // never be read through, so this path has to compare pointers and nothing more.
    Image* first = reinterpret_cast<Image*>(&a);
    Image* second = reinterpret_cast<Image*>(&b);
    EXPECT_FALSE(display.UseCursorImage(nullptr));
    EXPECT_TRUE(display.UseCursorImage(first));
    EXPECT_FALSE(display.UseCursorImage(first));
    EXPECT_TRUE(display.UseCursorImage(second));
    EXPECT_TRUE(display.UseCursorImage(nullptr));

    // Outside a presentation the drawn position follows at once, but without a picture the cursor
    // does not count as being on screen.
    display.PlaceCursor(12, 34);
    EXPECT_EQ(display.cursorX, 12);
    EXPECT_EQ(display.cursorY, 34);
    EXPECT_EQ(display.drawnCursorX, 12);
    EXPECT_EQ(display.drawnCursorY, 34);
    EXPECT_FALSE(display.cursorOnScreen);

    // During a presentation only the position is stored; the frame draws it.
    display.presenting = true;
    display.PlaceCursor(56, 78);
    EXPECT_EQ(display.cursorX, 56);
    // The drawn position stays at 12 although the wanted one is already 56; the two differ until a
    // frame draws the cursor.
    EXPECT_EQ(display.drawnCursorX, 12);
    display.presenting = false;
}

// Enters the lock and then calls operations that enter it again. If the lock did not allow
// re-entry, this test would hang or abort instead of reporting a failed check.
TEST(DisplayLock, IsReentrantOnOneThread) {
    DDInterface display;
    display.lock.Enter();
    // Operations that take the lock run inside a held section of the same thread.
    EXPECT_TRUE(display.UseCursorImage(reinterpret_cast<Image*>(&display)));
    display.SetDrawInVideoMemory(true);
    EXPECT_TRUE(display.drawInVideoMemory);
    display.ReleaseAll();
    display.lock.Leave();
    // None of these has a display to work on, since InitDisplay was never called. They must return
    // quietly and leave the error text empty.
    display.DropImageTextures(nullptr);
    display.FlipToGDISurface();
    display.RestoreDisplayMode();
    EXPECT_EQ(display.errorText, "");
}

namespace Testing = Platform::Display::Testing;

// Set-up against injected faults, on a headless desktop.
class DisplayFaultTest : public DisplayTest {
protected:
    void SetUp() override {
        SetUpDesktop(1280, 1024, 60);
        baseline = Platform::Display::LiveSurfaceCount();
    }
    // Surfaces alive before a test makes its display. Later counts are compared with this rather
    // than with zero, so surfaces held elsewhere do not upset them.
    int baseline = 0;
};

// A window has to live with the desktop's pixel format, and these tests accept only 16 and 32
// bits. The refusal must also leave the display not set up and give back whatever was made on the
// way.
TEST_F(DisplayFaultTest, AnOddDesktopDepthRefusesWindowedMode) {
    for (uint32_t depth : {24u, 8u}) {
        // This describes the display layer's depth and masks; the headless desktop set in SetUp
        // gives the size and refresh rate.
        Testing::Desktop desktop;
        desktop.bitsPerPixel = depth;
        Testing::SetDesktop(desktop);
        DDInterface display;
        EXPECT_EQ(display.InitDisplay(MakeWindow(false), true), RESULT_INVALID_COLORDEPTH)
            << depth << " " << display.errorText;
        EXPECT_FALSE(display.IsInitialized());
        EXPECT_FALSE(display.PresentFrame(nullptr));
        display.ReleaseAll();
        EXPECT_EQ(Platform::Display::LiveSurfaceCount(), baseline);
    }
}

// The facts come from the desktop's masks and not from the requested depth. Red starts at bit 11
// and green at bit 5, and the add tables have 2 * 31 + 1 = 63 and 2 * 63 + 1 = 127 entries.
TEST_F(DisplayFaultTest, A16BitDesktopGives565WindowedFacts) {
    Testing::Desktop desktop;
    desktop.bitsPerPixel = 16;
    desktop.redMask = 0xF800;
    desktop.greenMask = 0x07E0;
    desktop.blueMask = 0x001F;
    Testing::SetDesktop(desktop);
    DDInterface display;
    ASSERT_EQ(display.InitDisplay(MakeWindow(false), true), RESULT_OK) << display.errorText;
    const DisplayPixelFormat& f = display.pixelFormat;
    EXPECT_EQ(f.bitsPerPixel, 16);
    EXPECT_EQ(f.redShift, 11);
    EXPECT_EQ(f.greenShift, 5);
    EXPECT_EQ(f.blueShift, 0);
    EXPECT_EQ(f.redBits, 5);
    EXPECT_EQ(f.greenBits, 6);
    EXPECT_EQ(f.blueBits, 5);
    EXPECT_EQ(f.redAddTable.size(), 63u);
    EXPECT_EQ(f.greenAddTable.size(), 127u);
    EXPECT_TRUE(gMasksOrderedRGB);
    EXPECT_TRUE(display.PresentFrame(nullptr));
}

// InitDisplay retries by itself and still returns success. It writes the lower depth back to
// requestedBitsPerPixel, so a caller can see what it got.
TEST_F(DisplayFaultTest, ARefused32BitModeFallsBackTo16) {
    Testing::Faults faults;
    faults.refuseModeAbove16 = true;
    Testing::SetFaults(faults);
    DDInterface display;
    ASSERT_EQ(display.InitDisplay(MakeWindow(true), false), RESULT_OK) << display.errorText;
    EXPECT_EQ(display.requestedBitsPerPixel, 16);
    EXPECT_EQ(display.pixelFormat.bitsPerPixel, 16);
    EXPECT_EQ(display.pixelFormat.greenMask, 0x07E0);
    EXPECT_TRUE(display.PresentFrame(nullptr));
}

// Each refusal of the system's display calls fails the set-up with its own result,
// and the error text names the call that failed (the whole text where it names the
// system's result too); nothing is left set up and no surface is kept.
TEST_F(DisplayFaultTest, EachRefusedCallFailsTheSetUpWithItsOwnResult) {
    // The fault to inject, the mode and depth to ask for, and the expected outcome. The lambdas
    // capture nothing, which is what lets them convert to the plain function pointer.
    struct Case {
        const char* what;
        void (*refuse)(Testing::Faults&);
        bool fullScreen;
        int depth;
        DisplayResult result;
        const char* errorText;
        bool wholeText;
    };
    // When every mode is refused, asking for 32 bits must end in the same result as asking for 16,
    // because the fallback depth is refused as well.
    const Case cases[] = {
        {"full screen", [](Testing::Faults& f) { f.refuseFullScreen = true; }, true, 32,
         RESULT_EXCLUSIVE_FAIL, "SetCooperativeLevel FullScreen: ", false},
        {"every mode at 32 bits", [](Testing::Faults& f) { f.refuseAllModes = true; }, true, 32,
         RESULT_DISPCHANGE_FAIL, "SetDisplayMode FullScreen: ", false},
        {"every mode at 16 bits", [](Testing::Faults& f) { f.refuseAllModes = true; }, true, 16,
         RESULT_DISPCHANGE_FAIL, "SetDisplayMode FullScreen: ", false},
        {"the draw surface",
         [](Testing::Faults& f) {
             f.failCreateSurfaceNth = 2;  // the primary is the first
             f.failCreateSurfaceCode = Platform::Display::DDERR_OUTOFVIDEOMEMORY;
         },
         false, 32, RESULT_SURFACE_FAIL,
         "CreateSurface Windowed DrawSurface: DDERR_OUTOFVIDEOMEMORY", true},
        {"the clipper", [](Testing::Faults& f) { f.failCreateClipper = true; }, false, 32,
         RESULT_FAIL, "CreateClipper Windowed: ", false},
        {"both entry points",
         [](Testing::Faults& f) {
             // Hiding only the newer entry point is not a failure, as the next test shows; set-up
             // gives up when both are gone.
             f.hideDirectDrawCreate = true;
             f.hideDirectDrawCreateEx = true;
         },
         false, 32, RESULT_DD_CREATE_FAIL, "DirectDrawCreate: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh value on each turn, so that only this case's refusal is active.
        Testing::Faults faults;
        c.refuse(faults);
        Testing::SetFaults(faults);
        {
            DDInterface display;
            display.requestedBitsPerPixel = c.depth;
            EXPECT_EQ(display.InitDisplay(MakeWindow(c.fullScreen), !c.fullScreen), c.result);
            // rfind with position 0 can match only at the very start, so the second form is a
            // prefix test. It is used where the rest of the text is not fixed here.
            if (c.wholeText)
                EXPECT_EQ(display.errorText, c.errorText);
            else
                EXPECT_EQ(display.errorText.rfind(c.errorText, 0), 0u) << display.errorText;
            EXPECT_FALSE(display.IsInitialized());
            display.ReleaseAll();
        }
        // Counted after the display is gone, so a surface that is left over here was truly lost.
        EXPECT_EQ(Platform::Display::LiveSurfaceCount(), baseline);
    }
}

// With the newer entry point hidden, set-up takes the older one. directDraw7 stays null for the
// whole life of such a display, so code that uses it must allow for that.
TEST_F(DisplayFaultTest, TheFirstVersionPathSetsUpAlike) {
    Testing::Faults faults;
    faults.hideDirectDrawCreateEx = true;
    Testing::SetFaults(faults);
    DDInterface display;
    ASSERT_EQ(display.InitDisplay(MakeWindow(false), true), RESULT_OK) << display.errorText;
    EXPECT_EQ(display.directDraw7, nullptr);
    EXPECT_TRUE(display.PresentFrame(nullptr));
}

TEST_F(DisplayFaultTest, ReleaseAllGivesEverySurfaceBack) {
    Window::WindowHandle window = MakeWindow(false);
    {
        DDInterface display;
        ASSERT_EQ(display.InitDisplay(window, true), RESULT_OK);
        EXPECT_GT(Platform::Display::LiveSurfaceCount(), baseline);
        // A second set-up without a release must first drop what the first one made; otherwise the
        // count below would stay above the baseline.
        ASSERT_EQ(display.InitDisplay(window, true), RESULT_OK);  // starts clean
        display.ReleaseAll();
        EXPECT_EQ(Platform::Display::LiveSurfaceCount(), baseline);
        EXPECT_EQ(display.ScreenImage(), nullptr);
        EXPECT_EQ(display.LiveImageCount(), 0);
        display.SetDrawInVideoMemory(false);  // only stored while released
        EXPECT_EQ(display.ScreenImage(), nullptr);
    }
    {
        DDInterface display;
        ASSERT_EQ(display.InitDisplay(MakeWindow(true), false), RESULT_OK);
        display.ReleaseAll();
        EXPECT_EQ(Platform::Display::LiveSurfaceCount(), baseline);
    }
    {
        // A failed set-up keeps what it made until the release.
        Testing::Faults faults;
        // The clipper fails after surfaces have been made, so this covers the release of a
        // half-finished set-up.
        faults.failCreateClipper = true;
        Testing::SetFaults(faults);
        DDInterface display;
        EXPECT_EQ(display.InitDisplay(window, true), RESULT_FAIL);
        display.ReleaseAll();
        EXPECT_EQ(Platform::Display::LiveSurfaceCount(), baseline);
    }
}

TEST_F(DisplayFaultTest, TheScreenImageWrapsTheDrawSurfaceOrTheVideoMemorySecondary) {
    DDInterface display;
    ASSERT_EQ(display.InitDisplay(MakeWindow(false), true), RESULT_OK);
    ASSERT_NE(display.ScreenImage(), nullptr);
    EXPECT_EQ(display.ScreenImage()->CurrentSurface(), display.DrawSurface());
    EXPECT_FALSE(display.ScreenImage()->noSoftwareAccess);
    // Switches a live display without another InitDisplay. The secondary surface is then the
    // target and is marked as closed to software access; switching back returns to the draw
    // surface.
    display.SetDrawInVideoMemory(true);
    EXPECT_EQ(display.ScreenImage()->CurrentSurface(), display.SecondarySurface());
    EXPECT_TRUE(display.ScreenImage()->noSoftwareAccess);
    EXPECT_TRUE(display.PresentFrame(nullptr));
    display.SetDrawInVideoMemory(false);
    EXPECT_EQ(display.ScreenImage()->CurrentSurface(), display.DrawSurface());
}

TEST_F(DisplayFaultTest, MakeSurfaceNeedsADisplay) {
    DDInterface display;
    Platform::Display::SurfaceDesc desc;
    desc.flags = Platform::Display::DDSD_CAPS | Platform::Display::DDSD_WIDTH |
                 Platform::Display::DDSD_HEIGHT;
    desc.width = desc.height = 8;
    // Starts as a non-null address that is no surface, so the null check below proves that
    // MakeSurface clears the result on failure and does not merely leave it alone.
    Platform::Display::Surface* made = reinterpret_cast<Platform::Display::Surface*>(&desc);
    EXPECT_TRUE(Platform::Display::Failed(display.MakeSurface(desc, &made)));
    EXPECT_EQ(made, nullptr);
}

// Following the beam splits the copy in two halves; the frame is the same.
TEST_F(DisplayFaultTest, TheBeamFollowingCopyShowsTheWholeFrame) {
    DDInterface display;
    ASSERT_EQ(display.InitDisplay(MakeWindow(false), true), RESULT_OK);
    Platform::Display::BltFx fx;
    // Three different bytes, so swapped channels would show up too.
    fx.fillColor = 0x123456;
    ASSERT_EQ(display.DrawSurface()->Blt(nullptr, nullptr, nullptr,
                                         Platform::Display::DDBLT_COLORFILL, &fx),
              Platform::Display::DD_OK);
    display.waitForVSync = true;
    display.sleepPacing = false;
    for (int i = 0; i < 3; ++i) {
        // Both tick values are unsigned, so the difference stays right even if the counter wraps
        // between them.
        uint32_t start = Platform::Clock::TickCount();
        ASSERT_TRUE(display.PresentFrame(nullptr)) << display.errorText;
        EXPECT_LE(Platform::Clock::TickCount() - start, 450u);  // two bounded waits at most
    }
    Headless::Frame frame = Headless::LastFrame();
    ASSERT_EQ(frame.width, 800);
    EXPECT_EQ(frame.pixels[0] & 0xFFFFFFu, 0x123456u);
    // Index 599 * 800 + 799 is the last pixel. Together with the first one it checks both halves
    // of the split copy.
    EXPECT_EQ(frame.pixels[599 * 800 + 799] & 0xFFFFFFu, 0x123456u);
}

// The frame a player first sees is the same in both modes.
TEST_F(DisplayTest, TheFirstFrameIsTheSameWindowedAndFullScreen) {
    std::vector<uint32_t> frames[2];
    for (int mode = 0; mode < 2; ++mode) {
        // The desktop has the size of the drawing area, so full screen runs at 1:1 without bars
        // and the two frames can be compared pixel by pixel.
        SetUpDesktop(800, 600, 60);
        {
            DDInterface display;
            bool windowedMode = mode == 0;
            ASSERT_EQ(display.InitDisplay(MakeWindow(!windowedMode), windowedMode), RESULT_OK);
            Graphics g(display.ScreenImage());
            g.SetColor(Color(200, 40, 90));
            g.FillRect(100, 80, 300, 200);
            g.SetColor(Color(10, 220, 30));
            g.FillRect(0, 0, 800, 20);
            ASSERT_TRUE(display.PresentFrame(nullptr)) << display.errorText;
            Headless::Frame frame = Headless::LastFrame();
            ASSERT_EQ(frame.width, 800);
            ASSERT_EQ(frame.height, 600);
            // The top byte is cleared because it carries no colour and might differ between the
            // two modes.
            for (uint32_t& p : frame.pixels)
                p &= 0xFFFFFFu;
            frames[mode] = frame.pixels;
            // The fill itself may differ from the colour in the lowest bit.
            uint32_t p = frame.pixels[100 * 800 + 150];
            // The sampled pixel is column 150, row 100, well inside the first filled rectangle,
            // which spans columns 100 to 399 and rows 80 to 279.
            EXPECT_NEAR(static_cast<int>(p >> 16), 200, 1);
            EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 40, 1);
            EXPECT_NEAR(static_cast<int>(p & 0xFF), 90, 1);
        }
        Testing::Reset();
        Window::Shutdown();
    }
    EXPECT_TRUE(frames[0] == frames[1]);
}

// A frame that changed in a few areas shows all of them at once, in one present,
// and a later frame's areas leave the earlier ones shown: at 1:1 (where a whole
// frame would flip), at a whole factor and at a fractional one.
TEST_F(DisplayTest, AFrameOfSeveralAreasShowsThemAllInOnePresent) {
    // The scale is kept in thousandths to stay in whole numbers: 1024 / 800 = 1.28 becomes 1280.
    // All three desktops are 4 to 3, so there are no bars and no offset to add.
    const struct {
        int width, height, scale1000;
    } desktops[] = {{800, 600, 1000}, {1600, 1200, 2000}, {1024, 768, 1280}};
    for (const auto& desktop : desktops) {
        SCOPED_TRACE(desktop.width);
        SetUpDesktop(desktop.width, desktop.height, 60);
        {
            DDInterface display;
            ASSERT_EQ(display.InitDisplay(MakeWindow(true), false), RESULT_OK);
            Graphics g(display.ScreenImage());
            g.SetColor(Color(0, 0, 0));
            g.FillRect(0, 0, 800, 600);
            ASSERT_TRUE(display.PresentFrame(nullptr)) << display.errorText;
            const Rect areas[] = {{100, 100, 40, 30}, {500, 300, 60, 20}, {300, 450, 30, 30}};
            const Color colours[] = {Color(250, 0, 0), Color(0, 250, 0), Color(0, 0, 250)};
            // The centre of an area as the screen shows it.
            const auto shown = [&](const Rect& r) {
                const Headless::Frame frame = Headless::LastFrame();
                const int x = (r.x + r.width / 2) * desktop.scale1000 / 1000;
                const int y = (r.y + r.height / 2) * desktop.scale1000 / 1000;
                return frame.pixels[static_cast<size_t>(y) * frame.width + x] & 0xFFFFFFu;
            };
            // The fill may differ from the colour in the lowest bit.
            const auto near = [](uint32_t p, const Color& c) {
                return std::abs(static_cast<int>(p >> 16) - c.red) <= 1 &&
                       std::abs(static_cast<int>((p >> 8) & 0xFF) - c.green) <= 1 &&
                       std::abs(static_cast<int>(p & 0xFF) - c.blue) <= 1;
            };
            for (int i = 0; i < 2; ++i) {
                g.SetColor(colours[i]);
                g.FillRect(areas[i].x, areas[i].y, areas[i].width, areas[i].height);
            }
            // Two areas in one call must cost one present, not one for each area.
            const int before = Platform::Display::Testing::GetCounters().present;
            ASSERT_TRUE(display.PresentFrameAreas({areas[0], areas[1]})) << display.errorText;
            EXPECT_EQ(Platform::Display::Testing::GetCounters().present, before + 1);
            EXPECT_TRUE(near(shown(areas[0]), colours[0])) << std::hex << shown(areas[0]);
            EXPECT_TRUE(near(shown(areas[1]), colours[1])) << std::hex << shown(areas[1]);
            // Only the third area is passed this time. The first two must still be visible
            // afterwards, which would fail if the present brought up a buffer that never received
            // them.
            g.SetColor(colours[2]);
            g.FillRect(areas[2].x, areas[2].y, areas[2].width, areas[2].height);
            ASSERT_TRUE(display.PresentFrameAreas({areas[2]})) << display.errorText;
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(near(shown(areas[i]), colours[i]))
                    << i << " " << std::hex << shown(areas[i]);
        }
        Platform::Display::Testing::Reset();
        Window::Shutdown();
    }
}

}  // namespace
}  // namespace Tamo
