// How LoadImageFile picks decoders and merges alpha images.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/resources/ImageLib.h"
#include "platform/system/DebugOutput.h"
#include "tests/framework/resources/ImageFixtures.h"
#include "tests/support/TempHome.h"

namespace Tamo::ImageLib {
namespace {

using ImageTest::Pattern;
using ImageTest::Picture;

Picture Solid(int width, int height, uint32_t colour) {
    return Picture{width, height, std::vector<uint32_t>(size_t(width) * height, colour)};
}

Picture Of(const Image& image) {
    const uint32_t* p = image.PixelData();
    return Picture{image.PixelWidth(), image.PixelHeight(),
                   std::vector<uint32_t>(p, p + size_t(image.PixelWidth()) * image.PixelHeight())};
}

class ImageLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(home.Path("work/images"));
        std::filesystem::create_directories(home.Path("work/dotted.dir"));
        gAlphaComposeColor = 0xFFFFFF;
    }
    std::string At(const std::string& name) { return home.Path("work/" + name); }
    TamoTest::TempHome home;
};

// The decoder is chosen by extension, case-blind; without one the first of the fixed
// order that decodes wins; an unknown extension tries nothing.
TEST_F(ImageLoadTest, ExtensionPicksTheDecoder) {
    ImageTest::WritePng(At("images/card.png"), Solid(2, 2, 0xFF112233));
    ImageTest::WriteTga(At("images/card.tga"), Solid(3, 1, 0xFF445566));
    ImageTest::WriteTga(At("images/only.tga"), Solid(1, 4, 0x80AABBCC));
    ImageTest::WriteTga(At("dotted.dir/plain.tga"), Solid(5, 1, 0xFF000001));
    ImageTest::WriteTga(At("images/card.bmp"), Solid(1, 1, 0xFF000000));

    struct Case {
        const char* path;
        int width;  // 0: null expected
        uint32_t first;
    } cases[] = {
        {"images\\card", 2, 0xFF112233},       // .png before .tga
        {"images/card.PNG", 2, 0xFF112233},    // extension without regard to case
        {"images\\card.tga", 3, 0xFF445566},   // the named one, though a .png exists
        {"images\\only", 1, 0x80AABBCC},       // tried in turn until one decodes
        {"images\\card.bmp", 0, 0},            // no decoder of that name
        {"images\\card.gif", 0, 0},            // only that decoder, which finds nothing
        {"dotted.dir\\plain", 5, 0xFF000001},  // a '.' in a folder is no extension
        {"images\\missing", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<Image> image = LoadImageFile(c.path, false, nullptr);
        if (c.width == 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->PixelWidth(), c.width);
        EXPECT_EQ(image->PixelData()[0], c.first);
    }
}

// A same-size companion's blue byte replaces the colour image's alpha whatever it
// was; "_name" is looked for before "name_". The companion's name keeps the
// extension, so it is decoded as the same format.
TEST_F(ImageLoadTest, CompanionOfTheSameSizeGivesAlpha) {
    Picture colour = Pattern(4, 3, true);
    Picture alpha = Pattern(4, 3, false);
    ImageTest::WritePng(At("images/card.png"), colour);
    ImageTest::WritePng(At("images/_card.png"), alpha);
    ImageTest::WriteTga(At("images/card_.tga"), Solid(4, 3, 0xFF000000));
    // Another format under the companion's name is not looked at.
    ImageTest::WriteTga(At("images/_card.tga"), Solid(4, 3, 0xFF000000));

    std::unique_ptr<Image> image = LoadImageFile("images\\card.png");
    ASSERT_NE(image, nullptr);
    Picture expected = colour;
    for (size_t i = 0; i < expected.pixels.size(); ++i)
        expected.pixels[i] = (colour.pixels[i] & 0xFFFFFF) | (alpha.pixels[i] << 24);
    EXPECT_EQ(Of(*image), expected);

    // Without the flag no companion is looked for.
    std::unique_ptr<Image> plain = LoadImageFile("images\\card.png", false, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Of(*plain), colour);
}

TEST_F(ImageLoadTest, TrailingUnderscoreCompanionIsTriedSecond) {
    ImageTest::WritePng(At("images/card.png"), Solid(2, 2, 0x10FFFFFF));
    ImageTest::WriteTga(At("images/card_.tga"), Solid(2, 2, 0xFF0000C0));
    std::unique_ptr<Image> image = LoadImageFile("images\\card");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Of(*image), Solid(2, 2, 0xC0FFFFFF));
}

