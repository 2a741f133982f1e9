/*
 * Asks whether to delete a profile, showing the text given to Init in a warning line. Init loads
 * the font and the picture before it makes the buttons, so a failed load leaves no buttons behind.
 * Draw lays the veil over what is beneath, then paints the picture and two centred lines;
 * Invalidate also repaints the title and profiles screens and lifts the veil. Either button closes
 * the question, and id 0 first has the profiles list delete its selection.
 */
#include "game/screens/HovDeleteScreen.h"
#include "game/logic/HovSounds.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovProfilesScreen.h"
#include "game/screens/HovTitleScreen.h"
#include "game/widgets/HovScreenCover.h"
#include "game/widgets/HovToolTipScreen.h"

namespace {
constexpr int kPictureTop = 75;
constexpr int kButtonTop = 251;
constexpr int kTextBaseline = 195;
}  // namespace

HovDeleteScreen::HovDeleteScreen(Hosts host) : host(host) {
    depthOrder = 3;
    HovScreenCover::CoverOverlaysBeneath(*this);
}

HovDeleteScreen::~HovDeleteScreen() {
    Shutdown();
    host = nullptr;
    question.clear();
}

bool HovDeleteScreen::LoadResources() {
    textFont = host.pictures->GetFont(HovTexts::kProfileListFont);
    if (textFont == nullptr)
        return false;
    return HovScreenParts::LoadPictureOnce(
        *host, picture,
        HovScreenParts::PicturePath(HovTexts::kDeleteFolder, HovTexts::kDeletePicture));
}

void HovDeleteScreen::FreeResources() {
    textFont = nullptr;
    picture.reset();
}

bool HovDeleteScreen::Init(const std::string& text) {
    if (!LoadResources())
        return false;
    question = text;
    FillWindow(*this, *host);
    const int w = host.toolTips->GetDrawingAreaSize().x;
    using HovScreenParts::kSmallButton;
    const int buttonWidth = HovScreenParts::ButtonWidth(*host, kSmallButton);
    // The two buttons sit either side of the middle. With an area 640 wide and buttons 100 wide,
    // delete runs from 218 to 318 and keep starts at 329.
    deleteButton =
        HovScreenParts::MakeButton(*host, 0, this, kSmallButton, GetString(HovTexts::kDeleteButton),
                                   w / 2 - buttonWidth - 2, kButtonTop);
    keepButton = HovScreenParts::MakeButton(
        *host, 1, this, kSmallButton, GetString(HovTexts::kKeepButton), w / 2 + 9, kButtonTop);
    AddChild(deleteButton);
    AddChild(keepButton);
    return true;
}

void HovDeleteScreen::Shutdown() {
    RemoveAllChildren(false, false);
    // Walks the addresses of the members, so that each member itself is set to null and a second
    // Shutdown finds no button to release.
    for (Tamo::ButtonWidget** button : {&deleteButton, &keepButton}) {
        if (*button != nullptr && host != nullptr)
            host.table->DeleteLater(*button);
        *button = nullptr;
    }
    FreeResources();
}

void HovDeleteScreen::Invalidate() {
    HovScreenParts::InvalidateWith<Tamo::Widget>(*this, invalidating, [this] {
        // Either screen beneath may be absent. The veil is lifted for each one that repaints, as
        // its fresh pixels are no longer darkened.
        if (HovTitleScreen* title = host.navigation->GetTitleScreen()) {
            title->Invalidate();
            veil.Lift();
        }
        if (HovProfilesScreen* profiles = host.navigation->GetProfilesScreen()) {
            profiles->Invalidate();
            // The list repaints over a bright title: its veil goes down again too,
            // or the backdrop would be darkened once instead of twice.
            profiles->LiftVeil();
            veil.Lift();
        }
    });
}

void HovDeleteScreen::Draw(Tamo::Graphics& g) {
    HovProfilesScreen* profiles = host.navigation->GetProfilesScreen();
    // The last argument is true while the profiles list exists and is itself waiting to be
    // repainted.
    veil.Lay(g, *host, profiles != nullptr && profiles->dirty);
    // Without a picture the width counts as 0, so x0 is the middle of the area and the text is
    // still centred there.
    const int pictureWidth = picture != nullptr ? picture->Width() : 0;
    const int x0 = (host.toolTips->GetDrawingAreaSize().x - pictureWidth) / 2;
    if (picture != nullptr)
        g.DrawImage(picture.get(), x0, kPictureTop);
    if (textFont == nullptr)
        return;
    g.SetFont(textFont);
    g.SetColor(HovScreenParts::kLabelColor);
    const std::string lines[] = {GetString(HovTexts::kDeleteQuestion),
                                 FormatText(HovTexts::kDeleteWarning, question)};
    for (int i = 0; i < 2; ++i)
        g.DrawString(lines[i], x0 + (pictureWidth - textFont->StringWidth(lines[i])) / 2,
                     kTextBaseline + i * textFont->Height());
}

void HovDeleteScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    if (id == 0)
        if (HovProfilesScreen* profiles = host.navigation->GetProfilesScreen())
            profiles->DeleteSelected();
    host.navigation->ShowDeleteScreen(false, "");
}
