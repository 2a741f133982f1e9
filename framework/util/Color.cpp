#include "framework/util/Color.h"

namespace Tamo {

Color Color::FromArgb(uint32_t packed) {
    int a = static_cast<int>((packed >> 24) & 0xFF);
    if (a == 0)
        a = 255;
    return Color(static_cast<int>((packed >> 16) & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                 static_cast<int>(packed & 0xFF), a);
}

Color Color::OpaqueCopy(const Color& other) {
    return Color(other.red, other.green, other.blue);
}

uint32_t Color::ToArgb() const {
    // Unsigned so that a component outside 0..255 spills into the neighbouring bytes
    // without signed-shift trouble; no masking on purpose.
    return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
           (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

// Compared with literals rather than ColorWhite so that colours made during static
// initialisation of other files do not depend on the globals being built first.
bool Color::IsWhite() const {
    return red == 255 && green == 255 && blue == 255 && alpha == 255;
}

bool Color::NotEqual(const Color& a, const Color& b) {
    return a.red != b.red || a.green != b.green || a.blue != b.blue || a.alpha != b.alpha;
}

}  // namespace Tamo
