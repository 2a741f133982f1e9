/*
 * Builds and draws the pieces the menu screens have in common: pictures, buttons, check boxes,
 * sparkles, glowing text and a pop-up's veil. The helpers keep no state of their own; what lasts
 * lives in the caller's fields or in a Veil, and the sparkles read the board's shared pictures.
 * Controls come back as raw pointers for the caller to release, pictures in a unique_ptr. Drawing
 * leaves tinting and the draw mode switched off, but the last colour set stays on the Graphics.
 * ApplyProfile stands apart: it pushes a profile's settings into the game, the host and the tip
 * overlay.
 */
#include "game/screens/HovScreenParts.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/logic/HovBoard.h"

#include "framework/widgets/Checkbox.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenRoles.h"
#include "game/screens/HovTutorial.h"

namespace HovScreenParts {

std::string PicturePath(int folderText, int fileText) {
    return FormatText(HovTexts::kPathFormat, GetString(folderText), GetString(fileText));
}

std::unique_ptr<Tamo::MemoryImage> LoadPicture(HovPictureHost& host, const std::string& path) {
    std::unique_ptr<Tamo::MemoryImage> picture(host.LoadGameImage(path, true, true));
    // A failed load is reported here, yet null still goes back, so the caller has to test for it.
    if (picture == nullptr)
        host.ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, path));
    return picture;
}

bool LoadPictureOnce(HovPictureHost& host, std::unique_ptr<Tamo::MemoryImage>& picture,
                     const std::string& path) {
    // Only a null slot triggers a load, so a picture that failed is tried again, with another
    // error box, at the next call.
    if (picture == nullptr)
        picture = LoadPicture(host, path);
    return picture != nullptr;
}

Tamo::ButtonWidget* MakeButton(HovPictureHost& host, int id, Tamo::ButtonListener* listener,
                               int kind, const std::string& label, int x, int y) {
    auto* button = new Tamo::ButtonWidget(id, listener);
    button->normalImage = host.GetTablePicture(kind);
    button->overImage = host.GetTablePicture(kind + 1);
    button->downImage = host.GetTablePicture(kind + 2);
    button->disabledImage = host.GetTablePicture(kind + 3);
    button->label = label;
    if (Tamo::ImageFont* font = host.GetButtonLabelFont())
        button->SetFont(*font);
    button->wantsHandCursor = true;
    button->SetColorEntry(0, kLabelColor);
    button->SetColorEntry(1, kLabelHoverColor);
    // Without its normal picture the button gets a 0 by 0 area at (x, y) instead of a null access.
    Tamo::Image* normal = button->normalImage;
    button->SetBounds(x, y, normal != nullptr ? normal->Width() : 0,
                      normal != nullptr ? normal->Height() : 0);
    return button;
}

void MakePageButtons(HovPictureHost& host, Tamo::ButtonListener* listener,
                     const std::string& closeLabel, int top, Tamo::ButtonWidget*& closeButton,
                     Tamo::ButtonWidget*& pageButton) {
    constexpr int kCloseButtonLeft = 405;
    constexpr int kPageButtonRight = 395;
    closeButton = MakeButton(host, 0, listener, kBigButton, closeLabel, kCloseButtonLeft, top);
    // The left edge follows from the picture's width: one 180 wide starts at 395 - 180 = 215 and
    // ends 10 pixels before the close button.
    pageButton = MakeButton(host, 1, listener, kBigButton, "",
                            kPageButtonRight - ButtonWidth(host, kBigButton), top);
}

void ReleaseButtons(HovTableHost* host, std::initializer_list<Tamo::ButtonWidget**> buttons) {
    // The list holds the addresses of the screen's own fields, so clearing through them leaves no
    // stale pointer and makes a repeated call do nothing.
    for (Tamo::ButtonWidget** button : buttons) {
        if (*button != nullptr && host != nullptr)
            host->DeleteLater(*button);
        *button = nullptr;
    }
}

int ButtonWidth(HovPictureHost& host, int kind) {
    Tamo::Image* normal = host.GetTablePicture(kind);
    return normal != nullptr ? normal->Width() : 0;
}

void SetButtonEnabled(Tamo::ButtonWidget* button, bool enabled) {
    // Entry 1, the hover colour from MakeButton, stays as it is. The button must not be null.
    button->SetColorEntry(0, enabled ? kLabelColor : kGreyLabelColor);
    button->SetDisabled(!enabled);
}

