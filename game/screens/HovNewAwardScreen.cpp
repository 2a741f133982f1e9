/*
 * Picks one announcement for the game just ended and plays it as an animated popup. Init loads the
 * pictures, lets RunChecks compare the profile with the records held by the board, wraps the
 * chosen text and starts the particles. Update moves these and keeps the continue button disabled
 * until the last one is gone. ButtonClick passes the check bits to the next screen, so a chain of
 * announcements does not repeat itself, or returns to the level screen when none is left. Init
 * must succeed before the other steps have anything to show.
 */
#include "game/screens/HovNewAwardScreen.h"
#include "game/logic/HovSounds.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/RandomGenerator.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenParts.h"
#include "game/widgets/HovScreenCover.h"
#include "game/widgets/HovToolTipScreen.h"
#include "game/widgets/PlaceKeeping.h"
#include "platform/system/DebugOutput.h"

namespace {

// Check bits, in the order the checks run.
constexpr unsigned kBestScore = 0x1;
constexpr unsigned kBestMargin = 0x2;
constexpr unsigned kEveryBed = 0x4;
constexpr unsigned kTopScore = 0x8;
constexpr unsigned kFullSets = 0x10;
constexpr unsigned kThreeInARow = 0x20;
constexpr unsigned kProgress = 0x40;
// Works the other way round from its neighbours: while set, an opened level still has to be
// announced, and check 8 clears it on doing so.
constexpr unsigned kLevelOpens = 0x80;
constexpr unsigned kCompletionLeftZero = 0x100;
constexpr unsigned kSecondAnnouncement = 0x200;
constexpr unsigned kCompletionTwo = 0x400;

// The profile's level flags the award checks read.
constexpr int kWonFlag = 0x4;

constexpr int kWrapWidth = 496;
// Used for a second wrapping when the first leaves too little on the last line.
constexpr int kNarrowWrapWidth = 461;

// "" after a count of 1, the plural ending otherwise.
std::string Word(int n) {
    return GetString(n == 1 ? HovTexts::kEmptyWord : HovTexts::kPluralWord);
}

int Width(const Tamo::Font* font, const std::string& text) {
    return font != nullptr ? font->StringWidth(text) : 0;
}

}  // namespace

HovNewAwardScreen::HovNewAwardScreen(Hosts screenHost, HovBoard* endedBoard, int checkBits)
    : host(screenHost), board(endedBoard), CheckBits(static_cast<unsigned>(checkBits)) {
    depthOrder = 6;
    HovScreenCover::CoverOverlaysBeneath(*this);
}

HovNewAwardScreen::~HovNewAwardScreen() {
    Shutdown();
}

void HovNewAwardScreen::AddChild(Tamo::Widget* child) {
    HovPlaceKeeping::AddChild(*this, child);
}

void HovNewAwardScreen::RemoveChild(Tamo::Widget* child) {
    HovPlaceKeeping::RemoveChild(*this, child);
}

// Fetches only what every announcement needs. The award and balloon pictures wait for
// LoadAwardPictures, since their choice depends on the outcome of RunChecks.
bool HovNewAwardScreen::LoadResources() {
    textFont = host.pictures->GetFont(HovTexts::kTextFont);
    titleFont = host.pictures->GetFont(HovTexts::kTitleFont);
    summaryFont = host.pictures->GetFont(HovTexts::kLabelFont);
    if (textFont == nullptr || titleFont == nullptr || summaryFont == nullptr)
        return false;
    return HovScreenParts::LoadPictureOnce(
        *host, PopupPicture,
        HovScreenParts::PicturePath(HovTexts::kNewAwardFolder, HovTexts::kNewAwardPicture));
}

