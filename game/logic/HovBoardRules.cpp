// The card table's rule queries, the widget state of the table, the animated moves
// with the bookkeeping of cards in flight, the refill, the payout of completed
// projects and the timed reveals.
#include <cassert>
#include <string>

#include "framework/graphics/fonts/Font.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/HovBackdrop.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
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

// The longest status line the short payout text is used for.
constexpr size_t kShortPayoutLimit = 40;
// The widest line the status box shows in the status font.
constexpr int kStatusRoom = 296;
// StepPileReveal acts on the event card and the extra card only if they are of this kind; the next
// constant does the same for StepCardReveal.
constexpr int kPileRevealKind = HovBonusKinds::kFrost;
constexpr int kCardRevealKind = HovBonusKinds::kCutting;

}  // namespace

namespace {

// Where offered card n lies: its source and the card.
HovCard* LocateOffer(const HovBoard& board, int n, int& source) {
    // Numbers run over the discard top, the draw pile top, then the filled slots of the lower and
    // the upper row. With both piles filled, 3 lower and 2 upper cards, they are 0, 1, 2 to 4 and
    // 5 to 6. An empty pile takes no number, so the rest move up.
    if (n < 0)
        return nullptr;
    HovCardList* piles[2] = {board.DiscardPile, board.DrawPile};
    for (int k = 0; k < 2; ++k) {
        if (piles[k]->GetCount() == 0)
            continue;
        if (n == 0) {
            // The loop index doubles as the source number, so the order of the two piles must
            // agree with kSourceDiscard and kSourceDraw.
            source = k;
            return piles[k]->GetCard(piles[k]->GetCount() - 1);
        }
        --n;
    }
    HovCardArray* rows[2] = {board.LowerRow, board.UpperRow};
    for (int k = 0; k < 2; ++k) {
        const int filled = rows[k]->CountFilled();
        if (n < filled) {
            // The upper row's source number has to be the one right after kSourceLowerRow.
            source = HovBoard::kSourceLowerRow + k;
            return rows[k]->GetCard(rows[k]->GetNthFilledSlot(n));
        }
        n -= filled;
    }
    return nullptr;
}

}  // namespace

// ---- Widget state of the table ----

void HovBoard::SetComputerPilesEnabled(bool flag) {
    // Counting starts at 1 because seat 0 is the human's, which keeps its state.
    for (int n = 1; n < kSeatCount; ++n) {
        if (HovPlayer* seat = GetPlayer(n))
            seat->SetActive(flag);
    }
    if (Tamo::WidgetManager* widgets = Manager())
        widgets->RefreshMouseOver();
}

void HovBoard::SetComputerScoreCardsEnabled(bool flag) {
    for (int n = 1; n < kSeatCount; ++n) {
        HovPlayer* seat = GetPlayer(n);
        if (seat != nullptr && seat->GetScoreCard() != nullptr)
            seat->GetScoreCard()->SetEnabled(flag);
    }
    if (Tamo::WidgetManager* widgets = Manager())
        widgets->RefreshMouseOver();
}

void HovBoard::SetFilledProjectsEnabled(bool flag) {
    for (HovCardProject* project : Projects) {
        // Empty projects are left as they are, so a project that gets its first card later still
        // has its earlier state.
        if (project->GetCount() > 0)
            project->SetEnabled(flag);
    }
    if (Tamo::WidgetManager* widgets = Manager())
        widgets->RefreshMouseOver();
}

void HovBoard::NumberProjectCards(int seat) {
    int counter = 0;
    for (HovCardProject* project : Projects)
        project->NumberCards(GetPlayer(seat), counter);
}

void HovBoard::NumberOfferedCards(bool flag) {
    if (flag) {
        // These are the same numbers GetOfferedCard expects. Taking a card shifts the ones behind
        // it, so the numbering holds only until the offer changes.
        const int count = CountOfferedCards();
        for (int n = 0; n < count; ++n) {
            int source = 0;
            if (HovCard* card = LocateOffer(*this, n, source))
                card->SetSelectionNumber(n);
        }
    } else {
        // Clearing reaches the cards that are on offer now: the two pile tops and both rows. A
        // numbered card that has since been covered or taken keeps its number.
        for (HovCardList* pile : {DiscardPile, DrawPile}) {
            if (pile->GetCount() > 0)
                pile->GetCard(pile->GetCount() - 1)->SetSelectionNumber(-1);
        }
        for (HovCardArray* row : {LowerRow, UpperRow}) {
            for (int slot = 0; slot < kRowSlots; ++slot) {
                if (HovCard* card = row->GetCard(slot))
                    card->SetSelectionNumber(-1);
            }
        }
    }
    if (Tamo::WidgetManager* widgets = Manager())
        widgets->RefreshMouseOver();
}

// ---- Queries ----

int HovBoard::CountAvailableCards() const {
    // Piles count in full here, while CountOfferedCards counts just their top cards. With 5
    // discards, 30 in the draw pile, 4 in the lower row and none in the upper, this gives 39 and
    // the other 6.
    return DiscardPile->GetCount() + DrawPile->GetCount() + LowerRow->CountFilled() +
           UpperRow->CountFilled();
}

