#pragma once
// The pixel facts every software pixel routine works from: the display's channel
// layout with its saturating add and scale tables, the layout assumed before there is
// a display, and the additive saturation table of images without a host.
#include <array>
#include <cstdint>
#include <vector>

namespace Tamo {

// The display's pixel layout after set-up. The channel fields are 0 until then.
struct DisplayPixelFormat {
    int bitsPerPixel = 0;
    int redMask = 0;
    int greenMask = 0;
    int blueMask = 0;
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int redShift = 0;
    int greenShift = 0;
    int blueShift = 0;
    // Saturating add tables: 2 * max + 1 entries, entry i = min(i, max) where
    // max = 2^bits - 1. Indexed by the sum of two channel values.
    std::vector<int> redAddTable;
    std::vector<int> greenAddTable;
    std::vector<int> blueAddTable;
    // Channel bits of intensity k: (mask * k / 255) & mask.
    std::array<uint32_t, 256> redScaleTable{};
    std::array<uint32_t, 256> greenScaleTable{};
    std::array<uint32_t, 256> blueScaleTable{};

    // Fills every field from a bit count and three masks.
    void SetFromMasks(int bits, uint32_t red, uint32_t green, uint32_t blue);
};

// 512 bytes, entry i = min(i, 255): the saturation table images use when they have
// no host.
const uint8_t* BuiltInSaturationTable();
// 32-bit XRGB, the layout images assume when no display exists.
const DisplayPixelFormat& DefaultDisplayFormat();

}  // namespace Tamo
