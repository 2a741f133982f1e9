// What the game costs on a player's machine while it waits: the real program under
// a virtual X server (bench/waiting_cost.sh drives it as a player would), windowed
// and full screen on two desktop sizes. Counters, per case:
//   title_cpu, levels_cpu, table_cpu   per cent of one core on the title, the
//       levels screen and level 1's table waiting for the player's move (goal: the
//       waiting screens at most twice the title); table_tip_cpu the table under its
//       first tip, seats_cpu while the other seats play, results_cpu the results
//       of a whole game (only with WAITING_COST_RESULTS=1 in the environment)
//   startup_ms   start to the first lit frame on the screen (by screenshots)
//   first_present_ms   start to the first frame handed to the X server (the probe
//       library, preloaded, notes it; goal: under 60 ms); first_lit_present_ms to the
//       first such frame with anything lit in it; bare_sdl_first_present_ms the same
//       for a bare SDL2 window on the same server, its yardstick
//   peak_rss_mb, threads   on the title
// Without Xvfb or xdotool the script runs the headless window layer on the real
// clock and reports what it can there (-1 for the rest).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "bench/BenchCheck.h"

namespace {

void WaitingCost(benchmark::State& state, const char* mode, const char* screen) {
    for (auto _ : state) {
        const std::string command = std::string("WAITING_COST_PROBE='") + TAMO_FIRST_PRESENT_PROBE +
                                    "' WAITING_COST_BARE='" + TAMO_BARE_WINDOW_PROGRAM + "' '" +
                                    TAMO_WAITING_COST_SCRIPT + "' '" + TAMO_GAME_PROGRAM + "' " +
                                    mode + " " + screen + " 2>&1";
        FILE* out = popen(command.c_str(), "r");
        if (!out) {
            BenchCheck::Fail(state, "the driver script could not be started");
            return;
        }
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out))
            text += buffer;
        const int status = pclose(out);
        int figures = 0;
        std::istringstream lines(text);
        std::string name;
        double value = 0;
        while (lines >> name) {
            if (!(lines >> value)) {
                lines.clear();
                std::string skipped;
                std::getline(lines, skipped);
                continue;
            }
            if (name == "title_cpu" || name == "levels_cpu" || name == "table_cpu" ||
                name == "table_tip_cpu" || name == "seats_cpu" || name == "results_cpu" ||
                name == "startup_ms" || name == "first_present_ms" ||
                name == "first_lit_present_ms" || name == "bare_sdl_first_present_ms" ||
                name == "peak_rss_mb" || name == "threads") {
                state.counters[name] = value;
                ++figures;
            }
        }
        if (status != 0 || figures < 7) {
            BenchCheck::Fail(state, "the run did not report its figures: " + text);
            return;
        }
        state.SetIterationTime(1.0);
    }
}

}  // namespace

BENCHMARK_CAPTURE(WaitingCost, windowed_1024x768, "windowed", "1024x768x24")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(WaitingCost, full_1024x768, "full", "1024x768x24")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(WaitingCost, full_1600x1200, "full", "1600x1200x24")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

TAMO_BENCHMARK_MAIN()
