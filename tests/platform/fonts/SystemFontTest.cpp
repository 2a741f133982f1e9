/*
 * Opens fonts, measures strings and draws into small in-memory buffers whose pixels are then read
 * back and compared. The font tests share a fixture that sets the fallback path to a font file
 * supplied by the build, so expected sizes can be written as fixed numbers. A drawing test fills a
 * Buffer32, takes a TextTarget pointing into it, draws, and then reads pixels through At or
 * reduces them to a box of changed pixels. The target borrows the buffer's memory, so the buffer
 * has to outlive it. The last test repeats opening, measuring and drawing on several threads
 * against widths gathered beforehand on one.
 */
#include "platform/fonts/SystemFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Platform::FontDescription;
using Platform::PixelLayout;
using Platform::SystemFont;
using Platform::TextTarget;

class SystemFontTest : public ::testing::Test {
protected:
    // The path must be in place before a test opens a face, since both Fallback and the FilePath
    // comparisons count on it.
    void SetUp() override { Platform::SetFallbackFontPathForTesting(TAMO_TEST_FALLBACK_FONT); }
    void TearDown() override { Platform::SetFallbackFontPathForTesting(""); }

    // A face no machine has, so the build's DejaVu Sans copy is used.
    static std::unique_ptr<SystemFont> Fallback(int em, bool bold = false, bool italic = false,
                                                bool underline = false) {
        // The face name is the same in each call, so two fonts made here differ only in size and
        // style and their widths can be compared directly.
        FontDescription d;
        d.faceName = "No Such Face Anywhere";
        d.emPixels = em;
        d.bold = bold;
        d.italic = italic;
        d.underline = underline;
        return SystemFont::Open(d);
    }
};

// An XRGB buffer filled with one value, with a few spare bytes at each row's end.
struct Buffer32 {
    // pitchWords counts 32-bit words, not bytes. It has to be declared before words, because
    // members are initialised in declaration order and the vector's size is computed from it.
    int width, height, pitchWords;
    std::vector<uint32_t> words;
    Buffer32(int w, int h, uint32_t fill, int spare = 3)
        : width(w),
          height(h),
          pitchWords(w + spare),
          words(static_cast<size_t>(pitchWords) * h, fill) {}
    TextTarget Target() {
        TextTarget t;
        t.bits = words.data();
        t.width = width;
        t.height = height;
        // The target wants bytes: a 60-pixel row with 3 spare words is 63 words, so 252 bytes.
        t.pitch = pitchWords * 4;
        t.layout = PixelLayout::XRGB8888;
        return t;
    }
    // x may run past width up to pitchWords - 1, which is how the clipping test reads the spare
    // words of a row.
    uint32_t At(int x, int y) const { return words[static_cast<size_t>(y) * pitchWords + x]; }
};

