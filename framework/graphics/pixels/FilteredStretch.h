#pragma once
// The darkening of a block and the filtered (box-averaged) stretch of a picture.
// As with the other row routines, the scalar forms are the rules and the vector
// forms give the very same words.
#include <cstdint>

#include "framework/graphics/pixels/MemoryImageRows.h"
#include "framework/util/Rect.h"

namespace Tamo::PixelRows {

// Halves each colour channel of every pixel of the block; the alpha is kept.
void Dim(const Block& b, PixelPath path = ActivePixelPath());
void DimScalar(uint32_t* d, int n);

// The source columns and rows a filtered stretch reads: sw x sh pixels from
// (sx0, sy0) of a picture of the given size.
struct StretchSpan {
    int sx0 = 0, sy0 = 0, sw = 0, sh = 0;
};

// The span a stretch from `sourceRect` to `clipped` reads; false when there is
// nothing to draw.
bool FilteredStretchSpan(int imageWidth, int imageHeight, const Rect& clipped,
                         const RectD& sourceRect, StretchSpan& span);

// The picture a filtered stretch reads: its pixels (stride is its width) and size.
struct StretchSource {
    RowSource pixels;
    int width = 0, height = 0;
};

// Draws the source's `sourceRect` into `clipped` of the whole destination image
// `dest` (its stride is its width), each pixel blended over with the averaged
// alpha; pixels outside the destination are left alone. The vector form keeps the
// sums in 16-bit lanes, which holds whenever every weight is positive and every
// column's and row's weights add up to at most one (as they do for every stretch
// the mapping produces); any other stretch runs in the scalar form.
void StretchFiltered(const Block& dest, const StretchSource& source, const Rect& clipped,
                     const RectD& sourceRect, const StretchSpan& span,
                     PixelPath path = ActivePixelPath());
void StretchFilteredScalar(const Block& dest, const StretchSource& source, const Rect& clipped,
                           const RectD& sourceRect, const StretchSpan& span);

}  // namespace Tamo::PixelRows
