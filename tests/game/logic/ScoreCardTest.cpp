// The score card: counters and scoring, the worth of category bonus cards, the
// computer's multipliers and target rating, batches, hits and the shake, tool tips,
// the category click and the cached drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/PakInterface.h"
#include "framework/util/RandomGenerator.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/game/logic/TestLevel.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

using TamoTest::kTestLevel;
// The tests vary this text by appending a line or cutting one out, so their figures rest on it:
// four categories, Apples complete at 4 cards, Beans at 3, and a score target of 40.
const char* kLevel = kTestLevel;

// Puts the score card on known ground: real texts, a small level, a fixed font, speed 0.5 and no
// pause. Tests write counters directly, make the card act, then read its counters or what the fake
// host recorded. Several of these are globals or statics pointing into the fixture, so SetUp and
// TearDown have to match.
class ScoreCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
        // The startup texts first: each text file goes on where the last one ended.
        const std::pair<const char*, int> files[] = {{"startup.txt", 243},
                                                     {"main.txt", HovText::kTextCount}};
        // gFillPosition is read afresh for each file, so the second file starts where the first
        // stopped. With the files swapped, the main texts would land on the start-up numbers.
        for (auto [name, end] : files) {
            Tamo::ArchiveFileHandle* texts =
                Tamo::gPakInterface->Open(TamoTest::SourceDir() + "/data/texts/" + name, "r");
            ASSERT_NE(texts, nullptr);
            // A rule broken by the text file ends up in a host box, so the first box is printed as
            // the reason for the failure.
            ASSERT_TRUE(HovText::LoadTextFile(texts, name, host, HovText::gFillPosition, end))
                << (host.boxes.empty() ? "" : host.boxes[0]);
            Tamo::gPakInterface->Close(texts);
        }
        // Tests must see only the boxes they cause themselves.
        host.boxes.clear();
        // The level is read before it becomes the active one, since cards take their categories
        // and targets from gActiveLevel.
        ReadLevel(kLevel);
        level.SetProgress(0);
        gActiveLevel = &level;
        HovScoreCard::ScoreCardFont = &font;
        PauseCounter = 0;
        SetGameSpeed(0.5f);
    }
    // gActiveLevel points at a fixture member that is destroyed after this, so it is cleared
    // first. The speed is put back because a test may have changed it.
    void TearDown() override {
        gActiveLevel = nullptr;
        HovScoreCard::FreeResources(true, true);
        SetGameSpeed(0.5f);
    }
    void ReadLevel(const std::string& text) { ReadLevelInto(text, level); }
    // Takes the target level as a parameter so that a test can hold a second level beside the
    // fixture's, as the one without a score target does.
    void ReadLevelInto(const std::string& text, HovLevel& into) {
        TamoTest::ReadTestLevel(host, home, text, into);
    }
    // Call this before constructing a card: a card made while the picture exists builds its cached
    // image, and one made without it draws directly.
    void WithPicture() {
        HovScoreCard::ScoreCardPicture = new Tamo::MemoryImage();
        HovScoreCard::ScoreCardPicture->SetSize(100, 136);
    }
    // Writes the counters past the batch logic, so no tip, sound or highlight follows. Mind the
    // index order: Counters is [category][deck], while GetCounter takes the deck first and then
    // the category.
    static void Set(HovScoreCard& card, int c, unsigned c0, unsigned c1) {
        card.Counters[c][0] = c0;
        card.Counters[c][1] = c1;
    }
    // Runs updates until the shake and its hit are over.
    static int RunShake(HovScoreCard& card) {
        // The limit keeps a shake that never ends from hanging the run. The longest timer tested
        // is 300, one step per update, so 1000 is never reached in a good run.
        int updates = 0;
        while (card.GetShakeTimer() > 0 && updates < 1000) {
            card.Update();
            ++updates;
        }
        return updates;
    }

    TamoTest::TempHome home;
    TamoTest::FakeGameHost host;
    TamoTest::FixedFont font{6, 12, 16};
    HovLevel level{0};
};

