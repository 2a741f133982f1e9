#pragma once
// The vector forms of the row routines, written once over a small set of vector
// operations (O) so that the SSE2, AVX2 and AVX-512 files instantiate the same
// steps. Include only from MemoryImageRows*.cpp, after the intrinsics header of the
// file's instruction set and the definition of its operation set.
//
// Everything here has internal linkage on purpose: the wider files are compiled
// with their instruction sets enabled, and a shared inline definition could let the
// linker keep such a copy for callers on processors without them. For the same
// reason the kernels call no inline function of another header; the last pixels of
// a row go to the scalar forms, which are compiled for the baseline.
//
// Pixel words are 0xAARRGGBB. The kernels split them into red-blue and
// alpha-green pairs of 16-bit lanes; all intermediate values stay below 65536 (the
// bounds are noted at each step), so the lanes hold them exactly.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/graphics/pixels/MemoryImageRows.h"

namespace Tamo::PixelRows {
namespace {

// Whether height rows of width pixels can be counted as one int.
inline bool FitsOneRow(const Block& b) {
    return int64_t{b.width} * b.height <= INT32_MAX;
}

// Calls row(d, n) for each destination row; rows that follow one another
// without a gap are one long row.
template <class Row>
void ForRows(const Block& b, Row row) {
    if (b.width <= 0 || b.height <= 0)
        return;
    if (b.stride == b.width && FitsOneRow(b)) {
        row(b.d, b.width * b.height);
        return;
    }
    for (int j = 0; j < b.height; ++j)
        row(b.d + static_cast<ptrdiff_t>(j) * b.stride, b.width);
}

// Calls row(d, s, n) for each row of a draw; likewise one long row where both the
// destination and the source rows follow one another.
template <class Row>
void ForRows(const Block& b, const RowSource& s, Row row) {
    if (b.width <= 0 || b.height <= 0)
        return;
    if (b.stride == b.width && s.stride == b.width && FitsOneRow(b)) {
        row(b.d, s, b.width * b.height);
        return;
    }
    RowSource r = s;
    for (int j = 0; j < b.height; ++j) {
        row(b.d + static_cast<ptrdiff_t>(j) * b.stride, r, b.width);
        if (r.words)
            r.words += s.stride;
        else
            r.indices += s.stride;
        if (r.runs)
            r.runs += s.stride;
    }
}

template <class O>
struct Kernels {
    using V = typename O::V;
    static constexpr int N = O::kPixels;

    static V C32(uint32_t x) { return O::Set32(static_cast<int>(x)); }
    // A constant in every 32-bit lane, read from memory so that instructions take
    // it as an operand. Seen as a constant, the compiler rebuilds it in a register
    // with two or three extra steps at every use inside the loops; the empty asm
    // hides the table's contents (and costs no instruction).
    template <uint32_t X>
    static V Const() {
        alignas(64) static constexpr uint32_t k[16] = {X, X, X, X, X, X, X, X,
                                                       X, X, X, X, X, X, X, X};
        const uint32_t* p = k;
        asm("" : "+r"(p));
        return O::LoadAligned(p);
    }

    static RowSource Words(const uint32_t* words) { return RowSource{words, nullptr, nullptr, 0}; }

    // Indexed rows are expanded to words a chunk at a time and drawn as words:
    // the vector forms then load whole groups instead of picking lanes one by one.
    // Called only for indexed rows, so that word rows never build the lambda.
    template <class Draw>
    static void ViaWords(const RowSource& s, int n, Draw draw) {
        constexpr int kChunk = 128;
        uint32_t words[kChunk];
        for (int i = 0; i < n; i += kChunk) {
            const int m = n - i < kChunk ? n - i : kChunk;
            for (int k = 0; k < m; ++k)
                words[k] = s.palette[s.indices[i + k]];
            draw(i, words, m);
        }
    }

    // Red and blue of each pixel in 16-bit lanes (blue low, red high); alpha and
    // green likewise (green low, alpha high).
    static V RB(V p) { return O::And(p, Const<0x00FF00FFu>()); }
    static V AG(V p) { return O::AlphaGreen(p); }
    // A per-pixel value of 0..255 in both 16-bit lanes of its pixel.
    static V Pair(V k) { return O::BytePair(k); }