// The sign and range of w select the picture family. A negative w is a gate: level index 3 gives w
// = -4 and gate picture 5, the number of the level that opened. Kinds 1 and 2 share the star, and
// 3 to 6 are medals 1 to 4.
void HovNewAwardScreen::LoadAwardPictures(int w, int count) {
    const std::string folder = GetString(HovTexts::kAwardsFolder);
    if (w != 0) {
        std::string name;
        if (w < 0)
            name = FormatText(HovTexts::kGateFormat, folder, 1 - w);
        else if (w <= 2)
            name = FormatText(HovTexts::kStarPicture, folder);
        else if (w <= 6)
            name = FormatText(HovTexts::kMedalFormat, folder, w - 2);
        else if (w <= 10)
            name = FormatText(HovTexts::kRosetteFormat, folder, w - 6);
        else
            name = FormatText(HovTexts::kCupFormat, folder, w - 8);
        AwardPicture = HovScreenParts::LoadPicture(*host, name);
        // Kind 2 shows one loaded picture twice, so the second pointer borrows the first. If
        // loading failed, both are null and Draw leaves the award out.
        if (w == 2)
            SecondAwardPicture = AwardPicture.get();
    }
    // The picture in slot i has i + 1 in its name, while a balloon's row is the slot itself. A
    // count of 10 fills slots 0 to 9, which are all the rows that ten balloons use.
    for (int i = 0; i < count && i < kBalloonSlots; ++i)
        BalloonPictures[i] =
            HovScreenParts::LoadPicture(*host, FormatText(HovTexts::kBalloonFormat, folder, i + 1));
}

void HovNewAwardScreen::FreeResources() {
    // The fonts are only forgotten here, not deleted, as this class holds them by plain pointer.
    textFont = titleFont = summaryFont = nullptr;
    PopupPicture.reset();
    // Dropped before its owner AwardPicture, so that it does not dangle.
    SecondAwardPicture = nullptr;
    AwardPicture.reset();
    for (auto& picture : BalloonPictures)
        picture.reset();
}

// May run twice, once when called and again from the destructor. Clearing the button pointer keeps
// the second run from handing the same button to DeleteLater again.
void HovNewAwardScreen::Shutdown() {
    Sparkles.clear();
    Balloons.clear();
    RemoveAllChildren(false, false);
    if (button != nullptr) {
        host.table->DeleteLater(button);
        button = nullptr;
    }
    FreeResources();
}

int HovNewAwardScreen::PopupWidth() const {
    return PopupPicture != nullptr ? PopupPicture->Width() : 0;
}

int HovNewAwardScreen::PopupX() const {
    return (host.toolTips->GetDrawingAreaSize().x - PopupWidth()) / 2;
}

// Puts the popup's lower edge on the bottom of the drawing area. The text, sparkles and award
// picture are all placed relative to this corner, so they move with it.
int HovNewAwardScreen::PopupY() const {
    return host.toolTips->GetDrawingAreaSize().y -
           (PopupPicture != nullptr ? PopupPicture->Height() : 0);
}

// Returns false before anything is chosen or taken from the board if a font or the popup picture
// is missing. The checks must precede LoadAwardPictures and the wrapping, which use the picture
// kind, balloon count and text they set.
bool HovNewAwardScreen::Init() {
    if (!LoadResources())
        return false;
    FillWindow(*this, *host);
    if (button == nullptr) {
        button = HovScreenParts::MakeButton(*host, 1, this, HovScreenParts::kSmallButton,
                                            GetString(HovTexts::kAwardContinue), 0, 0);
        AddChild(button);
        button->MoveTo((width - button->width) / 2, 492);
        // Update enables it once the sparkles and balloons have gone, so the player cannot click
        // past the animation.
        HovScreenParts::SetButtonEnabled(button, false);
    }

    // Row 10 means no sparkles of that row. If no check changes m, it stays 10 and neither fanfare
    // nor burst follows.
    int m = 10;
    int o = 4;
    int t = 10;
    RunChecks(m, o, t);

    LoadAwardPictures(pictureKind, balloonCount);
    int lastLine = 0;
    if (textFont != nullptr) {
        int last = WrapText(*textFont, text, kWrapWidth, Lines, lastLine);
        // Avoids a stray word at the end. A last piece under 20 pixels, or one under 150 on the
        // second or third line, causes a new wrapping at the narrower width, which pushes more
        // words down. For example, 120 pixels on the second line wraps again. The second result is
        // kept whatever it looks like.
        if (last < 20 || (last < 150 && (lastLine == 1 || lastLine == 2)))
            WrapText(*textFont, text, kNarrowWrapWidth, Lines, lastLine);
    }
    const char* groupText =
        gCurrentProfile != nullptr ? gCurrentProfile->GetOpponentGroupText() : "";
    GroupLine = FormatText(HovTexts::kAwardGroupLine, groupText);
    // Called once per Init, even if no check found a text. ButtonClick later asks the same board
    // how many announcements are pending.
    board->TakePendingAward();

    // The announcement for the whole fair sets no sparkle rows, so it comes up without fanfare or
    // burst.
    if (m < 10) {
        host.sounds->PlayGameSound(HovSounds::kFanfare);
        AddSparkleBurst(m, o, t);
        if (balloonCount != 0)
            AddBalloons(balloonCount);
    }
    return true;
}

