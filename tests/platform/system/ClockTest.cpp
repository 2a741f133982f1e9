/*
 * Checks the clock in its virtual and real modes. In virtual mode the time moves only when the
 * thread registered as the main one calls Sleep, so a test sets a start tick, sleeps and compares
 * exact values; real mode is checked with lower bounds only. The fixture turns virtual mode on and
 * claims the test's thread before each body runs, while the two ClockMode tests go without it and
 * let TAMO_CLOCK pick the mode. Sleeps that would take real time are counted through a hook.
 */
#include "platform/system/Clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <thread>

namespace Clock = Platform::Clock;

namespace {

uint64_t RealMillis() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

// Real sleeps, counted through the clock's seam instead of being slept.
std::atomic<int> realSleeps{0};
std::atomic<uint32_t> realSleptMs{0};
void CountRealSleep(uint32_t ms) {
    ++realSleeps;
    realSleptMs += ms;
}

// Holds the counting hook in place for one scope. The totals are globals that outlive a test, so
// they are zeroed before the hook goes in, and the destructor takes it out however the test ends.
struct CountedRealSleeps {
    CountedRealSleeps() {
        realSleeps = 0;
        realSleptMs = 0;
        Clock::SetRealSleepForTest(&CountRealSleep);
    }
    ~CountedRealSleeps() { Clock::SetRealSleepForTest(nullptr); }
};

class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::SetVirtual(true);
        Clock::SetMainThread();
    }
};

}  // namespace

TEST_F(VirtualClock, TickWrapsAcross32BitsWhileCounterKeepsRising) {
    // The start lies 16 ticks below the 32-bit limit, so a sleep of 0x20 (32) must wrap and end at
    // 0x10.
    Clock::SetVirtualStart(0xFFFFFFF0u);
    const uint32_t before = Clock::TickCount();
    const uint64_t counterBefore = Clock::PerformanceCounter();
    EXPECT_EQ(before, 0xFFFFFFF0u);

    Clock::Sleep(0x20);

    const uint32_t after = Clock::TickCount();
    EXPECT_EQ(after, 0x10u);
    // Unsigned subtraction works modulo 2^32, so 0x10 - 0xFFFFFFF0 still gives 0x20 across the
    // wrap.
    EXPECT_EQ(static_cast<uint32_t>(after - before), 0x20u);
    const uint64_t counterAfter = Clock::PerformanceCounter();
    // This stops the test on failure, because the unsigned difference below would otherwise
    // underflow to a huge number.
    ASSERT_GT(counterAfter, counterBefore);
    EXPECT_EQ(counterAfter - counterBefore, 0x20u * Clock::PerformanceFrequency() / 1000);
}

TEST_F(VirtualClock, OnlyTheMainThreadsSleepsMoveTime) {
    Clock::SetVirtualStart(5000);
    std::thread worker([] { Clock::Sleep(20); });
    worker.join();
    EXPECT_EQ(Clock::TickCount(), 5000u);

    // A long virtual sleep must not be slept for real (generous bound: a real sleep
    // would take a minute).
    const uint64_t realStart = RealMillis();
    Clock::Sleep(60000);
    EXPECT_EQ(Clock::TickCount(), 65000u);
    EXPECT_LT(RealMillis() - realStart, 30000u);
}

TEST_F(VirtualClock, MainThreadSleepsOnlyYieldWhileWorkersSleepForReal) {
    CountedRealSleeps counted;
    Clock::SetVirtualStart(1000);
    for (int i = 0; i < 100; ++i)
        Clock::Sleep(10);
    Clock::Sleep(0);
    // 1000 plus 100 sleeps of 10 ms is 2000; the Sleep(0) adds nothing.
    EXPECT_EQ(Clock::TickCount(), 2000u);
    EXPECT_EQ(realSleeps, 0) << "a virtual sleep took " << realSleptMs << " ms of real time";

    std::thread worker([] { Clock::Sleep(20); });
    worker.join();
    EXPECT_EQ(realSleeps, 1);
    EXPECT_EQ(realSleptMs, 20u);
    EXPECT_EQ(Clock::TickCount(), 2000u);
}

TEST_F(VirtualClock, FirstCallerBecomesMainThreadUnlessSet) {
    // SetUp claimed this thread; a worker calling first must not take it over.
    Clock::SetVirtualStart(100);
    std::thread worker([] {
        Clock::TickCount();
        Clock::Sleep(5);
    });
    worker.join();
    Clock::Sleep(7);
    // Only the 7 ms slept here count: 100 + 7. A worker that had taken over as main thread would
    // have given 105.
    EXPECT_EQ(Clock::TickCount(), 107u);
}

TEST_F(VirtualClock, StartIsNeverZero) {
    Clock::SetVirtualStart(0);
    EXPECT_NE(Clock::TickCount(), 0u);
}

TEST(ClockMode, EnvironmentSelectsVirtualOnFirstUse) {
    setenv("TAMO_CLOCK", "virtual", 1);
    EXPECT_TRUE(Clock::IsVirtual());
    const uint32_t start = Clock::TickCount();
    EXPECT_NE(start, 0u);
    Clock::Sleep(250);
    EXPECT_EQ(Clock::TickCount() - start, 250u);
}

TEST(ClockMode, RealModeFollowsTheMonotonicClock) {
    unsetenv("TAMO_CLOCK");
    EXPECT_FALSE(Clock::IsVirtual());
    EXPECT_EQ(Clock::PerformanceFrequency(), 1000000000u);
    const uint32_t tick = Clock::TickCount();
    const uint64_t counter = Clock::PerformanceCounter();
    Clock::Sleep(20);
    // Only lower bounds: a busy machine may sleep longer, never shorter.
    EXPECT_GE(static_cast<uint32_t>(Clock::TickCount() - tick), 19u);
    // At 10^9 counts a second, 20 ms is 20 * 1000000 counts.
    EXPECT_GE(Clock::PerformanceCounter() - counter, 20u * 1000000u);
}