// The bounding box of pixels that differ from the fill.
struct Box {
    // The box starts inside out, so the first differing pixel sets all four sides through min and
    // max. If nothing differs, right stays -1, and Width gives a large negative number that fails
    // any lower bound.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    // Both edges are inclusive, hence the 1: columns 3 to 7 are 5 wide.
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Box InkBox(const Buffer32& b, uint32_t fill) {
    Box box;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            // Ink drawn in the fill's own value cannot be seen here, so callers draw in a colour
            // other than the fill.
            if (b.At(x, y) != fill) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

TEST(FontSize, PointsBecomeEmPixelsAt96Dpi) {
    struct Case {
        int points, pixels;
    };
    for (Case c :
         {Case{8, 11}, Case{10, 13}, Case{12, 16}, Case{14, 19}, Case{9, 12}, Case{0, 0}}) {
        // Points times dpi over 72, rounded to nearest: 8 pt is 10.67 and gives 11, 10 pt is 13.33
        // and gives 13.
        EXPECT_EQ(Platform::PointsToPixels(c.points, 96), c.pixels) << c.points << " pt";
    }
    EXPECT_EQ(Platform::PointsToPixels(10, 120), 17);  // 16.67 rounds up
    // Negative sizes round by magnitude: -13.33 becomes -13, where rounding down would give -14.
    EXPECT_EQ(Platform::PointsToPixels(-10, 96), -13);
    EXPECT_EQ(Platform::ScreenPixelsPerInch(), 96);
}

// The em, not the cell, is the asked size: a capital H of DejaVu Sans stands
// 1493/2048 of the em, and the cell is winAscent + winDescent (1901 + 483).
TEST_F(SystemFontTest, EmSizeSetsGlyphAndCellSize) {
    for (int em : {11, 13, 16, 19, 40}) {
        auto font = Fallback(em);
        EXPECT_EQ(font->FilePath(), TAMO_TEST_FALLBACK_FONT);
        const auto& m = font->Metrics();
        // For em 16 this is 14.85, so 15 rows, and the descent is 3.77, so 4. The cell is then 19
        // rows, taller than the em.
        EXPECT_EQ(m.ascent, static_cast<int>(std::lround(1901.0 * em / 2048))) << em;
        EXPECT_EQ(m.descent, static_cast<int>(std::lround(483.0 * em / 2048))) << em;
        // The height is the sum of the rounded parts, not the rounded sum: em 40 gives 37 + 9 =
        // 46, while 2384 * 40 / 2048 = 46.56 would round to 47.
        EXPECT_EQ(m.height, m.ascent + m.descent);

        Buffer32 buf(4 * em, 2 * em, 0);
        TextTarget t = buf.Target();
        font->Draw(t, em, 0, "H", 0xFFFFFF);
        // Count only rows the stem really covers, so anti-aliased fringes do not count.
        int solidRows = 0, lastSolid = -1;
        for (int y = 0; y < buf.height; ++y) {
            bool solid = false;
            for (int x = 0; x < buf.width; ++x) {
                // White on black leaves the coverage itself in the low byte, so 128 means about
                // half covered.
                solid = solid || (buf.At(x, y) & 0xFF) >= 128;
            }
            if (solid) {
                ++solidRows;
                // Overwritten on each solid row, so it ends as the lowest one.
                lastSolid = y;
            }
        }
        EXPECT_NEAR(solidRows, 1493.0 * em / 2048, 1.0) << em;
        // The H sits on the baseline, which is ascent rows below the cell's top.
        EXPECT_EQ(lastSolid, m.ascent - 1) << em;
    }
}

TEST_F(SystemFontTest, UnknownAndEmptyFaceNamesStillOpenAndDraw) {
    for (const char* face : {"No Such Face Anywhere", "", "Wingdings 9"}) {
        FontDescription d;
        d.faceName = face;
        d.emPixels = 13;
        auto font = SystemFont::Open(d);
        EXPECT_EQ(font->FilePath(), TAMO_TEST_FALLBACK_FONT) << face;
        // Width and ink are checked apart, because a font could report advances and still draw
        // nothing.
        EXPECT_GT(font->MeasureWidth("Hello"), 20) << face;
        Buffer32 buf(80, 20, 0);
        TextTarget t = buf.Target();
        font->Draw(t, 0, 0, "Hello", 0xFFFFFF);
        EXPECT_GT(InkBox(buf, 0).Width(), 20) << face;
    }
}

TEST_F(SystemFontTest, WindowsFacesMapToMetricCompatibleFamilies) {
    struct Case {
        const char* face;
        const char* file;
    };
    // The upper-case ARIAL entry checks that letter case does not matter in the lookup.
    for (Case c : {Case{"Arial Unicode MS", "LiberationSans"}, Case{"ARIAL", "LiberationSans"},
                   Case{"Tahoma", "LiberationSans"}, Case{"Courier New", "LiberationMono"}}) {
        FontDescription d;
        d.faceName = c.face;
        d.emPixels = 13;
        auto font = SystemFont::Open(d);
        // Getting the fallback file means the mapped family was not found. The skip returns from
        // the whole test, so the bold check below does not run either.
        if (font->FilePath() == TAMO_TEST_FALLBACK_FONT) {
            GTEST_SKIP() << "fonts-liberation2 is not installed (scripts/install-deps)";
        }
        EXPECT_NE(font->FilePath().find(c.file), std::string::npos)
            << c.face << " -> " << font->FilePath();
    }
    FontDescription d;
    d.faceName = "Arial";
    d.emPixels = 13;
    d.bold = true;
    // The family's own bold file, not an emboldened regular.
    EXPECT_NE(SystemFont::Open(d)->FilePath().find("Bold"), std::string::npos);
}

TEST_F(SystemFontTest, MeasuresTheWidestLineWithoutKerning) {
    auto font = Fallback(13);
    auto w = [&](const char* s) { return font->MeasureWidth(s); };
    EXPECT_EQ(w(""), 0);
    // The widest line sits in the middle here and first in the next check, which rules out
    // measuring only the first or the last line.
    EXPECT_EQ(w("ab\nabcd\nc"), w("abcd"));
    EXPECT_EQ(w("abcd\nab"), w("abcd"));
    EXPECT_EQ(w("\n\n"), 0);
    // Pairs a kerning font would tighten stay the sum of their advances.
    EXPECT_EQ(w("AV"), w("A") + w("V"));
    EXPECT_EQ(w("To"), w("T") + w("o"));
    // No prefix handling: '&' is a glyph of its own.
    EXPECT_GT(w("&"), 0);
    EXPECT_EQ(w("a&b"), w("a") + w("&") + w("b"));
    // Control bytes take no room; high bytes are Windows-1252 characters.
    EXPECT_EQ(w("a\tb\r"), w("ab"));
    EXPECT_GT(w("\xE9"), 0);  // e acute
    // In Latin-1 this byte is a control character, so a width above zero shows that the
    // Windows-1252 table is used.
    EXPECT_GT(w("\x80"), 0);  // the euro sign
}

TEST_F(SystemFontTest, SyntheticBoldAddsOnePixelPerGlyph) {
    auto regular = Fallback(13);
    auto bold = Fallback(13, true);
    for (const char* s : {"a", "Hello", "W&W"}) {
        // strlen equals the glyph count because these strings are plain single-byte text without
        // control bytes: Hello grows by 5 pixels, W&W by 3.
        EXPECT_EQ(bold->MeasureWidth(s), regular->MeasureWidth(s) + static_cast<int>(strlen(s)))
            << s;
    }
    // A shear moves ink, not advances.
    EXPECT_EQ(Fallback(13, false, true)->MeasureWidth("Hello"), regular->MeasureWidth("Hello"));
}

// The rule (c*cov + d*(255-cov) + 127) / 255 makes "black minus white plus 255"
// give the coverage back for every colour, which the memory image path relies on.
TEST_F(SystemFontTest, WhiteAndBlackDrawingsGiveTheCoverageBack) {
    auto font = Fallback(19);
    const uint32_t colour = 0xC86432;
    // Same font, text and position on both, so each pixel has the same coverage in the two buffers
    // and only the background differs.
    Buffer32 onWhite(120, 30, 0xFFFFFF), onBlack(120, 30, 0x000000);
    TextTarget tw = onWhite.Target(), tb = onBlack.Target();
    font->Draw(tw, 2, 2, "Quartz &g", colour);
    font->Draw(tb, 2, 2, "Quartz &g", colour);
    int partial = 0, full = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            uint32_t W = onWhite.At(x, y), B = onBlack.At(x, y);
            int a[3];
            for (int ch = 0; ch < 3; ++ch) {
                int shift = 16 - 8 * ch;
                // The colour's share cancels out and the coverage remains. For colour 200 and
                // coverage 100, black gives (20000 + 127) / 255 = 78 and white gives (20000 +
                // 39525 + 127) / 255 = 233, and 78 - 233 + 255 = 100.
                a[ch] = int((B >> shift) & 0xFF) - int((W >> shift) & 0xFF) + 255;
            }
            // The colour's three channels have different values, so equal results show that one
            // coverage value is applied to all of them.
            ASSERT_EQ(a[0], a[1]) << x << "," << y;
            ASSERT_EQ(a[1], a[2]) << x << "," << y;
            if (a[0] == 255) {
                ++full;
                EXPECT_EQ(B, colour);
                EXPECT_EQ(W, colour);
            } else if (a[0] > 0) {
                ++partial;
            } else {
                EXPECT_EQ(W, 0xFFFFFFu);
                EXPECT_EQ(B, 0u);
            }
        }
    }
    // A blank drawing would pass every per-pixel check above, so both kinds of pixel must really
    // occur.
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 20);
}

