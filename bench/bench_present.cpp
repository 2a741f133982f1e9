// Presenting a frame through the window layer against a plain copy of the same
// bytes: a whole 800 x 600 frame and a 100 x 100 dirty rectangle, on the headless
// backend and on SDL's dummy video driver with the software renderer, and each
// backend's dirty rectangle against its own whole frame (the DirtyOfWhole pairs).
// Pairs are named "<Name>/ours" and "<Name>/reference" for scripts/bench-ratio.
//
// Before timing, the headless cases check that the window's last frame shows the
// presented pixels inside the dirty rectangle (all of them for the whole frame).
// SDL's dummy driver shows nothing that can be read back; the present sequences in
// the tests hold its frames.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchCheck.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace {

namespace Window = Platform::Window;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::vector<uint32_t>& Frame() {
    static std::vector<uint32_t> frame = [] {
        std::vector<uint32_t> f(static_cast<std::size_t>(kWidth) * kHeight);
        for (std::size_t i = 0; i < f.size(); ++i)
            f[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
        return f;
    }();
    return frame;
}

Window::LRESULT Ignore(Window::WindowHandle w, uint32_t m, Window::WPARAM wp, Window::LPARAM lp) {
    return Window::DefaultProcessing(w, m, wp, lp);
}

// One window per backend for the whole run.
Window::WindowHandle OpenWindow(Window::Backend backend) {
    if (backend == Window::Backend::Sdl) {
        // The dummy driver unless told otherwise: SDL_VIDEODRIVER=x11 under Xvfb
        // times the same presents on an X server. Start that server with -noreset:
        // each case shuts the window layer down, and a server that resets when
        // its last client goes refuses the next case's connection while it does.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
    }
    if (!Window::Initialize(backend))
        return 0;
    Window::WindowDesc desc;
    desc.kind = Window::WindowKind::Framed;
    desc.title = "bench";
    Window::IntRect outer = Window::OuterRectFromClient(Window::IntRect{0, 0, kWidth, kHeight});
    desc.width = outer.Width();
    desc.height = outer.Height();
    desc.procedure = Ignore;
    Window::WindowHandle window = Window::CreateWindow(desc);
    Window::ShowWindow(window, Window::SW_SHOWNORMAL);
    return window;
}

void Present(benchmark::State& state, Window::Backend backend, Window::IntRect dirty) {
    Window::WindowHandle window = OpenWindow(backend);
    if (!window) {
        BenchCheck::Fail(state, "window system not available");
        return;
    }
    const std::vector<uint32_t>& frame = Frame();
    if (backend == Window::Backend::Headless) {
        Window::Present(window, frame.data(), kWidth * 4, kWidth, kHeight, dirty,
                        Window::IntRect{0, 0, kWidth, kHeight});
        const Window::Headless::Frame shown = Window::Headless::LastFrame();
        bool same = shown.width == kWidth && shown.height == kHeight;
        for (int y = dirty.top; same && y < dirty.bottom; ++y)
            same =
                std::memcmp(shown.pixels.data() + static_cast<std::size_t>(y) * kWidth + dirty.left,
                            frame.data() + static_cast<std::size_t>(y) * kWidth + dirty.left,
                            static_cast<std::size_t>(dirty.Width()) * 4) == 0;
        if (!same) {
            BenchCheck::Fail(state, "the headless frame does not show the presented pixels");
            Window::DestroyWindow(window);
            Window::Shutdown();
            return;
        }
    }
    for (auto _ : state) {
        Window::Present(window, frame.data(), kWidth * 4, kWidth, kHeight, dirty,
                        Window::IntRect{0, 0, kWidth, kHeight});
        while (Window::PumpMessage()) {
        }
    }
    Window::DestroyWindow(window);
    Window::Shutdown();
}

void Copy(benchmark::State& state, Window::IntRect dirty) {
    const std::vector<uint32_t>& frame = Frame();
    std::vector<uint32_t> target(frame.size());
    for (auto _ : state) {
        for (int y = dirty.top; y < dirty.bottom; ++y) {
            std::size_t row = static_cast<std::size_t>(y) * kWidth + dirty.left;
            std::memcpy(target.data() + row, frame.data() + row,
                        static_cast<std::size_t>(dirty.Width()) * 4);
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

const Window::IntRect kWhole{0, 0, kWidth, kHeight};
const Window::IntRect kDirty{350, 250, 450, 350};

BENCHMARK_CAPTURE(Present, headless_whole, Window::Backend::Headless, kWhole)
    ->Name("HeadlessWhole/ours");
BENCHMARK_CAPTURE(Copy, headless_whole, kWhole)->Name("HeadlessWhole/reference");
BENCHMARK_CAPTURE(Present, headless_dirty, Window::Backend::Headless, kDirty)
    ->Name("HeadlessDirty/ours");
BENCHMARK_CAPTURE(Copy, headless_dirty, kDirty)->Name("HeadlessDirty/reference");
BENCHMARK_CAPTURE(Present, sdl_whole, Window::Backend::Sdl, kWhole)->Name("SdlDummyWhole/ours");
BENCHMARK_CAPTURE(Copy, sdl_whole, kWhole)->Name("SdlDummyWhole/reference");
BENCHMARK_CAPTURE(Present, sdl_dirty, Window::Backend::Sdl, kDirty)->Name("SdlDummyDirty/ours");
BENCHMARK_CAPTURE(Copy, sdl_dirty, kDirty)->Name("SdlDummyDirty/reference");
// What a dirty rectangle costs against a whole frame on the same backend.
BENCHMARK_CAPTURE(Present, headless_part, Window::Backend::Headless, kDirty)
    ->Name("HeadlessDirtyOfWhole/ours");
BENCHMARK_CAPTURE(Present, headless_all, Window::Backend::Headless, kWhole)
    ->Name("HeadlessDirtyOfWhole/reference");
BENCHMARK_CAPTURE(Present, sdl_part, Window::Backend::Sdl, kDirty)
    ->Name("SdlDummyDirtyOfWhole/ours");
BENCHMARK_CAPTURE(Present, sdl_all, Window::Backend::Sdl, kWhole)
    ->Name("SdlDummyDirtyOfWhole/reference");

}  // namespace

TAMO_BENCHMARK_MAIN()
