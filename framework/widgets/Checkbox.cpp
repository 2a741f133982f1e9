/*
 * Shows a two-state box and reports changes to an optional listener. A mouse press flips the
 * state, and SetChecked sets it from code; both store the new value before the listener hears of
 * it, so IsChecked already agrees inside the callback, and then ask for a repaint.
 */
#include "framework/widgets/Checkbox.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Listeners.h"

namespace Tamo {

Checkbox::Checkbox(Image* uncheckedPicture, Image* checkedPicture, int boxId,
                   CheckboxListener* boxListener)
    : listener(boxListener),
      id(boxId),
      uncheckedImage(uncheckedPicture),
      checkedImage(checkedPicture) {
    wantsHandCursor = true;
}

void Checkbox::SetChecked(bool value, bool tellListener) {
    checked = value;
    if (tellListener && listener != nullptr)
        listener->CheckboxChanged(id, checked);
    Invalidate();
}

bool Checkbox::IsChecked() const {
    return checked;
}

void Checkbox::Draw(Graphics& g) {
    // Without a checkedRect each state has its own picture; with one, both states are cut from
    // uncheckedImage.
    if (checkedRect.width == 0 && uncheckedImage != nullptr && checkedImage != nullptr) {
        g.DrawImage(checked ? checkedImage : uncheckedImage, 0, 0);
    } else if (checkedRect.width != 0 && uncheckedImage != nullptr) {
        g.DrawImageRegion(uncheckedImage, 0, 0, checked ? checkedRect : uncheckedRect);
    } else if (uncheckedImage == nullptr && checkedImage == nullptr) {
        g.SetColor(outlineColor);
        g.FillRect(0, 0, width, height);
        g.SetColor(innerColor);
        // Inset by one pixel, so the first fill remains visible as a border.
        g.FillRect(1, 1, width - 2, height - 2);
        if (checked) {
            g.SetColor(checkColor);
            g.DrawLine(1, 1, width - 2, height - 2);
            g.DrawLine(width - 1, 1, 1, height - 2);
        }
    }
    // With one picture and no rectangles there is nothing sensible to show.
}

void Checkbox::MousePressedButton(int /*x*/, int /*y*/, int /*button*/, int /*clicks*/) {
    checked = !checked;
    if (listener != nullptr)
        listener->CheckboxChanged(id, checked);
    Invalidate();
}

}  // namespace Tamo