TEST_F(ScoreCardTest, StatesScoresAndFilledCategoriesFollowTheCategoryKinds) {
    HovPlayer seat(0, HovPlayer::kHumanKind, "You");
    HovScoreCard card(&host, &seat, false);
    // A collection of four with counters (2, 1): 2 x 4 + 1 x 4 x 2.
    Set(card, 0, 2, 1);
    EXPECT_EQ(card.GetCategoryState(0), 3);
    EXPECT_EQ(card.ComputeScore(false, false, false), 16);
    // A set of three outside set counting: one per deck started.
    Set(card, 1, 3, 0);
    // Three deck-0 Beans are exactly one full set, and the state is 1 where the collection with
    // plants from both decks gave 3.
    EXPECT_EQ(card.GetCategoryState(1), 1);
    EXPECT_EQ(card.CountFilledCategories(), 2);
    EXPECT_EQ(card.CountPoints(), 1);
    // The first flag adds 2 for each filled category: 16 for Apples, 3 for the three Beans and 2 x
    // 2 give 23.
    EXPECT_EQ(card.ComputeScore(true, false, false), 16 + 3 + 2 * 2);
    EXPECT_FALSE(card.HasAllCategories());
    Set(card, 2, 0, 1);
    Set(card, 3, 1, 0);
    EXPECT_TRUE(card.HasAllCategories());
    // Categories 2 and 3 bring 4 points between them, and the second flag adds 10 once no category
    // is empty: 16 + 3 + 4 + 10 = 33.
    EXPECT_EQ(card.ComputeScore(false, true, false), 16 + 3 + 2 + 2 + 10);
    // Below the level's scoring threshold the all-categories bonus does not count.
    ReadLevel(std::string(kLevel) + "ScoringProgressThreshold=2\n");
    // The counters are untouched and still cover all four categories. Progress 1 under a threshold
    // of 2 is what turns the answer to false.
    level.SetProgress(1);
    EXPECT_FALSE(card.HasAllCategories());

    HovScoreCard sets(&host, &seat, true);
    Set(sets, 1, 3, 0);
    EXPECT_EQ(sets.GetCategoryState(1), 1);
    EXPECT_EQ(sets.CountFilledCategories(), 1);
    // Four Beans in all, but two from each deck. Set counting does not pool the decks, and neither
    // reaches 3, so the category is not filled.
    Set(sets, 1, 2, 2);
    EXPECT_EQ(sets.GetCategoryState(1), 0);
    EXPECT_EQ(sets.CountFilledCategories(), 0);
    EXPECT_EQ(sets.GetCategoryWeight(0, 1), 2);
}

TEST_F(ScoreCardTest, CategoryBonusCardsAreWorthWhatTheCountersGive) {
    struct Case {
        const char* name;
        bool setMode;
        int c;
        unsigned c0, c1;
        int t;
        int e, f, deck1, deck0;
    };
    // A collection plant of four cards is worth 4 from deck 0 and 8 from deck 1. In a set the
    // worth follows the counters: with (5, 2) deck 1 gives 2 x 2 = 4, less than 5, so a single
    // card takes the deck-0 worth; with (5, 3) it gives 6 and wins. A collection with one plant
    // has nothing left for a second card.
    const Case cases[] = {
        {"collection, one deck-0 plant, two cards", false, 0, 1, 0, 2, 0, 1, 8, 4},
        {"collection, two of each, three cards", false, 0, 2, 2, 3, 2, 1, 8, 4},
        {"set, 2 c1 below c0: the deck-0 worth", false, 1, 5, 2, 1, 0, 1, 4, 5},
        {"set, 2 c1 at least c0: the deck-1 worth", false, 1, 5, 3, 1, 1, 0, 6, 5},
        {"set, two cards take both", false, 1, 5, 2, 2, 1, 1, 4, 5},
        {"set counting below the full size: nothing", true, 1, 2, 2, 2, 0, 0, 4, 2},
    };
    HovPlayer seat(0, HovPlayer::kHumanKind, "You");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HovScoreCard card(&host, &seat, c.setMode);
        Set(card, c.c, c.c0, c.c1);
        HovScoreCard::Worth w = card.ComputeWorth(c.c, c.t);
        EXPECT_EQ(w.e, c.e);
        EXPECT_EQ(w.f, c.f);
        EXPECT_EQ(w.deck1, c.deck1);
        EXPECT_EQ(w.deck0, c.deck0);
    }
}

