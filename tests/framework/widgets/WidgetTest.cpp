// Widget's own operations: colours, hit rectangles, click-code translation, Tab
// navigation, disabling, and text and digit drawing through a recording font and
// image.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "framework/graphics/Image.h"
#include "framework/graphics/fonts/Font.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

namespace Tamo {
namespace {

using TamoTest::Log;
using TamoTest::LoggingWidget;

// Ten pixels a character, ascent 8, height 12; logs where text lands.
class FakeFont : public Font {
public:
    explicit FakeFont(Log* log) : log(log) {
        ascent = 8;
        height = 12;
    }
    // Counts each character of the string, including those of a colour code, so a code that is not
    // stripped shows up as extra width.
    int StringWidth(const std::string& text) const override {
        return 10 * static_cast<int>(text.size());
    }
    void DrawString(Graphics&, int x, int y, const std::string& text, const Color& color,
                    const Rect&) override {
        // Just the red part of the colour is logged, so the tests tell text from shadow by
        // different red values.
        log->push_back(text + "@" + std::to_string(x) + "," + std::to_string(y) + " #" +
                       std::to_string(color.red));
    }
    std::unique_ptr<Font> Duplicate() const override { return std::make_unique<FakeFont>(log); }
    Log* log;
};

// Stands in as a drawing target and notes the position and source rectangle of each copy, without
// touching pixels.
class RecordingImage : public Image {
public:
    RecordingImage(int w, int h) {
        width = w;
        height = h;
    }
    void DrawImage(Image*, int x, int y, const Rect& source, const Color&, DrawMode) override {
        draws.push_back({x, y, source});
    }
    struct Draw {
        int x, y;
        Rect source;
    };
    std::vector<Draw> draws;
};

TEST(WidgetColors, TableGrowsWithOpaqueBlackAndLookupsFallBack) {
    LoggingWidget w(nullptr, "w");
    const int rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The count is in colours, not ints: 5 colours read all 15 values, and each gets alpha 255.
    w.ReplaceColorTableRgb(rgb, 5);
    ASSERT_EQ(w.colors.size(), 5u);
    EXPECT_EQ(w.GetColorEntry(4), Color(13, 14, 15, 255));
    EXPECT_EQ(w.GetColorEntry(7), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorEntry(7, Color(9, 9, 9, 9)), Color(9, 9, 9, 9));
    // A negative index takes the same fallback as one past the end.
    EXPECT_EQ(w.GetColorEntry(-1), Color(0, 0, 0, 255));
    // Writing to index 7 of a table of five grows it to eight; entries 5 and 6 were not set by
    // anyone and get the filler colour.
    w.SetColorEntry(7, Color(200, 100, 50, 25));
    ASSERT_EQ(w.colors.size(), 8u);
    EXPECT_EQ(w.colors[5], Color(0, 0, 0, 255));
    EXPECT_EQ(w.colors[6], Color(0, 0, 0, 255));
    EXPECT_EQ(w.colors[7], Color(200, 100, 50, 25));
    // Replacing empties the table first.
    const int rgba[] = {1, 2, 3, 4};
    w.ReplaceColorTableRgba(rgba, 1);
    ASSERT_EQ(w.colors.size(), 1u);
    EXPECT_EQ(w.colors[0], Color(1, 2, 3, 4));
}

TEST(WidgetMouse, ClickCodesTranslateToButtonAndClickCount) {
    const struct {
        ClickCode code;
        const char* pressed;
    } cases[] = {
        {1, "w:press4,5 b0 c1"},  {2, "w:press4,5 b0 c2"}, {-1, "w:press4,5 b1 c1"},
        {-2, "w:press4,5 b1 c2"}, {3, "w:press4,5 b2 c1"}, {0, "w:press4,5 b0 c0"},
    };
    for (const auto& c : cases) {
        Log log;
        LoggingWidget w(&log, "w");
        // The size of the code is the click count, so 0 gives a count of 0. The exception is 3,
        // which means button 2 with one click.
        w.MousePressed(4, 5, c.code);
        w.MouseReleased(4, 5, c.code);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], c.pressed) << c.code;
        std::string released = c.pressed;
        // Replaces the five letters of press, which start after the w: prefix, so one expected
        // string serves both calls.
        released.replace(2, 5, "release");
        EXPECT_EQ(log[1], released) << c.code;
    }
}

