// How the card table shows itself: the snapshot of the static table, the status box,
// the goal lines and award marks, the overlay with the sparkles and the tool tip, the
// tool-tip texts of the table's areas, the menu button, and the sparkle effects.
#include <algorithm>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/Color.h"
#include "framework/util/RandomGenerator.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/GameModes.h"
#include "game/logic/HovBackdrop.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBoardEffects.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/HovSounds.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/widgets/HovAwardPictures.h"

namespace HovEffects {

// Speeds up to 0.5 share one gentle motion; above that the downward pull grows and each picture
// frame lasts fewer updates. At speed 1.0 the growth is 0.007 + 0.5 / 50 = 0.017 and a frame lasts
// 10 - 5 = 5 updates.
ParticleMotion MotionAtSpeed(float speed) {
    if (speed <= 0.5f)
        return {0.007f, 10};
    return {0.007f + (speed - 0.5f) / 50.0f, 10 - static_cast<int>(10.0f * (speed - 0.5f))};
}

// One update for every particle. The motion is looked up once per call, so a changed speed takes
// effect at once, also on particles already in flight.
void StepParticles(std::vector<Particle>& effects, float speed) {
    const ParticleMotion motion = MotionAtSpeed(speed);
    for (Particle& p : effects) {
        // The position moves with the old velocity before the growth is added. Since y runs down
        // the screen, the steady growth of vy bends a rising particle back into a fall.
        p.x += p.vx;
        p.y += p.vy;
        p.vy += motion.growth;
        // The tick is raised before the test, so a step count of 1 or less still advances the
        // frame on every update instead of stalling it.
        if (++p.tick >= motion.stepsPerFrame) {
            p.tick = 0;
            ++p.frame;
        }
    }
    // Particles that have run out of frames go only after the loop, as erasing inside it would
    // upset the iteration. It also means that no frame number beyond the last cel reaches the
    // drawing. The survivors keep their order.
    effects.erase(std::remove_if(effects.begin(), effects.end(),
                                 [](const Particle& p) { return p.frame >= kFrames; }),
                  effects.end());
}

// Throws sparkles outwards from the outline of a row of n cards, the top left at (x0, y0) and each
// card w by h. The top and bottom lines are sown densely, the lines between only at their two
// ends. The new particles are appended, so a running burst goes on.
void BurstOverRow(std::vector<Particle>& effects, int x0, int y0, int n, int w, int h, int a,
                  int b) {
    if (n < 1)
        return;
    // The cards stand 70 apart, so the last one ends at x0 + 70 * (n - 1) + w, and the burst stops
    // two pixels short of that. Three cards of width 66 give x1 = x0 + 204.
    const int x1 = x0 + 70 * n + w - 72;
    const int y1 = y0 + h - 2;
    // Small cards would give steps of 0 and never advance.
    const int rowStep = std::max(1, (h - 2) / 4);
    // Both divisors are kept at 1 or more, so tiny sizes cannot divide by zero.
    const float span = static_cast<float>(std::max(1, x1 - x0));
    const float height = static_cast<float>(std::max(1, h - 2));
    for (int y = y0; y <= y1; y += rowStep) {
        // The division behind rowStep may leave the last line a little above y1, so the bottom
        // line is recognised by having no further line after it, not by being equal to y1.
        const bool edgeRow = y == y0 || y + rowStep > y1;
        // An edge line gets about two points per card: a width of 204 with three cards gives steps
        // of 34. An inner line steps the whole width, which leaves only its two ends.
        const int xStep = std::max(1, edgeRow ? (x1 - x0) / (2 * n) : x1 - x0);
        // The upward speed fades from -0.6 on the top line to about 0 on the bottom one.
        const float vyBase = static_cast<float>(y - y0) / height * 0.6f - 0.6f;
        for (int x = x0; x <= x1; x += xStep) {
            // The whole-number step can end just short of the right side. With a width of 205 and
            // steps of 34 the seventh point lies at 204; it is moved to 205, so that it counts as
            // an edge column and no extra point follows beside it.
            if (x < x1 && x1 - x < 5)
                x = x1;
            const bool edgeColumn = x == x0 || x == x1;
            // Runs from -0.35 at the left end to 0.35 at the right, so the particles spread away
            // from the middle of the row.
            const float vxBase = static_cast<float>(x - x0) / span * 0.7f - 0.35f;
            // The corners, whose jitter is widened in both directions below, are thrown a little
            // slower than the other points.
            const float speed = edgeRow && edgeColumn ? 0.7138f : 0.86f;
            // Each point sends out two particles, one per colour row of the sparkle picture, each
            // with its own jitter.
            for (int colour : {a, b}) {
                // A jitter from -0.15 to 0.15. Along the top and bottom lines the sideways part is
                // widened to 0.225, along the left and right ends the vertical part.
                float jx = static_cast<float>(Tamo::RandomBelow(301) - 150) / 1000.0f;
                if (edgeRow)
                    jx *= 1.5f;
                float jy = static_cast<float>(Tamo::RandomBelow(301) - 150) / 1000.0f;
                if (edgeColumn)
                    jy *= 1.5f;
                Particle p;
                p.x = static_cast<float>(x);
                p.y = static_cast<float>(y);
                p.vx = (jx + vxBase) * speed;
                p.vy = (jy + vyBase) * speed;
                p.row = static_cast<uint16_t>(colour);
                effects.push_back(p);
            }
        }
    }
}

namespace {

// Draws one cel per particle, the frame choosing the column and the colour the row. The tint,
// colour and draw mode must already be set on g.
void DrawCels(Tamo::Graphics& g, const std::vector<Particle>& effects, Tamo::Image* picture,
              bool brightTwice) {
    for (const Particle& p : effects) {
        // Toward zero, as the cel's corner.
        const int x = static_cast<int>(p.x);
        const int y = static_cast<int>(p.y);
        g.DrawCel(picture, x, y, p.frame, p.row);
        // In the additive pass a second draw adds the same light again, which makes this one row
        // shine more strongly than the others.
        if (brightTwice && p.row == kBrightRow)
            g.DrawCel(picture, x, y, p.frame, p.row);
    }
}

}  // namespace

// Two passes over the same particles: first the tinted picture at a little over half opacity, then
// the additive one on top. A picture that is null just drops its pass.
void DrawParticles(Tamo::Graphics& g, const std::vector<Particle>& effects, Tamo::Image* tinted,
                   Tamo::Image* additive, bool skipTinted) {
    // The saved state gives the caller back its own colour and draw mode after the additive pass.
    g.PushState();
    if (!skipTinted && tinted != nullptr) {
        g.SetTintImages(true);
        g.SetColor(Tamo::Color(255, 255, 255, 144));
        DrawCels(g, effects, tinted, false);
        // Tinting has to end before the additive pass, which draws with the picture's own colours.
        g.SetTintImages(false);
    }
    if (additive != nullptr) {
        g.SetDrawMode(Tamo::DRAWMODE_ADDITIVE);
        g.SetColor(Tamo::Color(255, 255, 255));
        DrawCels(g, effects, additive, true);
    }
    g.PopState();
}

}  // namespace HovEffects

