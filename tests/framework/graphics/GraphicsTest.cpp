// The drawing context against a destination that records every call it receives,
// and a font whose widths are simple to reckon with.
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Image.h"
#include "framework/graphics/fonts/Font.h"

namespace Tamo {
namespace {

// One record serves every operation, and each override fills only the fields it receives; the
// others keep their defaults. A FillRect record, for example, has a null image and quick false, so
// read only what its operation sets.
struct Call {
    std::string op;
    Image* image = nullptr;
    Rect rect;
    Rect source;
    Rect clip;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Color color;
    int mode = 0;
    bool quick = false;
};

// Nothing is painted: each override appends its arguments to calls in order of arrival. The tests
// can then check what Graphics passes on after it has translated, clipped or dropped a request.
class RecordingImage : public Image {
public:
    RecordingImage(int w, int h) {
        width = w;
        height = h;
    }

    void FillRect(const Rect& rect, const Color& color, DrawMode mode) override {
        Call c;
        c.op = "FillRect";
        c.rect = rect;
        c.color = color;
        c.mode = mode;
        calls.push_back(c);
    }
    void DrawRect(const Rect& rect, const Color& color, DrawMode mode) override {
        Call c;
        c.op = "DrawRect";
        c.rect = rect;
        c.color = color;
        c.mode = mode;
        calls.push_back(c);
    }
    void DimRect(const Rect& rect) override {
        Call c;
        c.op = "DimRect";
        c.rect = rect;
        calls.push_back(c);
    }
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                  DrawMode mode) override {
        Call c;
        c.op = "DrawLine";
        c.x1 = x1;
        c.y1 = y1;
        c.x2 = x2;
        c.y2 = y2;
        c.color = color;
        c.mode = mode;
        calls.push_back(c);
    }
    void DrawImage(Image* image, int x, int y, const Rect& source, const Color& color,
                   DrawMode mode) override {
        Call c;
        c.op = "DrawImage";
        c.image = image;
        // The call brings only a corner point, since the picture is not scaled. The covered area
        // is worked out from the source size, so that tests and Coverage can treat it like any
        // other rectangle.
        c.rect = Rect(x, y, source.width, source.height);
        c.source = source;
        c.color = color;
        c.mode = mode;
        calls.push_back(c);
    }
    void DrawImageStretched(Image* image, const Rect& destRect, const Rect& source,
                            const Rect& clip, const Color& color, DrawMode mode,
                            bool quick) override {
        RecordStretch("DrawImageStretched", image, destRect, source, clip, color, mode, quick);
    }
    void DrawImageStretchedMirrored(Image* image, const Rect& destRect, const Rect& source,
                                    const Rect& clip, const Color& color, DrawMode mode,
                                    bool quick) override {
        RecordStretch("DrawImageStretchedMirrored", image, destRect, source, clip, color, mode,
                      quick);
    }

    std::vector<Call> calls;

private:
    void RecordStretch(const char* op, Image* image, const Rect& destRect, const Rect& source,
                       const Rect& clip, const Color& color, DrawMode mode, bool quick) {
        Call c;
        c.op = op;
        c.image = image;
        c.rect = destRect;
        c.source = source;
        // Stretched draws arrive with their clip beside them instead of being cut beforehand, so
        // rect may reach outside clip.
        c.clip = clip;
        c.color = color;
        c.mode = mode;
        c.quick = quick;
        calls.push_back(c);
    }
};

// A picture to draw from: only its size and cel grid matter here.
class SourceImage : public Image {
public:
    // Rows come before columns here, the reverse of DrawCel, which takes the column first. The
    // defaults make the whole picture one cel.
    SourceImage(int w, int h, int rows = 1, int columns = 1) {
        width = w;
        height = h;
        celRows = rows;
        celColumns = columns;
    }
};

struct DrawnText {
    std::string text;
    int x = 0;
    int y = 0;
    Color color;
};

// Every character is 10 pixels wide except 'W', which is 100; ascent 8, height 10,
// two rows between lines (line spacing 12).
class FixedFont : public Font {
public:
    FixedFont() {
        ascent = 8;
        height = 10;
        lineSpacingOffset = 2;
    }
    // Widths simply add up, so the pieces of a split text measure the same as the whole, and empty
    // text measures 0. Carets and digits count like letters: this method knows nothing of colour
    // codes.
    int StringWidth(const std::string& text) const override {
        int w = 0;
        for (char c : text)
            w += c == 'W' ? 100 : 10;
        return w;
    }
    // Like the real fonts, nothing is drawn into the placeholder.
    void DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                    const Rect& /*clip*/) override {
        if (g.GetDestination() == &PlaceholderImage)
            return;
        drawn.push_back({text, x, y, color});
    }
    std::unique_ptr<Font> Duplicate() const override { return std::make_unique<FixedFont>(); }

