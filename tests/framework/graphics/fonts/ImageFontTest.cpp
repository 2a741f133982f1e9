// Image fonts: layer selection by point size and tags, scaled layers, measuring with
// kerning, and drawing through the order buckets into a recording destination and
// into real pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/FontData.h"
#include "framework/graphics/fonts/FontRenderLock.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "tests/framework/graphics/fonts/FontTestSupport.h"

namespace Tamo {
namespace {

// The image pointer is borrowed and serves for identity checks, so it must not be followed once
// the font that owned a scaled image is gone.
struct DrawCall {
    Image* image;
    int x;
    int y;
    Rect source;
    Color color;
    int mode;
};

// Whether a thread other than the caller can take the font lock right now.
bool LockFreeForAnotherThread() {
    std::atomic<bool> free{false};
    // The probe needs its own thread because the lock is recursive: try_lock on a thread that
    // already holds it would succeed. Joining before the return keeps the captured flag alive and
    // makes its value final.
    std::thread([&] {
        if (FontRenderLock().try_lock()) {
            free = true;
            FontRenderLock().unlock();
        }
    }).join();
    return free;
}

TEST(FontRenderLock, IsReentrant) {
    std::lock_guard<std::recursive_mutex> outer(FontRenderLock());
    std::lock_guard<std::recursive_mutex> inner(FontRenderLock());
    EXPECT_TRUE(FontRenderLock().try_lock());
    // Balances the try_lock above. The two guards undo just their own levels, so without this line
    // the test thread would keep the lock after the test.
    FontRenderLock().unlock();
}

// Keeps every image draw instead of blending it.
class RecordingImage : public MemoryImage {
public:
    // The size gives a Graphics over this image its clip rectangle, which Render passes on to
    // RenderText. No host is needed because the override blends nothing.
    RecordingImage() : MemoryImage(nullptr) { SetSize(4000, 200); }
    void DrawImage(Image* image, int x, int y, const Rect& source, const Color& color,
                   DrawMode mode) override {
        calls.push_back({image, x, y, source, color, mode});
        // Off by default, since each probe starts a thread and the long-text test draws 4096
        // glyphs in one call.
        if (checkLock) {
            // Another thread must find the font lock taken while glyphs are drawn.
            lockFreeDuringDraw = lockFreeDuringDraw || LockFreeForAnotherThread();
        }
    }
    std::vector<DrawCall> calls;
    bool checkLock = false;
    // Stays true once a single glyph was drawn without the lock, so one check after the text
    // covers the whole run.
    bool lockFreeDuringDraw = false;
};

// Glyphs A, B, C of widths 5, 6, 7 cut from a white strip 4, 5 and 6 pixels wide.
const char kBaseLayer[] =
    "CreateLayer Main;\n"
    "LayerSetImage Main glyphs.tga;\n"
    "LayerSetAscent Main 10;\n"
    "LayerSetImageMap Main ('A' 'B' 'C') ((0 0 4 12) (4 0 5 12) (9 0 6 12));\n"
    "LayerSetCharWidths Main ('A' 'B' 'C') (5 6 7);\n";

class ImageFontTest : public ::testing::Test, public FontTest::FontFixtureBase {
protected:
    // The strip must be on disk before Font runs, because the base layer names it. At 64 x 16 it
    // holds the base rectangles, which end at x = 15, and the extra one at x = 20..22.
    ImageFontTest() { WriteWhiteImage("glyphs.tga", 64, 16); }

