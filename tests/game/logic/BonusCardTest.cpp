// Bonus cards and their stacks: the pictures' loaders and steps, moves at every game
// speed, the stack's layout and follower, arrival tips and the worth labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/resources/PakInterface.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovLevel.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "tests/game/logic/CardFixture.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

using TamoTest::CardTest;

// The first flag asks for the fixed part, the back and the ten action faces, and the second for
// the level part. The two counts add up, 11 + 6 = 17, and asking for neither gives 0.
TEST_F(CardTest, BonusStepCountsFollowWhatIsAsked) {
    EXPECT_EQ(HovBonusCard::CountResources(true, false), 11);
    EXPECT_EQ(HovBonusCard::CountResources(false, true), 6);
    EXPECT_EQ(HovBonusCard::CountResources(true, true), 17);
    EXPECT_EQ(HovBonusCard::CountResources(false, false), 0);
}

class BonusLoadingTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        // The base fixture has just put a picture into every face slot, so this must follow its
        // SetUp. Otherwise a test could not tell a loaded face from a prepared one.
        HovBonusCard::FreeResources(true, true);
        // Starting from zero shows later that the loader itself took 44 x 52 from a picture.
        HovBonusCard::BonusCardWidth = 0;
        HovBonusCard::BonusCardHeight = 0;
    }
    void TearDown() override {
        // The level is a local of the test body and is gone by now, so the global must not carry
        // its address into the next test.
        gActiveLevel = nullptr;
        CardTest::TearDown();
    }
    void ReadLevel(HovLevel& level, const std::string& text) {
        TamoTest::WriteWholeFile(home.Path("level.txt"), text);
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(home.Path("level.txt"), "r");
        // A failed assertion returns from this helper alone; the test body that called it goes on.
        ASSERT_NE(file, nullptr);
        // Only the lists matter here; the limits a whole game needs are not met.
        HovLevel::ParseLevelFile(&host, file, &level, "level.txt");
        Tamo::gPakInterface->Close(file);
        // Message boxes from parsing such a partial level are dropped, so that later checks see
        // just those of the loader.
        host.boxes.clear();
        // LoadResources takes no level argument; the categories and picture names reach it through
        // this global.
        gActiveLevel = &level;
    }
    TamoTest::TempHome home;
};

TEST_F(BonusLoadingTest, TheFixedPartLoadsTheBackAndTheTenActionFaces) {
    // The order counts: the names are compared as a sequence with what the host was asked for, the
    // back first and then the faces.
    const std::vector<std::string> names = {
        "bonus\\back",           "bonus\\level0\\catalogue",     "bonus\\level0\\borrow",
        "bonus\\level0\\lend",   "bonus\\level0\\extrapick",     "bonus\\level0\\raindelay",
        "bonus\\level0\\aphids", "bonus\\level0\\extraplanting", "bonus\\level0\\cutting",
        "bonus\\level0\\frost",  "bonus\\level0\\basket"};
    for (const std::string& name : names)
        host.images[name] = {44, 52};
    EXPECT_TRUE(HovBonusCard::LoadResources(&host, true, false));
    EXPECT_EQ(host.loadedImages, names);
    EXPECT_EQ(host.steps, 11);
    EXPECT_EQ(HovBonusCard::BonusCardWidth, 44);
    EXPECT_EQ(HovBonusCard::BonusCardHeight, 52);
    EXPECT_NE(HovBonusCard::BonusFacePictures[15], nullptr);
    EXPECT_EQ(HovBonusCard::BonusFacePictures[0], nullptr);

    // A missing face is reported; the others still load.
    HovBonusCard::FreeResources(false, true);
    // FreeResources takes its flags in the opposite order to LoadResources: its second flag frees
    // the fixed part, which the first flag loads.
    EXPECT_EQ(HovBonusCard::BonusBackPicture, nullptr);
    host.images.erase("bonus\\level0\\lend");
    host.loadedImages.clear();
    host.steps = 0;
    EXPECT_FALSE(HovBonusCard::LoadResources(&host, true, false));
    // The fake host records a request even when it has no such picture, so the missing face is
    // among the eleven.
    EXPECT_EQ(host.loadedImages.size(), 11u);
    EXPECT_EQ(host.boxes, (std::vector<std::string>{FormatText(
                              HovTexts::kFileLoadFailed, std::string("bonus\\level0\\lend"))}));
    // A failed picture still counts as a step, so progress reaches the announced 11 either way.
    EXPECT_EQ(host.steps, 11);
}

