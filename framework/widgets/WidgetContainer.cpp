/*
 * Keeps the tree of elements: child lists sorted back to front by depth order, links to parent and
 * manager, repaint marking, and the recursive passes for updating, drawing and hit testing.
 * Invalidation climbs to the root, and the root's direct children are where overlaps with siblings
 * are worked out. Updates walk the list through a shared position that removals move along, so
 * handlers may remove widgets during the walk. Leaving the tree takes a fixed order: references
 * and hooks first, then the manager link, then the parent link and the list entry.
 */
#include "framework/widgets/WidgetContainer.h"

#include <iterator>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

// The end position means that no walk is running. The children list must be constructed before
// this member.
WidgetContainer::WidgetContainer() : walkPosition(children.end()) {}

WidgetContainer::~WidgetContainer() {
    // The children outlive us: they must not point at a dead parent, and the
    // manager must not keep them as if they were still in its tree.
    for (Widget* child : children) {
        child->parent = nullptr;
        // When the object being destroyed is the manager itself, its derived part is already gone
        // and must not be called.
        if (manager != nullptr && manager != this && child->manager != nullptr)
            manager->ForgetDestroyedTree(child);
    }
    children.clear();
}

Rect WidgetContainer::GetBounds() const {
    return Rect(x, y, width, height);
}

bool WidgetContainer::Overlaps(const WidgetContainer* other) const {
    if (other == nullptr)
        return false;
    // Strict: rectangles that share only an edge, or have no area, do not overlap.
    return int64_t{x} < int64_t{other->x} + other->width &&
           int64_t{other->x} < int64_t{x} + width &&
           int64_t{y} < int64_t{other->y} + other->height &&
           int64_t{other->y} < int64_t{y} + height;
}

WidgetContainer::ChildList::iterator WidgetContainer::FindChild(const Widget* widget) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it == widget)
            return it;
    }
    return children.end();
}

WidgetContainer::ChildList::const_iterator WidgetContainer::FindChild(const Widget* widget) const {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it == widget)
            return it;
    }
    return children.end();
}

bool WidgetContainer::HasChild(const Widget* widget) const {
    return widget != nullptr && FindChild(widget) != children.end();
}

// Keeps the list ascending by depth order; start decides the place among equals. With orders 0, 1,
// 1, 2 and a new 1, starting at the end steps back over 2 and lands in front of both equals;
// starting at the beginning stops at the first 1 and lands behind both.
void WidgetContainer::InsertByDepthOrder(Widget* child, ChildList::iterator start) {
    const int order = child->depthOrder;
    auto it = start;
    while (it != children.end() && (*it)->depthOrder < order)
        ++it;
    if (it != children.end() && (it == children.begin() || (*it)->depthOrder == order)) {
        children.insert(it, child);
        return;
    }
    // Reached at the end or at a child of higher order: start may have been too far forward, so
    // step back until nothing higher lies before the place.
    while (it != children.begin() && (*std::prev(it))->depthOrder > order)
        --it;
    children.insert(it, child);
}

WidgetContainer::ChildList::iterator WidgetContainer::UnlinkChild(ChildList::iterator it) {
    if (it == walkPosition) {
        // The walk must go on with the child after this one, not visit a dead slot.
        walkPosition = std::next(it);
        // Tells WalkChildren that the position already names the next child; advancing it again
        // would skip that one.
        walkMoved = true;
    }
    // The walk's position is kept across this call, so the list type must leave iterators to other
    // elements valid on erase.
    return children.erase(it);
}

void WidgetContainer::AddChild(Widget* widget) {
    if (widget == nullptr || widget == this || HasChild(widget))
        return;
    // A widget has one parent: taking it from another leaves no stale entry there.
    if (widget->parent != nullptr)
        widget->parent->RemoveChild(widget);
    if (widget->parent != nullptr || HasChild(widget))
        return;  // the old parent's RemoveChild refused or re-added it
    // Starts at the end, so the new child comes in front of siblings with the same depth order.
    InsertByDepthOrder(widget, children.end());
    // Both links are set before the hook, which may use them, and before the invalidation, which
    // climbs through parent.
    widget->manager = manager;
    widget->parent = this;
    if (manager != nullptr) {
        widget->AttachedToManager(manager);
        widget->InvalidateWithOverlaps();
        manager->RefreshMouseOver();
    }
    Invalidate();
}

