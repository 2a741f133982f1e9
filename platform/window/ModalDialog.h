#pragma once
// Modal dialogs built from a template in memory: a caption, a font and a few items
// (buttons, a list box, edit fields, static text) laid out in dialog units, or in
// pixels with a font of their own per item. The program fills and reads the items
// through DialogOperations while the dialog runs. Everything here runs on the main
// thread.
//
// The template is a byte block of our own layout, little-endian throughout:
//   header: "TDLG", u16 item count, u16 point size, i16 x, y, cx, cy (dialog units),
//           u16 caption length + caption bytes, u16 font length + font bytes
//   item:   u8 kind (never 0), u8 0, u16 id, u32 style, i16 x, y, cx, cy,
//           u16 text length + text bytes
// An extended template starts "TDLX" and has u16 flags (kDialogFlag...) after the
// point size; each of its items ends with its font: u16 point size (0: the
// dialog's), u8 bold, u8 0, u16 face length + face bytes (empty: the dialog's).
// Texts are Windows-1252 with no terminator. Every item starts on a 4-byte boundary
// of the block; the bytes that pad up to it are zero.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/Window.h"

namespace Platform::Window {

enum class DialogItemKind : uint8_t {
    Button = 1,
    DefaultButton = 2,  // Enter presses it
    ListBox = 3,
    Edit = 4,
    Static = 5,
};

// Style bits of an item.
enum : uint32_t {
    kDialogStyleNotify = 1u << 0,   // a list box reports double clicks
    kDialogStyleHScroll = 1u << 1,  // horizontal scroll bar
    kDialogStyleVScroll = 1u << 2,  // vertical scroll bar
    kDialogStyleSunken = 1u << 3,   // sunken edge
    // Edit fields: several lines (CR LF between them, wrapped at the field's
    // width), and a field the user can read and scroll but not change.
    kDialogStyleMultiLine = 1u << 4,
    kDialogStyleReadOnly = 1u << 5,
    kDialogStyleDisabled = 1u << 6,  // starts disabled (EnableItem changes it)
};

// Flags of an extended template.
enum : uint32_t {
    kDialogFlagPixels = 1u << 0,   // rectangles are pixels, the position is on the desktop
    kDialogFlagTopMost = 1u << 1,  // above every other window, full-screen ones too
};

// What a user may type into a multi-line field.
constexpr size_t kDialogMultiLineLimit = 8191;

// The notification that comes with a command.
enum : int {
    kDialogClicked = 0,      // a button, Enter, Esc or the close box
    kDialogDoubleClick = 2,  // a notifying list box: an entry was double-clicked
};

// What list box operations answer when there is no such entry or item.
constexpr int kDialogError = -1;

// The id whose double clicks reach the handler; other list boxes send nothing.
constexpr int kDialogCommandListId = 100;

// A rectangle in dialog units, as the template holds it.
struct DialogUnitsRect {
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogItemTemplate {
    DialogItemKind kind = DialogItemKind::Static;
    int id = 0;
    uint32_t style = 0;
    DialogUnitsRect rect;
    std::string text;  // Windows-1252
    // Extended templates: the item's own font; an empty face and a size of 0 take
    // the dialog's.
    std::string fontName;
    int pointSize = 0;
    bool bold = false;
};

struct DialogTemplate {
    std::string caption;   // Windows-1252
    std::string fontName;  // a Windows face name, e.g. "Tahoma"
    int pointSize = 8;
    DialogUnitsRect rect;  // position on the owner and size
    std::vector<DialogItemTemplate> items;
    uint32_t flags = 0;  // non-zero only in an extended template
};

// The first offset at or after `offset` where an item may start.
constexpr size_t AlignDialogOffset(size_t offset) {
    return (offset + 3) & ~static_cast<size_t>(3);
}
// Pads the block with zero bytes up to the next item boundary.
void PadDialogBlock(std::vector<uint8_t>& block);

// Writes a template block field by field. Items go where the block ends now: the
// caller pads before each one (AlignItem, or PadDialogBlock on Bytes()), or the
// reader refuses the item.
class DialogTemplateWriter {
public:
    DialogTemplateWriter(const std::string& caption, const std::string& fontName, int pointSize,
                         DialogUnitsRect rect);
    // An extended template (its items carry fonts) with these flags.
    DialogTemplateWriter(const std::string& caption, const std::string& fontName, int pointSize,
                         DialogUnitsRect rect, uint32_t flags);

