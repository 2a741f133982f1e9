/*
 * Checks one piece of text in several ways: the measurements a SysFont reports, the bitmap it
 * hands to a memory destination, and the pixels it leaves on a 32-bit surface. Graphics carries
 * the font, colour and translation into DrawString. RecordingImage captures the image that
 * arrives, while InkBox reduces pixels to bounds, so that the memory and surface routes can be
 * compared. The fixtures set the fallback font path before a test makes its fonts. The arithmetic
 * that turns two renderings into one pixel with alpha is tested by itself, without fonts.
 */
#include "framework/graphics/fonts/SysFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"
#include "platform/display/DisplayTesting.h"
#include "platform/fonts/SystemFont.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/graphics/FakeImageHost.h"
#include "tests/framework/graphics/display/WrappedSurfaceFixture.h"

namespace Tamo {
namespace {

// A destination that keeps a copy of every image drawn onto it.
class RecordingImage : public MemoryImage {
public:
    // A snapshot of one DrawImage call. The pixels are copied, width * height words with no
    // padding between rows, because the tests read them after DrawString has returned and nothing
    // here keeps the drawn image alive.
    struct Draw {
        int x, y, width, height;
        Rect source;
        std::vector<uint32_t> pixels;
    };
    RecordingImage(int w, int h) : MemoryImage(nullptr) {
        SetSize(w, h);
        PixelData();
    }
    void DrawImage(Image* image, int x, int y, const Rect& source, const Color& color,
                   DrawMode mode) override {
        // The words can only be read through MemoryImage. If the cast fails, the assertion returns
        // from this function, so the call is neither recorded nor drawn.
        auto* memory = dynamic_cast<MemoryImage*>(image);
        ASSERT_NE(memory, nullptr);
        Draw d{x, y, image->Width(), image->Height(), source, {}};
        uint32_t* p = memory->PixelData();
        d.pixels.assign(p, p + static_cast<size_t>(d.width) * d.height);
        draws.push_back(d);
        // The base class still does the blend, so a test can compare the bitmap that was handed
        // over with what ends up in the destination through At.
        MemoryImage::DrawImage(image, x, y, source, color, mode);
    }
    // Rows are width words apart and there is no range check, so x and y must lie inside the
    // image.
    uint32_t At(int x, int y) { return PixelData()[static_cast<size_t>(y) * width + x]; }
    std::vector<Draw> draws;
};

class SysFontTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::SetFallbackFontPathForTesting(TAMO_TEST_FALLBACK_FONT); }
    void TearDown() override { Platform::SetFallbackFontPathForTesting(""); }
};

// Inclusive bounds of the pixels added so far. The starting values are inverted so that the first
// Add sets all four sides: Add(4, 7) on an empty box gives left = right = 4 and top = bottom = 7.
// A box with nothing in it keeps right = -1, which is how a caller can tell that no ink was found.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void Add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

TEST_F(SysFontTest, PointSizesGiveTheEmHeightsAndGdiMetrics) {
    struct Case {
        int points, em;
    };
    // The em heights are points * 96 / 72 rounded to the nearest pixel: 8 points give 10.67, so
    // 11, and 10 points give 13.33, so 13.
    for (Case c : {Case{8, 11}, Case{10, 13}, Case{12, 16}, Case{14, 19}}) {
        SysFont first("Arial Unicode MS", c.points);
        SysFont second("Arial Unicode MS", nullptr, c.points, 0);
        SysFont unknown("Nowhere Sans", c.points, true, true, true);
        // The loop goes over pointers because copying a SysFont makes another font with its own
        // handle, and the fonts built by the three constructors are the ones to check.
        for (const SysFont* f : {&first, &second, &unknown}) {
            const auto& handle = f->SystemFontHandle();
            EXPECT_EQ(handle.Description().emPixels, c.em) << c.points << " pt";
            EXPECT_EQ(f->Ascent(), handle.Metrics().ascent);
            EXPECT_EQ(f->Height(), handle.Metrics().height);
            EXPECT_GT(f->Ascent(), 0);
            EXPECT_EQ(f->Descent(), f->Height() - f->Ascent());
            EXPECT_EQ(f->AscentPadding(), 0);
            EXPECT_EQ(f->LineSpacingOffset(), 0);
            EXPECT_EQ(f->LineSpacing(), f->Height());
        }
        // Constructor 2 asks for no style whatever the face.
        EXPECT_FALSE(second.SystemFontHandle().Description().bold);
        EXPECT_TRUE(unknown.SystemFontHandle().Description().underline);
    }
}

