// The paged menu screens' repaints against one plain 800 x 600 picture copy in the
// same run: the levels screen with its glowing tabs (the page snapshot, five tabs
// and the buttons, one update apart, as every update repaints it) and the awards
// screen (the snapshot and its buttons). The snapshot should keep both near 1.
// Pairs "<Name>/ours" and "<Name>/reference" for scripts/bench-ratio.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchCheck.h"
#include "bench/ScratchHome.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovProfile.h"
#include "game/screens/HovAwardsScreen.h"
#include "game/screens/HovLevelsScreen.h"
#include "tests/game/app/AssetGameApp.h"
#include "tests/game/logic/RepositoryData.h"

namespace {

// The application, the class pictures and the level table, made once; a player
// with the first four levels played.
struct Menus {
    Menus() {
        ready = TamoBench::UseScratchHome();
        app = std::make_unique<TamoTest::AssetGameApp>(TAMO_ASSET_DIR);
        ready = ready && app->boxes.empty() && TamoTest::LoadRepositoryLevels(*app) &&
                HovLevel::LoadImages(*app) && HovAwardsScreen::LoadClassResources(*app);
        profile = std::make_unique<HovProfile>(app.get(), 0);
        profile->SetName("Zoe");
        profile->SetProgress(9);
        profile->SetTipSeen(1, true);
        for (int level = 0; level < 4; ++level)
            profile->SetLevelFlags(level, 1 | 8);
        gCurrentProfile = profile.get();
        frame.SetSize(800, 600);
        manager.SetDrawImage(&frame);
        backdrop.reset(app->LoadGameImage("menus\\backdrop", true, true));
        ready = ready && backdrop != nullptr;
    }
    // The application deletes a current profile it finds at its end; this one is ours.
    ~Menus() { gCurrentProfile = nullptr; }
    bool ready = false;
    std::unique_ptr<TamoTest::AssetGameApp> app;
    std::unique_ptr<HovProfile> profile;
    Tamo::MemoryImage frame;
    Tamo::WidgetManager manager{nullptr};
    std::unique_ptr<Tamo::MemoryImage> backdrop;
};

Menus& TheMenus() {
    static Menus menus;
    return menus;
}

// The screen shown in the manager while the benchmark runs.
template <class Screen>
struct Shown {
    explicit Shown(Screen* made) : screen(made) {
        TheMenus().manager.AddChild(screen.get());
        good = screen->Init() && screen->GetSnapshot().IsValid();
    }
    ~Shown() {
        screen->Shutdown();
        TheMenus().manager.RemoveChild(screen.get());
    }
    std::unique_ptr<Screen> screen;
    bool good = false;
};

void ReferenceCopy(benchmark::State& state) {
    Menus& menus = TheMenus();
    if (!menus.ready) {
        BenchCheck::Fail(state, "the menus' pictures, fonts or levels did not load");
        return;
    }
    Tamo::Graphics g(&menus.frame);
    for (auto _ : state) {
        g.DrawImage(menus.backdrop.get(), 0, 0);
        benchmark::ClobberMemory();
    }
}

void LevelsRepaintOurs(benchmark::State& state) {
    Menus& menus = TheMenus();
    Shown<HovLevelsScreen> shown(new HovLevelsScreen(menus.app.get()));
    if (!menus.ready || !shown.good) {
        BenchCheck::Fail(state, "the levels screen did not start with a snapshot");
        return;
    }
    for (auto _ : state) {
        // One update: the pulse steps and the screen and its tabs invalidate.
        menus.manager.UpdateWidgets();
        menus.manager.DrawDirtyWidgets();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LevelsRepaintOurs)->Name("LevelsRepaint/ours");
BENCHMARK(ReferenceCopy)->Name("LevelsRepaint/reference");

void AwardsRepaintOurs(benchmark::State& state) {
    Menus& menus = TheMenus();
    Shown<HovAwardsScreen> shown(new HovAwardsScreen(-1, menus.app.get()));
    if (!menus.ready || !shown.good) {
        BenchCheck::Fail(state, "the awards screen did not start with a snapshot");
        return;
    }
    for (auto _ : state) {
        shown.screen->Invalidate();
        menus.manager.DrawDirtyWidgets();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(AwardsRepaintOurs)->Name("AwardsRepaint/ours");
BENCHMARK(ReferenceCopy)->Name("AwardsRepaint/reference");

}  // namespace

TAMO_BENCHMARK_MAIN();
