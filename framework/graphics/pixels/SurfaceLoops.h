#pragma once
// The software loops surface images draw with, straight into a locked 16- or 32-bit
// surface. Every family is one template over three axes: the destination format
// (565, 555, any other 16-bit layout, 32 bit), the colour (white or modulating) and
// the source storage (32-bit words, or a palette with one index byte per pixel). A
// dispatcher picks the instantiation once per call, so no inner loop tests format,
// colour or storage. Arithmetic is unsigned 32-bit with wrap-around throughout;
// / 255 is left to the compiler's multiply by 0x80808081.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/graphics/pixels/MemoryImageRows.h"
#include "framework/graphics/pixels/PixelFormat.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"
#include "platform/system/Prefault.h"

namespace Tamo::SurfaceLoops {

// ---------------------------------------------------------------------------------
// Shared arithmetic.

inline uint32_t Spread565(uint32_t v) {
    v &= 0xFFFF;
    return ((v << 16) | v) & 0x07E0F81Fu;
}
inline uint32_t Spread555(uint32_t v) {
    v &= 0xFFFF;
    return ((v << 16) | v) & 0x03E07C1Fu;
}
inline uint32_t Fold(uint32_t t) {
    return (t | (t >> 16)) & 0xFFFF;
}
// The spread form of the top bits of 0x00RRGGBB.
inline uint32_t Pack565(uint32_t v) {
    return ((v & 0xFC00) << 11) + ((v >> 3) & 0x1F) + ((v >> 8) & 0xF800);
}
inline uint32_t Pack555(uint32_t v) {
    return ((v >> 3) & 0x1F) + ((v >> 9) & 0x7C00) + ((v & 0xF800) << 10);
}

// One destination channel: mask from the locked surface, shift, bit count and
// saturating add table from the display.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    const int* add = nullptr;
};

// The locked surface and the facts about its layout the loops need.
struct Target {
    uint8_t* pixels = nullptr;
    ptrdiff_t pitch = 0;
    int bitsPerPixel = 0;
    Channel ch[3];  // red, green, blue
    bool ordered = false;

    template <class P>
    P* Row(int y) const {
        return reinterpret_cast<P*>(pixels + static_cast<ptrdiff_t>(y) * pitch);
    }
    bool Is565() const { return ordered && ch[1].mask == 0x07E0; }
    bool Is555() const { return ordered && ch[1].mask == 0x03E0; }
};

inline Target MakeTarget(void* pixels, int pitch, int bitsPerPixel, uint32_t redMask,
                         uint32_t greenMask, uint32_t blueMask, const DisplayPixelFormat& format,
                         bool ordered) {
    Target t;
    t.pixels = static_cast<uint8_t*>(pixels);
    t.pitch = pitch;
    t.bitsPerPixel = bitsPerPixel;
    t.ch[0] = {redMask, format.redShift, format.redBits, format.redAddTable.data()};
    t.ch[1] = {greenMask, format.greenShift, format.greenBits, format.greenAddTable.data()};
    t.ch[2] = {blueMask, format.blueShift, format.blueBits, format.blueAddTable.data()};
    t.ordered = ordered;
    return t;
}

// The colour's channels and its tint tC = c * a / 255.
struct Tint {
    uint32_t c[3] = {255, 255, 255};
    uint32_t a = 255;
    uint32_t t[3] = {255, 255, 255};
    bool white = true;
    bool grey = true;
};

inline Tint MakeTint(const Color& color) {
    Tint k;
    k.c[0] = static_cast<uint32_t>(color.red);
    k.c[1] = static_cast<uint32_t>(color.green);
    k.c[2] = static_cast<uint32_t>(color.blue);
    k.a = static_cast<uint32_t>(color.alpha);
    for (int i = 0; i < 3; ++i)
        k.t[i] = k.c[i] * k.a / 255;
    k.white = color.red == 255 && color.green == 255 && color.blue == 255 && color.alpha == 255;
    k.grey = k.t[0] == k.t[1] && k.t[1] == k.t[2];
    return k;
}

// A source's words: either the words themselves or a palette indexed by bytes.
// Both are addressed by the row-major pixel index of the source image.
struct SourceView {
    const uint32_t* words = nullptr;
    const uint8_t* indices = nullptr;  // null: words holds one word per pixel
    int width = 0;
};

struct WordsOf {
    const uint32_t* w;
    uint32_t operator[](size_t i) const { return w[i]; }
};
struct PaletteOf {
    const uint32_t* w;
    const uint8_t* idx;
    uint32_t operator[](size_t i) const { return w[idx[i]]; }
};

// Calls f with the storage policy of the view.
template <class F>
void WithStorage(const SourceView& v, F&& f) {
    if (v.indices)
        f(PaletteOf{v.words, v.indices});
    else
        f(WordsOf{v.words});
}

// ---------------------------------------------------------------------------------
// Volatile forms: s is the raw ARGB word; nothing is skipped.

struct Volatile565 {
    using Pixel = uint16_t;
    uint16_t operator()(uint32_t d, uint32_t s) const {
        uint32_t D = Spread565(d);
        uint32_t S = ((s & 0xFC00) << 11) + ((s >> 3) & 0x1F) + ((s >> 8) & 0xF800);
        uint32_t t = ((((S - D) * (s >> 27)) >> 5) + D) & 0x07E0F81Fu;
        return static_cast<uint16_t>(Fold(t));
    }
};

struct Volatile555 {
    using Pixel = uint16_t;
    uint16_t operator()(uint32_t d, uint32_t s) const {
        uint32_t D = Spread555(d);
        uint32_t S = ((s >> 3) & 0x1F) + ((s >> 9) & 0x7C00) + ((s & 0xF800) << 10);
        uint32_t t = ((((S - D) * (s >> 27)) >> 5) + D) & 0x03E07C1Fu;
        return static_cast<uint16_t>(Fold(t));
    }
};