// Takes a subtree out of the manager, children before their parent. It works on a copy of the list
// because the hooks can add or remove children, and checks that each one still belongs here.
void WidgetContainer::ForgetWidgetTree(Widget* widget) {
    WidgetManager* owner = widget->manager;
    if (owner == nullptr)
        return;
    std::vector<Widget*> kids(widget->children.begin(), widget->children.end());
    for (Widget* child : kids) {
        if (child->manager != nullptr && widget->HasChild(child))
            ForgetWidgetTree(child);
    }
    owner->DropWidgetReferences(widget);
    // The entry's own widget stays: its pop must still find it.
    for (ModalState& state : owner->modalStack) {
        if (state.modalWidget == widget)
            state.modalWidget = nullptr;
        if (state.focusWidget == widget)
            state.focusWidget = nullptr;
    }
    // The hook and the invalidation still need the manager and the parent link, so the manager is
    // cleared last and RemoveChild unlinks afterwards.
    widget->DetachedFromManager(owner);
    widget->InvalidateWithOverlaps();
    // What it drew stays on the screen until the widgets around it are drawn again.
    owner->ForgetRestingFrame();
    widget->manager = nullptr;
}

void WidgetContainer::RemoveChild(Widget* widget) {
    if (widget == nullptr || !HasChild(widget))
        return;
    if (widget->manager != nullptr)
        ForgetWidgetTree(widget);
    // The hooks above may have changed the list; find the child again.
    auto it = FindChild(widget);
    widget->parent = nullptr;
    if (it != children.end())
        UnlinkChild(it);
}

void WidgetContainer::UnlinkDestroyedChild(Widget* child) {
    auto it = FindChild(child);
    if (it == children.end())
        return;
    // The child must still be in the list here: its place decides which siblings lie behind and in
    // front of it.
    InvalidateChildWithOverlaps(child);
    it = FindChild(child);
    if (it != children.end())
        UnlinkChild(it);
    child->parent = nullptr;
}

void WidgetContainer::DropWidgetReferences(Widget*) {}

void WidgetContainer::RemoveAllChildren(bool deleteChildren, bool recursive) {
    while (!children.empty()) {
        Widget* child = children.front();
        RemoveChild(child);
        // A detach hook may have put the child back at the front; without this the loop would not
        // end.
        if (!children.empty() && children.front() == child)
            UnlinkChild(children.begin());  // never loop on a child that will not go
        // Has to come before the delete. With deletion but no recursion, the grandchildren survive
        // and the child's destructor clears their parent links.
        if (recursive)
            child->RemoveAllChildren(deleteChildren, recursive);
        if (deleteChildren)
            delete child;
    }
}

void WidgetContainer::FocusWidget(Widget*) {}

namespace {
// Depth first, each container before its children, back to front. 1 when first
// is met first, 2 when second is, 0 for neither.
int DrawOrderSearch(const WidgetContainer& container, const Widget* first, const Widget* second) {
    for (const Widget* child : container.children) {
        if (child == first)
            return 1;
        if (child == second)
            return 2;
        if (int found = DrawOrderSearch(*child, first, second))
            return found;
    }
    return 0;
}
}  // namespace

bool WidgetContainer::IsDrawnBefore(const Widget* first, const Widget* second) const {
    // Nothing is drawn before itself: a modal widget keeps its own focus.
    if (first == second)
        return false;
    // A parent counts as drawn before its descendants. The search stops at the first match, so the
    // answer is also true when second isn't in the tree at all, and false when first isn't.
    return DrawOrderSearch(*this, first, second) == 1;
}

