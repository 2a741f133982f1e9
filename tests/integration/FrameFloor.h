#pragma once
// The frame's own floor, the yardstick the search benchmark and the self-play's bench
// mode measure a computer turn against: one 800 x 600 sprite drawn over an opaque
// memory image. The sprite is what the table draws: an opaque middle, a translucent
// rim and band, transparent corners, so the draw copies, blends and skips as a real
// frame does (a fully transparent picture would only be skipped).
#include <cstdint>

#include "framework/graphics/MemoryImage.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"

namespace TamoTest {

class FrameFloor {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    FrameFloor() {
        Fill(dest_, false);
        Fill(source_, true);
    }

    void Draw() {
        dest_.DrawImage(&source_, 0, 0, Tamo::Rect(0, 0, kWidth, kHeight),
                        Tamo::Color(255, 255, 255), Tamo::DRAWMODE_NORMAL);
    }

    // Whether the sprite blends, copies and skips: a check that the floor is a real
    // draw, made before any timing.
    bool SourceIsSprite() const { return spriteKinds_ == 7; }

private:
    static uint32_t Mix(uint32_t x, uint32_t y) {
        uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        return h ^ (h >> 13);
    }

    void Fill(Tamo::MemoryImage& image, bool sprite) {
        image.SetSize(kWidth, kHeight);
        uint32_t* words = image.PixelData();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t hash = Mix(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                uint32_t alpha = 255;
                if (sprite) {
                    // An ellipse filling most of the picture; its outer fifth and the
                    // top quarter translucent.
                    const double dx = (x - (kWidth - 1) / 2.0) / (kWidth * 0.48);
                    const double dy = (y - (kHeight - 1) / 2.0) / (kHeight * 0.48);
                    const double d = dx * dx + dy * dy;
                    alpha = d >= 1.0 ? 0 : d > 0.8 || y < kHeight / 4 ? 1 + hash % 254 : 255;
                    spriteKinds_ |= alpha == 0 ? 1 : alpha == 255 ? 2 : 4;
                }
                words[y * kWidth + x] = alpha << 24 | (hash >> 8 & 0xFFFFFF);
            }
        image.MarkPixelsChanged();
    }

    Tamo::MemoryImage dest_{nullptr};
    Tamo::MemoryImage source_{nullptr};
    int spriteKinds_ = 0;
};

}  // namespace TamoTest
