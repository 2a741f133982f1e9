// Action cards at the seat whose turn it is: which held cards may be played now (the
// offer flags), and for a computer seat whether to play one and against whom. The
// decisions draw from the game's one generator in a fixed order, so a seeded game
// replays the same.
#include <algorithm>

#include "framework/util/RandomGenerator.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovCheck.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/HovSeatRatings.h"
#include "game/logic/HovSounds.h"

namespace {

// A declined kind stays closed for the rest of the turn at this count.
constexpr int kClosed = 9999;

using HovSeatRatings::Counter;
using HovSeatRatings::Need;

// A seat without a score card reads as 0, the same state for which DecideProjectSteal and
// RateProject raise a rating.
int State(const HovPlayer& seat, int c) {
    const HovScoreCard* card = seat.GetScoreCard();
    return card != nullptr ? card->GetCategoryState(c) : 0;
}

// Gives 0 for a seat without a score card, so such a seat cannot open the kAphids offer.
int Filled(const HovPlayer& seat) {
    const HovScoreCard* card = seat.GetScoreCard();
    return card != nullptr ? card->CountFilledCategories() : 0;
}

// The seat's score with the set and all-categories bonuses, without held bonus cards.
int ScoreOf(const HovPlayer& seat) {
    const HovScoreCard* card = seat.GetScoreCard();
    return card != nullptr ? card->ComputeScore(true, true, false) : 0;
}

}  // namespace

// ---- Offer flags ----

void HovPlayer::SetOfferFlags() {
    // These two kinds share one latch instead of a decline count each. Until it is set, both flags
    // are worked out afresh on every call.
    if (!PeekStealSettled) {
        OfferKind[HovBonusKinds::kSeedCatalogue] =
            CountBonusCardsOfKind(HovBonusKinds::kSeedCatalogue) > 0;
        // Borrowing needs something to borrow, so one card in another seat's hand is enough to
        // keep the offer.
        int othersHand = 0;
        for (int i = 0; i < HovBoard::kSeatCount; ++i) {
            const HovPlayer* seat = Board->GetPlayer(i);
            if (seat != nullptr && seat != this)
                othersHand += seat->GetHandCount();
        }
        OfferKind[HovBonusKinds::kBorrow] =
            CountBonusCardsOfKind(HovBonusKinds::kBorrow) > 0 && othersHand > 0;
        // With neither kind on offer the latch closes at once, and a card of these kinds gained
        // later is not offered while it stays set.
        if (!OfferKind[HovBonusKinds::kSeedCatalogue] && !OfferKind[HovBonusKinds::kBorrow])
            PeekStealSettled = true;
    } else {
        OfferKind[HovBonusKinds::kSeedCatalogue] = false;
        OfferKind[HovBonusKinds::kBorrow] = false;
    }

    // Each kind's conditions, in the order they are weighed.
    for (const int kind :
         {HovBonusKinds::kRainDelay, HovBonusKinds::kAphids, HovBonusKinds::kExtraPick,
          HovBonusKinds::kExtraPlanting, HovBonusKinds::kCutting, HovBonusKinds::kFrost}) {
        // A reference, so that closing a kind further down is written back to the seat and holds
        // for later calls.
        int& declined = KindDeclined[kind];
        // Each decline uses up one held card's chance. With two cards held, one decline leaves the
        // kind open (1 < 2) and a second closes it (2 < 2 fails). Holding none also closes it,
        // since 0 < 0 fails.
        bool open = declined != kClosed && declined < CountBonusCardsOfKind(kind);
        bool flag = false;
        if (open) {
            switch (kind) {
                case HovBonusKinds::kRainDelay:
                    flag = true;
                    break;
                case HovBonusKinds::kAphids:
                    for (int i = 0; i < HovBoard::kSeatCount; ++i) {
                        const HovPlayer* seat = Board->GetPlayer(i);
                        if (seat != nullptr && seat != this && Filled(*seat) >= 1)
                            flag = true;
                    }
                    // A kind whose condition fails here is closed, not just hidden for this call.
                    open = flag;
                    break;
                case HovBonusKinds::kExtraPick:
                    // Another pick is useful only while more cards are available than there are
                    // plays left. With 2 plays and 2 cards the test fails and the kind closes.
                    flag = PlaysLeft < static_cast<unsigned>(Board->CountAvailableCards());
                    open = flag;
                    break;
                case HovBonusKinds::kExtraPlanting:
                    // Stays open when false: the hand may grow by a take.
                    flag = PlacementsLeft < static_cast<unsigned>(GetHandCount()) + PlaysLeft;
                    break;
                case HovBonusKinds::kCutting: {
                    // Cards this seat owns in projects are left out, because cutting takes from
                    // another seat.
                    int owned = 0;
                    for (int i = 0; i < HovBoard::kSeatCount; ++i) {
                        if (i != SeatIndex)
                            owned += Board->CountProjectCardsOwnedBy(i);
                    }
                    flag = owned > 0;
                    open = flag;
                    break;
                }
                case HovBonusKinds::kFrost:
                    flag = Board->CountProjectCards() > 0;
                    open = flag;
                    break;
            }
        }
        // Storing kClosed makes the closing outlast this call, even if the seat's card count or
        // the table changes afterwards.
        if (!open) {
            flag = false;
            declined = kClosed;
        }
        OfferKind[kind] = flag;
    }
}

