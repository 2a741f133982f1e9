/*
 * Shows the current profile's awards, one row per level, spread over two pages that a button
 * swaps. Init loads the resources and renders a snapshot of the page, and a page change renders it
 * again. Drawing and tool tips find their levels through the same RowLevel and test the same level
 * flags, but the tips work from their own pixel bounds, so a change to the layout has to be made
 * in both. The pictures are class-wide: LoadClassResources fills them and lends the trophies to
 * HovLookups, and FreeClassResources takes them back.
 */
#include "game/screens/HovAwardsScreen.h"
#include "game/logic/HovSounds.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovClassPicture.h"
#include "game/screens/HovLevelProgress.h"
#include "game/screens/HovScreenParts.h"
#include "game/widgets/HovAwardPictures.h"

namespace {

constexpr int kHeading = 1;

// LevelFlags bits.
constexpr int kPlayed = 1;
// Without this bit the widest-win line is left out of the row.
constexpr int kHasMargin = 2;
// Chooses between the two wordings of the best-score line.
constexpr int kBestInWin = 4;
// Indexed by award, in the same order as kIconX. Flags of 0x1B (1 + 2 + 8 + 0x10) mean played,
// with a margin, and the first two awards earned.
constexpr int kAwardBits[HovAwardPictures::kAwardIconCount] = {8, 0x10, 0x20, 0x40};
// The award icons' columns: earned icons at x, missing ones 2 pixels up and left; the
// tips answer for x + 4 .. x + 48.
constexpr int kIconX[HovAwardPictures::kAwardIconCount] = {478, 530, 582, 634};

constexpr int kRowTop = 134;
// Row 0 starts at y 134, row 1 at 204. GetRowToolTip repeats the start as a literal, 191 being
// kRowTop + 57, so moving the rows means changing it too.
constexpr int kRowStep = 70;

// Level numbers run on from one page to the next: row 0 of page 1 is level kRowsPerPage. The
// result can be null, and callers skip such a row.
HovLevel* RowLevel(int page, int row) {
    return HovLevel::GetLevel(HovAwardsScreen::kRowsPerPage * page + row);
}

void DrawPicture(Tamo::Graphics& g, Tamo::Image* picture, int x, int y) {
    // A picture that is not there leaves a gap instead of stopping the row.
    if (picture != nullptr)
        g.DrawImage(picture, x, y);
}

// Twice at the same place, as the rows' texts are drawn.
void DrawTwice(Tamo::Graphics& g, const std::string& text, int x, int y) {
    g.DrawString(text, x, y);
    g.DrawString(text, x, y);
}

}  // namespace

// Page pictures "awards\page1" and 2; the text font (rows) and the title font; labels.
constexpr HovPagedScreen::Texts kAwardsTexts{HovTexts::kAwardsFolder,
                                             HovTexts::kAwardsPageFormat,
                                             {HovTexts::kTextFont, HovTexts::kTitleFont},
                                             HovTexts::kAwardsBack,
                                             HovTexts::kAwardsFirstPage,
                                             HovTexts::kAwardsSecondPage};

HovAwardsScreen::HovAwardsScreen(int startPage, Hosts screenHost)
    : HovPagedScreen(screenHost, kAwardsTexts), host(screenHost) {
    depthOrder = 2;
    page = startPage;
    // A negative start page asks for the page that holds the player's current progress.
    if (page < 0)
        page = SpreadProgress() / kRowsPerPage;
    // Progress past the last row, or a start page that is too high, ends up on the last page.
    page = std::clamp(page, 0, kPageCount - 1);
}

HovAwardsScreen::~HovAwardsScreen() {
    // Runs while the hosts are still set; they are dropped only afterwards.
    Shutdown();
    host = nullptr;
}

// ---- Class pictures ----

