// Surface image blits and transformed draws: the listed pixel values per layout, the
// fast loops against the per-channel forms, and the 16.16 stretch walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/pixels/SurfaceLoops.h"
#include "platform/display/DirectDraw.h"

using namespace Tamo;
using namespace Tamo::SurfaceLoops;

namespace {

// The masks drive everything: Pack and FieldOf find each channel's place and width from them. The
// ordered flag is true where red lies above green and green above blue. It goes to MakeTarget
// along with the masks, so the two must agree.
struct Layout {
    const char* name;
    int bits;
    uint32_t r, g, b;
    bool ordered;
};

// 565 is the one layout here with a wider green, which is why its expected values often read 30,
// 61, 30 or 15, 31, 15. 555 and 444 leave top bits unused, so comparisons mask those off.
constexpr Layout k565{"565", 16, 0xF800, 0x07E0, 0x001F, true};
constexpr Layout k555{"555", 16, 0x7C00, 0x03E0, 0x001F, true};
constexpr Layout k444{"444", 16, 0x0F00, 0x00F0, 0x000F, true};
// The masks of 565 with red and blue exchanged. Together with kXbgr it drives the loops with
// layouts that are not ordered.
constexpr Layout kBgr565{"BGR565", 16, 0x001F, 0x07E0, 0xF800, false};
constexpr Layout kXrgb{"XRGB", 32, 0xFF0000, 0xFF00, 0xFF, true};
constexpr Layout kXbgr{"XBGR", 32, 0xFF, 0xFF00, 0xFF0000, false};

// A w x h surface in memory with its rows padded, in one layout.
struct Buffer {
    Layout layout;
    // Width and height are in pixels, the pitch in bytes.
    int w, h, pitch;
    std::vector<uint8_t> bytes;
    DisplayPixelFormat format;
    // The target draws into this object's own bytes, so a copied Buffer would still draw into the
    // one it was copied from. Build each Buffer in place.
    Target target;

    // The members are initialised in the order they are declared, so the pitch must stand before
    // the bytes whose size it gives. A row of three 16-bit pixels takes 6 + 16 = 22 bytes. The
    // vector starts zeroed, padding included, which lets two buffers be compared byte for byte.
    Buffer(const Layout& l, int width, int height, uint32_t fill = 0)
        : layout(l),
          w(width),
          h(height),
          pitch(width * l.bits / 8 + 16),
          bytes(static_cast<size_t>(pitch * height)) {
        // The format has to be derived from the masks before the target is made, because
        // MakeTarget takes it.
        format.SetFromMasks(l.bits, l.r, l.g, l.b);
        target = MakeTarget(bytes.data(), pitch, l.bits, l.r, l.g, l.b, format, l.ordered);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, fill);
    }
    // The row is found in bytes and the pixel in whole words, so the cast comes after the row
    // offset is added.
    uint32_t Get(int x, int y) const {
        const uint8_t* p = bytes.data() + y * pitch;
        if (layout.bits == 16)
            return reinterpret_cast<const uint16_t*>(p)[x];
        return reinterpret_cast<const uint32_t*>(p)[x];
    }
    // On a 16-bit layout the upper half of the value is dropped.
    void Set(int x, int y, uint32_t v) {
        uint8_t* p = bytes.data() + y * pitch;
        if (layout.bits == 16)
            reinterpret_cast<uint16_t*>(p)[x] = static_cast<uint16_t>(v);
        else
            reinterpret_cast<uint32_t*>(p)[x] = v;
    }
    // The surface pixel of an 0xRRGGBB colour, by the top bits of each channel.
    uint32_t Pack(uint32_t rgb) const {
        // Channels are cut to their top bits without rounding, so 0x80 in the six-bit green of 565
        // becomes 0x80 >> 2 = 32, placed at bit 5 as 0x0400.
        return Field(rgb >> 16 & 0xFF, layout.r) | Field(rgb >> 8 & 0xFF, layout.g) |
               Field(rgb & 0xFF, layout.b);
    }
    static uint32_t Field(uint32_t c8, uint32_t mask) {
        // The mask must be nonzero with its bits in one run of at most eight. A zero mask would
        // never end the first loop properly, and a wider one would make the shift by 8 - bits
        // negative. For 0x07E0 the loops give shift 5 and bits 6.
        int shift = 0, bits = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        while ((mask >> (shift + bits)) & 1)
            ++bits;
        return ((c8 >> (8 - bits)) << shift) & mask;
    }
};

// Channel values moved down to bit 0 and left at their own depth, so that a difference of 1 means
// one step of that channel, be it four bits wide or eight.
struct Fields {
    uint32_t r, g, b;
    bool operator==(const Fields& o) const { return r == o.r && g == o.g && b == o.b; }
};
// Lets a failed comparison print the three channel values instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
    return os << "(" << f.r << ", " << f.g << ", " << f.b << ")";
}
// The reverse of Field except that the value is not widened back to eight bits: 0xFFFF under
// 0x07E0 gives 63. The mask must not be zero.
uint32_t FieldOf(uint32_t v, uint32_t mask) {
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return (v & mask) >> shift;
}
Fields FieldsOf(uint32_t v, const Layout& l) {
    return {FieldOf(v, l.r), FieldOf(v, l.g), FieldOf(v, l.b)};
}

// The words run row by row as 0xAARRGGBB, and there must be at least w x h of them.
std::unique_ptr<MemoryImage> Picture(int w, int h, const std::vector<uint32_t>& words) {
    auto img = std::make_unique<MemoryImage>(nullptr);
    img->CopyPixelsIn(words.data(), w, h, true);
    return img;
}

