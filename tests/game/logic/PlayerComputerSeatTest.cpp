// The human seat on the computer's decisions (the tuning self-play's hook): seat 0
// plays its whole turn by itself exactly as a keen computer seat plays the same
// table, weighs cards with the computer's multipliers and gives a card of its own
// when it is the giver; without the hook it waits for clicks and draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/util/RandomGenerator.h"
#include "game/logic/HovPlayer.h"
#include "tests/game/logic/TableFixture.h"

namespace {

using TamoTest::TableTest;

class ComputerSeatTest : public TableTest {
protected:
    std::string LevelText() const override {
        std::string text = TamoTest::kTestLevel;
        text.replace(text.find("PlaysPerTurn=1"), 14, "PlaysPerTurn=2\nSecondPhaseCount=1");
        return text;
    }
    void TearDown() override {
        // Kind piles the human seat still holds were made for it by the test.
        HovPlayer& human = Seat(0);
        for (HovBonusCardList* pile : human.KindPiles) {
            human.RemoveChild(pile);
            delete pile;
        }
        human.KindPiles.clear();
        TableTest::TearDown();
    }

    // What a turn left on the table, for comparing two seats' turns.
    struct Outcome {
        int updates = 0;
        std::vector<int> hand;
        std::vector<int> discard;
        std::vector<int> upper;
        unsigned counters[4][2] = {};
        int bonusLeft = 0;
        int drawPile = 0;
        // The generator's next output: equal only after as many draws.
        int nextDraw = 0;
        bool awaited = false;
        bool numbered = false;

        bool operator==(const Outcome&) const = default;
    };

    // The same table for whichever seat plays: a hand with a set's first card, a lower
    // row offering its partner and two others, a short draw pile, and held bonus cards
    // of the given kinds (on the human seat's kind piles, as the deal leaves them).
    void SetTable(int seat, std::initializer_list<int> bonusKinds) {
        GiveHand(seat, {{2, 0, 0}, {0, 0, 3}, {1, 0, 0}});
        Offer(*lower, 0, 2, 0, 0);
        Offer(*lower, 1, 0, 1, 1);
        Offer(*lower, 2, 1, 0, 1);
        for (int c : {1, 0, 3, 0})
            draw->AddCard(Card(0, c, c == 0 ? 2 : 0), true);
        for (int kind : bonusKinds) {
            if (seat == 0)
                Seat(0).AddBonusPileForKind(kind)->AddCard(new HovBonusCard(kind, 0, &host), false);
            else
                GiveBonus(seat, kind);
        }
    }

    Outcome PlayTurn(HovPlayer& seat, uint32_t seed, int limit) {
        Outcome o;
        Tamo::SeedRandom(seed);
        o.updates = Play(seat, true, limit, [&] {
            o.awaited = o.awaited || seat.IsAwaitingInput();
            for (int i = 0; i < HovCardArray::kSlots; ++i) {
                if (const HovCard* card = lower->GetCard(i)) {
                    o.numbered = o.numbered || card->GetSelectionNumber() >= 0;
                }
            }
            return true;
        });
        o.nextDraw = Tamo::RandomBelow(1 << 30);
        for (int i = 0; i < seat.GetHandCount(); ++i)
            o.hand.push_back(seat.GetHandCard(i)->GetId());
        std::sort(o.hand.begin(), o.hand.end());
        for (int i = 0; i < discard->GetCount(); ++i)
            o.discard.push_back(discard->GetCard(i)->GetId());
        for (int i = 0; i < HovCardArray::kSlots; ++i)
            o.upper.push_back(upper->GetCard(i) != nullptr ? upper->GetCard(i)->GetId() : -1);
        for (int c = 0; c < 4; ++c) {
            for (int d = 0; d < 2; ++d)
                o.counters[c][d] = seat.GetScoreCard()->GetCounter(d, c);
        }
        o.bonusLeft = seat.CountBonusCards();
        o.drawPile = draw->GetCount();
        return o;
    }
};

TEST_F(ComputerSeatTest, SeatZeroOnTheHookPlaysItsTurnAsAKeenComputerSeatDoes) {
    struct Case {
        const char* what;
        std::initializer_list<int> kinds;
    };
    const Case cases[] = {{"take, lay a set, discard", {}},
                          {"holding an Extra Pick", {9}},
                          {"holding a Seed Catalogue", {6}},
                          {"holding both", {6, 9}}};
    constexpr int kLimit = 20000;
    for (const Case& c : cases) {
        bool cardPlayed = false;
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << c.what << ", seed " << seed);
            TearDown();
            SetUp();
            SetTable(1, c.kinds);
            const Outcome keen = PlayTurn(Seat(1), seed, kLimit);
            TearDown();
            SetUp();
            SetTable(0, c.kinds);
            HovPlayer& human = Seat(0);
            human.ComputerDecides = true;
            const Outcome hooked = PlayTurn(human, seed, kLimit);

            ASSERT_LT(keen.updates, kLimit);
            EXPECT_FALSE(keen.awaited);
            EXPECT_EQ(hooked, keen);
            EXPECT_EQ(human.GetTurnState(), 0);
            // The set went onto the score card, one card was discarded.
            EXPECT_EQ(hooked.counters[2][0], 2u);
            EXPECT_EQ(hooked.discard.size(), 1u);
            EXPECT_TRUE(human.IsHuman());
            // A played card's kind pile goes with its last card.
            for (HovBonusCardList* pile : human.KindPiles) {
                EXPECT_GT(pile->GetCount(), 0);
            }
            cardPlayed = cardPlayed || hooked.bonusLeft < static_cast<int>(c.kinds.size());
        }
        if (c.kinds.size() > 0) {
            EXPECT_TRUE(cardPlayed) << c.what;
        }
    }
}

