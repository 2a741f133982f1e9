#pragma once
// Rectangles by top-left corner and size: (x, y, w, h) covers columns x..x+w-1 and
// rows y..y+h-1.

namespace Tamo {

class Rect {
public:
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr Rect() = default;
    constexpr Rect(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}

    // The intersection. Rectangles that only touch give a zero-sized rectangle on the
    // shared edge; disjoint ones give (0, 0, 0, 0).
    static Rect OverlapRect(const Rect& a, const Rect& b);

    friend bool operator==(const Rect&, const Rect&) = default;
};

class RectD {
public:
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr RectD() = default;
    constexpr RectD(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}

    static RectD OverlapRect(const RectD& a, const RectD& b);

    friend bool operator==(const RectD&, const RectD&) = default;
};

}  // namespace Tamo
