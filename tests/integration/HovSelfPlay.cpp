// The self-play over every shipped level and the fixture levels: each level's games
// over its profile matrix (progress 0 and full, both opponent groups, the speeds),
// each game checked at every update and at its end, then the per-level summary and
// the run's fingerprint. Options after the test options:
//   --seeds N       games per combination (default 1)
//   --first-seed N  the first game's seed (default 1)
//   --bench         times the updates of the computer seats' turns against a frame draw
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/HovLevel.h"
#include "tests/integration/HovSelfPlay.h"
#include "tests/support/TempHome.h"

namespace {

int gSeeds = 1;
uint32_t gFirstSeed = 1;
bool gBench = false;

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
        const std::vector<SelfPlayRecord> records = PlayGames(games, driver, gBench);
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
    }
    return RUN_ALL_TESTS();
}
