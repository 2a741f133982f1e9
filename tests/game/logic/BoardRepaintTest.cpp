// The table asks for a repaint at every update; a pass repaints only where its picture
// changed: around the cards of the deal as they move, and nothing once it stands
// still. The frame comes out as a repaint of everything gives it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "tests/game/logic/BoardFixture.h"

namespace {

using TamoTest::BoardTest;

std::vector<uint32_t> PixelsOf(Tamo::MemoryImage& image) {
    const uint32_t* bits = image.PixelData();
    return std::vector<uint32_t>(bits, bits + 800 * 600);
}

TEST_F(BoardTest, TheDealRepaintsOnlyAroundTheMovingCardsAndAStillTableNothing) {
    UseLevel();
    Tamo::MemoryImage table, screen;
    table.SetSize(800, 600);
    {
        Tamo::Graphics g(&table);
        g.SetColor(Tamo::Color(120, 140, 90));
        g.FillRect(0, 0, 800, 600);
    }
    HovBoard::TablePicture = &table;
    screen.SetSize(800, 600);
    manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
    manager.SetDrawImage(&screen);
    HovBoard& board = MakeBoard();
    ASSERT_TRUE(manager.DrawDirtyWidgets());
    EXPECT_TRUE(manager.PassDrewWhole());

    // The deal: each pass repaints a few card-sized areas, never the whole table.
    int passesWithAreas = 0;
    for (int update = 0; update < 60 && board.Phase == HovBoard::kPhaseDeal; ++update) {
        Step();
        manager.DrawDirtyWidgets();
        ASSERT_FALSE(manager.PassDrewWhole()) << "update " << update;
        int drawn = 0;
        for (const Tamo::Rect& area : manager.PassDrawnAreas())
            drawn += area.width * area.height;
        EXPECT_LT(drawn, 800 * 600 / 8) << "update " << update;
        passesWithAreas += manager.PassDrawnAreas().empty() ? 0 : 1;
    }
    EXPECT_GT(passesWithAreas, 10);
    const std::vector<uint32_t> byParts = PixelsOf(screen);
    manager.InvalidateTree();
    ASSERT_TRUE(manager.DrawDirtyWidgets());
    EXPECT_TRUE(PixelsOf(screen) == byParts);

    // Paused (a tip is up) nothing changes and nothing is drawn.
    ++PauseCounter;
    manager.DrawDirtyWidgets();
    Step(5);
    EXPECT_FALSE(manager.DrawDirtyWidgets());
    --PauseCounter;
    HovBoard::TablePicture = nullptr;
}

}  // namespace
