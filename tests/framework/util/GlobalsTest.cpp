#include "framework/util/Globals.h"

#include <gtest/gtest.h>

#include "framework/util/StringHelpers.h"

namespace Tamo {
namespace {

TEST(GlobalsTest, InitialValues) {
    EXPECT_EQ(DialogButtonYes, "YES");
    EXPECT_EQ(DialogButtonNo, "NO");
    EXPECT_EQ(DialogButtonOk, "OK");
    EXPECT_EQ(DialogButtonCancel, "CANCEL");
    EXPECT_EQ(ColorBlack, Color(0, 0, 0, 255));
    EXPECT_EQ(ColorWhite, Color(255, 255, 255, 255));
    EXPECT_TRUE(ColorWhite.IsWhite());
    EXPECT_TRUE(Direct3DErrorText.empty());
    EXPECT_TRUE(gLeakTracker.IsEnabled());
    EXPECT_FALSE(gLeakReportAtShutdown);
    EXPECT_FALSE(gHighResTimer.IsRunning());
    EXPECT_EQ(GetDataFolder(), "");
}

TEST(GlobalsTest, GeneratorStartsSeededWith4357) {
    RandomGenerator reference(4357);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(gRandomGenerator.Next(), reference.Next());
}

}  // namespace
}  // namespace Tamo
