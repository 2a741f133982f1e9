// The seat's turns on a small table: the lost turn of a pending card, the computer's
// pause, its random swap and its strength against the human, the human's mode-0 turn
// by clicks and what he is waiting for.
#include <gtest/gtest.h>

#include <string>

#include "framework/util/RandomGenerator.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/TableFixture.h"

namespace {

using TamoTest::TableTest;

class TurnTest : public TableTest {
protected:
    std::string LevelText() const override {
        std::string text = TamoTest::kTestLevel;
        text.replace(text.find("PlaysPerTurn=1"), 14, "PlaysPerTurn=2\nSecondPhaseCount=1");
        return text;
    }
    int Delay(float updates) const { return static_cast<int>(updates * gDelayFactor); }
};

TEST_F(TurnTest, TwoPendingCardsCostTwoWholeTurns) {
    HovPlayer& seat = Seat(2);
    pending[2]->AddCard(new HovBonusCard(10, 0), false);
    pending[2]->AddCard(new HovBonusCard(10, 0), false);
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        host.sounds.clear();
        EXPECT_TRUE(seat.TakeTurn(true));
        ASSERT_FALSE(host.sounds.empty());
        EXPECT_EQ(host.sounds.front(), 11);
        EXPECT_EQ(board.GetDelay(), Delay(185.0f));
        EXPECT_EQ(pending[2]->GetCount(), 1 - turn);
        EXPECT_EQ(board.MovingBonusCards.size(), static_cast<size_t>(turn + 1));
    }
    // The third turn is played: it starts with the computer's pause.
    EXPECT_FALSE(seat.TakeTurn(true));
    EXPECT_EQ(seat.Delay, Delay(75.0f));
}

TEST_F(TurnTest, AComputerTurnThatEndsAtOncePausesFirst) {
    HovPlayer& seat = Seat(1);
    int updates = Play(seat, true, 1000, [] { return true; });
    // The pause, then states 1 to 4 (the set part waits 50 more) with nothing to take.
    EXPECT_GE(updates, Delay(75.0f) + 1);
    EXPECT_LT(updates, 1000);
    EXPECT_EQ(seat.GetTurnState(), 0);
    EXPECT_EQ(seat.PlaysLeft, 0u);
}

TEST_F(TurnTest, TheSwapNeverKeepsTheAnswerAndDrawsEvenWithOneChoice) {
    HovPlayer& seat = Seat(1);
    seat.RandomChoicePercent = 100;
    int counts[5] = {};
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        Tamo::SeedRandom(seed);
        const int choice = seat.SwapChoice(2, 5, 100);
        ASSERT_NE(choice, 2);
        ASSERT_GE(choice, 0);
        ASSERT_LT(choice, 5);
        ++counts[choice];
    }
    for (int c : {0, 1, 3, 4}) {
        EXPECT_GT(counts[c], 400) << c;
        EXPECT_LT(counts[c], 600) << c;
    }
    // One choice: kept, but the first draw still comes.
    Tamo::SeedRandom(9);
    EXPECT_EQ(seat.SwapChoice(0, 1, 100), 0);
    EXPECT_EQ(DrawsSince(9), 1);
    // A percentage of 0 never swaps.
    seat.RandomChoicePercent = 0;
    Tamo::SeedRandom(9);
    EXPECT_EQ(seat.SwapChoice(3, 5, 118), 3);
    EXPECT_EQ(DrawsSince(9), 1);
}

