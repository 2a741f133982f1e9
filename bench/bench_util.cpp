// The random generator against the standard library's twister, and FormatString
// against a plain snprintf into a std::string. Pairs are named "<Name>/ours" and
// "<Name>/reference" for scripts/bench-ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/BenchCheck.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/StringHelpers.h"

namespace {

// Both generators seeded alike give the same first thousand draws.
bool SameDraws(benchmark::State& state) {
    // 5489 is also the default seed of std::mt19937. The twister yields 32 bits, and Next is
    // compared with the low 31 of them, so a draw of 0x80000005 must come out as 5.
    Tamo::RandomGenerator ours(5489);
    std::mt19937 reference(5489);
    for (int i = 0; i < 1000; ++i)
        if (ours.Next() != (reference() & 0x7fffffffu)) {
            BenchCheck::Fail(state, "the generator's draws differ from the twister's");
            return false;
        }
    return true;
}

void RandomNextOurs(benchmark::State& state) {
    // Both halves of the pair make this check, so either can be run alone through a filter and
    // still be verified.
    if (!SameDraws(state))
        return;
    Tamo::RandomGenerator generator(5489);
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.Next());
}
BENCHMARK(RandomNextOurs)->Name("RandomNext/ours");

void RandomNextReference(benchmark::State& state) {
    if (!SameDraws(state))
        return;
    // A fresh generator, so timing starts from the seeded state. The mask stays inside the timed
    // loop so that both sides produce the same 31-bit values.
    std::mt19937 generator(5489);
    for (auto _ : state)
        benchmark::DoNotOptimize(generator() & 0x7fffffffu);
}
BENCHMARK(RandomNextReference)->Name("RandomNext/reference");

// What a reference caller would write: measure, size, format again.
std::string SnprintfString(const char* format, int a, const char* b, double c) {
    // With a null buffer and size 0, snprintf only returns the length without the terminator: 25
    // for "Card 42 of hearts at 3.25".
    int n = std::snprintf(nullptr, 0, format, a, b, c);
    std::string s(static_cast<std::size_t>(n), '\0');
    // The extra byte is for the terminating zero, which lands on the string's own terminator at
    // s[size()].
    std::snprintf(s.data(), s.size() + 1, format, a, b, c);
    return s;
}

const char kFormat[] = "Card %d of %s at %.2f";
// Makes a text of 2019 characters, 2000 from the argument and 19 around it, far beyond what a
// std::string holds without allocating.
const std::string kLongArgument(2000, 'x');

bool SameText(benchmark::State& state, const char* argument) {
    // 3.25 is exact in binary, so rounding to two places cannot make the two sides differ.
    if (Tamo::FormatString(kFormat, 42, argument, 3.25) !=
        SnprintfString(kFormat, 42, argument, 3.25)) {
        BenchCheck::Fail(state, "FormatString and snprintf give other text");
        return false;
    }
    return true;
}

void FormatShortOurs(benchmark::State& state) {
    if (!SameText(state, "hearts"))
        return;
    // Each pass builds and destroys its result, so the cost of the returned text's storage is part
    // of the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(Tamo::FormatString(kFormat, 42, "hearts", 3.25));
}
BENCHMARK(FormatShortOurs)->Name("FormatShort/ours");

void FormatShortReference(benchmark::State& state) {
    if (!SameText(state, "hearts"))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(SnprintfString(kFormat, 42, "hearts", 3.25));
}
BENCHMARK(FormatShortReference)->Name("FormatShort/reference");

void FormatLongOurs(benchmark::State& state) {
    if (!SameText(state, kLongArgument.c_str()))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(Tamo::FormatString(kFormat, 42, kLongArgument.c_str(), 3.25));
}
BENCHMARK(FormatLongOurs)->Name("FormatLong/ours");

void FormatLongReference(benchmark::State& state) {
    if (!SameText(state, kLongArgument.c_str()))
        return;
    // Formats twice per pass, once to measure and once to write, so the long argument is walked
    // both times.
    for (auto _ : state)
        benchmark::DoNotOptimize(SnprintfString(kFormat, 42, kLongArgument.c_str(), 3.25));
}
BENCHMARK(FormatLongReference)->Name("FormatLong/reference");

}  // namespace

TAMO_BENCHMARK_MAIN()
