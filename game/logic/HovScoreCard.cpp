#include "game/logic/HovScoreCard.h"

#include "game/logic/HovBonusCard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovPileOrder.h"

namespace {

// Cut at the category count: a cycle of empty categories cannot recurse for ever.
int ChainDepth(const HovScoreCard& card, int c, int depthLeft) {
    const int n = CategoryTables.CategoryCount;
    if (depthLeft <= 0)
        return 0;
    int deepest = 0;
    for (int i = 0; i < n; ++i) {
        if (CategoryTables.CategoryRelations[c * n + i] == 0)
            continue;
        if (card.GetCounter(0, i) + card.GetCounter(1, i) != 0)
            continue;
        const int d = ChainDepth(card, i, depthLeft - 1) + 1;
        if (d > deepest)
            deepest = d;
    }
    return deepest;
}

}  // namespace

int HovScoreCard::GetChainDepth(int c) const {
    return ChainDepth(*this, c, CategoryTables.CategoryCount);
}

void HovScoreCard::AddCard(HovCard* card) {
    // The first form credits nothing: the card is gone once it arrives.
    if (card->Parent() != nullptr)
        card->Parent()->RemoveChild(card);
    HovPileOrder::Discard(HovPiece::Host, card);
}

void HovScoreCard::AddBonusCard(HovBonusCard* card) {
    if (card->Parent() != nullptr)
        card->Parent()->RemoveChild(card);
    HovPileOrder::Discard(HovPiece::Host, card);
}