TEST_F(BonusLoadingTest, TheLevelPartLoadsOneFacePerCategoryAndCountsSix) {
    // The level index starts at zero while the picture folders start at one: index 4 reads from
    // level5.
    HovLevel level(4);
    ReadLevel(level, "CategoryCount=2\nCardImageNames=rose,fern\nBonusCardsPerCategory=2\n");
    host.images["bonus\\level5\\rose"] = {44, 52};
    host.images["bonus\\level5\\fern"] = {44, 52};
    EXPECT_TRUE(HovBonusCard::LoadResources(&host, false, true));
    EXPECT_EQ(host.loadedImages,
              (std::vector<std::string>{"bonus\\level5\\rose", "bonus\\level5\\fern"}));
    // Six steps are counted, one per picture is made.
    EXPECT_EQ(host.steps, 2);
    EXPECT_NE(HovBonusCard::BonusFacePictures[1], nullptr);
    HovBonusCard::FreeResources(true, false);
    EXPECT_EQ(HovBonusCard::BonusFacePictures[1], nullptr);

    // A level without category bonus cards loads none of their faces.
    HovLevel bare(5);
    // The image names are still listed here, so it is the zero in BonusCardsPerCategory alone that
    // keeps the faces from loading.
    ReadLevel(bare, "CategoryCount=2\nCardImageNames=rose,fern\nBonusCardsPerCategory=0\n");
    host.loadedImages.clear();
    host.steps = 0;
    // Having nothing to load is a success, not a failure.
    EXPECT_TRUE(HovBonusCard::LoadResources(&host, false, true));
    EXPECT_TRUE(host.loadedImages.empty());
    EXPECT_EQ(host.steps, 0);
}

TEST_F(CardTest, AKindSevenCardOfValueOneShowsFaceEight) {
    // Kind 7 has more than one face and the value picks among them: 7 with value 1 gives index 8.
    HovBonusCard card(7, 1, &host);
    EXPECT_EQ(card.GetPictureIndex(), 8);
    TamoTest::RecordingImage image(800, 600);
    Tamo::Graphics g(&image);
    card.Draw(g);
    // Without a seat number or the mouse over it, the card is a single picture, with no second
    // pass and no frame lines.
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_EQ(image.calls[0].image, HovBonusCard::BonusFacePictures[8]);
    EXPECT_EQ(card.width, 44);
    EXPECT_EQ(card.height, 52);
}

TEST_F(CardTest, BonusMovesTakeFivePixelStepsWhenShortAndFiftyScaledStepsOtherwise) {
    // A long move takes 50 steps times m, cut to a whole number: 50 x 2.25 = 112.5 gives 112, and
    // 50 x 0.25 = 12.5 gives 12. A 20 pixel move ignores the speed and needs 20 / 5 = 4 updates.
    struct Case {
        float speed;
        int distance;
        float step;
        // Updates until the card stands on its end point; it is handed over on the next.
        int updates;
    };
    // m = 2.25, 1 and 0.25: 112, 50 and 12 steps for a long move.
    const Case cases[] = {
        {0.0f, 20, 5.0f, 4},   {0.5f, 20, 5.0f, 4},
        {1.0f, 20, 5.0f, 4},   {0.0f, 300, 300.0f / 112, 112},
        {0.5f, 300, 6.0f, 50}, {1.0f, 300, 25.0f, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.distance);
        SetGameSpeed(c.speed);
        TamoTest::Table table;
        auto* stack = new HovBonusCardList(false, false, false, false, &host);
        table.AddChild(stack);
        stack->MoveTo(c.distance, 0);
        auto* card = new HovBonusCard(9, 0, &host);
        table.AddChild(card);
        card->MoveToList(stack, 0, 0);
        EXPECT_FLOAT_EQ(card->GetStepX(), c.step);
        for (int i = 0; i < c.updates; ++i)
            card->Update();
        // The card now stands on the end point in the table's coordinates but is still the table's
        // child; the hand-over needs one more update.
        EXPECT_EQ(card->x, c.distance);
        EXPECT_EQ(card->Parent(), &table);
        card->Update();
        EXPECT_EQ(card->Parent(), stack);
        EXPECT_EQ(stack->GetCount(), 1);
        // The card has become the stack's child by now, so it is not deleted separately.
        delete stack;
    }
}

