/*
 * Turns a changed area of the drawing area into the frame pixels that show it and redraws just
 * those. ScaleIntoFrame turns away empty sizes and picks a path: repeated pixels for whole-step
 * scaling, linear mixing otherwise. Both paths work out a half-open range of destination steps per
 * axis, cut it to the frame and fill it row by row. The linear path keeps its two axes between
 * calls, so calls must not overlap.
 */
#include "platform/window/headless/FrameScale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/window/Backend.h"
#include "platform/window/LinearFilter.h"

namespace Platform::Window::Headless {

namespace {

// Nearest: the first of the destination's steps (counted from its edge) whose
// source step is at least `source`; step k shows source k * sourceSize / size.
int64_t FirstStepShowing(int64_t source, int64_t size, int64_t sourceSize) {
    // Rounds the division up. With 320 source pixels over 640 steps, source 3 gives (1920 + 319) /
    // 320 = 6, and step 6 shows 6 * 320 / 640 = 3.
    return (source * size + sourceSize - 1) / sourceSize;
}

void ScaleNearest(const uint32_t* texture, int tw, int th, IntRect destination, IntRect area,
                  uint32_t* frame, int width, int height) {
    const int dw = destination.Width(), dh = destination.Height();
    auto span = [](int edge, int from, int to, int64_t size, int64_t sourceSize, int limit,
                   int& first, int& last) {
        first = static_cast<int>(
            std::max<int64_t>(edge + FirstStepShowing(from, size, sourceSize), std::max(edge, 0)));
        // The first step showing `to` is one past the last step showing `to - 1`, so `last` is
        // exclusive. Both ends are held inside the destination and the frame, which keeps the row
        // loops in bounds.
        last = static_cast<int>(std::min<int64_t>(edge + FirstStepShowing(to, size, sourceSize),
                                                  std::min<int64_t>(int64_t(edge) + size, limit)));
    };
    int top = 0, bottom = 0, left = 0, right = 0;
    span(destination.top, area.top, area.bottom, dh, th, height, top, bottom);
    span(destination.left, area.left, area.right, dw, tw, width, left, right);
    if (right <= left)
        return;
    const bool unscaled = dw == tw;
    for (int y = top; y < bottom; ++y) {
        int sy = static_cast<int>(static_cast<int64_t>(y - destination.top) * th / dh);
        const uint32_t* from = texture + static_cast<size_t>(sy) * tw;
        uint32_t* to = frame + static_cast<size_t>(y) * width;
        // Equal widths make each row a straight copy, whatever the height scale, since `sy` has
        // already picked the source row.
        if (unscaled) {
            std::memcpy(to + left, from + (left - destination.left),
                        static_cast<size_t>(right - left) * sizeof(uint32_t));
            continue;
        }
        for (int x = left; x < right; ++x)
            to[x] = from[static_cast<int64_t>(x - destination.left) * tw / dw];
    }
}

void ScaleLinear(const uint32_t* texture, int tw, int th, IntRect destination, IntRect area,
                 uint32_t* frame, int width, int height) {
    static LinearAxis across, down;
    across.Fit(destination.Width(), tw);
    down.Fit(destination.Height(), th);
    int64_t top = 0, bottom = 0, left = 0, right = 0;
    down.Span(area.top, area.bottom, top, bottom);
    across.Span(area.left, area.right, left, right);
    // From destination steps to frame pixels, cut to the frame.
    top = std::max<int64_t>(top + destination.top, 0);
    bottom = std::min<int64_t>(bottom + destination.top, height);
    left = std::max<int64_t>(left + destination.left, 0);
    right = std::min<int64_t>(right + destination.left, width);
    // An empty width leaves before steps are asked for an empty range; an empty height simply
    // never enters the loop.
    if (right <= left)
        return;
    LinearRows rows(across.Steps(left - destination.left, right - destination.left), tw);
    auto rowOf = [&](int sy) { return texture + static_cast<size_t>(sy) * tw; };
    for (int64_t y = top; y < bottom; ++y)
        rows.Fill(
            frame + static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(left),
            down[y - destination.top], th, rowOf);
}

}  // namespace

void ScaleIntoFrame(const uint32_t* texture, int textureWidth, int textureHeight,
                    IntRect destination, IntRect area, uint32_t* frame, int frameWidth,
                    int frameHeight) {
    // The sizes are divisors further down, so zero must stop here.
    if (destination.Width() <= 0 || destination.Height() <= 0 || textureWidth <= 0 ||
        textureHeight <= 0 || area.right <= area.left || area.bottom <= area.top)
        return;
    if (Internal::ScalesByWholeSteps(textureWidth, textureHeight, destination))
        ScaleNearest(texture, textureWidth, textureHeight, destination, area, frame, frameWidth,
                     frameHeight);
    else
        ScaleLinear(texture, textureWidth, textureHeight, destination, area, frame, frameWidth,
                    frameHeight);
}

}  // namespace Platform::Window::Headless
