// The darkening and the filtered stretch: the scalar rules and their SSE2 forms.
#include "framework/graphics/pixels/FilteredStretch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "framework/graphics/pixels/MemoryImagePixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tamo::PixelRows {

using namespace PixelRules;

namespace {

size_t At(int x, int y, int w) {
    return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
}

// The blend of one averaged pixel (channels 0..255 each) over a destination word.
uint32_t OverAveraged(uint32_t d, uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    const uint32_t nr = (((r * a) >> 8) + ((Red(d) * (256 - a)) >> 8)) & 0xFF;
    const uint32_t ng = (((g * a) >> 8) + ((Green(d) * (256 - a)) >> 8)) & 0xFF;
    const uint32_t nb = (((b * a) >> 8) + ((Blue(d) * (256 - a)) >> 8)) & 0xFF;
    const uint32_t na = (Alpha(d) + ((255 - Alpha(d)) * a) / 255) & 0xFF;
    return (na << 24) | (nr << 16) | (ng << 8) | nb;
}

}  // namespace

// ---------------------------------------------------------------------------
// Darkening.

void DimScalar(uint32_t* d, int n) {
    for (int i = 0; i < n; ++i)
        d[i] = ((d[i] >> 1) & 0x7F7F7Fu) | (d[i] & 0xFF000000u);
}

#if defined(__SSE2__)
namespace {

void DimSse2(uint32_t* d, int n) {
    const __m128i colour = _mm_set1_epi32(0x7F7F7F);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(d + i);
        const __m128i v = _mm_loadu_si128(p);
        _mm_storeu_si128(
            p, _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 1), colour), _mm_and_si128(v, alpha)));
    }
    DimScalar(d + i, n - i);
}

}  // namespace
#endif

void Dim(const Block& b, PixelPath path) {
    if (b.width <= 0 || b.height <= 0)
        return;
    auto row = DimScalar;
#if defined(__SSE2__)
    if (path != PixelPath::Scalar)
        row = DimSse2;
#else
    (void)path;
#endif
    for (int j = 0; j < b.height; ++j)
        row(b.d + static_cast<ptrdiff_t>(j) * b.stride, b.width);
}

// ---------------------------------------------------------------------------
// The filtered stretch.

bool FilteredStretchSpan(int imgW, int imgH, const Rect& clipped, const RectD& sr,
                         StretchSpan& span) {
    int sx0 = static_cast<int>(std::floor(sr.x));
    int sy0 = static_cast<int>(std::floor(sr.y));
    int sw = static_cast<int>(std::ceil(sr.x - sx0 + sr.width));
    int sh = static_cast<int>(std::ceil(sr.y - sy0 + sr.height));
    if (sx0 < 0)
        sx0 = 0;
    if (sy0 < 0)
        sy0 = 0;
    sw = std::min(sw, imgW - sx0);
    sh = std::min(sh, imgH - sy0);
    span = {sx0, sy0, sw, sh};
    return sw > 0 && sh > 0 && clipped.width > 0 && clipped.height > 0;
}