TEST_F(SysFontTest, CopiesReopenTheDescriptionAndStartWithoutFlags) {
    SysFont source("Nowhere Sans", 12, true, false, true);
    // Both flags are raised on the source before copying. Otherwise the false values checked below
    // could not tell a reset flag from one that was never set.
    source.drawShadow = true;
    source.doubleDraw = true;
    SysFont copy(source);
    std::unique_ptr<Font> duplicate = source.Duplicate();
    // Duplicate returns the base type, while the flags and the handle belong to SysFont. The
    // unique_ptr keeps ownership, so dup is valid only as long as duplicate is.
    auto* dup = dynamic_cast<SysFont*>(duplicate.get());
    ASSERT_NE(dup, nullptr);
    for (const SysFont* f :
         {static_cast<const SysFont*>(&copy), static_cast<const SysFont*>(dup)}) {
        EXPECT_FALSE(f->drawShadow);
        EXPECT_FALSE(f->doubleDraw);
        EXPECT_NE(&f->SystemFontHandle(), &source.SystemFontHandle());
        EXPECT_TRUE(f->SystemFontHandle().Description().bold);
        EXPECT_TRUE(f->SystemFontHandle().Description().underline);
        EXPECT_EQ(f->Ascent(), source.Ascent());
        EXPECT_EQ(f->Height(), source.Height());
        EXPECT_EQ(f->StringWidth("Copy & paste"), source.StringWidth("Copy & paste"));
        EXPECT_EQ(f->Host(), source.Host());
    }
}

TEST_F(SysFontTest, CharacterWidthsComeFromStringWidthWithoutKerning) {
    SysFont font("Arial", 10);
    // '\xE9' is a byte above 127, which is negative where char is signed, so it also exercises the
    // conversion from a character to a table index or code.
    for (char c : {'A', 'V', 'W', '&', 'i', ' ', '\xE9'}) {
        EXPECT_EQ(font.CharWidth(c), font.StringWidth(std::string(1, c))) << c;
        // With pair kerning an A followed by a V would usually advance by less than the A's or V's
        // own width. Here the previous character must make no difference.
        for (char previous : {'\0', 'A', 'T', 'V'}) {
            EXPECT_EQ(font.CharAdvance(c, previous), font.CharWidth(c)) << previous << c;
        }
    }
    // A text of several lines is as wide as its widest line, here the middle one, and not as wide
    // as the lines put end to end.
    EXPECT_EQ(font.StringWidth("one\nthree\ntwo"), font.StringWidth("three"));
    // Both ampersands count at full width. Reading & as a shortcut-key prefix would swallow one of
    // them and make the sum too large.
    EXPECT_EQ(font.StringWidth("a&&b"),
              font.StringWidth("a") + 2 * font.CharWidth('&') + font.StringWidth("b"));
}

