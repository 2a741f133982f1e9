// Presents on an X server (run by x11_present_xvfb.sh inside Xvfb): the shared-memory
// presenter on its own, then whole frames and dirty rectangles through the window
// layer, each read back from the server and compared with the frame. The argument
// says whether the presenter must be available ("shared") or refused ("refused":
// the extension is missing or switched off), in which case the window layer's
// presents must still show every frame.
// The window layer's headers come first: X11's headers define None, Bool and the
// like as macros.
#include "platform/window/ModalDialog.h"
#include "platform/window/Window.h"
#include "platform/window/sdl/X11Present.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace PW = Platform::Window;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    std::exit(1);
}

// The window's pixels as the server holds them, XRGB, alpha cleared.
std::vector<uint32_t> ReadBack(Display* display, ::Window window, int width = kWidth,
                               int height = kHeight) {
    std::vector<uint32_t> out;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return out;
}

// Where the first difference is, or "" when the window shows the frame.
std::string Difference(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& frame,
                       size_t width = kWidth) {
    if (shown.size() != frame.size())
        return "the window could not be read";
    for (size_t i = 0; i < frame.size(); ++i)
        if (shown[i] != (frame[i] & 0xFFFFFFu)) {
            char text[120];
            std::snprintf(text, sizeof text, "pixel (%zu, %zu) is %06X, the frame has %06X",
                          i % width, i / width, shown[i], frame[i] & 0xFFFFFFu);
            return text;
        }
    return "";
}

// Waits (up to two seconds) for the window to show the frame: the presents of the
// window layer reach the server over a connection of their own.
void ExpectShown(Display* display, ::Window window, const std::vector<uint32_t>& frame,
                 const std::string& step) {
    std::string last;
    for (int attempt = 0; attempt < 200; ++attempt) {
        while (PW::PumpMessage()) {
        }
        last = Difference(ReadBack(display, window), frame);
        if (last.empty())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Fail(step + ": " + last);
}

// The only mapped top-level window of the frame's size: the server runs no window
// manager, so the window is a child of the root as SDL made it.
::Window FindWindow(Display* display) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        if (XQueryTree(display, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                    a.width == kWidth && a.height == kHeight)
                    found = children[i];
            }
            XFree(children);
        }
        if (found)
            return found;
        while (PW::PumpMessage()) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Fail("the window did not appear");
}

std::vector<uint32_t> Noise(std::mt19937& rng) {
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight);
    for (uint32_t& p : frame)
        p = rng() & 0xFFFFFFu;
    return frame;
}

void Paint(std::vector<uint32_t>& frame, const PW::IntRect& r, std::mt19937& rng) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            frame[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = rng() & 0xFFFFFFu;
}

// Once the server has done every put, frame is both on the screen and in Shown().
void ExpectPresented(Display* display, ::Window window,
                     Platform::Window::Sdl::X11Presenter& presenter,
                     const std::vector<uint32_t>& frame, const std::string& after,
                     int width = kWidth, int height = kHeight) {
    presenter.Finish();
    // Its rows may lie further apart than the frame's.
    std::vector<uint32_t> kept;
    const auto* shown = reinterpret_cast<const uint8_t*>(presenter.Shown());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            shown + static_cast<size_t>(y) * static_cast<size_t>(presenter.ShownPitch()));
        kept.insert(kept.end(), row, row + width);
    }
    std::string d = Difference(kept, frame, static_cast<size_t>(width));
    if (!d.empty())
        Fail("the presenter's image after " + after + ": " + d);
    d = Difference(ReadBack(display, window, width, height), frame, static_cast<size_t>(width));
    if (!d.empty())
        Fail("the screen after " + after + ": " + d);
}

