// The card table's rules: the offer with empty piles, the choice of a bed, the payout
// of completed beds (what each seat is owed, the message, the delivery with its
// announcements), the reveal curves and both reveals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/logic/HovBackdrop.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/BoardFixture.h"
#include "tests/support/DrawingFakes.h"

namespace {

using TamoTest::BoardTest;

// The first card of the draw pile with this category and deck, taken out.
HovCard* TakeCard(HovBoard& board, int category, int deck, int index = 0) {
    for (int i = 0; i < board.GetDrawPileCount(); ++i) {
        HovCard* card = board.DrawPile->GetCard(i);
        if (card->GetCategory() == category && card->GetDeck() == deck &&
            card->GetIndexInCategory() == index)
            return board.TakeDrawPileCard(i);
    }
    ADD_FAILURE() << "no card " << category << "/" << deck << "/" << index;
    return nullptr;
}

// Lays cards into a bed, each owned by a seat (-1: none).
void PutInProject(HovBoard& board, int project, HovCard* card, int owner) {
    card->SetOwner(owner >= 0 ? board.GetPlayer(owner) : nullptr);
    card->SetTab(owner >= 0);
    board.GetProject(project)->AddCard(card, true);
}

TEST_F(BoardTest, TheOfferSkipsEmptyPilesAndNumbersInItsOrder) {
    UseLevel();
    HovBoard& board = MakeBoard();
    int source = -1, category = 0, deck = 0, index = 0;
    // An empty discard pile: offered card 0 is the draw pile's top card.
    ASSERT_TRUE(board.DescribeOfferedCard(0, source, category, deck, index));
    EXPECT_EQ(source, HovBoard::kSourceDraw);
    EXPECT_EQ(board.CountOfferedCards(), 1);
    EXPECT_EQ(board.CountAvailableCards(), 13);

    // Both piles empty: the first filled slot of the lower row, then the upper row.
    board.LowerRow->PutCard(board.TakeDrawPileCard(0), 2);
    board.UpperRow->PutCard(board.TakeDrawPileCard(0), 1);
    HovCard* onDiscard = board.TakeDrawPileCard(0);
    board.DiscardPile->AddCard(onDiscard, true);
    board.DiscardPile->FinishMoves();
    EXPECT_EQ(board.CountOfferedCards(), 4);
    EXPECT_EQ(board.CountAvailableCards(), 13);
    board.NumberOfferedCards(true);
    EXPECT_EQ(onDiscard->GetSelectionNumber(), 0);
    EXPECT_EQ(board.DrawPile->GetCard(board.GetDrawPileCount() - 1)->GetSelectionNumber(), 1);
    EXPECT_EQ(board.LowerRow->GetCard(2)->GetSelectionNumber(), 2);
    EXPECT_EQ(board.UpperRow->GetCard(1)->GetSelectionNumber(), 3);
    board.NumberOfferedCards(false);
    EXPECT_EQ(board.LowerRow->GetCard(2)->GetSelectionNumber(), -1);

    while (board.GetDrawPileCount() > 0)
        host.DeleteLater(board.TakeDrawPileCard(0));
    host.DeleteLater(board.GetOfferedCard(0));
    ASSERT_TRUE(board.DescribeOfferedCard(0, source, category, deck, index));
    EXPECT_EQ(source, HovBoard::kSourceLowerRow);
    ASSERT_TRUE(board.DescribeOfferedCard(1, source, category, deck, index));
    EXPECT_EQ(source, HovBoard::kSourceUpperRow);
    EXPECT_FALSE(board.DescribeOfferedCard(2, source, category, deck, index));
    HovCard* fromRow = board.GetOfferedCard(0);
    EXPECT_EQ(board.LowerRow->GetCard(2), nullptr);
    host.DeleteLater(fromRow);
    // The event stack is empty: no kind.
    EXPECT_EQ(board.GetEventKind(), HovBonusCard::kNoKind);
    EXPECT_EQ(board.GetExtraKind(), HovBonusCard::kNoKind);
}

TEST_F(BoardTest, ACardJoinsAStartedBedFirstAndNoneWhenABedIsCompleteForIt) {
    UseLevel();
    HovBoard& board = MakeBoard();
    // Bed 0 holds apple 0 of deck 0.
    PutInProject(board, 0, TakeCard(board, 0, 0, 0), 1);
    struct Case {
        int category, deck, index;
        int project;  // -1 none
        bool joinsStarted;
    };
    const Case cases[] = {
        {0, 0, 1, 0, true},
        // Bed 0 already holds this apple: none, though beds 1 and 2 stand empty.
        {0, 0, 0, -1, false},
        {1, 0, 0, 1, false},
        // The other deck's apples start a bed of their own.
        {0, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        HovCardProject* found = board.FindProject(c.category, c.deck, c.index);
        EXPECT_EQ(found, c.project >= 0 ? board.GetProject(c.project) : nullptr)
            << c.category << "/" << c.deck << "/" << c.index;
        EXPECT_EQ(board.CanJoinStartedProject(c.category, c.deck, c.index), c.joinsStarted);
    }
    // Every bed started: a bean of deck 1 finds none.
    PutInProject(board, 1, TakeCard(board, 1, 0, 0), 2);
    PutInProject(board, 2, TakeCard(board, 0, 1, 0), 2);
    EXPECT_EQ(board.FindProject(1, 1, 0), nullptr);
    EXPECT_EQ(board.CountEmptyProjects(), 0);
    EXPECT_EQ(board.CountProjectCards(), 3);
    EXPECT_EQ(board.CountProjectCardsOwnedBy(2), 2);

    // A card the bed refuses goes to the discard pile instead.
    HovCard* apple = TakeCard(board, 0, 0, 0);
    board.MoveCardToProject(apple, 0);
    board.AddMovingCard(apple);
    StepUntil([&] { return board.ProcessArrivedCards() == 0; }, 500);
    EXPECT_EQ(board.DiscardPile->GetCount(), 1);
}

// A mode-2 table with a set bed of `setSize` apples (one plant, many copies).
class PayoutTest : public BoardTest {
protected:
    void UsePayoutLevel(int setSize, const std::string& names = "Apples,Beans") {
        UseLevel({{"GameMode", "2"},
                  {"CardsPerCategory", "1,2"},
                  {"SetSizes", std::to_string(setSize) + ",0"},
                  {"SetRewards", "2,1"},
                  {"CopiesPerDeck", "8,2,4,1"},
                  {"CategoryNames", names}});
    }
    // Lays the bed out of cards owned by these seats, all of one deck.
    void FillBed(HovBoard& board, int project, const std::vector<int>& owners, int deck) {
        for (int owner : owners)
            PutInProject(board, project, TakeCard(board, 0, deck), owner);
    }
    void KeepBonusCards(HovBoard& board, int count) {
        while (board.CountBonusStack() > count)
            host.DeleteLater(board.TopBonusCard());
    }
    // Runs the table (no phase: only moves and waits) and the payout, one update at a
    // time, until the payout is done; `each` runs before every payout call.
    template <class Each>
    int RunPayout(HovBoard& board, Each each, int limit = 20000) {
        board.Phase = 0;
        for (int n = 0; n < limit; ++n) {
            each();
            if (board.ResolveCompletedProjects())
                return n;
            Step();
        }
        return -1;
    }
    int RunPayout(HovBoard& board) {
        return RunPayout(board, [] {});
    }
};

TEST_F(PayoutTest, WhatEachSeatIsOwedForACompletedBed) {
    struct Case {
        const char* what;
        int setSize;
        std::vector<int> owners;
        int stack;
        int current;
        std::vector<int> owed;
    };
    const Case cases[] = {
        {"one seat alone earns R", 3, {1, 1, 1}, 4, 0, {0, 2, 0, 0}},
        {"two and one: R - 1 and none", 3, {1, 1, 2}, 4, 0, {0, 1, 0, 0}},
        {"the stack runs short", 3, {1, 1, 1}, 1, 0, {0, 1, 0, 0}},
        {"later seats in turn order get fewer", 4, {1, 1, 2, 2}, 1, 2, {0, 0, 1, 0}},
        {"an empty stack owes nothing", 3, {1, 1, 1}, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsePayoutLevel(c.setSize);
        HovBoard& board = MakeBoard();
        board.Delay = 0;
        board.CurrentSeat = board.NextSeat = c.current;
        KeepBonusCards(board, c.stack);
        FillBed(board, 1, c.owners, 0);
        ASSERT_TRUE(board.GetProject(1)->IsComplete());
        EXPECT_FALSE(board.ResolveCompletedProjects());
        EXPECT_EQ(std::vector<int>(board.BonusOwed, board.BonusOwed + 4), c.owed);
        EXPECT_EQ(board.PayoutCounter, 0);
        EXPECT_EQ(board.PendingDelay, 185);
        EXPECT_TRUE(board.RowEffectRequested);
        EXPECT_TRUE(board.PayoutBackdrop->visible);
        EXPECT_EQ(board.MovingCards.size(), c.owners.size());
    }
}

TEST_F(PayoutTest, TheMessageNamesEachSeatAndCountsDeckOneDouble) {
    // The bed and the payout as the status line words them: seat 2 (the current seat)
    // first, then seat 1.
    auto payout = [](HovBoard& board, int deck) {
        const int twice = deck == 1 ? 2 : 1;
        std::string message = FormatText(
            HovTexts::kPayoutEntry, std::string(), board.GetPlayer(2)->GetDisplayName(true), twice,
            GetString(twice == 1 ? HovTexts::kEmptyWord : HovTexts::kPluralWord));
        message = FormatText(HovTexts::kPayoutSeparator, message);
        return FormatText(HovTexts::kPayoutEntry, message, board.GetPlayer(1)->GetDisplayName(true),
                          2 * twice, GetString(HovTexts::kPluralWord));
    };
    auto complete = [&](int deck, const std::string& names) {
        UsePayoutLevel(3, names);
        HovBoard& board = MakeBoard();
        board.Delay = 0;
        board.CurrentSeat = board.NextSeat = 2;
        FillBed(board, 0, {1, 1, 2}, deck);
        board.ResolveCompletedProjects();
        // The row is centred on x = 311.
        EXPECT_EQ(board.UpperRow->x, 311 - (50 * 3 + 24 * 2) / 2);
        return std::make_pair(board.StatusText, payout(board, deck));
    };
    auto whole = [](int deck, const std::string& bed, const std::string& message) {
        return FormatText(HovTexts::kPayoutShort, GetString(HovTexts::kPlainDeck + deck), bed,
                          message);
    };
    auto shorter = [](int deck, const std::string& bed, const std::string& message) {
        return FormatText(HovTexts::kPayoutLong, GetString(HovTexts::kPlainDeckCapital + deck), bed,
                          message);
    };

    // Without the status font, 40 characters of bed and payout choose the form.
    for (int deck : {0, 1}) {
        auto [status, message] = complete(deck, "Apples,Beans");
        EXPECT_EQ(status, whole(deck, "Apples", message));
    }
    const std::string longBed = "Apples of the old walled garden";
    auto [longStatus, longMessage] = complete(0, longBed + ",Beans");
    EXPECT_EQ(longStatus, shorter(0, longBed, longMessage));

    // With it, the widest form that fits the 296 pixels of the box: six pixels a
    // character here, so 49 characters at most. The bed's name is sized around the
    // payout so that each form is the first to fit.
    TamoTest::FixedFont font(6);
    HovBoard::StatusFont = &font;
    struct Restore {
        ~Restore() { HovBoard::StatusFont = nullptr; }
    } restore;
    const int room = 296 / 6;
    const int messageLength = static_cast<int>(longMessage.size());
    const int shorterBed =
        room - static_cast<int>(shorter(0, "", longMessage).size());  // shorter form just fits
    struct Case {
        const char* what;
        int bedLength;
        int form;  // 446, 447, or 0 for the payout alone
    };
    const Case cases[] = {
        {"the whole line fits", 4, 446},
        {"the shorter form fits", shorterBed, 447},
        {"neither fits: the payout alone", shorterBed + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.bedLength, 0) << messageLength;
        const std::string bed(static_cast<size_t>(c.bedLength), 'a');
        auto [status, message] = complete(0, bed + ",Beans");
        EXPECT_EQ(status, c.form == 446   ? whole(0, bed, message)
                          : c.form == 447 ? shorter(0, bed, message)
                                          : message);
        EXPECT_LE(font.StringWidth(status), 296);
    }
}

TEST_F(PayoutTest, AModeTwoPayoutDeliversAnnouncesAndHandsOutToAHandCount) {
    UsePayoutLevel(3);
    HovBoard& board = MakeBoard();
    board.Delay = 0;
    board.CurrentSeat = board.NextSeat = 0;
    // Two beds: seat 1 alone in deck 0, seats 2 and 3 (two and one) in deck 1.
    FillBed(board, 0, {1, 1, 1}, 0);
    FillBed(board, 2, {2, 2, 3}, 1);
    ASSERT_EQ(board.CountCompleteProjects(), 2);
    const int stack = board.CountBonusStack();
    int seat1Bonus = board.GetPlayer(1)->CountBonusCards();
    int seat2Bonus = board.GetPlayer(2)->CountBonusCards();
    std::vector<std::string> lines;
    bool pendingSeen = false;
    const int updates = RunPayout(board, [&] {
        if (lines.empty() || lines.back() != board.StatusText)
            lines.push_back(board.StatusText);
        for (int s = 0; s < 4; ++s)
            pendingSeen = pendingSeen || board.GetPlayer(s)->GetScoreCard()->HasPendingCards();
    });
    ASSERT_GE(updates, 0);
    EXPECT_TRUE(pendingSeen);
    // Set counting: each owner's counter holds the plants it laid.
    EXPECT_EQ(board.GetPlayer(1)->GetScoreCard()->GetCounter(0, 0), 3u);
    EXPECT_EQ(board.GetPlayer(2)->GetScoreCard()->GetCounter(1, 0), 2u);
    EXPECT_EQ(board.GetPlayer(3)->GetScoreCard()->GetCounter(1, 0), 1u);
    for (int s = 0; s < 4; ++s)
        EXPECT_FALSE(board.GetPlayer(s)->GetScoreCard()->HasPendingCards());
    // Seat 1 earns R = 2, seat 2 earns R - 1 = 1, seat 3 none.
    EXPECT_EQ(board.GetPlayer(1)->CountBonusCards() - seat1Bonus, 2);
    EXPECT_EQ(board.GetPlayer(2)->CountBonusCards() - seat2Bonus, 1);
    EXPECT_EQ(board.CountBonusStack(), stack - 3);
    EXPECT_EQ(board.CountCompleteProjects(), 0);
    EXPECT_EQ(board.CountUpperRowCards(), 0);
    EXPECT_FALSE(board.PayoutBackdrop->visible);
    // The hand-outs were announced: text 423 with the plural and the exclamation.
    const std::string seat1 = FormatText(
        HovTexts::kExclamation,
        FormatText(HovTexts::kPluralFormat,
                   FormatText(HovTexts::kBonusCardsFor, board.GetPlayer(1)->GetName(), 2)));
    EXPECT_NE(std::find(lines.begin(), lines.end(), seat1), lines.end());
    const std::string seat2 =
        FormatText(HovTexts::kExclamation,
                   FormatText(HovTexts::kBonusCardsFor, board.GetPlayer(2)->GetName(), 1));
    EXPECT_NE(std::find(lines.begin(), lines.end(), seat2), lines.end());
}

TEST_F(PayoutTest, AnOwnerHearsOfItsCardsBeforeTheFirstOneMoves) {
    UsePayoutLevel(3);
    HovBoard& board = MakeBoard();
    board.Delay = 0;
    FillBed(board, 0, {1, 1, 1}, 0);
    HovScoreCard* scoreCard = board.GetPlayer(1)->GetScoreCard();
    bool placed = false;
    // Once the bed lies in the upper row, the score card is moved under slot 0: that
    // card's move to it has no length and ends as it starts.
    ASSERT_GE(
        RunPayout(board,
                  [&] {
                      if (placed || board.CountUpperRowCards() != 3 || !board.MovingCards.empty())
                          return;
                      placed = true;
                      const Tamo::Point card = board.UpperRow->GetCard(0)->GetScreenPosition();
                      const Tamo::Point seat = board.GetPlayer(1)->GetScreenPosition();
                      const Tamo::Point drop = scoreCard->GetDropPosition();
                      scoreCard->MoveTo(card.x - seat.x - drop.x, card.y - seat.y - drop.y);
                  }),
        0);
    ASSERT_TRUE(placed);
    EXPECT_EQ(scoreCard->GetCounter(0, 0), 3u);
    EXPECT_FALSE(scoreCard->HasPendingCards());
}

TEST_F(PayoutTest, ACardAScoreCardTakesInLeavesTheMovingLists) {
    UsePayoutLevel(3);
    HovBoard& board = MakeBoard();
    board.Phase = 0;
    board.Delay = 0;
    HovScoreCard* scoreCard = board.GetPlayer(2)->GetScoreCard();
    HovCard* card = TakeCard(board, 0, 0);
    scoreCard->ExpectCards(0, 1, 0);
    board.MoveCardToScoreCard(card, 2);
    board.AddMovingCard(card);
    // The score card takes the card in and hands it to deletion in the update it
    // arrives; the table must not look at it again.
    int updates = 0;
    while (scoreCard->HasPendingCards() && updates < 1000) {
        Step();
        ++updates;
    }
    EXPECT_EQ(scoreCard->GetCounter(0, 0), 1u);
    EXPECT_TRUE(board.MovingCards.empty());
}

TEST_F(BoardTest, TheRevealCurvesAtTheStartMiddleAndEndOfAStage) {
    UseLevel();
    HovBoard& board = MakeBoard();
    HovCard* card = board.DrawPile->GetCard(0);
    struct Case {
        int stage;
        float b;
        float scale, offset, alpha;
        bool flipping;
    };
    const Case cases[] = {
        {6, 1.0f, 1.0f, 1.0f, 0.0f, false},  {6, 0.0f, 1.25f, 1.25f, 0.0f, false},
        {5, 0.8f, 1.0f, 1.25f, 0.0f, false}, {4, 1.0f, 0.0f, 1.25f, 0.0f, true},
        {4, 0.0f, 1.25f, 1.25f, 0.5f, true}, {3, 1.0f, 1.25f, 1.25f, 0.5f, true},
        {3, 0.0f, 0.0f, 1.25f, 1.0f, true},  {2, 0.8f, 0.25f, 1.25f, 0.0f, false},
        {1, 0.0f, 1.0f, 1.0f, 0.0f, false},  {1, 1.0f, 1.25f, 1.25f, 0.0f, false},
    };
    for (const Case& c : cases) {
        board.RevealCard = card;
        board.RevealStage = c.stage;
        board.RevealStageLength = 100;
        board.RevealTimer = static_cast<int>(c.b * 100.0f + 0.5f);
        EXPECT_NEAR(board.CardRevealScale(), c.scale, 1e-4) << c.stage << " " << c.b;
        EXPECT_NEAR(board.CardRevealOffset(), c.offset, 1e-4) << c.stage << " " << c.b;
        EXPECT_NEAR(board.CardRevealAlpha(), c.alpha, 1e-4) << c.stage << " " << c.b;
        EXPECT_EQ(board.IsCardRevealFlipping(), c.flipping);
    }
    board.RevealCard = nullptr;
    EXPECT_EQ(board.CardRevealScale(), 1.0f);
    EXPECT_EQ(board.CardRevealAlpha(), 0.0f);
    // A pile reveal: 1 at the start, 1.35 at 0.8, 0.1 at the end, for both factors.
    board.RevealPile = board.DrawPile;
    board.RevealPileStep = 100;
    for (auto [timer, scale] : {std::pair{100, 1.0f}, std::pair{80, 1.35f}, std::pair{0, 0.1f}}) {
        board.RevealPileTimer = timer;
        EXPECT_NEAR(board.CardRevealScale(), scale, 1e-4) << timer;
        EXPECT_NEAR(board.CardRevealOffset(), scale, 1e-4) << timer;
    }
    board.RevealPile = nullptr;
}

TEST_F(BoardTest, ACardRevealMarksAtStageFourAndChangesTheOwnerAtStageTwo) {
    UseLevel();
    HovBoard& board = MakeBoard();
    board.CurrentSeat = 2;
    HovCard* card = TakeCard(board, 0, 0, 0);
    PutInProject(board, 0, card, 1);
    EXPECT_TRUE(board.StepCardReveal());
    board.StartCardReveal(card);
    int calls = 0;
    int ownerChangedAt = -1;
    while (!board.StepCardReveal() && calls < 1000) {
        ++calls;
        if (ownerChangedAt < 0 && card->GetOwner() == board.GetPlayer(2))
            ownerChangedAt = calls;
        if (calls == 4 * 31 - 1) {
            EXPECT_EQ(card->GetOwner(), board.GetPlayer(1));
        }
    }
    // Six stages of 30 updates, each stage change one call.
    EXPECT_EQ(ownerChangedAt, 4 * 31);
    EXPECT_EQ(calls, 6 * 31);
    EXPECT_EQ(board.RevealCard, nullptr);
}

TEST_F(BoardTest, APileOfThreeIsFlippedThenGoesBackToTheDrawPileFromItsEnd) {
    UseLevel();
    HovBoard& board = MakeBoard();
    board.CurrentSeat = 1;
    HovCard* cards[3] = {TakeCard(board, 0, 0, 0), TakeCard(board, 0, 0, 1),
                         TakeCard(board, 0, 0, 2)};
    for (HovCard* card : cards)
        PutInProject(board, 0, card, 3);
    HovCardProject* pile = board.GetProject(0);
    const int draw = board.GetDrawPileCount();
    host.sounds.clear();
    board.StartPileReveal(pile);
    int calls = 0;
    std::vector<int> ownerLostAt;
    std::vector<int> movedAt;
    while (!board.StepPileReveal() && calls < 2000) {
        ++calls;
        for (int i = 0; i < 3; ++i) {
            if (cards[i]->GetOwner() == nullptr &&
                std::find(ownerLostAt.begin(), ownerLostAt.end(), i) == ownerLostAt.end())
                ownerLostAt.push_back(i);
        }
        if (static_cast<int>(board.MovingCards.size()) > static_cast<int>(movedAt.size()))
            movedAt.push_back(calls);
    }
    // From the pile's end: the last card is flipped first, 80 updates per card.
    EXPECT_EQ(ownerLostAt, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), 13), 3);
    // Three flips of 80 updates and a stage change each, the restarted timer runs out
    // once more, then one card per call.
    EXPECT_EQ(movedAt, (std::vector<int>{3 * 81 + 81, 3 * 81 + 82, 3 * 81 + 83}));
    EXPECT_EQ(board.MovingCards[0], cards[2]);
    EXPECT_EQ(board.Delay, 100);
    EXPECT_EQ(pile->GetCount(), 0);
    StepUntil([&] { return board.ProcessArrivedCards() == 0; }, 1000);
    EXPECT_EQ(board.GetDrawPileCount(), draw + 3);
}

// The moves and takes expect valid indexes and non-empty sources; callers check
// the counts first, and a debug build stops at a caller that did not.
TEST_F(BoardTest, BadTakesAndEmptySourcesAssertInDebug) {
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are compiled out";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UseLevel();
    HovBoard& board = MakeBoard();
    EXPECT_DEATH(board.TakeDrawPileCard(board.GetDrawPileCount()), "draw pile index");
    EXPECT_DEATH(board.TakeLowerRowCard(0), "empty lower-row slot");
    EXPECT_DEATH(board.TakeUpperRowCard(3), "empty upper-row slot");
    EXPECT_DEATH(board.GetOfferedCard(board.CountOfferedCards()), "offered card");
    while (board.CountBonusStack() > 0)
        host.DeleteLater(board.TopBonusCard());
    EXPECT_DEATH(board.TopBonusCard(), "empty bonus stack");
    EXPECT_DEATH(board.MoveCardToDiscard(nullptr), "");
#endif
}

}  // namespace
