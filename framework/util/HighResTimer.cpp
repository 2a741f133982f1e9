/*
 * Turns differences between performance-counter readings into milliseconds. Start only moves the
 * origin and leaves the old result in place; while running, ElapsedMs measures afresh, and Stop
 * takes a last reading and freezes it.
 */
#include "framework/util/HighResTimer.h"

#include "platform/system/Clock.h"

namespace Tamo {

void HighResTimer::Start() {
    mStartCount = Platform::Clock::PerformanceCounter();
    mRunning = true;
}

void HighResTimer::Stop() {
    if (!mRunning)
        return;
    Measure();
    mRunning = false;
}

double HighResTimer::ElapsedMs() {
    if (mRunning)
        Measure();
    return mElapsed;
}

void HighResTimer::Measure() {
    // The product in 64-bit integers, the division in double.
    uint64_t ticks = (Platform::Clock::PerformanceCounter() - mStartCount) * 1000u;
    uint64_t frequency = Platform::Clock::PerformanceFrequency();
    // Guards the division; 30000 ticks at a frequency of 10000000 give 3.0 ms.
    mElapsed = frequency == 0 ? 0.0
                              : static_cast<double>(static_cast<int64_t>(ticks)) /
                                    static_cast<double>(frequency);
}

}  // namespace Tamo
