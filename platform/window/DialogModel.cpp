// The rules of a running dialog, shared by the SDL window and the headless
// responder: mapping from dialog units, list box selection and scrolling, edit
// field editing, focus, and which input becomes a command.
#include "platform/window/DialogModel.h"

#include <cstdlib>
#include <string_view>

#include "platform/system/Clock.h"

namespace Platform::Window::Internal {

namespace {

// Windows measures the average character width on the letters alone.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// A single-line edit field takes no more than this.
constexpr size_t kEditLimit = 30000;

// a * b / c, rounded half away from zero, as dialog rectangles are mapped.
int MulDiv(int a, int b, int c) {
    // The product is formed in 64 bits so that it cannot overflow before the division. 7 * 6 / 4
    // is 10.5 and gives (42 + 2) / 4 = 11; -7 gives (-42 - 2) / 4 = -11. The rounding relies on a
    // positive c; the callers pass 4 and 8.
    long long product = static_cast<long long>(a) * b;
    long long half = c / 2;
    long long q = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int>(q);
}

// The border in pixels that the list and edit layouts take off each side before they place rows or
// text.
int EdgeOf(const DialogItemState& item) {
    return (item.style & kDialogStyleSunken) ? 2 : 1;
}

// A rectangle too small for the inset collapses to zero size instead of turning inside out: 3
// pixels wide shrunk by 2 gives width 0, not -1.
IntRect Shrink(IntRect r, int by) {
    IntRect s{r.left + by, r.top + by, r.right - by, r.bottom - by};
    s.right = std::max(s.right, s.left);
    s.bottom = std::max(s.bottom, s.top);
    return s;
}

}  // namespace

// The font is opened first because baseX_ and baseY_, measured from it, are what the unit mapping
// of the client area and the items needs. The handler hears nothing until Start.
DialogModel::DialogModel(const DialogTemplate& dialogTemplate, DialogHandler& handler)
    : template_(dialogTemplate), handler_(handler) {
    FontDescription description;
    description.faceName = template_.fontName;
    int points = template_.pointSize > 0 ? template_.pointSize : 8;
    description.emPixels = PointsToPixels(points, ScreenPixelsPerInch());
    font_ = SystemFont::Open(description);
    // The alphabet has 52 letters, so width / 26 is twice the average, and adding 1 before halving
    // rounds it: 338 pixels give 13, then 7. The lower bound of 1 keeps the mapping from turning
    // every size into zero, and baseY_ is also a divisor in LayoutList.
    baseX_ = std::max(1, (font_->MeasureWidth(kAlphabet) / 26 + 1) / 2);
    baseY_ = std::max(1, font_->Metrics().height);
    const bool pixels = (template_.flags & kDialogFlagPixels) != 0;
    client_ = pixels ? IntRect{0, 0, std::max(1, template_.rect.cx), std::max(1, template_.rect.cy)}
                     : IntRect{0, 0, std::max(1, UnitsToPixelsX(template_.rect.cx)),
                               std::max(1, UnitsToPixelsY(template_.rect.cy))};
    for (const DialogItemTemplate& t : template_.items) {
        DialogItemState item;
        item.kind = t.kind;
        item.id = t.id;
        item.style = t.style;
        item.enabled = (t.style & kDialogStyleDisabled) == 0;
        // The right and bottom edges are mapped as positions, not as mapped sizes added to the
        // corner, so that items that touch in units also touch in pixels. With baseX_ 7, x 3 and
        // cx 3 give the edges 5 and 11, and a neighbour at x 6 starts at 11 too; adding the mapped
        // width 5 would end at 10.
        item.rect = pixels ? IntRect{t.rect.x, t.rect.y, t.rect.x + t.rect.cx, t.rect.y + t.rect.cy}
                           : IntRect{UnitsToPixelsX(t.rect.x), UnitsToPixelsY(t.rect.y),
                                     UnitsToPixelsX(t.rect.x + t.rect.cx),
                                     UnitsToPixelsY(t.rect.y + t.rect.cy)};
        item.text = t.text;
        // What the item leaves out comes from the dialog: an item that is only bold keeps the
        // dialog's face and point size.
        if (!t.fontName.empty() || t.pointSize > 0 || t.bold) {
            FontDescription own;
            own.faceName = t.fontName.empty() ? template_.fontName : t.fontName;
            own.emPixels =
                PointsToPixels(t.pointSize > 0 ? t.pointSize : points, ScreenPixelsPerInch());
            own.bold = t.bold;
            item.font = static_cast<int>(itemFonts_.size());
            itemFonts_.push_back(SystemFont::Open(own));
        }
        items_.push_back(std::move(item));
    }
}

// An index outside itemFonts_ stands for an item without a font of its own, which uses the
// dialog's font.
const SystemFont& DialogModel::FontOf(const DialogItemState& item) const {
    if (item.font >= 0 && item.font < static_cast<int>(itemFonts_.size()))
        return *itemFonts_[static_cast<size_t>(item.font)];
    return *font_;
}

// Four units make one average character width: with baseX_ 6, 50 units are 300 / 4 = 75 pixels.
int DialogModel::UnitsToPixelsX(int units) const {
    return MulDiv(units, baseX_, 4);
}

// Eight units make one font height: with baseY_ 13, 14 units are 182 / 8 = 22.75, rounded to 23
// pixels.
int DialogModel::UnitsToPixelsY(int units) const {
    return MulDiv(units, baseY_, 8);
}

// When several items share an id, the first in template order is found.
DialogItemState* DialogModel::Find(int id) {
    for (DialogItemState& item : items_)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Guards the operations that make sense for one kind only: an id that belongs to another kind is
// treated like an unknown id.
DialogItemState* DialogModel::FindKind(int itemId, DialogItemKind kind) {
    DialogItemState* item = Find(itemId);
    return item && item->kind == kind ? item : nullptr;
}

DialogItemState* DialogModel::ItemAt(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return nullptr;
    return &items_[static_cast<size_t>(index)];
}

// Works by address, so the pointer must refer to the element inside items_, not to a copy of it.
// Null gives -1.
int DialogModel::IndexOf(const DialogItemState* item) const {
    if (!item || items_.empty() || item < &items_.front() || item > &items_.back())
        return -1;
    return static_cast<int>(item - &items_.front());
}

// Leaves the caret and selection of an edit field as they are, unlike MoveFocus.
void DialogModel::SetFocus(int index) {
    DialogItemState* item = ItemAt(index);
    if (!item || !item->Focusable())
        return;
    focus_ = index;
    Touch();
}

// The first focusable item gets the focus before OnInitDialog runs, so that the handler can still
// choose another with SetItemFocus. Doing it afterwards would overwrite that choice.
void DialogModel::Start() {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].Focusable()) {
            focus_ = static_cast<int>(i);
            break;
        }
    }
    handler_.OnInitDialog(*this);
    Touch();
}

