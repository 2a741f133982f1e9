// The container mechanisms: depth order, the update walk, invalidation with
// overlaps, and what happens when widgets are moved between or destroyed in trees.
#include <gtest/gtest.h>

#include <memory>

#include "tests/framework/widgets/WidgetTestSupport.h"

namespace Tamo {
namespace {

using TamoTest::Log;
using TamoTest::LoggingWidget;
using TamoTest::Order;

// Five children with depth orders 0, 5, 0, 5, 3 added in that order.
struct DepthFixture {
    // The widgets are members, not heap objects. The destructor body empties the manager first,
    // with false as the first argument so that nothing is deleted, and only then do the members
    // go, in reverse order.
    WidgetManager manager{nullptr};
    LoggingWidget a{nullptr, "a0", 0, 0, 1, 1, 0};
    LoggingWidget b{nullptr, "b5", 0, 0, 1, 1, 5};
    LoggingWidget c{nullptr, "c0", 0, 0, 1, 1, 0};
    LoggingWidget d{nullptr, "d5", 0, 0, 1, 1, 5};
    LoggingWidget e{nullptr, "e3", 0, 0, 1, 1, 3};
    DepthFixture() {
        for (Widget* w : {&a, &b, &c, &d, &e})
            manager.AddChild(w);
    }
    ~DepthFixture() { manager.RemoveAllChildren(false, false); }
};

TEST(WidgetContainerOrder, AddingKeepsDepthOrderAndPlacementOrder) {
    DepthFixture f;
    // c0 has the same order as a0 and was added later, so it stands after it. e3 came last but
    // lands between the zeros and the fives.
    EXPECT_EQ(Order(f.manager), "a0 c0 e3 b5 d5");
}

TEST(WidgetContainerOrder, MovesStayInsideTheirDepthBand) {
    struct Case {
        const char* what;
        std::function<void(DepthFixture&)> move;
        const char* expected;
    };
    // Each case starts from a0 c0 e3 b5 d5. A child moves only within the run of equal depth
    // order: lowering d5 takes it past b5 but not past e3, and raising a child that is already
    // last in its run leaves the list as it was.
    const Case cases[] = {
        {"lower d5", [](DepthFixture& f) { f.manager.LowerChild(&f.d); }, "a0 c0 e3 d5 b5"},
        {"raise b5", [](DepthFixture& f) { f.manager.RaiseChild(&f.b); }, "a0 c0 e3 d5 b5"},
        {"raise d5 (already last)", [](DepthFixture& f) { f.manager.RaiseChild(&f.d); },
         "a0 c0 e3 b5 d5"},
        {"lower a0", [](DepthFixture& f) { f.manager.LowerChild(&f.a); }, "a0 c0 e3 b5 d5"},
        {"lower c0", [](DepthFixture& f) { f.manager.LowerChild(&f.c); }, "c0 a0 e3 b5 d5"},
        // Cannot go behind children of lower order: lands before the first 5.
        {"d5 behind a0", [](DepthFixture& f) { f.manager.PlaceChildBehind(&f.d, &f.a); },
         "a0 c0 e3 d5 b5"},
        {"c0 behind a0", [](DepthFixture& f) { f.manager.PlaceChildBehind(&f.c, &f.a); },
         "c0 a0 e3 b5 d5"},
        {"a0 in front of c0", [](DepthFixture& f) { f.manager.PlaceChildInFront(&f.a, &f.c); },
         "c0 a0 e3 b5 d5"},
        // A reference that is not a child, or the child itself, means the end.
        {"b5 behind itself", [](DepthFixture& f) { f.manager.PlaceChildBehind(&f.b, &f.b); },
         "a0 c0 e3 d5 b5"},
        {"a0 behind stranger",
         [](DepthFixture& f) {
             // Used only as a reference and never added. It gives no position in the list, so a0
             // goes to the front end of the zeros, after c0 and still behind e3.
             LoggingWidget stranger(nullptr, "x");
             f.manager.PlaceChildBehind(&f.a, &stranger);
         },
         "c0 a0 e3 b5 d5"},
        // A changed order field takes effect only when the child is re-sorted.
        {"e becomes 9 and is raised",
         [](DepthFixture& f) {
             f.e.depthOrder = 9;
             // The name stays e3 although the order is now 9. The raise takes it past both fives
             // to the end of the list.
             f.manager.RaiseChild(&f.e);
         },
         "a0 c0 b5 d5 e3"},
        {"e becomes 9, not raised", [](DepthFixture& f) { f.e.depthOrder = 9; }, "a0 c0 e3 b5 d5"},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so that one move or changed order field can't affect the
        // next expectation.
        DepthFixture f;
        c.move(f);
        EXPECT_EQ(Order(f.manager), c.expected) << c.what;
    }
}

TEST(WidgetContainerOrder, AddingAChildTwiceChangesNothing) {
    WidgetManager manager(nullptr);
    LoggingWidget a(nullptr, "a", 0, 0, 10, 10);
    manager.AddChild(&a);
    // Cleared after the first AddChild, so a flag found set below could only come from the second
    // call.
    manager.dirty = false;
    a.dirty = false;
    manager.AddChild(&a);
    EXPECT_EQ(manager.children.size(), 1u);
    EXPECT_FALSE(manager.dirty);
    EXPECT_FALSE(a.dirty);
    manager.RemoveChild(&a);
}

// Regression: a widget added to a second parent stayed in the first one's list.
TEST(WidgetContainerOrder, AddingToASecondParentRemovesItFromTheFirst) {
    WidgetManager manager(nullptr);
    LoggingWidget first(nullptr, "first", 0, 0, 50, 50);
    LoggingWidget second(nullptr, "second", 100, 0, 50, 50);
    LoggingWidget child(nullptr, "child", 1, 1, 5, 5);
    manager.AddChild(&first);
    manager.AddChild(&second);
    first.AddChild(&child);
    manager.FocusWidget(&child);
    // Without this check the null focus expected after the move would also hold if the child had
    // never had the focus.
    ASSERT_EQ(manager.focusWidget, &child);

    second.AddChild(&child);
    EXPECT_FALSE(first.HasChild(&child));
    EXPECT_TRUE(second.HasChild(&child));
    EXPECT_EQ(child.parent, &second);
    EXPECT_EQ(child.manager, &manager);
    // It left the tree on the way, through the first parent's RemoveChild.
    EXPECT_EQ(manager.focusWidget, nullptr);
    // The widgets live on the stack, so they are detached here and not deleted.
    manager.RemoveAllChildren(false, true);
}

// Widgets whose Update runs something against the manager's list.
struct WalkFixture {
    // Declared before the widgets that hold its address, so it is destroyed after them.
    Log log;
    WidgetManager manager{nullptr};
    LoggingWidget a{&log, "a"}, b{&log, "b"}, c{&log, "c"}, d{&log, "d"};
    LoggingWidget e{&log, "e"};  // not in the tree at first
    WalkFixture() {
        for (Widget* w : {&a, &b, &c, &d})
            manager.AddChild(w);
    }
    ~WalkFixture() { manager.RemoveAllChildren(false, false); }
};

TEST(WidgetContainerUpdate, ChangesDuringTheWalkVisitEachChildOnce) {
    struct Case {
        const char* what;
        std::function<void(WalkFixture&)> arrange;
        const char* expected;
    };
    // The list starts as a b c d and b acts in its own update. Lowering d makes it d a b c: d is
    // now behind the walk's position and misses this round. Raising b makes it a c d b, yet b
    // isn't updated a second time. An added e goes to the end, ahead of the walk, and is reached
    // in the same round.
    const Case cases[] = {
        {"nothing", [](WalkFixture&) {}, "a b c d"},
        {"b removes itself",
         [](WalkFixture& f) { f.b.onUpdate = [&f] { f.manager.RemoveChild(&f.b); }; }, "a b c d"},
        {"b removes c",
         [](WalkFixture& f) { f.b.onUpdate = [&f] { f.manager.RemoveChild(&f.c); }; }, "a b d"},
        {"b removes itself and c",
         [](WalkFixture& f) {
             // Two removals in one callback: once b is gone, the second takes away the very child
             // the walk would go to next, and it must still continue with d.
             f.b.onUpdate = [&f] {
                 f.manager.RemoveChild(&f.b);
                 f.manager.RemoveChild(&f.c);
             };
         },
         "a b d"},
        {"b raises itself",
         [](WalkFixture& f) { f.b.onUpdate = [&f] { f.manager.RaiseChild(&f.b); }; }, "a b c d"},
        {"b lowers d", [](WalkFixture& f) { f.b.onUpdate = [&f] { f.manager.LowerChild(&f.d); }; },
         "a b c"},
        {"b adds e in front",
         [](WalkFixture& f) { f.b.onUpdate = [&f] { f.manager.AddChild(&f.e); }; }, "a b c d e"},
    };
    for (const Case& c : cases) {
        WalkFixture f;
        c.arrange(f);
        f.manager.UpdateWidgets();
        std::string visited;
        for (const std::string& entry : f.log) {
            // Only update entries count, cut down to the widget's name: a:update becomes a.
            if (entry.ends_with(":update"))
                visited += (visited.empty() ? "" : " ") + entry.substr(0, entry.find(':'));
        }
        EXPECT_EQ(visited, c.expected) << c.what;
        // The walk is over: removing a child later leaves the position alone.
        EXPECT_TRUE(f.manager.walkMoved) << c.what;
        EXPECT_TRUE(f.manager.walkPosition == f.manager.children.end()) << c.what;
    }
}

TEST(WidgetContainerUpdate, FlagsDecideWhoIsUpdatedAndInvalidated) {
    Log log;
    WidgetManager manager(nullptr);
    LoggingWidget parent(&log, "p", 0, 0, 10, 10), child(&log, "c", 0, 0, 5, 5);
    manager.AddChild(&parent);
    parent.AddChild(&child);
    // The parent's masks switch updates off for its subtree and ask for repaints.
    parent.flagMasks = {WIDGETFLAGS_MARK_DIRTY, WIDGETFLAGS_UPDATE};
    // Cleared after the AddChild calls, so a dirty parent below is the work of the update walk.
    parent.dirty = child.dirty = false;
    manager.UpdateWidgets();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(parent.dirty);
    // Masks act on the subtree only: a sibling after it is updated.
    LoggingWidget sibling(&log, "s");
    // The sibling comes after the parent in the list. It is updated only if the parent's masks
    // were taken back once its subtree was done.
    manager.AddChild(&sibling);
    manager.UpdateWidgets();
    EXPECT_EQ(log, Log{"s:update"});
    manager.RemoveAllChildren(false, true);
}

TEST(WidgetContainerUpdate, ThrowingUpdateRestoresTheFlagWords) {
    WidgetManager manager(nullptr);
    LoggingWidget a(nullptr, "a");
    // The first mask adds flags and the second removes them. This one switches updates off below
    // a, and inner's own mask switches them on again, so inner does update and its exception
    // passes through two levels of changed flags.
    a.flagMasks = {0, WIDGETFLAGS_UPDATE};
    LoggingWidget inner(nullptr, "inner");
    inner.onUpdate = [] { throw 1; };
    a.AddChild(&inner);
    manager.AddChild(&a);
    // Held by the test and passed to UpdateTree directly, so that the flag words can still be read
    // after the exception.
    ModalFlagSet flags = manager.GetModalFlagSet();
    inner.flagMasks = {WIDGETFLAGS_UPDATE, 0};
    manager.updateCount = manager.lastUpdateStep = 1;
    EXPECT_THROW(manager.UpdateTree(flags), int);
    EXPECT_EQ(flags.inFrontFlags, 61);
    EXPECT_EQ(flags.behindFlags, 61);
    // The walk position is back at rest, so the next walk starts cleanly.
    EXPECT_TRUE(a.walkPosition == a.children.end());
    manager.RemoveAllChildren(false, true);
}

// Top-level Z (full screen, backmost), A (opaque, contains B), B (frontmost).
struct OverlapFixture {
    WidgetManager manager{nullptr};
    LoggingWidget z{nullptr, "z", 0, 0, 800, 600};
    LoggingWidget a{nullptr, "a", 100, 100, 300, 300};
    LoggingWidget b{nullptr, "b", 150, 150, 50, 50};
    OverlapFixture() {
        manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
        for (Widget* w : {&z, &a, &b})
            manager.AddChild(w);
        Clean();
    }
    ~OverlapFixture() { manager.RemoveAllChildren(false, false); }
    // Includes the manager's own flag, which the cases check separately from the widgets.
    void Clean() { manager.dirty = z.dirty = a.dirty = b.dirty = false; }
    // Names come in the fixed order z, a, b, whatever the order of marking, so the expected
    // strings show which widgets are dirty and not which was marked first.
    std::string Dirty() const {
        std::string out;
        for (const LoggingWidget* w : {&z, &a, &b}) {
            if (w->dirty)
                out += w->name;
        }
        return out;
    }
};

TEST(WidgetContainerInvalidate, OverlapCases) {
    struct Case {
        const char* what;
        std::function<void(OverlapFixture&)> act;
        const char* dirty;
    };
    // Invalidating with overlaps works backwards from the widget until it meets one that hides
    // everything behind it: visible, opaque, not marked noCover, and containing the whole area.
    // That cover is repainted too, and what lies behind it is spared. Here b spans 150 to 200 and
    // lies inside a, which spans 100 to 400, so a is normally the cover and z stays untouched.
    const Case cases[] = {
        {"B with overlaps: A covers it, Z spared",
         [](OverlapFixture& f) { f.b.InvalidateWithOverlaps(); }, "ab"},
        {"B opaque plain", [](OverlapFixture& f) { f.b.Invalidate(); }, "b"},
        {"B transparent plain: down to the opaque cover",
         [](OverlapFixture& f) {
             f.b.hasTransparency = true;
             f.b.Invalidate();
         },
         "ab"},
        {"A transparent too: down to Z",
         [](OverlapFixture& f) {
             // a can no longer serve as the cover, so the search passes it, marks it and goes on
             // to z.
             f.a.hasTransparency = true;
             f.b.InvalidateWithOverlaps();
         },
         "zab"},
        {"A no-cover: Z repainted",
         [](OverlapFixture& f) {
             f.a.noCover = true;
             f.b.InvalidateWithOverlaps();
         },
         "zab"},
        {"A hidden: Z is the cover",
         [](OverlapFixture& f) {
             // Set directly, so that hiding a marks nothing by itself. A hidden widget is neither
             // a cover nor marked, which leaves z and b.
             f.a.visible = false;
             f.b.InvalidateWithOverlaps();
         },
         "zb"},
        {"A opaque plain: B in front repainted", [](OverlapFixture& f) { f.a.Invalidate(); }, "ab"},
        {"B moved off A's edge: A no longer covers it",
         [](OverlapFixture& f) {
             // b now spans 380 to 430 while a ends at 400. They still overlap, so a is repainted,
             // but a no longer contains b and z is needed as well.
             f.b.x = 380;
             f.b.InvalidateWithOverlaps();
         },
         "zab"},
        {"hiding B repaints what is behind", [](OverlapFixture& f) { f.b.SetVisible(false); },
         "ab"},
        {"showing A repaints it and B in front",
         [](OverlapFixture& f) {
             // Hidden through the field first, so that the SetVisible call below is a real change.
             // a is opaque and is its own cover, so z isn't marked.
             f.a.visible = false;
             f.a.SetVisible(true);
         },
         "ab"},
        {"same bounds: nothing", [](OverlapFixture& f) { f.b.SetBounds(150, 150, 50, 50); }, ""},
        {"one pixel move", [](OverlapFixture& f) { f.b.MoveTo(151, 150); }, "ab"},
        {"colour entry", [](OverlapFixture& f) { f.b.SetColorEntry(0, Color(1, 2, 3)); }, "b"},
    };
    for (const Case& c : cases) {
        OverlapFixture f;
        c.act(f);
        EXPECT_EQ(f.Dirty(), c.dirty) << c.what;
        // The manager's flag is checked only for cases that expect a dirty widget.
        if (*c.dirty != '\0') {
            EXPECT_TRUE(f.manager.dirty) << c.what;
        }
    }
}

TEST(WidgetContainerInvalidate, BelowTheTopOnlyTheTopLevelWidgetIsMarked) {
    OverlapFixture f;
    // On screen it covers 105 to 115, well clear of b at 150. b is still marked below, because the
    // top level works with the bounds of a and not with those of inner.
    LoggingWidget inner(nullptr, "inner", 5, 5, 10, 10);
    f.a.AddChild(&inner);
    f.Clean();
    // The fixture's Clean doesn't know this widget.
    inner.dirty = false;
    inner.InvalidateWithOverlaps();
    EXPECT_TRUE(inner.dirty);
    // A with its overlaps at the top level: Z is the cover behind it, B in front.
    EXPECT_EQ(f.Dirty(), "zab");
    f.a.RemoveChild(&inner);
}

TEST(WidgetContainerGeometry, OverlapsIsStrictAndPointTestsDifferAtTheEdge) {
    const struct {
        Rect first, second;
        bool overlaps;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 10, 10}, false},  // shared edge
        {{0, 0, 10, 10}, {9, 9, 10, 10}, true},
        {{0, 0, 0, 0}, {0, 0, 10, 10}, false},  // no area
        {{5, 5, 1, 1}, {0, 0, 10, 10}, true},
    };
    for (const auto& c : cases) {
        LoggingWidget a(nullptr, "a", c.first.x, c.first.y, c.first.width, c.first.height);
        LoggingWidget b(nullptr, "b", c.second.x, c.second.y, c.second.width, c.second.height);
        // Asked both ways round, since the answer mustn't depend on which widget is the receiver.
        EXPECT_EQ(a.Overlaps(&b), c.overlaps);
        EXPECT_EQ(b.Overlaps(&a), c.overlaps);
    }

