// Action and event cards in play: the human's clicks on a marked bonus card and on a
// seat, the resolvers of the card on the event stack (the human by prompts and clicks,
// a computer by its choices), and the movers of the revealed, transferred and offered
// cards, one card per call.
#include <algorithm>
#include <string>

#include "framework/util/RandomGenerator.h"
#include "game/logic/BonusKinds.h"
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

namespace {

// Added to the text ids of the borrowing messages, so the variants must follow each base id in the
// order of this value. Without a level the base text is used.
int Kind7Value() {
    return gActiveLevel != nullptr ? gActiveLevel->GetKind7BonusValue() : 0;
}

// Deck 0 has its own word, and every other deck number shares the second one.
std::string DeckWord(int deck) {
    return GetString(deck == 0 ? HovTexts::kPlainDeck : HovTexts::kPrizeDeck);
}
std::string CategoryName(int c) {
    return gActiveLevel != nullptr ? gActiveLevel->GetCategoryName(c) : std::string();
}

// The highest filled slot of a row, -1 when it is empty.
int HighestFilledSlot(const HovCardArray* row) {
    // Searching from the top lets the movers empty a row one card per call, whatever gaps it has.
    for (int slot = HovBoard::kRowSlots - 1; slot >= 0; --slot) {
        if (row->GetCard(slot) != nullptr)
            return slot;
    }
    return -1;
}

// A computer giver's card: drawn from its hand, into upper-row slot `slot`. The draw
// comes even from an empty hand.
HovCard* MoveRandomHandCard(HovPlayer& giver, HovBoard& board, unsigned slot) {
    const int hand = giver.GetHandCount();
    // Drawn before the empty check so that the sequence of random numbers is the same either way.
    const int n = Tamo::RandomBelow(hand);
    if (hand == 0)
        return nullptr;
    // The card leaves the hand before it is placed, so it does not lie in two places at once.
    HovCard* card = giver.TakeHandCard(n);
    board.MoveCardToUpperRow(card, static_cast<int>(slot));
    board.AddMovingCard(card);
    return card;
}

}  // namespace

// ---- The human's clicks ----

void HovPlayer::OnBonusCardClicked(HovBonusCard* card) {
    if (card == nullptr || Board == nullptr)
        return;
    const int kind = card->GetKind();
    Board->App->PlayGameSound(kind == HovBonusKinds::kSeedCatalogue   ? HovSounds::kPeek
                              : kind == HovBonusKinds::kExtraPick     ? HovSounds::kExtraPlay
                              : kind == HovBonusKinds::kExtraPlanting ? HovSounds::kExtraPlacement
                                                                      : HovSounds::kActionCard);
    // For a marked card the owner seat field holds its position in the kind pile. It is read once
    // and reset to -1, so the mark cannot be used twice.
    const int position = card->GetOwnerSeat();
    card->SetOwnerSeat(-1);
    HovBonusCardList* pile = GetBonusPile(kind);
    // The position must still point at this very card. If the pile has gone or changed since the
    // marking, nothing is played.
    if (pile == nullptr || position < 0 || position >= pile->GetCount() ||
        pile->GetCard(position) != card)
        return;
    // This may remove the pile, so it is not touched from here on. The kind was read beforehand
    // for the switch below.
    PlayBonusCardAt(pile, position);
    switch (kind) {
        case HovBonusKinds::kSeedCatalogue:
            // The same state that DecidePeekOrSteal sets for a computer, so both kinds of seat go
            // through the same movers.
            RevealReturnPending = true;
            RevealCount = std::min(4, Board->GetDrawPileCount());
            PeekStealSettled = true;
            break;
        case HovBonusKinds::kBorrow:
            TransferReturnPending = true;
            TransferCount = 3;
            // -1 means that no giver is chosen yet, and OnClicked accepts a seat only in that
            // state.
            TransferSeat = -1;
            PeekStealSettled = true;
            break;
        case HovBonusKinds::kExtraPick:
            ++PlaysLeft;
            break;
        case HovBonusKinds::kExtraPlanting:
            ++PlacementsLeft;
            break;
        default:
            break;
    }
    if (kind == HovBonusKinds::kExtraPick || kind == HovBonusKinds::kExtraPlanting) {
        // The offered cards stay numbered; the other offers stay open.
        Board->SetStatusText("");
        return;
    }
    // The remaining kinds start a reveal or an event, so every other offer and number is withdrawn
    // until that is done. PlanMove can raise the offers again.
    OfferKind.fill(false);
    ResetBonusSelection();
    Board->NumberOfferedCards(false);
    ClearHandNumbers();
    Board->SetStatusText("");
}

