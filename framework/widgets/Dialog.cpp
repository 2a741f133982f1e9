/*
 * Builds, measures, paints, drags and runs a message panel whose buttons sit beside it in the
 * manager rather than inside it. Changes to colours, bounds, depth order and attachment are
 * therefore forwarded to the buttons by overrides here. MeasureHeightForWidth and Draw add up the
 * same blocks in the same order, so a spacing change in one has to be matched in the other. A
 * button click stores the answer in result, which RunUntilAnswered checks after each host step; a
 * shared token carries that answer past the dialog's destruction.
 */
#include "framework/widgets/Dialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/util/Globals.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/ControlSupport.h"
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

namespace {

// Seven RGB triples, by entry: 0 header, 1 body, 2 footer, 3 and 4 passed on to the buttons as
// their entries 0 and 1, 5 panel fill, 6 panel outline.
constexpr int kColors[] = {255, 255, 255, 255, 255, 0,  255, 255, 255, 0,  0,
                           0,   0,   0,   0,   80,  80, 80,  255, 255, 255};

constexpr int kCursorPointer = 0;
constexpr int kCursorDragging = 2;

}  // namespace

Dialog::Dialog(int id, bool isModal, const std::string& headerText, const std::string& linesText,
               const std::string& footerText, DialogButtonMode mode)
    : dialogListener(CurrentWidgetHost() != nullptr ? CurrentWidgetHost()->DialogAnswers()
                                                    : nullptr),
      header(headerText),
      footer(footerText),
      lines(linesText),
      buttonMode(mode),
      dialogId(id),
      modal(isModal) {
    // The buttons must exist before the colour table is filled below, or they would miss their
    // colours. Modes outside 1 to 3 leave both pointers null, which is why later code tests each
    // button before use.
    if (mode >= BUTTONS_YES_NO && mode <= BUTTONS_FOOTER)
        firstButton = std::make_unique<DialogButton>(kFirstButtonId, this);
    if (mode == BUTTONS_YES_NO || mode == BUTTONS_OK_CANCEL)
        secondButton = std::make_unique<DialogButton>(kSecondButtonId, this);
    if (mode == BUTTONS_YES_NO) {
        firstButton->label = DialogButtonYes;
        secondButton->label = DialogButtonNo;
    } else if (mode == BUTTONS_OK_CANCEL) {
        firstButton->label = DialogButtonOk;
        secondButton->label = DialogButtonCancel;
    } else if (mode == BUTTONS_FOOTER) {
        firstButton->label = footer;
    }
    hasTransparency = true;
    noCover = true;
    // Overlays queued earlier in the pass at priority 0 go under the dialog.
    overlayPriority = 1;
    // Through SetColorEntry, so the buttons' labels take colours 3 and 4 now.
    ReplaceColorTableRgb(kColors, 7);
}

Dialog::~Dialog() {
    // A RunUntilAnswered still on the stack holds its own reference to the token, so it can read
    // these two values after the dialog's memory is gone.
    life->alive = false;
    life->result = result;
    firstButton.reset();
    secondButton.reset();
    headerFont.reset();
    linesFont.reset();
}

// Fonts are opened on first measure or draw, when the manager can lead to a host. A font given
// earlier through UseHeaderFont or UseLinesFont is kept.
void Dialog::CreateMissingFonts() {
    if (headerFont == nullptr)
        headerFont = CreateControlFont(manager, "Arial Unicode MS", 14, 0);
    if (linesFont == nullptr)
        linesFont = CreateControlFont(manager, "Arial Unicode MS", 12, 0);
}

void Dialog::UseButtonFont(const Font& font) {
    if (firstButton)
        firstButton->SetFont(font);
    if (secondButton)
        secondButton->SetFont(font);
}

// Stores a duplicate, so the caller keeps its own font and may destroy it.
void Dialog::UseHeaderFont(const Font& font) {
    headerFont = font.Duplicate();
}

void Dialog::UseLinesFont(const Font& font) {
    linesFont = font.Duplicate();
}

bool Dialog::IsModal() const {
    return modal;
}

void Dialog::SetColorEntry(int index, const Color& color) {
    Widget::SetColorEntry(index, color);
    // Entry 3 becomes button entry 0 and entry 4 becomes 1; other entries concern the dialog alone
    // and stop at -1.
    int buttonIndex = index == 3 ? 0 : index == 4 ? 1 : -1;
    if (buttonIndex < 0)
        return;
    if (firstButton)
        firstButton->SetColorEntry(buttonIndex, color);
    if (secondButton)
        secondButton->SetColorEntry(buttonIndex, color);
}

void Dialog::ButtonPressed(int buttonId) {
    if (buttonId == kFirstButtonId || buttonId == kSecondButtonId)
        dialogListener->DialogButtonPressed(dialogId, buttonId);
}

