// The rules of a running dialog, shared by the SDL window and the headless
// responder: mapping from dialog units, list box selection and scrolling, edit
// field editing, focus, and which input becomes a command.
#include "platform/window/DialogModel.h"

#include <cstdlib>
#include <string_view>

namespace Platform::Window::Internal {

namespace {

// Windows measures the average character width on the letters alone.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// A single-line edit field takes no more than this.
constexpr size_t kEditLimit = 30000;

// a * b / c, rounded half away from zero, as dialog rectangles are mapped.
int MulDiv(int a, int b, int c) {
    long long product = static_cast<long long>(a) * b;
    long long half = c / 2;
    long long q = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int>(q);
}

int EdgeOf(const DialogItemState& item) {
    return (item.style & kDialogStyleSunken) ? 2 : 1;
}

IntRect Shrink(IntRect r, int by) {
    IntRect s{r.left + by, r.top + by, r.right - by, r.bottom - by};
    s.right = std::max(s.right, s.left);
    s.bottom = std::max(s.bottom, s.top);
    return s;
}

}  // namespace

DialogModel::DialogModel(const DialogTemplate& dialogTemplate, DialogHandler& handler)
    : template_(dialogTemplate), handler_(handler) {
    FontDescription description;
    description.faceName = template_.fontName;
    int points = template_.pointSize > 0 ? template_.pointSize : 8;
    description.emPixels = PointsToPixels(points, ScreenPixelsPerInch());
    font_ = SystemFont::Open(description);
    baseX_ = std::max(1, (font_->MeasureWidth(kAlphabet) / 26 + 1) / 2);
    baseY_ = std::max(1, font_->Metrics().height);
    client_ = {0, 0, std::max(1, UnitsToPixelsX(template_.rect.cx)),
               std::max(1, UnitsToPixelsY(template_.rect.cy))};
    for (const DialogItemTemplate& t : template_.items) {
        DialogItemState item;
        item.kind = t.kind;
        item.id = t.id;
        item.style = t.style;
        item.rect = {UnitsToPixelsX(t.rect.x), UnitsToPixelsY(t.rect.y),
                     UnitsToPixelsX(t.rect.x + t.rect.cx), UnitsToPixelsY(t.rect.y + t.rect.cy)};
        item.text = t.text;
        items_.push_back(std::move(item));
    }
}

int DialogModel::UnitsToPixelsX(int units) const {
    return MulDiv(units, baseX_, 4);
}

int DialogModel::UnitsToPixelsY(int units) const {
    return MulDiv(units, baseY_, 8);
}

DialogItemState* DialogModel::Find(int id) {
    for (DialogItemState& item : items_)
        if (item.id == id)
            return &item;
    return nullptr;
}

DialogItemState* DialogModel::FindKind(int itemId, DialogItemKind kind) {
    DialogItemState* item = Find(itemId);
    return item && item->kind == kind ? item : nullptr;
}

DialogItemState* DialogModel::ItemAt(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return nullptr;
    return &items_[static_cast<size_t>(index)];
}

int DialogModel::IndexOf(const DialogItemState* item) const {
    if (!item || items_.empty() || item < &items_.front() || item > &items_.back())
        return -1;
    return static_cast<int>(item - &items_.front());
}

void DialogModel::SetFocus(int index) {
    DialogItemState* item = ItemAt(index);
    if (!item || !item->Focusable())
        return;
    focus_ = index;
    Touch();
}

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

void DialogModel::SendCommand(int id, int notification) {
    if (ended_)
        return;
    handler_.OnCommand(*this, id, notification);
    Touch();
}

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
    int at = focus_ < 0 ? (step > 0 ? -1 : 0) : focus_;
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

void DialogModel::KeyDown(uint32_t virtualKey, bool shift, bool ctrl) {
    if (ended_)
        return;
    switch (virtualKey) {
        case VK_RETURN:
            SendCommand(DefaultButtonId(), kDialogClicked);
            return;
        case VK_ESCAPE:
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
    if (item.kind != DialogItemKind::Edit)
        return;
    std::string printable;
    for (char c : cp1252)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            printable += c;
    if (printable.empty())
        return;
    ReplaceSelection(item, printable);
}

void DialogModel::PressButton(int index) {
    DialogItemState* item = ItemAt(index);
    if (!item || !item->IsButton())
        return;
    focus_ = index;
    SendCommand(item->id, kDialogClicked);
}

// ---- list boxes ----

ListLayout DialogModel::LayoutList(const DialogItemState& item) const {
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
        layout.vertical = {
            layout.inner.right, inner.top, inner.right,
            horizontal ? std::max(inner.top, inner.bottom - kScrollBar) : inner.bottom};
    }
    if (horizontal) {
        layout.inner.bottom = std::max(inner.top, inner.bottom - kScrollBar);
        layout.horizontal = {inner.left, layout.inner.bottom, layout.inner.right, inner.bottom};
    }
    layout.visibleRows = std::max(1, layout.inner.Height() / layout.rowHeight);
    layout.maxTop = std::max(0, count - layout.visibleRows);
    layout.maxScrollX =
        (item.style & kDialogStyleHScroll) ? std::max(0, item.extent - layout.inner.Width()) : 0;
    return layout;
}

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
    if (item.selection >= 0) {
        if (item.selection < item.top)
            item.top = item.selection;
        else if (item.selection >= item.top + layout.visibleRows)
            item.top = item.selection - layout.visibleRows + 1;
    }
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
    if (row < 0 || row >= static_cast<int>(item->strings.size()))
        return;
    item->selection = row;
    EnsureRowVisible(*item);
    if (clicks >= 2 && item->id == kDialogCommandListId && (item->style & kDialogStyleNotify))
        SendCommand(item->id, kDialogDoubleClick);
}

