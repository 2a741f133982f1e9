#pragma once
// Re-parenting that keeps a widget's place on the screen. Every game container
// (the screens, the card table, seats, piles, stacks, the tip overlay) overrides
// AddChild and RemoveChild with these, so a card moved from a pile to a seat does
// not jump.
namespace Tamo {
class Widget;
class WidgetContainer;
}  // namespace Tamo

namespace HovPlaceKeeping {

// Takes the child from its old parent (through that parent's own RemoveChild), adds
// it to container with the base AddChild, then sets its x and y, without
// invalidating, to where it was on the screen relative to container.
void AddChild(Tamo::WidgetContainer& container, Tamo::Widget* child);
// Removes the child with the base RemoveChild and leaves its x and y at its old
// screen position.
void RemoveChild(Tamo::WidgetContainer& container, Tamo::Widget* child);

}  // namespace HovPlaceKeeping
