// Cutting a long pasted line down to the 62-px name field. The cost per byte of a
// 1 MB line and of a 1 KB line should be about the same: the limit must not
// measure the text once per character it removes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/graphics/Font.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Listeners.h"

namespace {

class FixedFont : public Tamo::Font {
public:
    FixedFont() {
        ascent = 12;
        height = 16;
    }
    int StringWidth(const std::string& text) const override {
        return static_cast<int>(text.size()) * 6;
    }
    int CharWidth(char) const override { return 6; }
    std::unique_ptr<Tamo::Font> Duplicate() const override { return std::make_unique<FixedFont>(); }
};

void BM_CutLongLine(benchmark::State& state) {
    Tamo::EditListener listener;
    Tamo::EditWidget field(1, &listener);
    FixedFont font;
    field.SetFont(font, nullptr);
    field.maxPixels = 62;
    field.SetBounds(0, 0, 70, 20);
    const std::string line(static_cast<size_t>(state.range(0)), 'm');
    for (auto _ : state) {
        field.ReplaceText(line, true);
        field.EnforceLimits();
        benchmark::DoNotOptimize(field.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.counters["ns_per_byte"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CutLongLine)->Arg(1 << 10)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