// ---- The board ----

namespace {

// One place serves both the giver's and the selected seat's portrait; when both apply, the one
// drawn later covers the other.
constexpr int kSeatPortraitX = 161;
constexpr int kSeatPortraitY = 65;

// The award strip's marks: their flag and where the open mark's left edge lies.
constexpr struct {
    // The bit tested in the board's RecordFlags.
    int flag;
    // The tool-tip ranges in GetToolTip start 8 pixels to the right of these values (588 gives
    // 596), so both have to be moved together.
    int x;
} kAwardMarks[] = {{8, 588}, {16, 640}, {32, 692}, {64, 744}};

// The status box is centred on the table's left panel (x 6 to 486) and grows with its
// text; a text wider than this would take the box past the panel and, for the
// longest lines, off the screen's left edge, so it is cut to fit with an ellipsis.
constexpr int kStatusTextMaxWidth = 2 * (230 - 6);

// The text as the status box shows it: whole when it fits, else as many of its
// characters as fit before an ellipsis.
std::string FitStatusText(const Tamo::Font& font, const std::string& text) {
    // At the full width of 448 the box drawn by DrawStatusBox starts at 230 - 224 = 6, the panel's
    // left edge.
    if (font.StringWidth(text) <= kStatusTextMaxWidth)
        return text;
    const std::string ellipsis = "...";
    // The longest start of the text that fits with the ellipsis, found by halving.
    size_t fits = 0, fails = text.size();
    // `fits` stays a length that fits and `fails` one that does not; the whole text starts as
    // failing because it is too wide even without the ellipsis. With 100 characters of which 60
    // fit, the tries are 50, 75, 62, 56, 59, 60 and 61, ending at 60.
    while (fails - fits > 1) {
        const size_t middle = fits + (fails - fits) / 2;
        if (font.StringWidth(text.substr(0, middle) + ellipsis) <= kStatusTextMaxWidth)
            fits = middle;
        else
            fails = middle;
    }
    std::string cut = text.substr(0, fits);
    // Spaces at the cut are dropped so that the ellipsis joins the last word directly.
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut + ellipsis;
}

// The left and top edges belong to the box, the right and bottom ones do not, so a point on the
// border of two touching boxes lies in only one of them.
bool Inside(int px, int py, int x, int y, int w, int h) {
    return px >= x && py >= y && px < x + w && py < y + h;
}

// The plural ending: nothing for one, the plural word for any other count.
std::string Plural(int count) {
    return GetString(count == 1 ? HovTexts::kEmptyWord : HovTexts::kPluralWord);
}

// The font given here only measures the text; the caller must have set the same font on g, or the
// text lands off centre.
void DrawCentred(Tamo::Graphics& g, Tamo::Font* font, const std::string& text, int centreX,
                 int baseline) {
    g.DrawString(text, centreX - font->StringWidth(text) / 2, baseline);
}

}  // namespace

