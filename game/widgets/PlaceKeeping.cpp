/*
 * Keeps a widget where it is on the screen while its parent changes, by reading its screen
 * position first and writing it back afterwards.
 */
#include "game/widgets/PlaceKeeping.h"

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetContainer.h"

namespace HovPlaceKeeping {

void AddChild(Tamo::WidgetContainer& container, Tamo::Widget* child) {
    const Tamo::Point onScreen = child->GetScreenPosition();
    if (Tamo::WidgetContainer* oldParent = child->Parent())
        oldParent->RemoveChild(child);
    // The qualified call skips the container's own override, which would lead back here.
    container.Tamo::WidgetContainer::AddChild(child);
    const Tamo::Point origin = container.GetScreenPosition();
    // Screen x 300 in a container at 120 becomes 180.
    child->x = onScreen.x - origin.x;
    child->y = onScreen.y - origin.y;
}

void RemoveChild(Tamo::WidgetContainer& container, Tamo::Widget* child) {
    const Tamo::Point onScreen = child->GetScreenPosition();
    container.Tamo::WidgetContainer::RemoveChild(child);
    child->x = onScreen.x;
    child->y = onScreen.y;
}

}  // namespace HovPlaceKeeping
