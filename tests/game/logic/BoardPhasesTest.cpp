// The card table's phases: the deals, empty sources, the refill carried over updates,
// an empty draw pile ending the game with a full row, the pause, the game-over
// timeline with the places revealed last to first, and the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/widgets/ButtonWidget.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/BoardFixture.h"
#include "tests/game/logic/ScriptedHuman.h"

namespace {

using TamoTest::BoardTest;

std::vector<int> Places(const HovBoard& board) {
    return {board.PlaceSeats[0], board.PlaceSeats[1], board.PlaceSeats[2], board.PlaceSeats[3]};
}

// The game-over sequence with these final scores by seat, from timer 300 on: the
// places after each step that changed them, with the timer they changed at.
std::vector<std::pair<int, std::vector<int>>> RevealTimeline(HovBoard& board,
                                                             const std::vector<int>& scores) {
    board.EnterGameOver();
    for (int s = 0; s < 4; ++s)
        board.SeatScores[s] = scores[static_cast<size_t>(s)];
    std::vector<int> sorted = scores;
    std::sort(sorted.rbegin(), sorted.rend());
    for (int p = 0; p < 4; ++p)
        board.PlaceScores[p] = sorted[static_cast<size_t>(p)];
    board.ScoresBuilt = true;
    board.EndTimer = HovBoard::kClearAt;
    std::vector<std::pair<int, std::vector<int>>> timeline;
    std::vector<int> last = Places(board);
    while (board.EndTimer > 0) {
        board.GameOverStep();
        if (Places(board) != last) {
            last = Places(board);
            timeline.push_back({board.EndTimer, last});
        }
    }
    return timeline;
}

TEST_F(BoardTest, PlacesAreRevealedLastToFirstWithTiesTogetherInSeatOrder) {
    UseLevel();
    HovBoard& board = MakeBoard();
    // Scores 50, 40, 40, 10 with the 40s at seats 1 and 3.
    using Timeline = std::vector<std::pair<int, std::vector<int>>>;
    EXPECT_EQ(RevealTimeline(board, {10, 40, 50, 40}),
              (Timeline{{299, {-1, -1, -1, 0}}, {149, {-1, 1, 3, 0}}, {74, {2, 1, 3, 0}}}));
    EXPECT_FALSE(board.HumanWon());
    EXPECT_EQ(host.savedProfiles.size(), 1u);

    // A four-way tie comes out at 74, the human first: a win by a margin of 0.
    HovBoard& tie = MakeBoard();
    host.savedProfiles.clear();
    EXPECT_EQ(RevealTimeline(tie, {30, 30, 30, 30}), (Timeline{{74, {0, 1, 2, 3}}}));
    EXPECT_TRUE(tie.HumanWon());
    EXPECT_EQ(profile->GetBestMargin(0), 0);
    EXPECT_NE(profile->GetLevelFlags(0) & 2, 0);
    // The records are written once, when place 0 is known.
    EXPECT_EQ(host.savedProfiles, (std::vector<HovProfile*>{profile.get()}));
}

TEST_F(BoardTest, TheGameOverSequenceShowsTheResultsClearsTheTableAndCountsDown) {
    UseLevel();
    HovBoard& board = MakeBoard();
    board.Delay = 0;
    board.EnterGameOver();
    EXPECT_EQ(board.EndTimer, 780);
    EXPECT_TRUE(board.GetMenuButton()->disabled);
    // Tip 41 for the draw pile only when it is empty: it is not.
    EXPECT_EQ(std::count(host.tips.begin(), host.tips.end(), 41), 0);
    int steps = 0;
    auto stepTo = [&](int n) {
        for (; steps < n; ++steps)
            Step();
    };
    stepTo(419);
    EXPECT_TRUE(host.resultsLog.empty());
    EXPECT_EQ(
        board.StatusText,
        FormatText(
            HovTexts::kFullStop,
            FormatText(
                HovTexts::kFullStop,
                FormatText(
                    HovTexts::kFullStop,
                    FormatText(HovTexts::kFullStop,
                               FormatText(HovTexts::kFullStop,
                                          FormatText(HovTexts::kFullStop,
                                                     GetString(HovTexts::kTableCounting))))))));
    stepTo(420);
    EXPECT_EQ(host.resultsLog, (std::vector<std::string>{"results on"}));
    EXPECT_TRUE(host.tutorialSuspended);
    EXPECT_GT(board.GetDrawPileCount(), 0);
    stepTo(480);
    EXPECT_EQ(board.GetDrawPileCount(), 0);
    EXPECT_EQ(board.CountBonusStack(), 0);
    EXPECT_EQ(board.SnapshotState, 0);
    EXPECT_EQ(Places(board), (std::vector<int>{-1, -1, -1, -1}));
    stepTo(481);
    EXPECT_TRUE(board.ScoresBuilt);
    // Four empty score cards tie: every place waits for place 0.
    // The computers' hands went with the scores.
    for (int s = 1; s < 4; ++s)
        EXPECT_EQ(board.GetPlayer(s)->GetHandCount(), 0);
    stepTo(706);
    EXPECT_NE(board.PlaceSeats[0], -1);
    EXPECT_EQ(host.savedProfiles.size(), 1u);
    stepTo(800);
    EXPECT_EQ(host.savedProfiles.size(), 1u);
    EXPECT_EQ(board.EndTimer, 0);
    EXPECT_EQ(host.resultsLog.size(), 1u);
}

// Results that could not come up leave no button to go on with: once the records are
// written the table itself takes the results' way on, once.
TEST_F(BoardTest, WithoutTheResultsTheTableGoesOnItselfAfterTheRecords) {
    UseLevel();
    HovBoard& board = MakeBoard();
    board.Delay = 0;
    host.resultsComesUp = false;
    board.EnterGameOver();
    for (int step = 0; step < 800; ++step)
        Step();
    EXPECT_EQ(host.savedProfiles.size(), 1u);
    EXPECT_EQ(host.resultsLog, (std::vector<std::string>{"results on", "leave results"}));
}

TEST_F(BoardTest, TheDealsRunRoundByRoundIntoTheTurns) {
    UseLevel();
    HovBoard& board = MakeBoard();
    EXPECT_GE(StepUntil([&] { return board.Phase == HovBoard::kPhaseTurns; }), 0);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(board.GetPlayer(s)->GetHandCount(), 2) << s;
        EXPECT_EQ(board.GetPlayer(s)->CountBonusCards(), 1) << s;
        // Computer cards lie face down.
        if (s > 0) {
            EXPECT_TRUE(board.GetPlayer(s)->GetHandCard(0)->IsFaceDown());
        }
    }
    // The turns began in the same update: the refill took its first card.
    EXPECT_EQ(board.GetDrawPileCount() + board.LowerRow->CountFilled() +
                  static_cast<int>(board.MovingCards.size()),
              13 - 8);
    EXPECT_EQ(board.CountBonusStack(), 0);
    EXPECT_TRUE(board.NewTurn || board.GetLowerRow()->CountFilled() > 0 ||
                !board.MovingCards.empty());
    // Tip 21 during the deal, 22 when the turns begin.
    EXPECT_NE(std::find(host.tips.begin(), host.tips.end(), 21), host.tips.end());
    EXPECT_NE(std::find(host.tips.begin(), host.tips.end(), 22), host.tips.end());
}

