// The computer's move search: the sorted multiset of the cards a seat would hold, its
// worth, and the three incremental searches (which card to take, to discard, to lay on
// a project) that evaluate one choice per update.
//
// Every score is a float with float constants, and ties are exact equality: a double
// anywhere in these sums would split ties the game's draws are meant to settle.
#include <cstdio>

#include "framework/util/RandomGenerator.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/HovSeatRatings.h"

namespace {

// BestScore holds this until a choice is accepted, and AcceptsPick tests for exactly this value to
// recognise the first one.
constexpr float kNothingAccepted = -99999.0f;

using HovSeatRatings::Counter;
using HovSeatRatings::Need;
using HovSeatRatings::SetSized;

// 1 - 0.1 x (need - 2), in float.
float BaseWorth(int need) {
    // A need of 2 gives 1.0, 3 gives 0.9 and 4 gives 0.8: larger sets start slightly lower.
    return 1.0f - 0.1f * static_cast<float>(need - 2);
}

// The step bonus of a run that earns one at count k.
float StepBonus(int need, int k) {
    // One card earns nothing. A need of 3 pays 2 at the second card and 8 at the third; a need of
    // 4 pays 1, 4 and 13. The values are totals for count k, not amounts to be added up.
    if (k < 2)
        return 0.0f;
    if (need == 2)
        return 5.0f;
    if (need == 3)
        return k == 2 ? 2.0f : 8.0f;
    return k == 2 ? 1.0f : k == 3 ? 4.0f : 13.0f;
}

float Multiplier(const HovPlayer& seat, int c) {
    const HovScoreCard* card = seat.GetScoreCard();
    // A seat without a score card rates with the neutral factor 1.
    return card != nullptr ? card->GetMultiplier(c) : 1.0f;
}

int ChainDepth(const HovPlayer& seat, int c) {
    const HovScoreCard* card = seat.GetScoreCard();
    return card != nullptr ? card->GetChainDepth(c) : 0;
}

MoveChoice Choice(int category, int deck, int index) {
    MoveChoice m;
    // The three values are narrowed to 8 bits, so each must lie within -128 to 127.
    m.category = static_cast<int8_t>(category);
    m.deck = static_cast<int8_t>(deck);
    m.index = static_cast<int8_t>(index);
    return m;
}

}  // namespace

// ---- The multiset ----

bool HovPlayer::InsertCandidate(int category, int deck, int index) {
    // A full array refuses the card and reports it once. The false result tells EvaluatePick to
    // pass over the choice, so that it neither rates a list without the card nor removes a card it
    // never added.
    if (CandidateCount >= kCandidateCapacity) {
        if (!candidateOverflowLogged) {
            std::fprintf(stderr, "HovPlayer: seat %d holds more than %d cards to rate\n", SeatIndex,
                         kCandidateCapacity);
            candidateOverflowLogged = true;
        }
        return false;
    }
    const MoveChoice record = Choice(category, deck, index);
    const int key = record.Key();
    unsigned at = CandidateCount;
    // Greater keys move up by one until the place is found. Equal keys stay, so copies of one card
    // end up side by side, which the duplicate test in ScoreCandidate depends on.
    while (at > 0 && Candidates[at - 1].Key() > key) {
        Candidates[at] = Candidates[at - 1];
        --at;
    }
    Candidates[at] = record;
    ++CandidateCount;
    return true;
}

// The counterpart of InsertCandidate, and it expects the card to be in the list: the record it
// closes up over is chosen by key order alone, without a test for equality. Of several copies one
// goes.
void HovPlayer::RemoveCandidate(int category, int deck, int index) {
    if (CandidateCount == 0)
        return;
    const int key = Choice(category, deck, index).Key();
    // From the end, every greater record moves down over the last one not greater.
    unsigned at = CandidateCount - 1;
    while (at > 0 && Candidates[at].Key() > key)
        --at;
    for (unsigned i = at; i + 1 < CandidateCount; ++i)
        Candidates[i] = Candidates[i + 1];
    --CandidateCount;
}

