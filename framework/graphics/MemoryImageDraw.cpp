// Memory image drawing of other images: plain, additive, rotated, stretched, and the
// set-up of the transformed and triangle draws.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/ImageTriangles.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/pixels/FilteredStretch.h"
#include "framework/graphics/pixels/MemoryImagePixels.h"
#include "framework/graphics/pixels/MemoryImageRows.h"
#include "framework/graphics/pixels/SoftwareTriangles.h"

namespace Tamo {

using namespace PixelRules;

namespace {

// Limits a plain draw to both images, moving the position with the source corner.
// Callers clip already; this keeps a careless call from reading or writing outside.
bool LimitPlainDraw(int& x, int& y, Rect& rect, int destW, int destH, int srcW, int srcH) {
    // The source side is settled first because it moves x and y, which the destination tests below
    // then read. With rect.x -3, width 10 and x 5, the draw becomes rect.x 0, width 7 and x 8, so
    // each remaining pixel still lands where it would have.
    if (rect.x < 0) {
        x -= rect.x;
        rect.width += rect.x;
        rect.x = 0;
    }
    if (rect.y < 0) {
        y -= rect.y;
        rect.height += rect.y;
        rect.y = 0;
    }
    // A corner beyond the source makes this difference zero or negative. That is left to stand,
    // since the final test reports such a draw as empty.
    rect.width = std::min(rect.width, srcW - rect.x);
    rect.height = std::min(rect.height, srcH - rect.y);
    // Moving the source corner right by the same amount the width loses leaves the right edge in
    // place, so the source limit set above still holds.
    if (x < 0) {
        rect.x -= x;
        rect.width += x;
        x = 0;
    }
    if (y < 0) {
        rect.y -= y;
        rect.height += y;
        y = 0;
    }
    rect.width = std::min(rect.width, destW - x);
    rect.height = std::min(rect.height, destH - y);
    return rect.width > 0 && rect.height > 0;
}

// Keeps the low eight bits and does not clamp: 256 becomes 0 and -1 becomes 255.
uint32_t U8(int v) {
    return static_cast<uint32_t>(v) & 0xFF;
}

// Both factors are widened before the multiplication, so a large image cannot overflow int.
// Coordinates must not be negative, as they would wrap to huge offsets.
size_t At(int x, int y, int w) {
    return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
}

}  // namespace

// Dispatches on the mode once the source is known to be a memory image. Another kind of image, or
// a mode other than these two, draws nothing. The image must not be null, as it is written to
// before the cast.
void MemoryImage::DrawImage(Image* image, int x, int y, const Rect& source, const Color& color,
                            DrawMode mode) {
    image->drawnAsSource = true;
    auto* src = dynamic_cast<MemoryImage*>(image);
    if (!src)
        return;
    if (mode == DRAWMODE_NORMAL)
        DrawImageNormal(src, x, y, source, color);
    else if (mode == DRAWMODE_ADDITIVE)
        DrawImageAdditive(src, x, y, source, color);
}

namespace {

// The source rows of a plain draw, from the rectangle's top-left pixel.
PixelRows::RowSource SourceRows(const MemoryImage& source, const Rect& rect) {
    const size_t at = At(rect.x, rect.y, source.width);
    // A paletted source hands over its indices and palette, another its colour words. The row step
    // is the full image width, not the rectangle's, so that stepping down a row stays in the same
    // column.
    if (source.palette)
        return {nullptr, source.colorIndices.get() + at, source.palette.get(), source.width};
    // Reads bits directly, so callers run PixelData() on a source without a palette before they
    // come here.
    return {source.bits.get() + at, nullptr, nullptr, source.width};
}

// The path of a plain draw. A draw of an image onto itself stays scalar: the
// vector forms read several source pixels before writing, which changes the result
// where the source and destination rows overlap.
PixelRows::PixelPath PlainDrawPath(const MemoryImage* dest, const MemoryImage* source) {
    return dest == source ? PixelRows::PixelPath::Scalar : PixelRows::ActivePixelPath();
}

}  // namespace

// Chooses among three forms: an untinted draw onto a destination without alpha or transparency
// goes by the source's alpha runs, another untinted draw uses DrawWhite, and a tinted one uses
// DrawTinted. The pixels are marked changed even when the limits leave nothing to draw.
void MemoryImage::DrawImageNormal(MemoryImage* source, int x, int y, const Rect& rectIn,
                                  const Color& c) {
    uint32_t* dst = PixelData();
    Rect rect = rectIn;
    // Changes x, y and rect in place; the offsets below rely on the limited values and do no
    // checks of their own.
    if (!LimitPlainDraw(x, y, rect, width, height, source->width, source->height)) {
        MarkPixelsChanged();
        return;
    }
    const int sw = source->width;
    const bool white = c.IsWhite();
    const PixelRows::PixelPath path = PlainDrawPath(this, source);
    // These flags are the destination's. Only when it has neither can the blend leave destination
    // alpha out of the sum, as OverOpaque does.
    if (white && !hasAlpha && !hasTransparency) {
        const uint8_t* runs = source->AlphaRunTable();
        if (!source->palette)
            source->PixelData();
        if (path != PixelRows::PixelPath::Scalar) {
            // Runs are whole classes of pixels, so classifying each pixel again
            // gives the same words; the vector form does that a group at a time.
            PixelRows::RowSource rows = SourceRows(*source, rect);
            // The run table has one entry per source pixel, so it takes the same offset as the
            // pixels to stay in step with them.
            if (source->palette)
                rows.runs = runs + At(rect.x, rect.y, sw);
            PixelRows::DrawWhiteOntoOpaque({dst + At(x, y, width), width, rect.width, rect.height},
                                           rows, path);
            MarkPixelsChanged();
            return;
        }
        for (int j = 0; j < rect.height; ++j) {
            uint32_t* d = dst + At(x, y + j, width);
            const size_t rowStart = At(rect.x, rect.y + j, sw);
            int i = 0;
            while (i < rect.width) {
                const size_t si = rowStart + static_cast<size_t>(i);
                // A run may go on past the rectangle, so it is cut to what is left of the row: an
                // entry of 10 with 4 pixels remaining gives 4. Entries must be at least 1, or i
                // would not advance and the loop would not end.
                int n = std::min<int>(runs[si], rect.width - i);
                // The first pixel's alpha decides for the whole run: 255 copies the words, 0 skips
                // them, and a value between blends each pixel with its own word.
                uint32_t a = source->SourceWord(si) >> 24;
                if (a == 255) {
                    for (int k = 0; k < n; ++k)
                        d[i + k] = source->SourceWord(si + static_cast<size_t>(k));
                } else if (a != 0) {
                    for (int k = 0; k < n; ++k)
                        d[i + k] =
                            OverOpaque(d[i + k], source->SourceWord(si + static_cast<size_t>(k)));
                }
                i += n;
            }
        }
        MarkPixelsChanged();
        return;
    }
    if (!source->palette)
        source->PixelData();
    // The second value is the step between destination rows, the last two the size of the area
    // drawn.
    const PixelRows::Block block{dst + At(x, y, width), width, rect.width, rect.height};
    if (white)
        PixelRows::DrawWhite(block, SourceRows(*source, rect), path);
    else
        PixelRows::DrawTinted(block, SourceRows(*source, rect),
                              {U8(c.alpha), U8(c.red), U8(c.green), U8(c.blue)}, path);
    MarkPixelsChanged();
}

// Adds the source to the destination by one of two routes: ready-made addends through
// AddSaturated, or DrawAdditive, which works from the source pixels, the tint terms and the
// saturation table.
void MemoryImage::DrawImageAdditive(MemoryImage* source, int x, int y, const Rect& rectIn,
                                    const Color& c) {
    uint32_t* dst = PixelData();
    Rect rect = rectIn;
    if (!LimitPlainDraw(x, y, rect, width, height, source->width, source->height)) {
        MarkPixelsChanged();
        return;
    }
    if (!source->palette)
        source->PixelData();
    const int sw = source->width;
    const uint8_t* sat = SaturationTable();
    const uint32_t ca = U8(c.alpha);
    // Tint alpha is folded into the three colour factors here, once for the draw. Alpha 128 with
    // red 200 gives 25600 / 255, cut to 100.
    const PixelRows::AddTerms terms{c.IsWhite(), source->hasAlpha, (ca * U8(c.red)) / 255,
                                    (ca * U8(c.green)) / 255, (ca * U8(c.blue)) / 255};
    PixelRows::PixelPath path = PlainDrawPath(this, source);
    // AddSaturated is not given the table, so a table that fails this test must keep the draw off
    // that route; going scalar does so.
    if (path != PixelRows::PixelPath::Scalar && !PixelRows::IsPlainSaturation(sat))
        path = PixelRows::PixelPath::Scalar;
    const PixelRows::Block block{dst + At(x, y, width), width, rect.width, rect.height};
    if (path != PixelRows::PixelPath::Scalar && terms.white && terms.sourceAlpha) {
        // A picture drawn again unchanged adds its terms made once: the draw is then
        // one saturating add a group, as the terms are what the rule adds anyway.
        if (const uint32_t* addends = source->WhiteAddends()) {
            // The addends are laid out like the source image, hence the same offset and row step
            // as its pixels. A null result falls through to the general draw below.
            PixelRows::AddSaturated(block, {addends + At(rect.x, rect.y, sw), nullptr, nullptr, sw},
                                    path);
            MarkPixelsChanged();
            return;
        }
    }
    PixelRows::DrawAdditive(block, SourceRows(*source, rect), terms, sat, path);
    MarkPixelsChanged();
}

// A rotation by zero: the steps become one source pixel across and none down, and a fractional x
// or y is still honoured by the weighted sampling of DrawImageRotated.
void MemoryImage::DrawImageClipped(Image* image, float x, float y, const Rect& source,
                                   const Rect& clip, const Color& color, DrawMode mode) {
    image->drawnAsSource = true;
    DrawImageRotated(image, x, y, source, clip, color, mode, 0.0, 0.0f, 0.0f);
}

// Turns the four corners about (cx, cy), shifts them by (x, y), and cuts their bounding box to the
// clip. A positive angle turns counterclockwise with y pointing down: for a 10 by 20 source, pivot
// 0, 0 and a quarter turn, corner (10, 0) goes to (0, -10) and (0, 20) to (20, 0), so the box
// spans x 0 to 20 and y -10 to 0. False means nothing is visible.
bool ComputeRotatedBounds(float x, float y, int w, int h, const Rect& clip, double angle, float cx,
                          float cy, RectD& bounds) {
    const float cosA = static_cast<float>(std::cos(angle));
    const float sinA = static_cast<float>(std::sin(angle));
    const float corners[4][2] = {{0.0f, 0.0f},
                                 {static_cast<float>(w), 0.0f},
                                 {0.0f, static_cast<float>(h)},
                                 {static_cast<float>(w), static_cast<float>(h)}};
    // Starts the box inside out so that the first corner replaces all four values; this holds for
    // coordinates within ten million of zero.
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& p : corners) {
        float X = cx + (p[0] - cx) * cosA + (p[1] - cy) * sinA + x;
        float Y = cy + (p[1] - cy) * cosA - (p[0] - cx) * sinA + y;
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
    RectD box(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY);
    bounds = RectD::OverlapRect(box, RectD(clip.x, clip.y, clip.width, clip.height));
    return bounds.width > 0 && bounds.height > 0;
}

namespace {

// Narrows the span [start, end] of one row for one axis so that every sample and its
// next neighbour stay inside a source length of `size`. False: the row is empty.
bool NarrowAxis(int pos, int step, int size, bool yAxis, int& start, int& end) {
    // Positions are 16.16 fixed point. The limit needs 64 bits, as a size of 32768 already gives 2
    // to the power 31.
    const int64_t full = int64_t{size} * 65536;
    if (step >= 1) {
        // Moving upwards from a point with no next neighbour can never come back inside.
        if ((pos >> 16) >= size - 1)
            return false;
        // Finds the first pixel by division instead of stepping. With pos -131072 and step 65536
        // the result is 3, where the position is 65536.
        int64_t s = (65536 - int64_t{pos}) / step;
        if (s > 0)
            start = static_cast<int>(std::max<int64_t>(start, s));
        // Keeps the position at or below full - 0x17FFF. For size 10, pos 0 and step 65536 the end
        // is 557057 / 65536 = 8, whose neighbour 9 is the last source pixel.
        end = static_cast<int>(std::min<int64_t>(end, (full - pos - 0x17FFF) / step));
    } else if (step == 0) {
        // The position is the same along the whole row, so one test settles it: the whole part may
        // be at most size - 2 to leave room for the neighbour.
        if (!(pos >= 0 && pos < full - 65536))
            return false;
    } else {
        if ((pos >> 16) < 0)
            return false;
        // Walking downwards from beyond the far edge, the division skips the pixels still outside.
        // For size 10, pos 786432 (12.0) and step -65536 it gives 4, where the position is 8.0 and
        // the neighbour 9.
        int64_t s = (full - pos - 0x27FFF) / step;
        if (s >= 0)
            start = static_cast<int>(std::max<int64_t>(start, s));
        // The two axes end differently. From pos 327680 (5.0) with step -65536, the y form gives
        // 5, at position 0, while the x form gives 4, at position 65536.
        if (yAxis)
            end = static_cast<int>(std::min<int64_t>(end, -(int64_t{pos} / step)));
        else
            end = static_cast<int>(std::min<int64_t>(end, (0x7FFF - int64_t{pos}) / step));
    }
    return true;
}

}  // namespace

// Walks the destination box and maps each pixel back into the source, so the result has no holes
// whatever the angle. The four nearest source pixels are weighted by distance and alpha, then
// blended or added. A draw rejected by the bounds or the source type returns before the
// destination is touched or marked.
void MemoryImage::DrawImageRotated(Image* image, float x, float y, const Rect& rect,
                                   const Rect& clip, const Color& c, DrawMode mode, double angle,
                                   float cx, float cy) {
    image->drawnAsSource = true;
    RectD bounds;
    if (!ComputeRotatedBounds(x, y, rect.width, rect.height, clip, angle, cx, cy, bounds))
        return;
    auto* src = dynamic_cast<MemoryImage*>(image);
    if (!src)
        return;
    uint32_t* dst = PixelData();
    if (!src->palette)
        src->PixelData();
    const int W = rect.width, H = rect.height;
    // A source rectangle reaching outside the source is cut to it.
    const int usableW = std::min(W, src->width - rect.x);
    const int usableH = std::min(H, src->height - rect.y);
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    // Source movement per destination pixel along a row, in 16.16 fixed point. The mapping back is
    // the inverse of the corner rotation, so x moves by the cosine and y by the sine.
    const int cosF = static_cast<int>(cosA * 65536), sinF = static_cast<int>(sinA * 65536);
    const int bx = static_cast<int>(bounds.x), by = static_cast<int>(bounds.y);
    const int last = static_cast<int>(bounds.width - 1.0);
    const float fx0 = static_cast<float>(bx) - cx - x;
    const bool white = c.IsWhite();
    const bool normal = mode == DRAWMODE_NORMAL;
    const uint32_t ca = U8(c.alpha);
    const uint32_t kr = (ca * U8(c.red)) / 255, kg = (ca * U8(c.green)) / 255,
                   kb = (ca * U8(c.blue)) / 255;
    const uint8_t* sat = SaturationTable();
    auto word = [&](int ix, int iy) {
        return src->SourceWord(At(rect.x + ix, rect.y + iy, src->width));
    };
    for (int i = 0; i < bounds.height; ++i) {
        const float fy = static_cast<float>(by + i) - cy - y;
        // Each row start is computed afresh from the floating-point angle, so rounding in the
        // fixed-point steps does not build up from row to row.
        const int sx = static_cast<int>((fx0 * cosA - fy * sinA + cx) * 65536);
        const int sy = static_cast<int>((fx0 * sinA + fy * cosA + cy) * 65536);
        int start = 0, end = last;
        // Both axes narrow the same span, so what remains satisfies both; either one can rule out
        // the row.
        if (!NarrowAxis(sx, cosF, W, false, start, end) ||
            !NarrowAxis(sy, sinF, H, true, start, end))
            continue;
        const int dy = by + i;
        if (dy < 0 || dy >= height)
            continue;
        for (int k = start; k <= end; ++k) {
            const int dx = bx + k;
            // Multiplied from k rather than accumulated, because the span may start after the
            // first column.
            const int px = sx + k * cosF, py = sy + k * sinF;
            const int ix = px >> 16, iy = py >> 16;
            // The narrowing knew only the rectangle's full size and the box only the clip, so the
            // destination edges and the usable part of the source are still tested for each pixel.
            if (dx < 0 || dx >= width || ix < 0 || iy < 0 || ix + 1 >= usableW || iy + 1 >= usableH)
                continue;
            // Forces the fraction to an odd value from 1 to 65535. Both it and its complement then
            // stay below 65536, so the products below fit in 32 bits; 65536 * 65536 would wrap to
            // 0.
            const uint32_t fx = (static_cast<uint32_t>(px) & 0xFFFE) + 1;
            const uint32_t fyw = (static_cast<uint32_t>(py) & 0xFFFE) + 1;
            const uint32_t p00 = word(ix, iy), p10 = word(ix + 1, iy);
            const uint32_t p01 = word(ix, iy + 1), p11 = word(ix + 1, iy + 1);
            // The area share times the pixel's alpha. With both fractions zero, fx and fyw are 1,
            // the share is 65534 and an opaque pixel weighs 254, while its neighbours weigh 0.
            uint32_t w00 = ((((65536 - fx) * (65536 - fyw)) >> 16) * Alpha(p00)) >> 16;
            uint32_t w10 = (((fx * (65536 - fyw)) >> 16) * Alpha(p10)) >> 16;
            uint32_t w01 = ((((65536 - fx) * fyw) >> 16) * Alpha(p01)) >> 16;
            uint32_t w11 = (((fx * fyw) >> 16) * Alpha(p11)) >> 16;
            if (normal && !white) {
                // Tint alpha scales the weights only in normal mode; the additive mode has it in
                // kr, kg and kb already.
                w00 = (w00 * ca) >> 8;
                w10 = (w10 * ca) >> 8;
                w01 = (w01 * ca) >> 8;
                w11 = (w11 * ca) >> 8;
            }
            const uint32_t A = w00 + w10 + w01 + w11;
            // Besides saving work, this keeps the divisor D below from being zero, which it would
            // be for A 0 over a fully clear destination pixel.
            if (A == 0)
                continue;
            // The sums are colour times alpha weight, so a clear source pixel lends no colour to
            // its neighbours.
            const uint32_t SR = Red(p00) * w00 + Red(p10) * w10 + Red(p01) * w01 + Red(p11) * w11;
            const uint32_t SG =
                Green(p00) * w00 + Green(p10) * w10 + Green(p01) * w01 + Green(p11) * w11;
            const uint32_t SB =
                Blue(p00) * w00 + Blue(p10) * w10 + Blue(p01) * w01 + Blue(p11) * w11;
            uint32_t& d = dst[At(dx, dy, width)];
            if (normal) {
                uint32_t PR, PG, PB;
                if (white) {
                    PR = SR >> 8, PG = SG >> 8, PB = SB >> 8;
                } else {
                    // Adding 1 makes a tint of 255 neutral. Red is shifted once at the end and the
                    // others in two steps, which can differ by one: a sum of 767 with tint 170
                    // gives 2 for red but 1 for green. Making them alike changes the output.
                    PR = (SR * (U8(c.red) + 1)) >> 16;
                    PG = ((SG >> 8) * (U8(c.green) + 1)) >> 8;
                    PB = ((SB >> 8) * (U8(c.blue) + 1)) >> 8;
                }
                // Each of the four weights loses less than one to truncation, so an untinted
                // opaque source can sum to as little as 251. Treating that as solid keeps opaque
                // areas from turning slightly see-through.
                if (A >= 251) {
                    d = 0xFF000000u | ((PR & 0xFF) << 16) | ((PG & 0xFF) << 8) | (PB & 0xFF);
                } else {
                    const uint32_t dA = Alpha(d), kk = 256 - A;
                    // D is the combined cover, and dividing by it turns alpha-weighted colour back
                    // into plain colour. Over a clear pixel, A 128 and PR 100 give t 128, D 128
                    // and red 25600 / 128 = 200, stored with alpha 127.
                    const uint32_t t = ((256 - dA) * kk) >> 8, D = 256 - t;
                    const uint32_t r = ((((Red(d) * dA) >> 8) * kk + PR * 256) / D) & 0xFF;
                    const uint32_t g = ((((Green(d) * dA) >> 8) * kk + PG * 256) / D) & 0xFF;
                    const uint32_t b = ((((Blue(d) * dA) >> 8) * kk + PB * 256) / D) & 0xFF;
                    d = ((255 - t) << 24) | (r << 16) | (g << 8) | b;
                }
            } else {
                uint32_t ar, ag, ab;
                if (white) {
                    ar = SR >> 8, ag = SG >> 8, ab = SB >> 8;
                } else {
                    ar = ((SR >> 8) * kr) >> 8, ag = (SG * kg) >> 16, ab = (SB * kb) >> 16;
                }
                // Destination alpha is left as it was. The table index can reach 255 + 255, so the
                // table must have at least 511 entries.
                d = (d & 0xFF000000u) | (uint32_t{sat[Red(d) + std::min(ar, 255u)]} << 16) |
                    (uint32_t{sat[Green(d) + std::min(ag, 255u)]} << 8) |
                    uint32_t{sat[Blue(d) + std::min(ab, 255u)]};
            }
        }
    }
    MarkPixelsChanged();
}

// Cuts the destination to the clip and finds the source part that belongs to what is left.
// Stretching 10 source pixels from x 4 over 20 at x 0, with the clip leaving 10 from x 6, gives a
// ratio of 0.5, source x 0.5 * 6 + 4 = 7 and width 10 - 5 = 5. Note that clipped is written even
// when the result is false.
bool ComputeStretchMapping(const Rect& dest, const Rect& clip, const Rect& rect, Rect& clipped,
                           RectD& sourceRect) {
    clipped = Rect::OverlapRect(dest, clip);
    if (dest.width == 0 || dest.height == 0)
        return false;
    const double rx = static_cast<double>(rect.width) / dest.width;
    const double ry = static_cast<double>(rect.height) / dest.height;
    sourceRect = RectD(rx * (clipped.x - dest.x) + rect.x, ry * (clipped.y - dest.y) + rect.y,
                       rect.width + rx * (clipped.width - dest.width),
                       rect.height + ry * (clipped.height - dest.height));
    return sourceRect.width > 0 && sourceRect.height > 0;
}

// The plain mapping runs first: it fills clipped and rejects a zero width before the division
// here. Only the source x differs, as it is measured from the destination's right edge: in the
// example above, 20 - 6 - 10 = 4 pixels remain on the right, giving 0.5 * 4 + 4 = 6.
bool ComputeStretchMappingMirrored(const Rect& dest, const Rect& clip, const Rect& rect,
                                   Rect& clipped, RectD& sourceRect) {
    if (!ComputeStretchMapping(dest, clip, rect, clipped, sourceRect))
        return false;
    const double rx = static_cast<double>(rect.width) / dest.width;
    sourceRect.x = rx * (dest.x + dest.width - clipped.x - clipped.width) + rect.x;
    return true;
}

void MemoryImage::DrawImageStretched(Image* image, const Rect& destRect, const Rect& source,
                                     const Rect& clip, const Color& color, DrawMode /*mode*/,
                                     bool quick) {
    image->drawnAsSource = true;
    Rect clipped;
    RectD sourceRect;
    if (!ComputeStretchMapping(destRect, clip, source, clipped, sourceRect))
        return;
    auto* src = dynamic_cast<MemoryImage*>(image);
    if (!src)
        return;
    if (quick)
        DrawImageStretchedQuick(this, src, clipped, sourceRect, color);
    else
        DrawImageStretchedFiltered(this, src, clipped, sourceRect);
}

void MemoryImage::DrawImageStretchedQuick(MemoryImage* dest, MemoryImage* source,
                                          const Rect& clipped, const RectD& sr,
                                          const Color& color) {
    uint32_t* dst = dest->PixelData();
    if (color.IsWhite() && clipped.width > 0 && clipped.height > 0 && source->width > 0 &&
        source->height > 0) {
        const uint32_t* src = source->PixelData();
        // Source pixels per destination pixel. A source width of 5 over 10 pixels steps by 0.5, so
        // from x 7 the samples run 7, 7, 8, 8 and so on up to 11.
        const double xs = sr.width / clipped.width, ys = sr.height / clipped.height;
        for (int j = 0; j < clipped.height; ++j) {
            const int dy = clipped.y + j;
            if (dy < 0 || dy >= dest->height)
                continue;
            // The source rectangle is not checked against the image beforehand; the clamp repeats
            // the edge row instead of reading outside.
            const int sy = std::clamp(static_cast<int>(sr.y + j * ys), 0, source->height - 1);
            for (int i = 0; i < clipped.width; ++i) {
                const int dx = clipped.x + i;
                if (dx < 0 || dx >= dest->width)
                    continue;
                const int sx = std::clamp(static_cast<int>(sr.x + i * xs), 0, source->width - 1);
                const uint32_t s = src[At(sx, sy, source->width)];
                if ((s >> 24) != 0) {
                    uint32_t& d = dst[At(dx, dy, dest->width)];
                    d = OverTerms(d, s);
                }
            }
        }
    }
    dest->MarkPixelsChanged();
}

void MemoryImage::DrawImageStretchedFiltered(MemoryImage* dest, MemoryImage* source,
                                             const Rect& clipped, const RectD& sr) {
    PixelRows::StretchSpan span;
    // Without a usable span the draw ends before the destination is fetched or marked changed.
    if (!PixelRows::FilteredStretchSpan(source->width, source->height, clipped, sr, span))
        return;
    if (!source->palette)
        source->PixelData();
    uint32_t* dst = dest->PixelData();
    // The pixels are passed from the start of the image, not from a corner, because the sampling
    // positions come from clipped and sr.
    PixelRows::RowSource pixels{source->bits.get(), nullptr, nullptr, source->width};
    if (source->palette)
        pixels = {nullptr, source->colorIndices.get(), source->palette.get(), source->width};
    PixelRows::StretchFiltered({dst, dest->width, dest->width, dest->height},
                               {pixels, source->width, source->height}, clipped, sr, span);
    dest->MarkPixelsChanged();
}

namespace {

int DestinationFormat(const MemoryImage& image) {
    // The 888 format needs a forced mode and neither alpha flag; every other combination is handed
    // on as 8888.
    return image.forcedMode && !image.hasAlpha && !image.hasTransparency ? kFormat888 : kFormat8888;
}

}  // namespace

void MemoryImage::DrawImageTransformed(Image* image, float x, float y, const Matrix3& transform,
                                       const Rect& source, const Color& color, DrawMode /*mode*/,
                                       const Rect& clip, bool linear) {
    image->drawnAsSource = true;
    uint32_t* px = PixelData();
    // The clip is cut to the image, as the software draw gets only a bare pixel pointer. The pitch
    // is in bytes, hence four per pixel, unlike the row steps elsewhere, which count pixels.
    DrawImageTransformedSoftware(Rect::OverlapRect(clip, Rect(0, 0, width, height)), image, x, y,
                                 transform, source, color, px, width * 4, DestinationFormat(*this),
                                 linear);
    MarkPixelsChanged();
}

void MemoryImage::DrawTexturedTriangles(Image* image, const TriangleVertex* triangles, int count,
                                        const Rect& clip, const Color& color, DrawMode /*mode*/,
                                        float offsetX, float offsetY, bool linear) {
    image->drawnAsSource = true;
    uint32_t* px = PixelData();
    // Takes the same limits, byte pitch and format as the transformed draw. The count comes before
    // the vertices here, the reverse of this method's own parameters.
    DrawTexturedTrianglesSoftware(image, count, triangles,
                                  Rect::OverlapRect(clip, Rect(0, 0, width, height)), color, px,
                                  width * 4, DestinationFormat(*this), offsetX, offsetY, linear);
    MarkPixelsChanged();
}

}  // namespace Tamo
