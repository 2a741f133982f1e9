#pragma once
// A screen covers what the widget tree drew before it, and that includes the overlays
// those widgets queued: a pile's count, a bonus card's worth, a card in flight, the
// table's tool tip. The widget manager paints every overlay queued below a
// container's overlay priority before it draws that container; a screen that takes
// the highest priority thus has everything queued so far painted beneath it, and only
// what it and the widgets after it queue is painted above it.
#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetManager.h"

namespace HovScreenCover {

inline void CoverOverlaysBeneath(Tamo::WidgetContainer& screen) {
    screen.overlayPriority = Tamo::WidgetManager::kNoQueuedPriority;
}

}  // namespace HovScreenCover
