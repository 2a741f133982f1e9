#pragma once
// The program's one source of random numbers: MT19937 with its top output bit
// dropped. Demo playback replays a run from its recorded seed, so the sequence for a
// seed must be the same everywhere; this is a plain deterministic object.
#include <cstdint>

namespace Tamo {

class RandomGenerator {
public:
    static constexpr uint32_t kDefaultSeed = 4357;
    static constexpr int kStateSize = 624;

    // constexpr so the process-wide instance is ready before any static initialiser
    // elsewhere draws from it.
    constexpr explicit RandomGenerator(uint32_t seed = kDefaultSeed) { Seed(seed); }

    // A seed of 0 is taken as kDefaultSeed.
    constexpr void Seed(uint32_t seed) {
        if (seed == 0)
            seed = kDefaultSeed;
        mState[0] = seed;
        for (int i = 1; i < kStateSize; ++i) {
            uint32_t prev = mState[i - 1];
            mState[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
        }
        mIndex = kStateSize;
    }

    // 0..2147483647.
    uint32_t Next();
    // Next() mod n. Every call draws one number, so a zero n (which yields 0) keeps
    // the sequence in step.
    uint32_t NextBelow(uint32_t n);
    // x * Next() / 2147483647: 0..x, both ends included.
    float NextFloat(float x);

private:
    void Regenerate();

    uint32_t mState[kStateSize]{};
    int mIndex = kStateSize;
};

// The process-wide generator (gRandomGenerator in Globals.h).
void SeedRandom(uint32_t seed);
// 0..n-1; 0 for n <= 0 (one number is drawn either way).
int RandomBelow(int n);
float RandomFloat(float x);

}  // namespace Tamo
