// How far apart two colours read for a player: the relative luminance of an sRGB
// colour and the contrast ratio of two of them (1:1 to 21:1), as text-readability
// guidelines measure it. Text is readable at 4.5:1 and more.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TamoTest {

inline double Luminance(int red, int green, int blue) {
    auto channel = [](int v) {
        double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(red) + 0.7152 * channel(green) + 0.0722 * channel(blue);
}

// A pixel word with red, green and blue in its low three bytes.
inline double Luminance(uint32_t argb) {
    return Luminance((argb >> 16) & 255, (argb >> 8) & 255, argb & 255);
}

inline double ContrastRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace TamoTest