// Enter, Esc, button presses and list double clicks all come through here, so the handler hears no
// further command once the dialog has ended. The handler may itself call EndDialog from OnCommand.
void DialogModel::SendCommand(int id, int notification) {
    if (ended_)
        return;
    handler_.OnCommand(*this, id, notification);
    Touch();
}

// Without a default button Enter still sends IDOK, whether or not an item has that id.
int DialogModel::DefaultButtonId() const {
    for (const DialogItemState& item : items_)
        if (item.kind == DialogItemKind::DefaultButton)
            return item.id;
    return IDOK;
}

void DialogModel::MoveFocus(int step) {
    int count = static_cast<int>(items_.size());
    if (count == 0)
        return;
    // With no focus the start is chosen so that the first step lands on an end of the list. With 5
    // items, forward goes from -1 to 0, and backward from 0 to (0 - 1 + 5) % 5 = 4.
    int at = focus_ < 0 ? (step > 0 ? -1 : 0) : focus_;
    // At most one full round. The item that has the focus comes last, so a lone focusable item
    // gets it again; when nothing is focusable, focus_ stays as it was.
    for (int n = 0; n < count; ++n) {
        at = (at + step + count) % count;
        DialogItemState& item = items_[static_cast<size_t>(at)];
        if (!item.Focusable())
            continue;
        focus_ = at;
        // Tabbing into an edit field selects all of it, as the dialog manager does.
        if (item.kind == DialogItemKind::Edit) {
            item.anchor = 0;
            item.caret = static_cast<int>(item.text.size());
            EnsureCaretVisible(item);
        }
        Touch();
        return;
    }
}

// The keys of the dialog itself are taken first; what is left goes to the focused item according
// to its kind.
void DialogModel::KeyDown(uint32_t virtualKey, bool shift, bool ctrl) {
    if (ended_)
        return;
    switch (virtualKey) {
        // Leaving the switch by break hands Enter on to EditKey, which inserts the line end. In a
        // read-only multi-line field Enter goes to the default button instead.
        case VK_RETURN:
            // A multi-line field takes Enter as a line end.
            if (focus_ >= 0 && items_[static_cast<size_t>(focus_)].IsMultiLine() &&
                !items_[static_cast<size_t>(focus_)].ReadOnly())
                break;
            SendCommand(DefaultButtonId(), kDialogClicked);
            return;
        case VK_ESCAPE:
            // Esc only sends the command; the dialog stays open unless the handler calls
            // EndDialog.
            SendCommand(IDCANCEL, kDialogClicked);
            return;
        case VK_TAB:
            MoveFocus(shift ? -1 : 1);
            return;
        default:
            break;
    }
    if (focus_ < 0)
        return;
    DialogItemState& item = items_[static_cast<size_t>(focus_)];
    if (item.kind == DialogItemKind::ListBox)
        ListKey(item, virtualKey);
    else if (item.kind == DialogItemKind::Edit)
        EditKey(item, virtualKey, shift, ctrl);
    else if (item.IsButton() && virtualKey == VK_SPACE)
        PressButton(focus_);
}

void DialogModel::TypeText(const std::string& cp1252) {
    if (ended_ || focus_ < 0)
        return;
    DialogItemState& item = items_[static_cast<size_t>(focus_)];
    if (item.kind != DialogItemKind::Edit || item.ReadOnly())
        return;
    std::string printable;
    // Control characters are dropped, and the cast keeps bytes from 0x80 up, which would be
    // negative in a signed char. A CR is dropped too and LF alone makes the line end, so
    // "a\tb\r\n" becomes "ab" plus one CR LF in a multi-line field and "ab" in a single-line one.
    for (char c : cp1252) {
        if (c == '\n' && item.IsMultiLine())
            printable += "\r\n";
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            printable += c;
    }
    // Replacing with an empty text would delete the selection, so input that had nothing printable
    // in it must stop here.
    if (printable.empty())
        return;
    ReplaceSelection(item, printable);
}

