#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace Tamo {

// The line walks of memory and surface images, written once for both.

// The integer line walk of the plain lines, over double end points, for memory and
// surface images alike; put(x, y) writes one pixel.
template <typename Put>
inline void WalkLine(double x1, double y1, double x2, double y2, Put put) {
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    double dx = x2 - x1, dy = y2 - y1;
    const bool alongX = std::fabs(dx) > std::fabs(dy);
    double xs = x1, ys = y1, xe = x2, ye = y2;
    int minorStep = 1;
    if (alongX) {
        if (dx < 0) {
            std::swap(xs, xe);
            std::swap(ys, ye);
            dx = -dx;
            dy = -dy;
        }
        if (dy < 0) {
            minorStep = -1;
            dy = -dy;
        }
    } else {
        if (dy < 0) {
            std::swap(xs, xe);
            std::swap(ys, ye);
            dx = -dx;
            dy = -dy;
        }
        if (dx < 0) {
            minorStep = -1;
            dx = -dx;
        }
    }
    const double dmaj = alongX ? dx : dy;
    const double dmin = alongX ? dy : dx;
    const double ms = alongX ? ys : xs;
    int x = static_cast<int>(xs), y = static_cast<int>(ys);
    put(x, y);
    const int straight = static_cast<int>(2 * dmin);
    const int diagonal = static_cast<int>(2 * (dmin - dmaj));
    int error =
        static_cast<int>((ms - std::trunc(ms)) * straight + static_cast<int>(2 * dmin - dmaj));
    const double endMajor = alongX ? xe : ye;
    int& major = alongX ? x : y;
    int& minor = alongX ? y : x;
    for (++major; major <= endMajor; ++major) {
        if (error > 0) {
            minor += minorStep;
            error += diagonal;
            if (x < minX || y < minY || x > maxX || y > maxY)
                return;
        } else {
            error += straight;
        }
        put(x, y);
    }
}

// How the antialiased walk turns the exact slope into its 16.16 step when the exact
// minor extent runs against the integer walk (a negative quotient): memory images
// clamp it to [0, 2^30], so such a line does not bend; surface images keep the
// wrapped 32-bit value and skip the pixels it carries off the image.
enum class SlopeStep { Clamped, Wrapped };

// The antialiased line walk of memory and surface images alike: from the truncated
// top end point to the bottom one, one pixel per step along the major axis, the
// minor axis advanced by a 16.16 error. end(x, y, weight) receives both end points;
// step(x, y, weight, nx, ny, neighbourWeight) each pixel between them with the one
// beside it (below for a line along x, to the side of travel otherwise). Weights
// are 0..255 and neither callable is bounds-checked here.
template <typename End, typename Step>
inline void WalkAntialiasedLine(double x1, double y1, double x2, double y2, SlopeStep slope,
                                const End& end, const Step& step) {
    int x1i = static_cast<int>(x1), y1i = static_cast<int>(y1);
    int x2i = static_cast<int>(x2), y2i = static_cast<int>(y2);
    if (y1i > y2i) {
        std::swap(x1i, x2i);
        std::swap(y1i, y2i);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int xstep = x2i < x1i ? -1 : 1;
    const int dxi = std::abs(x2i - x1i);
    const int dyi = y2i - y1i;
    const double dxExact = xstep < 0 ? -(x2 - x1) : x2 - x1;
    const double dyExact = y2 - y1;
    // Only the low 32 bits of the start's fractional product are kept.
    uint32_t error = static_cast<uint32_t>(
        static_cast<int64_t>(std::fabs(x1 - x1i) * std::fabs(y1 - y1i) * 65536.0));
    const bool alongX = dxi >= dyi;
    const int steps = (alongX ? dxi : dyi) - 1;
    const double majorExact = alongX ? dxExact : dyExact;
    const double minorExact = alongX ? dyExact : dxExact;
    // A step of a line with no pixels between its ends is never used.
    uint32_t gradient = 0;
    if (steps > 0) {
        const double quotient = 65536.0 * minorExact / majorExact;
        if (slope == SlopeStep::Clamped)
            gradient =
                static_cast<uint32_t>(std::clamp(quotient > 0 ? quotient : 0.0, 0.0, 1073741824.0));
        else
            gradient = static_cast<uint32_t>(static_cast<int64_t>(quotient));
    }

    int x = x1i, y = y1i;
    end(x, y, 255 - ((error >> 8) & 255));
    for (int i = 0; i < steps; ++i) {
        error += gradient;
        if (error >= 65536) {
            error &= 0xFFFF;
            if (alongX)
                ++y;
            else
                x += xstep;
        }
        if (alongX)
            x += xstep;
        else
            ++y;
        const uint32_t f = (error >> 8) & 255;
        if (alongX)
            step(x, y, 255 - f, x, y + 1, f);
        else
            step(x, y, 255 - f, x + xstep, y, f);
    }
    end(x2i, y2i, 255 - ((error >> 8) & 255));
}

}  // namespace Tamo
