// The music library's cost against the bare decoder in the same run (pairs
// "<Name>/ours" and "<Name>/reference" for scripts/bench-ratio): one second of
// music decoded and mixed through bass.so into the pull output, against the
// decoder loop alone on the same file, for Ogg, MP3 and a tracker module. The
// reference opens its decoder once and goes back to the start for each pass, so
// the pair's difference is the mixing. Before either side is timed, the library's
// second is compared with the decoder's: the same music within a small bound.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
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

std::unique_ptr<Platform::Music::Decoder> OpenDecoder(const std::vector<uint8_t>& bytes,
                                                      bool module) {
    if (module)
        return Platform::Music::LoadModule(bytes.data(), bytes.size());
    return Platform::Music::OpenStream(bytes.data(), bytes.size());
}

// One second of the decoder from the start, looping as the channel does.
void DecodeSecond(Platform::Music::Decoder& decoder, std::vector<int16_t>& out) {
    decoder.Seek(0);
    uint32_t frames = 0;
    while (frames < kFrames) {
        const uint32_t got = decoder.Read(out.data() + 2 * frames, kFrames - frames);
        if (got == 0 && !decoder.Seek(0))
            break;
        frames += got;
    }
}

// One second through the library from the start of the channel.
std::vector<int16_t> PlaySecond(Tamo::BASS_INSTANCE& bass, uint32_t handle) {
    bass.BASS_ChannelPlay(handle, 1);
    return Testing::Pull(kFrames);
}

uint32_t OpenChannel(Tamo::BASS_INSTANCE& bass, std::vector<uint8_t>& bytes, bool module) {
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    return module ? bass.BASS_MusicLoad(1, bytes.data(), 0, size, 4, 0)
                  : bass.BASS_StreamCreateFile(1, bytes.data(), 0, size, 4);
}

void CloseChannel(Tamo::BASS_INSTANCE& bass, uint32_t handle, bool module) {
    module ? bass.BASS_MusicFree(handle) : bass.BASS_StreamFree(handle);
}

// The library plays the file at full volume in the middle: its second is the
// decoder's, sample for sample but for the mixer's rounding.
constexpr int kSampleBound = 2;

bool SameMusic(benchmark::State& state, const char* name, bool module) {
    std::vector<uint8_t> bytes = ReadFile(Fixture(name));
    Tamo::BASS_INSTANCE& bass = Bass();
    const uint32_t handle = OpenChannel(bass, bytes, module);
    std::unique_ptr<Platform::Music::Decoder> decoder = OpenDecoder(bytes, module);
    if (handle == 0 || decoder == nullptr) {
        BenchCheck::Fail(state, std::string(name) + ": the file did not open");
        if (handle != 0)
            CloseChannel(bass, handle, module);
        return false;
    }
    const std::vector<int16_t> ours = PlaySecond(bass, handle);
    CloseChannel(bass, handle, module);
    std::vector<int16_t> reference(2 * kFrames);
    DecodeSecond(*decoder, reference);
    int apart = ours.size() == reference.size() ? 0 : 65536;
    bool sound = false;
    for (size_t i = 0; apart < 65536 && i < ours.size(); ++i) {
        apart = std::max(apart, std::abs(ours[i] - reference[i]));
        sound = sound || reference[i] != 0;
    }
    if (sound && apart <= kSampleBound)
        return true;
    BenchCheck::Fail(state, std::string(name) + (sound ? ": the library's second differs from "
                                                         "the decoder's by " +
                                                             std::to_string(apart)
                                                       : ": the decoder gave silence"));
    return false;
}

// One second through the library: the channel restarts, the mixer pulls.
void Library(benchmark::State& state, const char* name, bool module) {
    if (!SameMusic(state, name, module))
        return;
    Tamo::BASS_INSTANCE& bass = Bass();
    std::vector<uint8_t> bytes = ReadFile(Fixture(name));
    const uint32_t handle = OpenChannel(bass, bytes, module);
    for (auto _ : state) {
        std::vector<int16_t> out = PlaySecond(bass, handle);
        benchmark::DoNotOptimize(out.data());
    }
    CloseChannel(bass, handle, module);
}

// One second of the bare decoder: frames read, nothing mixed.
void Decoder(benchmark::State& state, const char* name, bool module) {
    if (!SameMusic(state, name, module))
        return;
    std::vector<uint8_t> bytes = ReadFile(Fixture(name));
    std::unique_ptr<Platform::Music::Decoder> decoder = OpenDecoder(bytes, module);
    std::vector<int16_t> out(2 * kFrames);
    for (auto _ : state) {
        DecodeSecond(*decoder, out);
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
    return BenchCheck::Run(argc, argv);
}
