#pragma once
// What the widget tree needs from the application that shows it: the clipboard, the
// cursor, main-loop steps for a modal dialog, the open dialogs, the input flags, the
// caret's window, the drawing area and the controls' default font. The application
// implements it; the manager holds it and its widgets reach it through their
// manager. A tree with no host still works (tests, tools): the controls then do
// without clipboard, cursor and caret.
#include <memory>
#include <string>

#include "platform/window/WindowTypes.h"

namespace Tamo {

class Dialog;
class DialogListener;
class Font;

class WidgetHost {
public:
    virtual ~WidgetHost() = default;

    // In the program's 8-bit encoding; empty when the clipboard holds no text.
    virtual std::string ReadClipboardText() = 0;
    virtual void WriteClipboardText(const std::string& text) = 0;
    // Shows the cursor of the given kind (0 arrow, 1 hand, 2 dragging, 3 text) now.
    virtual void ChangeCursorKind(int kind) = 0;

    // One step of the main loop while a modal dialog waits for its answer; false
    // once the loop has ended. updated tells whether the step ran an update.
    virtual bool RunModalStep(bool& updated) = 0;
    // The open dialog of that id, else null.
    virtual Dialog* LookUpDialog(int id) = 0;
    // Closes and schedules for deletion the open dialog of that id; false when none.
    virtual bool CloseDialogWithId(int id) = 0;
    // Where a new dialog reports its answers.
    virtual DialogListener* DialogAnswers() = 0;

    // Whether typed characters from 128 to 255 are taken.
    virtual bool Accepts8BitCharacters() const = 0;
    // Whether the edit fields move the system caret along (tablet input).
    virtual bool FollowsWithSystemCaret() const = 0;
    // The window the system caret belongs to.
    virtual Platform::Window::WindowHandle CaretWindow() const = 0;
    // The drawing area's size.
    virtual int DrawingWidth() const = 0;
    virtual int DrawingHeight() const = 0;
    virtual bool Uses3D() const = 0;

    // The controls' default font: a system font of this face and size, drawn for
    // this host's screen.
    virtual std::unique_ptr<Font> CreateControlFont(const std::string& faceName, int pointSize,
                                                    int charSet) = 0;
};

// The host a dialog made outside any tree reports to; null while no application
// exists.
WidgetHost* CurrentWidgetHost();
void SetCurrentWidgetHost(WidgetHost* host);

}  // namespace Tamo