    std::unique_ptr<ImageFont> Font(const std::string& extra,
                                    const std::string& base = kBaseLayer) {
        Write("font.txt", base + extra);
        auto font = std::make_unique<ImageFont>(host.get(), "font.txt");
        EXPECT_TRUE(font->IsLoaded()) << (host->errors.empty() ? "" : host->errors[0]);
        return font;
    }
    // Draws text at (x, y) and gives the width RenderText reported.
    int Render(ImageFont& font, const std::string& text, int x = 0, int y = 20,
               const Color& color = Color(255, 255, 255, 255), std::vector<Rect>* rects = nullptr) {
        // Calls from an earlier Render are dropped, so indexes and counts in a test refer to the
        // latest text alone.
        target.calls.clear();
        Graphics g(&target);
        // Starts at -1 so that a width RenderText never wrote can't pass for a measured zero.
        int width = -1;
        font.RenderText(g, x, y, text, color, g.GetClipRect(), rects, &width);
        return width;
    }
    // The order is that of drawing, not of the text; the two differ once glyphs fall into
    // different buckets.
    std::vector<int> DrawnXs() const {
        std::vector<int> xs;
        for (const DrawCall& call : target.calls)
            xs.push_back(call.x);
        return xs;
    }

    RecordingImage target;
};

TEST_F(ImageFontTest, AnEmptyTextMeasuresZeroAndDrawsNothing) {
    auto font = Font("");
    EXPECT_EQ(font->StringWidth(""), 0);
    EXPECT_EQ(Render(*font, ""), 0);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(ImageFontTest, MetricsComeFromTheLayer) {
    auto font = Font("LayerSetAscentPadding Main 2;\nLayerSetLineSpacingOffset Main 3;\n");
    // The padding of 2 is reported separately and does not raise the ascent. Descent is height
    // less ascent, 12 - 10 = 2, and line spacing is height plus its offset, 12 + 3 = 15.
    EXPECT_EQ(font->Ascent(), 10);
    EXPECT_EQ(font->Height(), 12);  // the default height: the tallest rectangle
    EXPECT_EQ(font->Descent(), 2);
    EXPECT_EQ(font->AscentPadding(), 2);
    EXPECT_EQ(font->LineSpacing(), 15);
}

TEST_F(ImageFontTest, StringWidthEqualsTheRenderedWidth) {
    auto font = Font(
        "LayerSetKerningPairs Main ('AB' 'BA' 'CC' 'AC') (3 -2 1 -4);\nLayerSetSpacing Main 1;\n");
    // A pair adds its kerning plus the spacing of 1, so BA gives -2 + 1 = -1 and ABA is 5 + 4 + 6
    // - 1 + 5 = 19. CC gives 1 + 1 = 2 at both joints of CCC.
    const std::pair<const char*, int> cases[] = {
        {"A", 5},
        {"AB", 5 + 3 + 1 + 6},
        {"ABA", 5 + 4 + 6 - 1 + 5},
        {"CCC", 7 + 2 + 7 + 2 + 7},
        {"AC", 5 - 3 + 7},
        {"xA", 0 + 1 + 5},  // no glyph: only the spacing between neighbours
    };
    for (const auto& [text, width] : cases) {
        EXPECT_EQ(font->StringWidth(text), width) << text;
        EXPECT_EQ(Render(*font, text), width) << text;
    }
    // Spacing applies only with a neighbour.
    EXPECT_EQ(font->CharWidth('A'), 5);
    // The second argument is the character before: B after A takes AB's kerning, 6 + 3 + 1 = 10,
    // while A after B takes BA's, 5 - 2 + 1 = 4.
    EXPECT_EQ(font->CharAdvance('B', 'A'), 6 + 3 + 1);
    EXPECT_EQ(font->CharAdvance('A', 'B'), 5 - 2 + 1);
}

TEST_F(ImageFontTest, GlyphsArePlacedByAdvanceAndOffsets) {
    auto font = Font(
        "LayerSetKerningPairs Main ('AB') (3);\nLayerSetOffset Main (1 2);\n"
        "LayerSetCharOffsets Main ('B') ((10 -4));\n");
    std::vector<Rect> rects;
    Render(*font, "AB", 100, 50, Color(255, 255, 255, 255), &rects);
    ASSERT_EQ(target.calls.size(), 2u);
    // x = pen + glyph offset + layer offset; y = baseline - (ascent - offsets).
    EXPECT_EQ(target.calls[0].x, 101);
    EXPECT_EQ(target.calls[0].y, 50 - (10 - 0 - 2));
    // The pen stands at 105 after A. Kerning 3, B's own offset 10 and the layer's 1 bring it to
    // 119.
    EXPECT_EQ(target.calls[1].x, 100 + 5 + 3 + 10 + 1);
    // A negative vertical offset raises the glyph: B's -4 lifts it from 42 to 38.
    EXPECT_EQ(target.calls[1].y, 50 - (10 + 4 - 2));
    EXPECT_EQ(target.calls[1].source, Rect(4, 0, 5, 12));
    // The reported rectangles hold the drawn position with the size of the source rectangle, not
    // the advance width, so A is 4 wide although it advances 5.
    EXPECT_EQ(rects, (std::vector<Rect>{Rect(101, 42, 4, 12), Rect(119, 38, 5, 12)}));
}

TEST_F(ImageFontTest, LayersApplyWithinTheirPointRange) {
    auto font = Font(
        "LayerPointRange Main 10 12;\n"
        "CreateLayerFrom Open Main;\nLayerPointRange Open 20 -1;\n");
    // Both ends of a range are inclusive, and an upper end of -1 means no limit. Sizes 13 to 19
    // fall between the two ranges and leave no active layer.
    const std::pair<int, int> cases[] = {{9, 0},  {10, 1}, {11, 1}, {12, 1},
                                         {13, 0}, {19, 0}, {20, 1}, {500, 1}};
    for (const auto& [size, layers] : cases) {
        font->SetPointSize(size);
        // The test reads activeLayers directly, without measuring or drawing, so it has to ask for
        // the refresh itself.
        font->EnsureActiveLayers();
        EXPECT_EQ(font->activeLayers.size(), size_t(layers)) << size;
    }
}

TEST_F(ImageFontTest, TagsSelectLayersInAnyLetterCase) {
    auto font = Font(
        "CreateLayerFrom Bold Main;\nLayerRequireTags Bold ('BOLD');\n"
        "LayerSetCharWidths Bold ('A') (9);\nLayerExcludeTags Main ('bold');\n");
    // Layer names are keyed in upper case, so the layer written as Bold is found under BOLD.
    FontLayerDef& bold = *font->fontData->layerMap.at("BOLD");
    EXPECT_EQ(font->CharWidth('A'), 5);
    EXPECT_TRUE(font->AddTag("Bold"));
    // A tag that is already held in another letter case is refused, and the list keeps one
    // upper-cased entry.
    EXPECT_FALSE(font->AddTag("bOLD"));
    EXPECT_EQ(font->tags, (std::vector<std::string>{"BOLD"}));
    EXPECT_TRUE(font->HasTag("bold"));
    font->EnsureActiveLayers();
    ASSERT_EQ(font->activeLayers.size(), 1u);
    EXPECT_EQ(font->activeLayers[0]->layerDef, &bold);
    EXPECT_EQ(font->CharWidth('A'), 9);
    EXPECT_TRUE(font->RemoveTag("BOLD"));
    EXPECT_FALSE(font->RemoveTag("BOLD"));
    // Measuring picks the layers anew: without the tag Bold drops out, Main is no longer excluded,
    // and the width falls from 9 back to 5.
    EXPECT_EQ(font->CharWidth('A'), 5);
}

TEST_F(ImageFontTest, ALayerOfAnotherPointSizeIsScaled) {
    auto font = Font(
        "SetDefaultPointSize 10;\nLayerSetPointSize Main 10;\n"
        "LayerSetCharOffsets Main ('B') ((2 0));\n");
    ASSERT_EQ(font->PointSize(), 10);
    font->EnsureActiveLayers();
    // At ratio 1 the layer draws from the shared strip, so there is no image of its own to free.
    EXPECT_FALSE(font->activeLayers[0]->ownedImage);
    EXPECT_EQ(font->CharWidth('A'), 5);

    font->SetPointSize(15);
    EXPECT_DOUBLE_EQ(font->LayerRatio(*font->fontData->layers[0]), 1.5);
    EXPECT_EQ(font->CharWidth('A'), 7);  // 7.5 truncated
    // Each advance is scaled and truncated before the sum: 7.5 becomes 7 and 6 * 1.5 is 9, giving
    // 16. Scaling the total of 11 would give 16.5.
    EXPECT_EQ(font->StringWidth("AB"), 7 + 9);
    EXPECT_EQ(font->Ascent(), 15);
    EXPECT_EQ(font->Height(), 18);

    // Taken after the measurements at size 15, which built the scaled layer; a reference from
    // before the size change might not name it.
    const ActiveFontLayer& layer = *font->activeLayers[0];
    ASSERT_TRUE(layer.ownedImage);
    // The strip of scaled glyphs, side by side from x = 0.
    EXPECT_EQ(layer.sourceRects['A'], Rect(0, 0, 6, 18));
    // B's width of 5 scales to 7.5 and is cut to 7. It starts at 6, right after A's scaled width
    // of 4 * 1.5, and C follows at 13.
    EXPECT_EQ(layer.sourceRects['B'], Rect(6, 0, 7, 18));
    EXPECT_EQ(layer.sourceRects['C'], Rect(13, 0, 9, 18));
    EXPECT_EQ(layer.image->Width(), 22);
    EXPECT_EQ(layer.image->Height(), 18);
    EXPECT_TRUE(static_cast<MemoryImage*>(layer.image)->HasPalette());

    Render(*font, "AB", 0, 30);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].image, layer.image);
    EXPECT_EQ(target.calls[0].y, 30 - 15);
    // A's scaled advance of 7 plus B's offset of 2 scaled to 3.
    EXPECT_EQ(target.calls[1].x, 7 + 3);
    EXPECT_EQ(target.calls[1].source, Rect(6, 0, 7, 18));
}

TEST_F(ImageFontTest, MetricsStayStaleUntilTheNextMeasure) {
    auto font = Font("SetDefaultPointSize 10;\nLayerSetPointSize Main 10;\n");
    font->SetPointSize(20);
    EXPECT_EQ(font->Ascent(), 10);
    // Called for its side effect: measuring refreshes the layers and with them the ascent, now 10
    // * 20 / 10 = 20.
    font->StringWidth("A");
    EXPECT_EQ(font->Ascent(), 20);
    font->SetScale(0.5);
    EXPECT_EQ(font->Ascent(), 20);
    // Drawing refreshes the metrics just as measuring does. The ratio is now 2 * 0.5 = 1, so the
    // ascent returns to 10.
    Render(*font, "A");
    EXPECT_EQ(font->Ascent(), 10);
}

TEST_F(ImageFontTest, OrdersPickBucketsAndLowerBucketsDrawFirst) {
    // With base order 0, -300 lands in bucket 0 and 200 in bucket 255.
    auto font = Font("LayerSetCharOrders Main ('A' 'B' 'C') (200 -300 0);\n");
    Render(*font, "ABCA");
    // The pens are A 0, B 5, C 11 and A 18. B's bucket comes first, then C's, then the shared
    // bucket of both A glyphs, which keep their text order.
    EXPECT_EQ(DrawnXs(), (std::vector<int>{5, 11, 0, 18}));

    // A shadow layer with a lower base order goes under every glyph of the fill.
    auto shadowed = Font(
        "CreateLayerFrom Shadow Main;\nLayerSetOffset Shadow (1 1);\n"
        "LayerSetBaseOrder Shadow -1;\n");
    Render(*shadowed, "AB");
    // The shadow's glyphs at 0 + 1 and 5 + 1 both come before the fill, although its layer was
    // created after Main.
    EXPECT_EQ(DrawnXs(), (std::vector<int>{1, 6, 0, 5}));
}

// The commands are appended to the base layer, drawn is the colour handed to Render, and expected
// is the colour that reaches DrawImage.
struct TintCase {
    const char* name;
    const char* commands;
    Color drawn;
    Color expected;
};

TEST_F(ImageFontTest, GlyphsAreTintedAndClampedPerChannel) {
    // Addends are fractions of 255: 0.3922 adds about 100, and 200 + 100 is capped at 255. -1
    // takes 200 below zero, so it stops at 0, and -0.1 takes off 25.5 with 175 expected.
    // Multiplying 200 by 0.50197 gives 100.39, kept as 100.
    const TintCase cases[] = {
        {"plain", "", Color(10, 20, 30, 40), Color(10, 20, 30, 40)},
        {"multiplier", "LayerSetColorMult Main (1 0.50197 0 1);\n", Color(200, 200, 200, 255),
         Color(200, 100, 0, 255)},
        {"addend above 255", "LayerSetColorAdd Main (0.3922 0 0 0);\n", Color(200, 200, 200, 255),
         Color(255, 200, 200, 255)},
        {"negative addend", "LayerSetColorAdd Main (-1 -0.1 0 0);\n", Color(200, 200, 200, 255),
         Color(0, 175, 200, 255)},
        {"brightening multiplier", "LayerSetColorMult Main (2 2 2 1);\n", Color(100, 200, 0, 255),
         Color(200, 255, 0, 255)},
    };
    for (const TintCase& c : cases) {
        auto font = Font(c.commands);
        Render(*font, "A", 0, 20, c.drawn);
        ASSERT_EQ(target.calls.size(), 1u) << c.name;
        EXPECT_EQ(target.calls[0].color, c.expected) << c.name;
    }
}

TEST_F(ImageFontTest, DrawModeColourAndTintAreRestored) {
    auto font = Font("CreateLayerFrom Add Main;\nLayerSetDrawMode Add 1;\n");
    Graphics g(&target);
    g.SetDrawMode(0);
    g.SetColor(Color(1, 2, 3, 4));
    // Tinting starts switched off and the second layer draws in mode 1, so state left behind by
    // the text would show in the checks at the end.
    g.SetTintImages(false);
    g.SetFont(font.get());
    g.DrawString("A", 0, 20);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].mode, 0);  // -1 keeps the context's mode
    EXPECT_EQ(target.calls[1].mode, 1);
    EXPECT_EQ(target.calls[0].color, Color(1, 2, 3, 4));  // tinted, not white
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
    EXPECT_FALSE(g.GetTintImages());
}