// The view owns nothing and points into the image, so the image must outlive every draw that uses
// it. The words are already premultiplied and in the surface's own format, so the same picture
// gives different words per layout. The width serves as the row step.
SourceView Native(MemoryImage& img, const DisplayPixelFormat& f) {
    return {img.NativePremultipliedCopy(f), img.HasPalette() ? img.colorIndices.get() : nullptr,
            img.width};
}
// The unconverted ARGB words, for the volatile and the rotated draws, which read alpha and colour
// from the source themselves.
SourceView Raw(MemoryImage& img) {
    return {img.PixelData(), nullptr, img.width};
}

// Draws one source word over one destination pixel by the volatile forms.
uint32_t VolatileOnce(const Layout& l, uint32_t dest, uint32_t argb) {
    // A one-pixel surface isolates the arithmetic of a single blend, with no clipping or
    // neighbours involved.
    Buffer buf(l, 1, 1, dest);
    std::vector<uint32_t> one{argb};
    SourceView raw{one.data(), nullptr, 1};
    BlitVolatile(buf.target, raw, 0, 0, Rect(0, 0, 1, 1));
    return buf.Get(0, 0);
}

uint32_t NormalOnce(const Layout& l, uint32_t dest, uint32_t argb, const Color& color) {
    Buffer buf(l, 1, 1, dest);
    auto img = Picture(1, 1, {argb});
    // The run table says how far pixels of one kind reach, and the loop picks its form from it. A
    // single pixel still goes through that choice, so alpha 0, partial and 255 each take their own
    // path.
    BlitRunsNormal<false>(buf.target, Native(*img, buf.format), img->AlphaRunTable(), 0, 0,
                          Rect(0, 0, 1, 1), MakeTint(color));
    return buf.Get(0, 0);
}

uint32_t AdditiveOnce(const Layout& l, uint32_t dest, uint32_t argb, const Color& color) {
    Buffer buf(l, 1, 1, dest);
    auto img = Picture(1, 1, {argb});
    // Unlike the alpha table, the additive one is asked for per format.
    BlitRunsAdditive<false>(buf.target, Native(*img, buf.format), img->AdditiveRunTable(buf.format),
                            0, 0, Rect(0, 0, 1, 1), MakeTint(color));
    return buf.Get(0, 0);
}

// White with full alpha stands for no tint at all. MakeTint(kWhite) leads to exact copies, where
// even a pure red tint of 255 loses a step.
const Color kWhite(255, 255, 255, 255);

// ---------------------------------------------------------------------------------

TEST(DDImageBltVolatile, Listed565Values) {
    const Layout& l = k565;
    // The 16-bit form keeps five bits of alpha, so opaque weighs 31/32 and not 1. Red gives 31 x
    // 31 / 32 = 30, and white gives green 63 x 31 / 32 = 61. Over white, black leaves 63 / 32 = 1
    // of the green and nothing of the five-bit channels. Alpha 0x80 weighs 16/32: 15, 31, 15.
    EXPECT_EQ(FieldsOf(VolatileOnce(l, 0, 0xFFFF0000), l), (Fields{30, 0, 0}));
    EXPECT_EQ(FieldsOf(VolatileOnce(l, 0, 0xFFFFFFFF), l), (Fields{30, 61, 30}));
    EXPECT_EQ(FieldsOf(VolatileOnce(l, 0xFFFF, 0xFF000000), l), (Fields{0, 1, 0}));
    EXPECT_EQ(FieldsOf(VolatileOnce(l, 0, 0x80FFFFFF), l), (Fields{15, 31, 15}));
    // With alpha 0 the destination must keep its exact bits, although the source colour is white.
    EXPECT_EQ(VolatileOnce(l, 0x1234, 0x00FFFFFF), 0x1234u);
}

TEST(DDImageBltVolatile, OtherLayoutsMoveTowardsTheSource) {
    for (const Layout& l : {k555, k444, kBgr565, kXrgb, kXbgr}) {
        SCOPED_TRACE(l.name);
        // The probe is never drawn on. It only supplies Pack() for the layout at hand.
        Buffer probe(l, 1, 1);
        EXPECT_EQ(VolatileOnce(l, probe.Pack(0x204060), 0x00FFFFFF), probe.Pack(0x204060));
        // Opaque pixels land within one step of the source colour.
        Fields got = FieldsOf(VolatileOnce(l, 0, 0xFFFFFFFF), l);
        // The differences below are unsigned, so a channel that went past the full value would
        // wrap to a huge number and fail too.
        Fields full = FieldsOf(probe.Pack(0xFFFFFF), l);
        // The per-channel form floors twice, so it may stop two steps short.
        EXPECT_LE(full.r - got.r, 2u);
        EXPECT_LE(full.g - got.g, 2u);
        EXPECT_LE(full.b - got.b, 2u);
    }
    // 32-bit ordered: exact weight sA/256.
    EXPECT_EQ(VolatileOnce(kXrgb, 0, 0x80FF0000), 0x7F0000u);
}

TEST(DDImageBltNormal, OpaqueWhiteCopiesExactly) {
    for (const Layout& l : {k565, k555, k444, kBgr565, kXrgb, kXbgr}) {
        SCOPED_TRACE(l.name);
        Buffer buf(l, 3, 1, 0);
        // The transparent pixel carries a bright colour, so copying it by mistake would show
        // against the zero background.
        auto img = Picture(3, 1, {0xFF123456, 0x00ABCDEF, 0xFFFEDCBA});
        BlitOpaque(buf.target, Native(*img, buf.format), 0, 0, Rect(0, 0, 3, 1), true);
        // The mask drops bits that belong to no channel, such as the high byte of a 32-bit word,
        // whose content the test leaves open.
        EXPECT_EQ(buf.Get(0, 0) & (l.r | l.g | l.b), buf.Pack(0x123456));
        EXPECT_EQ(buf.Get(1, 0), 0u) << "transparent pixels are skipped";
        EXPECT_EQ(buf.Get(2, 0) & (l.r | l.g | l.b), buf.Pack(0xFEDCBA));
    }
}