TEST_F(ImageLoadTest, CompanionOfAnotherSizeIsIgnored) {
    Picture colour = Pattern(4, 3, true);
    ImageTest::WritePng(At("images/card.png"), colour);
    ImageTest::WritePng(At("images/_card.png"), Solid(3, 4, 0xFF000000));
    std::unique_ptr<Image> image = LoadImageFile("images\\card.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Of(*image), colour);
}

// Only the companion decodes: its blue channel as alpha over the compose colour.
TEST_F(ImageLoadTest, CompanionAloneTakesTheComposeColour) {
    Picture alpha = Pattern(3, 2, true);
    ImageTest::WritePng(At("images/_card.png"), alpha);
    for (uint32_t compose : {0xFFFFFFu, 0x123456u}) {
        gAlphaComposeColor = compose;
        std::unique_ptr<Image> image = LoadImageFile("images\\card.png");
        ASSERT_NE(image, nullptr);
        Picture expected = alpha;
        for (uint32_t& p : expected.pixels)
            p = (p << 24) | compose;
        EXPECT_EQ(Of(*image), expected);
    }
    // A name without separator puts the "_" in front of the whole name.
    ImageTest::WriteTga(At("_top.tga"), Solid(1, 1, 0xFF000077));
    std::unique_ptr<Image> top = LoadImageFile("top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->PixelData()[0], 0x77123456u);
}

// A caller's alpha image is merged whatever the flag says and stays the caller's,
// unchanged; with no colour image the result is a new image.
TEST_F(ImageLoadTest, GivenAlphaImageStaysTheCallers) {
    ImageTest::WritePng(At("images/card.png"), Solid(2, 1, 0xFF102030));
    ImageTest::WriteTga(At("images/_card.tga"), Solid(2, 1, 0xFF000011));
    PixelBuffer bits = AllocatePixels(2, 1);
    bits[0] = 0x000000AA;
    bits[1] = 0x00000055;
    Image given(2, 1, std::move(bits));

    for (bool look : {false, true}) {
        std::unique_ptr<Image> image = LoadImageFile("images\\card.png", look, &given);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->PixelData()[0], 0xAA102030u);
        EXPECT_EQ(image->PixelData()[1], 0x55102030u);
    }
    std::unique_ptr<Image> alone = LoadImageFile("images\\none.png", false, &given);
    ASSERT_NE(alone, nullptr);
    EXPECT_NE(alone.get(), &given);
    EXPECT_EQ(alone->PixelData()[0], 0xAAFFFFFFu);
    EXPECT_EQ(given.PixelData()[0], 0x000000AAu);
    EXPECT_EQ(given.PixelData()[1], 0x00000055u);
}

// The decoding libraries' warnings and errors go to the debugger output, as the
// program's own messages do, so that TAMO_DEBUG_OUTPUT=off silences them too;
// nothing reaches stderr directly.
TEST_F(ImageLoadTest, LibraryMessagesGoToTheDebuggerOutput) {
    ImageTest::WritePng(At("whole.png"), Pattern(8, 8));
    std::vector<uint8_t> png = ImageTest::ReadBytes(At("whole.png"));
    ImageTest::WriteBytes(At("cut.png"), {png.begin(), png.begin() + long(png.size() / 2)});
    // An ancillary chunk with a wrong CRC: libpng warns and goes on.
    const uint8_t text[] = {0, 0, 0, 3, 't', 'E', 'X', 't', 'k', 0, 'v', 0, 0, 0, 0};
    png.insert(png.begin() + 33, std::begin(text), std::end(text));
    ImageTest::WriteBytes(At("crc.png"), png);
    ImageTest::WriteJpegWithRestarts(At("whole.jpg"), Pattern(32, 32, false), 0);
    std::vector<uint8_t> jpeg = ImageTest::ReadBytes(At("whole.jpg"));
    ImageTest::WriteBytes(At("cut.jpg"), {jpeg.begin(), jpeg.begin() + long(jpeg.size() * 2 / 3)});
    ImageTest::WriteBytes(At("empty.jpg"), {});

    std::string captured;
    Platform::SetDebugCapture([&captured](std::string_view text) { captured += text; });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadPngImage(At("cut.png")), nullptr);
    EXPECT_NE(LoadPngImage(At("crc.png")), nullptr);
    EXPECT_NE(LoadJpegImage(At("cut.jpg")), nullptr);
    EXPECT_EQ(LoadJpegImage(At("empty.jpg")), nullptr);
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    Platform::SetDebugCapture(nullptr);

    EXPECT_EQ(stderrText, "");
    for (const char* message : {"libpng error: Read Error\n", "libpng warning: tEXt: CRC error\n",
                                "Premature end of JPEG file\n", "Empty input file\n"})
        EXPECT_NE(captured.find(message), std::string::npos) << message << " in " << captured;
}

TEST(PixelAllocation, RefusesSizesPastTheLimit) {
    EXPECT_EQ(AllocatePixels(0, 5), nullptr);
    EXPECT_EQ(AllocatePixels(5, -1), nullptr);
    EXPECT_EQ(AllocatePixels(65535, 65535), nullptr);  // x 4 overflows INT_MAX
    EXPECT_EQ(AllocatePixels(23171, 23171), nullptr);  // just past INT_MAX / 4 pixels
    PixelBuffer small = AllocatePixels(3, 3);
    ASSERT_NE(small, nullptr);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(small[i], 0u);
    SetMaxImagePixels(8);
    EXPECT_EQ(AllocatePixels(3, 3), nullptr);
    SetMaxImagePixels(INT32_MAX);
}

}  // namespace
}  // namespace Tamo::ImageLib