    std::vector<DrawnText> drawn;
};

class GraphicsTest : public ::testing::Test {
protected:
    // The target has to be declared before the context: members are built in this order, and g
    // takes the address of target.
    RecordingImage target{200, 150};
    Graphics g{&target};
};

TEST_F(GraphicsTest, NewContextHasTheDocumentedState) {
    EXPECT_EQ(g.GetDestination(), &target);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 200, 150));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_TRUE(g.GetColorCodes());
    EXPECT_EQ(g.GetFont(), nullptr);
}

TEST_F(GraphicsTest, AContextWithoutImageStaysClippedToNothing) {
    Graphics none;
    EXPECT_EQ(none.GetDestination(), &PlaceholderImage);
    EXPECT_EQ(none.GetClipRect(), Rect(0, 0, 0, 0));
    auto nothing = [&none] {
        return none.GetClipRect().width <= 0 || none.GetClipRect().height <= 0;
    };
    // No clip, translation or line can open a drawable area on the placeholder.
    none.SetClipRect(0, 0, 100, 100);
    EXPECT_TRUE(nothing());
    none.Translate(20, 20);
    // Translation 20 and corner -20 cancel out, asking for 0, 0, 100, 100. Only the intersection
    // with the 0 x 0 placeholder keeps the area empty.
    none.SetClipRect(-20, -20, 100, 100);
    EXPECT_TRUE(nothing());
    double x1 = 0, y1 = 0, x2 = 10, y2 = 10;
    EXPECT_FALSE(none.ClipLine(x1, y1, x2, y2));
    EXPECT_EQ(PlaceholderImage.Width(), 0);
    EXPECT_EQ(PlaceholderImage.Height(), 0);
}

TEST_F(GraphicsTest, TranslatedRectanglesAreTruncatedTowardZero) {
    g.translateX = 0.5f;
    g.translateY = 0.5f;
    // -1 + 0.5 is -0.5, which truncates to 0, where rounding down would give -1. The size is not
    // touched by the translation.
    g.FillRect(-1, -1, 2, 2);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].rect, Rect(0, 0, 2, 2));

    g.translateX = -0.5f;
    g.translateY = 2.75f;
    g.FillRect(10, 10, 3, 3);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[1].rect, Rect(9, 12, 3, 3));
}

TEST_F(GraphicsTest, FillRectClipsSkipsEmptyAndTransparent) {
    g.SetColor(Color(1, 2, 3, 4));
    g.SetDrawMode(1);
    g.SetClipRect(10, 10, 20, 20);
    // The request covers columns 0 to 14 and rows 0 to 99, the clip columns and rows 10 to 29.
    // They share columns 10 to 14 and 20 rows.
    g.FillRect(0, 0, 15, 100);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].rect, Rect(10, 10, 5, 20));
    EXPECT_EQ(target.calls[0].color, Color(1, 2, 3, 4));
    EXPECT_EQ(target.calls[0].mode, 1);

    g.FillRect(40, 40, 5, 5);  // outside the clip
    g.FillRect(12, 12, 0, 5);  // empty
    g.SetColor(Color(255, 255, 255, 0));
    g.FillRect(12, 12, 5, 5);  // transparent
    EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(GraphicsTest, ClipsAreTranslatedAndOnlyShrink) {
    g.Translate(5, 5);
    g.SetClipRect(-10, -10, 50, 50);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 45, 45));
    // ClipRect intersects with the current clip: 15 to 115 against 0 to 45 leaves 15 to 45, which
    // is 30 wide. The larger rectangle after it cannot win that area back.
    g.ClipRect(10, 10, 100, 100);
    EXPECT_EQ(g.GetClipRect(), Rect(15, 15, 30, 30));
    g.ClipRect(0, 0, 200, 200);
    EXPECT_EQ(g.GetClipRect(), Rect(15, 15, 30, 30));
    // SetClipRect starts again from the destination, not from the current clip.
    g.SetClipRect(100, 100, 500, 500);
    EXPECT_EQ(g.GetClipRect(), Rect(105, 105, 95, 45));
}