TEST_F(SystemFontTest, DrawingKeepsToClipPitchAndSpareByte) {
    auto font = Fallback(16);
    const uint32_t fill = 0xAB102030;  // the X byte must survive blending
    Buffer32 whole(60, 24, fill), clipped(60, 24, fill);
    TextTarget tw = whole.Target(), tc = clipped.Target();
    tc.clipLeft = 10;
    tc.clipTop = 5;
    tc.clipRight = 30;
    tc.clipBottom = 15;
    // Starting at -3 cuts the first glyph at the buffer's left edge. The unclipped drawing then
    // serves as the reference for the clipped one.
    font->Draw(tw, -3, 1, "MWMWMW", 0xFFFFFF);
    font->Draw(tc, -3, 1, "MWMWMW", 0xFFFFFF);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 60; ++x) {
            bool inside = x >= 10 && x < 30 && y >= 5 && y < 15;
            // The right and bottom clip edges are exclusive, so columns 10 to 29 and rows 5 to 14
            // may change. Inside them clipping must not shift or alter a pixel.
            EXPECT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : fill) << x << "," << y;
            EXPECT_EQ(whole.At(x, y) >> 24, 0xABu);
        }
        for (int x = 60; x < whole.pitchWords; ++x) {
            EXPECT_EQ(whole.At(x, y), fill) << "pitch padding written";
        }
    }
    EXPECT_NE(InkBox(clipped, fill).right, -1);
    // Positions far outside or a clip beyond the buffer touch nothing they must not.
    TextTarget wild = whole.Target();
    wild.clipLeft = -100;
    wild.clipRight = 1000;
    wild.clipBottom = 1000;
    font->Draw(wild, -1000000, 1000000, "off", 0);
    // These values lie near the int limit of 2147483647, so multiplying them by a pitch or a scale
    // in int would overflow.
    font->Draw(wild, 2000000000, -2000000000, "MWMWMW", 0);
    // This one starts inside the 60 by 24 buffer and runs over its right and bottom edges, while
    // the clip reaches to 1000.
    font->Draw(wild, 55, 20, "MWMWMW", 0);
}