void WidgetContainer::InvalidateTree() {
    // A whole repaint is asked for where the screen may have lost what it showed.
    if (manager != nullptr)
        manager->ForgetRestingFrame();
    Invalidate();
    for (Widget* child : children) {
        // Marked directly, ahead of the recursion: the child's own Invalidate then finds it dirty
        // and returns without scanning its siblings again.
        child->dirty = true;
        child->InvalidateTree();
    }
}

void WidgetContainer::RaiseChild(Widget* child) {
    auto it = FindChild(child);
    if (it == children.end())
        return;
    UnlinkChild(it);
    // Raised only among children of equal depth order; one with a higher order stays in front.
    InsertByDepthOrder(child, children.end());
    child->DepthOrderChanged();
}

void WidgetContainer::LowerChild(Widget* child) {
    auto it = FindChild(child);
    if (it == children.end())
        return;
    UnlinkChild(it);
    InsertByDepthOrder(child, children.begin());
    child->DepthOrderChanged();
}

void WidgetContainer::PlaceChildBehind(Widget* child, Widget* reference) {
    auto it = FindChild(child);
    if (it == children.end())
        return;
    UnlinkChild(it);
    auto start = reference == child ? children.end() : FindChild(reference);
    // With equal orders the child lands directly behind the reference. With different orders depth
    // wins, and an unknown reference puts it in front of its equals.
    InsertByDepthOrder(child, start);
    child->DepthOrderChanged();
}

void WidgetContainer::PlaceChildInFront(Widget* child, Widget* reference) {
    auto it = FindChild(child);
    if (it == children.end())
        return;
    UnlinkChild(it);
    auto start = reference == child ? children.end() : FindChild(reference);
    // Starting one past the reference places a child of equal order directly in front of it.
    if (start != children.end())
        ++start;
    InsertByDepthOrder(child, start);
    child->DepthOrderChanged();
}

Point WidgetContainer::GetScreenPosition() const {
    Point p(x, y);
    for (const WidgetContainer* up = parent; up != nullptr; up = up->parent) {
        p.x += up->x;
        p.y += up->y;
    }
    return p;
}