TEST_F(BoardTest, EmptySourcesEndTheDealsAsIfEverySeatHeldItsCount) {
    // Text 443 grows by one full stop per card in the hand of the seat dealt to.
    UseLevel();
    HovBoard& board = MakeBoard();
    board.Delay = 0;
    // A draw pile of two cards: one short round, then the deal ends.
    while (board.GetDrawPileCount() > 2)
        host.DeleteLater(board.TakeDrawPileCard(0));
    while (board.CountBonusStack() > 0)
        host.DeleteLater(board.TopBonusCard());
    EXPECT_GE(StepUntil([&] { return board.IsGameOver(); }, 2000), 0);
    int dealt = 0;
    for (int s = 0; s < 4; ++s) {
        dealt += board.GetPlayer(s)->GetHandCount();
        EXPECT_EQ(board.GetPlayer(s)->CountBonusCards(), 0);
    }
    EXPECT_EQ(dealt, 2);
    // The refill found the pile empty: tip 41 points at it.
    EXPECT_NE(std::find(host.tips.begin(), host.tips.end(), 41), host.tips.end());
}

TEST_F(BoardTest, ADealLineGrowsOneFullStopPerCardInTheHand) {
    UseLevel();
    HovBoard& board = MakeBoard();
    board.CurrentSeat = board.NextSeat = 2;
    board.Delay = 0;
    std::vector<std::string> lines;
    StepUntil(
        [&] {
            if (lines.empty() || lines.back() != board.StatusText)
                lines.push_back(board.StatusText);
            return board.Phase == HovBoard::kPhaseTurns;
        },
        500);
    const std::string line = FormatText(HovTexts::kDealingTo, board.GetPlayer(2)->GetName());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "", line, FormatText(HovTexts::kFullStop, line),
                         FormatText(HovTexts::kFullStop, FormatText(HovTexts::kFullStop, line))}));
}

