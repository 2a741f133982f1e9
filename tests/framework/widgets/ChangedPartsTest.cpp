// A widget marked dirty at every update that keeps a record of its drawing repaints
// only what changed: the areas of the calls that differ from the last pass, with the
// very pixels a repaint of everything gives; and it is drawn whole wherever the
// screen around it changed as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Tamo {
namespace {

// A table (beside a tip) with a status box whose grey pulses, and a card on it that
// moves.
class Table : public Widget {
public:
    int grey = 180;
    int draws = 0;
    void Draw(Graphics& g) override {
        ++draws;
        g.SetColor(Color(40, 120, 40));
        g.FillRect(0, 0, width, height);
        g.SetColor(Color(200, 190, 150));
        g.FillRect(10, 10, 480, 300);
        g.SetColor(Color(grey, grey, grey, 200));
        g.FillRect(170, 250, 140, 21);
    }
};

class Card : public Widget {
public:
    void Draw(Graphics& g) override {
        g.SetColor(Color(230, 60, 60));
        g.FillRect(0, 0, width, height);
        g.SetColor(Color(250, 240, 30, 160));
        g.DrawRect(-1, -1, width + 1, height + 1);
    }
};

class Tip : public Widget {
public:
    void Draw(Graphics& g) override {
        g.SetColor(Color(20, 60, 20));
        g.FillRect(0, 0, width, height);
    }
};

struct Scene {
    WidgetManager manager{nullptr};
    MemoryImage image;
    Table table;
    Card card;
    Tip tip;

    Scene() {
        image.SetSize(800, 600);
        manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
        manager.SetDrawImage(&image);
        table.SetBounds(0, 0, 600, 600);
        table.repaintsChangedParts = true;
        card.SetBounds(100, 150, 50, 70);
        // Beside the table: a widget over it is marked dirty with it.
        tip.SetBounds(620, 300, 160, 120);
        manager.AddChild(&table);
        table.AddChild(&card);
        manager.AddChild(&tip);
        manager.DrawDirtyWidgets();
    }
    ~Scene() { manager.RemoveAllChildren(false, true); }

    // The table asks for a repaint at every update, and so does its card.
    bool Pass() {
        table.Invalidate();
        card.Invalidate();
        return manager.DrawDirtyWidgets();
    }
    std::vector<uint32_t> Pixels() {
        const uint32_t* bits = image.PixelData();
        return std::vector<uint32_t>(bits, bits + 800 * 600);
    }
};

int AreaOf(const std::vector<Rect>& areas) {
    int sum = 0;
    for (const Rect& r : areas)
        sum += r.width * r.height;
    return sum;
}

TEST(RepaintChangedParts, OnlyWhatChangedIsRepaintedAndTheFrameIsAsAWholeRepaintGivesIt) {
    const struct {
        const char* what;
        int grey;
        int cardX;
        std::vector<Rect> areas;
    } steps[] = {
        {"nothing changed", 180, 100, {}},
        // Where it was and where it is (its frame is clipped to its rectangle).
        {"the card moved", 180, 106, {Rect(100, 150, 56, 70)}},
        {"the status box pulsed", 200, 106, {Rect(170, 250, 140, 21)}},
        {"both", 150, 98, {Rect(170, 250, 140, 21), Rect(98, 150, 58, 70)}},
        {"nothing again", 150, 98, {}},
    };
    Scene areas;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        areas.table.grey = step.grey;
        areas.card.MoveTo(step.cardX, 150);
        const int drawsBefore = areas.table.draws;
        EXPECT_EQ(areas.Pass(), !step.areas.empty());
        EXPECT_FALSE(areas.manager.PassDrewWhole());
        EXPECT_EQ(areas.manager.PassDrawnAreas(), step.areas);
        // Once to record it, and once for each area repainted.
        EXPECT_EQ(areas.table.draws - drawsBefore, 1 + static_cast<int>(step.areas.size()));
        // Everything drawn afresh.
        Scene whole;
        whole.table.grey = step.grey;
        whole.card.MoveTo(step.cardX, 150);
        whole.manager.InvalidateTree();
        ASSERT_TRUE(whole.manager.DrawDirtyWidgets());
        EXPECT_TRUE(areas.Pixels() == whole.Pixels());
    }
}

TEST(RepaintChangedParts, TheWidgetIsDrawnWholeWhereTheScreenAroundItChanged) {
    const struct {
        const char* what;
        void (*change)(Scene&);
    } cases[] = {
        {"another widget is dirty too", [](Scene& s) { s.tip.Invalidate(); }},
        {"another widget went away", [](Scene& s) { s.manager.RemoveChild(&s.tip); }},
        {"another widget moved", [](Scene& s) { s.tip.MoveTo(630, 300); }},
        {"another widget was hidden", [](Scene& s) { s.tip.SetVisible(false); }},
        {"everything was invalidated", [](Scene& s) { s.manager.InvalidateTree(); }},
        {"the pass draws into another picture", [](Scene& s) { s.manager.SetDrawImage(&s.image); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.Pass();
        c.change(s);
        ASSERT_TRUE(s.Pass());
        EXPECT_TRUE(s.manager.PassDrewWhole());
        // And from then on only what changed again.
        s.table.grey = 90;
        ASSERT_TRUE(s.Pass());
        EXPECT_FALSE(s.manager.PassDrewWhole());
        EXPECT_EQ(AreaOf(s.manager.PassDrawnAreas()), 140 * 21);
    }
}

TEST(RepaintChangedParts, AWidgetWithoutTheRecordIsDrawnWholeAsBefore) {
    Scene s;
    s.table.repaintsChangedParts = false;
    s.Pass();
    EXPECT_TRUE(s.Pass());
    EXPECT_TRUE(s.manager.PassDrewWhole());
}

}  // namespace
}  // namespace Tamo
