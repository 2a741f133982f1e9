// The card table's update: the deal, the bonus deal, the turns, the end of a game and
// the game-over sequence that reveals the places and writes the records.
#include <algorithm>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/GameModes.h"
#include "game/logic/HovBoard.h"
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
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/logic/TipNumbers.h"

namespace {

// All four level awards.
constexpr int kAllAwards = 8 | 16 | 32 | 64;

}  // namespace

// A count of zero or less leaves the line as it came. DealCardRound passes the number of cards in
// hand and GameOverStep the elapsed time in units of 60 updates, which is how their status lines
// grow.
void HovBoard::ApplyGrowingText(std::string& line, int textNumber, int times) const {
    // The line so far is an argument of the text, so it grows by the text's own part
    // each time and never overlaps its destination.
    for (int i = 0; i < times; ++i)
        line = FormatText(textNumber, line);
}

// ---- Update ----

void HovBoard::Update() {
    // 1.
    ++UpdateCount;
    // The next track starts once the position is inside the last unit of the length: with a length
    // of 180, anything above 179. Title music is left alone.
    if (App != nullptr && !App->IsTitleMusicPlaying() &&
        App->GetTrackPosition() > static_cast<float>(App->GetTrackLength() - 1))
        App->PlayNextMusic(-1);
    // 2.
    if (PauseCounter > 0) {
        // While paused, the pulse, the delays, the cards in flight and the turn all stand still;
        // the update count and the music check above still run.
        HideToolTip();
        return;
    }
    // 3. The own update count (outside game over through the tool-tip update below).
    if (Phase == kPhaseGameOver)
        Tamo::Widget::Update();
    Invalidate();
    // 4. The shared pulse.
    int step = 1;
    // The step depends on the current value in both directions, so the pulse is quick near 0 and
    // slow near 255. Rising from 0 takes 8 steps of 8, 13 of 5, 21 of 3, 16 of 2 and 31 of 1, or
    // 89 updates.
    if (Pulse < 64)
        step = 8;
    else if (Pulse < 128)
        step = 5;
    else if (Pulse < 192)
        step = 3;
    else if (Pulse < 224)
        step = 2;
    Pulse += step * PulseDirection;
    // A step can overshoot an end, so the value is clamped there. The direction is set outright
    // and not negated, so it is right whatever it was before.
    if (Pulse >= 255) {
        Pulse = 255;
        PulseDirection = -1;
    } else if (Pulse <= 0) {
        Pulse = 0;
        PulseDirection = 1;
    }
    // 5.
    if (StatusFlash > 0)
        StatusFlash = std::max(0, StatusFlash - 5);
    // 6.
    if (Phase != kPhaseGameOver)
        HovToolTipScreen::Update();
    // 7.
    StepParticles();
    // 8.
    if (ProcessArrivedCards() > 0)
        return;
    // 9.
    if (Delay > 0) {
        // The delay runs down only when no card is in flight, because the check above returns
        // first. A delay set together with a move is therefore a pause after the landing.
        --Delay;
        return;
    }
    // 10.
    if (RowEffectRequested) {
        // The request is cleared before the effect runs, so one request gives one effect, and it
        // waits until the row's cards have landed and the delay is over.
        RowEffectRequested = false;
        RunRowEffect();
    }
    // 11.
    if (Phase == kPhaseGameOver) {
        // The end sequence sits behind the flight and delay checks too, so its timer stands still
        // while a last card is still moving.
        GameOverStep();
        return;
    }
    // 12.
    if (NextSeat != CurrentSeat) {
        // The next seat takes over here and not when the turn ends, so the cards the old seat sent
        // off land while it is still the current one.
        CurrentSeat = NextSeat;
        NewTurn = true;
    }
    // 13.
    if (Phase == kPhaseDeal) {
        // A true result means cards were dealt and the phase goes on after they land. False falls
        // through to the bonus deal in this same update.
        if (DealCardRound())
            return;
        Phase = kPhaseBonusDeal;
    }
    // 14.
    if (Phase == kPhaseBonusDeal) {
        if (DealBonusRound())
            return;
        // Before the turns begin, this lifts the muting that DealBonusRound put on the human's
        // piles, so that later bonus cards can show their arrival tips.
        for (int s = 0; s < kSeatCount; ++s) {
            HovPlayer* seat = GetPlayer(s);
            if (seat->IsHuman()) {
                for (int kind = HovBonusKinds::kFirstCategory; kind < HovBonusKinds::kNone;
                     ++kind) {
                    if (HovBonusCardList* pile = seat->GetBonusPile(kind))
                        pile->SetArrivalTipMuted(false);
                }
            } else if (HovBonusCardList* pile = seat->GetBonusPile(HovBonusKinds::kFirstCategory)) {
                pile->SetTipsEnabled(true);
            }
        }
        App->ShowTip(HovTips::kTurnsBeginTrigger);
        Phase = kPhaseTurns;
        // The first turn may belong to the seat that is already current, so no seat change would
        // set this flag and BeginTurn would be skipped.
        NewTurn = true;
        if (GameMode == HovGameModes::kMarketStall)
            SelectedSeat = CurrentSeat;
    }
    // 15.
    if (Phase != kPhaseTurns)
        return;
    // BeginTurn returns false while the row is being refilled or when the game has just ended.
    // NewTurn stays set, so an unfinished refill is taken up again on a later update.
    if (NewTurn && !BeginTurn())
        return;
    HovPlayer* seat = GetPlayer(CurrentSeat);
    // TakeTurn is called once per update until it returns true for a finished turn; it receives
    // true for NewTurn on the first call of the turn alone.
    if (seat->TakeTurn(NewTurn)) {
        HovLevel* level = Level();
        if (level->EndsOnCondition()) {
            if (seat->MeetsEndCondition()) {
                EnterGameOver();
                return;
            }
            // In this mode the other seats are tested as well, in turn order. The seat found
            // becomes both current and next, because EnterGameOver looks at the current seat to
            // choose its tip.
            if (GameMode == HovGameModes::kShowBeds) {
                for (int k = 0; k < kSeatCount; ++k) {
                    const int s = (CurrentSeat + k) % kSeatCount;
                    if (GetPlayer(s)->MeetsEndCondition()) {
                        CurrentSeat = s;
                        NextSeat = s;
                        EnterGameOver();
                        return;
                    }
                }
            }
        }
        NextSeat = (CurrentSeat + 1) % kSeatCount;
        // The selection moves on with the turn only if it was on the seat that just played; a
        // selection on another seat stays.
        if (CurrentSeat == SelectedSeat && seat->GetTurnState() == HovPlayer::kBetweenTurns)
            SelectedSeat = NextSeat;
        App->ShowTip(HovTips::kTurnEndTrigger);
        const Tamo::Point pile = DrawPile->GetScreenPosition();
        const Tamo::Point row = LowerRow->GetScreenPosition();
        // The highlight runs from the left edge of the draw pile to the right edge of the lower
        // row: with the pile at 20 and a row at 120 that is 400 wide, it is 500 wide.
        App->SetTipHighlight(Tamo::Rect(pile.x, pile.y, row.x + LowerRow->GetWidth() - pile.x,
                                        DrawPile->GetHeight()),
                             false);
    }
    NewTurn = false;
}

