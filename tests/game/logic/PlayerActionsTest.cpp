// Action cards at the computer's seat: the offer flags, the decisions with their draws
// in order, and the ratings behind them.
#include <gtest/gtest.h>

#include "framework/util/RandomGenerator.h"
#include "game/logic/HovPlayer.h"
#include "tests/game/logic/TableFixture.h"

namespace {

using TamoTest::TableTest;

class ActionTest : public TableTest {
protected:
    void FillDrawPile(int n) {
        for (int i = 0; i < n; ++i)
            draw->AddCard(Card(1, 0, i % 4), true);
    }
    struct Strike {
        bool missTurn;
        int target;
        bool played;
    };
    // Replays seat 1's miss-a-turn or attack decision from a generator seeded as the
    // game's was, by the ratings the seats got: the kind (a draw when both are held),
    // the weighted target, the roll and the easy computer's mercy to the human.
    Strike ReplayStrike(Tamo::RandomGenerator& same, bool bothHeld, bool missTurnHeld) {
        const HovPlayer& seat = Seat(1);
        Strike s{missTurnHeld, 0, false};
        if (bothHeld)
            s.missTurn = same.NextBelow(100) < 50;
        auto weight = [&](int i) {
            return s.missTurn ? Seat(i).GetMissTurnWeight() : Seat(i).GetAttackWeight();
        };
        int r = static_cast<int>(same.NextBelow(weight(0) + weight(2) + weight(3)));
        for (int i : {0, 2, 3}) {
            s.target = i;
            r -= weight(i);
            if (r < 0)
                break;
        }
        int q = static_cast<int>(same.NextBelow(100));
        if (seat.Kind == 0 && s.target == 0) {
            const int r2 = static_cast<int>(same.NextBelow(100));
            if (r2 < 95 || r2 < seat.RandomChoicePercent)
                q = 0;
        }
        const HovPlayer& target = Seat(s.target);
        s.played = q > (s.missTurn ? target.GetMissTurnThreshold() : target.GetAttackThreshold());
        return s;
    }
};

TEST_F(ActionTest, OfferFlagsOpenEachKindOnlyWhileItsConditionHolds) {
    struct Case {
        const char* what;
        int kind;
        int declined;
        bool prepared;  // the kind's condition made true
        bool flag;
        int declinedAfter;
    };
    const Case cases[] = {
        {"miss a turn: open while held", 10, 0, false, true, 0},
        {"miss a turn: declined as often as held", 10, 1, false, false, 9999},
        {"attack: nobody has a filled category", 11, 0, false, false, 9999},
        {"attack: an opponent has one", 11, 0, true, true, 0},
        {"extra play: nothing more to take", 9, 0, false, false, 9999},
        {"extra play: more on offer", 9, 0, true, true, 0},
        {"extra placement: no more cards than placements, still open", 12, 0, false, false, 0},
        {"extra placement: a bigger hand", 12, 0, true, true, 0},
        {"steal: no card of another seat on a project", 13, 0, false, false, 9999},
        {"steal: another seat's card", 13, 0, true, true, 0},
        {"dissolve: empty projects", 14, 0, false, false, 9999},
        {"dissolve: a project card", 14, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        HovPlayer& seat = Seat(1);
        GiveBonus(1, c.kind);
        seat.PlaysLeft = 1;
        seat.PlacementsLeft = 1;
        if (c.prepared) {
            SetCounters(Seat(2), 0, 1, 0);
            FillDrawPile(2);
            GiveHand(1, {{0, 0, 1}});
            Lay(AddProject(), 3, 0, 0, 0);
        }
        int* counters[] = {&seat.KindDeclined[9],  &seat.KindDeclined[10], &seat.KindDeclined[11],
                           &seat.KindDeclined[12], &seat.KindDeclined[13], &seat.KindDeclined[14]};
        bool* flags[] = {&seat.OfferKind[9],  &seat.OfferKind[10], &seat.OfferKind[11],
                         &seat.OfferKind[12], &seat.OfferKind[13], &seat.OfferKind[14]};
        *counters[c.kind - 9] = c.declined;
        seat.SetOfferFlags();
        EXPECT_EQ(*flags[c.kind - 9], c.flag);
        EXPECT_EQ(*counters[c.kind - 9], c.declinedAfter);
        // Kinds not held close at once.
        for (int k = 9; k <= 14; ++k) {
            if (k != c.kind) {
                EXPECT_FALSE(*flags[k - 9]) << k;
                EXPECT_EQ(*counters[k - 9], 9999) << k;
            }
        }
        EXPECT_TRUE(seat.PeekStealSettled);
    }
}

TEST_F(ActionTest, AStealIsNotOfferedWhenEveryOtherHandIsEmpty) {
    HovPlayer& seat = Seat(1);
    GiveBonus(1, 7);
    seat.SetOfferFlags();
    EXPECT_FALSE(seat.OfferKind[7]);
    EXPECT_TRUE(seat.PeekStealSettled);
    seat.PeekStealSettled = false;
    GiveHand(3, {{0, 0, 0}});
    seat.SetOfferFlags();
    EXPECT_TRUE(seat.OfferKind[7]);
    EXPECT_FALSE(seat.PeekStealSettled);
}

TEST_F(ActionTest, APeekWithTwoDrawCardsRevealsTwoAndSettlesAfterOneDecision) {
    FillDrawPile(2);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        FillDrawPile(2);
        HovPlayer& seat = Seat(1);
        GiveBonus(1, 6);
        host.sounds.clear();
        Tamo::SeedRandom(seed);
        Tamo::RandomGenerator same(seed);
        const bool acts = same.NextBelow(100) < 40;
        EXPECT_FALSE(seat.PlanMove());
        EXPECT_EQ(DrawsSince(seed), acts ? 2 : 1);
        EXPECT_TRUE(seat.PeekStealSettled);
        EXPECT_FALSE(seat.OfferKind[6]);
        if (acts) {
            EXPECT_EQ(seat.RevealCount, 2);
            EXPECT_TRUE(seat.RevealReturnPending);
            ASSERT_FALSE(host.sounds.empty());
            EXPECT_EQ(host.sounds.front(), 7);
            EXPECT_EQ(board.MovingBonusCards.size(), 1u);
            EXPECT_EQ(seat.CountBonusCards(), 0);
        } else {
            EXPECT_EQ(seat.RevealCount, 0);
            EXPECT_EQ(seat.CountBonusCards(), 1);
        }
        // Settled: the next call has nothing left to decide.
        EXPECT_TRUE(seat.PlanMove());
    }
}

TEST_F(ActionTest, MissATurnDrawsTheTargetThenTheRollAndSparesTheHuman) {
    struct Case {
        int kind;
        int randomChoice;
    } const cases[] = {{1, 0}, {0, 0}, {0, 100}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " seed " << seed);
            TearDown();
            SetUp();
            HovPlayer& seat = Seat(1);
            seat.Kind = c.kind;
            seat.RandomChoicePercent = c.randomChoice;
            GiveBonus(1, 10);
            // Seat 3 is nearly done: a heavy weight, a low threshold.
            SetCounters(Seat(3), 0, 3, 0);
            SetCounters(Seat(3), 1, 2, 0);
            Tamo::SeedRandom(seed);
            EXPECT_FALSE(seat.PlanMove());
            // The same draws from a second generator, by the weights the seats got.
            Tamo::RandomGenerator same(seed);
            const Strike strike = ReplayStrike(same, false, true);
            const int target = strike.target;
            const bool played = strike.played;
            EXPECT_EQ(seat.MissTurnTarget, played ? target : -1);
            EXPECT_EQ(seat.KindDeclined[10], played ? 0 : 1);
            EXPECT_EQ(board.MovingBonusCards.size(), played ? 1u : 0u);
            if (played) {
                EXPECT_EQ(board.GetDelay(), static_cast<int>(100.0f * gDelayFactor));
                if (c.randomChoice == 100) {
                    EXPECT_NE(target, 0);
                }
            }
            EXPECT_EQ(Tamo::RandomBelow(1 << 30), static_cast<int>(same.NextBelow(1 << 30)));
        }
    }
}