void DialogModel::PressButton(int index) {
    DialogItemState* item = ItemAt(index);
    if (!item || !item->IsButton() || !item->enabled)
        return;
    // The focus moves before the command goes out, so the handler already sees the button focused
    // and may move the focus elsewhere.
    focus_ = index;
    SendCommand(item->id, kDialogClicked);
}

// ---- list boxes ----

ListLayout DialogModel::LayoutList(const DialogItemState& item) const {
    // Computed afresh from the rectangle, style, strings and extent on each call, so there is no
    // stored layout to bring up to date when one of them changes.
    ListLayout layout;
    IntRect inner = Shrink(item.rect, EdgeOf(item));
    layout.rowHeight = baseY_;
    int count = static_cast<int>(item.strings.size());
    bool vertical = false, horizontal = false;
    // Each bar takes room from the other's direction, so settle them together.
    for (int pass = 0; pass < 2; ++pass) {
        int width = inner.Width() - (vertical ? kScrollBar : 0);
        int height = inner.Height() - (horizontal ? kScrollBar : 0);
        vertical = (item.style & kDialogStyleVScroll) && count * layout.rowHeight > height;
        horizontal = (item.style & kDialogStyleHScroll) && item.extent > width;
    }
    layout.inner = inner;
    if (vertical) {
        layout.inner.right = std::max(inner.left, inner.right - kScrollBar);
        // With both bars shown, the vertical one ends above the horizontal one, which in turn ends
        // at its left edge, so the corner belongs to neither.
        layout.vertical = {
            layout.inner.right, inner.top, inner.right,
            horizontal ? std::max(inner.top, inner.bottom - kScrollBar) : inner.bottom};
    }
    if (horizontal) {
        layout.inner.bottom = std::max(inner.top, inner.bottom - kScrollBar);
        layout.horizontal = {inner.left, layout.inner.bottom, layout.inner.right, inner.bottom};
    }
    // Only whole rows count, and at least one: a height of 50 with rows of 16 shows 3, and 10
    // strings then allow a top row of up to 7.
    layout.visibleRows = std::max(1, layout.inner.Height() / layout.rowHeight);
    layout.maxTop = std::max(0, count - layout.visibleRows);
    // Measured against the width left beside the vertical bar. Without the horizontal scroll style
    // the limit is 0, which pins scrollX there.
    layout.maxScrollX =
        (item.style & kDialogStyleHScroll) ? std::max(0, item.extent - layout.inner.Width()) : 0;
    return layout;
}

// Gives -1 on the border, on the bars and on the blank space below the last string. With top 4 and
// rows of 16, a point 35 pixels down is in row 4 + 2 = 6. A row cut off at the bottom can be hit
// although visibleRows leaves it out.
int DialogModel::ListRowAt(const DialogItemState& item, IntPoint point) const {
    ListLayout layout = LayoutList(item);
    const IntRect& r = layout.inner;
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom)
        return -1;
    int row = item.top + (point.y - r.top) / layout.rowHeight;
    return row < static_cast<int>(item.strings.size()) ? row : -1;
}

void DialogModel::EnsureRowVisible(DialogItemState& item) {
    ListLayout layout = LayoutList(item);
    // Scrolls no further than needed: with top 0 and 5 visible rows, selecting row 7 makes the top
    // 7 - 5 + 1 = 3.
    if (item.selection >= 0) {
        if (item.selection < item.top)
            item.top = item.selection;
        else if (item.selection >= item.top + layout.visibleRows)
            item.top = item.selection - layout.visibleRows + 1;
    }
    // Needed even without a selection: a new size or extent can leave the old scroll positions
    // beyond their limits, and SetHorizontalExtent and MoveItem rely on this to bring them back.
    item.top = std::clamp(item.top, 0, layout.maxTop);
    item.scrollX = std::clamp(item.scrollX, 0, layout.maxScrollX);
    Touch();
}

void DialogModel::ClickListRow(int index, int row, int clicks) {
    DialogItemState* item = ItemAt(index);
    if (ended_ || !item || item->kind != DialogItemKind::ListBox)
        return;
    focus_ = index;
    Touch();
    // A row outside the strings, such as the -1 of ListRowAt, has given the list the focus but
    // leaves the selection alone.
    if (row < 0 || row >= static_cast<int>(item->strings.size()))
        return;
    item->selection = row;
    EnsureRowVisible(*item);
    // The selection is already updated here, so the handler can read the clicked row with
    // GetSelection.
    if (clicks >= 2 && item->id == kDialogCommandListId && (item->style & kDialogStyleNotify))
        SendCommand(item->id, kDialogDoubleClick);
}