void HovPlayer::OnClicked(HovPlayer* currentSeat) {
    if (Board == nullptr || currentSeat == nullptr)
        return;
    // The object here is the clicked seat, while currentSeat is the one whose turn it is. The
    // event card goes to the clicked seat, which thereby becomes the target.
    if (Board->GetEventKind() == HovBonusKinds::kRainDelay) {
        Board->App->PlayGameSound(HovSounds::kMissTurn);
        if (HovBonusCard* event = Board->TakeEventCard()) {
            Board->MoveBonusCardToPendingPile(event, SeatIndex);
            Board->AddMovingBonusCard(event);
        }
        Board->SetComputerPilesEnabled(false);
        Board->SetStatusText("");
        return;
    }
    // Once a giver is set, further clicks on seats have no effect on the loan.
    if (currentSeat->TransferCount > 0 && currentSeat->TransferSeat == -1) {
        Board->App->PlayGameSound(HovSounds::kSteal);
        currentSeat->TransferSeat = SeatIndex;
        // A giver cannot lend more than it holds: a count of 3 against a hand of 2 becomes 2, and
        // an empty hand ends the loan at 0.
        currentSeat->TransferCount =
            std::min(currentSeat->TransferCount, static_cast<unsigned>(GetHandCount()));
        if (HovBonusCard* event = Board->TakeEventCard()) {
            Board->MoveBonusCardToSecondPile(event, SeatIndex);
            Board->AddMovingBonusCard(event);
        }
        Board->SetComputerPilesEnabled(false);
        Board->SetStatusText("");
    }
}

// ---- Resolvers ----

bool HovPlayer::ResolveMissTurnEvent() {
    // The resolvers return true when nothing of their kind is left to do. After handling an event
    // they return false, and a later call finds the stack without it.
    if (Board->GetEventKind() != HovBonusKinds::kRainDelay)
        return true;
    if (ChoosesByClick()) {
        // Nothing is taken from the stack here, so repeated calls show the prompt again until
        // OnClicked moves the card away.
        Board->SetStatusText(GetString(HovTexts::kRainDelayPrompt));
        Board->SetComputerPilesEnabled(true);
        return false;
    }
    // The target was fixed by DecideMissTurnOrAttack when the card was played.
    HovPlayer* target = Board->GetPlayer(MissTurnTarget);
    if (HovBonusCard* event = Board->TakeEventCard()) {
        Board->MoveBonusCardToPendingPile(event, MissTurnTarget);
        Board->AddMovingBonusCard(event);
    }
    Board->SetDelay(ScaledDelay(250.0f));
    Board->SetStatusText(
        FormatText(HovTexts::kRainDelayFor, Name,
                   target != nullptr ? target->GetDisplayName(false) : std::string()));
    return false;
}

bool HovPlayer::ResolveScoreCardEvent() {
    if (Board->GetEventKind() != HovBonusKinds::kAphids)
        return true;
    if (ChoosesByClick()) {
        Board->SetStatusText(GetString(HovTexts::kAphidsPrompt));
        Board->SetComputerScoreCardsEnabled(true);
        return false;
    }
    // Both the target and the category come from the earlier decision, and no random number is
    // drawn here.
    HovPlayer* target = Board->GetPlayer(AttackTarget);
    if (HovBonusCard* event = Board->TakeEventCard()) {
        // Not one of the table's moves: the score card hands the card to deletion on
        // arrival, and its shake is what the next step waits for.
        Board->MoveBonusCardToScoreCard(event, AttackTarget, AttackCategory);
    }
    Board->SetDelay(ScaledDelay(250.0f));
    Board->SetStatusText(
        FormatText(HovTexts::kAphidsStrip, Name,
                   target != nullptr ? target->GetDisplayName(false) : std::string(),
                   CategoryName(AttackCategory)));
    return false;
}

bool HovPlayer::ResolveProjectCardEvent() {
    // A reveal already under way must finish before the event stack is looked at, or a second one
    // could be started over it.
    if (!Board->StepCardReveal())
        return false;
    if (Board->GetEventKind() != HovBonusKinds::kCutting)
        return true;
    if (ChoosesByClick()) {
        Board->SetStatusText(GetString(HovTexts::kCuttingPrompt));
        Board->NumberProjectCards(SeatIndex);
        return false;
    }
    HovCardProject* project = Board->GetProject(StealProject);
    HovCard* card = project != nullptr ? project->GetCard(StealCard) : nullptr;
    // Cleared as soon as they are read, so a later event cannot pick up an old choice.
    StealProject = -1;
    StealCard = -1;
    if (card == nullptr) {
        // Nothing left to steal: the card goes to the used stack unspent.
        if (HovBonusCard* event = Board->TakeEventCard()) {
            Board->MoveBonusCardToUsedStack(event);
            Board->AddMovingBonusCard(event);
        }
        return false;
    }
    // Owner, category and deck are read before the reveal starts, so the message does not depend
    // on what the reveal does with the card.
    const HovPlayer* owner = card->GetOwner();
    const int category = card->GetCategory();
    const int deck = card->GetDeck();
    // The event card is not taken on this path. The next calls go through StepCardReveal first.
    Board->StartCardReveal(card);
    if (owner != nullptr && owner->IsHuman())
        Board->SetStatusText(
            FormatText(HovTexts::kCutYourPlant, Name, DeckWord(deck), CategoryName(category)));
    else
        Board->SetStatusText(FormatText(HovTexts::kCuttingFrom, Name,
                                        owner != nullptr ? owner->GetName() : std::string(),
                                        DeckWord(deck), CategoryName(category)));
    return false;
}