struct VolatileOther16 {
    using Pixel = uint16_t;
    uint32_t m[3];
    uint16_t operator()(uint32_t d, uint32_t s) const {
        uint32_t sA = s >> 24, w = 256 - sA, out = 0;
        for (int i = 0; i < 3; ++i) {
            uint32_t c8 = (s >> (16 - 8 * i)) & 0xFF;
            out += ((((c8 * sA * m[i]) >> 8) + (m[i] >> 1) + (d & m[i]) * w) >> 8) & m[i];
        }
        return static_cast<uint16_t>(out);
    }
};

struct Volatile32Ordered {
    using Pixel = uint32_t;
    uint32_t operator()(uint32_t d, uint32_t s) const {
        uint32_t sA = s >> 24;
        uint32_t rb = ((((s & 0xFF00FF) - (d & 0xFF00FF)) * sA) >> 8) + (d & 0xFF00FF);
        uint32_t g = ((((s & 0xFF00) - (d & 0xFF00)) * sA) >> 8) + (d & 0xFF00);
        return (rb & 0xFF00FF) | (g & 0xFF00);
    }
};

struct Volatile32Generic {
    using Pixel = uint32_t;
    uint32_t m[3];
    uint32_t operator()(uint32_t d, uint32_t s) const {
        uint32_t sA = s >> 24, w = 256 - sA, out = 0;
        for (int i = 0; i < 3; ++i) {
            uint32_t c8 = (s >> (16 - 8 * i)) & 0xFF;
            out += (((((c8 * sA) >> 8) * m[i]) + (m[i] >> 1) + (d & m[i]) * w) >> 8) & m[i];
        }
        return out;
    }
};

template <class Form, class Src>
void VolatileLoop(const Target& t, const Src& src, int width, int x, int y, const Rect& r,
                  const Form& form) {
    using P = typename Form::Pixel;
    for (int row = 0; row < r.height; ++row) {
        P* d = t.Row<P>(y + row) + x;
        size_t si =
            static_cast<size_t>(r.y + row) * static_cast<size_t>(width) + static_cast<size_t>(r.x);
        Platform::PrefetchRowAheadForWrite(d, t.pitch, r.height - 1 - row);
        if constexpr (std::is_same_v<Src, WordsOf>)
            Platform::PrefetchRowAhead(src.w + si, std::ptrdiff_t{width} * 4, r.height - 1 - row);
        for (int k = 0; k < r.width; ++k)
            d[k] = form(d[k], src[si + static_cast<size_t>(k)]);
    }
}

inline void BlitVolatile(const Target& t, const SourceView& v, int x, int y, const Rect& r) {
    uint32_t m[3] = {t.ch[0].mask, t.ch[1].mask, t.ch[2].mask};
    WithStorage(v, [&](const auto& src) {
        if (t.bitsPerPixel == 16) {
            if (t.Is565())
                VolatileLoop(t, src, v.width, x, y, r, Volatile565{});
            else if (t.Is555())
                VolatileLoop(t, src, v.width, x, y, r, Volatile555{});
            else
                VolatileLoop(t, src, v.width, x, y, r, VolatileOther16{{m[0], m[1], m[2]}});
        } else if (t.bitsPerPixel == 32) {
            if (t.ordered)
                VolatileLoop(t, src, v.width, x, y, r, Volatile32Ordered{});
            else
                VolatileLoop(t, src, v.width, x, y, r, Volatile32Generic{{m[0], m[1], m[2]}});
        }
    });
}

// ---------------------------------------------------------------------------------
// Opaque white copy from the native words.

template <class P, bool Transparency, class Src>
void OpaqueLoop(const Target& t, const Src& src, int width, int x, int y, const Rect& r) {
    if constexpr (sizeof(P) == 4 && !Transparency && std::is_same_v<Src, WordsOf>) {
        // Whole source rows onto a surface whose rows follow each other without a
        // gap: the block is one run of memory on both sides, so it is one copy, which
        // for small pictures costs markedly less than a call per row.
        const size_t rowBytes = static_cast<size_t>(r.width) * sizeof(P);
        if (r.width > 0 && r.height > 1 && r.x == 0 && r.width == width &&
            t.pitch == static_cast<ptrdiff_t>(rowBytes) &&
            int64_t{r.width} * r.height <= INT32_MAX) {
            PixelRows::CopyWords(t.Row<P>(y) + x,
                                 src.w + static_cast<size_t>(r.y) * rowBytes / sizeof(P),
                                 r.width * r.height);
            return;
        }
    }
    for (int row = 0; row < r.height; ++row) {
        P* d = t.Row<P>(y + row) + x;
        size_t si =
            static_cast<size_t>(r.y + row) * static_cast<size_t>(width) + static_cast<size_t>(r.x);
        Platform::PrefetchRowAheadForWrite(d, t.pitch, r.height - 1 - row);
        if constexpr (std::is_same_v<Src, WordsOf>)
            Platform::PrefetchRowAhead(src.w + si, std::ptrdiff_t{width} * 4, r.height - 1 - row);
        // 32-bit native words are the surface's own pixels: a row is one copy.
        if constexpr (sizeof(P) == 4 && !Transparency && std::is_same_v<Src, WordsOf>) {
            if (r.width > 0)
                PixelRows::CopyWords(d, src.w + si, r.width);
            continue;
        }
        for (int k = 0; k < r.width; ++k) {
            uint32_t s = src[si + static_cast<size_t>(k)];
            if (Transparency && (s >> 24) == 0)
                continue;
            d[k] = static_cast<P>(s);
        }
    }
}