    // x / 255 in 32-bit lanes for x <= 65025 (the identity Div255 states): the
    // high half of x * 0x8081, shifted by 7 more.
    static V Div255V(V x) { return O::Srli16(O::Mulhi16u(x, Const<0x8081u>()), 7); }

    // The coverage shared by the alpha-over rules, for effective alphas a (1..255
    // where it matters) and destination alphas dA:
    //   outA = dA + (255 - dA) * a / 255,  w = a * 255 / outA.
    // (255 - dA) * a <= 65025, so the 16-bit multiply of the low halves is the
    // whole product. a * 255 and outA are exact floats; the float quotient of two
    // such integers is never rounded up to the next integer (the true quotient is
    // at least 1/255 below it, far more than a float step near w <= 255, so this
    // holds in every rounding mode), and truncating it is the integer division.
    // The divisor is at least 1: where a >= 1 so is outA, and where a = 0 the
    // result is w = 0 and outA = dA, with which the blends below give back the
    // destination word unchanged, so no lane needs picking out afterwards.
    static void Coverage(V a, V dA, V& outA, V& w) {
        const V n = Div255V(O::Mullo16(O::Sub32(Const<255u>(), dA), a));
        outA = O::Add32(dA, n);
        const V num = O::Mullo16(a, Const<255u>());
        w = O::CvttF32I(O::DivF(O::CvtI32F(num), O::MaxF(O::CvtI32F(outA), Const<0x3F800000u>())));
    }

    // Weights for effective alphas m onto destinations dv: w = m where the whole
    // group is opaque (outA = 255, w = m * 255 / 255), else the general coverage.
    static void Weights(V m, V dv, V& outA, V& w) {
        if (O::AllOpaque(dv, Const<0xFF000000u>())) {
            outA = Const<255u>();
            w = m;
            return;
        }
        Coverage(m, O::Srli32(dv, 24), outA, w);
    }

    // (d * (256 - w) + s * w) >> 8 per colour channel, with per-pixel weights w
    // (32-bit lanes, at most 255); the alpha byte of the result is zero. With
    // blueTwice the blue channel is (d * (256 - w)) >> 8 + (s * w) >> 8 instead,
    // which is the sum with the low byte of s * w dropped. Both products are at
    // most 255 * 256 together, so every sum fits its 16-bit lane; the green sum
    // already has its result in the high byte.
    static V Blend(V d, V s, V w, bool blueTwice) { return BlendPaired(d, s, Pair(w), blueTwice); }

    // Blend with the weights already in both 16-bit lanes of their pixel. A weight
    // of 256 (which Pair cannot spread, it moves bytes) gives s itself. With
    // blendAlpha the alpha byte is blended too instead of cleared, which a weight of
    // 0 leaves as the destination's.
    static V BlendPaired(V d, V s, V W, bool blueTwice, bool blendAlpha = false) {
        const V K = O::Sub16(Const<0x01000100u>(), W);
        V qRB = O::Mullo16(RB(s), W);
        if (blueTwice)
            qRB = O::And(qRB, Const<0xFFFFFF00u>());
        const V rb = O::Srli16(O::Add16(O::Mullo16(RB(d), K), qRB), 8);
        const V ag = O::Add16(O::Mullo16(AG(d), K), O::Mullo16(AG(s), W));
        return O::Or(rb, O::And(ag, blendAlpha ? Const<0xFF00FF00u>() : Const<0x0000FF00u>()));
    }

    static V Select(V mask, V yes, V no) { return O::Or(O::And(mask, yes), O::AndNot(mask, no)); }

    // The alpha-over rule for opaque source words s onto any destination d. With a
    // source alpha of 255 the coverage is outA = 255 and w = 255 whatever the
    // destination alpha, so no division is needed: red and green are
    // (d + 255 * s) >> 8, which is s, less one where d < s; blue is (255 * s) >> 8,
    // which is s, less one where s > 0. Both are s minus min(s -sat d', 1), with d'
    // the destination with its blue (and alpha) byte cleared; the alpha byte takes
    // min(.., 0) and stays 255.
    static V OpaqueOver(V d, V s) {
        const V less =
            O::MinU8(O::SubsU8(s, O::And(d, Const<0x00FFFF00u>())), Const<0x00010101u>());
        return O::Sub8(s, less);
    }

