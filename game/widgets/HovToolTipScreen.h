#pragma once
// The base of the game's full-screen widgets that explain what lies under the mouse
// (the menu screens, the tip overlay, the card table). It decides when a tip shows,
// how long it stays and when it goes, lays the text out into at most six centred
// lines and draws a framed box with a pointer above every other widget. A subclass
// answers GetToolTip and queues the overlay from its Draw while HasToolTip holds.
#include <cstdint>
#include <string>

#include "framework/util/Rect.h"
#include "framework/widgets/Widget.h"
#include "game/widgets/HovToolTipHost.h"

namespace Tamo {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Tamo

class HovToolTipScreen : public Tamo::Widget {
public:
    static constexpr int kLineCount = 6;
    // The overlay priority of the screens' tips (the options screen and the tip
    // overlay use 5).
    static constexpr int kToolTipPriority = 3;

    explicit HovToolTipScreen(HovToolTipHost* toolTipHost);

    // The class pictures of the box, owned here and filled by the tip overlay's
    // loader (HovTutorial::LoadResources).
    static inline Tamo::MemoryImage* TipFrameImage = nullptr;
    static inline Tamo::MemoryImage* TipFillImage = nullptr;

    // Re-parenting keeps a child's place on the screen.
    void AddChild(Tamo::Widget* child) override;
    void RemoveChild(Tamo::Widget* child) override;
    // The hover logic, after the widget update. Subclasses decide when to run it.
    void Update() override;
    // The box, its pointer and the lines.
    void PaintOverlay(Tamo::Graphics& g) override;

    // The text for a point (x relative to the screen's left edge, y in the drawing
    // area), a heading number (-1 none) and whether the box should go below the
    // point. The caller sets the heading to -1 and below to true first.
    virtual bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below);

    bool HasToolTip() const { return active && !lines[0].empty(); }
    // Queues the overlay at `priority` while a tip is shown; for the subclasses' Draw.
    void QueueToolTip(int priority = kToolTipPriority);
    // Takes a shown tip away at once (the card table, when what it explains changes).
    void HideToolTip();
    // The range the box keeps 4 pixels inside of.
    void SetToolTipBounds(int right, int left);
    // Centred across the drawing area at its top, the size of the background.
    void CenterOnBackground(const Tamo::Image* background);

    // Lays out `text` as the tip of the point (x, y) built at this update: what the
    // hover logic does for a new text.
    void BuildToolTip(int x, int y, const std::string& text, int heading, bool below);

    const std::string& GetToolTipLine(int index) const { return lines[index]; }
    int GetHeadingLine() const { return headingLine; }
    const Tamo::Rect& GetToolTipBox() const { return box; }
    Tamo::Point GetToolTipAnchor() const { return Tamo::Point(anchorX, anchorY); }
    int GetExtraTime() const { return extraTime; }
    bool IsToolTipActive() const { return active; }
    const std::string& GetToolTipText() const { return currentText; }

protected:
    // The box's fill and frame pictures over `rect` (the tip overlay's tip boxes too).
    static void DrawBox(Tamo::Graphics& g, const Tamo::Rect& rect);

    HovToolTipHost* toolTipHost;

private:
    // Empties the first line and invalidates when a tip is shown.
    void TakeDownShownTip();
    void LayOut(int heading, bool below);
    void DrawBoxPictures(Tamo::Graphics& g) const;
    void DrawPointer(Tamo::Graphics& g) const;
    void DrawLines(Tamo::Graphics& g) const;

    int leftBound = 0;
    int rightBound = 0;
    int headingLine = -1;
    bool active = false;
    int extraTime = 0;
    int anchorX = 0;
    int anchorY = 0;
    std::string lines[kLineCount];
    Tamo::Rect box;
    int startUpdate = -2147483647;
    std::string currentText;
};

// Gives `widget` the whole drawing area: the pop-ups that cover the screen.
void FillWindow(Tamo::Widget& widget, const HovToolTipHost& host);
