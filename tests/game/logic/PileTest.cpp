// Piles, rows and projects: layout, insertion, the shuffle's draws, the rule
// questions and the set search.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/util/RandomGenerator.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "tests/game/logic/CardFixture.h"
#include "tests/support/DrawingFakes.h"

namespace {

using TamoTest::CardTest;

// Gives the tests here a pile to fill and two views of its order. Every card and pile is built on
// the fixture's host, which records what they report, such as deletions and tips. The piles are
// locals or are deleted within the test body, so they go before the host does.
class PileTest : public CardTest {
protected:
    // Adds cards of these ids to the pile at its top and lands every move.
    void Fill(HovCardList& pile, const std::vector<int>& ids) {
        // The pile takes over each new card, so no test deletes a card that is still in a pile. A
        // sorted pile places the cards by id, whatever their order in the list.
        for (int id : ids)
            pile.AddCard(new HovCard(id, &host), true);
        // An added card may still be on its way to its place. Without this, the tests would read x
        // and y values from the middle of a move.
        pile.FinishMoves();
    }
    // Lists the ids by pile position: position 0 is the bottom card and the last position is the
    // top one.
    static std::vector<int> Ids(const HovCardList& pile) {
        std::vector<int> ids;
        for (int i = 0; i < pile.GetCount(); ++i)
            ids.push_back(pile.GetCard(i)->GetId());
        return ids;
    }
    // The pile's cards in the depth order of its children, back first.
    static std::vector<int> DepthOrder(const HovCardList& pile) {
        std::vector<int> ids;
        // The cast is unchecked and relies on every child of a pile being a card. Another kind of
        // child widget would have to be skipped here.
        for (const Tamo::Widget* child : pile.Children())
            ids.push_back(static_cast<const HovCard*>(child)->GetId());
        return ids;
    }
};

// IdOf takes the deck first, then the category, then the index within the category.
TEST_F(PileTest, AFannedHandSpreadsItsCategoriesAndDecksApart) {
    HovCardList hand(true, false, false, &host);
    hand.MoveTo(100, 400);
    // Category 0 deck 0 twice, category 0 deck 1, category 2 deck 1.
    Fill(hand, {IdOf(0, 0, 0), IdOf(0, 0, 1), IdOf(1, 0, 0), IdOf(1, 2, 0)});
    std::vector<int> xs;
    for (int i = 0; i < hand.GetCount(); ++i)
        xs.push_back(hand.GetCard(i)->x);
    // Neighbours lie 11 apart, and a change of category or deck adds 13 more. That gives 0, then
    // 11, then 11 + 24 = 35 for the other deck, then 35 + 24 = 59 for the other category.
    EXPECT_EQ(xs, (std::vector<int>{0, 11, 35, 59}));
    // The width is the last card's x plus one card width of 50, so the overlapped cards count only
    // with the strip they show.
    EXPECT_EQ(hand.GetWidth(), 50 + 59);
    EXPECT_EQ(hand.width, 50 + 59);
    EXPECT_EQ(hand.height, 70);
    EXPECT_EQ(hand.x, 100);

    // Taking a card widens the pile by 57 for what may come back.
    delete hand.TakeCard(0);
    // The three cards left have two steps of 11, and both steps also cross a group, which adds 13
    // each: 50 + 22 + 26 + 57 = 155. TakeCard hands the card over to the caller, hence the delete.
    EXPECT_EQ(hand.width, 50 + 2 * 11 + 2 * 13 + 57);
}

TEST_F(PileTest, ACardOfAnEqualIdGoesAfterItsTwins) {
    HovCardList hand(true, false, false, &host);
    Fill(hand, {5, 3, 8});
    EXPECT_EQ(Ids(hand), (std::vector<int>{3, 5, 8}));
    auto* twin = new HovCard(5, &host);
    // The flag asks for the bottom, but a sorted pile ignores that and uses the id. The card lands
    // at position 2, behind its twin at position 1. The order changes at once, so no FinishMoves
    // is needed before reading it.
    hand.AddCard(twin, false);
    EXPECT_EQ(Ids(hand), (std::vector<int>{3, 5, 5, 8}));
    EXPECT_EQ(hand.GetCard(2), twin);
    // The depth order follows the list: each card in front of the one before.
    EXPECT_EQ(DepthOrder(hand), (std::vector<int>{3, 5, 5, 8}));
    EXPECT_EQ(*std::next(hand.Children().begin(), 2), twin);

    HovCardList unsorted(false, false, false, &host);
    Fill(unsorted, {5, 3});
    // Without sorting the flag decides: false puts the card at position 0, below 5 and 3.
    unsorted.AddCard(new HovCard(8, &host), false);
    EXPECT_EQ(Ids(unsorted), (std::vector<int>{8, 5, 3}));
    EXPECT_EQ(DepthOrder(unsorted), (std::vector<int>{8, 5, 3}));
}

TEST_F(PileTest, AStackShowsItsTopTwoCards) {
    HovCardList stack(false, true, true, &host);
    Fill(stack, {0, 1, 2, 3, 4});
    std::vector<bool> shown;
    for (int i = 0; i < 5; ++i)
        shown.push_back(stack.GetCard(i)->visible);
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(stack.GetCard(4)->x, 6);
    EXPECT_EQ(stack.GetCard(4)->y, 4);
    EXPECT_EQ(stack.GetCard(3)->x, 0);
    EXPECT_EQ(stack.GetCard(3)->y, 0);
    EXPECT_TRUE(stack.GetCard(4)->IsFaceDown());
    // The stack's size takes in the top card's offset: 50 + 6 wide and 70 + 4 high.
    EXPECT_EQ(stack.width, 56);
    EXPECT_EQ(stack.height, 74);

    // Taking the top card moves the pair of shown cards down by one, so card 2, hidden until now,
    // appears at once. Card 3 becomes the top and reaches the offset place only when its move is
    // finished. The taken card comes back visible and face up.
    HovCard* top = stack.TakeCard(4);
    EXPECT_TRUE(top->visible);
    EXPECT_FALSE(top->IsFaceDown());
    EXPECT_TRUE(stack.GetCard(2)->visible);
    EXPECT_TRUE(stack.GetCard(3)->visible);
    stack.FinishMoves();
    EXPECT_EQ(stack.GetCard(3)->x, 6);
    delete top;
}

TEST_F(PileTest, TheCardPositionIsWhereAddCardWouldLayTheCard) {
    HovCard probe(IdOf(1, 2, 0), &host);
    HovCardList stack(false, false, true, &host);
    EXPECT_EQ(stack.GetCardPosition(&probe, true), Tamo::Point(0, 0));
    // The offset needs a card underneath. In an empty stack the top place is (0, 0), and from the
    // second card on it is (6, 4). The bottom place stays (0, 0).
    Fill(stack, {0});
    EXPECT_EQ(stack.GetCardPosition(&probe, true), Tamo::Point(6, 4));
    EXPECT_EQ(stack.GetCardPosition(&probe, false), Tamo::Point(0, 0));

    HovCardList hand(true, false, false, &host);
    EXPECT_EQ(hand.GetCardPosition(&probe, true), Tamo::Point(0, 0));
    Fill(hand, {IdOf(0, 0, 0), IdOf(0, 0, 1), IdOf(1, 0, 0), IdOf(1, 2, 1)});
    // Before the deck-1 category-2 card of index 1, after the category-0 cards.
    EXPECT_EQ(hand.GetCardPosition(&probe, true), Tamo::Point(59, 0));
    // An equal id goes after its twin, so the answer is the second place, x = 11, and not the
    // twin's own 0.
    HovCard first(IdOf(0, 0, 0), &host);
    EXPECT_EQ(hand.GetCardPosition(&first, true), Tamo::Point(11, 0));
    HovCard* added = new HovCard(probe.GetId(), &host);
    hand.AddCard(added, true);
    hand.FinishMoves();
    // The probe only asked and never joined the hand. A real card with the same id must end at the
    // x the probe was told, or a card would fly to one place and rest in another.
    EXPECT_EQ(added->x, 59);
}

TEST_F(PileTest, AShuffleDrawsTenTimesPerCardAndNeverPutsACardLast) {
    HovCardList pair(false, false, true, &host);
    Fill(pair, {4, 9});
    // Each count of draws starts from a fresh seed, and DrawsSince must be given that same seed.
    Tamo::SeedRandom(77);
    EXPECT_TRUE(pair.Shuffle());
    // Two cards at ten draws each make 20. A change in the number of draws would shift every
    // random result that follows from the same seed.
    EXPECT_EQ(DrawsSince(77), 20);
    // Each pass swaps the two: ten passes leave them as they were.
    EXPECT_EQ(Ids(pair), (std::vector<int>{4, 9}));

    HovCardList stack(false, true, true, &host);
    Fill(stack, {0, 1, 2, 3, 4});
    Tamo::SeedRandom(78);
    EXPECT_TRUE(stack.Shuffle());
    EXPECT_EQ(DrawsSince(78), 50);
    // The shuffle has to reorder the child widgets along with the list. Otherwise cards would be
    // painted in an order that no longer matches their positions.
    EXPECT_EQ(DepthOrder(stack), Ids(stack));
    // Placed at once: the top two shown, the top card at (6, 4).
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stack.GetCard(i)->visible, i >= 3);
        EXPECT_TRUE(stack.GetCard(i)->IsAtRest());
    }
    EXPECT_EQ(stack.GetCard(4)->x, 6);
    EXPECT_EQ(stack.GetCard(2)->x, 0);

    HovCardList one(false, false, true, &host);
    Fill(one, {3});
    Tamo::SeedRandom(79);
    // A single card leaves nothing to mix, so no number is drawn, yet the result is still true.
    // False is the answer of a sorted pile.
    EXPECT_TRUE(one.Shuffle());
    EXPECT_EQ(DrawsSince(79), 0);
}

