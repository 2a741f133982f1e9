// Memory images: the listed pixel values, the derived forms and the upkeep faults.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/pixels/SoftwareTriangles.h"
#include "framework/util/Globals.h"
#include "framework/util/Matrix3.h"

using namespace Tamo;

namespace {

// Builds an image with one 0xAARRGGBB word in every pixel. The local buffer dies on return, so the
// image has to hold its own copy by then.
std::unique_ptr<MemoryImage> Filled(int w, int h, uint32_t word) {
    auto img = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> words(static_cast<size_t>(w * h), word);
    img->CopyPixelsIn(words.data(), w, h, true);
    return img;
}

// Reads by row, then column, without a range check. PixelData brings the words back when they are
// held only as a palette or a native copy, so a read can change which forms the image holds.
uint32_t Pixel(MemoryImage& img, int x, int y) {
    return img.PixelData()[y * img.Width() + x];
}

// One pixel of destination, one operation, one expected word.
struct PixelCase {
    const char* name;
    uint32_t before;
    void (*draw)(MemoryImage& dest);
    uint32_t after;
};

// Built on first use and shared by the cases. The image itself is not const, which makes the
// const_cast at the draw calls legal; drawing from a picture does change it, as it sets
// drawnAsSource.
const MemoryImage& WhiteSource() {
    static auto img = Filled(4, 4, 0xFFFFFFFF);
    return *img;
}

// The expected words follow from integer steps that round down. Full white drawn as a line gives
// 255 * 255 >> 8 = 254, hence FE. Dimming halves each colour channel, 0xFF to 0x7F, and leaves
// alpha alone. The additive line caps 200 + 100 at 255 and also raises alpha to FF.
const PixelCase kPixelCases[] = {
    {"fill opaque", 0x12345678,
     [](MemoryImage& d) { d.FillRect(Rect(0, 0, 4, 4), Color(10, 20, 30, 255), 0); }, 0xFF0A141E},
    {"fill alpha 0 on opaque", 0xFF112233,
     [](MemoryImage& d) { d.FillRect(Rect(0, 0, 4, 4), Color(10, 20, 30, 0), 0); }, 0xFF112233},
    {"fill alpha 0 on transparent", 0x00000000,
     [](MemoryImage& d) { d.FillRect(Rect(0, 0, 4, 4), Color(10, 20, 30, 0), 0); }, 0x00000000},
    {"fill alpha 128 on transparent", 0x00000000,
     [](MemoryImage& d) { d.FillRect(Rect(0, 0, 4, 4), Color(200, 100, 50, 128), 0); },
     0x80000000u | ((200u * 255 >> 8) << 16) | ((100u * 255 >> 8) << 8) | (50u * 255 >> 8)},
    {"plain white line", 0xFF000000,
     [](MemoryImage& d) { d.DrawLine(0, 0, 3, 2, Color(255, 255, 255, 255), 0); }, 0xFFFEFEFE},
    {"additive line saturates", 0x80C80000,
     [](MemoryImage& d) { d.DrawLine(0, 0, 3, 2, Color(100, 0, 0, 255), 1); }, 0xFFFF0000},
    {"dim opaque grey", 0xFF808080, [](MemoryImage& d) { d.DimRect(Rect(0, 0, 4, 4)); },
     0xFF404040},
    {"dim keeps alpha", 0x80FFFFFF, [](MemoryImage& d) { d.DimRect(Rect(0, 0, 4, 4)); },
     0x807F7F7F},
    {"draw mode 2 draws nothing", 0xFF102030,
     [](MemoryImage& d) {
         d.DrawImage(const_cast<MemoryImage*>(&WhiteSource()), 0, 0, Rect(0, 0, 4, 4), ColorWhite,
                     2);
     },
     0xFF102030},
    {"mirrored draws nothing", 0xFF102030,
     [](MemoryImage& d) {
         d.DrawImageMirrored(const_cast<MemoryImage*>(&WhiteSource()), 0, 0, Rect(0, 0, 4, 4),
                             ColorWhite, 0);
     },
     0xFF102030},
    {"stretched mirrored draws nothing", 0xFF102030,
     [](MemoryImage& d) {
         d.DrawImageStretchedMirrored(const_cast<MemoryImage*>(&WhiteSource()), Rect(0, 0, 4, 4),
                                      Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), ColorWhite, 0, true);
     },
     0xFF102030},
    {"rotated at angle 0 gives 253", 0xFF000000,
     [](MemoryImage& d) {
         // 253 is what two such roundings in a row give: 255 * 255 >> 8 = 254, then 254 * 255 >> 8
         // = 253.
         d.DrawImageRotated(const_cast<MemoryImage*>(&WhiteSource()), 0, 0, Rect(0, 0, 4, 4),
                            Rect(0, 0, 4, 4), ColorWhite, 0, 0.0, 0, 0);
     },
     0xFFFDFDFD},
    {"quick stretch tinted draws nothing", 0xFF102030,
     [](MemoryImage& d) {
         d.DrawImageStretched(const_cast<MemoryImage*>(&WhiteSource()), Rect(0, 0, 4, 4),
                              Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color(255, 255, 255, 128), 0,
                              true);
     },
     0xFF102030},
};

}  // namespace

