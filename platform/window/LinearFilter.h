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
// row costs one mix down per pixel.
class LinearRows {
public:
    // `columns`: LinearSample of every destination column to fill, in order;
    // `sourceWidth`: the source's width in pixels.
    LinearRows(std::vector<LinearStep> columns, int sourceWidth)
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

}  // namespace Platform::Window
