#pragma once
// Per-pixel rules shared by the memory image routines. All arithmetic is unsigned
// 32-bit; x / 255 is what the compiler turns into the 0x80808081 multiply.
#include <cstdint>

namespace Tamo::PixelRules {

inline uint32_t Alpha(uint32_t p) {
    return p >> 24;
}
inline uint32_t Red(uint32_t p) {
    return (p >> 16) & 0xFF;
}
inline uint32_t Green(uint32_t p) {
    return (p >> 8) & 0xFF;
}
inline uint32_t Blue(uint32_t p) {
    return p & 0xFF;
}

// Alpha over, sum form, for an effective alpha a of 1 .. 255. cRB and cG are the
// colour's red/blue and green kept in place.
inline uint32_t OverSum(uint32_t d, uint32_t cRB, uint32_t cG, uint32_t a) {
    uint32_t dA = d >> 24;
    uint32_t n = ((255 - dA) * a) / 255;
    uint32_t outA = dA + n;
    uint32_t w = (a * 255) / outA;
    uint32_t rb = (((d & 0xFF00FF) * (256 - w) + cRB * w) >> 8) & 0xFF00FF;
    uint32_t g = (((d & 0xFF00) * (256 - w) + cG * w) >> 8) & 0xFF00;
    return (outA << 24) | rb | g;
}

// Alpha over, term form, with the source word's own alpha (1 .. 255).
inline uint32_t OverTerms(uint32_t d, uint32_t s) {
    uint32_t a = s >> 24;
    uint32_t dA = d >> 24;
    uint32_t n = ((255 - dA) * a) / 255;
    uint32_t outA = dA + n;
    uint32_t w = (a * 255) / outA;
    uint32_t rb = ((((d & 0xFF00FF) * (256 - w)) >> 8) + (((s & 0xFF00FF) * w) >> 8)) & 0xFF00FF;
    uint32_t g = ((((d & 0xFF00) * (256 - w)) >> 8) + (((s & 0xFF00) * w) >> 8)) & 0xFF00;
    return (outA << 24) | rb | g;
}

// Onto an opaque destination, source alpha a = A(s).
inline uint32_t OverOpaque(uint32_t d, uint32_t s) {
    uint32_t a = s >> 24;
    uint32_t r = (Red(d) * (256 - a) + Red(s) * a) >> 8;
    uint32_t g = (Green(d) * (256 - a) + Green(s) * a) >> 8;
    uint32_t b = ((Blue(d) * (256 - a)) >> 8) + ((Blue(s) * a) >> 8);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Tinted alpha over; grey when the colour's red, green and blue are equal.
inline uint32_t OverTintedGrey(uint32_t d, uint32_t s, uint32_t cAlpha, uint32_t grey) {
    uint32_t m = (cAlpha * (s >> 24)) / 255;
    if (m == 0)
        return d;
    uint32_t dA = d >> 24;
    uint32_t outA = dA + ((255 - dA) * m) / 255;
    uint32_t w = (m * 255) / outA;
    uint32_t r = (w * ((grey * Red(s)) >> 8) + Red(d) * (256 - w)) >> 8;
    uint32_t g = (((Green(s) * w * grey) >> 8) + Green(d) * (256 - w)) >> 8;
    uint32_t b = ((w * ((grey * Blue(s)) >> 8)) >> 8) + ((Blue(d) * (256 - w)) >> 8);
    return (outA << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

inline uint32_t OverTinted(uint32_t d, uint32_t s, uint32_t cAlpha, uint32_t cRed, uint32_t cGreen,
                           uint32_t cBlue) {
    uint32_t m = (cAlpha * (s >> 24)) / 255;
    if (m == 0)
        return d;
    uint32_t dA = d >> 24;
    uint32_t outA = dA + ((255 - dA) * m) / 255;
    uint32_t w = (m * 255) / outA;
    uint32_t r = (Red(s) * w * cRed + 256 * Red(d) * (256 - w)) >> 16;
    uint32_t g = (((Green(s) * w * cGreen) >> 8) + Green(d) * (256 - w)) >> 8;
    uint32_t b = ((Blue(s) * w * cBlue) >> 16) + ((Blue(d) * (256 - w)) >> 8);
    return (outA << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

}  // namespace Tamo::PixelRules
