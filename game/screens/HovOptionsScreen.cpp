/*
 * Builds three sliders, a pair of checkboxes and two buttons over a background picture and turns
 * their events into settings. Init reads the starting values from the current profile or, without
 * one, from the global speed and the settings, and keeps the two volumes for button 1 to put back.
 * SliderChanged passes volumes on at once, while speed and screen mode wait in their controls
 * until ApplyOptions reads them. ApplyOptions and SliderChanged need the controls that Init makes;
 * Shutdown clears them again and is also run by the destructor.
 */
#include "game/screens/HovOptionsScreen.h"
#include "game/logic/HovSounds.h"

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/sound/SoundInstance.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/logic/TipNumbers.h"
#include "game/screens/HovScreenParts.h"
#include "game/widgets/HovAwardPictures.h"

namespace {
// The sliders share one left edge and one width, so all end at x 265 + 367 = 632. Draw places the
// texts from the sliders' own bounds, so they follow a change here.
constexpr int kSliderLeft = 265;
constexpr int kSliderWidth = 367;
constexpr int kSliderTops[3] = {193, 258, 323};
// Each slider's label, left end and right end.
constexpr int kSliderTexts[3][3] = {
    {HovTexts::kGameSpeedLabel, HovTexts::kRelaxed, HovTexts::kBrisk},
    {HovTexts::kMusicLabel, HovTexts::kQuiet, HovTexts::kLoud},
    {HovTexts::kSoundEffectsLabel, HovTexts::kQuiet, HovTexts::kLoud}};
constexpr int kBoxTop = 382;
// The speed sample: a semitone per tenth of the slider, centred on the middle.

struct Row {
    int top;
    int bottom;
    int text;
};
// Each band runs from 22 above its slider's top to 19 below it (193 gives 171 to 212), so the
// texts over the slider's ends count too. Moving a slider means moving its band by hand.
constexpr Row kRows[] = {{171, 212, HovTexts::kSpeedTip},
                         {236, 277, HovTexts::kMusicTip},
                         {301, 342, HovTexts::kSoundTip}};
}  // namespace

HovOptionsScreen::HovOptionsScreen(Hosts host) : HovToolTipScreen(host), host(host) {
    depthOrder = 4;
}

HovOptionsScreen::~HovOptionsScreen() {
    // Must run while host is still set: without it, Shutdown skips handing the controls over for
    // deletion.
    Shutdown();
    host = nullptr;
}

bool HovOptionsScreen::LoadResources() {
    textFont = host.pictures->GetFont(HovTexts::kProfileListFont);
    profileFont = host.pictures->GetFont(HovTexts::kTitleFont);
    if (textFont == nullptr || profileFont == nullptr)
        return false;
    using HovScreenParts::LoadPictureOnce;
    // In the chain below, the load stands to the left of "&& good", so each picture is tried even
    // after an earlier one failed, and one failure is enough for false.
    bool good =
        LoadPictureOnce(*host, background,
                        FormatText(HovTexts::kBackdropFormat, GetString(HovTexts::kMenusFolder)));
    good = LoadPictureOnce(*host, sliderTrack,
                           HovScreenParts::PicturePath(HovTexts::kMenusFolder,
                                                       HovTexts::kSliderTrackPicture)) &&
           good;
    good = LoadPictureOnce(*host, sliderThumb,
                           HovScreenParts::PicturePath(HovTexts::kMenusFolder,
                                                       HovTexts::kSliderThumbPicture)) &&
           good;
    return good;
}

void HovOptionsScreen::FreeResources() {
    // The fonts are only pointers obtained from the host, so they are dropped, while the three
    // pictures are owned here and freed. The sliders were given raw pointers to two of them, which
    // is why Shutdown takes the sliders out of the tree first.
    textFont = profileFont = nullptr;
    background.reset();
    sliderTrack.reset();
    sliderThumb.reset();
}

