// The software cursor on a headless display with an injected cursor picture: what
// it leaves on the screen surface after each write, not only at the end.
#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "platform/display/DisplayTesting.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace Tamo {
namespace {

namespace Window = Platform::Window;
namespace Headless = Platform::Window::Headless;
namespace Dd = Platform::Display;

// The tests put a solid square cursor on a patterned screen surface and read that surface back
// pixel by pixel to see what was drawn and what was restored. A test calls MakeDisplay (or builds
// a full-screen display by hand), fills the surfaces, hands the picture over with UseCursorImage,
// then moves it by setting cursorX and cursorY before PresentFrame or by PlaceCursor. PictureAt
// and ExpectScreen turn a drawing-area position into the expected screen, so both need the display
// to exist.
constexpr uint32_t kCursorColor = 0xFF00FF;
constexpr int kCursorSize = 16;

Window::LRESULT Procedure(Window::WindowHandle window, uint32_t message, Window::WPARAM wparam,
                          Window::LPARAM lparam) {
    return Window::DefaultProcessing(window, message, wparam, lparam);
}

// Each channel mixes x and y differently, so pixels put back at a wrong place show up. Pattern(10,
// 3) is 0x4F090F: 79, 9 and 15. It can't equal kCursorColor: a zero green byte needs x and y equal
// in their low 8 bits, and then red is the low byte of 10x, which is even and so not 0xFF.
// Negative coordinates just wrap in the masks.
uint32_t Pattern(int x, int y) {
    return (static_cast<uint32_t>(x * 7 + y * 3) & 0xFF) << 16 |
           (static_cast<uint32_t>(x ^ y) & 0xFF) << 8 | (static_cast<uint32_t>(y * 5) & 0xFF);
}

// A whole surface read out as XRGB words.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> words;
    // The words are packed without the surface's pitch, so width alone is the stride.
    uint32_t At(int x, int y) const {
        return words[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The pitch is in bytes and may exceed the row's pixels, so rows are stepped on a byte pointer
// before the cast to words. The copy stays valid after Unlock and can be compared later.
Pixels Read(Dd::Surface* surface) {
    Pixels p;
    Dd::SurfaceDesc desc;
    EXPECT_EQ(surface->Lock(nullptr, &desc, Dd::DDLOCK_WAIT | Dd::DDLOCK_READONLY, nullptr),
              Dd::DD_OK);
    p.width = static_cast<int>(desc.width);
    p.height = static_cast<int>(desc.height);
    p.words.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(desc.surface) + static_cast<ptrdiff_t>(y) * desc.pitch);
        // The top byte of an XRGB word is no colour, so it is masked off to let words compare
        // equal with Pattern and kCursorColor.
        for (int x = 0; x < p.width; ++x)
            p.words[static_cast<size_t>(y) * static_cast<size_t>(p.width) +
                    static_cast<size_t>(x)] = row[x] & 0xFFFFFFu;
    }
    surface->Unlock(nullptr);
    return p;
}

// The offset is where the drawing area begins on the surface: with 300, 250 the surface pixel
// there gets Pattern(0, 0). ExpectScreen must be given the same offset.
void FillPattern(Dd::Surface* surface, int offsetX = 0, int offsetY = 0) {
    Dd::SurfaceDesc desc;
    ASSERT_EQ(surface->Lock(nullptr, &desc, Dd::DDLOCK_WAIT, nullptr), Dd::DD_OK);
    for (uint32_t y = 0; y < desc.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.surface) +
                                                static_cast<ptrdiff_t>(y) * desc.pitch);
        for (uint32_t x = 0; x < desc.width; ++x)
            row[x] = Pattern(static_cast<int>(x) - offsetX, static_cast<int>(y) - offsetY);
    }
    surface->Unlock(nullptr);
}

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Window::Initialize(Window::Backend::Headless));
        Headless::Desktop desktop;
        desktop.width = 1024;
        desktop.height = 768;
        desktop.workArea = {0, 0, 1024, 768};
        desktop.refreshRate = 60;
        Headless::SetDesktop(desktop);
        // Alpha is full in every word, so a pixel under the cursor has to read exactly
        // kCursorColor, with no blend to allow for.
        std::vector<uint32_t> words(kCursorSize * kCursorSize, 0xFF000000u | kCursorColor);
        cursor.CopyPixelsIn(words.data(), kCursorSize, kCursorSize, true);
    }
    // The order reverses the set-up: the display goes before the display layer and the window
    // system it was built on.
    void TearDown() override {
        display.reset();
        Dd::Testing::Reset();
        Window::Shutdown();
    }
    // The origin is given twice, to the simulated desktop and to the display's clientOrigin, and
    // the two must agree because PictureAt adds clientOrigin to find the cursor on the screen.
    void MakeDisplay(int originX = 0, int originY = 0) {
        Dd::Testing::Desktop desktop;
        desktop.clientOriginX = originX;
        desktop.clientOriginY = originY;
        Dd::Testing::SetDesktop(desktop);
        Window::WindowDesc desc;
        desc.kind = Window::WindowKind::Framed;
        desc.title = "cursor";
        desc.width = 802;
        desc.height = 631;
        desc.procedure = Procedure;
        Window::WindowHandle window = Window::CreateWindow(desc);
        Window::ShowWindow(window, Window::SW_SHOWNORMAL);
        display = std::make_unique<DDInterface>();
        display->clientOrigin = {originX, originY};
        ASSERT_EQ(display->InitDisplay(window, true), RESULT_OK) << display->errorText;
    }
    // The cursor picture's rectangle on the screen when centred on (x, y) of the
    // drawing area.
    Rect PictureAt(int x, int y) const {
        // At 200, 150 with origin 0, 0 this is 192, 142, 16 x 16. At 720, 514 with origin 300, 250
        // it starts at 1012, 756 and ends at 1028, 772, so only 12 x 12 pixels lie on a 1024 x 768
        // screen.
        return Rect(x - kCursorSize / 2 + display->clientOrigin.x,
                    y - kCursorSize / 2 + display->clientOrigin.y, kCursorSize, kCursorSize);
    }
    static bool Inside(const Rect& r, int x, int y) {
        return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    }
    // Every screen pixel is the cursor inside `picture` (clipped to the screen) and
    // the background elsewhere.
    void ExpectScreen(const Rect& picture, int offsetX, int offsetY) {
        Pixels screen = Read(display->PrimarySurface());
        int wrong = 0;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) {
                // A rectangle without width or height holds no pixel, so passing an empty one asks
                // for the background alone.
                uint32_t want =
                    Inside(picture, x, y) ? kCursorColor : Pattern(x - offsetX, y - offsetY);
                // The counter rises only on a mismatch, so the first three are printed and the
                // rest are merely counted for the check below.
                if (screen.At(x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << screen.At(x, y)
                                  << " instead of " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    // Declared before the display, which is handed its address, so it is also destroyed after it.
    MemoryImage cursor;
    std::unique_ptr<DDInterface> display;
};

TEST_F(CursorTest, ThePresentedFrameShowsTheCursorAndTheDrawingStaysUntouched) {
    MakeDisplay();
    FillPattern(display->DrawSurface());
    FillPattern(display->PrimarySurface());
    // Taken before any cursor exists, as the reference for the comparison after the present.
    Pixels before = Read(display->DrawSurface());
    ASSERT_TRUE(display->UseCursorImage(&cursor));
    // The cursor thread only stores the position while presents are due.
    display->cursorX = 200;
    display->cursorY = 150;
    ASSERT_TRUE(display->PresentFrame(nullptr)) << display->errorText;
    EXPECT_TRUE(display->cursorOnScreen);
    EXPECT_EQ(display->drawnCursorX, 200);
    // The erase put back exactly what lay under the cursor.
    EXPECT_TRUE(Read(display->DrawSurface()).words == before.words);
    ExpectScreen(PictureAt(200, 150), 0, 0);

    // Moved far: the old place shows the frame again.
    display->PlaceCursor(600, 400);
    // No present lies between the move and this check, so PlaceCursor itself must restore the old
    // place and draw the new one.
    ExpectScreen(PictureAt(600, 400), 0, 0);
    EXPECT_EQ(display->drawnCursorX, 600);

    // Without a picture the next frame has no cursor at all.
    EXPECT_TRUE(display->UseCursorImage(nullptr));
    ASSERT_TRUE(display->PresentFrame(nullptr));
    EXPECT_FALSE(display->cursorOnScreen);
    ExpectScreen(Rect(), 0, 0);
}

TEST_F(CursorTest, ASmallMoveNeverShowsTheBackgroundWhereTheCursorStays) {
    MakeDisplay();
    FillPattern(display->DrawSurface());
    FillPattern(display->PrimarySurface());
    ASSERT_TRUE(display->UseCursorImage(&cursor));
    display->cursorX = 300;
    display->cursorY = 300;
    ASSERT_TRUE(display->PresentFrame(nullptr));
    ASSERT_TRUE(display->cursorOnScreen);

    // The observer captures these by reference. The target is set before PlaceCursor and the start
    // moved up after it, so during the writes they describe the move in progress.
    int fromX = 300, fromY = 300, toX = 300, toY = 300;
    int checks = 0;
    display->cursorWriteObserver = [&](Dd::Surface* target) {
        ASSERT_EQ(target, display->PrimarySurface());
        // For the first move, 3, 2, the pictures start at 292, 292 and 295, 294 and share 13 x 14
        // pixels. Even the longest diagonal move, -15, -15, leaves one shared pixel to check.
        Rect stays = Rect::OverlapRect(PictureAt(fromX, fromY), PictureAt(toX, toY));
        Pixels screen = Read(target);
        for (int y = stays.y; y < stays.y + stays.height; ++y)
            for (int x = stays.x; x < stays.x + stays.width; ++x)
                ASSERT_EQ(screen.At(x, y), kCursorColor) << x << ", " << y;
        ++checks;
    };
    const int moves[][2] = {{3, 2}, {-5, 1}, {10, -7}, {0, 12}, {-15, -15}, {1, 0}};
    for (const auto& m : moves) {
        toX = fromX + m[0];
        toY = fromY + m[1];
        display->PlaceCursor(toX, toY);
        fromX = toX;
        fromY = toY;
    }
    // The observer refers to locals of this test, while the display lives on until TearDown, so it
    // must be taken off here.
    display->cursorWriteObserver = nullptr;
    // Six moves with two writes each; without this count an observer that is not called would let
    // the test pass.
    EXPECT_GE(checks, 12);  // each move writes the old and the new place
    ExpectScreen(PictureAt(fromX, fromY), 0, 0);
}

TEST_F(CursorTest, ACursorPastTheScreenEdgeShowsOnlyItsVisiblePart) {
    // The window's client area starts at 300, 250 and reaches past the 1024 x 768
    // screen: the save under a cursor near its bottom-right corner is refused and
    // retried clipped to the screen.
    MakeDisplay(300, 250);
    FillPattern(display->PrimarySurface(), 300, 250);
    ASSERT_TRUE(display->UseCursorImage(&cursor));
    display->PlaceCursor(720, 514);  // the picture's centre at 1020, 764 on the screen
    EXPECT_TRUE(display->cursorOnScreen);
    ExpectScreen(PictureAt(720, 514), 300, 250);

    // The picture now starts at 1014, 757 and shows 10 x 11 pixels. The check also proves that
    // what was saved from the clipped first place went back correctly.
    display->PlaceCursor(722, 515);  // a small move along the edge
    EXPECT_TRUE(display->cursorOnScreen);
    ExpectScreen(PictureAt(722, 515), 300, 250);

    display->PlaceCursor(400, 300);
    ExpectScreen(PictureAt(400, 300), 300, 250);
}

TEST_F(CursorTest, PlacementDuringAPresentationOnlyStoresThePosition) {
    MakeDisplay();
    ASSERT_TRUE(display->UseCursorImage(&cursor));
    // Handing over the picture already in use changes nothing, which the false result reports.
    EXPECT_FALSE(display->UseCursorImage(&cursor));
    // Set by hand to imitate a present under way. Once it is cleared, the next PresentFrame must
    // pick up the stored position.
    display->presenting = true;
    display->PlaceCursor(50, 60);
    EXPECT_EQ(display->cursorX, 50);
    EXPECT_FALSE(display->cursorOnScreen);
    display->presenting = false;
    ASSERT_TRUE(display->PresentFrame(nullptr));
    EXPECT_EQ(display->drawnCursorX, 50);
    EXPECT_EQ(display->drawnCursorY, 60);
    EXPECT_TRUE(display->cursorOnScreen);
}

// Full screen scaled 2:1: the cursor keeps its size and goes where the picture
// shows the drawing area's point; moving it restores the scaled frame.
TEST_F(CursorTest, AScaledFullScreenFrameCarriesTheCursorToItsPlace) {
    // This replaces the desktop from SetUp and has to precede the window and InitDisplay, so that
    // 800 x 600 fills 1600 x 1200 exactly twofold.
    Headless::Desktop desktop;
    desktop.width = 1600;
    desktop.height = 1200;
    desktop.workArea = {0, 0, 1600, 1200};
    desktop.refreshRate = 60;
    Headless::SetDesktop(desktop);
    Window::WindowDesc desc;
    desc.kind = Window::WindowKind::FullScreen;
    desc.title = "cursor";
    desc.width = 800;
    desc.height = 600;
    desc.procedure = Procedure;
    display = std::make_unique<DDInterface>();
    ASSERT_EQ(display->InitDisplay(Window::CreateWindow(desc), false), RESULT_OK)
        << display->errorText;
    ASSERT_EQ(display->presentationRect, Rect(0, 0, 1600, 1200));
    FillPattern(display->DrawSurface());
    ASSERT_TRUE(display->UseCursorImage(&cursor));
    display->cursorX = 400;
    display->cursorY = 300;
    ASSERT_TRUE(display->PresentFrame(nullptr)) << display->errorText;
    EXPECT_TRUE(display->cursorOnScreen);
    // Takes the centre in screen pixels, twice the drawing-area position, while the picture's size
    // is not doubled.
    auto expect = [&](int centreX, int centreY) {
        Rect picture(centreX - kCursorSize / 2, centreY - kCursorSize / 2, kCursorSize,
                     kCursorSize);
        Pixels screen = Read(display->PrimarySurface());
        ASSERT_EQ(screen.width, 1600);
        int wrong = 0;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) {
                // Each drawing pixel covers a 2 x 2 block, so screen pixels 806 and 807 both show
                // column 403.
                uint32_t want = Inside(picture, x, y) ? kCursorColor : Pattern(x / 2, y / 2);
                if (screen.At(x, y) != want)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << centreX << ", " << centreY;
    };
    expect(800, 600);
    // The centre moves only 6, 2 screen pixels, so the old and new pictures overlap; the next move
    // goes clear of both.
    display->PlaceCursor(403, 301);
    expect(806, 602);
    display->PlaceCursor(100, 100);
    expect(200, 200);
}

}  // namespace
}  // namespace Tamo
