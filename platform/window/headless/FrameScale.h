#pragma once
// How the headless presenter scales the drawing area into its destination, the
// way the SDL backend has the renderer do it: pixel for pixel repeated where the
// destination is a whole multiple of the drawing area in both directions, else
// with linear filtering (each frame pixel mixes the 2 x 2 drawing-area pixels
// around its centre, in fixed point, so the result is exact and repeatable).
#include <cstdint>

#include "platform/window/Window.h"

namespace Platform::Window::Headless {

// Redraws the frame's pixels (`frame`, `frameWidth` x `frameHeight`, rows packed)
// inside `destination` that show any texture pixel of `area`; every other pixel
// keeps what it shows. `texture` is `textureWidth` x `textureHeight`, rows packed.
void ScaleIntoFrame(const uint32_t* texture, int textureWidth, int textureHeight,
                    IntRect destination, IntRect area, uint32_t* frame, int frameWidth,
                    int frameHeight);

}  // namespace Platform::Window::Headless
