// The seat: its piles by kind, the places of the human's bonus piles, the numbering
// of held bonus cards, the end condition, the turn highlight, the name cut, its
// pictures' loader and its drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/PakInterface.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/CardFixture.h"
#include "tests/game/logic/TestLevel.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

using TamoTest::kTestLevel;

// Fixture for seats that are built by hand, without a full table. It puts a readable level behind
// gActiveLevel and fills the few texts a seat's names need, so each test can construct a
// HovPlayer, run SetupPlayer through the helper and look at its public state.
class PlayerTest : public TamoTest::CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        HovText::gTextTable[HovTexts::kHer] = "her";
        HovText::gTextTable[HovTexts::kHis] = "his";
        HovText::gTextTable[HovTexts::kYou] = "you";
        HovText::gTextTable[HovTexts::kYouCapital] = "You";
        ReadLevel(kTestLevel);
        level.SetProgress(0);
        // The global points at a member of this fixture, so TearDown clears it before the level
        // goes away.
        gActiveLevel = &level;
    }
    void TearDown() override {
        gActiveLevel = nullptr;
        // Some tests set this static to a font on their own stack; without the reset the next test
        // would measure names with a dead object.
        HovPlayer::NameFont = nullptr;
        CardTest::TearDown();
    }
    // Reads into the same level object each time, so a test can change the settings halfway and
    // gActiveLevel stays valid.
    void ReadLevel(const std::string& text) { TamoTest::ReadTestLevel(host, home, text, level); }
    // The human always gets seat 0 and any other kind seat 1. Tests that compare with the board's
    // CurrentSeat rely on that 1.
    void Setup(HovPlayer& seat, int kind, HovBoard* board = nullptr, bool setMode = false) {
        seat.SetupPlayer("Ann", board, kind == HovPlayer::kHumanKind ? 0 : 1, nullptr, nullptr,
                         nullptr, nullptr, kind, false, false, false, setMode, false);
    }
    // The caller hands the new card to a pile and does not delete it. Only a card taken out of a
    // pile again is the test's to delete.
    HovBonusCard* Bonus(int kind) { return new HovBonusCard(kind, 0, &host); }

    TamoTest::TempHome home;
    HovLevel level{0};
};

TEST_F(PlayerTest, SetUpGivesEachKindOfSeatItsPilesInTheirPlaces) {
    HovPlayer human;
    Setup(human, HovPlayer::kHumanKind);
    ASSERT_NE(human.GetHand(), nullptr);
    // The human has no single bonus pile: his piles are made one by one for each kind or category,
    // while a computer seat gets one BonusPile for everything.
    EXPECT_EQ(human.BonusPile, nullptr);
    EXPECT_EQ(human.GetHand()->x, 105);
    EXPECT_EQ(human.GetScoreCard()->x, 367);
    EXPECT_EQ(human.GetRow()->y, 123);
    EXPECT_EQ(human.GetNameFlagText(), "his");
    EXPECT_EQ(human.GetDisplayName(true), "You");
    EXPECT_EQ(human.GetDisplayName(false), "you");

    HovPlayer computer;
    computer.SetupPlayer("Bo", nullptr, 2, nullptr, nullptr, nullptr, nullptr, 1, true, true, false,
                         false, true);
    ASSERT_NE(computer.BonusPile, nullptr);
    EXPECT_EQ(computer.BonusPile->y, 5);
    EXPECT_EQ(computer.GetPendingBonusPile()->x, 11);
    EXPECT_EQ(computer.GetSecondBonusPile()->y, 50);
    EXPECT_EQ(computer.Sloppiness, 60);
    EXPECT_EQ(computer.GetNameFlagText(), "her");
    EXPECT_EQ(computer.GetDisplayName(true), "Bo");
    // A computer seat answers its one pile for every kind.
    EXPECT_EQ(computer.GetBonusPile(9), computer.BonusPile);
}

