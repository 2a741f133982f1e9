/*
 * Implements a one-line text field. Keys and characters go through ApplyEditKey, which edits the
 * text, trims it to the limits, clamps the caret, scrolls, and then lets the listener refuse the
 * result; the mouse changes only caret and selection. The caret and anchor are byte indices into
 * the text, with -1 in anchor meaning no selection, and firstShown is where drawing starts.
 * Display widths come from the shown text, a mask in password fields, and need a font, so the key,
 * mouse and draw paths call EnsureFont first.
 */
#include "framework/widgets/EditWidget.h"

#include <algorithm>
#include <cstdlib>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/widgets/ControlSupport.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Window.h"

namespace Tamo {

namespace {

// Five RGB triples, by entry: 0 background, 1 border, 2 text, 3 caret and selection bar, 4 text on
// that bar.
constexpr int kColors[] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255};

constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyDelete = 46;

// Control with a letter arrives as a character numbered by the letter's place in the alphabet: C
// is 3, V 22, X 24, Z 26.
constexpr int kCharCopy = 3;
constexpr int kCharPaste = 22;
constexpr int kCharCut = 24;
constexpr int kCharUndo = 26;

constexpr int kCursorPointer = 0;
constexpr int kCursorText = 3;

int ClampInt(int v, int lo, int hi) {
    // The lower bound wins when hi is below lo.
    return std::max(lo, std::min(v, hi));
}

}  // namespace

EditWidget::EditWidget(int fieldId, EditListener* fieldListener)
    : id(fieldId), listener(fieldListener) {
    ReplaceColorTableRgb(kColors, 5);
}

EditWidget::~EditWidget() {
    ClearLimitFonts();
}

// Opens the default font only if SetFont has not supplied one.
void EditWidget::EnsureFont() {
    if (font == nullptr)
        font = CreateControlFont(manager, "Arial Unicode MS", 10, 0);
}

int EditWidget::Width(const std::string& s) const {
    // Without a font everything measures 0, so callers that depend on real widths must run
    // EnsureFont first.
    return font != nullptr ? font->StringWidth(s) : 0;
}

int EditWidget::ShownPrefixWidth(int n) const {
    const std::string& shown = GetShownText();
    // Out-of-range indices are clamped, so a caret that has stepped past either end can still be
    // measured.
    n = ClampInt(n, 0, static_cast<int>(shown.size()));
    return Width(shown.substr(0, static_cast<size_t>(n)));
}

const std::string& EditWidget::GetShownText() const {
    if (passwordChar == 0)
        return text;
    // The mask has one character per byte of text, so caret, anchor and firstShown mean the same
    // position in both strings.
    if (maskedText.size() != text.size())
        maskedText.assign(text.size(), passwordChar);
    return maskedText;
}

bool EditWidget::IsWordChar(char c) const {
    // Plain char may be signed: byte 233 would read as -23 and fail the test for 192 and above.
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u >= 192;
}

void EditWidget::SetFont(const Font& newFont, const Font* limitFont) {
    font = newFont.Duplicate();
    // A new font drops all earlier limit fonts. The optional one is registered with -1, which
    // makes EnforceLimits use maxPixels for it.
    ClearLimitFonts();
    if (limitFont != nullptr)
        RegisterLimitFont(*limitFont, -1);
}

void EditWidget::RegisterLimitFont(const Font& limitFont, int pixelLimit) {
    limitFonts.push_back(LimitFont{limitFont.Duplicate(), pixelLimit});
}

void EditWidget::ClearLimitFonts() {
    limitFonts.clear();
}

void EditWidget::ReplaceText(const std::string& newText, bool scrollToStart) {
    text = newText;
    // Caret at the end and anchor at 0 select the whole new text, so the next typed character
    // replaces it. The text is stored as given; limits and the listener's check belong to
    // ApplyEditKey.
    caret = static_cast<int>(text.size());
    anchor = 0;
    if (scrollToStart)
        firstShown = 0;
    else
        ScrollToCaret(true);
    Invalidate();
}

