// Sample music over the sample library: the sound manager with its use-sample-library
// flag owns the library's output, the music interface plays sample songs and modules.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/FModMusicInterface.h"
#include "tests/framework/sound/MusicFixture.h"
#include "tools/assetgen/SoundWriter.h"

namespace Tamo {

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

class SampleMusic : public MusicTest {
protected:
    void SetUp() override {
        MusicTest::SetUp();
        sound = std::make_unique<DSoundManager>(1, true);
        ASSERT_TRUE(sound->IsReady());
        music = std::make_unique<FModMusicInterface>();
    }
    void TearDown() override {
        // As the application ends: the music interface goes before the manager.
        music.reset();
        sound.reset();
        MusicTest::TearDown();
    }
    std::string CachePath(const std::string& base) {
        return home.Path("data/cached/" + base + ".wav");
    }
    // A plain WAV cache file for base: mono 16-bit samples.
    void WriteCache(const std::string& base, uint32_t rate, const std::vector<int16_t>& samples) {
        AssetGen::SoundSpec spec;
        spec.channels = 1;
        spec.rate = rate;
        spec.bits = 16;
        fs::create_directories(home.Path("data/cached"));
        ASSERT_TRUE(AssetGen::WriteBytes(CachePath(base),
                                         AssetGen::WavFile(spec, AssetGen::PcmBytes(samples, 16))));
    }
    int LiveSamples() { return FModHook().Counts().samples; }