TEST(MemoryImagePixels, ListedValues) {
    for (const PixelCase& c : kPixelCases) {
        auto img = Filled(4, 4, c.before);
        c.draw(*img);
        // Pixel (1, 1) lies on every drawn line and inside the rotated span.
        EXPECT_EQ(Pixel(*img, 1, 1), c.after) << c.name;
        // Index 16 is the word just behind the 4 x 4 pixels. It holds a guard value, so a draw
        // that runs past the end shows up here.
        EXPECT_EQ(img->PixelData()[16], kPixelGuardWord) << c.name;
    }
}

TEST(MemoryImagePixels, FillRectEmptyAndOutlineOrder) {
    auto img = Filled(4, 4, 0xFF000000);
    img->FillRect(Rect(1, 1, 0, 3), Color(255, 0, 0), 0);
    img->FillRect(Rect(1, 1, 3, -1), Color(255, 0, 0), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(img->PixelData()[i], 0xFF000000u);

    // Catches the fills that DrawRect makes of itself; this works because DrawRect goes through
    // the virtual FillRect.
    struct Recorder : MemoryImage {
        Recorder() : MemoryImage(nullptr) {}
        std::vector<Rect> rects;
        void FillRect(const Rect& r, const Color&, DrawMode) override { rects.push_back(r); }
    } rec;
    // An outline of size 0 x 0 still covers one pixel. Top and bottom are both 0 + 1 wide and fall
    // on row 20; the sides start one row lower with height 0 - 1 = -1, which a real FillRect
    // ignores, as checked above.
    rec.DrawRect(Rect(10, 20, 0, 0), ColorWhite, 0);
    std::vector<Rect> want = {Rect(10, 20, 1, 1), Rect(10, 20, 1, 1), Rect(10, 21, 1, -1),
                              Rect(10, 21, 1, -1)};
    EXPECT_EQ(rec.rects, want);
}

TEST(MemoryImageForms, AlphaRunTable) {
    const uint32_t row[6] = {0xFF000000, 0xFF000001, 0xFF000002, 0, 0x00FFFFFF, 0x80000000};
    MemoryImage img(nullptr);
    img.CopyPixelsIn(row, 6, 1, true);
    // Each entry counts the pixels from there to the right, itself included, that share the same
    // kind of alpha: opaque, transparent or between. Three opaque pixels give 3, 2, 1; colour
    // plays no part, so 0 and 0x00FFFFFF form one run.
    const uint8_t* runs = img.AlphaRunTable();
    EXPECT_EQ(std::vector<int>(runs, runs + 6), (std::vector<int>{3, 2, 1, 2, 1, 1}));

    auto wide = Filled(300, 2, 0xFF123456);
    const uint8_t* w = wide->AlphaRunTable();
    for (int i = 0; i < 300; ++i) {
        // A byte holds at most 255. Pixel 45 has exactly 300 - 45 = 255 left and pixel 46 has 254,
        // so the cap ends there.
        int want = i < 46 ? 255 : 300 - i;
        ASSERT_EQ(w[i], want) << i;
        ASSERT_EQ(w[300 + i], want) << i;  // runs restart on every row
    }
    auto column = Filled(1, 5, 0x80FFFFFF);
    EXPECT_EQ(std::vector<int>(column->AlphaRunTable(), column->AlphaRunTable() + 5),
              (std::vector<int>(5, 1)));
}

TEST(MemoryImageForms, PaletteLimitsAndLeavingIt) {
    std::vector<uint32_t> words(257);
    for (uint32_t i = 0; i < 257; ++i)
        words[i] = 0xFF000000u | (i * 977u);
    MemoryImage exact(nullptr);
    exact.CopyPixelsIn(words.data(), 16, 16, true);
    ASSERT_TRUE(exact.ConvertToPalette());
    EXPECT_FALSE(exact.HasBits());
    EXPECT_EQ(exact.palette[0], words[0]);
    // Asking for the pixels rebuilds them from the palette and then gives the palette up.
    const uint32_t* back = exact.PixelData();
    EXPECT_EQ(std::memcmp(back, words.data(), 256 * 4), 0);
    EXPECT_FALSE(exact.HasPalette());

    // One colour over the limit: the conversion is refused, the bits stay and the wish for a
    // palette is withdrawn.
    MemoryImage tooMany(nullptr);
    tooMany.CopyPixelsIn(words.data(), 257, 1, true);
    EXPECT_FALSE(tooMany.ConvertToPalette());
    EXPECT_TRUE(tooMany.HasBits());
    EXPECT_FALSE(tooMany.paletteWish);

    // Two colours: unused entries repeat entry 0, so no phantom transparency.
    auto two = Filled(4, 4, 0xFF00FF00);
    two->FillRect(Rect(0, 0, 1, 1), Color(1, 2, 3), 0);
    ASSERT_TRUE(two->ConvertToPalette());
    two->MarkPixelsChanged();
    two->ScanAlphaFlags();
    EXPECT_FALSE(two->hasTransparency);
}

TEST(MemoryImageForms, SetSizeForgetsEveryForm) {
    MemoryImage fresh(nullptr);
    fresh.SetSize(4, 3);
    EXPECT_TRUE(fresh.hasTransparency && fresh.hasAlpha);
    const uint32_t* px = fresh.PixelData();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(px[i], 0u);
    EXPECT_EQ(px[12], kPixelGuardWord);

    auto pal = Filled(2, 2, 0xFF336699);
    ASSERT_TRUE(pal->ConvertToPalette());
    // The old palette has to go with the old size; otherwise PixelData would rebuild the former
    // colour instead of zeros.
    pal->SetSize(8, 8);
    EXPECT_FALSE(pal->paletteWish);
    const uint32_t* zeros = pal->PixelData();
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(zeros[i], 0u) << i;
}

TEST(MemoryImageForms, CopyOwnBitsAndNativeRoundTrip) {
    auto img = Filled(3, 3, 0x80FF8040);
    int count = img->changeCounter;
    // Handing an image its own buffer is no change, so the counter must stand still.
    img->CopyPixelsIn(img->PixelData(), 3, 3, true);
    EXPECT_EQ(img->changeCounter, count);

    // Released pixels come back from the premultiplied copy.
    auto opaque = Filled(3, 3, 0xFF4080C0);
    opaque->ReleasePixels();
    EXPECT_FALSE(opaque->HasBits());
    EXPECT_TRUE(opaque->HasNativeCopy());
    EXPECT_EQ(Pixel(*opaque, 2, 2), 0xFF4080C0u);
}

TEST(MemoryImageLines, EndsOnLastRowAndColumnStayInside) {
    auto img = Filled(8, 8, 0xFF000000);
    img->DrawLine(0, 0, 7, 7, ColorWhite, 0);
    // 7.9 still belongs to column 7, the last of 8, although rounding it up would give 8.
    img->DrawLine(7.9, 0, 0, 7.9, Color(10, 10, 10, 100), 0);
    img->DrawLine(0, 3, 7, 7, Color(10, 10, 10), 1);
    img->DrawLineAntialiased(0.5, 0.5, 7.9, 7.9, Color(200, 0, 0), 0);
    img->DrawLineAntialiased(7.9, 0.2, 0.1, 7.9, Color(0, 200, 0, 100), 0);
    img->DrawLineAntialiased(0.9, 0.2, 0.1, 7.9, Color(0, 200, 0), 0);
    EXPECT_EQ(Pixel(*img, 7, 7) & 0xFF000000u, 0xFF000000u);
    EXPECT_EQ(img->PixelData()[64], kPixelGuardWord);
}

TEST(MemoryImageDraws, PlainCases) {
    std::vector<uint32_t> src = {0xFF102030, 0x80FF0000, 0x00FFFFFF, 0xFFFFFFFF};
    MemoryImage s(nullptr);
    s.CopyPixelsIn(src.data(), 4, 1, true);
    auto dest = Filled(4, 1, 0xFF000000);
    dest->DrawImage(&s, 0, 0, Rect(0, 0, 4, 1), ColorWhite, 0);
    EXPECT_EQ(Pixel(*dest, 0, 0), 0xFF102030u);
    EXPECT_EQ(Pixel(*dest, 1, 0), 0xFF7F0000u);  // rule 3: (255 * 128) >> 8
    EXPECT_EQ(Pixel(*dest, 2, 0), 0xFF000000u);
    EXPECT_TRUE(s.drawnAsSource);

    auto black = Filled(2, 2, 0xFF000000);
    auto target = Filled(2, 2, 0x80123456);
    // Adding black leaves the word as it is. Adding white caps each channel at 255 but keeps alpha
    // 0x80, unlike the additive line in the table above.
    target->DrawImage(black.get(), 0, 0, Rect(0, 0, 2, 2), ColorWhite, 1);
    EXPECT_EQ(Pixel(*target, 1, 1), 0x80123456u);
    auto white = Filled(2, 2, 0xFFFFFFFF);
    target->DrawImage(white.get(), 0, 0, Rect(0, 0, 2, 2), ColorWhite, 1);
    EXPECT_EQ(Pixel(*target, 1, 1), 0x80FFFFFFu);
}

TEST(MemoryImageDraws, StretchMappingAndFilteredEdges) {
    Rect clipped;
    RectD src;
    ASSERT_TRUE(ComputeStretchMapping(Rect(0, 0, 20, 20), Rect(0, 0, 10, 20), Rect(0, 0, 10, 10),
                                      clipped, src));
    EXPECT_EQ(src, RectD(0, 0, 5, 10));

    // Enlarging against the right edge, from bits and from a palette.
    for (bool palette : {false, true}) {
        // The source part 2, 1, 3, 4 ends at column and row 5, the picture's own edge, so a filter
        // has no neighbour to read beyond it.
        auto source = Filled(5, 5, 0xFFFFFFFF);
        if (palette) {
            ASSERT_TRUE(source->ConvertToPalette());
        }
        auto dest = Filled(13, 11, 0xFF000000);
        dest->DrawImageStretched(source.get(), Rect(0, 0, 13, 11), Rect(2, 1, 3, 4),
                                 Rect(0, 0, 13, 11), ColorWhite, 0, false);
        // The last column reads the picture's last column with the whole weight.
        EXPECT_EQ(Pixel(*dest, 12, 5), 0xFFFEFEFEu);
        EXPECT_EQ(Pixel(*dest, 12, 10), 0xFFFEFEFEu);
        dest = Filled(3, 2, 0xFF000000);
        dest->DrawImageStretched(source.get(), Rect(0, 0, 3, 2), Rect(0, 0, 5, 5), Rect(0, 0, 3, 2),
                                 ColorWhite, 0, true);
        EXPECT_EQ(Pixel(*dest, 2, 1), 0xFFFEFEFEu);  // term form rounds every channel down
    }
}

TEST(SoftwareTriangles, QuadCopiesAndEmptyTableDrawsNothing) {
    std::vector<uint32_t> words(16);
    for (uint32_t i = 0; i < 16; ++i)
        words[i] = 0xFF000000u | (i * 0x0F0F0Fu);
    MemoryImage src(nullptr);
    src.CopyPixelsIn(words.data(), 4, 4, true);
    Matrix3 identity;
    auto dest = Filled(8, 8, 0xFF000000);
    // Centred on 4, 4, the 4 x 4 picture covers columns and rows 2 to 5. Under the identity matrix
    // each pixel must arrive exactly.
    dest->DrawImageTransformed(&src, 4.0f, 4.0f, identity, Rect(0, 0, 4, 4), ColorWhite, 0,
                               Rect(0, 0, 8, 8), false);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            ASSERT_EQ(Pixel(*dest, x, y), inside ? words[(y - 2) * 4 + (x - 2)] : 0xFF000000u)
                << x << "," << y;
        }
    }

    // The table is global, so it is put back before the checks: an ASSERT that returned earlier
    // would leave later tests without fillers.
    auto saved = TriangleFillerTable;
    TriangleFillerTable.fill(nullptr);
    auto untouched = Filled(8, 8, 0xFF000000);
    untouched->DrawImageTransformed(&src, 4.0f, 4.0f, identity, Rect(0, 0, 4, 4), ColorWhite, 0,
                                    Rect(0, 0, 8, 8), true);
    TriangleVertex tri[3] = {{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0xFF00FF00}};
    untouched->DrawTexturedTriangles(&src, tri, 1, Rect(0, 0, 8, 8), ColorWhite, 0, 0, 0, false);
    TriangleFillerTable = saved;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(untouched->PixelData()[i], 0xFF000000u);
}