void EditWidget::Invalidate() {
    // An opaque field repaints only itself; a see-through one needs what lies behind.
    if (GetColorEntry(0).alpha == 255)
        Widget::Invalidate();
    else
        InvalidateWithOverlaps();
}

// Moves firstShown until the caret is in view, in steps of 10 or 1. The caret must not be
// negative: firstShown stops at 0, so the first loop would never end.
void EditWidget::ScrollToCaret(bool fast) {
    int step = fast ? 10 : 1;
    while (caret < firstShown) {
        firstShown = std::max(firstShown - step, 0);
        Invalidate();
    }
    if (font == nullptr)
        return;
    int last = static_cast<int>(text.size()) - 1;
    // The text area is 8 narrower than the field, 4 on each side. With width 108, characters 10
    // wide and the caret at 25, fast steps go from 0 to 10 to 20, where 50 is below 100; single
    // steps would stop at 16. Stopping at the last character guarantees an end.
    while (width - 8 > 0 && firstShown < last &&
           ShownPrefixWidth(caret) - ShownPrefixWidth(firstShown) >= width - 8) {
        firstShown = std::min(firstShown + step, last);
        Invalidate();
    }
}

int EditWidget::GetCharIndexAt(int px, int /*py*/) {
    EnsureFont();
    const std::string& shown = GetShownText();
    int length = static_cast<int>(shown.size());
    int result = 0;
    int start = std::min(firstShown, length);
    // Widths of growing prefixes from the first shown character, one at a time.
    int a = 0;
    for (int i = start; i < length; ++i) {
        int b = Width(shown.substr(static_cast<size_t>(start), static_cast<size_t>(i + 1 - start)));
        // A character is passed once the point is beyond its middle; the 5 allows for the text
        // starting at x 4. Unscrolled with characters 10 wide, px 12 gives index 1 and px 22 gives
        // index 2.
        if (px >= (a + b) / 2 + 5)
            result = i + 1;
        a = b;
    }
    return result;
}

void EditWidget::SelectWordAtCaret() {
    const std::string& shown = GetShownText();
    int length = static_cast<int>(shown.size());
    // At the end of the text there is no character to select around, so caret and anchor stay as
    // they are.
    if (caret >= length)
        return;
    // Walks both ways from the caret, then steps past the last word character because the
    // selection's end is exclusive. In "hello world" with the caret at 2, anchor becomes 0 and
    // caret 5.
    anchor = caret;
    while (anchor > 0 && IsWordChar(shown[static_cast<size_t>(anchor - 1)]))
        --anchor;
    while (caret < length - 1 && IsWordChar(shown[static_cast<size_t>(caret + 1)]))
        ++caret;
    ++caret;
}

void EditWidget::CutToWidth(const Font& measure, int limit) {
    if (measure.StringWidth(text) <= limit)
        return;
    // Measuring once per removed character makes a long paste quadratic. Find the
    // longest fitting prefix by doubling and then halving: lo fits, hi does not.
    size_t lo = 0;
    size_t hi = text.size();
    size_t probe = 1;
    // If 11 of 40 characters fit, the probes 1, 2, 4 and 8 fit and 16 does not. Halving between 8
    // and 16 then tries 12, 10 and 11 and ends with lo at 11.
    while (probe < hi && measure.StringWidth(text.substr(0, probe)) <= limit) {
        lo = probe;
        probe *= 2;
    }
    // If doubling ran past the end, hi stays at the full length, which the first test has already
    // shown to be too wide.
    hi = std::min(probe, hi);
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (measure.StringWidth(text.substr(0, mid)) <= limit)
            lo = mid;
        else
            hi = mid;
    }
    text.resize(lo);
    // The character-by-character rule from there, for fonts whose widths do not
    // grow with every character.
    while (!text.empty() && measure.StringWidth(text) > limit)
        text.pop_back();
}