TEST_F(SysFontTest, MemoryBitmapIsStringWidthByHeightAtTheAscent) {
    SysFont font("Nowhere Sans", 14);
    RecordingImage dest(300, 80);
    Graphics g(&dest);
    g.Translate(7, 3);
    g.SetFont(&font);
    g.SetColor(Color(200, 30, 90));
    for (const char* text : {"H", "Wide text & more", "j", "a\nlonger line"}) {
        // Earlier strings are dropped so that draws[0] belongs to the string just drawn.
        dest.draws.clear();
        g.DrawString(text, 10, 40);
        ASSERT_EQ(dest.draws.size(), 1u) << text;
        const auto& d = dest.draws[0];
        EXPECT_EQ(d.width, font.StringWidth(text)) << text;
        // The bitmap stays one line high even for the text with a line break, although its width
        // is that of the longer line.
        EXPECT_EQ(d.height, font.Height()) << text;
        EXPECT_EQ(d.x, 10 + 7);
        // The y given to DrawString is the baseline. The bitmap's top therefore lies one ascent
        // above the translated y of 43.
        EXPECT_EQ(d.y, 40 + 3 - font.Ascent());
    }
    // Shadow and double draw do not widen it: what lies beyond is cut.
    font.drawShadow = true;
    font.doubleDraw = true;
    dest.draws.clear();
    g.DrawString("l", 0, 40);
    ASSERT_EQ(dest.draws.size(), 1u);
    EXPECT_EQ(dest.draws[0].width, font.StringWidth("l"));
}

TEST_F(SysFontTest, GlyphInteriorIsOpaqueTextColourAndTheRestTransparent) {
    const Color colours[] = {Color(200, 30, 90), Color(255, 255, 255), Color(0, 0, 0),
                             Color(12, 250, 128, 7)};
    for (const Color& colour : colours) {
        SysFont font("Nowhere Sans", 14);
        RecordingImage dest(100, 40);
        Graphics g(&dest);
        g.SetFont(&font);
        g.SetColor(colour);
        g.DrawString("H", 5, 25);
        ASSERT_EQ(dest.draws.size(), 1u);
        const auto& d = dest.draws[0];
        // The colour as a 0xRRGGBB word without its alpha: 200, 30, 90 becomes 0xC81E5A.
        uint32_t rgb = (uint32_t(colour.red) << 16) | (uint32_t(colour.green) << 8) | colour.blue;
        int opaque = 0, clear = 0;
        for (uint32_t p : d.pixels) {
            if ((p >> 24) == 255) {
                // The colour's alpha is ignored: a full cover is the opaque colour.
                EXPECT_EQ(p, 0xFF000000u | rgb);
                ++opaque;
            } else if (p == 0) {
                ++clear;
            } else {
                // What remains is either a partly covered edge pixel, whose colour is not checked
                // here, or a word with alpha 0 and colour bits left in it. The latter fails,
                // because zero alpha must come with zero colour.
                EXPECT_EQ(p & 0xFFFFFF, (p >> 24) == 0 ? 0u : (p & 0xFFFFFF));
            }
        }
        // The H's stems are solid; the cell around it is untouched.
        EXPECT_GT(opaque, 2 * 10) << rgb;
        EXPECT_GT(clear, opaque) << rgb;
        // A column of the left stem, top and bottom rows of the cell.
        int stemColumn = -1;
        for (int x = 0; x < d.width && stemColumn < 0; ++x) {
            // This row is two above the baseline, where an H has only its stems, so the first
            // opaque pixel from the left belongs to the left stem.
            if ((d.pixels[static_cast<size_t>(font.Ascent() - 2) * d.width + x] >> 24) == 255) {
                stemColumn = x;
            }
        }
        ASSERT_GE(stemColumn, 0);
        EXPECT_EQ(d.pixels[stemColumn], 0u) << "the row above the cap is transparent";
        // The last row lies below the baseline, and an H has no descender to reach it.
        EXPECT_EQ(d.pixels[static_cast<size_t>(d.height - 1) * d.width + stemColumn], 0u);
        // Drawn onto the destination the stem takes the colour, give or take the
        // lowest bit the memory image's blend may lose.
        uint32_t drawn = dest.At(5 + stemColumn, 25 - 2);
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR(int((drawn >> shift) & 0xFF), int((rgb >> shift) & 0xFF), 1);
        }
    }
}

