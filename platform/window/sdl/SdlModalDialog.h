#pragma once
// A modal dialog in a second SDL window with its own event loop.
#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/window/DialogModel.h"

namespace Platform::Window::Sdl {

// Runs `model` in its own window, modal for `owner` (may be null) where the
// desktop allows. Input for other windows is dropped; an expose of the owner calls
// `representOwner`; every other event for the rest of the program is kept in
// `deferred`, in order, for the caller to hand back. -1 when no window could be
// made.
int RunSdlDialog(SDL_Window* owner, Internal::DialogModel& model,
                 const std::function<void()>& representOwner, std::vector<SDL_Event>& deferred);

}  // namespace Platform::Window::Sdl
