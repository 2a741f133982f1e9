/*
 * Default bodies for the listener interfaces: the notifications do nothing, and the edit questions
 * answer true, so an owner that overrides none of them lets all input through. The one
 * notification with work to do passes a press on and drops its click count.
 */
#include "framework/widgets/Listeners.h"

namespace Tamo {

void ButtonListener::ButtonPressedWithClicks(int id, int) {
    ButtonPressed(id);
}
void ButtonListener::ButtonPressed(int) {}
void ButtonListener::ButtonClick(int) {}
void ButtonListener::ButtonHeld(int) {}
void ButtonListener::ButtonEntered(int) {}
void ButtonListener::ButtonLeft(int) {}
void ButtonListener::ButtonMouseMoved(int, int, int) {}

void CheckboxListener::CheckboxChanged(int, bool) {}

void SliderListener::SliderChanged(int, double) {}

void EditListener::EditTextEntered(int, const std::string&) {}
bool EditListener::AllowEditKey(int, int) {
    return true;
}
bool EditListener::AllowEditChar(int, char) {
    return true;
}
bool EditListener::AllowEditText(int, const std::string&) {
    return true;
}

void DialogListener::DialogButtonPressed(int, int) {}
void DialogListener::DialogButtonClicked(int, int) {}

}  // namespace Tamo
