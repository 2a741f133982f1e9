/*
 * Draws a strip of triangles into a pixel buffer. RasterizeTriangleStrip works out the clip edges
 * and texture facts once, then takes each triangle through clipping, conversion to 16.16 fixed
 * point and a fan of filler calls. Clipping passes null-terminated lists of vertex pointers from
 * one edge to the next; they point at the caller's vertices or into the VertexPool, which is
 * rewound for each triangle, so a polygon must be used up before the next clip.
 * DispatchTriangleFiller turns the drawing needs into an index into TriangleFillerTable, which is
 * filled during static initialisation.
 */
#include "framework/graphics/pixels/SoftwareTriangles.h"

#include <cmath>

namespace Tamo {

std::array<Platform::TriangleFillerFn, Platform::kTriangleFillerCount> TriangleFillerTable = [] {
    std::array<Platform::TriangleFillerFn, Platform::kTriangleFillerCount> table{};
    for (int i = 0; i < Platform::kTriangleFillerCount; ++i)
        table[static_cast<size_t>(i)] = Platform::StandardTriangleFiller(i);
    return table;
}();

TriangleVertex* VertexPool::Take() {
    // A triangle clipped by four bounds makes at most 8 new vertices; the pool is
    // far larger, and a full one hands back its last slot rather than overrun.
    if (used >= kVertexPoolSize)
        return &vertices[kVertexPoolSize - 1];
    return &vertices[static_cast<size_t>(used++)];
}

namespace {

// Blends each of the four bytes on its own and drops the fraction. The difference is taken in
// float so that it may be negative: from 200 to 100 at t = 0.25 gives 175.
uint32_t LerpColor(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = static_cast<float>((a >> shift) & 0xFF);
        float cb = static_cast<float>((b >> shift) & 0xFF);
        auto v = static_cast<int>(t * (cb - ca) + ca);
        out |= (static_cast<uint32_t>(v) & 0xFF) << shift;
    }
    return out;
}

// Clips a closed polygon against one edge by walking its sides from s to e, keeping the vertex
// order. Input and output must be different lists, since output is written while input is still
// being read.
template <typename Inside, typename Cross>
int ClipStep(VertexPool& pool, VertexList& output, const VertexList& input, Inside inside,
             Cross cross) {
    int n = 0;
    while (n < kVertexListSize && input[static_cast<size_t>(n)])
        ++n;
    int out = 0;
    // One side can add two entries, so the walk stops at 63: from 62 it can reach 64 at most,
    // which is still a valid index for the terminator in a list of 65.
    for (int i = 0; i < n && out < kVertexListSize - 1; ++i) {
        const TriangleVertex* s = input[static_cast<size_t>(i)];
        const TriangleVertex* e = input[static_cast<size_t>((i + 1) % n)];
        const bool sIn = inside(*s), eIn = inside(*e);
        if (sIn && eIn) {
            output[static_cast<size_t>(out++)] = s;
        } else if (!sIn && eIn) {
            TriangleVertex* v = pool.Take();
            cross(*s, *e, *v);
            output[static_cast<size_t>(out++)] = v;
        } else if (sIn && !eIn) {
            output[static_cast<size_t>(out++)] = s;
            TriangleVertex* v = pool.Take();
            // The outside vertex goes first here as well as in the entering case, so a side shared
            // by two triangles gives the same cut whichever way it is walked.
            cross(*e, *s, *v);
            output[static_cast<size_t>(out++)] = v;
        }
    }
    output[static_cast<size_t>(out)] = nullptr;
    return out;
}

}  // namespace

// Needs a.x and b.x to differ. ClipStep ensures this by calling it only for a side with one end
// inside and one outside. From x = -10 to 30 cut at 0, t is 0.25, and y, u, v and colour move a
// quarter of the way too.
void InterpolateVertexAtX(const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& out,
                          float x) {
    const float t = (x - a.x) / (b.x - a.x);
    out.x = (b.x - a.x) * t + a.x;
    out.y = a.y + t * (b.y - a.y);
    out.u = a.u + t * (b.u - a.u);
    out.v = a.v + t * (b.v - a.v);
    out.color = LerpColor(a.color, b.color, t);
}

