// Reading a damaged music list of 20,000 tracks, against reading the same lines alone
// (pairs "<Name>/ours" and "<Name>/reference" for scripts/bench-ratio): what the
// reader adds for the tracks past the playlist's 30 must stay in proportion to the
// lines, not grow with their square.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchCheck.h"
#include "framework/resources/PakInterface.h"
#include "game/app/HovMusic.h"
#include "game/logic/TextTable.h"
#include "platform/system/DebugOutput.h"

namespace {

constexpr int kTracks = 20000;

const std::string& ListPath() {
    static const std::string path = [] {
        HovText::BuildBuiltInTexts();
        std::string p = "/tmp/tamo-bench-music-" + std::to_string(::getpid()) + ".txt";
        std::FILE* out = std::fopen(p.c_str(), "wb");
        if (out == nullptr)
            std::abort();
        for (int i = 0; i < kTracks; ++i)
            std::fprintf(out, "File=track%d.ogg\nLength=90\n", i);
        std::fclose(out);
        std::atexit([] { std::remove(ListPath().c_str()); });
        return p;
    }();
    return path;
}

void MusicListOurs(benchmark::State& state) {
    // Every track past the 30th is a wrong line, written to the debug output.
    Platform::SetDebugOutputSilenced(true);
    for (auto _ : state) {
        HovMusic music;
        int boxes = 0;
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(ListPath(), "r");
        music.ReadMusicList(file, "music.txt", [&boxes](const std::string&) { ++boxes; });
        Tamo::gPakInterface->Close(file);
        if (music.ListedCount() != HovMusic::kPlaylistSize || boxes != 4)
            BenchCheck::Fail(state, "the list is not trimmed to 30 tracks with four boxes");
    }
}
BENCHMARK(MusicListOurs)->Name("MusicList20000/ours")->Unit(benchmark::kMillisecond);

// The same lines read and split, each track's name kept, and nothing else.
void MusicListReference(benchmark::State& state) {
    for (auto _ : state) {
        std::string names;
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(ListPath(), "r");
        HovText::ReadDataEntries(
            file, [&names](int, const std::string&, const std::string& value) { names = value; },
            [](int) {});
        Tamo::gPakInterface->Close(file);
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(MusicListReference)->Name("MusicList20000/reference")->Unit(benchmark::kMillisecond);

}  // namespace

TAMO_BENCHMARK_MAIN()