TEST_F(ImageFontTest, ThePoolEndsALongTextAt4096Glyphs) {
    auto font = Font("");
    const std::string text(5000, 'A');
    std::vector<Rect> rects;
    // The reported width stops with the glyphs, at 4096 * 5 = 20480, instead of covering all 5000
    // characters.
    EXPECT_EQ(Render(*font, text, 0, 20, Color(255, 255, 255, 255), &rects), 4096 * 5);
    ASSERT_EQ(rects.size(), 4096u);
    EXPECT_EQ(rects.back().x, 4095 * 5);

    // Two layers fill the pool at 2048 characters.
    auto doubled = Font("CreateLayerFrom Second Main;\n");
    // Each character now takes two pool entries, one per layer, but advances the pen once, so the
    // width is 2048 * 5 = 10240. The rectangles of the earlier call are replaced, not added to.
    EXPECT_EQ(Render(*doubled, text, 0, 20, Color(255, 255, 255, 255), &rects), 2048 * 5);
    EXPECT_EQ(rects.size(), 4096u);
}

TEST_F(ImageFontTest, TheCharacterMapAppliesToTextButNotToChars) {
    // The map sends 'a' to 'A' and '\xE9' to 'C'. The width of 40 goes to the unmapped glyph 'a',
    // so it would show up if measuring skipped the map.
    auto font = Font("SetCharMap ('a' '\xE9') ('A' 'C');\nLayerSetCharWidths Main ('a') (40);\n");
    EXPECT_EQ(font->fontData->layers[0]->glyphs['a'].width, 40);
    EXPECT_EQ(font->CharWidth('a'), 5);
    EXPECT_EQ(font->CharWidth('\xE9'), 7);
    EXPECT_EQ(font->StringWidth("a\xE9"), 12);
}

