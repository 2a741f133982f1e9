// Row routines of the memory image fills and plain draws: the scalar forms, the
// SSE2 forms (the x86-64 baseline) and the choice between them and the wider forms.
#include "framework/graphics/pixels/MemoryImageRows.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "framework/graphics/pixels/MemoryImagePixels.h"
#include "framework/graphics/pixels/PixelFormat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tamo::PixelRows {

using namespace PixelRules;

// ---------------------------------------------------------------------------
// The scalar forms: the rules, one pixel at a time.

void FillOverScalar(uint32_t* d, int n, uint32_t rb, uint32_t g, uint32_t a) {
    for (int i = 0; i < n; ++i)
        d[i] = OverSum(d[i], rb, g, a);
}

void DrawWhiteOntoOpaqueScalar(uint32_t* d, const RowSource& s, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t w = s.Word(i);
        const uint32_t a = w >> 24;
        if (a == 255)
            d[i] = w;
        else if (a != 0)
            d[i] = OverOpaque(d[i], w);
    }
}

void DrawWhiteScalar(uint32_t* d, const RowSource& s, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t w = s.Word(i);
        if ((w >> 24) != 0)
            d[i] = OverTerms(d[i], w);
    }
}

void DrawTintedScalar(uint32_t* d, const RowSource& s, int n, const Tint& c) {
    if (c.r == c.g && c.g == c.b) {
        for (int i = 0; i < n; ++i)
            d[i] = OverTintedGrey(d[i], s.Word(i), c.a, c.r);
    } else {
        for (int i = 0; i < n; ++i)
            d[i] = OverTinted(d[i], s.Word(i), c.a, c.r, c.g, c.b);
    }
}

void DrawAdditiveScalar(uint32_t* d, const RowSource& s, int n, const AddTerms& t,
                        const uint8_t* sat) {
    for (int i = 0; i < n; ++i) {
        const uint32_t w = s.Word(i);
        const uint32_t a = w >> 24, r = Red(w), g = Green(w), b = Blue(w);
        uint32_t ar, ag, ab;
        if (t.white && !t.sourceAlpha) {
            ar = r, ag = g, ab = b;
        } else if (t.white) {
            ar = (r * a) >> 8, ag = (g * a) >> 8, ab = (b * a) >> 8;
        } else if (!t.sourceAlpha) {
            ar = (r * t.kr) >> 8, ag = (g * t.kg) >> 8, ab = (b * t.kb) >> 8;
        } else {
            ar = (r * t.kr * a) >> 16, ag = (a * g * t.kg) >> 16, ab = (a * ((t.kb * b) >> 8)) >> 8;
        }
        const uint32_t dv = d[i];
        d[i] = (dv & 0xFF000000u) | (uint32_t{sat[Red(dv) + ar]} << 16) |
               (uint32_t{sat[Green(dv) + ag]} << 8) | uint32_t{sat[Blue(dv) + ab]};
    }
}

void AddSaturatedScalar(uint32_t* d, const uint32_t* t, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t sum = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t c = ((d[i] >> shift) & 0xFF) + ((t[i] >> shift) & 0xFF);
            sum |= (c > 255 ? 255u : c) << shift;
        }
        d[i] = sum;
    }
}

uint32_t TintAlphaFactor(uint32_t cAlpha) {
    return (cAlpha * 65536u + 254u) / 255u;
}

bool IsPlainSaturation(const uint8_t* sat) {
    const uint8_t* plain = BuiltInSaturationTable();
    return sat == plain || std::memcmp(sat, plain, 512) == 0;
}

// ---------------------------------------------------------------------------
// The choice of path.

#if defined(TAMO_WIDE_ROWS)
// Defined in MemoryImageRowsAvx2.cpp and MemoryImageRowsAvx512.cpp, which the
// build compiles for those instruction sets on x86.
namespace Avx2 {
void FillOpaque(const Block& b, uint32_t word);
void CopyWords(uint32_t* d, const uint32_t* s, int n);
void FillOver(const Block& b, uint32_t rb, uint32_t g, uint32_t a);
void DrawWhiteOntoOpaque(const Block& b, const RowSource& s);
void DrawWhite(const Block& b, const RowSource& s);
void DrawTinted(const Block& b, const RowSource& s, const Tint& c);
void DrawAdditive(const Block& b, const RowSource& s, const AddTerms& t, const uint8_t* sat);
void AddSaturated(const Block& b, const RowSource& t);
}  // namespace Avx2
namespace Avx512 {
void FillOver(const Block& b, uint32_t rb, uint32_t g, uint32_t a);
void DrawWhite(const Block& b, const RowSource& s);
void DrawTinted(const Block& b, const RowSource& s, const Tint& c);
}  // namespace Avx512
#endif