bool HovPlayer::ResolveProjectEvent() {
    // Works like the step in ResolveProjectCardEvent, but for a whole pile.
    if (!Board->StepPileReveal())
        return false;
    if (Board->GetEventKind() != HovBonusKinds::kFrost)
        return true;
    if (ChoosesByClick()) {
        Board->SetStatusText(GetString(HovTexts::kFrostPrompt));
        Board->SetFilledProjectsEnabled(true);
        return false;
    }
    HovCardProject* project = Board->GetProject(DissolveProject);
    DissolveProject = -1;
    // The first card stands for the whole project: it shows whether the project is empty and
    // supplies the deck and category for the message.
    HovCard* first = project != nullptr ? project->GetCard(0) : nullptr;
    if (first == nullptr) {
        // With nothing to freeze, the event card must still leave the stack, or the following
        // calls would come back to this point.
        if (HovBonusCard* event = Board->TakeEventCard()) {
            Board->MoveBonusCardToUsedStack(event);
            Board->AddMovingBonusCard(event);
        }
        return false;
    }
    const int category = first->GetCategory();
    const int deck = first->GetDeck();
    Board->StartPileReveal(project);
    Board->SetStatusText(
        FormatText(HovTexts::kFroze, Name, DeckWord(deck), CategoryName(category)));
    return false;
}

// Runs in two stages. While the borrowing card is on the event stack the giver is chosen, and
// afterwards the giver is asked for one card at a time. Returns true once no cards are left to
// transfer.
bool HovPlayer::ResolveKind7Event() {
    if (Board->GetEventKind() == HovBonusKinds::kBorrow) {
        if (ChoosesByClick()) {
            Board->SetStatusText(GetString(HovTexts::kBorrowPrompt + Kind7Value()));
            Board->SetComputerPilesEnabled(true);
            return false;
        }
        // Sets TransferSeat, so it has to come before the giver is looked up.
        ChooseTransferSeat();
        HovPlayer* giver = Board->GetPlayer(TransferSeat);
        // The count is limited to the giver's hand. Without a giver or with an empty hand it is 0,
        // and the step is finished in this same call.
        TransferCount =
            static_cast<unsigned>(std::min(3, giver != nullptr ? giver->GetHandCount() : 0));
        if (HovBonusCard* event = Board->TakeEventCard()) {
            Board->MoveBonusCardToSecondPile(event, TransferSeat);
            Board->AddMovingBonusCard(event);
        }
        Board->SetDelay(ScaledDelay(250.0f));
        Board->SetStatusText(
            FormatText(HovTexts::kBorrowsFrom + Kind7Value(), Name,
                       giver != nullptr ? giver->GetDisplayName(false) : std::string()));
    } else if (TransferCount > 0 && TransferSeat != -1) {
        HovPlayer* giver = Board->GetPlayer(TransferSeat);
        // The next card is asked for only when none is under way. A giver who chooses by click
        // returns none, so the prompt is repeated on later calls.
        if (giver != nullptr && CardInFlight == nullptr) {
            CardInFlight = giver->GiveCardToSeat(TransferCount);
            // A count of 1 means the last card, which is followed by a short pause.
            if (TransferCount == 1)
                NextDelay = ScaledDelay(75.0f);
        }
    }
    return TransferCount == 0;
}

// ---- Movers ----

bool HovPlayer::RevealDrawCards() {
    if (RevealCount == 0)
        return true;
    // The pile may run out before the planned number is reached. Dropping the rest ends the reveal
    // instead of leaving it waiting.
    if (Board->GetDrawPileCount() == 0) {
        RevealCount = 0;
        return true;
    }
    HovCard* card = Board->TakeDrawPileCard(Board->GetDrawPileCount() - 1);
    card->SetSelectionNumber(-1);
    // Lowered before it serves as the slot, so a count of 4 fills slots 3, 2, 1 and 0.
    --RevealCount;
    Board->MoveCardToUpperRow(card, RevealCount);
    Board->AddMovingCard(card);
    if (RevealCount == 0)
        NextDelay = ScaledDelay(75.0f);
    return RevealCount == 0;
}