    static void FillOpaque(uint32_t* d, int n, uint32_t word) {
        const V v = C32(word);
        if (n < N) {
            for (int i = 0; i < n; ++i)
                d[i] = word;
            return;
        }
        // Whole-group stores that straddle cache lines cost about twice as much, so
        // after one unaligned group the stores are aligned; the overlap writes the
        // same word again. Four stores a step: with one, the loop's own count and
        // branch hold the core to a store a cycle, below what it can retire.
        O::Store(d, v);
        int i =
            static_cast<int>(sizeof(V) - (reinterpret_cast<uintptr_t>(d) & (sizeof(V) - 1))) / 4;
        for (; i + 4 * N <= n; i += 4 * N) {
            O::StoreAligned(d + i, v);
            O::StoreAligned(d + i + N, v);
            O::StoreAligned(d + i + 2 * N, v);
            O::StoreAligned(d + i + 3 * N, v);
        }
        for (; i + N <= n; i += N)
            O::StoreAligned(d + i, v);
        O::Store(d + n - N, v);
    }

    // As FillOpaque, with the words read from s: one unaligned group, then aligned
    // stores four groups a step, and the last group stored again where it ends.
    static void CopyWords(uint32_t* d, const uint32_t* s, int n) {
        if (n < N) {
            std::memcpy(d, s, static_cast<size_t>(n) * 4);
            return;
        }
        O::Store(d, O::Load(s));
        int i =
            static_cast<int>(sizeof(V) - (reinterpret_cast<uintptr_t>(d) & (sizeof(V) - 1))) / 4;
        for (; i + 4 * N <= n; i += 4 * N) {
            const V v0 = O::Load(s + i), v1 = O::Load(s + i + N);
            const V v2 = O::Load(s + i + 2 * N), v3 = O::Load(s + i + 3 * N);
            O::StoreAligned(d + i, v0);
            O::StoreAligned(d + i + N, v1);
            O::StoreAligned(d + i + 2 * N, v2);
            O::StoreAligned(d + i + 3 * N, v3);
        }
        for (; i + N <= n; i += N)
            O::StoreAligned(d + i, O::Load(s + i));
        O::Store(d + n - N, O::Load(s + n - N));
    }

    static void FillOver(uint32_t* d, int n, uint32_t rb, uint32_t g, uint32_t a) {
        const V colour = C32(rb | g);
        const V av = C32(a);
        // Onto an opaque pixel the weight is a itself, so colour * a is the same for
        // every pixel: each channel is (d * (256 - a) + c * a) >> 8. The alpha lane
        // gets 255 * (256 - a) plus whatever makes the sum 0xFF00, so that one mask
        // leaves both the green result and the opaque alpha byte.
        const uint32_t k = 256 - a;
        const V K = O::Set16(static_cast<int>(k));
        const V qRB = C32(((rb >> 16) * a) << 16 | (rb & 0xFF) * a);
        const V qAG = C32(((0xFF00u - 255u * k) & 0xFFFFu) << 16 | ((g >> 8) * a));
        const auto ontoOpaque = [&](V dv) {
            const V rbv = O::Srli16(O::Add16(O::Mullo16(RB(dv), K), qRB), 8);
            const V agv = O::And(O::Add16(O::Mullo16(AG(dv), K), qAG), Const<0xFF00FF00u>());
            return O::Or(rbv, agv);
        };
        const auto group = [&](uint32_t* p) {
            const V dv = O::Load(p);
            if (O::AllOpaque(dv, Const<0xFF000000u>())) {
                O::Store(p, ontoOpaque(dv));
                return;
            }
            V outA, w;
            Coverage(av, O::Srli32(dv, 24), outA, w);
            O::Store(p, O::Or(Blend(dv, colour, w, false), O::Slli32(outA, 24)));
        };
        int i = 0;
        // Four groups a step with one alpha test for all of them: on a screen-like
        // destination the test is otherwise a good part of the work.
        for (; i + 4 * N <= n; i += 4 * N) {
            const V d0 = O::Load(d + i), d1 = O::Load(d + i + N);
            const V d2 = O::Load(d + i + 2 * N), d3 = O::Load(d + i + 3 * N);
            if (O::AllOpaque(O::And(O::And(d0, d1), O::And(d2, d3)), Const<0xFF000000u>())) {
                O::Store(d + i, ontoOpaque(d0));
                O::Store(d + i + N, ontoOpaque(d1));
                O::Store(d + i + 2 * N, ontoOpaque(d2));
                O::Store(d + i + 3 * N, ontoOpaque(d3));
                continue;
            }
            for (int k4 = 0; k4 < 4 * N; k4 += N)
                group(d + i + k4);
        }
        for (; i + N <= n; i += N)
            group(d + i);
        if (i < n)
            FillOverScalar(d + i, n - i, rb, g, a);
    }

