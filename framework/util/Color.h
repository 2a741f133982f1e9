#pragma once
// An RGBA colour as four plain ints. Nothing clamps: callers keep the components in
// 0..255, and the packed form lets out-of-range values spill into their neighbours.
#include <cstdint>

namespace Tamo {

class Color {
public:
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;

    constexpr Color() = default;
    constexpr Color(int r, int g, int b) : red(r), green(g), blue(b), alpha(255) {}
    constexpr Color(int r, int g, int b, int a) : red(r), green(g), blue(b), alpha(a) {}

    // 0xAARRGGBB; an alpha byte of 0 means opaque, so 0xRRGGBB literals are opaque.
    static Color FromArgb(uint32_t packed);
    static Color OpaqueCopy(const Color& other);
    uint32_t ToArgb() const;

    int RedComponent() const { return red; }
    int GreenComponent() const { return green; }
    int BlueComponent() const { return blue; }
    int AlphaComponent() const { return alpha; }

    bool IsWhite() const;
    static bool NotEqual(const Color& a, const Color& b);

    friend bool operator==(const Color& a, const Color& b) { return !NotEqual(a, b); }
};

}  // namespace Tamo
