// The computer's move search: the worth of a multiset by rule branch, the ratings of a
// placement, and the incremental searches with their draws.
#include <gtest/gtest.h>

#include "framework/util/RandomGenerator.h"
#include "game/logic/HovPlayer.h"
#include "tests/game/logic/TableFixture.h"

namespace {

using TamoTest::TableTest;

class SearchTest : public TableTest {};

class SetSearchTest : public TableTest {
protected:
    bool SetMode() const override { return true; }
};

TEST_F(SearchTest, TheWorthOfAMultisetFollowsEachRuleBranch) {
    // Category 0 needs 4 (base 0.8), 1 needs 3 (0.9), 2 and 3 need 2 (1.0).
    struct Case {
        const char* what;
        std::initializer_list<std::initializer_list<int>> cards;
        int counterCategory, counter;
        float worth;
    };
    const Case cases[] = {
        {"a run of three of a collection: +0.0, step bonus 4",
         {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}},
         -1,
         0,
         4.8f},
        {"a duplicate costs 1 and is not counted", {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}, -1, 0, 0.8f},
        {"a full set: bonus 8", {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, -1, 0, 8.9f},
        {"a set and one more: +0.1 past need",
         {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
         -1,
         0,
         9.0f},
        {"a started set on the card: +0.1 a card, no bonus", {{1, 0, 0}, {1, 0, 0}}, 1, 1, 1.1f},
        {"a collection ignores the card: bonus 1 at two", {{0, 0, 0}, {0, 0, 1}}, 0, 2, 1.8f},
        {"two decks are two runs", {{2, 0, 0}, {2, 1, 0}}, -1, 0, 2.0f},
        {"a pair of a set of two: bonus 5", {{2, 0, 0}, {2, 0, 0}}, -1, 0, 6.0f},
        {"one card alone", {{0, 1, 3}}, -1, 0, 0.8f},
    };
    HovPlayer& seat = Seat(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 4; ++k)
            SetCounters(seat, k, 0, 0);
        if (c.counterCategory >= 0)
            SetCounters(seat, c.counterCategory, static_cast<unsigned>(c.counter), 0);
        Candidates(seat, c.cards);
        EXPECT_FLOAT_EQ(seat.ScoreCandidate(), c.worth);
    }
}

TEST_F(SearchTest, AChainedCategoryPullsItsRunsWorthTowardOne) {
    HovPlayer& seat = Seat(1);
    const int depth = seat.GetScoreCard()->GetChainDepth(3);
    ASSERT_GT(depth, 0);
    Candidates(seat, {{3, 0, 0}, {3, 0, 1}});
    float w = 5.0f;  // 1.0 + bonus 5, less 1
    for (int i = 0; i < depth; ++i)
        w *= 0.5f;
    EXPECT_FLOAT_EQ(seat.ScoreCandidate(), w + 1.0f);
}

TEST_F(SearchTest, CandidatesStaySortedAndTheLastEqualRecordGoes) {
    HovPlayer& seat = Seat(1);
    Candidates(seat, {{2, 1, 0}, {0, 0, 3}, {0, 0, 1}, {0, 0, 3}, {1, 0, 0}});
    ASSERT_EQ(seat.CandidateCount, 5u);
    for (unsigned i = 1; i < seat.CandidateCount; ++i)
        EXPECT_LE(seat.Candidates[i - 1].Key(), seat.Candidates[i].Key());
    seat.RemoveCandidate(0, 0, 3);
    ASSERT_EQ(seat.CandidateCount, 4u);
    EXPECT_EQ(seat.Candidates[0].Key(), (MoveChoice{1, 0, 0}).Key());
    EXPECT_EQ(seat.Candidates[1].Key(), (MoveChoice{3, 0, 0}).Key());
    EXPECT_EQ(seat.Candidates[3].Key(), (MoveChoice{0, 2, 1}).Key());
}

TEST_F(SearchTest, AFullMultisetRefusesTheNextCard) {
    HovPlayer& seat = Seat(1);
    seat.CandidateCount = 0;
    for (int i = 0; i < HovPlayer::kCandidateCapacity; ++i)
        ASSERT_TRUE(seat.InsertCandidate(0, 0, i % 4));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(seat.InsertCandidate(1, 0, 0));
    EXPECT_FALSE(seat.InsertCandidate(1, 0, 0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("459"), log.rfind("459"));  // logged once
    EXPECT_NE(log.find("459"), std::string::npos);
    EXPECT_EQ(seat.CandidateCount, static_cast<unsigned>(HovPlayer::kCandidateCapacity));
}

TEST_F(SearchTest, HandRunsCountDuplicatesUpWhereTheWorthCountsThemDown) {
    HovPlayer& seat = Seat(1);
    Candidates(seat, {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}});
    // m 2, one duplicate: 0.8 + 0.2 x 2 + bonus 1, + 0.3.
    EXPECT_FLOAT_EQ(seat.RateHandRun(0, 0), 2.5f);
    EXPECT_FLOAT_EQ(seat.ScoreCandidate(), 0.8f);
    // A started set on the score card: + 0.25 a card and the bonus of what is missing.
    SetCounters(seat, 1, 1, 0);
    Candidates(seat, {{1, 0, 0}, {1, 0, 0}});
    EXPECT_FLOAT_EQ(seat.RateHandRun(1, 0), 0.9f + 0.5f + 2.0f);
}

TEST_F(SearchTest, APlacementIsRatedByTheProjectTheBoardWouldChoose) {
    HovPlayer& seat = Seat(1);
    HovCardProject& project = AddProject();
    Lay(project, 2, 0, 0, 0);
    // Another seat's card: own 1, no first bonus; two cards then: +1.
    EXPECT_FLOAT_EQ(seat.RateProjectPlacement(0, 0, 1), 2.0f);
    // With a card of its own: own 2, first bonus 11 at two.
    Lay(project, 1, 0, 0, 2);
    EXPECT_FLOAT_EQ(seat.RateProjectPlacement(0, 0, 1), 0.8f + 0.4f + 11.0f + 4.0f);
    // No project takes it (the only one holds another category).
    EXPECT_FLOAT_EQ(seat.RateProjectPlacement(2, 0, 0), 0.0f);
    // The card is in the project already: it is complete for it.
    EXPECT_FLOAT_EQ(seat.RateProjectPlacement(0, 0, 0), 0.0f);
}

TEST_F(SetSearchTest, SetModeCountsStartedProjectsAndTheScoreCardsSets) {
    HovPlayer& seat = Seat(1);
    HovCardProject& project = AddProject();
    Lay(project, 2, 0, 0, 0);
    // Both cards would join the started project: 20 each; then 0.1 x 2 and bonus 1.
    Candidates(seat, {{0, 0, 1}, {0, 0, 2}});
    EXPECT_FLOAT_EQ(seat.ScoreCandidate(), 42.0f);
    // A set complete on the score card: +0.1 a card, no bonus.
    SetCounters(seat, 2, 2, 0);
    Candidates(seat, {{2, 0, 0}});
    EXPECT_FLOAT_EQ(seat.ScoreCandidate(), 1.1f);
    // Completing the set with the score card's card: the bonus of the one missing.
    SetCounters(seat, 1, 2, 0);
    Candidates(seat, {{1, 0, 0}});
    EXPECT_FLOAT_EQ(seat.ScoreCandidate(), 0.9f);
    SetCounters(seat, 1, 1, 0);
    Candidates(seat, {{1, 0, 0}, {1, 0, 0}});
    EXPECT_FLOAT_EQ(seat.ScoreCandidate(), 0.9f + 2.0f);
}

TEST_F(SetSearchTest, APlacementThatLetsAnOpponentFinishIsFlagged) {
    HovCardProject& project = AddProject();
    Lay(project, 2, 1, 0, 0);
    // Seat 2 has every category but 1 full, and two of three of its set: the project's
    // card would finish it.
    SetCounters(Seat(2), 0, 4, 0);
    SetCounters(Seat(2), 2, 2, 0);
    SetCounters(Seat(2), 3, 2, 0);
    SetCounters(Seat(2), 1, 2, 0);
    ASSERT_EQ(Seat(2).GetScoreCard()->CountFilledCategories(), 3);
    EXPECT_TRUE(Seat(1).HelpsOpponentFinish(1, 0, 0));
    // Not when the placing seat would finish first.
    SetCounters(Seat(1), 0, 4, 0);
    SetCounters(Seat(1), 2, 2, 0);
    SetCounters(Seat(1), 3, 2, 0);
    SetCounters(Seat(1), 1, 1, 0);
    EXPECT_FALSE(Seat(1).HelpsOpponentFinish(1, 0, 0));
    // Nor when the opponent is one card further away.
    SetCounters(Seat(1), 0, 0, 0);
    SetCounters(Seat(2), 1, 1, 0);
    EXPECT_FALSE(Seat(1).HelpsOpponentFinish(1, 0, 0));
}

class PickTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        // The hand holds one card of the set of two; the best pair takes its partner
        // (slot 1) and the single set card (slot 2).
        GiveHand(1, {{2, 0, 0}});
        Offer(*lower, 0, 0, 1, 3);
        Offer(*lower, 1, 2, 0, 0);
        Offer(*lower, 2, 1, 0, 0);
        Seat(1).PlaysLeft = 2;
    }
    // Calls until the search answers; the -1 answers before.
    int Search(HovPlayer& seat, int& waits) {
        waits = 0;
        int answer = -1;
        while ((answer = seat.SearchBestPick()) == -1 && waits < 20)
            ++waits;
        return answer;
    }
};

