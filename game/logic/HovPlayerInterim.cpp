// Interim seat operations that the card table calls: set-up of the seat's piles,
// the bonus-pile bookkeeping, the end condition and an interim turn that takes the
// first offered card into the hand. The seat's own sources replace this file.
#include <cassert>

#include "framework/graphics/fonts/ImageFont.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextTable.h"

namespace {

// The widest a seat's name may draw, in the units that StringWidth returns.
constexpr int kNameWidth = 62;

}  // namespace

// Allocates the seat's widgets without looking for earlier ones, so a seat that is set up again
// needs ReleasePiles first. Each widget becomes a child and is then placed by fixed coordinates,
// which differ between the human's and a computer's panel.
void HovPlayer::SetupPlayer(const std::string& name, HovBoard* board, int seatIndex,
                            Tamo::Image* portrait, Tamo::Image* ownerMark, Tamo::Image* badge1,
                            Tamo::Image* badge2, int kind, bool linearMultipliers, bool sloppy,
                            bool novice, bool setMode, bool nameFlag) {
    Board = board;
    Name = name;
    if (NameFont != nullptr) {
        // Cuts one char at a time from the end until the name fits, and may end with an empty
        // name. Without a font the name stays whole.
        while (!Name.empty() && NameFont->StringWidth(Name) > kNameWidth)
            Name.pop_back();
    }
    NameFlag = nameFlag;
    SeatIndex = seatIndex;
    Portrait = portrait;
    OwnerMark = ownerMark;
    Badge1 = badge1;
    Badge2 = badge2;
    GameMode = gActiveLevel != nullptr ? gActiveLevel->GetGameMode() : 0;
    Kind = kind;
    LinearMultipliers = linearMultipliers;
    SetMode = setMode;
    Novice = novice;
    // With 60, AcceptsPick takes a better choice only on a draw of 60 or more below 100, so about
    // 40 times in 100.
    if (sloppy)
        Sloppiness = 60;
    const bool human = IsHuman();
    // Only a computer seat gets the single BonusPile here. TakeBonusCard therefore treats that
    // pile as optional and also looks through the kind and category piles.
    if (human) {
        Hand = new HovCardList(true, false, false);
        AddChild(Hand);
    } else {
        Hand = new HovCardList(true, true, true);
        AddChild(Hand);
        BonusPile = new HovBonusCardList(true, true, false, true);
        AddChild(BonusPile);
    }
    PendingPile = new HovBonusCardList(false, true, human, false);
    SecondPile = new HovBonusCardList(false, false, human, false);
    ScoreCard = new HovScoreCard(this, SetMode);
    Row = new HovCardArray(70);
    AddChild(PendingPile);
    AddChild(SecondPile);
    AddChild(ScoreCard);
    AddChild(Row);
    if (human) {
        Hand->MoveTo(105, 12);
        PendingPile->MoveTo(15, 24);
        SecondPile->MoveTo(15, 24);
        ScoreCard->MoveTo(367, 100);
        Row->MoveTo(57, 123);
    } else {
        Hand->MoveTo(103, 65);
        BonusPile->MoveTo(103, 5);
        PendingPile->MoveTo(11, 50);
        SecondPile->MoveTo(11, 50);
        ScoreCard->MoveTo(193, 14);
        Row->MoveTo(5, 35);
    }
    // This link outlives the set-up, so ReleasePiles takes it off again before either pile is
    // released.
    PendingPile->SetFollower(SecondPile);
    OwnsPiles = true;
}

HovPlayer::~HovPlayer() {
    if (OwnsPiles)
        ReleasePiles();
}

// The children are detached first, so no widget is still listed as a child when it is released.
// Clearing OwnsPiles at the end keeps the destructor from doing the work a second time.
void HovPlayer::ReleasePiles() {
    RemoveAllChildren(false, false);
    CardInFlight = nullptr;
    HovGameHost* host = HovCard::Host;
    // Takes the pointer by reference and nulls it, so releasing twice does nothing. With a host
    // the deletion is put off through DeleteLater; without one the widget goes at once.
    auto release = [host](auto*& widget) {
        if (widget != nullptr) {
            if (host != nullptr)
                host->DeleteLater(widget);
            else
                delete widget;
        }
        widget = nullptr;
    };
    if (PendingPile != nullptr)
        PendingPile->SetFollower(nullptr);
    release(Hand);
    release(BonusPile);
    release(PendingPile);
    release(SecondPile);
    for (HovBonusCardList*& pile : KindPiles)
        release(pile);
    for (HovBonusCardList*& pile : CategoryPiles)
        release(pile);
    // The entries are null by now. Emptying the vectors matters because TakeBonusCard uses their
    // piles without a null test.
    KindPiles.clear();
    CategoryPiles.clear();
    release(ScoreCard);
    release(Row);
    Portrait = OwnerMark = Badge1 = Badge2 = nullptr;
    Board = nullptr;
    OwnsPiles = false;
}