TEST_F(ScoreCardTest, ThePileLabelsCarryTheWorthTopFirst) {
    HovPlayer seat(0, HovPlayer::kHumanKind, "You");
    HovBonusCardList pile(false, false, false, false, &host);
    pile.SetKind(0);
    // The pile is hooked to the seat before the card is made, and the card finds the bonus cards
    // of a category through its seat.
    seat.CategoryPiles.push_back(&pile);
    HovScoreCard card(&host, &seat, false);
    Set(card, 0, 1, 0);
    pile.AddCard(new HovBonusCard(0, 0, &host), false);
    pile.AddCard(new HovBonusCard(0, 0, &host), false);
    card.NoteCategoryBonus(&pile, 0);
    // Two bonus cards share a single plant, so one is worth 4 and the other nothing. The worth
    // goes to index 1.
    EXPECT_EQ(pile.GetValue(0), 0);
    EXPECT_EQ(pile.GetValue(1), 4);
    // The third flag adds the bonus cards' worth: 4 for the plant and 4 for the card.
    EXPECT_EQ(card.ComputeScore(false, false, true), 4 + 4);
    // The final summary names the worth of every card that counts.
    card.ComputeFinalScore();
    // The final score also counts 2 for the one filled category, which the call above left out: 4
    // + 2 + 4 = 10.
    EXPECT_EQ(card.GetFinalScore(), 4 + 2 + 4);
    // One line for two cards: the card worth 0 is not listed.
    EXPECT_EQ(card.GetSummaryText(), FormatText(HovTexts::kSummaryLine, 4, "apples") + "\n\n");
}

TEST_F(ScoreCardTest, AComputerSeatsMultipliersFollowFilledCategoriesChainsAndLeftOvers) {
    HovPlayer seat(1, 0, "Ann");
    HovBonusCardList pile(true, true, false, false, &host);
    // The left-over bonus cards are looked up in the seat's BonusPile, so it is set before the
    // multipliers are computed.
    seat.BonusPile = &pile;
    HovScoreCard card(&host, &seat, false);
    Set(card, 0, 1, 0);
    Set(card, 1, 1, 0);
    card.UpdateMultipliers();
    EXPECT_FLOAT_EQ(card.GetMultiplier(0), 1.0f);
    // Category 2 is empty and waits for nothing, so with two categories filled it is wanted twice
    // as much as category 0, which already has a plant.
    EXPECT_FLOAT_EQ(card.GetMultiplier(2), 2.0f);
    // Category 3 waits for category 2.
    EXPECT_EQ(card.GetChainDepth(3), 1);
    // Also empty, but one step behind category 2, so it rises only a little above 1 instead of
    // reaching 2.
    EXPECT_FLOAT_EQ(card.GetMultiplier(3), 1.1f);
    pile.AddCard(new HovBonusCard(2, 0, &host), false);
    card.UpdateMultipliers();
    // A bonus card in hand for category 2 multiplies its value by 2.5: 2.0 x 2.5 = 5.0.
    EXPECT_FLOAT_EQ(card.GetMultiplier(2), 5.0f);

    seat.LinearMultipliers = true;
    card.UpdateMultipliers();
    // The linear rule starts category 2 from 1.125 instead of 2.0, and the bonus card's 2.5 still
    // applies: 2.8125.
    EXPECT_FLOAT_EQ(card.GetMultiplier(2), (1.0f + 0.125f) * 2.5f);

    // A human's card keeps them as they are.
    HovPlayer human(0, HovPlayer::kHumanKind, "You");
    HovScoreCard mine(&host, &human, false);
    Set(mine, 0, 1, 0);
    Set(mine, 1, 1, 0);
    mine.UpdateMultipliers();
    EXPECT_FLOAT_EQ(mine.GetMultiplier(2), 1.0f);
}

TEST_F(ScoreCardTest, AChainOfEmptyCategoriesInACycleIsCutAtTheCategoryCount) {
    HovPlayer seat(0, HovPlayer::kHumanKind, "You");
    HovScoreCard card(&host, &seat, false);
    // 2 and 3 need each other: the walk stops after N steps instead of recursing.
    CategoryTables.CategoryRelations[2 * 4 + 3] = 1;
    // The relations are a 4 x 4 table stored flat, row x 4 + column, so the pair sits at entries
    // 11 and 14.
    CategoryTables.CategoryRelations[3 * 4 + 2] = 1;
    EXPECT_EQ(card.GetChainDepth(3), 4);
    Set(card, 2, 1, 0);
    // A plant in category 2 meets the need of category 3, so the walk ends at once despite the
    // cycle.
    EXPECT_EQ(card.GetChainDepth(3), 0);
}

