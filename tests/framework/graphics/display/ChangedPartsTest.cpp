// What of a repainted area differs from the frame shown: the boxes found cover
// every changed pixel, stay close around a thin frame, and leave the shown frame
// equal to the new one inside the area.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/display/ChangedParts.h"

namespace Tamo {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

bool Covered(const std::vector<Rect>& parts, int x, int y) {
    for (const Rect& r : parts)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
            return true;
    return false;
}

TEST(ChangedParts, BoxesCoverEveryChangeAndLittleElse) {
    const struct {
        const char* what;
        Rect area;
        std::vector<Rect> changes;
        int mostCovered;  // pixels the boxes may cover at most
    } cases[] = {
        {"nothing changed", {10, 10, 100, 100}, {}, 0},
        {"one pixel", {10, 10, 100, 100}, {{57, 33, 1, 1}}, kChangedCell * kChangedBand},
        // A ring two pixels wide around a tab: bars across the top and bottom, thin
        // sides, nothing inside.
        {"a ring",
         {20, 12, 130, 110},
         {{20, 12, 130, 2}, {20, 120, 130, 2}, {20, 12, 2, 110}, {148, 12, 2, 110}},
         2 * 130 * kChangedBand + 2 * 2 * kChangedCell * 110},
        {"the last column and row of the area",
         {0, 0, 45, 37},
         {{44, 0, 1, 37}, {0, 36, 45, 1}},
         45 * 37},
        // Outside the area nothing is looked at.
        {"a change outside", {0, 0, 50, 50}, {{120, 80, 5, 5}}, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> frame(kWidth * kHeight), shown(kWidth * kHeight);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = shown[i] = static_cast<uint32_t>(i * 2654435761u);
        for (const Rect& r : c.changes)
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x)
                    frame[static_cast<size_t>(y) * kWidth + x] ^= 0x00FF00FF;
        const std::vector<Rect> parts =
            ChangedParts(frame.data(), kWidth, shown.data(), kWidth, c.area);
        int covered = 0;
        for (const Rect& r : parts) {
            covered += r.width * r.height;
            EXPECT_TRUE(r.x >= c.area.x && r.y >= c.area.y &&
                        r.x + r.width <= c.area.x + c.area.width &&
                        r.y + r.height <= c.area.y + c.area.height)
                << c.what;
        }
        EXPECT_LE(covered, c.mostCovered) << c.what;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kWidth + x;
                const bool inArea = x >= c.area.x && x < c.area.x + c.area.width && y >= c.area.y &&
                                    y < c.area.y + c.area.height;
                if (inArea) {
                    ASSERT_EQ(shown[i], frame[i]) << c.what << " at " << x << "," << y;
                    if (frame[i] != static_cast<uint32_t>(i * 2654435761u)) {
                        ASSERT_TRUE(Covered(parts, x, y)) << c.what << " at " << x << "," << y;
                    }
                }
            }
    }
}

TEST(ChangedParts, TooManyBoxesGiveTheAreaWhole) {
    std::vector<uint32_t> frame(kWidth * kHeight, 0), shown(kWidth * kHeight, 0);
    // A checkerboard of changed cells: every other cell of every other band.
    for (int y = 0; y < kHeight; y += 2 * kChangedBand)
        for (int x = 0; x < kWidth; x += 2 * kChangedCell)
            frame[static_cast<size_t>(y) * kWidth + x] = 1;
    const Rect area(0, 0, kWidth, kHeight);
    EXPECT_EQ(ChangedParts(frame.data(), kWidth, shown.data(), kWidth, area),
              std::vector<Rect>{area});
}

}  // namespace
}  // namespace Tamo