// Each source row is first filtered across into cw + 4 column sums (cells 1 .. cw
// are the destination columns), then the rows down into chh + 4 row sums, in 16.16
// fixed point per channel; the picture is then blended over with the averaged alpha.
void StretchFilteredScalar(const Block& dest, const StretchSource& source, const Rect& clipped,
                           const RectD& sr, const StretchSpan& span) {
    const int imgW = source.width;
    const int sx0 = span.sx0, sy0 = span.sy0, sw = span.sw, sh = span.sh;
    const int cw = clipped.width, chh = clipped.height;
    uint32_t* dst = dest.d;

    const int cols = cw + 4;
    // Four sums per column: blue, green, red, alpha.
    std::vector<int32_t> hb(static_cast<size_t>(sh) * static_cast<size_t>(cols) * 4, 0);
    auto hcell = [&](int row, int col) {
        return &hb[(static_cast<size_t>(row) * static_cast<size_t>(cols) +
                    static_cast<size_t>(col)) *
                   4];
    };
    auto channels = [](uint32_t p, int32_t out[4]) {
        out[0] = static_cast<int32_t>(p & 0xFF);
        out[1] = static_cast<int32_t>((p >> 8) & 0xFF);
        out[2] = static_cast<int32_t>((p >> 16) & 0xFF);
        out[3] = static_cast<int32_t>(p >> 24);
    };
    for (int r = 0; r < sh; ++r) {
        const int imgRow = sy0 + r;
        auto pixel = [&](int col) {
            // Positions past the picture repeat its last column.
            col = std::clamp(col, 0, imgW - 1);
            return source.pixels.Word(static_cast<int>(At(col, imgRow, imgW)));
        };
        if (cw > sr.width) {
            const double step = cw == 1 ? sr.width : (sr.width - 1) / (cw - 1);
            for (int k = 1; k <= cw + 2; ++k) {
                const double pos = sr.x + (k - 1) * step;
                const int col = static_cast<int>(pos);
                const int32_t wl = static_cast<int32_t>((1 - (pos - col)) * 257);
                int32_t a[4], b[4];
                channels(pixel(col), a);
                channels(pixel(col + 1), b);
                int32_t* cell = hcell(r, k);
                for (int ch = 0; ch < 4; ++ch)
                    cell[ch] = a[ch] * wl + b[ch] * (257 - wl);
            }
        } else {
            const double scale = cw / sr.width;
            const double base = (sx0 - sr.x) * scale + 1;
            for (int i = 0; i < sw; ++i) {
                const double pos0 = base + i * scale, pos1 = pos0 + scale;
                const int d0 = static_cast<int>(pos0), d1 = static_cast<int>(pos1);
                int32_t v[4];
                channels(pixel(sx0 + i), v);
                auto add = [&](int col, int32_t weight) {
                    if (col < 0 || col >= cols)
                        return;
                    int32_t* cell = hcell(r, col);
                    for (int ch = 0; ch < 4; ++ch)
                        cell[ch] += v[ch] * weight;
                };
                if (d0 == d1) {
                    add(d0, static_cast<int32_t>(scale * 257));
                } else {
                    add(d0, static_cast<int32_t>((d1 - pos0) * 257));
                    add(d0 + 1, static_cast<int32_t>((pos1 - d1) * 257));
                }
            }
        }
    }

    const int rows = chh + 4;
    std::vector<int32_t> vb(static_cast<size_t>(rows) * static_cast<size_t>(cols) * 4, 0);
    auto vcell = [&](int row, int col) {
        return &vb[(static_cast<size_t>(row) * static_cast<size_t>(cols) +
                    static_cast<size_t>(col)) *
                   4];
    };
    if (chh > sr.height) {
        const double step = chh == 1 ? sr.height : (sr.height - 1) / (chh - 1);
        for (int r = 1; r <= chh; ++r) {
            const double pos = (sr.y - std::trunc(sr.y)) + (r - 1) * step;
            const int row = std::clamp(static_cast<int>(pos), 0, sh - 1);
            const int32_t wt = static_cast<int32_t>((1 - (pos - static_cast<int>(pos))) * 256);
            const int below = row + 1 < sh ? row + 1 : row;
            for (int col = 1; col <= cw + 2; ++col) {
                const int32_t* a = hcell(row, col);
                const int32_t* b = hcell(below, col);
                int32_t* out = vcell(r, col);
                for (int ch = 0; ch < 4; ++ch)
                    out[ch] = a[ch] * wt + b[ch] * (256 - wt);
            }
        }
    } else {
        const double scale = chh / sr.height;
        const double base = (sy0 - sr.y) * scale + 1;
        for (int i = 0; i < sh; ++i) {
            const double pos0 = base + i * scale, pos1 = pos0 + scale;
            const int d0 = static_cast<int>(std::floor(pos0));
            const int d1 = static_cast<int>(std::floor(pos1));
            auto add = [&](int row, int32_t weight) {
                if (row < 0 || row >= rows)
                    return;
                for (int col = 0; col < cols; ++col) {
                    const int32_t* in = hcell(i, col);
                    int32_t* out = vcell(row, col);
                    for (int ch = 0; ch < 4; ++ch)
                        out[ch] += in[ch] * weight;
                }
            };
            if (d0 == d1) {
                add(d0, static_cast<int32_t>(scale * 256));
            } else {
                add(d0, static_cast<int32_t>((d1 - pos0) * 256));
                add(d1, static_cast<int32_t>((pos1 - d1) * 256));
            }
        }
    }

    for (int j = 0; j < chh; ++j) {
        const int dy = clipped.y + j;
        if (dy < 0 || dy >= dest.height)
            continue;
        for (int i = 0; i < cw; ++i) {
            const int dx = clipped.x + i;
            if (dx < 0 || dx >= dest.width)
                continue;
            const int32_t* sum = vcell(j + 1, i + 1);
            const uint32_t b = static_cast<uint32_t>(sum[0]) >> 16;
            const uint32_t g = static_cast<uint32_t>(sum[1]) >> 16;
            const uint32_t r = static_cast<uint32_t>(sum[2]) >> 16;
            const uint32_t a = static_cast<uint32_t>(sum[3]) >> 16;
            if (a == 0)
                continue;
            uint32_t& d = dst[At(dx, dy, dest.stride)];
            d = OverAveraged(d, b, g, r, a);
        }
    }
}