    WidgetManager manager(nullptr);
    LoggingWidget top(nullptr, "top", 100, 100, 50, 20);
    LoggingWidget inner(nullptr, "inner", 10, 5, 4, 4);
    manager.AddChild(&top);
    top.AddChild(&inner);
    // top spans x 100 to 150 and y 100 to 120. IsPointInWidget counts the far edge as inside,
    // while ContainsPoint stops one pixel before it, at 149 and 119.
    EXPECT_TRUE(IsPointInWidget(&top, 150, 120));
    EXPECT_FALSE(top.ContainsPoint(150, 120));
    EXPECT_TRUE(top.ContainsPoint(149, 119));
    // The parent's position plus its own: 100 + 10 and 100 + 5. With a size of 4 and the far edge
    // counted, the last point inside is 114, 109.
    EXPECT_EQ(inner.GetScreenPosition(), Point(110, 105));
    EXPECT_TRUE(IsPointInWidget(&inner, 114, 109));
    EXPECT_FALSE(IsPointInWidget(&inner, 115, 109));
    top.mouseInsets = {5, 5, 5, 5};
    // Insets move the origin in and shrink the size on both sides: 100 + 5 = 105, 50 - 5 - 5 = 40
    // and 20 - 5 - 5 = 10.
    EXPECT_EQ(top.GetMouseRect(), Rect(105, 105, 40, 10));
    manager.RemoveAllChildren(false, true);
}

