#pragma once
// The software path of textured triangles: clip each triangle of a strip to a
// rectangle, turn the polygon left into fixed point and hand its fan triangles to a
// filler picked by what they need and by the destination format.
#include <array>
#include <cstdint>

#include "framework/graphics/pixels/TriangleVertex.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"
#include "platform/render3d/TriangleFiller.h"

namespace Tamo {

// The picture a strip is textured from: width x height ARGB words; blended when it
// has alpha or transparent pixels.
struct TriangleSource {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool blended = false;
};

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

// source null: untextured. linear: bilinear filtering.
void RasterizeTriangleStrip(const Rect& clip, const Color& color, const TriangleVertex* vertices,
                            int count, const TriangleSource* source, void* pixels, int rowBytes,
                            int format, bool linear, bool vertexColors);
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
                            const Platform::FillerColor& color, int format, bool linear);

}  // namespace Tamo