TEST_F(PlayerTest, NamesAreCutToTheNamePlate) {
    // Each character of the fake font is 6 px wide and the name plate takes 62 px, so ten
    // characters (60 px) fit and eleven (66 px) do not.
    TamoTest::FixedFont font{6, 12, 16};
    // The font must be in place before SetupPlayer, because the name is measured and cut there and
    // GetName returns the kept part.
    HovPlayer::NameFont = &font;
    struct Case {
        std::string name;
        std::string kept;
    } cases[] = {
        {"Rosamund Ab", "Rosamund A"},     // 66 px: one character too many
        {"Rosamund A", "Rosamund A"},      // 60 px
        {"Rosamund Abbey", "Rosamund A"},  // cut from the end until it fits
    };
    for (const Case& c : cases) {
        HovPlayer seat;
        seat.SetupPlayer(c.name, nullptr, 1, nullptr, nullptr, nullptr, nullptr, 0, false, false,
                         false, false, false);
        EXPECT_EQ(seat.GetName(), c.kept) << c.name;
    }
    // Two characters of 31 px give exactly 62 px, which checks that the limit itself still fits.
    TamoTest::FixedFont wide{31, 12, 16};
    HovPlayer::NameFont = &wide;
    HovPlayer exact;
    exact.SetupPlayer("Jo", nullptr, 1, nullptr, nullptr, nullptr, nullptr, 0, false, false, false,
                      false, false);
    EXPECT_EQ(exact.GetName(), "Jo");  // exactly 62 px stays whole
}

// There are four places in the upper row for kind piles, four in the lower row for category piles,
// and one at (377, 37) outside both rows. The fifth kind pile takes that last one, so the fifth
// category pile finds nothing free.
TEST_F(PlayerTest, TheHumansBonusPilesShareNinePlacesAndATenthStaysWhereItWasMade) {
    HovPlayer seat;
    Setup(seat, HovPlayer::kHumanKind);
    // Where the table puts the human's seat: the places are the seat's own.
    seat.SetBounds(2, 286, 480, 252);
    // Kind and category piles alternate; each takes the first place of its own list
    // that no pile of either list holds.
    struct Made {
        bool kindPile;
        int kind;
        int x;
        int y;
    } made[] = {
        {true, 6, 105, 115},  {false, 0, 105, 181}, {true, 7, 193, 115},
        {false, 1, 193, 181}, {true, 8, 281, 115},  {false, 2, 281, 181},
        {true, 9, 17, 115},   {false, 3, 17, 181},  {true, 10, 377, 37},
    };
    for (const Made& m : made) {
        HovBonusCardList* pile =
            m.kindPile ? seat.AddBonusPileForKind(m.kind) : seat.AddCategoryBonusPile(m.kind);
        EXPECT_EQ(pile->x, m.x) << m.kind;
        EXPECT_EQ(pile->y, m.y) << m.kind;
        EXPECT_EQ(pile->GetKind(), m.kind);
        // Both sorts of pile are found through the same number: the categories here are 0 to 4 and
        // the kinds start at 6, so they do not collide.
        EXPECT_EQ(seat.GetBonusPile(m.kind), pile);
        EXPECT_FALSE(seat.IsBonusPilePlaceFree(m.x, m.y));
    }
    HovBonusCardList* tenth = seat.AddCategoryBonusPile(4);
    EXPECT_EQ(tenth->x, 0);
    EXPECT_EQ(tenth->y, 0);
    EXPECT_EQ(seat.CategoryPiles.size(), 5u);

    // A kind pile goes and frees its place; category piles stay.
    HovBonusCardList* first = seat.GetBonusPile(6);
    // Removing a category pile through this call does nothing, so the pile is still found
    // afterwards.
    seat.RemoveBonusPile(seat.GetBonusPile(0));
    EXPECT_NE(seat.GetBonusPile(0), nullptr);
    seat.RemoveBonusPile(first);
    EXPECT_EQ(seat.GetBonusPile(6), nullptr);
    EXPECT_TRUE(seat.IsBonusPilePlaceFree(105, 115));
    // The search starts again at the head of the list, so the new pile gets the freed first place
    // and not a later one.
    EXPECT_EQ(seat.AddBonusPileForKind(11)->x, 105);
}