float HovPlayer::ScoreCandidate() const {
    ++ScoringCount;
    const unsigned n = CandidateCount;
    float s = 0.0f;
    // Each further copy of a card costs 1 in a category that is not set-sized, so three copies
    // cost 2. Comparing neighbours is enough because the list is sorted.
    for (unsigned i = 1; i < n; ++i) {
        if (Candidates[i] == Candidates[i - 1] && !SetSized(Candidates[i].category))
            s -= 1.0f;
    }
    unsigned i = 0;
    while (i < n) {
        const int c = Candidates[i].category;
        const int d = Candidates[i].deck;
        const int x = Candidates[i].index;
        const bool sized = SetSized(c);
        const int need = Need(c);
        // The run's first card, then each further counted one of a collection, that a
        // started show bed would take (set mode only).
        const bool beds = SetMode && Board != nullptr;
        // The first card is tested here because the callback below is called only for the further
        // counted cards. Two cards that can join a started project add 40 in all.
        int joining = beds && Board->CanJoinStartedProject(c, d, x) ? 1 : 0;
        int m = 0;
        int duplicates = 0;
        i = HovSeatRatings::CountRun(Candidates, n, i, m, duplicates, [&](int index) {
            if (beds && Board->CanJoinStartedProject(c, d, index))
                ++joining;
        });

        float v = BaseWorth(need);
        for (int k = 0; k < joining; ++k)
            v += 20.0f;
        const int cnt = Counter(*this, c, d);
        int k = 0;
        // In set mode k drives the step bonus. With a need of 3 and 1 card already counted on the
        // score card, 2 in the hand complete the set and k is the 2 that were missing, worth 2.
        // With nothing counted, 4 in the hand give k = 3, worth 8. A set that is already full
        // earns 0.1 a card and no step.
        if (SetMode) {
            if (cnt >= need) {
                v += 0.1f * static_cast<float>(m);
            } else if (cnt + m >= need) {
                k = need - cnt;
            } else {
                v += 0.1f * static_cast<float>(m);
                k = cnt + m;
            }
        } else if (sized) {
            // Once such a set is started, more cards add 0.1 each and no step bonus. For a fresh
            // one with a need of 3, 5 cards give 0.2 for the two spare ones and the bonus for 3.
            if (cnt > 0) {
                v += 0.1f * static_cast<float>(m);
            } else if (m >= need) {
                v += 0.1f * static_cast<float>(m - need);
                k = need;
            } else {
                k = m;
            }
        } else {
            // A collection has no upper limit here; StepBonus itself stays at its highest value
            // for larger counts.
            k = m;
        }
        v += StepBonus(need, k);
        // The chain depth works on the distance from 1, not on the worth itself. Each level halves
        // a gain and doubles a loss: 9 at depth 2 goes 8, 4, 2 and ends as 3, while 0.8 at depth 1
        // ends as 0.6.
        float w = v - 1.0f;
        for (int depth = ChainDepth(*this, c); depth > 0; --depth)
            w = w >= 0.0f ? w * 0.5f : w * 2.0f;
        const float worth = w + 1.0f;
        s += Multiplier(*this, c) * worth;
    }
    return s;
}

// ---- Ratings of a placement ----

