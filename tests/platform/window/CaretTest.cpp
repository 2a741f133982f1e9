// The system caret on the headless backend: its life cycle with Win32's hide
// count, and the mapping of its position through the window's last presentation.
#include <gtest/gtest.h>

#include <vector>

#include "platform/system/Clock.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace Platform::Window;

class WindowCaret : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TamoTest::StartHeadless());
        window = TamoTest::MakeFramedWindow();
        ASSERT_NE(window, 0u);
    }
    void TearDown() override { Shutdown(); }

    void PresentOnto(IntRect destination) {
        std::vector<uint32_t> pixels(800 * 600, 0);
        Present(window, pixels.data(), 800 * 4, 800, 600, {0, 0, 800, 600}, destination);
    }

    TamoTest::TempHome home_;
    WindowHandle window = 0;
};

TEST_F(WindowCaret, LifeCycleFollowsTheHideCount) {
    EXPECT_FALSE(SetCaretPos(1, 2));
    EXPECT_FALSE(ShowCaret(window));
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(CreateCaret(0xDEAD, 0, 0));

    ASSERT_TRUE(CreateCaret(window, 0, 0));
    Headless::CaretState caret = Headless::GetCaret();
    EXPECT_TRUE(caret.exists);
    EXPECT_EQ(caret.owner, window);
    EXPECT_FALSE(caret.visible);  // created hidden
    EXPECT_TRUE(ShowCaret(0));
    EXPECT_TRUE(Headless::GetCaret().visible);
    // Hidden twice needs showing twice.
    EXPECT_TRUE(HideCaret(window));
    EXPECT_TRUE(HideCaret(window));
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_FALSE(Headless::GetCaret().visible);
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_TRUE(Headless::GetCaret().visible);
    EXPECT_FALSE(ShowCaret(window + 1000));  // not its window

    EXPECT_TRUE(SetCaretPos(30, 40));
    EXPECT_EQ(Headless::GetCaret().x, 30);
    EXPECT_EQ(Headless::GetCaret().y, 40);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(Headless::GetCaret().exists);
    EXPECT_FALSE(SetCaretPos(1, 1));

    // Destroying its window takes the caret with it.
    ASSERT_TRUE(CreateCaret(window, 0, 0));
    DestroyWindow(window);
    EXPECT_FALSE(Headless::GetCaret().exists);
}

TEST_F(WindowCaret, PositionMapsThroughThePresentationRectangle) {
    const struct {
        IntRect destination;
        int x, y;
        IntRect client;
    } cases[] = {
        // Doubled: drawing-area pixels land twice as far; the 0 x 0 caret is 1 x 1.
        {{0, 0, 1600, 1200}, 100, 50, {200, 100, 201, 101}},
        // Letterboxed 4:3 inside a wider client.
        {{160, 0, 1120, 720}, 400, 300, {640, 360, 641, 361}},
        {{0, 0, 800, 600}, 7, 9, {7, 9, 8, 10}},
    };
    ASSERT_TRUE(CreateCaret(window, 0, 0));
    for (const auto& c : cases) {
        PresentOnto(c.destination);
        ASSERT_TRUE(SetCaretPos(c.x, c.y));
        IntRect got = Headless::GetCaret().client;
        EXPECT_EQ(got.left, c.client.left);
        EXPECT_EQ(got.top, c.client.top);
        EXPECT_EQ(got.right, c.client.right);
        EXPECT_EQ(got.bottom, c.client.bottom);
    }
    // A new presentation rectangle moves the mapped caret without a new position.
    PresentOnto({0, 0, 1600, 1200});
    EXPECT_EQ(Headless::GetCaret().client.left, 14);
    DestroyCaret();
}

}  // namespace