TEST_F(ActionTest, AnAttackDrawsTheKindTheTargetAndTheRollAndSparesTheHuman) {
    struct Case {
        int kind;
        int randomChoice;
        bool alsoMissTurn;  // a kind-10 card is held too: a first draw picks the kind
    } const cases[] = {{1, 0, false}, {0, 0, false}, {0, 100, false}, {1, 0, true}, {0, 100, true}};
    for (const Case& c : cases) {
        int humanAttacked = 0;
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << c.kind << " " << c.randomChoice << " seed " << seed);
            TearDown();
            SetUp();
            HovPlayer& seat = Seat(1);
            seat.Kind = c.kind;
            seat.RandomChoicePercent = c.randomChoice;
            GiveBonus(1, 11);
            if (c.alsoMissTurn)
                GiveBonus(1, 10);
            // One started category per opponent, so the category choice draws nothing;
            // the human is far ahead (a heavy weight, a low threshold).
            SetCounters(Seat(0), 0, 3, 0);
            SetCounters(Seat(0), 2, 1, 0);
            SetCounters(Seat(2), 1, 1, 0);
            SetCounters(Seat(3), 3, 1, 0);
            const int attacked[4] = {-1, -1, 1, 3};
            Tamo::SeedRandom(seed);
            EXPECT_FALSE(seat.PlanMove());
            Tamo::RandomGenerator same(seed);
            const Strike strike = ReplayStrike(same, c.alsoMissTurn, false);
            const bool missTurn = strike.missTurn;
            const int target = strike.target;
            const bool played = strike.played;
            EXPECT_EQ(board.MovingBonusCards.size(), played ? 1u : 0u);
            if (missTurn) {
                EXPECT_EQ(seat.MissTurnTarget, played ? target : -1);
                EXPECT_EQ(seat.KindDeclined[10], played ? 0 : 1);
                EXPECT_EQ(seat.KindDeclined[11], 0);
            } else {
                EXPECT_EQ(seat.AttackTarget, played ? target : -1);
                // The smallest worth is chosen: the human's category 2, not his 0.
                EXPECT_EQ(seat.AttackCategory, played ? (target == 0 ? 2 : attacked[target]) : 0);
                EXPECT_EQ(seat.KindDeclined[11], played ? 0 : 1);
                // A kind not held is closed.
                EXPECT_EQ(seat.KindDeclined[10], c.alsoMissTurn ? 0 : 9999);
                if (played && target == 0)
                    ++humanAttacked;
            }
            EXPECT_EQ(Tamo::RandomBelow(1 << 30), static_cast<int>(same.NextBelow(1 << 30)));
        }
        // Only a hard computer attacks the human freely; an easy one that leads never.
        if (c.kind == 1 && !c.alsoMissTurn) {
            EXPECT_GT(humanAttacked, 0);
        }
        if (c.randomChoice == 100) {
            EXPECT_EQ(humanAttacked, 0);
        }
    }
}