// The presenter by itself, on a window of SDL's: puts that alternate between its
// images must leave the newest frame both on the screen and in Shown().
void CheckPresenter(Display* display, bool shared) {
    SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    if (!window)
        Fail(std::string("no SDL window: ") + SDL_GetError());
    auto presenter = Platform::Window::Sdl::MakeX11Presenter(window, kWidth, kHeight);
    if (!shared) {
        if (presenter)
            Fail("the presenter was made where it must be refused");
        SDL_DestroyWindow(window);
        return;
    }
    if (!presenter)
        Fail("no presenter on a server with shared memory");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_GetWindowWMInfo(window, &info);
    std::mt19937 rng(7);
    std::vector<uint32_t> frame = Noise(rng);
    if (!presenter->Put(frame.data(), kWidth * 4, 0, 0, kWidth, kHeight, 0, 0))
        Fail("the whole put was refused");
    const PW::IntRect parts[] = {{10, 10, 60, 40},   {200, 100, 320, 240}, {0, 0, 1, 1},
                                 {5, 200, 300, 230}, {150, 0, 170, 240},   {0, 0, 320, 240}};
    for (const PW::IntRect& r : parts) {
        Paint(frame, r, rng);
        if (!presenter->Put(frame.data(), kWidth * 4, r.left, r.top, r.right, r.bottom, 0, 0))
            Fail("a dirty put was refused");
        ExpectPresented(display, info.info.x11.window, *presenter, frame, "a dirty put");
    }
    // Many puts in a row before anyone looks, more than the presenter has images:
    // an image is taken again while the server may still be reading it, and each
    // must catch up with the changes the others showed.
    for (int burst = 0; burst < 3; ++burst) {
        for (int n = 0; n < 24; ++n) {
            const PW::IntRect& r = parts[static_cast<size_t>(n + burst) % std::size(parts)];
            Paint(frame, r, rng);
            if (!presenter->Put(frame.data(), kWidth * 4, r.left, r.top, r.right, r.bottom, 0, 0))
                Fail("a dirty put in a row was refused");
        }
        ExpectPresented(display, info.info.x11.window, *presenter, frame, "puts in a row");
    }
    // A screen redrawn whole for a small change: whole-frame puts where only a few
    // pixels (corners, edges, one in the middle) differ, and one where none does.
    // Only the changed part is sent, so each image must still catch up with all
    // that the others showed.
    const PW::IntRect small[] = {{0, 0, 1, 1},     {319, 239, 320, 240}, {0, 239, 1, 240},
                                 {319, 0, 320, 1}, {160, 120, 161, 121}, {0, 0, 0, 0}};
    for (int round = 0; round < 3; ++round) {
        for (const PW::IntRect& r : small) {
            Paint(frame, r, rng);
            if (!presenter->Put(frame.data(), kWidth * 4, 0, 0, kWidth, kHeight, 0, 0))
                Fail("a whole put with a small change was refused");
        }
        ExpectPresented(display, info.info.x11.window, *presenter, frame,
                        "whole puts with small changes");
    }
    presenter.reset();
    SDL_DestroyWindow(window);
}

// A window of SDL's with a presenter for it (null where it is refused) and the X
// window it shows in.
struct Presented {
    SDL_Window* window;
    std::unique_ptr<Platform::Window::Sdl::X11Presenter> presenter;
    ::Window shownIn;
};
Presented PresentedWindow(const char* title, int width, int height) {
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_SHOWN);
    if (!window)
        Fail(std::string("no SDL window: ") + SDL_GetError());
    auto presenter = Platform::Window::Sdl::MakeX11Presenter(window, width, height);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_GetWindowWMInfo(window, &info);
    return {window, std::move(presenter), info.info.x11.window};
}

// A frame wide enough that the presenter keeps its rows further apart than
// the frame's: a whole put, then narrow strips many rows tall and a row.
void CheckWidePresenter(Display* display) {
    constexpr int kWide = 600, kTall = 40;
    auto [window, presenter, shownIn] = PresentedWindow("wide", kWide, kTall);
    if (!presenter)
        Fail("no presenter for a wide frame");
    std::mt19937 rng(11);
    std::vector<uint32_t> frame(static_cast<size_t>(kWide) * kTall);
    for (uint32_t& pixel : frame)
        pixel = rng() & 0xFFFFFFu;
    if (!presenter->Put(frame.data(), kWide * 4, 0, 0, kWide, kTall, 0, 0))
        Fail("the whole wide put was refused");
    ExpectPresented(display, shownIn, *presenter, frame, "a whole wide put", kWide, kTall);
    const PW::IntRect strips[] = {{3, 0, 10, kTall}, {593, 5, 600, 35}, {0, 20, kWide, 21}};
    for (const PW::IntRect& r : strips)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                frame[static_cast<size_t>(y) * kWide + static_cast<size_t>(x)] = rng() & 0xFFFFFFu;
    std::vector<std::array<int, 4>> parts;
    for (const PW::IntRect& r : strips)
        parts.push_back({r.left, r.top, r.right, r.bottom});
    if (!presenter->PutParts(frame.data(), kWide * 4, parts, 0, 0))
        Fail("the wide strips were refused");
    ExpectPresented(display, shownIn, *presenter, frame, "wide strips", kWide, kTall);
    presenter.reset();
    SDL_DestroyWindow(window);
}