inline void BlitOpaque(const Target& t, const SourceView& native, int x, int y, const Rect& r,
                       bool transparency) {
    WithStorage(native, [&](const auto& src) {
        if (t.bitsPerPixel == 16) {
            if (transparency)
                OpaqueLoop<uint16_t, true>(t, src, native.width, x, y, r);
            else
                OpaqueLoop<uint16_t, false>(t, src, native.width, x, y, r);
        } else if (t.bitsPerPixel == 32) {
            if (transparency)
                OpaqueLoop<uint32_t, true>(t, src, native.width, x, y, r);
            else
                OpaqueLoop<uint32_t, false>(t, src, native.width, x, y, r);
        }
    });
}

// ---------------------------------------------------------------------------------
// Run walk: a run is classified by its first word and its pixels are skipped,
// handled by the form's opaque rule, or each blended with its own word.

enum class RunClass { Skip, Opaque, Blend };

// White colour over the native premultiplied words.
struct WhiteClass {
    RunClass Classify(uint32_t s) const {
        uint32_t sA = s >> 24;
        return sA == 255 ? RunClass::Opaque : sA == 0 ? RunClass::Skip : RunClass::Blend;
    }
};

struct WhiteBlend565 : WhiteClass {
    using Pixel = uint16_t;
    uint16_t Opaque(uint32_t, uint32_t s) const { return static_cast<uint16_t>(s); }
    uint16_t Blend(uint32_t d, uint32_t s) const {
        uint32_t w = 256 - (s >> 24);
        return static_cast<uint16_t>(Fold(((Spread565(d) * (w >> 3)) >> 5) & 0x07E0F81Fu) + s);
    }
};

struct WhiteBlend555 : WhiteClass {
    using Pixel = uint16_t;
    uint16_t Opaque(uint32_t, uint32_t s) const { return static_cast<uint16_t>(s); }
    uint16_t Blend(uint32_t d, uint32_t s) const {
        uint32_t w = 256 - (s >> 24);
        return static_cast<uint16_t>(Fold(((Spread555(d) * (w >> 3)) >> 5) & 0x03E07C1Fu) + s);
    }
};

struct WhiteBlendOther16 : WhiteClass {
    using Pixel = uint16_t;
    uint32_t m[3];
    uint16_t Opaque(uint32_t, uint32_t s) const { return static_cast<uint16_t>(s); }
    uint16_t Blend(uint32_t d, uint32_t s) const {
        uint32_t w = 256 - (s >> 24), out = 0;
        for (uint32_t mask : m)
            out += (((d & mask) * w) >> 8) & mask;
        return static_cast<uint16_t>(out + s);
    }
};

struct WhiteBlend32 : WhiteClass {
    using Pixel = uint32_t;
    uint32_t Opaque(uint32_t, uint32_t s) const { return s; }
    uint32_t Blend(uint32_t d, uint32_t s) const {
        uint32_t w = 256 - (s >> 24);
        return ((((d & 0xFF00) * w) >> 8) & 0xFF00) + ((((d & 0xFF00FF) * w) >> 8) & 0xFF00FF) + s;
    }
};

// A colour other than white: an opaque run is only plain modulation when the
// colour is opaque too.
struct TintClass {
    uint32_t a;
    RunClass Classify(uint32_t s) const {
        uint32_t sA = s >> 24;
        if (sA == 0)
            return RunClass::Skip;
        return sA == 255 && a == 255 ? RunClass::Opaque : RunClass::Blend;
    }
    uint32_t W(uint32_t s) const { return 256 - ((s >> 24) * a) / 255; }
};

struct TintGrey565 : TintClass {
    using Pixel = uint16_t;
    uint32_t k;  // tR >> 3
    uint16_t Opaque(uint32_t, uint32_t s) const {
        return static_cast<uint16_t>(Fold(((Spread565(s) * k) >> 5) & 0x07E0F81Fu));
    }
    uint16_t Blend(uint32_t d, uint32_t s) const {
        return static_cast<uint16_t>(
            Fold(((Spread565(s) * k + Spread565(d) * (W(s) >> 3)) >> 5) & 0x07E0F81Fu));
    }
};

struct TintGrey555 : TintClass {
    using Pixel = uint16_t;
    uint32_t k;
    uint16_t Opaque(uint32_t, uint32_t s) const {
        return static_cast<uint16_t>(Fold(((Spread555(s) * k) >> 5) & 0x03E07C1Fu));
    }
    uint16_t Blend(uint32_t d, uint32_t s) const {
        return static_cast<uint16_t>(
            Fold(((Spread555(s) * k + Spread555(d) * (W(s) >> 3)) >> 5) & 0x03E07C1Fu));
    }
};

struct TintGrey32 : TintClass {
    using Pixel = uint32_t;
    uint32_t k;  // tR
    uint32_t Opaque(uint32_t, uint32_t s) const {
        return ((((s & 0xFF00FF) * k) >> 8) & 0xFF00FF) + ((((s & 0xFF00) * k) >> 8) & 0xFF00);
    }
    uint32_t Blend(uint32_t d, uint32_t s) const {
        uint32_t w = W(s);
        return (((((d & 0xFF00FF) * w) + ((s & 0xFF00FF) * k)) >> 8) & 0xFF00FF) +
               (((((d & 0xFF00) * w) + ((s & 0xFF00) * k)) >> 8) & 0xFF00);
    }
};

// Any other tint, or a layout without a spread form: one product per channel.
template <class P>
struct TintChannels : TintClass {
    using Pixel = P;
    uint32_t m[3];
    uint32_t t[3];
    P Opaque(uint32_t, uint32_t s) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i)
            out += (((s & m[i]) * t[i]) >> 8) & m[i];
        return static_cast<P>(out);
    }
    P Blend(uint32_t d, uint32_t s) const {
        uint32_t w = W(s), out = 0;
        for (int i = 0; i < 3; ++i)
            out += ((((d & m[i]) * w) + ((s & m[i]) * t[i])) >> 8) & m[i];
        return static_cast<P>(out);
    }
};

