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

// The alpha of a sprite-like picture: a disc that is opaque inside, with a
// translucent rim and a translucent top band, and transparent outside. That gives
// the long opaque and transparent runs real sprites have as well as blended pixels.
// Returns 0 for transparent, 255 for opaque, else a partial alpha 1..254.
inline uint32_t SpriteAlpha(int x, int y, int w, int h) {
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    const double rx = w * 0.48, ry = h * 0.48;
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    const double d = dx * dx + dy * dy;
    if (d >= 1.0)
        return 0;
    if (d > 0.8 || y < h / 4)
        return 1 + Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 7) % 254;
    return 255;
}

// A w x h picture, row by row, whose word at (x, y) is wordAt(x, y).
template <typename WordAt>
std::vector<uint32_t> Picture(int w, int h, WordAt wordAt) {
    std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            words[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                wordAt(x, y);
    return words;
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