// The first check to fill the text wins, because the later ones require it to be empty. Apart from
// the best score, a check that runs sets its bit even when it finds nothing, so later screens skip
// it. Without a profile or an active level everything stays as it was and the popup has no text.
void HovNewAwardScreen::RunChecks(int& m, int& o, int& t) {
    HovProfile* profile = gCurrentProfile;
    HovLevel* level = gActiveLevel;
    if (profile == nullptr || level == nullptr)
        return;
    // Counts from 0, so the texts show L + 1 for this level and L + 2 for the next.
    const int L = level->GetIndex();
    const std::string& name = level->GetName();
    const int g = profile->GetOpponentGroup();
    const std::string groupText = profile->GetOpponentGroupText();
    const int LF = profile->GetLevelFlags(L);
    const int RF = board->GetRecordFlags();
    auto runs = [this](unsigned bit) { return (CheckBits & bit) == 0 && text.empty(); };
    // True when the profile has the flag now and the board's record lacks it. With LF = 0xC and RF
    // = 0x4, only 0x8 is gained.
    auto gained = [&](int flag) { return (LF & flag) != 0 && (RF & flag) == 0; };
    auto sparkles = [&](int newM, int newO, int newT) {
        m = newM;
        o = newO;
        t = newT;
    };

    // 1, 1b: a better best score, or the same one now reached in a win.
    if (runs(kBestScore)) {
        const int s = profile->GetBestScore(L);
        const int r = board->GetRecordScore();
        if (s > r) {
            Title = FormatText(HovTexts::kBestScoreTitle, L + 1, name);
            text = FormatText((LF & kWonFlag) != 0 ? HovTexts::kScoredAndWon : HovTexts::kScored, s,
                              Word(s));
            // A negative r leaves out the sentence about the earlier best.
            if (r >= 0)
                text = FormatText(HovTexts::kBestBefore, text, r, Word(r));
        } else if (s == r && gained(kWonFlag)) {
            Title = FormatText(HovTexts::kBestScoreTitle, L + 1, name);
            text = FormatText(HovTexts::kScoredAndWon, s, Word(s));
            text = FormatText(HovTexts::kBestBeforeNotInAWin, text, r, Word(r));
        }
        if (!text.empty()) {
            CheckBits |= kBestScore;
            Summary = FormatText(HovTexts::kBestScoreSummary, s, Word(s));
            sparkles(0, 1, 10);
        }
    }
    // 2: a wider winning margin.
    if (runs(kBestMargin)) {
        CheckBits |= kBestMargin;
        const int margin = profile->GetBestMargin(L);
        const int old = board->GetRecordMargin();
        // The bit is set before this test, so a lost game or an unimproved margin also finishes
        // the check.
        if (board->HumanWon() && margin > old) {
            Title = FormatText(HovTexts::kWidestWinTitle, L + 1, name);
            text = FormatText(HovTexts::kWonBy, margin, Word(margin));
            if (old >= 0)
                text = FormatText(HovTexts::kWidestLeadBefore, text, old, Word(old));
            Summary = FormatText(HovTexts::kWidestWinSummary, margin, Word(margin));
            sparkles(0, 4, 10);
        }
    }
    // 3-6: the level awards won this game.
    struct Award {
        unsigned bit;
        int flag;
        int title;
        int kind;
        int m, o, t;
    };
    // Each row gives the check bit, level flag, title, picture kind and three sparkle rows. The
    // order decides which award is announced first when one game wins several; the others wait for
    // the following screens.
    const Award awards[] = {
        {kEveryBed, 0x8, HovTexts::kAllBedsTitle, 3, 3, 7, 10},
        {kTopScore, 0x10, HovTexts::kTopScoreTitle, 4, 5, 6, 10},
        {kFullSets, 0x20, HovTexts::kPrizeBedsTitle, 5, 1, 9, 10},
        {kThreeInARow, 0x40, HovTexts::kThreeInARowTitle, 6, 7, 9, 4},
    };
    for (const Award& award : awards) {
        if (!runs(award.bit))
            continue;
        CheckBits |= award.bit;
        if (!gained(award.flag))
            continue;
        Title = FormatText(award.title, L + 1, name);
        // Two awards put a level target into their text. The other two take the string right after
        // their title, so those pairs must stay adjacent in the text table.
        if (award.title == HovTexts::kTopScoreTitle)
            text = FormatText(HovTexts::kTopScoreText, level->GetScoreTarget());
        else if (award.title == HovTexts::kPrizeBedsTitle)
            text = FormatText(HovTexts::kPrizeBedsText,
                              GetString(HovTexts::kCountWordNone + level->GetSetTarget()));
        else
            text = GetString(award.title + 1);
        pictureKind = award.kind;
        sparkles(award.m, award.o, award.t);
    }
    // 7: progress on the level.
    if (runs(kProgress)) {
        CheckBits |= kProgress;
        const int n = board->GetProgressGained();
        if (n > 0) {
            Title = FormatText(HovTexts::kStarsTitle, Word(n), L + 1, name);
            text = GetString(n == 1 ? HovTexts::kNewStar : HovTexts::kNewStars);
            pictureKind = n == 1 ? 1 : 2;
            sparkles(4, 5, 10);
            PictureOffset = 4;
            const int s0 = board->GetStartProgress();
            const int cap = board->GetLevelCapacity();
            // A full level raises the pending bit for the next screen, except on index 9, which
            // has no level after it.
            if (s0 + n >= cap) {
                if (L < 9)
                    CheckBits |= kLevelOpens;
                text = FormatText(HovTexts::kLevelFullOfStars, text, L + 1, name);
            } else {
                // Level data decides the missing count; only four texts of one to four more stars
                // exist.
                const int missing = cap - s0 - n;
                const int clamped = std::clamp(missing, 1, 4);
                if (clamped != missing)
                    Platform::OutputDebugText("HovNewAwardScreen: " + std::to_string(missing) +
                                              " units missing, shown as " +
                                              std::to_string(clamped) + "\n");
                // The offset selects the text by the number missing. With s0 = 3, n = 1 and cap =
                // 6, two are missing and the entry two after kLevelFullOfStars is used; at level
                // index 4 the added sentence names level 6.
                text = FormatText(HovTexts::kLevelFullOfStars + clamped, text);
                text = L < 9 ? FormatText(HovTexts::kThenLevelOpens, text, L + 2)
                             : FormatText(HovTexts::kThenFairComplete, text);
            }
        }
    }
    // 8: the next level opens (pending from a full level).
    if ((CheckBits & kLevelOpens) != 0 && text.empty()) {
        // Check 7 filled the text when it raised this bit, so the opening is announced one screen
        // later. Clearing the bit keeps it from coming up again.
        CheckBits &= ~kLevelOpens;
        HovLevel* next = HovLevel::GetLevel(L + 1);
        Title = GetString(HovTexts::kNewLevelTitle);
        text = FormatText(HovTexts::kLevelIsOpen, L + 2,
                          next != nullptr ? next->GetName() : std::string());
        // Negative kinds mean gates, so that they cannot collide with the awards: L = 3 gives -4.
        pictureKind = -1 - L;
        sparkles(1, 5, 10);
        host.sounds->PlayGameSound(HovSounds::kLevelOpens);
    }
    // 9-11: the fair's completion.
    const int c = profile->GetCompletion();
    // These two values are compared by all three checks below. Going straight from 0 to 2
    // satisfies each of them, one screen at a time, as long as the board still has announcements
    // pending.
    const int c0 = board->GetCompletionState();
    if (runs(kCompletionLeftZero)) {
        CheckBits |= kCompletionLeftZero;
        if (c != c0 && c0 == 0) {
            Title = FormatText(HovTexts::kTrophyTitle, GetString(HovTexts::kFriendlyRosette + g));
            text = FormatText(HovTexts::kTrophyWon, GetString(HovTexts::kFriendlyRosette + g),
                              groupText);
            pictureKind = 7 + g;
            sparkles(5, 6, 4);
            // This count chooses how many balloon pictures load as well as how many balloons rise.
            balloonCount = 10;
            host.sounds->PlayNextMusic(1);
        }
    }
    if (runs(kSecondAnnouncement)) {
        CheckBits |= kSecondAnnouncement;
        if (c != c0 && c0 == 0) {
            Title = GetString(HovTexts::kWholeFairTitle);
            text = GetString(HovTexts::kWholeFairWon);
            pictureKind = 11 + g;
        }
    }
    if (runs(kCompletionTwo)) {
        CheckBits |= kCompletionTwo;
        if (c != c0 && c == 2) {
            Title = FormatText(HovTexts::kTrophyTitle, GetString(HovTexts::kFriendlyCup + g));
            text = FormatText(HovTexts::kEveryAwardWon, groupText,
                              GetString(HovTexts::kFriendlyCup + g));
            pictureKind = 9 + g;
            sparkles(3, 9, 4);
            balloonCount = 14;
            host.sounds->PlayNextMusic(1);
        }
    }
}

