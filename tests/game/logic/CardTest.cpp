// Cards on the table: the id derivation, animated moves and their hand-over, the tab
// hit, the face pictures a level loads, and the drawing passes.
#include "game/logic/HovCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/resources/PakInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovLevel.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "tests/game/logic/CardFixture.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

using TamoTest::CardTest;

TEST_F(CardTest, TheIdNamesDeckCategoryAndIndex) {
    SetTables({6, 5, 4}, {0, 0, 0});
    struct Case {
        int id, deck, category, index;
    };
    // The deck is the id divided by the deck size of 15. The remainder then passes over whole
    // categories: 29 leaves 14, and 14 - 6 - 5 = 3 is index 3 of category 2. The cases sit on the
    // first and last ids around these borders.
    const Case cases[] = {{0, 0, 0, 0},  {5, 0, 0, 5},  {6, 0, 1, 0},  {14, 0, 2, 3},
                          {15, 1, 0, 0}, {17, 1, 0, 2}, {26, 1, 2, 0}, {29, 1, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HovCard card(c.id, &host);
        EXPECT_EQ(card.GetDeck(), c.deck);
        EXPECT_EQ(card.GetCategory(), c.category);
        EXPECT_EQ(card.GetIndexInCategory(), c.index);
        EXPECT_EQ(card.width, 50);
        EXPECT_TRUE(card.visible);
    }
}

TEST_F(CardTest, ACardWithoutItsFaceHidesItself) {
    // The entry stays in the list as a null pointer, so the ids of the other cards keep their
    // places.
    HovCard::CardFacePictures[3].reset();
    HovCard card(3, &host);
    EXPECT_FALSE(card.visible);
    // Drawing it draws nothing rather than a null picture.
    TamoTest::RecordingImage image(200, 200);
    Tamo::Graphics g(&image);
    // A highlight would add a second picture pass, so this covers both passes with the face
    // missing.
    card.SetHighlighted(true);
    card.Draw(g);
    EXPECT_TRUE(image.Named("DrawImage").empty());
}

TEST_F(CardTest, MovesTakeTheirStepsAndArriveOnTheUpdateAfterTheEndPoint) {
    struct Case {
        int distance;
        int steps;
        // Updates until the card stands at rest again.
        int updates;
    };
    // 900: r = 100; 90: r = 10, 10 + trunc(10 / 60 x 50) = 18; 3: snaps on its first
    // step; 0: placed at once.
    const Case cases[] = {{900, 100, 101}, {90, 18, 19}, {3, 10, 2}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        HovCard card(0, &host);
        card.AnimateTo(c.distance, 0);
        // A move of no length has no step to check, and the expected value would divide by zero.
        if (c.steps > 0) {
            EXPECT_FALSE(card.IsAtRest());
            EXPECT_FLOAT_EQ(card.GetStepX(), static_cast<float>(c.distance) / c.steps);
        }
        // The helper gives up after 1000 updates, so a move that never ends fails here rather than
        // hanging the test.
        EXPECT_EQ(UpdatesUntilAtRest(card), c.updates);
        EXPECT_EQ(card.x, c.distance);
    }
}

TEST_F(CardTest, AMoveToAPileIsHandedOverTheUpdateAfterItsEndPoint) {
    TamoTest::Table table;
    auto* pile = new HovCardList(false, false, true, &host);
    table.AddChild(pile);
    pile->MoveTo(540, 0);
    auto* card = new HovCard(0, &host);
    table.AddChild(card);
    // The target 0, 0 is relative to the pile, so the card flies to 540, 0 in the table.
    card->MoveToList(pile, 0, 0, true);
    EXPECT_TRUE(card->HasMoveTarget());
    // 540 px: r = 60, 60 steps of 9 px; the end point is reached on the 60th update.
    for (int i = 0; i < 60; ++i)
        card->Update();
    EXPECT_EQ(card->x, 540);
    EXPECT_EQ(card->Parent(), &table);
    card->Update();
    EXPECT_EQ(card->Parent(), pile);
    EXPECT_EQ(pile->GetCount(), 1);
    EXPECT_FALSE(card->HasMoveTarget());
    // Once handed over, the card's position counts from the pile and no longer from the table: 540
    // has become 0.
    EXPECT_EQ(card->x, 0);

    // A move of no length hands over at once.
    auto* second = new HovCard(1, &host);
    table.AddChild(second);
    // The card is put on the pile's own place first, so the distance left to travel is zero.
    second->MoveTo(540, 0);
    second->MoveToList(pile, 0, 0, true);
    EXPECT_EQ(second->Parent(), pile);
    delete pile;
}

TEST_F(CardTest, AnInterruptedMoveIsNeverHandedOver) {
    TamoTest::Table table;
    HovCardArray row(74, &host);
    table.AddChild(&row);
    row.MoveTo(0, 200);
    auto* card = new HovCard(0, &host);
    table.AddChild(card);
    // Slot 2 of a row with a spacing of 74 lies at 2 x 74 = 148.
    card->MoveToArraySlot(&row, 2, 148, 0);
    card->Update();
    // Placing the card directly stops the animation, but the destination slot is remembered, as
    // the end of this test shows.
    card->MoveTo(10, 10);
    EXPECT_TRUE(card->IsAtRest());
    // A hundred updates are more than enough for this distance; the longer 540 pixel move above
    // arrives on the 61st.
    for (int i = 0; i < 100; ++i)
        card->Update();
    EXPECT_EQ(card->Parent(), &table);
    EXPECT_EQ(row.GetCard(2), nullptr);
    EXPECT_EQ(card->x, 10);
    // Finishing the pile's moves lands it after all.
    card->StepMove(true);
    // StepMove with true jumps to the end of the move and hands the card over, although it was at
    // rest elsewhere.
    EXPECT_EQ(row.GetCard(2), card);
}

TEST_F(CardTest, AMovingCardStandsStillWhileTheGamePauses) {
    HovCard card(0, &host);
    card.AnimateTo(900, 0);
    // One update puts the card in mid-flight, so the pause is tested on a move that has really
    // begun.
    card.Update();
    const int at = card.x;
    PauseCounter = 1;
    for (int i = 0; i < 50; ++i)
        card.Update();
    EXPECT_EQ(card.x, at);
    PauseCounter = 0;
    card.Update();
    // The move goes on from where it stopped, by one step of 900 / 100 = 9. Updates during the
    // pause are not made up for.
    EXPECT_EQ(card.x, at + 9);
}

TEST_F(CardTest, TheSpeedScalesTheSteps) {
    struct Case {
        float speed;
        int steps;
    };
    // 900 px, n = 100: m = 2.25 at speed 0, 1 at 0.5, 0.25 at 1.
    for (const Case& c : {Case{0.0f, 225}, Case{0.5f, 100}, Case{1.0f, 25}}) {
        SCOPED_TRACE(c.speed);
        SetGameSpeed(c.speed);
        HovCard card(0, &host);
        card.AnimateTo(900, 0);
        // The multiplier applies to the number of steps, so a slower game moves less per update:
        // 4, 9 and 36 pixels for the three speeds.
        EXPECT_FLOAT_EQ(card.GetStepX(), 900.0f / static_cast<float>(c.steps));
    }
}

TEST_F(CardTest, UnderTheMouseTheCardRisesToFourPixelsWithinEightUpdates) {
    // The lift is driven through the manager's update pass here, not by calling the card's Update
    // directly.
    Tamo::WidgetManager manager(nullptr);
    auto* card = new HovCard(0, &host);
    manager.AddChild(card);
    card->MouseEntered();
    EXPECT_TRUE(card->wantsHandCursor);
    for (int i = 0; i < 8; ++i)
        manager.UpdateWidgets();
    // The lift is an offset on the y axis, so rising is negative.
    EXPECT_EQ(card->GetLift(), -4);
    // A ninth update must not carry the card beyond the limit of 4.
    manager.UpdateWidgets();
    EXPECT_EQ(card->GetLift(), -4);
    card->MouseLeft();
    EXPECT_FALSE(card->wantsHandCursor);
    for (int i = 0; i < 8; ++i)
        manager.UpdateWidgets();
    EXPECT_EQ(card->GetLift(), 0);
    // The card is taken out before it is deleted, so the manager is not left holding a dead child.
    manager.RemoveChild(card);
    delete card;
}

TEST_F(CardTest, TheTabReachesThirtyPixelsWideAboveTheCard) {
    HovCard card(0, &host);
    card.SetTabX(14);
    // Without a tab the hit test refuses nothing above the card, even a point that lies outside
    // the later tab's range.
    EXPECT_TRUE(card.HitTestPoint(14 + 31, -20));
    card.SetTab(true);
    // A negative inset enlarges the mouse area, here by 33 pixels upwards, so that the points
    // above the card can be hit.
    EXPECT_EQ(card.mouseInsets.top, -33);
    // Both ends belong to the tab: with its left at 14 it covers 14 to 44, while 13 and 45 miss.
    EXPECT_TRUE(card.HitTestPoint(14 + 30, -20));
    EXPECT_TRUE(card.HitTestPoint(14, -20));
    EXPECT_FALSE(card.HitTestPoint(14 + 31, -20));
    EXPECT_FALSE(card.HitTestPoint(13, -20));
    // From y = 0 downwards the point is on the card itself, where the tab's range no longer
    // matters.
    EXPECT_TRUE(card.HitTestPoint(14 + 31, 0));
    card.SetTab(false);
    EXPECT_EQ(card.mouseInsets.top, 0);
}

TEST_F(CardTest, ANumberMakesTheCardClickableAndNoneLetsTheMouseThrough) {
    HovCard card(0, &host);
    card.SetSelectionNumber(3);
    EXPECT_FALSE(card.disabled);
    EXPECT_TRUE(card.mouseVisible);
    // Here -1 stands for no number; 0 is a real one and gets a frame, as the drawing test below
    // shows.
    card.SetSelectionNumber(-1);
    EXPECT_TRUE(card.disabled);
    EXPECT_FALSE(card.mouseVisible);
}

// ---- Drawing ----

class CardDrawingTest : public CardTest {
protected:
    // Draws the widget with the origin well inside the image, so nothing clips.
    void DrawInto(Tamo::Widget& widget) {
        // Each drawing starts from an empty recording and a new context, so neither calls nor
        // colours carry over from the last one.
        image.calls.clear();
        Tamo::Graphics g(&image);
        g.Translate(100, 100);
        widget.Draw(g);
    }
    TamoTest::RecordingImage image{800, 600};
};

TEST_F(CardDrawingTest, APlainCardIsDrawnUntintedWithoutAFrame) {
    HovCard card(0, &host);
    DrawInto(card);
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_EQ(image.calls[0].op, "DrawImage");
    EXPECT_EQ(image.calls[0].image, HovCard::CardFacePictures[0].get());
    // White is the neutral tint: the picture keeps its own colours.
    EXPECT_EQ(image.calls[0].color, Tamo::Color(255, 255, 255));
    card.SetFaceDown(true);
    DrawInto(card);
    EXPECT_EQ(image.calls[0].image, HovCard::CardBackPicture);
}

TEST_F(CardDrawingTest, ANumberedCardPulsesItsFrameAndTheMouseMakesItOpaque) {
    HovBoard board(&host);
    // The pulse scales the frame's alpha of 240: 240 x 128 / 255 is 120 in whole numbers.
    board.Pulse = 128;
    host.board = &board;
    HovCard card(0, &host);
    card.SetSelectionNumber(0);
    DrawInto(card);
    std::vector<TamoTest::DrawnCall> images = image.Named("DrawImage");
    ASSERT_EQ(images.size(), 1u);
    // A selectable card is drawn slightly darker than a plain one; the mouse then brightens it
    // with an additive pass of 30.
    EXPECT_EQ(images[0].color, Tamo::Color(245, 245, 245));
    EXPECT_EQ(image.Named("FillRect").size(), 4u);
    const std::vector<TamoTest::DrawnCall> lines = image.Named("DrawLine");
    ASSERT_EQ(lines.size(), 21u);
    for (const TamoTest::DrawnCall& line : lines)
        EXPECT_EQ(line.color, Tamo::Color(235, 240, 31, 240 * 128 / 255));

    card.MouseEntered();
    DrawInto(card);
    images = image.Named("DrawImage");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].mode, Tamo::DRAWMODE_ADDITIVE);
    EXPECT_EQ(images[1].color, Tamo::Color(30, 30, 30));
    // With the mouse over the card the pulse no longer counts, and the frame is fully opaque.
    EXPECT_EQ(image.Named("DrawLine")[0].color, Tamo::Color(235, 240, 31, 255));
    // The board dies with this test body before the host does, so the host must not keep its
    // address.
    host.board = nullptr;
}

