// Start-up over a large settings store against start-up over an empty one. A
// player's store may hold many values (a 769 KB file of 30,000 keys is one seen
// in the field, and made every start take half a minute); a start must not cost
// much more for it.
//
// "GameRun/ours" runs the game itself, headless on the virtual clock and closed
// by its script at once, over a store of 30,000 keys written the way the store
// writes them (and last changed an hour ago, at the end of the previous run);
// "GameRun/reference" runs it over an empty store. scripts/bench-ratio prints
// ours / reference: it should stay below 2.
//
// "Startup/ours" and "Startup/reference" start the framework alone (construct and
// Initialize a bare application on the headless window layer). It does so little
// else that the store's one parse and one rewrite of the large file weigh many
// times its own start; BM_SettingsAtStartup shows that price by itself
// (LoadSettings and the "Is3D" read of the main window, for 0 and 30,000 keys).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchCheck.h"
#include "bench/ScratchHome.h"
#include "framework/app/TamoAppBase.h"
#include "platform/files/Files.h"
#include "platform/files/SettingsFormat.h"
#include "platform/files/SettingsStore.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Window.h"

namespace {

namespace Format = Platform::SettingsFormat;

constexpr const char* kKey = "Tamo Bench\\Settings";
constexpr int kLargeKeys = 30000;

// A scratch home with the headless window layer, made once.
struct Home {
    std::string root;
    std::string largeFile;  // the bytes of the 30,000-key store

    Home() {
        if (!TamoBench::UseScratchHome())
            std::abort();
        root = std::getenv("HOME");
        std::filesystem::create_directories(root + "/config/tamo");
        Platform::SetDebugOutputSilenced(true);
        Platform::Clock::SetVirtual(true);
        if (!Platform::Window::Initialize(Platform::Window::Backend::Headless))
            std::abort();

        // What a long-used store might hold: the framework's values from the last
        // orderly exit, and many keys of the game's own.
        Format::Tree tree;
        Format::Key& top = Format::AddKey(tree, "");
        const char* ints[] = {"MusicVolume", "SfxVolume",  "Muted",         "ScreenMode",
                              "PreferredX",  "PreferredY", "CustomCursors", "WaitForVSync"};
        for (const char* name : ints)
            Format::SetValue(top, name, Platform::kRegDword, std::string("\x07\0\0\0", 4));
        Format::SetValue(top, "InProgress", Platform::kRegDword, std::string(4, '\0'));
        for (int i = 0; i < kLargeKeys; ++i) {
            Format::SetValue(Format::AddKey(tree, "K" + std::to_string(100000 + i)), "V",
                             Platform::kRegDword, std::string("\x01\x02\x03\x04", 4));
        }
        largeFile = Format::Serialise(tree);
    }

    // The store as a new process finds it.
    void PutStore(bool large, const std::string& key = kKey) const {
        const std::string path = Platform::SettingsStore(key).FilePath();
        if (large) {
            if (!Platform::Files::WriteFileAtomic(path, largeFile.data(), largeFile.size()))
                std::abort();
            // Written at the end of the previous run, not just now.
            const timespec lastRun[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            if (utimensat(AT_FDCWD, path.c_str(), lastRun, 0) != 0)
                std::abort();
        } else {
            std::filesystem::remove(path);
        }
        Platform::SettingsStore::ForgetReadFiles();
    }
};

const Home& TheHome() {
    static const Home home;
    return home;
}

class StartingApp : public Tamo::TamoAppBase {
public:
    StartingApp() {
        productName = "BenchSettings";
        registryKeyName = kKey;
        commandLineRead = true;  // the benchmark's own options are not the program's
    }
    bool ChangeToWorkingFolder(const std::string&) override { return true; }
};

void Startup(benchmark::State& state, bool large) {
    const Home& home = TheHome();
    for (auto _ : state) {
        state.PauseTiming();
        home.PutStore(large);
        state.ResumeTiming();
        auto app = std::make_unique<StartingApp>();
        app->Initialize();
        state.PauseTiming();
        if (!app->initialized || app->preferredX != (large ? 7 : -1)) {
            BenchCheck::Fail(state, "the start did not read the store");
            break;
        }
        app.reset();
        state.ResumeTiming();
    }
    state.counters["keys"] = large ? kLargeKeys : 0;
    state.counters["file_bytes"] = large ? double(home.largeFile.size()) : 0.0;
}

void BM_StartupLarge(benchmark::State& state) {
    Startup(state, true);
}
void BM_StartupEmpty(benchmark::State& state) {
    Startup(state, false);
}
BENCHMARK(BM_StartupLarge)->Name("Startup/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupEmpty)->Name("Startup/reference")->Unit(benchmark::kMillisecond);

// The game itself, started headless on the virtual clock and closed at once by
// its input script: the whole run a player would wait for, from exec to exit.
void GameRun(benchmark::State& state, bool large) {
    const Home& home = TheHome();
    const std::string script = home.root + "/close.script";
    {
        std::FILE* file = std::fopen(script.c_str(), "w");
        if (!file || std::fputs("1 close\n", file) < 0 || std::fclose(file) != 0)
            std::abort();
    }
    setenv("TAMO_WINDOW", "headless", 1);
    setenv("TAMO_CLOCK", "virtual", 1);
    setenv("TAMO_DEBUG_OUTPUT", "off", 1);
    setenv("TAMO_HEADLESS_SCRIPT", script.c_str(), 1);
    const char* program = TAMO_GAME_PROGRAM;
    char* const argv[] = {const_cast<char*>(program), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        state.PauseTiming();
        home.PutStore(large, "Tamo Games\\Hov");
        state.ResumeTiming();
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, program, &actions, nullptr, argv, environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            BenchCheck::Fail(state, "the game did not run");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["keys"] = large ? kLargeKeys : 0;
}

void BM_GameRunLarge(benchmark::State& state) {
    GameRun(state, true);
}
void BM_GameRunEmpty(benchmark::State& state) {
    GameRun(state, false);
}
// Fixed counts: the time is the child's, which the CPU clock of this process
// would not see.
BENCHMARK(BM_GameRunLarge)->Name("GameRun/ours")->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_GameRunEmpty)
    ->Name("GameRun/reference")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

void BM_SettingsAtStartup(benchmark::State& state) {
    const Home& home = TheHome();
    const bool large = state.range(0) != 0;
    StartingApp app;
    for (auto _ : state) {
        state.PauseTiming();
        home.PutStore(large);
        state.ResumeTiming();
        app.LoadSettings();
        bool is3D = false;
        benchmark::DoNotOptimize(app.ReadRegistryBool("Is3D", is3D));
    }
    if (app.preferredX != (large ? 7 : -1))
        BenchCheck::Fail(state, "LoadSettings did not read the store");
}
BENCHMARK(BM_SettingsAtStartup)->Arg(0)->Arg(kLargeKeys)->Unit(benchmark::kMillisecond);

}  // namespace

TAMO_BENCHMARK_MAIN()