    static void DrawWhiteOntoOpaque(uint32_t* d, const RowSource& s, int n) {
        // Indexed groups are looked up in the palette as they are loaded, so the
        // words never go through memory.
        if (s.indices) {
            const uint8_t* const indices = s.indices;
            const uint32_t* const palette = s.palette;
            // A pair of groups that all hold one transparent entry (a sprite's clear
            // surround) is skipped without looking anything up.
            const auto clear = [=](int i) {
                uint64_t first;
                std::memcpy(&first, indices + i, 8);
                const uint64_t same = (first & 0xFF) * 0x0101010101010101u;
                if (first != same || (palette[first & 0xFF] >> 24) != 0)
                    return false;
                for (int k = 8; k < 2 * N; k += 8) {
                    uint64_t more;
                    std::memcpy(&more, indices + i + k, 8);
                    if (more != same)
                        return false;
                }
                return true;
            };
            const auto gather = [=](int i) { return O::Gather(palette, indices + i); };
            if (s.runs) {
                DrawRunsOntoOpaque(d, s, n, gather);
                return;
            }
            DrawWhiteOntoOpaqueFrom(d, s, n, gather, clear);
            return;
        }
        const uint32_t* const words = s.words;  // as in DrawWhite
        DrawWhiteOntoOpaqueFrom(
            d, s, n, [=](int i) { return O::Load(words + i); }, [](int) { return false; });
    }

    // The source rows from pixel i on.
    static RowSource From(const RowSource& s, int i) {
        return RowSource{s.words ? s.words + i : nullptr, s.indices ? s.indices + i : nullptr,
                         s.palette, s.stride, s.runs ? s.runs + i : nullptr};
    }

    // The blend of DrawWhiteOntoOpaqueFrom for one group of any alphas.
    static void BlendOntoOpaque(uint32_t* p, V sv) {
        // Opaque lanes are copied: weighed by 256 they give the source word.
        // Transparent lanes are weighed by 0, which gives the destination word back,
        // alpha included; the other lanes are made opaque.
        const V a = O::Srli32(sv, 24);
        const V w = O::Sub32(a, O::CmpEq32(a, Const<255u>()));
        const V drawn = O::AndNot(O::CmpEq32(a, O::Zero()), Const<0xFF000000u>());
        const V mixed = BlendPaired(O::Load(p), sv, O::Or(w, O::Slli32(w, 16)), true, true);
        O::Store(p, O::Or(mixed, drawn));
    }

    // DrawWhiteOntoOpaqueFrom guided by the source's run table: a run of one alpha
    // class is taken a whole group at a time with no test of the words, transparent
    // runs skipped, opaque ones stored and partial ones blended; a group in which
    // the class changes (a run shorter than a group) is blended. The words are the
    // same as the tests would give, since each class is what they would find.
    template <class LoadGroup>
    static void DrawRunsOntoOpaque(uint32_t* d, const RowSource& s, int n, LoadGroup load) {
        const uint8_t* const runs = s.runs;
        const uint8_t* const indices = s.indices;
        const uint32_t* const palette = s.palette;
        int i = 0;
        while (i + N <= n) {
            const int run = runs[i];
            if (run < N) {
                BlendOntoOpaque(d + i, load(i));
                i += N;
                continue;
            }
            const uint32_t a = palette[indices[i]] >> 24;
            const int end = i + (run < n - i ? run : n - i);
            if (a == 0) {
                i = end;
                continue;
            }
            const int groupsEnd = i + (end - i) / N * N;
            if (a == 255) {
                for (; i < groupsEnd; i += N)
                    O::Store(d + i, load(i));
            } else {
                // No lane is opaque or transparent: each weight is its alpha.
                for (; i < groupsEnd; i += N) {
                    const V sv = load(i);
                    const V mixed = BlendPaired(O::Load(d + i), sv, O::AlphaPair(sv), true);
                    O::Store(d + i, O::Or(mixed, Const<0xFF000000u>()));
                }
            }
        }
        if (i < n)
            DrawWhiteOntoOpaqueScalar(d + i, From(s, i), n - i);
    }

