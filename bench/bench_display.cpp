// Surface images drawing into a 32-bit XRGB surface against pixman on the very same
// surface memory, and the headless present of the display against a plain copy of
// the frame. Pairs are named "<Case>_<size>/ours" and "<Case>_<size>/reference" for
// scripts/bench-ratio.
//
// Cases: an opaque copy (SRC), a blit with partial alpha (OVER), an additive blit
// (ADD), an opaque fill (SRC solid), a x2 nearest stretch (SRC, scaled) and the
// linear filter enlarging a frame (SRC, bilinear; see LinearScene). Pixman
// gets the premultiplied form of the same source, made before the timing; it
// writes into the surface's own pixels, which our layer keeps in one heap buffer
// for the surface's life.
//
// Before timing, each case checks that our draw changed the surface and that pixman
// gives the same pixels within the case's bound per channel: exact for the copy, the
// fill and the nearest stretch, a few units where our blends shift by 8 and pixman
// divides by 255. A failed check is an error and the program exits 1. Every timed
// pass starts from the same surface, put back outside the timed part.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/PixmanSupport.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "platform/display/DirectDraw.h"
#include "platform/window/LinearFilter.h"
#include "platform/window/Window.h"

namespace {

using BenchSupport::Bits;
using BenchSupport::Hash;
using BenchSupport::Picture;
using BenchSupport::PixmanImage;
using BenchSupport::Premultiplied;
using BenchSupport::SpriteAlpha;

namespace Dd = Platform::Display;
namespace Window = Platform::Window;
using Tamo::Color;
using Tamo::DDImage;
using Tamo::MemoryImage;
using Tamo::Rect;

// An opaque picture, or a sprite: an opaque disc with a translucent rim and top band,
// transparent outside.
std::vector<uint32_t> Words(int w, int h, bool sprite, uint32_t salt) {
    return Picture(w, h, [&](int x, int y) {
        const uint32_t rgb =
            Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), salt) & 0xFFFFFF;
        const uint32_t a = sprite ? SpriteAlpha(x, y, w, h) : 255;
        return a << 24 | rgb;
    });
}

enum class Kind { Copy, Alpha, Additive, Fill, Stretch };

struct Case {
    const char* name;
    Kind kind;
    int bound;  // the largest per-channel difference from pixman allowed
};

const Case kCases[] = {
    {"OpaqueCopy", Kind::Copy, 0},       {"AlphaBlit", Kind::Alpha, 2},
    {"AdditiveBlit", Kind::Additive, 1}, {"Fill", Kind::Fill, 0},
    {"Stretch2x", Kind::Stretch, 0},
};

struct Size {
    int w, h;
};
const Size kSizes[] = {{64, 64}, {256, 256}, {800, 600}};

const Color kFill(200, 40, 90);

// One XRGB surface, wrapped by a surface image, with a display that only supplies
// the pixel facts; the source picture in memory and premultiplied for pixman.
struct Scene {
    Scene(const Case& c, Size size) : w(size.w), h(size.h) {
        display.pixelFormat.SetFromMasks(32, 0xFF0000, 0xFF00, 0xFF);
        Tamo::gMasksOrderedRGB = true;
        if (Dd::Failed(Dd::DirectDrawCreate(nullptr, &dd, nullptr)) || !dd)
            return;
        Dd::SurfaceDesc desc;
        desc.flags = Dd::DDSD_CAPS | Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT | Dd::DDSD_PIXELFORMAT;
        desc.width = static_cast<uint32_t>(w);
        desc.height = static_cast<uint32_t>(h);
        desc.caps.caps = Dd::DDSCAPS_SYSTEMMEMORY;
        desc.pixelFormat.flags = Dd::DDPF_RGB;
        desc.pixelFormat.rgbBitCount = 32;
        desc.pixelFormat.redMask = 0xFF0000;
        desc.pixelFormat.greenMask = 0xFF00;
        desc.pixelFormat.blueMask = 0xFF;
        if (Dd::Failed(dd->CreateSurface(desc, &surface, nullptr)) || !surface)
            return;
        dest = std::make_unique<DDImage>(&display);
        dest->WrapSurface(surface);
        if (!dest->LockPixels())
            return;
        pixels = dest->lockedDesc.pixels;
        pitch = dest->lockedDesc.pitch;
        dest->UnlockPixels();

        const bool stretch = c.kind == Kind::Stretch;
        sw = stretch ? w / 2 : w;
        sh = stretch ? h / 2 : h;
        words = Words(sw, sh, c.kind == Kind::Alpha || c.kind == Kind::Additive, 1);
        source.CopyPixelsIn(words.data(), sw, sh, true);
        premultiplied = Premultiplied(words);
        background = Words(w, h, false, 2);
    }
    ~Scene() {
        dest.reset();
        if (surface)
            surface->Release();
        if (dd)
            dd->Release();
    }
    bool Ready() const { return pixels != nullptr; }