void HovBoard::Invalidate() {
    // True only while the tip's own repaint is running below; without this return the two repaints
    // could call each other without end.
    if (InvalidateGuard)
        return;
    HovToolTipScreen::Invalidate();
    if (PauseCounter > 0 && App != nullptr) {
        // A paused table is a shown tip: its overlay is repainted with the table. The
        // guard stops the tip's repaint from coming back here.
        InvalidateGuard = true;
        App->InvalidateGameTutorial();
        InvalidateGuard = false;
    }
}

// Serves two callers: the normal painting of the table, and RenderSnapshot, which sets state 2 to
// get the static part alone without status box, portraits or notice.
void HovBoard::Draw(Tamo::Graphics& g) {
    if (SnapshotState == 2) {
        DrawStaticPart(g);
        return;
    }
    // Once the results are due, the table leaves its area unpainted and queues no overlay either.
    if (Phase == kPhaseGameOver && EndTimer < kResultsAt)
        return;
    // Sparkles and the tool tip must lie above the table's child widgets, so they are put off to
    // PaintOverlay rather than drawn here.
    if (!Effects.empty() || HasToolTip())
        QueueOverlay(kToolTipPriority);
    if (SnapshotState == 1 && Snapshot != nullptr)
        g.DrawImage(Snapshot, 0, 0);
    else if (TablePicture != nullptr)
        g.DrawImage(TablePicture, 0, 0);
    DrawStatusBox(g);
    if (Phase != kPhaseGameOver) {
        HovPlayer* current = GetPlayer(CurrentSeat);
        // GetPlayer answers null for a number outside 0 to 3, so a transfer seat that names nobody
        // needs no test of its own.
        HovPlayer* giver = current != nullptr ? GetPlayer(current->GetTransferSeat()) : nullptr;
        if (giver != nullptr && giver->GetSecondBonusPile() != nullptr &&
            giver->GetSecondBonusPile()->GetCount() > 0 && giver->GetPortrait() != nullptr)
            g.DrawImage(giver->GetPortrait(), kSeatPortraitX, kSeatPortraitY);
        HovPlayer* selected = GetPlayer(SelectedSeat);
        if (selected != nullptr && selected->GetTurnState() >= HovPlayer::kOfferHandToUpperRow &&
            selected->GetPortrait() != nullptr)
            g.DrawImage(selected->GetPortrait(), kSeatPortraitX, kSeatPortraitY);
    }
    // A finished snapshot already contains the title, goals and marks; drawing them again would
    // only cost time and thicken the soft edges of the letters.
    if (SnapshotState != 1)
        DrawStaticPart(g);
    // The early return above means that the notice is reached only with the countdown at 360 or
    // more.
    if (Phase == kPhaseGameOver)
        PaintEmptyPileNotice(g);
}