    void AlignItem() { PadDialogBlock(bytes_); }
    // Appends an item and counts it in the header. Texts longer than 65535 bytes
    // are cut.
    void AddItem(const DialogItemTemplate& item);
    // The font goes into an extended template only (empty and 0: the dialog's).
    void AddItem(DialogItemKind kind, int id, uint32_t style, DialogUnitsRect rect,
                 const std::string& text, const std::string& fontName = {}, int pointSize = 0,
                 bool bold = false);

    std::vector<uint8_t>& Bytes() { return bytes_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    bool extended_ = false;
};

// Reads a block; nothing when the header is damaged, an item kind is unknown, an
// item does not start on a 4-byte boundary, or anything runs past the block.
std::optional<DialogTemplate> ReadDialogTemplate(const uint8_t* data, size_t size);
std::optional<DialogTemplate> ReadDialogTemplate(const std::vector<uint8_t>& block);

// What a handler may do with the running dialog. Item ids name the items; pixel
// rectangles are in the dialog's client area.
class DialogOperations {
public:
    virtual ~DialogOperations() = default;

    // List boxes. AddString appends and answers the new index (kDialogError when
    // the item is no list box); item data defaults to 0.
    virtual int AddString(int itemId, const std::string& text) = 0;
    virtual bool SetItemData(int itemId, int index, intptr_t data) = 0;
    virtual intptr_t GetItemData(int itemId, int index) = 0;  // kDialogError if none
    virtual int GetCount(int itemId) = 0;                     // kDialogError if no list
    virtual int GetSelection(int itemId) = 0;                 // kDialogError if none
    // The width in pixels the list can scroll across horizontally.
    virtual void SetHorizontalExtent(int itemId, int pixels) = 0;

    // The dialog's font: one line's width and height in pixels, and the average
    // character width (the horizontal dialog base unit).
    virtual IntPoint MeasureText(const std::string& text) = 0;
    virtual int AverageCharWidth() = 0;

    virtual IntRect GetClientRect() = 0;  // 0, 0, width, height
    virtual bool MoveItem(int itemId, IntRect pixels) = 0;

    // Texts of buttons, static items and the edit field, Windows-1252. GetItemText
    // answers at most `maxLength` bytes.
    virtual bool SetItemText(int itemId, const std::string& text) = 0;
    virtual std::string GetItemText(int itemId, size_t maxLength) = 0;
    // Selects [start, end) of an edit field's text; an end of -1 means its end.
    // The caret goes to `end`. A start of -1 takes the selection away.
    virtual bool SelectText(int itemId, int start, int end) = 0;

    // A disabled item takes no focus, clicks or keys; its text shows greyed.
    virtual bool EnableItem(int itemId, bool enabled) = 0;
    virtual bool SetItemFocus(int itemId) = 0;

    // OnTimer(timerId) every `milliseconds` on Platform::Clock while the dialog
    // runs; setting a timer again restarts it.
    virtual bool SetTimer(int timerId, uint32_t milliseconds) = 0;
    virtual bool KillTimer(int timerId) = 0;

