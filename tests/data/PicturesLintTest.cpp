// The pictures family: every picture the game loads, by the path it builds, with its
// size, its alpha and its archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/resources/ImageLib.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCardList.h"
#include "tests/data/DataLint.h"
#include "tests/support/Contrast.h"

namespace {

using DataLint::Text;

// How a picture's size is held to the layout that draws it.
enum Fit {
    kExact,   // the layout cuts or places it by these numbers
    kAtMost,  // it must fit the place the layout leaves, and fill at least half of it
    kAtLeast  // the layout cuts cels of at least this size out of it
};

struct Picture {
    std::string path;   // as the game builds it, without extension
    int width, height;  // 0: not held
    bool opaque;
    Fit fit = kExact;
};

std::string P(int folder, int file) {
    return FormatText(Text(3), {Text(folder), Text(file)});
}
std::string F(int format, int folder, int n) {
    return FormatText(Text(format), {Text(folder), n});
}

// The generated file of a picture path as the game builds it; lookForAlpha as the
// game's loader is asked.
std::unique_ptr<Tamo::ImageLib::Image> LoadPicture(const std::string& path,
                                                   bool lookForAlpha = false) {
    std::string disk = DataLint::AssetPath(path + ".png");
    return Tamo::ImageLib::LoadImageFile(disk, lookForAlpha);
}

uint32_t Pixel(const Tamo::ImageLib::Image& image, int x, int y) {
    return image.PixelData()[y * image.PixelWidth() + x];
}

// Every picture path the game builds, with its real arguments.
std::vector<Picture> AllPictures() {
    std::vector<Picture> all = {
        {P(93, 94), 50, 70, false},
        {P(96, 97), 44, 52, false},
        {P(230, 231), 800, 600, true},
        {P(230, 232), 304, 160, false},
        {P(41, 42), 48, 24, false},
        {P(113, 114), 800, 600, true},
        {P(110, 111), 30, 10, false},
        {P(110, 112), 20, 26, false, kAtMost},
        {P(183, 184), 466, 560, false, kAtMost},
        {P(185, 186), 500, 560, false, kAtMost},
        {P(233, 234), 360, 230, false, kAtMost},
        {P(235, 236), 308, 330, false, kAtMost},
        {P(237, 238), 310, 280, false, kAtMost},
        {P(191, 192), 760, 340, false, kAtMost},
        {P(187, 188), 800, 600, false},
        {P(187, 189), 134, 360, false, kAtMost},
        {P(187, 190), 134, 360, false, kAtMost},
        {P(193, 197), 0, 0, false},
        {P(193, 198), 0, 0, false},
        {P(57, 59), 800, 600, true},
        {P(57, 62), 800, 600, true},
        {P(57, 63), 17, 18, false, kAtLeast},
        {P(58, 60), 800, 600, true},
        {P(58, 61), 800, 600, true},
        {FormatText(Text(109), {Text(110)}), 800, 600, true},
        {FormatText(Text(119), {Text(116)}), 164, 110, false},
        {FormatText(Text(229), {Text(226)}), 76, 18, false},
        {FormatText(Text(169), {Text(167)}), 64, 600, false, kAtMost},
        {FormatText(Text(170), {Text(167)}), 24, 24, false},
        {FormatText(Text(171), {Text(167)}), 28, 28, false},
    };
    for (int i = 43; i <= 46; ++i)
        all.push_back({P(41, i), 96, 34, false, kAtMost});
    for (int i = 47; i <= 50; ++i)
        all.push_back({P(41, i), 128, 34, false, kAtMost});
    for (int i = 51; i <= 56; ++i)
        all.push_back({P(41, i), 32, 32, false, kAtMost});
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
    for (int i = 1; i <= 4; ++i) {
        for (int format : {172, 175, 176})
            all.push_back({F(format, 167, i), 96, 96, false, kAtMost});
        all.push_back({F(173, 167, i), 44, 44, false, kAtMost});
        all.push_back({F(177, 167, i), 54, 54, false, kAtMost});
        all.push_back({F(178, 167, i), 24, 26, false, kAtMost});
    }
    for (int i = 1; i <= 6; ++i)
        all.push_back({F(174, 167, i), 48, 48, false, kAtMost});
    for (int i = 2; i <= 10; ++i)
        all.push_back({F(179, 167, i), 96, 96, false, kAtMost});
    for (int i = 1; i <= 14; ++i)
        all.push_back({F(180, 167, i), 48, 72, false, kAtMost});
    for (int L = 1; L <= 10; ++L) {
        all.push_back({F(120, 116, L), 164, 110, false});
        all.push_back({F(220, 219, L), 100, 136, false, kAtMost});
        all.push_back({F(221, 219, L), 100, 136, false, kAtMost});
        DataLint::LevelFile file = DataLint::ReadLevel(L);
        const HovLevel& level = *file.level;
        int n = level.GetCategoryCount();
        for (int c = 0; c < n; ++c) {
            const std::string& name = level.GetCardImageName(c);
            all.push_back({FormatText(Text(98), {Text(96), L, name}), 44, 52, false});
            for (int deck = 0; deck < 2; ++deck) {
                if (level.GetCopiesPerDeck(deck * n + c) == 0)
                    continue;
                for (int k = 1; k <= level.GetCategoryCards(c); ++k) {
                    // A deck-0 face passes a %c of 0, which ends the name as a C string.
                    std::string face = FormatText(Text(95), {Text(93), L, name, k, deck ? 'h' : 0});
                    all.push_back({face.substr(0, face.find('\0')), 50, 70, false});
                }
            }
        }
    }
    return all;
}

void CheckEveryPicture() {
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
        std::unique_ptr<Tamo::ImageLib::Image> image = LoadPicture(picture.path);
        ASSERT_TRUE(image);
        int w = image->PixelWidth(), h = image->PixelHeight();
        if (picture.width && picture.fit == kExact) {
            EXPECT_EQ(w, picture.width);
            EXPECT_EQ(h, picture.height);
        } else if (picture.fit == kAtMost) {
            EXPECT_TRUE(w <= picture.width && h <= picture.height && 2 * w >= picture.width)
                << w << "x" << h << " for a place of " << picture.width << "x" << picture.height;
        } else if (picture.fit == kAtLeast) {
            EXPECT_TRUE(w >= picture.width && h >= picture.height) << w << "x" << h;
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

TEST(PicturesLint, EveryPictureIsPackedWithItsSizeAndCleanAlpha) {
    CheckEveryPicture();
}

// A broken copy of a picture (another generated picture in its place) fails the
// picture check with the message that names the fault.
TEST(PicturesLintBroken, EachFaultIsFound) {
    const struct {
        std::string path, source;  // the picture broken, the one put in its place
        std::string message;
    } kBreaks[] = {
        // The bonus back where the card back goes: the cards are cut at 50x70.
        {P(93, 94), P(96, 97), "picture.width"},
        // The sparkles where the table goes: a table with alpha cannot live on a
        // display surface.
        {P(230, 231), P(230, 232), "an opaque picture with alpha"},
    };
    for (const auto& b : kBreaks) {
        SCOPED_TRACE(b.path + " <- " + b.source);
        TamoTest::TempHome home;
        std::string relative = b.path + ".png";
        std::replace(relative.begin(), relative.end(), '\\', '/');
        std::filesystem::path copy = home.Path("assets/" + relative);
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(DataLint::AssetPath(b.source + ".png"), copy);
        DataLint::ScopedAssetOverlay broken(home.Path("assets"));
        std::vector<std::string> failures = DataLint::FailuresOf(CheckEveryPicture);
        EXPECT_TRUE(DataLint::AnyHolds(failures, b.message))
            << failures.size() << " failures"
            << (failures.empty() ? "" : ", the first: " + failures.front());
    }
}

using TamoTest::ContrastRatio;
using TamoTest::Luminance;

// Where the game draws text on a picture, the text stands out from the area: WCAG
// contrast 4.5:1 against its mean colour and 3:1 against 95 % of its pixels.
TEST(PicturesLint, TextOnPicturesIsReadable) {
    struct Area {
        std::string path;
        int x, y, w, h;  // 0 width: the whole picture
        uint32_t text;
        // The texts a player reads most, held to 4.5:1 against 95 % of the pixels
        // right behind them.
        bool strict = false;
        uint32_t veil = 0;  // a colour the screen lays over the area first (ARGB)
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
    // The title screen's player name, opponents' line and version line; the menus'
    // backdrop under the options, levels and menu screens' white texts.
    areas.push_back({P(113, 114), 124, 140, 200, 20, kWhite});
    areas.push_back({P(113, 114), 124, 255, 200, 18, kWhite});
    areas.push_back({P(113, 114), 610, 474, 170, 14, kWhite});
    // The options labels, the menu's texts and the results' names lie anywhere on it.
    areas.push_back({FormatText(Text(109), {Text(110)}), 0, 0, 0, 0, kWhite, true});
    // The levels pages: each tab's name under it, and the player's group line.
    const int kTabs[][2] = {{312, 106}, {524, 106}, {100, 300}, {312, 300}, {524, 300}};
    for (int page = 1; page <= 2; ++page) {
        for (const auto& tab : kTabs)
            areas.push_back({F(118, 116, page), tab[0] + 2, tab[1] + 114, 160, 22, kWhite, true});
        areas.push_back({F(118, 116, page), 110, 204, 150, 18, kWhite, true});
    }
    // The results' headline in gold across the top.
    areas.push_back({P(187, 188), 150, 80, 500, 20, 0xFFEBBC1A, true});
    // The seed packet's count, white in the back's lower right corner.
    areas.push_back({P(93, 94), 30, 56, 14, 9, kWhite, true});
    // The chosen profile: yellow text on the list's pale yellow veil.
    areas.push_back({P(185, 186), 20, 20, -40, -40, kYellow, true, 0x41EBF01F});
    areas.push_back({FormatText(Text(229), {Text(226)}), 6, 2, 62, 14, kBlack});
    // The results' place labels: centred 116 pixels right of the frame's left edge, from
    // 25 pixels below its top, as far as the frame reaches.
    for (int file : {189, 190})
        areas.push_back({P(187, file), 96, 25, 31, 16, kBlack});
    // The table: the status box, the black title over it, the goal lines and the opponents'
    // line in the bottom strip.
    areas.push_back({P(230, 231), 93, 254, 300, 16, kBlack});
    areas.push_back({P(230, 231), 200, 6, 400, 18, kBlack});
    areas.push_back({P(230, 231), 120, 556, 224, 28, kBlack});
    areas.push_back({P(230, 231), 20, 564, 96, 14, kBlack});
    // The action cards' stack count, white in the lower right corner of each face.
    for (int n = 99; n <= 108; ++n)
        areas.push_back({Text(96) + "/level0/" + Text(n), 28, 37, 10, 9, kWhite});
    // Score cards: the score lines, each bed's tile (key 166) and its three counters
    // (key 165, 12 x 18 each), on the normal and the all-covered card.
    for (int L = 1; L <= 10; ++L) {
        DataLint::LevelFile file = DataLint::ReadLevel(L);
        const HovLevel& level = *file.level;
        for (int format : {220, 221}) {
            areas.push_back({F(format, 219, L), 6, 104, 88, 29, kBlack});
            for (int c = 0; c < level.GetCategoryCount(); ++c) {
                const int* place = level.GetScoreCardPlaces(c);
                areas.push_back({F(format, 219, L), place[0] + 2, place[1] + 2, place[2] - 4,
                                 place[3] - 4, kBlack});
                for (int k = 0; k < 3; ++k) {
                    const int* point = level.GetScoreCardLayout() + 6 * c + 2 * k;
                    areas.push_back({F(format, 219, L), point[0], point[1], 12, 18, kBlack});
                }
            }
        }
    }
    for (const Area& area : areas) {
        SCOPED_TRACE(area.path);
        std::unique_ptr<Tamo::ImageLib::Image> image = LoadPicture(area.path);
        ASSERT_TRUE(image);
        int w = area.w > 0 ? area.w : image->PixelWidth() + area.w;
        int h = area.h > 0 ? area.h : image->PixelHeight() + area.h;
        std::vector<double> contrasts;
        double r = 0, g = 0, b = 0;
        for (int y = area.y; y < area.y + h; ++y)
            for (int x = area.x; x < area.x + w; ++x) {
                uint32_t p = Pixel(*image, x, y);
                if (area.veil != 0) {
                    uint32_t a = area.veil >> 24;
                    auto blend = [&](int shift) {
                        uint32_t under = (p >> shift) & 255, over = (area.veil >> shift) & 255;
                        return ((over * a + under * (255 - a) + 127) / 255) << shift;
                    };
                    p = 0xFF000000u | blend(16) | blend(8) | blend(0);
                }
                r += (p >> 16) & 255;
                g += (p >> 8) & 255;
                b += p & 255;
                contrasts.push_back(ContrastRatio(Luminance(p), Luminance(area.text)));
            }
        double count = double(contrasts.size());
        uint32_t mean = 0xFF000000u | uint32_t(r / count) << 16 | uint32_t(g / count) << 8 |
                        uint32_t(b / count);
        EXPECT_GE(ContrastRatio(Luminance(mean), Luminance(area.text)), 4.5);
        std::sort(contrasts.begin(), contrasts.end());
        EXPECT_GE(contrasts[contrasts.size() / 20], area.strict ? 4.5 : 3.0)
            << "against 95 % of the pixels at " << area.x << "," << area.y;
    }
}

// A bonus card's worth label is a box of its own fill with the digits in black on it:
// each fill keeps them at 4.5:1.
TEST(PicturesLint, WorthLabelDigitsStandOutOnEveryFill) {
    for (const int* fill : HovBonusCardList::kWorthFills) {
        const uint32_t argb =
            0xFF000000u | uint32_t(fill[0]) << 16 | uint32_t(fill[1]) << 8 | uint32_t(fill[2]);
        EXPECT_GE(ContrastRatio(Luminance(argb), Luminance(0xFF000000u)), 4.5)
            << fill[0] << "," << fill[1] << "," << fill[2];
    }
}

// The empty-packet notice lies on a ground of its own over the seed packet's place, not
// on the table picture: whatever grey of its flash the text is in, the ground keeps it at
// 4.5:1, also where text and ground reach the screen a step darker than drawn.
TEST(PicturesLint, TheEmptyPacketNoticeStandsOutInEveryGreyOfItsFlash) {
    for (int grey = 0; grey <= 255; ++grey) {
        const Tamo::Color ground = HovBoard::EmptyPileNoticeGround(grey);
        for (int step : {0, 1}) {
            auto shown = [step](int v) { return std::max(0, v - step); };
            const int text = shown(grey);
            EXPECT_GE(
                ContrastRatio(Luminance(shown(ground.red), shown(ground.green), shown(ground.blue)),
                              Luminance(text, text, text)),
                4.5)
                << "grey " << grey << ", " << step << " darker";
        }
    }
}

// CIE L*a*b* of an sRGB colour (D65), for the distances between colours a player tells
// apart.
struct Lab {
    double l, a, b;
};
Lab LabOf(uint32_t argb) {
    auto linear = [](uint32_t v) {
        double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    double r = linear((argb >> 16) & 255), g = linear((argb >> 8) & 255), b = linear(argb & 255);
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
double DeltaE(const Lab& p, const Lab& q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                     (p.b - q.b) * (p.b - q.b));
}

// The most frequent colour of a region (colours binned by 16 per channel), as the mean
// of its bin; colours below the chroma and those near a colour to leave out do not count.
Lab MainColour(const Tamo::ImageLib::Image& image, int x0, int y0, int w, int h,
               double minimumChroma, const std::vector<Lab>& leaveOut = {}) {
    std::map<uint32_t, std::pair<int, Lab>> bins;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint32_t p = Pixel(image, x, y);
            if ((p >> 24) < 255)
                continue;
            Lab lab = LabOf(p);
            if (std::hypot(lab.a, lab.b) < minimumChroma ||
                std::any_of(leaveOut.begin(), leaveOut.end(),
                            [&](const Lab& k) { return DeltaE(lab, k) < 8; }))
                continue;
            auto& [count, sum] = bins[(p >> 4) & 0x0F0F0F];
            ++count;
            sum = {sum.l + lab.l, sum.a + lab.a, sum.b + lab.b};
        }
    std::pair<int, Lab> best{0, {0, 0, 0}};
    for (const auto& [bin, entry] : bins)
        if (entry.first > best.first)
            best = entry;
    int n = std::max(1, best.first);
    return {best.second.l / n, best.second.a / n, best.second.b / n};
}

// The icon of a face: the pixels of its picture window that stand out from the window's
// own ground colour.
std::vector<bool> Silhouette(const Tamo::ImageLib::Image& image, int x0, int y0, int w, int h) {
    Lab ground = MainColour(image, x0, y0, w, h, 0);
    std::vector<bool> mask;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            mask.push_back(DeltaE(LabOf(Pixel(image, x, y)), ground) > 25);
    return mask;
}

double Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? double(both) / either : 1.0;
}

// The CIEDE2000 difference of two colours, the distance a player's eye judges.
double DeltaE2000(const Lab& p, const Lab& q) {
    const double kDeg = M_PI / 180;
    double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cBar = (c1 + c2) / 2;
    double g = 0.5 * (1 - std::sqrt(std::pow(cBar, 7) / (std::pow(cBar, 7) + std::pow(25.0, 7))));
    double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        double h = std::atan2(b, a) / (M_PI / 180);
        return h < 0 ? h + 360 : h;
    };
    double h1 = c1p == 0 ? 0 : hue(p.b, a1), h2 = c2p == 0 ? 0 : hue(q.b, a2);
    double dL = q.l - p.l, dC = c2p - c1p, dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    double dH = 2 * std::sqrt(c1p * c2p) * std::sin(dh / 2 * kDeg);
    double lBar = (p.l + q.l) / 2, cBarP = (c1p + c2p) / 2, hBar = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::abs(h1 - h2) <= 180)
            hBar = (h1 + h2) / 2;
        else
            hBar = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos((hBar - 30) * kDeg) + 0.24 * std::cos(2 * hBar * kDeg) +
               0.32 * std::cos((3 * hBar + 6) * kDeg) - 0.20 * std::cos((4 * hBar - 63) * kDeg);
    double dTheta = 30 * std::exp(-std::pow((hBar - 275) / 25, 2));
    double rC = 2 * std::sqrt(std::pow(cBarP, 7) / (std::pow(cBarP, 7) + std::pow(25.0, 7)));
    double sL = 1 + 0.015 * (lBar - 50) * (lBar - 50) / std::sqrt(20 + (lBar - 50) * (lBar - 50));
    double sC = 1 + 0.045 * cBarP, sH = 1 + 0.015 * cBarP * t;
    double rT = -std::sin(2 * dTheta * kDeg) * rC;
    return std::sqrt(std::pow(dL / sL, 2) + std::pow(dC / sC, 2) + std::pow(dH / sH, 2) +
                     rT * (dC / sC) * (dH / sH));
}

TEST(PicturesLint, DeltaE2000MatchesThePublishedPairs) {
    // Pairs 1, 7 and 17 of Sharma, Wu and Dalal's test data.
    EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    EXPECT_NEAR(DeltaE2000({50, 0, 0}, {50, -1, 2}), 2.3669, 1e-4);
    EXPECT_NEAR(DeltaE2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
}

// How a colour looks to a dichromat: Machado, Oliveira and Fernandes' matrices
// (severity 1.0) on linear RGB.
enum class Vision { Deuteranopia, Protanopia };
Lab SimulatedLab(uint32_t argb, Vision vision) {
    static const double kDeutan[3][3] = {{0.367322, 0.860646, -0.227968},
                                         {0.280085, 0.672501, 0.047413},
                                         {-0.011820, 0.042940, 0.968881}};
    static const double kProtan[3][3] = {{0.152286, 1.052583, -0.204868},
                                         {0.114503, 0.786281, 0.099216},
                                         {-0.003882, -0.048116, 1.051998}};
    const double(*m)[3] = vision == Vision::Deuteranopia ? kDeutan : kProtan;
    auto linear = [](uint32_t v) {
        double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto encode = [](double c) {
        c = std::clamp(c, 0.0, 1.0);
        c = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        return uint32_t(std::lround(c * 255));
    };
    double in[3] = {linear((argb >> 16) & 255), linear((argb >> 8) & 255), linear(argb & 255)};
    uint32_t out = 0xFF000000u;
    for (int i = 0; i < 3; ++i)
        out |= encode(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2]) << (16 - 8 * i);
    return LabOf(out);
}

// Every face of a level with what it shows: its bed, its plant of the bed, its deck.
struct Face {
    std::string name;  // the card-picture name of the bed
    int category, member, deck;
    int cards;  // the plants of its bed: 1 for a set
    std::unique_ptr<Tamo::ImageLib::Image> image;
};
std::vector<Face> FacesOf(int level) {
    DataLint::LevelFile file = DataLint::ReadLevel(level);
    const HovLevel& rules = *file.level;
    int n = rules.GetCategoryCount();
    std::vector<Face> faces;
    for (int deck = 0; deck < 2; ++deck)
        for (int c = 0; c < n; ++c) {
            if (rules.GetCopiesPerDeck(deck * n + c) == 0)
                continue;
            const std::string& name = rules.GetCardImageName(c);
            for (int k = 1; k <= rules.GetCategoryCards(c); ++k) {
                std::string path = FormatText(Text(95), {Text(93), level, name, k, deck ? 'h' : 0});
                faces.push_back({name, c, k - 1, deck, rules.GetCategoryCards(c),
                                 LoadPicture(path.substr(0, path.find('\0')))});
            }
        }
    return faces;
}

// Where a face shows what: the corner index in the leftmost 11 pixels (what a fanned
// hand leaves of a card), the bed's mark at its top, the picture right of it, the pips
// along the bottom.
constexpr int kIndexWidth = 11;
constexpr int kMarkX = 3, kMarkY = 3, kMarkSize = 8;
constexpr int kWindowX = 13, kWindowY = 5, kWindowW = 32, kWindowH = 50;
constexpr int kPipRow = 63;

// The colour of a bed's mark: the most frequent colour of the mark's square that is
// neither the card's ground (as it lies just below the mark) nor the dark outline, of
// the pixels inside a fill (the same as the pixel right of or below them).
uint32_t MarkPixel(const Tamo::ImageLib::Image& image) {
    std::map<uint32_t, int> count;
    uint32_t ground = Pixel(image, kMarkX + kMarkSize / 2, kMarkY + kMarkSize + 1);
    for (int y = kMarkY; y < kMarkY + kMarkSize; ++y)
        for (int x = kMarkX; x < kMarkX + kMarkSize; ++x) {
            uint32_t p = Pixel(image, x, y);
            if (p != Pixel(image, x + 1, y) && p != Pixel(image, x, y + 1))
                continue;
            if (DeltaE(LabOf(p), LabOf(ground)) > 3 && LabOf(p).l > 28)
                ++count[p];
        }
    std::pair<uint32_t, int> best{ground, 0};
    for (const auto& entry : count)
        if (entry.second > best.second)
            best = entry;
    return best.first;
}

// A level's beds are told apart at a glance, by everyone: the colours of their marks
// are CIE76 20 apart, and CIEDE2000 10 apart as a deuteranope and a protanope see them
// (the shapes carry the rest). Prize faces carry a gold frame, and the back is not on
// a face's ground.
TEST(PicturesLint, BedColoursStayApartForColourBlindPlayers) {
    const Lab gold = LabOf(0xFFD8A72A);
    std::unique_ptr<Tamo::ImageLib::Image> back = LoadPicture(P(93, 94));
    ASSERT_TRUE(back);
    for (int L = 1; L <= 10; ++L) {
        std::map<int, uint32_t> colours;
        for (const Face& face : FacesOf(L)) {
            SCOPED_TRACE("level " + std::to_string(L) + " " + face.name);
            ASSERT_TRUE(face.image);
            uint32_t mark = MarkPixel(*face.image);
            if (colours.count(face.category)) {
                EXPECT_LT(DeltaE(LabOf(mark), LabOf(colours[face.category])), 3)
                    << "one bed, two mark colours";
            }
            colours[face.category] = mark;
            EXPECT_GT(DeltaE(MainColour(*back, 0, 0, 50, 70, 0),
                             MainColour(*face.image, 0, 0, 50, 70, 0)),
                      20)
                << "the back looks like this face";
            bool framed = DeltaE(LabOf(Pixel(*face.image, 25, 2)), gold) < 10;
            EXPECT_EQ(framed, face.deck == 1) << "the gold frame is the prize plants'";
        }
        for (auto [c, p] : colours)
            for (auto [d, q] : colours) {
                if (d <= c)
                    continue;
                char colours[40];
                std::snprintf(colours, sizeof colours, " (%06X and %06X)", p & 0xFFFFFFu,
                              q & 0xFFFFFFu);
                SCOPED_TRACE("level " + std::to_string(L) + ": beds " + std::to_string(c) +
                             " and " + std::to_string(d) + colours);
                EXPECT_GE(DeltaE(LabOf(p), LabOf(q)), 20);
                EXPECT_GE(DeltaE2000(SimulatedLab(p, Vision::Deuteranopia),
                                     SimulatedLab(q, Vision::Deuteranopia)),
                          10)
                    << "as a deuteranope sees them";
                EXPECT_GE(DeltaE2000(SimulatedLab(p, Vision::Protanopia),
                                     SimulatedLab(q, Vision::Protanopia)),
                          10)
                    << "as a protanope sees them";
            }
    }
}

// Every plant of the game is drawn as itself: the same plant (a bed's card-picture
// name and its place in a collection) looks the same on every level, and no two
// plants of the whole game share a silhouette (the three beans as much as a tulip and
// a crocus).
TEST(PicturesLint, EveryPlantHasAPictureOfItsOwn) {
    std::map<std::pair<std::string, int>, std::vector<uint32_t>> pictures;
    std::map<std::pair<std::string, int>, std::vector<bool>> shapes;
    for (int L = 1; L <= 10; ++L)
        for (const Face& face : FacesOf(L)) {
            ASSERT_TRUE(face.image);
            std::vector<uint32_t> window;
            for (int y = kWindowY; y < kWindowY + kWindowH; ++y)
                for (int x = kWindowX; x < kWindowX + kWindowW; ++x)
                    window.push_back(Pixel(*face.image, x, y));
            auto key = std::make_pair(face.name, face.member);
            if (face.deck == 0 && pictures.count(key)) {
                EXPECT_TRUE(pictures[key] == window)
                    << face.name << " " << face.member + 1 << " differs on level " << L;
            }
            if (face.deck == 0 || !pictures.count(key)) {
                pictures[key] = window;
                shapes[key] = Silhouette(*face.image, kWindowX, kWindowY, kWindowW, kWindowH);
            }
        }
    EXPECT_GE(shapes.size(), 34u);
    for (auto a = shapes.begin(); a != shapes.end(); ++a)
        for (auto b = std::next(a); b != shapes.end(); ++b)
            EXPECT_LT(Overlap(a->second, b->second), 0.8)
                << a->first.first << " " << a->first.second + 1 << " and " << b->first.first << " "
                << b->first.second + 1 << " share a silhouette";
}

// A fanned hand shows the leftmost 11 pixels of each card: they alone name the card.
// The bed's mark sits there, the picture keeps to the right of it, a collection's
// plant number is there in ink at least 7 pixels tall, prize plants have a gold star
// there, and no two faces of a level look alike in that strip.
TEST(PicturesLint, CornerIndexNamesEveryCardOfAFannedHand) {
    const Lab gold = LabOf(0xFFD8A72A);
    for (int L = 1; L <= 10; ++L) {
        std::vector<Face> faces = FacesOf(L);
        for (const Face& face : faces) {
            SCOPED_TRACE("level " + std::to_string(L) + " " + face.name + " " +
                         std::to_string(face.member + 1) + (face.deck ? " prize" : ""));
            ASSERT_TRUE(face.image);
            EXPECT_GT(DeltaE(LabOf(MarkPixel(*face.image)),
                             LabOf(Pixel(*face.image, kMarkX + 4, kMarkY + kMarkSize + 1))),
                      3)
                << "no mark";
            int ink = 0, top = -1, bottom = -1, star = 0;
            for (int y = 14; y < 40; ++y)
                for (int x = 1; x < kIndexWidth; ++x) {
                    Lab lab = LabOf(Pixel(*face.image, x, y));
                    if (y < 26 && lab.l < 45) {
                        top = top < 0 ? y : top;
                        bottom = y;
                        ++ink;
                    }
                    star += y >= 26 && DeltaE(lab, gold) < 10;
                }
            if (face.cards > 1) {
                EXPECT_GE(bottom - top + 1, 7) << "the plant's number";
            } else {
                EXPECT_EQ(ink, 0) << "a number on a set's plant, where it means nothing";
            }
            EXPECT_EQ(star > 6, face.deck == 1) << "the prize star";
        }
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (std::size_t j = i + 1; j < faces.size(); ++j) {
                int differ = 0;
                for (int y = 0; y < 70; ++y)
                    for (int x = 0; x < kIndexWidth; ++x)
                        differ += DeltaE(LabOf(Pixel(*faces[i].image, x, y)),
                                         LabOf(Pixel(*faces[j].image, x, y))) > 25;
                EXPECT_GE(differ, 12) << "level " << L << ": " << faces[i].name << " "
                                      << faces[i].member + 1 << " and " << faces[j].name << " "
                                      << faces[j].member + 1 << " look alike in a fanned hand";
            }
    }
}

// Each level's tab is a scene of its own, not one meadow with other dots: any two tabs
// differ in at least a third of their pixels.
TEST(PicturesLint, EveryLevelTabHasAPictureOfItsOwn) {
    std::vector<std::unique_ptr<Tamo::ImageLib::Image>> tabs;
    for (int L = 1; L <= 10; ++L) {
        tabs.push_back(LoadPicture(F(120, 116, L)));
        ASSERT_TRUE(tabs.back()) << L;
    }
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            int w = tabs[a]->PixelWidth(), h = tabs[a]->PixelHeight(), differ = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    differ +=
                        DeltaE(LabOf(Pixel(*tabs[a], x, y)), LabOf(Pixel(*tabs[b], x, y))) > 15;
            EXPECT_GE(3 * differ, w * h) << "the tabs of levels " << a + 1 << " and " << b + 1;
        }
}

// The pips along a face's bottom: a set's plant shows the set's size, a collection's
// one pip per plant.
TEST(PicturesLint, PipsShowTheSetSize) {
    for (int L = 1; L <= 10; ++L) {
        DataLint::LevelFile file = DataLint::ReadLevel(L);
        const HovLevel& rules = *file.level;
        for (const Face& face : FacesOf(L)) {
            ASSERT_TRUE(face.image);
            int runs = 0;
            bool inside = false;
            for (int x = kIndexWidth + 1; x < 47; ++x) {
                // Against the card's ground just above the pips, as its light falls.
                bool pip = DeltaE(LabOf(Pixel(*face.image, x, kPipRow)),
                                  LabOf(Pixel(*face.image, x, kPipRow - 5))) > 12;
                runs += pip && !inside;
                inside = pip;
            }
            int size = face.cards > 1 ? face.cards : rules.GetSetSize(face.category);
            EXPECT_EQ(runs, size) << "level " << L << " " << face.name;
        }
    }
}

// The skin tones of the portraits.
const uint32_t kSkins[] = {0xFFF1C9A5, 0xFFD9A47A, 0xFFA8754E, 0xFF7A5236};

// Portraits: the face reads in the top 30 rows (what a seat shows above its piles); the
// odd series and the even one each keep one ground colour, far from the other's.
TEST(PicturesLint, PortraitsKeepTheirSeriesStyle) {
    Lab grounds[2] = {};
    for (int i = 1; i <= 20; ++i) {
        std::string path = F(227, 226, i);
        SCOPED_TRACE(path);
        std::unique_ptr<Tamo::ImageLib::Image> image = LoadPicture(path);
        ASSERT_TRUE(image);
        int skin = 0, high = 0;
        for (int y = 0; y < image->PixelHeight(); ++y)
            for (int x = 0; x < image->PixelWidth(); ++x) {
                Lab lab = LabOf(Pixel(*image, x, y));
                bool isSkin = std::any_of(std::begin(kSkins), std::end(kSkins),
                                          [&](uint32_t k) { return DeltaE(lab, LabOf(k)) < 4; });
                skin += isSkin;
                high += isSkin && y < 30;
            }
        EXPECT_GT(skin, 150) << "no face";
        EXPECT_GE(3 * high, 2 * skin) << "the face sits below the top 30 rows";
        // Portrait p = i - 1: the series is its parity.
        Lab ground = LabOf(Pixel(*image, 6, 60));
        Lab& first = grounds[(i - 1) % 2];
        if (i <= 2)
            first = ground;
        EXPECT_LT(DeltaE(ground, first), 6) << "a ground unlike its series";
    }
    EXPECT_GT(DeltaE(grounds[0], grounds[1]), 20) << "the two series look alike";
}

// The mean colour of what a portrait's person wears on the head: the pixels above the
// eyes (rows 0..17) that are neither the ground of their row nor skin.
Lab Headwear(const Tamo::ImageLib::Image& image) {
    Lab sum{0, 0, 0};
    int count = 0;
    for (int y = 0; y < 18; ++y) {
        Lab ground = LabOf(Pixel(image, 4, y));
        for (int x = 2; x < image.PixelWidth() - 2; ++x) {
            Lab lab = LabOf(Pixel(image, x, y));
            if (DeltaE(lab, ground) < 8 ||
                std::any_of(std::begin(kSkins), std::end(kSkins),
                            [&](uint32_t k) { return DeltaE(lab, LabOf(k)) < 4; }))
                continue;
            sum.l += lab.l;
            sum.a += lab.a;
            sum.b += lab.b;
            ++count;
        }
    }
    if (count > 0) {
        sum.l /= count;
        sum.a /= count;
        sum.b /= count;
    }
    return sum;
}

// The two series are told apart by the person, not only by the ground behind: each
// series wears one kind of headwear, and the kinds differ at a glance.
TEST(PicturesLint, PortraitSeriesDifferInThePerson) {
    std::vector<Lab> worn[2];
    for (int i = 1; i <= 20; ++i) {
        std::string path = F(227, 226, i);
        std::unique_ptr<Tamo::ImageLib::Image> image = LoadPicture(path);
        ASSERT_TRUE(image) << path;
        worn[(i - 1) % 2].push_back(Headwear(*image));
    }
    for (int series = 0; series < 2; ++series)
        for (std::size_t k = 0; k < worn[series].size(); ++k) {
            SCOPED_TRACE("series " + std::to_string(series) + ", portrait " +
                         std::to_string(2 * k + series + 1));
            // One style within the series (hat bands and cloth vary a little) ...
            EXPECT_LT(DeltaE(worn[series][k], worn[series][0]), 10) << "headwear unlike its series";
            // ... and none like any of the other series'.
            for (const Lab& other : worn[1 - series])
                EXPECT_GT(DeltaE(worn[series][k], other), 20) << "headwear like the other series'";
        }
}

// The sparkle sheet is one picture with its own alpha: the board loads it twice, with
// and without the alpha companion, and both copies must be the same. Every cel of the
// 10 x 19 grid holds a spark, none runs over its cel's edge, and row 5 is soft.
TEST(PicturesLint, SparklesAreOneSheetOfCleanCels) {
    std::unique_ptr<Tamo::ImageLib::Image> plain = LoadPicture(P(230, 232), false);
    std::unique_ptr<Tamo::ImageLib::Image> companion = LoadPicture(P(230, 232), true);
    ASSERT_TRUE(plain && companion);
    ASSERT_EQ(plain->PixelWidth(), companion->PixelWidth());
    ASSERT_EQ(plain->PixelHeight(), companion->PixelHeight());
    std::size_t count = std::size_t(plain->PixelWidth()) * plain->PixelHeight();
    EXPECT_TRUE(std::equal(plain->PixelData(), plain->PixelData() + count, companion->PixelData()))
        << "the two loads differ";
    const int cw = plain->PixelWidth() / 19, ch = plain->PixelHeight() / 10;
    EXPECT_EQ(cw * 19, plain->PixelWidth());
    EXPECT_EQ(ch * 10, plain->PixelHeight());
    for (int row = 0; row < 10; ++row) {
        int opaque = 0;
        for (int f = 0; f < 19; ++f) {
            int drawn = 0, edge = 0;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    uint32_t alpha = Pixel(*plain, f * cw + x, row * ch + y) >> 24;
                    drawn += alpha > 0;
                    opaque += alpha == 255;
                    if (x == 0 || y == 0 || x == cw - 1 || y == ch - 1)
                        edge += alpha > 0;
                }
            EXPECT_GT(drawn, 0) << "row " << row << " frame " << f << " is empty";
            EXPECT_EQ(edge, 0) << "row " << row << " frame " << f << " touches its edge";
        }
        if (row == 5) {
            EXPECT_EQ(opaque, 0) << "the soft row has hard pixels";
        } else {
            EXPECT_GT(opaque, 0) << "row " << row << " has no bright core";
        }
    }
}

