#pragma once
// The scan-conversion core shared by the memory images' fillers and the software
// 3-D device: pixel centres on whole coordinates, the top-left fill rule, and
// attributes (texture position, four colour channels) as planes over the triangle,
// evaluated in doubles from one origin so a pixel's value does not depend on the
// walk. Texel sampling (nearest, bilinear with 8-bit weights, clamped) lives here
// too, so both users read a texture the same way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/render3d/TriangleFiller.h"

namespace Platform::Scan {

struct Rgba {
    uint32_t a, r, g, b;
};

inline Rgba Split(uint32_t p) {
    return {p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
}

inline uint32_t Join(const Rgba& c) {
    return (c.a << 24) | (c.r << 16) | (c.g << 8) | c.b;
}

struct Plane {
    double base = 0, ddx = 0, ddy = 0;
    double At(double x, double y) const { return base + ddx * x + ddy * y; }
};

inline Plane MakePlane(const FillerVertex& v0, const FillerVertex& v1, const FillerVertex& v2,
                       double a0, double a1, double a2) {
    const double x0 = v0.x / 65536.0, y0 = v0.y / 65536.0;
    const double x1 = v1.x / 65536.0, y1 = v1.y / 65536.0;
    const double x2 = v2.x / 65536.0, y2 = v2.y / 65536.0;
    const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    Plane p;
    p.ddx = ((a1 - a0) * (y2 - y0) - (a2 - a0) * (y1 - y0)) / det;
    p.ddy = ((a2 - a0) * (x1 - x0) - (a1 - a0) * (x2 - x0)) / det;
    p.base = a0 - p.ddx * x0 - p.ddy * y0;
    return p;
}

inline uint32_t Texel(const FillerTexture& t, int x, int y) {
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    return t.pixels[static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)];
}

// u, v in texels, 16.16.
inline uint32_t Nearest(const FillerTexture& t, int u, int v) {
    return Texel(t, u >> 16, v >> 16);
}

// Texel centres sit at half-texel positions; the weights are 8-bit.
inline uint32_t Bilinear(const FillerTexture& t, int u, int v) {
    const int uu = u - 0x8000, vv = v - 0x8000;
    const int x = uu >> 16, y = vv >> 16;
    const uint32_t fx = (static_cast<uint32_t>(uu) >> 8) & 0xFF;
    const uint32_t fy = (static_cast<uint32_t>(vv) >> 8) & 0xFF;
    const Rgba p00 = Split(Texel(t, x, y)), p10 = Split(Texel(t, x + 1, y));
    const Rgba p01 = Split(Texel(t, x, y + 1)), p11 = Split(Texel(t, x + 1, y + 1));
    auto mix = [&](uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11) {
        uint32_t top = c00 * (256 - fx) + c10 * fx;
        uint32_t bottom = c01 * (256 - fx) + c11 * fx;
        return (top * (256 - fy) + bottom * fy) >> 16;
    };
    return (mix(p00.a, p10.a, p01.a, p11.a) << 24) | (mix(p00.r, p10.r, p01.r, p11.r) << 16) |
           (mix(p00.g, p10.g, p01.g, p11.g) << 8) | mix(p00.b, p10.b, p01.b, p11.b);
}

inline uint32_t Modulate(uint32_t t, uint32_t c) {
    return (t * (c + 1)) >> 8;
}

// The memory images' alpha-over rule, for an effective alpha of 1 .. 255.
inline uint32_t Over(uint32_t d, const Rgba& c) {
    const uint32_t a = c.a;
    const uint32_t dA = d >> 24;
    const uint32_t outA = dA + ((255 - dA) * a) / 255;
    const uint32_t w = (a * 255) / outA;
    const uint32_t crb = (c.r << 16) | c.b, cg = c.g << 8;
    const uint32_t rb = (((d & 0xFF00FF) * (256 - w) + crb * w) >> 8) & 0xFF00FF;
    const uint32_t g = (((d & 0xFF00) * (256 - w) + cg * w) >> 8) & 0xFF00;
    return (outA << 24) | rb | g;
}

inline uint32_t Expand(uint16_t p, bool is565) {
    uint32_t r, g, b;
    if (is565) {
        r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
        return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
               ((b << 3) | (b >> 2));
    }
    r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) |
           ((b << 3) | (b >> 2));
}

