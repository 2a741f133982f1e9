// The GIF decoder on files built code by code, so that each rule of the format and
// each kind of damage is met exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/resources/ImageLib.h"
#include "tests/framework/resources/ImageFixtures.h"
#include "tests/support/TempHome.h"

namespace Tamo::ImageLib {
namespace {

using ImageTest::BuildGif;
using ImageTest::GifFile;

const std::vector<uint32_t> kFour = {0x112233, 0x445566, 0x778899, 0xAABBCC};

std::vector<uint32_t> Pixels(const Image& image) {
    const uint32_t* p = image.PixelData();
    return {p, p + size_t(image.PixelWidth()) * image.PixelHeight()};
}

class GifLoaderTest : public ::testing::Test {
protected:
    // Writes the file and decodes it; null when refused.
    std::unique_ptr<Image> Load(const std::vector<uint8_t>& bytes) {
        ImageTest::WriteBytes(home.Path("work/t.gif"), bytes);
        return LoadGifImage("t.gif");
    }
    std::unique_ptr<Image> Load(const GifFile& gif) { return Load(BuildGif(gif)); }
    static GifFile Simple(int width, int height, std::vector<uint8_t> indices) {
        GifFile gif;
        gif.globalTable = kFour;
        gif.image.width = width;
        gif.image.height = height;
        gif.image.minimumCodeSize = 2;
        gif.image.indices = std::move(indices);
        return gif;
    }
    TamoTest::TempHome home;
};

TEST_F(GifLoaderTest, SignaturesAndRefusals) {
    struct Case {
        const char* name;
        std::function<void(GifFile&, std::vector<uint8_t>&)> change;
        bool loads;
    } cases[] = {
        {"GIF89a", [](GifFile&, std::vector<uint8_t>&) {}, true},
        {"GIF87a", [](GifFile& g, std::vector<uint8_t>&) { g.signature = "GIF87a"; }, true},
        {"sixth byte unchecked", [](GifFile& g, std::vector<uint8_t>&) { g.signature = "GIF89z"; },
         true},
        {"GIF88a", [](GifFile& g, std::vector<uint8_t>&) { g.signature = "GIF88a"; }, false},
        {"PNG", [](GifFile& g, std::vector<uint8_t>&) { g.signature = "\x89PNG\r\n"; }, false},
        {"trailer first", [](GifFile& g, std::vector<uint8_t>&) { g.beforeImage = {0x3B}; }, false},
        {"width 0", [](GifFile& g, std::vector<uint8_t>&) { g.image.width = 0; }, false},
        {"height 0", [](GifFile& g, std::vector<uint8_t>&) { g.image.height = 0; }, false},
        {"minimum code size 12",
         [](GifFile& g, std::vector<uint8_t>&) {
             g.image.minimumCodeSize = 12;
             g.image.codes = {4096, 1, 4097};
         },
         false},
        {"ends before the image",
         [](GifFile&, std::vector<uint8_t>& bytes) { bytes.resize(13 + 12); }, false},
        {"ends in the descriptor",
         [](GifFile&, std::vector<uint8_t>& bytes) { bytes.resize(13 + 12 + 5); }, false},
        {"empty", [](GifFile&, std::vector<uint8_t>& bytes) { bytes.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifFile gif = Simple(2, 1, {1, 2});
        std::vector<uint8_t> none;
        c.change(gif, none);
        std::vector<uint8_t> bytes = BuildGif(gif);
        c.change(gif, bytes);
        std::unique_ptr<Image> image = Load(bytes);
        EXPECT_EQ(image != nullptr, c.loads);
        if (image && c.loads && gif.image.width == 2) {
            EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF445566, 0xFF778899}));
        }
    }
}

// Graphic control: the transparent index's pixels are 0 in all four channels; a
// later extension with the bit set replaces it, one without leaves it.
TEST_F(GifLoaderTest, TransparentIndex) {
    struct Case {
        std::vector<std::vector<uint8_t>> extensions;
        int transparent;
    } cases[] = {
        {{ImageTest::GraphicControl(2)}, 2},
        {{ImageTest::GraphicControl(-1)}, -1},
        {{ImageTest::GraphicControl(2), ImageTest::GraphicControl(-1)}, 2},
        {{ImageTest::GraphicControl(2), ImageTest::GraphicControl(0)}, 0},
    };
    for (const Case& c : cases) {
        GifFile gif = Simple(4, 1, {0, 1, 2, 3});
        for (const auto& e : c.extensions)
            gif.beforeImage.insert(gif.beforeImage.end(), e.begin(), e.end());
        std::unique_ptr<Image> image = Load(gif);
        ASSERT_NE(image, nullptr);
        std::vector<uint32_t> expected;
        for (int i = 0; i < 4; ++i)
            expected.push_back(i == c.transparent ? 0 : 0xFF000000 | kFour[i]);
        EXPECT_EQ(Pixels(*image), expected) << "transparent " << c.transparent;
    }
}

TEST_F(GifLoaderTest, OtherExtensionsAreSkipped) {
    GifFile plain = Simple(4, 2, {0, 1, 2, 3, 3, 2, 1, 0});
    std::unique_ptr<Image> reference = Load(plain);
    ASSERT_NE(reference, nullptr);

    GifFile dressed = plain;
    auto add = [&](const std::vector<uint8_t>& e) {
        dressed.beforeImage.insert(dressed.beforeImage.end(), e.begin(), e.end());
    };
    add(ImageTest::Extension(0xFE, std::vector<uint8_t>(300, 'c')));  // two sub-blocks
    add(ImageTest::Extension(0xFF, {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}));
    add(ImageTest::Extension(0x01, std::vector<uint8_t>(12, 0x2C)));  // holds ',' bytes
    add(ImageTest::Extension(0x77, {0x3B, 0x3B}));                    // holds trailers
    add({0x00, 0x42});                                                // stray bytes between blocks
    std::unique_ptr<Image> image = Load(dressed);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Pixels(*reference));
}

