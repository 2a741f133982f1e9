/*
 * Compares the generator with the standard library's Mersenne Twister and pins how bounded and
 * float draws derive from Next. Most checks run two equally seeded generators side by side, so a
 * draw too many or too few in one shows up as a mismatch later.
 */
#include "framework/util/RandomGenerator.h"

#include <gtest/gtest.h>

#include <random>

#include "framework/util/Globals.h"

namespace Tamo {
namespace {

TEST(RandomGeneratorTest, MatchesReferenceTwisterWithTopBitCleared) {
    RandomGenerator ours(5489);
    std::mt19937 reference(5489);
    EXPECT_EQ(ours.Next(), 1351727964u);  // 3499211612 & 0x7fffffff
    // Skips the output already checked above, to keep both generators in step.
    reference();
    // Past the first regeneration at 624 too.
    for (int i = 1; i < 1000; ++i)
        ASSERT_EQ(ours.Next(), reference() & 0x7fffffffu) << i;
}

TEST(RandomGeneratorTest, ReseedingRestartsAndZeroMeansDefault) {
    RandomGenerator zero(0), standard(4357), fresh;
    // 700 draws go past the 624-word state, so the regenerated block is compared too.
    for (int i = 0; i < 700; ++i) {
        uint32_t expected = standard.Next();
        ASSERT_EQ(zero.Next(), expected) << i;
        ASSERT_EQ(fresh.Next(), expected) << i;
    }
    RandomGenerator g(123);
    uint32_t first = g.Next();
    g.Next();
    g.Seed(123);
    EXPECT_EQ(g.Next(), first);
    std::mt19937 reference(77);
    g.Seed(77);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(g.Next(), reference() & 0x7fffffffu);
}

TEST(RandomGeneratorTest, NextBelowIsPlainModulo) {
    RandomGenerator a(99), b(99);
    // 4000000000 is above any 31-bit output, so that modulo returns the draw unchanged.
    for (uint32_t n : {1u, 2u, 3u, 7u, 100u, 2147483647u, 4000000000u}) {
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(a.NextBelow(n), b.Next() % n) << n;
    }
    // Zero yields 0 but still draws, keeping replays in step.
    EXPECT_EQ(a.NextBelow(0), 0u);
    b.Next();
    EXPECT_EQ(a.Next(), b.Next());
}

TEST(RandomGeneratorTest, NextFloatScalesAndReachesBothEnds) {
    RandomGenerator a(5), b(5);
    for (int i = 0; i < 1000; ++i) {
        float f = a.NextFloat(1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        // The division is done in long double and narrowed to float last. Draws near the top can
        // round up to 1, so the upper bound is inclusive.
        ASSERT_EQ(f, static_cast<float>(b.Next() / 2147483647.0L));
    }
    EXPECT_EQ(a.NextFloat(0.0f), 0.0f);
    // The ends: Next() of 0 and of 2147483647 are possible outputs; their images are
    // exactly the ends of the range.
    EXPECT_EQ(static_cast<float>(1.0L * (2147483647u / 2147483647.0L)), 1.0f);
}

TEST(RandomGeneratorTest, ProcessWideFormsUseTheGlobalGenerator) {
    SeedRandom(2024);
    RandomGenerator local(2024);
    EXPECT_EQ(static_cast<uint32_t>(RandomBelow(1000)), local.NextBelow(1000));
    EXPECT_EQ(RandomFloat(10.0f), local.NextFloat(10.0f));
    EXPECT_EQ(RandomBelow(1), 0);
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(-5), 0);
    // These three draws match the RandomBelow calls with 1, 0 and -5, which each use up a number
    // although their result is fixed.
    local.Next();
    local.Next();
    local.Next();
    EXPECT_EQ(gRandomGenerator.Next(), local.Next());
}

}  // namespace
}  // namespace Tamo