// A window destroyed behind the presenter's back (as when SDL replaces one) makes
// its puts fail instead of ending the program through X's error handler. Last,
// since SDL itself would fail on the destroyed window.
void CheckDestroyedWindow(Display* display) {
    auto [window, presenter, shownIn] = PresentedWindow("doomed", kWidth, kHeight);
    if (!presenter)
        Fail("no presenter for the second window");
    XDestroyWindow(display, shownIn);
    XSync(display, False);
    std::mt19937 rng(3);
    const std::vector<uint32_t> frame = Noise(rng);
    bool refused = false;
    // The error comes back on the presenter's own connection some calls after the
    // put that caused it; from then on every put is refused.
    for (int attempt = 0; attempt < 3 && !refused; ++attempt) {
        refused = !presenter->Put(frame.data(), kWidth * 4, 0, 0, kWidth, kHeight, 0, 0);
        presenter->Finish();
    }
    if (!refused)
        Fail("puts on a destroyed window were not refused");
    presenter.reset();
}

PW::LRESULT Ignore(PW::WindowHandle w, uint32_t m, PW::WPARAM wp, PW::LPARAM lp) {
    return PW::DefaultProcessing(w, m, wp, lp);
}

// A framed window of the window layer's with a client of the frame's size, shown.
PW::WindowHandle ShowFramedWindow(const char* title) {
    PW::WindowDesc desc;
    desc.kind = PW::WindowKind::Framed;
    desc.title = title;
    const PW::IntRect outer = PW::OuterRectFromClient({0, 0, kWidth, kHeight});
    desc.width = outer.Width();
    desc.height = outer.Height();
    desc.procedure = Ignore;
    PW::WindowHandle handle = PW::CreateWindow(desc);
    if (!handle)
        Fail(std::string("no window ") + title);
    PW::ShowWindow(handle, PW::SW_SHOWNORMAL);
    return handle;
}

// Whole frames and dirty rectangles through the window layer, the way the
// display presents.
void CheckWindowPresents(Display* display) {
    PW::WindowHandle handle = ShowFramedWindow("present");
    const ::Window window = FindWindow(display);
    const PW::IntRect whole{0, 0, kWidth, kHeight};
    std::mt19937 rng(11);
    std::vector<uint32_t> frame = Noise(rng);
    auto present = [&](const PW::IntRect& dirty) {
        PW::Present(handle, frame.data(), kWidth * 4, kWidth, kHeight, dirty, whole);
    };
    present(whole);
    ExpectShown(display, window, frame, "the first frame");
    const PW::IntRect parts[] = {
        {10, 10, 60, 40}, {200, 100, 320, 240}, {0, 0, 1, 1}, {5, 200, 300, 230}};
    for (int round = 0; round < 2; ++round) {
        for (const PW::IntRect& r : parts) {
            Paint(frame, r, rng);
            present(r);
            ExpectShown(display, window, frame, "a dirty rectangle");
        }
        // Several dirty presents in a row before anyone looks.
        for (const PW::IntRect& r : parts) {
            Paint(frame, r, rng);
            present(r);
        }
        ExpectShown(display, window, frame, "dirty rectangles in a row");
        Paint(frame, whole, rng);
        present(whole);
        ExpectShown(display, window, frame, "a whole frame after dirty ones");
    }
    // A window that lost what it showed is drawn again whole, from what the last
    // presents left; dirty presents then go on from there.
    for (int expose = 0; expose < 2; ++expose) {
        XClearArea(display, window, 0, 0, 0, 0, True);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (PW::PumpMessage()) {
        }
        // The first part goes out with the whole frame (through the presenter, or
        // SDL where there is none), the other two alternate between the
        // presenter's images, so that the newest image has seen neither the first
        // part nor (the second within the third) anything around it. In the other
        // order the second time, so that the part drawn at once after an exposure
        // is not the one drawn at once after the one before.
        const PW::IntRect afterExposure[] = {
            {10, 10, 60, 40}, {200, 100, 320, 240}, {250, 150, 300, 200}};
        for (size_t k = 0; k < 3; ++k) {
            const PW::IntRect& r = afterExposure[expose == 0 ? k : 2 - k];
            Paint(frame, r, rng);
            present(r);
            ExpectShown(display, window, frame, "a dirty rectangle after an exposure");
        }
    }
    PW::DestroyWindow(handle);
}

