#pragma once
// The base of everything in the retained widget tree: the manager at the root and
// every widget below it. A container keeps its children in depth order (first is
// backmost), its rectangle relative to its parent, a dirty flag and flag masks,
// and runs the invalidation, update and draw recursions over its subtree.
//
// Containers never own their children. The order of the virtual operations is
// fixed for the whole tree (0-29 here, 30-69 in Widget, controls after that).
#include <list>

#include "framework/util/DeletableObject.h"
#include "framework/util/Point.h"
#include "framework/util/Rect.h"

namespace Tamo {

class Graphics;
class Widget;
class WidgetManager;

// Bits of a widget flag word.
enum WidgetFlagBits : int {
    WIDGETFLAGS_UPDATE = 1,
    WIDGETFLAGS_MARK_DIRTY = 2,
    WIDGETFLAGS_DRAW = 4,
    WIDGETFLAGS_CLIP = 8,
    WIDGETFLAGS_ALLOW_MOUSE = 16,
    WIDGETFLAGS_ALLOW_FOCUS = 32,
};

// An add mask and a remove mask, applied to a flag word as (word | add) & ~remove.
struct FlagMasks {
    int addFlags = 0;
    int removeFlags = 0;

    int Apply(int flags) const { return (flags | addFlags) & ~removeFlags; }
};

// The flag words handed down the tree: for widgets at or in front of the modal
// widget, and for those behind it; and whether the walk has reached the modal one.
struct ModalFlagSet {
    int inFrontFlags = 0;
    int behindFlags = 0;
    bool reachedModal = true;

    int Effective() const { return reachedModal ? inFrontFlags : behindFlags; }
};

// Applies a container's masks to both words and puts the words back when the
// recursion leaves the container, however it leaves. The reached-modal flag is
// deliberately not restored: once met, the modal widget stays met for the walk.
class ModalFlagSetGuard {
public:
    ModalFlagSetGuard(ModalFlagSet& set, const FlagMasks& masks)
        : flagSet(set), savedInFront(set.inFrontFlags), savedBehind(set.behindFlags) {
        set.inFrontFlags = masks.Apply(set.inFrontFlags);
        set.behindFlags = masks.Apply(set.behindFlags);
    }
    ~ModalFlagSetGuard() {
        flagSet.inFrontFlags = savedInFront;
        flagSet.behindFlags = savedBehind;
    }
    ModalFlagSetGuard(const ModalFlagSetGuard&) = delete;
    ModalFlagSetGuard& operator=(const ModalFlagSetGuard&) = delete;

private:
    ModalFlagSet& flagSet;
    int savedInFront;
    int savedBehind;
};

class WidgetContainer : public DeletableObject {
public:
    using ChildList = std::list<Widget*>;

    WidgetContainer();
    // Releases the list. Children are left alive but told they have no parent
    // any more, and the manager forgets them (see Widget's destructor for a
    // widget destroyed while still linked).
    ~WidgetContainer() override;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual Rect GetBounds() const;
    virtual bool Overlaps(const WidgetContainer* other) const;
    virtual void AddChild(Widget* widget);
    virtual void RemoveChild(Widget* widget);
    virtual bool HasChild(const Widget* widget) const;
    virtual void DropWidgetReferences(Widget* widget);
    virtual void RemoveAllChildren(bool deleteChildren, bool recursive);
    virtual void FocusWidget(Widget* widget);
    virtual bool IsDrawnBefore(const Widget* first, const Widget* second) const;
    virtual void InvalidateTree();
    virtual void RaiseChild(Widget* child);
    virtual void LowerChild(Widget* child);
    virtual void PlaceChildBehind(Widget* child, Widget* reference);
    virtual void PlaceChildInFront(Widget* child, Widget* reference);
    virtual Point GetScreenPosition() const;
    virtual void InvalidateChild(Widget* child);
    virtual void Invalidate();
    virtual void InvalidateChildWithOverlaps(Widget* child);
    virtual void InvalidateWithOverlaps();
    virtual void AttachedToManager(WidgetManager* manager);
    virtual void DetachedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateTree(ModalFlagSet& flags);
    virtual void UpdateWithFraction(float fraction);
    virtual void UpdateTreeWithFraction(ModalFlagSet& flags, float fraction);
    virtual void Draw(Graphics& g);
    virtual void DrawTree(ModalFlagSet& flags, Graphics& g);
    virtual void NotifySystemColorsChangedAll();
    virtual void SystemColorsChanged();

    // The recursive hit test of the manager (its only caller): x, y in this
    // container's coordinates; on a hit, the widget and the point local to it.
    bool FindChildAt(int x, int y, int flags, Widget*& found, int& localX, int& localY);
    // Inserts by the child's depth order, starting the search at start.
    void InsertByDepthOrder(Widget* child, ChildList::iterator start);
    // Makes the manager forget an attached widget and its subtree (see RemoveChild).
    void ForgetWidgetTree(Widget* widget);
    // Asks for a repaint of only `area` (in this container's coordinates, and
    // where it draws beyond its rectangle, that too): a small change such as a
    // pulse repaints what lies there, back to front, not the whole top-level
    // widget it belongs to. Nothing happens while the tree has no manager.
    void InvalidateArea(const Rect& area);

    const ChildList& Children() const { return children; }
    WidgetManager* Manager() const { return manager; }
    WidgetContainer* Parent() const { return parent; }
    bool IsAttached() const { return manager != nullptr; }

    ChildList children;
    WidgetManager* manager = nullptr;
    WidgetContainer* parent = nullptr;
    // Set when the child at the walk position was moved or removed during a walk;
    // true while no walk runs.
    bool walkMoved = false;
    // The child an update walk is visiting; children.end() outside a walk.
    ChildList::iterator walkPosition;
    int lastUpdateStep = 0;
    int updateCount = 0;
    bool dirty = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool hasTransparency = false;
    bool clip = true;
    FlagMasks flagMasks;
    int overlayPriority = 0;
    int depthOrder = 0;

protected:
    // Unlinks the child at it, moving the walk position past it first.
    ChildList::iterator UnlinkChild(ChildList::iterator it);
    // Walks the children through the walk position; visit runs for each.
    template <typename Visit>
    void WalkChildren(ModalFlagSet& flags, Visit visit);
    ChildList::iterator FindChild(const Widget* widget);
    ChildList::const_iterator FindChild(const Widget* widget) const;
    // A child destroyed while still linked: unlinked without any call on it.
    void UnlinkDestroyedChild(Widget* child);
    friend class Widget;
};

// True when the screen point lies in the widget's screen rectangle, right and
// bottom edges included.
bool IsPointInWidget(const Widget* widget, int x, int y);

}  // namespace Tamo