    std::unique_ptr<DSoundManager> sound;
    std::unique_ptr<FModMusicInterface> music;
};

TEST_F(SampleMusic, TheFirstLoadDecodesAndCachesTheSecondReadsTheCacheByBaseName) {
    Copy("music440.ogg", "music/a/theme.ogg");
    ASSERT_TRUE(music->LoadSampleSong(3, "music\\a\\theme", true));
    std::vector<uint8_t> cache = ReadBytes(CachePath("theme"));
    ASSERT_GE(cache.size(), 44u);
    EXPECT_EQ(std::string(cache.begin(), cache.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(cache, 4), cache.size() - 8);
    EXPECT_EQ(std::string(cache.begin() + 8, cache.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(cache, 16), 16u);
    EXPECT_EQ(Le32(cache, 24), 44100u);
    EXPECT_EQ(Le32(cache, 28), 44100u * 4);
    EXPECT_EQ(std::string(cache.begin() + 36, cache.begin() + 40), "data");
    EXPECT_EQ(Le32(cache, 40), cache.size() - 44);
    EXPECT_EQ(Le32(cache, 40), 44100u * 4);

    // Another folder, another file, the same base name: the cache answers, and a
    // changed ".ogg" is not noticed.
    Copy("mono22050.ogg", "music/b/theme.ogg");
    FModHook().Clear();
    ASSERT_TRUE(music->LoadSampleSong(4, "music\\b\\theme", false));
    std::string log = FModHook().Log();
    EXPECT_EQ(log.find("theme.ogg"), std::string::npos) << log;
    EXPECT_EQ(ReadBytes(CachePath("theme")), cache);

    music->PlaySong(4, 0, false);
    EXPECT_TRUE(music->IsSongPlaying(4));
    EXPECT_NEAR(MeasureLeft(Pull(8820)).hz, 440.0, 440.0 * 0.02);
}

// A lock may hand out less than was asked for: the cache takes the part's own
// length, in its header and its data, and never reads past the part.
TEST_F(SampleMusic, TheCacheHoldsWhatTheLockHandedOut) {
    auto limit = reinterpret_cast<TamoMusicTest_LimitSampleLock_t>(
        FModInstance()->module->Find("TamoMusicTest_LimitSampleLock"));
    ASSERT_NE(limit, nullptr);
    limit(1000);
    Copy("music440.ogg", "short.ogg");
    EXPECT_TRUE(music->LoadSampleSong(1, "short", false));
    limit(0);
    std::vector<uint8_t> cache = ReadBytes(CachePath("short"));
    ASSERT_EQ(cache.size(), 44u + 1000u);
    EXPECT_EQ(Le32(cache, 40), 1000u);
    EXPECT_EQ(Le32(cache, 4), 1000u + 36u);
}

TEST_F(SampleMusic, JoiningSamplesOfDifferentRatesFailsAndKeepsNoSample) {
    WriteCache("intro44", 44100, std::vector<int16_t>(1000, 100));
    WriteCache("loop22", 22050, std::vector<int16_t>(500, 100));
    const int before = LiveSamples();
    EXPECT_FALSE(music->JoinIntroAndLoop(5, "intro44", "loop22", true));
    EXPECT_EQ(LiveSamples(), before);
    // A missing part frees the other one too.
    EXPECT_FALSE(music->JoinIntroAndLoop(5, "intro44", "absent", true));
    EXPECT_FALSE(music->JoinIntroAndLoop(5, "absent", "intro44", true));
    EXPECT_EQ(LiveSamples(), before);
    FModSongRecord record;
    EXPECT_FALSE(music->GetSongRecord(5, record));
}

TEST_F(SampleMusic, AJoinedSamplePlaysTheIntroOnceThenExactlyItsLoopPart) {
    // A ramp: every frame's value tells where in the joined sample it comes from.
    std::vector<int16_t> intro(1000), loop(500);
    for (int i = 0; i < 1000; ++i)
        intro[i] = static_cast<int16_t>(i * 10);
    for (int i = 0; i < 500; ++i)
        loop[i] = static_cast<int16_t>(10000 + i * 10);
    WriteCache("intro", 44100, intro);
    WriteCache("loop", 44100, loop);
    const int before = LiveSamples();
    ASSERT_TRUE(music->JoinIntroAndLoop(6, "intro", "loop", true));
    EXPECT_EQ(LiveSamples(), before + 1);  // only the joined one stays
    EXPECT_NE(FModHook().Log().find("FSOUND_Sample_SetLoopPoints(p,1000,500)"), std::string::npos);

    music->PlaySong(6, 0, false);
    std::vector<int16_t> out = Pull(1500 + 3 * 500);
    for (size_t frame = 0; frame < out.size() / 2; ++frame) {
        size_t from = frame < 1500 ? frame : 1000 + (frame - 1500) % 500;
        int16_t expected = from < 1000 ? intro[from] : loop[from - 1000];
        ASSERT_EQ(out[2 * frame], expected) << "frame " << frame;
        ASSERT_EQ(out[2 * frame + 1], expected) << "frame " << frame;
    }
}

TEST_F(SampleMusic, FadesStopWhenSilentAndFadeOutAllReachesEverySong) {
    WriteCache("a", 44100, std::vector<int16_t>(44100, 1000));
    WriteCache("b", 44100, std::vector<int16_t>(44100, 1000));
    ASSERT_TRUE(music->LoadSampleSong(1, "a", true));
    ASSERT_TRUE(music->LoadSampleSong(2, "b", true));
    ASSERT_TRUE(music->LoadSong(3, Copy("tune.xm", "tune.xm")));
    for (int id : {1, 2, 3})
        music->PlaySong(id, 0, false);
    for (int id : {1, 2, 3})
        EXPECT_TRUE(music->IsSongPlaying(id)) << id;

    // A silent song with stop-when-silent: at the next update it stays at 0 and stops.
    music->SetSongVolume(1, 0.0);
    music->FadeOutSong(1, true, 0.1);
    music->UpdateFades();
    FModSongRecord record;
    ASSERT_TRUE(music->GetSongRecord(1, record));
    EXPECT_EQ(record.volume, 0.0);
    EXPECT_FALSE(music->IsSongPlaying(1));

    music->FadeOutAllSongs(true, 0.5);
    for (int update = 0; update < 3; ++update)
        music->UpdateFades();
    for (int id : {2, 3}) {
        ASSERT_TRUE(music->GetSongRecord(id, record));
        EXPECT_EQ(record.volume, 0.0) << id;
        EXPECT_EQ(record.peakVolume, 1.0) << id;
        EXPECT_FALSE(music->IsSongPlaying(id)) << id;
    }

    // A fade-in starts the module again and rises to the peak, which stays 1.0.
    music->FadeInSong(3, -1, 0.25, false);
    EXPECT_TRUE(music->IsSongPlaying(3));
    for (int update = 0; update < 5; ++update)
        music->UpdateFades();
    ASSERT_TRUE(music->GetSongRecord(3, record));
    EXPECT_EQ(record.volume, 1.0);
    // The songs stay with the library: unloading does nothing here.
    music->UnloadAllSongs();
    EXPECT_TRUE(music->GetSongRecord(3, record));
}

TEST_F(SampleMusic, AnMp3EffectLoadsThroughTheSampleLibraryIsCachedAndPlays) {
    Copy("music440.mp3", "sounds/beep.mp3");
    ASSERT_TRUE(sound->LoadSoundFile(7, "sounds\\beep"));
    EXPECT_TRUE(fs::exists(home.Path("data/cached/sounds/beep.wav")));
    Platform::Audio::WaveFormat format;
    ASSERT_NE(sound->Buffer(7), nullptr);
    sound->Buffer(7)->GetFormat(&format);
    EXPECT_EQ(format.samplesPerSec, 44100u);
    EXPECT_EQ(format.channels, 2);
    SoundInstance* instance = sound->CreateInstance(7);
    ASSERT_NE(instance, nullptr);
    instance->StartPlayback(false, true);
    Pull(4410);
    EXPECT_NEAR(MeasureLeft(Pull(8820)).hz, 440.0, 440.0 * 0.02);
    // Without the flag no ".mp3" loads.
    EXPECT_FALSE(DSoundManager(1, false).LoadFModSound(8, "sounds/beep.mp3"));
}

// The library's own streams, which neither music interface uses: a disk file found
// by the program's path rules, played on a voice of its own until it is closed.
TEST_F(SampleMusic, TheLibraryStreamsADiskFileUntilItIsClosed) {
    FMOD_INSTANCE* fmod = FModInstance();
    Copy("music440.ogg", "music/Stream.ogg");
    EXPECT_EQ(fmod->FSOUND_Stream_OpenFile("music\\missing.ogg", 0, 0), nullptr);
    FSOUND_STREAM* stream =
        fmod->FSOUND_Stream_OpenFile("music\\stream.ogg", FSOUND_LOOP_NORMAL, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FModHook().Counts().streams, 1);
    EXPECT_EQ(fmod->FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    Pull(44100);
    // Round its one-second loop and on.
    Measure m = MeasureLeft(Pull(22050));
    EXPECT_NEAR(m.hz, 440.0, 440.0 * 0.02);
    EXPECT_NEAR(m.amplitude, 20000, 20000 * 0.02);
    EXPECT_TRUE(fmod->FSOUND_Stream_Close(stream));
    EXPECT_EQ(FModHook().Counts().streams, 0);
    EXPECT_EQ(MeasureLeft(Pull(4410)).amplitude, 0.0);
    EXPECT_FALSE(fmod->FSOUND_Stream_Close(stream));
    EXPECT_EQ(fmod->FSOUND_Stream_Play(0, stream), -1);
}

TEST_F(SampleMusic, TheManagerClosesTheLibraryThenUnloadsIt) {
    WriteCache("a", 44100, std::vector<int16_t>(44100, 1000));
    ASSERT_TRUE(music->LoadSampleSong(1, "a", true));
    music->PlaySong(1, 0, false);
    Pull(1000);
    const int freed = Platform::Module::FreeCount();
    music.reset();
    EXPECT_NE(FModInstance(), nullptr);  // the manager still holds it
    const int voices = Platform::Audio::LiveStreamVoices();
    sound.reset();
    EXPECT_EQ(FModInstance(), nullptr);
    // The sample library and the built-in sound library.
    EXPECT_EQ(Platform::Module::FreeCount(), freed + 2);
    // FSOUND_Close took the 64 channels' voices out of the mixer before the unload.
    EXPECT_EQ(Platform::Audio::LiveStreamVoices(), voices - 64);
}

}  // namespace

}  // namespace Tamo
