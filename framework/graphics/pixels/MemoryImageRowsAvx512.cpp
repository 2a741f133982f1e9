// The AVX-512 forms of the blends that divide per pixel: the same kernels as the
// SSE2 and AVX2 forms on sixteen pixels at a time. The build compiles this file with the
// AVX-512 F, BW and DQ options on x86 only; the path is taken only when the
// processor reports all three.
// GCC 12's AVX-512 intrinsics start their results from _mm512_undefined_epi32(),
// which its own uninitialised-use check reports wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

namespace Tamo::PixelRows {
namespace {

struct Avx512Ops {
    using V = __m512i;
    static constexpr int kPixels = 16;

    // A byte pattern repeated in each 128-bit lane, as the byte shuffles index.
    static V Pattern(__m128i lane) {
        alignas(16) int32_t w[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(w), lane);
        return _mm512_set4_epi32(w[3], w[2], w[1], w[0]);
    }

    static V Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(uint32_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V LoadAligned(const uint32_t* p) { return _mm512_load_si512(p); }
    static void StoreAligned(uint32_t* p, V v) { _mm512_store_si512(p, v); }
    static V Gather(const uint32_t* table, const uint8_t* idx) {
        const V at = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(idx)));
        return _mm512_i32gather_epi32(at, table, 4);
    }
    static V AlphaGreen(V p) {
        return _mm512_shuffle_epi8(
            p, Pattern(_mm_set_epi8(-1, 15, -1, 13, -1, 11, -1, 9, -1, 7, -1, 5, -1, 3, -1, 1)));
    }
    static V BytePair(V k) {
        return _mm512_shuffle_epi8(
            k, Pattern(_mm_set_epi8(-1, 12, -1, 12, -1, 8, -1, 8, -1, 4, -1, 4, -1, 0, -1, 0)));
    }
    static __m512 MaxF(__m512 x, V bits) { return _mm512_max_ps(x, _mm512_castsi512_ps(bits)); }
    static V AlphaPairHigh(V p) {
        return _mm512_shuffle_epi8(
            p, Pattern(_mm_set_epi8(15, -1, 15, -1, 11, -1, 11, -1, 7, -1, 7, -1, 3, -1, 3, -1)));
    }
    static V AlphaPair(V p) {
        return _mm512_shuffle_epi8(
            p, Pattern(_mm_set_epi8(-1, 15, -1, 15, -1, 11, -1, 11, -1, 7, -1, 7, -1, 3, -1, 3)));
    }
    static V Zero() { return _mm512_setzero_si512(); }
    static V Set32(int x) { return _mm512_set1_epi32(x); }
    static V Set16(int x) { return _mm512_set1_epi16(static_cast<short>(x)); }
    static V And(V a, V b) { return _mm512_and_si512(a, b); }
    static V AndNot(V mask, V b) { return _mm512_andnot_si512(mask, b); }
    static V Or(V a, V b) { return _mm512_or_si512(a, b); }
    static V Add32(V a, V b) { return _mm512_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm512_sub_epi32(a, b); }
    static V Srli32(V a, int n) { return _mm512_srli_epi32(a, static_cast<unsigned>(n)); }
    static V Slli32(V a, int n) { return _mm512_slli_epi32(a, static_cast<unsigned>(n)); }
    // Comparisons give whole-lane masks, as in the narrower forms.
    static V CmpEq32(V a, V b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
    // Whether every pixel's alpha byte is 255, or 0 (alpha is the alpha mask), and
    // whether every bit is clear.
    static bool AllOpaque(V v, V alpha) {
        return _mm512_cmpeq_epi32_mask(_mm512_and_si512(v, alpha), alpha) == 0xFFFF;
    }
    static bool AllTransparent(V v, V alpha) { return _mm512_test_epi32_mask(v, alpha) == 0; }
    static bool AllZero(V v) { return _mm512_test_epi32_mask(v, v) == 0; }
    static V Mullo16(V a, V b) { return _mm512_mullo_epi16(a, b); }
    static V Mulhi16u(V a, V b) { return _mm512_mulhi_epu16(a, b); }
    static V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
    static V Srli16(V a, int n) { return _mm512_srli_epi16(a, static_cast<unsigned>(n)); }
    static V Slli16(V a, int n) { return _mm512_slli_epi16(a, static_cast<unsigned>(n)); }
    static V AddsU8(V a, V b) { return _mm512_adds_epu8(a, b); }
    static V SubsU8(V a, V b) { return _mm512_subs_epu8(a, b); }
    static V MinU8(V a, V b) { return _mm512_min_epu8(a, b); }
    static V Sub8(V a, V b) { return _mm512_sub_epi8(a, b); }
    static __m512 CvtI32F(V a) { return _mm512_cvtepi32_ps(a); }
    static __m512 DivF(__m512 a, __m512 b) { return _mm512_div_ps(a, b); }
    static V CvttF32I(__m512 a) { return _mm512_cvttps_epi32(a); }
};

}  // namespace
}  // namespace Tamo::PixelRows

#include "framework/graphics/pixels/MemoryImageRowKernels.h"

namespace Tamo::PixelRows::Avx512 {

using K = Kernels<Avx512Ops>;

void FillOver(const Block& b, uint32_t rb, uint32_t g, uint32_t a) {
    K::FillOver(b, rb, g, a);
}
void DrawWhite(const Block& b, const RowSource& s) {
    K::DrawWhite(b, s);
}
void DrawTinted(const Block& b, const RowSource& s, const Tint& c) {
    K::DrawTinted(b, s, c);
}

}  // namespace Tamo::PixelRows::Avx512
