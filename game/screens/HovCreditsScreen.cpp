/*
 * Shows two credits pictures one at a time, with a button to go back and one to turn the page.
 * Init loads the pictures before anything else, since the bounds come from the size of the first.
 * `page` picks both the picture Draw paints and the label of the page button, so a turn of the
 * page relabels the button and repaints.
 */
#include "game/screens/HovCreditsScreen.h"
#include "game/logic/HovSounds.h"

#include "framework/graphics/Graphics.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenParts.h"
#include "game/widgets/HovScreenCover.h"

namespace {
constexpr int kButtonTop = 451;
}  // namespace

HovCreditsScreen::HovCreditsScreen(Hosts host) : host(host) {
    // Added after the title screen, so it lies above it.
    depthOrder = 0;
    HovScreenCover::CoverOverlaysBeneath(*this);
}

HovCreditsScreen::~HovCreditsScreen() {
    Shutdown();
    // Cleared after Shutdown, which still hands host to ReleaseButtons.
    host = nullptr;
}

bool HovCreditsScreen::LoadResources() {
    bool good = true;
    for (int i = 0; i < 2; ++i) {
        std::string path =
            FormatText(HovTexts::kCreditsPageFormat, GetString(HovTexts::kCreditsFolder), i + 1);
        // The load stands before `&& good`, so the second picture is still tried when the first
        // has failed.
        good = HovScreenParts::LoadPictureOnce(*host, pictures[i], path) && good;
    }
    return good;
}

void HovCreditsScreen::FreeResources() {
    for (auto& picture : pictures)
        picture.reset();
}

bool HovCreditsScreen::Init() {
    if (!LoadResources())
        return false;
    const int w = pictures[0]->Width();
    SetBounds((host.toolTips->GetDrawingAreaSize().x - w) / 2, 0, w, pictures[0]->Height());
    HovScreenParts::MakePageButtons(*host, this, GetString(HovTexts::kCreditsBack), kButtonTop,
                                    closeButton, pageButton);
    LabelPageButton();
    AddChild(closeButton);
    AddChild(pageButton);
    return true;
}

void HovCreditsScreen::Shutdown() {
    RemoveAllChildren(false, false);
    HovScreenParts::ReleaseButtons(host, {&closeButton, &pageButton});
    FreeResources();
}

void HovCreditsScreen::LabelPageButton() {
    // Names the page the button leads to: page 0 offers the licences, page 1 the thanks.
    pageButton->label = GetString(page == 0 ? HovTexts::kLicencesPage : HovTexts::kThanksPage);
    pageButton->Invalidate();
}

void HovCreditsScreen::Draw(Tamo::Graphics& g) {
    if (Tamo::MemoryImage* picture = pictures[page].get())
        g.DrawImage(picture, 0, 0);
}

void HovCreditsScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    if (id == 0) {
        host.navigation->ShowCreditsScreen(false);
        return;
    }
    page = 1 - page;
    LabelPageButton();
    Invalidate();
}