// Deals one card to each seat per call, starting with the current one, and returns true if it
// dealt. Update calls it again once those cards have arrived, so the hands grow round by round.
bool HovBoard::DealCardRound() {
    HovLevel* level = Level();
    App->ShowTip(HovTips::kDealTrigger);
    HovPlayer* current = GetPlayer(CurrentSeat);
    std::string line = current->IsHuman() ? std::string(GetString(HovTexts::kDealingYourHand))
                                          : FormatText(HovTexts::kDealingTo, current->GetName());
    ApplyGrowingText(line, HovTexts::kFullStop, current->GetHandCount());
    StatusText = line;
    // Testing the current seat is enough: it is served first in a round, so no other seat is dealt
    // more cards here than it gets.
    if (current->GetHandCount() >= level->GetHandSize())
        return false;
    // An empty draw pile ends the deal as if every hand were full; the refill then
    // ends the game.
    if (GetDrawPileCount() == 0)
        return false;
    for (int k = 0; k < kSeatCount && GetDrawPileCount() > 0; ++k) {
        const int s = (CurrentSeat + k) % kSeatCount;
        HovPlayer* seat = GetPlayer(s);
        HovCard* card = TakeDrawPileCard(GetDrawPileCount() - 1);
        if (!seat->IsHuman())
            card->SetFaceDown(true);
        // One sound serves the whole round, so it is tied to the first card.
        MoveCardToHand(card, s, k == 0);
        // Registering the card is what makes Update wait for its arrival; the move itself does not
        // do it.
        AddMovingCard(card);
    }
    return true;
}