TEST_F(PlayerTest, HeldBonusCardsAreNumberedOverThePilesInOrder) {
    HovPlayer computer;
    Setup(computer, 0);
    for (int kind : {6, 8, 6, 9})
        computer.BonusPile->AddCard(Bonus(kind), false);
    // The pile holds 6, 8, 6, 9 at indices 0 to 3. The search answers the last match, so kind 6
    // gives 2, and a kind that is not held gives -1.
    EXPECT_EQ(computer.GetBonusCardIndex(6), 2);  // the last of the kind
    EXPECT_EQ(computer.GetBonusCardIndex(9), 3);
    EXPECT_EQ(computer.GetBonusCardIndex(7), -1);
    EXPECT_EQ(computer.CountBonusCardsOfKind(6), 2);
    EXPECT_EQ(computer.GetBonusCard(1)->GetKind(), 8);
    EXPECT_EQ(computer.GetBonusCard(4), nullptr);

    HovPlayer human;
    Setup(human, HovPlayer::kHumanKind);
    EXPECT_EQ(human.GetBonusCardIndex(6), -1);  // no pile of the kind
    // The numbering runs through the kind piles first and then the category piles. With two sixes,
    // one ten and two apples the indices are 0 and 1, then 2, then 3 and 4.
    HovBonusCardList* six = human.AddBonusPileForKind(6);
    HovBonusCardList* ten = human.AddBonusPileForKind(10);
    HovBonusCardList* apples = human.AddCategoryBonusPile(0);
    six->AddCard(Bonus(6), false);
    six->AddCard(Bonus(6), false);
    ten->AddCard(Bonus(10), false);
    EXPECT_EQ(human.GetBonusCardIndex(0), -1);  // a pile, but empty
    apples->AddCard(Bonus(0), false);
    apples->AddCard(Bonus(0), false);
    EXPECT_EQ(human.GetBonusCardIndex(6), 1);
    EXPECT_EQ(human.GetBonusCardIndex(10), 2);
    EXPECT_EQ(human.GetBonusCardIndex(0), 4);
    EXPECT_EQ(human.CountBonusCards(), 5);
    EXPECT_EQ(human.GetBonusCard(2)->GetKind(), 10);
    // Index 3 is the first apple. Taking it out passes ownership to the caller, hence the delete,
    // and leaves four cards, so index 4 is now past the end and gives null.
    HovBonusCard* taken = human.TakeBonusCard(3);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetKind(), 0);
    delete taken;
    EXPECT_EQ(human.TakeBonusCard(4), nullptr);
    EXPECT_EQ(human.CountBonusCardsOfKind(0), 1);

    // The last card of the kind becomes clickable; the reset clears the kind piles.
    human.MarkLastBonusCard(6);
    // The human sits at seat 0, so this 1 is not his seat number; it equals the index
    // GetBonusCardIndex(6) gave for the same card. A card that is not clickable has -1.
    EXPECT_EQ(six->GetCard(1)->GetOwnerSeat(), 1);
    EXPECT_EQ(six->GetCard(0)->GetOwnerSeat(), -1);
    human.ResetBonusSelection();
    EXPECT_EQ(six->GetCard(1)->GetOwnerSeat(), -1);
}

// Without set mode one card in either deck starts a category. In set mode one deck alone must hold
// the full number, 4, 3, 2 and 2 for the four categories: {2, 2} fails the second although it adds
// up to 4, and {3, 3} fails the first. Progress below the threshold blocks even a full score card.
TEST_F(PlayerTest, TheEndConditionAsksForEveryCategoryAboveTheScoringThreshold) {
    struct Case {
        const char* what;
        bool setMode;
        int progress;
        int threshold;
        unsigned counters[4][2];
        bool meets;
    } cases[] = {
        {"every category started", false, 0, 0, {{1, 0}, {0, 1}, {1, 0}, {0, 1}}, true},
        {"one category empty", false, 0, 0, {{1, 0}, {0, 0}, {1, 0}, {0, 1}}, false},
        {"full, below the threshold", false, 1, 2, {{4, 4}, {3, 3}, {2, 2}, {2, 2}}, false},
        {"full, at the threshold", false, 2, 2, {{4, 4}, {3, 3}, {2, 2}, {2, 2}}, true},
        {"sets: each full in one deck", true, 0, 0, {{4, 0}, {0, 3}, {2, 0}, {0, 2}}, true},
        {"sets: a set short in both decks", true, 0, 0, {{4, 0}, {2, 2}, {2, 0}, {0, 2}}, false},
        {"sets: a collection short", true, 0, 0, {{3, 3}, {3, 0}, {2, 0}, {0, 2}}, false},
    };
    for (const Case& c : cases) {
        // The threshold is a level setting, so each case reads the level again with its own line
        // added, and sets the progress after that read.
        ReadLevel(std::string(kTestLevel) +
                  "ScoringProgressThreshold=" + std::to_string(c.threshold) + "\n");
        level.SetProgress(c.progress);
        HovPlayer seat;
        Setup(seat, 0, nullptr, c.setMode);
        for (int cat = 0; cat < 4; ++cat)
            for (int deck = 0; deck < 2; ++deck)
                seat.GetScoreCard()->Counters[cat][deck] = c.counters[cat][deck];
        EXPECT_EQ(seat.MeetsEndCondition(), c.meets) << c.what;
    }
    // A level with no categories is met at once.
    CategoryTables.CategoryCount = 0;
    // The last case left threshold 0 and progress 0, so only the category check decides here, and
    // with nothing to check it holds.
    HovPlayer seat;
    Setup(seat, 0);
    EXPECT_TRUE(seat.MeetsEndCondition());
}

