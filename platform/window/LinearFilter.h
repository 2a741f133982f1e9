#pragma once
// Linear filtering of 32-bit pixels with 8-bit channels, in fixed point so that
// every place that scales this way (the headless presenter, the display's
// arithmetic stretch, the frame check of the tests) gets the same pixels: each
// destination pixel mixes the 2 x 2 source pixels around its centre, weights in
// 256ths.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// LinearSample of every step of an axis of `size` steps over `sourceSize`, kept
// while the sizes stay. A frame stretched again in many small parts at every
// present would otherwise divide twice for each column and row of every part, and
// again in every search for the steps a part reaches.
class LinearAxis {
public:
    // Refills the table when the sizes differ from the last.
    void Fit(int64_t size, int64_t sourceSize) {
        if (size == size_ && sourceSize == sourceSize_)
            return;
        size_ = size;
        sourceSize_ = sourceSize;
        steps_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
        for (int64_t k = 0; k < size; ++k)
            steps_[static_cast<size_t>(k)] = LinearSample(k, size, sourceSize);
    }

    const LinearStep& operator[](int64_t k) const { return steps_[static_cast<size_t>(k)]; }

    // The table's steps [from, to), in order.
    std::vector<LinearStep> Steps(int64_t from, int64_t to) const {
        return {steps_.begin() + from, steps_.begin() + to};
    }

    // The steps [first, last) that mix any source step of [from, to): a step mixes
    // its lower source step and the one after it, and the lower steps rise with
    // the step.
    void Span(int64_t from, int64_t to, int64_t& first, int64_t& last) const {
        const auto below = [](const LinearStep& step, int64_t source) {
            return step.lower < source;
        };
        first = std::lower_bound(steps_.begin(), steps_.end(), from - 1, below) - steps_.begin();
        last = std::lower_bound(steps_.begin(), steps_.end(), to, below) - steps_.begin();
    }

private:
    int64_t size_ = -1, sourceSize_ = -1;
    std::vector<LinearStep> steps_;
};

// Each of the four bytes is mixed on its own, first across the two source pixels
// of a row, then down between the two rows, each step rounded to 8 bits:
// c = (p * (256 - w) + q * w + 128) >> 8. The bytes travel in four 16-bit lanes of
// one 64-bit word, which that formula never overflows.
inline uint64_t SpreadBytes(uint32_t p) {
    return (p & 0x00FF00FFull) | (uint64_t(p & 0xFF00FF00u) << 24);
}

inline uint64_t LerpLanes(uint64_t p, uint64_t q, int w) {
    return ((p * uint64_t(256 - w) + q * uint64_t(w) + 0x0080008000800080ull) >> 8) &
           0x00FF00FF00FF00FFull;
}

// Fills destination rows one after the other from a source picture. Each source
// row is filtered across once and kept while the rows below still mix it, so a
// row costs one mix down per pixel. This is the plain form: the reference the
// vector form below must match bit for bit.
class LinearRowsReference {
public:
    // `columns`: LinearSample of every destination column to fill, in order;
    // `sourceWidth`: the source's width in pixels.
    LinearRowsReference(std::vector<LinearStep> columns, int sourceWidth)
        : columns_(std::move(columns)), sourceWidth_(sourceWidth) {}

    // Destination row `down` (its LinearSample) into `to`, one pixel per column;
    // rowOf(sy) gives source row sy, sourceHeight the source's height.
    template <class RowOf>
    void Fill(uint32_t* to, LinearStep down, int sourceHeight, RowOf rowOf) {
        const int below = std::min(down.lower + 1, sourceHeight - 1);
        const std::vector<uint64_t>& top = Across(0, down.lower, rowOf);
        // At the last row both are one (and the slots must not change under `top`).
        const std::vector<uint64_t>& bottom = below == down.lower ? top : Across(1, below, rowOf);
        for (size_t x = 0; x < columns_.size(); ++x) {
            uint64_t v = LerpLanes(top[x], bottom[x], down.weight);
            to[x] = uint32_t(v & 0x00FF00FFu) | uint32_t((v >> 24) & 0xFF00FF00u);
        }
    }

private:
    // Source row sy filtered across into slot `slot`, reusing what either slot holds.
    template <class RowOf>
    const std::vector<uint64_t>& Across(int slot, int sy, RowOf rowOf) {
        if (held_[slot] == sy)
            return rows_[slot];
        if (held_[1 - slot] == sy) {
            std::swap(rows_[0], rows_[1]);
            std::swap(held_[0], held_[1]);
            if (held_[slot] == sy)
                return rows_[slot];
        }
        const uint32_t* source = rowOf(sy);
        std::vector<uint64_t>& out = rows_[slot];
        out.resize(columns_.size());
        for (size_t x = 0; x < columns_.size(); ++x) {
            const LinearStep& step = columns_[x];
            int next = std::min(step.lower + 1, sourceWidth_ - 1);
            out[x] =
                LerpLanes(SpreadBytes(source[step.lower]), SpreadBytes(source[next]), step.weight);
        }
        held_[slot] = sy;
        return out;
    }

    std::vector<LinearStep> columns_;
    int sourceWidth_;
    std::vector<uint64_t> rows_[2];
    int held_[2] = {-1, -1};
};

