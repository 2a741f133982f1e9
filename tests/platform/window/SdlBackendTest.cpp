// The SDL backend on SDL's dummy video driver (no display): a framed window is
// created, shown, presented to and destroyed; a full-screen one covers the desktop.
#include <gtest/gtest.h>

#include <cstdlib>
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
