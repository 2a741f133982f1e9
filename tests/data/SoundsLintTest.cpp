// The sounds and tracks family: the 19 effects and the music list's pieces as files,
// their formats, lengths and levels, the archive each lies in, and each loaded by the
// game's own sound manager and music interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include "framework/resources/PakInterface.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/MusicLibraries.h"
#include "framework/util/StringHelpers.h"
#include "platform/audio/AudioTesting.h"
#include "tests/data/DataLint.h"

namespace {

using DataLint::Text;

std::string Asset(const std::string& relative) {
    return TamoTest::ReadWholeFile(DataLint::AssetPath(relative));
}

uint32_t U32(const std::string& b, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}
unsigned U16(const std::string& b, std::size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8;
}

// The length of an Ogg Vorbis stream at 44.1 kHz: the last page's granule position.
double OggSeconds(const std::string& b) {
    std::size_t at = b.rfind("OggS");
    if (at == std::string::npos || at + 14 > b.size())
        return 0;
    uint64_t granule = U32(b, at + 6) | uint64_t(U32(b, at + 10)) << 32;
    return granule / 44100.0;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A whole Ogg Vorbis file decoded to interleaved 16-bit samples; empty when it does
// not decode.
std::vector<int16_t> DecodeOgg(const std::string& path, int& channels) {
    std::vector<int16_t> samples;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return samples;
    OggVorbis_File vf;
    if (ov_open(file, &vf, nullptr, 0) < 0) {
        std::fclose(file);
        return samples;
    }
    channels = ov_info(&vf, -1)->channels;
    char buffer[8192];
    int bitstream = 0;
    long got;
    while ((got = ov_read(&vf, buffer, sizeof buffer, &bitstream)) > 0) {
        std::size_t at = samples.size();
        samples.resize(at + std::size_t(got) / 2);
        std::memcpy(samples.data() + at, buffer, std::size_t(got));
    }
    ov_clear(&vf);
    return samples;
}

void CheckEffects() {
    std::vector<std::string> data = DataLint::ArchiveNames(Text(14));
    for (int k = 1; k <= 19; ++k) {
        std::string name = Text(73) + "\\" + Text(73 + k);
        SCOPED_TRACE(name);
        bool ogg = k >= 18;
        // 18 and 19 take the Ogg path of the sound loader, so no WAV of their name.
        EXPECT_TRUE(Contains(data, DataLint::LookupForm(name + (ogg ? ".ogg" : ".wav"))));
        EXPECT_FALSE(Contains(data, DataLint::LookupForm(name + (ogg ? ".wav" : ".ogg"))));
        std::string file = Text(73) + "/" + Text(73 + k) + (ogg ? ".ogg" : ".wav");
        std::string bytes = Asset(file);
        ASSERT_GE(bytes.size(), 44u);
        if (ogg) {
            EXPECT_EQ(bytes.substr(0, 4), "OggS");
            double seconds = OggSeconds(bytes);
            EXPECT_GT(seconds, 0.1);
            EXPECT_LT(seconds, 4.0);
            continue;
        }
        ASSERT_EQ(bytes.substr(0, 4), "RIFF");
        ASSERT_EQ(bytes.substr(12, 4), "fmt ");
        EXPECT_EQ(U16(bytes, 22), 1u) << "mono";
        EXPECT_EQ(U32(bytes, 24), 44100u);
        EXPECT_EQ(U16(bytes, 34), 16u);
        std::size_t data = bytes.find("data");
        ASSERT_NE(data, std::string::npos);
        uint32_t size = U32(bytes, data + 4);
        double seconds = size / 2 / 44100.0;
        EXPECT_LT(seconds, 1.5);
        int peak = 0;
        for (std::size_t i = data + 8; i + 1 < data + 8 + size && i + 1 < bytes.size(); i += 2)
            peak = std::max(peak, std::abs(int(int16_t(U16(bytes, i)))));
        double dbfs = 20 * std::log10(std::max(1, peak) / 32768.0);
        EXPECT_GE(dbfs, -12.0);
        EXPECT_LE(dbfs, -1.0);
        if (k == 4) {
            EXPECT_LT(seconds, 0.25) << "sound 4 is shifted in pitch, so it is short";
        }
    }
}

TEST(SoundsLint, EffectsAreShortLevelAndInTheirFormat) {
    CheckEffects();
}

// Effect k's samples as the build wrote them: the WAV's data, or the Ogg decoded.
std::vector<int16_t> EffectSamples(int k) {
    bool ogg = k >= 18;
    std::string file = Text(73) + "/" + Text(73 + k) + (ogg ? ".ogg" : ".wav");
    std::vector<int16_t> samples;
    if (ogg) {
        int channels = 0;
        return DecodeOgg(DataLint::AssetPath(file), channels);
    }
    std::string bytes = Asset(file);
    std::size_t data = bytes.find("data");
    if (data == std::string::npos || data + 8 > bytes.size())
        return samples;
    std::size_t end = std::min<std::size_t>(bytes.size(), data + 8 + U32(bytes, data + 4));
    for (std::size_t i = data + 8; i + 1 < end; i += 2)
        samples.push_back(int16_t(U16(bytes, i)));
    return samples;
}

// Every effect dies away to silence: its last sample is at the noise floor and its last
// 2 ms stay below -36 dBFS, which a sound cut off or ended by a fade of a few
// milliseconds does not (a click). And none clips.
void CheckEffectEnds() {
    const int floor = 33;                                    // -60 dBFS
    const double tail = 32768 * std::pow(10.0, -36.0 / 20);  // 528
    const double clip = 32768 * std::pow(10.0, -0.5 / 20);
    for (int k = 1; k <= 19; ++k) {
        SCOPED_TRACE(Text(73 + k));
        std::vector<int16_t> s = EffectSamples(k);
        ASSERT_GT(s.size(), 441u) << "shorter than 10 ms";
        EXPECT_LE(std::abs(int(s.back())), floor)
            << "ends on a step: the last sample is " << s.back();
        int last = 0, peak = 0;
        for (std::size_t i = s.size() - 88; i < s.size(); ++i)
            last = std::max(last, std::abs(int(s[i])));
        for (int16_t v : s)
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_LE(last, tail) << "no fade to silence: the last 2 ms peak at " << last;
        EXPECT_LE(peak, clip) << "clips: peak " << peak;
    }
}

TEST(SoundsLint, EveryEffectEndsInAFadeToSilence) {
    CheckEffectEnds();
}

// The share of a sound's energy above `hz`, from its spectrum (a radix-2 FFT of the
// whole sound, zero-padded).
double EnergyAbove(const std::vector<int16_t>& samples, double hz) {
    std::size_t n = 1;
    while (n < samples.size())
        n *= 2;
    std::vector<std::complex<double>> x(n);
    for (std::size_t i = 0; i < samples.size(); ++i)
        x[i] = samples[i];
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len *= 2) {
        std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                std::complex<double> a = x[i + k], b = x[i + k + len / 2] * wk;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
    double total = 0, above = 0;
    for (std::size_t i = 1; i <= n / 2; ++i) {
        double e = std::norm(x[i]);
        total += e;
        if (double(i) * 44100.0 / double(n) > hz)
            above += e;
    }
    return total > 0 ? above / total : 0;
}

// The card sounds (laid down, moved, drawn away, turned over) are soft: under 1% of their
// energy lies above 8 kHz (white noise holds about 64% there).
void CheckCardSounds() {
    for (int k : {4, 5, 8, 13}) {
        SCOPED_TRACE(Text(73 + k));
        double share = EnergyAbove(EffectSamples(k), 8000);
        EXPECT_LT(share, 0.01) << "a card sound with " << share * 100
                               << "% of its energy above 8 kHz";
    }
}

TEST(SoundsLint, CardSoundsHaveLittleEnergyAbove8kHz) {
    CheckCardSounds();
}

// A 16-bit mono 44.1 kHz WAV of these samples.
std::string Wav(const std::vector<int16_t>& samples) {
    uint32_t size = uint32_t(samples.size() * 2);
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](unsigned v) { return std::string{char(v), char(v >> 8)}; };
    std::string wav = "RIFF" + u32(36 + size) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                      u32(44100) + u32(88200) + u16(2) + u16(16) + "data" + u32(size);
    for (int16_t v : samples)
        wav += u16(uint16_t(v));
    return wav;
}

// `seconds` of a square wave at full scale.
std::string LoudWav(double seconds) {
    std::vector<int16_t> samples(std::size_t(seconds * 44100));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 50) % 2 ? 32767 : -32767;
    return Wav(samples);
}

