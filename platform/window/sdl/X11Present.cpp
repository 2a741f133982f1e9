// Presents through MIT-SHM on a display connection of our own (X11Present.h).
#include "platform/window/sdl/X11Present.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/system/Prefault.h"

#if defined(TAMO_HAVE_XSHM)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace Platform::Window::Sdl {

#if defined(TAMO_HAVE_XSHM) && defined(SDL_VIDEO_DRIVER_X11)
namespace {

// A box of the frame, empty when right <= left or bottom <= top.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// X reports errors to one handler for the whole process, and the default one ends
// the program. Ours is swapped in around every call on our connection (errors of
// a connection are only read inside calls on it, so SDL's never reach it): an
// error there, such as a put on a window SDL has just destroyed, only makes the
// presenter give up.
bool gTrappedError = false;
int TrapError(Display*, XErrorEvent*) {
    gTrappedError = true;
    return 0;
}

class ErrorTrap {
public:
    ErrorTrap() : previous_(XSetErrorHandler(TrapError)) { gTrappedError = false; }
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    bool Caught() const { return gTrappedError; }

private:
    XErrorHandler previous_;
};

class ShmPresenter final : public X11Presenter {
public:
    // While the server copies from one image, the next frames go into the others.
    // With two, a present waited on the server for most frames: it is woken for
    // each put and does not always run before our next one. With three, a present
    // waits only when the server is three frames behind. An image holds only the
    // parts it was last put with; the whole frame shown is kept apart (shown_), so
    // a change is copied twice, not once into every image.
    static constexpr int kImages = 3;

    ShmPresenter(Display* display, ::Window window, int width, int height)
        : display_(display),
          window_(window),
          width_(width),
          height_(height),
          stride_(static_cast<int>(RowPitchFor(static_cast<size_t>(width) * 4) / 4)) {}

    ~ShmPresenter() override {
        const ErrorTrap trap;
        Finish();
        for (Image& image : images_) {
            if (image.attached)
                XShmDetach(display_, &image.segment);
            if (image.x) {
                image.x->data = nullptr;  // the shared block, not Xlib's to free
                XDestroyImage(image.x);
            }
            if (image.segment.shmaddr && image.segment.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(image.segment.shmaddr);
        }
        if (gc_)
            XFreeGC(display_, gc_);
        XSync(display_, False);
        XCloseDisplay(display_);
    }

    bool Start(Visual* visual, int depth) {
        const ErrorTrap trap;
        completionType_ = XShmGetEventBase(display_) + ShmCompletion;
        for (Image& image : images_) {
            image.x = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap,
                                      nullptr, &image.segment, static_cast<unsigned>(stride_),
                                      static_cast<unsigned>(height_));
            if (!image.x || image.x->bits_per_pixel != 32 ||
                image.x->bytes_per_line != stride_ * 4 || image.x->byte_order != LSBFirst)
                return false;
            const size_t bytes = static_cast<size_t>(stride_) * static_cast<size_t>(height_) * 4;
            image.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (image.segment.shmid < 0)
                return false;
            image.segment.shmaddr = static_cast<char*>(shmat(image.segment.shmid, nullptr, 0));
            // Marked for removal at once: it goes when the server and we let go.
            shmctl(image.segment.shmid, IPC_RMID, nullptr);
            if (image.segment.shmaddr == reinterpret_cast<char*>(-1))
                return false;
            image.x->data = image.segment.shmaddr;
            image.segment.readOnly = True;
            const bool asked = XShmAttach(display_, &image.segment) != 0;
            XSync(display_, False);
            if (!asked || trap.Caught())
                return false;
            image.attached = true;
        }
        // Copied over whole by the first put before anything reads it.
        const size_t words = static_cast<size_t>(stride_) * static_cast<size_t>(height_);
        shown_ = MakeLargeZeroed<uint32_t>(words);
        // The first put fills both, whole: their pages are had meanwhile.
        PrefaultInBackground(images_[(last_ + 1) % kImages].segment.shmaddr, words * 4);
        PrefaultInBackground(shown_.get(), words * 4);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        XSync(display_, False);
        return gc_ != nullptr && !trap.Caught();
    }

    bool Put(const uint32_t* pixels, int pitch, int left, int top, int right, int bottom, int x,
             int y) override {
        return PutParts(pixels, pitch, {{left, top, right, bottom}}, x, y);
    }