// Zero or less in maxPixels means no general limit. With limit fonts registered, the field's own
// font is not measured; the text is cut for one after another, each using its own limit or else
// maxPixels.
void EditWidget::EnforceLimits() {
    if (maxPixels <= 0 && limitFonts.empty())
        return;
    if (limitFonts.empty()) {
        // The font is dereferenced next, so it has to exist even if nothing has been drawn yet.
        EnsureFont();
        CutToWidth(*font, maxPixels);
        return;
    }
    for (const LimitFont& entry : limitFonts) {
        int limit = entry.pixelLimit > 0 ? entry.pixelLimit : maxPixels;
        if (limit > 0)
            CutToWidth(*entry.font, limit);
    }
}

// Relies on the caller having run EnsureFont. An empty clipboard leaves text, selection and
// changed untouched.
void EditWidget::Paste(bool& changed) {
    WidgetHost* host = HostOf(manager);
    std::string clip = host != nullptr ? host->ReadClipboardText() : std::string();
    if (clip.empty())
        return;
    std::string inserted;
    for (char c : clip) {
        // Only the first line is taken, as the field has one line: "ab", a line break and "cd"
        // inserts "ab".
        if (c == '\r' || c == '\n')
            break;
        if (font->CharWidth(c) != 0 && listener->AllowEditChar(id, c))
            inserted.push_back(c);
    }
    if (anchor == -1) {
        text.insert(static_cast<size_t>(ClampInt(caret, 0, static_cast<int>(text.size()))),
                    inserted);
    } else {
        int lo = std::min(caret, anchor);
        int hi = std::max(caret, anchor);
        text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), inserted);
        // The caret moves to the start of the replaced range first, so that adding the inserted
        // length below puts it right after the new text.
        caret = lo;
        anchor = -1;
    }
    caret += static_cast<int>(inserted.size());
    changed = true;
}

void EditWidget::TypeCharacter(int character, bool& changed, bool& clearAfterwards) {
    WidgetHost* host = HostOf(manager);
    bool accept8Bit = host == nullptr || host->Accepts8BitCharacters();
    char c = static_cast<char>(character);
    // Control codes, characters without width in this font and those the listener refuses are all
    // rejected.
    bool accepted = character >= 32 && character <= (accept8Bit ? 255 : 127) &&
                    Width(std::string(1, c)) > 0 && listener->AllowEditChar(id, c);
    if (!accepted) {
        // A refused character must not cost the user the selection. Keys that ApplyEditKey does
        // not handle also end here, with character 0.
        clearAfterwards = false;
        return;
    }
    if (!HasSelection()) {
        text.insert(static_cast<size_t>(ClampInt(caret, 0, static_cast<int>(text.size()))), 1, c);
        // Typing onward from the last edit leaves changed false, so the run shares one undo
        // snapshot. After a character at 5, the next one at 6 equals 5 + 1 and joins it; typing
        // elsewhere starts a new snapshot.
        changed = caret != lastEditPosition + 1;
        lastEditPosition = caret;
        anchor = -1;
    } else {
        int lo = std::min(caret, anchor);
        int hi = std::max(caret, anchor);
        text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), 1, c);
        caret = lo;
        anchor = -1;
        changed = true;
    }
    ++caret;
    ScrollToCaret(false);
}