// Puts the draw pile's top cards into these lower-row slots.
void FillLowerRow(HovBoard& board, std::initializer_list<int> slots) {
    for (int slot : slots)
        board.LowerRow->PutCard(board.TakeDrawPileCard(board.GetDrawPileCount() - 1), slot);
}

TEST_F(BoardTest, AnEmptyDrawPileAtATurnStartEndsModesZeroAndTwoEvenWithAFullRow) {
    struct Case {
        int mode;
        bool ends;
    };
    for (Case c : {Case{0, true}, Case{2, true}, Case{1, false}}) {
        UseLevel({{"GameMode", std::to_string(c.mode)}});
        HovBoard& board = MakeBoard();
        FillLowerRow(board, {0, 1, 2, 3});
        while (board.GetDrawPileCount() > 0)
            host.DeleteLater(board.TakeDrawPileCard(0));
        board.Phase = HovBoard::kPhaseTurns;
        board.NewTurn = true;
        board.Delay = 0;
        board.MovingCards.clear();
        board.MovingBonusCards.clear();
        // The mode-1 token may still be flying; let it land first.
        StepUntil([&] { return board.ProcessArrivedCards() == 0; }, 500);
        board.Delay = 0;
        Step();
        EXPECT_EQ(board.IsGameOver(), c.ends) << c.mode;
    }
}

TEST_F(BoardTest, TheRefillPlacesOneSlotPerUpdateAndKeepsTheNewTurn) {
    UseLevel();
    HovBoard& board = MakeBoard();
    board.Phase = HovBoard::kPhaseTurns;
    board.NewTurn = true;
    board.Delay = 0;
    board.CurrentSeat = board.NextSeat = 1;
    const int hand = board.GetPlayer(1)->GetHandCount();
    int placed = 0;
    int updates = 0;
    int delayAfterLast = -1;
    while (board.LowerRow->CountFilled() < 4 && updates < 2000) {
        const int before = board.GetDrawPileCount();
        Step();
        ++updates;
        ASSERT_LE(board.MovingCards.size(), 1u);
        if (board.GetDrawPileCount() < before) {
            ++placed;
            EXPECT_TRUE(board.NewTurn);
            if (placed == 4)
                delayAfterLast = board.Delay;
            else
                EXPECT_EQ(board.Delay, 0);
        }
        // No turn is taken while the row fills.
        EXPECT_EQ(board.GetPlayer(1)->GetHandCount(), hand);
    }
    EXPECT_EQ(placed, 4);
    // The last card starts with three in the row: the wait comes after it.
    EXPECT_EQ(delayAfterLast, 100);
    EXPECT_NE(board.LowerRow->GetCard(3), nullptr);
    EXPECT_EQ(board.GetDrawPileCount(), 13 - 4);
}

TEST_F(BoardTest, APauseOnlyHidesTheToolTip) {
    UseLevel();
    HovBoard& board = MakeBoard();
    board.StatusFlash = 100;
    const int pulse = board.Pulse;
    const int delay = board.Delay;
    const int count = board.GetUpdateCount();
    PauseCounter = 1;
    Step(3);
    EXPECT_FALSE(board.HasToolTip());
    EXPECT_EQ(board.Pulse, pulse);
    EXPECT_EQ(board.Delay, delay);
    EXPECT_EQ(board.StatusFlash, 100);
    EXPECT_EQ(board.GetUpdateCount(), count + 3);
    PauseCounter = 0;
    Step();
    EXPECT_EQ(board.Delay, delay - 1);
    EXPECT_EQ(board.StatusFlash, 95);
    EXPECT_NE(board.Pulse, pulse);
}

