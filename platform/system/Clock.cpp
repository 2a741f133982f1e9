#include "platform/system/Clock.h"

#include <sched.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Platform::Clock {

namespace {

// The performance counter counts nanoseconds in both modes.
constexpr uint64_t kCounterFrequency = 1'000'000'000;
constexpr uint64_t kNanosPerMilli = 1'000'000;

// Where virtual time begins unless a test says otherwise: a little after zero, so the
// first reading is never taken for "no time yet".
constexpr uint64_t kDefaultVirtualStart = 10'000;

// -1: not decided yet; the environment is read on first use.
std::atomic<int> virtualState{-1};
// Virtual milliseconds, kept wide so the counter keeps rising across the 32-bit wrap
// of the tick count.
std::atomic<uint64_t> virtualMs{kDefaultVirtualStart};
// The thread whose sleeps move virtual time; 0 until someone claims it.
std::atomic<pid_t> mainThread{0};
// Every real sleep of a millisecond or more goes through here; tests count them.
std::atomic<void (*)(uint32_t)> realSleeper{nullptr};

pid_t CallingThread() {
    return gettid();
}

void ClaimMainThreadIfUnset() {
    pid_t expected = 0;
    mainThread.compare_exchange_strong(expected, CallingThread(), std::memory_order_acq_rel);
}

bool VirtualOn() {
    int state = virtualState.load(std::memory_order_acquire);
    if (state < 0) {
        const char* value = std::getenv("TAMO_CLOCK");
        int fromEnv = (value && std::strcmp(value, "virtual") == 0) ? 1 : 0;
        virtualState.compare_exchange_strong(state, fromEnv, std::memory_order_acq_rel);
        state = virtualState.load(std::memory_order_acquire);
    }
    return state == 1;
}

uint64_t MonotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * kCounterFrequency + static_cast<uint64_t>(ts.tv_nsec);
}

void NanoSleepMillis(uint32_t ms) {
    timespec request{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

void RealSleepMillis(uint32_t ms) {
    void (*sleeper)(uint32_t) = realSleeper.load(std::memory_order_acquire);
    if (sleeper != nullptr)
        sleeper(ms);
    else
        NanoSleepMillis(ms);
}

}  // namespace

uint32_t TickCount() {
    ClaimMainThreadIfUnset();
    if (VirtualOn())
        return static_cast<uint32_t>(virtualMs.load(std::memory_order_acquire));
    return static_cast<uint32_t>(MonotonicNanos() / kNanosPerMilli);
}

uint64_t PerformanceCounter() {
    ClaimMainThreadIfUnset();
    if (VirtualOn())
        return virtualMs.load(std::memory_order_acquire) * kNanosPerMilli;
    return MonotonicNanos();
}

uint64_t PerformanceFrequency() {
    return kCounterFrequency;
}

void Sleep(uint32_t ms) {
    ClaimMainThreadIfUnset();
    // Workers keep real time in both modes so that they still make way for the main
    // thread; only the main thread's sleeps are virtual.
    if (!VirtualOn() || mainThread.load(std::memory_order_acquire) != CallingThread()) {
        if (ms == 0) {
            sched_yield();
        } else {
            RealSleepMillis(ms);
        }
        return;
    }
    virtualMs.fetch_add(ms, std::memory_order_acq_rel);
    // Only a yield, so that a headless run goes as fast as the machine allows. Where
    // the main thread waits for another thread it waits for that thread's signal,
    // never for time, so it needs no real time to pass here.
    sched_yield();
}

void SetVirtual(bool on) {
    virtualState.store(on ? 1 : 0, std::memory_order_release);
}

bool IsVirtual() {
    return VirtualOn();
}

void SetVirtualStart(uint32_t tick) {
    virtualMs.store(tick == 0 ? 1 : tick, std::memory_order_release);
}

void SetMainThread() {
    mainThread.store(CallingThread(), std::memory_order_release);
}

void SetRealSleepForTest(void (*sleeper)(uint32_t ms)) {
    realSleeper.store(sleeper, std::memory_order_release);
}

}  // namespace Platform::Clock
