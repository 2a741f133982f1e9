/*
 * Feeds window input, update steps and draw passes straight into a WidgetManager and checks its
 * state and the calls its widgets receive. The first tests use a bare manager without children and
 * read its public fields. The later ones use Scene, where the widgets write to one shared log, so
 * the order of calls across widgets is checked as well as their content. Input is stateful: a
 * press sets the capture, the held button bits and perhaps the focus, and later moves, releases,
 * removals and modal pushes depend on them. Each scenario therefore has to run its steps in the
 * order written.
 */
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include "tests/framework/widgets/WidgetTestSupport.h"

namespace Tamo {
namespace {

// One mapping and one point: inX, inY is a position in the window, outX, outY the position
// expected in the manager's coordinates.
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
        // Each axis is (in - destination origin) * source size / destination size + source origin.
        // For the first case, 801 * 800 / 1600 gives 400 and 3 * 600 / 1200 gives 1; dividing
        // first would turn both into 0.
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

    // A destination width of 0 cannot be divided by, so x stays as it is. The axes are handled
    // apart: y is still mapped, 33 * 600 / 1200 = 16.
    manager.SetMouseMapping({0, 0, 0, 1200}, {0, 0, 800, 600});
    manager.MapMousePosition(x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 16);
}

TEST(WidgetManagerMouseMapping, SizeCoversTheSourceAndItsMarginTwice) {
    WidgetManager manager(nullptr);
    manager.SetMouseMapping({0, 0, 1024, 768}, {10, 20, 800, 600});
    // The source offset counts as a margin on both sides: 800 + 2 * 10 = 820 wide and 600 + 2 * 20
    // = 640 high.
    EXPECT_EQ(manager.width, 820);
    EXPECT_EQ(manager.height, 640);
    EXPECT_EQ(manager.sourceRect, Rect(10, 20, 800, 600));
    EXPECT_EQ(manager.destinationRect, Rect(0, 0, 1024, 768));
}

TEST(WidgetManagerButtons, ClickCodesMapToHeldButtonBits) {
    // The sign picks the button first: negative codes give bit 2 whatever their size. Of the
    // others 3 gives bit 4, and the rest, including 0 and the out-of-range 4, fall back to bit 1.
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
    // Bits 1, 2 and 4 are all set. Releasing code -1 then clears 2 and leaves 5, and releasing
    // code 2 clears 1 and leaves 4.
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
    // The starting value lies far below any real step count, so a manager that has seen no move
    // cannot be taken for one whose mouse moved recently.
    EXPECT_EQ(manager.lastMouseMoveStep, -2147483647);
    EXPECT_FALSE(manager.mouseInside);

    // Two steps first, so that the recorded step is 2 and cannot be confused with a zeroed field.
    manager.UpdateWidgets();
    manager.UpdateWidgets();
    EXPECT_TRUE(manager.HandleMouseMove(30, 40));
    EXPECT_TRUE(manager.mouseInside);
    EXPECT_EQ(manager.mouseX, 30);
    EXPECT_EQ(manager.mouseY, 40);
    EXPECT_EQ(manager.lastMouseMoveStep, 2);

    // A resting mouse is not tracked again.
    manager.UpdateWidgets();
    // The update count is 3 by now, but the position equals the last one, so the recorded step
    // stays 2.
    manager.HandleMouseMove(30, 40);
    EXPECT_EQ(manager.lastMouseMoveStep, 2);

    // While a button is held the move is a drag: position only.
    manager.HandleMouseDown(30, 40, 1);
    manager.HandleMouseMove(35, 45);
    EXPECT_EQ(manager.mouseX, 35);
    EXPECT_EQ(manager.lastMouseMoveStep, 2);
    // With the last button up the new position is tracked as an ordinary move again, which brings
    // the recorded step up to the current count, 3.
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
    // 254 is the last code the table records. Codes outside it are still accepted with true, and
    // asking for them later must answer false rather than index past the table.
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
    // The window is already without focus, so this second call is no change and must not clear the
    // table. Only after a gain does a loss release key 17.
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
    // The pair is flags to add, then flags to remove. While the window has the focus it has no
    // effect on the current flags.
    manager.lostFocusMasks = {2, WIDGETFLAGS_ALLOW_MOUSE};
    EXPECT_EQ(manager.GetCurrentFlags(), 61);
    manager.WindowFocusLost();
    // 61 lacks bit 2 and contains bit 16, so both halves of the modifier show: (61 | 2) is 63, and
    // without 16 it is 47.
    EXPECT_EQ(manager.GetCurrentFlags(), (61 | 2) & ~16);

    // Set by hand, without a push, so there is no modal widget. The set then starts out as already
    // past the modal widget, and the behind flags are 47 with 48 removed, which is 15.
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
    // The fractional update asks the same question but does not advance the count; one full step
    // and one fractional one leave it at 1.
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
    // With no children and no destination image this has nothing to notify and simply has to
    // return.
    manager.NotifySystemColorsChangedAll();
    EXPECT_EQ(manager.DestinationImage(), nullptr);
}

// Dispatch to widgets. Every scenario runs in an 800 x 600 manager with the
// identity mapping.
using TamoTest::Log;
using TamoTest::LoggingWidget;

// Owns the manager and the log that the added widgets share. The tests compare that log in slices,
// one for each group of input events.
struct Scene {
    Log log;
    WidgetManager manager{nullptr};
    Scene() { manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600}); }
    ~Scene() { manager.RemoveAllChildren(false, true); }
    void Add(LoggingWidget& w) {
        // The log is set before AddChild because adding a widget under a resting mouse sends it
        // enter and move at once, and those lines must not be lost.
        w.log = &log;
        manager.AddChild(&w);
    }
    // Returns what was logged since the last call and leaves the log empty. Calling it without
    // using the result discards the lines of the setup steps.
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
};

