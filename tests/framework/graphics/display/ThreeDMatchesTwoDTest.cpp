// The same drawing on the screen image, once through the software routines (2-D)
// and once through the renderer and the software device (3-D), must change the same
// pixels to nearly the same colours; stretched draws must match pixman's bilinear
// resample.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/Globals.h"
#include "platform/display/DisplayTesting.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/graphics/FakeImageHost.h"
#include "tests/framework/graphics/display/FakeDisplayHost.h"

namespace Tamo {
namespace {

namespace Window = Platform::Window;
namespace Headless = Platform::Window::Headless;
namespace Dd = Platform::Display;
namespace DT = Platform::Display::Testing;

using Frame = std::vector<uint32_t>;  // 800 x 600 XRGB

// A picture with every channel moving: gradients, and alpha from the second one.
std::vector<uint32_t> Picture(int width, int height, bool alpha) {
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t a = alpha
                             ? static_cast<uint32_t>((x * 255 / std::max(width - 1, 1) + y) & 0xFF)
                             : 0xFFu;
            uint32_t r = static_cast<uint32_t>(x * 7 + y) & 0xFF;
            uint32_t g = static_cast<uint32_t>(y * 5) & 0xFF;
            uint32_t b = static_cast<uint32_t>(x * 3 + y * 2) & 0xFF;
            words[static_cast<size_t>(y * width + x)] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return words;
}

// Holds the source images across runs while Run replaces the display, so both modes draw the very
// same images. The first run's textures therefore have to be dropped before its display goes.
class ThreeDMatchesTwoDTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Window::Initialize(Window::Backend::Headless));
        Headless::Desktop desktop;
        desktop.width = 1280;
        desktop.height = 1024;
        desktop.workArea = {0, 0, 1280, 1024};
        desktop.refreshRate = 60;
        Headless::SetDesktop(desktop);
        DT::Reset();
        DT::Faults faults;
        faults.padRows = true;  // rows longer than their pixels, for the sanitizer runs
        // 32-bit textures for 32-bit sources: R5G6B5 pieces of opaque images would
        // differ by their quantisation alone (up to 7), which a case below bounds.
        faults.capsProfile = DT::CapsProfile::NoR5G6B5;
        // Set after DT::Reset and before Run creates a display, so every display of a test starts
        // under these settings unless the test sets its own.
        DT::SetFaults(faults);
        // One window serves all displays of a test; Run sets each new one up on it.
        window = MakeDisplayWindow();
    }

    void TearDown() override {
        // The images leave the renderer before they go, as the application's do.
        for (auto& image : owned)
            if (display != nullptr)
                display->DropImageTextures(image.get());
        owned.clear();
        // The display was set up on the window, so it goes before Window::Shutdown takes the
        // window layer down.
        display.reset();
        DT::Reset();
        // This text is global: left over from one test, it would fail the check in the next test's
        // Run.
        Direct3DErrorText.clear();
        Window::Shutdown();
    }

    // The returned pointer stays valid until TearDown. Adding more images may move the owning
    // pointers inside the vector, but not the images they point to.
    MemoryImage* Image(int width, int height, const std::vector<uint32_t>& words) {
        auto image = std::make_unique<MemoryImage>(&images);
        image->CopyPixelsIn(words.data(), width, height, true);
        owned.push_back(std::move(image));
        return owned.back().get();
    }

    // The frame a drawing leaves on a cleared screen image, in 2-D or in 3-D.
    Frame Run(bool threeD, const std::function<void(DDImage*)>& draw) {
        // The images outlive the display about to be replaced, so their textures leave its
        // renderer first. On a test's first run there is no display yet.
        for (auto& image : owned)
            if (display != nullptr)
                display->DropImageTextures(image.get());
        display.reset();
        // Counting starts again for each run. Tests that read the counters do the 3-D run last, so
        // the numbers they see are that run's alone.
        DT::ResetCounters();
        display = std::make_unique<DDInterface>();
        display->host = &host;
        display->Set3D(threeD);
        // An ASSERT cannot be used here, because it returns without a value and Run returns a
        // Frame.
        EXPECT_EQ(display->InitDisplay(window, true), RESULT_OK) << display->errorText;
        DDImage* screen = display->ScreenImage();
        // A coloured ground rather than black gives the translucent and additive draws something
        // to mix with, so wrong blending shows in the pixels.
        screen->FillRect(Rect(0, 0, 800, 600), Color(20, 40, 60), DRAWMODE_NORMAL);
        draw(screen);
        // The frame is ended in both modes before the surface is locked, so what is read below is
        // finished drawing.
        display->Renderer()->EndFrame();
        EXPECT_TRUE(Direct3DErrorText.empty()) << Direct3DErrorText;
        Dd::SurfaceDesc d;
        Frame frame(800 * 600);
        EXPECT_EQ(display->DrawSurface()->Lock(nullptr, &d, Dd::DDLOCK_WAIT, nullptr), Dd::DD_OK);
        // The pitch is in bytes and may exceed 800 * 4 because the rows are padded, so the source
        // index steps by pitch / 4 words while the frame is packed at 800. The mask drops the top
        // byte, which carries no colour in XRGB.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                frame[static_cast<size_t>(y * 800 + x)] =
                    static_cast<const uint32_t*>(d.surface)[y * d.pitch / 4 + x] & 0xFFFFFF;
        display->DrawSurface()->Unlock(nullptr);
        return frame;
    }

    // The largest difference of any channel of any pixel, and where.
    static int MaxDifference(const Frame& a, const Frame& b, int* where = nullptr) {
        // Both frames must have the same size, as b is read with a's indices. When they are equal,
        // where is left untouched, so callers give it a starting value.
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift <= 16; shift += 8) {
                // The channels become int before the subtraction; unsigned words would wrap when
                // b's channel is the larger. Shifts 0, 8 and 16 pick blue, green and red.
                int d = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                 static_cast<int>((b[i] >> shift) & 0xFF));
                // The strict comparison keeps the first pixel that reaches the worst value.
                if (d > worst) {
                    worst = d;
                    if (where != nullptr)
                        *where = static_cast<int>(i);
                }
            }
        return worst;
    }

    // The two hosts are declared before display and owned, so they are destroyed after the display
    // and the images that hold pointers to them.
    FakeDisplayHost host;
    FakeImageHost images;
    Window::WindowHandle window = 0;
    std::unique_ptr<DDInterface> display;
    std::vector<std::unique_ptr<MemoryImage>> owned;
};