TEST_F(ImageFontTest, HighCharactersIndexAsUnsigned) {
    auto font = Font(
        "LayerSetImageMap Main ('\xFF') ((20 0 3 3));\nLayerSetCharWidths Main ('\xFF') (8);\n");
    // Where char is signed, '\xFF' is -1 and would index before the glyph table; taken as unsigned
    // it is 255.
    EXPECT_EQ(font->CharWidth('\xFF'), 8);
    Render(*font, "\xFF");
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].source, Rect(20, 0, 3, 3));
}

TEST_F(ImageFontTest, ASecondLayerOfTheSameNameStillDraws) {
    auto font = Font("CreateLayerFrom Main Main;\nLayerSetOffset Main (0 1);\n");
    // The duplicate name is reported, yet the font still counts as loaded and both layers stay in
    // use.
    ASSERT_EQ(host->errors.size(), 1u);
    EXPECT_NE(host->errors[0].find("Layer Already Exists on Line 6:"), std::string::npos);
    Render(*font, "A", 0, 20);
    ASSERT_EQ(target.calls.size(), 2u);
    // The name still names the first layer, which took the offset.
    EXPECT_EQ(target.calls[0].y, 20 - 10 + 1);
    EXPECT_EQ(target.calls[1].y, 20 - 10);
}