TEST(WidgetManagerDispatch, DragOffAndBackKeepsTheCapture) {
    Scene s;
    LoggingWidget button(nullptr, "btn", 10, 10, 50, 50);
    s.Add(button);
    s.manager.HandleMouseMove(20, 20);
    s.manager.HandleMouseDown(20, 20, 1);
    // Positions are in the widget's coordinates, 20 - 10 = 10. In the log b is the button index
    // and c the click count, both taken from the click code.
    EXPECT_EQ(s.Take(), (Log{"btn:enter", "btn:move10,10", "btn:press10,10 b0 c1"}));
    EXPECT_TRUE(button.pressed);
    EXPECT_EQ(s.manager.captureWidget, &button);
    const int stepBefore = s.manager.lastMouseMoveStep;
    // Advances the step count, so that a drag wrongly recorded as a move would differ from
    // stepBefore.
    s.manager.UpdateWidgets();

    s.manager.HandleMouseMove(100, 100);
    // The capture widget gets the drag before the leave. mouseOver follows the pointer while the
    // capture stays, which is why dragging back in enters it again without a new press.
    EXPECT_EQ(s.Take(), (Log{"btn:update", "btn:drag90,90", "btn:leave"}));
    EXPECT_FALSE(button.mouseOver);
    s.manager.HandleMouseMove(30, 30);
    EXPECT_EQ(s.Take(), (Log{"btn:drag20,20", "btn:enter"}));
    EXPECT_TRUE(button.mouseOver);
    // Drags never count as mouse moves.
    EXPECT_EQ(s.manager.lastMouseMoveStep, stepBefore);
    s.manager.HandleMouseMove(200, 100);
    s.Take();
    s.manager.HandleMouseUp(200, 100, 1);
    // Released outside, still delivered, relative to its parent.
    EXPECT_EQ(s.Take(), (Log{"btn:release190,90 b0 c1"}));
    EXPECT_EQ(s.manager.captureWidget, nullptr);
    EXPECT_FALSE(button.pressed);
}