bool HovBoard::DealBonusRound() {
    HovLevel* level = Level();
    HovPlayer* current = GetPlayer(CurrentSeat);
    // Bonus cards are dealt only on a level whose progress has reached its threshold; below that
    // the bonus deal ends at once without a card.
    if (current->CountBonusCards() >= level->GetBonusCardsPerPlayer() ||
        level->GetProgress() < level->GetBonusProgressThreshold())
        return false;
    // An empty bonus stack ends the bonus deal as if every seat held its count.
    if (CountBonusStack() == 0)
        return false;
    for (int k = 0; k < kSeatCount && CountBonusStack() > 0; ++k) {
        const int s = (CurrentSeat + k) % kSeatCount;
        HovPlayer* seat = GetPlayer(s);
        HovBonusCard* card = TopBonusCard();
        if (!seat->IsHuman()) {
            card->SetFaceDown(true);
            if (HovBonusCardList* pile = seat->GetBonusPile(card->GetKind()))
                pile->SetTipsEnabled(false);
        }
        MoveBonusCardToPlayer(card, s, k == 0);
        // The pile is looked up after the move, because MoveBonusCardToPlayer creates a missing
        // one.
        if (seat->IsHuman()) {
            if (HovBonusCardList* pile = seat->GetBonusPile(card->GetKind()))
                pile->SetArrivalTipMuted(true);
        }
        AddMovingBonusCard(card);
    }
    return true;
}

bool HovBoard::BeginTurn() {
    // Bonus cards used in the previous turn are removed here. BeginTurn may run many times during
    // a refill; the later calls find the stack empty.
    ClearUsedStack();
    // The refill places one card per update, after the previous one has arrived;
    // NewTurn stays set until the turn is taken.
    if ((GameMode == HovGameModes::kPlainTable || GameMode == HovGameModes::kShowBeds) &&
        RefillStep() != RefillResult::Full)
        return false;
    const int drawCount = GetDrawPileCount();
    if (drawCount < 10) {
        App->ShowTip(HovTips::kDrawPileLowTrigger);
        const Tamo::Point pile = DrawPile->GetScreenPosition();
        App->SetTipHighlight(
            Tamo::Rect(pile.x, pile.y, HovCard::CardWidth + 4, HovCard::CardHeight + 2), false);
    }
    if (GetPlayer(CurrentSeat)->IsHuman()) {
        App->ShowTip(HovTips::kYourTurnTrigger);
        const int initial = InitialDrawCount;
        // The lowest limit is tested first so that one tip at most is chosen. With 108 cards at
        // the start the limits are 27, 54 and 81: 50 left picks the half-drawn tip.
        if (drawCount < initial / 4)
            App->ShowTip(HovTips::kThreeQuartersDrawnTrigger);
        else if (drawCount < initial / 2)
            App->ShowTip(HovTips::kHalfDrawnTrigger);
        else if (drawCount < 3 * initial / 4)
            App->ShowTip(HovTips::kQuarterDrawnTrigger);
    }
    return true;
}

// ---- Game over ----

