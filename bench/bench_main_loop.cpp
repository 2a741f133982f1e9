// The headless main loop on the virtual clock with nothing to draw: 10,000 updates,
// then a close. Nothing in that loop has to wait for real time (virtual sleeps only
// yield, and waits for other threads wait for their signal), so the run's wall time
// should stay within 1.5 times the main thread's CPU time: the counter wall_per_cpu.
// A real millisecond slept per virtual sleep made it about 20.
//
// On a loaded machine the thread also waits for a processor, which says nothing of
// the loop. The kernel counts that wait per thread (/proc/thread-self/schedstat, its
// second field), so the limit is checked on the wall time without it
// (awake_wall_per_cpu): above 1.5 the case fails. Where the kernel keeps no such
// count, the counters are reported and the limit is not checked.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "bench/BenchCheck.h"
#include "bench/ScratchHome.h"
#include "framework/app/TamoAppBase.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Window.h"

namespace {

constexpr int kUpdates = 10'000;

// No widget at all, so every draw finds nothing dirty; the once-a-second present
// still happens.
class IdleApp : public Tamo::TamoAppBase {
public:
    IdleApp() {
        productName = "BenchMainLoop";
        registryKeyName = "Tamo Bench\\MainLoop";
    }
    bool ChangeToWorkingFolder(const std::string&) override { return true; }
    // The settings' file writes wait for the disk; they are no part of the loop.
    void SaveSettings() override {}
    void StepUpdate() override {
        TamoAppBase::StepUpdate();
        if (updateCount == kUpdates)
            Platform::Window::PostMessage(mainWindow, Platform::Window::WM_CLOSE, 0, 0);
    }
};

double Seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr double kWallPerCpuLimit = 1.5;

// Nanoseconds this thread has spent runnable but waiting for a processor, or -1
// where the kernel does not say.
double RunQueueWait() {
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (f == nullptr)
        return -1.0;
    unsigned long long onCpu = 0, waiting = 0;
    const bool read = std::fscanf(f, "%llu %llu", &onCpu, &waiting) == 2;
    std::fclose(f);
    return read ? static_cast<double>(waiting) * 1e-9 : -1.0;
}

void BM_HeadlessMainLoop(benchmark::State& state) {
    if (!TamoBench::UseScratchHome() ||
        !Platform::Window::Initialize(Platform::Window::Backend::Headless)) {
        BenchCheck::Fail(state, "no scratch home or headless window layer");
        return;
    }
    Platform::Clock::SetVirtual(true);
    Platform::Clock::SetMainThread();
    // The run's statistics and the layer's notes are not the benchmark's output.
    Platform::SetDebugCapture([](std::string_view) {});
    double wall = 0.0;
    double cpu = 0.0;
    double waited = 0.0;
    bool waitKnown = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<IdleApp>();
        app->Initialize();
        if (!app->initialized) {
            BenchCheck::Fail(state, "the application did not start");
            break;
        }
        state.ResumeTiming();
        double wallStart = Seconds(CLOCK_MONOTONIC);
        double cpuStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
        const double waitStart = RunQueueWait();
        app->Run();
        wall += Seconds(CLOCK_MONOTONIC) - wallStart;
        cpu += Seconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        const double waitEnd = RunQueueWait();
        waitKnown = waitKnown && waitStart >= 0.0 && waitEnd >= 0.0;
        waited += waitEnd - waitStart;
        state.PauseTiming();
        if (app->updateCount != kUpdates)
            BenchCheck::Fail(
                state,
                ("the run ended after " + std::to_string(app->updateCount) + " updates").c_str());
        app.reset();
        state.ResumeTiming();
    }
    Platform::SetDebugCapture(nullptr);
    Platform::Window::Shutdown();
    state.counters["wall_per_cpu"] = cpu > 0.0 ? wall / cpu : 0.0;
    if (waitKnown && cpu > 0.0) {
        const double awake = (wall - waited) / cpu;
        state.counters["awake_wall_per_cpu"] = awake;
        if (awake > kWallPerCpuLimit) {
            char message[120];
            std::snprintf(message, sizeof message,
                          "the loop's wall time less its wait for a processor is %.2f times its "
                          "CPU time, the limit is %.1f",
                          awake, kWallPerCpuLimit);
            BenchCheck::Fail(state, message);
        }
    }
    state.counters["us_per_update"] =
        wall * 1e6 / (static_cast<double>(state.iterations()) * kUpdates);
}
BENCHMARK(BM_HeadlessMainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

TAMO_BENCHMARK_MAIN()