// Goes from break to break (a blank, a newline mark or the end) and stores the text so far in the
// current line each time. The line therefore already holds everything up to the last break when
// the next word proves too wide. The fourth line takes whatever remains, however wide it gets.
int HovNewAwardScreen::WrapText(const Tamo::Font& font, const std::string& text, int maxWidth,
                                std::string (&lines)[4], int& lastLine) {
    const std::size_t size = text.size();
    int line = 0;
    std::size_t lineStart = 0;
    // The character of the last break point passed on this line; none after a new line.
    std::size_t lastBreak = std::string::npos;
    // Starting at maxWidth lets the first line close early by the same rule as the others: at 496,
    // any blank past 486 ends it.
    int previousWidth = maxWidth;
    int measured = 0;
    lastLine = 0;
    for (std::string& each : lines)
        each.clear();
    auto isNewline = [&](std::size_t i) {
        return text[i] == '\\' && i + 1 < size && text[i + 1] == 'n';
    };
    // Runs one step past the last character so that the end counts as a break and the final word
    // is stored.
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && text[i] == '\\' && i + 1 < size && text[i + 1] == 'h') {
            lineStart = i + 2;
            lastBreak = std::string::npos;
            ++i;
            continue;
        }
        const bool end = i == size;
        const bool blank = !end && text[i] == ' ';
        const bool newline = !end && isNewline(i);
        if (!end && !blank && !newline)
            continue;

        std::string candidate = text.substr(lineStart, i - lineStart);
        measured = font.StringWidth(candidate);
        // If the line measured 480 at the last break and the next word makes it 530 with a limit
        // of 496, the stored 480 stays and the new line starts with that word.
        if (measured > maxWidth && line < 3) {
            previousWidth = font.StringWidth(lines[line]);
            ++line;
            if (lastBreak != std::string::npos) {
                lineStart = lastBreak + 1;
            } else if (!newline) {
                while (lineStart < i && text[lineStart] == ' ')
                    ++lineStart;
            }
            candidate = text.substr(lineStart, i - lineStart);
            // Measured again because the remainder is a new, shorter piece, and its width may be
            // the one returned.
            measured = font.StringWidth(candidate);
        } else if (blank && measured > previousWidth - 10 && line < 3) {
            // Evens out the right edge by ending a line once it comes within 10 pixels of the one
            // before. After a line of 480, a blank at 471 closes this one without trying another
            // word.
            lines[line] = candidate;
            previousWidth = measured;
            ++line;
            lineStart = i + 1;
            while (lineStart < size && text[lineStart] == ' ')
                ++lineStart;
            candidate.clear();
        }
        lines[line] = candidate;
        lastBreak = i;
        lastLine = line;
        if (end)
            break;
        if (newline) {
            if (line < 3) {
                ++line;
                lineStart = i + 2;
                lastBreak = std::string::npos;
            }
            ++i;
        }
    }
    for (int k = lastLine + 1; k < 4; ++k)
        lines[k].clear();
    return measured;
}

