// Loaded into the real program with LD_PRELOAD by bench/waiting_cost.sh: notes the
// wall-clock time of the first frame the program hands to the X server or to SDL,
// whichever path its window layer takes, in the file $TAMO_FIRST_PRESENT_FILE, and of
// the first frame put into a window with any pixel lit in $TAMO_FIRST_LIT_PRESENT_FILE
// (milliseconds since the epoch), then passes every call on unchanged. A screenshot
// polls far too slowly to time either. A window's first expose may send a frame not
// yet drawn (all dark); the lit one is the first the player sees something in.
// Only a put into a window the program created counts: the X cursor library puts
// each cursor's picture into a pixmap of its own, long before any frame. SDL's own
// window surface reaches the server through the same X calls.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::atomic<bool> gNoted{false};
std::atomic<bool> gLitNoted{false};

// The windows created so far (a program makes a handful; ids past the table's room
// are not kept, so their puts do not count).
constexpr int kWindowRoom = 64;
std::atomic<unsigned long> gWindows[kWindowRoom];
std::atomic<int> gWindowCount{0};

void NoteWindow(unsigned long window) {
    const int slot = gWindowCount.fetch_add(1);
    if (window != 0 && slot < kWindowRoom)
        gWindows[slot].store(window);
}

bool IsWindow(unsigned long drawable) {
    const int count = std::min(gWindowCount.load(), kWindowRoom);
    for (int i = 0; i < count; ++i)
        if (gWindows[i].load() == drawable)
            return true;
    return false;
}

// The leading fields of Xlib's XImage, whose layout is part of Xlib's interface.
struct ImageHead {
    int width;
    int height;
    int xoffset;
    int format;
    char* data;
    int byteOrder;
    int bitmapUnit;
    int bitmapBitOrder;
    int bitmapPad;
    int depth;
    int bytesPerLine;
    int bitsPerPixel;
};

// Whether the part of the image a put sends has any pixel that is not black.
bool AnyLit(const void* image, int x, int y, unsigned int width, unsigned int height) {
    const auto* head = static_cast<const ImageHead*>(image);
    if (!head || !head->data || head->bytesPerLine <= 0)
        return false;
    const int right = std::min(head->width, x + static_cast<int>(width));
    const int bottom = std::min(head->height, y + static_cast<int>(height));
    for (int row = std::max(y, 0); row < bottom; ++row) {
        const char* line = head->data + static_cast<std::size_t>(row) * head->bytesPerLine;
        if (head->bitsPerPixel == 32) {
            for (int column = std::max(x, 0); column < right; ++column) {
                uint32_t pixel;
                std::memcpy(&pixel, line + column * 4, 4);
                if ((pixel & 0xFFFFFFu) != 0)
                    return true;
            }
        } else {
            for (int i = 0; i < head->bytesPerLine; ++i)
                if (line[i] != 0)
                    return true;
        }
    }
    return false;
}

void NoteTime(std::atomic<bool>& noted, const char* variable) {
    if (noted.exchange(true))
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = std::getenv(variable);
    if (!path)
        return;
    char line[32];
    const int length =
        std::snprintf(line, sizeof line, "%lld\n",
                      static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (write(fd, line, static_cast<size_t>(length)) != length)
        std::perror("first present probe");
    close(fd);
}

void NoteFirstPresent() {
    NoteTime(gNoted, "TAMO_FIRST_PRESENT_FILE");
}

void NotePut(unsigned long drawable, const void* image, int x, int y, unsigned int width,
             unsigned int height) {
    if (!IsWindow(drawable))
        return;
    NoteFirstPresent();
    if (!gLitNoted.load() && AnyLit(image, x, y, width, height))
        NoteTime(gLitNoted, "TAMO_FIRST_LIT_PRESENT_FILE");
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The signatures are the libraries' own, written with plain types so that no header
// of theirs is needed: every argument is passed on as it came.
extern "C" {

unsigned long XCreateWindow(void* display, unsigned long parent, int x, int y, unsigned int width,
                            unsigned int height, unsigned int borderWidth, int depth,
                            unsigned int windowClass, void* visual, unsigned long valueMask,
                            void* attributes) {
    using Call = unsigned long (*)(void*, unsigned long, int, int, unsigned int, unsigned int,
                                   unsigned int, int, unsigned int, void*, unsigned long, void*);
    static const Call next = Next<Call>("XCreateWindow");
    const unsigned long window = next ? next(display, parent, x, y, width, height, borderWidth,
                                             depth, windowClass, visual, valueMask, attributes)
                                      : 0;
    NoteWindow(window);
    return window;
}

unsigned long XCreateSimpleWindow(void* display, unsigned long parent, int x, int y,
                                  unsigned int width, unsigned int height, unsigned int borderWidth,
                                  unsigned long border, unsigned long background) {
    using Call = unsigned long (*)(void*, unsigned long, int, int, unsigned int, unsigned int,
                                   unsigned int, unsigned long, unsigned long);
    static const Call next = Next<Call>("XCreateSimpleWindow");
    const unsigned long window =
        next ? next(display, parent, x, y, width, height, borderWidth, border, background) : 0;
    NoteWindow(window);
    return window;
}

int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int srcX, int srcY,
                 int dstX, int dstY, unsigned int width, unsigned int height, int sendEvent) {
    using Call = int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int,
                         unsigned int, int);
    static const Call next = Next<Call>("XShmPutImage");
    NotePut(drawable, image, srcX, srcY, width, height);
    return next ? next(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height,
                       sendEvent)
                : 0;
}

int XPutImage(void* display, unsigned long drawable, void* gc, void* image, int srcX, int srcY,
              int dstX, int dstY, unsigned int width, unsigned int height) {
    using Call =
        int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int);
    static const Call next = Next<Call>("XPutImage");
    NotePut(drawable, image, srcX, srcY, width, height);
    return next ? next(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height) : 0;
}

void SDL_RenderPresent(void* renderer) {
    using Call = void (*)(void*);
    static const Call next = Next<Call>("SDL_RenderPresent");
    NoteFirstPresent();
    if (next)
        next(renderer);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    using Call = int (*)(void*, const void*, int);
    static const Call next = Next<Call>("SDL_UpdateWindowSurfaceRects");
    NoteFirstPresent();
    return next ? next(window, rects, count) : -1;
}

int SDL_UpdateWindowSurface(void* window) {
    using Call = int (*)(void*);
    static const Call next = Next<Call>("SDL_UpdateWindowSurface");
    NoteFirstPresent();
    return next ? next(window) : -1;
}
}
