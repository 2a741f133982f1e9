// The game's checked text formatter against a plain snprintf into a std::string with
// the same format and arguments. Pairs are named "<Name>/ours" and "<Name>/reference"
// for scripts/bench-ratio. Each side's text is checked against the other's before
// either is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchCheck.h"
#include "game/logic/TextFormat.h"

namespace {

// What a reference caller would write: measure, size, format again.
std::string SnprintfString(const char* format, int a, const char* b, int c) {
    int n = std::snprintf(nullptr, 0, format, a, b, c);
    std::string s(static_cast<std::size_t>(n), '\0');
    std::snprintf(s.data(), s.size() + 1, format, a, b, c);
    return s;
}

const char kFormat[] = "Line %d of %s could not be read (%03d).";
const std::string kShortName = "texts\\main.txt";
const std::string kLongName(300, 'x');

// Both sides must give the same text, or the pair times two different jobs.
bool SameText(benchmark::State& state, const std::string& name) {
    const std::string ours = FormatText(kFormat, {17, name, 5});
    const std::string reference = SnprintfString(kFormat, 17, name.c_str(), 5);
    if (ours == reference)
        return true;
    BenchCheck::Fail(state,
                     "FormatText gave \"" + ours + "\" where snprintf gave \"" + reference + "\"");
    return false;
}

void FormatTextShortOurs(benchmark::State& state) {
    if (!SameText(state, kShortName))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatText(kFormat, {17, kShortName, 5}));
}
BENCHMARK(FormatTextShortOurs)->Name("FormatTextShort/ours");

void FormatTextShortReference(benchmark::State& state) {
    if (!SameText(state, kShortName))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(SnprintfString(kFormat, 17, kShortName.c_str(), 5));
}
BENCHMARK(FormatTextShortReference)->Name("FormatTextShort/reference");

void FormatTextLongOurs(benchmark::State& state) {
    if (!SameText(state, kLongName))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatText(kFormat, {17, kLongName, 5}));
}
BENCHMARK(FormatTextLongOurs)->Name("FormatTextLong/ours");

void FormatTextLongReference(benchmark::State& state) {
    if (!SameText(state, kLongName))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(SnprintfString(kFormat, 17, kLongName.c_str(), 5));
}
BENCHMARK(FormatTextLongReference)->Name("FormatTextLong/reference");

}  // namespace

TAMO_BENCHMARK_MAIN()
