// The game-speed setting and its two factors.
#include <gtest/gtest.h>

#include "game/logic/HovGlobals.h"

namespace {

// Clamping is checked by the two outer rows. Below 0.5 the delay falls by 10 per unit and the move
// factor by 2.5; above it both fall by 1.5, so 0.75 gives 0.625 twice.
TEST(SetGameSpeed, ClampsAndDerivesTheDelayAndMoveFactors) {
    struct Case {
        float x;
        float speed;
        float delay;
        float move;
    };
    const Case cases[] = {
        {-1.0f, 0.0f, 6.0f, 2.25f}, {0.0f, 0.0f, 6.0f, 2.25f},      {0.25f, 0.25f, 3.5f, 1.625f},
        {0.5f, 0.5f, 1.0f, 1.0f},   {0.75f, 0.75f, 0.625f, 0.625f}, {1.0f, 1.0f, 0.25f, 0.25f},
        {2.0f, 1.0f, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SetGameSpeed(c.x);
        EXPECT_FLOAT_EQ(gGameSpeed, c.speed);
        EXPECT_FLOAT_EQ(gDelayFactor, c.delay);
        EXPECT_FLOAT_EQ(gMoveFactor, c.move);
    }
    // The factors are globals that outlive the test, so the middle speed, where both are 1, is put
    // back.
    SetGameSpeed(0.5f);
}

}  // namespace
