/*
 * Compares ten draws of the global generator, not yet drawn from, with a 4357-seeded one.
 */
#include "framework/util/Globals.h"

#include <gtest/gtest.h>

namespace Tamo {
namespace {

TEST(GlobalsTest, GeneratorStartsSeededWith4357) {
    RandomGenerator reference(4357);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(gRandomGenerator.Next(), reference.Next());
}

}  // namespace
}  // namespace Tamo