TEST_F(BoardTest, TheSharedPulseRisesAndFallsBySteps) {
    UseLevel();
    HovBoard& board = MakeBoard();
    board.Pulse = 0;
    board.PulseDirection = 1;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        Step();
        seen.push_back(board.Pulse);
    }
    EXPECT_EQ(seen, (std::vector<int>{8, 16, 24, 32}));
    board.ResetPulse();
    Step();
    EXPECT_EQ(board.Pulse, 254);
    board.Pulse = 1;
    board.PulseDirection = -1;
    Step();
    EXPECT_EQ(board.Pulse, 0);
    Step();
    EXPECT_EQ(board.Pulse, 8);
}

struct RecordCase {
    const char* what;
    int score;       // the human's final score
    int second;      // the best other score
    int record;      // RecordScore at set-up
    int flags;       // the profile's LevelFlags before
    int bestMargin;  // the profile's best margin before
    int levelIndex;
    int progress;  // the level's progress before (capacity 3)
    int streak;
    int completion;
    bool othersFull;  // every other level holds the four awards
    // Expected:
    int flagsAfter;
    int pending;
    int gained;
    int bestScore;
    int streakAfter;
    int completionAfter;
};

TEST_F(BoardTest, TheRecordsTableOfAGame) {
    const RecordCase cases[] = {
        {"first game lost", 20, 30, -1, 0, 0, 0, 0, 0, 0, false, 1, 1, 0, 20, 0, 0},
        {"lost below the record", 20, 30, 25, 1 | 4, 0, 0, 0, 1, 0, false, 1 | 4, 0, 0, 25, 0, 0},
        {"won equal to the record", 30, 20, 30, 1, 0, 0, 0, 0, 0, false, 1 | 2 | 4, 3, 1, 30, 1, 0},
        // Filling level 1 counts its progress and the full level.
        {"won at the score target", 45, 20, 50, 1 | 2 | 4, 30, 0, 2, 1, 0, false, 1 | 2 | 4 | 16, 3,
         1, 50, 2, 0},
        {"600 is kept as 511", 600, 100, -1, 0, 0, 0, 3, 0, 0, false, 1 | 2 | 4 | 16, 3, 0, 511, 1,
         0},
        {"511 again is no record", 600, 100, 511, 1 | 2 | 4 | 16, 511, 0, 3, 0, 0, false,
         1 | 2 | 4 | 16, 0, 0, 511, 1, 0},
        {"third win in a row", 30, 20, 40, 1 | 4, 0, 0, 3, 2, 0, false, 1 | 2 | 4 | 64, 2, 0, 40, 3,
         0},
        {"a win with the streak award held", 30, 20, 40, 1 | 4 | 64, 0, 0, 3, 3, 0, false,
         1 | 2 | 4 | 64, 1, 0, 40, 0, 0},
        {"filling level 8", 30, 20, 40, 1 | 4, 0, 7, 2, 0, 0, false, 1 | 2 | 4, 3, 1, 40, 1, 0},
        {"filling level 9 completes the fair", 30, 20, 40, 1 | 4, 0, 9, 2, 0, 0, false, 1 | 2 | 4,
         4, 1, 40, 1, 1},
        {"every award everywhere", 45, 20, 40, 1 | 4 | 8 | 32, 0, 9, 3, 2, 1, true,
         1 | 2 | 4 | 8 | 16 | 32 | 64, 5, 0, 45, 3, 2},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        UseLevel({}, c.levelIndex);
        profile->SetLevelFlags(c.levelIndex, c.flags);
        profile->SetBestScore(c.levelIndex, std::max(c.record, 0));
        profile->SetBestMargin(c.levelIndex, c.bestMargin);
        profile->SetWinStreak(c.levelIndex, c.streak);
        profile->SetCompletion(c.completion);
        profile->SetProgress(10);
        for (int other = 0; other < 10; ++other) {
            if (other != c.levelIndex)
                profile->SetLevelFlags(other, c.othersFull ? 1 | 8 | 16 | 32 | 64 : 1);
        }
        level->SetProgress(c.progress);
        HovBoard& board = MakeBoard();
        board.RecordScore = c.record;
        board.SeatScores[0] = c.score;
        board.SeatScores[1] = c.second;
        board.SeatScores[2] = board.SeatScores[3] = 0;
        const bool won = c.score >= c.second;
        board.PlaceSeats[0] = won ? 0 : 1;
        board.PlaceSeats[1] = won ? 1 : 0;
        board.PlaceSeats[2] = 2;
        board.PlaceSeats[3] = 3;
        board.WriteRecords();
        EXPECT_EQ(board.HumanWon(), won);
        EXPECT_EQ(profile->GetLevelFlags(c.levelIndex), c.flagsAfter);
        EXPECT_EQ(board.GetPendingAwardCount(), c.pending);
        EXPECT_EQ(board.GetProgressGained(), c.gained);
        EXPECT_EQ(level->GetProgress(), c.progress + c.gained);
        EXPECT_EQ(profile->GetProgress(), 10 + c.gained);
        EXPECT_EQ(profile->GetBestScore(c.levelIndex), c.bestScore);
        EXPECT_LE(profile->GetBestMargin(c.levelIndex), HovBoard::kRecordLimit);
        EXPECT_EQ(profile->GetWinStreak(c.levelIndex), c.streakAfter);
        EXPECT_EQ(profile->GetCompletion(), c.completionAfter);
    }
}

