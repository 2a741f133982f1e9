// The seat's turn: the dispatch, the human's machine (prompts, numbered cards and
// clicks), the computer's machine (pauses, searches and decisions), and the laying of
// sets onto the score card that both share. One step per update; nothing blocks.
#include <algorithm>
#include <string>

#include "framework/util/RandomGenerator.h"
#include "framework/util/Rect.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/GameModes.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/HovSounds.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/logic/TipNumbers.h"

namespace {

// Decreases an unsigned counter only while it is above 0: no wrap.
void CountDown(unsigned& counter) {
    if (counter > 0)
        --counter;
}

int PlaysPerTurn() {
    // Without an active level a seat gets one play a turn; the two counts below are then 0.
    return gActiveLevel != nullptr ? gActiveLevel->GetPlaysPerTurn() : 1;
}
int TurnParameter() {
    return gActiveLevel != nullptr ? gActiveLevel->GetTurnParameter() : 0;
}
int SecondPhaseCount() {
    return gActiveLevel != nullptr ? gActiveLevel->GetSecondPhaseCount() : 0;
}

// "card" or "cards".
std::string CardWord(int n) {
    // Only exactly one takes the singular form, so a count of 0 reads as a plural.
    return GetString(n == 1 ? HovTexts::kEmptyWord : HovTexts::kPluralWord);
}
std::string DeckWord(int deck) {
    return GetString(deck == 0 ? HovTexts::kPlainDeck : HovTexts::kPrizeDeck);
}
std::string CategoryName(int c) {
    return gActiveLevel != nullptr ? gActiveLevel->GetCategoryName(c) : std::string();
}

}  // namespace

// ---- Dispatch ----

bool HovPlayer::TakeTurn(bool newTurn) {
    // True hands the turn on; false asks to be called again on the next update. The delay is
    // tested before everything else, so setting Delay holds up the whole seat, pending cards
    // included.
    if (Board == nullptr)
        return true;
    if (Delay > 0) {
        --Delay;
        return false;
    }
    if (PendingPile != nullptr && PendingPile->GetCount() > 0) {
        // One pending card costs one whole turn.
        Board->App->PlayGameSound(HovSounds::kMissedTurn);
        // Only the first pending card is used up, so three of them cost three turns. Neither
        // machine runs in such a turn.
        HovBonusCard* card = PendingPile->TakeCard(0);
        Board->MoveBonusCardToUsedStack(card);
        Board->AddMovingBonusCard(card);
        Board->SetStatusText(FormatText(HovTexts::kTurnMissed, GetDisplayName(true)));
        Board->SetDelay(ScaledDelay(185.0f));
        return true;
    }
    // Who chooses by click decides between the machines. The computer's still borrows some steps
    // from the human's.
    return ChoosesByClick() ? HumanTurnStep(newTurn) : ComputerTurnStep(newTurn);
}

// Reports Arrived once for each card, because the pointer is cleared with it. The caller has to
// count the card at that moment, as the next call answers None.
HovPlayer::Flight HovPlayer::WaitForCardInFlight() {
    if (CardInFlight == nullptr)
        return Flight::None;
    if (!CardInFlight->IsAtRest())
        return Flight::Moving;
    CardInFlight = nullptr;
    return Flight::Arrived;
}

// A play is used up on landing, not when the card is chosen. True is returned only while it moves,
// so on arrival the step goes on in the same update.
bool HovPlayer::AwaitCardInFlight(unsigned& counter) {
    const Flight f = WaitForCardInFlight();
    if (f == Flight::Arrived)
        CountDown(counter);
    return f == Flight::Moving;
}

// Run where a new turn gets its plays, so that answers and pending returns from the last turn do
// not carry over.
void HovPlayer::ClearTurnFields() {
    RevealReturnPending = false;
    TransferReturnPending = false;
    PeekStealSettled = false;
    KindDeclined.fill(0);
}

void HovPlayer::TakeModeOneToken() {
    // Seat 0 has no seat before it in number, so the last one counts as its predecessor.
    const int previous = SeatIndex == 0 ? HovBoard::kSeatCount - 1 : SeatIndex - 1;
    HovPlayer* before = Board->GetPlayer(previous);
    HovBonusCardList* pile = before != nullptr ? before->GetSecondBonusPile() : nullptr;
    // The token passes on from the previous seat when that one holds it in its second pile;
    // otherwise the board supplies one. If neither has any, nothing moves and no delay is set.
    HovBonusCard* token =
        pile != nullptr && pile->GetCount() > 0 ? pile->TakeCard(0) : Board->TakeEventCard();
    if (token == nullptr)
        return;
    Board->MoveBonusCardToSecondPile(token, SeatIndex);
    Board->AddMovingBonusCard(token);
    Board->SetDelay(ScaledDelay(75.0f));
}

bool HovPlayer::OfferFlag(int kind) const {
    // The range test comes first because the kind is used directly as an index.
    return kind >= 0 && kind < kActionKindLimit && OfferKind[kind];
}

