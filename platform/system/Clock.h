#pragma once
// Time as the program sees it. TickCount() is the 32-bit millisecond count that
// callers compare with unsigned wrap-around. In virtual mode (TAMO_CLOCK=virtual,
// for fast headless runs) time moves only when the main thread sleeps, by exactly
// the amount it asked for; other threads sleep for real and do not move it.
#include <cstdint>

namespace Platform::Clock {

uint32_t TickCount();
uint64_t PerformanceCounter();
uint64_t PerformanceFrequency();
void Sleep(uint32_t ms);

// Virtual mode. The start tick is never 0 (0 means "no time taken yet" to callers).
void SetVirtual(bool on);
bool IsVirtual();
void SetVirtualStart(uint32_t tick);
// The thread whose sleeps advance virtual time; the first thread to call any clock
// function, unless set.
void SetMainThread();

// Test seam: every real sleep of a millisecond or more calls `sleeper` in place of
// the system's sleep; null restores the system's.
void SetRealSleepForTest(void (*sleeper)(uint32_t ms));

}  // namespace Platform::Clock