int HovBoard::CountOfferedCards() const {
    return (DiscardPile->GetCount() > 0 ? 1 : 0) + (DrawPile->GetCount() > 0 ? 1 : 0) +
           LowerRow->CountFilled() + UpperRow->CountFilled();
}

// Looks at the card without taking it. When it returns false, category, deck and index have not
// been written.
bool HovBoard::DescribeOfferedCard(int n, int& source, int& category, int& deck, int& index) const {
    HovCard* card = LocateOffer(*this, n, source);
    if (card == nullptr)
        return false;
    category = card->GetCategory();
    deck = card->GetDeck();
    index = card->GetIndexInCategory();
    return true;
}

int HovBoard::GetDrawPileCount() const {
    return DrawPile != nullptr ? DrawPile->GetCount() : 0;
}

HovCard* HovBoard::GetLowerRowCard(int slot) const {
    return LowerRow->GetCard(slot);
}

HovCard* HovBoard::GetUpperRowCard(int slot) const {
    return UpperRow->GetCard(slot);
}

int HovBoard::CountUpperRowCards() const {
    return UpperRow->CountFilled();
}

HovCardProject* HovBoard::GetProject(int n) const {
    // Any number outside the range gives null, so callers can probe without checking first.
    return n >= 0 && n < GetProjectCount() ? Projects[static_cast<size_t>(n)] : nullptr;
}

int HovBoard::CountEmptyProjects() const {
    int count = 0;
    for (HovCardProject* project : Projects)
        count += project->GetCount() == 0;
    return count;
}

int HovBoard::CountCompleteProjects() const {
    int count = 0;
    for (HovCardProject* project : Projects)
        count += project->IsComplete();
    return count;
}

int HovBoard::CountProjectCards() const {
    int count = 0;
    for (HovCardProject* project : Projects)
        count += project->GetCount();
    return count;
}

int HovBoard::CountProjectCardsOwnedBy(int seat) const {
    int count = 0;
    for (HovCardProject* project : Projects)
        count += project->CountOwnedBy(GetPlayer(seat));
    return count;
}

// Started projects are preferred: the first pass asks Accepts with true, and an empty bed is
// considered only in the second. The project methods take index before deck, while this method
// takes deck before index.
HovCardProject* HovBoard::FindProject(int category, int deck, int index) const {
    // A card whose category already has a finished show bed joins none, even when an
    // empty bed stands ready: the check runs over every project first.
    for (HovCardProject* project : Projects) {
        if (project->IsCompleteFor(category, index, deck))
            return nullptr;
    }
    for (HovCardProject* project : Projects) {
        if (project->Accepts(category, index, deck, true))
            return project;
    }
    for (HovCardProject* project : Projects) {
        if (project->Accepts(category, index, deck, false))
            return project;
    }
    return nullptr;
}

// The same checks as FindProject without its last pass, so a card that could only open an empty
// bed gets false.
bool HovBoard::CanJoinStartedProject(int category, int deck, int index) const {
    for (HovCardProject* project : Projects) {
        if (project->IsCompleteFor(category, index, deck))
            return false;
    }
    for (HovCardProject* project : Projects) {
        if (project->Accepts(category, index, deck, true))
            return true;
    }
    return false;
}

int HovBoard::GetLongestScoreCardShake() const {
    int longest = 0;
    for (HovPlayer* seat : Seats) {
        if (seat != nullptr && seat->GetScoreCard() != nullptr)
            longest = std::max(longest, seat->GetScoreCard()->GetShakeTimer());
    }
    return longest;
}

int HovBoard::CountBonusStack() const {
    return BonusStack != nullptr ? BonusStack->GetCount() : 0;
}

int HovBoard::GetEventKind() const {
    // A missing stack and an empty one both give kNoKind, so callers can compare the kind without
    // testing the stack.
    if (EventStack == nullptr || EventStack->GetCount() == 0)
        return HovBonusCard::kNoKind;
    return EventStack->GetCard(0)->GetKind();
}

int HovBoard::GetExtraKind() const {
    if (ExtraStack == nullptr || ExtraStack->GetCount() == 0)
        return HovBonusCard::kNoKind;
    return ExtraStack->GetCard(0)->GetKind();
}

// ---- Taking cards ----

HovCard* HovBoard::GetOfferedCard(int n) {
    int source = 0;
    HovCard* card = LocateOffer(*this, n, source);
    assert(card != nullptr && "offered card out of range");
    if (card == nullptr)
        return nullptr;
    // From here the card leaves its container and the caller has to put it somewhere. Offer
    // numbers obtained earlier may no longer fit.
    if (source == kSourceDiscard)
        return DiscardPile->TakeCard(DiscardPile->GetCount() - 1);
    if (source == kSourceDraw)
        return DrawPile->TakeCard(DrawPile->GetCount() - 1);
    HovCardArray* row = source == kSourceLowerRow ? LowerRow : UpperRow;
    // LocateOffer gives the card and its row but no slot, so the slot is found again by comparing
    // pointers.
    for (int slot = 0; slot < kRowSlots; ++slot) {
        if (row->GetCard(slot) == card)
            return row->TakeCard(slot);
    }
    return nullptr;
}