    void Reset() {
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels + static_cast<ptrdiff_t>(y) * pitch,
                        background.data() + static_cast<size_t>(y) * static_cast<size_t>(w),
                        static_cast<size_t>(w) * 4);
    }
    std::vector<uint32_t> Snapshot() const {
        std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                    reinterpret_cast<const uint32_t*>(pixels +
                                                      static_cast<ptrdiff_t>(y) * pitch)[x] &
                    0xFFFFFF;
        return out;
    }

    void Ours(Kind kind) {
        const Color white(255, 255, 255);
        switch (kind) {
            case Kind::Copy:
            case Kind::Alpha:
                dest->DrawImage(&source, 0, 0, Rect(0, 0, sw, sh), white, Tamo::DRAWMODE_NORMAL);
                break;
            case Kind::Additive:
                dest->DrawImage(&source, 0, 0, Rect(0, 0, sw, sh), white, Tamo::DRAWMODE_ADDITIVE);
                break;
            case Kind::Fill:
                dest->FillRect(Rect(0, 0, w, h), kFill, Tamo::DRAWMODE_NORMAL);
                break;
            case Kind::Stretch:
                dest->DrawImageStretched(&source, Rect(0, 0, w, h), Rect(0, 0, sw, sh),
                                         Rect(0, 0, w, h), white, Tamo::DRAWMODE_NORMAL, true);
                break;
        }
    }

    // The pixman images of the case, made once.
    bool MakeReference(Kind kind) {
        target = Bits(PIXMAN_x8r8g8b8, w, h, pixels, pitch);
        if (kind == Kind::Fill)
            return target != nullptr;
        origin = Bits(PIXMAN_a8r8g8b8, sw, sh, premultiplied.data(), sw * 4);
        if (!target || !origin)
            return false;
        if (kind == Kind::Stretch) {
            pixman_transform_t scale;
            pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5),
                                        pixman_double_to_fixed(0.5));
            pixman_image_set_transform(origin.get(), &scale);
            pixman_image_set_filter(origin.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
        }
        return true;
    }
    void Reference(Kind kind) {
        switch (kind) {
            case Kind::Copy:
            case Kind::Stretch:
                pixman_image_composite32(PIXMAN_OP_SRC, origin.get(), nullptr, target.get(), 0, 0,
                                         0, 0, 0, 0, w, h);
                break;
            case Kind::Alpha:
                pixman_image_composite32(PIXMAN_OP_OVER, origin.get(), nullptr, target.get(), 0, 0,
                                         0, 0, 0, 0, w, h);
                break;
            case Kind::Additive:
                pixman_image_composite32(PIXMAN_OP_ADD, origin.get(), nullptr, target.get(), 0, 0,
                                         0, 0, 0, 0, w, h);
                break;
            case Kind::Fill: {
                // A surface fill maps each 8-bit channel through its mask as
                // (c * 0xFF) >> 8, one below for every channel but 0, so pixman
                // fills with the word that rule gives.
                auto channel = [](int c) { return (static_cast<uint32_t>(c) * 0xFF) >> 8; };
                const uint32_t value = 0xFF000000u | channel(kFill.red) << 16 |
                                       channel(kFill.green) << 8 | channel(kFill.blue);
                pixman_fill(reinterpret_cast<uint32_t*>(pixels), pitch / 4, 32, 0, 0, w, h, value);
                break;
            }
        }
    }

    int w, h, sw = 0, sh = 0;
    Tamo::DDInterface display;
    Dd::DirectDraw* dd = nullptr;
    Dd::Surface* surface = nullptr;
    std::unique_ptr<DDImage> dest;
    uint8_t* pixels = nullptr;
    int pitch = 0;
    MemoryImage source{nullptr};
    std::vector<uint32_t> words, premultiplied, background;
    PixmanImage target, origin;
};

// The largest channel difference between two XRGB snapshots, and where it is.
int MostDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t& at) {
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                   static_cast<int>((b[i] >> shift) & 0xFF));
            if (d > most) {
                most = d;
                at = i;
            }
        }
    return most;
}