// Sparks start from the border of a 9 by 5 pixel block: nine points on the top and bottom rows and
// two on each of the three between, 24 in all. Each point sends one spark per row other than 10,
// so three rows make 72 and two make 48.
void HovNewAwardScreen::AddSparkleBurst(int m, int o, int t) {
    const int X = PopupX();
    const int Y = PopupY();
    for (int y = Y + 121; y <= Y + 125; ++y) {
        const int ry = y - (Y + 121);
        const bool edgeRow = ry == 0 || ry == 4;
        for (int x = X + 637; x <= X + 645; x += edgeRow ? 1 : 8) {
            const int rx = x - (X + 637);
            const bool edgeColumn = rx == 0 || rx == 8;
            const float fx = static_cast<float>(rx) / 8.0f;
            const float fy = static_cast<float>(ry) / 4.0f;
            const float baseVx = fx * 0.7f - 0.35f;
            const float baseVy = fy * 0.8f - 0.5f;
            // Speed falls off towards the corners: 5.16 at the middle of the top edge, about 3.61
            // at a corner. The base direction points outwards and leans upwards, its vertical part
            // running from -0.5 to 0.3.
            const float V = (1.0f - 1.2f * (fx - 0.5f) * (fx - 0.5f)) *
                            (1.0f - 1.2f * (fy - 0.5f) * (fy - 0.5f)) / 0.7f * 5.16f;
            for (int row : {m, o, t}) {
                if (row == 10)
                    continue;
                float a = 0.5f * static_cast<float>(Tamo::RandomBelow(301) - 150) / 1000.0f;
                if (edgeRow)
                    a *= 1.5f;
                float b = 0.5f * static_cast<float>(Tamo::RandomBelow(301) - 150) / 1000.0f;
                if (edgeColumn)
                    b *= 1.5f;
                Particle p;
                p.x = static_cast<float>(x);
                p.y = static_cast<float>(y);
                p.vx = V * (a + baseVx);
                p.vy = V * (b + baseVy);
                p.row = static_cast<uint16_t>(row);
                Sparkles.push_back(p);
            }
        }
    }
}

