// The card table's set-up: the deck's ids and the draws in their order, the seats'
// portraits and names, the starting seat, the layouts of three and four beds, the
// bonus stack, the records taken from the profile and the class resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/RandomGenerator.h"
#include "game/logic/HovBackdrop.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/BoardFixture.h"

namespace {

using TamoTest::BoardTest;

std::vector<int> DrawPileIds(const HovBoard& board) {
    std::vector<int> ids;
    for (int i = 0; i < board.DrawPile->GetCount(); ++i)
        ids.push_back(board.DrawPile->GetCard(i)->GetId());
    return ids;
}

// The piles' shuffle, replayed on a generator of our own.
template <class T>
void Shuffle(std::vector<T>& items, Tamo::RandomGenerator& random) {
    const int n = static_cast<int>(items.size());
    if (n <= 1)
        return;
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = 0; i < n; ++i) {
            T item = items[static_cast<size_t>(i)];
            items.erase(items.begin() + i);
            const int r = static_cast<int>(random.NextBelow(static_cast<uint32_t>((n - 1) * 1031)));
            items.insert(items.begin() + r / 1031, item);
        }
    }
}

TEST_F(BoardTest, TheDrawsComeInTheirOrderOverTheDeckIdsOfTheExample) {
    UseLevel();
    constexpr uint32_t kSeed = 4242;
    // Two categories of 3 and 2 cards, copies (2, 1) then (1, 1).
    std::vector<int> deck = {0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Two bonus cards of each category, kinds 0 0 1 1.
    std::vector<int> bonus = {0, 0, 1, 1};
    Tamo::RandomGenerator random(kSeed);
    const int linearSeat = static_cast<int>(random.NextBelow(3)) + 1;
    Shuffle(deck, random);
    Shuffle(bonus, random);
    // Three games played: any seat may start.
    const int start = static_cast<int>(random.NextBelow(4));

    Tamo::SeedRandom(kSeed);
    HovBoard& board = MakeBoard();
    EXPECT_EQ(board.InitialDrawCount, 13);
    EXPECT_EQ(DrawPileIds(board), deck);
    std::vector<int> kinds;
    for (int i = 0; i < board.BonusStack->GetCount(); ++i)
        kinds.push_back(board.BonusStack->GetCard(i)->GetKind());
    EXPECT_EQ(kinds, bonus);
    EXPECT_EQ(board.CurrentSeat, start);
    EXPECT_EQ(board.NextSeat, start);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(board.GetPlayer(s)->UsesLinearMultipliers(), s == linearSeat) << s;
    // The playlist went first with its own draws.
    EXPECT_EQ(host.music, (std::vector<int>{-1}));
    EXPECT_EQ(board.Phase, HovBoard::kPhaseDeal);
    EXPECT_EQ(board.Delay, 50);
    EXPECT_EQ(board.SelectedSeat, -1);
    EXPECT_EQ(host.tips, (std::vector<int>{20, 19}));
}

TEST_F(BoardTest, ComputerPortraitsAndNamesStepAsideForTheHuman) {
    struct Case {
        int group;
        int human;
        const char* name;
        int seats[3];
    };
    const Case cases[] = {
        // Defaults 1, 2, 0 and 19, 12, 8.
        {0, 5, "Sam", {1, 2, 0}},
        {0, 2, "Sam", {1, 4, 0}},
        {0, 1, "Sam", {3, 2, 0}},
        {1, 8, "Sam", {19, 12, 10}},
        {1, 19, "Sam", {17, 12, 8}},
        // Both parities clash once each: the first alternatives.
        {0, 0, "Lily", {3, 2, 4}},
        // A name equal in another letter case takes the alternative and its name.
        {0, 5, "LILY", {3, 2, 0}},
        // Odd: the portrait clash of seat 1 uses 3 first, so its name clash takes 5.
        {0, 1, "daisy", {5, 2, 0}},
    };
    UseLevel();
    for (const Case& c : cases) {
        profile->SetOpponentGroup(c.group);
        profile->SetPortrait(c.human);
        profile->SetName(c.name);
        HovBoard& board = MakeBoard();
        EXPECT_EQ(board.GetPlayer(0)->GetName(), c.name);
        for (int s = 1; s < 4; ++s) {
            HovPlayer* seat = board.GetPlayer(s);
            const int portrait = c.seats[s - 1];
            EXPECT_EQ(seat->GetName(), GetString(HovTexts::kFirstExhibitorName + portrait))
                << c.group << " " << c.human << " " << c.name << " seat " << s;
            // The name flag picks the possessive the tips use for the seat.
            EXPECT_EQ(seat->GetNameFlagText(), GetString((portrait & 1) != 0 ? 394 : 395));
            EXPECT_EQ(seat->GetKind(), c.group);
        }
    }
}

TEST_F(BoardTest, ANameClashOnTheFirstAlternativeThatIsTheHumansTakesTheSecond) {
    UseLevel();
    // Seat 3 defaults to 0 ("Basil"); the human is "basil" with portrait 4, the first
    // even alternative, so seat 3 takes the second one, 6.
    profile->SetOpponentGroup(0);
    profile->SetPortrait(4);
    profile->SetName("basil");
    HovBoard& board = MakeBoard();
    EXPECT_EQ(board.GetPlayer(3)->GetName(), GetString(HovTexts::kFirstExhibitorName + 6));
    EXPECT_EQ(board.GetPlayer(1)->GetName(), GetString(HovTexts::kFirstExhibitorName + 1));
}

TEST_F(BoardTest, TheFirstGameOnALevelNeverStartsWithTheHuman) {
    UseLevel();
    profile->SetGamesPlayed(0, 0);
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        Tamo::SeedRandom(seed);
        HovBoard& board = MakeBoard();
        ASSERT_NE(board.CurrentSeat, 0) << seed;
    }
    // The second game on the first two levels too, while tip 4 is unseen.
    profile->SetGamesPlayed(0, 1);
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Tamo::SeedRandom(seed);
        ASSERT_NE(MakeBoard().CurrentSeat, 0) << seed;
    }
    profile->SetTipSeen(4, true);
    bool humanStarted = false;
    for (uint32_t seed = 1; seed <= 200 && !humanStarted; ++seed) {
        Tamo::SeedRandom(seed);
        humanStarted = MakeBoard().CurrentSeat == 0;
    }
    EXPECT_TRUE(humanStarted);
}

