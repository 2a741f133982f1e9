// The seat's turns on a small table: the lost turn of a pending card, the computer's
// pause, its random swap and its strength against the human, the human's mode-0 turn
// by clicks and what he is waiting for.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "framework/util/RandomGenerator.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/BoardFixture.h"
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
    pending[2]->AddCard(new HovBonusCard(10, 0, &host), false);
    pending[2]->AddCard(new HovBonusCard(10, 0, &host), false);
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
        unsigned humanCorn;  // the human's deck-0 cards of category 2, worth 1 each
    };
    const Case cases[] = {{"ahead", 0, false, 0, 3, 0},
                          {"level", 0, false, 2, 2, 0},
                          {"novice and behind", 0, true, 4, 0, 0},
                          {"behind a little", 0, false, 1, 0, 0},
                          {"behind by half the scale", 0, false, 0, 0, 13},
                          {"far behind", 0, false, 40, 0, 0},
                          {"kind 1", 1, false, 0, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HovPlayer& seat = Seat(1);
        seat.Kind = c.kind;
        seat.Novice = c.novice;
        seat.TurnState = 0;
        SetCounters(Seat(0), 0, c.humanApples, 0);
        SetCounters(seat, 0, c.ownApples, 0);
        SetCounters(Seat(0), 2, c.humanCorn, 0);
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
        if (std::string(c.what) == "behind by half the scale") {
            EXPECT_EQ(2 * (theirs - mine), s);
            EXPECT_EQ(expected, 50);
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
                          {20, 1, 0, 0, 0, true},  {20, 0, 0, 0, 0, false}, {11, 0, 0, 0, 2, true},
                          {11, 1, 0, 0, 0, false}, {16, 1, 0, 0, 0, true},  {16, 0, 1, 0, 0, false},
                          {2, 1, 1, 1, 1, false},  {13, 1, 1, 1, 1, false}};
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
    events->AddCard(new HovBonusCard(10, 0, &host), false);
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

TEST_F(MoverTest, APeeksLeftoversGoBackOntoTheDrawPileHighestSlotFirst) {
    HovPlayer& seat = Seat(1);
    Offer(*upper, 3, 0, 0, 0);
    Offer(*upper, 1, 0, 0, 1);
    HovCard* high = upper->GetCard(3);
    HovCard* low = upper->GetCard(1);
    // Nothing pending, nothing returns.
    EXPECT_TRUE(seat.ReturnUpperRowCard());
    EXPECT_TRUE(board.MovingCards.empty());
    seat.RevealReturnPending = true;
    EXPECT_FALSE(seat.ReturnUpperRowCard());
    EXPECT_FALSE(seat.ReturnUpperRowCard());
    EXPECT_EQ(board.MovingCards, (std::vector<HovCard*>{high, low}));
    EXPECT_TRUE(seat.ReturnUpperRowCard());
    EXPECT_FALSE(seat.RevealReturnPending);
    for (int i = 0; i < 500 && (!high->IsAtRest() || !low->IsAtRest()); ++i) {
        high->Update();
        low->Update();
    }
    EXPECT_EQ(draw->GetCount(), 2);
    EXPECT_EQ(upper->CountFilled(), 0);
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
            second[2]->AddCard(new HovBonusCard(7, 0, &host), false);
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
    events->AddCard(new HovBonusCard(7, 0, &host), false);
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
    HovText::gTextTable[HovTexts::kEmptyWord] = "card";
    HovText::gTextTable[HovTexts::kPluralWord] = "cards";
    HovText::gTextTable[HovTexts::kFullStop] = "%s.";
    HovText::gTextTable[HovTexts::kCompostCards] = "Discard %d %s";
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

// Sets of category 2 earn two bonus cards.
class RewardTest : public TableTest {
protected:
    std::string LevelText() const override {
        return std::string(TamoTest::kTestLevel) + "SetRewards=0,0,2,0\n";
    }
};

// One card left: the reward is capped at it. None left: the announcement names 0 cards
// in the plural, as any count but one. The pause is the same.
class RewardStackTest : public RewardTest, public testing::WithParamInterface<int> {};

TEST_P(RewardStackTest, ASetAnnouncesTheBonusCardsTheStackStillHoldsZeroWhenItIsEmpty) {
    HovText::gTextTable[HovTexts::kPluralFormat] = "%ss";
    HovText::gTextTable[HovTexts::kExclamation] = "%s!";
    HovText::gTextTable[HovTexts::kBonusCardsFor] = "%s win %d bonus card";
    HovPlayer& human = Seat(0);
    const int left = GetParam();
    const unsigned owed = left > 0 ? 1u : 0u;
    HovBonusCardList stack(true, true, false, false, &host);
    for (int i = 0; i < left; ++i)
        stack.AddCard(new HovBonusCard(0, 0, &host), false);
    board.BonusStack = &stack;
    Offer(*rows[0], 0, 2, 0, 0);
    Offer(*rows[0], 1, 2, 0, 0);
    human.SetCount = 2;
    human.SetEarnsReward = true;
    board.SetStatusText("the set's payout");
    EXPECT_FALSE(human.PlayChosenCards());
    EXPECT_EQ(human.RewardOwed, owed);
    const std::string you = human.GetDisplayName(true);
    EXPECT_EQ(board.GetStatusText(),
              owed > 0 ? you + " win 1 bonus card!" : you + " win 0 bonus cards!");
    EXPECT_EQ(human.Delay, static_cast<int>(35.0f * gDelayFactor));
    // The set's cards reach the score card, which hands them to deletion.
    const std::vector<Tamo::Widget*> flying(board.Children().begin(), board.Children().end());
    for (int i = 0; i < 500; ++i)
        for (Tamo::Widget* piece : flying)
            piece->Update();
    EXPECT_FALSE(human.GetScoreCard()->HasPendingCards());
    human.RewardOwed = 0;
    board.BonusStack = nullptr;
}

INSTANTIATE_TEST_SUITE_P(CardsLeft, RewardStackTest, testing::Values(1, 0));

// A set the level rewards with nothing, from an empty stack: 0 cards are announced and
// none moves, while the set's own cards still go to the score card.
TEST_F(MoverTest, ASetThatEarnsNoRewardAnnouncesNoCardsAndItsCardsReachTheScoreCard) {
    HovText::gTextTable[HovTexts::kPluralFormat] = "%ss";
    HovText::gTextTable[HovTexts::kExclamation] = "%s!";
    HovText::gTextTable[HovTexts::kBonusCardsFor] = "%s win %d bonus card";
    HovBonusCardList stack(true, true, false, false, &host);
    board.BonusStack = &stack;
    HovPlayer& human = Seat(0);
    Offer(*rows[0], 0, 2, 0, 0);
    Offer(*rows[0], 1, 2, 0, 0);
    human.SetCount = 2;
    human.SetEarnsReward = true;
    board.SetStatusText("the set's payout");
    EXPECT_FALSE(human.PlayChosenCards());
    EXPECT_EQ(human.RewardOwed, 0u);
    EXPECT_EQ(board.GetStatusText(), human.GetDisplayName(true) + " win 0 bonus cards!");
    EXPECT_TRUE(board.MovingBonusCards.empty());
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
        HovBonusCard* token = new HovBonusCard(15, 0, &host);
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

TEST_F(ModeOneTest, TheMarkedHumanOffersThreeCardsByClicksAndTakesTheRowsNextTurn) {
    HovText::gTextTable[HovTexts::kPluralFormat] = "%ss";
    HovText::gTextTable[HovTexts::kStallPickCount] = "Offer %d card";
    HovText::gTextTable[HovTexts::kStallPrompt] = "%s to the table";
    HovPlayer& human = Seat(0);
    board.SelectedSeat = 0;
    board.CurrentSeat = 0;
    events->AddCard(new HovBonusCard(15, 0, &host), false);
    // Five cards for the refill; the one left at the bottom keeps the game going.
    for (auto [category, deck, index] :
         {std::tuple{1, 1, 0}, {0, 0, 2}, {0, 1, 1}, {0, 1, 2}, {2, 0, 0}})
        draw->AddCard(Card(deck, category, index), true);
    GiveHand(0, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}});
    std::vector<HovCard*> offered;
    std::vector<std::string> prompts;
    int updates = Play(human, true, 20000, [&] {
        // He answers each prompt once his hand is numbered for it.
        HovCard* card = human.GetHandCard(0);
        if (human.CardInFlight == nullptr && human.IsAwaitingInput() &&
            card->GetSelectionNumber() >= 0) {
            EXPECT_EQ(human.GetTurnState(), 11);
            prompts.push_back(board.GetStatusText());
            offered.push_back(card);
            card->MousePressedButton(0, 0, 0, 1);
        }
        return offered.size() <= 3;
    });
    EXPECT_LT(updates, 20000);
    // The special turn ends after the third card with the seat still marked.
    EXPECT_EQ(human.GetTurnState(), 12);
    EXPECT_EQ(second[0]->GetCount(), 1);
    EXPECT_EQ(lower->CountFilled(), 4);
    EXPECT_EQ(draw->GetCount(), 1);
    ASSERT_EQ(offered.size(), 3u);
    for (int slot : {3, 2, 1})
        EXPECT_EQ(upper->GetCard(slot), offered[3 - slot]) << slot;
    EXPECT_EQ(upper->GetCard(0), nullptr);
    EXPECT_EQ(prompts,
              (std::vector<std::string>{"Offer 3 cards to the table", "Offer 2 cards to the table",
                                        "Offer 1 card to the table"}));
    EXPECT_EQ(human.GetHandCount(), 2);

    // His next turn asks for nothing: both rows go into the hand and the corn pair
    // that makes goes onto the score card.
    updates = Play(human, true, 20000, [&] {
        EXPECT_FALSE(human.IsAwaitingInput());
        return true;
    });
    EXPECT_LT(updates, 20000);
    EXPECT_EQ(human.GetTurnState(), 0);
    EXPECT_EQ(upper->CountFilled(), 0);
    EXPECT_EQ(lower->CountFilled(), 0);
    EXPECT_EQ(human.GetHandCount(), 2 + 3 + 4 - 2);
    EXPECT_EQ(human.GetScoreCard()->GetCounter(0, 2), 2u);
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

namespace {

using TamoTest::TableTest;

// The human's clicks on cards and bonus cards, and the laying of sets, on the turn
// tests' table.
class ClickTest : public TurnTest {
protected:
    void TearDown() override {
        // Kind piles still held belong to the test; emptied ones went to deletion.
        for (HovBonusCardList* pile : Seat(0).KindPiles) {
            Seat(0).RemoveChild(pile);
            delete pile;
        }
        Seat(0).KindPiles.clear();
        TurnTest::TearDown();
    }
    // An action card on the human's pile of its kind.
    HovBonusCard* GiveHumanBonus(int kind) {
        HovBonusCardList* pile = Seat(0).GetBonusPile(kind);
        if (pile == nullptr)
            pile = Seat(0).AddBonusPileForKind(kind);
        auto* card = new HovBonusCard(kind, 0, &host);
        pile->AddCard(card, false);
        return card;
    }
    // Lets everything over the table fly until it has arrived.
    void Land() {
        for (int i = 0; i < 1000 && !board.Children().empty(); ++i) {
            const std::vector<Tamo::Widget*> flying(board.Children().begin(),
                                                    board.Children().end());
            for (Tamo::Widget* piece : flying)
                piece->Update();
        }
        board.ProcessArrivedCards();
    }
    static bool Holds(const HovCardList& pile, const HovCard* card) {
        for (int i = 0; i < pile.GetCount(); ++i) {
            if (pile.GetCard(i) == card)
                return true;
        }
        return false;
    }
};

TEST_F(ClickTest, AClickOnACardDoesWhatTheFirstRuleThatHoldsSays) {
    enum class Act { Nothing, Reveal, ToUpperRow, Take, Discard, Place };
    struct Case {
        const char* what;
        bool stealWaits;  // a kind-13 card on the event stack
        int current;      // the seat whose turn it is
        unsigned transfers;
        int giver;
        unsigned offers;
        int marked;  // the board's selected seat
        unsigned plays, discards, placements;
        bool flying;   // the current seat's card is still in flight
        char clicked;  // 'P' a project card, 'H' the human's first hand card, 'O' the offer
        Act act;
        int slot;  // the upper-row slot of a gift or an offer
        bool promptStays;
    };
    const Case cases[] = {
        {"a steal reveals before anything else", true, 0, 2, 0, 2, 0, 1, 1, 1, false, 'P',
         Act::Reveal, 0, false},
        {"the human gives to the seat that played kind 7", false, 1, 2, 0, 2, 0, 1, 1, 1, false,
         'H', Act::ToUpperRow, 2, true},
        {"his last gift clears the prompt", false, 1, 1, 0, 0, -1, 1, 0, 0, false, 'H',
         Act::ToUpperRow, 1, false},
        {"a computer giver's cards are taken from the offer", false, 0, 2, 2, 0, -1, 1, 0, 0, false,
         'O', Act::Take, 0, false},
        {"with no giver chosen yet the click is a take", false, 0, 3, -1, 0, -1, 2, 0, 0, false,
         'O', Act::Take, 0, true},
        {"the marked human offers before he takes", false, 0, 0, -1, 2, 0, 1, 1, 1, false, 'H',
         Act::ToUpperRow, 2, true},
        {"his last offer clears the prompt", false, 0, 0, -1, 1, 0, 0, 0, 0, false, 'H',
         Act::ToUpperRow, 1, false},
        {"another seat's offer is no click's", false, 0, 0, -1, 2, 2, 1, 0, 0, false, 'O',
         Act::Take, 0, false},
        {"a take before a discard or a placement", false, 0, 0, -1, 0, -1, 1, 1, 1, false, 'O',
         Act::Take, 0, false},
        {"a discard before a placement", false, 0, 0, -1, 0, -1, 0, 2, 1, false, 'H', Act::Discard,
         0, true},
        {"a placement into the bed that takes the card", false, 0, 0, -1, 0, -1, 0, 0, 1, false,
         'H', Act::Place, 0, false},
        {"nothing asked for", false, 0, 0, -1, 0, -1, 0, 0, 0, false, 'H', Act::Nothing, 0, true},
        {"a card still in flight", false, 0, 0, -1, 0, -1, 1, 0, 0, true, 'O', Act::Nothing, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        board.RevealCard = nullptr;
        board.CurrentSeat = c.current;
        board.SelectedSeat = c.marked;
        // One offered card, two hand cards of the human, another seat's card in a bed
        // of four apples that still lacks apple 0.
        Offer(*lower, 0, 0, 1, 1);
        HovCard* offered = lower->GetCard(0);
        GiveHand(0, {{0, 0, 0}, {2, 0, 0}});
        HovCard* mine = Seat(0).GetHandCard(0);
        HovCard* other = Seat(0).GetHandCard(1);
        HovCardProject& bed = AddProject();
        Lay(bed, 2, 0, 0, 1);
        HovCard* projectCard = bed.GetCard(0);
        if (c.stealWaits)
            events->AddCard(new HovBonusCard(13, 0, &host), false);
        board.NumberOfferedCards(true);
        hands[0]->NumberCards(true);
        board.NumberProjectCards(c.current);
        board.SetStatusText("prompt");
        HovPlayer& seat = Seat(c.current);
        seat.TransferCount = c.transfers;
        seat.TransferSeat = c.giver;
        seat.CardsToOffer = c.offers;
        seat.PlaysLeft = c.plays;
        seat.DiscardsLeft = c.discards;
        seat.PlacementsLeft = c.placements;
        HovCard flier(IdOf(0, 3, 0), &host);
        if (c.flying)
            seat.CardInFlight = &flier;
        HovCard* clicked = c.clicked == 'P' ? projectCard : c.clicked == 'H' ? mine : offered;
        ASSERT_EQ(clicked->GetSelectionNumber(), 0);

        clicked->MousePressedButton(0, 0, 0, 1);

        EXPECT_EQ(board.GetStatusText(), c.promptStays ? "prompt" : "");
        EXPECT_EQ(board.RevealCard, c.act == Act::Reveal ? projectCard : nullptr);
        if (c.act == Act::Reveal) {
            EXPECT_EQ(projectCard->GetSelectionNumber(), -1);
        }
        HovCard* moved = c.act == Act::Take ? offered : mine;
        const bool moves = c.act != Act::Nothing && c.act != Act::Reveal;
        EXPECT_EQ(seat.CardInFlight, moves ? moved : c.flying ? &flier : nullptr);
        EXPECT_EQ(board.MovingCards.size(), moves ? 1u : 0u);
        if (moves) {
            EXPECT_EQ(moved->GetSelectionNumber(), -1);
        }
        if (c.act == Act::ToUpperRow || c.act == Act::Discard || c.act == Act::Place) {
            // The rest of the hand is no longer numbered.
            EXPECT_EQ(other->GetSelectionNumber(), -1);
        }
        seat.CardInFlight = nullptr;
        Land();
        switch (c.act) {
            case Act::ToUpperRow:
                EXPECT_EQ(upper->GetCard(c.slot), mine);
                break;
            case Act::Take:
                EXPECT_TRUE(Holds(*hands[c.current], offered));
                break;
            case Act::Discard:
                EXPECT_TRUE(Holds(*discard, mine));
                break;
            case Act::Place:
                EXPECT_TRUE(Holds(bed, mine));
                EXPECT_EQ(mine->GetOwner(), &seat);
                break;
            case Act::Nothing:
            case Act::Reveal:
                EXPECT_EQ(lower->GetCard(0), offered);
                EXPECT_EQ(Seat(0).GetHandCount(), 2);
                EXPECT_EQ(bed.GetCount(), 1);
                break;
        }
    }
}

TEST_F(ClickTest, ARunOfSixEqualCardsIsLaidAsFourThenTheRest) {
    HovPlayer& seat = Seat(1);
    // Beans (a set of three of one card) already lie on the score card, so the whole
    // run is one set.
    SetCounters(seat, 1, 1, 0);
    GiveHand(1, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
    struct Laid {
        unsigned count;
        int inRow, inHand;
        unsigned onScoreCard;
    };
    std::vector<Laid> laid;
    unsigned before = 0;
    seat.TurnState = 2;
    const int updates = Play(seat, false, 20000, [&] {
        if (before == 0 && seat.SetCount > 0)
            laid.push_back(
                {seat.SetCount, 0, seat.GetHandCount(), seat.GetScoreCard()->GetCounter(0, 1)});
        // The row fills as the set's cards arrive.
        if (seat.SetCount > 0)
            laid.back().inRow = std::max(laid.back().inRow, seat.GetRow()->CountFilled());
        before = seat.SetCount;
        return true;
    });
    EXPECT_LT(updates, 20000);
    ASSERT_EQ(laid.size(), 2u);
    // Four first; the two left are found again once the four are on the score card.
    EXPECT_EQ(laid[0].count, 4u);
    EXPECT_EQ(laid[0].inRow, 4);
    EXPECT_EQ(laid[0].inHand, 2);
    EXPECT_EQ(laid[0].onScoreCard, 1u);
    EXPECT_EQ(laid[1].count, 2u);
    EXPECT_EQ(laid[1].inRow, 2);
    EXPECT_EQ(laid[1].inHand, 0);
    EXPECT_EQ(laid[1].onScoreCard, 5u);
    EXPECT_EQ(seat.GetScoreCard()->GetCounter(0, 1), 7u);
}

TEST_F(ClickTest, EveryCategoryIsAnnouncedOncePerSeat) {
    HovText::gTextTable[HovTexts::kPluralFormat] = "%s";
    HovText::gTextTable[HovTexts::kExclamation] = "%s!";
    HovText::gTextTable[HovTexts::kBonusCardsFor] = "%s win %d bonus cards";
    HovText::gTextTable[HovTexts::kHumanAllBeds] = "You have every category: %d more";
    HovText::gTextTable[HovTexts::kSeatAllBeds] = "%s has every category: %d more";
    struct Case {
        int seat;
        unsigned rewardOwed;
    } const cases[] = {{0, 0}, {2, 0}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seat " << c.seat << " owed " << c.rewardOwed);
        TearDown();
        SetUp();
        HovBonusCardList stack(true, true, false, false, &host);
        stack.AddCard(new HovBonusCard(0, 0, &host), false);
        board.BonusStack = &stack;
        HovPlayer& seat = Seat(c.seat);
        seat.SetBounds(10, 300, 480, 252);
        seat.GetScoreCard()->SetBounds(20, 30, 100, 60);
        for (int category = 0; category < 4; ++category)
            SetCounters(seat, category, 1, 0);
        ASSERT_TRUE(seat.MeetsEndCondition());
        seat.RewardOwed = c.rewardOwed;
        host.sounds.clear();
        host.tips.clear();
        host.highlights.clear();

        // The announcement does not end the call: an owed bonus card moves in it.
        EXPECT_EQ(seat.PlayChosenCards(), c.rewardOwed == 0);
        const int bonus = level.GetAllCategoriesBonus();
        EXPECT_EQ(board.GetStatusText(),
                  seat.IsHuman() ? FormatText(HovTexts::kHumanAllBeds, bonus)
                                 : FormatText(HovTexts::kSeatAllBeds, seat.GetName(), bonus));
        ASSERT_FALSE(host.sounds.empty());
        EXPECT_EQ(host.sounds.front(), 17);
        EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), 17), 1);
        EXPECT_TRUE(seat.WasAllCategoriesAnnounced());
        EXPECT_EQ(seat.Delay, static_cast<int>(200.0f * gDelayFactor));
        EXPECT_EQ(std::count(host.tips.begin(), host.tips.end(), 47), 1);
        // The score card is highlighted first (an owed card's move may add its own).
        ASSERT_FALSE(host.highlights.empty());
        EXPECT_EQ(host.highlights[0], Tamo::Rect(20 + 10 + 1, 30 + 300 + 1, 95, 55));
        EXPECT_TRUE(host.highlightCentred);
        EXPECT_EQ(board.MovingBonusCards.size(), c.rewardOwed);
        EXPECT_EQ(seat.RewardOwed, 0u);

        // Neither the next lay-out nor the table's payout announces it again.
        Land();
        board.SetStatusText("");
        seat.NextDelay = 0;
        host.sounds.clear();
        EXPECT_TRUE(seat.PlayChosenCards());
        EXPECT_TRUE(board.ResolveCompletedProjects());
        EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), 17), 0);
        EXPECT_EQ(board.GetStatusText(), "");
        EXPECT_EQ(std::count(host.tips.begin(), host.tips.end(), 47), 1);
        board.BonusStack = nullptr;
    }
}