TEST(WidgetManagerDispatch, SecondButtonGoesToTheCaptureWidget) {
    Scene s;
    LoggingWidget a(nullptr, "a", 0, 0, 100, 100), b(nullptr, "b", 200, 0, 100, 100);
    s.Add(a);
    s.Add(b);
    s.manager.HandleMouseDown(50, 50, 1);
    // This is a drag for a, so b is not entered yet although the pointer is over it. That is left
    // for the next press to do.
    s.manager.HandleMouseMove(250, 50);
    s.Take();
    // The press tracks the mouse first: b is entered though a keeps the capture.
    s.manager.HandleMouseDown(250, 50, -1);
    EXPECT_EQ(s.Take(), (Log{"b:enter", "b:move50,50", "a:press250,50 b1 c1"}));
    s.manager.HandleMouseUp(250, 50, 1);
    EXPECT_EQ(s.manager.captureWidget, &a);  // the right button is still held
    s.manager.HandleMouseUp(250, 50, -1);
    EXPECT_EQ(s.manager.captureWidget, nullptr);
    EXPECT_EQ(s.Take(), (Log{"a:release250,50 b0 c1", "a:release250,50 b1 c1"}));
}

TEST(WidgetManagerDispatch, PressOutsideThePopupClosesIt) {
    Scene s;
    LoggingWidget back(nullptr, "back", 0, 0, 800, 600), popup(nullptr, "popup", 100, 100, 50, 50);
    s.Add(back);
    s.Add(popup);
    // Set directly instead of through a call. The press at 120, 120 falls inside the popup and
    // must leave it open.
    s.manager.popupWidget = &popup;
    s.manager.HandleMouseDown(120, 120, 1);
    s.manager.HandleMouseUp(120, 120, 1);
    EXPECT_TRUE(s.manager.HasChild(&popup));
    EXPECT_EQ(s.manager.popupWidget, &popup);
    s.Take();
    // The popup is removed before the press is dispatched: its leave comes first, and the same
    // press then goes on to the widget underneath.
    s.manager.HandleMouseDown(500, 500, 1);
    EXPECT_FALSE(s.manager.HasChild(&popup));
    EXPECT_EQ(s.manager.popupWidget, nullptr);
    EXPECT_EQ(popup.manager, nullptr);
    EXPECT_EQ(s.Take(),
              (Log{"popup:leave", "back:enter", "back:move500,500", "back:press500,500 b0 c1"}));
}

TEST(WidgetManagerDispatch, DisabledCoverBlocksWhatIsBehind) {
    Scene s;
    LoggingWidget behind(nullptr, "behind", 0, 0, 100, 100),
        cover(nullptr, "cover", 0, 0, 100, 100);
    s.Add(behind);
    s.Add(cover);
    // The cover is still the topmost widget at the point. The search for an enabled widget stops
    // at it and finds nothing, instead of going on to the one behind.
    cover.disabled = true;
    s.manager.HandleMouseMove(50, 50);
    s.manager.HandleMouseDown(50, 50, 1);
    s.manager.HandleMouseUp(50, 50, 1);
    EXPECT_TRUE(s.Take().empty());
    EXPECT_EQ(s.manager.captureWidget, nullptr);
    // Hidden or not mouse-visible covers do not block.
    for (auto hide : {+[](LoggingWidget& w) { w.visible = false; },
                      +[](LoggingWidget& w) { w.mouseVisible = false; }}) {
        LoggingWidget other(nullptr, "other", 0, 0, 100, 100);
        s.Add(other);
        // The newly added widget lies in front, so the cover is raised over it. Finding other then
        // shows that the search looked through the cover.
        s.manager.RaiseChild(&cover);
        // hide is a function pointer: the unary plus converts both lambdas to the same type, which
        // the braced list needs.
        hide(cover);
        int lx = -1, ly = -1;
        EXPECT_EQ(s.manager.FindEnabledWidgetAt(50, 50, lx, ly), &other);
        // Both flags are restored so that the second round tests its own flag and not the leftover
        // of the first.
        cover.visible = cover.mouseVisible = true;
        s.manager.RemoveChild(&other);
    }
}