TEST_F(PickTest, APairAnswersItsSecondCardThenFindsTheFirstAgainByIdentity) {
    HovPlayer& seat = Seat(1);
    int waits = 0;
    EXPECT_EQ(Search(seat, waits), 2);
    EXPECT_EQ(waits, 3);  // one offered position per update
    EXPECT_FLOAT_EQ(seat.BestScore, 6.9f);
    // The taken card leaves the offer; the first card has moved up to position 1 ...
    delete lower->TakeCard(2);
    lower->PutCard(lower->TakeCard(1), 3);
    delete lower->TakeCard(0);
    EXPECT_EQ(seat.SearchBestPick(), 0);
    // ... then every slot is empty: -1, and the next call starts afresh.
    EXPECT_EQ(seat.SearchBestPick(), -1);
    EXPECT_TRUE(seat.SearchReset);
}

TEST_F(PickTest, TheAnswerIsMinusOneWhenTheChosenCardHasLeft) {
    HovPlayer& seat = Seat(1);
    int waits = 0;
    EXPECT_EQ(Search(seat, waits), 2);
    delete lower->TakeCard(1);
    EXPECT_EQ(seat.SearchBestPick(), -1);
    EXPECT_FALSE(seat.SearchReset);
}

TEST_F(PickTest, WithOnePlayLeftNoPairIsTried) {
    HovPlayer& seat = Seat(1);
    seat.PlaysLeft = 1;
    int waits = 0;
    EXPECT_EQ(Search(seat, waits), 1);
    EXPECT_FLOAT_EQ(seat.BestScore, 6.0f);
    EXPECT_TRUE(seat.BestChoices[1].IsEmpty());
    EXPECT_EQ(seat.ScoringCount, 3u);
}