// On a level whose all beds bonus is nothing, a full score card plays no fanfare and
// says nothing, neither from the seat's lay-out nor from the table's payout.
TEST_F(ClickTest, AnAllBedsBonusOfNothingIsNotAnnounced) {
    ReadTestLevel(host, home, std::string(TamoTest::kTestLevel) + "AllCategoriesBonus=0\n", level);
    level.SetProgress(0);
    ASSERT_FALSE(level.HasAllCategoriesBonus());
    for (int s : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "seat " << s);
        HovPlayer& seat = Seat(s);
        for (int category = 0; category < 4; ++category)
            SetCounters(seat, category, 1, 0);
        ASSERT_TRUE(seat.MeetsEndCondition());
        ASSERT_TRUE(seat.GetScoreCard()->HasAllCategories());
        host.sounds.clear();
        host.tips.clear();
        board.SetStatusText("");
        if (s == 0)
            seat.PlayChosenCards();
        else
            board.ResolveCompletedProjects();
        EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), 17), 0);
        EXPECT_EQ(std::count(host.tips.begin(), host.tips.end(), 47), 0);
        EXPECT_EQ(board.GetStatusText(), "");
        EXPECT_TRUE(seat.WasAllCategoriesAnnounced());
    }
}

TEST_F(ClickTest, AMissATurnCardOnASeatThatHoldsOneCostsItTwoTurns) {
    pending[2]->AddCard(new HovBonusCard(10, 0, &host), false);
    events->AddCard(new HovBonusCard(10, 0, &host), false);
    board.CurrentSeat = 0;
    HovPlayer& human = Seat(0);
    // The human is asked to choose the seat and chooses one that already waits.
    EXPECT_FALSE(human.ResolveMissTurnEvent());
    host.sounds.clear();
    Seat(2).OnClicked(&human);
    EXPECT_EQ(host.sounds, std::vector<int>{10});
    EXPECT_EQ(events->GetCount(), 0);
    Land();
    EXPECT_EQ(pending[2]->GetCount(), 2);
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_TRUE(Seat(2).TakeTurn(true));
        EXPECT_EQ(board.GetDelay(), static_cast<int>(185.0f * gDelayFactor));
        Land();
    }
    EXPECT_EQ(pending[2]->GetCount(), 0);
    EXPECT_FALSE(Seat(2).TakeTurn(true));
}