TEST_F(BoardTest, ThreeAndFourBedsStandInTheirRowsWithTheStacksBeside) {
    struct Case {
        int projects;
        std::vector<int> xs;
        int stackX;
    };
    const Case cases[] = {{3, {168, 267, 366}, 76}, {4, {145, 233, 321, 409}, 59}};
    for (const Case& c : cases) {
        UseLevel({{"ProjectCount", std::to_string(c.projects)}});
        HovBoard& board = MakeBoard();
        ASSERT_EQ(board.GetProjectCount(), c.projects);
        for (int i = 0; i < c.projects; ++i) {
            EXPECT_EQ(board.GetProject(i)->x, c.xs[static_cast<size_t>(i)]);
            EXPECT_EQ(board.GetProject(i)->y, 63);
        }
        EXPECT_EQ(board.BonusStack->x, c.stackX);
        EXPECT_EQ(board.BonusStack->y, 96);
        EXPECT_EQ(board.UsedStack->x, c.stackX);
        EXPECT_EQ(board.UsedStack->y, 39);
    }
    EXPECT_EQ(board->DiscardPile->x, 13);
    EXPECT_EQ(board->DrawPile->x, 91);
    EXPECT_EQ(board->LowerRow->y, 156);
    EXPECT_EQ(board->UpperRow->y, 63);
    EXPECT_EQ(board->EventStack->y, 72);
    EXPECT_EQ(board->GetPlayer(0)->x, 0);
    EXPECT_EQ(board->GetPlayer(0)->y, 291);
    EXPECT_EQ(board->GetPlayer(2)->y, 205);
    EXPECT_EQ(board->GetPlayer(3)->width, 304);
}

TEST_F(BoardTest, TheModesAddTheirStacksBackdropsAndToken) {
    UseLevel({{"GameMode", "2"}});
    HovBoard& two = MakeBoard();
    ASSERT_NE(two.ExtraStack, nullptr);
    ASSERT_NE(two.PayoutBackdrop, nullptr);
    ASSERT_NE(two.EventBackdrop, nullptr);
    EXPECT_FALSE(two.PayoutBackdrop->visible);
    EXPECT_EQ(two.EventStack->y, 172);
    EXPECT_EQ(two.EventBackdrop->width, 44 + 70);

    UseLevel({{"GameMode", "1"}});
    HovBoard& one = MakeBoard();
    EXPECT_EQ(one.ExtraStack, nullptr);
    EXPECT_EQ(one.PayoutBackdrop, nullptr);
    // The token flies onto the event stack.
    StepUntil([&] { return one.GetEventKind() == 15; }, 500);
    EXPECT_EQ(one.GetEventKind(), 15);
}

TEST_F(BoardTest, BelowTheBonusThresholdTheStackIsEmptyAndTheBonusDealIsSkipped) {
    UseLevel({{"BonusProgressThreshold", "2"}});
    HovBoard& board = MakeBoard();
    EXPECT_EQ(board.CountBonusStack(), 0);
    // The deal ends in phase 3 without a bonus card handed out.
    EXPECT_GE(StepUntil([&] { return board.Phase == HovBoard::kPhaseTurns; }), 0);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(board.GetPlayer(s)->CountBonusCards(), 0);
}

