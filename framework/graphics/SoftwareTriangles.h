#pragma once
// The software path of textured triangles: clip each triangle of a strip to a
// rectangle, turn the polygon left into fixed point and hand its fan triangles to a
// filler picked by what they need and by the destination format.
#include <array>
#include <cstdint>

#include "framework/graphics/Image.h"
#include "platform/render3d/TriangleFiller.h"

namespace Tamo {

class MemoryImage;

// Destination format codes.
constexpr int kFormat8888 = 0x8888;
constexpr int kFormat888 = 0x888;
constexpr int kFormat565 = 0x565;
constexpr int kFormat555 = 0x555;

// Filled with the standard fillers; tests may empty entries.
extern std::array<Platform::TriangleFillerFn, Platform::kTriangleFillerCount> TriangleFillerTable;

// One triangle creates at most 8 vertices; lists hold up to 64 references.
constexpr int kVertexPoolSize = 94;
constexpr int kVertexListSize = 64;

// Vertices created while clipping one triangle. Each call has its own.
struct VertexPool {
    std::array<TriangleVertex, kVertexPoolSize> vertices{};
    int used = 0;
    TriangleVertex* Take();
};

using VertexList = std::array<const TriangleVertex*, kVertexListSize + 1>;

void RasterizeTriangleStrip(const Rect& clip, const Color& color, const TriangleVertex* vertices,
                            int count, MemoryImage* source, void* pixels, int rowBytes, int format,
                            bool flag, bool vertexColors);
int ClipTriangleToRect(VertexPool& pool, const TriangleVertex* const triangle[3],
                       VertexList& output, double left, double right, double top, double bottom);
int ClipPolygonLeft(VertexPool& pool, VertexList& output, const VertexList& input, double bound);
int ClipPolygonRight(VertexPool& pool, VertexList& output, const VertexList& input, double bound);
int ClipPolygonTop(VertexPool& pool, VertexList& output, const VertexList& input, double bound);
int ClipPolygonBottom(VertexPool& pool, VertexList& output, const VertexList& input, double bound);
void InterpolateVertexAtX(const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& out,
                          float x);
void InterpolateVertexAtY(const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& out,
                          float y);
void DispatchTriangleFiller(bool textured, bool vertexColors, bool modulated, bool blended,
                            const Platform::FillerVertex* records[3], void* pixels, int rowBytes,
                            const Platform::FillerTexture& texture,
                            const Platform::FillerColor& color, int format, bool flag);

void DrawImageTransformedSoftware(const Rect& clip, Image* source, float x, float y,
                                  const Matrix3& transform, const Rect& rect, const Color& color,
                                  uint32_t* pixels, int rowBytes, int format, bool flag);
void DrawTexturedTrianglesSoftware(Image* source, int count, const TriangleVertex* triangles,
                                   const Rect& clip, const Color& color, uint32_t* pixels,
                                   int rowBytes, int format, float offsetX, float offsetY,
                                   bool flag);

}  // namespace Tamo
