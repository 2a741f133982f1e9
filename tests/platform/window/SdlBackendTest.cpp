// The SDL backend on SDL's dummy video driver (no display): a framed window is
// created, shown, presented to and destroyed; a full-screen one covers the desktop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/window/Window.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace Platform::Window;
using TamoTest::ReceivedIds;
using TamoTest::ReceivedMessages;

class SdlDummy : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        unsetenv("TAMO_WINDOW");
        ASSERT_TRUE(Initialize());
        ASSERT_EQ(CurrentBackend(), Backend::Sdl);
        ReceivedMessages().clear();
    }
    void TearDown() override { Shutdown(); }
    TamoTest::TempHome home_;
};

TEST_F(SdlDummy, FramedWindowPresentsAndIsDestroyed) {
    WindowHandle w = TamoTest::MakeFramedWindow(10, 20, 802, 631, false);
    ASSERT_NE(w, 0u);
    EXPECT_FALSE(IsVisible(w));
    ShowWindow(w, SW_SHOWNORMAL);
    EXPECT_TRUE(IsVisible(w));
    EXPECT_EQ(GetClientRect(w).Width(), 800);
    EXPECT_EQ(GetClientRect(w).Height(), 600);

    std::vector<uint32_t> pixels(800 * 600, 0x336699);
    Present(w, pixels.data(), 800 * 4, 800, 600, {0, 0, 800, 600}, {0, 0, 800, 600});
    Present(w, pixels.data(), 800 * 4, 800, 600, {10, 10, 20, 20}, {100, 0, 700, 600});
    // A dirty rectangle reaching outside the drawing area is clipped, not read.
    Present(w, pixels.data(), 800 * 4, 800, 600, {-50, 590, 900, 700}, {0, 0, 400, 300});
    SetWindowTitle(w, "Caf\xE9");
    std::vector<uint32_t> icon(16 * 16, 0xFFFF0000);
    SetWindowIcon(w, icon.data(), 16, 16);
    TamoTest::PumpAll();

    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(ReceivedIds().front(), WM_CREATE);
    bool destroyed = false;
    for (uint32_t id : ReceivedIds())
        destroyed |= id == WM_DESTROY;
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(PumpMessage() && IsWindow(w));
}

// The client corners of the WM_MOVE messages received so far.
std::vector<IntPoint> MovesReceived() {
    std::vector<IntPoint> moves;
    for (const TamoTest::Received& r : ReceivedMessages())
        if (r.message == WM_MOVE)
            moves.push_back({static_cast<int16_t>(r.lparam & 0xFFFF),
                             static_cast<int16_t>((r.lparam >> 16) & 0xFFFF)});
    return moves;
}

// SDL tells of no move it was asked for: the program's own moves must still reach
// the procedure as WM_MOVE at the client's new corner, hidden window or shown, and
// the normal position must follow, since that is the place the program stores.
TEST_F(SdlDummy, OwnMovesPostMoveMessages) {
    WindowHandle w = TamoTest::MakeFramedWindow(10, 20, 802, 631, false);
    ASSERT_NE(w, 0u);
    TamoTest::PumpAll();
    ReceivedMessages().clear();
    MoveWindow(w, 239, 150, 802, 631);
    TamoTest::PumpAll();
    std::vector<IntPoint> moves = MovesReceived();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, 240);
    EXPECT_EQ(moves[0].y, 180);
    EXPECT_EQ(GetWindowPlacement(w).normalPosition.left, 239);
    EXPECT_EQ(GetWindowPlacement(w).normalPosition.top, 150);

    ShowWindow(w, SW_SHOWNORMAL);
    TamoTest::PumpAll();
    ReceivedMessages().clear();
    MoveWindow(w, 300, 200, 802, 631);
    TamoTest::PumpAll();
    moves = MovesReceived();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().x, 301);
    EXPECT_EQ(moves.back().y, 230);
    Placement placement = GetWindowPlacement(w);
    EXPECT_EQ(placement.showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(placement.normalPosition.left, 300);
    EXPECT_EQ(placement.normalPosition.top, 200);

    // Put where it stands, it has not moved.
    ReceivedMessages().clear();
    MoveWindow(w, 300, 200, 802, 631);
    TamoTest::PumpAll();
    EXPECT_TRUE(MovesReceived().empty());
    DestroyWindow(w);
}