void DialogModel::ScrollList(int index, int rows) {
    DialogItemState* item = ItemAt(index);
    if (!item || item->kind != DialogItemKind::ListBox)
        return;
    // Moves the view and not the selection, which may go out of sight until a key or a click on a
    // row brings it back.
    item->top = std::clamp(item->top + rows, 0, LayoutList(*item).maxTop);
    Touch();
}

void DialogModel::ScrollListX(int index, int pixels) {
    DialogItemState* item = ItemAt(index);
    if (!item || item->kind != DialogItemKind::ListBox)
        return;
    item->scrollX = std::clamp(item->scrollX + pixels, 0, LayoutList(*item).maxScrollX);
    Touch();
}

void DialogModel::ListKey(DialogItemState& item, uint32_t virtualKey) {
    int count = static_cast<int>(item.strings.size());
    // One row less than a full page, so that a row of the old view stays visible after paging.
    int page = std::max(1, LayoutList(item).visibleRows - 1);
    int index = IndexOf(&item);
    int sel = item.selection;
    // With nothing selected, the arrow and page keys choose row 0. The results may run past either
    // end, because the clamp after the switch corrects them.
    switch (virtualKey) {
        case VK_UP:
            sel = sel < 0 ? 0 : sel - 1;
            break;
        case VK_DOWN:
            sel = sel < 0 ? 0 : sel + 1;
            break;
        case VK_PRIOR:
            sel = sel < 0 ? 0 : sel - page;
            break;
        case VK_NEXT:
            sel = sel < 0 ? 0 : sel + page;
            break;
        case VK_HOME:
            sel = 0;
            break;
        case VK_END:
            sel = count - 1;
            break;
        case VK_LEFT:
            // Left and Right scroll by one average character width and return before the selection
            // is touched.
            ScrollListX(index, -baseX_);
            return;
        case VK_RIGHT:
            ScrollListX(index, baseX_);
            return;
        default:
            return;
    }
    // std::clamp needs its lower bound not to exceed the upper one, and an empty list would make
    // the upper one -1.
    if (count == 0)
        return;
    item.selection = std::clamp(sel, 0, count - 1);
    EnsureRowVisible(item);
}

// ---- edit fields ----

IntRect DialogModel::EditInner(const DialogItemState& item) const {
    // The strip for the scroll bar is taken off whenever the style asks for a bar, even if all
    // lines fit. The wrapping width therefore does not depend on the number of lines, which itself
    // comes from wrapping.
    IntRect inner = Shrink(item.rect, EdgeOf(item));
    if (item.IsMultiLine() && (item.style & kDialogStyleVScroll))
        inner.right = std::max(inner.left, inner.right - kScrollBar);
    // One pixel of margin on each side; min and max keep left and right in order in a field too
    // narrow for it.
    inner.left = std::min(inner.left + 1, inner.right);
    inner.right = std::max(inner.right - 1, inner.left);
    return inner;
}

int DialogModel::EditPositionAt(const DialogItemState& item, int clientX) const {
    // Turns the client position into a position within the whole text, counting the part scrolled
    // out on the left. With characters 6 pixels wide, target 2 gives position 0 and target 3
    // already gives position 1.
    int target = clientX - EditInner(item).left + item.textScroll;
    int x = 0;
    for (size_t i = 0; i < item.text.size(); ++i) {
        int w = CharWidth(FontOf(item), item.text[i]);
        // A click on a character's right half puts the caret after it.
        if (target < x + (w + 1) / 2)
            return static_cast<int>(i);
        x += w;
    }
    return static_cast<int>(item.text.size());
}

void DialogModel::EditClick(int index, int clientX, bool extend) {
    DialogItemState* item = ItemAt(index);
    if (ended_ || !item || item->kind != DialogItemKind::Edit)
        return;
    focus_ = index;
    item->caret = EditPositionAt(*item, clientX);
    // With extend the anchor stays, so the selection runs from it to the new caret.
    if (!extend)
        item->anchor = item->caret;
    EnsureCaretVisible(*item);
}

// Called after caret, text or size changes. A multi-line field scrolls by wrapped lines and has no
// sideways scroll; a single-line field scrolls by pixels.
void DialogModel::EnsureCaretVisible(DialogItemState& item) {
    if (item.IsMultiLine()) {
        const int line = LineOf(WrapLines(item), item.caret);
        const int visible = VisibleLines(item);
        if (line < item.topLine)
            item.topLine = line;
        else if (line >= item.topLine + visible)
            item.topLine = line - visible + 1;
        // Deleting text or enlarging the field can leave topLine past the last useful value even
        // when the caret's line is in view.
        item.topLine = std::clamp(item.topLine, 0, MaxTopLine(item));
        item.textScroll = 0;
        Touch();
        return;
    }
    int width = EditInner(item).Width();
    int caretX = FontOf(item).MeasureWidth(
        std::string_view(item.text).substr(0, static_cast<size_t>(item.caret)));
    // Puts the caret in the last visible pixel column: with width 100 and the caret at 130, the
    // scroll becomes 31 and the caret shows at 99.
    if (caretX - item.textScroll > width - 1)
        item.textScroll = caretX - width + 1;
    // Tested second so that the left edge wins in a field with no width, where the test above
    // would push the caret out of view.
    if (caretX < item.textScroll)
        item.textScroll = caretX;
    item.textScroll = std::max(0, item.textScroll);
    Touch();
}