// Takes either a key with character 0 or a character with key 0. Backspace and Enter act as keys;
// if they also arrive as characters 8 and 13, TypeCharacter refuses them because they are below
// 32.
void EditWidget::ApplyEditKey(int key, int character) {
    if (key == kKeyShift || key == kKeyControl)
        return;
    // Input can come before the first draw; measuring needs the font.
    EnsureFont();
    bool shift = manager != nullptr && manager->IsKeyDown(kKeyShift);
    bool control = manager != nullptr && manager->IsKeyDown(kKeyControl);
    bool clearAfterwards = !shift;
    bool changed = false;
    // Shift starts a selection at the caret's position before the move. If the caret does not
    // move, the anchor equals it and is cleared near the end.
    if (shift && anchor == -1)
        anchor = caret;

    // Taken before any edit: it serves both to roll back a refused change and as the undo
    // snapshot.
    const std::string savedText = text;
    const int savedCaret = caret;
    const int savedAnchor = anchor;
    int length = static_cast<int>(text.size());
    int lo = std::min(caret, anchor);
    int hi = std::max(caret, anchor);

    // Uses lo and hi as computed above, so it is valid only while text, caret and anchor are
    // unchanged, and only with a selection.
    auto removeSelection = [&] {
        text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
        caret = lo;
        anchor = -1;
        changed = true;
    };
    auto wordAt = [&](int i) { return IsWordChar(text[static_cast<size_t>(i)]); };

    if ((character == kCharCopy || character == kCharCut) && HasSelection()) {
        // Copies from the shown text, so a password field puts its mask on the clipboard instead
        // of the password.
        if (WidgetHost* host = HostOf(manager))
            host->WriteClipboardText(
                GetShownText().substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo)));
        if (character == kCharCopy)
            clearAfterwards = false;
        else
            removeSelection();
    } else if (character == kCharPaste) {
        Paste(changed);
    } else if (character == kCharUndo) {
        lastEditPosition = -1;
        // Swapping rather than copying makes a second undo bring the change back. Leaving changed
        // false keeps the snapshot code below from overwriting the swapped-out state.
        std::swap(text, undoText);
        std::swap(caret, undoCaret);
        std::swap(anchor, undoAnchor);
        clearAfterwards = false;
    } else {
        switch (key) {
            case kKeyLeft:
                if (control) {
                    caret = std::min(caret, length);
                    // Skips separators, then the word before them. In "one two" the caret goes
                    // from 7 to 4, and the next time to 0.
                    while (caret > 0 && !wordAt(caret - 1))
                        --caret;
                    while (caret > 0 && wordAt(caret - 1))
                        --caret;
                } else if (!shift && anchor != -1) {
                    // Without Shift, an existing selection collapses to its left end instead of
                    // moving one further.
                    caret = std::min(caret, anchor);
                } else {
                    // May reach -1 here; the clamp after the switch brings it back to 0.
                    --caret;
                }
                break;
            case kKeyRight:
                if (control) {
                    // Stops one short of the next word, as the step below adds the last move. In
                    // "one two" from 0 the loops reach 2 and then 3, and the step gives 4.
                    while (caret >= 0 && caret < length - 1 && wordAt(caret + 1))
                        ++caret;
                    while (caret >= 0 && caret < length - 1 && !wordAt(caret + 1))
                        ++caret;
                }
                if (shift || anchor == -1)
                    ++caret;
                else
                    caret = std::max(caret, anchor);
                break;
            case kKeyBackspace:
                if (text.empty())
                    break;
                if (HasSelection()) {
                    removeSelection();
                } else {
                    if (caret >= 1 && caret <= length)
                        text.erase(static_cast<size_t>(caret - 1), 1);
                    --caret;
                    anchor = -1;
                    // Repeated backspaces share one undo snapshot: deleting back to 4 stores 3,
                    // and the next one lands on 3 and leaves changed false.
                    changed = caret != lastEditPosition;
                    lastEditPosition = caret - 1;
                }
                break;
            case kKeyDelete:
                if (text.empty())
                    break;
                if (HasSelection()) {
                    removeSelection();
                } else {
                    if (caret >= 0 && caret < length)
                        text.erase(static_cast<size_t>(caret), 1);
                    // The caret stays put while deleting forward, so repeated deletes at one place
                    // share a snapshot.
                    changed = caret != lastEditPosition;
                    lastEditPosition = caret;
                }
                break;
            case kKeyHome:
                caret = 0;
                break;
            case kKeyEnd:
                caret = length;
                break;
            case kKeyEnter:
                // The widget is still used after this call, so the listener must not delete it
                // here.
                listener->EditTextEntered(id, text);
                break;
            default:
                TypeCharacter(character, changed, clearAfterwards);
                break;
        }
    }

    // -1 means no character limit. This cut comes from the end of the text, even when the
    // insertion was in the middle.
    if (maxChars != -1 && static_cast<int>(text.size()) > maxChars)
        text.resize(static_cast<size_t>(std::max(maxChars, 0)));
    EnforceLimits();
    // Must follow the cuts, which may have left the caret past the end, and precede scrolling,
    // which needs a caret of 0 or more.
    caret = ClampInt(caret, 0, static_cast<int>(text.size()));
    if (caret != savedCaret) {
        // Restarts the blink so the caret stays visible while it moves.
        blinkCounter = 0;
        caretVisible = true;
    }
    ScrollToCaret(true);
    if (clearAfterwards || anchor == caret)
        anchor = -1;
    // The listener judges the finished text, after the limits. A refusal restores text, caret and
    // anchor together, so the indices still fit the text.
    if (!listener->AllowEditText(id, text)) {
        text = savedText;
        caret = savedCaret;
        anchor = savedAnchor;
    } else if (changed) {
        undoText = savedText;
        undoCaret = savedCaret;
        undoAnchor = savedAnchor;
    }
    Invalidate();
}

