#pragma once
// The software path of transformed images and textured triangles, shared by memory
// and surface images: the source must be a memory image (anything else draws
// nothing); its pixels texture the strips pixels/SoftwareTriangles rasterises into
// the destination words. linear: bilinear filtering.
#include <cstdint>

#include "framework/graphics/Image.h"

namespace Tamo {

class Matrix3;

void DrawImageTransformedSoftware(const Rect& clip, Image* source, float x, float y,
                                  const Matrix3& transform, const Rect& rect, const Color& color,
                                  uint32_t* pixels, int rowBytes, int format, bool linear);
void DrawTexturedTrianglesSoftware(Image* source, int count, const TriangleVertex* triangles,
                                   const Rect& clip, const Color& color, uint32_t* pixels,
                                   int rowBytes, int format, float offsetX, float offsetY,
                                   bool linear);

}  // namespace Tamo
