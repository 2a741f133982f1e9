// Memory image fills, lines and coverage spans.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/pixels/FilteredStretch.h"
#include "framework/graphics/pixels/LineWalk.h"
#include "framework/graphics/pixels/MemoryImagePixels.h"
#include "framework/graphics/pixels/MemoryImageRows.h"

namespace Tamo {

using namespace PixelRules;

namespace {

// The rectangle limited to the image. Callers clip already; this only keeps a
// careless call from writing outside the pixels.
bool LimitToImage(const Rect& rect, int w, int h, Rect& out) {
    // An empty or negative size is refused before the overlap is taken, and out is then left
    // unset, so callers read it only after true.
    if (rect.width <= 0 || rect.height <= 0)
        return false;
    out = Rect::OverlapRect(rect, Rect(0, 0, w, h));
    return out.width > 0 && out.height > 0;
}

// Places red and blue where they sit in a pixel word, with the green byte between them empty: red
// 0x12 and blue 0x34 give 0x00120034. PackG fills that gap.
uint32_t PackRB(const Color& c) {
    return (static_cast<uint32_t>(c.red & 0xFF) << 16) | static_cast<uint32_t>(c.blue & 0xFF);
}
uint32_t PackG(const Color& c) {
    return static_cast<uint32_t>(c.green & 0xFF) << 8;
}

}  // namespace

void MemoryImage::FillRect(const Rect& rect, const Color& color, DrawMode /*mode*/) {
    uint32_t* px = PixelData();
    Rect r;
    if (LimitToImage(rect, width, height, r)) {
        const uint32_t a = static_cast<uint32_t>(color.alpha) & 0xFF;
        const uint32_t rb = PackRB(color);
        const uint32_t g = PackG(color);
        const PixelRows::Block block{
            px + static_cast<size_t>(r.y) * static_cast<size_t>(width) + static_cast<size_t>(r.x),
            width, r.width, r.height};
        // Opacity is tested on the full alpha value but blending uses its low byte. A low byte of
        // zero writes no pixel.
        if (color.alpha == 255)
            PixelRows::FillOpaque(block, 0xFF000000u | rb | g);
        else if (a != 0)
            PixelRows::FillOver(block, rb, g, a);
    }
    MarkPixelsChanged();
}

void MemoryImage::ClearRect(const Rect& rect) {
    uint32_t* px = PixelData();
    Rect r;
    if (LimitToImage(rect, width, height, r)) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            uint32_t* row = px + static_cast<size_t>(y) * static_cast<size_t>(width);
            // Zeroes the whole word, alpha included, so the area becomes fully clear rather than
            // opaque black.
            std::fill(row + r.x, row + r.x + r.width, 0u);
        }
    }
    MarkPixelsChanged();
}

void MemoryImage::DimRect(const Rect& rect) {
    uint32_t* px = PixelData();
    Rect r;
    if (LimitToImage(rect, width, height, r)) {
        // The block starts at the limited corner but steps by the full image width, which keeps
        // successive rows aligned.
        PixelRows::Dim(
            {px + static_cast<size_t>(r.y) * static_cast<size_t>(width) + static_cast<size_t>(r.x),
             width, r.width, r.height});
    }
    MarkPixelsChanged();
}

// Horizontal and vertical lines are one-pixel rectangles; both line kinds fill them so.
bool MemoryImage::FillStraightLine(double x1, double y1, double x2, double y2, const Color& color,
                                   DrawMode mode) {
    // Both end pixels are included: from x 2.3 to 8.9 the ends become 2 and 8 and the width 7. The
    // height is y2 - y1 + 1, here 1. A single point also takes this branch and fills one pixel.
    if (y1 == y2) {
        int left = static_cast<int>(std::min(x1, x2));
        int right = static_cast<int>(std::max(x1, x2));
        FillRect(Rect(left, static_cast<int>(y1), right - left + 1, static_cast<int>(y2 - y1 + 1)),
                 color, mode);
        return true;
    }
    if (x1 == x2) {
        int top = static_cast<int>(std::min(y1, y2));
        int bottom = static_cast<int>(std::max(y1, y2));
        FillRect(Rect(static_cast<int>(x1), top, static_cast<int>(x2 - x1 + 1), bottom - top + 1),
                 color, mode);
        return true;
    }
    return false;
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                           DrawMode mode) {
    // FillRect has already marked the pixels changed when this returns true, so no second mark is
    // needed.
    if (FillStraightLine(x1, y1, x2, y2, color, mode))
        return;
    if (mode == DRAWMODE_NORMAL)
        DrawLineNormal(x1, y1, x2, y2, color);
    else if (mode == DRAWMODE_ADDITIVE)
        DrawLineAdditive(x1, y1, x2, y2, color);
    MarkPixelsChanged();
}

void MemoryImage::DrawLineAntialiased(double x1, double y1, double x2, double y2,
                                      const Color& color, DrawMode mode) {
    // Straight lines are filled whatever the mode; a sloped one is drawn in normal mode only.
    if (FillStraightLine(x1, y1, x2, y2, color, mode))
        return;
    if (mode == DRAWMODE_NORMAL)
        DrawLineAntialiasedNormal(x1, y1, x2, y2, color);
    MarkPixelsChanged();
}

namespace {}  // namespace

void MemoryImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color) {
    uint32_t* px = PixelData();
    const int w = width, h = height;
    const uint32_t a = static_cast<uint32_t>(color.alpha) & 0xFF;
    const uint32_t v[3] = {static_cast<uint32_t>(color.red) & 0xFF,
                           static_cast<uint32_t>(color.green) & 0xFF,
                           static_cast<uint32_t>(color.blue) & 0xFF};
    if (a == 255) {
        // The rounding makes each channel slightly darker than asked: 255 is stored as 254 and 200
        // as 199. FillRect stores the exact value, so a sloped line can differ by one from a
        // straight one.
        const uint32_t word = 0xFF000000u | (((v[0] * 255 + 127) >> 8) << 16) |
                              (((v[1] * 255 + 127) >> 8) << 8) | ((v[2] * 255 + 127) >> 8);
        WalkLine(x1, y1, x2, y2, [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < w && y < h)
                px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = word;
        });
        return;
    }
    uint32_t term[3];
    // The colour's share is the same for every point, so it is worked out once. For value 200 and
    // alpha 128 it is 25728 >> 8 = 100, and the second scaling leaves 100.
    for (int i = 0; i < 3; ++i)
        term[i] = (((v[i] * a + 128) >> 8) * 255 + 127) >> 8;
    WalkLine(x1, y1, x2, y2, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint32_t& d = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        // The destination keeps 256 - a parts. Continuing with term 100 and alpha 128, a
        // destination red of 100 adds 12927 >> 8 = 50 and gives 150. The result is stored as
        // opaque.
        uint32_t r = term[0] + ((Red(d) * (256 - a) + 127) >> 8);
        uint32_t g = term[1] + ((Green(d) * (256 - a) + 127) >> 8);
        uint32_t b = term[2] + ((Blue(d) * (256 - a) + 127) >> 8);
        d = 0xFF000000u | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
    });
}

void MemoryImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color) {
    uint32_t* px = PixelData();
    const uint8_t* sat = SaturationTable();
    const int w = width, h = height;
    const uint32_t a = static_cast<uint32_t>(color.alpha) & 0xFF;
    // Scaled by alpha and at most 255, so a table index below cannot exceed 510.
    const uint32_t add[3] = {((static_cast<uint32_t>(color.red) & 0xFF) * a) / 255,
                             ((static_cast<uint32_t>(color.green) & 0xFF) * a) / 255,
                             ((static_cast<uint32_t>(color.blue) & 0xFF) * a) / 255};
    WalkLine(x1, y1, x2, y2, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint32_t& d = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        // The alpha byte is set to 255, whereas the additive rotated draw leaves it alone.
        d = 0xFF000000u | (uint32_t{sat[Red(d) + add[0]]} << 16) |
            (uint32_t{sat[Green(d) + add[1]]} << 8) | uint32_t{sat[Blue(d) + add[2]]};
    });
}

void MemoryImage::DrawLineAntialiasedNormal(double x1, double y1, double x2, double y2,
                                            const Color& color) {
    uint32_t* px = PixelData();
    const int w = width, h = height;
    const bool opaque = color.alpha == 255;
    const uint32_t cAlpha1 = (static_cast<uint32_t>(color.alpha) & 0xFF) + 1;
    const uint32_t rb = PackRB(color), g = PackG(color);
    // Blends one pixel by its line weight. Each point is tested against the image here, since the
    // walk is given only the end points and not the image size.
    auto blend = [&](int x, int y, uint32_t weight) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        // Alpha plus one is the multiplier, so alpha 127 halves the weight, from 200 to 100. An
        // opaque colour uses the weight unchanged.
        uint32_t a = opaque ? weight : (weight * cAlpha1) >> 8;
        if (a == 0)
            return;
        uint32_t& d = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        d = OverSum(d, rb, g, a);
    };

    // The walk reports either one point, passed straight to blend, or a pixel with its neighbour,
    // each with its own weight; both then go through the same edge test.
    WalkAntialiasedLine(
        x1, y1, x2, y2, SlopeStep::Clamped, blend,
        [&](int x, int y, uint32_t weight, int nx, int ny, uint32_t neighbourWeight) {
            blend(x, y, weight);
            blend(nx, ny, neighbourWeight);
        });
}

void MemoryImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color,
                                        DrawMode /*mode*/, const uint8_t* coverage, int coverageX,
                                        int coverageY, int coverageRowLength, int /*reserved*/) {
    uint32_t* px = PixelData();
    const uint32_t cAlpha = static_cast<uint32_t>(color.alpha) & 0xFF;
    const uint32_t rb = PackRB(color), g = PackG(color);
    for (int s = 0; s < count; ++s) {
        const Span& span = spans[s];
        if (span.y < 0 || span.y >= height)
            continue;
        uint32_t* row = px + static_cast<size_t>(span.y) * static_cast<size_t>(width);
        // The coverage map has its own origin and row length. With origin (10, 20) and row length
        // 64, a span at (13, 22) starts at 2 * 64 + 3 = 131. The map must cover each whole span,
        // on the rows inside the image.
        const uint8_t* cov = coverage +
                             static_cast<ptrdiff_t>(span.y - coverageY) * coverageRowLength +
                             (span.x - coverageX);
        // Pixels outside are skipped one by one instead of shortening the span, so i keeps
        // matching the coverage entry of its pixel.
        for (int i = 0; i < span.width; ++i) {
            int x = span.x + i;
            if (x < 0 || x >= width)
                continue;
            // Full coverage of 255 gives the colour's alpha unchanged and 0 gives 0, since alpha
            // is below 256. Alpha 200 with coverage 127 gives 25600 >> 8 = 100.
            uint32_t a = (cAlpha * (uint32_t{cov[i]} + 1)) >> 8;
            if (a != 0)
                row[x] = OverSum(row[x], rb, g, a);
        }
    }
    MarkPixelsChanged();
}

}  // namespace Tamo