// Opaque 32-bit copies onto surfaces whose rows follow each other without a gap
// (copied as one block where whole source rows are drawn) and onto padded ones: every
// case gives what copying the rows one by one gives, and nothing past the block.
TEST(DDImageBltNormal, OpaqueCopiesMatchRowByRow) {
    const int w = 7, h = 5;
    std::vector<uint32_t> words(w * h);
    // The step of 0x010203 makes every word different. The largest, at i = 34, is 0x224466, so no
    // channel carries into its neighbour and a shifted or repeated row cannot pass by chance.
    for (int i = 0; i < w * h; ++i)
        words[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    auto img = Picture(w, h, words);
    DisplayPixelFormat format;
    format.SetFromMasks(32, kXrgb.r, kXrgb.g, kXrgb.b);
    // The expected surface is built from the same converted words the copy reads, so only the
    // placement is tested here, not the conversion.
    const uint32_t* native = img->NativePremultipliedCopy(format);
    struct Case {
        Rect source;
        int x, y, pitchWords;
    };
    // The fourth case is the tempting one: the target has no gaps, yet two pixels of each source
    // row are left out, so a single block copy would pull them in. The last has whole source rows
    // and a gap in the target instead.
    const Case cases[] = {
        {{0, 0, w, h}, 0, 0, w},          // the whole picture, gapless: one block
        {{0, 2, w, 3}, 0, 1, w},          // whole rows from the middle, gapless
        {{0, 1, w, 1}, 0, 3, w},          // one whole row
        {{1, 0, w - 2, h}, 0, 0, w - 2},  // part rows, gapless target
        {{0, 0, w, h}, 2, 1, w + 3},      // whole rows onto a padded surface
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.y << "," << c.source.width << " at " << c.y
                                        << " pitch " << c.pitchWords);
        // One spare row and eight more words follow the drawn area. For the first case that is 7 x
        // 6 + 8 = 50 words, of which 35 are drawn. The rest must keep the filler.
        const int rows = c.y + c.source.height + 1;
        std::vector<uint32_t> surface(static_cast<size_t>(c.pitchWords * rows) + 8, 0x11111111u);
        std::vector<uint32_t> want = surface;
        for (int j = 0; j < c.source.height; ++j)
            for (int i = 0; i < c.source.width; ++i)
                want[static_cast<size_t>((c.y + j) * c.pitchWords + c.x + i)] =
                    native[(c.source.y + j) * w + c.source.x + i];
        const Target t = MakeTarget(surface.data(), c.pitchWords * 4, 32, kXrgb.r, kXrgb.g, kXrgb.b,
                                    format, true);
        // Every pixel of this picture is opaque, so the last argument is false here, where the
        // test with a transparent pixel passes true.
        BlitOpaque(t, Native(*img, format), c.x, c.y, c.source, false);
        // Comparing the whole surface also catches writes beside the rectangle.
        EXPECT_EQ(surface, want);
    }
}

TEST(DDImageBltNormal, TintTable565) {
    const Layout& l = k565;
    // Grey 128 becomes the five-bit weight 16: 31 x 16 / 32 = 15 and 63 x 16 / 32 = 31, rounded
    // down.
    EXPECT_EQ(FieldsOf(NormalOnce(l, 0, 0xFFFFFFFF, Color(128, 128, 128, 255)), l),
              (Fields{15, 31, 15}));
    EXPECT_EQ(FieldsOf(NormalOnce(l, 0, 0xFFFFFFFF, Color(255, 0, 0, 255)), l), (Fields{30, 0, 0}));
    EXPECT_EQ(NormalOnce(l, 0x5555, 0x00FFFFFF, Color(255, 0, 0, 255)), 0x5555u);
    // White leaves the full field, where the red tint above stops at 30. It must therefore not be
    // treated as a tint of 255.
    EXPECT_EQ(NormalOnce(l, 0, 0xFFFFFFFF, kWhite), 0xFFFFu);
}

TEST(DDImageBltNormal, WhiteBlendPerLayout) {
    // Opaque white over black at alpha 128: about half of each channel.
    for (const Layout& l : {k565, k555, k444, kBgr565, kXrgb, kXbgr}) {
        SCOPED_TRACE(l.name);
        Buffer probe(l, 1, 1);
        // The expectation is half of the layout's own full field, for instance 7.5 for each
        // channel of 444, and one step of tolerance takes up the rounding.
        Fields full = FieldsOf(probe.Pack(0xFFFFFF), l);
        Fields got = FieldsOf(NormalOnce(l, 0, 0x80FFFFFF, kWhite), l);
        EXPECT_NEAR(got.r, full.r / 2.0, 1.0);
        EXPECT_NEAR(got.g, full.g / 2.0, 1.0);
        EXPECT_NEAR(got.b, full.b / 2.0, 1.0);
        EXPECT_EQ(NormalOnce(l, probe.Pack(0x336699), 0x00FFFFFF, kWhite), probe.Pack(0x336699));
    }
}

TEST(DDImageBltAdditive, SaturatesAndSkipsBlack) {
    for (const Layout& l : {k565, k555, k444, kBgr565, kXrgb, kXbgr}) {
        SCOPED_TRACE(l.name);
        Buffer probe(l, 1, 1);
        // A destination with all three channels set shows both that black adds nothing and that
        // white fills each channel to its limit.
        const uint32_t d = probe.Pack(0x408020);
        EXPECT_EQ(AdditiveOnce(l, d, 0xFF000000, kWhite), d);
        EXPECT_EQ(AdditiveOnce(l, d, 0xFFFFFFFF, kWhite), probe.Pack(0xFFFFFF));
        // 0xF0 + 0xF0 exceeds the red channel. In 565 that is 30 + 30 = 60, held at 31. Were it
        // not held, the carry would spill into a neighbouring channel or out of the word.
        EXPECT_EQ(AdditiveOnce(l, probe.Pack(0xF00000), 0xFFF00000, kWhite), probe.Pack(0xFF0000));
        // A tint of 255 scales by 255/256: the full field less one step.
        const uint32_t redMax = FieldsOf(probe.Pack(0xFF0000), l).r;
        EXPECT_EQ(FieldsOf(AdditiveOnce(l, 0, 0xFFFFFFFF, Color(255, 0, 0, 255)), l),
                  (Fields{(redMax * 255) >> 8, 0, 0}));
    }
}

