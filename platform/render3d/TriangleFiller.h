#pragma once
// Scan conversion of one textured, coloured triangle into 32-bit or 16-bit pixels,
// shared by the memory images' software path and the software 3-D device.
//
// Conventions: pixel centres lie on whole coordinates and a pixel is filled when its
// centre is inside the triangle, or on a top or left edge. Texels are sampled nearest
// (clamped to the texture) or, when the filter bit is set, bilinearly. Colours
// multiply as (t * (c + 1)) >> 8. Blended fillers put the result over the destination
// with the alpha-over rule of the memory images; a pixel whose alpha works out to 0
// is left alone.
#include <cstdint>

namespace Platform {

// A vertex in the filler's fixed point: x, y in 16.16; colour channels << 16; the
// texture position in texels, 16.16.
struct FillerVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t alpha = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t u = 0;
    int32_t v = 0;
};

struct FillerTexture {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int size = 0;
    int rowShift = 0;
    int maxU = 0;
    int maxV = 0;
};

struct FillerColor {
    int alpha = 255;
    int red = 255;
    int green = 255;
    int blue = 255;
};

// Index bits of a filler; the format takes bits 5 and 6.
enum FillerBits : int {
    FILLER_FILTERED = 1,
    FILLER_MODULATED = 2,
    FILLER_VERTEX_COLORS = 4,
    FILLER_BLENDED = 8,
    FILLER_TEXTURED = 16,
    FILLER_FORMAT_8888 = 0,
    FILLER_FORMAT_888 = 0x20,
    FILLER_FORMAT_565 = 0x40,
    FILLER_FORMAT_555 = 0x60,
};
constexpr int kTriangleFillerCount = 128;

using TriangleFillerFn = void (*)(const FillerVertex& v0, const FillerVertex& v1,
                                  const FillerVertex& v2, void* pixels, int rowBytes,
                                  const FillerTexture& texture, const FillerColor& color);

// The filler for an index (0 .. 127); every index has one.
TriangleFillerFn StandardTriangleFiller(int index);

}  // namespace Platform