// The name plate is cut into a left cap (columns 0-5), a middle of any even width from
// around column 37 and a right cap (68-75): every middle column looks alike, so a cut
// of any width joins its caps without a seam.
TEST(PicturesLint, NamePlateCutsAtAnyWidth) {
    std::unique_ptr<Tamo::ImageLib::Image> plate = LoadPicture(FormatText(Text(229), {Text(226)}));
    ASSERT_TRUE(plate);
    ASSERT_EQ(plate->PixelWidth(), 76);
    for (int x = 6; x < 68; ++x)
        for (int y = 0; y < plate->PixelHeight(); ++y) {
            uint32_t a = Pixel(*plate, x, y), b = Pixel(*plate, 37, y);
            for (int shift : {0, 8, 16, 24})
                ASSERT_LE(std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)), 3)
                    << "column " << x << " row " << y;
        }
}

// The tip frame and fill are cut as the tip overlay cuts them: a frame of even size, a
// fill two pixels wide whose height is a multiple of 8. The fill is the ground of a
// tip's text: opaque, so that nothing of the table beneath reads as part of the tip.
// A filtered stretch of one of the fill's strips (3-D) mixes in the texels beside it:
// none may be clearer than the rest, or the screen shows through the edge of the box.
TEST(PicturesLint, TipFrameAndFillCutEvenly) {
    std::unique_ptr<Tamo::ImageLib::Image> frame = LoadPicture(P(193, 197));
    std::unique_ptr<Tamo::ImageLib::Image> fill = LoadPicture(P(193, 198));
    ASSERT_TRUE(frame && fill);
    EXPECT_EQ(frame->PixelWidth() % 2, 0);
    EXPECT_EQ(frame->PixelHeight() % 2, 0);
    EXPECT_EQ(fill->PixelWidth(), 2);
    EXPECT_EQ(fill->PixelHeight() % 8, 0);
    std::size_t translucent = 0, count = std::size_t(2) * fill->PixelHeight();
    for (std::size_t i = 0; i < count; ++i)
        translucent += (fill->PixelData()[i] >> 24) < 255;
    EXPECT_EQ(translucent, 0u) << "the fill lets the screen through";
    uint32_t clearest = 255, densest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        clearest = std::min(clearest, fill->PixelData()[i] >> 24);
        densest = std::max(densest, fill->PixelData()[i] >> 24);
    }
    EXPECT_LE(densest - clearest, 8u) << "a texel of the fill is clearer than the rest";
}