TEST(WidgetManagerDispatch, HitTestSearchesChildrenOutsideTheirParentAndUsesInsets) {
    Scene s;
    LoggingWidget box(nullptr, "box", 100, 100, 50, 50);
    LoggingWidget outside(nullptr, "outside", 60, 0, 10, 10);  // beyond the box's right edge
    s.Add(box);
    box.AddChild(&outside);
    int lx = 0, ly = 0;
    // The box ends at x 150, while the child covers 160 to 169. The children are searched even
    // where the point misses their parent, and the result is relative to the child: 165 - 160 = 5.
    EXPECT_EQ(s.manager.FindWidgetAt(165, 105, lx, ly), &outside);
    EXPECT_EQ(lx, 5);
    EXPECT_EQ(ly, 5);
    // A negative top inset extends the hit area upward.
    box.mouseInsets = {0, -10, 0, 0};
    // The inset moves the top of the hit area from 100 to 90. The local position still counts from
    // the widget's real corner, so 95 becomes -5.
    EXPECT_EQ(s.manager.FindWidgetAt(120, 95, lx, ly), &box);
    EXPECT_EQ(ly, -5);
    // The right and bottom edges are outside.
    box.mouseInsets = {};
    // Marker values: a search that finds nothing must leave the output coordinates untouched.
    lx = ly = 77;
    EXPECT_EQ(s.manager.FindWidgetAt(150, 120, lx, ly), nullptr);
    EXPECT_EQ(lx, 77);
    box.RemoveChild(&outside);
}

TEST(WidgetManagerModal, PushAndPopWithTheDefaultModifier) {
    Scene s;
    LoggingWidget screen(nullptr, "screen", 0, 0, 800, 600);
    LoggingWidget dialog(nullptr, "dialog", 200, 120, 400, 200);
    LoggingWidget ok(nullptr, "ok", 24, 150, 172, 30);
    screen.acceptsFocus = true;
    s.Add(screen);
    s.manager.FocusWidget(&screen);
    s.Add(dialog);
    dialog.AddChild(&ok);
    ok.log = &s.log;
    s.Take();

    // The push saves the current modal state and focus on the stack, then takes the focus away
    // from the screen, which now lies behind the dialog.
    s.manager.PushModalWidget(&dialog);
    EXPECT_EQ(s.Take(), Log{"screen:focus-"});
    EXPECT_EQ(s.manager.focusWidget, nullptr);
    // Behind the dialog nothing is found, in front of it the button is.
    s.manager.HandleMouseDown(10, 10, 1);
    s.manager.HandleMouseUp(10, 10, 1);
    EXPECT_TRUE(s.Take().empty());
    s.manager.HandleMouseDown(230, 280, 1);
    s.manager.HandleMouseUp(230, 280, 1);
    // The press is local through the whole chain, 230 - 200 - 24 = 6. The release goes through the
    // capture and subtracts just the button's own position: 230 - 24 = 206 and 280 - 150 = 130.
    EXPECT_EQ(s.Take(),
              (Log{"ok:enter", "ok:move6,10", "ok:press6,10 b0 c1", "ok:release206,130 b0 c1"}));
    // The update and draw walks give the screen the behind word.
    ModalFlagSet flags = s.manager.GetModalFlagSet();
    // The walk runs from back to front, so with a modal widget present it starts as not yet
    // reached. The flags behind it are 61 without 48, which is 13.
    EXPECT_FALSE(flags.reachedModal);
    EXPECT_EQ(flags.behindFlags, 61 & ~48);

    s.manager.PopModalWidget(&screen);  // not pushed for it: nothing
    EXPECT_EQ(s.manager.modalWidget, &dialog);
    s.manager.PopModalWidget(&dialog);
    EXPECT_EQ(s.manager.modalWidget, nullptr);
    EXPECT_EQ(s.manager.focusWidget, &screen);
    EXPECT_EQ(s.Take(), Log{"screen:focus+"});
    EXPECT_TRUE(s.manager.modalStack.empty());
}

