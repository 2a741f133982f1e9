#pragma once
// A millisecond stopwatch over the performance counter. All zero when constructed,
// so the process-wide instance needs no dynamic initialisation.
#include <cstdint>

namespace Tamo {

class HighResTimer {
public:
    constexpr HighResTimer() = default;

    void Start();
    // Measures and stops when running; otherwise leaves the last value alone.
    void Stop();
    // Measures first when running.
    double ElapsedMs();
    void Measure();
    bool IsRunning() const { return mRunning; }

private:
    uint64_t mStartCount = 0;
    double mElapsed = 0.0;
    bool mRunning = false;
};

}  // namespace Tamo