TEST_F(PileTest, ASortedPileIsNotShuffled) {
    HovCardList hand(true, false, false, &host);
    Fill(hand, {1, 2, 3});
    Tamo::SeedRandom(80);
    EXPECT_FALSE(hand.Shuffle());
    EXPECT_EQ(DrawsSince(80), 0);
    EXPECT_EQ(Ids(hand), (std::vector<int>{1, 2, 3}));
}

TEST_F(PileTest, NumbersFollowThePositions) {
    HovCardList hand(true, false, false, &host);
    Fill(hand, {1, 2, 3});
    // Numbering gives each card its position, counted from 0, and enables it. Switching it off
    // sets the number to -1 and disables the card.
    hand.NumberCards(true);
    EXPECT_EQ(hand.GetCard(2)->GetSelectionNumber(), 2);
    EXPECT_FALSE(hand.GetCard(0)->disabled);
    hand.NumberCards(false);
    EXPECT_EQ(hand.GetCard(2)->GetSelectionNumber(), -1);
    EXPECT_TRUE(hand.GetCard(0)->disabled);
}

TEST_F(PileTest, AGoingPileHandsItsCardsToTheApplication) {
    auto* pile = new HovCardList(false, false, true, &host);
    Fill(*pile, {1, 2, 3});
    delete pile;
    EXPECT_EQ(host.deletions, 3);

    auto* row = new HovCardArray(74, &host);
    row->PutCard(new HovCard(0, &host), 1);
    row->PutCard(new HovCard(1, &host), 3);
    delete row;
    // The count carries on from the pile above: 3 + 2 = 5. The row's two empty slots add nothing.
    EXPECT_EQ(host.deletions, 5);
}