TEST_F(BoardTest, GamesPlayedStopCountingAtFifteen) {
    UseLevel();
    for (int before : {3, 14, 15}) {
        profile->SetGamesPlayed(0, before);
        HovBoard& board = MakeBoard();
        board.PlaceSeats[0] = 0;
        board.WriteRecords();
        EXPECT_EQ(profile->GetGamesPlayed(0), std::min(before + 1, 15));
    }
}

}  // namespace

namespace {

// Every shipped level, played from the deal to the saved records: the computer seats
// by their turns, the human by a scripted player.
class ShippedLevelGame : public TamoTest::BoardTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevelGame, RunsFromTheDealToTheSavedRecords) {
    const int index = GetParam();
    std::ifstream in(TamoTest::SourceDir() + "/data/levels/level" + std::to_string(index + 1) +
                     ".txt");
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    ReadLevelText(text.str(), index);
    // Every rule in play: bonus cards, scoring and full-strength opponents.
    level->SetProgress(level->GetCapacity());
    profile->SetGamesPlayed(index, 0);
    HovBoard& board = MakeBoard();
    const int initial = board.InitialDrawCount;
    ASSERT_GT(initial, 0);
    TamoTest::ScriptedHuman human(static_cast<uint32_t>(index + 1));
    const int updates = StepUntil(
        [&] {
            human.Step(board);
            return !host.savedProfiles.empty();
        },
        400000);
    const HovPlayer* seat = board.GetPlayer(board.GetCurrentSeat());
    ASSERT_GE(updates, 0) << "phase " << board.Phase << ", draw pile " << board.GetDrawPileCount()
                          << ", seat " << board.GetCurrentSeat() << " in state "
                          << seat->GetTurnState() << ", event kind " << board.GetEventKind()
                          << ", plays " << seat->PlaysLeft << ", placements "
                          << seat->PlacementsLeft << ", transfer " << seat->TransferCount << "/"
                          << seat->TransferSeat << ", status \"" << board.GetStatusText() << "\"";
    EXPECT_TRUE(board.IsGameOver());
    EXPECT_EQ(board.GetDrawPileCount(), 0);
    EXPECT_EQ(host.resultsLog, (std::vector<std::string>{"results on"}));
    for (int p = 0; p < 4; ++p)
        EXPECT_NE(board.GetPlayerAtPlace(p), nullptr) << p;
    EXPECT_NE(profile->GetLevelFlags(index) & 1, 0);
    EXPECT_EQ(profile->GetGamesPlayed(index), 1);
    EXPECT_LE(profile->GetBestScore(index), HovBoard::kRecordLimit);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedLevelGame, ::testing::Range(0, 10));

}  // namespace
