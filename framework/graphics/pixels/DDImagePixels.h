#pragma once
// Pixel rules of the surface image routines, shared by the fills, the lines and their
// tests. A layout is either fixed at compile time (565, 555, XRGB: the compiler folds
// the masks into the loops) or read at run time (every other layout); both go through
// the same formulas, so the fast loops are only the generic ones specialised.
#include <cstdint>

#include "framework/graphics/pixels/PixelFormat.h"
#include "framework/util/Color.h"

namespace Tamo::SurfacePixels {

struct RuntimeMasks {
    uint32_t r;
    uint32_t g;
    uint32_t b;
    uint32_t R() const { return r; }
    uint32_t G() const { return g; }
    uint32_t B() const { return b; }
};

template <uint32_t RM, uint32_t GM, uint32_t BM>
struct FixedMasks {
    explicit FixedMasks(const RuntimeMasks&) {}
    FixedMasks() = default;
    static constexpr uint32_t R() { return RM; }
    static constexpr uint32_t G() { return GM; }
    static constexpr uint32_t B() { return BM; }
};

using Masks565 = FixedMasks<0xF800, 0x7E0, 0x1F>;
using Masks555 = FixedMasks<0x7C00, 0x3E0, 0x1F>;
using MasksXRGB = FixedMasks<0xFF0000, 0xFF00, 0xFF>;

inline uint32_t U(int v) {
    return static_cast<uint32_t>(v);
}

// Opaque fill colour; 16-bit surfaces round up by one step, 32-bit ones do not
// (so 255 lands on 254 there).
inline uint32_t FillOpaqueTerm16(uint32_t c, uint32_t m) {
    return (((c + 1) * m) >> 8) & m;
}
inline uint32_t FillOpaqueTerm32(uint32_t c, uint32_t m) {
    return ((c * m) >> 8) & m;
}
inline uint32_t FillBlendTerm16(uint32_t c, uint32_t a, uint32_t m) {
    return (((((c * a + 128) >> 8) + 1) * m) >> 8) & m;
}
inline uint32_t FillBlendTerm32(uint32_t c, uint32_t a, uint32_t m) {
    return (((((c * a + 127) >> 8) + 1) * m) >> 8) & m;
}
inline uint32_t FillBlendDest16(uint32_t d, uint32_t a, uint32_t m) {
    return (((d & m) * (256 - a) + m) >> 8) & m;
}
inline uint32_t FillBlendDest32(uint32_t d, uint32_t a, uint32_t m) {
    return (((d & m) * (256 - a)) >> 8) & m;
}
inline uint32_t LineOpaqueTerm(uint32_t c, uint32_t m) {
    return ((c * m + m / 2) >> 8) & m;
}
inline uint32_t LineBlendTerm(uint32_t c, uint32_t a, uint32_t m) {
    return (((((c * a + 128) >> 8) * m) + m / 2) >> 8) & m;
}
inline uint32_t LineBlendDest(uint32_t d, uint32_t a, uint32_t m) {
    return (((d & m) * (256 - a) + m / 2) >> 8) & m;
}

// Pixel writers: a colour term made once, then one call per pixel.
template <typename M>
struct Replace {
    M masks;
    uint32_t term;
    uint32_t operator()(uint32_t) const { return term; }
};

template <typename M, bool Line, bool Sixteen>
struct Blend {
    M masks;
    uint32_t term;
    uint32_t a;
    uint32_t operator()(uint32_t d) const {
        if constexpr (Line) {
            return term + LineBlendDest(d, a, masks.R()) + LineBlendDest(d, a, masks.G()) +
                   LineBlendDest(d, a, masks.B());
        } else if constexpr (Sixteen) {
            return term + FillBlendDest16(d, a, masks.R()) + FillBlendDest16(d, a, masks.G()) +
                   FillBlendDest16(d, a, masks.B());
        } else {
            return term + FillBlendDest32(d, a, masks.R()) + FillBlendDest32(d, a, masks.G()) +
                   FillBlendDest32(d, a, masks.B());
        }
    }
};

// Saturating add through the display's per-channel tables: no comparisons.
template <typename M>
struct Add {
    M masks;
    const int* redTable;
    const int* greenTable;
    const int* blueTable;
    int redShift;
    int greenShift;
    int blueShift;
    uint32_t kr;
    uint32_t kg;
    uint32_t kb;
    uint32_t operator()(uint32_t d) const {
        uint32_t r = U(redTable[((d & masks.R()) >> redShift) + kr]) << redShift;
        uint32_t g = U(greenTable[((d & masks.G()) >> greenShift) + kg]) << greenShift;
        uint32_t b = U(blueTable[((d & masks.B()) >> blueShift) + kb]) << blueShift;
        return r | g | b;
    }
};

template <typename M>
Add<M> MakeAdd(const M& masks, const DisplayPixelFormat& f, const Color& color) {
    uint32_t a = U(color.alpha);
    auto k = [a](int c, int bits) { return ((U(c) * a) / 255u) >> (8 - bits); };
    return Add<M>{masks,
                  f.redAddTable.data(),
                  f.greenAddTable.data(),
                  f.blueAddTable.data(),
                  f.redShift,
                  f.greenShift,
                  f.blueShift,
                  k(color.red, f.redBits),
                  k(color.green, f.greenBits),
                  k(color.blue, f.blueBits)};
}

// Antialiased blends of d with converted colour c at weight k (0 .. 256).
inline uint32_t AABlend32(uint32_t d, uint32_t c, uint32_t k) {
    uint32_t rb = (d & 0xFF00FF) * (256 - k) + (c & 0xFF00FF) * k;
    uint32_t g = (d & 0xFF00) * (256 - k) + (c & 0xFF00) * k;
    return ((rb & 0xFF00FF00) | (g & 0xFF0000)) >> 8;
}

// Green in the upper half-word, red and blue in the lower: one multiply by a 5-bit
// weight blends all three channels.
template <uint32_t Spread>
inline uint32_t AABlendSpread(uint32_t d, uint32_t c, uint32_t k) {
    auto spread = [](uint32_t v) { return ((v << 16) | v) & Spread; };
    auto fold = [](uint32_t s) { return ((s >> 16) | s) & 0xFFFF; };
    uint32_t src = fold((((k >> 3) * spread(c)) >> 5) & Spread);
    uint32_t dst = fold(((spread(d) * ((256 - k) >> 3)) >> 5) & Spread);
    return (src + dst) & 0xFFFF;
}
inline uint32_t AABlend565(uint32_t d, uint32_t c, uint32_t k) {
    return AABlendSpread<0x7E0F81F>(d, c, k);
}
inline uint32_t AABlend555(uint32_t d, uint32_t c, uint32_t k) {
    return AABlendSpread<0x3E07C1F>(d, c, k);
}
inline uint32_t AABlendGeneric(uint32_t d, uint32_t c, uint32_t k, const RuntimeMasks& m) {
    auto ch = [&](uint32_t mask) {
        return ((((d & mask) * (256 - k) + (c & mask) * k) >> 8) & mask);
    };
    return ch(m.r) | ch(m.g) | ch(m.b);
}

}  // namespace Tamo::SurfacePixels