TEST_F(PileTest, TheFaceDownCountShiftsForMoreThanOneCard) {
    TamoTest::FixedFont font(6, 12, 16);
    HovCardList::PileCountFont = &font;
    TamoTest::Table table;
    table.MoveTo(10, 20);
    auto* stack = new HovCardList(false, true, true, &host);
    table.AddChild(stack);
    stack->MoveTo(100, 200);
    // Worked through with 6 per character: "1" gives 50 - 6 - 7 = 37. "9" is as wide, but the top
    // card is now offset, so 37 + 6 = 43. "12" is 12 wide: 50 - 12 - 7 + 6 = 37. The y is 61 for
    // one card and 65 once the offset applies.
    struct Case {
        int count;
        const char* text;
        int x, y;
    };
    // x = 50 - width - 5 - 2 (+ 6), y = 70 - 16 + 12 - 4 - 1 (+ 4), on the screen.
    const Case cases[] = {{1, "1", 37, 61}, {9, "9", 43, 65}, {12, "12", 37, 65}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The same stack grows from case to case, so the counts must be listed in rising order.
        // The remainder keeps the ids within 0 to 29.
        while (stack->GetCount() < c.count)
            stack->AddCard(new HovCard(id++ % 30, &host), true);
        stack->FinishMoves();
        // Clearing the record lets each case expect exactly one drawn text.
        font.drawn->clear();
        TamoTest::RecordingImage image(800, 600);
        Tamo::Graphics g(&image);
        g.Translate(stack->x, stack->y);
        stack->PaintOverlay(g);
        ASSERT_EQ(font.drawn->size(), 1u);
        EXPECT_EQ((*font.drawn)[0].text, c.text);
        // The font sees the text's place before the pass origin's translation: the
        // pile adds its parent's screen position.
        EXPECT_EQ((*font.drawn)[0].x, 10 + c.x);
        EXPECT_EQ((*font.drawn)[0].y, 20 + c.y);
        EXPECT_EQ((*font.drawn)[0].color, Tamo::Color(255, 255, 255));
    }
    delete stack;
}