TEST_F(ScoreCardTest, TheThreatRatingDividesForPendingCardsAndNeverByAZeroTarget) {
    HovPlayer seat(1, 0, "Ann");
    HovBonusCardList pile(true, true, false, false, &host);
    HovBonusCardList pending(false, true, false, false, &host);
    seat.BonusPile = &pile;
    seat.PendingPile = &pending;
    pile.AddCard(new HovBonusCard(6, 0, &host), false);
    pile.AddCard(new HovBonusCard(6, 0, &host), false);
    HovScoreCard card(&host, &seat, false);
    // ThreatRating is static and gets the seat alone, so it reaches the counters through this
    // pointer.
    seat.ScoreCard = &card;
    // s = 7 + one filled category x 2 = 9: 5 x 9 + 3 + 2 bonus cards = 50.
    Set(card, 2, 7, 0);
    // Starts at a value no case expects, so a call that failed to write it would show.
    int percentage = -1;
    EXPECT_EQ(HovScoreCard::ThreatRating(&seat, percentage), 50);
    // In whole numbers: 9 x 200 / 40 = 45, which leaves 55.
    EXPECT_EQ(percentage, 100 - 9 * 200 / 40);
    pending.AddCard(new HovBonusCard(9, 0, &host), false);
    // One pending card divides the rating by 3, rounded down: 50 / 3 = 16. The second brings it to
    // 5, and with either the percentage is 100.
    EXPECT_EQ(HovScoreCard::ThreatRating(&seat, percentage), 16);
    EXPECT_EQ(percentage, 100);
    pending.AddCard(new HovBonusCard(9, 0, &host), false);
    EXPECT_EQ(HovScoreCard::ThreatRating(&seat, percentage), 5);
    EXPECT_EQ(percentage, 100);

    // No score target: as far ahead as a seat can be, and no division.
    std::string noTarget = kLevel;
    // 15 is the length of the line with its line break, so the whole entry disappears from the
    // level text.
    noTarget.replace(noTarget.find("ScoreTarget=40\n"), 15, "");
    HovLevel untargeted(0);
    ReadLevelInto(noTarget, untargeted);
    untargeted.SetProgress(0);
    gActiveLevel = &untargeted;
    ASSERT_EQ(untargeted.GetScoreTarget(), 0);
    // Both calls take index 0, because the list closes up after the first. With no card pending,
    // the rating is back at 50.
    delete pending.TakeCard(0);
    delete pending.TakeCard(0);
    EXPECT_EQ(HovScoreCard::ThreatRating(&seat, percentage), 50);
    EXPECT_EQ(percentage, 0);
}

TEST_F(ScoreCardTest, ABatchIsCreditedOnItsLastArrival) {
    HovPlayer seat(0, HovPlayer::kHumanKind, "You");
    HovScoreCard card(&host, &seat, false);
    // Announces category 0, three cards, deck 1. Cards have to be announced before they arrive,
    // because AddCard credits against the batch.
    card.ExpectCards(0, 3, 1);
    EXPECT_TRUE(card.HasPendingCards());
    card.AddCard(new HovCard(0, &host));
    card.AddCard(new HovCard(0, &host));
    EXPECT_EQ(card.GetCounter(1, 0), 0u);
    EXPECT_TRUE(host.tips.empty());
    card.AddCard(new HovCard(0, &host));
    // For a collection the batch is one plant, so three cards raise the counter by 1.
    EXPECT_EQ(card.GetCounter(1, 0), 1u);
    EXPECT_FALSE(card.HasPendingCards());
    // The score card hands each arrived card to the host for deletion, so the test must not delete
    // them.
    EXPECT_EQ(host.deletions, 3);
    EXPECT_EQ(host.tips, (std::vector<int>{45, 24}));
    ASSERT_EQ(host.highlights.size(), 1u);
    EXPECT_TRUE(host.highlightCentred);
    // A set-sized batch counts its cards.
    card.ExpectCards(1, 2, 0);
    card.AddCard(new HovCard(4, &host));
    card.AddCard(new HovCard(4, &host));
    EXPECT_EQ(card.GetCounter(0, 1), 2u);
}

