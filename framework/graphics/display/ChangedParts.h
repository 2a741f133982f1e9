#pragma once
// What of a repainted area really changed. A screen that waits for a click repaints
// a few areas on every update (a pulsing frame around a tab, say), and most of
// their pixels come out as they were: only the boxes that differ from the frame
// shown are stretched and sent to the window.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/util/Rect.h"

namespace Tamo {

// The boxes of `area` where `frame` differs from `shown` (both 32-bit words,
// pitches in words, the same size), in cells of kChangedCell columns by
// kChangedBand rows joined down the area; `shown` then holds `frame` there. Past
// kMostChangedParts boxes the area is given whole.
constexpr int kChangedCell = 16;
constexpr int kChangedBand = 8;
constexpr size_t kMostChangedParts = 32;
std::vector<Rect> ChangedParts(const uint32_t* frame, int framePitch, uint32_t* shown,
                               int shownPitch, const Rect& area);

}  // namespace Tamo