bool HovPlayer::ReturnUpperRowCard() {
    // The flag is set when the peek card is played, so without a peek the upper row is left alone.
    if (!RevealReturnPending)
        return true;
    const int slot = HighestFilledSlot(Board->GetUpperRow());
    // The flag is cleared only when the row is found empty, on a call after the last card has been
    // moved.
    if (slot < 0) {
        RevealReturnPending = false;
        return true;
    }
    HovCard* card = Board->TakeUpperRowCard(slot);
    Board->MoveCardToDrawPile(card);
    Board->AddMovingCard(card);
    return false;
}

bool HovPlayer::ReturnTransferCards() {
    if (!TransferReturnPending)
        return true;
    const int slot = HighestFilledSlot(Board->GetUpperRow());
    if (slot >= 0) {
        HovCard* card = Board->TakeUpperRowCard(slot);
        // Cards not taken go back to the giver's hand. If no giver was chosen they go to the draw
        // pile.
        if (TransferSeat >= 0) {
            Board->MoveCardToHand(card, TransferSeat, true);
        } else {
            Board->MoveCardToDrawPile(card);
        }
        Board->AddMovingCard(card);
        return false;
    }
    // Reached once the row is empty. This call still returns false because a card may be moving,
    // and the cleared flag makes the next one return true.
    TransferReturnPending = false;
    // The kind-7 card leaves the giver's second pile, when a giver was chosen and
    // the card lies there.
    HovPlayer* giver = Board->GetPlayer(TransferSeat);
    HovBonusCardList* pile = giver != nullptr ? giver->GetSecondBonusPile() : nullptr;
    if (pile != nullptr && pile->GetCount() > 0) {
        HovBonusCard* card = pile->TakeCard(0);
        Board->MoveBonusCardToUsedStack(card);
        Board->AddMovingBonusCard(card);
    }
    Board->SetDelay(ScaledDelay(100.0f));
    // Reset last, because the giver and its second pile are looked up through it above.
    TransferSeat = -1;
    return false;
}

// Returns true only when no cards are left to offer. Until then it asks the selected seat for one
// card at a time, held back by CardInFlight as in ResolveKind7Event.
bool HovPlayer::TakeCardsFromSeat() {
    if (CardsToOffer == 0)
        return true;
    HovPlayer* giver = Board->GetPlayer(Board->GetSelectedSeat());
    if (giver != nullptr && CardInFlight == nullptr) {
        CardInFlight = giver->PickCardFromSeat(CardsToOffer);
        if (CardsToOffer == 1)
            NextDelay = ScaledDelay(75.0f);
    }
    return false;
}

bool HovPlayer::TakeRowCardsIntoHand() {
    HovCardArray* row = Board->GetUpperRow();
    // The upper row is emptied before the lower one is touched. The row pointer also decides below
    // which of the two the card is taken from.
    int slot = HighestFilledSlot(row);
    if (slot < 0) {
        row = Board->GetLowerRow();
        slot = HighestFilledSlot(row);
    }
    if (slot < 0)
        return true;
    HovCard* card =
        row == Board->GetUpperRow() ? Board->TakeUpperRowCard(slot) : Board->TakeLowerRowCard(slot);
    Board->MoveCardToHand(card, SeatIndex, true);
    Board->AddMovingCard(card);
    return false;
}

// The count is the number of cards still to give. It fills the prompt for a seat that clicks and
// is the target slot for a computer, so a loan of 3 uses slots 3, 2 and 1.
HovCard* HovPlayer::GiveCardToSeat(unsigned count) {
    if (ChoosesByClick()) {
        std::string prompt = FormatText(HovTexts::kPickCards, count);
        // The finished phrase is wrapped in the plural pattern for any count other than 1.
        if (count != 1)
            prompt = FormatText(HovTexts::kPluralFormat, prompt);
        HovPlayer* current = Board->GetPlayer(Board->GetCurrentSeat());
        Board->SetStatusText(FormatText(HovTexts::kPickToLend + Kind7Value(), prompt,
                                        current != nullptr ? current->GetName() : std::string()));
        Hand->NumberCards(true);
        // No card has been chosen yet, so the caller's CardInFlight stays empty.
        return nullptr;
    }
    return MoveRandomHandCard(*this, *Board, count);
}

// Differs from GiveCardToSeat in its prompts only. A computer's card is drawn from its hand in the
// same way.
HovCard* HovPlayer::PickCardFromSeat(unsigned count) {
    if (ChoosesByClick()) {
        std::string prompt = FormatText(HovTexts::kStallPickCount, count);
        if (count != 1)
            prompt = FormatText(HovTexts::kPluralFormat, prompt);
        Board->SetStatusText(FormatText(HovTexts::kStallPrompt, prompt));
        Hand->NumberCards(true);
        return nullptr;
    }
    return MoveRandomHandCard(*this, *Board, count);
}