// Passes character 0, so a key without its own case changes nothing and keeps the selection.
void EditWidget::KeyPressed(int key) {
    // Letters arrive as characters; only the other keys are offered to the listener.
    if (!(key >= 65 && key <= 89) && listener->AllowEditKey(id, key))
        ApplyEditKey(key, 0);
    Widget::KeyPressed(key);
}

void EditWidget::CharTyped(char character) {
    // The byte is a character code 0..255, not a signed value.
    ApplyEditKey(0, static_cast<unsigned char>(character));
}

void EditWidget::Draw(Graphics& g) {
    EnsureFont();
    g.SetColor(GetColorEntry(0));
    g.FillRect(0, 0, width, height);

    const std::string& shown = GetShownText();
    // firstShown may lie past the end after the text was shortened; substr throws for a start
    // beyond the size.
    size_t start = std::min(static_cast<size_t>(std::max(firstShown, 0)), shown.size());
    const std::string visiblePart = shown.substr(start);
    int fontHeight = font->Height();
    int top = (height - fontHeight) / 2;
    int baseline = top + font->Ascent();
    int room = std::max(width - 8, 0);

    // The first pass draws all visible text in the normal colour; the second draws it again,
    // clipped to the selection or caret. Both use the same origin, so the letters line up exactly.
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<Graphics> copy(g.CreateCopy());
        copy->SetFont(font.get());
        if (pass == 0) {
            copy->ClipRect(4, 0, width - 8, height);
            copy->SetColor(GetColorEntry(2));
        } else {
            int scroll = ShownPrefixWidth(firstShown);
            int caretX = ShownPrefixWidth(caret) - scroll;
            // Without a selection the bar is 2 pixels wide, which is the caret itself.
            int anchorX = HasSelection() ? ShownPrefixWidth(anchor) - scroll : caretX + 2;
            // Off phase: the caret moves onto its own right edge and covers nothing.
            if (!caretVisible)
                caretX += 2;
            // Keeps the bar within the text area. With width 108, scroll 20, caret at 30 and
            // anchor at 80, the ends are 10 and 60, so the clip starts at x 14 and is 50 wide.
            caretX = ClampInt(caretX, 0, room);
            anchorX = ClampInt(anchorX, 0, room);
            copy->ClipRect(std::min(caretX, anchorX) + 4, top, std::abs(anchorX - caretX),
                           fontHeight);
            if (hasFocus || showSelectionUnfocused) {
                copy->SetColor(GetColorEntry(3));
                copy->FillRect(0, 0, width, height);
                copy->SetColor(GetColorEntry(4));
            } else {
                // Unfocused, the second pass repeats the normal text colour and so shows no bar.
                copy->SetColor(GetColorEntry(2));
            }
        }
        copy->DrawString(visiblePart, 4, baseline);
    }

    g.SetColor(GetColorEntry(1));
    g.DrawRect(0, 0, width - 1, height - 1);
}

