#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <cstdint>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/widgets/WidgetHost.h"

namespace Tamo {

namespace {
bool AreasOverlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

Rect AreaAround(const Rect& a, const Rect& b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return Rect(left, top, std::max(a.x + a.width, b.x + b.width) - left,
                std::max(a.y + a.height, b.y + b.height) - top);
}

bool AreaInside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Whether nothing behind the visible opaque `child` shows in `area`; with `painted`,
// only where it says it paints all of its rectangle.
bool Covers(const Widget* child, const Rect& area, bool painted) {
    return child->visible && !child->hasTransparency && !child->noCover &&
           (!painted || child->paintsWholeRect) && AreaInside(area, child->GetBounds());
}

// The frontmost widget that covers the whole of `area`, or the first child when none
// does.
WidgetContainer::ChildList::const_iterator FrontmostCover(
    const WidgetContainer::ChildList& children, const Rect& area, bool painted) {
    auto first = children.begin();
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (Covers(*it, area, painted))
            first = it;
    }
    return first;
}

// Walks the top-level widgets as a draw pass does: the flag word learns where the
// modal widget is reached, and each widget is told whether the pass has reached
// `first`, the one it starts drawing at.
template <typename Visit>
void WalkPass(const WidgetContainer::ChildList& children, const Widget* modal,
              WidgetContainer::ChildList::const_iterator first, ModalFlagSet& flags, Visit visit) {
    bool reached = false;
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it == modal)
            flags.reachedModal = true;
        reached = reached || it == first;
        visit(*it, reached);
    }
}

// The flags of a drawing that decide its pixels.
int DrawingFlags(const Widget* widget, int effective) {
    return (effective & WIDGETFLAGS_DRAW) | (widget->clip ? effective & WIDGETFLAGS_CLIP : 0);
}

// Appends `widget` at `at` and, in the order and with the flags DrawTree gives them,
// the descendants drawn with it.
void DescribeTree(Widget* widget, const Widget* modal, ModalFlagSet& flags, const Point& at,
                  std::vector<DrawnWidget>& out) {
    ModalFlagSetGuard guard(flags, widget->flagMasks);
    DrawnWidget drawn;
    drawn.widget = widget;
    drawn.at = Rect(at.x, at.y, widget->width, widget->height);
    drawn.flags = DrawingFlags(widget, flags.Effective());
    drawn.dirty = widget->dirty;
    drawn.keyed = widget->drawingKey && widget->drawingKey(drawn.key);
    out.push_back(std::move(drawn));
    for (Widget* child : widget->children) {
        if (!child->visible)
            continue;
        if (child == modal)
            flags.reachedModal = true;
        DescribeTree(child, modal, flags, Point(at.x + child->x, at.y + child->y), out);
    }
}

// `widget` and everything below it count as drawn: a later invalidation of any of
// them reaches the top again.
void ClearDirty(Widget* widget) {
    widget->dirty = false;
    for (Widget* child : widget->children)
        ClearDirty(child);
}

// Every widget below `widget` loses its manager; nothing is called on them.
void ClearManagers(Widget* widget) {
    widget->manager = nullptr;
    for (Widget* child : widget->children)
        ClearManagers(child);
}
}  // namespace

WidgetManager::WidgetManager(WidgetHost* widgetHost) : host(widgetHost) {
    manager = this;
}

WidgetManager::~WidgetManager() {
    overlayQueue.clear();
    modalStack.clear();
    // The top-level widgets may outlive us; they must not reach back into a dead
    // manager, nor take it for their parent.
    for (Widget* child : children) {
        child->parent = nullptr;
        ClearManagers(child);
    }
    children.clear();
    focusWidget = captureWidget = mouseOverWidget = modalWidget = nullptr;
    popupWidget = ctrlTabTarget = nullptr;
    manager = nullptr;
}

void WidgetManager::SetMouseMapping(const Rect& destination, const Rect& source) {
    if (source != sourceRect)
        ForgetRestingFrame();
    destinationRect = destination;
    sourceRect = source;
    width = source.width + 2 * source.x;
    height = source.height + 2 * source.y;
}

