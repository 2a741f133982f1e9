/*
 * Turns a transformed picture, or a list of separate triangles, into strips and rasterises them
 * straight into the caller's words. Both paths return without drawing when the source is no memory
 * image. One builds a quad around the origin, transforms it and moves it into place; the other
 * shifts each three vertices by the offset. SourceOf then lends the picture's words to the
 * rasteriser, so they must stay in place until it returns.
 */
#include "framework/graphics/ImageTriangles.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/pixels/SoftwareTriangles.h"
#include "framework/util/Matrix3.h"

namespace Tamo {

namespace {

// Scanned again for every strip: a draw may have changed the picture since.
TriangleSource SourceOf(MemoryImage& image) {
    // Comes before the flags are read for blended, which stays false for a picture of opaque
    // words.
    image.ScanAlphaFlags();
    TriangleSource source;
    source.pixels = image.PixelData();
    source.width = image.width;
    source.height = image.height;
    source.blended = image.hasAlpha || image.hasTransparency;
    return source;
}

}  // namespace

void DrawImageTransformedSoftware(const Rect& clip, Image* image, float x, float y,
                                  const Matrix3& transform, const Rect& rect, const Color& color,
                                  uint32_t* pixels, int rowBytes, int format, bool linear) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    // An empty source would make the texture coordinates below divide by zero.
    if (!source || source->width <= 0 || source->height <= 0)
        return;
    const float hw = static_cast<float>(rect.width) * 0.5f;
    const float hh = static_cast<float>(rect.height) * 0.5f;
    const float sw = static_cast<float>(source->width), sh = static_cast<float>(source->height);
    const float uL = static_cast<float>(rect.x) / sw;
    const float uR = static_cast<float>(rect.x + rect.width) / sw;
    const float vT = static_cast<float>(rect.y) / sh;
    const float vB = static_cast<float>(rect.y + rect.height) / sh;
    TriangleVertex quad[4] = {{-hw, -hh, uL, vT, 0xFFFFFFFF},
                              {hw, -hh, uR, vT, 0xFFFFFFFF},
                              {-hw, hh, uL, vB, 0xFFFFFFFF},
                              {hw, hh, uR, vB, 0xFFFFFFFF}};
    // The corners turn about the middle of rect, which lands at (x, y) less half a pixel. For
    // rect.x 16 and width 32 in a 64-wide source, u runs from 0.25 to 0.75; with the identity and
    // x = 100 the edges lie at 83.5 and 115.5.
    for (TriangleVertex& v : quad) {
        Vector3 p = transform.TransformVector(v.x, v.y, 1.0f);
        v.x = p.x + (x - 0.5f);
        v.y = p.y + (y - 0.5f);
    }
    const TriangleSource texture = SourceOf(*source);
    RasterizeTriangleStrip(clip, color, quad, 4, &texture, pixels, rowBytes, format, linear, false);
}

void DrawTexturedTrianglesSoftware(Image* image, int count, const TriangleVertex* triangles,
                                   const Rect& clip, const Color& color, uint32_t* pixels,
                                   int rowBytes, int format, float offsetX, float offsetY,
                                   bool linear) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source)
        return;
    for (int t = 0; t < count; ++t) {
        TriangleVertex tri[3];
        bool colors = false;
        for (int i = 0; i < 3; ++i) {
            tri[i] = triangles[t * 3 + i];
            tri[i].x += offsetX;
            tri[i].y += offsetY;
            // One nonzero vertex colour turns vertex colours on for the whole triangle.
            colors = colors || tri[i].color != 0;
        }
        const TriangleSource texture = SourceOf(*source);
        RasterizeTriangleStrip(clip, color, tri, 3, &texture, pixels, rowBytes, format, linear,
                               colors);
    }
}

}  // namespace Tamo