void HovNewAwardScreen::AddBalloons(int count) {
    // The larger set uses all 14 picture rows: ten plain balloons take rows 0 to 9 once, and the
    // eight special ones take rows 10 to 13 twice.
    const int n = count == 14 ? 18 : 10;
    const float wp = static_cast<float>(PopupWidth());
    // Column pitch s is always 50 more than the random range r, which leaves 25 pixels free on
    // either side of a column's range. A popup 800 wide gives s = 150 and r = 100.
    const float s = (wp - 200.0f) / 4.0f;
    const float r = (wp - 400.0f) / 4.0f;
    const int columns[4] = {1, 3, 2, 0};
    // With 18 balloons, these take the second row of pictures in this order.
    const int special[] = {1, 3, 4, 6, 9, 11, 12, 14};
    const int specialRows[] = {10, 11, 12, 13, 11, 12, 13, 10};
    int nextSpecial = 0;
    int nextPlain = 0;
    float y = static_cast<float>(host.toolTips->GetDrawingAreaSize().y);
    for (int i = 0; i < n; ++i) {
        Particle p;
        const int c = columns[i % 4];
        p.x = static_cast<float>(host.toolTips->GetDrawingAreaSize().x - PopupWidth()) / 2.0f +
              65.0f + c * s + (s - r) / 2.0f + Tamo::RandomFloat(r);
        p.y = y;
        p.vx = static_cast<float>(Tamo::RandomBelow(40) - 20) * 0.01f;
        // Lies between -0.58 and -0.43, so every balloon rises and in time leaves the list.
        p.vy = static_cast<float>(Tamo::RandomBelow(16) - 8) * 0.01f - 0.5f;
        const int K = Tamo::RandomBelow(500) + 200;
        // frame keeps the full length of the drift while tick counts it down; Update needs both to
        // work out the easing.
        p.tick = p.frame = static_cast<uint16_t>(K);
        const bool isSpecial =
            n == 18 && std::find(std::begin(special), std::end(special), i) != std::end(special);
        p.row = static_cast<uint16_t>(isSpecial ? specialRows[nextSpecial++] : nextPlain++);
        Balloons.push_back(p);
        // Each balloon starts 10 to 59 pixels below the one before, so they come into view one
        // after another.
        y += static_cast<float>(Tamo::RandomBelow(50) + 10);
    }
}