TEST(WidgetDigits, CountDigitsStopsAtTen) {
    const struct {
        int64_t n;
        int digits;
    } cases[] = {{0, 1},  {9, 1},           {10, 2},        {999, 3},         {1000, 4},
                 {-5, 1}, {2147483647, 10}, {999999999, 9}, {1000000000, 10}, {99999999999LL, 10}};
    LoggingWidget w(nullptr, "w");
    for (const auto& c : cases)
        EXPECT_EQ(w.CountDigits(c.n), c.digits) << c.n;
}

TEST(WidgetDigits, DrawsEachDigitsCellThroughAClip) {
    LoggingWidget w(nullptr, "w");
    RecordingImage target(800, 600);
    // Ten cells of 10 by 10 pixels, one for each digit.
    RecordingImage strip(100, 10);
    Graphics g(&target);
    w.DrawNumberFromDigitStrip(g, 305, 50, 20, &strip, 2);
    ASSERT_EQ(target.draws.size(), 3u);
    // Each digit advances by the cell width plus the gap, 10 + 2 = 12. The digits 3, 0, 5 pick the
    // cells at x 30, 0 and 50 of the strip.
    const int expectX[] = {50, 62, 74};
    const int expectCell[] = {3, 0, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target.draws[i].x, expectX[i]);
        EXPECT_EQ(target.draws[i].source, Rect(expectCell[i] * 10, 0, 10, 10));
    }
    // The clip of the copies did not stick to g.
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 800, 600));
    target.draws.clear();
    // Zero must still draw one digit rather than none.
    w.DrawNumberFromDigitStrip(g, 0, 0, 0, &strip, 0);
    ASSERT_EQ(target.draws.size(), 1u);
    EXPECT_EQ(target.draws[0].source, Rect(0, 0, 10, 10));
}

TEST(WidgetText, CentredTextAndItsShadow) {
    Log log;
    FakeFont font(&log);
    LoggingWidget w(nullptr, "w", 0, 0, 101, 30);
    Graphics g(nullptr);
    g.SetFont(&font);
    // The gap is (101 - 20) / 2 = 40. The rectangle starts at the baseline minus the ascent, 20 -
    // 8 = 12, and is one font height tall.
    EXPECT_EQ(w.DrawTextCentred(g, 20, "ab"), Rect(40, 12, 20, 12));
    EXPECT_EQ(log, Log{"ab@40,20 #0"});
    log.clear();
    // The shadow is drawn first so that the text covers it. The result spans both: x from 38 to 60
    // is 22 wide, and y from 12 to 27 is 15 high.
    Rect covered = w.DrawTextCentred(g, 20, "ab", Color(200, 0, 0), Color(50, 0, 0), Point(-2, 3));
    EXPECT_EQ(log, (Log{"ab@38,23 #50", "ab@40,20 #200"}));
    EXPECT_EQ(covered, Rect(38, 12, 22, 15));
    EXPECT_EQ(g.GetColor(), Color(200, 0, 0));  // the colour stays set
    // An odd gap rounds toward zero, also when the text is wider than the widget.
    LoggingWidget narrow(nullptr, "n", 0, 0, 15, 30);
    log.clear();
    // (15 - 40) / 2 is -12.5, which integer division makes -12, not -13.
    EXPECT_EQ(narrow.DrawTextCentred(g, 0, "abcd").x, -12);
}