// Returns true when no card was decided on in this call and false after a decision. A computer
// seat makes at most one decision per call, and each one plays a card, counts a decline or settles
// the peek and steal pair, so repeated calls run out of offers. The flags are rebuilt first
// because the previous decision may have changed them.
bool HovPlayer::PlanMove() {
    if (Board == nullptr)
        return true;
    SetOfferFlags();
    // A seat that chooses by click gets its offered cards marked and no random draw is made. The
    // play itself follows in OnBonusCardClicked.
    if (ChoosesByClick()) {
        for (const int kind :
             {HovBonusKinds::kSeedCatalogue, HovBonusKinds::kBorrow, HovBonusKinds::kExtraPick,
              HovBonusKinds::kRainDelay, HovBonusKinds::kAphids, HovBonusKinds::kExtraPlanting,
              HovBonusKinds::kCutting, HovBonusKinds::kFrost}) {
            if (OfferKind[kind])
                MarkLastBonusCard(kind);
        }
        return true;
    }
    // The order of these tests is the order in which the decisions draw random numbers, so moving
    // one changes how a seeded game runs.
    if (OfferKind[HovBonusKinds::kRainDelay] || OfferKind[HovBonusKinds::kAphids])
        return DecideMissTurnOrAttack();
    if (OfferKind[HovBonusKinds::kSeedCatalogue] || OfferKind[HovBonusKinds::kBorrow])
        return DecidePeekOrSteal();
    if (OfferKind[HovBonusKinds::kExtraPick])
        return DecideExtraPlay();
    if (OfferKind[HovBonusKinds::kFrost])
        return DecideDissolve();
    if (OfferKind[HovBonusKinds::kCutting])
        return DecideProjectSteal();
    // Weighed on the last placement only. Before that the offer stays open without a decline, and
    // DecideDissolve takes the open offer into account.
    if (OfferKind[HovBonusKinds::kExtraPlanting] && PlacementsLeft == 1)
        return DecideExtraPlacement();
    return true;
}

// ---- Playing a card ----

void HovPlayer::PlayBonusCardOfKind(int kind) {
    // Does nothing when the seat has no pile or no card of the kind, so the callers set their
    // targets and counters without a check of their own.
    HovBonusCardList* pile = GetBonusPile(kind);
    const int position = pile != nullptr ? pile->FindLastOfKind(kind) : -1;
    if (position >= 0)
        PlayBonusCardAt(pile, position);
}

