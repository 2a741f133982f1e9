/*
 * Builds and runs the main menu. Init fetches the fonts and the background, places the buttons
 * and, when no profile is current, opens another screen on top to get one. Draw and GetToolTip
 * read gCurrentProfile afresh on each call, so a change of player needs no call into this class,
 * and they share one layout for the trophies. Clicks are only passed on to the navigation host.
 * Shutdown hands the buttons over for deletion and drops the resources; the destructor runs it
 * again, so it must cope with being repeated.
 */
#include "game/screens/HovTitleScreen.h"
#include "game/logic/HovSounds.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovProfilesScreen.h"
#include "game/screens/HovScreenParts.h"

namespace {

// centreX is the middle of the button, not its left edge: Init subtracts half the picture's width,
// so buttons of different widths still line up in a column.
struct ButtonPlace {
    int label;
    int kind;
    int centreX;
    int top;
};
// The index here is the id passed to MakeButton and so the case number in ButtonClick. Moving a
// row means moving its case too.
constexpr ButtonPlace kButtons[HovTitleScreen::kButtonCount] = {
    {HovTexts::kGardenersButton, HovTexts::kBigButtonPicture, 169, 286},
    {HovTexts::kPlayButton, HovTexts::kButtonPicture, 285, 286},
    {HovTexts::kAwardsButton, HovTexts::kButtonPicture, 285, 336},
    {HovTexts::kOptionsButton, HovTexts::kButtonPicture, 170, 336},
    {HovTexts::kCreditsButton, HovTexts::kButtonPicture, 169, 386},
    {HovTexts::kQuitButton, HovTexts::kButtonPicture, 284, 386}};

// The trophies stand left and right of the portrait; their tips cover these.
constexpr int kTrophyTop = 191;
constexpr int kTrophyBottom = 247;

int WidthOf(const Tamo::Image* image) {
    return image != nullptr ? image->Width() : 0;
}
int HeightOf(const Tamo::Image* image) {
    return image != nullptr ? image->Height() : 0;
}

// The halving is a whole-number division: a text 101 wide centred on 224 starts at 224 - 50 = 174.
void DrawCentred(Tamo::Graphics& g, Tamo::ImageFont* font, const std::string& text, int centreX,
                 int baseline) {
    if (font == nullptr)
        return;
    g.SetFont(font);
    g.DrawString(text, centreX - font->StringWidth(text) / 2, baseline);
}

}  // namespace

HovTitleScreen::HovTitleScreen(Hosts host) : HovToolTipScreen(host), host(host) {
    depthOrder = 0;
}

HovTitleScreen::~HovTitleScreen() {
    Shutdown();
    host = nullptr;
}

bool HovTitleScreen::LoadResources() {
    versionFont = host.pictures->GetFont(HovTexts::kSmallFont);
    groupFont = host.pictures->GetFont(HovTexts::kGroupFont);
    nameFont = host.pictures->GetFont(HovTexts::kTitleFont);
    if (versionFont == nullptr || groupFont == nullptr || nameFont == nullptr)
        return false;
    return HovScreenParts::LoadPictureOnce(
        *host, background,
        HovScreenParts::PicturePath(HovTexts::kTitleFolder, HovTexts::kTitlePicture));
}

// The fonts are only forgotten, not deleted, while the background is owned here and goes with the
// reset.
void HovTitleScreen::FreeResources() {
    versionFont = groupFont = nameFont = nullptr;
    background.reset();
}

bool HovTitleScreen::Init() {
    if (!LoadResources())
        return false;
    CenterOnBackground(background.get());
    SetToolTipBounds(width, 0);
    for (int id = 0; id < kButtonCount; ++id) {
        const ButtonPlace& place = kButtons[id];
        const int half = HovScreenParts::ButtonWidth(*host, place.kind) / 2;
        buttons[id] = HovScreenParts::MakeButton(
            *host, id, this, place.kind, GetString(place.label), place.centreX - half, place.top);
        AddChild(buttons[id]);
    }
    // The list is laid out before slot 0 is asked for. A new entry there leads straight to the
    // player screen; a used slot or a null one leads to the list of profiles.
    if (gCurrentProfile == nullptr) {
        HovProfilesScreen::LayoutList(*host, nullptr);
        HovProfile* first = GetProfileSlot(0);
        if (first != nullptr && first->IsNewEntry())
            host.navigation->ShowPlayerScreen(true, 0, true);
        else
            host.navigation->ShowProfilesScreen(true);
    }
    return true;
}