void InterpolateVertexAtY(const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& out,
                          float y) {
    const float t = (y - a.y) / (b.y - a.y);
    out.x = a.x + t * (b.x - a.x);
    out.y = (b.y - a.y) * t + a.y;
    out.u = a.u + t * (b.u - a.u);
    out.v = a.v + t * (b.v - a.v);
    out.color = LerpColor(a.color, b.color, t);
}

// The bound itself counts as inside, so a vertex lying exactly on the edge is kept and not cut
// again.
int ClipPolygonLeft(VertexPool& pool, VertexList& output, const VertexList& input, double bound) {
    return ClipStep(
        pool, output, input, [&](const TriangleVertex& v) { return v.x >= bound; },
        [&](const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& o) {
            InterpolateVertexAtX(a, b, o, static_cast<float>(bound));
        });
}

int ClipPolygonRight(VertexPool& pool, VertexList& output, const VertexList& input, double bound) {
    return ClipStep(
        pool, output, input, [&](const TriangleVertex& v) { return v.x <= bound; },
        [&](const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& o) {
            InterpolateVertexAtX(a, b, o, static_cast<float>(bound));
        });
}

int ClipPolygonTop(VertexPool& pool, VertexList& output, const VertexList& input, double bound) {
    return ClipStep(
        pool, output, input, [&](const TriangleVertex& v) { return v.y >= bound; },
        [&](const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& o) {
            InterpolateVertexAtY(a, b, o, static_cast<float>(bound));
        });
}

int ClipPolygonBottom(VertexPool& pool, VertexList& output, const VertexList& input, double bound) {
    return ClipStep(
        pool, output, input, [&](const TriangleVertex& v) { return v.y <= bound; },
        [&](const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& o) {
            InterpolateVertexAtY(a, b, o, static_cast<float>(bound));
        });
}

// Returns the vertex count of the clipped polygon, or 0 when fewer than three remain; output is
// meaningful only for a nonzero result. Lists a and b swap roles between passes, and the last pass
// writes to output.
int ClipTriangleToRect(VertexPool& pool, const TriangleVertex* const triangle[3],
                       VertexList& output, double left, double right, double top, double bottom) {
    pool.used = 0;
    VertexList a{}, b{};
    a[0] = triangle[0];
    a[1] = triangle[1];
    a[2] = triangle[2];
    a[3] = nullptr;
    if (ClipPolygonLeft(pool, b, a, left) < 3)
        return 0;
    if (ClipPolygonRight(pool, a, b, right) < 3)
        return 0;
    if (ClipPolygonTop(pool, b, a, top) < 3)
        return 0;
    const int n = ClipPolygonBottom(pool, output, b, bottom);
    return n < 3 ? 0 : n;
}

void DispatchTriangleFiller(bool textured, bool vertexColors, bool modulated, bool blended,
                            const Platform::FillerVertex* records[3], void* pixels, int rowBytes,
                            const Platform::FillerTexture& texture,
                            const Platform::FillerColor& color, int format, bool linear) {
    using namespace Platform;
    int index = (textured ? FILLER_TEXTURED : 0) | (blended ? FILLER_BLENDED : 0) |
                (vertexColors ? FILLER_VERTEX_COLORS : 0) | (modulated ? FILLER_MODULATED : 0) |
                (linear ? FILLER_FILTERED : 0);
    // A format other than these three, such as kFormat8888, adds no format bits.
    if (format == kFormat555)
        index |= FILLER_FORMAT_555;
    else if (format == kFormat565)
        index |= FILLER_FORMAT_565;
    else if (format == kFormat888)
        index |= FILLER_FORMAT_888;
    Platform::TriangleFillerFn filler = TriangleFillerTable[static_cast<size_t>(index)];
    // An empty table entry means the triangle is silently not drawn.
    if (filler)
        filler(*records[0], *records[1], *records[2], pixels, rowBytes, texture, color);
}