// The position must be valid in the pile. The card is taken out first, so the count below shows
// whether the pile is now empty, and the pile must not be used after it has been removed.
void HovPlayer::PlayBonusCardAt(HovBonusCardList* pile, int position) {
    HovBonusCard* card = pile->TakeCard(position);
    if (pile->GetCount() == 0)
        RemoveBonusPile(pile);  // the human's kind piles only; the other piles stay
    const int kind = card->GetKind();
    // These five kinds still need a target or a resolver, so they wait on the event stack. The
    // others take effect through counters that the caller sets, and their cards are spent at once.
    if (kind == HovBonusKinds::kBorrow || kind == HovBonusKinds::kRainDelay ||
        kind == HovBonusKinds::kAphids || kind == HovBonusKinds::kCutting ||
        kind == HovBonusKinds::kFrost)
        Board->MoveBonusCardToEventStack(card);
    else
        Board->MoveBonusCardToUsedStack(card);
    Board->AddMovingBonusCard(card);
}

// Draws another seat with a chance in proportion to its weight. With weights 10, 30 and 60 the
// total is 100, and a draw of 35 goes to 25 and then to -5, which picks the second. A seat of
// weight 0 is passed over, and the own entry is ignored whatever it holds.
int HovPlayer::ChooseWeightedSeat(const int (&weights)[4]) const {
    int total = 0;
    for (int i = 0; i < HovBoard::kSeatCount; ++i) {
        if (i != SeatIndex)
            total += weights[i];
    }
    // A total of 0 would leave no range to draw from. ChooseTransferSeat guards against it by
    // giving even weights.
    HOV_EXPECT(total > 0, "a weighted choice needs a positive total");
    int r = Tamo::RandomBelow(total);
    int chosen = -1;
    for (int i = 0; i < HovBoard::kSeatCount; ++i) {
        if (i == SeatIndex)
            continue;
        chosen = i;
        r -= weights[i];
        if (r < 0)
            break;
    }
    return chosen;
}

// ---- The decisions ----

bool HovPlayer::DecideMissTurnOrAttack() {
    // The coin is tossed only when both cards are on offer. With one, the choice is fixed and no
    // number is drawn.
    bool missTurn = OfferKind[HovBonusKinds::kRainDelay];
    if (OfferKind[HovBonusKinds::kRainDelay] && OfferKind[HovBonusKinds::kAphids])
        missTurn = Tamo::RandomBelow(100) < 50;
    int weights[4] = {};
    // The rating supplies both the weight for the draw and the threshold. Both are stored on the
    // rated seat, and the threshold is read back from there once the target is known.
    for (int i = 0; i < HovBoard::kSeatCount; ++i) {
        HovPlayer* seat = Board->GetPlayer(i);
        if (seat == nullptr || seat == this)
            continue;
        int threshold = 0;
        const int weight = HovScoreCard::ThreatRating(seat, threshold);
        if (missTurn)
            seat->SetMissTurnRating(weight, threshold);
        else
            seat->SetAttackRating(weight, threshold);
        weights[i] = weight;
    }
    const int target = ChooseWeightedSeat(weights);
    HovPlayer* y = Board->GetPlayer(target);
    // The card is played when this draw exceeds the target's threshold. With a threshold of 60 the
    // draws 61 to 99 pass, a chance of 39 in 100.
    int q = Tamo::RandomBelow(100);
    // The easy computer spares the human nearly always, and always while far behind.
    if (Kind == kFriendlyKind && y != nullptr && y->IsHuman()) {
        const int r2 = Tamo::RandomBelow(100);
        // A q of 0 cannot exceed a threshold of 0 or more, so the play turns into an ordinary
        // decline.
        if (r2 < 95 || r2 < RandomChoicePercent)
            q = 0;
    }
    if (missTurn) {
        if (y != nullptr && q > y->GetMissTurnThreshold()) {
            Board->App->PlayGameSound(HovSounds::kMissTurn);
            // ResolveMissTurnEvent reads this target later, when the card lies on the event stack.
            // A decline resets it to -1.
            MissTurnTarget = target;
            PlayBonusCardOfKind(HovBonusKinds::kRainDelay);
            Board->SetDelay(ScaledDelay(100.0f));
        } else {
            ++KindDeclined[HovBonusKinds::kRainDelay];
            MissTurnTarget = -1;
        }
        return false;
    }
    if (y != nullptr && q > y->GetAttackThreshold()) {
        // The category is chosen only after the threshold is passed, since the choice may draw
        // random numbers and stores its result in AttackCategory. A result below 0 means that no
        // category rated above 0, which counts as a decline.
        if (ChooseAttackCategory(*y) >= 0) {
            AttackTarget = target;
            PlayBonusCardOfKind(HovBonusKinds::kAphids);
            Board->SetDelay(ScaledDelay(100.0f));
        } else {
            ++KindDeclined[HovBonusKinds::kAphids];
            AttackTarget = -1;
        }
    } else {
        AttackCategory = 0;
        ++KindDeclined[HovBonusKinds::kAphids];
        AttackTarget = -1;
    }
    return false;
}