void Ours(benchmark::State& state, Case c, Size size) {
    Scene scene(c, size);
    if (!scene.Ready()) {
        BenchCheck::Fail(state, "no surface");
        return;
    }
    scene.Reset();
    const std::vector<uint32_t> before = scene.Snapshot();
    scene.Ours(c.kind);
    const std::vector<uint32_t> ours = scene.Snapshot();
    if (ours == before) {
        BenchCheck::Fail(state, std::string(c.name) + ": our draw left the surface unchanged");
        return;
    }
    scene.Reset();
    if (!scene.MakeReference(c.kind)) {
        BenchCheck::Fail(state, "pixman refused an image");
        return;
    }
    scene.Reference(c.kind);
    size_t at = 0;
    const int most = MostDifference(ours, scene.Snapshot(), at);
    if (std::getenv("TAMO_BENCH_SHOW_BOUNDS"))
        std::fprintf(stderr, "%s %dx%d: pixman differs by up to %d\n", c.name, size.w, size.h,
                     most);
    if (most > c.bound) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "%s, pixel (%zu, %zu): ours and pixman differ by %d, the bound is %d", c.name,
                      at % static_cast<size_t>(size.w), at / static_cast<size_t>(size.w), most,
                      c.bound);
        BenchCheck::Fail(state, message);
        return;
    }
    BenchCheck::TimeFromSameStart(
        state, [&] { scene.Reset(); }, [&] { scene.Ours(c.kind); });
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
}

void Reference(benchmark::State& state, Case c, Size size) {
    Scene scene(c, size);
    if (!scene.Ready() || !scene.MakeReference(c.kind)) {
        BenchCheck::Fail(state, "no surface or pixman refused an image");
        return;
    }
    BenchCheck::TimeFromSameStart(
        state, [&] { scene.Reset(); }, [&] { scene.Reference(c.kind); });
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
}

// ---------------------------------------------------------------------------------
// The linear filter enlarging a frame, as the display's arithmetic stretch and the
// full screen's present run it: a picture of four fifths of the size (640 x 480 to
// 800 x 600, about the step from a window to a desktop) filled row by row into a
// buffer of the size. pixman does the same with its bilinear filter, the edges
// padded as ours clamp them. It weighs with 7 bits where ours weighs with 8 and
// rounds each step, and its 16.16 scale of 4/5 is rounded, which moves its samples
// by up to a hundredth of a pixel at the far side; neighbouring pixels of the hashed
// picture differ by up to 255, so its colours may differ from ours by a few units
// (kLinearBound). The alpha byte of its x8r8g8b8 result is not compared.

constexpr int kLinearBound = 8;

struct LinearScene {
    explicit LinearScene(Size size)
        : w(size.w), h(size.h), sw((size.w * 4 + 4) / 5), sh((size.h * 4 + 4) / 5) {
        picture = Words(sw, sh, false, 3);
        out.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    }
    void Ours() {
        std::vector<Window::LinearStep> across(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x)
            across[static_cast<size_t>(x)] = Window::LinearSample(x, w, sw);
        Window::LinearRows rows(std::move(across), sw);
        auto rowOf = [&](int sy) { return picture.data() + static_cast<size_t>(sy) * sw; };
        for (int y = 0; y < h; ++y)
            rows.Fill(out.data() + static_cast<size_t>(y) * w, Window::LinearSample(y, h, sh), sh,
                      rowOf);
    }
    bool MakeReference() {
        from = Bits(PIXMAN_x8r8g8b8, sw, sh, picture.data(), sw * 4);
        target = Bits(PIXMAN_x8r8g8b8, w, h, out.data(), w * 4);
        if (!from || !target)
            return false;
        pixman_transform_t scale;
        pixman_transform_init_scale(&scale, pixman_int_to_fixed(sw) / w,
                                    pixman_int_to_fixed(sh) / h);
        pixman_image_set_transform(from.get(), &scale);
        pixman_image_set_filter(from.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(from.get(), PIXMAN_REPEAT_PAD);
        return true;
    }
    void Reference() {
        pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, target.get(), 0, 0, 0, 0, 0, 0,
                                 w, h);
    }
    std::vector<uint32_t> Colours() const {
        std::vector<uint32_t> c(out.size());
        for (size_t i = 0; i < out.size(); ++i)
            c[i] = out[i] & 0xFFFFFF;
        return c;
    }

    int w, h, sw, sh;
    std::vector<uint32_t> picture, out;
    PixmanImage from, target;
};

