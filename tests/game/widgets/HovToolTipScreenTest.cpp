#include "game/widgets/HovToolTipScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/support/DrawingFakes.h"

namespace {

// Characters 6 pixels wide, ascent 12, height 16.
class StubHost : public HovToolTipHost {
public:
    Tamo::Font* GetToolTipFont() const override { return const_cast<TamoTest::FixedFont*>(&font); }
    std::string GetToolTipHeading(int number) const override {
        auto found = headings.find(number);
        return found == headings.end() ? std::string() : found->second;
    }
    Tamo::Point GetDrawingAreaSize() const override { return Tamo::Point(800, 600); }

    TamoTest::FixedFont font;
    std::map<int, std::string> headings;
};

// Words of two letters, `count` of them, separated by blanks.
std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i == 0 ? "ab" : " ab";
    return text;
}

std::vector<std::string> Lines(const HovToolTipScreen& screen) {
    std::vector<std::string> lines;
    for (int i = 0; i < HovToolTipScreen::kLineCount; ++i)
        lines.push_back(screen.GetToolTipLine(i));
    return lines;
}

struct LayoutCase {
    const char* name;
    std::string text;
    int heading;
    std::vector<std::string> lines;
    int headingLine;
    int boxWidth;
    int boxHeight;
    int extraTime;
};

TEST(ToolTipLayout, LinesHeadingsBoxAndExtraTime) {
    StubHost host;
    host.headings[1] = "\\hOptions\n";
    host.headings[2] = "Note: ";
    const std::string bothBreaks = "Line one\\nLine two\n" + Words(60);
    const std::string ab14 = Words(14);
    const LayoutCase cases[] = {
        // One line: five empty lines add 6 pixels each.
        {"one line",
         "Sow seeds",
         -1,
         {"Sow seeds", "", "", "", "", ""},
         -1,
         9 * 6 + 28,
         16 + 5 * 6 + 24,
         0},
        // The heading is narrow beside the rest, so the lines wrap at 200.
        {"heading",
         "Change the speed.",
         1,
         {"Options", "Change the speed.", "", "", "", ""},
         0,
         17 * 6 + 28,
         18 + 16 + 4 * 6 + 24,
         0},
        // A heading text without the backslash-h pair underlines nothing.
        {"plain heading text",
         "Sow",
         2,
         {"Note: Sow", "", "", "", "", ""},
         -1,
         9 * 6 + 28,
         16 + 5 * 6 + 24,
         0},
        // The second break is the two characters backslash-n: the 1074 pixels after it
        // make the wrap width 1074 / 4 + 50 = 318 (18 words a line, not 300's 17), and
        // the fourth line breaks early to balance the short remainder onto the fifth,
        // which begins with the blank it broke at.
        {"both break forms",
         bothBreaks,
         -1,
         {"Line one\\nLine two", Words(18), Words(18), ab14, " " + Words(10), ""},
         -1,
         18 * 18 - 6 + 28,
         4 * 16 + 16 + 6 + 24,
         600},
        // More than six lines: the sixth takes all the rest, however wide.
        {"over six lines",
         Words(150),
         -1,
         {Words(17), Words(17), Words(17), Words(17), Words(17), Words(65)},
         -1,
         (65 * 3 - 1) * 6 + 28,
         6 * 16 + 24,
         800},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        HovToolTipScreen screen(&host);
        screen.SetBounds(0, 0, 800, 600);
        screen.SetToolTipBounds(800, 0);
        screen.BuildToolTip(400, 100, c.text, c.heading, true);
        EXPECT_EQ(Lines(screen), c.lines);
        EXPECT_EQ(screen.GetHeadingLine(), c.headingLine);
        EXPECT_EQ(screen.GetToolTipBox().width, c.boxWidth);
        EXPECT_EQ(screen.GetToolTipBox().height, c.boxHeight);
        EXPECT_EQ(screen.GetExtraTime(), c.extraTime);
    }
}

struct PlacementCase {
    const char* name;
    int right, left;
    int x, y;
    bool below;
    Tamo::Rect box;
    int anchorY;
};