TEST_F(CardDrawingTest, AHighlightedCardAddsAnAdditivePassAndThenDrawsNormallyAgain) {
    HovCard card(0, &host);
    card.SetHighlighted(true);
    DrawInto(card);
    const std::vector<TamoTest::DrawnCall> images = image.Named("DrawImage");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].mode, Tamo::DRAWMODE_NORMAL);
    EXPECT_EQ(images[0].color, Tamo::Color(245, 245, 245));
    EXPECT_EQ(images[1].mode, Tamo::DRAWMODE_ADDITIVE);
    EXPECT_EQ(images[1].color, Tamo::Color(30, 30, 30));
    // The frame belongs to a selection number; a highlight alone does not bring one.
    EXPECT_TRUE(image.Named("DrawLine").empty());
    // The pass leaves the context as it found it.
    Tamo::Graphics g(&image);
    card.Draw(g);
    EXPECT_EQ(g.GetDrawMode(), Tamo::DRAWMODE_NORMAL);
    EXPECT_FALSE(g.GetTintImages());
}

TEST_F(CardDrawingTest, TheFramesRoundTheirCornersWithTwentyOneAndTwelveLines) {
    Tamo::Graphics g(&image);
    g.Translate(100, 100);
    g.SetColor(Tamo::Color(235, 240, 31));
    // The box is 2 pixels smaller each way than the 50 x 70 card. All expected places below
    // include the translation by 100.
    HovCard::DrawLargeSelectionFrame(g, 48, 68, -2);
    // Four corners of five lines each, and one extra line at the bottom right.
    EXPECT_EQ(image.Named("DrawLine").size(), 21u);
    const std::vector<TamoTest::DrawnCall> bars = image.Named("FillRect");
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].rect, Tamo::Rect(104, 95, 40, 3));
    EXPECT_EQ(bars[1].rect, Tamo::Rect(104, 166, 40, 3));
    EXPECT_EQ(bars[2].rect, Tamo::Rect(99, 101, 1, 62));
    EXPECT_EQ(bars[3].rect, Tamo::Rect(148, 101, 1, 62));
    // The top-left corner's first line and its mirror across the box's width (the
    // recording holds the end points as the context passed them on, in either order).
    const std::vector<TamoTest::DrawnCall> lines = image.Named("DrawLine");
    // A recorded line keeps its first point in x and y and its second in width and height. Putting
    // the left point first makes the comparison independent of the drawing direction.
    auto ends = [](const TamoTest::DrawnCall& line) {
        const Tamo::Rect& r = line.rect;
        return r.x < r.width ? r : Tamo::Rect(r.width, r.height, r.x, r.y);
    };
    EXPECT_EQ(ends(lines[0]), Tamo::Rect(99, 100, 103, 96));
    // The mirror sends x to 247 - x: 99 becomes 148 and 103 becomes 144, with the heights
    // unchanged.
    EXPECT_EQ(ends(lines[5]), Tamo::Rect(144, 96, 148, 100));
    // The bottom-right corner's extra line.
    EXPECT_EQ(ends(lines[20]), Tamo::Rect(145, 166, 148, 163));

    image.calls.clear();
    HovCard::DrawSmallSelectionFrame(g, 42, 50, 0);
    EXPECT_EQ(image.Named("DrawLine").size(), 12u);
    EXPECT_EQ(image.Named("FillRect")[0].rect, Tamo::Rect(102, 97, 38, 3));
}

