/*
 * Checks the software drawing of DDImage pixel by pixel against surfaces whose channel masks are
 * chosen by each test. A test wraps a surface in a given layout, seeds it through Set when it
 * needs a known background, calls a drawing routine, and reads raw words back through Get or
 * Written. Expected results come from three places: literal words worked out from the rounding
 * rules, a second drawing made through a different loop, or the SurfacePixels per-pixel rules
 * applied directly. The last test skips surfaces and compares two blend functions on random words.
 */
#include "framework/graphics/display/DDImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/pixels/DDImagePixels.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayTesting.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/graphics/display/WrappedSurfaceFixture.h"

namespace Tamo {
namespace {

namespace Dd = Platform::Display;
namespace Window = Platform::Window;
namespace Headless = Platform::Window::Headless;

// The r, g and b members are channel masks in place, not widths or shifts. Where a test needs a
// channel's value it derives the shift from the mask's lowest set bit, so 0xF800 gives 11.
struct Layout {
    const char* name;
    uint32_t bits, r, g, b;
};
constexpr Layout kXRGB{"XRGB", 32, 0xFF0000, 0xFF00, 0xFF};
constexpr Layout k565{"565", 16, 0xF800, 0x7E0, 0x1F};
constexpr Layout k555{"555", 16, 0x7C00, 0x3E0, 0x1F};
constexpr Layout k444{"444", 16, 0xF00, 0xF0, 0xF};
// Red sits in the low five bits here, so a fill that assumed red is the highest channel would
// write 0xF800 for pure red where this layout needs 0x001F.
constexpr Layout kBGR565{"BGR565", 16, 0x1F, 0x7E0, 0xF800};

// Images wrapping surfaces of any layout made straight on the display layer; the
// display object only supplies the pixel facts.
class WrappedSurfaceTest : public WrappedSurfaceFixture {
protected:
    DDImage* Wrap(const Layout& l, int w, int h) { return WrapLayout(l.bits, l.r, l.g, l.b, w, h); }
    // Returns the raw surface word, with a 16-bit pixel zero-extended. The lock check is an EXPECT
    // because GoogleTest's ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    static uint32_t Get(DDImage* image, int x, int y) {
        EXPECT_TRUE(image->LockPixels());
        const LockedSurfaceDesc& d = image->lockedDesc;
        // The pitch counts bytes, so the row is found on a byte pointer before the cast; x then
        // scales by the pixel size. With a pitch of 8, pixel (3, 1) of a 16-bit surface starts at
        // byte 8 + 6 = 14.
        const uint8_t* row = d.pixels + y * d.pitch;
        uint32_t v = d.bitsPerPixel == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                          : reinterpret_cast<const uint32_t*>(row)[x];
        // The word is already copied into v, so nothing reads through the pixel pointer once the
        // lock is released.
        image->UnlockPixels();
        return v;
    }
    // Stores the word as given, without masking it to the layout; a 16-bit surface keeps the low
    // half. A failed lock leaves this helper but does not stop the test that called it.
    static void Set(DDImage* image, int x, int y, uint32_t v) {
        ASSERT_TRUE(image->LockPixels());
        const LockedSurfaceDesc& d = image->lockedDesc;
        uint8_t* row = d.pixels + y * d.pitch;
        if (d.bitsPerPixel == 16)
            reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
        else
            reinterpret_cast<uint32_t*>(row)[x] = v;
        image->UnlockPixels();
    }
    // The pixels a software routine wrote: non-zero on a zeroed surface.
    static std::vector<std::pair<int, int>> Written(DDImage* image) {
        // Pixels are collected row by row, left to right, so expected lists must be in that order
        // whatever direction the line was drawn in. A pixel drawn in a colour that rounds to zero
        // would not be listed.
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                if (Get(image, x, y) != 0)
                    out.emplace_back(x, y);
        return out;
    }
};

// In the 16-bit layouts the low bits of a channel are dropped: blue 7 gives 0 and blue 8 gives 1
// in five bits, while 255 reaches the full mask. The 32-bit rows differ, with 255 giving 254, 128
// giving 127 and 1 giving 0.
TEST_F(WrappedSurfaceTest, OpaqueFillsPerLayout) {
    struct Row {
        Layout layout;
        Color color;
        uint32_t expected;
    };
    // 32-bit opaque fills land one below for every channel from 1 upward.
    const Row rows[] = {
        {kXRGB, Color(255, 255, 255), 0xFEFEFE}, {kXRGB, Color(255, 0, 0), 0xFE0000},
        {kXRGB, Color(1, 128, 0), 0x007F00},     {k565, Color(255, 255, 255), 0xFFFF},
        {k565, Color(255, 0, 0), 0xF800},        {k565, Color(0, 0, 7), 0x0000},
        {k565, Color(0, 0, 8), 0x0001},          {k555, Color(255, 255, 255), 0x7FFF},
        {k555, Color(0, 255, 0), 0x03E0},        {k444, Color(255, 255, 255), 0x0FFF},
        {k444, Color(0, 255, 0), 0x00F0},        {kBGR565, Color(255, 0, 0), 0x001F},
        {kBGR565, Color(255, 255, 255), 0xFFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layout.name);
        DDImage* image = Wrap(row.layout, 4, 3);
        ASSERT_NE(image, nullptr);
        image->FillRect(Rect(1, 1, 2, 2), row.color, DRAWMODE_NORMAL);
        // The rectangle is x, y, width, height, so it covers (1, 1) to (2, 2). Those two corners
        // must be filled, while (0, 0) and (3, 1), just past the right edge, must stay zero.
        EXPECT_EQ(Get(image, 1, 1), row.expected);
        EXPECT_EQ(Get(image, 2, 2), row.expected);
        EXPECT_EQ(Get(image, 0, 0), 0u);
        EXPECT_EQ(Get(image, 3, 1), 0u);
    }
}

// Each channel is halved on its own and rounded down. For 565 white, 31, 63 and 31 become 15, 31
// and 15, which pack to 0x7BEF; shifting the whole word without masking would let a bit of one
// channel fall into the next.
TEST_F(WrappedSurfaceTest, DimHalvesWhitePerLayout) {
    struct Row {
        Layout layout;
        uint32_t white;
        uint32_t dimmed;
    };
    const Row rows[] = {{kXRGB, 0xFFFFFF, 0x7F7F7F},
                        {k565, 0xFFFF, 0x7BEF},
                        {k555, 0x7FFF, 0x3DEF},
                        {k444, 0x0FFF, 0x0777}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layout.name);
        DDImage* image = Wrap(row.layout, 2, 1);
        Set(image, 0, 0, row.white);
        Set(image, 1, 0, row.white);
        image->DimRect(Rect(0, 0, 1, 1));
        EXPECT_EQ(Get(image, 0, 0), row.dimmed);
        // The second pixel lies outside the one-pixel rectangle and must keep its white.
        EXPECT_EQ(Get(image, 1, 0), row.white);
    }
}

