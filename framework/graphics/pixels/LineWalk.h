#pragma once
#include <algorithm>
#include <cmath>
#include <utility>

namespace Tamo {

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

}  // namespace Tamo