// Additive: black runs are skipped, every other pixel is added with saturation.
template <class P, bool White>
struct AddChannels {
    using Pixel = P;
    Channel ch[3];
    uint32_t t[3];
    RunClass Classify(uint32_t s) const {
        return (s & 0xFFFFFF) == 0 ? RunClass::Skip : RunClass::Blend;
    }
    P Opaque(uint32_t d, uint32_t s) const { return Blend(d, s); }
    P Blend(uint32_t d, uint32_t s) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            uint32_t v = (s & ch[i].mask) >> ch[i].shift;
            uint32_t u = (d & ch[i].mask) >> ch[i].shift;
            uint32_t index = White ? v + u : ((v * t[i]) >> 8) + u;
            out |= static_cast<uint32_t>(ch[i].add[index]) << ch[i].shift;
        }
        return static_cast<P>(out);
    }
};

// White additive on 32-bit layouts whose channels are whole bytes: with 8-bit
// channels the add tables are min(sum, 255), so the three table lookups become one
// saturating add of the bytes (carries kept inside each byte, then any byte that
// overflowed set to 255). Same results as AddChannels<uint32_t, true>.
struct AddBytes32 {
    using Pixel = uint32_t;
    RunClass Classify(uint32_t s) const {
        return (s & 0xFFFFFF) == 0 ? RunClass::Skip : RunClass::Blend;
    }
    uint32_t Opaque(uint32_t d, uint32_t s) const { return Blend(d, s); }
    uint32_t Blend(uint32_t d, uint32_t s) const {
        const uint32_t a = s & 0xFFFFFF, b = d & 0xFFFFFF;
        // The low seven bits of each byte, summed: bit 7 is the carry into bit 7.
        const uint32_t low = (a & 0x7F7F7F) + (b & 0x7F7F7F);
        const uint32_t carryOut = ((a & b) | ((a | b) & low)) & 0x808080;
        const uint32_t sum = low ^ ((a ^ b) & 0x808080);
        return sum | ((carryOut >> 7) * 0xFF);
    }
    // Blend over a run of n words, four at a time with the processor's saturating
    // byte add (the high byte of both cleared first, as Blend does).
    template <bool Mirror>
    void BlendRun(uint32_t* d, const uint32_t* s, int n) const {
        int k = 0;
#if defined(__SSE2__)
        const __m128i low = _mm_set1_epi32(0xFFFFFF);
        for (; k + 4 <= n; k += 4) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
            uint32_t* at = Mirror ? d - k - 3 : d + k;
            if constexpr (Mirror)
                sv = _mm_shuffle_epi32(sv, _MM_SHUFFLE(0, 1, 2, 3));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                             _mm_adds_epu8(_mm_and_si128(dv, low), _mm_and_si128(sv, low)));
        }
#endif
        for (; k < n; ++k) {
            uint32_t& out = Mirror ? d[-k] : d[k];
            out = Blend(out, s[k]);
        }
    }
};

// True when every channel is one whole byte of the low 24 bits.
inline bool HasByteChannels(const Target& t) {
    uint32_t all = 0;
    for (const Channel& c : t.ch) {
        if (c.bits != 8 || (c.mask != 0xFF && c.mask != 0xFF00 && c.mask != 0xFF0000))
            return false;
        all |= c.mask;
    }
    return all == 0xFFFFFF;
}

template <bool Mirror, class Form, class Src>
void RunLoop(const Target& t, const Src& src, const uint8_t* runs, int width, int x, int y,
             const Rect& r, const Form& form) {
    using P = typename Form::Pixel;
    const ptrdiff_t step = Mirror ? -1 : 1;
    for (int row = 0; row < r.height; ++row) {
        P* d = t.Row<P>(y + row) + (Mirror ? x + r.width - 1 : x);
        size_t si =
            static_cast<size_t>(r.y + row) * static_cast<size_t>(width) + static_cast<size_t>(r.x);
        int remaining = r.width;
        while (remaining > 0) {
            // A run byte is at least 1; a damaged table must not stall the walk.
            int n = std::max(1, std::min(static_cast<int>(runs[si]), remaining));
            switch (form.Classify(src[si])) {
                case RunClass::Skip:
                    break;
                case RunClass::Opaque:
                    for (int k = 0; k < n; ++k)
                        d[k * step] = form.Opaque(d[k * step], src[si + static_cast<size_t>(k)]);
                    break;
                case RunClass::Blend:
                    // A form with a run form takes the whole run of plain words.
                    if constexpr (std::is_same_v<Src, WordsOf> &&
                                  requires { form.template BlendRun<Mirror>(d, src.w, n); }) {
                        form.template BlendRun<Mirror>(d, src.w + si, n);
                    } else {
                        for (int k = 0; k < n; ++k)
                            d[k * step] = form.Blend(d[k * step], src[si + static_cast<size_t>(k)]);
                    }
                    break;
            }
            si += static_cast<size_t>(n);
            d += n * step;
            remaining -= n;
        }
    }
}