TEST(WidgetManagerModal, NestedStatesAndARemovedModalWidget) {
    Scene s;
    LoggingWidget screen(nullptr, "screen", 0, 0, 800, 600), first(nullptr, "first", 0, 0, 10, 10),
        second(nullptr, "second", 20, 0, 10, 10);
    s.Add(screen);
    s.Add(first);
    s.Add(second);
    s.manager.PushModalWidget(&first);
    // This push brings its own modifier in place of the default one. Popping it must bring back
    // the first dialog's modifier, whose remove part is 48.
    s.manager.PushModalWidget(&second, {0, WIDGETFLAGS_ALLOW_MOUSE});
    s.manager.PopModalWidget(&second);
    EXPECT_EQ(s.manager.modalWidget, &first);
    EXPECT_EQ(s.manager.belowModalMasks.removeFlags, 48);

    s.manager.PushModalWidget(&second);
    // The first dialog goes away while the second is up: popping the second
    // unwinds the first's state too.
    s.manager.RemoveChild(&first);
    // A stack entry keeps the state from before its push, along with the widget it was pushed for.
    // Removing first clears the saved pointer to it, while pushedFor still names second.
    EXPECT_EQ(s.manager.modalStack.back().modalWidget, nullptr);
    EXPECT_EQ(s.manager.modalStack.back().pushedFor, &second);
    // The restored modal widget is null although an entry is left, so the pop goes on and unwinds
    // that one too. Otherwise the first dialog's modifier would stay in force with no dialog to
    // end it.
    s.manager.PopModalWidget(&second);
    EXPECT_TRUE(s.manager.modalStack.empty());
    EXPECT_EQ(s.manager.modalWidget, nullptr);
    EXPECT_EQ(s.manager.belowModalMasks.removeFlags, 0);
}

TEST(WidgetManagerModal, RemovedDialogIsStillPoppedByItsEntry) {
    // A dialog is closed by removing it first and popping its state after.
    Scene s;
    LoggingWidget screen(nullptr, "screen", 0, 0, 800, 600), dialog(nullptr, "dialog", 0, 0, 9, 9);
    screen.acceptsFocus = true;
    s.Add(screen);
    s.manager.FocusWidget(&screen);
    s.Add(dialog);
    s.manager.PushModalWidget(&dialog);
    // Removal clears modalWidget but leaves the stack entry. The pop finds that entry by the
    // widget it was pushed for, and so can still give the focus back to the screen.
    s.manager.RemoveChild(&dialog);
    EXPECT_EQ(s.manager.modalWidget, nullptr);
    s.manager.PopModalWidget(&dialog);
    EXPECT_TRUE(s.manager.modalStack.empty());
    EXPECT_EQ(s.manager.focusWidget, &screen);
}

TEST(WidgetManagerKeys, FocusLossReleasesHeldKeysInCodeOrderToTheFocusWidget) {
    Scene s;
    LoggingWidget field(nullptr, "field");
    s.Add(field);
    s.manager.FocusWidget(&field);
    s.manager.HandleKeyDown(65);
    s.manager.HandleKeyDown(16);
    s.Take();
    s.manager.WindowFocusLost();
    // Keys are released by ascending code, not in the order pressed, and before the focus loss is
    // reported. The manager keeps its focus widget, so a gain can return the focus to it.
    EXPECT_EQ(s.Take(), (Log{"field:keyup16", "field:keyup65", "field:focus-"}));
    EXPECT_EQ(s.manager.focusWidget, &field);
    s.manager.WindowFocusGained();
    EXPECT_EQ(s.Take(), Log{"field:focus+"});
}

TEST(WidgetManagerKeys, OutOfTableKeysStillReachTheFocusWidget) {
    Scene s;
    LoggingWidget field(nullptr, "field");
    s.Add(field);
    s.manager.FocusWidget(&field);
    s.Take();
    // A copy of the whole table, to show that neither out-of-range code changed any entry.
    auto before = s.manager.keyDown;
    s.manager.HandleKeyDown(300);
    s.manager.HandleKeyUp(-4);
    EXPECT_EQ(s.manager.keyDown, before);
    EXPECT_EQ(s.Take(), (Log{"field:keydown300", "field:keyup-4"}));
    s.manager.HandleMouseWheel(-2);
    // 0xE9 - 256 is -23, the value a signed char gives for this character. The widget receives it
    // as 233.
    s.manager.HandleChar(0xE9 - 256);
    EXPECT_EQ(s.Take(), (Log{"field:wheel-2", "field:char233"}));
}