bool HovAwardsScreen::LoadClassResources(HovPictureHost& host) {
    using P = HovAwardPictures;
    const std::string folder = GetString(HovTexts::kAwardsFolder);
    auto path = [&folder](int format) { return FormatText(format, folder); };
    auto numbered = [&folder](int format, int n) { return FormatText(format, folder, n); };
    bool good = LoadClassPicture(host, path(HovTexts::kEarnedPipPicture), false, P::EarnedPip);
    // The load stands before `&& good` on purpose: the other way round, one failure would skip the
    // remaining loads. This way the rest are still attempted and the result is false if one
    // failed.
    good = LoadClassPicture(host, path(HovTexts::kOpenPipPicture), true, P::OpenPip) && good;
    // File numbers start at 1, array indices at 0, hence i + 1 here and in the loops below.
    for (int i = 0; i < P::kAwardIconCount; ++i)
        good = LoadClassPicture(host, numbered(HovTexts::kAwardIconFormat, i + 1), false,
                                P::AwardIcons[i]) &&
               good;
    for (int i = 0; i < P::kMissingIconCount; ++i)
        good = LoadClassPicture(host, numbered(HovTexts::kMissingIconFormat, i + 1), true,
                                P::MissingIcons[i]) &&
               good;
    for (int i = 0; i < P::kTrophyCount; ++i)
        good = LoadClassPicture(host, numbered(HovTexts::kTrophyFormat, i + 1), false,
                                P::Trophies[i]) &&
               good;
    for (int i = 0; i < P::kTrophyCount; ++i)
        good = LoadClassPicture(host, numbered(HovTexts::kSmallTrophyFormat, i + 1), false,
                                P::SmallTrophies[i]) &&
               good;
    // The profile list and the title find the trophies through the lookups.
    for (int i = 0; i < P::kTrophyCount; ++i)
        HovLookups::trophies[i] = P::Trophies[i];
    return good;
}

void HovAwardsScreen::FreeClassResources() {
    // The lookups hold copies of the trophy pointers, so they are cleared before FreeAll to leave
    // none pointing at freed pictures.
    for (Tamo::Image*& trophy : HovLookups::trophies)
        trophy = nullptr;
    HovAwardPictures::FreeAll();
}

int HovAwardsScreen::SpreadProgress() {
    return SpreadLevelProgress();
}

bool HovAwardsScreen::Init() {
    if (!LoadResources())
        return false;
    SetUpPage();
    SetPageButtonLabel();
    RenderPageSnapshot();
    return true;
}

void HovAwardsScreen::Shutdown() {
    ShutDownPage();
}

// Measures the same text in the same font as DrawProfileBlock draws, so the two must change
// together. Trophies and portrait are not included, and without a profile or font the width is 0.
int HovAwardsScreen::MeasureProfileLine() const {
    if (gCurrentProfile == nullptr || TitleFont() == nullptr)
        return 0;
    return TitleFont()->StringWidth(FormatText(HovTexts::kAwardsProfileLine,
                                               gCurrentProfile->GetName(),
                                               gCurrentProfile->GetOpponentGroupText()));
}

// ---- Events ----

void HovAwardsScreen::Update() {
    // While the application is inactive or PauseCounter is above 0, the whole base update is
    // skipped.
    if (host.table->IsAppActive() && PauseCounter <= 0)
        HovToolTipScreen::Update();
}

void HovAwardsScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    if (id == 0) {
        host.navigation->ShowAwardsScreen(false, 0);
        // Leaves at once, so that closing the screen does not also turn the page.
        return;
    }
    // Swaps 0 and 1, which works for exactly two pages. It comes first because the rows drawn into
    // the new snapshot are chosen by `page`.
    page = 1 - page;
    SetPageButtonLabel();
    // The returned progress is not used here, since the page has already been chosen.
    SpreadProgress();
    RenderPageSnapshot();
    Invalidate();
}

// ---- Drawing ----

void HovAwardsScreen::Draw(Tamo::Graphics& g) {
    // The background call comes first, so it runs even without a profile. DrawProfileBlock and
    // DrawRow use gCurrentProfile unchecked and depend on this return.
    if (DrawPageBackground(g) || gCurrentProfile == nullptr)
        return;
    g.SetColor(Tamo::Color(255, 255, 255));
    DrawProfileBlock(g);
    for (int row = 0; row < kRowsPerPage; ++row)
        DrawRow(g, row);
}

