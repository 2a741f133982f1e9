/*
 * Produces 31-bit pseudo-random numbers with the Mersenne Twister. Next hands out one scrambled
 * state word per call and has Regenerate renew the block once it is used up. The free functions
 * share gRandomGenerator, so every draw through them shifts the results of later ones.
 */
#include "framework/util/RandomGenerator.h"

#include "framework/util/Globals.h"

namespace Tamo {

namespace {
constexpr int kMiddle = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;

inline uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t far) {
    uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}
}  // namespace

// Works in place, so the order is fixed: the first loop reads words ahead that are still old, the
// second reads words already renewed in this pass, and the last word wraps round to the new
// mState[0].
void RandomGenerator::Regenerate() {
    int k = 0;
    for (; k < kStateSize - kMiddle; ++k)
        mState[k] = Twist(mState[k], mState[k + 1], mState[k + kMiddle]);
    for (; k < kStateSize - 1; ++k)
        mState[k] = Twist(mState[k], mState[k + 1], mState[k + kMiddle - kStateSize]);
    mState[kStateSize - 1] = Twist(mState[kStateSize - 1], mState[0], mState[kMiddle - 1]);
    mIndex = 0;
}

uint32_t RandomGenerator::Next() {
    if (mIndex >= kStateSize)
        Regenerate();
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y & 0x7fffffffu;
}

uint32_t RandomGenerator::NextBelow(uint32_t n) {
    // Drawn before n is tested, so a bound of 0 still advances the sequence by one.
    uint32_t value = Next();
    return n == 0 ? 0 : value % n;
}

float RandomGenerator::NextFloat(float x) {
    // The divisor is the largest value Next can return, so the fraction covers 0 to 1 with both
    // ends included.
    long double fraction = static_cast<long double>(Next()) / 2147483647.0L;
    return static_cast<float>(static_cast<long double>(x) * fraction);
}

void SeedRandom(uint32_t seed) {
    gRandomGenerator.Seed(seed);
}

int RandomBelow(int n) {
    // A negative n must not be cast directly, as -1 would become the bound 4294967295; it gives 0
    // instead.
    uint32_t bound = n > 0 ? static_cast<uint32_t>(n) : 0u;
    return static_cast<int>(gRandomGenerator.NextBelow(bound));
}

float RandomFloat(float x) {
    return gRandomGenerator.NextFloat(x);
}

}  // namespace Tamo
