#pragma once
// What every benchmark program shares for its checks: a check that fails marks the
// case as an error, says why on stderr and makes the program exit 1, so a short CI
// pass that throws the timings away still stops on a wrong result.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace BenchCheck {

inline bool& AnyFailed() {
    static bool failed = false;
    return failed;
}

inline void Fail(benchmark::State& state, const std::string& message) {
    AnyFailed() = true;
    std::fprintf(stderr, "benchmark check failed: %s\n", message.c_str());
    state.SkipWithError(message.c_str());
}

// Times op on every pass, each from the state restore() puts back; the restore
// stays outside the timed part. Register the benchmark with UseManualTime().
template <typename Restore, typename Operation>
void TimeFromSameStart(benchmark::State& state, Restore restore, Operation op) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        restore();
        benchmark::ClobberMemory();
        const Clock::time_point start = Clock::now();
        op();
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// The body of main once the benchmarks are registered.
inline int Run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return AnyFailed() ? 1 : 0;
}

}  // namespace BenchCheck

// BENCHMARK_MAIN with the checks' exit status.
#define TAMO_BENCHMARK_MAIN()               \
    int main(int argc, char** argv) {       \
        return BenchCheck::Run(argc, argv); \
    }