void Dialog::ButtonClick(int buttonId) {
    if (buttonId != kFirstButtonId && buttonId != kSecondButtonId)
        return;
    // Stored before the listener runs, because the listener may close and delete the dialog; the
    // destructor then copies this answer to the token. For the same reason no member is touched
    // after the call.
    result = buttonId;
    dialogListener->DialogButtonClicked(dialogId, buttonId);
}

void Dialog::AttachedToManager(WidgetManager* newManager) {
    Widget::AttachedToManager(newManager);
    // The manager gets plain pointers while the dialog keeps ownership, so the buttons have to be
    // removed again on detaching.
    if (firstButton)
        newManager->AddChild(firstButton.get());
    if (secondButton)
        newManager->AddChild(secondButton.get());
}

void Dialog::DetachedFromManager(WidgetManager* oldManager) {
    Widget::DetachedFromManager(oldManager);
    if (firstButton)
        oldManager->RemoveChild(firstButton.get());
    if (secondButton)
        oldManager->RemoveChild(secondButton.get());
}

void Dialog::DepthOrderChanged() {
    // Placing the buttons needs a manager, so a detached dialog has nothing to reorder.
    if (manager == nullptr)
        return;
    if (firstButton)
        manager->PlaceChildInFront(firstButton.get(), this);
    if (secondButton)
        manager->PlaceChildInFront(secondButton.get(), this);
}

void Dialog::Update() {
    Widget::Update();
}

int Dialog::MeasureHeightForWidth(int forWidth) {
    CreateMissingFonts();
    const Insets& a = backgroundInsets;
    const Insets& b = contentInsets;
    // The total starts with both sets of insets, and something records whether a block already
    // stands above, so that a gap is added only between blocks.
    int total = b.bottom + b.top + a.bottom + a.top;
    bool something = false;
    if (!header.empty()) {
        total += headerFont->Height() - headerFont->AscentPadding();
        something = true;
    }
    if (!lines.empty()) {
        if (something)
            total += headerGap;
        Graphics measure;
        measure.SetFont(linesFont.get());
        // The wrap width has to equal the one in Draw, or the line count would differ. With a
        // width of 300, content insets of 24 and no background insets it is 300 - 48 - 4 = 248.
        total +=
            MeasureWrappedTextHeight(measure, forWidth - b.right - b.left - a.right - a.left - 4,
                                     lines, linesFont->LineSpacing() + extraLineSpacing);
        something = true;
    }
    // In BUTTONS_FOOTER mode the footer is the button's label, so it takes no line of its own.
    if (!footer.empty() && buttonMode != BUTTONS_FOOTER) {
        if (something)
            total += 8;
        total += headerFont->LineSpacing();
        something = true;
    }
    if (firstButton) {
        if (something)
            total += 8;
        total += buttonHeight + 8;
    }
    return total;
}

void Dialog::Draw(Graphics& g) {
    CreateMissingFonts();
    const Insets& a = backgroundInsets;
    const Insets& b = contentInsets;
    int w = width;
    int h = height;
    if (backgroundImage != nullptr) {
        g.DrawNinePatchWhole(backgroundImage,
                             Rect(a.left, a.top, w - a.left - a.right, h - a.top - a.bottom));
    } else {
        g.SetColor(GetColorEntry(6));
        g.DrawRect(12, 12, w - 25, h - 25);
        g.SetColor(GetColorEntry(5));
        g.FillRect(13, 13, w - 26, h - 26);
        // Half-transparent shadow strips on the right and bottom. They meet without overlapping,
        // which would darken the corner twice: at height 200 the right strip covers y 24 to 187
        // and the bottom one starts at 188.
        g.SetColor(Color(0, 0, 0, 128));
        g.FillRect(w - 12, 24, 12, h - 36);
        g.FillRect(24, h - 12, w - 24, 12);
    }

    int y = a.top + b.top;
    if (!header.empty()) {
        g.SetFont(headerFont.get());
        g.SetColor(GetColorEntry(0));
        // Leaves out the font's empty space above the letters, as the measuring does. With y 24,
        // padding 3, ascent 15, height 18 and gap 10, the baseline is 36 and the body starts at
        // 49.
        int baseline = y - headerFont->AscentPadding() + headerFont->Ascent();
        DrawTextCentred(g, baseline, header);
        y = baseline - headerFont->Ascent() + headerFont->Height() + headerGap;
    }
    g.SetFont(linesFont.get());
    g.SetColor(GetColorEntry(1));
    y += DrawTextWrapped(
        g, Rect(a.left + b.left + 2, y, w - b.right - a.left - b.left - a.right - 4, 0), lines,
        linesFont->LineSpacing() + extraLineSpacing, linesJustification);
    if (!footer.empty() && buttonMode != BUTTONS_FOOTER) {
        // DrawTextCentred takes a baseline, so a whole line is added below the body along with the
        // gap of 8.
        y += headerFont->LineSpacing() + 8;
        g.SetFont(headerFont.get());
        g.SetColor(GetColorEntry(2));
        DrawTextCentred(g, y, footer);
    }
}

