#pragma once
// The tip overlays: what the tips and the screens under them ask of the application
// to find the overlay and the screens it darkens.

namespace Tamo {
class Widget;
}  // namespace Tamo

class HovTutorial;

class HovTipOverlayHost {
public:
    // The menus' tip overlay; null before loading has finished.
    virtual HovTutorial* GetTipOverlay() const = 0;
    // The running game's tips; null between levels.
    virtual HovTutorial* GetGameTutorial() const = 0;
    // The first open screen a tip overlay darkens over (options, delete, menu, quit,
    // card table, player, levels, awards), when it belongs to the overlay of the
    // game (inGame) or of the menus; clearsDim: its repaint lifts the darkening.
    virtual Tamo::Widget* ScreenBeneathTips(bool inGame, bool& clearsDim) const = 0;
    // The first open one of the options screen, card table, levels and awards
    // screens: it answers tool tips inside a tip's highlight.
    virtual Tamo::Widget* ToolTipScreenBeneathTips() const = 0;

protected:
    ~HovTipOverlayHost() = default;
};