#if defined(__SSE2__)
namespace {

// The taps of the SSE2 form: which source pixels each destination column and row
// is summed from, with what weight. The weights of a stretch depend only on the
// column (or the row), so they are worked out once per call and not once per row
// as the scalar form does; and since every weight is at most 257 and each column's
// weights add up to at most 257, the column sums fit 16-bit lanes.
struct Tap {
    int index;
    int32_t weight;
};

// The working memory of one stretch, kept per thread and reused from call to call
// (the tip box and its frame pieces are drawn with the same sizes every frame).
struct StretchScratch {
    std::vector<Tap> taps;            // (cell, tap) pairs in the order they are made
    std::vector<int> tapCells;        // the cell of each tap
    std::vector<int> count;           // taps per cell
    std::vector<int32_t> total;       // the weights of each cell added up
    std::vector<int32_t> colIndex;    // [pair][tap][2]: the source column of each cell
    std::vector<uint16_t> colWeight;  // [pair][tap][8]: each cell's weight, four times
    std::vector<int> rowStart;        // [row + 1]: where each destination row's taps start
    std::vector<Tap> rowTaps;         // the source rows and weights, row by row
    std::vector<uint16_t> sums;       // [source row][pairs * 8]: the column sums
    std::vector<uint16_t> averaged;   // [pairs * 8]: one destination row's channels
};

StretchScratch& Scratch() {
    thread_local StretchScratch scratch;
    return scratch;
}

// Groups taps (made in order, each with its cell 0 .. cells - 1) by cell; false
// when a weight is negative or a cell's weights add up to more than most.
bool GroupTaps(StretchScratch& s, int cells, int32_t most) {
    s.count.assign(static_cast<size_t>(cells), 0);
    std::vector<int32_t>& total = s.total;
    total.assign(static_cast<size_t>(cells), 0);
    for (size_t t = 0; t < s.taps.size(); ++t) {
        const int c = s.tapCells[t];
        if (s.taps[t].weight < 0)
            return false;
        total[static_cast<size_t>(c)] += s.taps[t].weight;
        if (total[static_cast<size_t>(c)] > most)
            return false;
        ++s.count[static_cast<size_t>(c)];
    }
    return true;
}

// The column taps for cells 0 .. cw - 1 (the scalar form's cells 1 .. cw), as
// (pair, tap) tables padded to the most taps any cell has; false when the sums
// would not fit 16 bits.
bool ColumnTaps(StretchScratch& s, const StretchSource& source, const RectD& sr,
                const StretchSpan& span, int cw, int& perCell) {
    const int imgW = source.width;
    s.taps.clear();
    s.tapCells.clear();
    auto add = [&](int cell, int col, int32_t weight) {
        s.taps.push_back({std::clamp(col, 0, imgW - 1), weight});
        s.tapCells.push_back(cell);
    };
    if (cw > sr.width) {
        const double step = cw == 1 ? sr.width : (sr.width - 1) / (cw - 1);
        for (int k = 1; k <= cw; ++k) {
            const double pos = sr.x + (k - 1) * step;
            const int col = static_cast<int>(pos);
            const int32_t wl = static_cast<int32_t>((1 - (pos - col)) * 257);
            add(k - 1, col, wl);
            add(k - 1, col + 1, 257 - wl);
        }
    } else {
        const double scale = cw / sr.width;
        const double base = (span.sx0 - sr.x) * scale + 1;
        for (int i = 0; i < span.sw; ++i) {
            const double pos0 = base + i * scale, pos1 = pos0 + scale;
            const int d0 = static_cast<int>(pos0), d1 = static_cast<int>(pos1);
            auto put = [&](int cell, int32_t weight) {
                if (cell >= 1 && cell <= cw)
                    add(cell - 1, span.sx0 + i, weight);
            };
            if (d0 == d1) {
                put(d0, static_cast<int32_t>(scale * 257));
            } else {
                put(d0, static_cast<int32_t>((d1 - pos0) * 257));
                put(d0 + 1, static_cast<int32_t>((pos1 - d1) * 257));
            }
        }
    }
    if (!GroupTaps(s, cw, 257))
        return false;
    perCell = std::max(1, *std::max_element(s.count.begin(), s.count.end()));
    const int pairs = (cw + 1) / 2;
    const size_t slots = static_cast<size_t>(pairs) * static_cast<size_t>(perCell);
    // Unused slots read the first column with weight 0.
    s.colIndex.assign(slots * 2, 0);
    s.colWeight.assign(slots * 8, 0);
    std::fill(s.count.begin(), s.count.end(), 0);
    for (size_t t = 0; t < s.taps.size(); ++t) {
        const int c = s.tapCells[t];
        const size_t slot = static_cast<size_t>(c / 2) * static_cast<size_t>(perCell) +
                            static_cast<size_t>(s.count[static_cast<size_t>(c)]++);
        const size_t half = static_cast<size_t>(c % 2);
        s.colIndex[slot * 2 + half] = s.taps[t].index;
        for (size_t ch = 0; ch < 4; ++ch)
            s.colWeight[slot * 8 + half * 4 + ch] = static_cast<uint16_t>(s.taps[t].weight);
    }
    return true;
}

// The row taps for destination rows 0 .. chh - 1 (the scalar form's rows 1 .. chh);
// false when a row's weights are negative or add up to more than 256.
bool RowTaps(StretchScratch& s, const RectD& sr, const StretchSpan& span, int chh) {
    const int sh = span.sh;
    s.taps.clear();
    s.tapCells.clear();
    auto add = [&](int row, int sourceRow, int32_t weight) {
        s.taps.push_back({sourceRow, weight});
        s.tapCells.push_back(row);
    };
    if (chh > sr.height) {
        const double step = chh == 1 ? sr.height : (sr.height - 1) / (chh - 1);
        for (int r = 1; r <= chh; ++r) {
            const double pos = (sr.y - std::trunc(sr.y)) + (r - 1) * step;
            const int row = std::clamp(static_cast<int>(pos), 0, sh - 1);
            const int32_t wt = static_cast<int32_t>((1 - (pos - static_cast<int>(pos))) * 256);
            const int below = row + 1 < sh ? row + 1 : row;
            add(r - 1, row, wt);
            add(r - 1, below, 256 - wt);
        }
    } else {
        const double scale = chh / sr.height;
        const double base = (span.sy0 - sr.y) * scale + 1;
        for (int i = 0; i < sh; ++i) {
            const double pos0 = base + i * scale, pos1 = pos0 + scale;
            const int d0 = static_cast<int>(std::floor(pos0));
            const int d1 = static_cast<int>(std::floor(pos1));
            auto put = [&](int row, int32_t weight) {
                if (row >= 1 && row <= chh)
                    add(row - 1, i, weight);
            };
            if (d0 == d1) {
                put(d0, static_cast<int32_t>(scale * 256));
            } else {
                put(d0, static_cast<int32_t>((d1 - pos0) * 256));
                put(d1, static_cast<int32_t>((pos1 - d1) * 256));
            }
        }
    }
    if (!GroupTaps(s, chh, 256))
        return false;
    s.rowStart.assign(static_cast<size_t>(chh) + 1, 0);
    for (int r = 0; r < chh; ++r)
        s.rowStart[static_cast<size_t>(r) + 1] =
            s.rowStart[static_cast<size_t>(r)] + s.count[static_cast<size_t>(r)];
    s.rowTaps.resize(s.taps.size());
    std::fill(s.count.begin(), s.count.end(), 0);
    for (size_t t = 0; t < s.taps.size(); ++t) {
        const int r = s.tapCells[t];
        s.rowTaps[static_cast<size_t>(s.rowStart[static_cast<size_t>(r)] +
                                      s.count[static_cast<size_t>(r)]++)] = s.taps[t];
    }
    return true;
}

// Whether every cell of the column tables reads the same columns with the same
// weights as the first.
bool SameTapsInEveryCell(const StretchScratch& s, int cw, int perCell) {
    for (int c = 1; c < cw; ++c)
        for (int t = 0; t < perCell; ++t) {
            const size_t slot =
                static_cast<size_t>(c / 2) * static_cast<size_t>(perCell) + static_cast<size_t>(t);
            const size_t first = static_cast<size_t>(t);
            const size_t half = static_cast<size_t>(c % 2);
            if (s.colIndex[slot * 2 + half] != s.colIndex[first * 2] ||
                s.colWeight[slot * 8 + half * 4] != s.colWeight[first * 8])
                return false;
        }
    return true;
}

// Whether every destination row is summed from the same source rows with the same
// weights as the first.
bool SameTapsInEveryRow(const StretchScratch& s, int chh) {
    const int n = s.rowStart[1];
    for (int r = 1; r < chh; ++r) {
        const int at = s.rowStart[static_cast<size_t>(r)];
        if (s.rowStart[static_cast<size_t>(r) + 1] - at != n)
            return false;
        for (int t = 0; t < n; ++t) {
            const Tap& a = s.rowTaps[static_cast<size_t>(at + t)];
            const Tap& b = s.rowTaps[static_cast<size_t>(t)];
            if (a.index != b.index || a.weight != b.weight)
                return false;
        }
    }
    return true;
}

// Two source words as eight 16-bit channels.
__m128i Widen(uint32_t first, uint32_t second) {
    const __m128i pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(first)),
                                            _mm_cvtsi32_si128(static_cast<int>(second)));
    return _mm_unpacklo_epi8(pair, _mm_setzero_si128());
}