void HovBoard::EnterGameOver() {
    Phase = kPhaseGameOver;
    HideToolTip();
    // The value -1 marks a place as not yet revealed; GameOverStep and RevealPlaces both test for
    // a negative seat.
    for (int& seat : PlaceSeats)
        seat = -1;
    EndTimer = kEndTimerStart;
    ScoresBuilt = false;
    RecordsWritten = false;
    ResultsShown = false;
    if (MenuButton != nullptr) {
        MenuButton->SetColorEntry(0, Tamo::Color(160, 160, 160));
        MenuButton->SetDisabled(true);
    }
    HovLevel* level = Level();
    HovPlayer* current = GetPlayer(CurrentSeat);
    // When the end condition is met and the draw pile is empty as well, the end condition decides
    // the tip.
    if (level->EndsOnCondition() && current->MeetsEndCondition()) {
        App->ShowTip(HovTips::kEndConditionTrigger);
        if (HovScoreCard* scoreCard = current->GetScoreCard()) {
            const Tamo::Point at = scoreCard->GetScreenPosition();
            App->SetTipHighlight(Tamo::Rect(at.x, at.y, scoreCard->width, scoreCard->height),
                                 false);
        }
    } else if (GetDrawPileCount() == 0) {
        App->ShowTip(HovTips::kDrawPileEmptyTrigger);
        const Tamo::Point pile = DrawPile->GetScreenPosition();
        App->SetTipHighlight(
            Tamo::Rect(pile.x, pile.y, HovCard::CardWidth + 4, HovCard::CardHeight + 2), false);
    }
}

void HovBoard::GameOverStep() {
    // 1.
    if (EndTimer > 0)
        --EndTimer;
    // The table takes input again when the countdown reaches zero; later calls repeat this.
    if (EndTimer == 0)
        SetDisabled(false);
    // 2.
    if (PlaceSeats[0] < 0) {
        std::string line = GetString(HovTexts::kTableCounting);
        // The line gains a part for every 60 updates gone by, so 150 elapsed updates give two. It
        // stops changing once first place is revealed.
        ApplyGrowingText(line, HovTexts::kFullStop, (kEndTimerStart - EndTimer) / 60);
        StatusText = line;
    }
    // 3. The results come up; whether they did, the sequence runs on to the records.
    if (EndTimer == kResultsAt) {
        // The timer falls by one per call, so a test for equality meets a value above zero once.
        // The result is kept because the end of the sequence depends on whether the screen came
        // up.
        App->SuspendGameTutorial(true);
        ResultsShown = App->ShowResultsScreen(true);
    }
    // 4.
    if (EndTimer == kClearAt)
        ClearTableAfterGame();
    // 5.
    if (EndTimer >= kClearAt)
        return;
    // 6.
    if (!ScoresBuilt)
        BuildPlaceScores();
    // 7.
    RevealPlaces();
    // 8.
    if (PlaceSeats[0] < 0 || RecordsWritten)
        return;
    // The flag is set so that the records are written once per game; a second pass would count the
    // game and the winning streak again.
    RecordsWritten = true;
    WriteRecords();
    // Without the results there is no button to go on with: the table takes its way
    // on now (which ends the game and deletes this board later).
    if (!ResultsShown)
        App->LeaveResults();
}

void HovBoard::ClearTableAfterGame() {
    SelectedSeat = -1;
    // Each card leaves its container before it is handed over for deletion, which is also what
    // brings the count down and ends the loop.
    for (HovCardList* pile : {DiscardPile, DrawPile}) {
        while (pile->GetCount() > 0)
            App->DeleteLater(pile->TakeCard(pile->GetCount() - 1));
    }
    for (HovCardArray* row : {LowerRow, UpperRow}) {
        for (int slot = 0; slot < kRowSlots; ++slot) {
            if (row->GetCard(slot) != nullptr)
                App->DeleteLater(row->TakeCard(slot));
        }
    }
    for (HovBonusCardList* stack : {BonusStack, EventStack}) {
        while (stack->GetCount() > 0)
            App->DeleteLater(stack->TakeCard(stack->GetCount() - 1));
    }
    ClearExtraStack();
    ClearUsedStack();
    // Back to live drawing before the snapshot is deleted; Draw also tests the pointer, so it must
    // not be left dangling.
    SnapshotState = 0;
    delete Snapshot;
    Snapshot = nullptr;
}

