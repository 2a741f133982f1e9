// The pictures family: every picture the Parts load, by the path they build, with its
// size, its alpha and its archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/resources/ImageLib.h"
#include "tests/data/DataLint.h"

namespace {

using DataLint::Text;

struct Picture {
    std::string path;   // as the game builds it, without extension
    int width, height;  // 0: not fixed
    bool opaque;
};

std::string P(int folder, int file) {
    return FormatText(Text(3), {Text(folder), Text(file)});
}
std::string F(int format, int folder, int n) {
    return FormatText(Text(format), {Text(folder), n});
}

// Every picture path of the Parts with its real arguments.
std::vector<Picture> AllPictures() {
    std::vector<Picture> all = {
        {P(93, 94), 50, 70, false},
        {P(96, 97), 44, 52, false},
        {P(230, 231), 800, 600, true},
        {P(230, 232), 304, 160, false},
        {P(41, 42), 48, 24, false},
        {P(113, 114), 800, 600, true},
        {P(110, 111), 30, 10, false},
        {P(110, 112), 0, 0, false},
        {P(183, 184), 0, 0, false},
        {P(185, 186), 0, 0, false},
        {P(233, 234), 0, 0, false},
        {P(235, 236), 0, 0, false},
        {P(237, 238), 0, 0, false},
        {P(191, 192), 0, 0, false},
        {P(187, 188), 800, 600, false},
        {P(187, 189), 0, 0, false},
        {P(187, 190), 0, 0, false},
        {P(193, 197), 0, 0, false},
        {P(193, 198), 0, 0, false},
        {P(57, 59), 800, 600, true},
        {P(57, 62), 800, 600, true},
        {P(57, 63), 0, 0, false},
        {P(58, 60), 800, 600, true},
        {P(58, 61), 800, 600, true},
        {FormatText(Text(109), {Text(110)}), 800, 600, true},
        {FormatText(Text(119), {Text(116)}), 164, 110, false},
        {FormatText(Text(229), {Text(226)}), 76, 18, false},
        {FormatText(Text(169), {Text(167)}), 0, 0, false},
        {FormatText(Text(170), {Text(167)}), 0, 0, false},
        {FormatText(Text(171), {Text(167)}), 0, 0, false},
    };
    for (int i = 43; i <= 56; ++i)
        all.push_back({P(41, i), 0, 0, false});
    for (int i = 0; i < 10; ++i)
        all.push_back({FormatText(Text(98), {Text(96), 0, Text(99 + i)}), 44, 52, false});
    for (int i = 1; i <= 20; ++i) {
        all.push_back({F(227, 226, i), 74, 68, false});
        all.push_back({F(228, 226, i), 30, 30, false});
    }
    for (int i = 1; i <= 2; ++i) {
        all.push_back({F(118, 116, i), 800, 600, true});
        all.push_back({F(168, 167, i), 800, 600, true});
        all.push_back({F(182, 181, i), 800, 600, true});
    }
    for (int i = 1; i <= 4; ++i)
        for (int format : {172, 173, 175, 176, 177, 178})
            all.push_back({F(format, 167, i), 0, 0, false});
    for (int i = 1; i <= 6; ++i)
        all.push_back({F(174, 167, i), 0, 0, false});
    for (int i = 2; i <= 10; ++i)
        all.push_back({F(179, 167, i), 0, 0, false});
    for (int i = 1; i <= 14; ++i)
        all.push_back({F(180, 167, i), 0, 0, false});
    for (int L = 1; L <= 10; ++L) {
        all.push_back({F(120, 116, L), 164, 110, false});
        all.push_back({F(220, 219, L), 0, 0, false});
        all.push_back({F(221, 219, L), 0, 0, false});
        DataLint::Level level = DataLint::ReadLevel(L);
        std::vector<std::string> names = level.Strings(Text(154));
        std::vector<int> cards = level.Ints(Text(160)), copies = level.Ints(Text(163));
        int n = int(names.size());
        for (int c = 0; c < n; ++c) {
            all.push_back({FormatText(Text(98), {Text(96), L, names[c]}), 44, 52, false});
            for (int deck = 0; deck < 2; ++deck) {
                if (copies[deck * n + c] == 0)
                    continue;
                for (int k = 1; k <= cards[c]; ++k) {
                    // A deck-0 face passes a %c of 0, which ends the name as a C string.
                    std::string face =
                        FormatText(Text(95), {Text(93), L, names[c], k, deck ? 'h' : 0});
                    all.push_back({face.substr(0, face.find('\0')), 50, 70, false});
                }
            }
        }
    }
    return all;
}

TEST(PicturesLint, EveryPictureIsPackedWithItsSizeAndCleanAlpha) {
    std::vector<std::string> first = DataLint::ArchiveNames(Text(13));
    std::vector<std::string> second = DataLint::ArchiveNames(Text(14));
    for (const Picture& picture : AllPictures()) {
        SCOPED_TRACE(picture.path);
        std::string entry = DataLint::LookupForm(picture.path + ".png");
        // The splash pictures before the loading thread come from the first archive.
        bool early = picture.path.rfind(Text(57) + "\\", 0) == 0 && picture.path != P(57, 59);
        const std::vector<std::string>& archive = early ? first : second;
        EXPECT_TRUE(std::find(archive.begin(), archive.end(), entry) != archive.end())
            << "not in " << Text(early ? 13 : 14);
        std::string disk = std::string(TAMO_ASSET_DIR) + "/" + picture.path + ".png";
        std::replace(disk.begin(), disk.end(), '\\', '/');
        std::unique_ptr<Tamo::ImageLib::Image> image = Tamo::ImageLib::LoadImageFile(disk, false);
        ASSERT_TRUE(image) << disk;
        if (picture.width) {
            EXPECT_EQ(image->PixelWidth(), picture.width);
            EXPECT_EQ(image->PixelHeight(), picture.height);
        }
        const uint32_t* pixels = image->PixelData();
        std::size_t count = std::size_t(image->PixelWidth()) * image->PixelHeight();
        std::size_t dirty = 0, translucent = 0;
        for (std::size_t i = 0; i < count; ++i) {
            uint32_t alpha = pixels[i] >> 24;
            if (alpha == 0 && pixels[i] != 0)
                ++dirty;
            if (alpha != 255)
                ++translucent;
        }
        EXPECT_EQ(dirty, 0u) << "transparent pixels with colour";
        if (picture.opaque) {
            EXPECT_EQ(translucent, 0u) << "an opaque picture with alpha";
        }
    }
    // The game looks for an alpha companion before each picture; none is shipped.
    for (const auto* names : {&first, &second})
        for (const std::string& name : *names)
            EXPECT_EQ(name.find("\\_"), std::string::npos) << name;
}

double Luminance(uint32_t argb) {
    auto channel = [](uint32_t v) {
        double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 255) + 0.7152 * channel((argb >> 8) & 255) +
           0.0722 * channel(argb & 255);
}

double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Where the game draws text on a picture, the text stands out from the area: WCAG
// contrast 4.5:1 against its mean colour and 3:1 against 95 % of its pixels.
TEST(PicturesLint, TextOnPicturesIsReadable) {
    struct Area {
        std::string path;
        int x, y, w, h;  // 0 width: the whole picture
        uint32_t text;
    };
    const uint32_t kWhite = 0xFFFFFFFF, kYellow = 0xFFEBF01F, kBlack = 0xFF000000;
    std::vector<Area> areas;
    for (int n = 43; n <= 50; ++n)
        for (uint32_t colour : {kWhite, kYellow})
            areas.push_back({P(41, n), 4, 8, -8, -16, colour});
    for (int n : {184, 186, 192, 234, 236, 238})
        areas.push_back({P(n == 184   ? 183
                           : n == 186 ? 185
                           : n == 192 ? 191
                           : n == 234 ? 233
                           : n == 236 ? 235
                                      : 237,
                           n),
                         20, 20, -40, -40, kWhite});
    areas.push_back({P(57, 62), 0, 440, 800, 60, kWhite});
    areas.push_back({FormatText(Text(229), {Text(226)}), 6, 2, 62, 14, kBlack});
    // The status text, centred on x = 243 over its strip.
    areas.push_back({P(230, 231), 93, 254, 300, 16, kBlack});
    for (int L = 1; L <= 10; ++L)
        areas.push_back({F(220, 219, L), 6, 104, 88, 29, kBlack});
    for (const Area& area : areas) {
        SCOPED_TRACE(area.path);
        std::string disk = std::string(TAMO_ASSET_DIR) + "/" + area.path + ".png";
        std::replace(disk.begin(), disk.end(), '\\', '/');
        std::unique_ptr<Tamo::ImageLib::Image> image = Tamo::ImageLib::LoadImageFile(disk, false);
        ASSERT_TRUE(image);
        int w = area.w > 0 ? area.w : image->PixelWidth() + area.w;
        int h = area.h > 0 ? area.h : image->PixelHeight() + area.h;
        std::vector<double> contrasts;
        double r = 0, g = 0, b = 0;
        for (int y = area.y; y < area.y + h; ++y)
            for (int x = area.x; x < area.x + w; ++x) {
                uint32_t p = image->PixelData()[y * image->PixelWidth() + x];
                r += (p >> 16) & 255;
                g += (p >> 8) & 255;
                b += p & 255;
                contrasts.push_back(Contrast(Luminance(p), Luminance(area.text)));
            }
        double count = double(contrasts.size());
        uint32_t mean = 0xFF000000u | uint32_t(r / count) << 16 | uint32_t(g / count) << 8 |
                        uint32_t(b / count);
        EXPECT_GE(Contrast(Luminance(mean), Luminance(area.text)), 4.5);
        std::sort(contrasts.begin(), contrasts.end());
        EXPECT_GE(contrasts[contrasts.size() / 20], 3.0) << "against 95 % of the pixels";
    }
}

}  // namespace