void HovAwardsScreen::DrawProfileBlock(Tamo::Graphics& g) const {
    const HovProfile& profile = *gCurrentProfile;
    const int group = profile.GetOpponentGroup();
    // The left edge of the next item; trophies, portrait and name move it along, so the name
    // follows directly on whatever was drawn.
    int x = 102;
    for (int i = 0; i < profile.GetCompletion(); ++i) {
        // Trophies of the two groups alternate in the array: group 1 with a completion of 2 shows
        // indices 1 and 3.
        const int index = group + 2 * i;
        Tamo::Image* trophy = index >= 0 && index < HovAwardPictures::kTrophyCount
                                  ? HovAwardPictures::SmallTrophies[index]
                                  : nullptr;
        // A missing trophy takes no room, and the next one moves up into its place.
        if (trophy == nullptr)
            continue;
        // Aligned at the bottom, so trophies of different heights stand on the same line, y 113.
        g.DrawImage(trophy, x, 113 - trophy->Height());
        // A trophy 24 pixels wide advances x by 28, the column width that GetToolTip assumes.
        x += trophy->Width() + 4;
    }
    if (Tamo::Image* portrait = HovLookups::Portrait(profile.GetPortrait())) {
        g.DrawImage(portrait, x, 116 - portrait->Height());
        x += portrait->Width() + 5;
    }
    if (TitleFont() != nullptr) {
        g.SetFont(TitleFont());
        g.DrawString(FormatText(HovTexts::kAwardsProfileLine, profile.GetName(),
                                profile.GetOpponentGroupText()),
                     x, 94 + TitleFont()->Ascent());
    }
}

void HovAwardsScreen::DrawRow(Tamo::Graphics& g, int row) const {
    HovLevel* level = RowLevel(page, row);
    if (level == nullptr)
        return;
    const HovProfile& profile = *gCurrentProfile;
    const int L = level->GetIndex();
    const int y = kRowTop + kRowStep * row;
    // This frame starts 10 pixels above the row's y and is as tall as kRowStep, so the frames
    // follow one another without a gap.
    g.DrawRect(102, y - 10, 592, 70);

    if (TitleFont() != nullptr) {
        g.SetFont(TitleFont());
        // A locked level shows only its number, not its name. Indices start at 0, so the player
        // sees L + 1.
        const std::string title =
            level->IsLocked() ? FormatText(HovTexts::kAwardsLockedLevelLine, L + 1)
                              : FormatText(HovTexts::kAwardsLevelLine, L + 1, level->GetName());
        g.DrawString(title, 112, y - 7 + TitleFont()->Ascent());
    }
    const int flags = profile.GetLevelFlags(L);
    if (RowFont() != nullptr) {
        g.SetFont(RowFont());
        const int a = RowFont()->Ascent();
        // The best score and margin are read only for a level that has been played.
        if ((flags & kPlayed) == 0) {
            DrawTwice(g, GetString(HovTexts::kNotPlayedYet), 127, y + 16 + a);
        } else {
            DrawTwice(g,
                      FormatText((flags & kBestInWin) != 0 ? HovTexts::kBestScoreInAWin
                                                           : HovTexts::kBestScoreLine,
                                 profile.GetBestScore(L)),
                      127, y + 16 + a);
            // Drawn 19 pixels below the best score, as a second line.
            if ((flags & kHasMargin) != 0)
                DrawTwice(g, FormatText(HovTexts::kWidestWinLine, profile.GetBestMargin(L)), 127,
                          y + 35 + a);
        }
    }

    DrawLevelPips(g, *level, 412, y + 6);

    for (int award = 0; award < HovAwardPictures::kAwardIconCount; ++award) {
        if ((flags & kAwardBits[award]) != 0) {
            DrawPicture(g, HovAwardPictures::AwardIcons[award], kIconX[award], y);
            continue;
        }
        // The three-wins award shows how far the current streak has come.
        int missing = award;
        // The fourth award has three missing pictures, at indices 3 to 5: a streak of 0 shows 3, a
        // streak of 2 shows 5. The clamp keeps other streak values within these.
        if (award == 3)
            missing += std::clamp(profile.GetWinStreak(L), 0, 2);
        // Missing icons sit 2 pixels further up and left than earned ones.
        DrawPicture(g, HovAwardPictures::MissingIcons[missing], kIconX[award] - 2, y - 2);
    }
}