// `seconds` of white noise at half scale, faded in and out over its whole length.
std::string NoiseWav(double seconds) {
    std::vector<int16_t> samples(std::size_t(seconds * 44100));
    uint32_t state = 12345;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        double white = int32_t(state) / 2147483648.0;
        samples[i] = int16_t(white * 16000 * std::sin(M_PI * double(i) / double(samples.size())));
    }
    return Wav(samples);
}

// A broken copy of an effect fails its check with the message that names the fault.
TEST(SoundsLintBroken, EachFaultIsFound) {
    const struct {
        int sound;
        std::string extension;
        std::string wav;
        void (*check)();
        std::vector<std::string> messages;
    } kBreaks[] = {
        // Two seconds at full scale: too long, and clipping.
        {1, ".wav", LoudWav(2.0), CheckEffects, {"seconds", "dbfs"}},
        // A WAV in the Ogg effect's file: the Ogg path would not decode it.
        {18, ".ogg", LoudWav(2.0), CheckEffects, {"OggS"}},
        // Rain stopped mid-sound: it ends on a full-scale sample, with no fade.
        {10, ".wav", LoudWav(0.6), CheckEffectEnds, {"ends on a step", "no fade", "clips"}},
        // The card's move as white noise: bright, however well it fades.
        {5, ".wav", NoiseWav(0.25), CheckCardSounds, {"above 8 kHz"}},
    };
    for (const auto& b : kBreaks) {
        std::string relative = Text(73) + "/" + Text(73 + b.sound) + b.extension;
        SCOPED_TRACE(relative);
        TamoTest::TempHome home;
        std::filesystem::path copy = home.Path("assets/" + relative);
        std::filesystem::create_directories(copy.parent_path());
        TamoTest::WriteWholeFile(copy.string(), b.wav);
        DataLint::ScopedAssetOverlay broken(home.Path("assets"));
        std::vector<std::string> failures = DataLint::FailuresOf(b.check);
        for (const std::string& message : b.messages)
            EXPECT_TRUE(DataLint::AnyHolds(failures, message))
                << message << ": " << failures.size() << " failures"
                << (failures.empty() ? "" : ", the first: " + failures.front());
    }
}

