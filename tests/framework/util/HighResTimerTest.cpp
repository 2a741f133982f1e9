#include "framework/util/HighResTimer.h"

#include <gtest/gtest.h>

#include "framework/util/Globals.h"
#include "platform/system/Clock.h"

namespace Tamo {
namespace {

// On the virtual clock time moves only by this thread's sleeps, so the elapsed
// values are exact.
class HighResTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        Platform::Clock::SetMainThread();
    }
    void TearDown() override { Platform::Clock::SetVirtual(false); }
};

TEST_F(HighResTimerTest, StartsIdleAndZero) {
    HighResTimer t;
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.ElapsedMs(), 0.0);
    t.Stop();
    EXPECT_EQ(t.ElapsedMs(), 0.0);
    EXPECT_FALSE(gHighResTimer.IsRunning());
}

TEST_F(HighResTimerTest, MeasuresWhileRunningAndFreezesOnStop) {
    HighResTimer t;
    t.Start();
    EXPECT_TRUE(t.IsRunning());
    Platform::Clock::Sleep(5);
    EXPECT_DOUBLE_EQ(t.ElapsedMs(), 5.0);
    Platform::Clock::Sleep(7);
    EXPECT_DOUBLE_EQ(t.ElapsedMs(), 12.0);
    t.Stop();
    EXPECT_FALSE(t.IsRunning());
    Platform::Clock::Sleep(100);
    EXPECT_DOUBLE_EQ(t.ElapsedMs(), 12.0);
    t.Stop();  // not running: the last value stays
    EXPECT_DOUBLE_EQ(t.ElapsedMs(), 12.0);

    t.Start();  // a restart measures from the new start
    Platform::Clock::Sleep(3);
    t.Stop();
    EXPECT_DOUBLE_EQ(t.ElapsedMs(), 3.0);
}

TEST(HighResTimerRealClockTest, ElapsedChangesOnEveryCallWhileRunning) {
    Platform::Clock::SetVirtual(false);
    HighResTimer t;
    t.Start();
    double previous = t.ElapsedMs();
    for (int i = 0; i < 5; ++i) {
        // Wait for the counter to move so that the test does not depend on its grain.
        uint64_t now = Platform::Clock::PerformanceCounter();
        while (Platform::Clock::PerformanceCounter() == now) {
        }
        double next = t.ElapsedMs();
        EXPECT_GT(next, previous);
        previous = next;
    }
}

}  // namespace
}  // namespace Tamo