TEST_F(SystemFontTest, SixteenBitLayoutsMatchTheThirtyTwoBitDrawing) {
    auto font = Fallback(16);
    struct Case {
        PixelLayout layout;
        // Blue needs no fields, since it takes the low 5 bits in both layouts.
        int rShift, gShift, gBits;
    };
    const uint32_t colour = 0xF08010;
    Buffer32 ref(50, 20, 0);
    TextTarget tr = ref.Target();
    font->Draw(tr, 1, 1, "Hi&Wx", colour);
    for (Case c : {Case{PixelLayout::RGB565, 11, 5, 6}, Case{PixelLayout::RGB555, 10, 5, 5}}) {
        // Three spare shorts follow each 50-pixel row, and the loop below checks that they stay
        // untouched.
        const int pitchShorts = 53;
        const uint16_t fill = 0;
        std::vector<uint16_t> px(static_cast<size_t>(pitchShorts) * 20, fill);
        TextTarget t;
        t.bits = px.data();
        t.width = 50;
        t.height = 20;
        t.pitch = pitchShorts * 2;
        t.layout = c.layout;
        font->Draw(t, 1, 1, "Hi&Wx", colour);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 53; ++x) {
                uint16_t v = px[static_cast<size_t>(y) * pitchShorts + x];
                if (x >= 50) {
                    ASSERT_EQ(v, fill);
                    continue;
                }
                // At full coverage 0xF08010 cuts to red 30, green 32 and blue 2 in RGB565, packed
                // as 0xF402. RGB555 keeps only 5 green bits, so green is 16 and the word 0x7A02.
                uint32_t r = ref.At(x, y);
                // From a black start, each channel is the 8-bit result cut to its bits.
                uint32_t want = (((r >> 16) & 0xFF) >> 3) << c.rShift |
                                (((r >> 8) & 0xFF) >> (8 - c.gBits)) << c.gShift |
                                ((r & 0xFF) >> 3);
                ASSERT_EQ(v, want) << x << "," << y;
            }
        }
    }
}