TEST_F(GraphicsTest, OutlineInsideTheClipIsOneCallPartlyClippedIsFills) {
    g.DrawRect(10, 10, 4, 4);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].op, "DrawRect");
    EXPECT_EQ(target.calls[0].rect, Rect(10, 10, 4, 4));

    // The outline covers 5 x 5 pixels, so a clip ending on its last column still
    // holds it whole; one column less and it falls apart into clipped fills.
    target.calls.clear();
    // Right and bottom bounds are exclusive: a clip of 15 holds columns 0 to 14, and 14 is the
    // outline's last.
    g.SetClipRect(0, 0, 15, 15);
    g.DrawRect(10, 10, 4, 4);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].op, "DrawRect");

    target.calls.clear();
    // Rows 0 to 13 are left, so bottom row 14 is cut off. The top fill takes both upper corners,
    // so the sides begin at row 11 and no corner is painted twice.
    g.SetClipRect(0, 0, 200, 14);
    g.DrawRect(10, 10, 4, 4);
    // Top, then left and right; the bottom row lies outside and makes no call.
    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls[0].op, "FillRect");
    EXPECT_EQ(target.calls[0].rect, Rect(10, 10, 5, 1));
    EXPECT_EQ(target.calls[1].rect, Rect(10, 11, 1, 3));
    EXPECT_EQ(target.calls[2].rect, Rect(14, 11, 1, 3));
}

TEST_F(GraphicsTest, LinesAreClippedToTheLastRowAndColumnInside) {
    struct Case {
        Rect clip;
        int x1, y1, x2, y2;
        bool drawn;
        double ex1, ey1, ex2, ey2;
    };
    // The far edges of the clip are exclusive and a line end is a pixel position, so a clip 5 wide
    // ends a line at 4, and the diagonal through a 10 x 10 clip runs from 0, 0 to 9, 9. A vertical
    // line at x 10 lies in the first column outside and is dropped whole.
    const Case cases[] = {
        {Rect(0, 0, 5, 10), -10, 5, 10, 5, true, 0, 5, 4, 5},
        // Ends come back smaller y first whatever order they went in.
        {Rect(0, 0, 100, 100), 20, 30, 10, 5, true, 10, 5, 20, 30},
        {Rect(0, 0, 10, 10), -10, -10, 20, 20, true, 0, 0, 9, 9},
        {Rect(0, 0, 10, 10), 0, 20, 10, 20, false, 0, 0, 0, 0},
        {Rect(0, 0, 10, 10), 10, 0, 10, 9, false, 0, 0, 0, 0},
        {Rect(0, 0, 10, 10), 5, -5, 5, 30, true, 5, 0, 5, 9},
    };
    for (const Case& c : cases) {
        target.calls.clear();
        g.SetClipRect(c.clip);
        g.DrawLine(c.x1, c.y1, c.x2, c.y2);
        if (!c.drawn) {
            EXPECT_TRUE(target.calls.empty()) << c.x1 << "," << c.y1;
            continue;
        }
        ASSERT_EQ(target.calls.size(), 1u);
        const Call& call = target.calls[0];
        EXPECT_DOUBLE_EQ(call.x1, c.ex1);
        EXPECT_DOUBLE_EQ(call.y1, c.ey1);
        EXPECT_DOUBLE_EQ(call.x2, c.ex2);
        EXPECT_DOUBLE_EQ(call.y2, c.ey2);
    }
}

// Unlike FillRect, DrawLine passes doubles and keeps the fraction. The offsets 0.5 and 1.25 are
// exact in binary, so the float translation adds no error of its own.
TEST_F(GraphicsTest, LineEndsAreTranslatedWithoutTruncation) {
    g.translateX = 0.5f;
    g.translateY = 1.25f;
    g.DrawLine(10, 10, 20, 10);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(target.calls[0].x1, 10.5);
    EXPECT_DOUBLE_EQ(target.calls[0].y1, 11.25);
    EXPECT_DOUBLE_EQ(target.calls[0].x2, 20.5);
}

