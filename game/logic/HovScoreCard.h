#pragma once
// First form of a seat's score card: the counters and chain depth the piles' set
// search reads, and the arrivals the flying cards are handed to.
#include "framework/widgets/Widget.h"

class HovBonusCard;
class HovCard;

class HovScoreCard : public Tamo::Widget {
public:
    unsigned GetCounter(int deck, int category) const { return Counters[category][deck]; }
    // The largest depth + 1 over the related categories not yet started; 0 when none.
    int GetChainDepth(int c) const;
    void AddCard(HovCard* card);
    void AddBonusCard(HovBonusCard* card);

    unsigned Counters[6][2] = {};
};