TEST_F(WrappedSurfaceTest, AdditiveFillsSaturateAndAlphaZeroKeeps) {
    for (const Layout& l : {kXRGB, k565, k555, k444}) {
        SCOPED_TRACE(l.name);
        DDImage* image = Wrap(l, 3, 1);
        // A mixed, partly filled background: 0x00AA33 for XRGB and 0x52B3 for 565. Since it is
        // neither black nor full, both an unwanted change and a missing clamp show up.
        const uint32_t some = (l.r & 0x5555u) | (l.g & 0xAAAAu) | (l.b & 0x3333u);
        for (int x = 0; x < 3; ++x)
            Set(image, x, 0, some);
        image->FillRect(Rect(0, 0, 1, 1), Color(200, 10, 90, 0), DRAWMODE_ADDITIVE);
        EXPECT_EQ(Get(image, 0, 0), some);
        // Channels must clamp separately. The 565 background has blue 19, so adding full blue
        // passes 31, and without a clamp the excess would carry into green instead of giving the
        // full mask.
        image->FillRect(Rect(1, 0, 1, 1), Color(255, 255, 255, 255), DRAWMODE_ADDITIVE);
        EXPECT_EQ(Get(image, 1, 0), l.r | l.g | l.b);
        // Full alpha with a black colour adds zero to each channel, so the background must survive
        // although the fill is not skipped for its alpha.
        image->FillRect(Rect(2, 0, 1, 1), Color(0, 0, 0, 255), DRAWMODE_ADDITIVE);
        EXPECT_EQ(Get(image, 2, 0), some);
    }
}