// Gives an empty text when none of the kinds can be played, a general one when several can, and
// the card's own name when it is just one.
std::string HovPlayer::PromptPrefix(std::initializer_list<int> kinds) const {
    int flagged = 0;
    int only = 0;
    for (int kind : kinds) {
        if (OfferFlag(kind)) {
            ++flagged;
            only = kind;
        }
    }
    if (flagged == 0)
        return std::string();
    if (flagged > 1)
        return GetString(HovTexts::kPlayABonusCard);
    const int value = gActiveLevel != nullptr ? gActiveLevel->GetKind7BonusValue() : 0;
    // The text numbers are calculated, so the table's order has to follow the values: kind 9 reads
    // kExtraPick, kind 10 the entry after it, and kBorrow is followed by one entry for each bonus
    // value.
    return FormatText(
        HovTexts::kPlayCardPrefix,
        GetString(only == HovBonusKinds::kSeedCatalogue ? HovTexts::kSeedCatalogue
                  : only == HovBonusKinds::kBorrow      ? HovTexts::kBorrow + value
                                                        : HovTexts::kExtraPick + (only - 9)));
}

std::string HovPlayer::TakePrompt(std::initializer_list<int> kinds) const {
    const std::string prefix = PromptPrefix(kinds);
    // The prompt is wrapped from the inside out: the request, then the plural form unless one play
    // is left, then the full stop.
    std::string prompt = prefix.empty() ? FormatText(HovTexts::kTakeCards, PlaysLeft)
                                        : FormatText(HovTexts::kPlayOrTake, prefix, PlaysLeft);
    if (PlaysLeft != 1)
        prompt = FormatText(HovTexts::kPluralFormat, prompt);
    return FormatText(HovTexts::kFullStop, prompt);
}

// While a card can still be taken it asks for one and leaves TurnState alone, so each update comes
// back here until a click sets a card moving. Otherwise it moves on to laying sets.
void HovPlayer::HumanTakeOrLayOut(std::initializer_list<int> kinds, int layOutState) {
    if (PlaysLeft > 0) {
        // The result is not used for the human, whereas ComputerTake waits as long as PlanMove
        // answers false.
        PlanMove();
        if (Board->CountAvailableCards() > 0) {
            Board->SetStatusText(TakePrompt(kinds));
            Board->NumberOfferedCards(true);
            return;
        }
    }
    // The numbers must go before the state changes, since OnCardClicked treats a card with a
    // number as on offer.
    Board->NumberOfferedCards(false);
    ResetBonusSelection();
    TurnState = layOutState;
    int count = 0;
    // The pause comes only when there is a set to lay; with none the next step follows at once.
    if (FindSetInHand(count) >= 0)
        Delay = ScaledDelay(85.0f);
}

bool HovPlayer::TakeGatesClear() {
    // The order matters: the first gate that is not clear stops the later ones for this update,
    // and the caller tries again from the front on the next.
    return ResolveMissTurnEvent() && ResolveScoreCardEvent() &&
           Board->GetLongestScoreCardShake() == 0 && RevealDrawCards() && ResolveKind7Event() &&
           Board->ProcessArrivedCards() == 0;
}

bool HovPlayer::ProjectGatesClear() {
    // The same kind of chain for the show-bed turn, with the project events in place of the draw
    // reveal and kind 7.
    return ResolveMissTurnEvent() && ResolveScoreCardEvent() && ResolveProjectCardEvent() &&
           ResolveProjectEvent() && Board->GetLongestScoreCardShake() == 0 &&
           Board->ProcessArrivedCards() == 0;
}

bool HovPlayer::EndTurnIfOver() {
    // kBetweenTurns is more than a resting state: at the start of a market-stall turn it tells a
    // fresh turn from one that follows kSpecialTurnOver.
    if (!IsTurnOverState(TurnState))
        return false;
    TurnState = kBetweenTurns;
    return true;
}

bool HovPlayer::IsAwaitingInput() const {
    // Only a seat that is played by click can be waiting. An open event on the board counts as
    // waiting in whatever state the turn is.
    if (!ChoosesByClick() || Board == nullptr)
        return false;
    if (Board->GetEventKind() != HovBonusKinds::kNone)
        return true;
    switch (TurnState) {
        case kTakeFromOffer:
        case kTakeAndPlace:
            return PlaysLeft > 0 || PlacementsLeft > 0;
        case kDiscard:
            return DiscardsLeft > 0;
        case kOfferHandToUpperRow:
            return CardsToOffer > 0;
        case kUnmarkedTakeFromOffer:
            return PlaysLeft > 0;
        default:
            return false;
    }
}

// ---- The human's machine ----

