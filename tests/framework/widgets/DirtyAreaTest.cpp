// A small change repaints only its area: the areas asked for are the right ones,
// and repainting them gives the very pixels a repaint of everything gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

namespace Tamo {
namespace {

using TamoTest::Log;
using TamoTest::LoggingWidget;

struct Tree {
    Log log;
    WidgetManager manager{nullptr};
    Tree() { manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600}); }
    ~Tree() { manager.RemoveAllChildren(false, true); }
};

TEST(DirtyArea, AChildsAreaReachesTheManagerInItsCoordinatesAndNothingElseIsDirty) {
    Tree t;
    LoggingWidget screen(&t.log, "screen", 0, 0, 800, 600),
        panel(&t.log, "panel", 100, 50, 300, 300), tab(&t.log, "tab", 20, 30, 40, 40);
    t.manager.AddChild(&screen);
    screen.AddChild(&panel);
    panel.AddChild(&tab);
    t.manager.DrawDirtyWidgets();
    t.log.clear();

    // Past its own rectangle on the left and top, as a frame around it would be.
    tab.InvalidateArea(Rect(-3, -9, 46, 52));
    EXPECT_EQ(t.manager.DirtyAreas(), std::vector<Rect>{Rect(117, 71, 46, 52)});
    EXPECT_FALSE(screen.dirty);
    EXPECT_FALSE(tab.dirty);
    // The same again, or a part of it, adds nothing; an overlapping one joins it;
    // one apart stays apart; what lies outside the drawing area is left out.
    tab.InvalidateArea(Rect(0, 0, 10, 10));
    tab.InvalidateArea(Rect(-3, -9, 46, 52));
    EXPECT_EQ(t.manager.DirtyAreas().size(), 1u);
    screen.InvalidateArea(Rect(150, 100, 50, 50));
    screen.InvalidateArea(Rect(600, 500, 10, 10));
    screen.InvalidateArea(Rect(790, 590, 40, 40));
    EXPECT_EQ(
        t.manager.DirtyAreas(),
        (std::vector<Rect>{Rect(117, 71, 83, 79), Rect(600, 500, 10, 10), Rect(790, 590, 10, 10)}));

    // The pass repaints each area through the whole tree there, and nothing more.
    EXPECT_TRUE(t.manager.DrawDirtyWidgets());
    EXPECT_FALSE(t.manager.PassDrewWhole());
    EXPECT_EQ(
        t.manager.PassDrawnAreas(),
        (std::vector<Rect>{Rect(117, 71, 83, 79), Rect(600, 500, 10, 10), Rect(790, 590, 10, 10)}));
    EXPECT_TRUE(t.manager.DirtyAreas().empty());
    EXPECT_EQ(t.log.size(), 3u * 3u);
    EXPECT_FALSE(t.manager.DrawDirtyWidgets());

    // A widget dirty as a whole is drawn whole; the pass says so.
    panel.Invalidate();
    EXPECT_TRUE(t.manager.DrawDirtyWidgets());
    EXPECT_TRUE(t.manager.PassDrewWhole());
    EXPECT_TRUE(t.manager.PassDrawnAreas().empty());
}

