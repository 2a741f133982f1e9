// The self-play over every shipped level and the fixture levels: each level's games
// over its profile matrix (progress 0 and full, both opponent groups, the speeds),
// each game checked at every update and at its end, then the per-level summary and
// the run's fingerprint. Options after the test options:
//   --seeds N       games per combination (default 1)
//   --first-seed N  the first game's seed (default 1)
//   --bench         times the updates of the computer seats' turns against a frame draw
//   --tune          runs the tuning mode (Tuning/*), skipped without it
//   --level-file F  the tuning mode measures file F in place of the shipped level's file
//                   (a setting tried without rebuilding the data archive)
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "tests/integration/HovSelfPlay.h"
#include "tests/integration/HovSelfPlayTuning.h"
#include "tests/support/TempHome.h"

namespace {

int gSeeds = 1;
uint32_t gFirstSeed = 1;
bool gBench = false;
bool gTune = false;
std::string gLevelFile;

using TamoTest::SelfPlayGame;
using TamoTest::SelfPlayRecord;

// The level each fixture of game mode 0, 1, 2 replaces: the one with its pictures.
constexpr int kFixtureLevel[3] = {4, 5, 7};

class SelfPlay : public TamoTest::SelfPlayRunner {
protected:
    // The three fixture levels stand in for the shipped levels whose pictures they
    // use, in a repacked archive.
    void UseFixtureLevels() {
        std::vector<std::pair<std::string, std::string>> replaced;
        for (int mode = 0; mode < 3; ++mode) {
            replaced.push_back(
                {"levels\\level" + std::to_string(kFixtureLevel[mode] + 1) + ".txt",
                 TamoTest::ReadWholeFile(std::string(TAMO_SELF_PLAY_FIXTURES) + "/fixture-mode" +
                                         std::to_string(mode) + ".txt")});
        }
        UseProgramFolderWithout({}, replaced);
    }

    // Plays the games, prints the summary, the fingerprint and the bench report.
    void PlayAndReport(const std::vector<SelfPlayGame>& games) {
        TamoTest::ClickingDriver driver;
        const double frame = gBench ? TamoTest::FrameDrawSeconds() : 0.0;
        TamoTest::SelfPlayOptions options;
        options.bench = gBench;
        const std::vector<SelfPlayRecord> records = PlayGames(games, driver, options);
        EXPECT_EQ(records.size(), games.size());
        int presses = 0;
        for (const SelfPlayRecord& record : records) {
            EXPECT_TRUE(record.finished)
                << "level " << record.game.level + 1 << " seed " << record.game.seed;
            presses += record.humanPresses;
        }
        // The human seat was played by the mouse.
        EXPECT_GT(presses, 0);
        std::printf("%s", TamoTest::SelfPlaySummary(records).c_str());
        std::printf("fingerprint: %016" PRIx64 "\n", TamoTest::SelfPlayFingerprint(records));
        if (gBench)
            std::printf("%s", TamoTest::SelfPlayBenchReport(records, frame).c_str());
        std::fflush(stdout);
    }
};

// The matrix of one level, from its file (the program reads it only in its run):
// progress 0 and full capacity (and, where the level has it, the progress at which a
// keen opponent is sloppy), opponent groups 0 and 1, each at speed 1.0 for every
// seed; once at 0.5 and once at 0.0 on the first seed.
int ReadKey(const std::string& text, const std::string& key) {
    const std::string line = "\n" + key + "=";
    const size_t at = text.find(line);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + line.size());
}