TEST_F(ActionTest, AnExtraPlayIsHalvedForEachPlayAlreadyGained) {
    struct Case {
        unsigned playsLeft;
        bool upperRow;
        int p;
    } const cases[] = {
        {1, false, 50}, {1, true, 100}, {2, false, 25}, {3, false, 12}, {3, true, 25}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << c.playsLeft << " " << c.upperRow << " " << seed);
            TearDown();
            SetUp();
            FillDrawPile(6);
            if (c.upperRow)
                Offer(*upper, 0, 0, 0, 0);
            HovPlayer& seat = Seat(1);
            GiveBonus(1, 9);
            seat.PlaysLeft = c.playsLeft;
            Tamo::SeedRandom(seed);
            Tamo::RandomGenerator same(seed);
            const bool plays = static_cast<int>(same.NextBelow(100)) < c.p;
            EXPECT_FALSE(seat.PlanMove());
            EXPECT_EQ(seat.PlaysLeft, c.playsLeft + (plays ? 1 : 0));
            EXPECT_EQ(seat.KindDeclined[9], plays ? 0 : 1);
            // Once declined as often as held, the kind is closed.
            if (!plays) {
                EXPECT_TRUE(seat.PlanMove());
                EXPECT_EQ(seat.KindDeclined[9], 9999);
            }
        }
    }
}

