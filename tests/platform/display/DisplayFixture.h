/*
 * Gives each display test a headless window layer, cleared test settings and a check that no
 * surface is left over. A test calls Create for the display object and MakeWindow when it needs a
 * window, then makes surfaces through dd_ and releases them itself. TearDown drops the display
 * object and the window. The free functions read and write pixels through the public surface
 * calls, so they follow the same locking rules as a program.
 */
#pragma once
// A headless desktop with a window, and a display object reached the way the
// program reaches it: through the built-in "ddraw.dll".
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayTesting.h"
#include "platform/system/Module.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/support/TempHome.h"

namespace DisplayTest {

using namespace Platform::Display;
namespace Win = Platform::Window;

// Passes each message on to the default handling, as the tests look at surfaces and frames and not
// at messages.
inline Platform::Window::LRESULT Procedure(Win::WindowHandle window, uint32_t message,
                                           Win::WPARAM wparam, Win::LPARAM lparam) {
    return Win::DefaultProcessing(window, message, wparam, lparam);
}

class DisplayFixture : public ::testing::Test {
protected:
    // The count is taken per test, so surfaces alive from before do not disturb the comparison in
    // TearDown.
    void SetUp() override {
        ASSERT_TRUE(Win::Initialize(Win::Backend::Headless));
        Testing::Reset();
        baseline_ = LiveSurfaceCount();
    }

    // Display object first, then the window it may be bound to, then the window layer. The count
    // comes last, when anything still alive is a leak. The null checks serve tests that made
    // neither object.
    void TearDown() override {
        if (dd_)
            dd_->Release();
        if (window_)
            Win::DestroyWindow(window_);
        Win::Shutdown();
        EXPECT_EQ(LiveSurfaceCount(), baseline_) << "a surface was not released";
    }

    // Call once per test: dd_ holds the single reference that TearDown releases.
    DirectDraw* Create() {
        RegisterDisplayModule();
        auto module = Platform::Module::Load("ddraw.dll");
        EXPECT_TRUE(module);
        auto create = reinterpret_cast<DirectDrawCreateFunction>(module->Find("DirectDrawCreate"));
        EXPECT_TRUE(create);
        EXPECT_EQ(create(nullptr, &dd_, nullptr), DD_OK);
        return dd_;
    }

    // Places the client area's top left corner at desktop (0, 0), with the frame reaching outside
    // it, so client and desktop coordinates agree.
    Win::WindowHandle MakeWindow(Win::WindowKind kind, int clientWidth, int clientHeight) {
        Win::WindowDesc desc;
        desc.kind = kind;
        Win::IntRect outer = Win::OuterRectFromClient({0, 0, clientWidth, clientHeight});
        desc.x = outer.left;
        desc.y = outer.top;
        desc.width = outer.Width();
        desc.height = outer.Height();
        desc.procedure = &Procedure;
        window_ = Win::CreateWindow(desc);
        EXPECT_NE(window_, 0u);
        Win::ShowWindow(window_, Win::SW_SHOWNORMAL);
        return window_;
    }

    // A plain off-screen surface with these caps beside DDSCAPS_OFFSCREENPLAIN.
    Surface* PlainSurface(uint32_t width, uint32_t height, uint32_t caps,
                          const PixelFormat* format = nullptr) {
        SurfaceDesc desc;
        // Without a format the flag stays off and the surface takes the screen's layout.
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0);
        desc.width = width;
        desc.height = height;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | caps;
        if (format)
            desc.pixelFormat = *format;
        Surface* surface = nullptr;
        EXPECT_EQ(dd_->CreateSurface(desc, &surface, nullptr), DD_OK);
        return surface;
    }

    Surface* Offscreen(uint32_t width, uint32_t height, const PixelFormat* format = nullptr) {
        return PlainSurface(width, height, DDSCAPS_SYSTEMMEMORY, format);
    }

    DirectDraw* dd_ = nullptr;
    Win::WindowHandle window_ = 0;
    int baseline_ = 0;
};

// Pixel access through Lock, for checking and for setting up.
inline uint32_t PixelAt(Surface* s, int x, int y) {
    // The surface must not be locked already, or the Lock here fails as busy.
    SurfaceDesc d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    uint32_t bytes = d.pixelFormat.rgbBitCount / 8;
    uint32_t v = 0;
    // Rows are pitch bytes apart, which can exceed width * bytes. Copying just the pixel's bytes
    // into a zeroed value makes 24-bit pixels work as well.
    std::memcpy(&v, static_cast<uint8_t*>(d.surface) + y * d.pitch + x * bytes, bytes);
    s->Unlock(nullptr);
    return v;
}

inline void SetPixel(Surface* s, int x, int y, uint32_t v) {
    SurfaceDesc d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    uint32_t bytes = d.pixelFormat.rgbBitCount / 8;
    std::memcpy(static_cast<uint8_t*>(d.surface) + y * d.pitch + x * bytes, &v, bytes);
    s->Unlock(nullptr);
}

inline void Fill(Surface* s, uint32_t v) {
    BltFx fx;
    fx.fillColor = v;
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
}

inline PixelFormat Rgb(uint32_t bits, uint32_t r, uint32_t g, uint32_t b) {
    PixelFormat f;
    f.flags = DDPF_RGB;
    f.rgbBitCount = bits;
    f.redMask = r;
    f.greenMask = g;
    f.blueMask = b;
    return f;
}

}  // namespace DisplayTest