bool HovOptionsScreen::Init() {
    Tamo::Image* boxPicture = host.pictures->GetTablePicture(HovTexts::kCheckboxPicture);
    // Either failure leaves before a control is made; the control pointers are then still null,
    // which Draw, Shutdown and SyncScreenModeBoxes accept.
    if (!LoadResources() || boxPicture == nullptr)
        return false;
    CenterOnBackground(background.get());
    SetToolTipBounds(width, 0);

    using HovScreenParts::kSmallButton;
    const int buttonWidth = HovScreenParts::ButtonWidth(*host, kSmallButton);
    // The first button ends at x 395 and the second starts at 405, so the gap stays centred on 400
    // whatever the button's width.
    okButton = HovScreenParts::MakeButton(*host, 0, this, kSmallButton,
                                          GetString(HovTexts::kOptionsOk), 395 - buttonWidth, 485);
    cancelButton = HovScreenParts::MakeButton(*host, 1, this, kSmallButton,
                                              GetString(HovTexts::kOptionsCancel), 405, 485);

    // Order matters: index i becomes slider id kSpeedSlider + i. Only the speed prefers the
    // profile; both volumes come from the settings in force.
    const double values[3] = {gCurrentProfile != nullptr ? gCurrentProfile->GetSpeed() : gGameSpeed,
                              host.settings->GetMusicVolumeSetting(),
                              host.settings->GetSfxVolumeSetting()};
    // Taken before the sliders exist, so nothing done with them can alter what Cancel restores.
    keptMusicVolume = values[1];
    keptSoundVolume = values[2];
    for (int i = 0; i < 3; ++i) {
        // Index 1 gives id 5, and GetSlider(5) subtracts kSpeedSlider to find index 1 again.
        sliders[i] = new Tamo::Slider(sliderTrack.get(), sliderThumb.get(), kSpeedSlider + i, this);
        sliders[i]->SetBounds(kSliderLeft, kSliderTops[i], kSliderWidth, sliderThumb->Height());
        sliders[i]->SetValue(values[i]);
    }

    // One flag sets both boxes, so they start as opposites.
    const bool windowed = gCurrentProfile != nullptr ? gCurrentProfile->IsWindowed()
                                                     : host.settings->IsWindowedMode();
    windowedBox =
        HovScreenParts::MakeCheckbox(boxPicture, kWindowedBox, this, windowed, 545, kBoxTop);
    fullScreenBox =
        HovScreenParts::MakeCheckbox(boxPicture, kFullScreenBox, this, !windowed, 395, kBoxTop);

    AddChild(okButton);
    AddChild(cancelButton);
    for (Tamo::Slider* slider : sliders)
        AddChild(slider);
    AddChild(windowedBox);
    AddChild(fullScreenBox);
    return true;
}

void HovOptionsScreen::Shutdown() {
    RemoveAllChildren(false, false);
    Tamo::Widget* controls[] = {sliders[0],    sliders[1], sliders[2],  windowedBox,
                                fullScreenBox, okButton,   cancelButton};
    // Handed to DeleteLater, not deleted here: ButtonClick asks for this screen to close while the
    // clicked button's own call is still running, so the button has to outlive that call.
    for (Tamo::Widget* control : controls)
        if (control != nullptr && host != nullptr)
            host.table->DeleteLater(control);
    // With the pointers cleared, a second Shutdown, such as the destructor's, finds no control to
    // hand over twice.
    for (Tamo::Slider*& slider : sliders)
        slider = nullptr;
    windowedBox = fullScreenBox = nullptr;
    okButton = cancelButton = nullptr;
    FreeResources();
}

void HovOptionsScreen::ApplyOptions() {
    // The profile is later given gGameSpeed and not the slider's value, so it stores the speed in
    // force after this call.
    SetGameSpeed(static_cast<float>(GetSlider(kSpeedSlider)->value));
    // The mode is changed only when the box differs from it. The profile below records the
    // settings' mode, not the box, so it holds what is in force after the change.
    if (windowedBox->checked != host.settings->IsWindowedMode())
        host.settings->ChangeScreenMode(windowedBox->checked);
    HovProfile* p = gCurrentProfile;
    // Without a profile the speed and mode still take effect, but nothing is saved here.
    if (p == nullptr)
        return;
    // Has to come before SetSpeed, which would make the two speeds equal. A player who moves the
    // speed from 0.5 to 0.75 has found the slider, so the tip about it is marked as seen.
    if (p->GetSpeed() != gGameSpeed)
        p->SetTipSeen(HovTips::kSpeedTip, true);
    p->SetSpeed(gGameSpeed);
    p->SetMusicVolume(static_cast<float>(GetSlider(kMusicSlider)->value));
    p->SetSoundVolume(static_cast<float>(GetSlider(kSoundSlider)->value));
    p->SetWindowed(host.settings->IsWindowedMode());
    SaveProfile(*p, *host);
}