void EditWidget::SetBounds(int nx, int ny, int nw, int nh) {
    Widget::SetBounds(nx, ny, nw, nh);
    // A narrower field may have pushed the caret out of view.
    ScrollToCaret(false);
}

bool EditWidget::AcceptsFocus() const {
    return true;
}

bool EditWidget::SystemCaretWanted() const {
    WidgetHost* host = HostOf(manager);
    return host != nullptr && host->FollowsWithSystemCaret();
}

void EditWidget::PlaceSystemCaret() {
    WidgetHost* host = HostOf(manager);
    if (host == nullptr)
        return;
    Point p = GetScreenPosition();
    // Follows the field's screen position, not the text caret, and keeps at least 10 from the
    // edges: with a drawing width of 800, x 795 becomes 790.
    int cx = p.x < 10 ? 10 : std::min(p.x, host->DrawingWidth() - 10);
    int cy = p.y < 10 ? 10 : std::min(p.y, host->DrawingHeight() - 10);
    Platform::Window::SetCaretPos(cx, cy);
}

void EditWidget::FocusGained() {
    Widget::FocusGained();
    if (SystemCaretWanted()) {
        // SystemCaretWanted has just found a host, so HostOf cannot be null here. The caret is
        // placed before it is shown.
        Platform::Window::WindowHandle window = HostOf(manager)->CaretWindow();
        Platform::Window::CreateCaret(window, 0, 0);
        PlaceSystemCaret();
        Platform::Window::ShowCaret(window);
    }
    caretVisible = true;
    blinkCounter = 0;
    Invalidate();
}

void EditWidget::FocusLost() {
    Widget::FocusLost();
    if (SystemCaretWanted()) {
        Platform::Window::HideCaret(HostOf(manager)->CaretWindow());
        Platform::Window::DestroyCaret();
    }
    caretVisible = false;
    Invalidate();
}

void EditWidget::Update() {
    Widget::Update();
    if (!hasFocus)
        return;
    if (SystemCaretWanted())
        PlaceSystemCaret();
    ++blinkCounter;
    // The count has to exceed the period, so with a period of 30 the caret flips on every 31st
    // update.
    if (blinkCounter > blinkPeriod) {
        Invalidate();
        blinkCounter = 0;
        caretVisible = !caretVisible;
    }
}

void EditWidget::MouseEntered() {
    RequestCursorKind(manager, kCursorText);
}

void EditWidget::MouseLeft() {
    RequestCursorKind(manager, kCursorPointer);
}

void EditWidget::MousePressedButton(int px, int py, int /*button*/, int clicks) {
    // Cleared before the word selection, which does nothing at the end of the text; a double click
    // there then leaves no selection.
    anchor = -1;
    caret = GetCharIndexAt(px, py);
    if (clicks > 1) {
        wordSelectPending = true;
        SelectWordAtCaret();
    }
    Invalidate();
    ScrollToCaret(false);
}

void EditWidget::MouseDragged(int px, int py) {
    // The first drag step fixes the anchor where the press put the caret; later steps move only
    // the caret.
    if (anchor == -1)
        anchor = caret;
    caret = GetCharIndexAt(px, py);
    Invalidate();
    ScrollToCaret(false);
}

void EditWidget::MouseReleasedButton(int px, int py, int /*button*/, int /*clicks*/) {
    // A click without movement leaves both at the same place, which counts as no selection.
    if (anchor == caret)
        anchor = -1;
    if (wordSelectPending) {
        // After a double click the word under the release point is selected afresh, replacing
        // whatever a drag in between had selected.
        anchor = -1;
        caret = GetCharIndexAt(px, py);
        wordSelectPending = false;
        SelectWordAtCaret();
    }
    Invalidate();
}

}  // namespace Tamo