bool HovPlayer::HumanTurnStep(bool newTurn) {
    // Chooses the first state and its counters, then falls through into the switch, so the first
    // step runs in the same call. The computer's set-up returns instead.
    if (newTurn) {
        const unsigned available = static_cast<unsigned>(Board->CountAvailableCards());
        // Negative plays are raised to 0 before the cast, as they would otherwise become a huge
        // unsigned number. The cap keeps the turn from waiting for cards that are not there: 2
        // plays with 1 card available become 1.
        const unsigned plays =
            std::min(static_cast<unsigned>(std::max(0, PlaysPerTurn())), available);
        if (GameMode == HovGameModes::kMarketStall) {
            // kSpecialTurnOver was left standing when this seat offered its cards, so any state
            // but kBetweenTurns means that it now takes the row cards.
            if (TurnState != kBetweenTurns) {
                TurnState = kTakeRowCards;
                Board->SetStatusText(GetString(HovTexts::kTakeBackTheRest));
            } else if (Board->GetSelectedSeat() == SeatIndex) {
                TurnState = kRefillLowerRow;
                Board->SetStatusText(GetString(HovTexts::kFillTheStall));
                Board->App->PlayGameSound(HovSounds::kMove);
                // Only the marked seat takes the token, and only as it starts to fill the row, not
                // when it comes back for the rest.
                TakeModeOneToken();
            } else {
                TurnState = kUnmarkedTakeFromOffer;
                PlaysLeft = plays;
                ClearTurnFields();
            }
        } else {
            TurnState = GameMode == HovGameModes::kShowBeds ? kTakeAndPlace : kTakeFromOffer;
            PlaysLeft = plays;
            // The placements are granted together with the plays, because the human's state
            // handles both kinds of click.
            if (GameMode == HovGameModes::kShowBeds)
                PlacementsLeft = static_cast<unsigned>(std::max(0, TurnParameter()));
            ClearTurnFields();
            Board->ResetPulse();
        }
    }

    switch (TurnState) {
        case kTakeFromOffer: {
            if (const Flight f = WaitForCardInFlight(); f == Flight::Moving) {
                return false;
            } else if (f == Flight::Arrived) {
                // A card that changes hands because of kind 7 is counted off the transfers first
                // and does not cost one of the seat's own plays.
                if (TransferCount > 0)
                    --TransferCount;
                else
                    CountDown(PlaysLeft);
            }
            // The gates run only after the flight has been dealt with, and any of them can hold
            // the turn here for several updates.
            if (!TakeGatesClear())
                return false;
            HumanTakeOrLayOut(
                {HovBonusKinds::kSeedCatalogue, HovBonusKinds::kBorrow, HovBonusKinds::kExtraPick,
                 HovBonusKinds::kRainDelay, HovBonusKinds::kAphids},
                kLayOutSets);
            return false;
        }
        case kLayOutSets:
            // Called on each update until nothing is left to lay. Only then are the discards
            // granted.
            if (PlayChosenCards()) {
                TurnState = kDiscard;
                DiscardsLeft = static_cast<unsigned>(std::max(0, SecondPhaseCount()));
                Board->ResetPulse();
            }
            return false;
        case kDiscard: {
            if (AwaitCardInFlight(DiscardsLeft))
                return false;
            if (GetHandCount() > 0 && DiscardsLeft > 0) {
                // The request never exceeds the hand: with 2 discards left and 1 card held it asks
                // for 1.
                const int n = std::min(GetHandCount(), static_cast<int>(DiscardsLeft));
                Board->SetStatusText(FormatText(
                    HovTexts::kFullStop, FormatText(HovTexts::kCompostCards, n, CardWord(n))));
                // The number given to a card here is what OnCardClicked later reads as its
                // position in the hand.
                Hand->NumberCards(true);
                return false;
            }
            // Reached when the discards are used up or the hand is empty. The numbers go, so a
            // later click finds nothing on offer.
            ClearHandNumbers();
            TurnState = kTurnOver;
            return false;
        }
        case kRefillLowerRow:
            if (Board->RefillCardRow()) {
                TurnState = kOfferHandToUpperRow;
                // Up to three cards are offered, fewer when the hand is smaller. With an empty
                // hand the count is 0 and no click is needed.
                CardsToOffer = static_cast<unsigned>(std::min(3, GetHandCount()));
                Board->ResetPulse();
            }
            return false;
        case kOfferHandToUpperRow: {
            if (AwaitCardInFlight(CardsToOffer))
                return false;
            // TakeCardsFromSeat stands first, so it runs on each update even while cards remain to
            // be offered.
            if (TakeCardsFromSeat() && CardsToOffer == 0) {
                // The seat stays marked: its next turn takes the row cards.
                TurnState = kSpecialTurnOver;
                return true;
            }
            return false;
        }
        case kTakeRowCards:
            if (TakeRowCardsIntoHand())
                TurnState = kMarkedLayOutSets;
            return false;
        case kMarkedLayOutSets:
            if (PlayChosenCards()) {
                TurnState = kMarkedTurnOver;
                Board->ResetPulse();
            }
            return false;
        case kUnmarkedTakeFromOffer: {
            if (AwaitCardInFlight(PlaysLeft))
                return false;
            if (Board->ProcessArrivedCards() > 0)
                return false;
            // Of the bonus kinds only number 9 can be named in this prompt.
            HumanTakeOrLayOut({9}, kUnmarkedLayOutSets);
            return false;
        }
        case kUnmarkedLayOutSets:
            if (PlayChosenCards()) {
                TurnState = kUnmarkedTurnOver;
                Board->ResetPulse();
            }
            return false;
        case kTakeAndPlace: {
            if (const Flight f = WaitForCardInFlight(); f == Flight::Moving) {
                return false;
            } else if (f == Flight::Arrived) {
                // One state serves takes and placements, so LastWasTake, set along with the take
                // prompt, says which counter the landed card belongs to.
                if (LastWasTake) {
                    CountDown(PlaysLeft);
                    LastWasTake = false;
                } else {
                    CountDown(PlacementsLeft);
                }
            }
            if (!ProjectGatesClear())
                return false;
            const std::initializer_list<int> kinds = {
                HovBonusKinds::kExtraPick,     HovBonusKinds::kRainDelay, HovBonusKinds::kAphids,
                HovBonusKinds::kExtraPlanting, HovBonusKinds::kCutting,   HovBonusKinds::kFrost};
            // With both counters at 0 no plan is needed, and the step goes straight on to the
            // pay-out.
            if (PlaysLeft > 0 || PlacementsLeft > 0)
                PlanMove();
            // Takes come before placements. If an event grants another play in between, the turn
            // returns to this branch.
            if (PlaysLeft > 0 && Board->CountAvailableCards() > 0) {
                LastWasTake = true;
                Board->SetStatusText(TakePrompt(kinds));
                // An extra take played during the placements: the hand's numbers go.
                ClearHandNumbers();
                Board->NumberOfferedCards(true);
                return false;
            }
            Board->NumberOfferedCards(false);
            if (PlacementsLeft > 0 && GetHandCount() > 0) {
                Board->App->ShowTip(HovTips::kPlacementTrigger);
                // As with discards, the number asked for is limited by the cards in the hand.
                const int n = std::min(GetHandCount(), static_cast<int>(PlacementsLeft));
                const std::string prefix = PromptPrefix(kinds);
                const std::string prompt =
                    prefix.empty() ? FormatText(HovTexts::kPlantCards, n, CardWord(n))
                                   : FormatText(HovTexts::kPlayOrPlant, prefix, n, CardWord(n));
                Board->SetStatusText(FormatText(HovTexts::kFullStop, prompt));
                Hand->NumberCards(true);
                return false;
            }
            // Placements can remain when the hand runs empty. They are dropped, since
            // OnCardClicked would take a counter above 0 as leave to place a card.
            PlacementsLeft = 0;
            TurnState = kPayOutProjects;
            ClearHandNumbers();
            ResetBonusSelection();
            Board->ResetPulse();
            // The pause gives time to look at the finished projects; with none of them finished it
            // is left out.
            if (Board->CountCompleteProjects() > 0)
                Delay = ScaledDelay(85.0f);
            return false;
        }
        case kPayOutProjects:
            // Stays in this state until the board reports the completed projects as settled, and
            // only then clears the used stack.
            if (Board->ResolveCompletedProjects()) {
                TurnState = kProjectTurnOver;
                Board->ClearUsedStack();
            }
            return false;
        default:
            return EndTurnIfOver();
    }
}