TEST(RecoverTextPixel, RebuildsColourAndCoverage) {
    struct Case {
        uint32_t white, black, want;
    };
    // Each case is one pixel rendered on white and again on black. The background shows through by
    // 255 - a, so a channel's a is 255 minus the difference of the two, and dividing the value on
    // black by a / 255 undoes the blend. For 0x80 and 0x40 the difference is 64, a is 191 and the
    // value is 85, or 0x55.
    const Case cases[] = {
        {0x123456, 0x123456, 0xFF123456},  // the same on both: opaque
        {0xFFFFFF, 0x000000, 0x00000000},  // untouched: transparent
        {0x808080, 0x404040, 0xBF555555},  // a = 191, value = 64 * 255 / 191
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFFFF},
        {0x00FF00, 0x00FF00, 0xFF00FF00},
        // The red channel is white on white and black on black, so a(red) = 0: it
        // yields 0 and leaves the alpha to green and blue.
        {0xFF8080, 0x004040, 0xBF005555},
        {0xFFFF80, 0x000040, 0xBF000055},
        // A channel lighter on black than on white cannot spill into the alpha.
        {0x000000, 0x101010, 0xFF101010},
        // The top bytes of the words are not colour.
        {0xAAFFFFFF, 0x55000000, 0x00000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecoverTextPixel(c.white, c.black), c.want)
            << std::hex << c.white << " " << c.black;
    }
}

// Text drawn with (c*cov + d*(255-cov) + 127) / 255 onto white and black comes back
// with alpha = cov exactly, and the colour within rounding.
TEST(RecoverTextPixel, GivesTheCoverageBackForEveryBlend) {
    for (uint32_t c : {0u, 1u, 77u, 128u, 254u, 255u}) {
        for (uint32_t cov = 0; cov <= 255; ++cov) {
            // The white term is a whole multiple of 255, so the division leaves w - b at exactly
            // 255 - cov and rounding cannot disturb the alpha. With c = 77 and cov = 128, w is 166
            // and b is 39: the difference 127 gives back 128.
            uint32_t w = (c * cov + 255 * (255 - cov) + 127) / 255;
            uint32_t b = (c * cov + 127) / 255;
            // Multiplying a byte by 0x010101 repeats it in all three colour channels.
            uint32_t p = RecoverTextPixel(w * 0x010101u, b * 0x010101u);
            // Without coverage the two renderings are plain white and plain black, and the text
            // colour cannot be known. The answer must be a zero word.
            if (cov == 0) {
                EXPECT_EQ(p, 0u) << c;
                continue;
            }
            // Since w - b is 255 - cov, this happens only at cov = 255, where both values equal c.
            if (w == b) {
                EXPECT_EQ(p, 0xFF000000u | (w * 0x010101u));
                continue;
            }
            ASSERT_EQ(p >> 24, cov) << c << " " << cov;
            int value = static_cast<int>(p & 0xFF);
            // The rounding error in b is magnified by 255 / cov when the colour is recovered, so
            // faint pixels get a wide tolerance. With c = 128 and cov = 1, b is 1 and the value
            // comes back as 255, while at cov = 255 the values agree.
            EXPECT_NEAR(value, static_cast<int>(c), 255.0 / cov + 1) << c << " " << cov;
        }
    }
}

TEST_F(SysFontTest, NothingIsDrawnForEmptyTextOrThePlaceholder) {
    SysFont font("Arial", 10);
    RecordingImage dest(50, 30);
    Graphics g(&dest);
    g.SetFont(&font);
    g.DrawString("", 3, 20);
    EXPECT_TRUE(dest.draws.empty());
    Graphics nowhere;
    nowhere.SetFont(&font);
    nowhere.DrawString("text", 3, 20);  // must simply return
    // The empty list only shows that DrawImage was not called. Reading the words also catches
    // anything written to the image directly.
    for (int i = 0; i < 50 * 30; ++i) {
        ASSERT_EQ(dest.PixelData()[i], 0u);
    }
}

