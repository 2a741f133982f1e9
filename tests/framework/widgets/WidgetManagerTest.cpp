#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

namespace Tamo {
namespace {

struct MappingCase {
    Rect destination;
    Rect source;
    int inX, inY;
    int outX, outY;
};

TEST(WidgetManagerMouseMapping, MapsWindowPointsOntoTheDrawingArea) {
    const MappingCase cases[] = {
        // Doubled window: the product comes before the division.
        {{0, 0, 1600, 1200}, {0, 0, 800, 600}, 801, 3, 400, 1},
        // Letterboxed: left of the picture maps to negative x, truncated toward 0
        // (-3 * 800 / 1600 is -1, not -2).
        {{100, 0, 1600, 1200}, {0, 0, 800, 600}, 97, 1199, -1, 599},
        // A drawing area offset inside the manager.
        {{0, 0, 800, 600}, {40, 30, 800, 600}, 10, 20, 50, 50},
        // Identity.
        {{0, 0, 800, 600}, {0, 0, 800, 600}, 123, 456, 123, 456},
    };
    for (const MappingCase& c : cases) {
        WidgetManager manager(nullptr);
        manager.SetMouseMapping(c.destination, c.source);
        int x = c.inX, y = c.inY;
        manager.MapMousePosition(x, y);
        EXPECT_EQ(x, c.outX) << "from " << c.inX;
        EXPECT_EQ(y, c.outY) << "from " << c.inY;
    }
}

TEST(WidgetManagerMouseMapping, EmptyDestinationAxisLeavesThatCoordinate) {
    WidgetManager manager(nullptr);
    int x = 17, y = 33;
    manager.MapMousePosition(x, y);  // no mapping set yet
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 33);