HovCard* HovPlayer::MoveHandCardToUpperRow(HovPlayer& giver, int n, int slot) {
    // Takes the card from the giver's hand, which need not be this seat's. The method does not
    // touch CardInFlight: the caller stores the result there, and a null from a position out of
    // range means there is nothing to wait for.
    HovCard* card = giver.TakeHandCard(n);
    if (card == nullptr)
        return nullptr;
    card->SetSelectionNumber(-1);
    Board->MoveCardToUpperRow(card, slot);
    Board->AddMovingCard(card);
    return card;
}

// Turns a click into a move according to who is being asked for what. The tests stand in order of
// priority: the steal, the transfer, the offer, the take, then discard or placement. While a card
// is in flight clicks are ignored, so one request cannot be answered twice before its counter
// falls.
void HovPlayer::OnCardClicked(HovCard* card) {
    if (card == nullptr || Board == nullptr || CardInFlight != nullptr)
        return;
    // Read before anything is cleared, as it is the position in the numbered list. A negative
    // number marks a card that is not on offer.
    const int n = card->GetSelectionNumber();
    if (n < 0)
        return;
    // 2. A project card to steal.
    if (Board->GetEventKind() == HovBonusKinds::kCutting) {
        Board->StartCardReveal(card);
        // The numbers of all projects go at once, so a second click cannot start another reveal.
        for (int j = 0; j < Board->GetProjectCount(); ++j)
            static_cast<HovCardList*>(Board->GetProject(j))->NumberCards(false);
        Board->SetStatusText("");
        return;
    }
    // 3. The human gives a card to the seat that played kind 7.
    HovPlayer* giver = TransferCount > 0 ? Board->GetPlayer(TransferSeat) : nullptr;
    if (giver != nullptr && giver->ChoosesByClick()) {
        card->SetSelectionNumber(-1);
        // The remaining count doubles as the slot: of two cards the first goes to slot 2 and the
        // second to slot 1. It falls only when the card lands, so each flight has its own slot.
        CardInFlight = MoveHandCardToUpperRow(*giver, n, static_cast<int>(TransferCount));
        giver->ClearHandNumbers();
        if (TransferCount == 1)
            Board->SetStatusText("");
        return;
    }
    // 4. The human, marked in mode 1, offers his own cards.
    HovPlayer* marked = CardsToOffer > 0 ? Board->GetPlayer(Board->GetSelectedSeat()) : nullptr;
    if (marked != nullptr && marked->ChoosesByClick()) {
        card->SetSelectionNumber(-1);
        // Works like the transfer above, with the marked seat as giver and CardsToOffer as the
        // slot.
        CardInFlight = MoveHandCardToUpperRow(*marked, n, static_cast<int>(CardsToOffer));
        marked->ClearHandNumbers();
        if (CardsToOffer == 1)
            Board->SetStatusText("");
        return;
    }
    // With nothing left to take the show-bed turn numbers the hand even while a play is
    // left: such a click is a placement.
    if (PlaysLeft > 0 && Board->CountAvailableCards() > 0) {
        // A hand card still numbered from a placement prompt (an extra take played
        // since) is no offer: its number would take another card from the table.
        if (card->parent == GetHand())
            return;
        // The numbers go before the take: the taken card carries none into the hand.
        Board->NumberOfferedCards(false);
        HovCard* taken = Board->GetOfferedCard(n);
        if (taken == nullptr)
            return;
        taken->SetSelectionNumber(-1);
        // Setting the flight is what gets the play counted: the state step lowers PlaysLeft once
        // this card is at rest.
        CardInFlight = taken;
        Board->MoveCardToHand(taken, SeatIndex, true);
        Board->AddMovingCard(taken);
        ResetBonusSelection();
        // The counter still includes the card now moving, so 1 means that it was the last and the
        // prompt can go.
        if (PlaysLeft == 1)
            Board->SetStatusText("");
        return;
    }
    // Discards take precedence if both counters are above 0, and the test for the last card below
    // makes the same choice.
    if (DiscardsLeft > 0 || PlacementsLeft > 0) {
        HovCard* taken = TakeHandCard(n);
        if (taken == nullptr)
            return;
        taken->SetSelectionNumber(-1);
        ClearHandNumbers();
        CardInFlight = taken;
        if (DiscardsLeft > 0)
            Board->MoveCardToDiscard(taken);
        else
            Board->MoveCardToProject(taken, SeatIndex);
        Board->AddMovingCard(taken);
        if ((DiscardsLeft > 0 ? DiscardsLeft : PlacementsLeft) == 1)
            Board->SetStatusText("");
    }
}

