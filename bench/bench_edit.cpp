// Cutting a long pasted line down to the 62-px name field. The cost per byte of a
// 1 MB line and of a 1 KB line should be about the same: the limit must not
// measure the text once per character it removes. BM_CutLongLine times the cut
// alone; BM_PasteLongLine the whole way a player takes: the line on the clipboard,
// Ctrl+V to the focused field through the widget manager.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchCheck.h"
#include "bench/ScratchHome.h"
#include "framework/app/TamoAppBase.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Window.h"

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

// An application on the headless window layer, in a scratch home.
std::unique_ptr<Tamo::TamoAppBase> MakeApplication() {
    if (!TamoBench::UseScratchHome())
        return nullptr;
    if (!Platform::Window::Initialize(Platform::Window::Backend::Headless))
        return nullptr;
    auto app = std::make_unique<Tamo::TamoAppBase>();
    app->widgetManager->width = 800;
    app->widgetManager->height = 600;
    return app;
}

void BM_PasteLongLine(benchmark::State& state) {
    std::unique_ptr<Tamo::TamoAppBase> app = MakeApplication();
    if (app == nullptr) {
        BenchCheck::Fail(state, "no headless window layer");
        return;
    }
    {
        Tamo::EditListener listener;
        Tamo::EditWidget field(1, &listener);
        FixedFont font;
        field.SetFont(font, nullptr);
        field.maxPixels = 62;
        field.SetBounds(10, 10, 70, 20);
        Tamo::WidgetManager* manager = app->widgetManager.get();
        manager->AddChild(&field);
        manager->FocusWidget(&field);
        app->PutClipboardText(std::string(static_cast<size_t>(state.range(0)), 'm'));
        constexpr int kControl = 17, kKeyV = 86, kCharPaste = 22;
        for (auto _ : state) {
            field.ReplaceText(std::string(), true);
            manager->HandleKeyDown(kControl);
            manager->HandleKeyDown(kKeyV);
            manager->HandleChar(kCharPaste);
            manager->HandleKeyUp(kKeyV);
            manager->HandleKeyUp(kControl);
            benchmark::DoNotOptimize(field.text.data());
        }
        if (field.text != std::string(10, 'm'))
            BenchCheck::Fail(state,
                             ("the paste left \"" + field.text.substr(0, 20) + "\"").c_str());
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
        state.counters["ns_per_byte"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        manager->RemoveChild(&field);
    }
    app.reset();
    Platform::Window::Shutdown();
}
BENCHMARK(BM_PasteLongLine)->Arg(1 << 10)->Arg(1 << 20);

}  // namespace

TAMO_BENCHMARK_MAIN()
