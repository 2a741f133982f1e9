#pragma once
// What the computer's search and its action-card decisions read of a seat and of the
// level's categories, in one place for both.
#include "game/logic/HovCard.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"

namespace HovSeatRatings {

// The cards a category's set or collection needs.
inline int Need(int c) {
    const int size = CategoryTables.SetSizes[c];
    return size > 0 ? size : CategoryTables.CardsPerCategory[c];
}

inline bool SetSized(int c) {
    return CategoryTables.SetSizes[c] > 0;
}

// The seat's score-card counter of a category and deck; 0 without a score card.
inline int Counter(const HovPlayer& seat, int c, int d) {
    const HovScoreCard* card = seat.GetScoreCard();
    return card != nullptr ? static_cast<int>(card->GetCounter(d, c)) : 0;
}

// The cards of one category and deck that form a run from `first` of a sorted
// multiset: a set counts the copies of its first card, a collection its distinct
// cards, and repeats of a collection's card are its duplicates. `counted` sees each
// further counted index. Answers the position after the run.
template <typename Counted>
unsigned CountRun(const MoveChoice* records, unsigned n, unsigned first, int& m, int& duplicates,
                  Counted counted) {
    const int c = records[first].category;
    const int d = records[first].deck;
    const bool sized = SetSized(c);
    m = 1;
    duplicates = 0;
    int last = records[first].index;
    unsigned j = first + 1;
    for (; j < n && records[j].category == c && records[j].deck == d; ++j) {
        const int index = records[j].index;
        if (sized) {
            if (index == last)
                ++m;
        } else if (index != last) {
            ++m;
            last = index;
            counted(index);
        } else {
            ++duplicates;
        }
    }
    return j;
}

}  // namespace HovSeatRatings