std::vector<SelfPlayGame> MatrixFromFile(int index, const std::string& file) {
    const std::string text = "\n" + TamoTest::ReadWholeFile(file);
    const int capacity = ReadKey(text, "Capacity");
    const int sloppy = ReadKey(text, "OpponentProgressThreshold");
    const int careful = ReadKey(text, "OpponentProgressThreshold2");
    std::vector<int> progresses = {0};
    if (sloppy > 0 && sloppy < careful && sloppy < capacity)
        progresses.push_back(sloppy);
    if (capacity > 0)
        progresses.push_back(capacity);
    std::vector<SelfPlayGame> games;
    uint32_t seed = gFirstSeed;
    for (int n = 0; n < gSeeds; ++n) {
        for (int progress : progresses) {
            for (int group : {0, 1})
                games.push_back({index, progress, group, 1.0f, seed++});
        }
    }
    games.push_back({index, capacity, 1, 0.5f, gFirstSeed});
    games.push_back({index, 0, 0, 0.0f, gFirstSeed});
    return games;
}

class SelfPlayLevel : public SelfPlay, public ::testing::WithParamInterface<int> {};

TEST_P(SelfPlayLevel, PlaysItsMatrixToTheSavedRecords) {
    const int index = GetParam();
    PlayAndReport(MatrixFromFile(index, std::string(TAMO_SOURCE_DIR) + "/data/levels/level" +
                                            std::to_string(index + 1) + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Shipped, SelfPlayLevel, ::testing::Range(0, HovLevel::kLevelCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

// The tuning mode: seat 0 on the computer's decisions at every progress of the level
// against both opponent groups, --seeds games each (the same seeds for each), and the
// tuning summary. A measurement, not a check: skipped without --tune.
class SelfPlayTuning : public SelfPlay, public ::testing::WithParamInterface<int> {};

TEST_P(SelfPlayTuning, MeasuresItsLevel) {
    if (!gTune)
        GTEST_SKIP() << "a measurement: run with --tune";
    const int index = GetParam();
    const std::string name = "level" + std::to_string(index + 1) + ".txt";
    if (!gLevelFile.empty())
        UseProgramFolderWithout({}, {{"levels\\" + name, TamoTest::ReadWholeFile(gLevelFile)}});
    const std::string text =
        "\n" + TamoTest::ReadWholeFile(gLevelFile.empty()
                                           ? std::string(TAMO_SOURCE_DIR) + "/data/levels/" + name
                                           : gLevelFile);
    std::vector<SelfPlayGame> games;
    for (int progress = 0; progress <= ReadKey(text, "Capacity"); ++progress) {
        for (int group : {0, 1}) {
            for (int n = 0; n < gSeeds; ++n)
                games.push_back({index, progress, group, 1.0f, gFirstSeed + n});
        }
    }
    TamoTest::ComputerSeatDriver driver;
    const std::vector<SelfPlayRecord> records =
        PlayGames(games, driver, TamoTest::SelfPlayOptions{});
    EXPECT_EQ(records.size(), games.size());
    std::printf("%s", TamoTest::SelfPlayTuningSummary(records, driver.games).c_str());
    std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(Tuning, SelfPlayTuning, ::testing::Range(0, HovLevel::kLevelCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

class SelfPlayFixture : public SelfPlay, public ::testing::WithParamInterface<int> {};

TEST_P(SelfPlayFixture, PlaysItsMatrixToTheSavedRecords) {
    const int mode = GetParam();
    UseFixtureLevels();
    PlayAndReport(MatrixFromFile(
        kFixtureLevel[mode],
        std::string(TAMO_SELF_PLAY_FIXTURES) + "/fixture-mode" + std::to_string(mode) + ".txt"));
}

// One short game per mode, with bonus cards and full-strength opponents: the unit
// run (and the sanitizer builds) plays these.
TEST_P(SelfPlayFixture, PlaysOneShortGame) {
    const int mode = GetParam();
    UseFixtureLevels();
    PlayAndReport({{kFixtureLevel[mode], 2, 1, 1.0f, gFirstSeed}});
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SelfPlayFixture, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Mode" + std::to_string(info.param);
                         });

// The self-play's own checks, each shown a fault made on the table of a short game
// at its first update of turns: the run ends with the fault named in the record.
struct Fault {
    const char* name;
    // Makes the fault; `taken` keeps a card taken off the table.
    std::function<void(HovBoard&, std::unique_ptr<HovCard>& taken)> make;
    const char* named;
};

// Answers the tips and nothing else: the human's turn never ends.
class IdleDriver : public TamoTest::SelfPlayDriver {
public:
    void GameStarting(HovBoard&, const SelfPlayGame&) override {}
    bool Step(HovBoard&, Tamo::Widget* tipButton, TamoTest::ChooserTarget& target) override {
        if (tipButton == nullptr)
            return false;
        target = TamoTest::ChooserTarget{tipButton, Tamo::Rect(), false, false};
        return true;
    }
};

const Fault kFaults[] = {
    {"LostCard",
     [](HovBoard& board, std::unique_ptr<HovCard>& taken) {
         taken.reset(board.GetDrawPile()->TakeCard(board.GetDrawPile()->GetCount() - 1));
     },
     "the cards are not the deck"},
    {"MovingCardOffTheTable",
     [](HovBoard& board, std::unique_ptr<HovCard>& taken) {
         taken.reset(board.GetDrawPile()->TakeCard(board.GetDrawPile()->GetCount() - 1));
         board.AddMovingCard(taken.get());
     },
     "a moving card is not on the table"},
    {"WrappedCounter",
     [](HovBoard& board, std::unique_ptr<HovCard>&) { board.GetPlayer(1)->PlaysLeft = 0u - 1u; },
     "PlaysLeft 4294967295"},
    {"TwoEventCards",
     [](HovBoard& board, std::unique_ptr<HovCard>&) {
         for (int i = 0; i < 2; ++i)
             board.GetEventStack()->AddCard(new HovBonusCard(9, 0, board.App), false);
     },
     "the event stack holds 2 cards"},
    {"DeclinedBeyondHeld",
     [](HovBoard& board, std::unique_ptr<HovCard>&) {
         HovPlayer* seat = board.GetPlayer(2);
         seat->KindDeclined[9] = seat->CountBonusCardsOfKind(9) + 1;
     },
     "Kind9Declined"},
    {"Stall", nullptr, "a turn took more than"},
};

class SelfPlayChecks : public SelfPlay, public ::testing::WithParamInterface<Fault> {};

TEST_P(SelfPlayChecks, NameTheFaultAndEndTheRun) {
    const Fault& fault = GetParam();
    UseFixtureLevels();
    std::unique_ptr<HovCard> taken;
    bool made = false;
    TamoTest::SelfPlayOptions options;
    options.keepFailures = true;
    options.tamper = [&](HovBoard& board) {
        if (made || fault.make == nullptr || board.GetPhase() != HovBoard::kPhaseTurns)
            return;
        made = true;
        fault.make(board, taken);
    };
    // The table forgets the card the test owns once it has been seen.
    options.afterChecks = [&](HovBoard& board) { std::erase(board.MovingCards, taken.get()); };
    TamoTest::ClickingDriver clicking;
    IdleDriver idle;
    TamoTest::SelfPlayDriver& driver =
        fault.make != nullptr ? static_cast<TamoTest::SelfPlayDriver&>(clicking) : idle;
    const std::vector<SelfPlayRecord> records =
        PlayGames({{kFixtureLevel[0], 2, 1, 1.0f, 3}}, driver, options);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].finished);
    EXPECT_NE(records[0].failure.find(fault.named), std::string::npos) << records[0].failure;
}

INSTANTIATE_TEST_SUITE_P(Faults, SelfPlayChecks, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc)
            gSeeds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--first-seed") == 0 && i + 1 < argc)
            gFirstSeed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--bench") == 0)
            gBench = true;
        else if (std::strcmp(argv[i], "--tune") == 0)
            gTune = true;
        else if (std::strcmp(argv[i], "--level-file") == 0 && i + 1 < argc)
            gLevelFile = argv[++i];
    }
    return RUN_ALL_TESTS();
}