TEST_F(GraphicsTest, ImagesAreClippedIntoTheirSourceRectangle) {
    SourceImage picture(10, 10);
    g.SetClipRect(0, 0, 100, 100);
    // Three columns fall left of the clip. The source moves right by the same 3 and narrows to 7,
    // so the remaining pixels stay where they would be without the clip.
    g.DrawImage(&picture, -3, 0);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].image, &picture);
    EXPECT_EQ(target.calls[0].rect, Rect(0, 0, 7, 10));
    EXPECT_EQ(target.calls[0].source, Rect(3, 0, 7, 10));
    EXPECT_EQ(target.calls[0].color, Color(255, 255, 255, 255));

    target.calls.clear();
    // Only 5 columns and 2 rows remain before the clip ends at 100. The far sides are cut, so the
    // source keeps its corner 2, 4 and only gets smaller.
    g.DrawImageRegion(&picture, 95, 98, Rect(2, 4, 8, 6));
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].rect, Rect(95, 98, 5, 2));
    EXPECT_EQ(target.calls[0].source, Rect(2, 4, 5, 2));

    target.calls.clear();
    g.DrawImage(&picture, 100, 0);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(GraphicsTest, SourceRectanglesOutsideTheImageDrawNothing) {
    SourceImage picture(10, 10);
    // The first reaches column 5 + 6 = 11 in a picture 10 wide, the second row 11 in the same way,
    // and the others start at -1. Such a source is refused whole, not trimmed to the part that
    // exists.
    const Rect refused[] = {Rect(5, 0, 6, 10), Rect(0, 5, 10, 6), Rect(-1, 0, 5, 5),
                            Rect(0, -1, 5, 5)};
    for (const Rect& source : refused)
        g.DrawImageRegion(&picture, 10, 10, source);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(GraphicsTest, TintAndQuickStretchReachTheImageCalls) {
    SourceImage picture(10, 20);
    g.SetColor(Color(10, 20, 30, 40));
    g.SetDrawMode(1);
    g.SetQuickStretch(true);
    g.Translate(3, 4);
    g.SetClipRect(0, 0, 50, 50);
    // Tinting is still off, so this call carries white although a colour is set. The next one
    // carries 10, 20, 30, 40.
    g.DrawImageScaled(&picture, 1, 2, 30, 40);
    g.SetTintImages(true);
    g.DrawImageScaledMirrored(&picture, 1, 2, 30, 40);
    // -1 + 3 and -2 + 4 put the corner at 2, 2, left of and above the clip that starts at 3, 4.
    // The rectangle is still expected uncut in the record.
    g.DrawImageStretched(&picture, Rect(-1, -2, 5, 6), Rect(1, 2, 3, 4));

    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls[0].op, "DrawImageStretched");
    EXPECT_EQ(target.calls[0].rect, Rect(4, 6, 30, 40));
    EXPECT_EQ(target.calls[0].source, Rect(0, 0, 10, 20));
    EXPECT_EQ(target.calls[0].clip, Rect(3, 4, 50, 50));
    EXPECT_EQ(target.calls[0].color, Color(255, 255, 255, 255));
    EXPECT_EQ(target.calls[0].mode, 1);
    EXPECT_TRUE(target.calls[0].quick);
    EXPECT_EQ(target.calls[1].op, "DrawImageStretchedMirrored");
    EXPECT_EQ(target.calls[1].color, Color(10, 20, 30, 40));
    EXPECT_EQ(target.calls[2].rect, Rect(2, 2, 5, 6));
    EXPECT_EQ(target.calls[2].source, Rect(1, 2, 3, 4));
}

