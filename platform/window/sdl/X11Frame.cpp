// Asks the window manager for a window's frame (X11Frame.h).
#include "platform/window/sdl/X11Frame.h"

#include <SDL_syswm.h>

#if defined(TAMO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace Platform::Window::Sdl {

#if defined(TAMO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
namespace {

// _NET_FRAME_EXTENTS as the manager set it on the window: left, right, top, bottom.
bool ReadExtents(Display* display, ::Window window, Atom extents, X11FrameExtents& out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success)
        return false;
    bool read = data && type == XA_CARDINAL && format == 32 && count == 4;
    if (read) {
        // Format 32 comes as longs, whatever their width.
        const auto* values = reinterpret_cast<const long*>(data);
        out.known = true;
        out.left = static_cast<int>(values[0]);
        out.right = static_cast<int>(values[1]);
        out.top = static_cast<int>(values[2]);
        out.bottom = static_cast<int>(values[3]);
    }
    if (data)
        XFree(data);
    return read;
}

// Whether the running manager lists the request among what it supports. Without a
// manager the root carries no such list, and nobody would answer.
bool ManagerAnswersRequests(Display* display, Atom request) {
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) != Success)
        return false;
    bool listed = false;
    if (data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !listed; ++i)
            listed = atoms[i] == request;
    }
    if (data)
        XFree(data);
    return listed;
}

}  // namespace

X11FrameExtents QueryX11FrameExtents(SDL_Window* window) {
    X11FrameExtents frame;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return frame;
    // SDL's own connection, on the thread SDL runs on: only requests and replies
    // pass here, no event is read, so SDL's pump misses nothing.
    Display* display = info.info.x11.display;
    ::Window xWindow = info.info.x11.window;
    Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    if (ReadExtents(display, xWindow, extents, frame))
        return frame;
    Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    if (!ManagerAnswersRequests(display, request))
        return frame;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &event);
    const Uint64 start = SDL_GetTicks64();
    do {
        XSync(display, False);
        if (ReadExtents(display, xWindow, extents, frame))
            return frame;
        SDL_Delay(2);
    } while (SDL_GetTicks64() - start < 100);
    return frame;
}

bool MarkX11FullScreenBeforeShowing(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // SDL wrote the window's states when it made it; full screen joins them, as SDL
    // itself adds it for a window made full screen.
    Display* display = info.info.x11.display;
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, info.info.x11.window, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(&fullScreen), 1);
    XFlush(display);
    return true;
}

#else

X11FrameExtents QueryX11FrameExtents(SDL_Window*) {
    return {};
}

bool MarkX11FullScreenBeforeShowing(SDL_Window*) {
    return false;
}

#endif

}  // namespace Platform::Window::Sdl
