#pragma once
// The frame an X11 window manager puts around a window, kept apart so that X11's
// names (Window, None, Bool...) never meet ours.
#include <SDL.h>

namespace Platform::Window::Sdl {

struct X11FrameExtents {
    bool known = false;  // false: no window manager answered (or not on X11)
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The frame the window manager has put, or will put, around window, in pixels on
// each side. For a window not yet shown the manager is asked
// (_NET_REQUEST_FRAME_EXTENTS) when it says it answers such a question; the answer
// is waited for up to a tenth of a second. Unknown without a window manager, for a
// manager that does not answer, and off X11.
X11FrameExtents QueryX11FrameExtents(SDL_Window* window);

// Adds full screen to the states a window not yet shown asks the window manager for
// (_NET_WM_STATE), so that a manager maps it full screen at once. False off X11.
bool MarkX11FullScreenBeforeShowing(SDL_Window* window);

}  // namespace Platform::Window::Sdl