void Dialog::SetBounds(int nx, int ny, int nw, int nh) {
    Widget::SetBounds(nx, ny, nw, nh);
    // The buttons use the manager's coordinates and do not follow the dialog by themselves, so
    // they are placed again whenever its bounds are set.
    LayoutButtons();
}

void Dialog::LayoutButtons() {
    const Insets& a = backgroundInsets;
    const Insets& b = contentInsets;
    int bh = buttonHeight;
    int top = y + height - b.bottom - a.bottom - bh;
    if (firstButton && secondButton) {
        // With width 300, content insets 24, no background insets, margin 0 and gap 8, each button
        // is (300 - 48 - 8) / 2 = 122 wide. They start at x + 24 and x + 154, and the second ends
        // at the right inset, x + 276.
        int bw = (width - 2 * buttonMargin - b.right - a.right - a.left - b.left - buttonGap) / 2;
        int firstX = x + a.left + b.left + buttonMargin;
        firstButton->SetBounds(firstX, top, bw, bh);
        secondButton->SetBounds(firstX + bw + buttonGap, top, bw, bh);
    } else if (firstButton) {
        // A single button fills the whole inner width; buttonMargin applies only to a pair.
        firstButton->SetBounds(x + a.left + b.left, top,
                               width - b.right - a.right - a.left - b.left, bh);
    }
}

void Dialog::MousePressedButton(int px, int py, int /*button*/, int clicks) {
    // The second press of a double click must not start a second drag.
    if (clicks != 1)
        return;
    RequestCursorKind(manager, kCursorDragging);
    dragging = true;
    // The grab point is relative to the dialog, so a drag can work out the new corner as x + px -
    // grabX.
    grabX = px;
    grabY = py;
}

void Dialog::MouseDragged(int px, int py) {
    if (!dragging)
        return;
    int areaWidth = manager != nullptr ? manager->width : 0;
    int areaHeight = manager != nullptr ? manager->height : 0;
    // The dialog may stick out of the area by at most 8 pixels per side. In an area 800 wide, a
    // dialog 300 wide stops at x 508.
    int nx = x + px - grabX;
    if (nx < -8)
        nx = -8;
    else if (nx + width > areaWidth + 8)
        nx = areaWidth - width + 8;
    int ny = y + py - grabY;
    if (ny < -8)
        ny = -8;
    else if (ny + height > areaHeight + 8)
        ny = areaHeight - height + 8;
    // Where the mouse is on the moved dialog, so that turning back moves it at once.
    grabX = px + x - nx;
    // Keeps the grab point at least 8 pixels inside the dialog, 8 to 291 for a width of 300, even
    // when the mouse has run past a clamped edge.
    if (grabX < 8)
        grabX = 8;
    else if (grabX > width - 9)
        grabX = width - 9;
    grabY = py + y - ny;
    if (grabY < 8)
        grabY = 8;
    else if (grabY > height - 9)
        grabY = height - 9;
    // Must come last: the grab point above is worked out from the old x and y.
    MoveTo(nx, ny);
}

void Dialog::MouseReleasedButton(int /*x*/, int /*y*/, int /*button*/, int /*clicks*/) {
    if (!dragging)
        return;
    RequestCursorKind(manager, kCursorPointer);
    dragging = false;
}

int Dialog::RunUntilAnswered(bool closeWhenDone) {
    WidgetHost* host = HostOf(manager);
    if (host == nullptr)
        host = CurrentWidgetHost();
    // Copied now, since the member cannot be read once the dialog is deleted.
    const int id = dialogId;
    // The nested steps may close and delete this dialog: after each step only the
    // token may be read until it says the dialog is still alive.
    std::shared_ptr<LifeToken> token = life;
    int answer = result;
    if (host != nullptr) {
        bool updated = false;
        while (true) {
            // Each step runs other code, which may answer, detach or delete the dialog. The token
            // is tested first; only then are result and manager read. A result set before the call
            // still lets one step run.
            bool stepped = host->RunModalStep(updated);
            if (!token->alive) {
                answer = token->result;
                break;
            }
            answer = result;
            if (!stepped || manager == nullptr || result != kUnanswered)
                break;
        }
    }
    // The token is tested before this is compared, and the lookup makes sure the id still belongs
    // to this dialog and not to another one opened under the same id.
    if (closeWhenDone && token->alive && host != nullptr && host->LookUpDialog(id) == this)
        host->CloseDialogWithId(id);
    return answer;
}

}  // namespace Tamo