#if defined(__SSE2__)
// The same rows with SSE2, which every x86-64 processor has: each channel of a
// pixel gets a 16-bit lane, two pixels to a register, and the two mixes are the
// reference's formula lane by lane (p * (256 - w) + q * w + 128 never passes
// 65,535 when p and q are bytes), so the pixels are the reference's.
class LinearRowsSse2 {
public:
    LinearRowsSse2(std::vector<LinearStep> columns, int sourceWidth) : count_(columns.size()) {
        // Whole pairs of pixels for the loads; the last pair of an odd row repeats
        // its pixel. Each pair's four source columns and weights are worked out once.
        const size_t pairs = (count_ + 1) / 2;
        for (std::vector<uint16_t>& row : rows_)
            row.assign(pairs * 8, 0);
        pairs_.resize(pairs);
        const int last = sourceWidth - 1;
        // With two source columns or more, each side's two pixels are neighbours
        // and come in one load. A step at the last column (weight 0) reads the
        // column before it and the last with weight 256 instead, which gives the
        // last pixel just the same: 256 p + (q - p) * 256 is 256 q.
        adjacent_ = sourceWidth >= 2;
        for (size_t i = 0; i < pairs; ++i) {
            const LinearStep& a = columns[2 * i];
            const LinearStep& b = columns[2 * i + 1 < count_ ? 2 * i + 1 : 2 * i];
            ColumnPair& pair = pairs_[i];
            int16_t w[2];
            const LinearStep* sides[2] = {&a, &b};
            for (int k = 0; k < 2; ++k) {
                const LinearStep& step = *sides[k];
                const bool atLast = adjacent_ && step.lower >= last;
                pair.from[k] = atLast ? last - 1 : step.lower;
                pair.from[k + 2] = std::min(step.lower + 1, last);
                w[k] = static_cast<int16_t>(atLast ? 256 : step.weight);
            }
            pair.weight = _mm_set_epi16(w[1], w[1], w[1], w[1], w[0], w[0], w[0], w[0]);
        }
    }

    template <class RowOf>
    void Fill(uint32_t* to, LinearStep down, int sourceHeight, RowOf rowOf) {
        const int below = std::min(down.lower + 1, sourceHeight - 1);
        const uint16_t* top = Across(0, down.lower, rowOf);
        const uint16_t* bottom = below == down.lower ? top : Across(1, below, rowOf);
        const __m128i w = _mm_set1_epi16(static_cast<int16_t>(down.weight));
        const size_t count = count_;
        size_t x = 0;
        for (; x + 4 <= count; x += 4) {
            const __m128i first = Mix(Load(top + 4 * x), Load(bottom + 4 * x), w);
            const __m128i second = Mix(Load(top + 4 * x + 8), Load(bottom + 4 * x + 8), w);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(first, second));
        }
        for (; x < count; x += 2) {
            const __m128i v = _mm_packus_epi16(Mix(Load(top + 4 * x), Load(bottom + 4 * x), w),
                                               _mm_setzero_si128());
            to[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
            if (x + 1 < count)
                to[x + 1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 4)));
        }
    }

private:
    static __m128i Load(const uint16_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    // The reference's p * (256 - w) + q * w + 128 as 256 * p + (q - p) * w + 128,
    // one multiply fewer: the lanes wrap at 65,536 on the way, but the sum itself is
    // below it, so the wrapped sum is the sum.
    static __m128i Mix(__m128i p, __m128i q, __m128i w) {
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(_mm_slli_epi16(p, 8), _mm_mullo_epi16(_mm_sub_epi16(q, p), w)),
            _mm_set1_epi16(128));
        return _mm_srli_epi16(sum, 8);
    }
    static __m128i Two(const uint32_t* at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    }
    static __m128i Pair(uint32_t a, uint32_t b) {
        return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                    _mm_cvtsi32_si128(static_cast<int>(b))),
                                 _mm_setzero_si128());
    }

    template <class RowOf>
    const uint16_t* Across(int slot, int sy, RowOf rowOf) {
        if (held_[slot] == sy)
            return rows_[slot].data();
        if (held_[1 - slot] == sy) {
            std::swap(rows_[0], rows_[1]);
            std::swap(held_[0], held_[1]);
            if (held_[slot] == sy)
                return rows_[slot].data();
        }
        const uint32_t* source = rowOf(sy);
        uint16_t* out = rows_[slot].data();
        if (adjacent_) {
            for (const ColumnPair& pair : pairs_) {
                // The first side's two pixels and the second's, then the left pixels
                // of both and the right ones of both, a channel to a lane.
                const __m128i both =
                    _mm_unpacklo_epi64(Two(source + pair.from[0]), Two(source + pair.from[1]));
                const __m128i sides = _mm_shuffle_epi32(both, _MM_SHUFFLE(3, 1, 2, 0));
                const __m128i p = _mm_unpacklo_epi8(sides, _mm_setzero_si128());
                const __m128i q = _mm_unpackhi_epi8(sides, _mm_setzero_si128());
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Mix(p, q, pair.weight));
                out += 8;
            }
        } else {
            for (const ColumnPair& pair : pairs_) {
                const __m128i p = Pair(source[pair.from[0]], source[pair.from[1]]);
                const __m128i q = Pair(source[pair.from[2]], source[pair.from[3]]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Mix(p, q, pair.weight));
                out += 8;
            }
        }
        held_[slot] = sy;
        return rows_[slot].data();
    }

    // Two destination columns: the source columns of their left and right sides
    // (first's, second's, first's, second's) and their weights, lane by lane.
    // Where the pixels are neighbours only the first two are read.
    struct ColumnPair {
        int from[4];
        __m128i weight;
    };

    size_t count_;
    bool adjacent_ = false;
    std::vector<ColumnPair> pairs_;
    std::vector<uint16_t> rows_[2];
    int held_[2] = {-1, -1};
};

using LinearRows = LinearRowsSse2;
#else
using LinearRows = LinearRowsReference;
#endif

}  // namespace Platform::Window