// One source row's column sums, two cells per step. No lane wraps: each weight
// times a channel, and each cell's total, is at most 255 * 257 = 65535.
void SumColumns(const StretchScratch& s, const RowSource& src, size_t rowStart, int pairs,
                int perCell, uint16_t* out) {
    const int32_t* index = s.colIndex.data();
    const uint16_t* weight = s.colWeight.data();
    for (int p = 0; p < pairs; ++p) {
        __m128i sum = _mm_setzero_si128();
        for (int t = 0; t < perCell; ++t, index += 2, weight += 8) {
            const __m128i v = Widen(src.Word(static_cast<int>(rowStart + index[0])),
                                    src.Word(static_cast<int>(rowStart + index[1])));
            sum = _mm_add_epi16(
                sum, _mm_mullo_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(p) * 8), sum);
    }
}

// One destination row's channels: the weighted column sums of its source rows in
// 32 bits (at most 65535 * 256), shifted down to 0 .. 255.
void SumRows(const StretchScratch& s, int row, int pairs, size_t rowLength, uint16_t* out) {
    const Tap* first = s.rowTaps.data() + s.rowStart[static_cast<size_t>(row)];
    const Tap* last = s.rowTaps.data() + s.rowStart[static_cast<size_t>(row) + 1];
    for (int p = 0; p < pairs; ++p) {
        __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
        for (const Tap* t = first; t != last; ++t) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                s.sums.data() + static_cast<size_t>(t->index) * rowLength +
                static_cast<size_t>(p) * 8));
            const __m128i w = _mm_set1_epi16(static_cast<short>(t->weight));
            const __m128i pl = _mm_mullo_epi16(x, w), ph = _mm_mulhi_epu16(x, w);
            lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(pl, ph));
            hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(pl, ph));
        }
        const __m128i packed = _mm_packs_epi32(_mm_srli_epi32(lo, 16), _mm_srli_epi32(hi, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(p) * 8), packed);
    }
}