void HovOptionsScreen::SyncScreenModeBoxes() {
    // Callable before Init and after Shutdown, when there are no boxes to set.
    if (windowedBox == nullptr)
        return;
    const bool windowed = host.settings->IsWindowedMode();
    windowedBox->SetChecked(windowed, false);
    fullScreenBox->SetChecked(!windowed, false);
}

int HovOptionsScreen::MeasureProfileLine() const {
    const HovProfile* p = gCurrentProfile;
    // Asks the host for the font instead of using profileFont, so the line can be measured before
    // the resources are loaded. The text is put together exactly as in Draw; a change to one needs
    // the same change in the other.
    Tamo::ImageFont* font = host.pictures->GetFont(HovTexts::kTitleFont);
    if (p == nullptr || font == nullptr)
        return 0;
    return font->StringWidth(
        FormatText(HovTexts::kOptionsProfileLine, p->GetName(), p->GetOpponentGroupText()));
}

void HovOptionsScreen::Update() {
    // Its own pause is the one allowed.
    if (host.table->IsAppActive() && PauseCounter <= 1)
        HovToolTipScreen::Update();
}

void HovOptionsScreen::Draw(Tamo::Graphics& g) {
    QueueToolTip(kOverlayPriority);
    if (background != nullptr)
        g.DrawImage(background.get(), 0, 0);
    g.SetColor(HovScreenParts::kLabelColor);
    if (const HovProfile* p = gCurrentProfile) {
        // A running left edge: each picture drawn moves it on by its width and a gap, and a
        // missing one takes no room. After one trophy 24 wide, the next item starts at 102 + 24 +
        // 4 = 130.
        int x = 102;
        const int group = p->GetOpponentGroup();
        // The two groups' trophies alternate in the table: group 0 takes entries 0, 2, 4 and group
        // 1 takes 1, 3, 5. The second condition stops at the table's end, whatever the completion
        // count.
        for (int i = 0; i < p->GetCompletion() && group + 2 * i < HovAwardPictures::kTrophyCount;
             ++i)
            if (Tamo::Image* trophy = HovAwardPictures::SmallTrophies[group + 2 * i]) {
                // Placed by the bottom edge, so trophies of different heights stand on one line.
                g.DrawImage(trophy, x, 124 - trophy->Height());
                x += trophy->Width() + 4;
            }
        if (Tamo::Image* portrait = HovLookups::SmallPortrait(p->GetPortrait())) {
            g.DrawImage(portrait, x, 127 - portrait->Height());
            x += portrait->Width() + 5;
        }
        if (profileFont != nullptr) {
            g.SetFont(profileFont);
            g.DrawString(
                FormatText(HovTexts::kOptionsProfileLine, p->GetName(), p->GetOpponentGroupText()),
                x, profileFont->Ascent() + 105);
        }
    }
    if (textFont == nullptr)
        return;
    g.SetFont(textFont);
    for (int i = 0; i < 3; ++i) {
        const Tamo::Slider* s = sliders[i];
        if (s == nullptr)
            continue;
        const std::string label = GetString(kSliderTexts[i][0]);
        const std::string low = GetString(kSliderTexts[i][1]);
        const std::string high = GetString(kSliderTexts[i][2]);
        // The label ends 12 pixels left of the slider; the two end texts sit above it, one flush
        // with each edge.
        g.DrawString(label, s->x - textFont->StringWidth(label) - 12, s->y + 15);
        g.DrawString(low, s->x, s->y - 6);
        g.DrawString(high, s->x + s->width - textFont->StringWidth(high), s->y - 6);
    }
    if (windowedBox == nullptr)
        return;
    const std::string screenLabel = GetString(HovTexts::kScreenLabel);
    // 253 is also where the slider labels end (265 - 12), so the four labels share a right edge.
    g.DrawString(screenLabel, 253 - textFont->StringWidth(screenLabel), windowedBox->y + 16);
    for (const Tamo::Checkbox* box : {windowedBox, fullScreenBox}) {
        const std::string label =
            GetString(box == windowedBox ? HovTexts::kInAWindow : HovTexts::kFullScreen);
        g.DrawString(label, box->x - textFont->StringWidth(label) - 10, box->y + 16);
    }
}