TEST_F(CardTest, AStackOfThreeShowsItsTopTwoAndKeepsItsFollowerOnTop) {
    TamoTest::Table table;
    HovBonusCardList stack(true, true, false, false, &host);
    table.AddChild(&stack);
    stack.MoveTo(200, 100);
    HovBonusCardList follower(false, false, false, false, &host);
    // The follower is not a child of the stack or the table. The stack places it through this
    // pointer whenever its own layout changes, as the checks below show.
    stack.SetFollower(&follower);
    std::vector<HovBonusCard*> cards;
    for (int kind : {6, 9, 10}) {
        cards.push_back(new HovBonusCard(kind, 0, &host));
        stack.AddCard(cards.back(), false);
    }
    // Any card still sliding is put on its end point, so the positions below are final.
    stack.FinishMoves();
    EXPECT_FALSE(cards[0]->visible);
    EXPECT_TRUE(cards[1]->visible);
    EXPECT_TRUE(cards[2]->visible);
    EXPECT_TRUE(cards[2]->IsFaceDown());
    // Card positions are relative to the stack. The top card is shifted by 4 both ways from the
    // one below it, which makes the stack 44 + 4 wide and 52 + 4 high.
    EXPECT_EQ(cards[2]->x, 4);
    EXPECT_EQ(cards[2]->y, 4);
    EXPECT_EQ(cards[1]->x, 0);
    EXPECT_EQ(stack.width, 48);
    EXPECT_EQ(stack.height, 56);
    // The follower stands 4 pixels further for each visible card: two are shown, so 200 + 2 x 4 =
    // 208 and 100 + 2 x 4 = 108.
    EXPECT_EQ(follower.x, 208);
    EXPECT_EQ(follower.y, 108);
    EXPECT_EQ(stack.FindLastOfKind(9), 1);
    EXPECT_EQ(stack.FindLastOfKind(7), -1);
    // True asks for the place of the top card, false for that of the card beneath it.
    EXPECT_EQ(stack.GetCardPosition(true), Tamo::Point(4, 4));
    EXPECT_EQ(stack.GetCardPosition(false), Tamo::Point(0, 0));

    // A taken card comes back face up, and the layout is redone at once: the lowest card moves
    // into the top two and becomes visible. Two cards are still shown, so the follower stays at
    // 208.
    HovBonusCard* top = stack.TakeCard(2);
    EXPECT_FALSE(top->IsFaceDown());
    EXPECT_TRUE(cards[0]->visible);
    EXPECT_EQ(follower.x, 208);
    // With one card left there is one shift instead of two, 200 + 4 = 204, and the stack shrinks
    // back to the width of a single card.
    HovBonusCard* next = stack.TakeCard(1);
    EXPECT_EQ(follower.x, 204);
    EXPECT_EQ(follower.y, 104);
    EXPECT_EQ(stack.width, 44);
    // Taking a card out hands it to the caller, who must delete it.
    delete top;
    delete next;
}

TEST_F(CardTest, AStackShuffleDrawsTenTimesPerCardAndLaysTheTopAtFourFour) {
    HovBonusCardList stack(false, false, false, false, &host);
    for (int kind : {6, 9, 10, 11})
        stack.AddCard(new HovBonusCard(kind, 0, &host), false);
    // The same seed is passed to DrawsSince below, which replays the sequence from it to count the
    // draws.
    Tamo::SeedRandom(91);
    EXPECT_TRUE(stack.Shuffle());
    // Four cards times ten draws. This must come before anything else draws a number, and it
    // leaves the generator reseeded.
    EXPECT_EQ(DrawsSince(91), 40);
    // Position 3 is the top whichever card the shuffle put there. The new layout applies at once,
    // without a slide.
    EXPECT_EQ(stack.GetCard(3)->x, 4);
    EXPECT_EQ(stack.GetCard(3)->y, 4);
    EXPECT_TRUE(stack.GetCard(3)->IsAtRest());
    EXPECT_FALSE(stack.GetCard(1)->visible);
    EXPECT_TRUE(stack.GetCard(2)->visible);
}