template <bool Mirror>
void BlitRunsNormal(const Target& t, const SourceView& native, const uint8_t* runs, int x, int y,
                    const Rect& r, const Tint& tint) {
    uint32_t m[3] = {t.ch[0].mask, t.ch[1].mask, t.ch[2].mask};
    WithStorage(native, [&](const auto& src) {
        auto run = [&](const auto& form) {
            RunLoop<Mirror>(t, src, runs, native.width, x, y, r, form);
        };
        if (t.bitsPerPixel == 16) {
            if (tint.white) {
                // The native words are already in the display's layout, so the green
                // mask alone tells the spread form.
                if (t.ch[1].mask == 0x07E0)
                    run(WhiteBlend565{});
                else if (t.ch[1].mask == 0x03E0)
                    run(WhiteBlend555{});
                else
                    run(WhiteBlendOther16{{}, {m[0], m[1], m[2]}});
            } else if (tint.grey && t.ch[1].mask == 0x07E0) {
                run(TintGrey565{{tint.a}, tint.t[0] >> 3});
            } else if (tint.grey && t.ch[1].mask == 0x03E0) {
                run(TintGrey555{{tint.a}, tint.t[0] >> 3});
            } else {
                run(TintChannels<uint16_t>{
                    {tint.a}, {m[0], m[1], m[2]}, {tint.t[0], tint.t[1], tint.t[2]}});
            }
        } else if (t.bitsPerPixel == 32) {
            if (tint.white)
                run(WhiteBlend32{});
            else if (tint.grey)
                run(TintGrey32{{tint.a}, tint.t[0]});
            else
                run(TintChannels<uint32_t>{
                    {tint.a}, {m[0], m[1], m[2]}, {tint.t[0], tint.t[1], tint.t[2]}});
        }
    });
}

template <bool Mirror>
void BlitRunsAdditive(const Target& t, const SourceView& native, const uint8_t* runs, int x, int y,
                      const Rect& r, const Tint& tint) {
    WithStorage(native, [&](const auto& src) {
        auto run = [&](const auto& form) {
            RunLoop<Mirror>(t, src, runs, native.width, x, y, r, form);
        };
        const uint32_t tc[3] = {tint.t[0], tint.t[1], tint.t[2]};
        if (t.bitsPerPixel == 16) {
            if (tint.white)
                run(AddChannels<uint16_t, true>{{t.ch[0], t.ch[1], t.ch[2]},
                                                {tc[0], tc[1], tc[2]}});
            else
                run(AddChannels<uint16_t, false>{{t.ch[0], t.ch[1], t.ch[2]},
                                                 {tc[0], tc[1], tc[2]}});
        } else if (t.bitsPerPixel == 32) {
            if (tint.white && HasByteChannels(t))
                run(AddBytes32{});
            else if (tint.white)
                run(AddChannels<uint32_t, true>{{t.ch[0], t.ch[1], t.ch[2]},
                                                {tc[0], tc[1], tc[2]}});
            else
                run(AddChannels<uint32_t, false>{{t.ch[0], t.ch[1], t.ch[2]},
                                                 {tc[0], tc[1], tc[2]}});
        }
    });
}

// ---------------------------------------------------------------------------------
// Nearest-pixel stretch over the native words, 16.16 fixed point.

// NarrowMasks: no channel mask has a bit 8 places above another of its bits, so
// an opaque pixel's destination share ((d & m) * 1) >> 8 & m is 0 and the result is
// the source word itself.
template <class P, bool NarrowMasks = false>
struct StretchWhite {
    using Pixel = P;
    uint32_t m[3];
    bool Skip(uint32_t s) const { return (s >> 24) == 0; }
    P Apply(uint32_t d, uint32_t s) const {
        if constexpr (NarrowMasks) {
            if ((s >> 24) == 255)
                return static_cast<P>(s);
        }
        uint32_t w = 256 - (s >> 24), out = 0;
        for (uint32_t mask : m)
            out += (((d & mask) * w) >> 8) & mask;
        return static_cast<P>(out + s);
    }
};

template <class P>
struct StretchTint {
    using Pixel = P;
    uint32_t m[3];
    uint32_t t[3];
    uint32_t a;
    bool Skip(uint32_t s) const { return ((s >> 24) * a) / 255 == 0; }
    P Apply(uint32_t d, uint32_t s) const {
        uint32_t A = ((s >> 24) * a) / 255, out = 0;
        for (int i = 0; i < 3; ++i)
            out += ((((d & m[i]) * (256 - A)) + ((s & m[i]) * t[i])) >> 8) & m[i];
        return static_cast<P>(out);
    }
};

template <class P, bool White>
struct StretchAdd {
    using Pixel = P;
    Channel ch[3];
    uint32_t t[3];
    bool Skip(uint32_t s) const { return s == 0; }
    P Apply(uint32_t d, uint32_t s) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            const Channel& c = ch[i];
            uint32_t index =
                White ? ((d & c.mask) + (s & c.mask)) >> c.shift
                      : ((((s & c.mask) >> c.shift) * t[i]) >> 8) + ((d & c.mask) >> c.shift);
            out |= static_cast<uint32_t>(c.add[index]) << c.shift;
        }
        return static_cast<P>(out);
    }
};

// The 16.16 walk of a quick stretch: destination (q.x + i, q.y + j) samples image
// column (x0 + i * xstep) >> 16 and row (y0 + j * ystep) >> 16.
struct StretchSteps {
    int32_t x0 = 0, xstep = 0, y0 = 0, ystep = 0;
};

inline StretchSteps MakeStretchSteps(const Rect& q, const RectD& f) {
    StretchSteps s;
    s.y0 = static_cast<int32_t>(f.y * 65536.0);
    s.ystep = static_cast<int32_t>(f.height * 65536.0 / q.height);
    s.x0 = static_cast<int32_t>(f.x * 65536.0);
    s.xstep = static_cast<int32_t>(f.width * 65536.0 / q.width);
    return s;
}