// The additive run form (four words a step) against the word rule, forwards and
// mirrored, for every run length around the vector width; the destination's high
// byte is cleared as the word rule clears it.
TEST(DDImageBltAdditive, RunFormIsTheWordRule) {
    // A constant seed makes a failing run repeat with the same words.
    std::mt19937 rng(99);
    const AddBytes32 form;
    // Zero length must write nothing. The lengths up to 19 give every remainder after groups of
    // four, with no full group up to four of them.
    for (int n = 0; n <= 19; ++n)
        for (bool mirror : {false, true}) {
            // The destination has one extra word at each end. The run starts at index 1, so a step
            // too far on either side changes a word that the comparison still covers.
            std::vector<uint32_t> s(static_cast<size_t>(n)), d(static_cast<size_t>(n) + 2);
            for (uint32_t& v : s)
                v = rng();
            for (uint32_t& v : d)
                v = rng();
            std::vector<uint32_t> want = d;
            for (int k = 0; k < n; ++k) {
                // Source word k goes to 1 + k forwards and to n - k mirrored. With n = 3 the
                // mirrored targets are 3, 2, 1.
                uint32_t& w = want[static_cast<size_t>(mirror ? n - k : 1 + k)];
                w = form.Blend(w, s[static_cast<size_t>(k)]);
            }
            // The mirrored form is handed the last destination word and walks down from it, while
            // the source runs upwards in both cases.
            if (mirror)
                form.BlendRun<true>(d.data() + n, s.data(), n);
            else
                form.BlendRun<false>(d.data() + 1, s.data(), n);
            EXPECT_EQ(d, want) << "n " << n << (mirror ? " mirrored" : "");
        }
}

TEST(DDImageBltRuns, LongRowWalksTwoRunsAndMirrors) {
    std::vector<uint32_t> row(300);
    // Each pixel holds its own column number, so a pixel out of place names the column it came
    // from. Past 255 the number reaches into the green byte, which is why the checks compare all
    // three channels.
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = 0xFF000000u | static_cast<uint32_t>(i);
    auto img = Picture(300, 1, row);
    const uint8_t* runs = img->AlphaRunTable();
    // The lengths are bytes, so an opaque row of 300 is split into 255 and 300 - 255 = 45. The
    // second length is found at the pixel where the second run starts.
    EXPECT_EQ(runs[0], 255);
    EXPECT_EQ(runs[255], 45);
    Buffer buf(kXrgb, 300, 1);
    BlitRunsNormal<false>(buf.target, Native(*img, buf.format), runs, 0, 0, Rect(0, 0, 300, 1),
                          MakeTint(kWhite));
    for (int x = 0; x < 300; ++x)
        ASSERT_EQ(buf.Get(x, 0) & 0xFFFFFF, static_cast<uint32_t>(x));
    // A run cut by the rectangle's right edge, drawn flipped.
    Buffer mirrored(kXrgb, 3, 1);
    // The drawing starts inside the run at column 10 and ends long before the run does, so the
    // length from the table has to be cut to three. Flipped, source columns 10, 11, 12 land as 12,
    // 11, 10.
    BlitRunsNormal<true>(mirrored.target, Native(*img, mirrored.format), runs, 0, 0,
                         Rect(10, 0, 3, 1), MakeTint(kWhite));
    EXPECT_EQ(mirrored.Get(0, 0) & 0xFFFFFF, 12u);
    EXPECT_EQ(mirrored.Get(1, 0) & 0xFFFFFF, 11u);
    EXPECT_EQ(mirrored.Get(2, 0) & 0xFFFFFF, 10u);
}

// ---------------------------------------------------------------------------------
// Fast forms against the per-channel forms on random pixels.

uint32_t MaxFieldDiff(uint32_t a, uint32_t b, const Layout& l) {
    // The gap is measured in steps of each channel, so a limit of 1 means the same for a five-bit
    // and an eight-bit field.
    Fields x = FieldsOf(a, l), y = FieldsOf(b, l);
    // The operands are unsigned, so the larger must come first to keep the difference from
    // wrapping.
    auto d = [](uint32_t p, uint32_t q) { return p > q ? p - q : q - p; };
    return std::max({d(x.r, y.r), d(x.g, y.g), d(x.b, y.b)});
}

// The largest per-channel gap between a fast form and its per-channel twin, over
// random inputs; aligned keeps the weights the spread forms drop (the low three bits
// of alpha, tint or destination share) at zero, where the two must agree within 1.
struct Gap {
    uint32_t aligned = 0;
    uint32_t any = 0;
    // Every difference counts for the overall figure, while only those with nothing to drop count
    // for the stricter one. The aligned figure can therefore never exceed the other.
    void Add(uint32_t diff, bool isAligned) {
        any = std::max(any, diff);
        if (isAligned)
            aligned = std::max(aligned, diff);
    }
};

uint32_t Premultiplied(uint32_t argb, const DisplayPixelFormat& f) {
    // Goes through a real one-pixel image, so the blend forms receive the same kind of word that
    // the blits read. The word is returned by value before the image goes away.
    auto img = Picture(1, 1, {argb});
    return img->NativePremultipliedCopy(f)[0];
}