TEST_F(ScoreCardTest, TheShakeRunsBySpeedAndReturnsHome) {
    // The timer falls in a straight line with speed, 300 - 150 x speed, so 0.5 gives 225.
    const std::pair<float, int> speeds[] = {{0.0f, 300}, {0.5f, 225}, {1.0f, 150}};
    HovPlayer seat(1, 0, "Ann");
    for (auto [speed, timer] : speeds) {
        SCOPED_TRACE(speed);
        SetGameSpeed(speed);
        HovScoreCard card(&host, &seat, false);
        // A position away from the origin, so that a return to (0, 0) cannot pass for a return
        // home.
        card.MoveTo(40, 50);
        Set(card, 0, 2, 1);
        card.SetTargetCategory(0);
        host.sounds.clear();
        card.AddBonusCard(new HovBonusCard(9, 0, &host));
        EXPECT_EQ(card.GetShakeTimer(), timer);
        EXPECT_EQ(host.sounds, std::vector<int>{12});
        for (int i = 0; i < timer - 10; ++i)
            card.Update();
        EXPECT_EQ(card.GetShakeTimer(), 10);
        EXPECT_GT(RunShake(card), 0);
        EXPECT_EQ(card.x, 40);
        EXPECT_EQ(card.y, 50);
        // The hit lands when the shake ends: the one deck-1 plant of category 0 is gone.
        EXPECT_EQ(card.GetCounter(1, 0), 0u);
    }
    // Paused, nothing moves.
    SetGameSpeed(0.5f);
    HovScoreCard card(&host, &seat, false);
    Set(card, 0, 2, 1);
    card.AddBonusCard(new HovBonusCard(9, 0, &host));
    PauseCounter = 1;
    card.Update();
    EXPECT_EQ(card.GetShakeTimer(), 225);
    PauseCounter = 0;
}

TEST_F(ScoreCardTest, AHitLowersTheCategoryAsItsKindSays) {
    struct Case {
        const char* name;
        bool setMode;
        int c;
        unsigned c0, c1;
        unsigned after0, after1;
    };
    // A hit costs a collection one plant, (2, 0) to (1, 0), but costs a set the whole counter of
    // one deck, (2, 0) to (0, 0). Deck 1 goes first where it has cards. In set counting it must
    // also hold a full set: with (3, 1) Beans the single deck-1 card is passed over and the three
    // deck-0 cards go.
    const Case cases[] = {
        {"collection with deck-1 plants", false, 0, 2, 1, 2, 0},
        {"collection with deck-0 plants only", false, 0, 2, 0, 1, 0},
        {"set: the deck-1 counter goes", false, 1, 2, 1, 2, 0},
        {"set: without deck-1 the deck-0 counter goes", false, 1, 2, 0, 0, 0},
        {"set counting, a full deck-1 set", true, 1, 2, 4, 2, 0},
        {"set counting, deck-1 below the full size", true, 1, 3, 1, 0, 1},
    };
    HovPlayer seat(1, 0, "Ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HovScoreCard card(&host, &seat, c.setMode);
        Set(card, c.c, c.c0, c.c1);
        card.SetTargetCategory(c.c);
        card.AddBonusCard(new HovBonusCard(9, 0, &host));
        // Without a shake the counters would never change, and the cases would fail for a less
        // obvious reason.
        ASSERT_GT(card.GetShakeTimer(), 0);
        RunShake(card);
        EXPECT_EQ(card.GetCounter(0, c.c), c.after0);
        EXPECT_EQ(card.GetCounter(1, c.c), c.after1);
    }
}

TEST_F(ScoreCardTest, AHitOnACategoryEmptiedDuringTheShakeLeavesItAtZero) {
    HovPlayer seat(1, 0, "Ann");
    HovScoreCard card(&host, &seat, false);
    Set(card, 0, 1, 0);
    card.AddBonusCard(new HovBonusCard(9, 0, &host));
    ASSERT_GT(card.GetShakeTimer(), 0);
    Set(card, 0, 0, 0);
    RunShake(card);
    // The counters are unsigned, so taking one from 0 would wrap round to a huge count. The hit
    // has to look at the counters again when it lands.
    EXPECT_EQ(card.GetCounter(0, 0), 0u);
    EXPECT_EQ(card.GetCounter(1, 0), 0u);
    // Aimed at an empty category, the card vanishes without a shake.
    card.AddBonusCard(new HovBonusCard(9, 0, &host));
    EXPECT_EQ(card.GetShakeTimer(), 0);
}