void DrawSparkles(Tamo::Graphics& g, const std::vector<Particle>& particles) {
    Tamo::Image* tinted = HovBoard::SparklePictures[0];
    Tamo::Image* added = HovBoard::SparklePictures[1];
    if (tinted != nullptr) {
        // Tinting and the draw mode belong to the Graphics, so each pass switches its own back
        // off; otherwise whatever is drawn next would inherit it.
        g.SetTintImages(true);
        g.SetColor(Tamo::Color(255, 255, 255, 112));
        for (const Particle& p : particles)
            g.DrawCel(tinted, static_cast<int>(p.x), static_cast<int>(p.y), p.frame, p.row);
        g.SetTintImages(false);
    }
    if (added != nullptr) {
        g.SetDrawMode(1);
        for (const Particle& p : particles) {
            const int x = static_cast<int>(p.x);
            const int y = static_cast<int>(p.y);
            g.DrawCel(added, x, y, p.frame, p.row);
            if (p.row == 5)
                g.DrawCel(added, x, y, p.frame, p.row);
        }
        g.SetDrawMode(0);
    }
}

void DrawGlowingText(Tamo::Graphics& g, const std::string& text, int x, int y, int spread) {
    const int d = spread;
    const int around[8][2] = {{d, d}, {-d, d}, {d, -d}, {-d, -d}, {d, 0}, {-d, 0}, {0, d}, {0, -d}};
    g.SetColor(Tamo::Color(189, 153, 27, 144));
    // The copies are translucent (alpha 144) and overlap, so the glow builds up where several of
    // them meet.
    for (const auto& offset : around)
        g.DrawString(text, x + offset[0], y + offset[1]);
    g.SetColor(Tamo::Color(235, 240, 31));
    g.DrawString(text, x, y);
    g.DrawString(text, x, y);
}

Tamo::Checkbox* MakeCheckbox(Tamo::Image* picture, int id, Tamo::CheckboxListener* listener,
                             bool checked, int x, int y) {
    const int w = picture->Width();
    const int h = picture->Height();
    auto* box = new Tamo::Checkbox(picture, picture, id, listener);
    // Integer halves: a picture 41 wide gives two parts of 20, the checked one starting at x = 20,
    // and the last column goes unused.
    box->uncheckedRect = Tamo::Rect(0, 0, w / 2, h);
    box->checkedRect = Tamo::Rect(w / 2, 0, w / 2, h);
    box->SetChecked(checked, false);
    box->SetBounds(x, y, w / 2, h);
    return box;
}

bool KeepOneOfPairChecked(Tamo::Checkbox* box, Tamo::Checkbox* partner, bool checked) {
    if (!checked) {
        // Passing false keeps the listener out of it, so this correction does not come back as
        // another change.
        box->SetChecked(true, false);
        return false;
    }
    partner->SetChecked(false, false);
    return true;
}

void Veil::Lay(Tamo::Graphics& g, const HovToolTipHost& host, bool behindWaits) {
    if (laid)
        return;
    // Dimming works on what is already drawn, so a second pass over an unrepainted background
    // would make it darker still.
    g.DimRect(0, 0, host.GetDrawingAreaSize().x, host.GetDrawingAreaSize().y);
    laid = !behindWaits;
}

}  // namespace HovScreenParts

namespace HovScreenParts {

std::string ProfileLine(const HovProfile& profile) {
    // The group is an offset into consecutive texts: group 2 picks text 304 + 2 = 306 as the
    // format for the name.
    return FormatText(HovTexts::kProfileLineFormat + profile.GetOpponentGroup(), profile.GetName());
}

bool ApplyProfile(HovScreenRoles<HovSettingsHost, HovTipOverlayHost> host,
                  const HovProfile& profile) {
    SetGameSpeed(profile.GetSpeed());
    host.settings->ApplyMusicVolume(profile.GetMusicVolume());
    host.settings->ApplySfxVolume(profile.GetSoundVolume());
    // The overlay may be absent; then the seen tips and the shown flags are left as they are.
    if (HovTutorial* overlay = host.overlays->GetTipOverlay()) {
        overlay->LoadSeenTips(&profile);
        HovTutorial::ResetTipShownFlags();
    }
    if (profile.IsWindowed() == host.settings->IsWindowedMode())
        return false;
    host.settings->ChangeScreenMode(profile.IsWindowed());
    return true;
}

}  // namespace HovScreenParts
