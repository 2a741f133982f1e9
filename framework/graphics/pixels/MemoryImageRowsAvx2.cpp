// The AVX2 forms of the row routines: the same kernels as the SSE2 forms on eight
// pixels at a time. The build compiles this file with -mavx2 on x86 only; the path
// is taken only when the processor reports AVX2.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace Tamo::PixelRows {
namespace {

struct Avx2Ops {
    using V = __m256i;
    static constexpr int kPixels = 8;

    static V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V LoadAligned(const uint32_t* p) {
        return _mm256_load_si256(reinterpret_cast<const V*>(p));
    }
    static void StoreAligned(uint32_t* p, V v) { _mm256_store_si256(reinterpret_cast<V*>(p), v); }
    // The palette words of a group of indices, looked up one by one: on the
    // processors measured that beats the gather instruction. The eight indices come
    // in one load and are taken apart in registers.
    static V Gather(const uint32_t* table, const uint8_t* idx) {
        uint64_t q;
        std::memcpy(&q, idx, 8);
        auto at = [&](int k) { return static_cast<int>(table[(q >> (8 * k)) & 0xFF]); };
        return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
    }
    // Alpha and green in the high and low 16-bit lanes; alpha in both lanes, in the
    // low or the high byte. Byte shuffles do in one step what takes shifts and an
    // or otherwise, and they run beside the multiplies instead of competing with
    // them.
    static V AlphaGreen(V p) {
        const V pick = _mm256_set_epi8(-1, 15, -1, 13, -1, 11, -1, 9, -1, 7, -1, 5, -1, 3, -1, 1,
                                       -1, 15, -1, 13, -1, 11, -1, 9, -1, 7, -1, 5, -1, 3, -1, 1);
        return _mm256_shuffle_epi8(p, pick);
    }
    static V BytePair(V k) {
        const V pick = _mm256_set_epi8(-1, 12, -1, 12, -1, 8, -1, 8, -1, 4, -1, 4, -1, 0, -1, 0, -1,
                                       12, -1, 12, -1, 8, -1, 8, -1, 4, -1, 4, -1, 0, -1, 0);
        return _mm256_shuffle_epi8(k, pick);
    }
    static __m256 MaxF(__m256 x, V bits) { return _mm256_max_ps(x, _mm256_castsi256_ps(bits)); }
    static V AlphaPairHigh(V p) {
        const V pick = _mm256_set_epi8(15, -1, 15, -1, 11, -1, 11, -1, 7, -1, 7, -1, 3, -1, 3, -1,
                                       15, -1, 15, -1, 11, -1, 11, -1, 7, -1, 7, -1, 3, -1, 3, -1);
        return _mm256_shuffle_epi8(p, pick);
    }
    static V AlphaPair(V p) {
        const V pick = _mm256_set_epi8(-1, 15, -1, 15, -1, 11, -1, 11, -1, 7, -1, 7, -1, 3, -1, 3,
                                       -1, 15, -1, 15, -1, 11, -1, 11, -1, 7, -1, 7, -1, 3, -1, 3);
        return _mm256_shuffle_epi8(p, pick);
    }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set32(int x) { return _mm256_set1_epi32(x); }
    static V Set16(int x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V AndNot(V mask, V b) { return _mm256_andnot_si256(mask, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V Srli32(V a, int n) { return _mm256_srli_epi32(a, n); }
    static V Slli32(V a, int n) { return _mm256_slli_epi32(a, n); }
    static V CmpEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    // Whether every pixel's alpha byte is 255, or 0 (alpha is the alpha mask), and
    // whether every bit is clear.
    static bool AllOpaque(V v, V alpha) { return _mm256_testc_si256(v, alpha) != 0; }
    static bool AllTransparent(V v, V alpha) { return _mm256_testz_si256(v, alpha) != 0; }
    static bool AllZero(V v) { return _mm256_testz_si256(v, v) != 0; }
    static V Mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V Mulhi16u(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Srli16(V a, int n) { return _mm256_srli_epi16(a, n); }
    static V Slli16(V a, int n) { return _mm256_slli_epi16(a, n); }
    static V AddsU8(V a, V b) { return _mm256_adds_epu8(a, b); }
    static V SubsU8(V a, V b) { return _mm256_subs_epu8(a, b); }
    static V MinU8(V a, V b) { return _mm256_min_epu8(a, b); }
    static V Sub8(V a, V b) { return _mm256_sub_epi8(a, b); }
    static __m256 CvtI32F(V a) { return _mm256_cvtepi32_ps(a); }
    static __m256 DivF(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
    static V CvttF32I(__m256 a) { return _mm256_cvttps_epi32(a); }
};

}  // namespace
}  // namespace Tamo::PixelRows

#include "framework/graphics/pixels/MemoryImageRowKernels.h"

namespace Tamo::PixelRows::Avx2 {

using K = Kernels<Avx2Ops>;

void FillOpaque(const Block& b, uint32_t word) {
    K::FillOpaque(b, word);
}
void CopyWords(uint32_t* d, const uint32_t* s, int n) {
    K::CopyWords(d, s, n);
}
void FillOver(const Block& b, uint32_t rb, uint32_t g, uint32_t a) {
    K::FillOver(b, rb, g, a);
}
void DrawWhiteOntoOpaque(const Block& b, const RowSource& s) {
    K::DrawWhiteOntoOpaque(b, s);
}
void DrawWhite(const Block& b, const RowSource& s) {
    K::DrawWhite(b, s);
}
void DrawTinted(const Block& b, const RowSource& s, const Tint& c) {
    K::DrawTinted(b, s, c);
}
void DrawAdditive(const Block& b, const RowSource& s, const AddTerms& t, const uint8_t* sat) {
    K::DrawAdditive(b, s, t, sat);
}
void AddSaturated(const Block& b, const RowSource& t) {
    K::AddSaturated(b, t);
}

}  // namespace Tamo::PixelRows::Avx2
