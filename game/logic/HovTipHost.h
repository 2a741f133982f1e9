#pragma once
// The tips: what the table and its cards ask of the running game's tips (or the
// menus' outside a game).

namespace Tamo {
class Rect;
}  // namespace Tamo

class HovTipHost {
public:
    // Fires a tip trigger on the running game's tips (the menus' outside a game).
    virtual void ShowTip(int trigger) = 0;
    // Points the shown tip at a rectangle of the drawing area; centred: the pointer
    // aims at its middle.
    virtual void SetTipHighlight(const Tamo::Rect& rect, bool centred) = 0;
    // Holds the running game's tips back (the results are about to come up).
    virtual void SuspendGameTutorial(bool suspended) = 0;
    // Asks the running game's tips for a repaint (the paused table keeps its tip
    // overlay drawn); nothing without them.
    virtual void InvalidateGameTutorial() = 0;

protected:
    ~HovTipHost() = default;
};