TEST(DDImageBltProperty, SpreadFormsAgreeWithChannelForms) {
    std::mt19937 rng(1234);
    // The buffers are not drawn on. They supply the pixel formats for the premultiplied words.
    Buffer b565(k565, 1, 1), b555(k555, 1, 1), bX(kXrgb, 1, 1);
    const uint32_t m565[3] = {0xF800, 0x07E0, 0x001F};
    const uint32_t m555[3] = {0x7C00, 0x03E0, 0x001F};
    const uint32_t mX[3] = {0xFF0000, 0xFF00, 0xFF};
    Gap vol565, vol555, vol32, white565, white555, grey565, grey32;
    for (int i = 0; i < 40000; ++i) {
        // Even rounds clear the low three bits of the weights, odd rounds leave them random, so
        // each form sees about 20000 inputs of each kind. An alpha of 0x87 counts as 0x80 in a
        // five-bit weight, and the 7/256 lost there shows up only in the odd rounds.
        const bool aligned = (i & 1) == 0;
        uint32_t argb = rng();
        if (aligned)
            argb &= 0xF8FFFFFF;
        const uint32_t a = argb >> 24;
        // The destinations are cut to the bits their layout uses, so that no stray bit enters the
        // arithmetic.
        const uint32_t d16 = rng() & 0xFFFF, d15 = d16 & 0x7FFF, d32 = rng() & 0xFFFFFF;
        vol565.Add(MaxFieldDiff(Volatile565{}(d16, argb),
                                VolatileOther16{{m565[0], m565[1], m565[2]}}(d16, argb), k565),
                   aligned);
        vol555.Add(MaxFieldDiff(Volatile555{}(d15, argb),
                                VolatileOther16{{m555[0], m555[1], m555[2]}}(d15, argb), k555),
                   aligned);
        // The 32-bit forms take the whole eight-bit alpha and drop nothing, so every round counts
        // as aligned and both figures are the same.
        vol32.Add(MaxFieldDiff(Volatile32Ordered{}(d32, argb),
                               Volatile32Generic{{mX[0], mX[1], mX[2]}}(d32, argb), kXrgb),
                  true);
        // These forms serve partial pixels only. Alpha 0 is skipped and 255 is copied by the
        // blits, so neither value would reach them.
        if (a != 0 && a != 255) {
            const uint32_t s = Premultiplied(argb, b565.format);
            white565.Add(
                MaxFieldDiff(WhiteBlend565{}.Blend(d16, s),
                             WhiteBlendOther16{{}, {m565[0], m565[1], m565[2]}}.Blend(d16, s),
                             k565),
                aligned);
            const uint32_t s5 = Premultiplied(argb, b555.format);
            white555.Add(
                MaxFieldDiff(WhiteBlend555{}.Blend(d15, s5),
                             WhiteBlendOther16{{}, {m555[0], m555[1], m555[2]}}.Blend(d15, s5),
                             k555),
                aligned);
        }
        // k is a grey level used for all three channels at once. The spread form gets it as k >>
        // 3: 200 becomes 25, and 25/32 equals 200/256 exactly.
        uint32_t k = rng() & 0xFF;
        if (aligned)
            k &= 0xF8;
        // The pixel is forced to full alpha because the opaque forms are compared here.
        const uint32_t s565 = Premultiplied(argb | 0xFF000000u, b565.format);
        grey565.Add(
            MaxFieldDiff(
                TintGrey565{{255}, k >> 3}.Opaque(d16, s565),
                TintChannels<uint16_t>{{255}, {m565[0], m565[1], m565[2]}, {k, k, k}}.Opaque(d16,
                                                                                             s565),
                k565),
            aligned);
        // The 32-bit pair is compared with the pixel's own alpha instead, so opaque and partial
        // pixels both occur. Only alpha 0 is left out.
        const uint32_t sX = Premultiplied(argb, bX.format);
        if (a != 0)
            grey32.Add(
                MaxFieldDiff(
                    TintGrey32{{200}, k}.Blend(d32, sX),
                    TintChannels<uint32_t>{{200}, {mX[0], mX[1], mX[2]}, {k, k, k}}.Blend(d32, sX),
                    kXrgb),
                true);
    }
    // With the dropped weight bits at zero the spread forms are the channel forms.
    EXPECT_LE(vol565.aligned, 1u);
    EXPECT_LE(vol555.aligned, 1u);
    EXPECT_LE(white565.aligned, 1u);
    EXPECT_LE(white555.aligned, 1u);
    EXPECT_LE(grey565.aligned, 1u);
    EXPECT_LE(grey32.aligned, 1u);
    // Otherwise they part by what five-bit weights lose: at most 7/256 of a field
    // (two steps of a six-bit green) and the generic form's own floor.
    EXPECT_LE(vol565.any, 2u);
    EXPECT_LE(vol555.any, 2u);
    EXPECT_LE(white565.any, 2u);
    EXPECT_LE(white555.any, 2u);
    EXPECT_LE(grey565.any, 2u);
    // The 32-bit volatile channel form floors twice (c8 x sA / 256, then x m / 256).
    EXPECT_LE(vol32.any, 2u);
    // The figures are printed on success too, so that a change which widens a gap within its limit
    // can still be seen. The 32-bit ones appear once, as they have no separate aligned figure.
    std::printf(
        "gaps aligned/any: vol565 %u/%u vol555 %u/%u vol32 %u white565 %u/%u white555 %u/%u "
        "grey565 %u/%u grey32 %u\n",
        vol565.aligned, vol565.any, vol555.aligned, vol555.any, vol32.any, white565.aligned,
        white565.any, white555.aligned, white555.any, grey565.aligned, grey565.any, grey32.any);
}