// Each destination row samples the same columns, so they are worked out once per
// call. Where an opaque word is copied as it is (StretchWhite with narrow masks on
// 32-bit pixels), a source row is sampled once into a row of the destination's
// width, which serves every destination row that samples it (two of them at x2),
// and each destination row then goes four pixels a step: four opaque words are
// copied and four transparent ones skipped with one test, and only a group that
// mixes them is taken pixel by pixel.
template <bool Mirror, class Form, class Src>
void StretchLoop(const Target& t, const Src& src, int width, const Rect& q, const StretchSteps& st,
                 const Form& form) {
    using P = typename Form::Pixel;
    const int w = q.width, h = q.height;
    if (w <= 0)
        return;
    std::vector<uint32_t> columns(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i)
        columns[static_cast<size_t>(i)] =
            (static_cast<uint32_t>(st.x0) +
             static_cast<uint32_t>(i) * static_cast<uint32_t>(st.xstep)) >>
            16;
    const uint32_t* column = columns.data();
    constexpr bool kSampledRows = std::is_same_v<Form, StretchWhite<uint32_t, true>>;
    std::vector<uint32_t> sampledRow(kSampledRows ? static_cast<size_t>(w) : 0);
    uint32_t* sampled = sampledRow.data();
    // At x2 from a whole column the columns go c, c, c + 1, c + 1, ...
    bool doubled = false;
    if constexpr (kSampledRows && std::is_same_v<Src, WordsOf>) {
        doubled = true;
        for (int i = 0; i < w && doubled; ++i)
            doubled = column[i] == column[0] + static_cast<uint32_t>(i) / 2;
    }
    size_t sampledBase = SIZE_MAX;
    const ptrdiff_t step = Mirror ? -1 : 1;
    for (int j = 0; j < h; ++j) {
        uint32_t sy = (static_cast<uint32_t>(st.y0) +
                       static_cast<uint32_t>(j) * static_cast<uint32_t>(st.ystep)) >>
                      16;
        size_t rowBase = static_cast<size_t>(sy) * static_cast<size_t>(width);
        P* d = t.Row<P>(q.y + j) + (Mirror ? q.x + w - 1 : q.x);
        if constexpr (kSampledRows) {
            if (rowBase != sampledBase) {
                int i = 0;
#if defined(__SSE2__)
                if (doubled) {
                    // Each source word twice: four words make eight.
                    const uint32_t* from = src.w + rowBase + column[0];
                    for (; i + 8 <= w; i += 8, from += 4) {
                        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(sampled + i),
                                         _mm_unpacklo_epi32(v, v));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(sampled + i + 4),
                                         _mm_unpackhi_epi32(v, v));
                    }
                }
#endif
                for (; i < w; ++i)
                    sampled[i] = src[rowBase + column[i]];
                sampledBase = rowBase;
            }
            int i = 0;
#if defined(__SSE2__)
            const __m128i opaque = _mm_set1_epi32(255);
            for (; i + 4 <= w; i += 4) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sampled + i));
                const int kinds = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(v, 24), opaque));
                if (kinds == 0xFFFF) {
                    if constexpr (Mirror)
                        v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(Mirror ? d - i - 3 : d + i), v);
                    continue;
                }
                if (_mm_movemask_epi8(
                        _mm_cmpeq_epi32(_mm_srli_epi32(v, 24), _mm_setzero_si128())) == 0xFFFF)
                    continue;
                for (int k = i; k < i + 4; ++k)
                    if (!form.Skip(sampled[k]))
                        d[k * step] = form.Apply(d[k * step], sampled[k]);
            }
#endif
            for (; i < w; ++i)
                if (!form.Skip(sampled[i]))
                    d[i * step] = form.Apply(d[i * step], sampled[i]);
        } else {
            for (int i = 0; i < w; ++i) {
                uint32_t s = src[rowBase + column[i]];
                if (form.Skip(s))
                    continue;
                d[i * step] = form.Apply(d[i * step], s);
            }
        }
    }
}

template <bool Mirror>
void StretchNearest(const Target& t, const SourceView& native, const Rect& q, const RectD& f,
                    const Tint& tint, int mode) {
    StretchSteps st = MakeStretchSteps(q, f);
    uint32_t m[3] = {t.ch[0].mask, t.ch[1].mask, t.ch[2].mask};
    const uint32_t* tc = tint.t;
    WithStorage(native, [&](const auto& src) {
        auto run = [&](const auto& form) {
            StretchLoop<Mirror>(t, src, native.width, q, st, form);
        };
        auto family = [&](auto pixel) {
            using P = decltype(pixel);
            const bool narrow =
                ((m[0] >> 8) & m[0]) == 0 && ((m[1] >> 8) & m[1]) == 0 && ((m[2] >> 8) & m[2]) == 0;
            if (mode == 0 && tint.white && narrow)
                run(StretchWhite<P, true>{{m[0], m[1], m[2]}});
            else if (mode == 0 && tint.white)
                run(StretchWhite<P>{{m[0], m[1], m[2]}});
            else if (mode == 0)
                run(StretchTint<P>{{m[0], m[1], m[2]}, {tc[0], tc[1], tc[2]}, tint.a});
            else if (tint.white)
                run(StretchAdd<P, true>{{t.ch[0], t.ch[1], t.ch[2]}, {tc[0], tc[1], tc[2]}});
            else
                run(StretchAdd<P, false>{{t.ch[0], t.ch[1], t.ch[2]}, {tc[0], tc[1], tc[2]}});
        };
        if (t.bitsPerPixel == 16)
            family(uint16_t{});
        else if (t.bitsPerPixel == 32)
            family(uint32_t{});
    });
}

// ---------------------------------------------------------------------------------
// Rotated draw: bilinear samples of the raw words, weights carrying each
// neighbour's alpha.

struct Sample {
    uint32_t sum[3];  // red, green, blue: 8-bit value times weight, summed
    uint32_t wd;      // the destination's share, 256 minus the weights
};

struct RotWhite565 {
    using Pixel = uint16_t;
    static constexpr bool kScaleByAlpha = false;
    uint16_t operator()(uint32_t d, const Sample& s) const {
        uint32_t K = ((s.sum[0] >> 8) << 16) | ((s.sum[1] >> 8) << 8) | (s.sum[2] >> 8);
        return static_cast<uint16_t>(
            Fold((((Spread565(d) * (s.wd >> 3)) >> 5) & 0x07E0F81Fu) + Pack565(K)));
    }
};