inline uint16_t Pack(uint32_t p, bool is565) {
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (is565)
        return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

inline int64_t Edge(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Interior on the positive side: a top edge runs to the right, a left edge upwards.
inline bool IsTopLeft(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const int64_t dx = bx - ax, dy = by - ay;
    return dy < 0 || (dy == 0 && dx > 0);
}

// What a covered pixel gets: the attribute planes' values at its centre.
struct Fragment {
    int x = 0, y = 0;
    int u = 0, v = 0;  // texels, 16.16, not yet clamped
    uint32_t a = 255, r = 255, g = 255, b = 255;
};

// The pixels a filler may touch: [left, right) x [top, bottom).
struct Bounds {
    int left = INT32_MIN, top = INT32_MIN, right = INT32_MAX, bottom = INT32_MAX;
};

// Calls shade(fragment) for every covered pixel inside bounds, rows from the top.
// wantUv and wantColor choose which planes are evaluated.
template <bool wantUv, bool wantColor, typename Shade>
void ScanTriangle(const FillerVertex& a, const FillerVertex& b0, const FillerVertex& c0,
                  const Bounds& bounds, Shade&& shade) {
    const FillerVertex* v[3] = {&a, &b0, &c0};
    int64_t area = Edge(a.x, a.y, b0.x, b0.y, c0.x, c0.y);
    if (area == 0)
        return;
    if (area < 0)
        std::swap(v[1], v[2]);
    const FillerVertex &p0 = *v[0], &p1 = *v[1], &p2 = *v[2];

    int minX =
        static_cast<int>((std::min({int64_t{p0.x}, int64_t{p1.x}, int64_t{p2.x}}) + 0xFFFF) >> 16);
    int maxX = static_cast<int>(std::max({int64_t{p0.x}, int64_t{p1.x}, int64_t{p2.x}}) >> 16);
    int minY =
        static_cast<int>((std::min({int64_t{p0.y}, int64_t{p1.y}, int64_t{p2.y}}) + 0xFFFF) >> 16);
    int maxY = static_cast<int>(std::max({int64_t{p0.y}, int64_t{p1.y}, int64_t{p2.y}}) >> 16);
    minX = std::max(minX, bounds.left);
    minY = std::max(minY, bounds.top);
    if (bounds.right != INT32_MAX)
        maxX = std::min(maxX, bounds.right - 1);
    if (bounds.bottom != INT32_MAX)
        maxY = std::min(maxY, bounds.bottom - 1);

    const bool tl0 = IsTopLeft(p1.x, p1.y, p2.x, p2.y);
    const bool tl1 = IsTopLeft(p2.x, p2.y, p0.x, p0.y);
    const bool tl2 = IsTopLeft(p0.x, p0.y, p1.x, p1.y);

    Plane pu, pv, pa, pr, pg, pb;
    if constexpr (wantUv) {
        pu = MakePlane(p0, p1, p2, p0.u, p1.u, p2.u);
        pv = MakePlane(p0, p1, p2, p0.v, p1.v, p2.v);
    }
    if constexpr (wantColor) {
        pa = MakePlane(p0, p1, p2, p0.alpha >> 16, p1.alpha >> 16, p2.alpha >> 16);
        pr = MakePlane(p0, p1, p2, p0.red >> 16, p1.red >> 16, p2.red >> 16);
        pg = MakePlane(p0, p1, p2, p0.green >> 16, p1.green >> 16, p2.green >> 16);
        pb = MakePlane(p0, p1, p2, p0.blue >> 16, p1.blue >> 16, p2.blue >> 16);
    }
    Fragment f;
    // Each edge function grows by a fixed step per pixel to the right: exact in
    // integers, so the walk tests the same values as evaluating every pixel afresh.
    const int64_t step0 = -(int64_t{p2.y} - p1.y) << 16;
    const int64_t step1 = -(int64_t{p0.y} - p2.y) << 16;
    const int64_t step2 = -(int64_t{p1.y} - p0.y) << 16;
    for (int y = minY; y <= maxY; ++y) {
        const int64_t py = int64_t{y} << 16;
        const int64_t startX = int64_t{minX} << 16;
        int64_t e0 = Edge(p1.x, p1.y, p2.x, p2.y, startX, py);
        int64_t e1 = Edge(p2.x, p2.y, p0.x, p0.y, startX, py);
        int64_t e2 = Edge(p0.x, p0.y, p1.x, p1.y, startX, py);
        // A triangle covers one run of each row: once it has been left, the row is done.
        bool entered = false;
        for (int x = minX; x <= maxX; ++x, e0 += step0, e1 += step1, e2 += step2) {
            if (e0 < 0 || e1 < 0 || e2 < 0 || (e0 == 0 && !tl0) || (e1 == 0 && !tl1) ||
                (e2 == 0 && !tl2)) {
                if (entered)
                    break;
                continue;
            }
            entered = true;
            const double cx = x, cy = y;
            f.x = x;
            f.y = y;
            if constexpr (wantUv) {
                f.u = static_cast<int>(pu.At(cx, cy));
                f.v = static_cast<int>(pv.At(cx, cy));
            }
            if constexpr (wantColor) {
                auto channel = [&](const Plane& p) {
                    return static_cast<uint32_t>(
                        std::clamp(static_cast<int>(p.At(cx, cy)), 0, 255));
                };
                f.a = channel(pa);
                f.r = channel(pr);
                f.g = channel(pg);
                f.b = channel(pb);
            }
            shade(f);
        }
    }
}

}  // namespace Platform::Scan
