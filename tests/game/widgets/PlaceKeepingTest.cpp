#include "game/widgets/PlaceKeeping.h"

#include <gtest/gtest.h>

#include "framework/widgets/Widget.h"

namespace {

// A container that re-parents as the game's containers do, and counts the removals
// its own override sees.
class KeepingWidget : public Tamo::Widget {
public:
    void AddChild(Tamo::Widget* child) override { HovPlaceKeeping::AddChild(*this, child); }
    void RemoveChild(Tamo::Widget* child) override {
        ++removals;
        HovPlaceKeeping::RemoveChild(*this, child);
    }
    int removals = 0;
};

TEST(PlaceKeeping, AChildMovedBetweenContainersKeepsItsScreenPlace) {
    KeepingWidget root, pile, seat;
    root.Tamo::WidgetContainer::AddChild(&pile);
    root.Tamo::WidgetContainer::AddChild(&seat);
    pile.SetBounds(100, 50, 200, 200);
    seat.SetBounds(400, 300, 200, 200);
    Tamo::Widget card;
    card.x = 110;
    card.y = 70;
    pile.AddChild(&card);
    EXPECT_EQ(card.x, 10);
    EXPECT_EQ(card.y, 20);

    seat.AddChild(&card);
    // Taken out through the old parent's own override, and placed where it was.
    EXPECT_EQ(pile.removals, 1);
    EXPECT_EQ(card.Parent(), &seat);
    EXPECT_EQ(card.GetScreenPosition(), Tamo::Point(110, 70));
    EXPECT_EQ(card.x, -290);
    EXPECT_EQ(card.y, -230);

    seat.RemoveChild(&card);
    EXPECT_EQ(card.Parent(), nullptr);
    EXPECT_EQ(card.x, 110);
    EXPECT_EQ(card.y, 70);
}

}  // namespace