struct RotWhite555 {
    using Pixel = uint16_t;
    static constexpr bool kScaleByAlpha = false;
    uint16_t operator()(uint32_t d, const Sample& s) const {
        uint32_t K = ((s.sum[0] >> 8) << 16) | ((s.sum[1] >> 8) << 8) | (s.sum[2] >> 8);
        return static_cast<uint16_t>(
            Fold((((Spread555(d) * (s.wd >> 3)) >> 5) & 0x03E07C1Fu) + Pack555(K)));
    }
};

template <class P>
struct RotWhiteGeneric {
    using Pixel = P;
    static constexpr bool kScaleByAlpha = false;
    Channel ch[3];
    P operator()(uint32_t d, const Sample& s) const {
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            const Channel& c = ch[i];
            out |=
                ((s.sum[i] >> (16 - c.bits)) << c.shift) + ((((d & c.mask) * s.wd) >> 8) & c.mask);
        }
        return static_cast<P>(out);
    }
};

struct RotWhite32Ordered {
    using Pixel = uint32_t;
    static constexpr bool kScaleByAlpha = false;
    uint32_t operator()(uint32_t d, const Sample& s) const {
        uint32_t r = (s.sum[0] >> 8) + ((((d >> 16) & 0xFF) * s.wd) >> 8);
        uint32_t g = (s.sum[1] >> 8) + ((((d >> 8) & 0xFF) * s.wd) >> 8);
        uint32_t b = (s.sum[2] >> 8) + (((d & 0xFF) * s.wd) >> 8);
        return (r << 16) | (g << 8) | b;
    }
};

template <class P>
struct RotTint {
    using Pixel = P;
    static constexpr bool kScaleByAlpha = true;
    Channel ch[3];
    uint32_t c[3];  // the colour's red, green, blue
    P operator()(uint32_t d, const Sample& s) const {
        uint32_t T[3];
        T[0] = (s.sum[0] * (c[0] + 1)) >> (24 - ch[0].bits);
        T[1] = (s.sum[1] * (c[1] + 1)) >> (24 - ch[1].bits);
        T[2] = ((s.sum[2] >> 8) * (c[2] + 1)) >> (16 - ch[2].bits);
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i)
            out |= (T[i] << ch[i].shift) + ((((d & ch[i].mask) * s.wd) >> 8) & ch[i].mask);
        return static_cast<P>(out);
    }
};

template <class P>
struct RotAdd {
    using Pixel = P;
    static constexpr bool kScaleByAlpha = false;
    Channel ch[3];
    uint32_t t[3];
    P operator()(uint32_t d, const Sample& s) const {
        uint32_t u[3];
        u[0] = ((s.sum[0] >> (16 - ch[0].bits)) * t[0]) >> 8;
        u[1] = (s.sum[1] * t[1]) >> (24 - ch[1].bits);
        u[2] = (s.sum[2] * t[2]) >> (24 - ch[2].bits);
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            uint32_t index = u[i] + ((d & ch[i].mask) >> ch[i].shift);
            out |= static_cast<uint32_t>(ch[i].add[index]) << ch[i].shift;
        }
        return static_cast<P>(out);
    }
};

// The fixed-point set-up of a rotated draw, worked out by the caller.
struct RotationSetup {
    float x = 0, y = 0;  // where the source rectangle's corner lands
    float centerX = 0, centerY = 0;
    double cosA = 1, sinA = 0;
    RectD bounds;          // clipped destination box
    uint32_t alpha = 255;  // the colour's alpha, for the scaled weights
};

// Narrows [start, end] to the steps whose sample and its right and lower
// neighbours lie inside a source of size pixels; false when the row is skipped.
inline bool NarrowSpan(int32_t s0, int32_t step, int32_t size, bool first, int32_t& start,
                       int32_t& end) {
    if (step >= 1) {
        if ((s0 >> 16) >= size - 1)
            return false;
        int32_t a = (65536 - s0) / step;
        if (first) {
            if (a > 0)
                start = a;
        } else {
            start = std::max(start, a);
        }
        end = std::min(end, (size * 65536 - s0 - 0x17FFF) / step);
    } else if (step == 0) {
        if (s0 < 0 || s0 >= size * 65536 - 65536)
            return false;
    } else {
        if ((s0 >> 16) < 0)
            return false;
        int32_t a = (size * 65536 - s0 - 0x27FFF) / step;
        if (first) {
            if (a >= 0)
                start = a;
        } else {
            start = std::max(start, a);
        }
        end = std::min(end, first ? (0x7FFF - s0) / step : -(s0 / step));
    }
    return true;
}