// Blends n averaged pixels (four 16-bit channels each, 0 .. 255) over d, two at a
// time; an averaged alpha of 0 leaves the destination word.
void BlendAveraged(uint32_t* d, const uint16_t* avg, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    const __m128i all = _mm_set1_epi16(256);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(avg + i * 4));
        const __m128i dv =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + i)), zero);
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        // ((c * a) >> 8) + ((dc * (256 - a)) >> 8): both products fit 16 bits.
        const __m128i colour = _mm_and_si128(
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, a), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(dv, _mm_sub_epi16(all, a)), 8)),
            lowByte);
        // dA + (255 - dA) * a / 255, the division as Div255 does it.
        const __m128i cover = _mm_mullo_epi16(_mm_sub_epi16(lowByte, dv), a);
        const __m128i alpha = _mm_add_epi16(
            dv,
            _mm_srli_epi16(_mm_mulhi_epu16(cover, _mm_set1_epi16(static_cast<short>(0x8081))), 7));
        __m128i out =
            _mm_or_si128(_mm_and_si128(alphaLanes, alpha), _mm_andnot_si128(alphaLanes, colour));
        const __m128i keep = _mm_cmpeq_epi16(a, zero);
        out = _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, out));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(out, out));
    }
    for (; i < n; ++i) {
        const uint16_t* c = avg + i * 4;
        if (c[3] != 0)
            d[i] = OverAveraged(d[i], c[0], c[1], c[2], c[3]);
    }
}