TEST_F(GraphicsTest, CelsAreColumnThenRow) {
    // 19 frames across, 10 colour rows down, each cel 10 x 10.
    SourceImage sparkle(190, 100, 10, 19);
    // Column 18 starts at 18 * 10 = 180 and row 9 at 90, the last cel in both directions.
    g.DrawCel(&sparkle, 5, 6, 18, 9);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].source, Rect(180, 90, 10, 10));
    EXPECT_EQ(target.calls[0].rect, Rect(5, 6, 10, 10));

    target.calls.clear();
    // The same numbers swapped ask for row 18 of 10. The calls after it step just outside the grid
    // on its other sides.
    g.DrawCel(&sparkle, 5, 6, 9, 18);
    g.DrawCel(&sparkle, 5, 6, -1, 0);
    g.DrawCel(&sparkle, 5, 6, 0, 10);
    g.DrawCel(&sparkle, 5, 6, 19, 0);
    EXPECT_TRUE(target.calls.empty());

    g.DrawCel(&sparkle, 0, 0, 3, 2);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].source, Rect(30, 20, 10, 10));
}

// Paints what the recorded image draws into a map of how often each destination
// pixel was drawn and which source pixel landed there.
struct Coverage {
    // Source coordinates start at -1, which no picture has, so an unpainted pixel cannot pass for
    // source column 0.
    Coverage(int w, int h) : width(w), height(h), count(w * h, 0), sx(w * h, -1), sy(w * h, -1) {}
    // Valid for unscaled calls only: pixel x, y of rect is taken to come from x, y of source.
    // Where calls overlap, the last source stays and count shows the overlap. An ASSERT that fails
    // here leaves Paint but not the calling test, which goes on with the map painted so far.
    void Paint(const std::vector<Call>& calls) {
        for (const Call& c : calls) {
            for (int y = 0; y < c.rect.height; ++y) {
                for (int x = 0; x < c.rect.width; ++x) {
                    int px = c.rect.x + x;
                    int py = c.rect.y + y;
                    ASSERT_TRUE(px >= 0 && py >= 0 && px < width && py < height);
                    int i = py * width + px;
                    ++count[i];
                    sx[i] = c.source.x + x;
                    sy[i] = c.source.y + y;
                }
            }
        }
    }
    int width, height;
    std::vector<int> count, sx, sy;
};

TEST_F(GraphicsTest, NinePatchCoversTheTargetOnceWithTheRightParts) {
    // A 30 x 30 frame (thirds of 10) into sizes that cut the last tiles.
    SourceImage frame(30, 30);
    // Width 45 leaves 25 between the corners: two tiles of 10 and one cut to 5. The 20 x 20 target
    // has no middle at all, and width 61 leaves 41, so its last tile is a single column.
    const Rect targets[] = {Rect(0, 0, 45, 37), Rect(7, 3, 20, 20), Rect(2, 2, 61, 33)};
    for (const Rect& dest : targets) {
        target.calls.clear();
        g.DrawNinePatchWhole(&frame, dest);
        Coverage map(200, 150);
        map.Paint(target.calls);
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) {
                int i = y * 200 + x;
                bool inside = x >= dest.x && y >= dest.y && x < dest.x + dest.width &&
                              y < dest.y + dest.height;
                ASSERT_EQ(map.count[i], inside ? 1 : 0) << x << "," << y;
                if (!inside)
                    continue;
                // Which third of the frame this pixel shows.
                int lx = x - dest.x;
                int ly = y - dest.y;
                int part = lx < 10 ? 0 : (lx >= dest.width - 10 ? 2 : 1);
                int partY = ly < 10 ? 0 : (ly >= dest.height - 10 ? 2 : 1);
                ASSERT_EQ(map.sx[i] / 10, part) << x << "," << y;
                ASSERT_EQ(map.sy[i] / 10, partY) << x << "," << y;
                if (part == 0) {
                    ASSERT_EQ(map.sx[i], lx);
                } else if (part == 2) {
                    // The right part is anchored to the right edge: for width 45, lx 35 shows
                    // source column 30 - 10 = 20 and lx 44 shows 29. Middle columns are checked
                    // only for their third, so where the tiling starts is left open.
                    ASSERT_EQ(map.sx[i], 30 - (dest.width - lx));
                }
            }
        }
    }
}