// The surface path starts the cell one row lower than the memory path.
TEST_F(SysFontTest, TextTargetDrawingLiesOnePixelLower) {
    SysFont font("Nowhere Sans", 12);
    const int w = 80, h = 40;
    MemoryImage memory(nullptr);
    memory.SetSize(w, h);
    Graphics g(&memory);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, w, h);
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));
    g.DrawString("Hxg", 6, 20);
    InkBox onMemory;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The top byte is masked off because the black background may carry alpha, which is
            // not ink.
            if ((memory.PixelData()[y * w + x] & 0xFFFFFF) != 0) {
                onMemory.Add(x, y);
            }
        }
    }
    struct Case {
        float tx, ty;
        int dx, dy;
    };
    // Only the whole part of a translation moves the text, and one row is added for the surface
    // route: 2.7 shifts by 2 columns, 0.9 by 0 + 1 rows and 3.2 by 3 + 1 rows.
    for (Case c : {Case{0, 0, 0, 1}, Case{2.7f, 0.9f, 2, 1}, Case{0, 3.2f, 0, 4}}) {
        std::vector<uint32_t> surface(static_cast<size_t>(w) * h, 0);
        Platform::TextTarget t;
        t.bits = surface.data();
        t.width = w;
        t.height = h;
        // The pitch is in bytes, four for each 32-bit word.
        t.pitch = w * 4;
        font.DrawOnTextTarget(t, 6, 20, c.tx, c.ty, "Hxg", Color(255, 255, 255), Rect(0, 0, w, h));
        InkBox onSurface;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (surface[static_cast<size_t>(y) * w + x] != 0) {
                    onSurface.Add(x, y);
                }
            }
        }
        // Comparing all four sides shows that the text was moved as a whole and not also stretched
        // or cut.
        EXPECT_EQ(onSurface.top, onMemory.top + c.dy);
        EXPECT_EQ(onSurface.left, onMemory.left + c.dx);
        EXPECT_EQ(onSurface.bottom, onMemory.bottom + c.dy);
        EXPECT_EQ(onSurface.right, onMemory.right + c.dx);
    }
    // On a target the shadow and double draw go past StringWidth, and the clip holds.
    font.drawShadow = true;
    font.doubleDraw = true;
    // The background is white like the text, so the strokes cannot change its colour and a darker
    // pixel has to come from the shadow.
    std::vector<uint32_t> surface(static_cast<size_t>(w) * h, 0x00FFFFFF);
    Platform::TextTarget t;
    t.bits = surface.data();
    t.width = w;
    t.height = h;
    t.pitch = w * 4;
    // The clip ends at column 40 of an 80-column surface, which leaves room to the right where a
    // pixel drawn past the clip would be seen.
    font.DrawOnTextTarget(t, 0, 20, 0, 0, "l", Color(255, 255, 255), Rect(0, 0, 40, h));
    int lastDark = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (surface[static_cast<size_t>(y) * w + x] != 0x00FFFFFF) {
                lastDark = std::max(lastDark, x);
            }
        }
    }
    // The text starts at column 0, so its measured width covers columns 0 to StringWidth - 1. A
    // changed pixel at StringWidth or beyond lies outside it.
    EXPECT_GE(lastDark, font.StringWidth("l"));
    EXPECT_LT(lastDark, 40);
}

Platform::Window::LRESULT PassOn(Platform::Window::WindowHandle window, uint32_t message,
                                 Platform::Window::WPARAM wparam, Platform::Window::LPARAM lparam) {
    return Platform::Window::DefaultProcessing(window, message, wparam, lparam);
}