void HovNewAwardScreen::Update() {
    // Nothing moves while the application is inactive, and the button is not enabled then either.
    if (!host.table->IsAppActive())
        return;
    Tamo::Widget::Update();
    Invalidate();

    for (Particle& p : Sparkles) {
        p.x += p.vx;
        p.y += p.vy;
        p.vx *= 0.98f;
        p.vy = p.vy * 0.98f + 0.0085f;
        // Later frames last longer: 7 updates for frames 0 and 1, 8 for 2 and 3, up to 16 for
        // frame 18. Counted from frame 0 and tick 0, a spark lives 214 updates.
        if (++p.tick >= p.frame / 2 + 7) {
            p.tick = 0;
            ++p.frame;
        }
    }
    Sparkles.erase(std::remove_if(Sparkles.begin(), Sparkles.end(),
                                  [](const Particle& p) { return p.frame >= 19; }),
                   Sparkles.end());

    const float left =
        static_cast<float>(host.toolTips->GetDrawingAreaSize().x - PopupWidth()) * 0.5f;
    const float right = static_cast<float>(PopupWidth()) + left - 70.0f;
    for (auto it = Balloons.begin(); it != Balloons.end();) {
        Particle& p = *it;
        // Turns a balloon only if it is moving outwards, so one still beyond the edge is not
        // flipped back on the next update.
        if ((p.x < left && p.vx < 0.0f) || (p.x > right && p.vx > 0.0f))
            p.vx = -p.vx;
        // Eases the sideways drift in and out. With a length of 300, f is 0 at tick 300, 0.5 at
        // 250, 1 from 200 to 100 and 0.5 at 50. Lengths start at 200, so the two ramps do not
        // overlap, and the drift is at zero when a new speed is drawn.
        float f = 1.0f;
        if (p.tick < 100)
            f = static_cast<float>(p.tick) / 100.0f;
        else if (p.frame - p.tick < 100)
            f = static_cast<float>(p.frame - p.tick) / 100.0f;
        p.x += p.vx * f;
        p.y += p.vy;
        // The margin of 100 lets the balloon pass well beyond the top before it is erased. The
        // button waits for this list to empty.
        if (p.y < -100.0f) {
            it = Balloons.erase(it);
            continue;
        }
        if (p.tick == 0) {
            p.vx = static_cast<float>(Tamo::RandomBelow(40) - 20) * 0.01f;
            const int K = Tamo::RandomBelow(500) + 200;
            p.tick = p.frame = static_cast<uint16_t>(K);
        } else {
            --p.tick;
        }
        ++it;
    }

    // The test of disabled makes this happen once. Without particles, it happens on the first
    // update while the application is active.
    if (button != nullptr && button->disabled && Sparkles.empty() && Balloons.empty())
        HovScreenParts::SetButtonEnabled(button, true);
}