HovCard* HovBoard::TakeDrawPileCard(int i) {
    assert(i >= 0 && i < GetDrawPileCount() && "draw pile index out of range");
    return DrawPile->TakeCard(i);
}

HovCard* HovBoard::TakeLowerRowCard(int slot) {
    assert(LowerRow->GetCard(slot) != nullptr && "empty lower-row slot");
    return LowerRow->TakeCard(slot);
}

HovCard* HovBoard::TakeUpperRowCard(int slot) {
    assert(UpperRow->GetCard(slot) != nullptr && "empty upper-row slot");
    return UpperRow->TakeCard(slot);
}

HovBonusCard* HovBoard::TopBonusCard() {
    assert(CountBonusStack() > 0 && "empty bonus stack");
    // The assert is gone when NDEBUG is defined, so the empty stack is tested once more.
    if (CountBonusStack() == 0)
        return nullptr;
    return BonusStack->TakeCard(BonusStack->GetCount() - 1);
}

// The backdrop is told to hide even when there is no card to take, because that happens before the
// stack is tested.
HovBonusCard* HovBoard::TakeEventCard() {
    if (EventBackdrop != nullptr)
        EventBackdrop->StartHide();
    if (EventStack == nullptr || EventStack->GetCount() == 0)
        return nullptr;
    return EventStack->TakeCard(0);
}

void HovBoard::ClearUsedStack() {
    // Each card is taken off first, so the stack is empty when this returns even though the
    // deletion comes later.
    while (UsedStack != nullptr && UsedStack->GetCount() > 0)
        App->DeleteLater(UsedStack->TakeCard(0));
}

void HovBoard::ClearExtraStack() {
    while (ExtraStack != nullptr && ExtraStack->GetCount() > 0)
        App->DeleteLater(ExtraStack->TakeCard(0));
}

// ---- Moves ----

void HovBoard::MoveCardToDiscard(HovCard* card) {
    assert(card != nullptr);
    App->PlayGameSound(HovSounds::kMove);
    // The moves share one pattern: ask the target for the position, convert it to board
    // coordinates, make the card a child of the board and start it. None of them registers the
    // card as moving; callers that want the table to wait use AddMovingCard or AddMovingBonusCard.
    const Tamo::Point at = BoardRelative(DiscardPile->GetCardPosition(card, true));
    AddChild(card);
    card->MoveToList(DiscardPile, at.x, at.y, true);
}

void HovBoard::MoveCardToDrawPile(HovCard* card) {
    assert(card != nullptr);
    App->PlayGameSound(HovSounds::kMove);
    // GetCardPosition and MoveToList get the same flag, false for the draw pile and true for the
    // other card lists, so the card is placed as it was measured.
    const Tamo::Point at = BoardRelative(DrawPile->GetCardPosition(card, false));
    AddChild(card);
    card->MoveToList(DrawPile, at.x, at.y, false);
}

void HovBoard::MoveCardToLowerRow(HovCard* card, int slot) {
    assert(card != nullptr);
    App->PlayGameSound(HovSounds::kMove);
    const Tamo::Point at = BoardRelative(LowerRow->GetSlotPosition(slot));
    AddChild(card);
    card->MoveToArraySlot(LowerRow, slot, at.x, at.y);
}

void HovBoard::MoveCardToUpperRow(HovCard* card, int slot) {
    assert(card != nullptr);
    App->PlayGameSound(HovSounds::kMove);
    const Tamo::Point at = BoardRelative(UpperRow->GetSlotPosition(slot));
    AddChild(card);
    card->MoveToArraySlot(UpperRow, slot, at.x, at.y);
}

void HovBoard::MoveCardToProject(HovCard* card, int seat) {
    assert(card != nullptr);
    HovCardProject* project =
        FindProject(card->GetCategory(), card->GetDeck(), card->GetIndexInCategory());
    // A card no project accepts goes to the discard pile, and then neither the owner nor the tab
    // is set.
    if (project == nullptr) {
        MoveCardToDiscard(card);
        return;
    }
    App->PlayGameSound(HovSounds::kMove);
    const Tamo::Point at = BoardRelative(project->GetCardPosition(card, true));
    AddChild(card);
    card->MoveToList(project, at.x, at.y, true);
    // The owner is what LayOutCompletedProject later counts to credit the cards to a seat; a card
    // without one earns nothing and ends in the discard pile.
    card->SetOwner(GetPlayer(seat));
    card->SetTab(true);
}

void HovBoard::MoveCardToHand(HovCard* card, int seatIndex, bool playSound) {
    HovPlayer* seat = GetPlayer(seatIndex);
    assert(card != nullptr && seat != nullptr && seat->GetHand() != nullptr);
    // When several cards leave together the caller passes true for one of them, as the deal does,
    // so the sound is not stacked.
    if (playSound)
        App->PlayGameSound(HovSounds::kMove);
    HovCardList* hand = seat->GetHand();
    const Tamo::Point at = BoardRelative(hand->GetCardPosition(card, true));
    AddChild(card);
    card->MoveToList(hand, at.x, at.y, true);
}