TEST_F(SysFontTest, TextOnASurfaceImageLandsOnePixelLowerThanOnMemory) {
    namespace Window = Platform::Window;
    // The headless backend comes first, then the desktop, then the window, so that the window is
    // created on a desktop of known size.
    ASSERT_TRUE(Window::Initialize(Window::Backend::Headless));
    Window::Headless::Desktop desktop;
    desktop.width = 1280;
    desktop.height = 1024;
    desktop.workArea = {0, 0, 1280, 1024};
    desktop.refreshRate = 60;
    Window::Headless::SetDesktop(desktop);
    Window::WindowDesc desc;
    desc.kind = Window::WindowKind::Framed;
    desc.title = "fonts";
    desc.width = 802;
    desc.height = 631;
    desc.procedure = PassOn;
    Window::WindowHandle window = Window::CreateWindow(desc);
    Window::ShowWindow(window, Window::SW_SHOWNORMAL);
    {
        // The display lives in an inner block so that it and the image made on it are destroyed
        // before the display and window layers are shut down below.
        DDInterface display;
        ASSERT_EQ(display.InitDisplay(window, true), RESULT_OK) << display.errorText;

        SysFont font("Nowhere Sans", 12);
        const int w = 80, h = 40;
        // The pitch is a parameter because a locked surface may have rows longer than w words,
        // while the memory image's rows are exactly w.
        auto inkOf = [&](const uint32_t* words, int pitchWords) {
            InkBox box;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if ((words[static_cast<size_t>(y) * pitchWords + x] & 0xFFFFFF) != 0) {
                        box.Add(x, y);
                    }
                }
            }
            return box;
        };
        // Both destinations go through the same steps and the same translation, so a difference in
        // the ink comes from the route the text took.
        auto drawInto = [&](Image* image) {
            Graphics g(image);
            g.SetColor(Color(0, 0, 0));
            g.FillRect(0, 0, w, h);
            g.Translate(3, 2);
            g.SetFont(&font);
            g.SetColor(Color(255, 255, 255));
            g.DrawString("Hxg", 6, 20);
        };
        MemoryImage memory(nullptr);
        memory.SetSize(w, h);
        drawInto(&memory);
        const InkBox onMemory = inkOf(memory.PixelData(), w);
        // An empty box would make the comparisons below meaningless, so some ink is required
        // first.
        ASSERT_GE(onMemory.right, 0);

        DDImage image(&display);
        image.SetSize(w, h);
        std::fill(image.PixelData(), image.PixelData() + w * h, 0xFF000000u);
        // The words were written through a raw pointer, so the image has to be told of the change
        // before it is locked.
        image.MarkPixelsChanged();
        // A lock held by the caller is given up for the text and held again after.
        ASSERT_TRUE(image.LockPixels());
        drawInto(&image);
        ASSERT_NE(image.CurrentSurface(), nullptr);
        EXPECT_EQ(image.LockCount(), 1);
        // The locked description is read before UnlockPixels, since its pixel pointer belongs to
        // the lock.
        const LockedSurfaceDesc& locked = image.lockedDesc;
        // The ink search reads whole 32-bit words and divides the byte pitch by 4, which is only
        // right at this depth.
        ASSERT_EQ(locked.bitsPerPixel, 32);
        ASSERT_NE(locked.pixels, nullptr);
        const InkBox onSurface =
            inkOf(reinterpret_cast<const uint32_t*>(locked.pixels), locked.pitch / 4);
        image.UnlockPixels();
        EXPECT_EQ(onSurface.top, onMemory.top + 1);
        EXPECT_EQ(onSurface.bottom, onMemory.bottom + 1);
        EXPECT_EQ(onSurface.left, onMemory.left);
        EXPECT_EQ(onSurface.right, onMemory.right);
    }
    Platform::Display::Testing::Reset();
    Window::Shutdown();
}

TEST_F(SysFontTest, UnknownFaceMeasuresAndDraws) {
    SysFont font("Face That Is Not Installed", 10);
    EXPECT_GT(font.StringWidth("Unknown"), 30);
    RecordingImage dest(100, 30);
    Graphics g(&dest);
    g.SetFont(&font);
    g.SetColor(Color(255, 0, 0));
    g.DrawString("Unknown", 2, 20);
    ASSERT_EQ(dest.draws.size(), 1u);
    int red = 0;
    for (int i = 0; i < 100 * 30; ++i) {
        // The comparison adds 1 for each pixel with any red in it, edge pixels included.
        red += (dest.PixelData()[i] & 0x00FF0000) != 0;
    }
    EXPECT_GT(red, 30);
}