void HovNewAwardScreen::Draw(Tamo::Graphics& g) {
    // Balloons are left to PaintOverlay, so they are not drawn with the popup; the request is
    // repeated with each Draw while any remain.
    if (!Balloons.empty())
        QueueOverlay(4);
    const int X = PopupX();
    const int Y = PopupY();
    if (PopupPicture != nullptr)
        g.DrawImage(PopupPicture.get(), X, Y);

    const Tamo::Color white(255, 255, 255);
    g.SetFont(titleFont);
    g.SetColor(white);
    g.DrawString(Title, X + 76, Y + 70);
    g.DrawString(GroupLine, X + 76, Y + 90);

    g.SetFont(textFont);
    const int h = textFont != nullptr ? textFont->Height() : 0;
    const int a = textFont != nullptr ? textFont->Ascent() : 0;
    int y = Y + 132 - a;
    for (const std::string& line : Lines) {
        if (line.empty()) {
            // An empty line takes half the height, so a blank line in the text makes a small gap.
            y += h / 2;
            continue;
        }
        g.DrawString(line, X + 76, y);
        g.DrawString(line, X + 76, y);
        y += h;
    }

    HovScreenParts::DrawSparkles(g, Sparkles);

    if (!Summary.empty()) {
        g.SetFont(summaryFont);
        // Centred on X + 651, the same axis as the award picture: a summary 60 wide starts at X +
        // 621.
        const int x0 = X + 651 - Width(summaryFont, Summary) / 2;
        const int y0 = Y + 129 + a;
        HovScreenParts::DrawGlowingText(g, Summary, x0, y0, 2);
    }

    if (AwardPicture != nullptr) {
        const int yc = Y + 133 + PictureOffset;
        const int w = AwardPicture->Width();
        const int ph = AwardPicture->Height();
        if (SecondAwardPicture != nullptr) {
            // The two copies meet at the shared axis and overlap by two pixels.
            g.DrawImage(AwardPicture.get(), X + 651 - w + 1, yc - ph / 2);
            g.DrawImage(SecondAwardPicture, X + 650, yc - ph / 2);
        } else {
            g.DrawImage(AwardPicture.get(), X + 651 - w / 2, yc - ph / 2);
        }
    }
}

void HovNewAwardScreen::PaintOverlay(Tamo::Graphics& g) {
    for (const Particle& p : Balloons) {
        // A balloon whose picture did not load is skipped here but still moves in Update, so the
        // button waits for it all the same.
        if (p.row < kBalloonSlots && BalloonPictures[p.row] != nullptr)
            g.DrawImage(BalloonPictures[p.row].get(), static_cast<int>(p.x), static_cast<int>(p.y));
    }
}

void HovNewAwardScreen::ButtonClick(int id) {
    if (id != 1)
        return;
    host.sounds->PlayGameSound(HovSounds::kClick);
    // The next announcement replaces this screen; one that cannot come up counts as
    // none left (the records are saved already).
    if (board->GetPendingAwardCount() > 0 &&
        host.navigation->ShowNewAwardScreen(true, GetCheckBits()))
        return;
    // Reached when no further announcement comes up. Hiding this screen stays last because the
    // calls before it still go through its host member; a line added below could run on a screen
    // already closed.
    host.table->ShowResultsScreen(false);
    host.navigation->EndGame();
    host.navigation->ShowTitleScreen(true);
    host.navigation->ShowLevelsScreen(true);
    host.navigation->ShowNewAwardScreen(false, 0);
}