void HovBoard::DrawStatusBox(Tamo::Graphics& g) {
    // An empty text leaves ShownStatusText as it was, so the same line coming back after a blank
    // does not flash again.
    if (StatusText.empty())
        return;
    // A new line restarts the flash at full strength. This happens before the font is tested, as
    // PaintEmptyPileNotice uses the same value for its grey.
    if (StatusText != ShownStatusText)
        StatusFlash = 255;
    ShownStatusText = StatusText;
    if (StatusFont == nullptr)
        return;
    const std::string shown = FitStatusText(*StatusFont, StatusText);
    const int w = StatusFont->StringWidth(shown);
    // Scales the flash to 0..68, so that the grey of 187 + v tops out at exactly 255.
    int v = StatusFlash * 68 / 255;
    HovPlayer* current = GetPlayer(CurrentSeat);
    // While the human has to act, or cards are being passed with seat 0 as the transfer seat, the
    // box follows the shared pulse instead of the flash. There v runs from -28 to 40, a grey from
    // 159 to 227.
    if (current != nullptr && (current->IsAwaitingInput() || (current->GetTransferSeat() == 0 &&
                                                              current->GetTransferCount() > 0)))
        v = Pulse * 68 / 255 - 28;
    // As soon as the first place is revealed the box turns gold. With v = 68 the colour is (250,
    // 238, 99), and with v = -28 it is (194, 142, 3), so every channel stays within 0..255.
    if (PlaceSeats[0] >= 0)
        g.SetColor(Tamo::Color(v * 40 / 68 + 210, v + 170, v + 31));
    else
        g.SetColor(Tamo::Color(v + 187, v + 187, v + 187));
    // The two upright lines at each side are shorter than the filled middle, 17 and 19 pixels
    // against 21, which rounds the corners. The box is 24 pixels wider than its text.
    const int x = 230 - w / 2;
    g.DrawLine(x, 252, x, 268);
    g.DrawLine(x + 1, 251, x + 1, 269);
    g.DrawLine(x + w + 23, 252, x + w + 23, 268);
    g.DrawLine(x + w + 22, 251, x + w + 22, 269);
    g.FillRect(x + 2, 250, w + 20, 21);
    g.SetFont(StatusFont);
    g.SetColor(Tamo::Color(0, 0, 0));
    g.DrawString(shown, 243 - w / 2, StatusFont->Ascent() + 252);
}