// Copies the first cell's four channels into cells 1 .. n - 1.
void Replicate(std::vector<uint16_t>& cells, size_t n) {
    uint64_t first;
    std::memcpy(&first, cells.data(), sizeof first);
    for (size_t k = 1; k < n; ++k)
        std::memcpy(cells.data() + k * 4, &first, sizeof first);
}

void StretchFilteredSse2(const Block& dest, const StretchSource& source, const Rect& clipped,
                         const RectD& sr, const StretchSpan& span) {
    const int cw = clipped.width, chh = clipped.height;
    StretchScratch& s = Scratch();
    int perCell = 0;
    if (!ColumnTaps(s, source, sr, span, cw, perCell) || !RowTaps(s, sr, span, chh)) {
        StretchFilteredScalar(dest, source, clipped, sr, span);
        return;
    }
    const int pairs = (cw + 1) / 2;
    // A strip one pixel wide (as the box fills and edges are) gives every column the
    // same taps: one column is summed and its channels are blended all along the row.
    const int summed = SameTapsInEveryCell(s, cw, perCell) ? 1 : pairs;
    const size_t rowLength = static_cast<size_t>(summed) * 8;
    s.sums.resize(static_cast<size_t>(span.sh) * rowLength);
    for (int r = 0; r < span.sh; ++r)
        SumColumns(s, source.pixels, At(0, span.sy0 + r, source.width), summed, perCell,
                   s.sums.data() + static_cast<size_t>(r) * rowLength);

    // Only the destination columns inside the image are blended.
    const int i0 = std::max(0, -clipped.x);
    const int i1 = std::min(cw, dest.width - clipped.x);
    if (i1 <= i0)
        return;
    s.averaged.resize(static_cast<size_t>(pairs) * 8);
    // A strip one pixel high (the frame's sides) gives every row the same taps: its
    // channels are summed once and blended into each row.
    const bool sameRows = SameTapsInEveryRow(s, chh);
    bool summedRow = false;
    const uint16_t* c = s.averaged.data();
    for (int j = 0; j < chh; ++j) {
        const int dy = clipped.y + j;
        if (dy < 0 || dy >= dest.height)
            continue;
        if (!summedRow) {
            SumRows(s, j, summed, rowLength, s.averaged.data());
            if (summed < pairs && c[3] != 0 && c[3] != 255)
                Replicate(s.averaged, static_cast<size_t>(i1));
            summedRow = sameRows;
        }
        uint32_t* d = dest.d + At(clipped.x + i0, dy, dest.stride);
        if (summed < pairs) {
            if (c[3] == 0)
                continue;
            // An opaque average covers the destination whatever it was: each
            // channel's (d * 1) >> 8 is 0 and the alpha comes out 255.
            if (c[3] == 255) {
                std::fill_n(d, i1 - i0, OverAveraged(0, c[0], c[1], c[2], 255));
                continue;
            }
        }
        BlendAveraged(d, c + static_cast<size_t>(i0) * 4, i1 - i0);
    }
}

}  // namespace
#endif

void StretchFiltered(const Block& dest, const StretchSource& source, const Rect& clipped,
                     const RectD& sr, const StretchSpan& span, PixelPath path) {
#if defined(__SSE2__)
    if (path != PixelPath::Scalar) {
        StretchFilteredSse2(dest, source, clipped, sr, span);
        return;
    }
#else
    (void)path;
#endif
    StretchFilteredScalar(dest, source, clipped, sr, span);
}

}  // namespace Tamo::PixelRows