float HovPlayer::RateProjectPlacement(int category, int deck, int index) const {
    // The result 0 stands for "no project takes this card", and EvaluatePlacement switches to
    // another rating on it.
    const HovCardProject* project =
        Board != nullptr ? Board->FindProject(category, deck, index) : nullptr;
    if (project == nullptr)
        return 0.0f;
    const int need = Need(category);
    // The plus 1 is the card about to be laid.
    const int own = project->CountOwnedBy(this) + 1;
    const int cnt = Counter(*this, category, deck);
    float v = BaseWorth(need);
    int k = 0;
    // Here k is the whole need when the set gets full, not the missing part as in ScoreCandidate.
    // With a need of 3, 1 counted and 2 own cards, v is 0.9 + 0.5 and the 18 below brings it to
    // 19.4.
    if (cnt >= need) {
        v += 0.1f * static_cast<float>(own);
    } else if (cnt + own >= need) {
        v += 0.25f * static_cast<float>(own);
        k = need;
    } else {
        v += 0.2f * static_cast<float>(own);
        k = cnt + own;
    }
    if (k >= 2) {
        if (need == 2)
            v += 15.0f;
        else if (need == 3)
            v += k == 2 ? 12.0f : 18.0f;
        else
            v += k == 2 ? 11.0f : k == 3 ? 14.0f : 23.0f;
    }
    // This step looks at the project's size with the new card, whoever owns the others. If the
    // project above grows from 2 to 3 cards, 8 more make 27.4 before the multiplier.
    v += StepBonus(need, project->GetCount() + 1);
    return Multiplier(*this, category) * v;
}

// Rates what the hand holds of one category and deck. The candidate list still contains the card
// that is to be laid, so it counts too. If no such run is found, m stays 0.
float HovPlayer::RateHandRun(int category, int deck) const {
    unsigned i = 0;
    while (i < CandidateCount &&
           !(Candidates[i].category == category && Candidates[i].deck == deck))
        ++i;
    int m = 0;
    int duplicates = 0;
    if (i < CandidateCount)
        HovSeatRatings::CountRun(Candidates, CandidateCount, i, m, duplicates, [](int) {});
    const int need = Need(category);
    const int cnt = Counter(*this, category, deck);
    float v = BaseWorth(need);
    int k = 0;
    if (cnt >= need) {
        v += 0.1f * static_cast<float>(m);
    } else if (cnt + m >= need) {
        v += 0.25f * static_cast<float>(m);
        // Only the missing cards count for the step: with a need of 4, 1 counted and 3 in the
        // hand, v is 0.8 + 0.75 + 4 = 5.55.
        k = need - cnt;
    } else {
        v += 0.2f * static_cast<float>(m);
        k = cnt + m;
    }
    v += StepBonus(need, k);
    // Copies raise the rating by 0.3 each, outside the multiplier, so a card held twice is laid
    // sooner.
    return Multiplier(*this, category) * v + 0.3f * static_cast<float>(duplicates);
}

// Tells whether the project could bring another seat its last open category while not doing the
// same for this seat.
bool HovPlayer::HelpsOpponentFinish(int category, int deck, int index) const {
    const HovCardProject* project =
        Board != nullptr ? Board->FindProject(category, deck, index) : nullptr;
    if (project == nullptr)
        return false;
    const int need = Need(category);
    const int n = CategoryTables.CategoryCount;
    bool self = false;
    bool other = false;
    for (int i = 0; i < HovBoard::kSeatCount; ++i) {
        const HovPlayer* seat = Board->GetPlayer(i);
        const HovScoreCard* card = seat != nullptr ? seat->GetScoreCard() : nullptr;
        // Only a seat that lacks exactly one category, and lacks this very one, can finish through
        // the project.
        if (card == nullptr || card->CountFilledCategories() != n - 1 ||
            card->GetCategoryState(category) != 0)
            continue;
        const int own = project->CountOwnedBy(seat);
        const int cnt = Counter(*seat, category, deck);
        // The seats are measured differently: this one against the cards now lying on the project,
        // the others against the set's need. With a need of 4, an opponent with 1 counted and 3 of
        // his cards on the project reaches it.
        if (seat == this)
            self = self || cnt + own >= project->GetCount();
        else
            other = other || cnt + own >= need;
    }
    return other && !self;
}

// ---- The searches ----

int HovPlayer::SearchBestPick() {
    // The three searches share the candidate list, position, best score and choices. Before
    // changing from one kind to another, SearchReset must be set.
    return RunSearch(SearchKind::Pick);
}
int HovPlayer::SearchBestDiscard() {
    return RunSearch(SearchKind::Discard);
}
int HovPlayer::SearchBestPlacement() {
    return RunSearch(SearchKind::Placement);
}