namespace {
// (value - from) * to span / from span + to origin, in wrapping signed 32-bit
// arithmetic with the product taken before the division, as the mapping is defined.
int MapAxis(int value, int fromOrigin, int fromSpan, int toOrigin, int toSpan) {
    auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    int32_t offset = wrap(int64_t(value) - fromOrigin);
    int32_t product = wrap(int64_t(offset) * toSpan);
    // INT32_MIN / -1 would trap; its wrapped result is INT32_MIN itself.
    int32_t quotient = (fromSpan == -1) ? wrap(-int64_t(product)) : product / fromSpan;
    return wrap(int64_t(quotient) + toOrigin);
}
}  // namespace

void WidgetManager::MapMousePosition(int& px, int& py) const {
    if (destinationRect.width != 0)
        px = MapAxis(px, destinationRect.x, destinationRect.width, sourceRect.x, sourceRect.width);
    if (destinationRect.height != 0)
        py =
            MapAxis(py, destinationRect.y, destinationRect.height, sourceRect.y, sourceRect.height);
}

int WidgetManager::GetCurrentFlags() const {
    return windowHasFocus ? baseFlags : lostFocusMasks.Apply(baseFlags);
}

ModalFlagSet WidgetManager::GetModalFlagSet() const {
    ModalFlagSet set;
    set.reachedModal = modalWidget == nullptr;
    set.inFrontFlags = GetCurrentFlags();
    set.behindFlags = belowModalMasks.Apply(set.inFrontFlags);
    return set;
}

bool WidgetManager::UpdateWidgets() {
    ++updateCount;
    // The manager's own Update is not run: its last update step is the new step.
    lastUpdateStep = updateCount;
    ModalFlagSet flags = GetModalFlagSet();
    UpdateTree(flags);
    return dirty;
}

bool WidgetManager::UpdateWidgetsWithFraction(float fraction) {
    ModalFlagSet flags = GetModalFlagSet();
    UpdateTreeWithFraction(flags, fraction);
    return dirty;
}

Image* WidgetManager::BeginPassImage() {
    if (destinationImage == nullptr)
        return drawImage;
    // The screen stays locked for the whole pass so that every draw does not lock it
    // again; the 3-D render target is drawn by the renderer and is never locked.
    passLocked = !Uses3D() && destinationImage->LockPixels();
    return destinationImage;
}

void WidgetManager::EndPassImage(Image* image) {
    if (passLocked && image == destinationImage)
        destinationImage->UnlockPixels();
    passLocked = false;
}

bool WidgetManager::DrawDirtyWidgets() {
    ModalFlagSet flags = GetModalFlagSet();
    int dirtyCount = 0;
    for (const Widget* child : children)
        dirtyCount += child->dirty ? 1 : 0;
    lowestQueuedPriority = kNoQueuedPriority;
    overlayQueue.clear();

    Image* image = BeginPassImage();
    Graphics pass(image);
    // The pass ends the same way when a widget's drawing throws.
    struct PassEnd {
        WidgetManager& owner;
        Image* image;
        ~PassEnd() {
            owner.passGraphics = nullptr;
            owner.EndPassImage(image);
        }
    } passEnd{*this, image};
    passGraphics = &pass;

    bool drawn = false;
    passPaintedOverlay = false;
    std::vector<TopLevelLook> topLevel;
    for (const Widget* child : children)
        topLevel.push_back({child, child->visible, child->GetBounds()});
    const bool sameScreen = !drawWholeNext && topLevel == lastTopLevel && image == lastPassImage;
    drawWholeNext = false;
    lastTopLevel = std::move(topLevel);
    lastPassImage = image;
    Widget* onlyDirty = nullptr;
    int dirtyShown = 0;
    for (Widget* child : children) {
        if (child->dirty && child->visible) {
            onlyDirty = child;
            ++dirtyShown;
        }
    }
    if (dirtyShown == 1 && sameScreen && image != nullptr) {
        // The flags it is drawn with, as the walk of a pass comes to it.
        ModalFlagSet walk = flags, at = flags;
        WalkPass(children, modalWidget, children.cbegin(), walk, [&](Widget* child, bool) {
            if (child == onlyDirty)
                at = walk;
        });
        if (RepaintChangedParts(onlyDirty, at, *image))
            dirtyCount = 0;
    }
    if (dirtyCount != 0) {
        Graphics translated(pass);
        translated.Translate(-sourceRect.x, -sourceRect.y);
        const bool is3D = Uses3D();
        // A screen that paints the whole drawing area hides what lies behind it: a
        // table beneath a pop-up that repaints at every update is not drawn with it.
        const Rect whole(0, 0, width, height);
        const auto first =
            width > 0 && height > 0 ? FrontmostCover(children, whole, true) : children.cbegin();
        // From such a cover on, what the pass paints follows from the widgets it draws
        // alone. When each would paint what it painted in the frame on screen, the pass
        // would change no pixel, and it draws nothing.
        std::vector<DrawnWidget> frame;
        if (first != children.end() && Covers(*first, whole, true) && (*first)->dirty)
            frame = DescribePass(first, flags);
        const bool resting = !frame.empty() && RepaintsRestingFrame(frame);
        if (!resting)
            restingFrame = std::move(frame);
        WalkPass(children, modalWidget, first, flags, [&](Widget* child, bool reached) {
            if (!child->dirty || !child->visible)
                return;
            if (!reached || resting) {
                ClearDirty(child);
                return;
            }
            if (child->repaintsChangedParts && image != nullptr) {
                recordedCalls = RecordDrawing(child, flags, *image);
                recordedWidget = child;
            }
            Graphics g(translated);
            g.SetQuickStretch(!is3D);
            g.SetRenderTargetHint(is3D);
            g.Translate(child->x, child->y);
            child->DrawTree(flags, g);
            drawn = true;
            child->dirty = false;
        });
    }
    DrawQueuedOverlays(kNoQueuedPriority);
    passDrewWhole = drawn;
    passDrawnAreas.clear();
    // Areas asked for while these draw are for the next pass.
    std::vector<Rect> areas;
    areas.swap(dirtyAreas);
    for (const Rect& area : areas) {
        RepaintArea(area, pass);
        passDrawnAreas.push_back(area);
        drawn = true;
    }
    if (passPaintedOverlay || !areas.empty())
        ForgetRestingFrame();
    return drawn;
}

