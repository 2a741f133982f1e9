#pragma once
// What tests read of the software 3-D device: the primitives it drew, as it was
// given them, and the boxes of those it drew with bilinear filtering. Faults and
// counters of the device are in platform/display/DisplayTesting.h.
#include <cstdint>
#include <vector>

#include "platform/display/DirectDraw.h"
#include "platform/render3d/Direct3D.h"

namespace Platform::Render3D::Testing {

struct Primitive {
    uint32_t type = 0;
    std::vector<TLVertex> vertices;
    const void* texture = nullptr;  // identity only: the surface may be gone
    bool blending = false;
    uint32_t srcBlend = 0, destBlend = 0;
    bool linear = false;
    Platform::Display::Rect box;  // pixels it may touch, within viewport and target
};

// Off by default; turning it on or off clears what was kept.
void RecordPrimitives(bool on);
std::vector<Primitive> RecordedPrimitives();

// Bounding boxes of the textured primitives drawn with bilinear filtering since the
// last call (kept whether or not primitives are recorded; at most 100000).
std::vector<Platform::Display::Rect> TakeLinearBoxes();

}  // namespace Platform::Render3D::Testing
