// The sound layer's costs against references in the same run (pairs "<Name>/ours"
// and "<Name>/reference" for scripts/bench-ratio):
//   Mix32: one second of output from 32 resampled, panned voices, against
//          SDL_MixAudioFormat summing the same voices already resampled;
//   OggCold: LoadSoundFile of a 5 s Ogg effect with no cache (decode and cache
//          write), against the warm load that reads the cache;
//   OggWarm: the warm load against a plain read of the cache file's bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "framework/util/StringHelpers.h"
#include "platform/audio/AudioTesting.h"

namespace {

namespace Testing = Platform::Audio::Testing;
constexpr int kVoices = 32;
// One second at 44100 Hz, the rate Mix32Reference generates its tones at. Changing only one of
// them would make the reference's tones the wrong pitch.
constexpr uint32_t kFrames = 44100;

// A folder of our own, the working folder and the data folder, made once.
struct Setting {
    // The order of these steps matters. The Ogg is copied before chdir, so a relative
    // TAMO_BENCH_OGG still resolves, and chdir lets LoadSoundFile find "effect" by its bare name.
    std::string root;
    Setting() {
        char folder[] = "/tmp/tamo-bench-sound-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        root = folder;
        std::filesystem::copy_file(TAMO_BENCH_OGG, root + "/effect.ogg");
        if (chdir(root.c_str()) != 0)
            std::abort();
        Tamo::SetDataFolder(root + "/data/");
        Testing::SelectOutput(Testing::OutputKind::Pull);
    }
    ~Setting() {
        // The error_code overload keeps a failed removal from throwing out of a destructor at
        // exit.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

Tamo::DSoundManager& Manager() {
    // Called first so that the folders and the Pull output are in place before the manager is
    // constructed. The manager is never deleted, so its destructor does not run at exit.
    TheSetting();
    static Tamo::DSoundManager* manager = new Tamo::DSoundManager(1, false);
    return *manager;
}

std::vector<int16_t> Tone(double hz, uint32_t rate, uint32_t frames) {
    std::vector<int16_t> samples(frames);
    // With a peak of 900, even 32 tones in phase sum to 28800, which still fits in 16 bits.
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(900 * std::sin(2 * M_PI * hz * i / rate));
    return samples;
}

void Mix32Ours(benchmark::State& state) {
    using namespace Platform::Audio;
    Tamo::DSoundManager& manager = Manager();
    // One second of mono holding 440 whole cycles, so the loop joins without a jump.
    std::vector<int16_t> tone = Tone(440, 22050, 22050);
    WaveFormat format = PcmFormat(1, 22050, 16);
    BufferDesc desc;
    desc.flags = kStaticBufferCaps;
    desc.bufferBytes = static_cast<uint32_t>(tone.size() * 2);
    desc.format = &format;
    SoundBuffer* source = nullptr;
    manager.Device()->CreateSoundBuffer(&desc, &source, nullptr);
    void* data = nullptr;
    uint32_t bytes = 0;
    // Locking the whole buffer from offset 0 leaves nothing to wrap round, so the second pointer
    // and length are null.
    source->Lock(0, desc.bufferBytes, &data, &bytes, nullptr, nullptr, 0);
    std::memcpy(data, tone.data(), bytes);
    source->Unlock(data, bytes, nullptr, 0);
    std::vector<SoundBuffer*> voices(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        // Duplicated only after the source has been filled. The source itself is never played,
        // which keeps the count at kVoices.
        manager.Device()->DuplicateSoundBuffer(source, &voices[v]);
        // The settings differ per voice: pan runs from -9000 to 9600, volume from 0 to -620 and
        // frequency from 22050 to 31691, so the voices do not share one resampling step.
        voices[v]->SetPan(v * 600 - 9000);
        voices[v]->SetVolume(-v * 20);
        voices[v]->SetFrequency(22050 + v * 311);
        // At 31691 Hz the tone lasts only about 0.7 s, so without looping the voice would fall
        // silent within the first pull.
        voices[v]->Play(0, 0, DSBPLAY_LOOPING);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Testing::Pull(kFrames));
    // The benchmark library may call this function several times while it settles the iteration
    // count, and the manager is shared, so the voices of one call must not remain for the next.
    for (SoundBuffer* voice : voices)
        voice->Release();
    source->Release();
}
BENCHMARK(Mix32Ours)->Name("Mix32/ours")->Unit(benchmark::kMillisecond);

void Mix32Reference(benchmark::State& state) {
    // The voices as they come out of resampling: stereo at the output rate.
    std::vector<std::vector<int16_t>> voices(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        // Playing a 440 Hz tone faster raises its pitch by the same ratio: voice 31 comes to 440 *
        // 31691 / 22050, about 632 Hz.
        std::vector<int16_t> mono = Tone(440.0 * (22050 + v * 311) / 22050, 44100, kFrames);
        voices[v].resize(2 * kFrames);
        for (uint32_t i = 0; i < kFrames; ++i)
            voices[v][2 * i] = voices[v][2 * i + 1] = mono[i];
    }
    std::vector<int16_t> out(2 * kFrames);
    for (auto _ : state) {
        // SDL adds into the destination, so without clearing, each pass would pile onto the last
        // until the samples saturated. At volume 120 of 128 the 32 voices peak at no more than
        // 27000.
        std::fill(out.begin(), out.end(), 0);
        for (const std::vector<int16_t>& voice : voices)
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(voice.data()), AUDIO_S16SYS,
                               static_cast<Uint32>(out.size() * 2), SDL_MIX_MAXVOLUME - 8);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Mix32Reference)->Name("Mix32/reference")->Unit(benchmark::kMillisecond);

std::string CacheFile() {
    // Must match where LoadSoundFile puts its cache under the data folder given to SetDataFolder;
    // otherwise LoadCold would delete nothing and time warm loads.
    return TheSetting().root + "/data/cached/effect.wav";
}

void LoadCold(benchmark::State& state) {
    Tamo::DSoundManager& manager = Manager();
    for (auto _ : state) {
        state.PauseTiming();
        // Removed before each load, outside the timing, because the load before it wrote the cache
        // again. The result is ignored, as the file may not exist yet on the first pass.
        std::remove(CacheFile().c_str());
        state.ResumeTiming();
        if (!manager.LoadSoundFile(1, "effect"))
            BenchCheck::Fail(state, "the Ogg effect did not load");
    }
}

void LoadWarm(benchmark::State& state) {
    Tamo::DSoundManager& manager = Manager();
    manager.LoadSoundFile(1, "effect");  // writes the cache
    for (auto _ : state) {
        if (!manager.LoadSoundFile(1, "effect"))
            BenchCheck::Fail(state, "the cached effect did not load");
    }
}

void PlainRead(benchmark::State& state) {
    // Makes sure the cache file exists even when this benchmark runs alone; file_size throws if it
    // is missing.
    Manager().LoadSoundFile(1, "effect");
    std::vector<char> bytes(std::filesystem::file_size(CacheFile()));
    for (auto _ : state) {
        // Opening and closing are timed along with the read, while the buffer is allocated once
        // beforehand.
        std::FILE* file = std::fopen(CacheFile().c_str(), "rb");
        if (!file || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            std::abort();
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(LoadCold)->Name("OggCold/ours")->Unit(benchmark::kMillisecond);
// LoadWarm is registered twice because pairs are matched by name: it is the reference for the cold
// load and the measured side against the plain read.
BENCHMARK(LoadWarm)->Name("OggCold/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadWarm)->Name("OggWarm/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Name("OggWarm/reference")->Unit(benchmark::kMillisecond);

}  // namespace

TAMO_BENCHMARK_MAIN()
