#pragma once
// Linear filtering of 32-bit pixels with 8-bit channels, in fixed point so that
// every place that scales this way (the headless presenter, the display's
// arithmetic stretch) gets the same pixels: each destination pixel mixes the 2 x 2
// source pixels around its centre, weights in 256ths.
#include <algorithm>
#include <cstdint>

namespace Platform::Window {

// Destination step k of `size` centred on source position
// (k + 1/2) * sourceSize / size - 1/2, held inside the source: the source step at
// or below it and the weight of the step after it.
struct LinearStep {
    int lower = 0;
    int weight = 0;  // 0..255
};

inline LinearStep LinearSample(int64_t k, int64_t size, int64_t sourceSize) {
    const int64_t twice = 2 * size;
    const int64_t at = (2 * k + 1) * sourceSize - size;
    if (at <= 0)
        return {};
    if (at / twice >= sourceSize - 1)
        return {static_cast<int>(sourceSize - 1), 0};
    return {static_cast<int>(at / twice), static_cast<int>(at % twice * 256 / twice)};
}

// Each of the four bytes mixed on its own: a above b, c above d; wx toward b and
// d, wy toward c and d.
inline uint32_t MixPixels(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int wx, int wy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t top =
            ((a >> shift) & 0xFF) * uint32_t(256 - wx) + ((b >> shift) & 0xFF) * uint32_t(wx);
        uint32_t bottom =
            ((c >> shift) & 0xFF) * uint32_t(256 - wx) + ((d >> shift) & 0xFF) * uint32_t(wx);
        out |= ((top * uint32_t(256 - wy) + bottom * uint32_t(wy) + 32768) >> 16) << shift;
    }
    return out;
}

}  // namespace Platform::Window