std::vector<DrawnWidget> WidgetManager::DescribePass(
    WidgetContainer::ChildList::const_iterator first, ModalFlagSet flags) const {
    std::vector<DrawnWidget> frame;
    WalkPass(children, modalWidget, first, flags, [&](Widget* child, bool reached) {
        if (reached && child->dirty && child->visible)
            DescribeTree(child, modalWidget, flags, Point(child->x, child->y), frame);
    });
    // A cover that does not draw paints nothing.
    if (!frame.empty() && (frame.front().flags & WIDGETFLAGS_DRAW) == 0)
        frame.clear();
    return frame;
}

bool WidgetManager::RepaintsRestingFrame(const std::vector<DrawnWidget>& frame) const {
    if (frame.size() != restingFrame.size())
        return false;
    for (size_t i = 0; i < frame.size(); ++i) {
        // One that names no key paints the same only when it did not ask to be drawn.
        if (!frame[i].SameDrawing(restingFrame[i]) || (!frame[i].keyed && frame[i].dirty))
            return false;
    }
    return true;
}

namespace {
// Grows `added` by each of `areas` that `joins` it, taking those out of the list;
// false, leaving the list as it was found there, where `dropInside` is set and
// `added` lies inside one of them.
template <class Joins>
bool JoinAreas(std::vector<Rect>& areas, Rect& added, Joins joins, bool dropInside) {
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = areas.begin(); it != areas.end(); ++it) {
            if (dropInside && AreaInside(added, *it))
                return false;
            if (joins(added, *it)) {
                added = AreaAround(added, *it);
                areas.erase(it);
                grew = true;
                break;
            }
        }
    }
    return true;
}

// Areas that overlap or lie close together become the one around them: a change
// of a few neighbouring calls (the letters of a text) is one area, not dozens, and
// a row of pulsing cards one repaint through the tree, not one for each card, where
// the area around them is not much larger than theirs together.
std::vector<Rect> JoinNearAreas(const std::vector<Rect>& areas) {
    constexpr int kNear = 8;
    auto size = [](const Rect& r) { return int64_t{r.width} * r.height; };
    auto near = [&size](const Rect& a, const Rect& b) {
        if (a.x < b.x + b.width + kNear && b.x < a.x + a.width + kNear &&
            a.y < b.y + b.height + kNear && b.y < a.y + a.height + kNear)
            return true;
        return size(AreaAround(a, b)) <= 2 * (size(a) + size(b));
    };
    std::vector<Rect> joined;
    for (Rect added : areas) {
        JoinAreas(joined, added, near, false);
        joined.push_back(added);
    }
    return joined;
}
}  // namespace

