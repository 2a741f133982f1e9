/*
 * A pair of integer coordinates, zero by default, compared member by member.
 */
#pragma once

namespace Tamo {

class Point {
public:
    int x = 0;
    int y = 0;

    constexpr Point() = default;
    constexpr Point(int x_, int y_) : x(x_), y(y_) {}

    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace Tamo