TEST(DDImageBltProperty, RotatedSpreadFormsAgreeWithChannelForms) {
    std::mt19937 rng(7);
    Buffer b565(k565, 1, 1), b555(k555, 1, 1), bX(kXrgb, 1, 1);
    Gap g565, g555, g32;
    for (int i = 0; i < 40000; ++i) {
        const bool aligned = (i & 1) == 0;
        // The share of the source runs from 0 to 256 inclusive, hence the remainder by 257.
        // Clearing the low three bits leaves 256 intact, so full coverage stays among the aligned
        // inputs.
        uint32_t total = rng() % 257;
        if (aligned)
            total &= ~7u;
        const uint32_t r = rng() % 256, g = rng() % 256, b = rng() % 256;
        // The sample holds colours already multiplied by the source's share, and what remains for
        // the destination. A red of 200 at a share of 64 gives 12800 with 192 left over. The two
        // shares must add to 256, or a bright pixel could exceed its field.
        const Sample s{{r * total, g * total, b * total}, 256 - total};
        const uint32_t d16 = rng() & 0xFFFF, d15 = d16 & 0x7FFF, d32 = rng() & 0xFFFFFF;
        g565.Add(MaxFieldDiff(RotWhite565{}(d16, s),
                              RotWhiteGeneric<uint16_t>{{b565.target.ch[0], b565.target.ch[1],
                                                         b565.target.ch[2]}}(d16, s),
                              k565),
                 aligned);
        g555.Add(MaxFieldDiff(RotWhite555{}(d15, s),
                              RotWhiteGeneric<uint16_t>{{b555.target.ch[0], b555.target.ch[1],
                                                         b555.target.ch[2]}}(d15, s),
                              k555),
                 aligned);
        // The 32-bit form uses the full destination share, so every round counts as aligned, and
        // its limit is 1 throughout.
        g32.Add(MaxFieldDiff(RotWhite32Ordered{}(d32, s),
                             RotWhiteGeneric<uint32_t>{
                                 {bX.target.ch[0], bX.target.ch[1], bX.target.ch[2]}}(d32, s),
                             kXrgb),
                true);
    }
    EXPECT_LE(g565.aligned, 1u);
    EXPECT_LE(g555.aligned, 1u);
    EXPECT_LE(g32.any, 1u);
    EXPECT_LE(g565.any, 2u);
    EXPECT_LE(g555.any, 2u);
    std::printf("rotated gaps aligned/any: 565 %u/%u 555 %u/%u 32 %u\n", g565.aligned, g565.any,
                g555.aligned, g555.any, g32.any);
}

// ---------------------------------------------------------------------------------
// Rotated draw.

void Rotate(Buffer& buf, MemoryImage& img, float x, float y, double angle, float cx, float cy,
            const Color& color = kWhite, int mode = 0) {
    // The bounds are computed first and clipped to the buffer, and the draw relies on them to stay
    // inside the surface. The setup needs the same position and centre that the bounds were made
    // from. A failed ASSERT leaves only this helper.
    RotationSetup rs;
    ASSERT_TRUE(ComputeRotatedBounds(x, y, img.width, img.height, Rect(0, 0, buf.w, buf.h), angle,
                                     cx, cy, rs.bounds));
    rs.x = x;
    rs.y = y;
    rs.centerX = cx;
    rs.centerY = cy;
    // The angle is in radians and its sine and cosine are computed once per draw.
    rs.cosA = std::cos(angle);
    rs.sinA = std::sin(angle);
    rs.alpha = static_cast<uint32_t>(color.alpha);
    RotateDraw(buf.target, Raw(img), Rect(0, 0, img.width, img.height), rs, MakeTint(color), mode);
}

TEST(DDImageBltRotated, AngleZeroLeavesTheEdgesOut) {
    const int W = 6, H = 4, X = 3, Y = 2;
    // The picture is wholly opaque white, so any pixel that is left out can only be due to the
    // geometry.
    auto img = Picture(W, H, std::vector<uint32_t>(W * H, 0xFFFFFFFF));
    for (const Layout& l : {kXrgb, k565}) {
        SCOPED_TRACE(l.name);
        // The surface reaches past the picture on every side, so a pixel drawn outside shows up as
        // well as one left out.
        Buffer buf(l, 12, 10, 0);
        Rotate(buf, *img, X, Y, 0.0, 0, 0);
        for (int y = 0; y < buf.h; ++y)
            for (int x = 0; x < buf.w; ++x) {
                // With these sizes the drawn area is x from 4 to 7 and y from 2 to 4, which is 12
                // of the picture's 24 pixels. The left column and the right one are lost, the top
                // row is kept and the bottom one is lost.
                const bool drawn = x >= X + 1 && x <= X + W - 2 && y >= Y && y <= Y + H - 2;
                // The colour depends on the layout too: each 32-bit channel ends at 253, while 565
                // reaches its full 31, 63, 31.
                const uint32_t want = !drawn         ? 0u
                                      : l.bits == 32 ? 0xFDFDFDu
                                                     : (31u << 11) | (63u << 5) | 31u;
                ASSERT_EQ(buf.Get(x, y), want) << x << "," << y;
            }
    }
}

TEST(DDImageBltRotated, QuarterTurnIsCounterClockwise) {
    // A 9 x 9 picture, one red pixel two to the right of the centre.
    std::vector<uint32_t> words(81, 0xFF000000);
    // Row 4, column 6 of a picture whose middle pixel is row 4, column 4.
    words[4 * 9 + 6] = 0xFFFF0000;
    auto img = Picture(9, 9, words);
    Buffer buf(kXrgb, 20, 20, 0);
    Rotate(buf, *img, 5, 5, std::acos(-1.0) / 2, 4.5f, 4.5f);
    // The turned pixel may be spread over several neighbours, so the test looks for the strongest
    // red and not for an exact value at one place.
    int bestX = 0, bestY = 0;
    uint32_t best = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (((buf.Get(x, y) >> 16) & 0xFF) > best) {
                best = (buf.Get(x, y) >> 16) & 0xFF;
                bestX = x;
                bestY = y;
            }
    // If nothing red were drawn, the position would stay at 0, 0 and the checks below would mean
    // nothing.
    EXPECT_GT(best, 100u);
    // The centre lands at (9.5, 9.5); the red pixel must land above it.
    EXPECT_NEAR(bestX, 9, 1);
    // Rows count downwards, so above means a smaller y. A clockwise turn would put the pixel below
    // the centre and fail here.
    EXPECT_LT(bestY, 9);
}

