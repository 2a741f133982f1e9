// The 3-D path against the 2-D path and pixman. Pairs are named
// "<Case>/ours" and "<Case>/reference" for scripts/bench-ratio.
//
// Frame: one frame of the game's kind on the 800 x 600 screen image: a background,
// 60 card-sized translucent quads and 200 small additive sparkles, drawn through
// the renderer and the software device (ours) and through the software routines of
// a 2-D display (reference). The frame is presented before each repetition, so each
// one opens and closes its scene.
// Stretch2xBilinear: a 2x bilinear stretch of a 400 x 300 picture through the device
// (ours) against pixman's bilinear composite into the same size (reference).
// Before either side of a pair is timed, their pictures are compared: each channel
// within the bound stated beside the pair, or the program fails.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/PixmanSupport.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "platform/display/DisplayTesting.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace {

using BenchSupport::Bits;
using BenchSupport::Hash;
using BenchSupport::Picture;
using BenchSupport::PixmanImage;
using BenchSupport::SpriteAlpha;

namespace Dd = Platform::Display;
namespace Window = Platform::Window;
using Tamo::Color;
using Tamo::MemoryImage;
using Tamo::Rect;

Window::LRESULT Ignore(Window::WindowHandle w, uint32_t m, Window::WPARAM wp, Window::LPARAM lp) {
    return Window::DefaultProcessing(w, m, wp, lp);
}

// The largest difference of one colour channel between two 800 x 600 pictures (256
// when the sizes differ), leaving out the rows and columns `seam` says to.
template <typename Seam>
int ChannelsApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, Seam seam) {
    if (a.size() != b.size() || a.size() != 800u * 600u)
        return 256;
    int apart = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (seam(static_cast<int>(i % 800)) || seam(static_cast<int>(i / 800)))
            continue;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d =
                static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
            apart = std::max(apart, d < 0 ? -d : d);
        }
    }
    return apart;
}

bool NoSeam(int) {
    return false;
}

template <typename Seam = bool (*)(int)>
bool WithinBound(benchmark::State& state, const char* pair, const std::vector<uint32_t>& ours,
                 const std::vector<uint32_t>& reference, int bound, Seam seam = NoSeam) {
    const int apart = ChannelsApart(ours, reference, seam);
    if (apart <= bound)
        return true;
    BenchCheck::Fail(state, std::string(pair) + ": the two sides differ by " +
                                std::to_string(apart) + " in a channel (bound " +
                                std::to_string(bound) + ")");
    return false;
}

std::vector<uint32_t> Words(int w, int h, bool sprite, uint32_t salt) {
    return Picture(w, h, [&](int x, int y) {
        const uint32_t rgb =
            Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), salt) & 0xFFFFFF;
        const uint32_t a = sprite ? SpriteAlpha(x, y, w, h) : 255;
        return a << 24 | rgb;
    });
}

// A headless window with a display on it, 3-D or not, and the frame's pictures.
class Scene {
public:
    explicit Scene(bool threeD) {
        ready = Window::Initialize(Window::Backend::Headless);
        if (!ready)
            return;
        Window::WindowDesc desc;
        desc.kind = Window::WindowKind::Framed;
        desc.title = "bench";
        Window::IntRect outer = Window::OuterRectFromClient(Window::IntRect{0, 0, 800, 600});
        desc.width = outer.Width();
        desc.height = outer.Height();
        desc.procedure = Ignore;
        window = Window::CreateWindow(desc);
        Window::ShowWindow(window, Window::SW_SHOWNORMAL);
        display = std::make_unique<Tamo::DDInterface>();
        display->Set3D(threeD);
        ready = display->InitDisplay(window, true) == Tamo::RESULT_OK;
        auto make = [](int w, int h, bool sprite, uint32_t salt) {
            auto image = std::make_unique<MemoryImage>(nullptr);
            std::vector<uint32_t> words = Words(w, h, sprite, salt);
            image->CopyPixelsIn(words.data(), w, h, true);
            return image;
        };
        background = make(800, 600, false, 1);
        card = make(72, 96, true, 2);
        sparkle = make(8, 8, true, 3);
        picture = make(400, 300, false, 4);
    }

    ~Scene() {
        if (display != nullptr)
            for (MemoryImage* image : {background.get(), card.get(), sparkle.get(), picture.get()})
                display->DropImageTextures(image);
        display.reset();
        if (window != 0)
            Window::DestroyWindow(window);
        Window::Shutdown();
    }