TEST_F(GraphicsTest, NinePatchOfAnEmptySourceDrawsNothing) {
    SourceImage frame(30, 30);
    // Thirds of a zero-wide source are zero wide, and tiles of that size would never get across
    // the 50 pixels.
    g.DrawNinePatch(&frame, Rect(0, 0, 50, 50), Rect(0, 0, 0, 30));
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(GraphicsTest, StateStackRestoresAndCopiesStartEmpty) {
    FixedFont font;
    g.SetColor(Color(1, 2, 3));
    g.PopState();  // nothing saved: nothing changes
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));

    // One saved state holds colour, font, translation and clip together, so a single pop has to
    // undo the four changes below.
    g.PushState();
    g.SetColor(Color(9, 9, 9));
    g.SetFont(&font);
    g.Translate(4, 5);
    g.ClipRect(10, 10, 10, 10);
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
    EXPECT_EQ(g.GetFont(), nullptr);
    EXPECT_EQ(g.translateX, 0.0f);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 200, 150));

    g.PushState();
    g.SetColor(Color(7, 7, 7));
    // g has one saved state with colour 1, 2, 3 at this point. The copy takes over the current
    // colour 7, 7, 7 but not the stack, so its PopState changes nothing.
    Graphics copy(g);
    copy.PopState();
    EXPECT_EQ(copy.GetColor(), Color(7, 7, 7));
    std::unique_ptr<Graphics> heap(g.CreateCopy());
    heap->PopState();
    EXPECT_EQ(heap->GetColor(), Color(7, 7, 7));
    EXPECT_EQ(heap->GetDestination(), &target);
}

class GraphicsTextTest : public GraphicsTest {
protected:
    void SetUp() override { g.SetFont(&font); }
    FixedFont font;
};

TEST_F(GraphicsTextTest, StringsNeedAFontAndGoUntranslated) {
    g.Translate(50, 60);
    // The font gets 3, 4 and not 53, 64: the context leaves its translation out of text positions.
    g.DrawString("hi", 3, 4);
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].x, 3);
    EXPECT_EQ(font.drawn[0].y, 4);
    g.SetFont(nullptr);
    g.DrawString("hi", 3, 4);
    EXPECT_EQ(font.drawn.size(), 1u);
}

TEST_F(GraphicsTextTest, ColourCodes) {
    struct Case {
        std::string text;
        std::vector<std::string> drawn;
        int width;
    };
    // A full code is a caret, six characters and a caret; it splits the text and adds no width, so
    // the first case is 4 letters of 10. A doubled caret stands for one literal caret and does not
    // split. A code cut short by the end of the text is dropped from its caret on.
    const Case cases[] = {
        {"ab^FF0000^cd", {"ab", "cd"}, 40},
        {"a^^b", {"a^b"}, 30},
        {"abc^12", {"abc"}, 30},
        // The shortest text with a full code: it applies and leaves nothing after.
        {"^00ff00^", {"", ""}, 0},
        {"x^0000", {"x"}, 10},
    };
    for (const Case& c : cases) {
        font.drawn.clear();
        // Codes change the colour of the context itself, so it is set anew for each case.
        g.SetColor(Color(1, 2, 3, 200));
        int width = g.DrawColoredText(c.text, 10, 20);
        EXPECT_EQ(width, c.width) << c.text;
        ASSERT_EQ(font.drawn.size(), c.drawn.size()) << c.text;
        for (size_t i = 0; i < c.drawn.size(); ++i)
            EXPECT_EQ(font.drawn[i].text, c.drawn[i]) << c.text;
    }

    font.drawn.clear();
    g.SetColor(Color(1, 2, 3, 200));
    g.DrawColoredText("ab^FF0000^cd", 10, 20);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].color, Color(1, 2, 3, 200));
    EXPECT_EQ(font.drawn[1].x, 30);
    // The code sets red, green and blue; the alpha 200 comes from the colour set before.
    EXPECT_EQ(font.drawn[1].color, Color(255, 0, 0, 200));
    // The colour is left as the last code set it.
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 200));
}

