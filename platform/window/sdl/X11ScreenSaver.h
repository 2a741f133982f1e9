#pragma once
// The X server's screen-saver state, kept apart so that X11's names (Window, None,
// Bool...) never meet ours.
#include <cstdint>

namespace Platform::Window::Sdl {

struct X11SaverState {
    bool enabled = false;
    bool running = false;
    int timeoutSeconds = 0;
    uint32_t idleMs = 0;
};

// Opens and closes the layer's own display connection. Without X11 (or without a
// reachable server) the queries report the saver as not enabled.
void OpenX11ScreenSaver();
void CloseX11ScreenSaver();
X11SaverState QueryX11ScreenSaver();

}  // namespace Platform::Window::Sdl