void HovTitleScreen::Shutdown() {
    // The buttons leave the child list before they are handed over, so the screen keeps no pointer
    // to a widget about to be deleted. Nulling them makes a second call find nothing to do.
    RemoveAllChildren(false, false);
    for (Tamo::ButtonWidget*& button : buttons) {
        if (button != nullptr && host != nullptr)
            host.table->DeleteLater(button);
        button = nullptr;
    }
    FreeResources();
}

void HovTitleScreen::Update() {
    // Under another screen, paused or in the background the title stands still, so
    // what lies above it can keep its veil.
    if (!host.table->IsAppActive() || PauseCounter > 0 || host.navigation->IsAnyScreenOpen())
        return;
    HovToolTipScreen::Update();
}

void HovTitleScreen::Draw(Tamo::Graphics& g) {
    QueueToolTip();
    if (background != nullptr)
        g.DrawImage(background.get(), 0, 0);
    g.SetColor(HovScreenParts::kLabelColor);
    if (versionFont != nullptr) {
        g.SetFont(versionFont);
        g.DrawString(FormatText(HovTexts::kVersionLine, host.startup->GetVersionText()), 616, 486);
    }
    const HovProfile* player = gCurrentProfile;
    // Without a player only the background and the version line are drawn. Past this point
    // nameFont is known to be set, which the last line relies on for its ascent.
    if (player == nullptr || nameFont == nullptr)
        return;
    DrawCentred(g, nameFont, FormatText(HovTexts::kWelcome, player->GetName()), 224,
                nameFont->Ascent() + 158);
    Tamo::Image* portrait = HovLookups::Portrait(player->GetPortrait());
    const int group = player->GetOpponentGroup();
    // Completion 0 shows no trophy, 1 the left one and 2 both. The left trophy's right edge is
    // fixed at 179, 8 pixels before the portrait at 187; the right one starts 8 pixels after the
    // portrait, as 195 is 187 + 8.
    if (player->GetCompletion() != 0)
        if (Tamo::Image* trophy = HovLookups::Trophy(group))
            g.DrawImage(trophy, 179 - trophy->Width(), 193);
    if (player->GetCompletion() == 2)
        if (Tamo::Image* trophy = HovLookups::Trophy(2 + group))
            g.DrawImage(trophy, 195 + WidthOf(portrait), 193);
    if (portrait != nullptr)
        g.DrawImage(portrait, 187, 183);
    DrawCentred(g, groupFont, FormatText(HovTexts::kShowingAgainst, player->GetOpponentGroupText()),
                224, HeightOf(portrait) + nameFont->Ascent() + 183);
}

bool HovTitleScreen::GetToolTip(int x, int y, std::string& text, int& heading, bool& below) {
    const HovProfile* player = gCurrentProfile;
    if (player == nullptr)
        return false;
    // Both values are set before the remaining tests, so a caller may find them changed even when
    // the answer is false.
    heading = 1;
    below = true;
    const int completion = player->GetCompletion();
    if (completion == 0 || y < kTrophyTop || y > kTrophyBottom)
        return false;
    const int group = player->GetOpponentGroup();
    // These x ranges include both ends and are fixed, whatever the widths of the pictures drawn.
    // Adding group to the first text number needs the groups' texts to follow one another in the
    // table.
    if (x >= 125 && x <= 180) {
        text = FormatText(HovTexts::kTrophyWonTip, GetString(HovTexts::kFriendlyRosette + group),
                          GetString(HovTexts::kYouCapital), player->GetOpponentGroupText());
        return true;
    }
    if (completion == 2 && x >= 269 && x <= 324) {
        text = FormatText(HovTexts::kEveryAwardTip, GetString(HovTexts::kFriendlyCup + group),
                          GetString(HovTexts::kYouCapital), player->GetOpponentGroupText());
        return true;
    }
    return false;
}

void HovTitleScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    switch (id) {
        case 0:
            host.navigation->ShowProfilesScreen(true);
            break;
        case 1:
            host.navigation->ShowLevelsScreen(true);
            break;
        case 2:
            host.navigation->ShowAwardsScreen(true, -1);
            break;
        case 3:
            host.navigation->ShowOptionsScreen(true);
            break;
        case 4:
            host.navigation->ShowCreditsScreen(true);
            break;
        // The last button, id 5, lands here, and so would any id without a case of its own.
        default:
            host.navigation->ShutDownApplication();
            break;
    }
}