bool HovOptionsScreen::GetToolTip(int x, int y, std::string& text, int& heading, bool& below) {
    heading = 2;
    below = true;
    if (x >= 133 && x <= 636) {
        // The bands do not overlap, so at most one row matches and their order is free.
        for (const Row& row : kRows)
            if (y >= row.top && y <= row.bottom) {
                text = FormatText(row.text);
                return true;
            }
        // Covers the row of the two boxes, up to 24 pixels past the left edge of the right one
        // (545 + 24 = 569).
        if (y >= 378 && y <= 402 && x <= 569) {
            text = FormatText(HovTexts::kScreenTip);
            return true;
        }
    }
    const HovProfile* p = gCurrentProfile;
    if (p == nullptr || y < 98 || y > 126)
        return false;
    // Trophies answer in fixed slots 28 wide: the first from 100 to 127, the second from 128 to
    // 155. The index picks both the text and, by the same step of two as in Draw, the trophy's
    // name.
    for (int i = 0; i < p->GetCompletion(); ++i)
        if (x >= 100 + 28 * i && x <= 127 + 28 * i) {
            text = FormatText(HovTexts::kTrophyWonTip + i,
                              GetString(HovTexts::kFriendlyRosette + p->GetOpponentGroup() + 2 * i),
                              GetString(HovTexts::kYouCapital), p->GetOpponentGroupText());
            heading = 1;
            return true;
        }
    return false;
}

void HovOptionsScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    // Any id but 0 cancels. Only the volumes need putting back, as speed and screen mode have not
    // been touched before OK.
    if (id == 0) {
        ApplyOptions();
    } else {
        host.settings->ApplySfxVolume(keptSoundVolume);
        host.settings->ApplyMusicVolume(keptMusicVolume);
    }
    // Comes last, after the last use of this screen's members, because it asks for the screen to
    // be closed.
    host.navigation->ShowOptionsScreen(false);
}

void HovOptionsScreen::CheckboxChanged(int id, bool checked) {
    host.sounds->PlayGameSound(HovSounds::kTick);
    HovScreenParts::KeepOneOfPairChecked(
        GetBox(id), GetBox(id == kWindowedBox ? kFullScreenBox : kWindowedBox), checked);
}

void HovOptionsScreen::SliderChanged(int id, double value) {
    // Keeps GetSlider below from indexing outside its three entries.
    if (id < kSpeedSlider || id > kSoundSlider)
        return;
    // False while the thumb is being dragged, so the samples sound once at the end and not at
    // every step.
    const bool released = !GetSlider(id)->IsDragging();
    switch (id) {
        case kMusicSlider:
            host.settings->ApplyMusicVolume(value);
            break;
        case kSoundSlider:
            // Applied before the sample is played, so that the sample is heard at the new volume.
            host.settings->ApplySfxVolume(value);
            if (released)
                host.sounds->PlayGameSound(HovSounds::kSpeedSample);
            break;
        case kSpeedSlider:
            if (!released)
                break;
            if (Tamo::SoundInstance* sample =
                    host.settings->CreateSoundInstance(HovSounds::kSpeedSample)) {
                // 0.5 gives 5 - 5 = 0 and leaves the pitch alone; 0.73 is cut to 7 and gives 2; 0
                // gives -5.
                sample->ShiftPitch(std::trunc(10.0 * value) - 5.0);
                sample->StartPlayback(false, true);
            }
            break;
        default:
            break;
    }
}