TEST_F(CardDrawingTest, AFlyingCardDrawsOnlyInTheOverlayAtItsScreenPlace) {
    TamoTest::Table table;
    // The table stands away from the origin, so an overlay that left out the parent's place would
    // be noticed.
    table.MoveTo(20, 30);
    auto* pile = new HovCardList(false, false, true, &host);
    table.AddChild(pile);
    pile->MoveTo(300, 0);
    auto* card = new HovCard(0, &host);
    table.AddChild(card);
    card->MoveToList(pile, 0, 0, true);
    card->Update();
    DrawInto(*card);
    // The ordinary pass skips a card in flight; otherwise it would appear twice, here and in the
    // overlay.
    EXPECT_TRUE(image.calls.empty());
    // The overlay pass's origin is the card's place in its parent.
    Tamo::Graphics g(&image);
    g.Translate(card->x, card->y);
    card->PaintOverlay(g);
    ASSERT_EQ(image.calls.size(), 1u);
    // The context already holds the card's own place, so the card adds just that of its parent, 20
    // and 30.
    EXPECT_EQ(image.calls[0].x, 20 + card->x);
    EXPECT_EQ(image.calls[0].y, 30 + card->y);
    // The card has not landed, so the pile does not hold it and it needs its own delete.
    delete card;
    delete pile;
}

