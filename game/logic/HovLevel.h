#pragma once
// First form of a level definition: its number and the category tables the cards,
// piles and bonus cards read. The level files fill the rest.
#include <string>

#include "framework/widgets/Widget.h"

class HovLevel : public Tamo::Widget {
public:
    explicit HovLevel(int number) : Index(number) {}
    int GetNumber() const { return Index; }

    int GetCategoryCount() const { return CategoryCount; }
    int GetCategoryCards(int c) const { return CardsPerCategory[c]; }
    int GetSetSize(int c) const { return SetSizes[c]; }
    int GetCopiesPerDeck(int i) const { return CopiesPerDeck[i]; }
    int GetCategoryRelation(int i) const { return CategoryRelations[i]; }
    const std::string& GetCardImageName(int c) const { return CardImageNames[c]; }
    int GetDeckSize() const { return DeckSize; }
    int GetBonusCardsPerCategory() const { return BonusCardsPerCategory; }

    int Index;
    int CategoryCount = 0;
    int CardsPerCategory[6] = {};
    int SetSizes[6] = {};
    int CopiesPerDeck[12] = {};
    int CategoryRelations[36] = {};
    std::string CardImageNames[6];
    int DeckSize = 0;
    int BonusCardsPerCategory = 0;
};