TEST(WidgetManagerKeys, CtrlTabGoesToItsTarget) {
    Scene s;
    LoggingWidget field(nullptr, "field"), target(nullptr, "target");
    s.Add(field);
    s.Add(target);
    s.manager.FocusWidget(&field);
    s.Take();
    s.manager.HandleKeyDown(17);
    s.manager.HandleKeyDown(9);
    s.manager.HandleChar(9);  // no target yet: nowhere
    s.manager.ctrlTabTarget = &target;
    s.manager.HandleChar(9);
    // With Ctrl still down this release leaves no line in the log. Once Ctrl is up, Tab characters
    // go to the focus widget again.
    s.manager.HandleKeyUp(9);
    s.manager.HandleKeyUp(17);
    s.manager.HandleChar(9);
    EXPECT_EQ(s.Take(), (Log{"field:keydown17", "field:keydown9", "target:char9", "field:keyup17",
                             "field:char9"}));
}

TEST(WidgetManagerFocus, FocusRulesAndWindowFocus) {
    Scene s;
    LoggingWidget a(nullptr, "a"), b(nullptr, "b");
    LoggingWidget stranger(nullptr, "stranger");
    s.Add(a);
    s.Add(b);
    s.manager.FocusWidget(&a);
    // Focusing the widget that already has the focus reports nothing, so the log holds a single
    // gain for a.
    s.manager.FocusWidget(&a);
    s.manager.FocusWidget(&stranger);  // not in the tree: the focus becomes none
    EXPECT_EQ(s.manager.focusWidget, nullptr);
    s.manager.WindowFocusLost();
    s.manager.FocusWidget(&b);  // no FocusGained while the window lacks the focus
    EXPECT_EQ(s.manager.focusWidget, &b);
    EXPECT_EQ(s.Take(), (Log{"a:focus+", "a:focus-"}));
    // A press on nothing leaves the focus.
    s.manager.HandleMouseDown(5, 5, 1);
    EXPECT_EQ(s.manager.focusWidget, &b);
}

TEST(WidgetManagerButtons, ReleaseHeldButtonsTellsTheCaptureWidgetInButtonOrder) {
    Scene s;
    LoggingWidget w(nullptr, "w", 10, 20, 100, 100);
    s.Add(w);
    // Pressed in the order 3, -1, 1, so that the releases in order 0, 1, 2 below cannot simply
    // repeat the press order.
    s.manager.HandleMouseDown(30, 40, 3);
    s.manager.HandleMouseDown(30, 40, -1);
    s.manager.HandleMouseDown(30, 40, 1);
    s.Take();
    s.manager.ReleaseHeldButtons();
    EXPECT_EQ(s.Take(),
              (Log{"w:release20,20 b0 c1", "w:release20,20 b1 c1", "w:release20,20 b2 c1"}));
    EXPECT_EQ(s.manager.heldButtons, 0);
    EXPECT_EQ(s.manager.captureWidget, nullptr);
}

TEST(WidgetManagerDraw, DrawsDirtyVisibleTopLevelWidgetsWithTheirSubtrees) {
    Scene s;
    // The source origin is subtracted when drawing: a at 100, 50 is drawn at 90, 30, and its child
    // at 5, 6 inside it lands at 95, 36.
    s.manager.SetMouseMapping({0, 0, 800, 600}, {10, 20, 800, 600});
    LoggingWidget a(nullptr, "a", 100, 50, 10, 10), b(nullptr, "b", 300, 0, 10, 10),
        hidden(nullptr, "hidden", 0, 0, 10, 10), inner(nullptr, "inner", 5, 6, 2, 2);
    s.Add(a);
    s.Add(b);
    s.Add(hidden);
    a.AddChild(&inner);
    inner.log = &s.log;
    hidden.visible = false;
    inner.dirty = false;  // children are drawn whether dirty or not
    b.dirty = false;
    hidden.dirty = true;
    s.Take();
    EXPECT_TRUE(s.manager.DrawDirtyWidgets());
    EXPECT_EQ(s.Take(), (Log{"a:draw@90,30", "inner:draw@95,36"}));
    EXPECT_FALSE(a.dirty);
    EXPECT_TRUE(hidden.dirty);  // invisible widgets keep their flag
    // The first pass cleared the drawn flags, and a dirty widget that is invisible does not count
    // as work.
    EXPECT_FALSE(s.manager.DrawDirtyWidgets());
    EXPECT_TRUE(s.Take().empty());

    // Behind a modal widget whose modifier removes the draw bit nothing draws.
    a.dirty = b.dirty = true;
    // b is the modal widget itself and keeps the full flags, so it draws; a lies behind it and
    // loses the draw bit.
    s.manager.PushModalWidget(&b, {0, WIDGETFLAGS_DRAW});
    s.manager.DrawDirtyWidgets();
    EXPECT_EQ(s.Take(), Log{"b:draw@290,-20"});
    s.manager.PopModalWidget(&b);
}