void HovBoard::MoveCardToPlayerRow(HovCard* card, int seatIndex, int slot) {
    HovPlayer* seat = GetPlayer(seatIndex);
    assert(card != nullptr && seat != nullptr && seat->GetRow() != nullptr);
    HovCardArray* row = seat->GetRow();
    const Tamo::Point at = BoardRelative(row->GetSlotPosition(slot));
    AddChild(card);
    card->MoveToArraySlot(row, slot, at.x, at.y);
}

void HovBoard::MoveCardToScoreCard(HovCard* card, int seatIndex) {
    HovPlayer* seat = GetPlayer(seatIndex);
    assert(card != nullptr && seat != nullptr && seat->GetScoreCard() != nullptr);
    HovScoreCard* scoreCard = seat->GetScoreCard();
    const Tamo::Point at = BoardRelative(scoreCard->GetDropPosition());
    AddChild(card);
    card->MoveToScoreCard(scoreCard, at.x, at.y);
}

void HovBoard::MoveBonusCardToPlayer(HovBonusCard* card, int seatIndex, bool playSound) {
    HovPlayer* seat = GetPlayer(seatIndex);
    assert(card != nullptr && seat != nullptr);
    const int kind = card->GetKind();
    HovBonusCardList* pile = seat->GetBonusPile(kind);
    // The first bonus card of a kind creates its pile. Kinds below kCategoryLimit get a category
    // pile, the others a pile by kind.
    if (pile == nullptr)
        pile = kind < HovBonusKinds::kCategoryLimit ? seat->AddCategoryBonusPile(kind)
                                                    : seat->AddBonusPileForKind(kind);
    if (playSound)
        App->PlayGameSound(HovSounds::kMove);
    const Tamo::Point at = BoardRelative(pile->GetCardPosition(true));
    AddChild(card);
    card->MoveToList(pile, at.x, at.y);
    // The score card is told as the card sets off, not when it lands, so its bonus count can be
    // ahead of what lies on the pile.
    if (pile->GetKind() >= HovBonusKinds::kFirstCategory &&
        pile->GetKind() < HovBonusKinds::kCategoryLimit && seat->GetScoreCard() != nullptr)
        seat->GetScoreCard()->NoteCategoryBonus(pile, 1);
}

void HovBoard::MoveBonusCardToPendingPile(HovBonusCard* card, int seatIndex) {
    HovPlayer* seat = GetPlayer(seatIndex);
    assert(card != nullptr && seat != nullptr && seat->GetPendingBonusPile() != nullptr);
    HovBonusCardList* pile = seat->GetPendingBonusPile();
    const Tamo::Point at = BoardRelative(pile->GetCardPosition(true));
    AddChild(card);
    card->MoveToList(pile, at.x, at.y);
}

void HovBoard::MoveBonusCardToSecondPile(HovBonusCard* card, int seatIndex) {
    HovPlayer* seat = GetPlayer(seatIndex);
    assert(card != nullptr && seat != nullptr && seat->GetSecondBonusPile() != nullptr);
    HovBonusCardList* pile = seat->GetSecondBonusPile();
    const Tamo::Point at = BoardRelative(pile->GetCardPosition(true));
    AddChild(card);
    card->MoveToList(pile, at.x, at.y);
}

void HovBoard::MoveBonusCardToScoreCard(HovBonusCard* card, int seatIndex, int category) {
    HovPlayer* seat = GetPlayer(seatIndex);
    HovScoreCard* scoreCard = seat != nullptr ? seat->GetScoreCard() : nullptr;
    assert(card != nullptr && scoreCard != nullptr);
    if (card == nullptr || scoreCard == nullptr)
        return;
    // The category is set before the drop position is asked for, so that the position is worked
    // out with the new target in place.
    scoreCard->SetTargetCategory(category);
    const Tamo::Point at = BoardRelative(scoreCard->GetDropPosition());
    AddChild(card);
    card->MoveToScoreCard(scoreCard, at.x, at.y);
}

void HovBoard::MoveBonusCardToUsedStack(HovBonusCard* card) {
    assert(card != nullptr);
    App->PlayGameSound(HovSounds::kMove);
    const Tamo::Point at = BoardRelative(UsedStack->GetCardPosition(true));
    AddChild(card);
    card->MoveToList(UsedStack, at.x, at.y);
}

void HovBoard::MoveBonusCardToEventStack(HovBonusCard* card) {
    assert(card != nullptr);
    App->PlayGameSound(HovSounds::kMove);
    const Tamo::Point at = BoardRelative(EventStack->GetCardPosition(true));
    AddChild(card);
    card->MoveToList(EventStack, at.x, at.y);
    // The backdrop comes up as the card sets off; TakeEventCard is the counterpart that hides it.
    if (EventBackdrop != nullptr)
        EventBackdrop->Show();
}

void HovBoard::MoveBonusCardToExtraStack(HovBonusCard* card, int x, int y) {
    assert(card != nullptr && ExtraStack != nullptr);
    if (ExtraStack == nullptr)
        return;
    App->PlayGameSound(HovSounds::kMove);
    // The stack is moved first because the target is read from it; in the other order the card
    // would fly to the stack's old place.
    ExtraStack->MoveTo(x, y);
    const Tamo::Point at = BoardRelative(ExtraStack->GetCardPosition(true));
    AddChild(card);
    card->MoveToList(ExtraStack, at.x, at.y);
}

// ---- Cards in flight ----