bool HovPlayer::TakeTurn(bool newTurn) {
    if (Board == nullptr)
        return true;
    if (newTurn)
        CardInFlight = nullptr;
    // Game mode 1: the marked seat first fills the lower row.
    if (GameMode == 1 && Board->GetSelectedSeat() == SeatIndex && TurnState == 0) {
        // False means the row is still filling, so the turn waits. TurnState 1 then keeps later
        // updates of this turn from filling again, and the turn's end puts it back to 0.
        if (!Board->RefillCardRow())
            return false;
        if (Board->IsGameOver())
            return true;
        TurnState = 1;
    }
    // The card taken by an earlier update ends the turn once it has come to rest: an interim turn
    // takes one card at most.
    if (CardInFlight != nullptr) {
        if (!CardInFlight->IsAtRest())
            return false;
        CardInFlight = nullptr;
        TurnState = 0;
        return true;
    }
    if (Board->CountOfferedCards() == 0) {
        TurnState = 0;
        return true;
    }
    HovCard* card = Board->GetOfferedCard(0);
    if (!IsHuman())
        card->SetFaceDown(true);
    Board->MoveCardToHand(card, SeatIndex, true);
    Board->AddMovingCard(card);
    // Remembered so that the next update waits for this card instead of taking another.
    CardInFlight = card;
    return false;
}

bool HovPlayer::IsAwaitingInput() const {
    return false;
}

// Needs the level's progress to have reached its threshold, then looks for one category that falls
// short. A level with no categories passes.
bool HovPlayer::MeetsEndCondition() const {
    HovLevel* level = gActiveLevel;
    if (level == nullptr || level->GetProgress() < level->GetScoringProgressThreshold())
        return false;
    if (ScoreCard == nullptr)
        return false;
    const int n = level->GetCategoryCount();
    for (int c = 0; c < n; ++c) {
        const unsigned deck0 = ScoreCard->GetCounter(0, c);
        const unsigned deck1 = ScoreCard->GetCounter(1, c);
        // In set mode one deck must hold the full set by itself; the two are not added. With a set
        // size of 0 and 5 cards in the category, counts of 3 and 4 fail while 5 and 0 pass.
        // Outside set mode one card of either deck is enough.
        if (SetMode) {
            const int setSize = level->GetSetSize(c);
            const auto full =
                static_cast<unsigned>(setSize != 0 ? setSize : level->GetCategoryCards(c));
            if (deck0 < full && deck1 < full)
                return false;
        } else if (deck0 + deck1 == 0) {
            return false;
        }
    }
    return true;
}

std::string HovPlayer::GetDisplayName(bool capital) const {
    if (IsHuman())
        return GetString(capital ? 397 : 396);
    return Name;
}

void HovPlayer::SetActive(bool active) {
    Active = active;
    mouseVisible = active;
    SetDisabled(!active);
}

HovCard* HovPlayer::GetHandCard(int n) const {
    return Hand != nullptr && n >= 0 && n < Hand->GetCount() ? Hand->GetCard(n) : nullptr;
}

// Unlike GetHandCard this removes the card from the hand, so the caller has to put it somewhere. A
// position out of range gives null and leaves the hand as it was.
HovCard* HovPlayer::TakeHandCard(int n) {
    return Hand != nullptr && n >= 0 && n < Hand->GetCount() ? Hand->TakeCard(n) : nullptr;
}

// Treats the piles as one long list: BonusPile, then the kind piles, then the category piles. With
// 3 cards in the first pile, n = 4 becomes 1 and takes the second card of the next pile. A
// negative n gives null.
HovBonusCard* HovPlayer::TakeBonusCard(int n) {
    std::vector<HovBonusCardList*> order;
    if (BonusPile != nullptr)
        order.push_back(BonusPile);
    order.insert(order.end(), KindPiles.begin(), KindPiles.end());
    order.insert(order.end(), CategoryPiles.begin(), CategoryPiles.end());
    for (HovBonusCardList* pile : order) {
        if (n < pile->GetCount())
            return n >= 0 ? pile->TakeCard(n) : nullptr;
        n -= pile->GetCount();
    }
    return nullptr;
}

HovBonusCardList* HovPlayer::AddBonusPileForKind(int kind) {
    auto* pile = new HovBonusCardList(false, true, true, true);
    pile->SetKind(kind);
    KindPiles.push_back(pile);
    AddChild(pile);
    // The pile is already in its vector, hence the minus 1. Kind and category piles share the
    // count: the first three stand at x 105, 193 and 281, and the fourth is back at 105.
    pile->MoveTo(105 + 88 * static_cast<int>((KindPiles.size() + CategoryPiles.size() - 1) % 3),
                 115);
    return pile;
}

HovBonusCardList* HovPlayer::AddCategoryBonusPile(int kind) {
    auto* pile = new HovBonusCardList(false, false, true, true);
    pile->SetKind(kind);
    CategoryPiles.push_back(pile);
    AddChild(pile);
    // Takes the next column of the same count as the kind piles, but in a lower line.
    pile->MoveTo(105 + 88 * static_cast<int>((KindPiles.size() + CategoryPiles.size() - 1) % 3),
                 181);
    return pile;
}