// Rates each category from the target's counters in both decks and the cards on offer, and keeps
// the lowest rating above 0. Returns -1, with AttackCategory unchanged, when there is none.
int HovPlayer::ChooseAttackCategory(const HovPlayer& target) {
    const int n = CategoryTables.CategoryCount;
    int best = 99999;
    int found = -1;
    const int offered = Board->CountOfferedCards();
    for (int c = 0; c < n; ++c) {
        const int need = Need(c);
        // Deck 0 counts double. The set mode below compares against 2 * need for that reason.
        int a = 2 * Counter(target, c, 0);
        int b = Counter(target, c, 1);
        if (SetMode) {
            // Has to be worked out before a and b are overwritten. With a need of 4 and counters
            // of 4 and 2, a is 8 and b is 2, so z is 2. Then a becomes 4 and b, short of the need,
            // becomes 0.
            const int z = a > 0 && b > 0 ? 2 : 0;
            a = a >= 2 * need ? z + 2 : 0;
            b = b >= need ? z + 1 : 0;
        } else if (CategoryTables.SetSizes[c] > 0) {
            // For a category with a set size only the presence of cards matters, not their number.
            a = a > 0 ? 2 : 0;
            b = b > 0 ? 1 : 0;
        }
        // Both start at 1, so a category with no matching card on offer keeps its plain rating
        // instead of dropping to 0.
        int u = 1;
        int t = 1;
        for (int i = 0; i < offered; ++i) {
            int source = 0, category = 0, deck = 0, index = 0;
            if (!Board->DescribeOfferedCard(i, source, category, deck, index) || category != c)
                continue;
            // Cards from other sources, such as the upper row, do not affect the rating.
            if (source != HovBoard::kSourceDiscard && source != HovBoard::kSourceLowerRow)
                continue;
            if (deck == 0)
                ++u;
            else
                ++t;
        }
        // With a = 6, b = 1 and one deck 0 card on offer, u is 2 and t is 1, which gives 12 + 1 *
        // (1 + 18) = 31. The 3 * a term raises the rating when both decks are present.
        const int v = a * u + b * (t + 3 * a);
        if (v <= 0)
            continue;
        // The draw is made on a tie only. Testing it first would use up extra numbers and shift
        // every later decision.
        if (v < best || (v == best && Tamo::RandomBelow(100) >= 50)) {
            best = v;
            found = c;
        }
    }
    if (found >= 0)
        AttackCategory = found;
    return found;
}

