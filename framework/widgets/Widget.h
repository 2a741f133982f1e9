#pragma once
// The base of every visible element: the stock controls, the game's screens and
// its objects on screen. It adds visibility, a disabled state, a colour table,
// keyboard focus with Tab neighbours, mouse insets and hit testing, the event
// operations the manager calls, and text and number drawing. Most event
// operations are empty and exist to be overridden.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/util/Color.h"
#include "framework/util/Insets.h"
#include "framework/widgets/WidgetContainer.h"

namespace Tamo {

class Image;

// Which mouse button an event concerns: below 0 the right button, 3 the middle
// button, anything else the left button (1 for a single click, 2 for a double).
using ClickCode = int;

class Widget : public WidgetContainer {
public:
    Widget();
    // A widget destroyed while still linked unlinks itself and has the manager
    // forget it and its subtree, without calling any operation on it.
    ~Widget() override;

    void Update() override;  // adds one to the update counter; game widgets call it first

    virtual void DepthOrderChanged();
    virtual void SetVisible(bool visible);
    virtual void ReplaceColorTableRgba(const int* rgba, int count);
    virtual void ReplaceColorTableRgb(const int* rgb, int count);
    virtual void SetColorEntry(int index, const Color& color);
    virtual const Color& GetColorEntry(int index, const Color& fallback) const;
    virtual const Color& GetColorEntry(int index) const;
    virtual void SetDisabled(bool disabled);
    virtual void ApplyCursor(bool hand);
    virtual void SetBounds(const Rect& rect);
    virtual void SetBounds(int x, int y, int width, int height);
    virtual void MoveTo(int x, int y);
    virtual bool AcceptsFocus() const;
    virtual void PaintOverlayAtPriority(Graphics& g, int priority);
    virtual void PaintOverlay(Graphics& g);
    virtual void FocusGained();
    virtual void FocusLost();
    virtual void CharTyped(char character);
    virtual void KeyPressed(int key);
    virtual void KeyReleased(int key);
    virtual void MouseEntered();
    virtual void MouseLeft();
    virtual void MouseMoved(int x, int y);
    virtual void MousePressedButton(int x, int y, int button, int clickCount);
    virtual void MousePressed(int x, int y, ClickCode code);
    virtual void MouseReleasedButton(int x, int y, int button, int clickCount);
    virtual void MouseReleased(int x, int y, ClickCode code);
    virtual void MouseReleasedAt(int x, int y);
    virtual void MouseDragged(int x, int y);
    virtual void WheelTurned(int steps);
    virtual bool HitTestPoint(int x, int y);
    // The text centred in the widget's width, its shadow at offset first;
    // the colour stays set. Returns the rectangle covering both.
    virtual Rect DrawTextCentred(Graphics& g, int y, const std::string& text, const Color& color,
                                 const Color& shadowColor, const Point& offset);
    virtual Rect DrawTextCentred(Graphics& g, int y, const std::string& text);
    // Coloured text; justification 0 centres, 1 right-aligns, else left.
    virtual int DrawTextJustified(Graphics& g, const std::string& text, int x, int y, int width,
                                  int justification, bool draw = true, int start = 0,
                                  int length = -1);
    // Returns the height used; a line spacing of -1 is the font's.
    virtual int DrawTextWrapped(Graphics& g, const Rect& rect, const std::string& text,
                                int lineSpacing = -1, int justification = -1);
    virtual int MeasureWrappedTextHeight(Graphics& g, int width, const std::string& text,
                                         int lineSpacing = -1);
    virtual int CountDigits(int64_t n);
    // The image is a strip of ten equal cells, digit d in cell d; n >= 0.
    virtual void DrawNumberFromDigitStrip(Graphics& g, int n, int x, int y, Image* image,
                                          int spacing);
    virtual bool ContainsPoint(int x, int y) const;
    virtual Rect GetMouseRect() const;

    // Asks the manager to paint this widget's overlay later in the current pass.
    void QueueOverlay(int priority);

    bool visible = true;
    // The widget itself can be hit; its children are searched either way.
    bool mouseVisible = true;
    bool disabled = false;
    bool hasFocus = false;
    bool pressed = false;
    bool mouseOver = false;
    // Never taken as an opaque cover by overlap invalidation.
    bool noCover = false;
    // Its drawing paints every pixel of its rectangle opaque, where it says so: a
    // pass leaves out what lies wholly behind it (many full-screen widgets draw only
    // parts of theirs, so this is never assumed).
    bool paintsWholeRect = false;
    // How far past its rectangle the widget's drawing (its children's and the
    // overlays it queues with it) can reach, where it says: a pass that repaints
    // only part of the screen leaves it out when that part is beyond the reach.
    std::optional<Insets> drawingReach;
    // Where everything its Draw paints and queues follows from a key it can name
    // (given its place, size and drawing flags), the widget says so here: the
    // function sets the key and answers true, or answers false while it cannot vouch
    // for one. A pass whose every widget would paint again what it painted in the
    // frame on screen draws nothing (see DrawDirtyWidgets).
    std::function<bool(std::string& key)> drawingKey;
    // It is marked dirty at every update though most of its picture stays as it was:
    // the manager then keeps a record of its drawing and, where nothing else on the
    // screen changed, repaints only the parts whose drawing differs from the last pass.
    bool repaintsChangedParts = false;
    std::vector<Color> colors;
    // Shrink the hit rectangle; a negative inset extends it.
    Insets mouseInsets;
    bool wantsHandCursor = false;
    bool acceptsFocus = false;
    Widget* tabPrevious = nullptr;
    Widget* tabNext = nullptr;
};

}  // namespace Tamo