// Draws what stays the same during a game, either into the snapshot or, when there is none,
// straight onto the table. A change to these values shows only after the snapshot is rendered
// again.
void HovBoard::DrawStaticPart(Tamo::Graphics& g) {
    HovLevel* level = gActiveLevel;
    g.SetColor(Tamo::Color(0, 0, 0));
    Tamo::Font* titleFont = App != nullptr ? App->GetFont(HovTexts::kTitleFont) : nullptr;
    if (level != nullptr && titleFont != nullptr) {
        g.SetFont(titleFont);
        DrawCentred(g, titleFont,
                    FormatText(HovTexts::kLevelTitle, level->GetIndex() + 1, level->GetName()),
                    width / 2, titleFont->Ascent() + 4);
    }
    if (GoalFont != nullptr) {
        g.SetFont(GoalFont);
        const int ascent = GoalFont->Ascent();
        if (HovProfile* profile = App != nullptr ? App->GetCurrentProfile() : nullptr)
            DrawCentred(g, GoalFont,
                        FormatText(HovTexts::kExhibitorsGoal, profile->GetOpponentGroupText()), 68,
                        ascent + 564);
        // A single goal line is moved down by 9 pixels, to stand about midway between the places
        // of two lines.
        DrawCentred(g, GoalFont, GoalText1, 232, ascent + 556 + (GoalText2.empty() ? 9 : 0));
        DrawCentred(g, GoalFont, GoalText2, 232, ascent + 571);
    }
    for (int i = 0; i < LevelCapacity; ++i) {
        // The pips stand 30 apart and centred on x = 528. With a capacity of 3 they start at 483,
        // 513 and 543. GetToolTip uses the same formula for its range.
        const int x = 528 - 15 * LevelCapacity + 30 * i;
        if (i < StartProgress) {
            if (HovAwardPictures::EarnedPip != nullptr)
                g.DrawImage(HovAwardPictures::EarnedPip, x, 550);
        } else if (HovAwardPictures::OpenPip != nullptr) {
            // The open pip is drawn two pixels further left and up than the earned one, on the
            // same spot of the strip.
            g.DrawImage(HovAwardPictures::OpenPip, x - 2, 548);
        }
    }
    for (int k = 0; k < 4; ++k) {
        const int x = kAwardMarks[k].x;
        if (RecordFlags & kAwardMarks[k].flag) {
            if (Tamo::Image* earned = HovAwardPictures::AwardIcons[k])
                g.DrawImage(earned, x + 2, 544);
            continue;
        }
        // The first three marks have one missing picture each; the fourth has three, chosen by the
        // win streak. A streak of 1 takes picture 4, and the clamp keeps longer streaks from
        // reading past picture 5.
        const int open = k < 3 ? k : 3 + std::clamp(WinStreak, 0, 2);
        if (Tamo::Image* picture = HovAwardPictures::MissingIcons[open])
            g.DrawImage(picture, x, 542);
    }
}

// Writes the three-line notice on the place of the empty draw pile at the start of the game-over
// countdown.
void HovBoard::PaintEmptyPileNotice(Tamo::Graphics& g) {
    if (EndTimer <= kClearAt || DrawPile == nullptr || DrawPile->GetCount() != 0 ||
        StatusFont == nullptr)
        return;
    // Centred on the pile's place, however wide the cards are, and in the status font
    // only while each line fits inside that place; else in the piles' smaller count
    // font, so that no word runs past the pile's edges.
    const std::string lines[3] = {GetString(HovTexts::kEmptyPacketTop),
                                  GetString(HovTexts::kEmptyPacketMiddle),
                                  GetString(HovTexts::kEmptyPacketBottom)};
    // All three lines must fit, since they share one font. The 4 pixels are the margin of the
    // ground filled below.
    auto fits = [&lines](const Tamo::Font& font) {
        for (const std::string& line : lines)
            if (font.StringWidth(line) > HovCard::CardWidth - 4)
                return false;
        return true;
    };
    Tamo::Font* font = StatusFont;
    // When a line fits in neither font, the status font stays.
    if (!fits(*font) && HovCardList::PileCountFont != nullptr && fits(*HovCardList::PileCountFont))
        font = HovCardList::PileCountFont;
    // The ground fills the pile's place inside the outline the table picture draws.
    g.SetColor(EmptyPileNoticeGround(StatusFlash));
    g.FillRect(DrawPile->x + 2, DrawPile->y + 2, HovCard::CardWidth - 4, HovCard::CardHeight - 4);
    g.SetFont(font);
    // The text has the same grey that chose the ground, so the two always change together.
    g.SetColor(Tamo::Color(StatusFlash, StatusFlash, StatusFlash));
    const int x = DrawPile->x + HovCard::CardWidth / 2;
    const int y = DrawPile->y;
    DrawCentred(g, font, lines[0], x, y + 20);
    DrawCentred(g, font, lines[1], x - 1, y + 35);
    DrawCentred(g, font, lines[2], x, y + 50);
}

// With the usual contrast formula, grey 118 on black and grey 117 on white both come to about
// 4.6:1, so neither side of the switch is the weaker one.
Tamo::Color HovBoard::EmptyPileNoticeGround(int grey) {
    return grey >= 118 ? Tamo::Color(0, 0, 0) : Tamo::Color(255, 255, 255);
}