TEST_F(ImageFontTest, AFontThatDidNotLoadIsEmpty) {
    Write("bad.txt", "CreateLayer L;\nLayerSetCharWidths L ('A') (5);\nOops;\n");
    // Built directly because Font expects a successful load. The unknown last command makes the
    // load fail, and the width of 5 set before it must not count: AAA measures 0, not 15.
    ImageFont font(host.get(), "bad.txt");
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.Height(), 0);
    EXPECT_EQ(font.StringWidth("AAA"), 0);
    EXPECT_EQ(Render(font, "AAA"), 0);
    EXPECT_TRUE(target.calls.empty());

    ImageFont missing(host.get(), "missing.txt");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.CharWidth('A'), 0);
}

TEST_F(ImageFontTest, CopiesShareTheDescriptionAndOwnTheirScaledImages) {
    auto font = Font("");
    // A scale other than 1 gives the layer an image of its own, which the ownership checks below
    // depend on.
    font->SetScale(2.0);
    font->EnsureActiveLayers();
    EXPECT_EQ(font->fontData->referenceCount, 1);
    std::unique_ptr<Tamo::Font> copy = font->Duplicate();
    auto* imageCopy = dynamic_cast<ImageFont*>(copy.get());
    ASSERT_NE(imageCopy, nullptr);
    EXPECT_EQ(imageCopy->fontData, font->fontData);
    EXPECT_EQ(font->fontData->referenceCount, 2);
    ASSERT_EQ(imageCopy->activeLayers.size(), 1u);
    // Each font must own a separate scaled image, or destroying the original would leave the copy
    // drawing from freed memory.
    EXPECT_NE(imageCopy->activeLayers[0]->image, font->activeLayers[0]->image);
    EXPECT_EQ(imageCopy->activeLayers[0]->image->Width(), font->activeLayers[0]->image->Width());
    EXPECT_EQ(imageCopy->StringWidth("ABC"), 36);
    EXPECT_EQ(copy->Ascent(), 20);
    font.reset();
    EXPECT_EQ(imageCopy->fontData->referenceCount, 1);
    // With the original gone, the copy still measures (5 + 6) * 2 = 22 from the description it now
    // holds alone.
    EXPECT_EQ(imageCopy->StringWidth("AB"), 22);
}