// Where the window shows something else than the frame, outside every other window
// over it (the server keeps no hidden pixels: what another covers reads as that
// one), or "".
std::string UncoveredDifference(Display* display, ::Window window,
                                const std::vector<uint32_t>& frame) {
    XWindowAttributes own;
    if (!XGetWindowAttributes(display, window, &own))
        return "the window has gone";
    std::vector<PW::IntRect> over;
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (children[i] != window && XGetWindowAttributes(display, children[i], &a) &&
                a.map_state == IsViewable)
                over.push_back({a.x - own.x, a.y - own.y,
                                a.x - own.x + a.width + 2 * a.border_width,
                                a.y - own.y + a.height + 2 * a.border_width});
        }
        XFree(children);
    }
    std::vector<uint32_t> shown = ReadBack(display, window);
    std::vector<uint32_t> expected = frame;
    int uncovered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool covered = false;
            for (const PW::IntRect& r : over)
                covered = covered || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
            if (covered && i < shown.size())
                shown[i] = expected[i] & 0xFFFFFFu;
            uncovered += covered ? 0 : 1;
        }
    if (uncovered < kWidth * kHeight / 4)
        return "the dialog covers most of the window";
    return Difference(shown, expected);
}

// A dialog over a window (whose frames only the presenter may have shown, SDL
// drawing none): when the window loses what it shows while the dialog runs, the
// window layer shows its last frame there again.
void CheckDialogOverAShownFrame(Display* display) {
    PW::WindowHandle handle = ShowFramedWindow("owner");
    const ::Window window = FindWindow(display);
    std::mt19937 rng(5);
    const std::vector<uint32_t> frame = Noise(rng);
    const PW::IntRect whole{0, 0, kWidth, kHeight};
    PW::Present(handle, frame.data(), kWidth * 4, kWidth, kHeight, whole, whole);
    ExpectShown(display, window, frame, "the frame before the dialog");

    struct Handler : PW::DialogHandler {
        Display* display = nullptr;
        ::Window window = 0;
        const std::vector<uint32_t>* frame = nullptr;
        int ticks = 0;
        std::string last = "not looked at";
        void OnInitDialog(PW::DialogOperations& d) override { d.SetTimer(1, 100); }
        void OnCommand(PW::DialogOperations&, int, int) override {}
        void OnTimer(PW::DialogOperations& d, int) override {
            if (++ticks == 2) {
                // The window loses what it showed (painted over from another
                // connection), and the server tells its owner so.
                GC gc = XCreateGC(display, window, 0, nullptr);
                XSetForeground(display, gc, 0x345678);
                XFillRectangle(display, window, gc, 0, 0, kWidth, kHeight);
                XFreeGC(display, gc);
                XClearArea(display, window, 0, 0, 0, 0, True);
                XSync(display, False);
            } else if (ticks > 2) {
                last = UncoveredDifference(display, window, *frame);
                if (last.empty() || ticks > 20)
                    d.EndDialog(PW::IDOK);
            }
        }
    } handler;
    handler.display = display;
    handler.window = window;
    handler.frame = &frame;
    PW::DialogTemplateWriter writer("Over", "Tahoma", 8, {10, 10, 100, 30});
    writer.AlignItem();
    writer.AddItem(PW::DialogItemKind::DefaultButton, 1, 0, {20, 8, 60, 15}, "Ok");
    if (PW::RunModalDialog(handle, writer.Bytes(), handler) != PW::IDOK)
        Fail("the dialog did not run");
    if (!handler.last.empty())
        Fail("the window under a dialog after it lost what it showed: " + handler.last);
    PW::DestroyWindow(handle);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "shared") != 0 && std::strcmp(argv[1], "refused") != 0))
        Fail("usage: x11_present_check shared|refused");
    const bool shared = std::strcmp(argv[1], "shared") == 0;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The surface presents are those of the software renderer.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (!PW::Initialize(PW::Backend::Sdl))
        Fail("the SDL backend did not start");
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        Fail("no X display");
    CheckPresenter(display, shared);
    if (shared)
        CheckWidePresenter(display);
    CheckWindowPresents(display);
    CheckDialogOverAShownFrame(display);
    if (shared) {
        CheckDestroyedWindow(display);
        // SDL would now fail on the window destroyed under it: no orderly end.
        std::puts("ok");
        std::fflush(stdout);
        std::_Exit(0);
    }
    XCloseDisplay(display);
    PW::Shutdown();
    std::puts("ok");
    return 0;
}
