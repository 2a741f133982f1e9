#pragma once
// A running modal dialog apart from any desktop: its items in client pixels, the
// list boxes' entries and scrolling, the edit fields' text, caret and selection, the
// focus, and what keys, typing and clicks do to them. Both backends drive the same
// model, so the headless tests exercise the rules the SDL window shows.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fonts/SystemFont.h"
#include "platform/window/ModalDialog.h"

namespace Platform::Window::Internal {

struct DialogItemState {
    DialogItemKind kind = DialogItemKind::Static;
    int id = 0;
    uint32_t style = 0;
    IntRect rect;  // client pixels
    std::string text;

    // List boxes.
    std::vector<std::pair<std::string, intptr_t>> strings;
    int selection = -1;
    int top = 0;      // first visible entry
    int scrollX = 0;  // pixels scrolled to the left
    int extent = 0;   // horizontal extent in pixels

    // Edit fields: the selection runs between the anchor and the caret.
    int caret = 0, anchor = 0;
    int textScroll = 0;  // pixels of text scrolled out on the left
    int topLine = 0;     // multi-line fields: the first line shown

    bool enabled = true;
    int font = -1;  // index of the item's own font in the model; -1: the dialog's

    bool IsButton() const {
        return kind == DialogItemKind::Button || kind == DialogItemKind::DefaultButton;
    }
    bool IsMultiLine() const {
        return kind == DialogItemKind::Edit && (style & kDialogStyleMultiLine);
    }
    bool ReadOnly() const { return (style & kDialogStyleReadOnly) != 0; }
    bool Focusable() const { return kind != DialogItemKind::Static && enabled; }
    int SelectionStart() const { return std::min(caret, anchor); }
    int SelectionEnd() const { return std::max(caret, anchor); }
};

// Where a list box puts its rows and scroll bars, in client pixels.
struct ListLayout {
    IntRect inner;                 // the rows
    IntRect vertical, horizontal;  // empty when that bar is not shown
    int rowHeight = 1;
    int visibleRows = 1;  // whole rows that fit
    int maxTop = 0;
    int maxScrollX = 0;
};

// One shown line of a multi-line field: text[start, end), without its line end.
struct TextLine {
    int start = 0, end = 0;
};

class DialogModel final : public DialogOperations {
public:
    static constexpr int kScrollBar = 16;

    DialogModel(const DialogTemplate& dialogTemplate, DialogHandler& handler);

    const DialogTemplate& Template() const { return template_; }
    const SystemFont& Font() const { return *font_; }
    const SystemFont& FontOf(const DialogItemState& item) const;
    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }
    // Dialog units to pixels, as the template's rectangles are mapped.
    int UnitsToPixelsX(int units) const;
    int UnitsToPixelsY(int units) const;

    IntRect ClientRect() const { return client_; }
    std::vector<DialogItemState>& Items() { return items_; }
    const std::vector<DialogItemState>& Items() const { return items_; }
    DialogItemState* Find(int id);
    int IndexOf(const DialogItemState* item) const;
    int FocusIndex() const { return focus_; }
    void SetFocus(int index);

    bool Ended() const { return ended_; }
    int Result() const { return result_; }

    // OnInitDialog; the first focusable item gets the focus before it.
    void Start();
    // Hands a command to the handler (nothing once ended).
    void SendCommand(int id, int notification);

    // Input, as a person gives it.
    void KeyDown(uint32_t virtualKey, bool shift, bool ctrl);
    void TypeText(const std::string& cp1252);  // into the focused edit field
    void PressButton(int index);
    void CloseBox() { SendCommand(IDCANCEL, kDialogClicked); }
    // A click (clicks 1) or double click (2) on a list row; -1 rows select nothing.
    void ClickListRow(int index, int row, int clicks);
    void ScrollList(int index, int rows);
    void ScrollListX(int index, int pixels);
    ListLayout LayoutList(const DialogItemState& item) const;
    // The entry under a client point, -1 when none.
    int ListRowAt(const DialogItemState& item, IntPoint point) const;
    void EnsureRowVisible(DialogItemState& item);