TEST(WidgetText, ColourCodesAreOnForTheCallOnly) {
    Log log;
    FakeFont font(&log);
    LoggingWidget w(nullptr, "w", 0, 0, 100, 30);
    Graphics g(nullptr);
    g.SetFont(&font);
    g.SetColorCodes(false);
    // Measuring only: the code takes no room because codes are on for the call.
    EXPECT_EQ(w.DrawTextJustified(g, "^FF0000^abc", 0, 10, 100, -1, false), 30);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(g.GetColorCodes());
    // Called on the Graphics directly with codes off, all eleven characters count, 11 * 10 = 110.
    // The widget call above measured only abc, 30.
    EXPECT_EQ(g.DrawColoredText("^FF0000^abc", 0, 10, 100, -1, false), 110);
    w.DrawTextWrapped(g, Rect(0, 0, 100, 100), "abc");
    EXPECT_FALSE(g.GetColorCodes());
    // Starting with codes on shows that the calls restore the earlier setting instead of simply
    // switching it off.
    g.SetColorCodes(true);
    w.MeasureWrappedTextHeight(g, 100, "abc");
    EXPECT_TRUE(g.GetColorCodes());
}

TEST(WidgetFocus, TabAndShiftTabMoveTheFocusToTheNeighbours) {
    Log log;
    WidgetManager manager(nullptr);
    LoggingWidget a(&log, "a"), b(&log, "b"), c(&log, "c");
    for (Widget* w : {&a, &b, &c})
        manager.AddChild(w);
    // Only b has neighbours, so the focus is put back on b before each key that is expected to
    // move it.
    b.tabNext = &c;
    b.tabPrevious = &a;
    manager.FocusWidget(&b);
    manager.HandleKeyDown(9);
    EXPECT_EQ(manager.focusWidget, &c);
    manager.FocusWidget(&b);
    // Key 16 is Shift. The widget reads it from the manager's key table, so it has to be down
    // before Tab arrives.
    manager.HandleKeyDown(16);
    manager.HandleKeyDown(9);
    EXPECT_EQ(manager.focusWidget, &a);
    manager.HandleKeyUp(16);
    // No Tab neighbour: the focus stays.
    manager.HandleKeyDown(9);
    EXPECT_EQ(manager.focusWidget, &a);
    // Other keys do nothing.
    manager.FocusWidget(&b);
    manager.HandleKeyDown(13);
    EXPECT_EQ(manager.focusWidget, &b);
    // The widgets are destroyed before the manager, which is declared first, so they are detached
    // while all are still alive.
    manager.RemoveAllChildren(false, false);
}

TEST(WidgetState, DisablingDropsTheManagersReferencesAndEnablingReentersAtOnce) {
    Log log;
    WidgetManager manager(nullptr);
    manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
    LoggingWidget w(&log, "w", 10, 10, 50, 50);
    w.acceptsFocus = true;
    manager.AddChild(&w);
    manager.HandleMouseMove(20, 20);
    manager.HandleMouseDown(20, 20, 1);
    ASSERT_EQ(manager.focusWidget, &w);
    ASSERT_EQ(manager.captureWidget, &w);
    log.clear();
    // The three calls come in the same order as when a widget is removed. The release is made up
    // by the manager, at 20 - 10 = 10, because the button is physically still down.
    w.SetDisabled(true);
    EXPECT_EQ(log, (Log{"w:leave", "w:release10,10 b0 c1", "w:focus-"}));
    EXPECT_EQ(manager.mouseOverWidget, nullptr);
    EXPECT_EQ(manager.captureWidget, nullptr);
    EXPECT_EQ(manager.heldButtons, 0);
    EXPECT_FALSE(w.pressed);
    log.clear();
    // The held bit and the capture are already gone, so the real release finds no receiver.
    manager.HandleMouseUp(20, 20, 1);
    manager.HandleMouseMove(21, 20);
    EXPECT_TRUE(log.empty());
    // The manager kept tracking the mouse while the widget was disabled, so it is entered at the
    // newest position: 21 - 10 = 11.
    w.SetDisabled(false);
    EXPECT_EQ(log, (Log{"w:enter", "w:move11,10"}));
    EXPECT_EQ(manager.mouseOverWidget, &w);
    manager.RemoveChild(&w);
}

}  // namespace
}  // namespace Tamo