TEST_F(CardTest, ArrivalsRaiseTheTipsOfTheirKind) {
    // The pile reads the phase through the host's board, so one must be in place before cards
    // arrive.
    HovBoard board(&host);
    host.board = &board;
    HovBonusCardList pile(false, false, true, true, &host);
    pile.AddCard(new HovBonusCard(2, 0, &host), true);
    // The general arrival tip, 25, comes first and the tip of the card's kind after it: 26 for
    // kind 2, and 30 for kind 9 below.
    EXPECT_EQ(host.tips, (std::vector<int>{25, 26}));
    ASSERT_EQ(host.highlights.size(), 1u);
    // The highlighted area is 2 pixels smaller each way than the 44 x 52 card.
    EXPECT_EQ(host.highlights[0], Tamo::Rect(0, 0, 42, 50));
    EXPECT_TRUE(host.highlightCentred);
    host.tips.clear();
    pile.AddCard(new HovBonusCard(9, 0, &host), true);
    EXPECT_EQ(host.tips, (std::vector<int>{25, 30}));

    // No arrival tip during the bonus deal or while muted; none at all without tips.
    host.tips.clear();
    board.Phase = 2;
    pile.AddCard(new HovBonusCard(9, 0, &host), true);
    EXPECT_EQ(host.tips, (std::vector<int>{30}));
    // Leaving phase 2 makes the muting the one remaining reason for the arrival tip to stay away.
    board.Phase = 3;
    pile.SetArrivalTipMuted(true);
    host.tips.clear();
    pile.AddCard(new HovBonusCard(7, 1, &host), true);
    EXPECT_EQ(host.tips, (std::vector<int>{29}));
    host.tips.clear();
    // Passing false adds a card silently although tips are still enabled; the next card passes
    // true but finds them switched off.
    pile.AddCard(new HovBonusCard(6, 0, &host), false);
    pile.SetTipsEnabled(false);
    pile.AddCard(new HovBonusCard(6, 0, &host), true);
    EXPECT_TRUE(host.tips.empty());
    // The board is a local while the host lives on into TearDown, so the pointer is cleared first.
    host.board = nullptr;
}

TEST_F(CardTest, ASeatNumberMakesABonusCardClickableAndFramed) {
    HovBoard board(&host);
    board.Pulse = 255;
    host.board = &board;
    HovBonusCard card(9, 0, &host);
    card.SetOwnerSeat(2);
    EXPECT_FALSE(card.disabled);
    EXPECT_TRUE(card.mouseVisible);
    TamoTest::RecordingImage image(800, 600);
    Tamo::Graphics g(&image);
    g.Translate(100, 100);
    // The mouse is over the card before it is drawn, which adds the second, additive picture and
    // makes the frame opaque.
    card.MouseEntered();
    card.Draw(g);
    const std::vector<TamoTest::DrawnCall> images = image.Named("DrawImage");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].color, Tamo::Color(245, 245, 245));
    EXPECT_EQ(images[1].mode, Tamo::DRAWMODE_ADDITIVE);
    EXPECT_EQ(images[1].color, Tamo::Color(30, 30, 30));
    // Bonus cards use the small frame, whose corners take 12 lines; the large one of the other
    // cards takes 21.
    EXPECT_EQ(image.Named("DrawLine").size(), 12u);
    EXPECT_EQ(image.Named("DrawLine")[0].color, Tamo::Color(235, 240, 31, 255));
    card.SetOwnerSeat(-1);
    EXPECT_TRUE(card.disabled);
    EXPECT_FALSE(card.mouseVisible);
    host.board = nullptr;
}

// ---- Worth labels and counts ----

class StackLabelTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        // The font is a member of this fixture behind a static pointer. The base TearDown clears
        // the pointer before the member is destroyed.
        HovCardList::PileCountFont = &font;
    }
    // The overlay of the stack: the fill colours of its label boxes and the texts.
    void Paint(HovBonusCardList& stack) {
        // Earlier texts and calls are dropped, so each painting is checked on its own.
        font.drawn->clear();
        image.calls.clear();
        Tamo::Graphics g(&image);
        g.Translate(100, 100);
        stack.Draw(g);
        stack.PaintOverlay(g);
    }
    std::vector<Tamo::Color> BoxColors() const {
        std::vector<Tamo::Color> colors;
        for (const TamoTest::DrawnCall& box : image.Named("FillRect"))
            colors.push_back(box.color);
        return colors;
    }
    // A character is 6 wide, the ascent is 12 and the height 16; the expected label positions
    // below are worked out from these numbers.
    TamoTest::FixedFont font{6, 12, 16};
    TamoTest::RecordingImage image{800, 600};
};