TEST_F(GraphicsTextTest, OldColourCodeAndBadDigits) {
    g.SetColor(Color(1, 2, 3, 255));
    // Each code here has six characters between its carets, "oldclr" and "other!" included, so the
    // text falls into the four pieces a, b, c and d.
    g.DrawColoredText("a^12zz56^b^oldclr^c^other!^d", 0, 0);
    ASSERT_EQ(font.drawn.size(), 4u);
    // Anything that is not a hex digit reads as 0.
    EXPECT_EQ(font.drawn[1].color, Color(0x12, 0x00, 0x56, 255));
    // "oldclr" goes back to the colour in force when the call began.
    EXPECT_EQ(font.drawn[2].color, Color(1, 2, 3, 255));
    // A code starting with 'o' that is not "oldclr" is black.
    EXPECT_EQ(font.drawn[3].color, Color(0, 0, 0, 255));

    // Without colour codes a caret is a plain character.
    font.drawn.clear();
    g.SetColorCodes(false);
    EXPECT_EQ(g.DrawColoredText("a^FF0000^b", 0, 0), 100);
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].text, "a^FF0000^b");
}

TEST_F(GraphicsTextTest, JustificationAndRanges) {
    // The text is 40 wide in a space of 100 from x 5. Value -1 keeps it at 5, 0 centres it at 5 +
    // (100 - 40) / 2 = 35, 1 moves it right to 5 + 60 = 65, and 2 behaves like -1.
    const struct {
        int justification;
        int x;
    } cases[] = {{-1, 5}, {0, 35}, {1, 65}, {2, 5}};
    for (const auto& c : cases) {
        font.drawn.clear();
        EXPECT_EQ(g.DrawColoredText("ab^FF0000^cd", 5, 0, 100, c.justification), 40);
        ASSERT_FALSE(font.drawn.empty());
        EXPECT_EQ(font.drawn[0].x, c.x) << c.justification;
    }

    // Measuring only draws nothing and changes no colour.
    font.drawn.clear();
    g.SetColor(Color(1, 1, 1));
    EXPECT_EQ(g.DrawColoredText("ab^FF0000^cd", 0, 0, 0, -1, false), 40);
    EXPECT_TRUE(font.drawn.empty());
    EXPECT_EQ(g.GetColor(), Color(1, 1, 1));

    EXPECT_EQ(g.DrawColoredText("abcdef", 0, 0, 0, -1, false, 2, 3), 30);
    EXPECT_EQ(g.DrawColoredText("abcdef", 0, 0, 0, -1, false, 2, 30), 40);
    // From character 4 two letters remain, 20 wide. Starting at 6, the end of the text, gives -1
    // instead of a width of 0.
    EXPECT_EQ(g.DrawColoredTextPart("abcdef", 6, 4, 10, 0, 0, 0, -1, -1), 20);
    EXPECT_EQ(g.DrawColoredTextPart("abcdef", 6, 6, 1, 0, 0, 0, -1, -1), -1);
}

std::vector<std::string> Texts(const FixedFont& font) {
    std::vector<std::string> texts;
    for (const DrawnText& d : font.drawn)
        texts.push_back(d.text);
    return texts;
}

TEST_F(GraphicsTextTest, WrappedTextBreaksAtBlanksAndLineFeeds) {
    // Room for "aa " (30) but not one more letter.
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
        // Ascent 8 down to the first baseline, 12 for each further line and 2 below the last
        // baseline.
        int height;
    };
    // "aa b" would be 40 wide, over 35, so the line ends at the blank, which is not drawn. In "aa
    // bb" the second blank is the one that overflows, so the first stays on the line. Without a
    // blank, as in "abcdef", the line breaks before the letter that does not fit.
    const Case cases[] = {
        {"aa bb", 35, {"aa", "bb"}, 8 + 12 + 2},
        // The break is the last blank met, the overflowing one included; blanks
        // after it are skipped at the start of the next line.
        {"aa   bb", 35, {"aa ", "bb"}, 8 + 12 + 2},
        {"aa\nbb", 100, {"aa", "bb"}, 8 + 12 + 2},
        // A final line feed counts one more, empty line.
        {"aa\n", 100, {"aa"}, 8 + 12 + 2},
        {"abcdef", 35, {"abc", "def"}, 8 + 12 + 2},
        {"ab", 100, {"ab"}, 8 + 2},
        // Colour codes take no room.
        {"a^FF0000^a bb", 35, {"a^FF0000^a", "bb"}, 8 + 12 + 2},
    };
    for (const Case& c : cases) {
        font.drawn.clear();
        int height = g.DrawWrappedText(c.text, Rect(0, 0, c.width, 100));
        EXPECT_EQ(height, c.height) << c.text;
        std::vector<std::string> drawnLines;
        for (const DrawnText& d : font.drawn) {
            // An empty piece can come from a line with nothing on it or from a code at its start,
            // and says nothing about where the text breaks.
            if (!d.text.empty())
                drawnLines.push_back(d.text);
        }
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) {
            // The coloured line arrives as its two coloured parts.
            if (line == "a^FF0000^a") {
                expected.push_back("a");
                expected.push_back("a");
            } else {
                expected.push_back(line);
            }
        }
        EXPECT_EQ(drawnLines, expected) << c.text;
    }
}