TEST_F(WrappedSurfaceTest, LineEdgeCases) {
    using Pixels = std::vector<std::pair<int, int>>;
    auto draw = [&](double x1, double y1, double x2, double y2) {
        // A new surface for each call keeps the pixels of one line out of the next result.
        DDImage* image = Wrap(kXRGB, 12, 8);
        image->DrawLine(x1, y1, x2, y2, Color(255, 255, 255), DRAWMODE_NORMAL);
        return Written(image);
    };
    EXPECT_EQ(draw(0, 0, 4, 4), (Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    Pixels row5;
    for (int x = 0; x <= 10; ++x)
        row5.emplace_back(x, 5);
    // Coordinates are truncated, not rounded: both 5.5 and 5.9 land in row 5.
    EXPECT_EQ(draw(0, 5.5, 10, 5.9), row5);
    // The end point is inclusive after truncation, so 9.5 ends at column 9 and gives ten pixels,
    // while 10 gives eleven.
    Pixels a = draw(0, 0, 9.5, 3);
    ASSERT_EQ(a.size(), 10u);
    Pixels b = draw(0, 0, 10, 3);
    ASSERT_EQ(b.size(), 11u);
    // Eleven pixels whose sorted columns are exactly 0 to 10 mean one pixel per column, without
    // gaps or doubles. The rows chosen along the slope are left open.
    std::vector<int> xs;
    for (auto [x, y] : b)
        xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    for (int x = 0; x <= 10; ++x)
        EXPECT_EQ(xs[static_cast<size_t>(x)], x);
    EXPECT_EQ(draw(2.7, 3, 6.2, 3), (Pixels{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}));
    EXPECT_EQ(draw(5, 5, 5, 5), (Pixels{{5, 5}}));
    // Drawn upwards, yet listed from row 4 down because Written scans the surface from the top.
    EXPECT_EQ(draw(1, 6, 1, 4), (Pixels{{1, 4}, {1, 5}, {1, 6}}));
}

TEST_F(WrappedSurfaceTest, LineColourTermsPerLayout) {
    // Opaque lines add half a mask before the shift ((c * m + m / 2) >> 8), which
    // still leaves full channels one step short.
    DDImage* x = Wrap(kXRGB, 4, 4);
    x->DrawLine(0, 0, 3, 2, Color(255, 128, 1), DRAWMODE_NORMAL);
    // Worked through: 255 gives (65025 + 127) >> 8 = 254, 128 gives 32767 >> 8 = 127, and 1 gives
    // 382 >> 8 = 1. The added half is what keeps the last channel from vanishing, as it does in an
    // opaque fill.
    EXPECT_EQ(Get(x, 0, 0), 0xFE7F01u);
    DDImage* r = Wrap(k565, 4, 4);
    r->DrawLine(0, 0, 3, 2, Color(255, 255, 255), DRAWMODE_NORMAL);
    // The five-bit channels give (255 * 31 + 15) >> 8 = 30 and green gives (255 * 63 + 31) >> 8 =
    // 62, which pack to 0xF7DE.
    EXPECT_EQ(Get(r, 0, 0), 0xF7DEu);
}

TEST_F(WrappedSurfaceTest, PixelDataReadsTheSurfaceBack) {
    DDImage* image = Wrap(k565, 2, 1);
    Set(image, 0, 0, 0xFFFF);
    Set(image, 1, 0, 0xF800);
    uint32_t* words = image->PixelData();
    ASSERT_NE(words, nullptr);
    // Channels are widened by shifting alone, without repeating high bits: 31 becomes 0xF8 and 63
    // becomes 0xFC. The top byte is set to 0xFF.
    EXPECT_EQ(words[0], 0xFFF8FCF8u);
    EXPECT_EQ(words[1], 0xFFF80000u);
    // The guard word follows directly after the last of the 2 x 1 pixels, so a conversion that
    // wrote one word too many would overwrite it.
    EXPECT_EQ(words[2], kPixelGuardWord);
    EXPECT_NE(image->CurrentSurface(), nullptr);  // the surface stays
}

TEST_F(WrappedSurfaceTest, AntialiasedLineStartsAtFullWeightAndAdditiveDrawsNothing) {
    DDImage* image = Wrap(kXRGB, 8, 8);
    image->DrawLineAntialiased(1, 1, 6, 3, Color(255, 255, 255), DRAWMODE_NORMAL);
    // The first pixel is blended over black at weight 255, and the line colour is already the
    // reduced white 0xFEFEFE, so the expected word is computed by the blend function rather than
    // written as plain white.
    EXPECT_EQ(Get(image, 1, 1), SurfacePixels::AABlend32(0, 0xFEFEFE, 255));
    DDImage* other = Wrap(kXRGB, 8, 8);
    other->DrawLineAntialiased(1, 1, 6, 3, Color(255, 255, 255), DRAWMODE_ADDITIVE);
    EXPECT_TRUE(Written(other).empty());
}

TEST_F(WrappedSurfaceTest, NoSoftwareAccessDrawsNothing) {
    DDImage* image = Wrap(kXRGB, 4, 4);
    image->noSoftwareAccess = true;
    image->FillRect(Rect(0, 0, 4, 4), Color(255, 255, 255), DRAWMODE_NORMAL);
    image->DrawLine(0, 0, 3, 2, Color(255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(image->PixelData(), nullptr);
    // Access is restored before the readback, which has to lock the pixels itself.
    image->noSoftwareAccess = false;
    EXPECT_TRUE(Written(image).empty());
}

// The compile-time 565 and 555 loops against the run-time-mask loop on the same
// random pixels: the fast path is chosen only while the masks are ordered.
// The opaque fill's wide stores: every width from one pixel past several vector
// groups, at an odd left edge, writes the rectangle's pixels and nothing else.
TEST_F(WrappedSurfaceTest, OpaqueFillCoversExactlyTheRectangleAtEveryWidth) {
    for (const Layout& l : {kXRGB, k565}) {
        SCOPED_TRACE(l.name);
        DDImage* image = Wrap(l, 72, 4);
        // A single-pixel fill supplies the reference word, so the wide fills below are held to the
        // same value as the narrowest one.
        image->FillRect(Rect(0, 0, 1, 1), Color(200, 40, 90), DRAWMODE_NORMAL);
        const uint32_t value = Get(image, 0, 0);
        const uint32_t marker = 0x5A5A5A & (l.r | l.g | l.b);
        // The widest case ends at column 3 + 67 = 70, which leaves columns 70 and 71, as well as
        // rows 0 and 3, to reveal stores that run past the rectangle.
        for (int width = 1; width <= 67; ++width) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 72; ++x)
                    Set(image, x, y, marker);
            image->FillRect(Rect(3, 1, width, 2), Color(200, 40, 90), DRAWMODE_NORMAL);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 72; ++x) {
                    const bool inside = y >= 1 && y < 3 && x >= 3 && x < 3 + width;
                    ASSERT_EQ(Get(image, x, y), inside ? value : marker)
                        << "width " << width << " at " << x << "," << y;
                }
        }
    }
}

// Both images start from the same words and receive the same calls, so the global flag is the one
// input that differs. Rounding differences must stay within one step per channel even after twenty
// rounds drawn over each other.
TEST_F(WrappedSurfaceTest, FastFillLoopsMatchTheGenericLoop) {
    std::mt19937 rng(7);
    for (const Layout& l : {k565, k555, kXRGB}) {
        SCOPED_TRACE(l.name);
        DDImage* fast = Wrap(l, 16, 16);
        DDImage* generic = Wrap(l, 16, 16);
        std::vector<uint32_t> start(256);
        for (uint32_t& v : start)
            v = rng() & (l.r | l.g | l.b);
        for (int i = 0; i < 256; ++i) {
            Set(fast, i % 16, i / 16, start[static_cast<size_t>(i)]);
            Set(generic, i % 16, i / 16, start[static_cast<size_t>(i)]);
        }
        for (int round = 0; round < 20; ++round) {
            Color c(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                    static_cast<int>(rng() % 256), static_cast<int>(rng() % 256));
            // With an origin of at most 7 and a size of 8, the rectangle always fits in the 16 x
            // 16 surface, so clipping plays no part in the comparison.
            Rect r(static_cast<int>(rng() % 8), static_cast<int>(rng() % 8), 8, 8);
            DrawMode mode = round % 3 == 2 ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL;
            // The flag is global, so it has to be set again before each image's calls in every
            // round.
            gMasksOrderedRGB = true;
            fast->FillRect(r, c, mode);
            fast->DrawLine(0.5, 1.5, 14.2, 9.7, c, mode);
            gMasksOrderedRGB = false;
            generic->FillRect(r, c, mode);
            generic->DrawLine(0.5, 1.5, 14.2, 9.7, c, mode);
        }
        for (int i = 0; i < 256; ++i) {
            uint32_t a = Get(fast, i % 16, i / 16), b = Get(generic, i % 16, i / 16);
            // Channels are compared after shifting down, because one step of red in 565 is a
            // difference of 0x800 in the whole word.
            for (uint32_t m : {l.r, l.g, l.b}) {
                int shift = __builtin_ctz(m);
                int da = static_cast<int>((a & m) >> shift),
                    db = static_cast<int>((b & m) >> shift);
                EXPECT_LE(std::abs(da - db), 1) << i;
            }
        }
    }
}

// A translucent fill of an XRGB surface goes four pixels a step: every width, with
// its tail, and any top byte in the surface gives the words of the per-pixel rule.
TEST_F(WrappedSurfaceTest, TranslucentXrgbFillsGiveThePerPixelWordsAtEveryWidth) {
    std::mt19937 rng(11);
    DDImage* image = Wrap(kXRGB, 20, 4);
    for (int width = 1; width <= 13; ++width) {
        // Alpha is taken modulo 255, giving 0 to 254, so a fill is never fully opaque and the
        // translucent path stays under test.
        const Color c(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                      static_cast<int>(rng() % 256), static_cast<int>(rng() % 255));
        std::vector<uint32_t> before(80);
        for (size_t i = 0; i < before.size(); ++i) {
            // The word is stored unmasked so that the top byte is random too; the saved copy is
            // later the input to the rule.
            before[i] = static_cast<uint32_t>(rng());
            Set(image, static_cast<int>(i % 20), static_cast<int>(i / 20), before[i]);
        }
        // The left edge is at most 6 and the width at most 13, so the rectangle ends by column 19
        // of 20. Widths 1 to 13 leave every possible remainder after groups of four, 13 being
        // three groups and one pixel.
        const Rect r(static_cast<int>(rng() % 7), 1, width, 2);
        image->FillRect(r, c, DRAWMODE_NORMAL);
        const uint32_t a = static_cast<uint32_t>(c.alpha);
        const SurfacePixels::MasksXRGB m;
        // The colour's share is summed once for the three channels, and the rule then combines it
        // with each old word. Whole words are compared, so the top byte must match as well.
        const SurfacePixels::Blend<SurfacePixels::MasksXRGB, false, false> rule{
            m,
            SurfacePixels::FillBlendTerm32(static_cast<uint32_t>(c.red), a, m.R()) +
                SurfacePixels::FillBlendTerm32(static_cast<uint32_t>(c.green), a, m.G()) +
                SurfacePixels::FillBlendTerm32(static_cast<uint32_t>(c.blue), a, m.B()),
            a};
        for (int i = 0; i < 80; ++i) {
            const int x = i % 20, y = i / 20;
            const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            const uint32_t word = before[static_cast<size_t>(i)];
            ASSERT_EQ(Get(image, x, y), inside ? rule(word) : word)
                << "width " << width << " at " << x << ", " << y;
        }
    }
}

// The spread 565 and 555 blends of the antialiased line against the per-channel form.
// Their weights are 5-bit, so at weights that are multiples of 8 (exact in 5 bits)
// they may differ only by the rounding of their two terms.
TEST(SurfacePixelRules, SpreadBlendsMatchTheGenericBlend) {
    std::mt19937 rng(3);
    const SurfacePixels::RuntimeMasks m565{0xF800, 0x7E0, 0x1F}, m555{0x7C00, 0x3E0, 0x1F};
    for (int i = 0; i < 200000; ++i) {
        // The weight takes the 33 values 0, 8, up to 256, so both ends of the range, no colour and
        // full colour, are covered.
        uint32_t d = rng() & 0xFFFF, c = rng() & 0xFFFF, k = (rng() % 33) * 8;
        auto check = [&](uint32_t fast, uint32_t generic, const SurfacePixels::RuntimeMasks& m) {
            for (uint32_t mask : {m.r, m.g, m.b}) {
                int shift = __builtin_ctz(mask);
                int a = static_cast<int>((fast & mask) >> shift);
                int b = static_cast<int>((generic & mask) >> shift);
                // A failure here returns from the lambda alone, so the loop goes on to the next
                // sample.
                ASSERT_LE(std::abs(a - b), 1) << std::hex << d << " " << c << " " << k;
            }
        };
        check(SurfacePixels::AABlend565(d, c, k), SurfacePixels::AABlendGeneric(d, c, k, m565),
              m565);
        // The 555 inputs drop bit 15, which belongs to no channel in that layout.
        check(SurfacePixels::AABlend555(d & 0x7FFF, c & 0x7FFF, k),
              SurfacePixels::AABlendGeneric(d & 0x7FFF, c & 0x7FFF, k, m555), m555);
    }
}

}  // namespace
}  // namespace Tamo