TEST_F(ClickTest, PlayingAnExtraTakeOrPlacementKeepsTheOffersAndTheNumbers) {
    for (int kind : {6, 7, 9, 10, 11, 12, 13, 14}) {
        SCOPED_TRACE(kind);
        TearDown();
        SetUp();
        board.CurrentSeat = 0;
        draw->AddCard(Card(0, 0, 0), true);
        draw->AddCard(Card(0, 0, 1), true);
        Offer(*lower, 0, 0, 1, 1);
        GiveHand(0, {{0, 0, 2}});
        HovPlayer& human = Seat(0);
        HovBonusCard* card = GiveHumanBonus(kind);
        const int otherKind = kind == 14 ? 13 : 14;
        HovBonusCard* other = GiveHumanBonus(otherKind);
        human.TurnState = 1;
        human.PlaysLeft = 1;
        human.PlacementsLeft = 1;
        human.MarkLastBonusCard(kind);
        human.MarkLastBonusCard(otherKind);
        human.OfferKind[6] = human.OfferKind[7] = human.OfferKind[9] = human.OfferKind[10] = true;
        human.OfferKind[11] = human.OfferKind[12] = human.OfferKind[13] = human.OfferKind[14] =
            true;
        board.NumberOfferedCards(true);
        hands[0]->NumberCards(true);
        board.SetStatusText("prompt");
        host.sounds.clear();
        const int offeredNumber = lower->GetCard(0)->GetSelectionNumber();
        ASSERT_GE(offeredNumber, 0);

        card->MousePressedButton(0, 0, 0, 1);

        const int sound = kind == 6 ? 7 : kind == 9 ? 9 : kind == 12 ? 15 : 6;
        ASSERT_FALSE(host.sounds.empty());
        EXPECT_EQ(host.sounds.front(), sound);
        EXPECT_EQ(card->GetOwnerSeat(), -1);
        // Its emptied kind pile is gone.
        EXPECT_EQ(human.GetBonusPile(kind), nullptr);
        EXPECT_EQ(board.MovingBonusCards, std::vector<HovBonusCard*>{card});
        EXPECT_EQ(board.GetStatusText(), "");
        EXPECT_EQ(human.PlaysLeft, kind == 9 ? 2u : 1u);
        EXPECT_EQ(human.PlacementsLeft, kind == 12 ? 2u : 1u);
        const bool keeps = kind == 9 || kind == 12;
        const bool flags[] = {human.OfferKind[6],  human.OfferKind[7],  human.OfferKind[9],
                              human.OfferKind[10], human.OfferKind[11], human.OfferKind[12],
                              human.OfferKind[13], human.OfferKind[14]};
        for (bool flag : flags)
            EXPECT_EQ(flag, keeps);
        EXPECT_EQ(lower->GetCard(0)->GetSelectionNumber(), keeps ? offeredNumber : -1);
        EXPECT_EQ(human.GetHandCard(0)->GetSelectionNumber(), keeps ? 0 : -1);
        EXPECT_EQ(other->GetOwnerSeat() >= 0, keeps);
        if (kind == 6) {
            EXPECT_TRUE(human.RevealReturnPending);
            EXPECT_EQ(human.RevealCount, 2);
        }
        if (kind == 7) {
            EXPECT_TRUE(human.TransferReturnPending);
            EXPECT_EQ(human.TransferCount, 3u);
            EXPECT_EQ(human.TransferSeat, -1);
        }
        EXPECT_EQ(human.PeekStealSettled, kind == 6 || kind == 7);
        Land();
        const bool toEvents = kind == 7 || kind == 10 || kind == 11 || kind == 13 || kind == 14;
        EXPECT_EQ(events->GetCount(), toEvents ? 1 : 0);
        EXPECT_EQ(used->GetCount(), toEvents ? 0 : 1);
    }
}

}  // namespace