void WidgetContainer::Invalidate() {
    // The cast holds because AddChild, which sets parent, takes only Widgets. Without a parent
    // this is the root, and the climb ends.
    if (parent != nullptr)
        parent->InvalidateChild(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::InvalidateWithOverlaps() {
    if (parent != nullptr)
        parent->InvalidateChildWithOverlaps(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::InvalidateArea(const Rect& area) {
    if (manager == nullptr)
        return;
    // The manager's own areas are already in root coordinates; those of other containers are
    // shifted by the positions up the tree.
    const Point at = manager == this ? Point(0, 0) : GetScreenPosition();
    manager->AddDirtyArea(Rect(area.x + at.x, area.y + at.y, area.width, area.height));
}

void WidgetContainer::InvalidateChild(Widget* child) {
    // Besides saving work, this ends the recursion between siblings that overlap each other.
    if (child == nullptr || child->dirty)
        return;
    Invalidate();
    child->dirty = true;
    // Below the top a dirty top-level widget repaints its whole subtree anyway.
    if (parent != nullptr)
        return;
    // Whatever lies behind shows through, so it must be drawn again too. The child is already
    // dirty, which keeps the two methods from calling each other endlessly.
    if (child->hasTransparency) {
        InvalidateChildWithOverlaps(child);
        return;
    }
    auto it = FindChild(child);
    if (it == children.end())
        return;
    // Siblings in front must be drawn again, or the child's fresh drawing would cover them.
    for (++it; it != children.end(); ++it) {
        Widget* sibling = *it;
        if (sibling->visible && sibling->Overlaps(child))
            InvalidateChild(sibling);
    }
}

void WidgetContainer::InvalidateChildWithOverlaps(Widget* child) {
    if (child == nullptr)
        return;
    InvalidateWithOverlaps();
    child->dirty = true;
    if (parent != nullptr)
        return;
    auto it = FindChild(child);
    if (it == children.end())
        return;
    const Rect area = Rect::OverlapRect(child->GetBounds(), Rect(0, 0, width, height));
    // A reverse iterator made from the child's place starts at the sibling directly behind it and
    // goes towards the back.
    for (auto back = std::make_reverse_iterator(it); back != children.rend(); ++back) {
        Widget* sibling = *back;
        if (!sibling->visible)
            continue;
        if (!sibling->hasTransparency && !sibling->noCover &&
            sibling->ContainsPoint(area.x, area.y) &&
            sibling->ContainsPoint(area.x + area.width - 1, area.y + area.height - 1)) {
            // An opaque sibling covering the whole area hides everything further back.
            sibling->Invalidate();
            break;
        }
        if (sibling->Overlaps(child))
            InvalidateChild(sibling);
    }
    // Starts at the child itself, which is already dirty and so returns at once; the siblings in
    // front follow.
    for (; it != children.end(); ++it) {
        Widget* front = *it;
        if (front->visible && front->Overlaps(child))
            InvalidateChild(front);
    }
}

void WidgetContainer::AttachedToManager(WidgetManager* newManager) {
    std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids) {
        // An earlier hook in this loop may have removed the child, which must then not receive the
        // manager again.
        if (!HasChild(child))
            continue;
        child->manager = newManager;
        child->AttachedToManager(newManager);
        Invalidate();
    }
}

void WidgetContainer::DetachedFromManager(WidgetManager* oldManager) {
    std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids) {
        if (!HasChild(child))
            continue;
        // When ForgetWidgetTree calls this, the children have been through it once already, so an
        // override of the detach hook can run more than once for one removal.
        oldManager->DropWidgetReferences(child);
        child->DetachedFromManager(oldManager);
        child->manager = nullptr;
    }
    if (oldManager->popupWidget == this)
        oldManager->popupWidget = nullptr;
}

void WidgetContainer::Update() {
    ++updateCount;
}

template <typename Visit>
void WidgetContainer::WalkChildren(ModalFlagSet& flags, Visit visit) {
    // Outside a walk the position rests at the end, so removals elsewhere never
    // touch it; also when a handler throws.
    struct WalkReset {
        WidgetContainer& owner;
        ~WalkReset() {
            owner.walkPosition = owner.children.end();
            // Should a handler start a second walk over the same container, this keeps the outer
            // loop from advancing past the end; the outer walk then stops.
            owner.walkMoved = true;
        }
    } reset{*this};
    walkPosition = children.begin();
    while (walkPosition != children.end()) {
        walkMoved = false;
        Widget* child = *walkPosition;
        // Set before the visit, so the modal child and those in front of it are handled with the
        // flag on, and those behind it with the flag off.
        if (manager != nullptr && child == manager->modalWidget)
            flags.reachedModal = true;
        visit(child);
        // The child may have been removed or destroyed by the visit, so only the flag is consulted
        // here, not the pointer.
        if (!walkMoved)
            ++walkPosition;
    }
}

void WidgetContainer::UpdateTree(ModalFlagSet& flags) {
    ModalFlagSetGuard guard(flags, flagMasks);
    const int effective = flags.Effective();
    if (effective & WIDGETFLAGS_MARK_DIRTY)
        Invalidate();
    if (manager == nullptr)
        return;
    // A child removed and added again during the walk can be visited twice; comparing with the
    // manager's counter limits it to one Update per step. The step is stored before the call, so
    // this also holds when Update leads back here.
    if ((effective & WIDGETFLAGS_UPDATE) && lastUpdateStep != manager->updateCount) {
        lastUpdateStep = manager->updateCount;
        Update();
    }
    WalkChildren(flags, [&](Widget* child) { child->UpdateTree(flags); });
}

void WidgetContainer::UpdateWithFraction(float) {}

void WidgetContainer::UpdateTreeWithFraction(ModalFlagSet& flags, float fraction) {
    ModalFlagSetGuard guard(flags, flagMasks);
    if (flags.Effective() & WIDGETFLAGS_UPDATE)
        UpdateWithFraction(fraction);
    WalkChildren(flags, [&](Widget* child) { child->UpdateTreeWithFraction(flags, fraction); });
}

void WidgetContainer::Draw(Graphics&) {}

void WidgetContainer::DrawTree(ModalFlagSet& flags, Graphics& g) {
    // Overlays queued below this container's priority are painted first, so that its drawing comes
    // on top of them.
    if (manager != nullptr && manager->lowestQueuedPriority < overlayPriority)
        manager->DrawQueuedOverlays(overlayPriority);
    ModalFlagSetGuard guard(flags, flagMasks);
    const int effective = flags.Effective();
    if (clip && (effective & WIDGETFLAGS_CLIP))
        g.ClipRect(0, 0, width, height);
    // A leaf draws last on this Graphics, so no state has to be saved. With children, the push and
    // pop keep changes made by Draw from reaching them.
    if (children.empty()) {
        if (effective & WIDGETFLAGS_DRAW)
            Draw(g);
        return;
    }
    if (effective & WIDGETFLAGS_DRAW) {
        g.PushState();
        Draw(g);
        g.PopState();
    }
    // Unlike the update walk this loop isn't protected against removals, so drawing must not
    // change the child list.
    for (Widget* child : children) {
        if (!child->visible)
            continue;
        if (manager != nullptr && child == manager->modalWidget)
            flags.reachedModal = true;
        // A copy for each child keeps its translation and clipping from carrying over to the next
        // sibling.
        Graphics childGraphics(g);
        childGraphics.Translate(child->x, child->y);
        if (const std::optional<Insets>& reach = child->drawingReach;
            reach && !childGraphics.CanReach(Rect(-reach->left, -reach->top,
                                                  child->width + reach->left + reach->right,
                                                  child->height + reach->top + reach->bottom)))
            continue;
        child->DrawTree(flags, childGraphics);
        child->dirty = false;
    }
}

void WidgetContainer::NotifySystemColorsChangedAll() {
    SystemColorsChanged();
    for (Widget* child : children)
        child->NotifySystemColorsChangedAll();
}

void WidgetContainer::SystemColorsChanged() {}

bool WidgetContainer::FindChildAt(int px, int py, int flags, Widget*& found, int& localX,
                                  int& localY) {
    flags = flagMasks.Apply(flags);
    bool behindModal = false;
    // Front to back, so the topmost widget wins. The point is local to this container: 130 with a
    // child at x 100 becomes 30 for the child.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Widget* child = *it;
        int childFlags = child->flagMasks.Apply(flags);
        if (behindModal && manager != nullptr)
            childFlags = manager->belowModalMasks.Apply(childFlags);
        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) && child->visible) {
            const int childX = px - child->x;
            const int childY = py - child->y;
            // Descendants come before the child's own rectangle, so one that sticks out of its
            // parent, or whose parent can't be hit itself, is still found.
            if (child->FindChildAt(childX, childY, childFlags, found, localX, localY))
                return true;
            const Rect r = child->GetMouseRect();
            if (child->mouseVisible && px >= r.x && px < r.x + r.width && py >= r.y &&
                py < r.y + r.height && child->HitTestPoint(childX, childY)) {
                found = child;
                localX = childX;
                localY = childY;
                return true;
            }
        }
        // Set after the modal child has been tested, so the stricter masks apply only to the
        // siblings behind it.
        if (manager != nullptr && child == manager->modalWidget)
            behindModal = true;
    }
    return false;
}

bool IsPointInWidget(const Widget* widget, int px, int py) {
    if (widget == nullptr)
        return false;
    const Point p = widget->GetScreenPosition();
    // Takes screen coordinates and includes the right and bottom edges, unlike ContainsPoint: a
    // widget at 0 with width 10 also holds 10.
    return p.x <= px && px <= p.x + widget->width && p.y <= py && py <= p.y + widget->height;
}

}  // namespace Tamo
