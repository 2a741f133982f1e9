// Loaded into the real program with LD_PRELOAD by bench/waiting_cost.sh: notes the
// wall-clock time of the first frame the program hands to the X server or to SDL,
// whichever path its window layer takes, in the file $TAMO_FIRST_PRESENT_FILE
// (milliseconds since the epoch), then passes every call on unchanged. A screenshot
// cannot tell a first frame that is still dark, and polls far too slowly to time one.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::atomic<bool> gNoted{false};

void NoteFirstPresent() {
    if (gNoted.exchange(true))
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = std::getenv("TAMO_FIRST_PRESENT_FILE");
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

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The signatures are the libraries' own, written with plain types so that no header
// of theirs is needed: every argument is passed on as it came.
extern "C" {

int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int srcX, int srcY,
                 int dstX, int dstY, unsigned int width, unsigned int height, int sendEvent) {
    using Call = int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int,
                         unsigned int, int);
    static const Call next = Next<Call>("XShmPutImage");
    NoteFirstPresent();
    return next ? next(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height,
                       sendEvent)
                : 0;
}

int XPutImage(void* display, unsigned long drawable, void* gc, void* image, int srcX, int srcY,
              int dstX, int dstY, unsigned int width, unsigned int height) {
    using Call =
        int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int);
    static const Call next = Next<Call>("XPutImage");
    NoteFirstPresent();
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