namespace {

// The human's show-bed turn on a set-up table, run by the table's own updates and
// his presses.
class ShowBedTurnTest : public TamoTest::BoardTest {
protected:
    // Mode 2 with one placement a turn; apples are a bed of three of one card.
    void UseShowBedLevel() {
        const std::map<std::string, std::string> changes = {{"GameMode", "2"},
                                                            {"CardsPerCategory", "1,2"},
                                                            {"SetSizes", "3,0"},
                                                            {"CopiesPerDeck", "8,2,4,1"}};
        std::string text;
        for (const auto& [key, value] : TamoTest::kBoardLevel) {
            auto changed = changes.find(key);
            text += key + "=" + (changed != changes.end() ? changed->second : value) + "\n";
        }
        ReadLevelText(text + "TurnParameter=1\n");
    }
    static HovCard* TakeFromDrawPile(HovBoard& board, int category, int deck) {
        for (int i = 0; i < board.GetDrawPileCount(); ++i) {
            HovCard* card = board.DrawPile->GetCard(i);
            if (card->GetCategory() == category && card->GetDeck() == deck)
                return board.TakeDrawPileCard(i);
        }
        ADD_FAILURE() << "no card " << category << "/" << deck;
        return nullptr;
    }
};

// An extra take played while the hand was numbered for a placement leaves the hand
// numbered until the next step: a click on such a hand card takes nothing from the
// table, and the step that asks for the take clears the hand's numbers.
TEST_F(ShowBedTurnTest, AHandCardStillNumberedDuringATakeTakesNothing) {
    UseShowBedLevel();
    HovBoard& board = MakeBoard();
    HovPlayer& human = *board.GetPlayer(0);
    HovCard* apple = TakeFromDrawPile(board, 0, 0);
    board.DiscardPile->AddCard(apple, true);
    HovCard* bean = TakeFromDrawPile(board, 1, 0);
    human.GetHand()->AddCard(bean, true);
    board.Delay = 0;
    board.Phase = HovBoard::kPhaseTurns;
    board.CurrentSeat = board.NextSeat = 0;
    board.NewTurn = true;
    const int updates = StepUntil([&] {
        return human.IsAwaitingInput() && human.CardInFlight == nullptr &&
               apple->GetSelectionNumber() >= 0;
    });
    ASSERT_GE(updates, 0);
    ASSERT_GT(human.PlaysLeft, 0u);
    // The number the placement prompt gave it, the same as the apple's on offer.
    bean->SetSelectionNumber(apple->GetSelectionNumber());
    bean->MousePressedButton(0, 0, 0, 1);
    EXPECT_EQ(human.CardInFlight, nullptr);
    ASSERT_EQ(human.GetHandCount(), 1);
    EXPECT_EQ(human.GetHandCard(0), bean);
    EXPECT_EQ(board.DiscardPile->GetCount(), 1);
    // The next step asks for the take again, with the hand unnumbered.
    board.Update();
    EXPECT_EQ(bean->GetSelectionNumber(), -1);
    EXPECT_GE(apple->GetSelectionNumber(), 0);
}

TEST_F(ShowBedTurnTest, TheHumanTakesPlacesAndIsPaidForTheBedHeCompleted) {
    UseShowBedLevel();
    HovBoard& board = MakeBoard();
    HovPlayer& human = *board.GetPlayer(0);
    // Two apples of a bed are his; the third lies on the discard pile, first on offer.
    for (int i = 0; i < 2; ++i) {
        HovCard* apple = TakeFromDrawPile(board, 0, 0);
        apple->SetOwner(&human);
        apple->SetTab(true);
        board.GetProject(0)->AddCard(apple, true);
    }
    HovCard* apple = TakeFromDrawPile(board, 0, 0);
    board.DiscardPile->AddCard(apple, true);
    HovCard* bean = TakeFromDrawPile(board, 1, 0);
    human.GetHand()->AddCard(bean, true);
    const int stack = board.CountBonusStack();
    ASSERT_GE(stack, 2);
    board.Delay = 0;
    board.Phase = HovBoard::kPhaseTurns;
    board.CurrentSeat = board.NextSeat = 0;
    board.NewTurn = true;
    std::vector<std::string> prompts;
    std::vector<int> statesAtPress;
    const int updates = StepUntil([&] {
        if (board.NextSeat != 0)
            return true;
        if (human.IsAwaitingInput() && human.CardInFlight == nullptr &&
            apple->GetSelectionNumber() >= 0) {
            prompts.push_back(board.GetStatusText());
            statesAtPress.push_back(human.GetTurnState());
            apple->MousePressedButton(0, 0, 0, 1);
        }
        return false;
    });
    ASSERT_GE(updates, 0);
    // The take first, then the placement, both in state 20.
    EXPECT_EQ(prompts,
              (std::vector<std::string>{
                  FormatText(HovTexts::kFullStop, FormatText(HovTexts::kTakeCards, 1)),
                  FormatText(HovTexts::kFullStop, FormatText(HovTexts::kPlantCards, 1,
                                                             GetString(HovTexts::kEmptyWord)))}));
    EXPECT_EQ(statesAtPress, (std::vector<int>{20, 20}));
    EXPECT_NE(std::find(host.tips.begin(), host.tips.end(), 44), host.tips.end());
    // The completed bed was paid out: its three apples on his score card and the
    // bed's reward of two bonus cards in his piles.
    EXPECT_EQ(human.GetScoreCard()->GetCounter(0, 0), 3u);
    EXPECT_EQ(board.GetProject(0)->GetCount(), 0);
    EXPECT_EQ(board.CountBonusStack(), stack - 2);
    EXPECT_EQ(human.CountBonusCards(), 2);
    ASSERT_EQ(human.GetHandCount(), 1);
    EXPECT_EQ(human.GetHandCard(0), bean);
    EXPECT_EQ(human.GetTurnState(), 0);
    EXPECT_EQ(human.PlaysLeft, 0u);
    EXPECT_EQ(human.PlacementsLeft, 0u);
    EXPECT_EQ(board.GetUsedStack()->GetCount(), 0);
}

}  // namespace