bool HovPlayer::DecidePeekOrSteal() {
    // The chance is 40 in 100, or 90 in 100 when an extra pick is also on offer. Whatever the
    // outcome, the pair is settled at the end, so the seat weighs it once.
    const int r = Tamo::RandomBelow(100);
    if (r < 40 || (OfferKind[HovBonusKinds::kExtraPick] && r < 90)) {
        // Drawn even when just one of the two kinds is on offer, though it matters only when both
        // are.
        const int r2 = Tamo::RandomBelow(100);
        if (OfferKind[HovBonusKinds::kSeedCatalogue] &&
            (!OfferKind[HovBonusKinds::kBorrow] || r2 < 50)) {
            Board->App->PlayGameSound(HovSounds::kPeek);
            RevealReturnPending = true;
            // A short draw pile limits the reveal. RevealDrawCards then lays the cards out one per
            // call.
            RevealCount = std::min(4, Board->GetDrawPileCount());
            PlayBonusCardOfKind(HovBonusKinds::kSeedCatalogue);
        } else {
            Board->App->PlayGameSound(HovSounds::kSteal);
            TransferReturnPending = true;
            // A provisional count, cut down to the giver's hand in ResolveKind7Event once the
            // giver is known.
            TransferCount = 3;
            PlayBonusCardOfKind(HovBonusKinds::kBorrow);
            Board->SetDelay(ScaledDelay(100.0f));
        }
    }
    OfferKind[HovBonusKinds::kSeedCatalogue] = false;
    OfferKind[HovBonusKinds::kBorrow] = false;
    PeekStealSettled = true;
    return false;
}

bool HovPlayer::DecideExtraPlay() {
    // An empty upper row halves the starting chance.
    int p = Board->CountUpperRowCards() > 0 ? 100 : 50;
    const int playsPerTurn = gActiveLevel != nullptr ? gActiveLevel->GetPlaysPerTurn() : 1;
    // Clamped at 0 before the cast, because a negative number would turn into a huge unsigned one
    // and stop the halving below.
    const unsigned plays =
        static_cast<unsigned>(std::max(0, std::min(playsPerTurn, Board->CountAvailableCards())));
    // The chance is halved for each play beyond the usual number. With 3 plays left, a usual 1 and
    // p at 100, it falls to 50 and then to 25.
    for (unsigned extra = PlaysLeft; extra > plays && p > 0; --extra)
        p /= 2;
    if (Tamo::RandomBelow(100) < p) {
        Board->App->PlayGameSound(HovSounds::kExtraPlay);
        PlayBonusCardOfKind(HovBonusKinds::kExtraPick);
        ++PlaysLeft;
    } else {
        ++KindDeclined[HovBonusKinds::kExtraPick];
    }
    return false;
}

bool HovPlayer::DecideDissolve() {
    int best = 0;
    DissolveProject = -1;
    for (int j = 0; j < Board->GetProjectCount(); ++j) {
        const int r = RateProject(Board->GetProject(j));
        if (r <= 0 || r < best)
            continue;
        // Equal ratings are settled by a coin toss against the best so far, so a later project has
        // the last word in a longer tie.
        if (r > best || Tamo::RandomBelow(100) < 50) {
            best = r;
            DissolveProject = j;
        }
    }
    const int turnParameter = gActiveLevel != nullptr ? gActiveLevel->GetTurnParameter() : 0;
    // Frost is played only when the seat has few places for its own cards. With a turn parameter
    // of 2 and an extra planting on offer, 0 to 2 options allow it and 3 do not.
    if (best > 0 && CountPlacementOptions() <
                        turnParameter + (OfferKind[HovBonusKinds::kExtraPlanting] ? 1 : 0)) {
        PlayBonusCardOfKind(HovBonusKinds::kFrost);
        Board->SetDelay(ScaledDelay(100.0f));
    } else {
        ++KindDeclined[HovBonusKinds::kFrost];
        DissolveProject = -1;
    }
    return false;
}