std::vector<DrawnCall> WidgetManager::RecordDrawing(Widget* widget, ModalFlagSet flags,
                                                    const Image& image) {
    RecordingImage record(image.Width(), image.Height());
    Graphics base(&record);
    const PassGraphicsSwap swap(*this, &base);
    const bool is3D = Uses3D();
    Graphics g(base);
    g.Translate(-sourceRect.x, -sourceRect.y);
    g.SetQuickStretch(!is3D);
    g.SetRenderTargetHint(is3D);
    g.Translate(widget->x, widget->y);
    widget->DrawTree(flags, g);
    DrawQueuedOverlays(kNoQueuedPriority);
    return std::move(record.calls);
}

bool WidgetManager::RepaintChangedParts(Widget* widget, const ModalFlagSet& flags,
                                        const Image& image) {
    if (!widget->repaintsChangedParts || recordedWidget != widget)
        return false;
    std::vector<DrawnCall> calls = RecordDrawing(widget, flags, image);
    for (const Rect& changed : JoinNearAreas(ChangedAreas(recordedCalls, calls)))
        AddDirtyArea(Rect(changed.x + sourceRect.x, changed.y + sourceRect.y, changed.width,
                          changed.height));
    recordedCalls = std::move(calls);
    ClearDirty(widget);
    return true;
}

void WidgetManager::InvalidateTree() {
    drawWholeNext = true;
    WidgetContainer::InvalidateTree();
}

void WidgetManager::AddDirtyArea(const Rect& area) {
    Rect added = area;
    if (width > 0 && height > 0)
        added = Rect::OverlapRect(added, Rect(0, 0, width, height));
    if (added.width <= 0 || added.height <= 0)
        return;
    if (!JoinAreas(dirtyAreas, added, AreasOverlap, true))
        return;
    dirtyAreas.push_back(added);
    if (dirtyAreas.size() <= kMaxDirtyAreas)
        return;
    Rect all = dirtyAreas.front();
    for (const Rect& each : dirtyAreas)
        all = AreaAround(all, each);
    dirtyAreas.assign(1, all);
}

void WidgetManager::RepaintArea(const Rect& area, Graphics& pass) {
    Graphics limited(pass);
    limited.LimitClip(Rect(area.x - sourceRect.x, area.y - sourceRect.y, area.width, area.height));
    const PassGraphicsSwap swap(*this, &limited);

    // Nothing behind the frontmost opaque widget that covers the whole area shows.
    const auto first = FrontmostCover(children, area, false);
    ModalFlagSet flags = GetModalFlagSet();
    Graphics translated(limited);
    translated.Translate(-sourceRect.x, -sourceRect.y);
    const bool is3D = Uses3D();
    bool reached = false;
    for (auto it = children.begin(); it != children.end(); ++it) {
        Widget* child = *it;
        if (child == modalWidget)
            flags.reachedModal = true;
        reached = reached || it == first;
        // One that does not clip to its rectangle may draw anywhere.
        if (!reached || !child->visible || (child->clip && !AreasOverlap(child->GetBounds(), area)))
            continue;
        Graphics g(translated);
        g.SetQuickStretch(!is3D);
        g.SetRenderTargetHint(is3D);
        g.Translate(child->x, child->y);
        child->DrawTree(flags, g);
    }
    DrawQueuedOverlays(kNoQueuedPriority);
}

void WidgetManager::QueueOverlay(Widget* widget, int priority) {
    overlayQueue.emplace_back(widget, priority);
    lowestQueuedPriority = std::min(lowestQueuedPriority, priority);
}

void WidgetManager::DrawQueuedOverlays(int bound) {
    for (;;) {
        const int current = lowestQueuedPriority;
        // By index: a painted overlay may queue more, which moves the storage.
        for (size_t i = 0; i < overlayQueue.size(); ++i) {
            Widget* widget = overlayQueue[i].first;
            if (widget == nullptr || overlayQueue[i].second != current)
                continue;
            overlayQueue[i].first = nullptr;
            Graphics g(passGraphics != nullptr ? Graphics(*passGraphics) : Graphics(drawImage));
            g.Translate(-sourceRect.x, -sourceRect.y);
            // Its place in its parent, not on the screen: the game adds the rest.
            g.Translate(widget->x, widget->y);
            if (passGraphics != nullptr) {
                g.SetQuickStretch(passGraphics->quickStretch);
                g.SetRenderTargetHint(passGraphics->renderTargetHint);
            }
            passPaintedOverlay = true;
            widget->PaintOverlayAtPriority(g, current);
        }
        int lowest = kNoQueuedPriority;
        bool left = false;
        for (const auto& entry : overlayQueue) {
            if (entry.first != nullptr) {
                left = true;
                lowest = std::min(lowest, entry.second);
            }
        }
        if (!left) {
            overlayQueue.clear();
            lowestQueuedPriority = kNoQueuedPriority;
            return;
        }
        lowestQueuedPriority = lowest;
        if (lowest >= bound)
            return;
    }
}