TEST_F(ActionTest, AStealCountsEachFittingHandCardOnceFromTheFirst) {
    // Two project cards rate alike only when the hand's first apple counts (a
    // remembered index that matches none) and its copy does not: the tie then draws.
    // The easy computer rates the human's card a twentieth, truncated: no tie.
    struct Case {
        int secondOwner;  // the owner of the card in bed 1
        int kind;
        bool tie;
    } const cases[] = {{2, 1, true}, {0, 1, true}, {2, 0, true}, {0, 0, false}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message()
                         << "owner " << c.secondOwner << " kind " << c.kind << " seed " << seed);
            TearDown();
            SetUp();
            HovPlayer& seat = Seat(1);
            seat.Kind = c.kind;
            GiveBonus(1, 13);
            // Bed 0 lacks deck-0 apple 0, bed 1 deck-1 apple 1.
            Lay(AddProject(), 2, 0, 0, 3);
            Lay(AddProject(), c.secondOwner, 0, 1, 0);
            GiveHand(1, {{0, 0, 0}, {0, 0, 0}, {0, 1, 1}});
            Tamo::SeedRandom(seed);
            EXPECT_FALSE(seat.PlanMove());
            Tamo::RandomGenerator same(seed);
            const bool later = c.tie && same.NextBelow(100) < 50;
            EXPECT_EQ(DrawsSince(seed), c.tie ? 1 : 0);
            EXPECT_EQ(seat.StealProject, later ? 1 : 0);
            EXPECT_EQ(seat.StealCard, 0);
            EXPECT_EQ(seat.KindDeclined[13], 0);
            EXPECT_EQ(board.MovingBonusCards.size(), 1u);
            EXPECT_EQ(board.GetDelay(), static_cast<int>(100.0f * gDelayFactor));
        }
    }
}

TEST_F(ActionTest, ADissolveRatingIsZeroWithAnOwnCardAndWeighsTheOwnersScore) {
    HovCardProject& project = AddProject();
    EXPECT_EQ(Seat(1).RateProject(&project), 0);
    Lay(project, 2, 0, 0, 0);
    Lay(project, 2, 0, 0, 1);
    SetCounters(Seat(2), 1, 1, 0);
    const int s = Seat(2).GetScoreCard()->ComputeScore(true, true, false);
    ASSERT_GT(s, 0);
    // Category 0 is empty on the owner's card: tripled.
    EXPECT_EQ(Seat(1).RateProject(&project), 2 + 2 * 3 * s);
    Lay(project, 1, 0, 0, 2);
    EXPECT_EQ(Seat(1).RateProject(&project), 0);

    // The easy computer weighs the human's cards a tenth.
    HovCardProject& human = AddProject();
    Lay(human, 0, 2, 0, 0);
    SetCounters(Seat(0), 1, 1, 0);
    Seat(1).Kind = 0;
    EXPECT_EQ(Seat(1).RateProject(&human), static_cast<int>(1.0f + 3.0f * s * 0.1f));
}

TEST_F(ActionTest, PlacementOptionsCountStartedProjectsAndTheLongestNewGroup) {
    HovCardProject& started = AddProject();
    Lay(started, 2, 0, 0, 0);
    AddProject();
    // Two for the started project (the repeated card once), one new group of the set
    // (its copies once), and a second group that needs a second empty project.
    GiveHand(1, {{0, 0, 1}, {0, 0, 1}, {0, 0, 2}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(Seat(1).CountPlacementOptions(), 3);
    AddProject();
    EXPECT_EQ(Seat(1).CountPlacementOptions(), 4);
}

TEST_F(ActionTest, WithNoLikenessTheGiverIsDrawnEvenly) {
    HovPlayer& seat = Seat(1);
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        Tamo::SeedRandom(seed);
        seat.ChooseTransferSeat();
        Tamo::RandomGenerator same(seed);
        const int r = static_cast<int>(same.NextBelow(3));
        EXPECT_EQ(seat.TransferSeat, r == 0 ? 0 : r == 1 ? 2 : 3) << seed;
        for (int i : {0, 2, 3})
            EXPECT_EQ(Seat(i).GetTransferWeight(), 1);
    }
    // Hands and alike score cards weigh in.
    GiveHand(3, {{0, 0, 0}, {0, 0, 1}});
    seat.ChooseTransferSeat();
    EXPECT_EQ(Seat(3).GetTransferWeight(), 4 * 2);
    EXPECT_EQ(Seat(2).GetTransferWeight(), 0);
    EXPECT_EQ(seat.TransferSeat, 3);
}

}  // namespace