// ---- Tool tips ----

bool HovAwardsScreen::GetToolTip(int x, int y, std::string& text, int& heading, bool& below) {
    if (gCurrentProfile == nullptr)
        return false;
    // Both are set before anything is hit, so they are changed even when the result is false.
    heading = kHeading;
    below = true;
    // The bounds are those of the row frames. A miss inside them still goes on to the trophies.
    if (x >= 102 && x <= 694 && GetRowToolTip(x, y, text))
        return true;
    const HovProfile& profile = *gCurrentProfile;
    const int group = profile.GetOpponentGroup();
    for (int i = 0; i < profile.GetCompletion(); ++i) {
        // Slot i covers x from 100 + 28 * i to 127 + 28 * i, so slot 1 is 128 to 155. This fits
        // the drawn trophies as long as they are 24 pixels wide.
        if (x >= 100 + 28 * i && x < 128 + 28 * i && y >= 87 && y <= 115) {
            // Both numbers are computed, so the texts must stay consecutive: one tip per step of
            // completion, and rosette names in the same order as the small trophies.
            text = FormatText(HovTexts::kTrophyWonTip + i,
                              GetString(HovTexts::kFriendlyRosette + group + 2 * i),
                              GetString(HovTexts::kYouCapital), profile.GetOpponentGroupText());
            return true;
        }
    }
    return false;
}

bool HovAwardsScreen::GetRowToolTip(int x, int y, std::string& text) const {
    const HovProfile& profile = *gCurrentProfile;
    for (int row = 0; row < kRowsPerPage; ++row) {
        HovLevel* level = RowLevel(page, row);
        const int bottom = 191 + kRowStep * row;
        // Row 0 answers for y 127 to 191 and row 1 for 197 to 261. The bands do not overlap, so at
        // most one row can match.
        if (level == nullptr || y < bottom - 64 || y > bottom)
            continue;
        const int L = level->GetIndex();
        if (L >= HovLevel::kLevelCount)
            continue;
        const int flags = profile.GetLevelFlags(L);
        const int capacity = level->GetCapacity();
        // The stars' area widens with the capacity, 15 pixels to either side: a capacity of 3
        // gives 363 to 453. It is tested before the icons, so it wins where they meet; a capacity
        // of 5 reaches 483, while the first icon starts at 482.
        if (x >= 408 - 15 * capacity && x <= 408 + 15 * capacity) {
            text = LevelStarsTip(*level);
            return true;
        }
        // Gives 0 or 1 to add to a text number, so the text for an earned award must directly
        // follow the one for the missing award.
        auto earned = [flags](int award) { return (flags & kAwardBits[award]) != 0 ? 1 : 0; };
        auto inColumn = [x](int award) {
            return x >= kIconX[award] + 4 && x <= kIconX[award] + 48;
        };
        if (inColumn(0)) {
            text = FormatText(HovTexts::kAllBedsAward + earned(0), L + 1,
                              GetString(HovTexts::kCountWordNone + level->GetCategoryCount()));
            return true;
        }
        if (inColumn(1)) {
            text = FormatText(HovTexts::kScoreAward + earned(1), L + 1, level->GetScoreTarget());
            return true;
        }
        if (inColumn(2)) {
            text = FormatText(HovTexts::kPrizeBedsAward + earned(2), L + 1,
                              GetString(HovTexts::kCountWordNone + level->GetSetTarget()));
            return true;
        }
        if (inColumn(3)) {
            text =
                earned(3) != 0
                    ? FormatText(HovTexts::kStreakAwardWon, L + 1)
                    : FormatText(HovTexts::kStreakAward + std::clamp(profile.GetWinStreak(L), 0, 2),
                                 L + 1);
            return true;
        }
    }
    return false;
}