TEST(ToolTipLayout, PlacementKeepsInsideTheBoundsAndTheScreen) {
    StubHost host;
    // "Sow seeds": a box of 82 x 70.
    const PlacementCase cases[] = {
        {"below the point", 800, 0, 400, 100, true, {359, 127, 82, 70}, 102},
        {"above the point", 800, 0, 400, 300, false, {359, 210, 82, 70}, 298},
        {"right bound", 800, 0, 790, 100, true, {714, 127, 82, 70}, 102},
        {"left bound", 500, 100, 120, 100, true, {104, 127, 82, 70}, 102},
        {"wider than the bounds", 60, 0, 30, 100, true, {-26, 127, 82, 70}, 102},
        {"no room below", 800, 0, 400, 550, true, {359, 464, 82, 70}, 552},
        {"no room above", 800, 0, 400, 50, false, {359, 73, 82, 70}, 48},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        HovToolTipScreen screen(&host);
        screen.SetBounds(0, 0, 800, 600);
        screen.SetToolTipBounds(c.right, c.left);
        screen.BuildToolTip(c.x, c.y, "Sow seeds", -1, c.below);
        EXPECT_EQ(screen.GetToolTipBox(), c.box);
        EXPECT_EQ(screen.GetToolTipAnchor(), Tamo::Point(c.x, c.anchorY));
    }
}

// Left half "Sow seeds", right half a three-line text; below y 500 nothing. Records
// what the caller passed in the two outputs, which it leaves alone.
class ScriptedScreen : public HovToolTipScreen {
public:
    using HovToolTipScreen::HovToolTipScreen;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override {
        ++asks;
        askedX = x;
        passedHeading = heading;
        passedBelow = below;
        if (y >= 500)
            return false;
        text = x < 200 ? "Sow seeds" : "Weed\nthe\nbeds";
        return true;
    }
    int asks = 0;
    int askedX = 0;
    int passedHeading = 0;
    bool passedBelow = false;
};

class ToolTipHover : public ::testing::Test {
protected:
    void SetUp() override {
        screen.SetBounds(100, 0, 400, 600);
        screen.SetToolTipBounds(400, 0);
        manager.AddChild(&screen);
    }
    void TearDown() override { manager.RemoveChild(&screen); }
    void Step(int updates = 1) {
        for (int i = 0; i < updates; ++i)
            manager.UpdateWidgets();
    }
    void MoveTo(int x, int y) { manager.HandleMouseMove(x, y); }

    StubHost host;
    Tamo::WidgetManager manager{nullptr};
    ScriptedScreen screen{&host};
};

TEST_F(ToolTipHover, TheStartCountsAsRestWithoutOverflow) {
    // Both counts start at -2147483647: in 32 bits the first difference wraps negative
    // and the mouse would never have rested.
    manager.mouseX = 150;
    manager.mouseY = 100;
    Step();
    EXPECT_TRUE(screen.HasToolTip());
    // The caller's defaults, and x relative to the screen's left edge.
    EXPECT_EQ(screen.passedHeading, -1);
    EXPECT_TRUE(screen.passedBelow);
    EXPECT_EQ(screen.askedX, 50);
    EXPECT_EQ(screen.GetToolTipLine(0), "Sow seeds");
    EXPECT_GT(screen.GetToolTipBox().y, 100);
}

TEST_F(ToolTipHover, ShowsAfterTwentyUpdatesOfRestStaysItsTimeAndDoesNotReturn) {
    MoveTo(150, 100);
    Step(20);
    EXPECT_FALSE(screen.HasToolTip());
    EXPECT_EQ(screen.asks, 0);
    Step();
    ASSERT_TRUE(screen.HasToolTip());
    const Tamo::Rect built = screen.GetToolTipBox();

    // Moving inside the same text keeps the box where it was built.
    MoveTo(170, 120);
    Step();
    EXPECT_TRUE(screen.HasToolTip());
    EXPECT_EQ(screen.GetToolTipBox(), built);

    // One line: 200 updates from the build.
    Step(198);
    EXPECT_TRUE(screen.HasToolTip());
    Step();
    EXPECT_FALSE(screen.HasToolTip());
    // Not back while the mouse rests, nor after a move and rest over the same text.
    Step(300);
    EXPECT_FALSE(screen.HasToolTip());
    MoveTo(160, 110);
    Step(50);
    EXPECT_FALSE(screen.HasToolTip());

    // Over no text, then back: it shows again.
    MoveTo(150, 550);
    Step(21);
    EXPECT_FALSE(screen.HasToolTip());
    MoveTo(150, 100);
    Step(21);
    EXPECT_TRUE(screen.HasToolTip());
}

TEST_F(ToolTipHover, AnotherTextTakesTheTipDownAndShowsAfterTheNextRest) {
    MoveTo(150, 100);
    Step(21);
    ASSERT_EQ(screen.GetToolTipLine(0), "Sow seeds");
    MoveTo(350, 100);
    Step();
    EXPECT_FALSE(screen.HasToolTip());
    EXPECT_TRUE(screen.GetToolTipText().empty());
    Step(20);
    ASSERT_TRUE(screen.HasToolTip());
    EXPECT_EQ(screen.GetToolTipLine(2), "beds");
    // Three lines: 400 updates.
    Step(399);
    EXPECT_TRUE(screen.HasToolTip());
    Step();
    EXPECT_FALSE(screen.HasToolTip());
}