int WidgetManager::ButtonBitOf(ClickCode code) {
    if (code < 0)
        return HELD_BUTTON_RIGHT;
    if (code == 3)
        return HELD_BUTTON_MIDDLE;
    return HELD_BUTTON_LEFT;
}

Widget* WidgetManager::FindWidgetAt(int px, int py, int& localX, int& localY) {
    Widget* found = nullptr;
    if (!FindChildAt(px, py, GetCurrentFlags(), found, localX, localY))
        return nullptr;
    return found;
}

Widget* WidgetManager::FindEnabledWidgetAt(int px, int py, int& localX, int& localY) {
    Widget* found = FindWidgetAt(px, py, localX, localY);
    return (found != nullptr && found->disabled) ? nullptr : found;
}

void WidgetManager::EnterWidget(Widget* widget) {
    widget->mouseOver = true;
    widget->MouseEntered();
    if (widget->wantsHandCursor)
        widget->ApplyCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget) {
    widget->mouseOver = false;
    widget->MouseLeft();
    if (widget->wantsHandCursor)
        widget->ApplyCursor(false);
}

namespace {
// Clears the field first, so that a handler asking the manager sees the new state.
void ClearAndLeave(WidgetManager& m, Widget*& field) {
    Widget* old = field;
    field = nullptr;
    if (old != nullptr)
        m.LeaveWidget(old);
}
}  // namespace

void WidgetManager::TrackMouse(int px, int py) {
    const bool moved = px != mouseX || py != mouseY;
    mouseX = px;
    mouseY = py;
    int localX = 0, localY = 0;
    Widget* under = FindEnabledWidgetAt(px, py, localX, localY);
    if (under != mouseOverWidget) {
        ClearAndLeave(*this, mouseOverWidget);
        mouseOverWidget = under;
        if (under != nullptr) {
            EnterWidget(under);
            under->MouseMoved(localX, localY);
        }
    } else if (!moved) {
        return;
    } else if (under != nullptr) {
        under->MouseMoved(localX, localY);
    }
    lastMouseMoveStep = updateCount;
}

void WidgetManager::RefreshMouseOver() {
    if (captureWidget != nullptr) {
        if (mouseOverWidget == nullptr)
            return;
        int localX = 0, localY = 0;
        if (FindEnabledWidgetAt(mouseX, mouseY, localX, localY) != captureWidget)
            ClearAndLeave(*this, mouseOverWidget);
        return;
    }
    if (mouseInside)
        TrackMouse(mouseX, mouseY);
}

bool WidgetManager::HandleMouseMove(int px, int py) {
    if (heldButtons != 0)
        return HandleMouseDrag(px, py);
    mouseInside = true;
    TrackMouse(px, py);
    return true;
}

bool WidgetManager::HandleMouseDrag(int px, int py) {
    mouseInside = true;
    mouseX = px;
    mouseY = py;
    if (mouseOverWidget != nullptr && mouseOverWidget != captureWidget)
        ClearAndLeave(*this, mouseOverWidget);
    if (captureWidget == nullptr)
        return true;
    const Point screen = captureWidget->GetScreenPosition();
    captureWidget->MouseDragged(px - screen.x, py - screen.y);
    // The handler may have given the capture up.
    int localX = 0, localY = 0;
    if (captureWidget != nullptr && FindEnabledWidgetAt(px, py, localX, localY) == captureWidget) {
        if (mouseOverWidget != captureWidget) {
            mouseOverWidget = captureWidget;
            EnterWidget(captureWidget);
        }
    } else {
        ClearAndLeave(*this, mouseOverWidget);
    }
    return true;
}

void WidgetManager::ClosePopup() {
    Widget* popup = popupWidget;
    popupWidget = nullptr;
    RemoveChild(popup);
}