TEST_F(ScoreCardTest, ToolTipsNameTheCategoryTheScoreOrTheCard) {
    WithPicture();
    HovPlayer human(0, HovPlayer::kHumanKind, "You");
    HovPlayer ann(1, 0, "Ann");
    HovScoreCard mine(&host, &human, false);
    HovScoreCard theirs(&host, &ann, false);
    const std::string word3 = GetString(HovTexts::kPluralWord);
    struct Case {
        const char* name;
        HovScoreCard* card;
        int c;
        unsigned c0, c1;
        int x, y;
        std::string expected;
        bool below;
    };
    // The points lie on a picture of 100 x 136: categories stand in two columns, 0 at the left and
    // 1 at the right of the top row, 3 in the row below. The score line is at height 108, and 130
    // is under everything, where the tip names the card itself.
    std::vector<Case> cases = {
        {"an empty collection", &mine, 0, 0, 0, 10, 10,
         FormatText(HovTexts::kNothingPlanted, "Apples"), true},
        {"an empty category that waits for another", &mine, 3, 0, 0, 60, 40,
         FormatText(HovTexts::kTipFullStop,
                    FormatText(HovTexts::kNeedsABed, FormatText(HovTexts::kNothingPlanted, "Dill"),
                               "Dill plants", "Corn")),
         true},
        {"a set with deck-0 cards", &mine, 1, 2, 0, 60, 10,
         FormatText(HovTexts::kPlantedInSets, 2, "Beans"), true},
        {"a set with deck-1 cards", &mine, 1, 0, 1, 60, 10,
         FormatText(HovTexts::kPrizePlantedInSets, 1, "Beans"), true},
        {"a set with both", &mine, 1, 2, 1, 60, 10,
         FormatText(HovTexts::kMixedPlantedInSets, 2, "Beans", 1), true},
        {"a collection with both", &mine, 0, 1, 2, 10, 10,
         FormatText(HovTexts::kMixedBedsPlanted, 1, 2, "Apples", word3), true},
        {"the human's score line", &mine, 0, 1, 0, 50, 108,
         FormatText(HovTexts::kPlantAndSetPoints,
                    FormatText(HovTexts::kYourScoreTip, 4 + 2, GetString(HovTexts::kPluralWord)), 4,
                    GetString(HovTexts::kPluralWord), 2),
         false},
        {"the human's card", &mine, 0, 0, 0, 50, 130, GetString(HovTexts::kYourScoreCardTip), true},
        {"a computer's card", &theirs, 0, 0, 0, 50, 130,
         FormatText(HovTexts::kSeatScoreCardTip, "Ann"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cards are shared by the cases, so plants left by an earlier case would change a
        // later tip, above all the score.
        for (int k = 0; k < 4; ++k)
            Set(*c.card, k, 0, 0);
        Set(*c.card, c.c, c.c0, c.c1);
        std::string text;
        bool below = false;
        ASSERT_TRUE(c.card->BuildToolTip(c.x, c.y, text, below));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(below, c.below);
    }
    std::string text;
    bool below = false;
    // A point left of the card gets no tip.
    EXPECT_FALSE(mine.BuildToolTip(-1, 10, text, below));

    // The point is the table's: the card lies on a seat that lies on the table.
    HovBoard board(&host);
    host.board = &board;
    board.MoveTo(0, 0);
    HovPlayer seat(2, 0, "Bob");
    board.AddChild(&seat);
    seat.MoveTo(496, 205);
    HovScoreCard onSeat(&host, &seat, false);
    seat.AddChild(&onSeat);
    onSeat.MoveTo(10, 20);
    // Taking off the seat's and the card's offsets leaves (10, 10), the Apples corner. The same
    // (10, 10) read as a table point, just below, misses the card.
    ASSERT_TRUE(onSeat.BuildToolTip(496 + 10 + 10, 205 + 20 + 10, text, below));
    EXPECT_EQ(text, FormatText(HovTexts::kNothingPlanted, "Apples"));
    EXPECT_FALSE(onSeat.BuildToolTip(10, 10, text, below));
    // The children are locals, so they are unhooked, and the host forgets the board, before they
    // go out of scope.
    seat.RemoveChild(&onSeat);
    board.RemoveChild(&seat);
    host.board = nullptr;
}

// In set counting each deck's part of a category's tip takes the count first, then the
// bed's name: the table's texts are worded for that order, and a count is never passed
// where the name goes.
TEST_F(ScoreCardTest, SetCountingTipsPassTheCountBeforeTheBedsName) {
    WithPicture();
    HovPlayer human(0, HovPlayer::kHumanKind, "You");
    HovScoreCard card(&host, &human, true);
    // Text n with (count, name) as the plain formatter reads it, plural past one.
    auto part = [](int n, int count, const std::string& name) {
        const std::string t = FormatText(GetString(n), {count, name});
        return count != 1 && n != HovTexts::kFullBed && n != HovTexts::kFullPrizeBed
                   ? FormatText(GetString(HovTexts::kPluralFormat), {t})
                   : t;
    };
    auto stop = [](const std::string& t) {
        return FormatText(GetString(HovTexts::kFullStop), {t});
    };
    auto both = [](const std::string& a, const std::string& b) {
        return FormatText(GetString(HovTexts::kBothDecks), {a, b});
    };
    struct Case {
        int c;
        unsigned c0, c1;
        int x, y;
        std::string expected;
    };
    // Beans fill a bed at 3, Apples at 4.
    const Case cases[] = {
        {1, 1, 0, 60, 10, stop(part(HovTexts::kCardsInBed, 1, "Beans"))},
        {1, 2, 0, 60, 10, stop(part(HovTexts::kCardsInBed, 2, "Beans"))},
        {1, 0, 2, 60, 10, stop(part(HovTexts::kPrizeCardsInBed, 2, "Beans"))},
        {1, 3, 1, 60, 10,
         both(part(HovTexts::kFullBed, 3, "Beans"), part(HovTexts::kPrizeCardsInBed, 1, "Beans"))},
        {1, 0, 4, 60, 10, stop(part(HovTexts::kFullPrizeBed, 4, "Beans"))},
        {0, 2, 3, 10, 10,
         both(part(HovTexts::kCardsInBed, 2, "Apples"),
              part(HovTexts::kPrizeCardsInBed, 3, "Apples"))},
    };
    // Taken before the tips are built, so the comparison at the end shows only what the tips added
    // to the list of texts called with arguments of the wrong kind.
    const std::vector<int> before = TextsCalledWithOtherKinds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        for (int k = 0; k < 4; ++k)
            Set(card, k, 0, 0);
        Set(card, c.c, c.c0, c.c1);
        std::string text;
        bool below = false;
        ASSERT_TRUE(card.BuildToolTip(c.x, c.y, text, below));
        EXPECT_EQ(text, c.expected);
        EXPECT_TRUE(below);
        // Each number stands before the bed it counts.
        EXPECT_LT(text.find(std::to_string(c.c0 != 0 ? c.c0 : c.c1)),
                  text.find(c.c == 1 ? "Beans" : "Apples"));
    }
    EXPECT_EQ(TextsCalledWithOtherKinds(), before);
    // How a full bed beside a prize card reads.
    Set(card, 0, 0, 0);
    // Three deck-0 Beans fill the bed, while the deck-1 card is counted apart from them.
    Set(card, 1, 3, 1);
    std::string text;
    bool below = false;
    ASSERT_TRUE(card.BuildToolTip(60, 10, text, below));
    EXPECT_EQ(text, "3 Beans cards (a full bed), 1 prize Beans card.");
}

TEST_F(ScoreCardTest, ACachedCardThatIsNotEnabledDrawsOneImage) {
    WithPicture();
    HovPlayer seat(1, 0, "Ann");
    HovScoreCard card(&host, &seat, false);
    EXPECT_EQ(card.GetRenderMode(), 1);
    ASSERT_NE(card.GetCache(), nullptr);
    EXPECT_EQ(host.duplicates, 1);
    EXPECT_EQ(card.width, 100);
    TamoTest::RecordingImage screen(800, 600);
    Tamo::Graphics g(&screen);
    // Building the cache may already have written with this font, so the record is emptied and
    // holds only what Draw does.
    font.drawn->clear();
    card.Draw(g);
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0].op, "DrawImage");
    EXPECT_EQ(screen.calls[0].image, card.GetCache());
    // The labels and counters are part of the cached image, so drawing the card writes no text.
    EXPECT_TRUE(font.drawn->empty());

    // Enabled, the non-empty categories light up over the cache.
    HovBoard board(&host);
    board.Pulse = 255;
    host.board = &board;
    Set(card, 0, 1, 0);
    card.SetEnabled(true);
    EXPECT_TRUE(card.mouseVisible);
    screen.calls.clear();
    card.Draw(g);
    EXPECT_GT(screen.Named("FillRect").size(), 3u);
    EXPECT_EQ(screen.Named("DrawLine").size(), 4u);
    EXPECT_EQ(screen.Named("DrawRect").size(), 2u);
    host.board = nullptr;
}

