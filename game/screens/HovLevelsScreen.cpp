/*
 * Shows the levels as tabs, five to a page, with the player's portrait, name plate, trophies and
 * group line. The tabs are the shared level objects themselves: Init takes them in as children,
 * LayoutTabs shows those of the current page, and Shutdown hides them again without deleting them.
 * `page` drives the layout, so whatever changes it must lay out the tabs and render the snapshot
 * anew. Update moves one pulse value for the glow, while Draw and GetToolTip look at the visible
 * tabs only.
 */
#include "game/screens/HovLevelsScreen.h"
#include "game/logic/HovSounds.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/logic/TipNumbers.h"
#include "game/screens/HovLevelProgress.h"
#include "game/screens/HovTutorial.h"
#include "game/widgets/HovAwardPictures.h"

namespace {

// The tab places by level index mod 5.
constexpr Tamo::Point kTabPlaces[HovLevelsScreen::kTabsPerPage] = {
    {312, 106}, {524, 106}, {100, 300}, {312, 300}, {524, 300}};

const Tamo::Color kWhite(255, 255, 255);
const Tamo::Color kBlack(0, 0, 0);

// The level tab when it is this screen's child and shown.
HovLevel* VisibleTab(const Tamo::WidgetContainer* screen, int index) {
    HovLevel* level = HovLevel::GetLevel(index);
    return level != nullptr && level->Parent() == screen && level->visible ? level : nullptr;
}

int WidthOf(const Tamo::Image* picture) {
    return picture != nullptr ? picture->Width() : 0;
}

int HeightOf(const Tamo::Image* picture) {
    return picture != nullptr ? picture->Height() : 0;
}

}  // namespace

// Page pictures "levels\page1" and 2; the group font (the group line) and the title
// font (the tab lines); labels.
constexpr HovPagedScreen::Texts kLevelsTexts{HovTexts::kLevelsFolder,
                                             HovTexts::kLevelsPageFormat,
                                             {HovTexts::kGroupFont, HovTexts::kTitleFont},
                                             HovTexts::kLevelsBack,
                                             HovTexts::kLevelsFirstPage,
                                             HovTexts::kLevelsSecondPage};

HovLevelsScreen::HovLevelsScreen(Hosts screenHost)
    : HovPagedScreen(screenHost, kLevelsTexts), host(screenHost) {
    depthOrder = 1;
}

HovLevelsScreen::~HovLevelsScreen() {
    Shutdown();
    host = nullptr;
}

bool HovLevelsScreen::Init() {
    if (!LoadResources())
        return false;
    SetUpPage();
    for (int i = 0; i < HovLevel::kLevelCount; ++i) {
        HovLevel* level = HovLevel::GetLevel(i);
        if (level == nullptr)
            continue;
        AddChild(level);
        // Both pages share the five places: level index 7 gives 7 % 5 = 2 and goes to 100, 300.
        const Tamo::Point place = kTabPlaces[i % kTabsPerPage];
        level->SetBounds(place.x, place.y, HovLevel::GetTabWidth(), HovLevel::GetTabHeight());
    }
    // The start page is chosen first because LayoutTabs shows tabs by `page`; the snapshot comes
    // last, when page, tabs and pulse are settled.
    SetStartPage();
    UpdatePageButton();
    LayoutTabs();
    ResetLevelTabPulse();
    RenderPageSnapshot();
    return true;
}

void HovLevelsScreen::Shutdown() {
    // The tabs belong to the level table and outlive the screen, shut.
    for (int i = 0; i < HovLevel::kLevelCount; ++i) {
        HovLevel* level = HovLevel::GetLevel(i);
        // A tab that has another parent, or none, is left as it is.
        if (level == nullptr || level->Parent() != this)
            continue;
        level->SetVisible(false);
        level->SetTabIndex(-1);
    }
    // Comes after the loop, whose parent test would pass over tabs that were no longer children.
    ShutDownPage();
}

// ---- Pages and tabs ----

void HovLevelsScreen::SetStartPage() {
    page = 0;
    // Until the player has seen the levels tip, the screen opens on the first page whatever the
    // progress.
    if (gCurrentProfile != nullptr && !gCurrentProfile->IsTipSeen(HovTips::kLevelsTip))
        return;
    int rest = gCurrentProfile != nullptr ? gCurrentProfile->GetProgress() : 0;
    // Finds the page of the level reached without writing to the levels. With capacities of 5 and
    // a progress of 25, the rest is exactly 0 after index 4, so index 5 is still visited and the
    // page becomes 1; with 24 the loop ends on page 0.
    for (int i = 0; i < HovLevel::kLevelCount && rest >= 0; ++i) {
        HovLevel* level = HovLevel::GetLevel(i);
        if (level == nullptr)
            continue;
        page = i / kTabsPerPage;
        rest -= level->GetCapacity();
    }
}