// ---- The computer's machine ----

int HovPlayer::SwapChoice(int best, int n, int limit) const {
    // The first draw comes even when there is nothing to swap to.
    if (Tamo::RandomBelow(limit) < RandomChoicePercent && n > 1) {
        // Draws among the n - 1 other choices and steps over the best one. With n = 5 and best =
        // 2, draws of 0 to 3 become 0, 1, 3 and 4.
        int r = Tamo::RandomBelow(n - 1);
        if (r >= best)
            ++r;
        return r;
    }
    return best;
}

void HovPlayer::ComputeRandomChoicePercent() {
    // Only the friendly kind ever plays a random card; for the others the 0 stands and SwapChoice
    // keeps the best.
    RandomChoicePercent = 0;
    if (Kind != kFriendlyKind)
        return;
    const HovPlayer* human = Board->GetPlayer(0);
    const int theirs = human != nullptr && human->GetScoreCard() != nullptr
                           ? human->GetScoreCard()->ComputeScore(true, true, false)
                           : 0;
    const int mine = ScoreCard != nullptr ? ScoreCard->ComputeScore(true, true, true) : 0;
    // When level or ahead, or as a novice, the seat always asks for a random card.
    if (mine >= theirs || Novice) {
        RandomChoicePercent = 100;
        return;
    }
    const int d = theirs - mine;
    const int s = gActiveLevel != nullptr ? gActiveLevel->GetComputerRiskScale() : 30;
    // When behind, the share falls with the gap: at a scale of 30, 10 points behind give 100 - 33
    // = 67 percent in whole numbers. From 30 points on it stays 0. The test for s > 0 also guards
    // the division.
    if (s > 0 && d < s)
        RandomChoicePercent = 100 - (d * 100) / s;
}

// Returns false in each case: the turn never ends here, and the state step decides what follows
// once the card has landed or the search has gone on.
bool HovPlayer::ComputerTake() {
    Board->SetStatusText(FormatText(HovTexts::kSeatsTurn, Name));
    if (!PlanMove())
        return false;
    const int n = Board->CountOfferedCards();
    const int best = SearchBestPick();
    // -1 while searching and when the chosen card has gone: ask again.
    if (best < 0 || best >= n)
        return false;
    const int choice = SwapChoice(best, n, 100);
    int source = 0, category = 0, deck = 0, index = 0;
    // The source is read before the move, because it belongs to the position in the offer, which
    // need not hold the same card afterwards.
    Board->DescribeOfferedCard(choice, source, category, deck, index);
    HovCard* card = Board->GetOfferedCard(choice);
    if (card == nullptr)
        return false;
    CardInFlight = card;
    Board->MoveCardToHand(card, SeatIndex, true);
    // A card from the draw stack is turned face down on its way to the hand, while one taken from
    // elsewhere is left as it lies.
    if (source == HovBoard::kSourceDraw)
        card->SetFaceDown(true);
    Board->AddMovingCard(card);
    // Stored apart from Delay so that the pause begins when the card has landed, not while it is
    // still on its way.
    NextDelay = ScaledDelay(75.0f);
    return false;
}

