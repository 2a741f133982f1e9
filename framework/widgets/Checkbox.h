#pragma once
// A two-state box drawn from two pictures, from two parts of one picture, or as a
// plain drawn box. A press toggles it and tells the listener.
#include "framework/util/Color.h"
#include "framework/util/Rect.h"
#include "framework/widgets/Widget.h"

namespace Tamo {

class CheckboxListener;
class Image;

class Checkbox : public Widget {
public:
    // Either picture may be null; the listener may be null too.
    Checkbox(Image* uncheckedPicture, Image* checkedPicture, int id, CheckboxListener* listener);

    void Draw(Graphics& g) override;
    void MousePressedButton(int x, int y, int button, int clicks) override;

    // Stores the state; tells the listener only when asked to.
    virtual void SetChecked(bool value, bool tellListener);
    virtual bool IsChecked() const;

    CheckboxListener* listener;
    int id;
    bool checked = false;
    // Not owned. The unchecked picture is also what the source rectangles cut from.
    Image* uncheckedImage;
    Image* checkedImage;
    Rect checkedRect;
    Rect uncheckedRect;
    // The drawn box's colours.
    Color outlineColor = Color(255, 255, 255, 255);
    Color innerColor = Color(80, 80, 80, 255);
    Color checkColor = Color(255, 255, 0, 255);
};

}  // namespace Tamo