TEST(WidgetContainerTree, IsDrawnBeforeFollowsTheDrawingOrder) {
    WidgetManager manager(nullptr);
    LoggingWidget back(nullptr, "back"), front(nullptr, "front"), inBack(nullptr, "inBack");
    manager.AddChild(&back);
    manager.AddChild(&front);
    back.AddChild(&inBack);
    LoggingWidget stranger(nullptr, "stranger");
    EXPECT_TRUE(manager.IsDrawnBefore(&back, &front));
    EXPECT_TRUE(manager.IsDrawnBefore(&inBack, &front));
    EXPECT_TRUE(manager.IsDrawnBefore(&back, &inBack));  // a container before its children
    EXPECT_FALSE(manager.IsDrawnBefore(&front, &inBack));
    // The stranger isn't in the tree. A widget that is in it counts as drawn before one that
    // isn't, and the reverse question gives false.
    EXPECT_TRUE(manager.IsDrawnBefore(&front, &stranger));
    EXPECT_FALSE(manager.IsDrawnBefore(&stranger, &front));
    manager.RemoveAllChildren(false, true);
}

TEST(WidgetContainerTree, RemoveAllChildrenDeletesTheWholeSubtreeWhenAsked) {
    WidgetManager manager(nullptr);
    // Allocated with new because the manager deletes all three below. The pointers must not be
    // used after that call.
    auto* outer = new LoggingWidget(nullptr, "outer");
    auto* inner = new LoggingWidget(nullptr, "inner");
    auto* innermost = new LoggingWidget(nullptr, "innermost");
    manager.AddChild(outer);
    outer->AddChild(inner);
    inner->AddChild(innermost);
    manager.RemoveAllChildren(true, true);  // ASan reports a leak or a double delete
    EXPECT_TRUE(manager.children.empty());

    LoggingWidget kept(nullptr, "kept"), keptChild(nullptr, "keptChild");
    manager.AddChild(&kept);
    kept.AddChild(&keptChild);
    // With both arguments false only the link between manager and kept is cut: keptChild loses its
    // manager but stays in the list of kept.
    manager.RemoveAllChildren(false, false);
    EXPECT_EQ(kept.parent, nullptr);
    EXPECT_EQ(kept.manager, nullptr);
    EXPECT_EQ(keptChild.manager, nullptr);  // detached with its parent
    EXPECT_EQ(keptChild.parent, &kept);
    kept.RemoveChild(&keptChild);
}