bool HovPlayer::ComputerTurnStep(bool newTurn) {
    if (newTurn) {
        // The hand may have changed since the last search, so the candidates have to be loaded
        // again. The random share is likewise worked out once for the whole turn.
        SearchReset = true;
        ComputeRandomChoicePercent();
        const unsigned available = static_cast<unsigned>(Board->CountAvailableCards());
        const unsigned plays =
            std::min(static_cast<unsigned>(std::max(0, PlaysPerTurn())), available);
        // The stall's follow-up turn is tested first: a seat that is still marked and has just
        // offered its cards must clear the row, not fill it again.
        if (GameMode == HovGameModes::kMarketStall && TurnState != kBetweenTurns) {
            TurnState = kTakeRowCards;
            Board->SetStatusText(FormatText(HovTexts::kClearsTheStall, Name));
        } else if (GameMode == HovGameModes::kMarketStall &&
                   Board->GetSelectedSeat() == SeatIndex) {
            TurnState = kRefillLowerRow;
            Board->SetStatusText(FormatText(HovTexts::kFillsTheStall, Name));
            Board->App->PlayGameSound(HovSounds::kMove);
            TakeModeOneToken();
        } else {
            Board->SetStatusText(FormatText(HovTexts::kSeatsTurn, Name));
            TurnState = GameMode == HovGameModes::kShowBeds      ? kTakeAndPlace
                        : GameMode == HovGameModes::kMarketStall ? kUnmarkedTakeFromOffer
                                                                 : kTakeFromOffer;
            PlaysLeft = plays;
            ClearTurnFields();
            if (GameMode != HovGameModes::kMarketStall)
                Board->ResetPulse();
        }
        // Every computer turn begins with a pause the player can follow.
        Delay = ScaledDelay(75.0f);
        return false;
    }

    // The wait for the card in flight, its decrement and the delay hand-over; true
    // when the step must answer false now.
    auto waitAndHandOver = [this](unsigned& counter, bool transfer, bool handOverOnlyIdle) {
        const Flight f = WaitForCardInFlight();
        if (f == Flight::Moving)
            return true;
        if (f == Flight::Arrived) {
            if (transfer && TransferCount > 0)
                --TransferCount;
            else
                CountDown(counter);
        }
        // The flag holds the pause back while transfers are still to come, so that it follows the
        // last of them. Answering true ends the step, and TakeTurn then counts the delay down.
        if (NextDelay > 0 && (!handOverOnlyIdle || TransferCount == 0)) {
            Delay = NextDelay;
            NextDelay = 0;
            return true;
        }
        return false;
    };

    switch (TurnState) {
        case kTakeFromOffer:
            // The gates are not run at all while a card moves or a pause is being handed over.
            if (waitAndHandOver(PlaysLeft, true, true) || !TakeGatesClear())
                return false;
            if (PlaysLeft > 0 && Board->CountOfferedCards() > 0)
                return ComputerTake();
            TurnState = kLayOutSets;
            return false;
        case kLayOutSets:
        case kUnmarkedLayOutSets:
            if (PlayChosenCards()) {
                // The old state is read before the new one is stored: the usual turn goes on to
                // discards, the unmarked stall turn to its end.
                TurnState = TurnState == kLayOutSets ? kDiscard : kUnmarkedTurnOver;
                if (TurnState == kDiscard)
                    DiscardsLeft = static_cast<unsigned>(std::max(0, SecondPhaseCount()));
                Board->ResetPulse();
                // Laying sets has changed the hand, and the next search is for discards instead of
                // picks.
                SearchReset = true;
                Delay = ScaledDelay(50.0f);
            }
            return false;
        case kDiscard: {
            if (waitAndHandOver(DiscardsLeft, false, false))
                return false;
            const int hand = GetHandCount();
            if (hand > 0 && DiscardsLeft > 0) {
                // A negative answer means the search is still running. After a discard its choice
                // is used up, so the next call asks for a reset and the one after that begins
                // again with the smaller hand.
                const int best = SearchBestDiscard();
                if (best < 0 || best >= hand)
                    return false;
                HovCard* card = TakeHandCard(SwapChoice(best, hand, 100));
                if (card == nullptr)
                    return false;
                CardInFlight = card;
                Board->MoveCardToDiscard(card);
                Board->AddMovingCard(card);
                NextDelay = ScaledDelay(100.0f);
                return false;
            }
            TurnState = kTurnOver;
            return false;
        }
        case kRefillLowerRow:
        case kOfferHandToUpperRow:
        case kTakeRowCards:
        case kMarkedLayOutSets:
            // These steps are shared with the human's machine. False is passed so that its set-up
            // does not run again in the middle of the turn.
            return HumanTurnStep(false);
        case kUnmarkedTakeFromOffer:
            if (waitAndHandOver(PlaysLeft, false, false) || Board->ProcessArrivedCards() > 0)
                return false;
            if (PlaysLeft > 0 && Board->CountOfferedCards() > 0)
                return ComputerTake();
            TurnState = kUnmarkedLayOutSets;
            return false;
        case kTakeAndPlace:
            if (waitAndHandOver(PlaysLeft, false, true) || !ProjectGatesClear())
                return false;
            if (PlaysLeft > 0 && Board->CountOfferedCards() > 0)
                return ComputerTake();
            // Every take comes before the first placement.
            TurnState = kPlaceOnProjects;
            // Unlike the human's, these placements are granted only after the takes, as this
            // machine keeps the two in separate states.
            PlacementsLeft = static_cast<unsigned>(std::max(0, TurnParameter()));
            if (PlaysLeft == 0)
                Board->ResetPulse();
            // The searches share their state, so picks still stored there must not be read as
            // positions for a placement.
            SearchReset = true;
            return false;
        case kPlaceOnProjects: {
            if (waitAndHandOver(PlacementsLeft, false, false))
                return false;
            const int hand = GetHandCount();
            if (hand > 0 && PlacementsLeft > 0) {
                if (!PlanMove())
                    return false;
                const int best = SearchBestPlacement();
                if (best < 0 || best >= hand)
                    return false;
                // The limit of 118 keeps some sense in placements: even at 100 percent the best
                // card is kept on 18 draws of 118.
                HovCard* card = TakeHandCard(SwapChoice(best, hand, 118));
                if (card == nullptr)
                    return false;
                CardInFlight = card;
                Board->MoveCardToProject(card, SeatIndex);
                Board->AddMovingCard(card);
                NextDelay = ScaledDelay(100.0f);
                return false;
            }
            TurnState = kPayOutProjects;
            return false;
        }
        case kPayOutProjects:
            if (Board->ResolveCompletedProjects()) {
                TurnState = kProjectTurnOver;
                Board->ClearUsedStack();
                // A finished project may have changed what is worth keeping, so no result from
                // before the pay-out is used again.
                SearchReset = true;
                Delay = ScaledDelay(50.0f);
            }
            return false;
        default:
            return EndTurnIfOver();
    }
}