// Each kind of draw runs twice from a cleared screen, and no channel may differ by more than 2,
// which leaves room for rounding in the blends but not for a shifted edge.
TEST_F(ThreeDMatchesTwoDTest, DrawsFillsAndDimsChangeTheSamePixels) {
    MemoryImage* opaque = Image(90, 70, Picture(90, 70, false));
    MemoryImage* translucent = Image(90, 70, Picture(90, 70, true));
    MemoryImage* indexed = Image(40, 30, Picture(40, 30, false));
    // Just three distinct words, so the conversion to a palette must succeed, one of them half
    // transparent. The test for 7 comes first: index 3 is green, index 21 is red although 3
    // divides it too, and index 1 is blue.
    std::vector<uint32_t> few(40 * 30);
    for (size_t i = 0; i < few.size(); ++i)
        few[i] = (i % 7 == 0) ? 0x80FF0000u : ((i % 3 == 0) ? 0xFF00FF00u : 0xFF0000FFu);
    MemoryImage* indexedAlpha = Image(40, 30, few);
    indexed->ConvertToPalette();  // more than 256 colours: it stays 32-bit
    ASSERT_TRUE(indexedAlpha->ConvertToPalette());
    MemoryImage* background = Image(800, 600, Picture(800, 600, false));
    const Color white(255, 255, 255);
    struct Case {
        const char* what;
        std::function<void(DDImage*)> draw;
    };
    // The lambdas capture the image pointers by reference and run inside the loop below, while
    // those locals still exist.
    const Case cases[] = {
        {"opaque", [&](DDImage* s) { s->DrawImage(opaque, 13, 17, Rect(0, 0, 90, 70), white, 0); }},
        {"alpha",
         [&](DDImage* s) { s->DrawImage(translucent, 5, 9, Rect(0, 0, 90, 70), white, 0); }},
        {"additive",
         [&](DDImage* s) {
             s->DrawImage(translucent, 30, 40, Rect(0, 0, 90, 70), white, DRAWMODE_ADDITIVE);
         }},
        {"colour-modulated",
         [&](DDImage* s) {
             s->DrawImage(translucent, 50, 20, Rect(10, 5, 60, 50), Color(200, 120, 60, 180), 0);
         }},
        {"palettised",
         [&](DDImage* s) {
             s->DrawImage(indexed, 100, 100, Rect(0, 0, 40, 30), white, 0);
             s->DrawImage(indexedAlpha, 150, 100, Rect(0, 0, 40, 30), white, 0);
         }},
        {"the 800 x 600 layout of 4 x 10 pieces",
         [&](DDImage* s) { s->DrawImage(background, 0, 0, Rect(0, 0, 800, 600), white, 0); }},
        {"part across pieces",
         [&](DDImage* s) { s->DrawImage(background, 7, 3, Rect(200, 50, 300, 200), white, 0); }},
        {"fills",
         [&](DDImage* s) {
             // The three rectangles overlap: the point 95, 45 lies in all of them, so it takes the
             // opaque fill, then the translucent one, then the additive one, and the order of
             // drawing is checked as well.
             s->FillRect(Rect(10, 10, 100, 50), Color(200, 30, 90), 0);
             s->FillRect(Rect(60, 30, 100, 50), Color(30, 200, 90, 100), 0);
             s->FillRect(Rect(90, 40, 50, 80), Color(60, 60, 60), DRAWMODE_ADDITIVE);
         }},
        {"dim",
         [&](DDImage* s) {
             s->DrawImage(background, 0, 0, Rect(0, 0, 800, 600), white, 0);
             s->DimRect(Rect(100, 100, 300, 200));
         }},
    };
    for (const Case& c : cases) {
        Frame flat = Run(false, c.draw);
        Frame deep = Run(true, c.draw);
        int where = 0;
        const int worst = MaxDifference(flat, deep, &where);
        EXPECT_LE(worst, 2) << c.what << " at " << where % 800 << ", " << where / 800 << std::hex
                            << ": 2-D " << flat[static_cast<size_t>(where)] << ", 3-D "
                            << deep[static_cast<size_t>(where)];
        // Without this, a 3-D run that quietly fell back to the software routines would match the
        // 2-D run perfectly and pass.
        EXPECT_GT(DT::GetCounters().drawPrimitive, 0) << c.what;
    }
}