// ---- The face pictures a level loads ----

class CardLoadingTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        HovCard::FreeResources(true, true);
        // The tables are emptied as well, so the loader has to fill them from the active level.
        CategoryTables = HovCategoryTables();
    }
    void TearDown() override {
        gActiveLevel = nullptr;
        CardTest::TearDown();
    }
    // Level 3 (index 2) of two categories: roses in both decks, ferns in deck 1 only.
    void ReadLevel(HovLevel& level) {
        // CopiesPerDeck lists all categories of deck 0 and then those of deck 1: rose 1 and fern
        // 0, then rose 1 and fern 1.
        TamoTest::WriteWholeFile(home.Path("level.txt"),
                                 "CategoryCount=2\n"
                                 "CardImageNames=rose,fern\n"
                                 "CardsPerCategory=2,1\n"
                                 "SetSizes=0,0\n"
                                 "CopiesPerDeck=1,0,1,1\n");
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(home.Path("level.txt"), "r");
        ASSERT_NE(file, nullptr);
        // The file breaks the limits a whole game needs; the lists are read all the same.
        HovLevel::ParseLevelFile(&host, file, &level, "level.txt");
        Tamo::gPakInterface->Close(file);
        host.boxes.clear();
        // Two roses and one fern make 3, which also proves that the lists were read.
        ASSERT_EQ(level.GetDeckSize(), 3);
        gActiveLevel = &level;
    }
    TamoTest::TempHome home;
};

