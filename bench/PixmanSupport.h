#pragma once
// What the benchmarks that race pixman share: a repeatable pixel hash for test
// pictures, pixman images over memory we own, and pixman's premultiplied input.
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace BenchSupport {

inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t h = x * 0x9E3779B1u ^ (y + salt) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0xC2B2AE3Du;
    h ^= h >> 13;
    return h;
}

struct PixmanImageDeleter {
    void operator()(pixman_image_t* image) const {
        if (image)
            pixman_image_unref(image);
    }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

// A pixman image over the caller's pixels, which must outlive it.
inline PixmanImage Bits(pixman_format_code_t format, int w, int h, void* bits, int stride) {
    return PixmanImage(
        pixman_image_create_bits(format, w, h, static_cast<uint32_t*>(bits), stride));
}

// ARGB with each colour channel multiplied by alpha, rounded to nearest.
inline uint32_t Premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    uint32_t q = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t t = ((p >> shift) & 0xFF) * a + 128;
        q |= ((t + (t >> 8)) >> 8) << shift;
    }
    return q;
}

inline std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& words) {
    std::vector<uint32_t> out(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        out[i] = Premultiply(words[i]);
    return out;
}

}  // namespace BenchSupport