// Rows are stored in the four passes; each row's colour is its index in the file.
TEST_F(GifLoaderTest, InterlacedRowOrder) {
    struct Case {
        int height;
        std::vector<int> fileOrder;
    } cases[] = {
        {1, {0}},
        {3, {0, 2, 1}},
        {5, {0, 4, 2, 1, 3}},
        {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        GifFile gif;
        gif.image.width = 1;
        gif.image.height = c.height;
        gif.image.interlaced = true;
        for (int i = 0; i < 16; ++i)
            gif.globalTable.push_back(0x010101u * i);
        gif.image.minimumCodeSize = 4;
        for (int i = 0; i < c.height; ++i)
            gif.image.indices.push_back(static_cast<uint8_t>(i));
        std::unique_ptr<Image> image = Load(gif);
        ASSERT_NE(image, nullptr);
        std::vector<uint32_t> expected(c.height);
        for (int i = 0; i < c.height; ++i)
            expected[c.fileOrder[i]] = 0xFF000000 | (0x010101u * i);
        EXPECT_EQ(Pixels(*image), expected);
    }
}

// Codes that refer to the table, including the one being made (previous string plus
// its own first character), with the code width growing on the way.
TEST_F(GifLoaderTest, LzwStringsAndTheCodeBeingDefined) {
    struct Case {
        const char* name;
        std::vector<int> codes;
        std::vector<uint8_t> expected;
    } cases[] = {
        // clear=4 end=5: 6 is being defined as "1"+"1".
        {"code equal to the next", {4, 1, 6, 5}, {1, 1, 1}},
        // 6="1 2", 7="2 1", 8="1 2 1" (sent while being defined), then 6 again.
        {"chained", {4, 1, 2, 6, 8, 6, 5}, {1, 2, 1, 2, 1, 2, 1, 1, 2}},
        // Clear resets the table and the width mid-stream.
        {"clear in the middle", {4, 3, 3, 6, 4, 0, 6, 5}, {3, 3, 3, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifFile gif = Simple(static_cast<int>(c.expected.size()), 1, {});
        gif.image.codes = c.codes;
        std::unique_ptr<Image> image = Load(gif);
        ASSERT_NE(image, nullptr);
        std::vector<uint32_t> expected;
        for (uint8_t i : c.expected)
            expected.push_back(0xFF000000 | kFour[i]);
        EXPECT_EQ(Pixels(*image), expected);
    }
}

// Decoding stops at damage and the image is returned: what was decoded stays, the
// rest is 0 (not colour 0).
TEST_F(GifLoaderTest, DamagedStreamsStopEarly) {
    struct Case {
        const char* name;
        std::vector<int> codes;
        int decoded;  // pixels of index 1 before the stop
    } cases[] = {
        // Three codes make two entries and widen codes to 4 bits; 9 is past 8.
        {"code past the next free one", {4, 1, 1, 1, 9, 1, 5}, 3},
        {"end code", {4, 1, 5, 1, 1}, 1},
        {"no codes", {5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifFile gif = Simple(6, 1, {});
        gif.image.codes = c.codes;
        std::unique_ptr<Image> image = Load(gif);
        ASSERT_NE(image, nullptr);
        std::vector<uint32_t> expected(6, 0);
        for (int i = 0; i < c.decoded; ++i)
            expected[i] = 0xFF445566;
        EXPECT_EQ(Pixels(*image), expected);
    }

    // A file cut inside its data: the rows before the cut are there.
    GifFile gif = Simple(50, 40, std::vector<uint8_t>(2000, 3));
    std::vector<uint8_t> bytes = BuildGif(gif);
    bytes.resize(bytes.size() / 2);
    std::unique_ptr<Image> image = Load(bytes);
    ASSERT_NE(image, nullptr);
    std::vector<uint32_t> pixels = Pixels(*image);
    EXPECT_EQ(pixels[0], 0xFF000000 | kFour[3]);
    EXPECT_EQ(pixels.back(), 0u);
}

// With the table full (4096 entries) a code other than clear ends the picture.
TEST_F(GifLoaderTest, FullTableThenAnotherCodeStops) {
    GifFile gif;
    gif.globalTable.assign(256, 0x000080);
    gif.image.width = 4000;
    gif.image.height = 1;
    gif.image.minimumCodeSize = 8;
    gif.image.codes.push_back(256);
    for (int i = 0; i < 3900; ++i)
        gif.image.codes.push_back(7);
    gif.image.codes.push_back(257);
    std::unique_ptr<Image> image = Load(gif);
    ASSERT_NE(image, nullptr);
    std::vector<uint32_t> pixels = Pixels(*image);
    // 258 + 3838 = 4096 entries after the 3839th code.
    EXPECT_EQ(pixels[3838], 0xFF000080u);
    EXPECT_EQ(pixels[3839], 0u);
}

// Indices past the table's size, or with no table at all, are opaque black; a local
// table replaces the global one.
TEST_F(GifLoaderTest, ColourTables) {
    GifFile two = Simple(4, 1, {0, 1, 2, 3});
    two.globalTable = {0xFF0000, 0x00FF00};
    std::unique_ptr<Image> image = Load(two);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image),
              (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF000000, 0xFF000000}));

    GifFile none = Simple(2, 1, {0, 3});
    none.globalTable.clear();
    image = Load(none);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF000000, 0xFF000000}));

    GifFile local = Simple(2, 1, {0, 1});
    local.image.localTable = {0x0000FF, 0x00FFFF};
    image = Load(local);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF0000FF, 0xFF00FFFF}));
}