    // Closes the dialog once the current callback returns; RunModalDialog answers
    // `result`.
    virtual void EndDialog(int result) = 0;
};

class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    // Once, before the dialog is first shown.
    virtual void OnInitDialog(DialogOperations& dialog) = 0;
    // A button (its id), Enter (the default button's id, else 1), Esc or the close
    // box (2), or a double click on list box 100 (100, kDialogDoubleClick).
    virtual void OnCommand(DialogOperations& dialog, int id, int notification) = 0;
    // A timer set through SetTimer is due.
    virtual void OnTimer(DialogOperations&, int /*timerId*/) {}
};

// Shows the dialog modal for `owner` (0: no owner) and runs it until the handler
// ends it. Its answer is the handler's result; -1 when the template is refused, the
// window system is not running, the caller is not the main thread, or the desktop
// gives no window for it. Messages posted meanwhile wait for the next pump. While it
// runs, the owner gets WM_ENABLE 0 and its input is dropped; WM_ENABLE 1 follows.
int RunModalDialog(WindowHandle owner, const uint8_t* data, size_t size, DialogHandler& handler);
int RunModalDialog(WindowHandle owner, const std::vector<uint8_t>& block, DialogHandler& handler);

}  // namespace Platform::Window

namespace Platform::Window::Headless {

// A headless dialog as a person would see it.
struct DialogItemView {
    DialogItemKind kind = DialogItemKind::Static;
    int id = 0;
    uint32_t style = 0;
    IntRect rect;      // client pixels
    std::string text;  // buttons, static items, the edit field; Windows-1252
    // List boxes: the entries with their data, the selection (-1 none), the extent.
    std::vector<std::pair<std::string, intptr_t>> strings;
    int selection = -1;
    int horizontalExtent = 0;
    // Edit fields: the selected range [selectionStart, selectionEnd) and the caret.
    int selectionStart = 0, selectionEnd = 0, caret = 0;
    bool enabled = true;
    bool focused = false;
    // The font the item is drawn with.
    std::string fontName;
    int pointSize = 0;
    bool bold = false;
};

struct DialogView {
    std::string caption;
    std::string fontName;
    int pointSize = 0;
    IntRect client;  // pixels
    uint32_t flags = 0;
    std::vector<DialogItemView> items;

    const DialogItemView* Item(int id) const;
};

// What a responder does in place of a person. Every action happens at once (the
// handler's callbacks run inside it); after the dialog has ended, actions do
// nothing and answer false.
class DialogControl {
public:
    virtual ~DialogControl() = default;
    virtual DialogView View() const = 0;
    virtual bool Ended() const = 0;

    // A list box: a click on the entry (selects it), or a double click (selects it
    // and, on a notifying list box 100, sends the command).
    virtual bool Select(int itemId, int index) = 0;
    virtual bool DoubleClick(int itemId, int index) = 0;
    // Replaces an edit field's text as typing would, sending nothing.
    virtual bool SetText(int itemId, const std::string& text) = 0;
    // Gives an edit field the focus and types UTF-8 text into it (characters
    // with no Windows-1252 byte are dropped).
    virtual bool Type(int itemId, const std::string& utf8) = 0;
    // A key with a virtual-key code to the focused item (Enter, Esc, Backspace,
    // Delete, arrows, Home, End).
    virtual bool Key(uint32_t virtualKey) = 0;
    virtual bool Press(int buttonId) = 0;
    virtual bool Close() = 0;  // the close box
};

// Called once for each dialog, after OnInitDialog. When it returns with the dialog
// still open and running timers, they fire on Platform::Clock until the dialog
// ends (two minutes of the clock at most); then the close box is used; should the
// handler not end it even so, the dialog ends with 2 all the same.
using DialogResponder = std::function<void(DialogControl&)>;
// An empty responder removes the hook. Without one, the script named by
// TAMO_HEADLESS_DIALOG_SCRIPT answers (below); else TAMO_HEADLESS_DIALOG_ANSWER=<id>
// presses that id once; otherwise the close box answers.
//
// The script is a file of lines "<caption>: <action>", read when the first dialog
// shows. A dialog takes the lines of its caption in order, up to and including the
// first that ends its turn (press, close, wait), and leaves the rest to the next
// dialog of that caption. Actions:
//   type <item id> <UTF-8 text>   types into an edit field ("\n" is Enter)
//   press <button text or id>     presses it (the text without '&')
//   close                         the close box
//   wait                          nothing: the dialog's timers run until it ends
// Every dialog's caption, flags and items (kind, id, rectangle, font, enabled,
// text) go to the debug output when it shows.
void SetDialogResponder(DialogResponder responder);

struct DialogRecord {
    std::string caption;
    int result = 0;
};
// The dialogs shown since the headless backend started, oldest first.
std::vector<DialogRecord> ShownDialogs();

}  // namespace Platform::Window::Headless