void HovBoard::ForgetMovingPiece(const Tamo::Widget* piece) {
    // The piece is only compared by address. A deleted card left in these lists would be followed
    // by the next ProcessArrivedCards, which calls IsAtRest on each entry.
    std::erase_if(MovingCards, [piece](HovCard* card) { return card == piece; });
    std::erase_if(MovingBonusCards, [piece](HovBonusCard* card) { return card == piece; });
}

int HovBoard::ProcessArrivedCards() {
    // Drops the cards that have come to rest and returns how many of both sorts are still moving.
    // Update does nothing further in a step while this is above zero.
    std::erase_if(MovingCards, [](HovCard* card) { return card->IsAtRest(); });
    std::erase_if(MovingBonusCards, [](HovBonusCard* card) { return card->IsAtRest(); });
    return static_cast<int>(MovingCards.size() + MovingBonusCards.size());
}

// ---- Refill ----

HovBoard::RefillResult HovBoard::RefillStep() {
    const int drawCount = GetDrawPileCount();
    // Slots are filled from the highest down, one per call. The draw count is read once, which is
    // enough because at most one card is taken before returning.
    for (int slot = kRowSlots - 1; slot >= 0; --slot) {
        // An empty draw pile ends the game, even with the row still full.
        if (drawCount == 0) {
            EnterGameOver();
            return RefillResult::GameOver;
        }
        if (LowerRow->GetCard(slot) != nullptr)
            continue;
        HovCard* card = TakeDrawPileCard(drawCount - 1);
        MoveCardToLowerRow(card, slot);
        AddMovingCard(card);
        // The pause is set while the card is still on its way; Update starts counting it down
        // after the landing.
        if (LowerRow->CountFilled() == kRowSlots - 1)
            Delay = ScaledDelay(100);
        return RefillResult::Placed;
    }
    return RefillResult::Full;
}

bool HovBoard::RefillCardRow() {
    // True means that no further refilling is needed, which covers a full row and also a game
    // ended by an empty draw pile. The caller has to look at the phase to tell them apart.
    if (ProcessArrivedCards() > 0)
        return false;
    return RefillStep() != RefillResult::Placed;
}

// ---- Payout ----

void HovBoard::LayOutCompletedProject(HovCardProject* project) {
    HovLevel* level = Level();
    const int c = project->GetCount();
    const int w = HovCard::CardWidth;
    HovCard* first = project->GetCard(0);
    const int category = first->GetCategory();
    const int deck = first->GetDeck();
    // The row is centred on x = 311 with cards 74 apart. For 3 cards 70 wide it spans 210 + 2 * 4
    // = 218, so it starts at 311 - 109 = 202.
    UpperRow->MoveTo(311 - (w * c + (74 - w) * (c - 1)) / 2, 98);
    for (int slot = 0; slot < c && slot < kRowSlots; ++slot) {
        // Taking index 0 each time moves the next card to the front, so the slots keep the order
        // of the bed.
        HovCard* card = project->TakeCard(0);
        MoveCardToUpperRow(card, slot);
        AddMovingCard(card);
        card->SetDrawOnTop();
        // The counts feed the message, the bonus reckoning below and the announcement to the score
        // cards; they are set back to zero at delivery.
        if (HovPlayer* owner = card->GetOwner())
            ++CardsCredited[owner->GetSeatIndex()];
    }
    StartRowEffect();
    if (PayoutBackdrop != nullptr)
        PayoutBackdrop->Show();

    // The message: one entry per seat with cards in the bed, in turn order. The
    // message so far goes in as an argument, never as the destination.
    std::string message;
    bool firstEntry = true;
    for (int k = 0; k < kSeatCount; ++k) {
        const int s = (CurrentSeat + k) % kSeatCount;
        if (CardsCredited[s] <= 0)
            continue;
        if (!firstEntry)
            message = FormatText(HovTexts::kPayoutSeparator, message);
        firstEntry = false;
        // Cards of deck 0 count once and those of other decks twice: 3 cards from deck 1 are shown
        // as 6. The plural word follows this figure and not the number of cards.
        const int n = deck == 0 ? CardsCredited[s] : 2 * CardsCredited[s];
        message = FormatText(HovTexts::kPayoutEntry, message, GetPlayer(s)->GetDisplayName(true), n,
                             GetString(n == 1 ? HovTexts::kEmptyWord : HovTexts::kPluralWord));
    }
    // The bed and the payout while they fit the status box, else the shorter long form,
    // else the bed's name alone before it, else the payout alone: the backdrop shows
    // the bed.
    const std::string name = level->GetCategoryName(category);
    const std::string whole =
        FormatText(HovTexts::kPayoutShort, GetString(HovTexts::kPlainDeck + deck), name, message);
    const std::string shorter = FormatText(
        HovTexts::kPayoutLong, GetString(HovTexts::kPlainDeckCapital + deck), name, message);
    // Without a font no width can be measured, so the length of name and message decides: up to 40
    // characters together take the short text.
    if (StatusFont == nullptr)
        StatusText = name.size() + message.size() <= kShortPayoutLimit ? whole : shorter;
    else if (StatusFont->StringWidth(whole) <= kStatusRoom)
        StatusText = whole;
    else if (StatusFont->StringWidth(shorter) <= kStatusRoom)
        StatusText = shorter;
    else if (const std::string named = FormatText(HovTexts::kPayoutBedOnly, name, message);
             StatusFont->StringWidth(named) <= kStatusRoom)
        StatusText = named;
    else
        StatusText = message;
    // This is kept apart from Delay, and ResolveCompletedProjects moves it over after the cards
    // have landed and the score cards have nothing pending.
    PendingDelay = ScaledDelay(185);

    if (level->GetProgress() >= level->GetBonusProgressThreshold()) {
        const int setSize = level->GetSetSize(category);
        // A set size of 0 means that the whole category is the set.
        const int m = setSize != 0 ? setSize : level->GetCategoryCards(category);
        const int reward = level->GetSetReward(category, deck);
        // What is left of the stack is shared out in turn order from the current seat, so when it
        // runs short the later seats get less and no seat is promised a card that is not there.
        int left = CountBonusStack();
        for (int k = 0; k < kSeatCount; ++k) {
            const int s = (CurrentSeat + k) % kSeatCount;
            const int n = CardsCredited[s];
            // Two or more cards earn the reward less one, and exactly a full set earns one more.
            // With a reward of 3 and a set of 5, five cards owe 3, two owe 2 and one owes 0.
            int owed = (n >= 2 ? reward - 1 : 0) + (n == m ? 1 : 0);
            // A reward below one owes nothing.
            for (; owed > 0 && left > 0; --owed, --left)
                ++BonusOwed[s];
        }
        // Starts the announcements again from the current seat, which is how the debts just
        // entered are found.
        PayoutCounter = 0;
    }
}