// Regression: a widget destroyed while still in a list left a dangling entry,
// and a destroyed container left its children pointing at it.
TEST(WidgetContainerLifetime, DestroyedWhileLinkedUnlinksItself) {
    WalkFixture f;
    // Added after d, so it is last in the list and still ahead of the walk when b destroys it.
    auto doomed = std::make_unique<LoggingWidget>(&f.log, "doomed");
    f.manager.AddChild(doomed.get());
    LoggingWidget* raw = doomed.get();
    f.manager.FocusWidget(raw);
    f.manager.popupWidget = raw;
    f.manager.ctrlTabTarget = raw;
    // Pushing a on top of doomed saves doomed as the modal and focused widget in the second stack
    // entry. Its destruction must clear those saved pointers too, or popping a would bring them
    // back.
    f.manager.PushModalWidget(raw);
    f.manager.PushModalWidget(&f.a);
    // Destroyed from a sibling's update, in the middle of the walk.
    f.b.onUpdate = [&doomed] { doomed.reset(); };
    // Drops what the setup logged, such as the focus change, so the comparison sees the walk
    // alone.
    f.log.clear();
    f.manager.UpdateWidgets();
    EXPECT_EQ(f.log, (Log{"a:update", "b:update", "c:update", "d:update"}));
    EXPECT_EQ(Order(f.manager), "a b c d");
    EXPECT_EQ(f.manager.focusWidget, nullptr);
    EXPECT_EQ(f.manager.popupWidget, nullptr);
    EXPECT_EQ(f.manager.ctrlTabTarget, nullptr);
    // An ASSERT, because the next lines index the second entry.
    ASSERT_EQ(f.manager.modalStack.size(), 2u);
    EXPECT_EQ(f.manager.modalStack[1].modalWidget, nullptr);  // saved when a was pushed
    EXPECT_EQ(f.manager.modalStack[1].focusWidget, nullptr);
    f.manager.PopModalWidget(&f.a);
    // The dead entry's state was unwound with it.
    EXPECT_TRUE(f.manager.modalStack.empty());
    EXPECT_EQ(f.manager.modalWidget, nullptr);
}