    manager.SetMouseMapping({0, 0, 0, 1200}, {0, 0, 800, 600});
    manager.MapMousePosition(x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 16);
}

TEST(WidgetManagerMouseMapping, SizeCoversTheSourceAndItsMarginTwice) {
    WidgetManager manager(nullptr);
    manager.SetMouseMapping({0, 0, 1024, 768}, {10, 20, 800, 600});
    EXPECT_EQ(manager.width, 820);
    EXPECT_EQ(manager.height, 640);
    EXPECT_EQ(manager.sourceRect, Rect(10, 20, 800, 600));
    EXPECT_EQ(manager.destinationRect, Rect(0, 0, 1024, 768));
}

TEST(WidgetManagerButtons, ClickCodesMapToHeldButtonBits) {
    const struct {
        ClickCode code;
        int bit;
    } cases[] = {{1, 1}, {2, 1}, {0, 1}, {-1, 2}, {-2, 2}, {3, 4}, {4, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(WidgetManager::ButtonBitOf(c.code), c.bit) << "code " << c.code;
}

TEST(WidgetManagerButtons, PressesAndReleasesKeepTheHeldBits) {
    WidgetManager manager(nullptr);
    EXPECT_TRUE(manager.HandleMouseDown(5, 6, 1));
    EXPECT_TRUE(manager.HandleMouseDown(5, 6, -1));
    EXPECT_TRUE(manager.HandleMouseDown(5, 6, 3));
    EXPECT_EQ(manager.heldButtons, 7);
    EXPECT_TRUE(manager.HandleMouseUp(5, 6, -1));
    EXPECT_EQ(manager.heldButtons, 5);
    // A double click is still the left button.
    EXPECT_TRUE(manager.HandleMouseUp(5, 6, 2));
    EXPECT_EQ(manager.heldButtons, 4);

    // Without a widget holding the capture nothing is released for it.
    manager.ReleaseHeldButtons();
    EXPECT_EQ(manager.heldButtons, 4);
    manager.HandleMouseUp(5, 6, 3);
    EXPECT_EQ(manager.heldButtons, 0);
}

TEST(WidgetManagerMouse, TracksPositionInsideFlagAndLastMoveStep) {
    WidgetManager manager(nullptr);
    EXPECT_EQ(manager.lastMouseMoveStep, -2147483647);
    EXPECT_FALSE(manager.mouseInside);

    manager.UpdateWidgets();
    manager.UpdateWidgets();
    EXPECT_TRUE(manager.HandleMouseMove(30, 40));
    EXPECT_TRUE(manager.mouseInside);
    EXPECT_EQ(manager.mouseX, 30);
    EXPECT_EQ(manager.mouseY, 40);
    EXPECT_EQ(manager.lastMouseMoveStep, 2);

    // A resting mouse is not tracked again.
    manager.UpdateWidgets();
    manager.HandleMouseMove(30, 40);
    EXPECT_EQ(manager.lastMouseMoveStep, 2);

    // While a button is held the move is a drag: position only.
    manager.HandleMouseDown(30, 40, 1);
    manager.HandleMouseMove(35, 45);
    EXPECT_EQ(manager.mouseX, 35);
    EXPECT_EQ(manager.lastMouseMoveStep, 2);
    manager.HandleMouseUp(36, 46, 1);
    EXPECT_EQ(manager.mouseX, 36);
    EXPECT_EQ(manager.lastMouseMoveStep, 3);

    EXPECT_TRUE(manager.HandleMouseExit(0, 0));
    EXPECT_FALSE(manager.mouseInside);
    EXPECT_TRUE(manager.HandleMouseWheel(-2));
    EXPECT_TRUE(manager.HandleChar('a'));
}

TEST(WidgetManagerKeys, RecordsKeyCodesBelow255Only) {
    WidgetManager manager(nullptr);
    for (int key : {0, 16, 65, 254, 255, 300, -1})
        EXPECT_TRUE(manager.HandleKeyDown(key));
    for (int key : {0, 16, 65, 254})
        EXPECT_TRUE(manager.IsKeyDown(key)) << key;
    for (int key : {255, 300, -1})
        EXPECT_FALSE(manager.IsKeyDown(key)) << key;
    manager.HandleKeyUp(65);
    EXPECT_FALSE(manager.keyDown[65]);
    EXPECT_TRUE(manager.keyDown[16]);
    manager.ClearKeyDownTable();
    EXPECT_FALSE(manager.IsKeyDown(16));
}

TEST(WidgetManagerKeys, LosingWindowFocusReleasesHeldKeysOnce) {
    WidgetManager manager(nullptr);
    manager.HandleKeyDown(16);
    manager.HandleKeyDown('A');
    manager.WindowFocusLost();
    EXPECT_FALSE(manager.windowHasFocus);
    EXPECT_FALSE(manager.IsKeyDown(16));
    EXPECT_FALSE(manager.IsKeyDown('A'));

    // Keys pressed while unfocused stay until the next loss of focus.
    manager.HandleKeyDown(17);
    manager.WindowFocusLost();
    EXPECT_TRUE(manager.IsKeyDown(17));
    manager.WindowFocusGained();
    EXPECT_TRUE(manager.windowHasFocus);
    manager.WindowFocusLost();
    EXPECT_FALSE(manager.IsKeyDown(17));
}

TEST(WidgetManagerFlags, LostFocusModifierAppliesOnlyWithoutFocus) {
    WidgetManager manager(nullptr);
    EXPECT_EQ(manager.GetCurrentFlags(), 61);
    manager.lostFocusMasks = {2, WIDGETFLAGS_ALLOW_MOUSE};
    EXPECT_EQ(manager.GetCurrentFlags(), 61);
    manager.WindowFocusLost();
    EXPECT_EQ(manager.GetCurrentFlags(), (61 | 2) & ~16);

    manager.belowModalMasks = manager.defaultBelowModalMasks;
    ModalFlagSet set = manager.GetModalFlagSet();
    EXPECT_TRUE(set.reachedModal);
    EXPECT_EQ(set.inFrontFlags, (61 | 2) & ~16);
    EXPECT_EQ(set.behindFlags, ((61 | 2) & ~16) & ~48);
}

TEST(WidgetManagerUpdate, CountsStepsAndKeepsTheDirtyAnswer) {
    WidgetManager manager(nullptr);
    EXPECT_FALSE(manager.UpdateWidgets());
    EXPECT_FALSE(manager.UpdateWidgetsWithFraction(0.5f));
    EXPECT_EQ(manager.updateCount, 1);
    EXPECT_EQ(manager.lastUpdateStep, 1);
    manager.InvalidateTree();
    // Once an invalidation reached the top, every later step answers true.
    EXPECT_TRUE(manager.UpdateWidgets());
    EXPECT_TRUE(manager.UpdateWidgets());
    EXPECT_TRUE(manager.UpdateWidgetsWithFraction(0.25f));
    EXPECT_EQ(manager.updateCount, 3);
    // Nothing to draw.
    EXPECT_FALSE(manager.DrawDirtyWidgets());
    manager.NotifySystemColorsChangedAll();
    EXPECT_EQ(manager.DestinationImage(), nullptr);
}

}  // namespace
}  // namespace Tamo