// SeatScores stays in seat order while PlaceScores is sorted. RevealPlaces later finds the seats
// of a place by comparing the two by value.
void HovBoard::BuildPlaceScores() {
    ScoresBuilt = true;
    for (int s = 0; s < kSeatCount; ++s) {
        HovPlayer* seat = GetPlayer(s);
        // The final score must be computed before it is read. A seat without a score card keeps
        // the score it already had.
        if (HovScoreCard* scoreCard = seat->GetScoreCard()) {
            scoreCard->ComputeFinalScore();
            seat->Score = scoreCard->GetFinalScore();
        }
        SeatScores[s] = seat->GetScore();
        PlaceScores[s] = SeatScores[s];
        if (seat->IsHuman())
            continue;
        // Computer seats lose their hand and bonus cards here; the human's stay.
        while (seat->GetHandCount() > 0)
            App->DeleteLater(seat->TakeHandCard(seat->GetHandCount() - 1));
        while (seat->CountBonusCards() > 0)
            App->DeleteLater(seat->TakeBonusCard(seat->CountBonusCards() - 1));
    }
    // Exchange sort, best first.
    for (int i = 0; i < kSeatCount; ++i) {
        // The scores alone change places, without their seats: 40, 70, 55 becomes 70, 40, 55 and
        // then 70, 55, 40.
        for (int j = i + 1; j < kSeatCount; ++j) {
            if (PlaceScores[j] > PlaceScores[i])
                std::swap(PlaceScores[i], PlaceScores[j]);
        }
    }
}

void HovBoard::RevealPlaces() {
    // Places come up from last to first, one per kPlaceStep updates. If there were 4 seats and a
    // step of 30, elapsed times 0 to 29 would give place index 3 and 30 to 59 index 2. It turns
    // negative after the best place.
    const int w = kSeatCount - 1 - (kClearAt - 1 - EndTimer) / kPlaceStep;
    if (w < 0 || PlaceSeats[w] >= 0)
        return;
    // A group of equal scores is revealed together when its best place comes up;
    // inside it the places follow seat order, so the human wins a tie.
    if (w != 0 && PlaceScores[w - 1] == PlaceScores[w])
        return;
    // Four seats with 50, 70, 50, 30 give sorted scores 70, 50, 50, 30. Index 3 goes to seat 3,
    // index 2 waits for its tie, index 1 then places seats 0 and 2 together, and index 0 goes to
    // seat 1.
    int place = w;
    for (int s = 0; s < kSeatCount; ++s) {
        if (SeatScores[s] != PlaceScores[w])
            continue;
        bool placed = false;
        for (int p = 0; p < kSeatCount; ++p)
            placed = placed || PlaceSeats[p] == s;
        if (!placed && place < kSeatCount)
            PlaceSeats[place++] = s;
    }
}