void HovBoard::PaintOverlay(Tamo::Graphics& g) {
    if (!Effects.empty()) {
        // The clip to the table is undone before the tool tip is painted, which may need room
        // beyond the table's edges.
        g.PushState();
        const int w = TablePicture != nullptr ? TablePicture->Width() : width;
        const int h = TablePicture != nullptr ? TablePicture->Height() : height;
        g.ClipRect(0, 0, w, h);
        DrawParticles(g);
        g.PopState();
    }
    // While the table is paused its own tool tip is held back.
    if (HasToolTip() && PauseCounter == 0)
        HovToolTipScreen::PaintOverlay(g);
}

void HovBoard::DrawParticles(Tamo::Graphics& g) {
    // The payout's dark panel would show the tinted pass as grey smudges.
    const bool payoutShown = PayoutBackdrop != nullptr && PayoutBackdrop->visible;
    // The pictures are stored in the reverse of the order in which they are drawn: index 1 is the
    // tinted one, index 0 the additive one.
    HovEffects::DrawParticles(g, Effects, SparklePictures[1], SparklePictures[0], payoutShown);
}

// Redraws the static part into a picture of the table's size. The picture is made at the first
// call and reused, so later calls only repaint it.
void HovBoard::RenderSnapshot() {
    SnapshotState = 2;
    if (Snapshot == nullptr) {
        if (TablePicture != nullptr && App != nullptr)
            Snapshot = App->DuplicateGameImage(TablePicture);
    }
    if (Snapshot != nullptr) {
        Tamo::Graphics g(Snapshot);
        // The table picture goes in first and covers the texts and marks of an earlier rendering.
        if (TablePicture != nullptr)
            g.DrawImage(TablePicture, 0, 0);
        Draw(g);
    }
    // Without a picture the state falls back to 0, and Draw goes on painting the static part
    // directly.
    SnapshotState = Snapshot != nullptr ? 1 : 0;
}

void HovBoard::ButtonClick(int) {
    // The menu stays closed during the game-over sequence and while the table is already paused.
    if (Phase == kPhaseGameOver || PauseCounter != 0)
        return;
    App->PlayGameSound(HovSounds::kClick);
    App->ShowMenuScreen(true);
}

void HovBoard::StepParticles() {
    HovEffects::StepParticles(Effects, gGameSpeed);
}

void HovBoard::RunRowEffect() {
    // The request is cleared before anything can return, so a burst that finds no row or card is
    // dropped rather than tried again at each update.
    RowEffectRequested = false;
    HovPlayer* current = GetPlayer(CurrentSeat);
    HovCardArray* row = GameMode == HovGameModes::kShowBeds ? UpperRow
                        : current != nullptr                ? current->GetRow()
                                                            : nullptr;
    // The first card speaks for the whole row: its category and its deck give the two sparkle
    // colours, so an empty first slot means no burst.
    HovCard* first = row != nullptr ? row->GetCard(0) : nullptr;
    if (first == nullptr || gActiveLevel == nullptr)
        return;
    const Tamo::Point at = row->GetScreenPosition();
    const Tamo::Point board = GetScreenPosition();
    // Particles live in the board's own space, which is why the board's screen x is taken off. The
    // number of filled slots sets the width of the burst.
    HovEffects::BurstOverRow(Effects, at.x - board.x - 10, at.y - 12, row->CountFilled(),
                             HovCard::CardWidth, HovCard::CardHeight,
                             gActiveLevel->GetCategoryEffect(first->GetCategory()),
                             first->GetDeck());
    App->PlayGameSound(HovSounds::kBurst);
}

// ---- Tool tips ----

