#pragma once
// What the stock controls report to their owners. A screen that owns several
// controls implements an interface once and tells them apart by id. Every
// operation has a body that does nothing (or allows), so an owner overrides only
// the events it needs. The order of the operations within each class is fixed.
#include <string>

namespace Tamo {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    // A mouse button went down on the button: click count 1, or 2 for the second
    // press of a double click. Forwards to ButtonPressed unless overridden.
    virtual void ButtonPressedWithClicks(int id, int clickCount);
    virtual void ButtonPressed(int id);
    // Released over the button while the window had the focus.
    virtual void ButtonClick(int id);
    // Every update step while pressed with the mouse over it.
    virtual void ButtonHeld(int id);
    virtual void ButtonEntered(int id);
    virtual void ButtonLeft(int id);
    // Moved over the button without a button held; x, y local to the button.
    virtual void ButtonMouseMoved(int id, int x, int y);
};

class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    virtual void CheckboxChanged(int id, bool checked);
};

class SliderListener {
public:
    virtual ~SliderListener() = default;
    // value in 0..1: while dragging, and once more at every release on the slider.
    virtual void SliderChanged(int id, double value);
};

class EditListener {
public:
    virtual ~EditListener() = default;
    // Enter was pressed; the real text, also behind a password character.
    virtual void EditTextEntered(int id, const std::string& text);
    // Asked before a key other than A..Y is applied; false drops it.
    virtual bool AllowEditKey(int id, int key);
    // Asked before a typed or pasted character goes in; false drops it.
    virtual bool AllowEditChar(int id, char character);
    // Asked after each edit step with the resulting text; false undoes the step.
    virtual bool AllowEditText(int id, const std::string& text);
};

class DialogListener {
public:
    virtual ~DialogListener() = default;
    // buttonId is 1000 or 1001.
    virtual void DialogButtonPressed(int dialogId, int buttonId);
    // The dialog's result is already the button id.
    virtual void DialogButtonClicked(int dialogId, int buttonId);
};

}  // namespace Tamo