TEST_F(GraphicsTextTest, WrappedLinesGoOneLineSpacingApartAndColourIsRestored) {
    g.SetColor(Color(5, 6, 7));
    // The spacing 20 passed here replaces the font's 12. The first baseline is 4 + 8 = 12, the
    // next ones 32 and 52.
    g.DrawWrappedText("aa bb ^00FF00^cc", Rect(3, 4, 35, 100), 20);
    // The count is a lower bound because a line that begins with a code can add an empty piece
    // before its text. The last line is therefore read with back().
    ASSERT_GE(font.drawn.size(), 3u);
    EXPECT_EQ(font.drawn[0].text, "aa");
    EXPECT_EQ(font.drawn[0].x, 3);
    EXPECT_EQ(font.drawn[0].y, 12);
    EXPECT_EQ(font.drawn[1].y, 32);
    EXPECT_EQ(font.drawn.back().text, "cc");
    EXPECT_EQ(font.drawn.back().y, 52);
    EXPECT_EQ(font.drawn.back().color, Color(0, 255, 0));
    // Unlike DrawColoredText, which leaves the last code's colour behind, wrapping gives the
    // caller's colour back.
    EXPECT_EQ(g.GetColor(), Color(5, 6, 7));
}

TEST_F(GraphicsTextTest, WrappedTextEndsOnCaretsAndOverWideCharacters) {
    // A trailing code cut short must not walk past the text.
    int height = g.DrawWrappedText("abc^1", Rect(0, 0, 100, 100));
    EXPECT_EQ(height, 8 + 2);
    EXPECT_EQ(Texts(font), std::vector<std::string>({"abc"}));

    // 'W' is wider than the whole line: each takes a line of its own.
    font.drawn.clear();
    // A line takes at least one character even when it does not fit; otherwise wrapping could
    // never move on. Width 0 below follows the same rule.
    height = g.DrawWrappedText("WaW", Rect(0, 0, 50, 100));
    EXPECT_EQ(Texts(font), std::vector<std::string>({"W", "a", "W"}));
    EXPECT_EQ(height, 8 + 2 * 12 + 2);

    font.drawn.clear();
    g.DrawWrappedText("WW", Rect(0, 0, 0, 100));
    EXPECT_EQ(Texts(font), std::vector<std::string>({"W", "W"}));
}

TEST_F(GraphicsTextTest, WrappedLinesBelowTheClipAreSkipped) {
    g.SetClipRect(0, 0, 200, 20);
    // At width 35 each pair of letters gets its own line, so the five baselines are 8, 20, 32, 44
    // and 56.
    g.DrawWrappedText("aa bb cc dd ee", Rect(0, 0, 35, 200), 12);
    // Baselines 8 and 20 lie within the clip extended by one line spacing (below
    // 32); 32 and 44 do not. The last line is drawn wherever it lies.
    EXPECT_EQ(Texts(font), std::vector<std::string>({"aa", "bb", "ee"}));
}

TEST_F(GraphicsTextTest, WrappedHeightMeasuresWithoutDrawing) {
    const std::string text = "aa bb cc\n";
    int measured = g.GetWrappedTextHeight(text, 35);
    EXPECT_TRUE(font.drawn.empty());
    // The rectangle's height of 0 does not shorten the result: it counts three words and the empty
    // line after the final line feed.
    EXPECT_EQ(measured, g.DrawWrappedText(text, Rect(0, 0, 35, 0)));
    EXPECT_EQ(measured, 8 + 3 * 12 + 2);
}

}  // namespace
}  // namespace Tamo