TEST_F(ToolTipHover, HideTakesAShownTipAway) {
    MoveTo(150, 100);
    Step(21);
    ASSERT_TRUE(screen.HasToolTip());
    screen.HideToolTip();
    EXPECT_FALSE(screen.HasToolTip());
    EXPECT_FALSE(screen.IsToolTipActive());
    // Forgotten: the same text builds again at the next rest.
    Step();
    EXPECT_TRUE(screen.HasToolTip());
}

// A recorded line (x1, y1, x2, y2) with its ends in either order.
bool SameLine(const Tamo::Rect& drawn, const Tamo::Rect& expected) {
    return drawn == expected ||
           drawn == Tamo::Rect(expected.width, expected.height, expected.x, expected.y);
}

TEST(ToolTipDrawing, FillFramePointerAndLines) {
    StubHost host;
    host.headings[1] = "\\hOptions\n";
    HovToolTipScreen screen(&host);
    screen.SetBounds(0, 0, 800, 600);
    screen.SetToolTipBounds(800, 0);
    Tamo::MemoryImage frame, fill;
    frame.SetSize(24, 24);
    fill.SetSize(2, 128);
    HovToolTipScreen::TipFrameImage = &frame;
    HovToolTipScreen::TipFillImage = &fill;
    // No room below: the box goes above and the pointer runs down to the point.
    screen.BuildToolTip(400, 590, "Sow", 1, true);
    const Tamo::Rect box = screen.GetToolTipBox();
    ASSERT_LT(box.y + box.height, 590);

    TamoTest::RecordingImage image(800, 600);
    Tamo::Graphics g(&image);
    screen.PaintOverlay(g);
    HovToolTipScreen::TipFrameImage = nullptr;
    HovToolTipScreen::TipFillImage = nullptr;

    const auto stretched = image.Named("DrawImageStretched");
    ASSERT_EQ(stretched.size(), 9u);
    // The inner height 71 is short of the full strip's 64 + 16 and takes the half one.
    EXPECT_EQ(stretched[0].image, &fill);
    EXPECT_EQ(stretched[0].rect, Tamo::Rect(1, 0, 1, 64));
    EXPECT_EQ(stretched[0].dest, Tamo::Rect(box.x + 6, box.y + 6, box.width - 11, box.height - 11));
    // Bottom-right corner and right edge of the frame cut at 12 x 12.
    EXPECT_EQ(stretched[4].rect, Tamo::Rect(12, 12, 12, 12));
    EXPECT_EQ(stretched[4].dest,
              Tamo::Rect(box.x + box.width - 11, box.y + box.height - 11, 12, 12));
    EXPECT_EQ(stretched[8].dest,
              Tamo::Rect(box.x + box.width - 11, box.y + 12, 12, box.height - 23));

    // Nine pointer lines from below the point upward, then the underline; y 592 after
    // the 2-pixel move.
    const auto lines = image.Named("DrawLine");
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_TRUE(SameLine(lines[0].rect, Tamo::Rect(400, 595, 396, 572)));
    EXPECT_EQ(lines[0].color, Tamo::Color(15, 69, 122));
    EXPECT_TRUE(SameLine(lines[7].rect, Tamo::Rect(400, 592, 400, 571)));
    EXPECT_EQ(lines[7].color, Tamo::Color(10, 184, 255));
    const int centre = box.x + box.width / 2;
    EXPECT_EQ(lines[9].rect, Tamo::Rect(centre - 21, box.y + 11 + 13, centre + 21, box.y + 24));

    // Each line twice at the same place, centred, white.
    const auto& drawn = *host.font.drawn;
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].text, "Options");
    EXPECT_EQ(drawn[1].text, "Options");
    EXPECT_EQ(drawn[0].x, centre - 21);
    EXPECT_EQ(drawn[0].y, box.y + 11 + 12);
    EXPECT_EQ(drawn[2].text, "Sow");
    EXPECT_EQ(drawn[2].y, box.y + 11 + 18 + 12);
    EXPECT_EQ(drawn[2].color, Tamo::Color(255, 255, 255));
}

TEST(ToolTipPlacing, FillWindowAndCenterOnBackground) {
    StubHost host;
    HovToolTipScreen screen(&host);
    FillWindow(screen, host);
    EXPECT_EQ(screen.GetBounds(), Tamo::Rect(0, 0, 800, 600));
    TamoTest::Picture background(640, 480);
    screen.CenterOnBackground(&background);
    EXPECT_EQ(screen.GetBounds(), Tamo::Rect(80, 0, 640, 480));
}

}  // namespace