void CheckTracks() {
    std::vector<std::string> first = DataLint::ArchiveNames(Text(13));
    std::vector<std::string> second = DataLint::ArchiveNames(Text(14));
    for (const auto& [track, slot] : DataLint::ReadMusicList().tracks) {
        const std::string& file = track.fileName;
        SCOPED_TRACE(file);
        std::string bytes = Asset(Text(66) + "/" + file);
        std::string entry = DataLint::LookupForm(Text(66) + "\\" + file);
        EXPECT_TRUE(Contains(slot == 0 ? first : second, entry)) << "not in its archive";
        if (file.size() > 3 && file.substr(file.size() - 3) == ".xm") {
            ASSERT_GE(bytes.size(), 80u);
            EXPECT_EQ(bytes.substr(0, 17), "Extended Module: ");
            EXPECT_EQ(U16(bytes, 66), 0u) << "the module restarts at order 0";
            continue;
        }
        EXPECT_EQ(bytes.substr(0, 4), "OggS");
        double seconds = OggSeconds(bytes);
        EXPECT_GE(seconds, track.playLength) << "the listed length passes the end of the piece";
        if (slot == 0) {
            EXPECT_TRUE(seconds >= 60 && seconds <= 90) << seconds;
        } else if (slot == -1) {
            EXPECT_TRUE(seconds >= 90 && seconds <= 150) << seconds;
        }
    }
}

TEST(SoundsLint, TracksMatchTheirNamesAndListedLengths) {
    CheckTracks();
}

// A listed piece cut short (an effect in its file) fails the tracks check: the game
// would seek past its end when it plays the listed length.
TEST(SoundsLintBroken, AShortTrackIsFound) {
    std::string file;
    for (const auto& [track, slot] : DataLint::ReadMusicList().tracks)
        if (slot == -1 && track.fileName.find(".ogg") != std::string::npos)
            file = track.fileName;
    ASSERT_FALSE(file.empty()) << "no listed Ogg track";
    TamoTest::TempHome home;
    std::filesystem::path copy = home.Path("assets/" + Text(66) + "/" + file);
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(DataLint::AssetPath(Text(73) + "/" + Text(91) + ".ogg"), copy);
    DataLint::ScopedAssetOverlay broken(home.Path("assets"));
    std::vector<std::string> failures = DataLint::FailuresOf(CheckTracks);
    EXPECT_TRUE(DataLint::AnyHolds(failures, "the listed length passes the end of the piece"))
        << failures.size() << " failures";
}

// The game's own loaders over the packed archives, from the program folder as the game
// starts: the sound manager decodes every effect (the Ogg ones through the per-user
// cache) and the music interface opens every listed track. Lengths are what they
// decoded, not what the files' headers say.
class GameLoaders : public ::testing::Test {
protected:
    void SetUp() override {
        Tamo::SetDataFolder(home.Path("data") + "/");
        Platform::Audio::Testing::SetFaults({});
        Platform::Audio::Testing::SelectOutput(Platform::Audio::Testing::OutputKind::Pull);
        ASSERT_EQ(chdir(TAMO_GAME_DIR), 0);
        DataLint::UseGameTexts();
        // Each test runs in a process of its own, so the archives stay with this one.
        ASSERT_TRUE(Tamo::gPakInterface->AddArchive(Text(13)));
        ASSERT_TRUE(Tamo::gPakInterface->AddArchive(Text(14)));
    }
    TamoTest::TempHome home;
};

