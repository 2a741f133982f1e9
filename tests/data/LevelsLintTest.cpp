// The levels family: the ten level files read by the level-file rules, the limits the
// program relies on, and the balance sheet of every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/logic/BonusKinds.h"
#include "game/logic/GameModes.h"
#include "game/logic/TextNumbers.h"
#include "tests/data/DataLint.h"

namespace {

using DataLint::Text;

struct Sheet {
    int deck = 0, hand = 0, plays = 0, bonusStack = 0, maximum = 0, target = 0;
    double rounds = 0;
};

// The most one seat could score: every card and every category bonus card of the level,
// every set bonus and the all beds bonus.
Sheet SheetOf(const HovLevel& level) {
    Sheet sheet;
    int n = level.GetCategoryCount();
    bool setMode = level.GetGameMode() == HovGameModes::kShowBeds;
    int perCategory = level.GetBonusCardsPerCategory();
    for (int c = 0; c < n; ++c) {
        int k = level.GetCategoryCards(c), s = level.GetSetSize(c), c0 = level.GetCopiesPerDeck(c),
            c1 = level.GetCopiesPerDeck(n + c);
        sheet.deck += k * (c0 + c1);
        bool counted = setMode || s > 0;
        int n0 = counted ? c0 * k : c0, n1 = counted ? c1 * k : c1;
        int weight = setMode ? 1 : k;
        sheet.maximum += weight * (n0 + 2 * n1);
        if (!setMode && s == 0) {
            int e = std::min(n1, perCategory), f = std::min(n0, perCategory - e);
            sheet.maximum += e * 2 * k + f * k;
        } else {
            sheet.maximum += 2 * n1 + n0;
        }
    }
    sheet.maximum += level.GetSetBonus() * n + level.GetAllCategoriesBonus();
    sheet.bonusStack = n * perCategory + level.GetKind6BonusCount() + level.GetKind7BonusCount() +
                       level.GetKind9BonusCount() + level.GetKind10BonusCount() +
                       level.GetKind11BonusCount() + level.GetKind12BonusCount() +
                       level.GetKind13BonusCount() + level.GetKind14BonusCount();
    sheet.hand = level.GetHandSize();
    sheet.plays = level.GetPlaysPerTurn();
    sheet.target = level.GetScoreTarget();
    if (sheet.plays > 0)
        sheet.rounds = double(sheet.deck - 4 * sheet.hand - 4) / (4 * sheet.plays);
    return sheet;
}

// The game's reader checks what the game relies on (key spelling, lists after
// CategoryCount and of their length, cyclic relations, effects, safe names, capacity,
// the deck and the bonus stack against the deal, the mode's kinds); the lint adds what
// the shipped levels promise beyond that.
TEST(LevelsLint, EveryLevelKeepsTheProgramsLimits) {
    int capacities = 0;
    const std::regex imageName("[a-z0-9_-]+");
    std::printf(
        "| # | name | mode | N | deck | turn cards | rounds | bonus stack | maximum | "
        "ScoreTarget | share |\n");
    for (int number = 1; number <= 10; ++number) {
        DataLint::LevelFile file = DataLint::ReadLevel(number);
        const HovLevel& level = *file.level;
        SCOPED_TRACE("level " + std::to_string(number));
        // The start-up shows no box for a shipped level.
        EXPECT_TRUE(file.accepted);
        for (const std::string& problem : file.problems)
            ADD_FAILURE() << problem;
        int n = level.GetCategoryCount(), mode = level.GetGameMode();
        ASSERT_GE(n, 1);
        EXPECT_FALSE(level.GetName().empty());
        EXPECT_LE(level.GetDescription().size(), 180u);
        // Every list is given: a missing one would leave the game's defaults.
        for (int key = 154; key <= 166; ++key)
            EXPECT_TRUE(file.keys.count(key)) << Text(key) << " missing";
        int capacity = level.GetCapacity();
        EXPECT_GE(capacity, 1);
        capacities += capacity;
        int projects = level.GetProjectCount();
        if (mode == HovGameModes::kShowBeds) {
            EXPECT_GE(projects, 1);
        } else {
            EXPECT_EQ(projects, 0);
        }

        std::set<std::string> images, letters;
        for (int i = 99; i <= 108; ++i)
            images.insert(Text(i));
        for (int c = 0; c < n; ++c) {
            // A set is identical cards, 2-4 of them; a collection 2-4 different plants.
            if (level.GetSetSize(c) > 0) {
                EXPECT_EQ(level.GetCategoryCards(c), 1) << "bed " << c;
            }
            const std::string& image = level.GetCardImageName(c);
            EXPECT_TRUE(std::regex_match(image, imageName)) << image;
            EXPECT_TRUE(images.insert(image).second) << image << " twice";
            const std::string& scoreName = level.GetScoreCardImageName(c);
            ASSERT_FALSE(scoreName.empty());
            EXPECT_TRUE(letters.insert(scoreName.substr(0, 1)).second) << scoreName;
            EXPECT_LE(level.GetCategoryName(c).size(), 14u) << level.GetCategoryName(c);
        }
        // Score-card places and layout points inside the card, above the score lines.
        const int* layout = level.GetScoreCardLayout();
        for (int i = 0; i < 6 * n; i += 2) {
            EXPECT_TRUE(layout[i] >= 0 && layout[i] + 12 <= 100) << "layout x " << layout[i];
            EXPECT_TRUE(layout[i + 1] >= 0 && layout[i + 1] + 18 <= 100)
                << "layout y " << layout[i + 1];
        }
        for (int c = 0; c < n; ++c) {
            const int* p = level.GetScoreCardPlaces(c);
            EXPECT_TRUE(p[0] >= 0 && p[1] >= 0 && p[0] + p[2] <= 100 && p[1] + p[3] <= 100)
                << "place of bed " << c;
        }

        Sheet sheet = SheetOf(level);
        EXPECT_GE(sheet.deck, 4 * sheet.hand + 20);
        EXPECT_GE(sheet.bonusStack, 4 * level.GetBonusCardsPerPlayer());
        EXPECT_LE(sheet.maximum, 511) << "the profile keeps 9 bits of score";
        int setTarget = level.GetSetTarget();
        EXPECT_TRUE(setTarget >= 1 && setTarget <= n) << setTarget;
        if (mode != HovGameModes::kShowBeds) {
            EXPECT_GE(sheet.rounds, 6.0);
            EXPECT_LE(sheet.rounds, 10.0);
        }
        // The first win is the easiest: the thresholds rise through the level's stars.
        // The market turn composts nothing; a discard count would only mislead.
        if (mode == HovGameModes::kMarketStall) {
            EXPECT_EQ(level.GetSecondPhaseCount(), 0);
        }
        int b = level.GetBonusProgressThreshold(), s = level.GetScoringProgressThreshold(),
            o1 = level.GetOpponentProgressThreshold(), o2 = level.GetOpponentProgressThreshold2();
        EXPECT_TRUE(b <= s && s <= o1 && o1 <= o2 && o2 <= capacity);
        std::printf("| %d | %s | %d | %d | %d | %d | %.1f | %d | %d | %d | %d %% |\n", number,
                    level.GetName().c_str(), mode, n, sheet.deck, sheet.plays,
                    mode == HovGameModes::kShowBeds ? 0.0 : sheet.rounds, sheet.bonusStack,
                    sheet.maximum, sheet.target, 100 * sheet.target / std::max(1, sheet.maximum));
    }
    EXPECT_LE(capacities, 255);
}

// The levels' README shows each level's ScoreTarget in its sheet; after a retuning the
// sheet must follow the files, or it documents targets the game does not use.
TEST(LevelsLint, TheReadmeSheetShowsTheFilesScoreTargets) {
    const std::string readme = DataLint::ReadData("levels/README.md");
    const size_t start = readme.find("\n## Sheet");
    ASSERT_NE(start, std::string::npos);
    const size_t end = readme.find("\n## ", start + 1);
    const std::string sheet = readme.substr(start, end - start);
    // | # | name | mode | N | deck | plays | rounds | bonus stack | maximum | target | share |
    const std::regex row(R"(\n\| (\d+) \|[^|\n]*\|[^|\n]*\|[^|\n]*\|[^|\n]*\|[^|\n]*\|[^|\n]*\|)"
                         R"([^|\n]*\|[^|\n]*\| (\d+) \|)");
    std::set<int> seen;
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), row);
         it != std::sregex_iterator(); ++it) {
        const int number = std::stoi((*it)[1]);
        SCOPED_TRACE("level " + std::to_string(number));
        ASSERT_TRUE(number >= 1 && number <= 10);
        EXPECT_TRUE(seen.insert(number).second) << "listed twice";
        DataLint::LevelFile file = DataLint::ReadLevel(number);
        EXPECT_EQ(std::stoi((*it)[2]), file.level->GetScoreTarget());
    }
    EXPECT_EQ(seen.size(), 10u);
}