    void Frame() {
        Tamo::DDImage* screen = display->ScreenImage();
        const Color white(255, 255, 255);
        screen->DrawImage(background.get(), 0, 0, Rect(0, 0, 800, 600), white,
                          Tamo::DRAWMODE_NORMAL);
        for (int i = 0; i < 60; ++i)
            screen->DrawImage(card.get(), (i * 53) % 720, (i * 37) % 500, Rect(0, 0, 72, 96), white,
                              Tamo::DRAWMODE_NORMAL);
        for (int i = 0; i < 200; ++i)
            screen->DrawImage(sparkle.get(), (i * 97) % 790, (i * 61) % 590, Rect(0, 0, 8, 8),
                              white, Tamo::DRAWMODE_ADDITIVE);
        display->PresentFrame(nullptr);
    }

    void Stretch() {
        display->Renderer()->DrawImageStretched(picture.get(), Rect(0, 0, 800, 600),
                                                Rect(0, 0, 400, 300), nullptr, Color(255, 255, 255),
                                                Tamo::DRAWMODE_NORMAL, false, false);
        display->Renderer()->EndFrame();
    }

    bool ready = false;
    Window::WindowHandle window = 0;
    std::unique_ptr<Tamo::DDInterface> display;
    std::unique_ptr<MemoryImage> background, card, sparkle, picture;
};

// Each side's frame as the window received it.
std::vector<uint32_t> PresentedFrame(bool threeD) {
    Scene scene(threeD);
    if (!scene.ready)
        return {};
    scene.Frame();
    return Window::Headless::LastFrame().pixels;
}

// The 3-D frame against the 2-D one: the device blends the translucent cards with
// weights of its own rounding.
constexpr int kFrameBound = 8;

void FrameOn(benchmark::State& state, bool threeD) {
    if (!WithinBound(state, "Frame", PresentedFrame(true), PresentedFrame(false), kFrameBound))
        return;
    Scene scene(threeD);
    if (!scene.ready) {
        BenchCheck::Fail(state, "the display did not set up");
        return;
    }
    const int drawsBefore = Dd::Testing::GetCounters().drawPrimitive;
    scene.Frame();
    if (threeD && Dd::Testing::GetCounters().drawPrimitive == drawsBefore) {
        BenchCheck::Fail(state, "the frame did not go through the device");
        return;
    }
    for (auto _ : state) {
        scene.Frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// pixman's bilinear composite of the stretch, as the reference times it.
struct PixmanStretch {
    std::vector<uint32_t> source = Words(400, 300, false, 4);
    std::vector<uint32_t> target = std::vector<uint32_t>(800 * 600);
    PixmanImage from = Bits(PIXMAN_a8r8g8b8, 400, 300, source.data(), 400 * 4);
    PixmanImage to = Bits(PIXMAN_x8r8g8b8, 800, 600, target.data(), 800 * 4);

    PixmanStretch() {
        if (!from || !to)
            return;
        pixman_transform_t scale;
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5),
                                    pixman_double_to_fixed(0.5));
        pixman_image_set_transform(from.get(), &scale);
        pixman_image_set_filter(from.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(from.get(), PIXMAN_REPEAT_PAD);
    }
    void Composite() {
        pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, to.get(), 0, 0, 0, 0, 0, 0,
                                 800, 600);
    }
};

// Our stretch of a whole screen as presented, against pixman's picture: the two
// place their sample points alike but round the weights differently. The device
// draws the picture as textures 256 screen pixels wide and high, each filtered on
// its own, so the two rows and columns at each seam are left out.
constexpr int kStretchBound = 8;

bool TextureSeam(int at) {
    return at > 0 && (at % 256 == 0 || at % 256 == 255);
}

bool StretchesAgree(benchmark::State& state) {
    std::vector<uint32_t> ours;
    {
        Scene scene(true);
        if (!scene.ready) {
            BenchCheck::Fail(state, "the display did not set up");
            return false;
        }
        scene.Stretch();
        scene.display->PresentFrame(nullptr);
        ours = Window::Headless::LastFrame().pixels;
    }
    PixmanStretch reference;
    if (!reference.from || !reference.to) {
        BenchCheck::Fail(state, "pixman refused an image");
        return false;
    }
    reference.Composite();
    return WithinBound(state, "Stretch2xBilinear", ours, reference.target, kStretchBound,
                       TextureSeam);
}

void StretchOurs(benchmark::State& state) {
    if (!StretchesAgree(state))
        return;
    Scene scene(true);
    if (!scene.ready) {
        BenchCheck::Fail(state, "the display did not set up");
        return;
    }
    for (auto _ : state) {
        scene.Stretch();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

void StretchReference(benchmark::State& state) {
    if (!StretchesAgree(state))
        return;
    PixmanStretch reference;
    for (auto _ : state) {
        reference.Composite();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Frame/ours", FrameOn, true);
    benchmark::RegisterBenchmark("Frame/reference", FrameOn, false);
    benchmark::RegisterBenchmark("Stretch2xBilinear/ours", StretchOurs);
    benchmark::RegisterBenchmark("Stretch2xBilinear/reference", StretchReference);
    return BenchCheck::Run(argc, argv);
}