TEST_F(BoardTest, TheSeatFlagsFollowTheLevelsProgress) {
    // Novice below the first opponent threshold: kind 0, never sloppy.
    UseLevel({{"OpponentProgressThreshold", "2"}, {"OpponentProgressThreshold2", "3"}});
    profile->SetOpponentGroup(1);
    level->SetProgress(1);
    HovBoard& novice = MakeBoard();
    for (int s = 1; s < 4; ++s) {
        EXPECT_TRUE(novice.GetPlayer(s)->IsNovice());
        EXPECT_EQ(novice.GetPlayer(s)->GetKind(), 0);
        EXPECT_EQ(novice.GetPlayer(s)->GetSloppiness(), 0);
    }
    EXPECT_EQ(novice.GetPlayer(0)->GetKind(), HovPlayer::kHumanKind);
    // Sloppy between the thresholds for kind 1.
    level->SetProgress(2);
    HovBoard& sloppy = MakeBoard();
    EXPECT_FALSE(sloppy.GetPlayer(1)->IsNovice());
    EXPECT_EQ(sloppy.GetPlayer(1)->GetSloppiness(), 60);
    // A locked level's -1 compares unsigned: far along.
    level->SetProgress(-1);
    HovBoard& locked = MakeBoard();
    EXPECT_FALSE(locked.GetPlayer(1)->IsNovice());
    EXPECT_EQ(locked.GetPlayer(1)->GetSloppiness(), 0);
}

TEST_F(BoardTest, TheRecordsComeFromTheProfileWithTheGoalLines) {
    struct Case {
        int flags;
        int best;
        int margin;
        int streak;
        std::string goal1;
        std::string goal2;
        int recordScore;
        int recordMargin;
        int winStreak;
    };
    UseLevel();
    const Case cases[] = {
        {0, 30, 4, 0, GetString(HovTexts::kNoBestScore), "", -1, -1, 0},
        {1, 30, 4, 1, FormatText(HovTexts::kBestGoal, 30), "", 30, -1, 1},
        {1 | 4 | 2, 30, 4, 3, FormatText(HovTexts::kBestWinGoal, 30),
         FormatText(HovTexts::kWidestWinGoal, 4), 30, 4, 2},
    };
    for (const Case& c : cases) {
        profile->SetLevelFlags(0, c.flags);
        profile->SetBestScore(0, c.best);
        profile->SetBestMargin(0, c.margin);
        profile->SetWinStreak(0, c.streak);
        profile->SetCompletion(1);
        HovBoard& board = MakeBoard();
        EXPECT_EQ(board.GoalText1, c.goal1);
        EXPECT_EQ(board.GoalText2, c.goal2);
        EXPECT_EQ(board.RecordScore, c.recordScore);
        EXPECT_EQ(board.RecordMargin, c.recordMargin);
        EXPECT_EQ(board.WinStreak, c.winStreak);
        EXPECT_EQ(board.RecordFlags, c.flags);
        EXPECT_EQ(board.Completion, 1);
        EXPECT_EQ(board.LevelCapacity, 3);
    }
}

TEST_F(BoardTest, TearingDownHandsEveryPieceToDeletion) {
    UseLevel({{"GameMode", "2"}});
    HovBoard& board = MakeBoard();
    Step(60);
    const int before = host.deletions;
    board.TeardownBoard();
    // Menu button, four seats, two piles, two rows, three beds, four stacks, two
    // backdrops.
    EXPECT_GE(host.deletions - before, 18);
    EXPECT_EQ(board.DrawPile, nullptr);
    EXPECT_EQ(board.GetPlayer(0), nullptr);
    EXPECT_TRUE(board.Children().empty());
    EXPECT_FALSE(board.IsSetUp());
}

TEST_F(BoardTest, TheClassResourcesLoadInFiveStepsAndReportAMissingPicture) {
    host.images["table\\table"] = {800, 600};
    host.images["table\\sparkles"] = {190, 100};
    // No fonts in the fake: both font steps fail, the pictures still load.
    EXPECT_FALSE(HovBoard::LoadResources(&host));
    EXPECT_EQ(host.steps, 5);
    EXPECT_EQ(host.loadedImages,
              (std::vector<std::string>{"table\\table", "table\\sparkles", "table\\sparkles"}));
    ASSERT_NE(HovBoard::SparklePictures[0], nullptr);
    EXPECT_EQ(HovBoard::SparklePictures[1]->celRows, 10);
    EXPECT_EQ(HovBoard::SparklePictures[1]->celColumns, 19);
    EXPECT_TRUE(host.boxes.empty());
    HovBoard::FreeResources();
    EXPECT_EQ(HovBoard::TablePicture, nullptr);

    host.images.erase("table\\table");
    host.steps = 0;
    EXPECT_FALSE(HovBoard::LoadResources(&host));
    EXPECT_EQ(host.steps, 5);
    EXPECT_EQ(host.boxes, (std::vector<std::string>{
                              FormatText(HovTexts::kFileLoadFailed, std::string("table\\table"))}));
    EXPECT_NE(HovBoard::SparklePictures[1], nullptr);
    HovBoard::FreeResources();
}

}  // namespace