bool WidgetManager::HandleMouseDown(int px, int py, ClickCode code) {
    TrackMouse(px, py);
    if (popupWidget != nullptr && !popupWidget->ContainsPoint(px, py))
        ClosePopup();
    int localX = 0, localY = 0;
    Widget* target = FindEnabledWidgetAt(px, py, localX, localY);
    if (captureWidget != nullptr) {
        // Another button is still held: the widget holding it takes this press too.
        target = captureWidget;
        const Point screen = target->GetScreenPosition();
        localX = px - screen.x;
        localY = py - screen.y;
    }
    heldButtons |= ButtonBitOf(code);
    captureWidget = target;
    if (target != nullptr) {
        if (target->AcceptsFocus())
            FocusWidget(target);
        target->pressed = true;
        target->MousePressed(localX, localY, code);
    }
    return true;
}

bool WidgetManager::HandleMouseUp(int px, int py, ClickCode code) {
    const int bit = ButtonBitOf(code);
    if (captureWidget != nullptr && (heldButtons & bit) != 0) {
        Widget* target = captureWidget;
        heldButtons &= ~bit;
        if (heldButtons == 0)
            captureWidget = nullptr;
        target->pressed = false;
        // Relative to its parent, as the game expects; not its screen position.
        target->MouseReleased(px - target->x, py - target->y, code);
    } else {
        heldButtons &= ~bit;
    }
    TrackMouse(px, py);
    return true;
}

bool WidgetManager::HandleMouseExit(int, int) {
    mouseInside = false;
    ClearAndLeave(*this, mouseOverWidget);
    return true;
}

bool WidgetManager::HandleMouseWheel(int steps) {
    if (focusWidget != nullptr)
        focusWidget->WheelTurned(steps);
    return true;
}

bool WidgetManager::HandleChar(int character) {
    if (character == kKeyTab && keyDown[kKeyControl]) {
        if (ctrlTabTarget != nullptr)
            ctrlTabTarget->CharTyped(static_cast<char>(kKeyTab));
        return true;
    }
    if (focusWidget != nullptr)
        focusWidget->CharTyped(static_cast<char>(character));
    return true;
}

bool WidgetManager::HandleKeyDown(int key) {
    if (key >= 0 && key < kRecordedKeys)
        keyDown[key] = true;
    if (focusWidget != nullptr)
        focusWidget->KeyPressed(key);
    return true;
}

bool WidgetManager::HandleKeyUp(int key) {
    if (key >= 0 && key < kRecordedKeys)
        keyDown[key] = false;
    if (key == kKeyTab && keyDown[kKeyControl])
        return true;
    if (focusWidget != nullptr)
        focusWidget->KeyReleased(key);
    return true;
}

void WidgetManager::WindowFocusGained() {
    if (windowHasFocus)
        return;
    windowHasFocus = true;
    if (focusWidget != nullptr)
        focusWidget->FocusGained();
}

void WidgetManager::WindowFocusLost() {
    if (!windowHasFocus)
        return;
    // Nothing may stay held while the window cannot see the key-ups.
    for (int key = 0; key < kRecordedKeys; ++key) {
        if (keyDown[key])
            HandleKeyUp(key);
    }
    windowHasFocus = false;
    if (focusWidget != nullptr)
        focusWidget->FocusLost();
}

void WidgetManager::SendHeldButtonReleases(Widget* widget, int bits) {
    static constexpr struct {
        int bit;
        ClickCode code;
    } kButtons[] = {{HELD_BUTTON_LEFT, 1}, {HELD_BUTTON_RIGHT, -1}, {HELD_BUTTON_MIDDLE, 3}};
    for (const auto& button : kButtons) {
        if ((bits & button.bit) == 0)
            continue;
        widget->pressed = false;
        widget->MouseReleased(mouseX - widget->x, mouseY - widget->y, button.code);
    }
}

void WidgetManager::ReleaseHeldButtons() {
    if (captureWidget == nullptr || heldButtons == 0)
        return;
    Widget* target = captureWidget;
    const int bits = heldButtons;
    heldButtons = 0;
    captureWidget = nullptr;
    SendHeldButtonReleases(target, bits);
}

