// The TGA decoder's header rules and its handling of short files.
#include <gtest/gtest.h>

#include <functional>

#include "framework/resources/ImageLib.h"
#include "tests/framework/resources/ImageFixtures.h"
#include "tests/support/TempHome.h"

namespace Tamo::ImageLib {
namespace {

// Each test puts a header and pixel bytes together in memory, writes them as a file under a
// temporary home and loads that file through LoadTgaImage. A null result means the file was
// refused, and otherwise the pixels are compared as 32-bit words. The eight byte values here all
// differ, so a swapped or shifted byte shows up in the comparison.
const std::vector<uint8_t> kTwoPixels = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(TgaLoader, HeaderRules) {
    TamoTest::TempHome home;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        bool loads;
    } cases[] = {
        {"32 bits, top-left, 8 alpha bits", [](std::vector<uint8_t>&) {}, true},
        {"24 bits", [](std::vector<uint8_t>& f) { f[16] = 24; }, false},
        {"bottom-up rows", [](std::vector<uint8_t>& f) { f[17] = 0x08; }, false},
        {"no alpha bits", [](std::vector<uint8_t>& f) { f[17] = 0x20; }, false},
        {"run-length coded", [](std::vector<uint8_t>& f) { f[2] = 10; }, false},
        {"colour-mapped", [](std::vector<uint8_t>& f) { f[2] = 1; }, false},
        {"header of 17 bytes", [](std::vector<uint8_t>& f) { f.resize(17); }, false},
        {"empty file", [](std::vector<uint8_t>& f) { f.clear(); }, false},
        {"width 0", [](std::vector<uint8_t>& f) { f[12] = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = ImageTest::TgaHeader(2, 1);
        file.insert(file.end(), kTwoPixels.begin(), kTwoPixels.end());
        // The change runs after the pixels are appended, so resize(17) leaves a file of 17 bytes
        // in all. Done earlier, the pixels would fill the header up again to 25 bytes.
        c.change(file);
        ImageTest::WriteBytes(home.Path("work/t.tga"), file);
        std::unique_ptr<Image> image = LoadTgaImage("t.tga");
        // A wrong result ends the whole test, so the cases after it are not run.
        ASSERT_EQ(image != nullptr, c.loads);
        if (image) {
            // The first byte of a pixel lands in the lowest bits: 1, 2, 3, 4 give 0x04030201.
            EXPECT_EQ(image->PixelData()[0], 0x04030201u);
            EXPECT_EQ(image->PixelData()[1], 0x08070605u);
        }
    }
}

// The ID field and a colour map come before the pixels and are stepped over.
TEST(TgaLoader, SkipsIdFieldAndColourMap) {
    TamoTest::TempHome home;
    std::vector<uint8_t> file = ImageTest::TgaHeader(2, 1);
    file[0] = 5;   // ID length
    file[1] = 1;   // a colour map is present
    file[5] = 3;   // of 3 entries
    file[7] = 24;  // of 3 bytes each
    file.insert(file.end(), 5, 0xEE);
    // 3 entries of 3 bytes make 9. With the 5 ID bytes, the pixels start 14 bytes after the
    // header.
    file.insert(file.end(), 9, 0xDD);
    file.insert(file.end(), kTwoPixels.begin(), kTwoPixels.end());
    ImageTest::WriteBytes(home.Path("work/t.tga"), file);
    std::unique_ptr<Image> image = LoadTgaImage("t.tga");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->PixelData()[0], 0x04030201u);
    EXPECT_EQ(image->PixelData()[1], 0x08070605u);
}

// Pixels the file does not hold are 0, down to the byte.
TEST(TgaLoader, ShortPixelDataIsZero) {
    TamoTest::TempHome home;
    std::vector<uint8_t> file = ImageTest::TgaHeader(3, 2);
    // A 3 x 2 image needs 24 bytes, and 6 are given: one whole pixel and half of the second.
    file.insert(file.end(), {1, 2, 3, 4, 5, 6});
    ImageTest::WriteBytes(home.Path("work/t.tga"), file);
    std::unique_ptr<Image> image = LoadTgaImage("t.tga");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->PixelWidth(), 3);
    ASSERT_EQ(image->PixelHeight(), 2);
    const uint32_t* p = image->PixelData();
    EXPECT_EQ(p[0], 0x04030201u);
    EXPECT_EQ(p[1], 0x00000605u);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(p[i], 0u);
}

}  // namespace
}  // namespace Tamo::ImageLib