    bool PutParts(const uint32_t* pixels, int pitch, const std::vector<std::array<int, 4>>& parts,
                  int x, int y) override {
        if (failed_)
            return false;
        const ErrorTrap trap;
        const int k = (last_ + 1) % kImages;
        Image& image = images_[k];
        // Rows of the frame into rows of `into`, stride_ words apart.
        const auto copyBox = [&](uint32_t* into, const Box& copy) {
            const size_t bytes = static_cast<size_t>(copy.right - copy.left) * 4;
            for (int row = copy.top; row < copy.bottom; ++row) {
                const size_t at = static_cast<size_t>(row) * static_cast<size_t>(stride_) +
                                  static_cast<size_t>(copy.left);
                const uint8_t* from = reinterpret_cast<const uint8_t*>(pixels) +
                                      static_cast<size_t>(row) * static_cast<size_t>(pitch) +
                                      static_cast<size_t>(copy.left) * 4;
                const long rowsLeft = copy.bottom - 1 - row;
                PrefetchRowAhead(from, pitch, rowsLeft);
                PrefetchRowAheadForWrite(into + at, std::ptrdiff_t{stride_} * 4, rowsLeft);
                std::memcpy(into + at, from, bytes);
            }
        };
        // Each part is compared and copied, into the image the server reads it
        // from and into the frame shown, which the next present is compared
        // with, before the next part: its rows are still at hand from the
        // comparison. A frame's changes are mostly narrow strips many rows tall,
        // where a row fetched again costs more than its copy.
        std::vector<Box> changed;
        for (const auto& [left, top, right, bottom] : parts) {
            const Box dirty = Changed(pixels, pitch,
                                      {std::max(left, 0), std::max(top, 0), std::min(right, width_),
                                       std::min(bottom, height_)});
            if (dirty.Empty())
                continue;
            if (changed.empty())
                AwaitDone(image);
            changed.push_back(dirty);
            copyBox(reinterpret_cast<uint32_t*>(image.x->data), dirty);
            if (everShown_)
                copyBox(shown_.get(), dirty);
        }
        if (changed.empty())
            return true;
        for (const Box& dirty : changed) {
            // Only the last put asks to be told when the server is done: the
            // server reads the puts in order.
            if (!XShmPutImage(
                    display_, window_, gc_, image.x, dirty.left, dirty.top, x + dirty.left,
                    y + dirty.top, static_cast<unsigned>(dirty.right - dirty.left),
                    static_cast<unsigned>(dirty.bottom - dirty.top), &dirty == &changed.back()))
                return false;
        }
        image.pending = true;
        last_ = k;
        XFlush(display_);
        // Nothing to compare with yet: the frame shown is this one, all of it, from
        // now on.
        if (!everShown_)
            copyBox(shown_.get(), {0, 0, width_, height_});
        everShown_ = true;
        if (trap.Caught())
            failed_ = true;
        return !failed_;
    }

    const uint32_t* Shown() const override { return shown_.get(); }
    int ShownPitch() const override { return stride_ * 4; }

    void Finish() override {
        const ErrorTrap trap;
        XSync(display_, False);
        TakeQueued(QueuedAlready);
        // Every put has been done once the round trip is back, whether or not its
        // event has been read.
        for (Image& image : images_)
            image.pending = false;
        // A put's error comes back later than the put: whichever call reads it, the
        // presenter has given up from then on.
        if (trap.Caught())
            failed_ = true;
    }

    void Forget() override {
        Finish();
        // The screen shows that frame now, not ours: compare with nothing.
        everShown_ = false;
    }