TEST_F(SystemFontTest, UnderlineIsASolidRunUnderTheText) {
    auto plain = Fallback(16);
    auto underlined = Fallback(16, false, false, true);
    Buffer32 a(60, 24, 0), b(60, 24, 0);
    TextTarget ta = a.Target(), tb = b.Target();
    plain->Draw(ta, 4, 0, "ace", 0xFFFFFF);
    underlined->Draw(tb, 4, 0, "ace", 0xFFFFFF);
    const auto& m = underlined->Metrics();
    // The text is drawn at y 0, so the baseline is at row ascent and the offset counts downwards
    // from it.
    int row = m.ascent + m.underlineOffset;
    ASSERT_LT(row + m.underlineThickness, m.height + 1);
    int width = underlined->MeasureWidth("ace");
    for (int x = 0; x < 60; ++x) {
        // The line runs over the full measured width, gaps between letters included, and stops
        // before x = 4 + width. Elsewhere the row must match the plain drawing.
        EXPECT_EQ(b.At(x, row), (x >= 4 && x < 4 + width) ? 0xFFFFFFu : a.At(x, row)) << x;
    }
    for (int y = 0; y < m.ascent; ++y) {
        for (int x = 0; x < 60; ++x) {
            ASSERT_EQ(a.At(x, y), b.At(x, y));
        }
    }
}

TEST_F(SystemFontTest, ManyThreadsOpenMeasureAndDrawAtOnce) {
    const std::vector<std::string> texts = {"Hello, world", "ab\nabcdef", "&&&", "\xE9t\xE9"};
    std::vector<int> expected;
    for (int em = 9; em < 17; ++em) {
        auto f = Fallback(em);
        for (const auto& s : texts) {
            // Widths are stored size by size, then text by text: em 11 with text 2 is at (11 - 9)
            // * 4 + 2 = 10. The threads only read this list.
            expected.push_back(f->MeasureWidth(s));
        }
    }
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (int em = 9; em < 17; ++em) {
                    // Distinct sizes per thread open new faces while others measure.
                    FontDescription d;
                    d.faceName = "No Such Face Anywhere";
                    // Thread t uses sizes 30 + 20t to 49 + 20t, so no two threads share one, and
                    // none meets the sizes 9 to 16 that all threads open below.
                    d.emPixels = 30 + t * 20 + round;
                    auto fresh = SystemFont::Open(d);
                    auto f = Fallback(em);
                    for (size_t i = 0; i < texts.size(); ++i) {
                        if (f->MeasureWidth(texts[i]) != expected[(em - 9) * texts.size() + i]) {
                            ++failures[t];
                        }
                    }
                    Buffer32 buf(40, 20, 0);
                    TextTarget target = buf.Target();
                    fresh->Draw(target, 0, 0, "Wx", 0xFFFFFF);
                }
            }
        });
    }
    for (auto& th : threads) {
        // Joining comes before the counts are read and before the locals captured by reference go
        // away.
        th.join();
    }
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
}

}  // namespace