TEST_F(ScoreCardTest, CountersShiftForOneAndForTwoDigits) {
    HovPlayer seat(1, 0, "Ann");
    HovScoreCard card(&host, &seat, false);  // no picture: drawn directly
    Set(card, 0, 1, 12);
    Set(card, 1, 12, 0);
    TamoTest::RecordingImage screen(800, 600);
    Tamo::Graphics g(&screen);
    font.drawn->clear();
    card.Draw(g);
    // Returns where a text was drawn at the given height. A text not found gives -1000, which no
    // expected position equals.
    auto at = [&](const std::string& text, int y) {
        for (const auto& call : *font.drawn) {
            if (call.text == text && call.y == y)
                return call.x;
        }
        return -1000;
    };
    // Category 0: deck-0 counter 1 one pixel right of 18 + 3; deck-1 counter 12 at
    // 31 + 2 - 6 in its gold box.
    EXPECT_EQ(at("1", 21), 22);
    EXPECT_EQ(at("12", 21), 27);
    // Category 1: deck-0 counter 12 at 66 + 3 - 4 - 2.
    bool deck0Twelve = false;
    // 66 + 3 - 4 - 2 = 63. The x position tells this 12 from the deck-1 one of category 0, drawn
    // at 27.
    for (const auto& call : *font.drawn)
        deck0Twelve = deck0Twelve || (call.text == "12" && call.x == 63);
    EXPECT_TRUE(deck0Twelve);
    // The labels: first letters, category 3 red while it waits for category 2.
    bool redDill = false;
    for (const auto& call : *font.drawn)
        redDill = redDill || (call.text == "D" && call.color.red == 225);
    EXPECT_TRUE(redDill);
    bool gold = false;
    for (const auto& call : screen.Named("FillRect"))
        gold = gold || (call.color.red == 210 && call.color.green == 170 && call.rect.x == 26);
    EXPECT_TRUE(gold);
}

