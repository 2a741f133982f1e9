// The levels family: the ten level files read by the level-file rules, the limits the
// program relies on, and the balance sheet of every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "framework/resources/PakInterface.h"
#include "game/logic/HovLevel.h"
#include "game/logic/TextTable.h"
#include "tests/data/DataLint.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/support/TempHome.h"

namespace {

using DataLint::Level;
using DataLint::Text;

// Key texts by their field.
const std::string& Key(int n) {
    return Text(n);
}

struct Sheet {
    int deck = 0, hand = 0, plays = 0, bonusStack = 0, maximum = 0, target = 0;
    double rounds = 0;
};

// The most one seat could score: every card and every category bonus card of the level,
// every set bonus and the all beds bonus.
Sheet SheetOf(const Level& level) {
    Sheet sheet;
    int n = level.Int(Key(125));
    bool setMode = level.Int(Key(143)) == 2;
    std::vector<int> cards = level.Ints(Key(160)), sizes = level.Ints(Key(161)),
                     copies = level.Ints(Key(163));
    int perCategory = level.Int(Key(126));
    for (int c = 0; c < n; ++c) {
        int k = cards[c], s = sizes[c], c0 = copies[c], c1 = copies[n + c];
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
    sheet.maximum += level.Int(Key(142)) * n + level.Int(Key(141));
    sheet.bonusStack = n * perCategory + level.Int(Key(127)) + level.Int(Key(128));
    for (int k = 130; k <= 135; ++k)
        sheet.bonusStack += level.Int(Key(k));
    sheet.hand = level.Int(Key(137));
    sheet.plays = level.Int(Key(138));
    sheet.target = level.Int(Key(145));
    if (sheet.plays > 0)
        sheet.rounds = double(sheet.deck - 4 * sheet.hand - 4) / (4 * sheet.plays);
    return sheet;
}

// Relations acyclic: a walk from any bed never comes back to it.
bool Acyclic(const std::vector<int>& relations, int n) {
    std::vector<int> state(n, 0);
    std::function<bool(int)> visit = [&](int c) {
        if (state[c] == 1)
            return false;
        if (state[c] == 2)
            return true;
        state[c] = 1;
        for (int i = 0; i < n; ++i)
            if (relations[c * n + i] != 0 && !visit(i))
                return false;
        state[c] = 2;
        return true;
    };
    for (int c = 0; c < n; ++c)
        if (!visit(c))
            return false;
    return true;
}

// The game's own reader and the limits it refuses a level file for: the start-up
// shows no box for any shipped level.
TEST(LevelsLint, EveryLevelPassesTheGamesReaderAndLimits) {
    HovText::BuildBuiltInTexts();
    for (int number = 1; number <= 10; ++number) {
        const std::string name = "level" + std::to_string(number) + ".txt";
        SCOPED_TRACE(name);
        Tamo::ArchiveFileHandle* file =
            Tamo::gPakInterface->Open(TamoTest::SourceDir() + "/data/levels/" + name, "r");
        ASSERT_NE(file, nullptr);
        TamoTest::FakeGameHost host;
        HovLevel level(number - 1);
        EXPECT_TRUE(HovLevel::ParseLevelFile(&host, file, &level, name));
        Tamo::gPakInterface->Close(file);
        for (const std::string& box : host.boxes)
            ADD_FAILURE() << box;
    }
}

TEST(LevelsLint, EveryLevelKeepsTheProgramsLimits) {
    int capacities = 0;
    const std::regex imageName("[a-z0-9_-]+");
    std::printf(
        "| # | name | mode | N | deck | turn cards | rounds | bonus stack | maximum | "
        "ScoreTarget | share |\n");
    for (int number = 1; number <= 10; ++number) {
        Level level = DataLint::ReadLevel(number);
        SCOPED_TRACE("level " + std::to_string(number));
        for (const std::string& problem : level.problems)
            ADD_FAILURE() << problem;
        int n = level.Int(Key(125)), mode = level.Int(Key(143));
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 6);
        EXPECT_FALSE(level.values[Key(121)].empty());
        EXPECT_LE(level.values[Key(122)].size(), 180u);
        // Every list key is set, after CategoryCount and with N (or its multiple) elements.
        const std::pair<int, int> kLists[] = {
            {154, n}, {155, n}, {156, n},     {157, n},     {158, n},     {159, n},    {160, n},
            {161, n}, {162, n}, {163, 2 * n}, {164, n * n}, {165, 6 * n}, {166, 4 * n}};
        for (auto [key, count] : kLists) {
            ASSERT_TRUE(level.values.count(Key(key))) << Key(key) << " missing";
            EXPECT_EQ(level.Strings(Key(key)).size(), std::size_t(count)) << Key(key);
            EXPECT_GT(level.lineOfKey[Key(key)], level.categoryCountLine) << Key(key);
        }
        int capacity = level.Int(Key(123));
        EXPECT_GE(capacity, 1);
        EXPECT_LE(capacity, 4);
        capacities += capacity;
        EXPECT_TRUE(mode >= 0 && mode <= 2);
        int projects = level.Int(Key(144));
        if (mode == 2) {
            EXPECT_TRUE(projects >= 1 && projects <= 4) << projects;
        } else {
            EXPECT_EQ(projects, 0);
        }
        int kind7Value = level.Int(Key(129));
        EXPECT_TRUE(kind7Value == 0 || kind7Value == 1);
        // Only the mode's bonus kinds are dealt: 6, 7, 9-11 in mode 0, 9 in mode 1, 9-14 in mode 2.
        std::set<int> allowed = mode == 0   ? std::set<int>{6, 7, 9, 10, 11}
                                : mode == 1 ? std::set<int>{9}
                                            : std::set<int>{9, 10, 11, 12, 13, 14};
        const std::pair<int, int> kKinds[] = {{6, 127},  {7, 128},  {9, 130},  {10, 131},
                                              {11, 132}, {12, 133}, {13, 134}, {14, 135}};
        for (auto [kind, key] : kKinds) {
            if (!allowed.count(kind)) {
                EXPECT_EQ(level.Int(Key(key)), 0) << "kind " << kind << " in mode " << mode;
            }
        }

        std::vector<int> cards = level.Ints(Key(160)), sizes = level.Ints(Key(161)),
                         effects = level.Ints(Key(159)), relations = level.Ints(Key(164));
        std::set<std::string> images, letters;
        for (int i = 99; i <= 108; ++i)
            images.insert(Text(i));
        std::vector<std::string> imageNames = level.Strings(Key(154)),
                                 scoreNames = level.Strings(Key(155)),
                                 names = level.Strings(Key(156));
        for (int c = 0; c < n; ++c) {
            // A set is identical cards, 2-4 of them; a collection 2-4 different plants.
            if (sizes[c] > 0) {
                EXPECT_EQ(cards[c], 1) << "bed " << c;
                EXPECT_TRUE(sizes[c] >= 2 && sizes[c] <= 4) << "bed " << c;
            } else {
                EXPECT_TRUE(cards[c] >= 2 && cards[c] <= 4) << "bed " << c;
            }
            EXPECT_TRUE(effects[c] >= 0 && effects[c] <= 9);
            EXPECT_EQ(relations[c * n + c], 0) << "bed " << c << " relates to itself";
            EXPECT_TRUE(std::regex_match(imageNames[c], imageName)) << imageNames[c];
            EXPECT_TRUE(images.insert(imageNames[c]).second) << imageNames[c] << " twice";
            ASSERT_FALSE(scoreNames[c].empty());
            EXPECT_TRUE(letters.insert(scoreNames[c].substr(0, 1)).second) << scoreNames[c];
            EXPECT_LE(names[c].size(), 14u) << names[c];
        }
        EXPECT_TRUE(Acyclic(relations, n)) << "relations run in a circle";
        // Score-card places and layout points inside the card, above the score lines.
        std::vector<int> layout = level.Ints(Key(165)), places = level.Ints(Key(166));
        for (int i = 0; i < 6 * n; i += 2) {
            EXPECT_TRUE(layout[i] >= 0 && layout[i] + 12 <= 100) << "layout x " << layout[i];
            EXPECT_TRUE(layout[i + 1] >= 0 && layout[i + 1] + 18 <= 100)
                << "layout y " << layout[i + 1];
        }
        for (int c = 0; c < n; ++c) {
            const int* p = &places[4 * c];
            EXPECT_TRUE(p[0] >= 0 && p[1] >= 0 && p[0] + p[2] <= 100 && p[1] + p[3] <= 100)
                << "place of bed " << c;
        }

        Sheet sheet = SheetOf(level);
        EXPECT_GE(sheet.deck, 4 * sheet.hand + 20);
        EXPECT_GE(sheet.bonusStack, 4 * level.Int(Key(136)));
        EXPECT_LE(sheet.maximum, 511) << "the profile keeps 9 bits of score";
        EXPECT_GE(sheet.target, 1);
        int setTarget = level.Int(Key(146));
        EXPECT_TRUE(setTarget >= 1 && setTarget <= n) << setTarget;
        if (mode != 2) {
            EXPECT_GE(sheet.rounds, 6.0);
            EXPECT_LE(sheet.rounds, 10.0);
        }
        // The first win is the easiest: the thresholds rise through the level's stars.
        int b = level.Int(Key(147)), s = level.Int(Key(148)), o1 = level.Int(Key(149)),
            o2 = level.Int(Key(150));
        EXPECT_TRUE(b <= s && s <= o1 && o1 <= o2 && o2 <= capacity);
        std::printf("| %d | %s | %d | %d | %d | %d | %.1f | %d | %d | %d | %d %% |\n", number,
                    level.values[Key(121)].c_str(), mode, n, sheet.deck, sheet.plays,
                    mode == 2 ? 0.0 : sheet.rounds, sheet.bonusStack, sheet.maximum, sheet.target,
                    100 * sheet.target / std::max(1, sheet.maximum));
    }
    EXPECT_LE(capacities, 255);
}

}  // namespace