bool HovBoard::GetToolTip(int x, int y, std::string& text, int& heading, bool& below) {
    HovProfile* profile = App != nullptr ? App->GetCurrentProfile() : nullptr;
    HovLevel* level = gActiveLevel;
    // Most texts name the level or the opponents' group, so without a level and profile there are
    // no tips at all.
    if (profile == nullptr || level == nullptr)
        return false;
    heading = 1;
    // Counted from 0, hence L + 1 for the level shown and L + 2 for the one after it.
    const int L = level->GetIndex();
    const int group = profile->GetOpponentGroup();
    if (y >= 544 && y <= 596) {
        below = false;
        const int C = LevelCapacity;
        const int x0 = 528 - 15 * C;
        // With a capacity of 3 this covers x 483 to 567. A capacity of 0 gives an empty range and
        // so no tip.
        if (x >= x0 && x <= x0 + 30 * C - 6) {
            // The number of stars still lacking picks the count word, so those texts must stay in
            // a row in the text table, starting with none.
            const int d = C - StartProgress;
            const std::string more = GetString(HovTexts::kStarCountNone + d);
            // Only levels 1 to 9 have a following level to open; after them the text speaks of
            // completing the level.
            if (L <= 8)
                text = FormatText(d == 1 ? HovTexts::kStarToOpen : HovTexts::kStarsToOpen, L + 1,
                                  more, L + 2);
            else
                text = FormatText(d == 1 ? HovTexts::kStarToComplete : HovTexts::kStarsToComplete,
                                  L + 1, more);
            return true;
        }
        if (x >= 596 && x <= 632) {
            text =
                FormatText(RecordFlags & 8 ? HovTexts::kAllBedsAwardWon : HovTexts::kAllBedsAward,
                           L + 1, GetString(HovTexts::kCountWordNone + level->GetCategoryCount()));
            return true;
        }
        if (x >= 648 && x <= 684) {
            text = FormatText(RecordFlags & 16 ? HovTexts::kScoreAwardWon : HovTexts::kScoreAward,
                              L + 1, level->GetScoreTarget());
            return true;
        }
        if (x >= 700 && x <= 736) {
            text = FormatText(
                RecordFlags & 32 ? HovTexts::kPrizeBedsAwardWon : HovTexts::kPrizeBedsAward, L + 1,
                GetString(HovTexts::kCountWordNone + level->GetSetTarget()));
            return true;
        }
        if (x >= 752 && x <= 788) {
            text = RecordFlags & 64
                       ? FormatText(HovTexts::kStreakAwardWon, L + 1)
                       : FormatText(HovTexts::kStreakAward + std::clamp(WinStreak, 0, 2), L + 1);
            return true;
        }
    }
    // The trophies stand on the table only from completion 1 on, the second one only at 2. The
    // group number selects the matching rosette or cup text.
    if (profile->GetCompletion() >= 1 && y >= 293 && y <= 321) {
        // The trophies ask for the box under the point, as every other tip of the table.
        below = true;
        const std::string groupText = profile->GetOpponentGroupText();
        if (x >= -1 && x <= 26) {
            text =
                FormatText(HovTexts::kTrophyWonTip, GetString(HovTexts::kFriendlyRosette + group),
                           GetString(HovTexts::kYouCapital), groupText);
            return true;
        }
        if (profile->GetCompletion() == 2 && x >= 78 && x <= 105) {
            text = FormatText(HovTexts::kEveryAwardTip, GetString(HovTexts::kFriendlyCup + group),
                              GetString(HovTexts::kYouCapital), groupText);
            return true;
        }
    }
    heading = 0;
    below = true;
    // The first seat containing the point decides, even when it has no tip to give. The point is
    // passed on in the seat's own coordinates, as its piles are placed within it.
    for (HovPlayer* seat : Seats) {
        if (seat == nullptr || !Inside(x, y, seat->x, seat->y, seat->width, seat->height))
            continue;
        return SeatToolTip(*seat, x - seat->x, y - seat->y, text, below);
    }
    return false;
}