TEST_F(SysFontTest, ThreadsCreateAndMeasureFontsAtOnce) {
    const std::string text = "The quick brown fox & co.";
    // The reference widths are measured on this thread before any other starts, so they come from
    // undisturbed fonts. Size pt is stored at index pt - 8.
    std::vector<int> expected;
    for (int pt = 8; pt <= 14; ++pt) {
        expected.push_back(SysFont("Arial Unicode MS", pt).StringWidth(text));
    }
    // Each thread counts in its own slot, so the counters need no lock. They are checked only
    // after the joins.
    std::vector<int> mismatches(6, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // t is captured by value because the loop goes on changing it. The rest can be captured by
        // reference, as the threads are joined before those variables go away.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 15; ++round) {
                for (int pt = 8; pt <= 14; ++pt) {
                    SysFont font("Arial Unicode MS", pt);
                    std::unique_ptr<Font> copy = font.Duplicate();
                    // Size and styles vary with the thread and the round, so the threads open
                    // differing fonts at the same time as the shared face.
                    SysFont other("Tahoma", 20 + t, round % 2 == 0, round % 3 == 0);
                    if (copy->StringWidth(text) != expected[pt - 8] ||
                        other.StringWidth(text) <= 0) {
                        ++mismatches[t];
                    }
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    }
}

// Text on the image the screen is drawn into goes over the open 3-D frame, so the
// frame is ended first; which image that is, only the font's host knows.
class ScreenHost : public FakeImageHost {
public:
    // The screen is recognised by identity, not by its properties. The host does not own it, and
    // until it is set no real image matches.
    bool IsScreenDestination(const Image* image) const override { return image == screen; }
    const Image* screen = nullptr;
};

class FrameCountingRenderer : public D3DInterface {
public:
    // Counts the call and does not pass it to the base class, so no real 3-D frame is needed.
    void EndFrame() override { ++endedFrames; }
    int endedFrames = 0;
};

class SysFontOnSurfaceTest : public WrappedSurfaceFixture {
protected:
    void SetUp() override {
        WrappedSurfaceFixture::SetUp();
        Platform::SetFallbackFontPathForTesting(TAMO_TEST_FALLBACK_FONT);
    }
};

TEST_F(SysFontOnSurfaceTest, TextOnTheHostsScreenImageEndsTheOpen3DFrame) {
    auto renderer = std::make_unique<FrameCountingRenderer>();
    // The plain pointer is taken before ownership moves to the display, and stays usable while the
    // display keeps the renderer.
    FrameCountingRenderer* counting = renderer.get();
    display.renderer = std::move(renderer);
    DDImage* screen = WrapLayout(32, 0xFF0000, 0xFF00, 0xFF, 40, 20);
    // The two images have the same layout and size, so only the host's answer can set them apart.
    DDImage* other = WrapLayout(32, 0xFF0000, 0xFF00, 0xFF, 40, 20);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(other, nullptr);
    ScreenHost host;
    host.screen = screen;
    SysFont font("Nowhere Sans", &host, 12, 0);
    auto draw = [&](Image* image) {
        Graphics g(image);
        g.SetFont(&font);
        g.DrawString("Hx", 2, 15);
    };

    draw(screen);  // 2-D: no frame to end
    EXPECT_EQ(counting->endedFrames, 0);
    display.Set3D(true);
    // The other image is drawn first, while the count is still 0, so that the single increment can
    // be put down to the screen image alone.
    draw(other);
    EXPECT_EQ(counting->endedFrames, 0);
    draw(screen);
    EXPECT_EQ(counting->endedFrames, 1);
    // A font with no host cannot tell the screen's image; it ends nothing.
    SysFont alone("Nowhere Sans", nullptr, 12, 0);
    Graphics g(screen);
    g.SetFont(&alone);
    g.DrawString("Hx", 2, 15);
    EXPECT_EQ(counting->endedFrames, 1);
    display.Set3D(false);
}

}  // namespace
}  // namespace Tamo
