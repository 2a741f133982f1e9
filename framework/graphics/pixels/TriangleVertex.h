#pragma once
#include <cstdint>

namespace Tamo {

// One corner of a textured triangle. u and v are fractions of the source size;
// a colour of 0 means "no vertex colour".
struct TriangleVertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t color = 0;
};

}  // namespace Tamo
