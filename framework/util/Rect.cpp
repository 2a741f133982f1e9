#include "framework/util/Rect.h"

#include <algorithm>
#include <cstdint>

namespace Tamo {

Rect Rect::OverlapRect(const Rect& a, const Rect& b) {
    // Right and bottom edges in 64 bits: rectangles near the int limits must not
    // overflow; the results fit again whenever the inputs describe real areas.
    int64_t left = std::max(a.x, b.x);
    int64_t w = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width) - left;
    if (w < 0)
        return Rect();
    int64_t top = std::max(a.y, b.y);
    int64_t h = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height) - top;
    if (h < 0)
        return Rect();
    return Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(w),
                static_cast<int>(h));
}

RectD RectD::OverlapRect(const RectD& a, const RectD& b) {
    double left = std::max(a.x, b.x);
    double w = std::min(a.x + a.width, b.x + b.width) - left;
    if (w < 0)
        return RectD();
    double top = std::max(a.y, b.y);
    double h = std::min(a.y + a.height, b.y + b.height) - top;
    if (h < 0)
        return RectD();
    return RectD(left, top, w, h);
}

}  // namespace Tamo