void RasterizeTriangleStrip(const Rect& clip, const Color& color, const TriangleVertex* vertices,
                            int count, const TriangleSource* source, void* pixels, int rowBytes,
                            int format, bool linear, bool vertexColors) {
    const double left = clip.x, top = clip.y;
    // The far edges are the last pixel inside, not one past it: x = 10 with width 5 clips to 10
    // through 14.
    const double right = clip.x + clip.width - 1, bottom = clip.y + clip.height - 1;
    const bool modulated = !color.IsWhite();
    bool textured = false, blended = false;
    Platform::FillerTexture texture;
    if (source) {
        textured = true;
        // Filtered texels mix with their neighbours, so their edges blend too.
        blended = source->blended || linear;
        texture.pixels = source->pixels;
        texture.width = source->width;
        texture.height = source->height;
        texture.size = source->width * source->height;
        int n = 0;
        // Ends with n as the base-2 logarithm of the width, rounded down: 256 gives n = 8 and a
        // rowShift of 8, 100 gives n = 6 and a rowShift of 10.
        while (source->width >= 2 && (2 << n) <= source->width)
            ++n;
        texture.rowShift = 16 - n;
        // The last column and row in 16.16: a width of 256 gives 255 * 65536.
        texture.maxU = (source->width << 16) - 65536;
        texture.maxV = (source->height - 1) << 16;
    }
    if (count < 3 || clip.width <= 0 || clip.height <= 0)
        return;
    const Platform::FillerColor fillerColor{color.alpha, color.red, color.green, color.blue};
    VertexPool pool;
    for (int k = 0; k + 2 < count; ++k) {
        const TriangleVertex* tri[3] = {&vertices[k], &vertices[k + 1], &vertices[k + 2]};
        // Every second triangle of a strip winds the other way; the swap turns 1, 2, 3 into 1, 3,
        // 2 so that all share one winding.
        if (k & 1)
            std::swap(tri[1], tri[2]);
        VertexList polygon{};
        int n = ClipTriangleToRect(pool, tri, polygon, left, right, top, bottom);
        if (n < 3)
            continue;
        Platform::FillerVertex records[kVertexListSize];
        for (int i = 0; i < n; ++i) {
            const TriangleVertex& v = *polygon[static_cast<size_t>(i)];
            Platform::FillerVertex& r = records[i];
            // Truncates toward zero: 12.5 becomes 819200.
            r.x = static_cast<int32_t>(v.x * 65536.0);
            r.y = static_cast<int32_t>(v.y * 65536.0);
            if (vertexColors) {
                r.alpha = static_cast<int32_t>((v.color >> 24) & 0xFF) << 16;
                r.red = static_cast<int32_t>((v.color >> 16) & 0xFF) << 16;
                r.green = static_cast<int32_t>((v.color >> 8) & 0xFF) << 16;
                r.blue = static_cast<int32_t>(v.color & 0xFF) << 16;
            }
            if (textured) {
                // Texture coordinates are fractions of the picture, scaled here to texels: u = 0.5
                // at width 256 is texel 128, stored as 8388608.
                r.u = static_cast<int32_t>(static_cast<double>(texture.width) * v.u * 65536.0);
                r.v = static_cast<int32_t>(static_cast<double>(texture.height) * v.v * 65536.0);
            }
        }
        // A triangle cut by a rectangle stays convex, so a fan from its first vertex covers it:
        // five vertices give 0 1 2, 0 2 3 and 0 3 4.
        for (int j = 2; j < n; ++j) {
            const Platform::FillerVertex* fan[3] = {&records[0], &records[j - 1], &records[j]};
            DispatchTriangleFiller(textured, vertexColors, modulated, blended, fan, pixels,
                                   rowBytes, texture, fillerColor, format, linear);
        }
    }
}

}  // namespace Tamo