// A widget that says it paints the whole drawing area hides what lies behind it: a
// table beneath a pop-up is not drawn with it, though both repaint at every step.
// One that does not say so (a tip overlay over the whole screen draws only its box)
// hides nothing.
TEST(DirtyArea, WhatAnOpaqueCoverOfTheWholeAreaHidesIsNotDrawn) {
    struct Case {
        const char* what;
        Rect bounds;
        bool transparent;
        bool painted;
        bool hides;
    };
    const Case cases[] = {
        {"painting the whole area", Rect(0, 0, 800, 600), false, true, true},
        {"larger than the area", Rect(-10, 0, 820, 600), false, true, true},
        {"not saying it paints it all", Rect(0, 0, 800, 600), false, false, false},
        {"with transparency", Rect(0, 0, 800, 600), true, true, false},
        {"a row short", Rect(0, 0, 800, 599), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        LoggingWidget table(&t.log, "table", 0, 0, 800, 600), card(&t.log, "card", 10, 10, 50, 50),
            cover(&t.log, "cover", c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height);
        cover.hasTransparency = c.transparent;
        cover.paintsWholeRect = c.painted;
        t.manager.AddChild(&table);
        table.AddChild(&card);
        t.manager.AddChild(&cover);
        t.manager.DrawDirtyWidgets();

        // Both repaint at every step; what lies behind the cover is left out.
        table.Invalidate();
        card.Invalidate();
        cover.Invalidate();
        t.log.clear();
        EXPECT_TRUE(t.manager.DrawDirtyWidgets());
        EXPECT_TRUE(t.manager.PassDrewWhole());
        const std::string coverDraw = "cover:draw@" + std::to_string(c.bounds.x) + ",0";
        if (c.hides)
            EXPECT_EQ(t.log, (Log{coverDraw}));
        else
            EXPECT_EQ(t.log, (Log{"table:draw@0,0", "card:draw@10,10", coverDraw}));
        EXPECT_FALSE(table.dirty);
        EXPECT_FALSE(card.dirty);

        // Once the cover is gone, a change of a card left out reaches the top again.
        t.manager.RemoveChild(&cover);
        t.manager.DrawDirtyWidgets();
        t.log.clear();
        card.Invalidate();
        EXPECT_TRUE(table.dirty);
        EXPECT_TRUE(t.manager.DrawDirtyWidgets());
        EXPECT_EQ(t.log, (Log{"table:draw@0,0", "card:draw@10,10"}));
    }
}

// A screen that repaints at every update over a cover of the whole area, as a pop-up
// that ends a game does: once every widget the pass would draw names the key of what
// it painted in the frame on screen, the pass draws nothing. Any change of a key, a
// child that asks without one, a widget that moves, hides or leaves, an overlay or an
// area painted, a whole repaint or the screen drawn over draws again.
TEST(DirtyArea, APassWhoseWidgetsWouldPaintTheFrameOnScreenAgainDrawsNothing) {
    Tree t;
    LoggingWidget table(&t.log, "table", 0, 0, 800, 600), cover(&t.log, "cover", 0, 0, 800, 600),
        card(&t.log, "card", 100, 100, 50, 50), button(&t.log, "button", 300, 500, 80, 30),
        front(&t.log, "front", 0, 0, 800, 600, 1);
    std::string coverKey = "a", cardKey = "1";
    bool cardKeyed = true, frontKeyed = true, overlayOnce = false;
    cover.paintsWholeRect = true;
    cover.drawingKey = [&](std::string& key) {
        key = coverKey;
        return true;
    };
    card.drawingKey = [&](std::string& key) {
        key = cardKey;
        return cardKeyed;
    };
    // A tip overlay without a tip draws nothing.
    front.drawingKey = [&](std::string& key) {
        key.clear();
        return frontKeyed;
    };
    cover.onDraw = [&](Graphics&) {
        if (overlayOnce)
            cover.QueueOverlay(1);
        overlayOnce = false;
    };
    t.manager.AddChild(&table);
    t.manager.AddChild(&cover);
    cover.AddChild(&card);
    cover.AddChild(&button);
    t.manager.AddChild(&front);
    t.manager.DrawDirtyWidgets();

    struct Step {
        const char* what;
        std::function<void()> change;
        // At each pass after it: w drawn whole, a only the areas, - nothing.
        const char* passes;
    };
    const std::vector<Step> steps = {
        {"nothing", [] {}, "--"},
        {"the cover's key", [&] { coverKey = "b"; }, "w-"},
        {"a child's key", [&] { cardKey = "2"; }, "w-"},
        {"a child without a key asks", [&] { button.Invalidate(); }, "w-"},
        {"a child moves", [&] { card.MoveTo(110, 100); }, "w-"},
        {"a child hides", [&] { button.SetVisible(false); }, "w-"},
        {"and shows again", [&] { button.SetVisible(true); }, "w-"},
        {"a child that names no key", [&] { cardKeyed = false; }, "ww"},
        {"and names it again", [&] { cardKeyed = true; }, "w-"},
        {"the widget in front names no key", [&] { frontKeyed = false; }, "ww"},
        {"and names it again", [&] { frontKeyed = true; }, "w-"},
        {"a key that brings an overlay, painted once",
         [&] {
             coverKey = "c";
             overlayOnce = true;
         },
         "ww-"},
        {"an area", [&] { card.InvalidateArea(Rect(0, 0, 10, 10)); }, "aw-"},
        {"a child leaves", [&] { cover.RemoveChild(&button); }, "w-"},
        // With only widgets that name their keys left.
        {"a whole repaint", [&] { t.manager.InvalidateTree(); }, "w-"},
        {"the screen drawn over", [&] { t.manager.ForgetRestingFrame(); }, "w-"},
        {"the child comes back", [&] { cover.AddChild(&button); }, "w-"},
        {"a cover that does not say it paints it all", [&] { cover.paintsWholeRect = false; },
         "ww"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        for (const char* pass = step.passes; *pass != 0; ++pass) {
            SCOPED_TRACE(pass - step.passes);
            // Each update asks for the whole screen again, and the table beneath too.
            table.Invalidate();
            cover.Invalidate();
            card.Invalidate();
            t.log.clear();
            const bool drawn = t.manager.DrawDirtyWidgets();
            EXPECT_EQ(drawn, *pass != '-');
            EXPECT_EQ(drawn && t.manager.PassDrewWhole(), *pass == 'w');
            if (*pass == '-') {
                EXPECT_EQ(t.log, Log{});
            } else if (*pass == 'w') {
                // Drawn as ever: the cover with its children and what lies in front.
                for (const char* each : {"cover:draw@0,0", "front:draw@0,0"})
                    EXPECT_EQ(std::count(t.log.begin(), t.log.end(), each), 1) << each;
            }
            EXPECT_FALSE(cover.dirty);
            EXPECT_FALSE(card.dirty);
            EXPECT_FALSE(front.dirty);
        }
    }
}

TEST(DirtyArea, ManySeparateAreasBecomeTheOneAroundThem) {
    Tree t;
    LoggingWidget screen(nullptr, "screen", 0, 0, 800, 600);
    t.manager.AddChild(&screen);
    for (size_t i = 0; i <= WidgetManager::kMaxDirtyAreas; ++i)
        screen.InvalidateArea(Rect(static_cast<int>(i) * 20, static_cast<int>(i) * 15, 10, 10));
    const int last = static_cast<int>(WidgetManager::kMaxDirtyAreas);
    EXPECT_EQ(t.manager.DirtyAreas(),
              std::vector<Rect>{Rect(0, 0, last * 20 + 10, last * 15 + 10)});
}

// An opaque backdrop with a panel whose pulsing, moving frame reaches out of the
// panel (the way a level tab's does), a see-through tip in front of it and an
// overlay the backdrop queues over everything.
struct Pulse {
    int alpha = 60;
    int lift = 0;
};

class Backdrop : public Widget {
public:
    Widget* overlay = nullptr;
    void Draw(Graphics& g) override {
        for (int row = 0; row < height; row += 8) {
            g.SetColor(Color(row % 256, (row * 3) % 256, 90));
            g.FillRect(0, row, width, 8);
        }
        if (overlay != nullptr)
            overlay->QueueOverlay(1);
    }
};

class Framed : public Widget {
public:
    const Pulse* pulse = nullptr;
    int draws = 0;
    void Draw(Graphics& g) override {
        ++draws;
        g.SetClipRect(-3, -3 + pulse->lift, width + 6, height + 6);
        g.SetColor(Color(235, 240, 31, pulse->alpha));
        g.FillRect(-3, -3 + pulse->lift, width + 6, height + 6);
        g.SetColor(Color(20, 20, 200));
        g.FillRect(4, 4 + pulse->lift, width - 8, height - 8);
    }
};

class Tip : public Widget {
public:
    Tip() { hasTransparency = true; }
    void Draw(Graphics& g) override {
        g.SetColor(Color(255, 255, 255, 100));
        g.FillRect(0, 0, width, height);
    }
};

class Glow : public Widget {
public:
    void PaintOverlayAtPriority(Graphics& g, int) override {
        g.SetColor(Color(0, 255, 0, 70));
        g.FillRect(100, 60, 200, 150);
    }
};

struct PulseScene {
    Pulse pulse;
    WidgetManager manager{nullptr};
    MemoryImage image;
    Backdrop backdrop;
    Framed left, right;
    Tip tip;
    Glow glow;

    PulseScene() {
        image.SetSize(800, 600);
        manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
        manager.SetDrawImage(&image);
        backdrop.SetBounds(0, 0, 800, 600);
        backdrop.overlay = &glow;
        left.SetBounds(120, 100, 60, 50);
        right.SetBounds(500, 300, 60, 50);
        left.pulse = right.pulse = &pulse;
        tip.SetBounds(150, 80, 400, 100);
        manager.AddChild(&backdrop);
        backdrop.AddChild(&left);
        backdrop.AddChild(&right);
        manager.AddChild(&tip);
        manager.AddChild(&glow);
        glow.SetBounds(0, 0, 0, 0);
        manager.InvalidateTree();
        manager.DrawDirtyWidgets();
    }
    ~PulseScene() { manager.RemoveAllChildren(false, true); }

    std::vector<uint32_t> Pixels() {
        const uint32_t* bits = image.PixelData();
        return std::vector<uint32_t>(bits, bits + 800 * 600);
    }
};

TEST(DirtyArea, RepaintingTheAreasGivesTheFramesAWholeRepaintGives) {
    const struct {
        int alpha;
        int lift;
    } steps[] = {{140, 0}, {250, -3}, {0, -6}, {90, -2}, {60, 0}};
    PulseScene areas, whole;
    for (const auto& step : steps) {
        areas.pulse = whole.pulse = Pulse{step.alpha, step.lift};
        for (Framed* tab : {&areas.left, &areas.right})
            tab->InvalidateArea(Rect(-3, -9, tab->width + 6, tab->height + 12));
        ASSERT_TRUE(areas.manager.DrawDirtyWidgets());
        EXPECT_FALSE(areas.manager.PassDrewWhole());
        whole.manager.InvalidateTree();
        ASSERT_TRUE(whole.manager.DrawDirtyWidgets());
        EXPECT_TRUE(areas.Pixels() == whole.Pixels())
            << "alpha " << step.alpha << " lift " << step.lift;
    }
}

TEST(DirtyArea, AWidgetThatSaysHowFarItDrawsIsLeftOutOfAreasBeyondThat) {
    // The frame reaches 3 around the panel and 6 more up for the lift.
    const struct {
        bool saysReach;
        int rightDraws;
    } cases[] = {{true, 0}, {false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saysReach ? "with its reach" : "without");
        PulseScene areas, whole;
        for (Framed* tab : {&areas.left, &areas.right})
            if (c.saysReach)
                tab->drawingReach = Insets(3, 9, 3, 3);
        areas.pulse = whole.pulse = Pulse{200, -4};
        const int leftBefore = areas.left.draws, rightBefore = areas.right.draws;
        areas.left.InvalidateArea(Rect(-3, -9, areas.left.width + 6, areas.left.height + 12));
        ASSERT_TRUE(areas.manager.DrawDirtyWidgets());
        EXPECT_EQ(areas.left.draws - leftBefore, 1);
        EXPECT_EQ(areas.right.draws - rightBefore, c.rightDraws);
        // Areas beside the right frame: one that ends just short of its reach,
        // and one that touches it.
        areas.backdrop.InvalidateArea(Rect(500 - 3 - 10, 300, 10, 10));
        ASSERT_TRUE(areas.manager.DrawDirtyWidgets());
        EXPECT_EQ(areas.right.draws - rightBefore, 2 * c.rightDraws);
        areas.backdrop.InvalidateArea(Rect(500 - 3 - 10, 300, 11, 10));
        ASSERT_TRUE(areas.manager.DrawDirtyWidgets());
        EXPECT_EQ(areas.right.draws - rightBefore, 2 * c.rightDraws + 1);
        // The left frame's area comes out as a whole repaint gives it.
        whole.manager.InvalidateTree();
        ASSERT_TRUE(whole.manager.DrawDirtyWidgets());
        const std::vector<uint32_t> a = areas.Pixels(), w = whole.Pixels();
        for (int y = 91; y < 153; ++y)
            for (int x = 117; x < 183; ++x)
                ASSERT_EQ(a[static_cast<size_t>(y) * 800 + x], w[static_cast<size_t>(y) * 800 + x])
                    << x << "," << y;
    }
}

TEST(DirtyArea, AClipSetWholeStaysInsideTheLimit) {
    MemoryImage image;
    image.SetSize(100, 100);
    Graphics g(&image);
    g.LimitClip(Rect(10, 20, 30, 40));
    g.Translate(5, 5);
    g.SetClipRect(0, 0, 100, 100);
    EXPECT_EQ(g.GetClipRect(), Rect(10, 20, 30, 40));
    Graphics copy(g);
    copy.SetClipRect(-50, -50, 60, 200);
    EXPECT_EQ(copy.GetClipRect(), Rect(10, 20, 5, 40));
}

}  // namespace
}  // namespace Tamo