TEST_F(TurnTest, TheEasyComputerAdaptsToTheHumansScore) {
    const int s = level.GetComputerRiskScale();
    ASSERT_GT(s, 0);
    struct Case {
        const char* what;
        int kind;
        bool novice;
        unsigned humanApples;  // the human's deck-0 cards of category 0
        unsigned ownApples;
    };
    const Case cases[] = {{"ahead", 0, false, 0, 3},
                          {"level", 0, false, 2, 2},
                          {"novice and behind", 0, true, 4, 0},
                          {"behind a little", 0, false, 1, 0},
                          {"far behind", 0, false, 40, 0},
                          {"kind 1", 1, false, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HovPlayer& seat = Seat(1);
        seat.Kind = c.kind;
        seat.Novice = c.novice;
        seat.TurnState = 0;
        SetCounters(Seat(0), 0, c.humanApples, 0);
        SetCounters(seat, 0, c.ownApples, 0);
        const int theirs = Seat(0).GetScoreCard()->ComputeScore(true, true, false);
        const int mine = seat.GetScoreCard()->ComputeScore(true, true, true);
        int expected = 0;
        if (c.kind == 0) {
            if (mine >= theirs || c.novice)
                expected = 100;
            else if (theirs - mine < s)
                expected = 100 - (theirs - mine) * 100 / s;
        }
        seat.ComputerTurnStep(true);
        EXPECT_EQ(seat.RandomChoicePercent, expected);
        if (std::string(c.what) == "far behind") {
            EXPECT_GE(theirs - mine, s);
        }
        if (std::string(c.what) == "behind a little") {
            EXPECT_GT(expected, 0);
            EXPECT_LT(expected, 100);
        }
    }
}

TEST_F(TurnTest, TheHumanIsAwaitedExactlyWhereHeHasAChoice) {
    HovPlayer& human = Seat(0);
    struct Case {
        int state;
        unsigned plays, placements, discards, offers;
        bool awaited;
    };
    const Case cases[] = {{1, 1, 0, 0, 0, true},   {1, 0, 1, 0, 0, true},   {1, 0, 0, 1, 0, false},
                          {3, 0, 0, 1, 0, true},   {3, 1, 0, 0, 0, false},  {20, 0, 1, 0, 0, true},
                          {20, 0, 0, 0, 0, false}, {11, 0, 0, 0, 2, true},  {11, 1, 0, 0, 0, false},
                          {16, 1, 0, 0, 0, true},  {16, 0, 1, 0, 0, false}, {2, 1, 1, 1, 1, false},
                          {13, 1, 1, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        human.TurnState = c.state;
        human.PlaysLeft = c.plays;
        human.PlacementsLeft = c.placements;
        human.DiscardsLeft = c.discards;
        human.CardsToOffer = c.offers;
        EXPECT_EQ(human.IsAwaitingInput(), c.awaited);
        EXPECT_FALSE(Seat(1).IsAwaitingInput());
    }
    // An event card waiting to be resolved always awaits him.
    human.TurnState = 2;
    events->AddCard(new HovBonusCard(10, 0), false);
    EXPECT_TRUE(human.IsAwaitingInput());
}

TEST_F(TurnTest, AHumanModeZeroTurnTakesTwoLaysASetAndDiscardsOne) {
    HovPlayer& human = Seat(0);
    GiveHand(0, {{2, 0, 0}, {0, 0, 3}});
    Offer(*lower, 0, 2, 0, 0);  // the set's partner
    Offer(*lower, 1, 0, 1, 1);
    draw->AddCard(Card(0, 1, 0), true);
    int clicks = 0;
    int updates = Play(human, true, 20000, [&] {
        if (human.CardInFlight != nullptr || !human.IsAwaitingInput())
            return true;
        if (human.TurnState == 1) {
            // The lower row's first card (offer 1, after the draw pile), then the next.
            HovCard* card = lower->GetCard(lower->GetNthFilledSlot(0));
            EXPECT_GE(card->GetSelectionNumber(), 0);
            human.OnCardClicked(card);
        } else if (human.TurnState == 3) {
            EXPECT_EQ(human.GetHandCount(), 2);
            human.OnCardClicked(human.GetHandCard(0));
        }
        // Only a numbered card takes the click.
        clicks += human.CardInFlight != nullptr ? 1 : 0;
        return clicks < 10;
    });
    EXPECT_LT(updates, 20000);
    EXPECT_EQ(human.GetTurnState(), 0);
    EXPECT_EQ(clicks, 3);
    // The set of two went onto the score card; one of the other two was discarded.
    EXPECT_EQ(human.GetScoreCard()->GetCounter(0, 2), 2u);
    EXPECT_EQ(human.GetHandCount(), 1);
    EXPECT_EQ(discard->GetCount(), 1);
    EXPECT_EQ(human.PlaysLeft, 0u);
    EXPECT_EQ(human.DiscardsLeft, 0u);
    EXPECT_EQ(draw->GetCount(), 1);
}

TEST_F(TurnTest, AClickWhileACardFliesIsIgnored) {
    HovPlayer& human = Seat(0);
    Offer(*lower, 0, 0, 0, 0);
    Offer(*lower, 1, 0, 0, 1);
    human.TurnState = 1;
    human.PlaysLeft = 2;
    board.NumberOfferedCards(true);
    human.OnCardClicked(lower->GetCard(0));
    ASSERT_NE(human.CardInFlight, nullptr);
    // The taken card carries no number into the hand.
    EXPECT_EQ(human.CardInFlight->GetSelectionNumber(), -1);
    HovCard* second = lower->GetCard(1);
    human.OnCardClicked(second);
    EXPECT_EQ(lower->GetCard(1), second);
    EXPECT_EQ(board.MovingCards.size(), 1u);
}

}  // namespace

namespace {

using TamoTest::TableTest;

class MoverTest : public TableTest {};

TEST_F(MoverTest, APeekWithTwoDrawCardsFillsSlotsOneThenZero) {
    HovPlayer& seat = Seat(1);
    draw->AddCard(Card(0, 0, 0), true);
    draw->AddCard(Card(0, 0, 1), true);
    HovCard* top = draw->GetCard(1);
    HovCard* next = draw->GetCard(0);
    seat.RevealCount = 2;
    EXPECT_FALSE(seat.RevealDrawCards());
    EXPECT_EQ(seat.RevealCount, 1);
    EXPECT_TRUE(seat.RevealDrawCards());
    EXPECT_EQ(board.MovingCards, (std::vector<HovCard*>{top, next}));
    EXPECT_EQ(seat.NextDelay, static_cast<int>(75.0f * gDelayFactor));
    EXPECT_TRUE(seat.RevealDrawCards());
    for (int i = 0; i < 500 && (!top->IsAtRest() || !next->IsAtRest()); ++i) {
        top->Update();
        next->Update();
    }
    EXPECT_EQ(upper->GetCard(1), top);
    EXPECT_EQ(upper->GetCard(0), next);
}

TEST_F(MoverTest, TransferredCardsGoBackAndTheKindSevenCardOnlyWhenItLiesThere) {
    for (bool withCard : {false, true}) {
        SCOPED_TRACE(withCard);
        TearDown();
        SetUp();
        HovPlayer& seat = Seat(1);
        Offer(*upper, 3, 0, 0, 0);
        Offer(*upper, 2, 0, 0, 1);
        HovCard* high = upper->GetCard(3);
        if (withCard)
            second[2]->AddCard(new HovBonusCard(7, 0), false);
        seat.TransferReturnPending = true;
        seat.TransferSeat = 2;
        EXPECT_FALSE(seat.ReturnTransferCards());
        EXPECT_EQ(board.MovingCards.front(), high);  // the highest slot first
        EXPECT_FALSE(seat.ReturnTransferCards());
        EXPECT_EQ(board.MovingCards.size(), 2u);
        // The row is empty: the card of the giver's second pile, when there is one.
        EXPECT_FALSE(seat.ReturnTransferCards());
        EXPECT_FALSE(seat.TransferReturnPending);
        EXPECT_EQ(seat.TransferSeat, -1);
        EXPECT_EQ(board.GetDelay(), static_cast<int>(100.0f * gDelayFactor));
        EXPECT_EQ(board.MovingBonusCards.size(), withCard ? 1u : 0u);
        EXPECT_EQ(second[2]->GetCount(), 0);
        EXPECT_TRUE(seat.ReturnTransferCards());
    }
}

TEST_F(MoverTest, AComputersStealFromEmptyHandsMovesNothing) {
    HovPlayer& seat = Seat(1);
    events->AddCard(new HovBonusCard(7, 0), false);
    ASSERT_EQ(board.GetEventKind(), 7);
    Tamo::SeedRandom(3);
    EXPECT_TRUE(seat.ResolveKind7Event());
    EXPECT_EQ(seat.TransferCount, 0u);
    EXPECT_NE(seat.TransferSeat, -1);
    EXPECT_NE(seat.TransferSeat, 1);
    EXPECT_EQ(events->GetCount(), 0);
    EXPECT_EQ(board.MovingBonusCards.size(), 1u);
    EXPECT_TRUE(board.MovingCards.empty());
}

TEST_F(MoverTest, TheDiscardPromptAsksForNoMoreThanTheHandHolds) {
    HovText::gTextTable[243] = "card";
    HovText::gTextTable[244] = "cards";
    HovText::gTextTable[246] = "%s.";
    HovText::gTextTable[402] = "Discard %d %s";
    HovPlayer& human = Seat(0);
    GiveHand(0, {{0, 0, 0}});
    human.TurnState = 3;
    human.DiscardsLeft = 3;
    EXPECT_FALSE(human.HumanTurnStep(false));
    EXPECT_EQ(board.GetStatusText(), "Discard 1 card.");
    EXPECT_EQ(human.GetHandCard(0)->GetSelectionNumber(), 0);
    // An empty hand ends the discard part at once.
    delete hands[0]->TakeCard(0);
    EXPECT_FALSE(human.HumanTurnStep(false));
    EXPECT_EQ(human.GetTurnState(), 4);
    EXPECT_TRUE(human.HumanTurnStep(false));
    EXPECT_EQ(human.GetTurnState(), 0);
}

TEST_F(MoverTest, ARewardCappedByAnEmptyBonusStackAnnouncesNoCards) {
    HovText::gTextTable[245] = "%s";
    HovText::gTextTable[247] = "%s!";
    HovText::gTextTable[423] = "%s win %d bonus cards";
    HovBonusCardList stack(true, true, false, false);
    board.BonusStack = &stack;
    HovPlayer& human = Seat(0);
    Offer(*rows[0], 0, 2, 0, 0);
    Offer(*rows[0], 1, 2, 0, 0);
    human.SetCount = 2;
    human.SetEarnsReward = true;
    EXPECT_FALSE(human.PlayChosenCards());
    EXPECT_EQ(human.RewardOwed, 0u);
    EXPECT_EQ(board.GetStatusText(),
              FormatText(247, FormatText(245, FormatText(423, human.GetDisplayName(true), 0))));
    // The set's cards fly to the score card, which expects them; they are not the
    // table's moves, since the score card hands them to deletion on arrival.
    EXPECT_TRUE(board.MovingCards.empty());
    EXPECT_TRUE(human.GetScoreCard()->HasPendingCards());
    const std::vector<Tamo::Widget*> flying(board.Children().begin(), board.Children().end());
    for (int i = 0; i < 500; ++i) {
        for (Tamo::Widget* piece : flying)
            piece->Update();
    }
    EXPECT_FALSE(human.GetScoreCard()->HasPendingCards());
    EXPECT_EQ(human.GetScoreCard()->GetCounter(0, 2), 2u);
    EXPECT_EQ(human.SetCount, 0u);
    board.BonusStack = nullptr;
}

}  // namespace

namespace {

class ModeOneTest : public TamoTest::TableTest {
protected:
    std::string LevelText() const override {
        std::string text = TamoTest::kTestLevel;
        text.replace(text.find("PlaysPerTurn=1"), 14, "PlaysPerTurn=1\nGameMode=1");
        return text;
    }
};

TEST_F(ModeOneTest, TheMarkedSeatTakesTheTokenAndItsNextTurnTakesTheRows) {
    ASSERT_EQ(level.GetGameMode(), 1);
    draw->AddCard(Card(0, 0, 0), true);
    struct Case {
        int seat;
        bool tokenOnPreviousSeat;
    } const cases[] = {{0, true}, {0, false}, {2, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seat " << c.seat << " " << c.tokenOnPreviousSeat);
        TearDown();
        SetUp();
        draw->AddCard(Card(0, 0, 0), true);
        HovPlayer& seat = Seat(c.seat);
        board.SelectedSeat = c.seat;
        // A seat that is not marked takes from the offer.
        HovPlayer& other = Seat(c.seat == 0 ? 1 : 0);
        EXPECT_FALSE(other.TakeTurn(true));
        EXPECT_EQ(other.GetTurnState(), 16);
        EXPECT_EQ(other.PlaysLeft, 1u);
        const int previous = c.seat == 0 ? 3 : c.seat - 1;
        HovBonusCard* token = new HovBonusCard(15, 0);
        if (c.tokenOnPreviousSeat)
            second[previous]->AddCard(token, false);
        else
            events->AddCard(token, false);
        EXPECT_FALSE(seat.TakeTurn(true));
        EXPECT_EQ(seat.GetTurnState(), 10);
        EXPECT_EQ(second[previous]->GetCount(), 0);
        EXPECT_EQ(events->GetCount(), 0);
        EXPECT_EQ(board.GetDelay(), static_cast<int>(75.0f * gDelayFactor));
        for (int i = 0; i < 500 && !token->IsAtRest(); ++i)
            token->Update();
        EXPECT_EQ(second[c.seat]->GetCount(), 1);
        // After the special turn the state stays 12: the next turn takes the rows (the
        // human's machine runs the entered state at once: empty rows, on to 14).
        seat.TurnState = 12;
        seat.Delay = 0;
        EXPECT_FALSE(seat.TakeTurn(true));
        EXPECT_EQ(seat.GetTurnState(), seat.IsHuman() ? 14 : 13);
    }
}

}  // namespace

namespace {

class ShowBedTest : public TamoTest::TableTest {
protected:
    std::string LevelText() const override {
        std::string text = TamoTest::kTestLevel;
        text.replace(text.find("PlaysPerTurn=1"), 14,
                     "PlaysPerTurn=1\nGameMode=2\nTurnParameter=1");
        return text;
    }
};

TEST_F(ShowBedTest, WithNothingToTakeAHandClickIsAPlacement) {
    HovPlayer& human = Seat(0);
    HovCardProject& project = AddProject();
    GiveHand(0, {{0, 0, 0}});
    human.TurnState = 20;
    human.PlaysLeft = 1;
    human.PlacementsLeft = 1;
    EXPECT_FALSE(human.HumanTurnStep(false));
    HovCard* card = human.GetHandCard(0);
    ASSERT_EQ(card->GetSelectionNumber(), 0);
    human.OnCardClicked(card);
    EXPECT_EQ(human.CardInFlight, card);
    EXPECT_EQ(human.GetHandCount(), 0);
    for (int i = 0; i < 500 && !card->IsAtRest(); ++i)
        card->Update();
    EXPECT_EQ(project.GetCount(), 1);
    EXPECT_EQ(card->GetOwner(), &human);
}

}  // namespace