template <class Form, class Src>
void RotateLoop(const Target& t, const Src& src, int width, const Rect& r, const RotationSetup& rs,
                const Form& form) {
    using P = typename Form::Pixel;
    const int32_t dx = static_cast<int32_t>(rs.cosA * 65536.0);
    const int32_t dy = static_cast<int32_t>(rs.sinA * 65536.0);
    const int bx = static_cast<int>(rs.bounds.x);
    const int by = static_cast<int>(rs.bounds.y);
    const int32_t last = static_cast<int32_t>(rs.bounds.width - 1.0);
    const float fx0 = static_cast<float>(bx) - rs.centerX - rs.x;
    for (int i = 0; static_cast<double>(i) < rs.bounds.height; ++i) {
        const float fy = static_cast<float>(by + i) - rs.centerY - rs.y;
        const int32_t s0x =
            static_cast<int32_t>((fx0 * rs.cosA - fy * rs.sinA + rs.centerX) * 65536.0);
        const int32_t s0y =
            static_cast<int32_t>((fx0 * rs.sinA + fy * rs.cosA + rs.centerY) * 65536.0);
        int32_t start = 0, end = last;
        if (!NarrowSpan(s0x, dx, r.width, true, start, end))
            continue;
        if (!NarrowSpan(s0y, dy, r.height, false, start, end))
            continue;
        P* d = t.Row<P>(by + i) + bx;
        for (int32_t k = start; k <= end; ++k) {
            const uint32_t px =
                static_cast<uint32_t>(s0x) + static_cast<uint32_t>(k) * static_cast<uint32_t>(dx);
            const uint32_t py =
                static_cast<uint32_t>(s0y) + static_cast<uint32_t>(k) * static_cast<uint32_t>(dy);
            const int32_t ix = static_cast<int32_t>(px) >> 16;
            const int32_t iy = static_cast<int32_t>(py) >> 16;
            const uint32_t fx = (px & 0xFFFE) + 1, fy2 = (py & 0xFFFE) + 1;
            const uint32_t gx = 65536 - fx, gy = 65536 - fy2;
            const size_t i00 = static_cast<size_t>(r.y + iy) * static_cast<size_t>(width) +
                               static_cast<size_t>(r.x + ix);
            const size_t row = static_cast<size_t>(width);
            const uint32_t p[4] = {src[i00], src[i00 + 1], src[i00 + row], src[i00 + row + 1]};
            uint32_t w[4] = {(((gx * gy) >> 16) * (p[0] >> 24)) >> 16,
                             (((fx * gy) >> 16) * (p[1] >> 24)) >> 16,
                             (((gx * fy2) >> 16) * (p[2] >> 24)) >> 16,
                             (((fx * fy2) >> 16) * (p[3] >> 24)) >> 16};
            if constexpr (Form::kScaleByAlpha) {
                for (uint32_t& wi : w)
                    wi = (wi * rs.alpha) >> 8;
            }
            const uint32_t total = w[0] + w[1] + w[2] + w[3];
            // Four transparent samples: an effective alpha of 0 never touches a pixel.
            if (total == 0)
                continue;
            Sample s{{0, 0, 0}, 256 - total};
            for (int n = 0; n < 4; ++n) {
                s.sum[0] += ((p[n] >> 16) & 0xFF) * w[n];
                s.sum[1] += ((p[n] >> 8) & 0xFF) * w[n];
                s.sum[2] += (p[n] & 0xFF) * w[n];
            }
            d[k] = form(d[k], s);
        }
    }
}

// raw is the source's raw words (or palette with indices); r the source rectangle.
inline void RotateDraw(const Target& t, const SourceView& raw, const Rect& r,
                       const RotationSetup& rs, const Tint& tint, int mode) {
    WithStorage(raw, [&](const auto& src) {
        auto run = [&](const auto& form) { RotateLoop(t, src, raw.width, r, rs, form); };
        const Channel c0 = t.ch[0], c1 = t.ch[1], c2 = t.ch[2];
        if (t.bitsPerPixel == 16) {
            if (mode != 0)
                run(RotAdd<uint16_t>{{c0, c1, c2}, {tint.t[0], tint.t[1], tint.t[2]}});
            else if (!tint.white)
                run(RotTint<uint16_t>{{c0, c1, c2}, {tint.c[0], tint.c[1], tint.c[2]}});
            else if (t.Is565())
                run(RotWhite565{});
            else if (t.Is555())
                run(RotWhite555{});
            else
                run(RotWhiteGeneric<uint16_t>{{c0, c1, c2}});
        } else if (t.bitsPerPixel == 32) {
            if (mode != 0)
                run(RotAdd<uint32_t>{{c0, c1, c2}, {tint.t[0], tint.t[1], tint.t[2]}});
            else if (!tint.white)
                run(RotTint<uint32_t>{{c0, c1, c2}, {tint.c[0], tint.c[1], tint.c[2]}});
            else if (t.ordered)
                run(RotWhite32Ordered{});
            else
                run(RotWhiteGeneric<uint32_t>{{c0, c1, c2}});
        }
    });
}

// ---------------------------------------------------------------------------------
// Coverage-weighted span fill.

template <class P>
void CoverageLoop(const Target& t, const Span* spans, int count, const Color& color,
                  const uint8_t* coverage, int cx, int cy, int rowLength) {
    const uint32_t c[3] = {static_cast<uint32_t>(color.red), static_cast<uint32_t>(color.green),
                           static_cast<uint32_t>(color.blue)};
    const uint32_t a = static_cast<uint32_t>(color.alpha);
    uint32_t packed = 0;
    for (int i = 0; i < 3; ++i)
        packed += ((c[i] * t.ch[i].mask) >> 8) & t.ch[i].mask;
    for (int n = 0; n < count; ++n) {
        const Span& sp = spans[n];
        P* d = t.Row<P>(sp.y);
        for (int k = 0; k < sp.width; ++k) {
            const int px = sp.x + k;
            const uint32_t cov =
                coverage[static_cast<ptrdiff_t>(sp.y - cy) * rowLength + (px - cx)];
            const uint32_t cw = ((cov + 1) * a) >> 8;
            const uint32_t dv = d[px];
            uint32_t out = 0;
            for (int i = 0; i < 3; ++i) {
                const uint32_t m = t.ch[i].mask;
                out |= ((((packed & m) * cw) + ((dv & m) * (256 - cw))) >> 8) & m;
            }
            d[px] = static_cast<P>(out);
        }
    }
}

inline void FillCoverage(const Target& t, const Span* spans, int count, const Color& color,
                         const uint8_t* coverage, int cx, int cy, int rowLength) {
    if (t.bitsPerPixel == 16)
        CoverageLoop<uint16_t>(t, spans, count, color, coverage, cx, cy, rowLength);
    else if (t.bitsPerPixel == 32)
        CoverageLoop<uint32_t>(t, spans, count, color, coverage, cx, cy, rowLength);
}

}  // namespace Tamo::SurfaceLoops