// Typing, pasting, cutting and deleting all end here. An empty text deletes the selection, and
// with no selection either, the text stays unchanged.
void DialogModel::ReplaceSelection(DialogItemState& item, const std::string& text) {
    size_t start = static_cast<size_t>(item.SelectionStart());
    size_t end = static_cast<size_t>(item.SelectionEnd());
    std::string inserted = text;
    const size_t limit = item.IsMultiLine() ? kDialogMultiLineLimit : kEditLimit;
    // The selected characters count as free, since they are about to go: at a limit of 30000, a
    // text of 29998 with 3 selected has room for 5. The inner min keeps the unsigned subtraction
    // from wrapping when the text is already over the limit. What does not fit is cut off the end
    // of the insertion.
    size_t room = limit - std::min(limit, item.text.size() - (end - start));
    if (inserted.size() > room)
        inserted.resize(room);
    item.text.replace(start, end - start, inserted);
    item.caret = item.anchor = static_cast<int>(start + inserted.size());
    EnsureCaretVisible(item);
}

void DialogModel::EditKey(DialogItemState& item, uint32_t virtualKey, bool shift, bool ctrl) {
    // Taken before any edit. The cases that change the text leave the caret to ReplaceSelection
    // and do not use place afterwards, so the old length does no harm.
    int length = static_cast<int>(item.text.size());
    bool selected = item.caret != item.anchor;
    const bool editable = !item.ReadOnly();
    // A line end is one step for the caret: it never stands between CR and LF.
    auto insideLineEnd = [&](int at) {
        // In "a\r\nb" only position 2 qualifies. Left from 3 and Right from 1 both test it and
        // move by 2, to 1 and to 3.
        return at > 0 && at < length && item.text[static_cast<size_t>(at) - 1] == '\r' &&
               item.text[static_cast<size_t>(at)] == '\n';
    };
    // Accepts positions past either end and clamps them. Without shift the anchor follows the
    // caret, which drops the selection.
    auto place = [&](int caret) {
        item.caret = std::clamp(caret, 0, length);
        if (!shift)
            item.anchor = item.caret;
    };
    int lineCaret = 0;
    // Asked first because Up, Down, paging, Home and End go by wrapped lines in such a field. It
    // only works out the new position; place applies it, so shift extends the selection there too.
    if (item.IsMultiLine() && MultiLineKey(item, virtualKey, ctrl, lineCaret)) {
        place(lineCaret);
        EnsureCaretVisible(item);
        return;
    }
    switch (virtualKey) {
        case VK_RETURN:
            if (item.IsMultiLine() && editable)
                ReplaceSelection(item, "\r\n");
            break;
        case VK_LEFT:
            // Without shift, an existing selection collapses to its near end instead of the caret
            // moving by one.
            if (selected && !shift)
                place(item.SelectionStart());
            else
                place(item.caret - (insideLineEnd(item.caret - 1) ? 2 : 1));
            break;
        case VK_RIGHT:
            if (selected && !shift)
                place(item.SelectionEnd());
            else
                place(item.caret + (insideLineEnd(item.caret + 1) ? 2 : 1));
            break;
        case VK_HOME:
            place(0);
            break;
        case VK_END:
            place(length);
            break;
        case VK_BACK:
            if (!editable)
                break;
            // With no selection, the character before the caret, or a whole CR LF, is selected
            // first, so one call deletes either case. At position 0 nothing is selected and
            // nothing goes.
            if (!selected && item.caret > 0)
                item.anchor = item.caret - (insideLineEnd(item.caret - 1) ? 2 : 1);
            ReplaceSelection(item, {});
            break;
        case VK_DELETE:
            if (!editable)
                break;
            // The same as Backspace, but the selection is made forwards; at the end of the text it
            // stays empty.
            if (!selected && item.caret < length)
                item.anchor = item.caret + (insideLineEnd(item.caret + 1) ? 2 : 1);
            ReplaceSelection(item, {});
            break;
        case 'A':
            if (ctrl) {
                item.anchor = 0;
                item.caret = length;
            }
            break;
        case 'C':
        case 'X':
            // Cutting from a read-only field copies the selection and leaves the text as it is.
            if (ctrl && selected) {
                SetClipboardText(item.text.substr(
                    static_cast<size_t>(item.SelectionStart()),
                    static_cast<size_t>(item.SelectionEnd() - item.SelectionStart())));
                if (virtualKey == 'X' && editable)
                    ReplaceSelection(item, {});
            }
            break;
        case 'V':
            if (ctrl && editable) {
                std::string pasted = GetClipboardText();
                if (item.IsMultiLine()) {
                    // Any line end pastes as CR LF.
                    std::string lines;
                    // A CR directly followed by LF is taken as one line end by skipping the LF, so
                    // "a\rb\nc\r\nd" pastes as four lines and not five.
                    for (size_t i = 0; i < pasted.size(); ++i) {
                        if (pasted[i] == '\r' || pasted[i] == '\n') {
                            lines += "\r\n";
                            if (pasted[i] == '\r' && i + 1 < pasted.size() && pasted[i + 1] == '\n')
                                ++i;
                        } else {
                            lines += pasted[i];
                        }
                    }
                    pasted = lines;
                } else {
                    // One line only, as a single-line field pastes.
                    pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
                }
                ReplaceSelection(item, pasted);
            }
            break;
        default:
            return;
    }
    EnsureCaretVisible(item);
}