TEST(WidgetManagerDraw, OverlaysByPriorityThenQueueOrder) {
    Scene s;
    LoggingWidget board(nullptr, "board", 0, 0, 800, 600);
    LoggingWidget dialog(nullptr, "dialog", 200, 120, 400, 200);
    LoggingWidget p2a(nullptr, "p2a"), p0(nullptr, "p0"), p2b(nullptr, "p2b"), p1(nullptr, "p1");
    s.Add(board);
    s.Add(dialog);
    // These widgets are not added to the tree, so Scene::Add does not give them the log. They are
    // drawn only through the overlay queue.
    for (LoggingWidget* w : {&p2a, &p0, &p2b, &p1})
        w->log = &s.log;
    // Before a widget draws, queued overlays of lower priority are flushed. Here p0 comes before
    // the dialog, while p1, equal to the dialog's priority, waits until after it.
    dialog.overlayPriority = 1;
    board.onDraw = [&](Graphics&) {
        s.manager.QueueOverlay(&p2a, 2);
        s.manager.QueueOverlay(&p0, 0);
        s.manager.QueueOverlay(&p2b, 2);
        s.manager.QueueOverlay(&p1, 1);
    };
    s.Take();
    s.manager.DrawDirtyWidgets();
    EXPECT_EQ(s.Take(), (Log{"board:draw@0,0", "p0:overlay0", "dialog:draw@200,120", "p1:overlay1",
                             "p2a:overlay2", "p2b:overlay2"}));
    EXPECT_TRUE(s.manager.overlayQueue.empty());
    // The pass must leave the queue state as it found it, or the next pass would flush overlays
    // that are no longer queued.
    EXPECT_EQ(s.manager.lowestQueuedPriority, WidgetManager::kNoQueuedPriority);
    EXPECT_EQ(s.manager.passGraphics, nullptr);
}

TEST(WidgetManagerTree, RemovingTheCaptureWidgetReleasesItsButtons) {
    Scene s;
    LoggingWidget w(nullptr, "w", 0, 0, 100, 100);
    w.acceptsFocus = true;
    s.Add(w);
    s.manager.HandleMouseDown(10, 10, 1);
    s.Take();
    s.manager.RemoveChild(&w);
    // The widget is told while it is still attached: leave first, then a release at the last mouse
    // position for the held button, then the loss of focus that the press had given it.
    EXPECT_EQ(s.Take(), (Log{"w:leave", "w:release10,10 b0 c1", "w:focus-"}));
    EXPECT_EQ(s.manager.captureWidget, nullptr);
    EXPECT_EQ(s.manager.mouseOverWidget, nullptr);
    EXPECT_EQ(s.manager.focusWidget, nullptr);
    EXPECT_EQ(w.manager, nullptr);
}

TEST(WidgetManagerTree, AddingUnderTheRestingMouseEntersAtOnce) {
    Scene s;
    s.manager.HandleMouseMove(50, 50);
    LoggingWidget w(nullptr, "w", 0, 0, 100, 100);
    s.Add(w);
    EXPECT_EQ(s.Take(), (Log{"w:enter", "w:move50,50"}));
    // Hiding is treated like a move away: the leave is sent at once from the remembered mouse
    // position, without waiting for mouse input.
    w.SetVisible(false);
    EXPECT_EQ(s.Take(), Log{"w:leave"});
}

}  // namespace
}  // namespace Tamo