// ---- Rows ----

TEST_F(PileTest, ARowLaysItsSlotsApartAndCountsWhatIsFilled) {
    HovCardArray row(74, &host);
    // Four slots stand 74 apart, so the last one starts at 3 * 74 = 222 and the row ends 50
    // further on, at 272.
    EXPECT_EQ(row.GetWidth(), 50 + 3 * 74);
    EXPECT_EQ(row.GetSlotPosition(2), Tamo::Point(148, 0));
    auto* card = new HovCard(0, &host);
    card->SetFaceDown(true);
    row.PutCard(card, 2);
    row.PutCard(new HovCard(1, &host), 0);
    // PutCard turns the card face up, even though it was set face down just before.
    EXPECT_FALSE(card->IsFaceDown());
    EXPECT_EQ(card->Parent(), &row);
    card->StepMove(true);
    EXPECT_EQ(card->x, 148);
    EXPECT_EQ(row.CountFilled(), 2);
    EXPECT_EQ(row.GetNthFilledSlot(0), 0);
    EXPECT_EQ(row.GetNthFilledSlot(1), 2);
    // Slots 0 and 2 are filled, so counting from 0 there is no filled slot number 2, and the
    // answer is -1.
    EXPECT_EQ(row.GetNthFilledSlot(2), -1);
    EXPECT_EQ(row.TakeCard(2), card);
    EXPECT_EQ(row.GetCard(2), nullptr);
    EXPECT_EQ(row.CountFilled(), 1);
    delete card;
}

// ---- Projects ----

TEST_F(PileTest, ProjectsAcceptWhatTheirSetLacks) {
    // Category 2: a collection of 4 (set size 0); category 1: a set of three.
    struct Step {
        // The first three answers are asked for before the card is added, the last one after it.
        // onlyStartedAccepted is the answer when an empty project may not be begun, so it is false
        // on the first step of both lists.
        int category, index, deck;
        bool accepted, onlyStartedAccepted, completeFor, completeAfter;
    };
    // A collection takes each index once. The second card of index 1 is refused and IsCompleteFor
    // says true for it, although the project as a whole is complete only with its fourth index.
    const Step collection[] = {
        {2, 0, 0, true, false, false, false}, {2, 1, 0, true, true, false, false},
        {2, 1, 0, false, false, true, false}, {2, 2, 0, true, true, false, false},
        {2, 3, 0, true, true, false, true},
    };
    // A set counts cards, not indexes: 4, 4 and 0 make three and complete it. A further card of
    // the same category and deck is then refused.
    const Step set[] = {
        {1, 4, 1, true, false, false, false},
        {1, 4, 1, true, true, false, false},
        {1, 0, 1, true, true, false, true},
        {1, 2, 1, false, false, true, true},
    };
    for (const auto& steps : {std::vector<Step>(std::begin(collection), std::end(collection)),
                              std::vector<Step>(std::begin(set), std::end(set))}) {
        HovCardProject project(&host);
        int n = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(n++);
            EXPECT_EQ(project.Accepts(s.category, s.index, s.deck, false), s.accepted);
            EXPECT_EQ(project.Accepts(s.category, s.index, s.deck, true), s.onlyStartedAccepted);
            EXPECT_EQ(project.IsCompleteFor(s.category, s.index, s.deck), s.completeFor);
            if (s.accepted)
                project.AddCard(new HovCard(IdOf(s.deck, s.category, s.index), &host), true);
            EXPECT_EQ(project.IsComplete(), s.completeAfter);
        }
        // Another category or deck never joins a started project.
        const int c = steps[0].category;
        EXPECT_FALSE(project.Accepts(0, 5, steps[0].deck, false));
        EXPECT_FALSE(project.Accepts(c, 3, 1 - steps[0].deck, false));
        // Being refused for the wrong deck is not the same as being complete: IsCompleteFor is
        // true only where category and deck match.
        EXPECT_FALSE(project.IsCompleteFor(c, 0, 1 - steps[0].deck));
    }
}