    // One pair of groups at pixel i of DrawWhiteOntoOpaqueFrom.
    template <class LoadGroup, class Clear>
    static void DrawPairOntoOpaque(uint32_t* d, int i, LoadGroup load, Clear clear) {
        if (clear(i))
            return;
        const V s0 = load(i), s1 = load(i + N);
        if (O::AllOpaque(O::And(s0, s1), Const<0xFF000000u>())) {
            O::Store(d + i, s0);
            O::Store(d + i + N, s1);
            return;
        }
        if (O::AllTransparent(O::Or(s0, s1), Const<0xFF000000u>()))
            return;
        BlendOntoOpaque(d + i, s0);
        BlendOntoOpaque(d + i + N, s1);
    }

    // load(i) gives the group at pixel i; clear(i) whether the pair of groups there
    // is known transparent before loading it.
    template <class LoadGroup, class Clear>
    static void DrawWhiteOntoOpaqueFrom(uint32_t* d, const RowSource& s, int n, LoadGroup load,
                                        Clear clear) {
        // Any group may take BlendOntoOpaque, whatever its alphas.
        int i = 0;
        // Two groups a step, tested together: sprites have long runs of opaque and
        // of transparent pixels, which then take one test and one branch per eight
        // pixels, and a pair that is neither is blended group by group.
        for (; i + 2 * N <= n; i += 2 * N)
            DrawPairOntoOpaque(d, i, load, clear);
        for (; i + N <= n; i += N)
            BlendOntoOpaque(d + i, load(i));
        if (i < n)
            DrawWhiteOntoOpaqueScalar(d + i, From(s, i), n - i);
    }

    static void DrawWhite(uint32_t* d, const RowSource& s, int n) {
        if (s.indices) {
            ViaWords(s, n, [&](int i, const uint32_t* w, int m) { DrawWhite(d + i, Words(w), m); });
            return;
        }
        // A local copy: the stores through d could otherwise change s for all the
        // compiler knows, and it would load the pointer again every group.
        const uint32_t* const words = s.words;
        // Any group may take this way, whatever its alphas: transparent lanes have
        // w = 0 and outA = dA, which give the destination word back.
        const auto blend = [&](uint32_t* p, V sv) {
            const V dv = O::Load(p);
            V outA, w;
            Weights(O::Srli32(sv, 24), dv, outA, w);
            O::Store(p, O::Or(Blend(dv, sv, w, true), O::Slli32(outA, 24)));
        };
        int i = 0;
        // Two groups a step, tested together as in DrawWhiteOntoOpaque; opaque
        // pairs first, in sprites they are the most common.
        for (; i + 2 * N <= n; i += 2 * N) {
            const V s0 = O::Load(words + i), s1 = O::Load(words + i + N);
            if (O::AllOpaque(O::And(s0, s1), Const<0xFF000000u>())) {
                O::Store(d + i, OpaqueOver(O::Load(d + i), s0));
                O::Store(d + i + N, OpaqueOver(O::Load(d + i + N), s1));
                continue;
            }
            if (O::AllTransparent(O::Or(s0, s1), Const<0xFF000000u>()))
                continue;
            blend(d + i, s0);
            blend(d + i + N, s1);
        }
        for (; i + N <= n; i += N)
            blend(d + i, O::Load(words + i));
        if (i < n)
            DrawWhiteScalar(d + i, Words(words + i), n - i);
    }

