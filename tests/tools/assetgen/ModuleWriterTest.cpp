// The tracker-module writer: a tiny module, its bytes read back field by field.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/ModuleWriter.h"

namespace {

int U16At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(U16At(b, at)) | (uint32_t(U16At(b, at + 2)) << 16);
}
std::string TextAt(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return std::string(b.begin() + at, b.begin() + at + n);
}

TEST(AssetgenModuleWriter, WritesHeaderPackedCellsInstrumentAndDeltaCodedSample) {
    AssetGen::XmModule module;
    module.title = "tiny";
    module.tracker = "test";
    module.channels = 2;
    module.tempo = 3;
    module.bpm = 140;
    module.orders = {0, 0};
    AssetGen::XmPattern pattern;
    pattern.rows = {{{49, 1}, {}}, {{}, {0, 1}}};
    module.patterns.push_back(pattern);
    AssetGen::XmInstrument instrument;
    instrument.name = "beep";
    instrument.volumeEnvelope = {{0, 64}, {16, 0}};
    instrument.volumeEnvelopeFlags = 3;
    instrument.volumeSustain = 1;
    instrument.fadeOut = 0x123;
    instrument.sample = {10, 5, -3};
    instrument.loopStart = 1;
    instrument.loopLength = 2;
    instrument.volume = 40;
    instrument.finetune = -16;
    instrument.panning = 100;
    instrument.relativeNote = -12;
    module.instruments.push_back(instrument);

    const std::vector<uint8_t> b = AssetGen::WriteXm(module);
    ASSERT_EQ(b.size(), 658u);

    // Header.
    EXPECT_EQ(TextAt(b, 0, 17), "Extended Module: ");
    EXPECT_EQ(TextAt(b, 17, 20), std::string("tiny") + std::string(16, '\0'));
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(TextAt(b, 38, 20), std::string("test") + std::string(16, '\0'));
    EXPECT_EQ(U16At(b, 58), 0x0104);
    EXPECT_EQ(U32At(b, 60), 276u);
    EXPECT_EQ(U16At(b, 64), 2);    // orders
    EXPECT_EQ(U16At(b, 66), 0);    // restart
    EXPECT_EQ(U16At(b, 68), 2);    // channels
    EXPECT_EQ(U16At(b, 70), 1);    // patterns
    EXPECT_EQ(U16At(b, 72), 1);    // instruments
    EXPECT_EQ(U16At(b, 74), 1);    // linear frequencies
    EXPECT_EQ(U16At(b, 76), 3);    // tempo
    EXPECT_EQ(U16At(b, 78), 140);  // bpm
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 80, b.begin() + 336), std::vector<uint8_t>(256, 0));

    // Pattern: a note with its instrument, two empty cells, an instrument alone.
    EXPECT_EQ(U32At(b, 336), 9u);
    EXPECT_EQ(b[340], 0);
    EXPECT_EQ(U16At(b, 341), 2);  // rows
    EXPECT_EQ(U16At(b, 343), 7);  // packed size
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 345, b.begin() + 352),
              (std::vector<uint8_t>{0x83, 49, 1, 0x80, 0x80, 0x82, 1}));

    // Instrument header.
    const size_t ins = 352;
    EXPECT_EQ(U32At(b, ins), 263u);
    EXPECT_EQ(TextAt(b, ins + 4, 4), "beep");
    EXPECT_EQ(U16At(b, ins + 27), 1);    // samples
    EXPECT_EQ(U32At(b, ins + 29), 40u);  // sample header size
    EXPECT_EQ(U16At(b, ins + 129), 0);
    EXPECT_EQ(U16At(b, ins + 131), 64);
    EXPECT_EQ(U16At(b, ins + 133), 16);
    EXPECT_EQ(U16At(b, ins + 135), 0);
    EXPECT_EQ(b[ins + 225], 2);  // volume points
    EXPECT_EQ(b[ins + 227], 1);  // sustain point
    EXPECT_EQ(b[ins + 233], 3);  // envelope on, with sustain
    EXPECT_EQ(U16At(b, ins + 239), 0x123);

    // Sample header and its delta-coded bytes.
    const size_t smp = ins + 263;
    EXPECT_EQ(U32At(b, smp), 3u);
    EXPECT_EQ(U32At(b, smp + 4), 1u);
    EXPECT_EQ(U32At(b, smp + 8), 2u);
    EXPECT_EQ(b[smp + 12], 40);
    EXPECT_EQ(b[smp + 13], 0xF0);  // finetune -16
    EXPECT_EQ(b[smp + 14], 1);     // forward loop, 8-bit
    EXPECT_EQ(b[smp + 15], 100);
    EXPECT_EQ(b[smp + 16], 0xF4);  // relative note -12
    EXPECT_EQ(TextAt(b, smp + 18, 4), "beep");
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + smp + 40, b.end()),
              (std::vector<uint8_t>{10, 0xFB, 0xF8}));
}

// A note's loudness goes into the volume column (flag bit 2, 0x10 + volume), after the
// note and the instrument; a cell of volume alone is packed as such.
TEST(AssetgenModuleWriter, PacksTheVolumeColumn) {
    AssetGen::XmModule module;
    module.channels = 2;
    module.orders = {0};
    AssetGen::XmPattern pattern;
    pattern.rows = {{{49, 1, 40}, {0, 0, 64}}};
    module.patterns.push_back(pattern);
    const std::vector<uint8_t> b = AssetGen::WriteXm(module);
    ASSERT_GE(b.size(), 351u);
    EXPECT_EQ(U16At(b, 343), 6);  // packed size
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 345, b.begin() + 351),
              (std::vector<uint8_t>{0x87, 49, 1, 0x38, 0x84, 0x50}));
}

}  // namespace