void WidgetManager::DropWidgetReferences(Widget* widget) {
    if (widget == nullptr)
        return;
    if (recordedWidget == widget)
        recordedWidget = nullptr;
    if (mouseOverWidget == widget)
        ClearAndLeave(*this, mouseOverWidget);
    if (captureWidget == widget) {
        const int bits = heldButtons;
        heldButtons = 0;
        captureWidget = nullptr;
        SendHeldButtonReleases(widget, bits);
    }
    if (focusWidget == widget) {
        focusWidget = nullptr;
        widget->FocusLost();
    }
    if (modalWidget == widget)
        modalWidget = nullptr;
}

void WidgetManager::FocusWidget(Widget* widget) {
    if (widget == focusWidget)
        return;
    if (Widget* old = focusWidget)
        old->FocusLost();
    if (IsInTree(widget)) {
        focusWidget = widget;
        if (windowHasFocus)
            widget->FocusGained();
    } else {
        focusWidget = nullptr;
    }
}

bool WidgetManager::IsInTree(const Widget* widget) const {
    return widget != nullptr && widget->manager == this;
}

void WidgetManager::SetModalWidget(const FlagMasks& masks, Widget* widget) {
    modalWidget = widget;
    belowModalMasks = masks;
    if (masks.removeFlags & WIDGETFLAGS_ALLOW_MOUSE) {
        if (mouseOverWidget != nullptr && IsDrawnBefore(mouseOverWidget, widget))
            ClearAndLeave(*this, mouseOverWidget);
        if (captureWidget != nullptr && IsDrawnBefore(captureWidget, widget)) {
            Widget* target = captureWidget;
            const int bits = heldButtons;
            heldButtons = 0;
            captureWidget = nullptr;
            SendHeldButtonReleases(target, bits);
        }
    }
    if ((masks.removeFlags & WIDGETFLAGS_ALLOW_FOCUS) && focusWidget != nullptr &&
        IsDrawnBefore(focusWidget, widget)) {
        Widget* old = focusWidget;
        focusWidget = nullptr;
        old->FocusLost();
    }
}

void WidgetManager::PushModalWidget(Widget* widget) {
    PushModalWidget(widget, defaultBelowModalMasks);
}

void WidgetManager::PushModalWidget(Widget* widget, const FlagMasks& masks) {
    modalStack.push_back({widget, modalWidget, focusWidget, belowModalMasks});
    SetModalWidget(masks, widget);
}

void WidgetManager::PopModalWidget(Widget* widget) {
    if (modalStack.empty() || modalStack.back().pushedFor != widget)
        return;
    while (!modalStack.empty()) {
        const ModalState state = modalStack.back();
        // A state whose modal widget went away also unwinds the one before it.
        const bool stop = state.modalWidget != nullptr || modalStack.size() == 1;
        SetModalWidget(state.belowModalMasks, state.modalWidget);
        if (focusWidget == nullptr && state.focusWidget != nullptr) {
            focusWidget = state.focusWidget;
            focusWidget->FocusGained();
        }
        if (!modalStack.empty())
            modalStack.pop_back();
        if (stop)
            break;
    }
}

void WidgetManager::ForgetDestroyedTree(Widget* widget) {
    ForgetRestingFrame();
    for (Widget* child : widget->children) {
        if (child->manager != nullptr)
            ForgetDestroyedTree(child);
    }
    if (mouseOverWidget == widget)
        mouseOverWidget = nullptr;
    if (captureWidget == widget) {
        captureWidget = nullptr;
        heldButtons = 0;
    }
    if (focusWidget == widget)
        focusWidget = nullptr;
    if (modalWidget == widget)
        modalWidget = nullptr;
    if (popupWidget == widget)
        popupWidget = nullptr;
    if (ctrlTabTarget == widget)
        ctrlTabTarget = nullptr;
    if (recordedWidget == widget)
        recordedWidget = nullptr;
    for (ModalState& state : modalStack) {
        if (state.modalWidget == widget)
            state.modalWidget = nullptr;
        if (state.focusWidget == widget)
            state.focusWidget = nullptr;
    }
    for (auto& entry : overlayQueue) {
        if (entry.first == widget)
            entry.first = nullptr;
    }
    widget->manager = nullptr;
}

void WidgetManager::RequestCursor(int kind) {
    if (host != nullptr)
        host->ChangeCursorKind(kind);
}

bool WidgetManager::Uses3D() const {
    return host != nullptr && host->Uses3D();
}

}  // namespace Tamo