void HovLevelsScreen::LayoutTabs() {
    // Must come before the loop, which asks each level whether it is locked.
    SpreadLevelProgress();
    const int first = page * kTabsPerPage;
    for (int i = 0; i < HovLevel::kLevelCount; ++i) {
        HovLevel* level = HovLevel::GetLevel(i);
        if (level == nullptr)
            continue;
        const bool shown = i >= first && i < first + kTabsPerPage;
        level->SetVisible(shown);
        // Open but without card categories: shown, and inert.
        const bool open = shown && !level->IsLocked() && level->GetCategoryCount() > 0;
        // A tab index of -1 marks a tab that can't be opened; GetToolTip reads the same mark to
        // choose its text.
        level->SetTabIndex(open ? level->GetIndex() : -1);
    }
    // Tabs may have appeared or gone under a mouse that did not move. There is no manager to tell
    // while the screen is not attached to one.
    if (Tamo::WidgetManager* widgets = Manager())
        widgets->RefreshMouseOver();
}

void HovLevelsScreen::RaisePageTip(HovTutorial* overlay) {
    if (page == 1 && overlay != nullptr)
        ShowTip(HovTips::kLevelsSecondPageTrigger, overlay);
}

// Starts the glow at its brightest and falling.
void HovLevelsScreen::ResetLevelTabPulse() {
    LevelTabPulse = 255;
    LevelTabPulseStep = -1;
}

void HovLevelsScreen::StepLevelTabPulse() {
    // Slow near full glow, quick near none.
    const int speed = LevelTabPulse < 64    ? 8
                      : LevelTabPulse < 128 ? 5
                      : LevelTabPulse < 192 ? 3
                      : LevelTabPulse < 224 ? 2
                                            : 1;
    // The speed depends on the value before the step: 130 falls by 3 to 127, then by 5 to 122. A
    // step past either end is held at 0 or 255 and turns the direction round, so 6 falling by 8
    // becomes 0 and then rises.
    LevelTabPulse += LevelTabPulseStep * speed;
    if (LevelTabPulse >= 255) {
        LevelTabPulse = 255;
        LevelTabPulseStep = -1;
    } else if (LevelTabPulse <= 0) {
        LevelTabPulse = 0;
        LevelTabPulseStep = 1;
    }
}

// ---- Events ----

void HovLevelsScreen::Update() {
    // The glow stands still, and no tab is repainted for it, while the application is inactive or
    // the game is paused.
    if (!host.table->IsAppActive() || PauseCounter > 0)
        return;
    StepLevelTabPulse();
    // The tabs glow: each repaints its own area (from the snapshot beneath).
    HovToolTipScreen::Update();
}

void HovLevelsScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    if (id == 0) {
        host.navigation->ShowLevelsScreen(false);
        return;
    }
    // Flips between 0 and 1 before the calls below, which work on the new page.
    page = 1 - page;
    UpdatePageButton();
    LayoutTabs();
    RaisePageTip(host.overlays->GetTipOverlay());
    ResetLevelTabPulse();
    RenderPageSnapshot();
    Invalidate();
}

// ---- Drawing ----

void HovLevelsScreen::Draw(Tamo::Graphics& g) {
    if (DrawPageBackground(g))
        return;
    if (gCurrentProfile != nullptr)
        DrawProfileBlock(g);
    DrawTabTexts(g);
}