TEST_F(CardLoadingTest, BothDecksFaceNamesEndWithoutAZeroCharacter) {
    HovLevel level(2);
    ReadLevel(level);
    // Cards are numbered from one within their category, and an h at the end marks the faces of
    // the second deck.
    for (const char* name :
         {"cards\\level3\\rose1", "cards\\level3\\rose2", "cards\\level3\\rose1h",
          "cards\\level3\\rose2h", "cards\\level3\\fern1h"})
        host.images[name] = {50, 70};
    host.images["cards\\back"] = {50, 70};
    HovCard::CardWidth = 0;
    HovCard::CardHeight = 0;

    // One back and 2 x 3 faces. The absent fern of deck 0 is counted too, so there are seven steps
    // below but six requests.
    EXPECT_EQ(HovCard::CountResources(true, true), 7);
    EXPECT_TRUE(HovCard::LoadResources(&host, true, true));
    EXPECT_EQ(host.loadedImages,
              (std::vector<std::string>{"cards\\back", "cards\\level3\\rose1",
                                        "cards\\level3\\rose2", "cards\\level3\\rose1h",
                                        "cards\\level3\\rose2h", "cards\\level3\\fern1h"}));
    // A zero character inside a string is hard to see in printed output, yet it makes the name a
    // different one for a lookup.
    for (const std::string& name : host.loadedImages)
        EXPECT_EQ(name.find('\0'), std::string::npos) << name;
    EXPECT_EQ(host.steps, 7);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(CategoryTables.DeckSize, 3);
    EXPECT_EQ(CategoryTables.CopiesPerDeck[1], 0);
    // The entry is the deck times 3 plus the place in the deck: the fern is 2 in deck 0 and 3 + 2
    // = 5 in deck 1.
    ASSERT_EQ(HovCard::CardFacePictures.size(), 6u);
    // The fern has no copies in deck 0: its entry stays empty.
    EXPECT_EQ(HovCard::CardFacePictures[2], nullptr);
    EXPECT_NE(HovCard::CardFacePictures[5], nullptr);
    EXPECT_EQ(HovCard::CardWidth, 50);
    EXPECT_EQ(HovCard::CardHeight, 70);

    // Here the flags stand in the same order as in LoadResources, the back first and the faces
    // second; the bonus cards have them the other way round.
    HovCard::FreeResources(false, true);
    EXPECT_TRUE(HovCard::CardFacePictures.empty());
    EXPECT_NE(HovCard::CardBackPicture, nullptr);
    // The size stays.
    EXPECT_EQ(HovCard::CardWidth, 50);
}

TEST_F(CardLoadingTest, AMissingFaceIsReportedAndTheOthersStillLoad) {
    HovLevel level(2);
    ReadLevel(level);
    // Two of the five requested faces exist, the first and the last, so three failures lie between
    // them and each gives its own message box.
    host.images["cards\\level3\\rose1"] = {50, 70};
    host.images["cards\\level3\\fern1h"] = {50, 70};
    EXPECT_FALSE(HovCard::LoadResources(&host, false, true));
    EXPECT_EQ(host.loadedImages.size(), 5u);
    ASSERT_EQ(host.boxes.size(), 3u);
    EXPECT_EQ(host.boxes[0],
              FormatText(HovTexts::kFileLoadFailed, std::string("cards\\level3\\rose2")));
    // Five attempts and the skipped fern make six steps; failures do not hold the progress back.
    EXPECT_EQ(host.steps, 6);
    EXPECT_NE(HovCard::CardFacePictures[5], nullptr);
}

TEST_F(CardLoadingTest, AMissingBackIsReported) {
    EXPECT_EQ(HovCard::CountResources(true, false), 1);
    // The host has been given no pictures at all, so the one request made here fails.
    EXPECT_FALSE(HovCard::LoadResources(&host, true, false));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], FormatText(HovTexts::kFileLoadFailed, std::string("cards\\back")));
    EXPECT_EQ(host.steps, 1);
}

}  // namespace