TEST_F(ComputerSeatTest, SeatZeroOnTheHookWeighsCardsWithTheComputersMultipliers) {
    // One bed started: the others weigh 1.5 for a computer; the human's stay 1.0.
    SetCounters(Seat(1), 1, 3, 0);
    Seat(1).GetScoreCard()->UpdateMultipliers();
    const float keen = Seat(1).GetScoreCard()->GetMultiplier(0);
    ASSERT_EQ(keen, 1.5f);
    for (bool hooked : {false, true}) {
        SCOPED_TRACE(hooked);
        HovPlayer& human = Seat(0);
        human.ComputerDecides = hooked;
        SetCounters(human, 1, 3, 0);
        human.GetScoreCard()->UpdateMultipliers();
        EXPECT_EQ(human.GetScoreCard()->GetMultiplier(0), hooked ? keen : 1.0f);
        EXPECT_EQ(human.GetScoreCard()->GetMultiplier(1), 1.0f);
    }
}

TEST_F(ComputerSeatTest, WithoutTheHookSeatZeroWaitsForClicksAndDrawsNothing) {
    SetTable(0, {9});
    HovPlayer& human = Seat(0);
    const Outcome o = PlayTurn(human, 11, 2000);
    EXPECT_EQ(o.updates, 2000);
    EXPECT_TRUE(o.awaited);
    EXPECT_TRUE(o.numbered);
    EXPECT_EQ(human.GetTurnState(), 1);
    EXPECT_EQ(o.bonusLeft, 1);
    Tamo::SeedRandom(11);
    EXPECT_EQ(o.nextDraw, Tamo::RandomBelow(1 << 30));
}

TEST_F(ComputerSeatTest, SeatZeroOnTheHookGivesItsOwnCardToTheSeatThatBorrows) {
    for (bool hooked : {false, true}) {
        SCOPED_TRACE(hooked);
        TearDown();
        SetUp();
        GiveHand(0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        HovPlayer& human = Seat(0);
        human.ComputerDecides = hooked;
        HovPlayer& borrower = Seat(1);
        borrower.TransferSeat = 0;
        borrower.TransferCount = 2;
        Tamo::SeedRandom(4);
        EXPECT_FALSE(borrower.ResolveKind7Event());
        if (hooked) {
            // A card drawn at random from the hand goes to upper-row slot 2.
            ASSERT_NE(borrower.CardInFlight, nullptr);
            EXPECT_EQ(human.GetHandCount(), 2);
            EXPECT_EQ(board.MovingCards.size(), 1u);
            EXPECT_EQ(DrawsSince(4), 1);
        } else {
            // The human chooses by click among his numbered cards.
            EXPECT_EQ(borrower.CardInFlight, nullptr);
            EXPECT_EQ(human.GetHandCount(), 3);
            EXPECT_EQ(human.GetHandCard(0)->GetSelectionNumber(), 0);
            EXPECT_EQ(DrawsSince(4), 0);
        }
    }
}

}  // namespace