// The table leaves its zones on light panels: the piles and rows, the status box, the
// seats and the bottom strip with the goal lines, each on its own ground, not on the
// bare cloth.
TEST(PicturesLint, TableGroundsItsZones) {
    std::unique_ptr<Tamo::ImageLib::Image> table = LoadPicture(P(230, 231));
    ASSERT_TRUE(table);
    struct Zone {
        const char* name;
        int x, y, w, h;
    };
    const Zone kZones[] = {{"piles and rows", 13, 63, 427, 183}, {"status box", 170, 250, 120, 21},
                           {"human seat", 4, 291, 473, 244},     {"seat 1", 496, 34, 300, 159},
                           {"seat 2", 496, 205, 300, 159},       {"seat 3", 496, 377, 300, 159},
                           {"bottom strip", 4, 544, 792, 52}};
    // The cloth shows between the human's column and the seats.
    Lab cloth = MainColour(*table, 487, 40, 4, 460, 0);
    for (const Zone& zone : kZones) {
        int bare = 0;
        for (int y = zone.y; y < zone.y + zone.h; ++y)
            for (int x = zone.x; x < zone.x + zone.w; ++x)
                bare += DeltaE(LabOf(Pixel(*table, x, y)), cloth) < 8;
        EXPECT_LT(bare, zone.w * zone.h / 100) << zone.name << " lies on the bare cloth";
    }
}

}  // namespace