    // The tinted rules with source terms u and destination terms k = d * (256 - w):
    // red and green (u + k) >> 8, blue u >> 8 + k >> 8 (the sum with the low byte
    // of u dropped). The source terms are
    //   general: (s * w * c) >> 8 in every channel;
    //   grey:    w * ((c * s) >> 8) in red and blue, (s * w * c) >> 8 in green;
    // u + k <= 255 * 256 for both. Each (x * c) >> 8 is one high-half multiply by
    // c << 8 (at most 65280): (x * c * 256) >> 16.
    //
    // The effective alpha m = cAlpha * sAlpha / 255 is the high half of sAlpha
    // times TintAlphaFactor(cAlpha), or sAlpha itself when cAlpha is 255 (kFull).
    // It is made in both 16-bit lanes of its pixel, which onto an opaque group is
    // the weight pair already (w = m there).
    template <bool kGrey, bool kFull>
    static int TintGroups(uint32_t* d, const uint32_t* s, int n, const Tint& c) {
        const V factor = C32(kFull ? 0 : TintAlphaFactor(c.a) * 0x10001u);
        const V cRB = C32(kGrey ? c.r << 24 | c.r << 8 : c.r << 24 | c.b << 8);
        const V cAG = C32(c.g << 8);
        const auto blend = [&](uint32_t* p, V sv, V mPair) {
            const V dv = O::Load(p);
            V W, alphaByte;
            if (O::AllOpaque(dv, Const<0xFF000000u>())) {
                W = mPair;
                alphaByte = Const<0xFF000000u>();
            } else {
                V outA, w;
                Coverage(O::And(mPair, Const<0x0000FFFFu>()), O::Srli32(dv, 24), outA, w);
                W = Pair(w);
                alphaByte = O::Slli32(outA, 24);
            }
            const V K = O::Sub16(Const<0x01000100u>(), W);
            const V sRB = RB(sv);
            const V uRB =
                kGrey ? O::Mullo16(O::Mulhi16u(sRB, cRB), W) : O::Mulhi16u(O::Mullo16(sRB, W), cRB);
            const V uAG = O::Mulhi16u(O::Mullo16(AG(sv), W), cAG);
            const V rb =
                O::Srli16(O::Add16(O::Mullo16(RB(dv), K), O::And(uRB, Const<0xFFFFFF00u>())), 8);
            const V ag = O::And(O::Add16(O::Mullo16(AG(dv), K), uAG), Const<0x0000FF00u>());
            // Lanes with m = 0 have w = 0 and outA = dA: the destination word again.
            O::Store(p, O::Or(O::Or(rb, ag), alphaByte));
        };
        const auto effective = [&](V sv) {
            const V aPair = O::AlphaPair(sv);
            return kFull ? aPair : O::Mulhi16u(aPair, factor);
        };
        int i = 0;
        // Pairs of groups that draw nothing are skipped with one test, as in
        // DrawWhiteOntoOpaque.
        for (; i + 2 * N <= n; i += 2 * N) {
            const V s0 = O::Load(s + i), s1 = O::Load(s + i + N);
            const V m0 = effective(s0), m1 = effective(s1);
            if (O::AllZero(O::Or(m0, m1)))
                continue;
            blend(d + i, s0, m0);
            blend(d + i + N, s1, m1);
        }
        for (; i + N <= n; i += N) {
            const V sv = O::Load(s + i);
            blend(d + i, sv, effective(sv));
        }
        return i;
    }

    static void DrawTinted(uint32_t* d, const RowSource& s, int n, const Tint& c) {
        if (s.indices) {
            ViaWords(s, n,
                     [&](int i, const uint32_t* w, int m) { DrawTinted(d + i, Words(w), m, c); });
            return;
        }
        const bool grey = c.r == c.g && c.g == c.b;
        const bool full = c.a == 255;
        const int i = grey ? (full ? TintGroups<true, true>(d, s.words, n, c)
                                   : TintGroups<true, false>(d, s.words, n, c))
                           : (full ? TintGroups<false, true>(d, s.words, n, c)
                                   : TintGroups<false, false>(d, s.words, n, c));
        if (i < n)
            DrawTintedScalar(d + i, Words(s.words + i), n - i, c);
    }

    // What one group of source pixels adds, alpha byte zero. Every term is at most
    // 255, so the byte-saturating add is the saturation table's min(i, 255).
    template <bool kWhite, bool kSourceAlpha>
    static V AddendOf(V sv, V kRB, V kAG) {
        if (kWhite && !kSourceAlpha)
            return O::And(sv, Const<0x00FFFFFFu>());
        const V green = Const<0x0000FF00u>();
        const V sRB = RB(sv);
        if (!kSourceAlpha) {
            // (c * k) >> 8
            return O::Or(O::Srli16(O::Mullo16(sRB, kRB), 8),
                         O::And(O::Mullo16(AG(sv), kAG), green));
        }
        if (kWhite) {
            // (c * a) >> 8, as the high half of c * (a << 8); green is kept in place,
            // so its product's high byte is the result already.
            const V A8 = O::AlphaPairHigh(sv);
            return O::Or(O::Mulhi16u(sRB, A8), O::And(O::Mulhi16u(O::And(sv, green), A8), green));
        }
        const V A = O::AlphaPair(sv);
        // Red and green: (c * k * a) >> 16; blue: (a * ((k * c) >> 8)) >> 8. The
        // products c * k and a * ((k * c) >> 8) stay below 65536.
        const V ckRB = O::Mullo16(sRB, kRB);
        const V red = O::Mulhi16u(ckRB, A);
        const V blue = O::Srli16(O::Mullo16(O::Srli16(ckRB, 8), A), 8);
        const V g = O::Slli16(O::Mulhi16u(O::Mullo16(AG(sv), kAG), A), 8);
        return O::Or(Select(Const<0xFFFF0000u>(), red, blue), g);
    }

