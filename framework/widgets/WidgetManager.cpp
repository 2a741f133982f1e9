#include "framework/widgets/WidgetManager.h"

#include <cstdint>

namespace Tamo {

WidgetManager::WidgetManager(TamoAppBase* app) : application(app) {}

WidgetManager::~WidgetManager() = default;

void WidgetManager::SetMouseMapping(const Rect& destination, const Rect& source) {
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
    // No modal widget exists yet, so the walk counts as past it from the start.
    set.reachedModal = true;
    set.inFrontFlags = GetCurrentFlags();
    set.behindFlags = belowModalMasks.Apply(set.inFrontFlags);
    return set;
}

bool WidgetManager::UpdateWidgets() {
    ++updateCount;
    // The manager's own update is not run: its last update step is the new step.
    lastUpdateStep = updateCount;
    return dirty;
}

bool WidgetManager::UpdateWidgetsWithFraction(float) {
    return dirty;
}

bool WidgetManager::DrawDirtyWidgets() {
    // There are no top-level widgets to draw.
    return false;
}

void WidgetManager::InvalidateTree() {
    dirty = true;
}

void WidgetManager::NotifySystemColorsChangedAll() {
    // No widget keeps system colours yet.
}

int WidgetManager::ButtonBitOf(ClickCode code) {
    if (code < 0)
        return HELD_BUTTON_RIGHT;
    if (code == 3)
        return HELD_BUTTON_MIDDLE;
    return HELD_BUTTON_LEFT;
}

void WidgetManager::TrackMouse(int px, int py) {
    bool moved = px != mouseX || py != mouseY;
    mouseX = px;
    mouseY = py;
    // With no widget under the mouse, an unchanged position is no tracking at all.
    if (moved)
        lastMouseMoveStep = updateCount;
}

bool WidgetManager::HandleMouseMove(int px, int py) {
    if (heldButtons != 0) {
        // A drag: position only; no widget holds the capture yet.
        mouseInside = true;
        mouseX = px;
        mouseY = py;
        return true;
    }
    mouseInside = true;
    TrackMouse(px, py);
    return true;
}

bool WidgetManager::HandleMouseDown(int px, int py, ClickCode code) {
    TrackMouse(px, py);
    heldButtons |= ButtonBitOf(code);
    // The press finds no widget, so nothing takes the capture.
    captureWidget = nullptr;
    return true;
}

bool WidgetManager::HandleMouseUp(int px, int py, ClickCode code) {
    int bit = ButtonBitOf(code);
    heldButtons &= ~bit;
    if (captureWidget != nullptr && heldButtons == 0)
        captureWidget = nullptr;
    TrackMouse(px, py);
    return true;
}

bool WidgetManager::HandleMouseExit(int, int) {
    mouseInside = false;
    mouseOverWidget = nullptr;
    return true;
}

bool WidgetManager::HandleMouseWheel(int) {
    return true;
}

bool WidgetManager::HandleChar(int) {
    return true;
}

bool WidgetManager::HandleKeyDown(int key) {
    if (key >= 0 && key < kRecordedKeys)
        keyDown[key] = true;
    return true;
}

bool WidgetManager::HandleKeyUp(int key) {
    if (key >= 0 && key < kRecordedKeys)
        keyDown[key] = false;
    return true;
}

void WidgetManager::WindowFocusGained() {
    if (windowHasFocus)
        return;
    windowHasFocus = true;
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
}

void WidgetManager::ReleaseHeldButtons() {
    if (captureWidget == nullptr || heldButtons == 0)
        return;
    heldButtons = 0;
    captureWidget = nullptr;
}

}  // namespace Tamo