TEST_F(PileTest, AProjectTabsItsCardsAndRaisesItsTipOnTheFirstCard) {
    HovCardProject project(&host);
    project.AddCard(new HovCard(IdOf(0, 2, 1), &host), true);
    EXPECT_EQ(host.tips, (std::vector<int>{46}));
    project.AddCard(new HovCard(IdOf(0, 2, 0), &host), true);
    // The second card leaves the list of tips unchanged, so only the card that starts the project
    // raises one.
    EXPECT_EQ(host.tips, (std::vector<int>{46}));
    EXPECT_EQ(project.GetCard(1)->GetTabX(), 14);
    project.FinishMoves();
    EXPECT_EQ(project.GetCard(1)->x, 11);

    // Above the top edge the project reaches over its marks only.
    EXPECT_TRUE(project.HitTestPoint(2 * 25 + 5, -10));
    EXPECT_FALSE(project.HitTestPoint(2 * 25 + 6, -10));
    EXPECT_TRUE(project.HitTestPoint(200, 0));
    HovCardProject empty(&host);
    EXPECT_FALSE(empty.HitTestPoint(0, -1));

    project.SetEnabled(true);
    EXPECT_TRUE(project.mouseVisible);
    EXPECT_EQ(project.mouseInsets.top, -33);
    project.MouseEntered();
    EXPECT_TRUE(project.GetCard(0)->IsHighlighted());
    project.MouseLeft();
    EXPECT_FALSE(project.GetCard(1)->IsHighlighted());

    int counter = 3;
    // With no seat given, nothing is numbered and the counter stays put.
    project.NumberCards(nullptr, counter);
    EXPECT_EQ(counter, 3);
    // Cards of other seats are numbered, the seat's own are not.
    HovPlayer seat;
    project.GetCard(0)->SetOwner(&seat);
    // The counter is passed by reference and goes up only for a numbered card. Card 0 belongs to
    // the seat and keeps -1, while card 1 takes the old value 3 and leaves 4 for whatever is
    // numbered next.
    project.NumberCards(&seat, counter);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(project.GetCard(0)->GetSelectionNumber(), -1);
    EXPECT_EQ(project.GetCard(1)->GetSelectionNumber(), 3);
    EXPECT_EQ(project.CountOwnedBy(&seat), 1);
}

TEST_F(PileTest, AnEnabledProjectFramesItsWholeWidth) {
    HovBoard board(&host);
    board.Pulse = 255;
    host.board = &board;
    HovCardProject project(&host);
    project.AddCard(new HovCard(IdOf(0, 2, 0), &host), true);
    project.AddCard(new HovCard(IdOf(0, 2, 1), &host), true);
    project.SetEnabled(true);
    TamoTest::RecordingImage image(800, 600);
    Tamo::Graphics g(&image);
    g.Translate(100, 100);
    project.Draw(g);
    EXPECT_EQ(image.Named("DrawLine").size(), 21u);
    const std::vector<TamoTest::DrawnCall> bars = image.Named("FillRect");
    ASSERT_EQ(bars.size(), 4u);
    // Two cards make the project 50 + 11 = 61 wide. The bar starts 4 in from the left and ends 4
    // before the right, so it is 53 long, and it lies in the 3 rows above the top edge at y = 100.
    EXPECT_EQ(bars[0].rect, Tamo::Rect(104, 97, 61 - 8, 3));
    EXPECT_EQ(bars[0].color, Tamo::Color(235, 240, 31, 240));
    // The host outlives this local board, so its pointer is cleared before the board goes.
    host.board = nullptr;
}

// ---- The set search ----

class FindSetTest : public PileTest {
protected:
    // The first index and count of the set the hand of these ids holds.
    std::pair<int, int> Find(const std::vector<int>& ids) {
        HovCardList hand(true, false, false, &host);
        Fill(hand, ids);
        // No search can yield -7, so reading 0 after a failed search proves that FindSet wrote the
        // count itself.
        int count = -7;
        const int first = hand.FindSet(&scoreCard, count);
        return {first, count};
    }
    // One score card serves all searches of a test, so a counter set between two calls to Find
    // affects the later ones.
    HovScoreCard scoreCard{&host, nullptr, false};
};