TEST_F(ThreeDMatchesTwoDTest, OpaqueImagesInR5G6B5PiecesDifferOnlyByTheirQuantisation) {
    // This replaces the whole set made in SetUp, so the row padding has to be asked for again,
    // while the caps profile returns to its default and R5G6B5 textures become available.
    DT::Faults faults;
    faults.padRows = true;
    DT::SetFaults(faults);
    MemoryImage* background = Image(800, 600, Picture(800, 600, false));
    auto draw = [&](DDImage* s) {
        s->DrawImage(background, 0, 0, Rect(0, 0, 800, 600), Color(255, 255, 255), 0);
    };
    // The 3-D run comes last because its display is still alive afterwards, and with it the
    // texture data examined next.
    Frame flat = Run(false, draw);
    Frame deep = Run(true, draw);
    // Proves that the pieces really were R5G6B5; with 32-bit textures the looser bound below would
    // say nothing about quantisation.
    ASSERT_EQ(background->textureData->kind, TEXTURE_KIND_R5G6B5);
    // Five bits of red or blue lose the low three, worth at most 7: 15 cut to its upper five bits
    // is 8. Green keeps six bits and loses at most 3.
    EXPECT_LE(MaxDifference(flat, deep), 7);
}

TEST_F(ThreeDMatchesTwoDTest, StretchedDrawsMatchPixmansBilinearResample) {
    const int sw = 60, sh = 40, dw = 120, dh = 80;
    std::vector<uint32_t> words = Picture(sw, sh, false);
    MemoryImage* image = Image(sw, sh, words);
    Frame deep = Run(true, [&](DDImage* s) {
        // The stretch goes straight to the renderer, not through the screen image. Run has already
        // assigned the new display by the time it calls this lambda.
        display->Renderer()->DrawImageStretched(image, Rect(0, 0, dw, dh), Rect(0, 0, sw, sh),
                                                nullptr, Color(255, 255, 255), 0, false, false);
        (void)s;
    });
    std::vector<uint32_t> reference(static_cast<size_t>(dw) * dh, 0);
    // Pixman works on the caller's memory and does not copy it, so words and reference must
    // outlive both images. The stride is in bytes: 60 * 4 is 240.
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, words.data(), sw * 4);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, dw, dh, reference.data(), dw * 4);
    pixman_transform_t scale;
    // The transform maps target positions to source positions, so doubling the size takes a scale
    // of 60 / 120, that is 0.5.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(static_cast<double>(sw) / dw),
                                pixman_double_to_fixed(static_cast<double>(sh) / dh));
    pixman_image_set_transform(source, &scale);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // The centre of target pixel 0 falls at 0.25 in the source, left of the first source centre at
    // 0.5. Padding repeats the edge pixel there; without it the filter would mix in transparent
    // black along the borders.
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, dw, dh);
    pixman_image_unref(source);
    pixman_image_unref(target);
    int worst = 0;
    // Only the 120 x 80 corner is compared, and the two buffers have different row lengths: the
    // pixel 3, 2 is word 1603 of the frame but word 243 of the reference.
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t a = deep[static_cast<size_t>(y * 800 + x)];
                const uint32_t b = reference[static_cast<size_t>(y * dw + x)];
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                 static_cast<int>((b >> shift) & 0xFF)));
            }
    EXPECT_LE(worst, 3);
}

}  // namespace
}  // namespace Tamo