TEST_F(ImageFontTest, LookupDefineGivesTheValueAsText) {
    auto font = Font("Define Colors ((1 0 0 1) 'x');\n");
    // The name is matched in any letter case, and nested lists come back with commas and without
    // the quotes.
    EXPECT_EQ(font->LookupDefine("colors"), "((1, 0, 0, 1), x)");
    EXPECT_EQ(font->LookupDefine("none"), "");
}

TEST_F(ImageFontTest, TheRenderLockIsHeldWhileGlyphsDraw) {
    auto font = Font("");
    target.checkLock = true;
    Render(*font, "AB");
    // The count proves that the probe ran for both glyphs; with no draws the flag would stay false
    // and the next check would mean nothing.
    EXPECT_EQ(target.calls.size(), 2u);
    EXPECT_FALSE(target.lockFreeDuringDraw);
    // And left afterwards.
    EXPECT_TRUE(LockFreeForAnotherThread());
}

TEST_F(ImageFontTest, TextLandsInPixelsInTheDrawingColour) {
    auto font = Font("");
    MemoryImage canvas(nullptr);
    canvas.SetSize(20, 20);
    Graphics g(&canvas);
    g.SetFont(font.get());
    g.SetColor(Color(255, 0, 0, 255));
    g.Translate(2, 3);
    // The translation adds to the text position, so A starts at x = 2 + 1 = 3 and the baseline is
    // 3 + 10 = 13. With an ascent of 10 the top row is 3.
    g.DrawString("AB", 1, 10);
    const uint32_t* pixels = canvas.PixelData();
    // Opaque, no green or blue, red within the blend's rounding of 255.
    auto red = [&](int x, int y) {
        const uint32_t p = pixels[y * 20 + x];
        // The mask keeps alpha, green and blue, which must be FF, 00 and 00; red sits in bits 16
        // to 23 and is tested apart. The strip is white, so the red comes from the drawing colour.
        return (p & 0xFF00FFFFu) == 0xFF000000u && ((p >> 16) & 0xFF) >= 0xFA;
    };
    auto empty = [&](int x, int y) { return (pixels[y * 20 + x] >> 24) == 0; };
    // A covers x 3..6 and B x 8..12 (after A's advance of 5), rows 3..14.
    EXPECT_TRUE(red(3, 3)) << std::hex << pixels[3 * 20 + 3];
    EXPECT_TRUE(red(6, 14));
    EXPECT_TRUE(empty(7, 5));  // between the glyphs
    EXPECT_TRUE(red(8, 5));
    EXPECT_TRUE(red(12, 14));
    EXPECT_TRUE(empty(13, 5));
    EXPECT_TRUE(empty(3, 15));
    EXPECT_TRUE(empty(3, 2));
}