// Widths and heights are read unsigned: 40000 columns is not negative.
TEST_F(GifLoaderTest, LargeWidthIsUnsigned) {
    GifFile wide = Simple(40000, 1, std::vector<uint8_t>(40000, 2));
    std::unique_ptr<Image> image = Load(wide);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->PixelWidth(), 40000);
    EXPECT_EQ(image->PixelData()[39999], 0xFF000000 | kFour[2]);
}

// A picture its data could never fill is refused before anything is allocated; the
// densest stream a GIF can hold (each code one pixel longer than the last, up to the
// full table) still fills its whole picture, so no real file meets the bound.
TEST_F(GifLoaderTest, PictureLargerThanItsDataCouldFillIsRefused) {
    struct Case {
        const char* name;
        int width;
        int height;
        bool loads;
    } cases[] = {
        {"4000 x 4000 from a few codes", 4000, 4000, false},
        {"65535 x 65535 from a few codes", 65535, 65535, false},
        {"the same codes, 60 x 60", 60, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifFile gif = Simple(c.width, c.height, {});
        gif.image.codes = {4, 1, 6, 7, 5};
        std::unique_ptr<Image> image = Load(gif);
        EXPECT_EQ(image != nullptr, c.loads);
        if (image) {
            EXPECT_EQ(image->PixelData()[5], 0xFF445566u);
        }
    }

    // Code 1, then 6, 7, ... 4095: strings of 1, 2, ... 4091 pixels, 8370186 in all.
    GifFile dense = Simple(4091, 2046, {});
    dense.image.codes = {4, 1};
    for (int code = 6; code < 4096; ++code)
        dense.image.codes.push_back(code);
    dense.image.codes.push_back(5);
    const std::vector<uint8_t> bytes = BuildGif(dense);
    std::unique_ptr<Image> image = Load(bytes);
    ASSERT_NE(image, nullptr);
    const std::vector<uint32_t> pixels = Pixels(*image);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF445566u), 4091 * 2046);
    // The same stream cut to a third can no longer fill it.
    EXPECT_EQ(Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 3))),
              nullptr);
}

}  // namespace
}  // namespace Tamo::ImageLib