TEST_F(PickTest, TheFirstEvaluationIsAcceptedUnderSloppiness) {
    HovPlayer& seat = Seat(1);
    seat.PlaysLeft = 1;
    seat.Sloppiness = 60;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        Tamo::SeedRandom(seed);
        seat.SearchReset = true;
        EXPECT_EQ(seat.SearchBestPick(), -1);
        EXPECT_FLOAT_EQ(seat.BestScore, 0.8f + 1.0f) << seed;
        EXPECT_EQ(seat.BestChoices[0].Key(), (MoveChoice{3, 0, 1}).Key()) << seed;
    }
}

TEST_F(SearchTest, EqualScoresSplitByTheSeededDraw) {
    // Either set card's loss leaves the other: a tie at the second position.
    GiveHand(1, {{1, 0, 0}, {1, 1, 0}});
    HovPlayer& seat = Seat(1);
    int second = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Tamo::SeedRandom(seed);
        Tamo::RandomGenerator same(seed);
        const bool secondWins = same.NextBelow(100) >= 50;
        seat.SearchReset = true;
        int answer = -1;
        for (int i = 0; i < 5 && answer == -1; ++i)
            answer = seat.SearchBestDiscard();
        EXPECT_EQ(answer, secondWins ? 1 : 0) << seed;
        // Only the tie drew.
        EXPECT_EQ(DrawsSince(seed), 1) << seed;
        second += answer == 1;
    }
    EXPECT_GT(second, 70);
    EXPECT_LT(second, 130);
}

TEST_F(SearchTest, AFloatTieStaysATieThatDoubleArithmeticWouldBreak) {
    // Started sets on the score card: each card adds 0.1. Losing a card of either set
    // leaves 0.9 + 0.2 + 1.0 + 0.2 or 0.9 + 0.3 + 1.0 + 0.1: equal in float, not in
    // double. Every position after the first is a tie and draws.
    HovPlayer& seat = Seat(1);
    SetCounters(seat, 1, 1, 0);
    SetCounters(seat, 2, 1, 0);
    GiveHand(1, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}});
    const double kept1 = (1.0 - 0.1 + 0.1 * 2) + (1.0 + 0.1 * 2);
    const double kept2 = (1.0 - 0.1 + 0.1 * 3) + (1.0 + 0.1 * 1);
    ASSERT_NE(kept1, kept2);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Tamo::SeedRandom(seed);
        Tamo::RandomGenerator same(seed);
        int expected = 0;
        for (int p = 1; p < 5; ++p) {
            if (same.NextBelow(100) >= 50)
                expected = p;
        }
        seat.SearchReset = true;
        int answer = -1;
        for (int i = 0; i < 8 && answer == -1; ++i)
            answer = seat.SearchBestDiscard();
        // The answer is the first card with the chosen identity.
        EXPECT_EQ(answer, expected < 3 ? 0 : 3) << seed;
        EXPECT_EQ(DrawsSince(seed), 4) << seed;
    }
}

TEST_F(SearchTest, APlacementSearchPrefersTheProjectAndSkipsAFinishingGift) {
    HovCardProject& project = AddProject();
    Lay(project, 1, 0, 0, 0);
    GiveHand(1, {{0, 0, 1}, {2, 0, 0}});
    HovPlayer& seat = Seat(1);
    int answer = -1;
    for (int i = 0; i < 5 && answer == -1; ++i)
        answer = seat.SearchBestPlacement();
    EXPECT_EQ(answer, 0);
    EXPECT_GT(seat.BestScore, 100.0f);
}

}  // namespace