TEST_F(ImageFontTest, AStripFontDrawsWithoutADescription) {
    MemoryImage strip(nullptr);
    strip.SetSize(12, 8);
    // The first line gives the space width 3 and the ascent 6. The glyphs are then cut side by
    // side from x = 0, so A's 5 and B's 7 use up the strip's 12 pixels.
    Write("strip.txt", "3 6\nA 5\nB 7\n");
    // The font draws straight from the strip, so the strip must outlive it; being declared first,
    // it is destroyed last.
    ImageFont font(&strip, "strip.txt");
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.PointSize(), 0);
    EXPECT_EQ(font.Ascent(), 6);
    EXPECT_EQ(font.Height(), 8);
    // The lower-case b measures as B, giving 5 + 3 + 7 = 15.
    EXPECT_EQ(font.StringWidth("A b"), 5 + 3 + 7);
    Render(font, "AB", 0, 6);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].image, &strip);
    EXPECT_EQ(target.calls[1].source, Rect(5, 0, 7, 8));

    // Scaled images of a strip font belong to the process-wide host.
    font.SetScale(2.0);
    // Measuring also builds the scaled image, so this has to come before ownedImage is read.
    EXPECT_EQ(font.CharWidth('A'), 10);
    ASSERT_TRUE(font.activeLayers[0]->ownedImage);
    // The fixture's host made itself current in its constructor. The strip has no host, so the
    // scaled image can get one only from there.
    ASSERT_EQ(CurrentImageHost(), host.get());
    EXPECT_EQ(static_cast<MemoryImage*>(font.activeLayers[0]->image)->Host(),
              static_cast<ImageHost*>(host.get()));
}

}  // namespace
}  // namespace Tamo