namespace {

// Features of one pixel: pixels that stand out from both neighbours along a row or a
// column while those neighbours match each other (a 1-pixel line or dot). Outlines are
// edges between two different colours, so they do not count.
double ThinShare(const Tamo::ImageLib::Image& image) {
    int w = image.PixelWidth(), h = image.PixelHeight(), thin = 0, opaque = 0;
    std::vector<Lab> labs;
    labs.reserve(std::size_t(w) * h);
    for (int i = 0; i < w * h; ++i)
        labs.push_back(LabOf(image.PixelData()[i]));
    auto lab = [&](int x, int y) { return labs[y * w + x]; };
    auto solid = [&](int x, int y) { return (Pixel(image, x, y) >> 24) == 255; };
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            if (!solid(x, y))
                continue;
            ++opaque;
            Lab p = lab(x, y);
            auto alone = [&](int ax, int ay, int bx, int by) {
                if (!solid(ax, ay) || !solid(bx, by))
                    return false;
                Lab a = lab(ax, ay), b = lab(bx, by);
                return DeltaE(a, b) < 10 && DeltaE(p, a) > 30 && DeltaE(p, b) > 30;
            };
            thin += alone(x - 1, y, x + 1, y) || alone(x, y - 1, x, y + 1);
        }
    return opaque ? double(thin) / opaque : 0;
}

// Lines and dots are 2 pixels or more, so that every picture reads at 1:1. A dark
// outline between two near colours (a petal on a paler disc) still counts, so a
// picture keeps a small share of such pixels; a 1-pixel frame or inner lines go far
// beyond it (the card back's frame line was 5.6 %, a small rosette's petal lines 8 %).
TEST(PicturesLint, FeaturesAreTwoPixelsOrMore) {
    for (const Picture& picture : AllPictures()) {
        std::unique_ptr<Tamo::ImageLib::Image> image = LoadPicture(picture.path);
        ASSERT_TRUE(image);
        EXPECT_LE(ThinShare(*image), 0.02) << picture.path << ": 1-pixel lines";
    }
}

}  // namespace