// ---- Laying sets ----

bool HovPlayer::PlayChosenCards() {
    // Works in stages, one or a few per update, and returns true only when the hand has no set
    // left. A set is lined up in the row by one call, moved to the score card by a later one, then
    // rewarded card by card before the next is looked for. This first test holds all of that until
    // the board and the score card have received what is on its way.
    if (Board->ProcessArrivedCards() > 0 || (ScoreCard != nullptr && ScoreCard->HasPendingCards()))
        return false;
    // A pause stored by an earlier stage starts only now that its cards have arrived.
    if (NextDelay > 0) {
        Delay = NextDelay;
        NextDelay = 0;
        return false;
    }
    // Both are called before either result is tested, so an unfinished return from the upper row
    // does not hold back the transfer cards.
    const bool upperDone = ReturnUpperRowCard();
    const bool transferDone = ReturnTransferCards();
    if (!upperDone || !transferDone)
        return false;
    Board->ClearUsedStack();

    // A count above 0 means that a set is waiting in the row. Its category and deck are read back
    // from the first card, as they are not stored between calls.
    if (SetCount > 0) {
        HovCard* first = Row->GetCard(0);
        const int category = first != nullptr ? first->GetCategory() : 0;
        const int deck = first != nullptr ? first->GetDeck() : 0;
        // The score card learns what comes before the first card moves, so a card
        // that arrives at once is already expected.
        if (ScoreCard != nullptr)
            ScoreCard->ExpectCards(category, static_cast<int>(SetCount), deck);
        NextDelay = ScaledDelay(75.0f);
        for (unsigned slot = 0; slot < SetCount; ++slot) {
            // A slot can be empty when fewer cards were lined up than counted, hence the null test
            // below.
            HovCard* card = TakeRowSlotCard(static_cast<int>(slot));
            if (card == nullptr)
                continue;
            // Not registered as moving: the score card hands each card over to deletion on
            // arrival, and its expectation is what the next step waits for.
            Board->MoveCardToScoreCard(card, SeatIndex);
        }
        if (SetEarnsReward && gActiveLevel != nullptr &&
            gActiveLevel->GetProgress() >= gActiveLevel->GetBonusProgressThreshold()) {
            // The reward is held to what the stack has and to at least 0: 3 earned with 2 cards
            // left gives 2.
            RewardOwed = static_cast<unsigned>(std::max(
                0, std::min(gActiveLevel->GetSetReward(category, deck), Board->CountBonusStack())));
            // Announced also when the bonus stack has run out: the text names the set, so a
            // count of 0 reads as what the set just laid earned rather than a slip.
            std::string message =
                FormatText(HovTexts::kBonusCardsFor, GetDisplayName(true), RewardOwed);
            if (RewardOwed != 1)
                message = FormatText(HovTexts::kPluralFormat, message);
            Board->SetStatusText(FormatText(HovTexts::kExclamation, message));
            Delay = ScaledDelay(35.0f);
        }
        // With the count at 0 the next call goes past this block. SetEarnsReward returns to true,
        // but the value is worked out anew for each set.
        SetCount = 0;
        SetEarnsReward = true;
        return false;
    }

    // A bonus of nothing is not announced.
    if (MeetsEndCondition() && !AllCategoriesAnnounced &&
        (gActiveLevel == nullptr || !gActiveLevel->HasAllCategoriesBonus()))
        AllCategoriesAnnounced = true;
    if (MeetsEndCondition() && !AllCategoriesAnnounced) {
        Board->App->PlayGameSound(HovSounds::kAllCategories);
        const int bonus = gActiveLevel != nullptr ? gActiveLevel->GetAllCategoriesBonus() : 0;
        Board->SetStatusText(IsHuman() ? FormatText(HovTexts::kHumanAllBeds, bonus)
                                       : FormatText(HovTexts::kSeatAllBeds, Name, bonus));
        // Set at once so that the bonus is announced a single time, although the end condition
        // stays met. The call then goes on to the rewards.
        AllCategoriesAnnounced = true;
        Delay = ScaledDelay(200.0f);
        Board->App->ShowTip(HovTips::kAllCategoriesTrigger);
        if (ScoreCard != nullptr) {
            // The score card's x and y are relative to the seat, so the seat's screen position is
            // added to place the highlight.
            const Tamo::Point at = GetScreenPosition();
            Board->App->SetTipHighlight(Tamo::Rect(ScoreCard->x + at.x + 1, ScoreCard->y + at.y + 1,
                                                   ScoreCard->width - 5, ScoreCard->height - 5),
                                        true);
        }
    }

    if (RewardOwed > 0) {
        // Counted down before looking for a card, so an empty stack cannot keep the turn waiting.
        // One card leaves per call.
        --RewardOwed;
        if (HovBonusCard* card = Board->TopBonusCard()) {
            if (!IsHuman())
                card->SetFaceDown(true);
            Board->MoveBonusCardToPlayer(card, SeatIndex, true);
            Board->AddMovingBonusCard(card);
        }
        // The last card is followed by a pause three times as long, which separates the rewards
        // from the next set.
        NextDelay = RewardOwed == 0 ? 3 * ScaledDelay(35.0f) : ScaledDelay(35.0f);
        return false;
    }

    int n = 0;
    // A negative position means no set is left. The multipliers are brought up to date at that
    // point, after the last set has reached the score card.
    int p = FindSetInHand(n);
    if (p < 0) {
        if (ScoreCard != nullptr)
            ScoreCard->UpdateMultipliers();
        return true;
    }
    // At most four cards lie in the row at once; a larger count from the search is cut here.
    SetCount = static_cast<unsigned>(std::min(n, 4));
    HovCard* first = TakeHandCard(p);
    if (first == nullptr)
        return true;
    const int category = first->GetCategory();
    const int deck = first->GetDeck();
    const bool sized = CategoryTables.SetSizes[category] > 0;
    // A collection always earns its reward. A sized set earns it only if the score card has none
    // of that deck and category yet, so adding to a started set brings nothing. It must be worked
    // out now, before the cards are counted there.
    SetEarnsReward = !sized || (ScoreCard != nullptr && ScoreCard->GetCounter(deck, category) == 0);
    const int cardWidth = HovCard::CardWidth;
    const int cardHeight = HovCard::CardHeight;
    const int count = static_cast<int>(SetCount);
    // Centres the row. Cards start 70 apart, so three of them span 140 plus one card width, and
    // half of what is left lies on each side.
    Row->MoveTo((width - (count - 1) * (70 - cardWidth) - count * cardWidth) / 2,
                (height - cardHeight) / 2);
    Board->MoveCardToPlayerRow(first, SeatIndex, 0);
    Board->AddMovingCard(first);
    first->SetDrawOnTop();
    int previousId = first->GetId();
    // Taking a card closes the gap in the hand, so p stays where it is and points to the next one.
    // Only a skipped copy moves it on: with A, A, B from p, the first A is taken, the second
    // skipped and B taken.
    for (int slot = 1; slot < count;) {
        HovCard* next = GetHandCard(p);
        if (next == nullptr)
            break;
        // A collection's set never holds one card twice: the copy stays in the hand.
        if (!sized && next->GetId() == previousId) {
            ++p;
            continue;
        }
        TakeHandCard(p);
        Board->MoveCardToPlayerRow(next, SeatIndex, slot);
        Board->AddMovingCard(next);
        next->SetDrawOnTop();
        previousId = next->GetId();
        ++slot;
    }

    // For a sized set the weight counts once per card laid, for a collection once for the whole
    // set.
    int w = ScoreCard != nullptr ? ScoreCard->GetCategoryWeight(category, deck) : 0;
    if (sized)
        w *= count;
    Board->StartRowEffect();
    const int setBonus = gActiveLevel != nullptr ? gActiveLevel->GetSetBonus() : 0;
    // The bonus is named only while the category's state is 0, so later sets in the same category
    // get the plain text.
    if (setBonus > 0 && ScoreCard != nullptr && ScoreCard->GetCategoryState(category) == 0) {
        Board->SetStatusText(FormatText(HovTexts::kSetWithBonus, GetDisplayName(true),
                                        DeckWord(deck), CategoryName(category), w, setBonus));
    } else {
        // The set has not reached the score card yet, so a counter above 0 can only come from
        // earlier cards and the text says that it was added.
        const bool started =
            sized && ScoreCard != nullptr && ScoreCard->GetCounter(deck, category) > 0;
        Board->SetStatusText(FormatText(started ? HovTexts::kSetAdded : HovTexts::kSetLaid,
                                        GetDisplayName(true), DeckWord(deck),
                                        CategoryName(category), w, CardWord(w)));
    }
    // Keeps the set in the row long enough to be read. After it the next call finds SetCount above
    // 0 and moves the cards on.
    Delay = ScaledDelay(185.0f);
    return false;
}