TEST_F(GameLoaders, TheSoundManagerLoadsEveryEffect) {
    Tamo::DSoundManager manager(1, false);
    ASSERT_TRUE(manager.IsReady());
    for (int pass = 0; pass < 2; ++pass) {
        // The second start reads the decoded Ogg effects from the cache.
        for (int k = 1; k <= 19; ++k) {
            std::string path = FormatText(Text(3), {Text(73), Text(73 + k)});
            SCOPED_TRACE(path + (pass ? " (cached)" : ""));
            ASSERT_TRUE(manager.LoadSoundFile(k, path));
            Platform::Audio::WaveFormat format;
            ASSERT_NE(manager.Buffer(k), nullptr);
            manager.Buffer(k)->GetFormat(&format);
            EXPECT_EQ(format.channels, 1);
            EXPECT_EQ(format.samplesPerSec, 44100u);
            EXPECT_EQ(format.bitsPerSample, 16);
            ASSERT_GT(format.avgBytesPerSec, 0u);
            double seconds = double(manager.DataLength(k)) / format.avgBytesPerSec;
            EXPECT_GT(seconds, 0.02);
            EXPECT_LT(seconds, k >= 18 ? 4.0 : 1.5);
            if (k >= 18) {
                // The first start decoded it and left it in the cache.
                std::string cache = Tamo::DSoundManager::CacheFileName(path);
                Tamo::ArchiveFileHandle* cached = Tamo::gPakInterface->Open(cache, "rb");
                EXPECT_NE(cached, nullptr) << cache;
                if (cached != nullptr)
                    Tamo::gPakInterface->Close(cached);
            }
        }
        manager.UnloadAllSounds();
    }
}

TEST_F(GameLoaders, TheMusicInterfaceLoadsEveryTrack) {
    DataLint::MusicList list = DataLint::ReadMusicList();
    ASSERT_TRUE(list.problems.empty()) << list.problems.front();
    Tamo::BassMusicInterface music(5);
    int id = 0;
    for (const auto& [track, slot] : list.tracks) {
        std::string path = FormatText(Text(3), {Text(66), track.fileName});
        SCOPED_TRACE(path);
        ASSERT_TRUE(music.LoadSong(++id, path));
        uint32_t handle = music.SongHandle(id);
        ASSERT_NE(handle, 0u);
        uint64_t bytes = Tamo::BassInstance()->BASS_ChannelGetLength(handle);
        if (bytes == static_cast<uint64_t>(-1)) {
            // A module's length is its play order; only streams are measured.
            EXPECT_NE(track.fileName.find(".xm"), std::string::npos) << "a stream of no length";
            continue;
        }
        double seconds = Tamo::BassInstance()->BASS_ChannelBytes2Seconds(handle, bytes);
        EXPECT_GE(seconds, track.playLength) << "the listed length passes the end of the piece";
        EXPECT_GE(track.playLength, 2.0);
    }
    music.UnloadAllSongs();
}

// Every Ogg piece loops without a click: where its last sample runs into its first,
// the step stays under -30 dBFS (the music's own steps inside a bar go well above that,
// so only the seam is held to it). And no piece clips.
TEST(SoundsLint, OggPiecesLoopWithoutAStepAndDoNotClip) {
    const double limit = 32768 * std::pow(10.0, -30.0 / 20);
    int pieces = 0;
    for (const auto& [track, slot] : DataLint::ReadMusicList().tracks) {
        if (track.fileName.size() < 4 || track.fileName.substr(track.fileName.size() - 4) != ".ogg")
            continue;
        SCOPED_TRACE(track.fileName);
        int channels = 0;
        std::vector<int16_t> samples =
            DecodeOgg(DataLint::AssetPath(Text(66) + "/" + track.fileName), channels);
        ASSERT_GT(channels, 0);
        const std::size_t frames = samples.size() / channels;
        ASSERT_GT(frames, 882u) << "shorter than 20 ms";
        int peak = 0;
        for (int16_t v : samples)
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_LE(peak, 32768 * std::pow(10.0, -0.5 / 20)) << "clips: peak " << peak;
        for (int c = 0; c < channels; ++c) {
            auto at = [&](std::size_t frame) { return double(samples[frame * channels + c]); };
            double seam = std::abs(at(0) - at(frames - 1));
            EXPECT_LE(seam, limit)
                << "channel " << c << ": a step of " << seam << " where the end meets the start";
        }
        ++pieces;
    }
    EXPECT_EQ(pieces, 7) << "the title music, the jingle and five tracks";
}

}  // namespace
