/*
 * Asks the X server for its screen-saver settings and idle time over a display connection kept in
 * file-level state. Opening makes the connection and looks once for the extension, a query needs
 * both, and closing resets them so that opening can start afresh. Built without TAMO_HAVE_XSS, the
 * functions do nothing and a query gives the default state.
 */
#include "platform/window/sdl/X11ScreenSaver.h"

#include <cstdlib>

#ifdef TAMO_HAVE_XSS
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace Platform::Window::Sdl {

#ifdef TAMO_HAVE_XSS

namespace {
Display* gDisplay = nullptr;
bool gHasExtension = false;
}  // namespace

void OpenX11ScreenSaver() {
    if (gDisplay || !std::getenv("DISPLAY"))
        return;
    gDisplay = XOpenDisplay(nullptr);
    if (!gDisplay)
        return;
    int eventBase = 0, errorBase = 0;
    gHasExtension = XScreenSaverQueryExtension(gDisplay, &eventBase, &errorBase) != 0;
}

void CloseX11ScreenSaver() {
    if (gDisplay)
        XCloseDisplay(gDisplay);
    gDisplay = nullptr;
    gHasExtension = false;
}

X11SaverState QueryX11ScreenSaver() {
    X11SaverState state;
    if (!gDisplay || !gHasExtension)
        return state;
    int timeout = 0, interval = 0, preferBlanking = 0, allowExposures = 0;
    XGetScreenSaver(gDisplay, &timeout, &interval, &preferBlanking, &allowExposures);
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return state;
    // Copied only when the query succeeds, so a failure still returns the defaults set above.
    if (XScreenSaverQueryInfo(gDisplay, DefaultRootWindow(gDisplay), info)) {
        state.timeoutSeconds = timeout;
        // X takes a timeout of 0 as a saver turned off.
        state.enabled = timeout > 0 && info->state != ScreenSaverDisabled;
        state.running = info->state == ScreenSaverOn;
        state.idleMs = static_cast<uint32_t>(info->idle);
    }
    XFree(info);
    return state;
}

#else

void OpenX11ScreenSaver() {}
void CloseX11ScreenSaver() {}
X11SaverState QueryX11ScreenSaver() {
    return {};
}

#endif

}  // namespace Platform::Window::Sdl