void LinearOurs(benchmark::State& state, Size size) {
    LinearScene scene(size);
    scene.Ours();
    const std::vector<uint32_t> ours = scene.Colours();
    if (!scene.MakeReference()) {
        BenchCheck::Fail(state, "pixman refused an image");
        return;
    }
    scene.Reference();
    size_t at = 0;
    const int most = MostDifference(ours, scene.Colours(), at);
    if (std::getenv("TAMO_BENCH_SHOW_BOUNDS"))
        std::fprintf(stderr, "LinearUp %dx%d: pixman differs by up to %d\n", size.w, size.h, most);
    if (most > kLinearBound) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "LinearUp, pixel (%zu, %zu): ours and pixman differ by %d, the bound is %d",
                      at % static_cast<size_t>(size.w), at / static_cast<size_t>(size.w), most,
                      kLinearBound);
        BenchCheck::Fail(state, message);
        return;
    }
    BenchCheck::TimeFromSameStart(
        state, [] {}, [&] { scene.Ours(); });
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
}

void LinearReference(benchmark::State& state, Size size) {
    LinearScene scene(size);
    if (!scene.MakeReference()) {
        BenchCheck::Fail(state, "pixman refused an image");
        return;
    }
    BenchCheck::TimeFromSameStart(
        state, [] {}, [&] { scene.Reference(); });
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
}

// ---------------------------------------------------------------------------------
// The display's present on the headless backend: the draw surface handed to the
// window layer, which copies it into its last frame. The reference copies the same
// rows with memcpy.

Window::LRESULT Ignore(Window::WindowHandle w, uint32_t m, Window::WPARAM wp, Window::LPARAM lp) {
    return Window::DefaultProcessing(w, m, wp, lp);
}

void Present(benchmark::State& state, bool whole) {
    if (!Window::Initialize(Window::Backend::Headless)) {
        BenchCheck::Fail(state, "no headless window layer");
        return;
    }
    Window::WindowDesc desc;
    desc.kind = Window::WindowKind::Framed;
    desc.title = "bench";
    Window::IntRect outer = Window::OuterRectFromClient(Window::IntRect{0, 0, 800, 600});
    desc.width = outer.Width();
    desc.height = outer.Height();
    desc.procedure = Ignore;
    Window::WindowHandle window = Window::CreateWindow(desc);
    Window::ShowWindow(window, Window::SW_SHOWNORMAL);
    {
        Tamo::DDInterface display;
        if (display.InitDisplay(window, true) != Tamo::RESULT_OK) {
            BenchCheck::Fail(state, "the display did not set up");
        } else {
            Dd::BltFx fx;
            fx.fillColor = 0x336699;
            display.DrawSurface()->Blt(nullptr, nullptr, nullptr, Dd::DDBLT_COLORFILL, &fx);
            Rect dirty(350, 250, 100, 100);
            for (auto _ : state) {
                if (!display.PresentFrame(whole ? nullptr : &dirty)) {
                    BenchCheck::Fail(state, "present failed: " + display.errorText);
                    break;
                }
                while (Window::PumpMessage()) {
                }
            }
            display.ReleaseAll();
        }
    }
    Window::DestroyWindow(window);
    Window::Shutdown();
}

void CopyFrame(benchmark::State& state, bool whole) {
    const int w = whole ? 800 : 100, h = whole ? 600 : 100;
    std::vector<uint32_t> from(800 * 600, 0x336699), to(800 * 600);
    for (auto _ : state) {
        for (int y = 0; y < h; ++y)
            std::memcpy(to.data() + static_cast<size_t>(y) * 800,
                        from.data() + static_cast<size_t>(y) * 800, static_cast<size_t>(w) * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const Case& c : kCases)
        for (const Size& size : kSizes) {
            const std::string base =
                std::string(c.name) + "_" + std::to_string(size.w) + "x" + std::to_string(size.h);
            benchmark::RegisterBenchmark((base + "/ours").c_str(), Ours, c, size)->UseManualTime();
            benchmark::RegisterBenchmark((base + "/reference").c_str(), Reference, c, size)
                ->UseManualTime();
        }
    for (const Size& size : kSizes) {
        const std::string base =
            "LinearUp_" + std::to_string(size.w) + "x" + std::to_string(size.h);
        benchmark::RegisterBenchmark((base + "/ours").c_str(), LinearOurs, size)->UseManualTime();
        benchmark::RegisterBenchmark((base + "/reference").c_str(), LinearReference, size)
            ->UseManualTime();
    }
    // The presents race a plain copy, not pixman: scripts/bench-pixman leaves them out.
    if (std::getenv("TAMO_BENCH_PIXMAN_ONLY"))
        return BenchCheck::Run(argc, argv);
    benchmark::RegisterBenchmark("HeadlessPresentWhole/ours", Present, true);
    benchmark::RegisterBenchmark("HeadlessPresentWhole/reference", CopyFrame, true);
    benchmark::RegisterBenchmark("HeadlessPresentDirty/ours", Present, false);
    benchmark::RegisterBenchmark("HeadlessPresentDirty/reference", CopyFrame, false);
    return BenchCheck::Run(argc, argv);
}
