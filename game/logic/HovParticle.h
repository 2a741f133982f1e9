#pragma once
// One sparkle of an effect list (the table's effects, the results burst, an award's
// sparkles and balloons): position and speed in pixels, the updates spent on the
// current frame, the frame (the cel column of the sparkle pictures) and the colour
// row (the cel row).
#include <cstdint>

struct Particle {
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    uint16_t tick = 0;
    uint16_t frame = 0;
    uint16_t row = 0;
    uint16_t spare = 0;
};