TEST(WidgetContainerLifetime, DestroyedContainerReleasesItsChildren) {
    WidgetManager manager(nullptr);
    LoggingWidget child(nullptr, "child", 0, 0, 10, 10);
    LoggingWidget grandchild(nullptr, "grandchild", 0, 0, 5, 5);
    {
        // Lives in an inner scope, so it is destroyed while the manager and both descendants still
        // exist.
        LoggingWidget box(nullptr, "box", 0, 0, 100, 100);
        manager.AddChild(&box);
        box.AddChild(&child);
        child.AddChild(&grandchild);
        manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
        // All three widgets start at the origin, so the point 2, 2 lies in each of them and the
        // innermost one takes the mouse. The press then makes it the capture widget.
        manager.HandleMouseMove(2, 2);
        manager.HandleMouseDown(2, 2, 1);
        ASSERT_EQ(manager.captureWidget, &grandchild);
        ASSERT_EQ(manager.mouseOverWidget, &grandchild);
    }
    EXPECT_TRUE(manager.children.empty());
    EXPECT_EQ(child.parent, nullptr);
    EXPECT_EQ(child.manager, nullptr);
    EXPECT_EQ(grandchild.manager, nullptr);
    EXPECT_EQ(manager.captureWidget, nullptr);
    EXPECT_EQ(manager.mouseOverWidget, nullptr);
    // Input after it reaches nothing and touches no freed memory.
    manager.HandleMouseUp(2, 2, 1);
    manager.UpdateWidgets();
    child.RemoveChild(&grandchild);
}

TEST(WidgetContainerLifetime, ManagerDestroyedBeforeItsWidgets) {
    // Declared outside the manager's scope so that they outlive it.
    LoggingWidget top(nullptr, "top"), inner(nullptr, "inner");
    {
        WidgetManager manager(nullptr);
        manager.AddChild(&top);
        top.AddChild(&inner);
        // Gives the manager's destructor a focused widget below the top level to let go of.
        manager.FocusWidget(&inner);
    }
    EXPECT_EQ(top.parent, nullptr);
    EXPECT_EQ(top.manager, nullptr);
    EXPECT_EQ(inner.manager, nullptr);
    // The manager's end cuts inner off from the manager but not from top, so this last link is
    // undone by hand.
    top.RemoveChild(&inner);
}

}  // namespace
}  // namespace Tamo