    template <bool kWhite, bool kSourceAlpha>
    static int AddGroups(uint32_t* d, const uint32_t* s, int n, const AddTerms& t) {
        const V kRB = C32(t.kr << 16 | t.kb), kAG = C32(t.kg);
        int i = 0;
        for (; i + N <= n; i += N) {
            const V sv = O::Load(s + i);
            O::Store(d + i,
                     O::AddsU8(O::Load(d + i), AddendOf<kWhite, kSourceAlpha>(sv, kRB, kAG)));
        }
        return i;
    }

    static void DrawAdditive(uint32_t* d, const RowSource& s, int n, const AddTerms& t,
                             const uint8_t* sat) {
        if (s.indices) {
            ViaWords(s, n, [&](int i, const uint32_t* w, int m) {
                DrawAdditive(d + i, Words(w), m, t, sat);
            });
            return;
        }
        const int i = t.white ? (t.sourceAlpha ? AddGroups<true, true>(d, s.words, n, t)
                                               : AddGroups<true, false>(d, s.words, n, t))
                              : (t.sourceAlpha ? AddGroups<false, true>(d, s.words, n, t)
                                               : AddGroups<false, false>(d, s.words, n, t));
        if (i < n)
            DrawAdditiveScalar(d + i, Words(s.words + i), n - i, t, sat);
    }

    // Words added byte by byte with saturation: each colour channel is
    // min(d + t, 255), and an alpha byte of 0 in t keeps the destination's. Two
    // groups a step, so that the loop's own count and branch are shared. (Skipping
    // pairs that add nothing costs more in tests and branches than it saves.)
    static void AddSaturated(uint32_t* d, const uint32_t* t, int n) {
        int i = 0;
        for (; i + 2 * N <= n; i += 2 * N) {
            const V t0 = O::Load(t + i), t1 = O::Load(t + i + N);
            O::Store(d + i, O::AddsU8(O::Load(d + i), t0));
            O::Store(d + i + N, O::AddsU8(O::Load(d + i + N), t1));
        }
        for (; i + N <= n; i += N)
            O::Store(d + i, O::AddsU8(O::Load(d + i), O::Load(t + i)));
        if (i < n)
            AddSaturatedScalar(d + i, t + i, n - i);
    }

    // The block entries.
    static void FillOpaque(const Block& b, uint32_t word) {
        ForRows(b, [&](uint32_t* d, int n) { FillOpaque(d, n, word); });
    }
    static void FillOver(const Block& b, uint32_t rb, uint32_t g, uint32_t a) {
        ForRows(b, [&](uint32_t* d, int n) { FillOver(d, n, rb, g, a); });
    }
    static void DrawWhiteOntoOpaque(const Block& b, const RowSource& s) {
        ForRows(b, s,
                [&](uint32_t* d, const RowSource& r, int n) { DrawWhiteOntoOpaque(d, r, n); });
    }
    static void DrawWhite(const Block& b, const RowSource& s) {
        ForRows(b, s, [&](uint32_t* d, const RowSource& r, int n) { DrawWhite(d, r, n); });
    }
    static void DrawTinted(const Block& b, const RowSource& s, const Tint& c) {
        ForRows(b, s, [&](uint32_t* d, const RowSource& r, int n) { DrawTinted(d, r, n, c); });
    }
    static void AddSaturated(const Block& b, const RowSource& t) {
        ForRows(b, t, [&](uint32_t* d, const RowSource& r, int n) { AddSaturated(d, r.words, n); });
    }
    static void DrawAdditive(const Block& b, const RowSource& s, const AddTerms& t,
                             const uint8_t* sat) {
        ForRows(b, s,
                [&](uint32_t* d, const RowSource& r, int n) { DrawAdditive(d, r, n, t, sat); });
    }
};

}  // namespace
}  // namespace Tamo::PixelRows
