#pragma once
// The framework's push button and the dialog's button. A button with no pictures
// draws a bevelled face from its colour table; with pictures it draws the picture
// of its state and writes the label with a soft outline, and it can cross-fade from
// the normal to the mouse-over picture.
#include <memory>
#include <string>

#include "framework/util/Rect.h"
#include "framework/widgets/Widget.h"

namespace Tamo {

class ButtonListener;
class Font;
class Image;

class ButtonWidget : public Widget {
public:
    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics& g) override;
    void SetDisabled(bool disabled) override;
    void MouseEntered() override;
    void MouseLeft() override;
    void MouseMoved(int x, int y) override;
    void MousePressedButton(int x, int y, int button, int clicks) override;
    void MouseReleasedButton(int x, int y, int button, int clicks) override;

    // A source rectangle with a width cuts the picture from the normal one.
    virtual void DrawStateImage(Graphics& g, Image* picture, const Rect& source, int x, int y);
    // The button keeps its own copy; the previous one is destroyed.
    virtual void SetFont(const Font& newFont);
    // Pressed, with the mouse over it, and enabled.
    virtual bool IsHeldDown() const;

    // Whether a state has a look of its own: a picture, or a part of the normal one.
    bool HasStateImage(const Image* picture, const Rect& source) const {
        return picture != nullptr || source.width != 0;
    }
    // Where the label goes for the current font: x, and the baseline y.
    Point LabelPosition() const;
    Font* GetFont() const { return font.get(); }

    int id;
    std::string label;
    // 0 centred, 1 right-aligned, anything else at x = 0.
    int labelJustification = 0;
    std::unique_ptr<Font> font;
    // Not owned. The normal picture is also what the source rectangles cut from.
    Image* normalImage = nullptr;
    Image* overImage = nullptr;
    Image* downImage = nullptr;
    Image* disabledImage = nullptr;
    Rect normalRect;
    Rect overRect;
    Rect downRect;
    Rect disabledRect;
    bool inverted = false;
    bool hiddenFace = false;
    bool noFrame = false;
    ButtonListener* listener;
    // Weight of the mouse-over picture, 0..1, and how fast it moves per step.
    double fade = 0.0;
    double fadeOutStep = 0.0;
    double fadeInStep = 0.0;

protected:
    void DrawLabel(Graphics& g, int x, int y, const Color& color);
    void DrawLabelRing(Graphics& g, int x, int y, const Color& color);
    // The invalidation rule of entering and leaving.
    void InvalidateForHover();
};

// The dialog's button: a stretchable frame picture when it has one, the drawn face
// of ButtonWidget (in white-label colours) otherwise.
class DialogButton : public ButtonWidget {
public:
    DialogButton(int id, ButtonListener* listener);

    void Draw(Graphics& g) override;

    // Not owned.
    Image* componentImage = nullptr;
    int pressedOffsetX = 1;
    int pressedOffsetY = 1;
    int labelOffsetX = 0;
    int labelOffsetY = 0;
};

}  // namespace Tamo