// ---- operations ----

int DialogModel::AddString(int itemId, const std::string& text) {
    DialogItemState* item = FindKind(itemId, DialogItemKind::ListBox);
    if (!item)
        return kDialogError;
    // Appended without sorting, so the indexes of earlier strings stay the same. The data starts
    // at 0 until SetItemData changes it.
    item->strings.emplace_back(text, 0);
    Touch();
    return static_cast<int>(item->strings.size()) - 1;
}

bool DialogModel::SetItemData(int itemId, int index, intptr_t data) {
    DialogItemState* item = FindKind(itemId, DialogItemKind::ListBox);
    if (!item || index < 0 || index >= static_cast<int>(item->strings.size()))
        return false;
    item->strings[static_cast<size_t>(index)].second = data;
    return true;
}

intptr_t DialogModel::GetItemData(int itemId, int index) {
    DialogItemState* item = FindKind(itemId, DialogItemKind::ListBox);
    if (!item || index < 0 || index >= static_cast<int>(item->strings.size()))
        return kDialogError;
    return item->strings[static_cast<size_t>(index)].second;
}

int DialogModel::GetCount(int itemId) {
    DialogItemState* item = FindKind(itemId, DialogItemKind::ListBox);
    return item ? static_cast<int>(item->strings.size()) : kDialogError;
}

// kDialogError covers both a missing list box and a list without a selection.
int DialogModel::GetSelection(int itemId) {
    DialogItemState* item = FindKind(itemId, DialogItemKind::ListBox);
    return item && item->selection >= 0 ? item->selection : kDialogError;
}

void DialogModel::SetHorizontalExtent(int itemId, int pixels) {
    DialogItemState* item = FindKind(itemId, DialogItemKind::ListBox);
    if (!item)
        return;
    item->extent = std::max(0, pixels);
    // A smaller extent can leave scrollX beyond its new limit, and a bar that appears or goes away
    // changes the number of visible rows.
    EnsureRowVisible(*item);
}

// Measures with the dialog's font as a single line, even if the text is meant for an item with its
// own font.
IntPoint DialogModel::MeasureText(const std::string& text) {
    return {font_->MeasureWidth(text), font_->Metrics().height};
}

bool DialogModel::MoveItem(int itemId, IntRect pixels) {
    DialogItemState* item = Find(itemId);
    if (!item)
        return false;
    pixels.right = std::max(pixels.right, pixels.left);
    pixels.bottom = std::max(pixels.bottom, pixels.top);
    item->rect = pixels;
    // The new size changes how many rows fit or where lines wrap, so the scroll positions have to
    // be settled again.
    if (item->kind == DialogItemKind::ListBox)
        EnsureRowVisible(*item);
    else if (item->kind == DialogItemKind::Edit)
        EnsureCaretVisible(*item);
    Touch();
    return true;
}

bool DialogModel::SetItemText(int itemId, const std::string& text) {
    DialogItemState* item = Find(itemId);
    if (!item)
        return false;
    item->text = text;
    if (item->kind == DialogItemKind::Edit) {
        if (item->text.size() > kEditLimit)
            item->text.resize(kEditLimit);
        // The old caret and scroll positions could lie beyond the end of the new text, so all of
        // them go back to the start.
        item->caret = item->anchor = 0;
        item->textScroll = 0;
        item->topLine = 0;
    }
    Touch();
    return true;
}

std::string DialogModel::GetItemText(int itemId, size_t maxLength) {
    DialogItemState* item = Find(itemId);
    if (!item)
        return {};
    return item->text.substr(0, std::min(maxLength, item->text.size()));
}

bool DialogModel::SelectText(int itemId, int start, int end) {
    DialogItemState* item = FindKind(itemId, DialogItemKind::Edit);
    if (!item)
        return false;
    // Positions past the end are cut to the length, and a negative end means the end of the text:
    // 0 and -1 select everything, with the caret last. An end before the start is kept that way
    // round, with the caret at the lower position.
    int length = static_cast<int>(item->text.size());
    if (start < 0) {
        // A start of -1 takes the selection away and leaves the caret.
        item->anchor = item->caret;
    } else {
        item->anchor = std::min(start, length);
        item->caret = end < 0 ? length : std::min(end, length);
    }
    EnsureCaretVisible(*item);
    return true;
}

bool DialogModel::EnableItem(int itemId, bool enabled) {
    DialogItemState* item = Find(itemId);
    if (!item)
        return false;
    item->enabled = enabled;
    // The focus leaves an item that is disabled.
    if (!enabled && focus_ == IndexOf(item)) {
        // Clearing the focus first makes MoveFocus search from the first item of the dialog, not
        // from the one after the disabled item. If it finds none, the dialog is left without
        // focus.
        focus_ = -1;
        MoveFocus(1);
    }
    Touch();
    return true;
}

bool DialogModel::SetItemFocus(int itemId) {
    DialogItemState* item = Find(itemId);
    if (!item || !item->Focusable())
        return false;
    SetFocus(IndexOf(item));
    return true;
}