TEST(SoftwareTriangles, ClippingCounts) {
    VertexPool pool;
    TriangleVertex a{0, 0, 0, 0, 0}, b{10, 0, 0, 0, 0}, c{0, 10, 0, 0, 0};
    const TriangleVertex* tri[3] = {&a, &b, &c};
    VertexList out{};
    EXPECT_EQ(ClipTriangleToRect(pool, tri, out, 0, 10, 0, 10), 3);  // on the bounds: inside
    // The bound at x 4 cuts off the corner at 10, 0 and puts two new ones in its place, 4, 0 and
    // 4, 6, so three corners become four.
    EXPECT_EQ(ClipTriangleToRect(pool, tri, out, 0, 4, 0, 10), 4);
    EXPECT_EQ(ClipTriangleToRect(pool, tri, out, 20, 30, 0, 10), 0);
}

TEST(ImageBase, CelsAndAnimation) {
    MemoryImage img(nullptr);
    img.SetSize(100, 10);
    img.celColumns = 3;
    EXPECT_EQ(img.CelWidth(), 33);
    CelAnimation anim;
    anim.kind = CelAnimation::PING_PONG;
    anim.frameDelay = 5;
    // Four cels go up and back without repeating either end, 2 * 4 - 2 = 6 frames. The 20 applies
    // to the first frame only: 20 + 5 * 5 = 45.
    anim.Compute(4, 20, 0);
    EXPECT_EQ(anim.frameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(anim.frameDelays, (std::vector<int>{20, 5, 5, 5, 5, 5}));
    EXPECT_EQ(anim.totalTime, 45);
    CelAnimation none;
    // A count of 0 is raised to 1.
    none.Compute(0, 0, 0);
    EXPECT_EQ(none.celCount, 1);
    EXPECT_FALSE(PlaceholderImage.FillPolygon(nullptr, 0, nullptr, ColorWhite, 0, 0, 0, 0));
    EXPECT_EQ(PlaceholderImage.Width(), 0);
}