// The only SDL window there is, and what its surface shows at (x, y).
SDL_Window* OnlySdlWindow() {
    for (uint32_t id = 1; id < 64; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            return window;
    return nullptr;
}
uint32_t Shown(SDL_Window* window, int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    uint32_t v = 0;
    std::memcpy(&v, static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    return v & 0xFFFFFF;
}

// Presents that write straight into the software renderer's surface must leave
// what a full render would: the frame unscaled at its destination, black around
// it, each dirty rectangle's pixels new and the rest as before; and when the
// destination moves, the renderer draws the frame the direct presents built.
TEST_F(SdlDummy, DirtyPresentsShowWhatAFullRenderWould) {
    WindowHandle w = TamoTest::MakeFramedWindow(10, 20, 802, 631, false);
    ASSERT_NE(w, 0u);
    ShowWindow(w, SW_SHOWNORMAL);
    TamoTest::PumpAll();
    SDL_Window* window = OnlySdlWindow();
    ASSERT_NE(window, nullptr);
    const int fw = 400, fh = 300;
    std::vector<uint32_t> a(fw * fh), b(fw * fh);
    for (int i = 0; i < fw * fh; ++i) {
        a[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        b[static_cast<size_t>(i)] = ~a[static_cast<size_t>(i)] & 0xFFFFFF;
    }
    const IntRect first{200, 150, 600, 450}, moved{0, 300, 400, 600};
    const IntRect spots[] = {
        {10, 10, 60, 40}, {0, 0, 1, 1}, {399, 299, 400, 300}, {100, 0, 300, 300}};
    Present(w, a.data(), fw * 4, fw, fh, {0, 0, fw, fh}, first);
    std::vector<uint32_t> frame = a;
    for (const IntRect& r : spots) {
        Present(w, b.data(), fw * 4, fw, fh, r, first);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                frame[static_cast<size_t>(y * fw + x)] = b[static_cast<size_t>(y * fw + x)];
    }
    for (const IntRect& d : {first, moved}) {
        if (d == moved)
            Present(w, b.data(), fw * 4, fw, fh, {0, 0, 0, 0}, moved);
        for (int y = 0; y < 600; y += 3)
            for (int x = 0; x < 800; x += 3) {
                const bool inside = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
                const uint32_t want =
                    inside ? frame[static_cast<size_t>((y - d.top) * fw + x - d.left)] : 0;
                ASSERT_EQ(Shown(window, x, y), want) << x << "," << y;
            }
    }
    DestroyWindow(w);
}

// A close the desktop sent for a window that the program then replaced (a switch of
// screen mode destroys the window and makes a new one in the same update) is still
// a close of the program's window.
TEST_F(SdlDummy, ACloseOfAReplacedWindowReachesTheWindowThatReplacedIt) {
    WindowHandle old = TamoTest::MakeFramedWindow();
    ASSERT_NE(old, 0u);
    TamoTest::PumpAll();
    SDL_Window* native = OnlySdlWindow();
    ASSERT_NE(native, nullptr);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(native);
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    DestroyWindow(old);
    WindowHandle replacement = TamoTest::MakeFramedWindow();
    ASSERT_NE(replacement, 0u);
    ReceivedMessages().clear();
    TamoTest::PumpAll();
    int closes = 0;
    for (const TamoTest::Received& r : ReceivedMessages()) {
        if (r.message == WM_CLOSE) {
            EXPECT_EQ(r.window, replacement);
            ++closes;
        }
    }
    EXPECT_EQ(closes, 1);
    DestroyWindow(replacement);
}

TEST_F(SdlDummy, FullScreenWindowCoversTheDesktop) {
    WindowDesc desc;
    desc.kind = WindowKind::FullScreen;
    desc.procedure = TamoTest::RecordingProc;
    WindowHandle w = CreateWindow(desc);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(IsVisible(w));
    EXPECT_GT(GetDesktopWidth(), 0);
    EXPECT_EQ(GetClientRect(w).Width(), GetDesktopWidth());
    std::vector<uint32_t> pixels(64 * 48, 0);
    Present(w, pixels.data(), 64 * 4, 64, 48, {0, 0, 64, 48}, GetClientRect(w));
    CursorHandle arrow = LoadSystemCursor(IDC_ARROW);
    SetCursor(arrow);
    SetCursor(0);
    EXPECT_EQ(GetCurrentCursor(), 0u);
    DestroyWindow(w);
}

}  // namespace
