/*
 * Compares a new frame with a copy of what is shown, in cells of kChangedCell columns by
 * kChangedBand rows, and returns rectangles covering the cells that differ. The same pass copies
 * the frame into shown, so the next call compares against this one. Runs of changed cells become
 * boxes, which grow downward while the next band changes in the same columns.
 */
#include "framework/graphics/display/ChangedParts.h"

#include <algorithm>
#include <cstring>

#include "platform/system/Prefault.h"

namespace Tamo {

// Pitches count 32-bit pixels, not bytes. Nothing is clipped here, so area must lie inside both
// buffers.
std::vector<Rect> ChangedParts(const uint32_t* frame, int framePitch, uint32_t* shown,
                               int shownPitch, const Rect& area) {
    std::vector<Rect> parts;
    if (area.width <= 0 || area.height <= 0)
        return parts;
    // Rounds up: were kChangedCell 16, a width of 40 would give 3 cells, the last 8 wide.
    const int cells = (area.width + kChangedCell - 1) / kChangedCell;
    // The boxes still open at the band above: one per run of changed cells.
    std::vector<size_t> open;
    std::vector<bool> changed(static_cast<size_t>(cells));
    for (int top = area.y; top < area.y + area.height; top += kChangedBand) {
        const int bottom = std::min(top + kChangedBand, area.y + area.height);
        std::fill(changed.begin(), changed.end(), false);
        for (int row = top; row < bottom; ++row) {
            const uint32_t* now = frame + static_cast<size_t>(row) * framePitch;
            uint32_t* was = shown + static_cast<size_t>(row) * shownPitch;
            const long rowsLeft = area.y + area.height - 1 - row;
            Platform::PrefetchRowAhead(now + area.x, std::ptrdiff_t{framePitch} * 4, rowsLeft);
            Platform::PrefetchRowAheadForWrite(was + area.x, std::ptrdiff_t{shownPitch} * 4,
                                               rowsLeft);
            for (int cell = 0; cell < cells; ++cell) {
                const int left = area.x + cell * kChangedCell;
                const int words = std::min(kChangedCell, area.x + area.width - left);
                // A cell already found changed in this band needs no further comparing.
                if (!changed[static_cast<size_t>(cell)] &&
                    std::memcmp(now + left, was + left, static_cast<size_t>(words) * 4) != 0)
                    changed[static_cast<size_t>(cell)] = true;
            }
            // Must follow the comparison, or every cell would look equal.
            std::memcpy(was + area.x, now + area.x, static_cast<size_t>(area.width) * 4);
        }
        std::vector<size_t> stillOpen;
        for (int cell = 0; cell < cells;) {
            if (!changed[static_cast<size_t>(cell)]) {
                ++cell;
                continue;
            }
            int end = cell;
            while (end < cells && changed[static_cast<size_t>(end)])
                ++end;
            const int left = area.x + cell * kChangedCell;
            const int right = std::min(area.x + end * kChangedCell, area.x + area.width);
            // The same columns as a box that reached the band above: it grows down.
            auto same = std::find_if(open.begin(), open.end(), [&](size_t i) {
                return parts[i].x == left && parts[i].x + parts[i].width == right;
            });
            // Both edges must agree; a run that widens or narrows starts a new box.
            if (same != open.end()) {
                parts[*same].height = bottom - parts[*same].y;
                stillOpen.push_back(*same);
            } else {
                parts.emplace_back(left, top, right - left, bottom - top);
                stillOpen.push_back(parts.size() - 1);
            }
            cell = end;
        }
        // Only boxes touched in this band stay open, so a change that skips a band starts a
        // separate box instead of stretching the old one across the gap.
        open.swap(stillOpen);
    }
    // Past the limit, one rectangle over the whole area replaces the list.
    if (parts.size() > kMostChangedParts)
        parts.assign(1, area);
    return parts;
}

}  // namespace Tamo