// ---------------------------------------------------------------------------------
// Quick stretch.

TEST(DDImageBltStretch, DoubleSizeRepeatsBlocksAndSkipsTransparent) {
    for (const Layout& l : {kXrgb, k565, k444}) {
        SCOPED_TRACE(l.name);
        // The transparent pixel is white beneath its zero alpha, so drawing it would stand out
        // against the dark background.
        auto img = Picture(2, 2, {0xFF102030, 0xFF405060, 0x00FFFFFF, 0xFF708090});
        Buffer buf(l, 4, 4, 0);
        const uint32_t background = buf.Pack(0x0F0F0F);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                buf.Set(x, y, background);
        StretchNearest<false>(buf.target, Native(*img, buf.format), Rect(0, 0, 4, 4),
                              RectD(0, 0, 2, 2), MakeTint(kWhite), 0);
        const uint32_t mask = l.r | l.g | l.b;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Each source pixel covers a block of two by two: destination 3, 1 reads source
                // column 1 of row 0.
                uint32_t src = img->PixelData()[(y / 2) * 2 + x / 2];
                uint32_t want = (src >> 24) == 0 ? background : buf.Pack(src & 0xFFFFFF);
                ASSERT_EQ(buf.Get(x, y) & mask, want) << x << "," << y;
            }
    }
}

// The grouped stretch (four destination pixels a step) against the per-pixel walk,
// on a row whose opaque, transparent and partial pixels mix inside the groups, at
// x2 and at a scale that is not whole, forwards and mirrored.
TEST(DDImageBltStretch, GroupedRowIsThePixelWalk) {
    std::mt19937 rng(5);
    std::vector<uint32_t> words(23 * 3);
    for (size_t i = 0; i < words.size(); ++i) {
        // The kinds change every three pixels, so a group of four always meets a change at the
        // narrower scale or at the next group. One kind has random alpha, which brings in partial
        // pixels.
        const uint32_t kind = (i / 3) % 4;  // short runs of each kind, and mixtures
        const uint32_t a = kind == 0 ? 255 : kind == 1 ? 0 : kind == 2 ? rng() % 256 : 255;
        words[i] = a << 24 | (rng() & 0xFFFFFF);
    }
    auto img = Picture(23, 3, words);
    // Only the 32-bit layouts are compared, one ordered and one not. The first rectangle doubles
    // the picture and starts at column 1. The second has a step of 23 x 65536 / 37 = 40738, so
    // source columns repeat unevenly.
    for (const Layout& l : {kXrgb, kXbgr})
        for (const Rect& q : {Rect(1, 0, 46, 6), Rect(0, 0, 37, 5)})
            for (bool mirror : {false, true}) {
                SCOPED_TRACE(std::string(l.name) + (mirror ? " mirrored" : ""));
                Buffer got(l, 48, 6), want(l, 48, 6);
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 48; ++x) {
                        // Both surfaces start with the same random pixels. A blend that reads the
                        // wrong destination pixel then gives a different result, which a plain
                        // background could hide.
                        const uint32_t v = rng() & (l.r | l.g | l.b);
                        got.Set(x, y, v);
                        want.Set(x, y, v);
                    }
                const SourceView native = Native(*img, got.format);
                const RectD from(0, 0, 23, 3);
                if (mirror)
                    StretchNearest<true>(got.target, native, q, from, MakeTint(kWhite), 0);
                else
                    StretchNearest<false>(got.target, native, q, from, MakeTint(kWhite), 0);
                const StretchSteps st = MakeStretchSteps(q, from);
                // This is the per-pixel form for white, applied one pixel at a time as the
                // reference.
                const StretchWhite<uint32_t, true> form{{l.r, l.g, l.b}};
                for (int j = 0; j < q.height; ++j)
                    for (int i = 0; i < q.width; ++i) {
                        // The position is start plus count times step in 16.16, and its upper half
                        // is the source row. The unsigned arithmetic keeps the product defined
                        // where a signed one could overflow.
                        const uint32_t sy =
                            (uint32_t(st.y0) + uint32_t(j) * uint32_t(st.ystep)) >> 16;
                        const uint32_t sx =
                            (uint32_t(st.x0) + uint32_t(i) * uint32_t(st.xstep)) >> 16;
                        const uint32_t sw = native.words[sy * 23 + sx];
                        // Mirroring turns the destination only, so the source is still walked from
                        // left to right. For the rectangle at 1 with width 46, i = 0 lands on
                        // column 46.
                        const int x = mirror ? q.x + q.width - 1 - i : q.x + i;
                        // A skipped word must leave the destination as it was, not write it back
                        // changed.
                        if (!form.Skip(sw))
                            want.Set(x, q.y + j, form.Apply(want.Get(x, q.y + j), sw));
                    }
                // Comparing all bytes also covers the columns outside the rectangle and the row
                // padding, which starts as zero in both buffers.
                EXPECT_EQ(got.bytes, want.bytes);
            }
}

TEST(DDImageBltStretch, MirroredRowIsReversed) {
    // Drawn at its own size, so the order of the three blue values shows the mirroring alone.
    auto img = Picture(3, 1, {0xFF0000AA, 0xFF0000BB, 0xFF0000CC});
    Buffer buf(kXrgb, 3, 1);
    StretchNearest<true>(buf.target, Native(*img, buf.format), Rect(0, 0, 3, 1), RectD(0, 0, 3, 1),
                         MakeTint(kWhite), 0);
    EXPECT_EQ(buf.Get(0, 0) & 0xFF, 0xCCu);
    EXPECT_EQ(buf.Get(1, 0) & 0xFF, 0xBBu);
    EXPECT_EQ(buf.Get(2, 0) & 0xFF, 0xAAu);
}