bool HovPlayer::DecideProjectSteal() {
    const int n = CategoryTables.CategoryCount;
    const int dp = Board->GetDrawPileCount();
    int best = 0;
    StealProject = -1;
    StealCard = -1;
    for (int j = 0; j < Board->GetProjectCount(); ++j) {
        const HovCardProject* project = Board->GetProject(j);
        for (int k = 0; k < project->GetCount(); ++k) {
            const HovCard* card = project->GetCard(k);
            const HovPlayer* owner = card != nullptr ? card->GetOwner() : nullptr;
            if (owner == nullptr || owner == this)
                continue;
            const int c = card->GetCategory();
            const int d = card->GetDeck();
            // The rating starts from the owner's score, so cards of a leading seat attract the
            // cut.
            int s = ScoreOf(*owner);
            if (State(*owner, c) == 0) {
                // The added 1 keeps the rating above 0 for an owner without points. A score of 20
                // gives 41, and 123 if this is the owner's last open category.
                s = 2 * s + 1;
                if (Filled(*owner) == n - 1)
                    s = 3 * s;
            }
            // A category still open for this seat counts strongly: 41 becomes 132.
            if (State(*this, c) == 0)
                s = 2 * s + 50;
            int own = project->CountOwnedBy(this);
            // 17 matches no index: the first fitting hand card counts.
            int remembered = 17;
            for (int h = 0, hand = GetHandCount(); h < hand; ++h) {
                const HovCard* mine = GetHandCard(h);
                const int index = mine->GetIndexInCategory();
                // Only hand cards that the project accepts count, and a copy of the index counted
                // last is skipped, so two neighbouring copies add 10 once.
                if (mine->GetCategory() != c || mine->GetDeck() != d || index == remembered ||
                    !project->Accepts(c, index, d, true))
                    continue;
                s += 10;
                ++own;
                remembered = index;
            }
            const int cnt = Counter(*this, c, d);
            if (cnt + own >= Need(c) && dp > 12)
                s = 0;
            // Cards of its own in or for the project favour the cut. Without them it is not
            // considered while more than 12 cards remain in the draw pile.
            if (own > 0)
                s += 25;
            else if (dp > 12)
                s = 0;
            // The easy computer keeps a twentieth, cut to a whole number: 132 becomes 6, and
            // anything below 20 becomes 0 and drops out.
            if (owner->IsHuman() && Kind == kFriendlyKind)
                s = static_cast<int>(static_cast<float>(s) * 0.05f);
            if (s <= 0 || s < best)
                continue;
            if (s > best || Tamo::RandomBelow(100) < 50) {
                best = s;
                // Positions, not pointers, are kept. ResolveProjectCardEvent looks the card up
                // again and copes with finding none.
                StealProject = j;
                StealCard = k;
            }
        }
    }
    if (best > 0) {
        PlayBonusCardOfKind(HovBonusKinds::kCutting);
        Board->SetDelay(ScaledDelay(100.0f));
    } else {
        ++KindDeclined[HovBonusKinds::kCutting];
        StealProject = -1;
        StealCard = -1;
    }
    return false;
}

bool HovPlayer::DecideExtraPlacement() {
    // More placements help only if there are options beyond those already allowed. Otherwise the
    // chance is 0, and the draw below is still made.
    int p = PlacementsLeft < static_cast<unsigned>(CountPlacementOptions()) ? 100 : 0;
    const unsigned turnParameter =
        gActiveLevel != nullptr
            ? static_cast<unsigned>(std::max(0, gActiveLevel->GetTurnParameter()))
            : 0u;
    // Same halving as in DecideExtraPlay. With 1 placement left and a turn parameter of 0, the
    // chance drops from 100 to 50.
    for (unsigned extra = PlacementsLeft; extra > turnParameter && p > 0; --extra)
        p /= 2;
    if (Tamo::RandomBelow(100) < p) {
        Board->App->PlayGameSound(HovSounds::kExtraPlacement);
        PlayBonusCardOfKind(HovBonusKinds::kExtraPlanting);
        ++PlacementsLeft;
    } else {
        ++KindDeclined[HovBonusKinds::kExtraPlanting];
    }
    return false;
}

// ---- Ratings ----

