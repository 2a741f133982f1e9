#pragma once

namespace Tamo {

// How far a rectangle is shrunk on each side.
class Insets {
public:
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr Insets() = default;
    constexpr Insets(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    friend bool operator==(const Insets&, const Insets&) = default;
};

}  // namespace Tamo