bool DialogModel::SetTimer(int timerId, uint32_t milliseconds) {
    // A period of 0 becomes 1. Setting an id that already runs restarts that timer with the new
    // period instead of adding a second one.
    const uint32_t period = std::max<uint32_t>(1, milliseconds);
    const uint32_t due = Platform::Clock::TickCount() + period;
    for (Timer& timer : timers_) {
        if (timer.id == timerId) {
            timer.period = period;
            timer.due = due;
            return true;
        }
    }
    timers_.push_back({timerId, period, due});
    return true;
}

bool DialogModel::KillTimer(int timerId) {
    const auto it = std::find_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.id == timerId; });
    if (it == timers_.end())
        return false;
    timers_.erase(it);
    return true;
}

void DialogModel::FireDueTimers(uint32_t now) {
    // Copied: a handler may set or kill timers while it hears one.
    const std::vector<Timer> timers = timers_;
    for (const Timer& timer : timers) {
        if (ended_)
            return;
        // The signed difference keeps working when the tick count wraps: with now 0xFFFFFFFB and
        // due 5 it is -10, so 10 milliseconds remain. A plain comparison would call the timer due.
        if (static_cast<int32_t>(now - timer.due) < 0)
            continue;
        // Rearmed before the handler runs, so that a SetTimer or KillTimer from inside OnTimer has
        // the last word. Counting from now makes a late timer fire once instead of catching up on
        // missed periods. The due check spares a timer that an earlier handler in this round has
        // set to another time.
        for (Timer& live : timers_)
            if (live.id == timer.id && live.due == timer.due)
                live.due = now + live.period;
        handler_.OnTimer(*this, timer.id);
        Touch();
    }
}

// Gives -1 when there is no timer and 0 when one is overdue, so the two must be told apart by
// whoever waits on the result.
int DialogModel::MillisecondsToNextTimer(uint32_t now) const {
    int next = -1;
    for (const Timer& timer : timers_) {
        const int32_t left = static_cast<int32_t>(timer.due - now);
        const int wait = left < 0 ? 0 : left;
        if (next < 0 || wait < next)
            next = wait;
    }
    return next;
}

// ---- multi-line fields ----

int DialogModel::CharWidth(const SystemFont& font, char c) const {
    return font.MeasureWidth(std::string_view(&c, 1));
}

std::vector<TextLine> DialogModel::WrapLines(const DialogItemState& item) const {
    // Each line is a half-open range of text without its CR or LF, and an empty text still gives
    // one line, {0, 0}. The callers depend on there being at least one. The 2 pixels taken off the
    // width are a margin of one on each side, matching the + 1 in MultiLinePositionAt.
    std::vector<TextLine> lines;
    const SystemFont& font = FontOf(item);
    const int width = std::max(1, EditInner(item).Width() - 2);
    const std::string& text = item.text;
    const int length = static_cast<int>(text.size());
    int pos = 0;
    for (;;) {
        int end = pos;
        while (end < length && text[static_cast<size_t>(end)] != '\r' &&
               text[static_cast<size_t>(end)] != '\n')
            ++end;
        // Wrap [pos, end) at the width, after the last blank that fits.
        int start = pos;
        while (start < end) {
            int x = 0, fit = start, blank = -1;
            while (fit < end) {
                const int w = CharWidth(font, text[static_cast<size_t>(fit)]);
                // The first character of a line is accepted even if it is wider than the field;
                // otherwise start would not advance and the loop would not end.
                if (x + w > width && fit > start)
                    break;
                if (text[static_cast<size_t>(fit)] == ' ')
                    blank = fit;
                x += w;
                ++fit;
            }
            if (fit == end)
                break;
            // The blank stays on the line it ends. With characters 6 wide and a width of 24, "ab
            // cd" fits up to position 4, the blank is at 2, and the lines are {0, 3} and {3, 5}. A
            // word without a blank before it is cut where the width runs out.
            const int cut = blank >= start ? blank + 1 : fit;
            lines.push_back({start, cut});
            start = cut;
        }
        // The rest of the paragraph, or an empty range for a blank line: "a\r\n\r\nb" gives {0,
        // 1}, {3, 3} and {5, 6}.
        lines.push_back({start, end});
        if (end >= length)
            break;
        pos = end + ((text[static_cast<size_t>(end)] == '\r' && end + 1 < length &&
                      text[static_cast<size_t>(end) + 1] == '\n')
                         ? 2
                         : 1);
        if (pos >= length) {
            lines.push_back({pos, pos});  // the empty line after a final line end
            break;
        }
    }
    return lines;
}

// Takes the last line that starts at or before the position, so a caret exactly where a line was
// wrapped belongs to the later line.
int DialogModel::LineOf(const std::vector<TextLine>& lines, int position) {
    int line = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= position)
            line = static_cast<int>(i);
    return line;
}

int DialogModel::VisibleLines(const DialogItemState& item) const {
    // Counts whole lines only, and at least one, so that a very low field can still scroll to the
    // caret's line.
    return std::max(1, EditInner(item).Height() / std::max(1, FontOf(item).Metrics().height));
}