namespace {

PixelPath DetectBest() {
#if defined(TAMO_WIDE_ROWS)
    __builtin_cpu_init();
    // The first processors with AVX-512 lower the whole core's clock for a while
    // after 512-bit multiplies and divisions, which would slow everything else the
    // program does; VBMI2 came with the generations that no longer do so much.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi2"))
        return PixelPath::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return PixelPath::Avx2;
#endif
#if defined(__SSE2__)
    return PixelPath::Sse2;
#else
    return PixelPath::Scalar;
#endif
}

std::atomic<int> gActivePath{-1};

}  // namespace

PixelPath BestPixelPath() {
    static const PixelPath best = DetectBest();
    return best;
}

PixelPath ActivePixelPath() {
    int p = gActivePath.load(std::memory_order_relaxed);
    if (p < 0) {
        p = static_cast<int>(BestPixelPath());
        gActivePath.store(p, std::memory_order_relaxed);
    }
    return static_cast<PixelPath>(p);
}

void LimitPixelPath(PixelPath most) {
    gActivePath.store(std::min(static_cast<int>(most), static_cast<int>(BestPixelPath())),
                      std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// SSE2.

#if defined(__SSE2__)
namespace {

struct Sse2Ops {
    using V = __m128i;
    static constexpr int kPixels = 4;

    static V Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V LoadAligned(const uint32_t* p) {
        return _mm_load_si128(reinterpret_cast<const V*>(p));
    }
    static void StoreAligned(uint32_t* p, V v) { _mm_store_si128(reinterpret_cast<V*>(p), v); }
    // The palette words of a group of indices. The four indices come in one load
    // and are taken apart in registers: with a load for each index as well as for
    // each word, the loads alone cost more than the blend.
    static V Gather(const uint32_t* table, const uint8_t* idx) {
        uint32_t q;
        std::memcpy(&q, idx, 4);
        const auto word = [table](uint32_t k) {
            return _mm_cvtsi32_si128(static_cast<int>(table[k]));
        };
        const V low = _mm_unpacklo_epi32(word(q & 0xFF), word((q >> 8) & 0xFF));
        const V high = _mm_unpacklo_epi32(word((q >> 16) & 0xFF), word(q >> 24));
        return _mm_unpacklo_epi64(low, high);
    }
    // Alpha and green in the high and low 16-bit lanes; alpha in both lanes, in the
    // low or the high byte.
    static V AlphaGreen(V p) { return _mm_srli_epi16(p, 8); }
    static V BytePair(V k) { return _mm_or_si128(k, _mm_slli_epi32(k, 16)); }
    static __m128 MaxF(__m128 x, V bits) { return _mm_max_ps(x, _mm_castsi128_ps(bits)); }
    static V AlphaPairHigh(V p) {
        const V a = _mm_and_si128(_mm_srli_epi32(p, 16), _mm_set1_epi32(0xFF00));
        return _mm_or_si128(a, _mm_slli_epi32(a, 16));
    }
    static V AlphaPair(V p) {
        const V a = _mm_srli_epi32(p, 24);
        return _mm_or_si128(a, _mm_slli_epi32(a, 16));
    }
    static V Zero() { return _mm_setzero_si128(); }
    static V Set32(int x) { return _mm_set1_epi32(x); }
    static V Set16(int x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V AndNot(V mask, V b) { return _mm_andnot_si128(mask, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static V Srli32(V a, int n) { return _mm_srli_epi32(a, n); }
    static V Slli32(V a, int n) { return _mm_slli_epi32(a, n); }
    static V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    // Whether every pixel's alpha byte is 255, or 0: all bytes compared at once and
    // only the alpha bytes' results kept, which takes no masking step (the wider
    // forms test against the alpha mask instead).
    static bool AllOpaque(V v, V) {
        return (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi32(-1))) & 0x8888) == 0x8888;
    }
    static bool AllTransparent(V v, V) {
        return (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) & 0x8888) == 0x8888;
    }
    static bool AllZero(V v) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
    }
    static V Mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V Mulhi16u(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Srli16(V a, int n) { return _mm_srli_epi16(a, n); }
    static V Slli16(V a, int n) { return _mm_slli_epi16(a, n); }
    static V AddsU8(V a, V b) { return _mm_adds_epu8(a, b); }
    static V SubsU8(V a, V b) { return _mm_subs_epu8(a, b); }
    static V MinU8(V a, V b) { return _mm_min_epu8(a, b); }
    static V Sub8(V a, V b) { return _mm_sub_epi8(a, b); }
    static __m128 CvtI32F(V a) { return _mm_cvtepi32_ps(a); }
    static __m128 DivF(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
    static V CvttF32I(__m128 a) { return _mm_cvttps_epi32(a); }
};

}  // namespace
#endif
}  // namespace Tamo::PixelRows

#include "framework/graphics/pixels/MemoryImageRowKernels.h"

namespace Tamo::PixelRows {
#if defined(__SSE2__)
namespace {
using Sse2 = Kernels<Sse2Ops>;
}  // namespace
#endif

// ---------------------------------------------------------------------------
// The entry points.

#if defined(TAMO_WIDE_ROWS)
// The AVX-512 forms pay off where a group costs many steps (the blends with a
// division per pixel); the light routines are held back by memory or by the few
// ports that take 512-bit work, and run faster in their AVX2 forms.
#define TAMO_ROWS_AVX512(call)     \
    if (path == PixelPath::Avx512) \
        return Avx512::call;
#define TAMO_ROWS_AVX2(call)     \
    if (path >= PixelPath::Avx2) \
        return Avx2::call;
#else
#define TAMO_ROWS_AVX512(call)
#define TAMO_ROWS_AVX2(call)
#endif
#if defined(__SSE2__)
#define TAMO_ROWS_SSE2(call)       \
    if (path != PixelPath::Scalar) \
        return Sse2::call;
#else
#define TAMO_ROWS_SSE2(call)
#endif

void FillOpaque(const Block& b, uint32_t word, PixelPath path) {
    TAMO_ROWS_AVX2(FillOpaque(b, word))
    TAMO_ROWS_SSE2(FillOpaque(b, word))
    ForRows(b, [&](uint32_t* d, int n) { std::fill_n(d, n, word); });
}

void CopyWords(uint32_t* d, const uint32_t* s, int n, PixelPath path) {
    if (n <= 0)
        return;
    // Past a core's second-level cache the library's copy and its own method for
    // large blocks hold their own.
    if (n > (1 << 17))
        path = PixelPath::Scalar;
    TAMO_ROWS_AVX2(CopyWords(d, s, n))
    TAMO_ROWS_SSE2(CopyWords(d, s, n))
    std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
}

void FillOver(const Block& b, uint32_t rb, uint32_t g, uint32_t a, PixelPath path) {
    TAMO_ROWS_AVX512(FillOver(b, rb, g, a))
    TAMO_ROWS_AVX2(FillOver(b, rb, g, a))
    TAMO_ROWS_SSE2(FillOver(b, rb, g, a))
    ForRows(b, [&](uint32_t* d, int n) { FillOverScalar(d, n, rb, g, a); });
}

void DrawWhiteOntoOpaque(const Block& b, const RowSource& s, PixelPath path) {
    TAMO_ROWS_AVX2(DrawWhiteOntoOpaque(b, s))
    TAMO_ROWS_SSE2(DrawWhiteOntoOpaque(b, s))
    ForRows(b, s, DrawWhiteOntoOpaqueScalar);
}

void DrawWhite(const Block& b, const RowSource& s, PixelPath path) {
    TAMO_ROWS_AVX512(DrawWhite(b, s))
    TAMO_ROWS_AVX2(DrawWhite(b, s))
    TAMO_ROWS_SSE2(DrawWhite(b, s))
    ForRows(b, s, DrawWhiteScalar);
}

void DrawTinted(const Block& b, const RowSource& s, const Tint& c, PixelPath path) {
    TAMO_ROWS_AVX512(DrawTinted(b, s, c))
    TAMO_ROWS_AVX2(DrawTinted(b, s, c))
    TAMO_ROWS_SSE2(DrawTinted(b, s, c))
    ForRows(b, s, [&](uint32_t* d, const RowSource& r, int n) { DrawTintedScalar(d, r, n, c); });
}

void AddSaturated(const Block& b, const RowSource& t, PixelPath path) {
    TAMO_ROWS_AVX2(AddSaturated(b, t))
    TAMO_ROWS_SSE2(AddSaturated(b, t))
    ForRows(b, t,
            [&](uint32_t* d, const RowSource& r, int n) { AddSaturatedScalar(d, r.words, n); });
}

void DrawAdditive(const Block& b, const RowSource& s, const AddTerms& t, const uint8_t* sat,
                  PixelPath path) {
    TAMO_ROWS_AVX2(DrawAdditive(b, s, t, sat))
    TAMO_ROWS_SSE2(DrawAdditive(b, s, t, sat))
    ForRows(b, s,
            [&](uint32_t* d, const RowSource& r, int n) { DrawAdditiveScalar(d, r, n, t, sat); });
}

}  // namespace Tamo::PixelRows