int HovPlayer::CountSearchChoices(SearchKind kind) const {
    if (kind == SearchKind::Pick)
        return Board != nullptr ? Board->CountOfferedCards() : 0;
    return GetHandCount();
}

// Describes a choice by the card's identity instead of its position, so that RunSearch can find it
// again after the positions have shifted.
bool HovPlayer::DescribeSearchChoice(SearchKind kind, int n, MoveChoice& choice) const {
    if (kind == SearchKind::Pick) {
        int source = 0, category = 0, deck = 0, index = 0;
        if (Board == nullptr || !Board->DescribeOfferedCard(n, source, category, deck, index))
            return false;
        choice = Choice(category, deck, index);
        return true;
    }
    const HovCard* card = GetHandCard(n);
    if (card == nullptr)
        return false;
    choice = Choice(card->GetCategory(), card->GetDeck(), card->GetIndexInCategory());
    return true;
}

// Answers -1 while it is still working and a position in the offer or the hand when it has a
// result, so callers simply ask again on the next update. SearchReset makes it load the hand
// afresh.
int HovPlayer::RunSearch(SearchKind kind) {
    if (SearchReset) {
        CandidateCount = 0;
        BestScore = kNothingAccepted;
        SearchPosition = 0;
        for (MoveChoice& slot : BestChoices)
            slot = MoveChoice();
        for (int i = 0, n = GetHandCount(); i < n; ++i) {
            const HovCard* card = GetHandCard(i);
            InsertCandidate(card->GetCategory(), card->GetDeck(), card->GetIndexInCategory());
        }
        SearchReset = false;
    }
    const int choices = CountSearchChoices(kind);
    if (static_cast<int>(SearchPosition) < choices) {
        const int p = static_cast<int>(SearchPosition);
        if (kind == SearchKind::Pick)
            EvaluatePick(p);
        else if (kind == SearchKind::Discard)
            EvaluateDiscard(p);
        else
            EvaluatePlacement(p);
        // The last evaluation also answers -1. With 5 choices the sixth call is the first that can
        // give a position.
        ++SearchPosition;
        return -1;
    }
    // The slots are handed out from the highest down. After a search for pairs the second card
    // comes first, and the next call gives the other one without searching again.
    MoveChoice* slot = !BestChoices[2].IsEmpty()   ? &BestChoices[2]
                       : !BestChoices[1].IsEmpty() ? &BestChoices[1]
                       : !BestChoices[0].IsEmpty() ? &BestChoices[0]
                                                   : nullptr;
    // Everything found has been handed out, or nothing was accepted, so the next call starts a new
    // search.
    if (slot == nullptr) {
        SearchReset = true;
        return -1;
    }
    // Emptied before the look-up, so a card that has gone meanwhile is not asked for again; the
    // call answers -1 and the following one goes on to the next slot.
    const MoveChoice wanted = *slot;
    *slot = MoveChoice();
    for (int i = 0; i < choices; ++i) {
        MoveChoice choice;
        if (DescribeSearchChoice(kind, i, choice) && choice == wanted)
            return i;
    }
    return -1;
}

bool HovPlayer::AcceptsPick(float s) {
    const float b = BestScore;
    bool tieWin = false;
    // The draw happens only on an exact tie, so the sequence of random numbers depends on the
    // scores.
    if (s == b)
        tieWin = Tamo::RandomBelow(100) >= 50;
    if (Sloppiness > 0) {
        const int draw = Tamo::RandomBelow(100);
        // With a sloppiness of 60 a better score wins on draws from 60 up, and one that is not
        // better still wins on draws from 85 up.
        if ((s > b && draw >= Sloppiness) || (!(s > b) && draw >= 85))
            return true;
    }
    if (tieWin)
        return true;
    if (s > b && Sloppiness == 0)
        return true;
    // The first rated choice is always taken, even by a sloppy seat, so a search that rated
    // something has a result.
    return b == kNothingAccepted;
}