// Made to be called again and again: it does one piece of work or waits, and returns true only
// when no payout is left. The order is arrival, pause, delivery, bonus hand-out, announcements,
// next bed.
bool HovBoard::ResolveCompletedProjects() {
    // 1.
    if (ProcessArrivedCards() > 0)
        return false;
    for (HovPlayer* seat : Seats) {
        if (seat != nullptr && seat->GetScoreCard() != nullptr &&
            seat->GetScoreCard()->HasPendingCards())
            return false;
    }
    // 2.
    if (PendingDelay > 0) {
        // The stored pause is moved once and then cleared; the call ends here until Delay has run
        // out.
        Delay = PendingDelay;
        PendingDelay = 0;
    }
    if (Delay > 0)
        return false;
    // 3. Delivery: each owner's score card hears how many cards come before the first
    // of them starts to move, so a move that ends at once is never unannounced.
    if (UpperRow->CountFilled() > 0) {
        for (int slot = 0; slot < kRowSlots; ++slot) {
            HovCard* card = UpperRow->GetCard(slot);
            if (card == nullptr)
                continue;
            HovPlayer* owner = card->GetOwner();
            const int s = owner != nullptr ? owner->GetSeatIndex() : -1;
            card = UpperRow->TakeCard(slot);
            // A card without an owner has no score card to go to, so it is discarded and the loop
            // goes on with the next slot.
            if (s < 0) {
                MoveCardToDiscard(card);
                continue;
            }
            if (CardsCredited[s] > 0) {
                owner->GetScoreCard()->ExpectCards(card->GetCategory(), CardsCredited[s],
                                                   card->GetDeck());
                // Zeroing makes the owner's later cards skip the announcement, so the full number
                // is expected once, and it leaves the count clean for the next bed.
                CardsCredited[s] = 0;
            }
            // The score card's expected count is what the payout waits for.
            MoveCardToScoreCard(card, s);
        }
        if (PayoutBackdrop != nullptr)
            PayoutBackdrop->StartHide();
        return false;
    }
    // 4. A bonus hand-out.
    if (PayoutSeat < kNoPayoutSeat) {
        const int s = PayoutSeat;
        // The debt below drops even when the stack has run empty; otherwise the hand-out would
        // never end.
        if (CountBonusStack() > 0) {
            HovBonusCard* card = TopBonusCard();
            if (!GetPlayer(s)->IsHuman())
                card->SetFaceDown(true);
            MoveBonusCardToPlayer(card, s, true);
            AddMovingBonusCard(card);
        }
        // One card goes out per call. After the last one PayoutSeat is reset, and the next call
        // returns to the announcements.
        if (--BonusOwed[s] <= 0) {
            BonusOwed[s] = 0;
            PayoutSeat = kNoPayoutSeat;
        }
        Delay = ScaledDelay(35);
        return false;
    }
    // 5. Announcements.
    HovLevel* level = Level();
    // The counter outlasts the call and does not advance after an announcement. The same seat is
    // looked at again next time, so it can have its bonus cards first and then the message for all
    // categories.
    while (PayoutCounter < kSeatCount) {
        const int s = (PayoutCounter + CurrentSeat) % kSeatCount;
        HovPlayer* seat = GetPlayer(s);
        if (BonusOwed[s] > 0) {
            // Naming the seat sends the next call into the hand-out above, after the delay has
            // given time to read the line.
            PayoutSeat = s;
            std::string line =
                FormatText(HovTexts::kBonusCardsFor, seat->GetDisplayName(true), BonusOwed[s]);
            if (BonusOwed[s] != 1)
                line = FormatText(HovTexts::kPluralFormat, line);
            StatusText = FormatText(HovTexts::kExclamation, line);
            Delay = ScaledDelay(35);
            return false;
        }
        if (seat->MeetsEndCondition() && !seat->WasAllCategoriesAnnounced() &&
            !level->HasAllCategoriesBonus()) {
            // A bonus of nothing is not announced.
            seat->MarkAllCategoriesAnnounced();
        }
        if (seat->MeetsEndCondition() && !seat->WasAllCategoriesAnnounced()) {
            App->PlayGameSound(HovSounds::kAllCategories);
            StatusText = seat->IsHuman()
                             ? FormatText(HovTexts::kHumanAllBeds, level->GetAllCategoriesBonus())
                             : FormatText(HovTexts::kSeatAllBeds, seat->GetName(),
                                          level->GetAllCategoriesBonus());
            Delay = ScaledDelay(200);
            // Without this mark the loop would announce the same seat again on every call, since
            // the counter has not moved.
            seat->MarkAllCategoriesAnnounced();
            App->ShowTip(HovTips::kAllCategoriesTrigger);
            if (HovScoreCard* scoreCard = seat->GetScoreCard()) {
                const Tamo::Point at = scoreCard->GetScreenPosition();
                App->SetTipHighlight(
                    Tamo::Rect(at.x + 1, at.y + 1, scoreCard->width - 5, scoreCard->height - 5),
                    false);
            }
            return false;
        }
        ++PayoutCounter;
    }
    // 6. The next completed bed.
    if (PayoutBackdrop != nullptr && PayoutBackdrop->visible)
        return false;
    // The beds share the upper row and the backdrop, so one is laid out per call and the next
    // waits until the backdrop has gone.
    for (HovCardProject* project : Projects) {
        if (project->IsComplete()) {
            LayOutCompletedProject(project);
            return false;
        }
    }
    // The multipliers are brought up to date after the last bed has been delivered, just before
    // the caller is told that all is done.
    for (HovPlayer* seat : Seats) {
        if (seat != nullptr && seat->GetScoreCard() != nullptr)
            seat->GetScoreCard()->UpdateMultipliers();
    }
    return true;
}