TEST_F(ScoreCardTest, AClickOnAStartedCategoryPlaysTheEventCardAgainstIt) {
    HovBoard board(&host);
    host.board = &board;
    HovBonusCardList events(false, false, false, false, &host);
    board.EventStack = &events;
    HovPlayer ann(1, 0, "Ann");
    HovScoreCard card(&host, &ann, false);
    // Away from the stack, so the event card has a way to fly.
    card.MoveTo(300, 200);
    ann.ScoreCard = &card;
    // The seat knows its card and the table knows the seat, so the click can be traced to a player
    // in play.
    board.Seats[1] = &ann;
    Set(card, 1, 2, 0);
    card.SetEnabled(true);
    HovBonusCard* event = new HovBonusCard(9, 0, &host);
    events.AddCard(event, false);
    board.SetStatusText("Choose");

    // On an empty category: nothing.
    card.MousePressedButton(10, 10, 0, 1);
    // The event card is still on the stack and the score card still enabled, so the player can
    // choose again.
    EXPECT_EQ(events.GetCount(), 1);
    // On the started one.
    card.MousePressedButton(60, 10, 0, 1);
    EXPECT_EQ(events.GetCount(), 0);
    EXPECT_EQ(card.GetTargetCategory(), 1);
    // Flying, but not on the table's list of moves: it is deleted when it arrives.
    EXPECT_TRUE(board.MovingBonusCards.empty());
    EXPECT_FALSE(event->IsAtRest());
    // The cast drops the fraction, as the board's delay is a whole number.
    EXPECT_EQ(board.GetDelay(), static_cast<int>(gDelayFactor * 250.0f));
    // Disabled at once, so a second click cannot play another event card.
    EXPECT_FALSE(card.IsEnabled());
    EXPECT_EQ(board.GetStatusText(), "");
    EXPECT_EQ(event->Parent(), &board);
    // The flight never ends in this test, so the card is still a child of the board and nobody
    // else deletes it.
    board.RemoveChild(event);
    delete event;
    host.board = nullptr;
}

}  // namespace

namespace {

#if !defined(NDEBUG) || defined(TAMO_SANITIZED)
// A card that was never announced credits nothing; checked builds stop at the caller.
TEST_F(ScoreCardTest, ACardWithoutAnAnnouncedBatchStopsCheckedBuilds) {
    HovPlayer seat(0, HovPlayer::kHumanKind, "You");
    HovScoreCard card(&host, &seat, false);
    // The statement runs in a child process, so the stop does not end the test program. The text
    // must appear in what the child writes to its error output.
    EXPECT_DEATH(card.AddCard(new HovCard(0, &host)), "without an announced batch");
}
#endif

}  // namespace
