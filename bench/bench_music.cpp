// The music library's cost against the bare decoder in the same run (pairs
// "<Name>/ours" and "<Name>/reference" for scripts/bench-ratio): one second of
// music decoded and mixed through bass.so into the pull output, against the
// decoder loop alone on the same file, for Ogg, MP3 and a tracker module.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/sound/MusicLibraries.h"
#include "platform/audio/AudioTesting.h"
#include "platform/modules/decoders/Decoders.h"
#include "platform/system/Module.h"

namespace {

namespace Testing = Platform::Audio::Testing;
constexpr uint32_t kFrames = 44100;

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.empty())
        std::abort();
    return bytes;
}

std::string Fixture(const char* name) {
    return std::string(TAMO_BENCH_MUSIC) + "/" + name;
}

Tamo::BASS_INSTANCE& Bass() {
    static Tamo::BASS_INSTANCE* bass = [] {
        Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
        Testing::SelectOutput(Testing::OutputKind::Pull);
        Tamo::BASS_INSTANCE* b = Tamo::AcquireBassInstance();
        b->BASS_Init(1, 44100, 0, 1, nullptr);
        return b;
    }();
    return *bass;
}

// One second through the library: the channel restarts, the mixer pulls.
void Library(benchmark::State& state, const char* name, bool module) {
    Tamo::BASS_INSTANCE& bass = Bass();
    std::vector<uint8_t> bytes = ReadFile(Fixture(name));
    uint32_t size = static_cast<uint32_t>(bytes.size());
    uint32_t handle = module ? bass.BASS_MusicLoad(1, bytes.data(), 0, size, 4, 0)
                             : bass.BASS_StreamCreateFile(1, bytes.data(), 0, size, 4);
    if (handle == 0)
        std::abort();
    for (auto _ : state) {
        bass.BASS_ChannelPlay(handle, 1);
        std::vector<int16_t> out = Testing::Pull(kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    module ? bass.BASS_MusicFree(handle) : bass.BASS_StreamFree(handle);
}

// One second of the bare decoder: frames read, nothing mixed.
void Decoder(benchmark::State& state, const char* name, bool module) {
    std::vector<uint8_t> bytes = ReadFile(Fixture(name));
    std::vector<int16_t> out(2 * 4096);
    for (auto _ : state) {
        std::unique_ptr<Platform::Music::Decoder> decoder;
        if (module)
            decoder = Platform::Music::LoadModule(bytes.data(), bytes.size());
        else
            decoder = Platform::Music::OpenStream(bytes.data(), bytes.size());
        uint64_t frames = 0;
        while (frames < kFrames) {
            uint32_t got = decoder->Read(out.data(), 4096);
            if (got == 0)
                decoder->Seek(0);
            frames += got;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    struct Pair {
        const char* name;
        const char* file;
        bool module;
    } pairs[] = {{"Ogg", "music440.ogg", false},
                 {"Mp3", "music440.mp3", false},
                 {"Module", "tune.xm", true}};
    for (const Pair& p : pairs) {
        benchmark::RegisterBenchmark((std::string(p.name) + "/ours").c_str(), Library, p.file,
                                     p.module)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(p.name) + "/reference").c_str(), Decoder, p.file,
                                     p.module)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