int HovPlayer::RateProject(const HovCardProject* project) const {
    // A rating of 0 rules a project out in DecideDissolve. That covers any project holding a card
    // of this seat, so the computer does not freeze its own planting.
    if (project == nullptr || project->GetCount() == 0 || project->CountOwnedBy(this) > 0)
        return 0;
    const int n = CategoryTables.CategoryCount;
    // Starting from the card count keeps the rating above 0 even when the owners have no points.
    float sum = static_cast<float>(project->GetCount());
    for (int k = 0; k < project->GetCount(); ++k) {
        const HovCard* card = project->GetCard(k);
        const HovPlayer* owner = card != nullptr ? card->GetOwner() : nullptr;
        if (owner == nullptr)
            continue;
        // Summed per card, so an owner with several cards counts several times. Two cards of an
        // owner with score 20 and the category open give 2 + 60 + 60 = 122.
        float s = static_cast<float>(ScoreOf(*owner));
        if (State(*owner, card->GetCategory()) == 0) {
            s *= 3.0f;
            if (Filled(*owner) == n - 1)
                s *= 3.0f;
        }
        if (owner->IsHuman() && Kind == kFriendlyKind)
            s *= 0.1f;
        sum += s;
    }
    return static_cast<int>(sum);
}

// Estimates how many hand cards could be placed: those whose project is already started, plus the
// longest group for one empty project, plus 1 if a second group has an empty project too. With 1
// started, groups of 3 and 1, and two empty projects, the result is 5.
int HovPlayer::CountPlacementOptions() const {
    if (Board == nullptr)
        return 0;
    int started = 0;
    int longest = 0;
    int groupLength = 0;
    int groupCategory = -1;
    int groupDeck = -1;
    bool secondGroup = false;
    const HovCard* previous = nullptr;
    for (int h = 0, hand = GetHandCount(); h < hand; ++h) {
        const HovCard* card = GetHandCard(h);
        const int c = card->GetCategory();
        const int d = card->GetDeck();
        const int x = card->GetIndexInCategory();
        // Compares with the card just before it, so copies count once only if the hand keeps them
        // side by side.
        const bool same = previous != nullptr && previous->GetCategory() == c &&
                          previous->GetDeck() == d && previous->GetIndexInCategory() == x;
        previous = card;
        if (same)
            continue;
        const HovCardProject* project = Board->FindProject(c, d, x);
        if (project == nullptr)
            continue;
        // Skips the group handling, so a card for a started project does not interrupt a group.
        if (project->GetCount() > 0) {
            ++started;
            continue;
        }
        // A change of category or deck begins a new group. The longest length so far is kept,
        // because one empty project can take one group only.
        if (groupCategory != c || groupDeck != d) {
            if (groupCategory != -1)
                secondGroup = true;
            groupCategory = c;
            groupDeck = d;
            groupLength = 0;
        }
        longest = std::max(longest, ++groupLength);
    }
    return started + longest + (secondGroup && Board->CountEmptyProjects() > 1 ? 1 : 0);
}

void HovPlayer::ChooseTransferSeat() {
    // The weights are built in two passes, because whether the even draw is needed is known only
    // after every seat has been rated.
    int weights[4] = {};
    bool any = false;
    for (int i = 0; i < HovBoard::kSeatCount; ++i) {
        HovPlayer* seat = Board->GetPlayer(i);
        if (seat == nullptr || seat == this)
            continue;
        int w = 0;
        // Without both score cards there is nothing to compare and the weight stays 0.
        if (ScoreCard != nullptr && seat->GetScoreCard() != nullptr)
            w = ScoreCard->ScoreCardLikeness(seat->GetHandCount(), *seat->GetScoreCard());
        // Cut to a whole number, so a human's weight below 10 becomes 0.
        if (seat->IsHuman() && Kind == kFriendlyKind)
            w = static_cast<int>(static_cast<float>(w) * 0.1f);
        weights[i] = w;
        any = any || w > 0;
    }
    for (int i = 0; i < HovBoard::kSeatCount; ++i) {
        HovPlayer* seat = Board->GetPlayer(i);
        if (seat == nullptr || seat == this)
            continue;
        // With no likeness anywhere the giver is drawn evenly.
        if (!any)
            weights[i] = 1;
        seat->SetTransferWeight(weights[i]);
    }
    TransferSeat = ChooseWeightedSeat(weights);
}
