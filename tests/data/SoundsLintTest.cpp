// The sounds and tracks family: the 19 effects and the music list's pieces as files,
// their formats, lengths and levels, and the archive each lies in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <tremor/ivorbisfile.h>

#include "tests/data/DataLint.h"

namespace {

using DataLint::Text;

std::string Asset(const std::string& relative) {
    return TamoTest::ReadWholeFile(std::string(TAMO_ASSET_DIR) + "/" + relative);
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

TEST(SoundsLint, EffectsAreShortLevelAndInTheirFormat) {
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

TEST(SoundsLint, TracksMatchTheirNamesAndListedLengths) {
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

// Every Ogg piece loops without a click: where its last sample runs into its first,
// the step stays under -30 dBFS (the music's own steps inside a bar go well above that,
// so only the seam is held to it).
TEST(SoundsLint, OggPiecesLoopWithoutAStep) {
    const double limit = 32768 * std::pow(10.0, -30.0 / 20);
    int pieces = 0;
    for (const auto& [track, slot] : DataLint::ReadMusicList().tracks) {
        if (track.fileName.size() < 4 || track.fileName.substr(track.fileName.size() - 4) != ".ogg")
            continue;
        SCOPED_TRACE(track.fileName);
        int channels = 0;
        std::vector<int16_t> samples = DecodeOgg(
            std::string(TAMO_ASSET_DIR) + "/" + Text(66) + "/" + track.fileName, channels);
        ASSERT_GT(channels, 0);
        const std::size_t frames = samples.size() / channels;
        ASSERT_GT(frames, 882u) << "shorter than 20 ms";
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