// The highlight moves 6 per update, so 41 updates make the full 246. The limit of 100 in the loops
// only keeps a failing test from running forever.
TEST_F(PlayerTest, TheTurnHighlightRisesAndFallsInFortyOneUpdatesAndFreezesInAPause) {
    HovBoard board(&host);
    HovPlayer seat;
    Setup(seat, 0, &board);
    board.CurrentSeat = 1;
    int updates = 0;
    while (seat.GetHighlight() < 246 && updates < 100) {
        seat.Update();
        ++updates;
    }
    EXPECT_EQ(updates, 41);
    // One more update at the top must not go past 246.
    seat.Update();
    EXPECT_EQ(seat.GetHighlight(), 246);

    board.CurrentSeat = 2;
    seat.Update();
    // The first update after the turn moved on took the light from 246 to 240; the one made during
    // the pause must leave it there.
    PauseCounter = 1;
    seat.Update();
    EXPECT_EQ(seat.GetHighlight(), 240);
    PauseCounter = 0;
    // Starts at 1 for the step already taken before the pause. The 40 steps from 240 down to 0
    // then make 41, the same as the rise.
    updates = 1;
    while (seat.GetHighlight() > 0 && updates < 100) {
        seat.Update();
        ++updates;
    }
    EXPECT_EQ(updates, 41);

    // In game over no seat lights up.
    board.CurrentSeat = 1;
    board.Phase = 4;
    seat.Update();
    EXPECT_EQ(seat.GetHighlight(), 0);
}

TEST_F(PlayerTest, ActiveSeatsAreMouseVisibleAndEnabledTogether) {
    HovPlayer seat;
    EXPECT_FALSE(seat.IsActive());
    EXPECT_FALSE(seat.mouseVisible);
    EXPECT_TRUE(seat.disabled);
    seat.SetActive(true);
    EXPECT_TRUE(seat.mouseVisible);
    EXPECT_FALSE(seat.disabled);
    seat.SetActive(false);
    EXPECT_FALSE(seat.mouseVisible);
    EXPECT_TRUE(seat.disabled);
}

// The steps are 20 portraits, 20 owner marks, the name plate and the font, 42 in all. A picture
// that fails to load still counts as a step, and the loader reports the failure only in its
// result.
TEST_F(PlayerTest, TheLoaderCountsFortyTwoStepsAndGoesOnPastAMissingPicture) {
    HovText::gTextTable[HovTexts::kSeatFolder] = "seats";
    HovText::gTextTable[HovTexts::kPortraitFormat] = "%s\\portrait%d";
    HovText::gTextTable[HovTexts::kOwnerMarkFormat] = "%s\\mark%d";
    HovText::gTextTable[HovTexts::kNamePlatePicture] = "%s\\nameplate";
    for (int i = 1; i <= 20; ++i) {
        // The last portrait is 66 high and the others 69, so the test can tell which picture the
        // stored size came from.
        host.images["seats\\portrait" + std::to_string(i)] = {74, i == 20 ? 66 : 69};
        if (i != 7)
            host.images["seats\\mark" + std::to_string(i)] = {30, 30};
    }
    host.images["seats\\nameplate"] = {76, 18};
    // The message reads boxes[0] only when the check fails, which is when there is an entry to
    // read.
    ASSERT_TRUE(host.boxes.empty()) << host.boxes[0];
    // The fake has no fonts: the missing seat-name font fails the slot too.
    EXPECT_FALSE(HovPlayer::LoadResources(&host));
    EXPECT_EQ(host.steps, HovPlayer::CountResources());
    EXPECT_EQ(HovPlayer::CountResources(), 42);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("mark7"), std::string::npos);
    // File names count from 1 and the array from 0, so mark7 belongs in slot 6. A filled slot 7
    // shows that loading went on after it.
    EXPECT_EQ(HovPlayer::OwnerMarkPictures[6], nullptr);
    ASSERT_NE(HovPlayer::OwnerMarkPictures[7], nullptr);
    EXPECT_EQ(HovPlayer::PortraitWidth, 74);
    EXPECT_EQ(HovPlayer::PortraitHeight, 66);  // the last portrait's size
    ASSERT_NE(HovLookups::Portrait(3), nullptr);
    ASSERT_NE(HovPlayer::NamePlatePicture, nullptr);
    EXPECT_EQ(HovLookups::namePlate, HovPlayer::NamePlatePicture);
    // The pictures are shared by all seats and HovLookups holds the same pointers, so freeing has
    // to clear both sides.
    HovPlayer::FreeResources();
    EXPECT_EQ(HovLookups::namePlate, nullptr);
    EXPECT_EQ(HovPlayer::OwnerMarkPictures[0], nullptr);
    EXPECT_EQ(HovLookups::Portrait(3), nullptr);
}