// ---- Card reveal ----

void HovBoard::StartCardReveal(HovCard* card) {
    assert(card != nullptr);
    RevealCard = card;
    card->SetRevealing(true);
    // The stages count down from 6 to 1, and each lasts the same number of updates.
    RevealStage = 6;
    RevealStageLength = RevealTimer = ScaledDelay(30);
}

// One step per call; true comes on the call after the last stage has ended, when RevealCard is
// already null.
bool HovBoard::StepCardReveal() {
    if (RevealCard == nullptr)
        return true;
    // 1. The event card flies to the card it reveals.
    if (GetEventKind() == kCardRevealKind && ExtraStack != nullptr) {
        // Taking the card changes what GetEventKind returns, so this flight starts once for a
        // reveal.
        HovBonusCard* event = TakeEventCard();
        const Tamo::Point card = RevealCard->GetScreenPosition();
        const Tamo::Point board = GetScreenPosition();
        // The card is centred on the tab and screen positions are turned into board ones. With the
        // card at 300, its tab at 40, a width of 80 and the board at 100, x is 300 + 40 - 40 - 100
        // + 15 = 215.
        MoveBonusCardToExtraStack(
            event, card.x + RevealCard->GetTabX() - HovBonusCard::BonusCardWidth / 2 - board.x + 15,
            card.y - HovBonusCard::BonusCardHeight / 2 - board.y - 7);
        AddMovingBonusCard(event);
        Delay = ScaledDelay(30);
        return false;
    }
    // 2.
    if (GetExtraKind() == kCardRevealKind) {
        // The event card is deleted once it is found on the extra stack, and the sound plays once
        // because the stack is then empty.
        ClearExtraStack();
        App->PlayGameSound(HovSounds::kRevealEnd);
    }
    // 3.
    if (RevealTimer > 0) {
        --RevealTimer;
        return false;
    }
    // 4.
    if (RevealStage <= 1) {
        RevealCard->SetRevealing(false);
        RevealCard = nullptr;
        return false;
    }
    // 5.
    --RevealStage;
    RevealTimer = RevealStageLength;
    HovPlayer* current = GetPlayer(CurrentSeat);
    // Stages 4 and 2 begin where CardRevealScale is 0, so the mark and the owner change at the
    // moment the card has no width to show it.
    if (RevealStage == 4)
        RevealCard->SetMarkOwner(current);
    else if (RevealStage == 2) {
        RevealCard->SetOwner(current);
        RevealCard->SetMarkOwner(nullptr);
    }
    return false;
}

// ---- Pile reveal ----

void HovBoard::StartPileReveal(HovCardList* pile) {
    assert(pile != nullptr);
    RevealPile = pile;
    RevealPileLeft = pile->GetCount();
    // The length of a step is kept beside the running timer; it refills the timer and is the
    // divisor in the scale curve.
    RevealPileStep = RevealPileTimer = ScaledDelay(80);
    if (HovPlayer* current = GetPlayer(CurrentSeat);
        current != nullptr && current->ChoosesByClick()) {
        SetFilledProjectsEnabled(false);
        StatusText.clear();
    }
}