void HovLevelsScreen::DrawProfileBlock(Tamo::Graphics& g) const {
    const HovProfile& profile = *gCurrentProfile;
    Tamo::Image* portrait = HovLookups::Portrait(profile.GetPortrait());
    if (portrait != nullptr)
        g.DrawImage(portrait, 147, 118);
    if (Tamo::ImageFont* seatFont = HovLookups::seatNameFont) {
        // Rounded down to an even width so that the two halves are equal: 51 becomes 50 and h is
        // 25.
        const int w = seatFont->StringWidth(profile.GetName()) & ~1;
        const int h = w / 2;
        if (Tamo::Image* plate = HovLookups::namePlate) {
            // The plate is put together from a left end, a middle as wide as the name and a right
            // end, around x = 184. For a width of 50 the left end starts at 153, the middle at 159
            // and the right end at 209; the middle is cut from 12 to 62 of the plate, so it too is
            // centred, on 37.
            g.DrawImageRegion(plate, 178 - h, 189, Tamo::Rect(0, 0, 6, 18));
            g.DrawImageRegion(plate, 184 - h, 189, Tamo::Rect(37 - h, 0, w, 18));
            g.DrawImageRegion(plate, 184 + h, 189, Tamo::Rect(68, 0, 8, 18));
        }
        g.SetFont(seatFont);
        g.SetColor(kBlack);
        g.DrawString(profile.GetName(), 184 - h, seatFont->Ascent() + 190);
    }
    const int group = profile.GetOpponentGroup();
    // Gives null for an index outside the table, so an unexpected group draws no trophy.
    auto trophy = [](int index) {
        return index >= 0 && index < HovAwardPictures::kTrophyCount
                   ? HovAwardPictures::Trophies[index]
                   : nullptr;
    };
    // Any completion but 0 earns the first trophy, and 2 earns the second as well. Group 1 takes
    // pictures 1 and 3.
    if (profile.GetCompletion() != 0) {
        if (Tamo::Image* first = trophy(group))
            g.DrawImage(first, 139 - first->Width(), 128);
    }
    if (profile.GetCompletion() == 2) {
        if (Tamo::Image* second = trophy(2 + group))
            g.DrawImage(second, WidthOf(portrait) + 155, 128);
    }
    if (GroupFont() != nullptr) {
        const std::string line =
            FormatText(HovTexts::kLevelsGroupLine, profile.GetOpponentGroupText());
        g.SetFont(GroupFont());
        g.SetColor(kWhite);
        // Centred under the portrait. A missing portrait counts as size 0, so the line is then
        // centred on x = 147.
        g.DrawString(line, 147 + (WidthOf(portrait) - GroupFont()->StringWidth(line)) / 2,
                     HeightOf(portrait) + 150);
    }
}

void HovLevelsScreen::DrawTabTexts(Tamo::Graphics& g) const {
    for (int i = 0; i < HovLevel::kLevelCount; ++i) {
        HovLevel* level = VisibleTab(this, i);
        if (level == nullptr)
            continue;
        const int n = level->GetIndex() + 1;
        if (LevelFont() != nullptr) {
            // A locked level shows its number but not its name.
            const std::string line = level->IsLocked()
                                         ? FormatText(HovTexts::kLockedTabLine, n)
                                         : FormatText(HovTexts::kLevelTabLine, n, level->GetName());
            g.SetFont(LevelFont());
            g.SetColor(kWhite);
            g.DrawString(line, level->x + 83 - LevelFont()->StringWidth(line) / 2,
                         LevelFont()->Ascent() + level->y + 123);
        }
        DrawLevelPips(g, *level, level->x + 87, level->y + 146);
    }
}

// ---- Tool tips ----

bool HovLevelsScreen::GetToolTip(int x, int y, std::string& text, int& heading, bool& below) {
    heading = 1;
    below = true;
    const HovProfile* profile = gCurrentProfile;
    // The trophies are asked about before the tabs, and with no profile or no completion the
    // search goes straight to the tabs.
    if (profile != nullptr && profile->GetCompletion() != 0 && y >= 126 && y <= 182) {
        const int group = profile->GetOpponentGroup();
        if (x >= 85 && x <= 140) {
            text =
                FormatText(HovTexts::kTrophyWonTip, GetString(HovTexts::kFriendlyRosette + group),
                           GetString(HovTexts::kYouCapital), profile->GetOpponentGroupText());
            return true;
        }
        if (profile->GetCompletion() == 2 && x >= 229 && x <= 284) {
            text = FormatText(HovTexts::kEveryAwardTip, GetString(HovTexts::kFriendlyCup + group),
                              GetString(HovTexts::kYouCapital), profile->GetOpponentGroupText());
            return true;
        }
    }
    for (int i = 0; i < HovLevel::kLevelCount; ++i) {
        HovLevel* level = VisibleTab(this, i);
        if (level == nullptr)
            continue;
        const int n = level->GetIndex() + 1;
        const int tx = level->x;
        const int ty = level->y;
        // The tab's own area is tested before its pips, so the pips' tip answers only for points
        // outside that area.
        if (x >= tx && x <= tx + HovLevel::GetTabWidth() && y >= ty &&
            y <= ty + HovLevel::GetTabHeight()) {
            // An open tab gives its description and a locked one says so. A tab that is neither
            // has no card categories: its text is cleared, yet the result is still true and the
            // search ends.
            if (level->GetTabIndex() != -1)
                text = FormatText(HovTexts::kTabTip, n, level->GetDescription());
            else if (level->IsLocked())
                text = FormatText(HovTexts::kLockedTabTip, n);
            else
                text.clear();
            // Tab tips use heading 0; those of trophies and pips keep the 1 set at the top.
            heading = 0;
            return true;
        }
        const int c = level->GetCapacity();
        if (x >= tx + 81 - 15 * c && x <= tx + 81 + 15 * c && y >= ty + 146 &&
            y <= ty + 146 + HeightOf(HovAwardPictures::EarnedPip)) {
            text = LevelStarsTip(*level);
            return true;
        }
    }
    // On this path `text` is untouched, though `heading` and `below` have been set.
    return false;
}
