// A draw pass paints into the display's screen image, and the next present shows it.
#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/display/DisplayTesting.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace Tamo {
namespace {

namespace Window = Platform::Window;

Window::LRESULT Procedure(Window::WindowHandle window, uint32_t message, Window::WPARAM wparam,
                          Window::LPARAM lparam) {
    return Window::DefaultProcessing(window, message, wparam, lparam);
}

class RedBox : public Widget {
public:
    int draws = 0;
    void Draw(Graphics& g) override {
        ++draws;
        g.SetColor(Color(255, 0, 0));
        // Coordinates are the widget's own: the pass puts 0, 0 at the widget's corner, so this
        // fill lands at 100, 50 on the screen.
        g.FillRect(0, 0, width, height);
    }
};

TEST(ScreenPass, WidgetsDrawIntoTheScreenImageThatIsPresented) {
    ASSERT_TRUE(Window::Initialize(Window::Backend::Headless));
    Window::WindowDesc desc;
    desc.title = "pass";
    desc.width = 802;
    desc.height = 631;
    desc.procedure = Procedure;
    Window::WindowHandle window = Window::CreateWindow(desc);
    Window::ShowWindow(window, Window::SW_SHOWNORMAL);
    {
        // The inner block ends the lives of display, manager and box before the display state is
        // reset and the window layer shut down below.
        DDInterface display;
        ASSERT_EQ(display.InitDisplay(window, true), RESULT_OK);
        ASSERT_NE(display.ScreenImage(), nullptr);

        WidgetManager manager(nullptr);
        manager.SetMouseMapping(Rect(0, 0, 800, 600), Rect(0, 0, 800, 600));
        manager.SetDestinationImage(display.ScreenImage());
        RedBox box;
        box.SetBounds(100, 50, 20, 10);
        manager.AddChild(&box);
        box.Invalidate();

        EXPECT_TRUE(manager.DrawDirtyWidgets());
        EXPECT_EQ(box.draws, 1);
        // The pass left the screen unlocked, so the present can copy it.
        ASSERT_TRUE(display.PresentFrame(nullptr));

        Window::Headless::Frame frame = Window::Headless::LastFrame();
        ASSERT_EQ(frame.width, 800);
        // The mask drops the top byte, so the checks compare just the red, green and blue
        // channels.
        auto at = [&](int x, int y) {
            return frame.pixels[size_t(y) * frame.width + x] & 0xFFFFFF;
        };
        // An opaque software fill lands at 254 per channel (the fill's integer blend).
        EXPECT_EQ(at(100, 50), 0xFE0000u);
        // The box covers x 100 to 119 and y 50 to 59, so this is its last pixel. The next two
        // checks sit one pixel past its right and left edges.
        EXPECT_EQ(at(119, 59), 0xFE0000u);
        EXPECT_EQ(at(120, 59), 0u);
        EXPECT_EQ(at(99, 50), 0u);
        // box is declared after manager and is therefore destroyed first; taking it out here keeps
        // the manager from holding a pointer to a dead widget.
        manager.RemoveChild(&box);
    }
    Platform::Display::Testing::Reset();
    Window::Shutdown();
}

}  // namespace
}  // namespace Tamo