int DialogModel::MaxTopLine(const DialogItemState& item) const {
    // Wraps the whole text again, so the cost grows with the length of the text.
    return std::max(0, static_cast<int>(WrapLines(item).size()) - VisibleLines(item));
}

IntRect DialogModel::EditScrollBar(const DialogItemState& item) const {
    if (!item.IsMultiLine() || !(item.style & kDialogStyleVScroll))
        return {};
    IntRect inner = Shrink(item.rect, EdgeOf(item));
    // The same strip that EditInner leaves out of the text area, so both must use the same border
    // and bar width.
    return {std::max(inner.left, inner.right - kScrollBar), inner.top, inner.right, inner.bottom};
}

int DialogModel::MultiLinePositionAt(const DialogItemState& item, IntPoint client) const {
    const std::vector<TextLine> lines = WrapLines(item);
    const IntRect inner = EditInner(item);
    const int height = std::max(1, FontOf(item).Metrics().height);
    // Integer division would turn a point just above the field into row 0, so it gets -1
    // explicitly. A drag above or below the field thus reaches lines out of view, and
    // EnsureCaretVisible then scrolls to them.
    const int row = client.y < inner.top ? -1 : (client.y - inner.top) / height;
    const int at = std::clamp(item.topLine + row, 0, static_cast<int>(lines.size()) - 1);
    const TextLine& line = lines[static_cast<size_t>(at)];
    int x = inner.left + 1;
    for (int i = line.start; i < line.end; ++i) {
        const int w = CharWidth(FontOf(item), item.text[static_cast<size_t>(i)]);
        if (client.x < x + (w + 1) / 2)
            return i;
        x += w;
    }
    return line.end;
}

void DialogModel::MultiLineClick(int index, IntPoint client, bool extend) {
    DialogItemState* item = ItemAt(index);
    if (ended_ || !item || !item->IsMultiLine() || !item->enabled)
        return;
    focus_ = index;
    item->caret = MultiLinePositionAt(*item, client);
    if (!extend)
        item->anchor = item->caret;
    EnsureCaretVisible(*item);
}

void DialogModel::ScrollEdit(int index, int lines) {
    DialogItemState* item = ItemAt(index);
    if (!item || !item->IsMultiLine())
        return;
    // Only the view moves; the caret may go out of sight until the next key or click calls
    // EnsureCaretVisible.
    item->topLine = std::clamp(item->topLine + lines, 0, MaxTopLine(*item));
    Touch();
}

// Changes nothing in the item: it puts the new position into caret and answers true, or answers
// false for keys that EditKey handles the same way in both kinds of field.
bool DialogModel::MultiLineKey(DialogItemState& item, uint32_t virtualKey, bool ctrl, int& caret) {
    const std::vector<TextLine> lines = WrapLines(item);
    const int line = LineOf(lines, item.caret);
    const SystemFont& font = FontOf(item);
    // The caret's distance from the start of its own line, which Up, Down and paging try to keep.
    // It is measured anew for each key, so passing through a short line loses the original column.
    auto xOf = [&](int position) {
        const TextLine& l = lines[static_cast<size_t>(line)];
        return font.MeasureWidth(std::string_view(item.text).substr(
            static_cast<size_t>(l.start), static_cast<size_t>(std::max(0, position - l.start))));
    };
    // Finds the position nearest to x on the target line, splitting characters at the middle as a
    // click does. The target is clamped, so paging past either end lands on the first or last
    // line.
    auto onLine = [&](int target, int x) {
        target = std::clamp(target, 0, static_cast<int>(lines.size()) - 1);
        const TextLine& l = lines[static_cast<size_t>(target)];
        int at = l.start, width = 0;
        while (at < l.end) {
            const int w = CharWidth(font, item.text[static_cast<size_t>(at)]);
            if (x < width + (w + 1) / 2)
                break;
            width += w;
            ++at;
        }
        return at;
    };
    const int page = std::max(1, VisibleLines(item) - 1);
    switch (virtualKey) {
        case VK_UP:
            // On the first line the caret stays but the key still counts as handled, so without
            // shift it drops the selection. Down on the last line does the same.
            caret = line == 0 ? item.caret : onLine(line - 1, xOf(item.caret));
            return true;
        case VK_DOWN:
            caret = line + 1 >= static_cast<int>(lines.size()) ? item.caret
                                                               : onLine(line + 1, xOf(item.caret));
            return true;
        case VK_PRIOR:
            caret = onLine(line - page, xOf(item.caret));
            return true;
        case VK_NEXT:
            caret = onLine(line + page, xOf(item.caret));
            return true;
        case VK_HOME:
            // Home and End go to the ends of the wrapped line, and with ctrl to the ends of the
            // whole text.
            caret = ctrl ? 0 : lines[static_cast<size_t>(line)].start;
            return true;
        case VK_END:
            caret =
                ctrl ? static_cast<int>(item.text.size()) : lines[static_cast<size_t>(line)].end;
            return true;
        default:
            return false;
    }
}

void DialogModel::EndDialog(int result) {
    // The first result stands, and later calls are ignored. This only records the end: the
    // backend's loop watches for it, while keys, clicks, commands and timers are refused from here
    // on.
    if (ended_)
        return;
    ended_ = true;
    result_ = result;
    Touch();
}

}  // namespace Platform::Window::Internal