void DialogModel::ScrollList(int index, int rows) {
    DialogItemState* item = ItemAt(index);
    if (!item || item->kind != DialogItemKind::ListBox)
        return;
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
    int page = std::max(1, LayoutList(item).visibleRows - 1);
    int index = IndexOf(&item);
    int sel = item.selection;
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
            ScrollListX(index, -baseX_);
            return;
        case VK_RIGHT:
            ScrollListX(index, baseX_);
            return;
        default:
            return;
    }
    if (count == 0)
        return;
    item.selection = std::clamp(sel, 0, count - 1);
    EnsureRowVisible(item);
}

// ---- edit fields ----

IntRect DialogModel::EditInner(const DialogItemState& item) const {
    IntRect inner = Shrink(item.rect, EdgeOf(item));
    inner.left = std::min(inner.left + 1, inner.right);
    inner.right = std::max(inner.right - 1, inner.left);
    return inner;
}

int DialogModel::EditPositionAt(const DialogItemState& item, int clientX) const {
    int target = clientX - EditInner(item).left + item.textScroll;
    int x = 0;
    for (size_t i = 0; i < item.text.size(); ++i) {
        int w = font_->MeasureWidth(std::string_view(&item.text[i], 1));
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
    if (!extend)
        item->anchor = item->caret;
    EnsureCaretVisible(*item);
}

void DialogModel::EnsureCaretVisible(DialogItemState& item) {
    int width = EditInner(item).Width();
    int caretX =
        font_->MeasureWidth(std::string_view(item.text).substr(0, static_cast<size_t>(item.caret)));
    if (caretX - item.textScroll > width - 1)
        item.textScroll = caretX - width + 1;
    if (caretX < item.textScroll)
        item.textScroll = caretX;
    item.textScroll = std::max(0, item.textScroll);
    Touch();
}

void DialogModel::ReplaceSelection(DialogItemState& item, const std::string& text) {
    size_t start = static_cast<size_t>(item.SelectionStart());
    size_t end = static_cast<size_t>(item.SelectionEnd());
    std::string inserted = text;
    size_t room = kEditLimit - std::min(kEditLimit, item.text.size() - (end - start));
    if (inserted.size() > room)
        inserted.resize(room);
    item.text.replace(start, end - start, inserted);
    item.caret = item.anchor = static_cast<int>(start + inserted.size());
    EnsureCaretVisible(item);
}

void DialogModel::EditKey(DialogItemState& item, uint32_t virtualKey, bool shift, bool ctrl) {
    int length = static_cast<int>(item.text.size());
    bool selected = item.caret != item.anchor;
    auto place = [&](int caret) {
        item.caret = std::clamp(caret, 0, length);
        if (!shift)
            item.anchor = item.caret;
    };
    switch (virtualKey) {
        case VK_LEFT:
            if (selected && !shift)
                place(item.SelectionStart());
            else
                place(item.caret - 1);
            break;
        case VK_RIGHT:
            if (selected && !shift)
                place(item.SelectionEnd());
            else
                place(item.caret + 1);
            break;
        case VK_HOME:
            place(0);
            break;
        case VK_END:
            place(length);
            break;
        case VK_BACK:
            if (!selected && item.caret > 0)
                item.anchor = item.caret - 1;
            ReplaceSelection(item, {});
            break;
        case VK_DELETE:
            if (!selected && item.caret < length)
                item.anchor = item.caret + 1;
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
            if (ctrl && selected) {
                SetClipboardText(item.text.substr(
                    static_cast<size_t>(item.SelectionStart()),
                    static_cast<size_t>(item.SelectionEnd() - item.SelectionStart())));
                if (virtualKey == 'X')
                    ReplaceSelection(item, {});
            }
            break;
        case 'V':
            if (ctrl) {
                // One line only, as a single-line field pastes.
                std::string pasted = GetClipboardText();
                pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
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

int DialogModel::GetSelection(int itemId) {
    DialogItemState* item = FindKind(itemId, DialogItemKind::ListBox);
    return item && item->selection >= 0 ? item->selection : kDialogError;
}

void DialogModel::SetHorizontalExtent(int itemId, int pixels) {
    DialogItemState* item = FindKind(itemId, DialogItemKind::ListBox);
    if (!item)
        return;
    item->extent = std::max(0, pixels);
    EnsureRowVisible(*item);
}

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
        item->caret = item->anchor = 0;
        item->textScroll = 0;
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

void DialogModel::EndDialog(int result) {
    if (ended_)
        return;
    ended_ = true;
    result_ = result;
    Touch();
}

}  // namespace Platform::Window::Internal
