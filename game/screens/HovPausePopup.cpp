/*
 * Shows a picture and a column of buttons while the rest of the window is darkened by a veil. Init
 * loads the picture, fills the window and makes one button per label; Shutdown undoes this.
 * Invalidate and Draw share the veil: the first lifts it along with a repaint of the board, the
 * second lays it again.
 */
#include "game/screens/HovPausePopup.h"

#include "framework/graphics/Graphics.h"
#include "game/logic/HovBoard.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/widgets/HovScreenCover.h"
#include "game/widgets/HovToolTipScreen.h"

namespace {
constexpr int kButtonLeft = 90;
constexpr int kButtonSpacing = 50;
}  // namespace

HovPausePopup::HovPausePopup(Hosts host, int folderText, int fileText, std::vector<int> labels,
                             int firstButtonTop)
    : host(host),
      folderText(folderText),
      fileText(fileText),
      labels(std::move(labels)),
      firstButtonTop(firstButtonTop) {
    depthOrder = 4;
    HovScreenCover::CoverOverlaysBeneath(*this);
}

HovPausePopup::~HovPausePopup() {
    Shutdown();
    host = nullptr;
}

bool HovPausePopup::LoadResources() {
    textFont = host.pictures->GetFont(HovTexts::kProfileListFont);
    if (textFont == nullptr)
        return false;
    return HovScreenParts::LoadPictureOnce(*host, picture,
                                           HovScreenParts::PicturePath(folderText, fileText));
}

void HovPausePopup::FreeResources() {
    textFont = nullptr;
    picture.reset();
}

int HovPausePopup::PictureLeft() const {
    // In an area 800 wide, a picture 340 wide starts at (800 - 340) / 2 = 230. Without a picture
    // this is the middle of the area.
    return (host.toolTips->GetDrawingAreaSize().x - (picture != nullptr ? picture->Width() : 0)) /
           2;
}

Tamo::Rect HovPausePopup::PictureRect() const {
    if (picture == nullptr)
        return Tamo::Rect(PictureLeft(), kPictureTop, 0, 0);
    return Tamo::Rect(PictureLeft(), kPictureTop, picture->Width(), picture->Height());
}

bool HovPausePopup::Init() {
    if (!LoadResources())
        return false;
    FillWindow(*this, *host);
    const int px = PictureLeft();
    // A label's index is its button's id and its place in the column: with a first top of 200,
    // button 2 lies at 300.
    for (size_t id = 0; id < labels.size(); ++id) {
        Tamo::ButtonWidget* button = HovScreenParts::MakeButton(
            *host, static_cast<int>(id), this, HovScreenParts::kBigButton, GetString(labels[id]),
            px + kButtonLeft, firstButtonTop + kButtonSpacing * static_cast<int>(id));
        buttons.push_back(button);
        AddChild(button);
    }
    return true;
}

void HovPausePopup::Shutdown() {
    RemoveAllChildren(false, false);
    if (host != nullptr)
        for (Tamo::ButtonWidget* button : buttons)
            host.table->DeleteLater(button);
    buttons.clear();
    FreeResources();
}

void HovPausePopup::Invalidate() {
    HovScreenParts::InvalidateWith<Tamo::Widget>(*this, invalidating, [this] {
        // Without a board nothing beneath gets repainted from here, so the veil stays as it is.
        if (HovBoard* board = host.table->GetBoard()) {
            board->Invalidate();
            veil.Lift();
        }
    });
}

void HovPausePopup::Draw(Tamo::Graphics& g) {
    HovBoard* board = host.table->GetBoard();
    // The veil goes first, so the picture drawn after it is not darkened.
    veil.Lay(g, *host, board != nullptr && board->dirty);
    if (picture != nullptr)
        g.DrawImage(picture.get(), PictureLeft(), kPictureTop);
}