// A level whose all beds award needs stars first (the end condition counts only from its
// scoring threshold on) says so in the award's tool tip: a player who plants every bed
// in a first game would otherwise expect it.
TEST(LevelsLint, TheAllBedsAwardTipNamesTheLevelsThatNeedAStarFirst) {
    const std::string& tip = Text(HovTexts::kAllBedsAward);
    for (int number = 1; number <= 10; ++number) {
        DataLint::LevelFile file = DataLint::ReadLevel(number);
        ASSERT_NE(file.level, nullptr);
        const int threshold = file.level->GetScoringProgressThreshold();
        if (threshold == 0)
            continue;
        SCOPED_TRACE("level " + std::to_string(number) + ", text \"" + tip + "\"");
        // The tip's own "Level %d" does not count: it names whichever row is pointed at.
        EXPECT_NE(tip.find("level " + std::to_string(number) + " "), std::string::npos);
        EXPECT_NE(tip.find(threshold == 1 ? "a star"
                                          : Text(HovTexts::kCountWordNone + threshold) + " stars"),
                  std::string::npos);
    }
}

// The level files name kinds of bonus card by number (Kind<N>BonusCount, Kind7BonusValue)
// and the game mode by number; each must be one the game names, and each dealt action
// kind's key must be the text the reader takes for that kind's count.
TEST(LevelsLint, TheLevelsUseOnlyTheKindsAndModesTheGameNames) {
    struct DealtKind {
        int kind;
        int countKey;
    };
    const DealtKind dealt[] = {
        {HovBonusKinds::kSeedCatalogue, HovTexts::kKind6BonusCountKey},
        {HovBonusKinds::kBorrow, HovTexts::kKind7BonusCountKey},
        {HovBonusKinds::kExtraPick, HovTexts::kKind9BonusCountKey},
        {HovBonusKinds::kRainDelay, HovTexts::kKind10BonusCountKey},
        {HovBonusKinds::kAphids, HovTexts::kKind11BonusCountKey},
        {HovBonusKinds::kExtraPlanting, HovTexts::kKind12BonusCountKey},
        {HovBonusKinds::kCutting, HovTexts::kKind13BonusCountKey},
        {HovBonusKinds::kFrost, HovTexts::kKind14BonusCountKey},
    };
    std::set<int> known;
    for (const DealtKind& d : dealt) {
        EXPECT_EQ(Text(d.countKey), "Kind" + std::to_string(d.kind) + "BonusCount");
        known.insert(d.kind);
    }
    EXPECT_EQ(Text(HovTexts::kKind7BonusValueKey),
              "Kind" + std::to_string(HovBonusKinds::kBorrow) + "BonusValue");
    const std::set<int> modes = {HovGameModes::kPlainTable, HovGameModes::kMarketStall,
                                 HovGameModes::kShowBeds};
    EXPECT_EQ(static_cast<int>(modes.size()), HovGameModes::kModeCount);
    const std::regex kindKey("Kind([0-9]+)[A-Za-z]*");
    for (int number = 1; number <= 10; ++number) {
        const std::string relative = "levels/level" + std::to_string(number) + ".txt";
        SCOPED_TRACE(relative);
        std::vector<std::string> problems;
        bool modeGiven = false;
        DataLint::ForEachKeyLine(
            relative, problems,
            [&](int lineNumber, const std::string& key, const std::string& value) {
                std::smatch m;
                if (std::regex_match(key, m, kindKey)) {
                    EXPECT_TRUE(known.count(std::stoi(m[1])))
                        << "line " << lineNumber << ": " << key << " names no dealt kind";
                }
                if (key == Text(HovTexts::kGameModeKey)) {
                    modeGiven = true;
                    EXPECT_TRUE(modes.count(std::atoi(value.c_str())))
                        << "line " << lineNumber << ": no game mode " << value;
                }
            });
        for (const std::string& problem : problems)
            ADD_FAILURE() << problem;
        EXPECT_TRUE(modeGiven);
    }
}

}  // namespace
