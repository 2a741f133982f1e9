#pragma once
// What the card piles and the bonus-card stacks share: the shuffle, the depth order
// rebuilt from the list, the stack that shows its top two cards, the container
// update and the hand-over of the cards a container still holds when it goes.
#include <vector>

#include "framework/util/RandomGenerator.h"
#include "framework/widgets/Widget.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovTableHost.h"

namespace HovPileOrder {

// Ten passes; in each, every position in turn: its card is taken out and put back
// at one of the positions 0..n - 2 of the shortened list, never at its end. Exactly
// 10 x n draws for n >= 2, none below.
template <class Card>
void Shuffle(std::vector<Card*>& cards) {
    const int n = static_cast<int>(cards.size());
    if (n <= 1)
        return;
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = 0; i < n; ++i) {
            Card* card = cards[static_cast<size_t>(i)];
            cards.erase(cards.begin() + i);
            const int r = Tamo::RandomBelow((n - 1) * 1031);
            cards.insert(cards.begin() + r / 1031, card);
        }
    }
}

// The first card to the back, each following one just in front of the one before.
template <class Card>
void Restack(Tamo::WidgetContainer& container, const std::vector<Card*>& cards) {
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i == 0)
            container.LowerChild(cards[i]);
        else
            container.PlaceChildInFront(cards[i], cards[i - 1]);
    }
}

// A stack shows its top two cards: of the last three positions the first is hidden.
template <class Card>
void ShowTopTwo(const std::vector<Card*>& cards) {
    const int count = static_cast<int>(cards.size());
    for (int i = count - 3; i < count; ++i) {
        if (i >= 0)
            cards[static_cast<size_t>(i)]->SetVisible(i != count - 3);
    }
}

// After a shuffle a stack is placed at once: only its top two cards show, every
// card at (0, 0) and the top one at (topX, topY).
template <class Card>
void PlaceShuffledStack(const std::vector<Card*>& cards, int topX, int topY) {
    const int n = static_cast<int>(cards.size());
    for (int i = 0; i < n; ++i) {
        cards[static_cast<size_t>(i)]->SetVisible(i > n - 3);
        cards[static_cast<size_t>(i)]->MoveTo(0, 0);
    }
    if (n > 1)
        cards.back()->MoveTo(topX, topY);
}

// The piles', rows' and stacks' update: standing still while the game pauses.
inline void ContainerUpdate(Tamo::Widget& container) {
    if (PauseCounter > 0)
        return;
    container.Tamo::Widget::Update();
    container.Invalidate();
}

// A card the going container still holds goes to the application's deletion, or at
// once without an application (tests).
inline void Discard(HovTableHost* host, Tamo::Widget* card) {
    // A card that ends on a score card may still be on the table's moving lists; the
    // table forgets it before it goes.
    if (host != nullptr && host->GetBoard() != nullptr)
        host->GetBoard()->ForgetMovingPiece(card);
    if (host != nullptr)
        host->DeleteLater(card);
    else
        delete card;
}

}  // namespace HovPileOrder