// The plate is drawn in three pieces: a left end of 6 px, a middle as wide as the name, and a
// right end of 8 px. The middle is cut around the centre of the stretch between the ends, (6 + 68)
// / 2 = 37, so for 18 px it starts at 37 - 9 = 28.
TEST_F(PlayerTest, TheNamePlateStretchesItsMiddleToTheName) {
    TamoTest::FixedFont font{6, 12, 16};
    HovPlayer::NameFont = &font;
    Tamo::MemoryImage plate;
    plate.SetSize(76, 18);
    // This static points at a local picture and TearDown does not reset it, so it is cleared right
    // after the drawing. The portrait size is set by hand because the loader does not run here.
    HovPlayer::NamePlatePicture = &plate;
    TamoTest::Picture portrait(74, 69);
    HovPlayer::PortraitWidth = 74;
    HovPlayer::PortraitHeight = 69;
    HovPlayer seat;
    seat.SetupPlayer("Ann", nullptr, 1, &portrait, nullptr, nullptr, nullptr, 0, false, false,
                     false, false, false);
    seat.SetBounds(0, 0, 180, 160);
    TamoTest::RecordingImage canvas(200, 200);
    Tamo::Graphics g(&canvas);
    seat.Draw(g);
    HovPlayer::NamePlatePicture = nullptr;

    // "Ann" is 18 px: t = 18, half = 9, xs = 11 - 9 = 2; a computer's portrait at (11, 36).
    std::vector<TamoTest::DrawnCall> images = canvas.Named("DrawImage");
    // The portrait comes first and the three plate pieces follow; the checks below index by that
    // order.
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0].image, &portrait);
    EXPECT_EQ(images[0].x, 11);
    EXPECT_EQ(images[0].y, 36);
    const struct {
        int x;
        Tamo::Rect source;
    } pieces[] = {{33, {0, 0, 6, 18}}, {39, {28, 0, 18, 18}}, {57, {68, 0, 8, 18}}};
    for (int i = 0; i < 3; ++i) {
        // The portrait's centre is 11 + 37 = 48, so the name starts at 48 - 9 = 39, the left end
        // at 33 and the right end at 39 + 18 = 57. The row 107 lies 2 px under the portrait, which
        // ends at 36 + 69 = 105.
        EXPECT_EQ(images[1 + i].x, pieces[i].x) << i;
        EXPECT_EQ(images[1 + i].y, 107) << i;
        EXPECT_EQ(images[1 + i].rect, pieces[i].source) << i;
    }
    const std::vector<TamoTest::DrawnCall>& text = *font.drawn;
    ASSERT_EQ(text.size(), 1u);
    // The text starts where the middle piece starts, so the name exactly covers that piece.
    EXPECT_EQ(text[0].x, 39);
    EXPECT_EQ(text[0].y, 108 + 12);
    // Neither active nor under the mouse nor highlighted: no frame, no light.
    EXPECT_TRUE(canvas.Named("FillRect").empty());
}

}  // namespace