TEST(DDImageBltStretch, StepsFollowTheSixteenSixteenMapping) {
    // 3 source columns onto 7: column i samples (i * trunc(3 * 65536 / 7)) >> 16.
    StretchSteps st = MakeStretchSteps(Rect(0, 0, 7, 1), RectD(0, 0, 3, 1));
    // The division drops the fraction: 196608 / 7 = 28086. Rounding up instead could carry the
    // last column of some widths past the end of the source.
    EXPECT_EQ(st.xstep, 3 * 65536 / 7);
    std::vector<uint32_t> row{0xFF000001, 0xFF000002, 0xFF000003};
    auto img = Picture(3, 1, row);
    Buffer buf(kXrgb, 7, 1);
    StretchNearest<false>(buf.target, Native(*img, buf.format), Rect(0, 0, 7, 1), RectD(0, 0, 3, 1),
                          MakeTint(kWhite), 0);
    // The columns sample source 0, 0, 0, 1, 1, 2, 2, so the row reads 1, 1, 1, 2, 2, 3, 3. The
    // last position is 6 x 28086 = 168516, or 2.57, still inside the three pixels.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(buf.Get(i, 0) & 0xFF, 1u + ((static_cast<uint32_t>(i) * st.xstep) >> 16));
}

TEST(DDImageBltStretch, AgreesWithTheDisplaysStretchingBlt) {
    namespace Dd = Platform::Display;
    Dd::DirectDraw* dd = nullptr;
    ASSERT_EQ(Dd::DirectDrawCreate(nullptr, &dd, nullptr), Dd::DD_OK);
    // Normal mode needs no window of its own, hence the 0 handle.
    ASSERT_EQ(dd->SetCooperativeLevel(0, Dd::DDSCL_NORMAL), Dd::DD_OK);
    // The lambda returns a pointer, so it can use only EXPECT, as ASSERT needs a function that
    // returns nothing. A failed creation comes back as null and is caught by the ASSERT on both
    // surfaces.
    auto make = [&](int w, int h) {
        Dd::SurfaceDesc desc;
        // The flags tell which fields of the description are filled in, so a field set below
        // without its flag would not count.
        desc.flags = Dd::DDSD_CAPS | Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT | Dd::DDSD_PIXELFORMAT;
        desc.width = static_cast<uint32_t>(w);
        desc.height = static_cast<uint32_t>(h);
        desc.caps.caps = Dd::DDSCAPS_OFFSCREENPLAIN | Dd::DDSCAPS_SYSTEMMEMORY;
        // The same masks as kXrgb, so both results can be compared without conversion.
        desc.pixelFormat = {Dd::DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0};
        Dd::Surface* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(desc, &surface, nullptr), Dd::DD_OK);
        return surface;
    };
    const int sw = 5, sh = 3, qw = 13, qh = 7;
    std::vector<uint32_t> words(sw * sh);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0A0B0C);
    Dd::Surface* from = make(sw, sh);
    Dd::Surface* to = make(qw, qh);
    ASSERT_TRUE(from && to);
    Dd::SurfaceDesc locked;
    // The lock fills in the surface's address and pitch. The pitch is in bytes and may be larger
    // than the row, so rows are found by it and not by the width.
    ASSERT_EQ(from->Lock(nullptr, &locked, Dd::DDLOCK_WAIT, nullptr), Dd::DD_OK);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.surface) +
                                        y * locked.pitch)[x] = words[y * sw + x] & 0xFFFFFF;
    // The surface has to be unlocked before the blit, which cannot read from a locked one.
    from->Unlock(nullptr);
    // This rectangle holds edges, left, top, right and bottom, so the part runs from column 1 up
    // to but not including 5. The RectD below holds a position and a size and names the same four
    // columns as 1 and sw - 1.
    const Dd::Rect all{0, 0, qw, qh}, part{1, 0, sw, sh};
    ASSERT_EQ(to->Blt(&all, from, &part, Dd::DDBLT_WAIT, nullptr), Dd::DD_OK);

    auto img = Picture(sw, sh, words);
    Buffer buf(kXrgb, qw, qh);
    StretchNearest<false>(buf.target, Native(*img, buf.format), Rect(0, 0, qw, qh),
                          RectD(1, 0, sw - 1, sh), MakeTint(kWhite), 0);
    ASSERT_EQ(to->Lock(nullptr, &locked, Dd::DDLOCK_WAIT, nullptr), Dd::DD_OK);
    // The high byte is masked off on both sides, as it belongs to no channel.
    for (int y = 0; y < qh; ++y)
        for (int x = 0; x < qw; ++x)
            EXPECT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.surface) +
                                                  y * locked.pitch)[x] &
                          0xFFFFFF,
                      buf.Get(x, y) & 0xFFFFFF)
                << x << "," << y;
    // The surfaces are released before the DirectDraw object that made them.
    to->Unlock(nullptr);
    to->Release();
    from->Release();
    dd->Release();
}

// ---------------------------------------------------------------------------------

TEST(DDImageBltCoverage, FullCoverageLeavesOneStepOfTheDestination) {
    // The destination is white, so whatever share of it survives the black fill shows directly.
    Buffer buf(kXrgb, 4, 1, 0xFFFFFF);
    const uint8_t coverage[4] = {255, 255, 0, 255};
    Span span{0, 0, 4};
    FillCoverage(buf.target, &span, 1, Color(0, 0, 0, 255), coverage, 0, 0, 4);
    EXPECT_EQ(buf.Get(0, 0), 0x000000u);  // 255 * 1 / 256 of white rounds down to 0
    EXPECT_EQ(buf.Get(2, 0), 0xFFFFFFu);  // coverage 0 weighs nothing at alpha 255
    // With a count of 0 the span is not drawn at all, so the last pixel keeps the black of the
    // first fill and does not turn red.
    FillCoverage(buf.target, &span, 0, Color(255, 0, 0, 255), coverage, 0, 0, 4);
    EXPECT_EQ(buf.Get(3, 0), 0x000000u);
}

}  // namespace