void HovBoard::WriteRecords() {
    HovLevel* level = Level();
    HovProfile* profile = Profile();
    const int index = level->GetIndex();
    // Seat 0 is taken as the human's throughout; SeatScores[0] and PlaceSeats[0] == 0 rest on
    // that.
    HovPlayer* human = GetPlayer(0);
    // The profile keeps 9 bits: a score beyond them would read back smaller and count
    // as a new record every game.
    const int score = std::clamp(SeatScores[0], 0, kRecordLimit);

    // 1.
    PendingAwards = 0;
    // Bit 1 is set by any finished game, 2 by a win, and 4 says that the best score was reached in
    // a win. Bits 8, 16, 32 and 64 are the four awards. The copy is changed step by step and
    // stored at the end.
    int flags = profile->GetLevelFlags(index) | 1;
    humanWon = PlaceSeats[0] == 0;
    // 2.
    if (score > RecordScore || (score == RecordScore && humanWon && (flags & 4) == 0)) {
        profile->SetBestScore(index, score);
        // Bit 4 follows the record: a higher score from a lost game clears it. A later win with
        // the same score then passes the test above, sets it again and counts as an award.
        flags = humanWon ? flags | 4 : flags & ~4;
        ++PendingAwards;
    }
    // 3.
    if (humanWon) {
        const int second = PlaceSeats[1] >= 0 ? SeatScores[PlaceSeats[1]] : 0;
        const int margin = std::clamp(SeatScores[0] - second, 0, kRecordLimit);
        // A tie won by seat order has a margin of 0, which could never beat a stored 0. The bit
        // test lets the first win be recorded all the same.
        if (static_cast<unsigned>(margin) > static_cast<unsigned>(profile->GetBestMargin(index)) ||
            (flags & 2) == 0) {
            profile->SetBestMargin(index, margin);
            ++PendingAwards;
        }
        flags |= 2;
    }
    // 4.
    const bool endCondition = human->MeetsEndCondition();
    // This award and the one for bit 32 can be earned in a lost game; the score target below needs
    // a win.
    if ((flags & 8) == 0 && endCondition) {
        flags |= 8;
        ++PendingAwards;
    }
    // 5.
    if (humanWon && (flags & 16) == 0 && score >= level->GetScoreTarget()) {
        flags |= 16;
        ++PendingAwards;
    }
    // 6.
    if ((flags & 32) == 0 && human->GetScoreCard() != nullptr &&
        human->GetScoreCard()->CountPoints() >= level->GetSetTarget()) {
        flags |= 32;
        ++PendingAwards;
    }
    // 7.
    ProgressGained = 0;
    const int room = level->GetCapacity() - level->GetProgress();
    if (humanWon && room > 0) {
        // The gain is cut to the room left: with a bonus of 2 and the end condition met it would
        // be 3, but with room for 2 it is 2. Level and profile both rise by this amount.
        const int gained = std::min(endCondition ? level->GetProgressBonus() + 1 : 1, room);
        level->SetProgress(level->GetProgress() + gained);
        profile->SetProgress(profile->GetProgress() + gained);
        ProgressGained = gained;
        ++PendingAwards;
        // Filling one of the levels with index 0 to 8 counts as a further award. It cannot repeat,
        // because a full level has no room and skips this block.
        if (index <= 8 && level->GetProgress() == level->GetCapacity())
            ++PendingAwards;
    }
    // 8.
    if (humanWon && (flags & 64) == 0) {
        // The streak counts up to 3, and the win that reaches 3 earns bit 64. A loss sets it back
        // to 0, as does any game finished after the award is held.
        const int streak = profile->GetWinStreak(index);
        if (streak < 3) {
            profile->SetWinStreak(index, streak + 1);
            if (streak + 1 == 3) {
                flags |= 64;
                ++PendingAwards;
            }
        }
    } else {
        profile->SetWinStreak(index, 0);
    }
    // 9.
    int completion = profile->GetCompletion();
    // Completion goes from 0 to 1 when the last level is full, and to 2 when every level holds the
    // four awards. At 2 nothing is checked again; at 1 a game on any level can bring the second
    // step.
    bool check = completion == 1;
    if (index == HovLevel::kLevelCount - 1 && completion == 0 &&
        level->GetProgress() == level->GetCapacity()) {
        PendingAwards += 2;
        completion = 1;
        check = true;
    }
    if (check && (flags & kAllAwards) == kAllAwards) {
        bool everyLevel = true;
        for (int other = 0; other < HovLevel::kLevelCount; ++other) {
            // This level is passed over because its new flags are still in the local copy; the
            // profile would give the old ones.
            if (other != index && (profile->GetLevelFlags(other) & kAllAwards) != kAllAwards)
                everyLevel = false;
        }
        if (everyLevel) {
            ++PendingAwards;
            completion = 2;
        }
    }
    // 10.
    profile->SetLevelFlags(index, flags);
    profile->SetCompletion(completion);
    if (profile->GetGamesPlayed(index) < kGamesPlayedLimit)
        profile->SetGamesPlayed(index, profile->GetGamesPlayed(index) + 1);
    // The changes above are made to the profile object in either case; SaveProfile is called here
    // only when it is the current profile.
    if (profile == App->GetCurrentProfile())
        App->SaveProfile(profile);
}