    bool IsFor(SDL_Window* window) const override;

private:
    // The part of `box` where the frame differs from the one shown last. A screen
    // that waits for a click is redrawn whole for a small pulse or sparkle; only
    // what really changed goes to the server.
    Box Changed(const uint32_t* pixels, int pitch, Box box) const {
        if (box.Empty() || !everShown_)
            return box;
        const auto* shown = reinterpret_cast<const uint8_t*>(Shown());
        const auto rowOf = [&](int row) {
            return reinterpret_cast<const uint8_t*>(pixels) +
                   static_cast<size_t>(row) * static_cast<size_t>(pitch);
        };
        const auto shownRowOf = [&](int row) {
            return shown + static_cast<size_t>(row) * static_cast<size_t>(stride_) * 4;
        };
        const auto rowDiffers = [&](int row) {
            return std::memcmp(rowOf(row) + static_cast<size_t>(box.left) * 4,
                               shownRowOf(row) + static_cast<size_t>(box.left) * 4,
                               static_cast<size_t>(box.right - box.left) * 4) != 0;
        };
        while (box.top < box.bottom && !rowDiffers(box.top)) {
            ++box.top;
            PrefetchRowAhead(rowOf(box.top) + static_cast<size_t>(box.left) * 4, pitch,
                             box.bottom - 1 - box.top);
            PrefetchRowAhead(shownRowOf(box.top) + static_cast<size_t>(box.left) * 4,
                             std::ptrdiff_t{stride_} * 4, box.bottom - 1 - box.top);
        }
        while (box.bottom > box.top && !rowDiffers(box.bottom - 1))
            --box.bottom;
        if (box.Empty())
            return box;
        // The columns: the leftmost and rightmost word that differs in any row.
        int first = box.right, last = box.left;
        for (int row = box.top; row < box.bottom; ++row) {
            const auto* now = reinterpret_cast<const uint32_t*>(rowOf(row));
            const auto* was = reinterpret_cast<const uint32_t*>(shownRowOf(row));
            PrefetchRowAhead(now + box.left, pitch, box.bottom - 1 - row);
            PrefetchRowAhead(was + box.left, std::ptrdiff_t{stride_} * 4, box.bottom - 1 - row);
            int l = box.left;
            while (l < first && now[l] == was[l])
                ++l;
            first = std::min(first, l);
            int r = box.right;
            while (r > last && r > first && now[r - 1] == was[r - 1])
                --r;
            last = std::max(last, r);
        }
        box.left = first;
        box.right = std::max(first, last);
        return box;
    }

    struct Image {
        XImage* x = nullptr;
        XShmSegmentInfo segment{};
        bool attached = false;
        // The server has been asked to read it and has not said it is done.
        bool pending = false;
    };

    // An X error came back on our connection: every later put is refused.
    bool failed_ = false;

    // Returns once the server has said it is done with image. The connection is
    // read only when the events Xlib holds do not say so already, and blocks only
    // when none that came in do: a read costs a system call on every present.
    void AwaitDone(const Image& image) {
        TakeQueued(QueuedAlready);
        if (image.pending)
            TakeQueued(QueuedAfterReading);
        while (image.pending)
            TakeEvent();
    }

    // Takes the events counted in the given XEventsQueued mode.
    void TakeQueued(int mode) {
        for (int n = XEventsQueued(display_, mode); n > 0; --n)
            TakeEvent();
    }

    // Takes the next event, waiting for one; a completion frees its image.
    void TakeEvent() {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != completionType_)
            return;
        const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
        for (Image& image : images_)
            if (image.segment.shmseg == done.shmseg)
                image.pending = false;
    }

    Display* display_;
    ::Window window_;
    int width_, height_;
    // Words from one row of an image (and of shown_) to the next.
    int stride_;
    GC gc_ = nullptr;
    int completionType_ = 0;
    Image images_[kImages];
    // The image last put.
    int last_ = 0;
    // The frame as the window shows it, stride_ a row, and whether it holds one to
    // compare the next with.
    LargeZeroedArray<uint32_t> shown_;
    bool everShown_ = false;
};

// The X window SDL draws window on, or 0 when it is not on X11.
::Window X11WindowOf(SDL_Window* window) {
    return static_cast<::Window>(X11WindowId(window));
}

bool ShmPresenter::IsFor(SDL_Window* window) const {
    return X11WindowOf(window) == window_;
}

}  // namespace

std::unique_ptr<X11Presenter> MakeX11Presenter(SDL_Window* window, int width, int height) {
    if (const char* off = std::getenv("TAMO_X11_SHARED_PRESENT"); off && std::strcmp(off, "0") == 0)
        return nullptr;
    if (!window || width <= 0 || height <= 0)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    // The same server SDL talks to, over a connection whose events (the puts'
    // completions) SDL's event pump never reads.
    Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!display)
        return nullptr;
    Bool pixmaps = False;
    int major = 0, minor = 0;
    XWindowAttributes attributes{};
    if (!XShmQueryVersion(display, &major, &minor, &pixmaps) ||
        !XGetWindowAttributes(display, info.info.x11.window, &attributes) || !attributes.visual ||
        attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
        attributes.visual->blue_mask != 0xFF ||
        (attributes.depth != 24 && attributes.depth != 32)) {
        XCloseDisplay(display);
        return nullptr;
    }
    auto presenter = std::make_unique<ShmPresenter>(display, info.info.x11.window, width, height);
    if (!presenter->Start(attributes.visual, attributes.depth))
        return nullptr;
    return presenter;
}

#else

std::unique_ptr<X11Presenter> MakeX11Presenter(SDL_Window*, int, int) {
    return nullptr;
}

#endif

uint64_t X11WindowId(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.window;
#else
    (void)window;
#endif
    return 0;
}

}  // namespace Platform::Window::Sdl