bool HovBoard::StepPileReveal() {
    if (RevealPile == nullptr)
        return true;
    // 1.
    if (GetEventKind() == kPileRevealKind && ExtraStack != nullptr) {
        HovBonusCard* event = TakeEventCard();
        // The pile's own x and y are used as they are, with no board origin taken off as in
        // StepCardReveal, which starts from screen positions.
        MoveBonusCardToExtraStack(
            event, RevealPile->x + (RevealPile->width - HovBonusCard::BonusCardWidth) / 2,
            RevealPile->y - HovBonusCard::BonusCardHeight / 2 - 7);
        AddMovingBonusCard(event);
        Delay = ScaledDelay(30);
        return false;
    }
    // 2.
    if (GetExtraKind() == kPileRevealKind)
        ClearExtraStack();
    // 3.
    if (RevealPileTimer > 0) {
        // True on the first update of each card's step alone, so the sound plays once. The cards
        // come up from the last to the first.
        if (RevealPileTimer == RevealPileStep && RevealPileLeft > 0) {
            App->PlayGameSound(HovSounds::kRevealCard);
            RevealPile->GetCard(RevealPileLeft - 1)->SetRevealing(true);
        }
        --RevealPileTimer;
        return false;
    }
    // 4.
    if (RevealPileLeft > 0) {
        // The card loses its tab and owner when its step is over. The timer is refilled even after
        // the last card, so a step with nothing to reveal passes before the cards leave.
        --RevealPileLeft;
        HovCard* card = RevealPile->GetCard(RevealPileLeft);
        card->SetRevealing(false);
        card->SetTab(false);
        card->SetOwner(nullptr);
        RevealPileTimer = RevealPileStep;
        return false;
    }
    // 5.
    if (RevealPile->GetCount() > 0) {
        // The emptied cards go back to the draw pile one per call from the end, with a longer
        // pause after the last.
        HovCard* card = RevealPile->TakeCard(RevealPile->GetCount() - 1);
        MoveCardToDrawPile(card);
        AddMovingCard(card);
        if (RevealPile->GetCount() == 0)
            Delay = ScaledDelay(100);
        return false;
    }
    // The caller still gets false here; the next call finds no pile and reports the end.
    RevealPile = nullptr;
    return false;
}

// ---- Reveal curves ----

namespace {

// Runs from 1 at the start of a step to 0 at its end. A length of zero gives 0, which avoids
// dividing by it.
float Share(int timer, int length) {
    return length > 0 ? static_cast<float>(timer) / static_cast<float>(length) : 0.0f;
}

float PileRevealScale(float b) {
    // Over the first fifth the scale grows from 1 to 1.35, then it shrinks to 0.1. The two pieces
    // meet at b = 0.8: 1 + 0.2 * 1.75 and 1.25 + 0.1 are both 1.35.
    return b > 0.8f ? 1.0f + (1.0f - b) * 0.35f / 0.2f : b * 1.25f / 0.8f + 0.1f;
}

}  // namespace

// A running pile reveal takes precedence over a card reveal; with neither the scale is 1.
float HovBoard::CardRevealScale() const {
    if (RevealPile != nullptr)
        return PileRevealScale(Share(RevealPileTimer, RevealPileStep));
    if (RevealCard == nullptr)
        return 1.0f;
    const float b = Share(RevealTimer, RevealStageLength);
    // The stages join without a jump because b falls from 1 to 0 in each: 1 to 1.25, down to 0, up
    // to 1.25, down to 0, up to 1.25 and back to 1.
    switch (RevealStage) {
        case 6:
            return 1.0f + (1.0f - b) * 0.25f;
        case 5:
        case 3:
            return b * 1.25f;
        case 4:
        case 2:
            return (1.0f - b) * 1.25f;
        case 1:
            return b * 0.25f + 1.0f;
        default:
            return 1.0f;
    }
}

float HovBoard::CardRevealOffset() const {
    if (RevealPile != nullptr)
        return PileRevealScale(Share(RevealPileTimer, RevealPileStep));
    if (RevealCard == nullptr)
        return 1.0f;
    // During the two flips this stays at 1.25 while the scale goes through 0; before and after
    // them both values are the same.
    if (RevealStage >= 2 && RevealStage <= 5)
        return 1.25f;
    return CardRevealScale();
}

float HovBoard::CardRevealAlpha() const {
    if (RevealPile != nullptr || RevealCard == nullptr)
        return 0.0f;
    // The value rises from 0 to 0.5 in stage 4 and from 0.5 to 1 in stage 3. Stage 2, where the
    // card gets its owner, is back at 0.
    const float b = Share(RevealTimer, RevealStageLength);
    if (RevealStage == 4)
        return 0.5f - 0.5f * b;
    if (RevealStage == 3)
        return 1.0f - 0.5f * b;
    return 0.0f;
}

bool HovBoard::IsCardRevealFlipping() const {
    // Covers the stages between the two changes at scale 0, which are also the ones where
    // CardRevealAlpha can be above 0.
    return RevealPile == nullptr && RevealCard != nullptr && (RevealStage == 3 || RevealStage == 4);
}