// Asks the score card first, then the piles. The human's piles explain what the cards do; those of
// the other seats give their name and counts.
bool HovBoard::SeatToolTip(const HovPlayer& seat, int x, int y, std::string& text, bool& below) {
    if (HovScoreCard* card = seat.GetScoreCard()) {
        if (card->BuildToolTip(x, y, text, below))
            return true;
    }
    auto under = [x, y](const Tamo::Widget* pile, int w, int h) {
        return pile != nullptr && Inside(x, y, pile->x, pile->y, w, h);
    };
    auto underPile = [&](const HovBonusCardList* pile) {
        return pile != nullptr && under(pile, pile->GetWidth(), pile->GetHeight());
    };
    // Used as an offset into consecutive texts, one for each value the level can give this bonus.
    const int kind7Value = gActiveLevel != nullptr ? gActiveLevel->GetKind7BonusValue() : 0;
    HovPlayer* current = GetPlayer(CurrentSeat);
    const HovBonusCardList* second = seat.GetSecondBonusPile();
    const HovBonusCardList* pending = seat.GetPendingBonusPile();
    if (seat.IsHuman()) {
        for (const HovBonusCardList* pile : seat.KindPiles) {
            if (!underPile(pile))
                continue;
            const int kind = pile->GetKind();
            text = GetString(kind == HovBonusKinds::kBorrow ? HovTexts::kBorrowTip + kind7Value
                                                            : HovTexts::kSeedCatalogueTip + kind -
                                                                  HovBonusKinds::kSeedCatalogue);
            // Piles in the upper part of the seat get the box under the point, lower ones above
            // it.
            below = pile->y < 180;
            return true;
        }
        for (const HovBonusCardList* pile : seat.CategoryPiles) {
            // The pile's kind serves as a category number here, so a negative one has no name to
            // show and is passed over.
            if (!underPile(pile) || pile->GetKind() < 0 || gActiveLevel == nullptr)
                continue;
            const std::string& name = gActiveLevel->GetCategoryName(pile->GetKind());
            text = pile->GetCount() == 1
                       ? FormatText(HovTexts::kBonusCardWorthTip, name, pile->GetValue(0))
                       : FormatText(HovTexts::kBonusCardsWorthTip, name,
                                    pile->GetValue(0) + pile->GetValue(1));
            below = pile->y < 180;
            return true;
        }
        // The count is tested before the first card is read, as an empty pile has none.
        if (second != nullptr && second->GetCount() > 0 && underPile(second)) {
            if (second->GetCard(0)->GetKind() == HovBonusKinds::kBorrow)
                text = FormatText(HovTexts::kBorrowPileTip + kind7Value,
                                  current != nullptr ? current->GetName() : std::string());
            else
                text = GetString(HovTexts::kOfferTip);
            below = second->y < 180;
            return true;
        }
        if (pending != nullptr && underPile(pending)) {
            text = GetString(pending->GetCount() == 1 ? HovTexts::kMissTurnTip
                                                      : HovTexts::kMissTurnsTip);
            below = pending->y < 180;
            return true;
        }
        // The human's seat ends here, so everything below applies to the other seats only.
        return false;
    }
    const std::string& name = seat.GetName();
    const std::string& flag = seat.GetNameFlagText();
    if (const HovCardList* hand = seat.GetHand();
        hand != nullptr && under(hand, hand->GetWidth(), hand->GetHeight())) {
        const int n = hand->GetCount();
        // Tells only how many cards the hand holds, not which ones.
        text = FormatText(HovTexts::kHandTip, name, n, Plural(n), flag);
        below = hand->y < 180;
        return true;
    }
    if (const HovBonusCardList* pile = seat.BonusPile; underPile(pile)) {
        const int n = pile->GetCount();
        text = FormatText(HovTexts::kBonusPileTip, name, n, Plural(n), flag);
        below = pile->y < 180;
        return true;
    }
    if (second != nullptr && second->GetCount() > 0 && underPile(second)) {
        if (second->GetCard(0)->GetKind() == HovBonusKinds::kBorrow)
            text = FormatText(HovTexts::kBorrowFromTip + kind7Value, name,
                              current != nullptr ? current->GetDisplayName(false) : std::string());
        else
            text = FormatText(HovTexts::kSeatOfferTip, name);
        below = second->y < 180;
        return true;
    }
    if (pending != nullptr && underPile(pending)) {
        const int n = pending->GetCount();
        text = n == 1 ? FormatText(HovTexts::kSeatMissesTurnTip, name, flag)
                      : FormatText(HovTexts::kSeatMissesTurnsTip, name, flag, n);
        below = pending->y < 180;
        return true;
    }
    return false;
}