    // Edit fields: the text area, the caret place for a client x, and the pixel
    // offset that keeps the caret in view.
    IntRect EditInner(const DialogItemState& item) const;
    int EditPositionAt(const DialogItemState& item, int clientX) const;
    void EditClick(int index, int clientX, bool extend);
    void EnsureCaretVisible(DialogItemState& item);
    void ReplaceSelection(DialogItemState& item, const std::string& text);

    // Multi-line fields: the lines as shown (wrapped at the text area's width, at a
    // blank where there is one), the line holding a position, how many lines fit,
    // the text position under a client point, and scrolling by lines.
    std::vector<TextLine> WrapLines(const DialogItemState& item) const;
    static int LineOf(const std::vector<TextLine>& lines, int position);
    int VisibleLines(const DialogItemState& item) const;
    int MaxTopLine(const DialogItemState& item) const;
    IntRect EditScrollBar(const DialogItemState& item) const;  // empty without one
    int MultiLinePositionAt(const DialogItemState& item, IntPoint client) const;
    void MultiLineClick(int index, IntPoint client, bool extend);
    void ScrollEdit(int index, int lines);

    // Timers: the handler hears the due ones; the time until the next is due
    // (-1 when none runs).
    void FireDueTimers(uint32_t now);
    int MillisecondsToNextTimer(uint32_t now) const;
    bool HasTimers() const { return !timers_.empty(); }

    // DialogOperations.
    int AddString(int itemId, const std::string& text) override;
    bool SetItemData(int itemId, int index, intptr_t data) override;
    intptr_t GetItemData(int itemId, int index) override;
    int GetCount(int itemId) override;
    int GetSelection(int itemId) override;
    void SetHorizontalExtent(int itemId, int pixels) override;
    IntPoint MeasureText(const std::string& text) override;
    int AverageCharWidth() override { return baseX_; }
    IntRect GetClientRect() override { return client_; }
    bool MoveItem(int itemId, IntRect pixels) override;
    bool SetItemText(int itemId, const std::string& text) override;
    std::string GetItemText(int itemId, size_t maxLength) override;
    bool SelectText(int itemId, int start, int end) override;
    bool EnableItem(int itemId, bool enabled) override;
    bool SetItemFocus(int itemId) override;
    bool SetTimer(int timerId, uint32_t milliseconds) override;
    bool KillTimer(int timerId) override;
    void EndDialog(int result) override;

    // Bumped by every change a window must redraw for.
    uint64_t Revision() const { return revision_; }
    void Touch() { ++revision_; }

private:
    DialogItemState* FindKind(int itemId, DialogItemKind kind);
    // The item at an index of Items(); null when there is none.
    DialogItemState* ItemAt(int index);
    void ListKey(DialogItemState& item, uint32_t virtualKey);
    void EditKey(DialogItemState& item, uint32_t virtualKey, bool shift, bool ctrl);
    // Up, Down, Page Up, Page Down, Home and End of a multi-line field; false for
    // other keys.
    bool MultiLineKey(DialogItemState& item, uint32_t virtualKey, bool ctrl, int& caret);
    int CharWidth(const SystemFont& font, char c) const;
    void MoveFocus(int step);
    int DefaultButtonId() const;

    DialogTemplate template_;
    DialogHandler& handler_;
    std::unique_ptr<SystemFont> font_;
    std::vector<std::unique_ptr<SystemFont>> itemFonts_;
    struct Timer {
        int id = 0;
        uint32_t period = 0;
        uint32_t due = 0;
    };
    std::vector<Timer> timers_;
    int baseX_ = 1, baseY_ = 1;
    IntRect client_;
    std::vector<DialogItemState> items_;
    int focus_ = -1;
    bool ended_ = false;
    int result_ = 0;
    uint64_t revision_ = 0;
};

// The backend's part: show the model and run it until it has ended.
int RunHeadlessDialog(DialogModel& model);
void ResetHeadlessDialogs();

}  // namespace Platform::Window::Internal