TEST_F(StackLabelTest, WorthLabelsAreRedForNothingGoldFromDeckOneAndGreyOtherwise) {
    HovBonusCardList pile(false, false, false, false, &host);
    pile.SetKind(1);
    pile.AddCard(new HovBonusCard(1, 0, &host), false);
    pile.AddCard(new HovBonusCard(1, 0, &host), false);
    pile.FinishMoves();
    // A position without a value has no label.
    Paint(pile);
    EXPECT_TRUE(image.Named("FillRect").empty());
    EXPECT_TRUE(font.drawn->empty());

    struct Case {
        int value;
        bool fromDeck1;
        Tamo::Color color;
    };
    // Zero and negative values are red even when they come from deck one; the deck decides the
    // colour just for values above zero.
    const Case cases[] = {{0, false, Tamo::Color(238, 52, 44)},
                          {-3, true, Tamo::Color(238, 52, 44)},
                          {4, true, Tamo::Color(210, 170, 31)},
                          {4, false, Tamo::Color(197, 197, 197)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        pile.SetValue(1, c.value, c.fromDeck1);
        Paint(pile);
        // Exactly one box is expected, as position 0 has no value yet.
        EXPECT_EQ(BoxColors(), std::vector<Tamo::Color>{c.color});
        EXPECT_EQ(pile.GetValue(1), c.value);
    }
    // Top first at the right edge, the one below at the left.
    pile.SetValue(0, 12, false);
    // Position 1 still holds the 4 of the last case, so both labels are painted now.
    Paint(pile);
    ASSERT_EQ(font.drawn->size(), 2u);
    EXPECT_EQ((*font.drawn)[0].text, "4");
    EXPECT_EQ((*font.drawn)[1].text, "12");
    const std::vector<TamoTest::DrawnCall> boxes = image.Named("FillRect");
    ASSERT_EQ(boxes.size(), 2u);
    // Right end x = 44 - 9 + 4 for the top; w + 4 + 4 for the second: l = x - w + 1.
    EXPECT_EQ(boxes[0].rect.x, 100 + 39 - 6 + 1);
    // The text width cancels out, so the lower label starts 9 pixels from the stack's left edge
    // however long its number is.
    EXPECT_EQ(boxes[1].rect.x, 100 + 12 + 8 - 12 + 1);
    // Box height H - 3; the outline's eight lines and four corner points.
    EXPECT_EQ(boxes[0].rect.height, 13);
    EXPECT_EQ(image.Named("DrawLine").size(), 16u);
    EXPECT_EQ((*font.drawn)[0].color, Tamo::Color(0, 0, 0));
}

TEST_F(StackLabelTest, AnActionStackShowsItsCountUnlessItsFollowerHoldsCards) {
    HovBonusCardList stack(true, true, false, false, &host);
    // An empty stack shows no count at all, not a zero.
    Paint(stack);
    EXPECT_TRUE(font.drawn->empty());
    stack.AddCard(new HovBonusCard(9, 0, &host), false);
    Paint(stack);
    ASSERT_EQ(font.drawn->size(), 1u);
    // x = 44 - 6 - 7, y = 52 - 16 + 12 - 5.
    EXPECT_EQ((*font.drawn)[0].x, 31);
    // The font records positions before the translation by 100, unlike the box rectangles of the
    // image.
    EXPECT_EQ((*font.drawn)[0].y, 43);
    stack.AddCard(new HovBonusCard(9, 0, &host), false);
    stack.FinishMoves();
    Paint(stack);
    EXPECT_EQ((*font.drawn)[0].text, "2");
    // The second card widens the stack by 4 both ways and the count moves with the corner: 48 - 6
    // - 7 = 35, and 43 + 4 = 47.
    EXPECT_EQ((*font.drawn)[0].x, 35);
    EXPECT_EQ((*font.drawn)[0].y, 47);

    HovBonusCardList follower(false, false, false, false, &host);
    stack.SetFollower(&follower);
    Paint(stack);
    // An empty follower does not hide the count.
    EXPECT_EQ(font.drawn->size(), 1u);
    // No count while the follower covers the stack.
    follower.AddCard(new HovBonusCard(10, 0, &host), false);
    Paint(stack);
    EXPECT_TRUE(font.drawn->empty());
}

#if !defined(NDEBUG) || defined(TAMO_SANITIZED)
TEST_F(CardTest, BonusPositionsAndFacesOutOfRangeStopDebugBuilds) {
    // The thread-safe style runs the test program anew for each death check instead of continuing
    // in a forked copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HovBonusCardList stack(false, false, false, false, &host);
    EXPECT_DEATH(stack.GetCard(0), "a stack position out of range");
    EXPECT_DEATH(stack.TakeCard(0), "a stack position out of range");
    // There are two worth positions, 0 and 1, so 2 is the first one outside.
    EXPECT_DEATH(stack.SetValue(2, 1, false), "a worth position out of range");
    EXPECT_DEATH(HovBonusCard(15, 1), "a bonus card whose kind and value name no face");
    // The decks hold 6 + 5 + 4 = 15 cards each, so valid ids end at 29.
    EXPECT_DEATH(HovCard(30), "a card id outside both decks");
}
#endif

}  // namespace