bool HovPlayer::AcceptsHandChoice(float s) {
    // Sloppiness plays no part here. The draw is again made only on a tie, because the comparison
    // comes first.
    const bool tieWin = s == BestScore && Tamo::RandomBelow(100) >= 50;
    return s > BestScore || tieWin;
}

// Rates the hand together with choice p, alone or in a pair with each later one. Starting the
// second at p + 1 visits a pair once: 4 offered cards make 3, 2, 1 and 0 pairs over four updates.
void HovPlayer::EvaluatePick(int p) {
    MoveChoice first;
    if (!DescribeSearchChoice(SearchKind::Pick, p, first))
        return;
    if (!InsertCandidate(first.category, first.deck, first.index))
        return;
    const int offered = CountSearchChoices(SearchKind::Pick);
    // With one play or one card left there is no second card to plan for.
    if (PlaysLeft == 1 || offered == 1) {
        const float s = ScoreCandidate();
        if (AcceptsPick(s)) {
            BestScore = s;
            BestChoices[0] = first;
            BestChoices[1] = MoveChoice();
            BestChoices[2] = MoveChoice();
        }
    } else {
        for (int q = p + 1; q < offered; ++q) {
            MoveChoice second;
            if (!DescribeSearchChoice(SearchKind::Pick, q, second) ||
                !InsertCandidate(second.category, second.deck, second.index))
                continue;
            const float s = ScoreCandidate();
            if (AcceptsPick(s)) {
                BestScore = s;
                BestChoices[0] = first;
                BestChoices[1] = second;
                BestChoices[2] = MoveChoice();
            }
            // Each added card must come out again before the next is tried, and the first one
            // before the method returns. The list then holds just the hand for the next update.
            RemoveCandidate(second.category, second.deck, second.index);
        }
    }
    RemoveCandidate(first.category, first.deck, first.index);
}

// Rates the hand that would remain, so the card whose absence leaves the highest score is the one
// to discard.
void HovPlayer::EvaluateDiscard(int p) {
    MoveChoice card;
    if (!DescribeSearchChoice(SearchKind::Discard, p, card))
        return;
    RemoveCandidate(card.category, card.deck, card.index);
    const float s = ScoreCandidate();
    if (AcceptsHandChoice(s)) {
        BestScore = s;
        BestChoices[0] = card;
        BestChoices[1] = MoveChoice();
        BestChoices[2] = MoveChoice();
    }
    // Put back before returning, because the next update removes a different card from the full
    // hand.
    InsertCandidate(card.category, card.deck, card.index);
}

void HovPlayer::EvaluatePlacement(int p) {
    MoveChoice card;
    if (!DescribeSearchChoice(SearchKind::Placement, p, card))
        return;
    // The factor 100 lifts a project rating far above the ratings of a hand. Exactly 0 means no
    // project takes the card, and the score is then that of the hand without it.
    float placed = 100.0f * RateProjectPlacement(card.category, card.deck, card.index);
    float s = 0.0f;
    if (placed == 0.0f) {
        RemoveCandidate(card.category, card.deck, card.index);
        s = ScoreCandidate();
        InsertCandidate(card.category, card.deck, card.index);
    } else {
        s = RateHandRun(card.category, card.deck);
        if (gActiveLevel != nullptr && gActiveLevel->EndsOnCondition() &&
            HelpsOpponentFinish(card.category, card.deck, card.index)) {
            // Such a placement rates 0 in total. It is not ruled out: it can still win if the
            // other choices score below 0.
            placed = 0.0f;
            s = 0.0f;
        }
    }
    const float total = s + placed;
    if (AcceptsHandChoice(total)) {
        BestScore = total;
        BestChoices[0] = card;
        BestChoices[1] = MoveChoice();
        BestChoices[2] = MoveChoice();
    }
}
