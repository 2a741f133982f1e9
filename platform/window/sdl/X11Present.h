#pragma once
// Presents on an X server without waiting for it: the frame goes into shared memory
// and the server is asked to copy it onto the window, over a display connection
// of our own. SDL's own window surface does the same but waits for the server
// (XSync) after every update, a round trip that costs more than the copy itself.
// Kept apart so that X11's names (Window, None, Bool...) never meet ours.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform::Window::Sdl {

class X11Presenter {
public:
    virtual ~X11Presenter() = default;

    // Copies rows [top, bottom) and columns [left, right) of a width x height frame
    // (pitch bytes a row, XRGB words) into the shared image and has the server put
    // them at (x + left, y + top) in the window; only the part that differs from
    // the frame shown is copied and put, and the rest of the window keeps the
    // earlier frames' pixels. False when the server could not be asked; the
    // presenter is then of no further use.
    virtual bool Put(const uint32_t* pixels, int pitch, int left, int top, int right, int bottom,
                     int x, int y) = 0;
    // As Put for several parts of one frame ([left, top, right, bottom) each): one
    // image takes them all, so parts apart cost only themselves.
    virtual bool PutParts(const uint32_t* pixels, int pitch,
                          const std::vector<std::array<int, 4>>& parts, int x, int y) = 0;
    // The newest frame as the server was last asked to show it: height rows of
    // width words, ShownPitch bytes apart. Valid until the next Put.
    virtual const uint32_t* Shown() const = 0;
    virtual int ShownPitch() const = 0;
    // Waits until the server has done every put asked for, so that another
    // connection's drawing cannot be overtaken by an older one of ours.
    virtual void Finish() = 0;
    // A frame reached the screen another way: the images no longer hold the frame,
    // and the next put takes all of it. Finishes first, as above.
    virtual void Forget() = 0;
    // Whether window is still the X window the presenter draws on: SDL makes a new
    // one for some changes of a window, and a put on a window gone would end the
    // program through X's error handler.
    virtual bool IsFor(SDL_Window* window) const = 0;
};

// A presenter for frames of width x height on window, or null where this path
// cannot be taken: the window is not on X11, the server is remote or lacks the
// shared-memory extension, or the window's pixels are not 32-bit XRGB. The
// presenter must go before the window does. TAMO_X11_SHARED_PRESENT=0 turns the
// path off (the SDL path is then used throughout).
std::unique_ptr<X11Presenter> MakeX11Presenter(SDL_Window* window, int width, int height);

// The X window SDL shows window in, or 0 when it is not on X11.
uint64_t X11WindowId(SDL_Window* window);

}  // namespace Platform::Window::Sdl
