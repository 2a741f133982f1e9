/*
 * Turns three channel masks into shifts, widths and lookup tables that let pixel code add and
 * scale channels without branches or divisions. SetFromMasks derives each step from the one
 * before: mask to shift, shift to width, width to add table. The default layout goes through the
 * same path.
 */
#include "framework/graphics/pixels/PixelFormat.h"

#include <algorithm>
#include <cstddef>

namespace Tamo {

namespace {

int LowestSetBit(uint32_t mask, int previous) {
    // A zero mask would keep the loop below from ending, so the earlier shift stands.
    if (mask == 0)
        return previous;
    int bit = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++bit;
    }
    return bit;
}

// The distance from the lowest to the highest set bit, plus one.
int ChannelBits(uint32_t mask, int shift) {
    int bits = 0;
    // Keeping shift + j below 32 avoids an undefined shift; an empty mask yields 0.
    for (int j = 0; j < 32 && shift + j < 32; ++j) {
        if ((mask >> (shift + j)) != 0)
            bits = j + 1;
    }
    return bits;
}

std::vector<int> AddTable(int bits) {
    // A table this large would mean a channel no display has.
    if (bits > 16)
        return {};
    // Five bits give max 31 and 63 entries, enough for the largest sum, 31 + 31 = 62.
    int max = (1 << bits) - 1;
    std::vector<int> table(static_cast<std::size_t>(2 * max + 1));
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = std::min(static_cast<int>(i), max);
    return table;
}

// The final mask drops bits that fall below the channel: 0xF800 at k = 128 gives 0x7C7C, kept as
// 0x7800.
void ScaleTable(std::array<uint32_t, 256>& table, uint32_t mask) {
    for (uint32_t k = 0; k < 256; ++k)
        table[k] = (mask * k / 255u) & mask;
}

struct SaturationBytes {
    uint8_t bytes[512];
    constexpr SaturationBytes() : bytes() {
        for (int i = 0; i < 512; ++i)
            bytes[i] = static_cast<uint8_t>(i < 255 ? i : 255);
    }
};
constexpr SaturationBytes kBuiltInSaturation;

}  // namespace

void DisplayPixelFormat::SetFromMasks(int bits, uint32_t red, uint32_t green, uint32_t blue) {
    bitsPerPixel = bits;
    redMask = static_cast<int>(red);
    greenMask = static_cast<int>(green);
    blueMask = static_cast<int>(blue);
    redShift = LowestSetBit(red, redShift);
    greenShift = LowestSetBit(green, greenShift);
    blueShift = LowestSetBit(blue, blueShift);
    redBits = ChannelBits(red, redShift);
    greenBits = ChannelBits(green, greenShift);
    blueBits = ChannelBits(blue, blueShift);
    redAddTable = AddTable(redBits);
    greenAddTable = AddTable(greenBits);
    blueAddTable = AddTable(blueBits);
    ScaleTable(redScaleTable, red);
    ScaleTable(greenScaleTable, green);
    ScaleTable(blueScaleTable, blue);
}

const uint8_t* BuiltInSaturationTable() {
    return kBuiltInSaturation.bytes;
}

const DisplayPixelFormat& DefaultDisplayFormat() {
    // Built once, on the first call; later calls share the same object.
    static const DisplayPixelFormat format = [] {
        DisplayPixelFormat f;
        f.SetFromMasks(32, 0xFF0000, 0xFF00, 0xFF);
        return f;
    }();
    return format;
}

}  // namespace Tamo