TEST_F(FindSetTest, ACollectionNeedsOneCardOfEveryIndex) {
    // A three-card collection, a set of three, and a collection of two.
    SetTables({3, 4, 2}, {0, 3, 0});
    // The twin of index 0 is skipped and not counted. The set's cards lie at positions 0, 2 and 3,
    // so first and count alone do not mark out a block of neighbouring cards.
    EXPECT_EQ(Find({IdOf(0, 0, 0), IdOf(0, 0, 0), IdOf(0, 0, 1), IdOf(0, 0, 2)}),
              std::make_pair(0, 3));
    // Not starting at index 0, or cut by the other deck.
    EXPECT_EQ(Find({IdOf(0, 0, 1), IdOf(0, 0, 2)}), std::make_pair(-1, 0));
    EXPECT_EQ(Find({IdOf(0, 0, 0), IdOf(0, 0, 1), IdOf(1, 0, 2)}), std::make_pair(-1, 0));
    // The first complete run wins, after a run that falls short.
    EXPECT_EQ(Find({IdOf(0, 0, 0), IdOf(0, 0, 1), IdOf(0, 2, 0), IdOf(0, 2, 1)}),
              std::make_pair(2, 2));
}

TEST_F(FindSetTest, ASetTakesItsSizeOrWhateverJoinsACounterAlreadyThere) {
    SetTables({3, 4, 2}, {0, 3, 0});
    const int a = IdOf(1, 1, 0);
    const int b = IdOf(1, 1, 2);
    EXPECT_EQ(Find({a, b}), std::make_pair(-1, 0));
    EXPECT_EQ(Find({a, b, b}), std::make_pair(0, 3));
    // Four cards fit, but the count stops at the set size of three.
    EXPECT_EQ(Find({a, a, b, b}), std::make_pair(0, 3));
    // A run must begin at index 0.
    EXPECT_EQ(Find({b, b, b}), std::make_pair(-1, 0));
    // With that category and deck on the score card, any run from index 0 is a set.
    scoreCard.Counters[1][1] = 1;
    // One card is enough here, where the same hand without the counter would need three.
    EXPECT_EQ(Find({a}), std::make_pair(0, 1));
    EXPECT_EQ(Find({a, b}), std::make_pair(0, 2));
    // The counter of the other deck does not count.
    EXPECT_EQ(Find({IdOf(0, 1, 0)}), std::make_pair(-1, 0));
}

TEST_F(FindSetTest, ACategoryWaitingOnAnEmptyRelatedOneIsPassedOver) {
    // Category 1 relates to category 0.
    SetTables({3, 4, 2}, {0, 3, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 0});
    const std::vector<int> hand = {IdOf(0, 1, 0), IdOf(0, 1, 1), IdOf(0, 1, 2)};
    EXPECT_EQ(scoreCard.GetChainDepth(1), 1);
    // The hand holds a full set of three, so only the chain depth of 1 holds it back. A counter
    // for category 0 brings the depth to 0, and the same hand then yields the set.
    EXPECT_EQ(Find(hand), std::make_pair(-1, 0));
    scoreCard.Counters[0][0] = 1;
    EXPECT_EQ(scoreCard.GetChainDepth(1), 0);
    EXPECT_EQ(Find(hand), std::make_pair(0, 3));
}

#if !defined(NDEBUG) || defined(TAMO_SANITIZED)
TEST_F(PileTest, PositionsOutOfRangeStopDebugBuilds) {
    // In this style the child process runs the test again from its start up to the statement that
    // should die.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HovCardList pile(false, false, true, &host);
    EXPECT_DEATH(pile.GetCard(0), "a pile position out of range");
    EXPECT_DEATH(pile.TakeCard(-1), "a pile position out of range");
    HovCardArray row(74, &host);
    // The slots run from 0 to 3, so 4 is the first one out of range.
    EXPECT_DEATH(row.GetCard(4), "a row slot out of range");
    row.PutCard(new HovCard(0, &host), 1);
    // The second card is made and put only in the child process. In the test's own process slot 1
    // still holds the first card.
    EXPECT_DEATH(row.PutCard(new HovCard(1, &host), 1), "a card put into a filled row slot");
}
#endif

}  // namespace
