// The tips family: the eleven tip files read by the game's tip overlay, their triggers
// and ids, and every box laid out and sized by the overlay itself, in the real fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/screens/HovTutorial.h"
#include "tests/data/DataLint.h"

namespace {

using DataLint::Text;

// The places of the card table a level's tip may frame (board coordinates): the seats,
// the discard and draw piles, the two rows, the stacks, the event and payout backdrops,
// the status box and the bottom strip with the goal lines and marks.
struct Zone {
    int x, y, w, h;
};
const Zone kTableZones[] = {{0, 291, 477, 244},   {496, 34, 304, 159}, {496, 205, 304, 159},
                            {496, 377, 304, 159}, {13, 156, 50, 70},   {91, 156, 50, 70},
                            {168, 156, 272, 70},  {168, 63, 272, 70},  {76, 96, 44, 52},
                            {59, 96, 44, 52},     {76, 39, 44, 52},    {59, 39, 44, 52},
                            {271, 172, 44, 52},   {271, 72, 44, 52},   {236, 152, 114, 92},
                            {162, 50, 285, 176},  {170, 250, 120, 21}, {2, 544, 796, 53}};

// A highlight frames real places: it holds at least one of them whole (with the 6-pixel
// margin SetHighlightRect adds, and 2 more), and is no more than half as large again as
// the places it holds, so that it does not light up empty cloth.
bool FramesZones(const int* h) {
    int left = 800, top = 600, right = 0, bottom = 0;
    for (const Zone& z : kTableZones) {
        if (z.x >= h[0] - 8 && z.y >= h[1] - 8 && z.x + z.w <= h[0] + h[2] + 8 &&
            z.y + z.h <= h[1] + h[3] + 8) {
            left = std::min(left, z.x);
            top = std::min(top, z.y);
            right = std::max(right, z.x + z.w);
            bottom = std::max(bottom, z.y + z.h);
        }
    }
    if (right <= left)
        return false;
    return double(h[2]) * h[3] <= 1.5 * double(right - left) * (bottom - top);
}

// The lines of a tip text as the overlay lays them out: how many and the widest.
struct Layout {
    int lines = 0, widest = 0;
};
Layout LayOut(const Tamo::Font& font, const std::string& text, int width) {
    std::string texts[HovTutorial::kLineCount];
    int kinds[HovTutorial::kLineCount], widths[HovTutorial::kLineCount];
    Layout layout;
    layout.lines = HovTutorial::LayOutLines(font, text, width - 50, texts, kinds, widths) + 1;
    layout.widest = *std::max_element(widths, widths + layout.lines);
    return layout;
}

TEST(TipsLint, EveryTipIsReadLaidOutAndFitsTheScreen) {
    std::map<int, std::string> headingOfId;
    for (int number = 0; number <= 10; ++number) {
        SCOPED_TRACE("tip file " + std::to_string(number));
        DataLint::TipFile file = DataLint::ReadTipFile(number);
        for (const std::string& problem : file.problems)
            ADD_FAILURE() << problem;
        ASSERT_NE(file.overlay, nullptr);
        HovTutorial& overlay = *file.overlay;
        ASSERT_NE(overlay.textFont, nullptr);
        ASSERT_FALSE(overlay.Records.empty());
        bool summary = false;
        int index = 0;
        for (const std::unique_ptr<TipRecord>& record : overlay.Records) {
            const TipRecord& tip = *record;
            SCOPED_TRACE("tip " + std::to_string(++index));
            int trigger = tip.Trigger, id = tip.TipId;
            if (number == 0) {
                EXPECT_TRUE(std::set<int>({0, 1, 2, 3, 10}).count(trigger)) << trigger;
            } else {
                EXPECT_TRUE((trigger >= 19 && trigger <= 47) || trigger == 50) << trigger;
            }
            if (trigger == 50 && tip.AlwaysShown)
                summary = true;
            // The table's set-up (20) and the deal's first step (21) come before a
            // card is on the table: a tip there would frame empty cloth.
            if (trigger == 20 || trigger == 21) {
                EXPECT_EQ(tip.HighlightRect.x, TipRecord::kNone)
                    << "trigger " << trigger << " frames a place before the deal fills it";
            }
            if (id == 4) {
                EXPECT_EQ(tip.HiddenAfterTip, 6) << "a speed hint goes once the speed is known";
            }
            const std::string& text = tip.Text;
            if (id != TipRecord::kNone && text.rfind("\\h", 0) == 0) {
                std::string heading = text.substr(2, text.find("\\n") - 2);
                auto [it, fresh] = headingOfId.try_emplace(id, heading);
                EXPECT_TRUE(fresh || it->second == heading)
                    << "id " << id << " teaches \"" << heading << "\" and \"" << it->second << "\"";
            }
            const Tamo::Rect& given = tip.BoxRect;
            Layout layout = LayOut(*overlay.textFont, text, given.width);
            EXPECT_LE(layout.lines, HovTutorial::kLineCount);
            EXPECT_LE(layout.widest, given.width - 50);
            // The box as the overlay sizes it to show this tip.
            overlay.CurrentTip = record.get();
            overlay.ParseMarkup();
            overlay.CurrentTip = nullptr;
            const Tamo::Rect box = overlay.TipBox;
            EXPECT_GE(box.x, 0);
            EXPECT_GE(box.y, 0);
            EXPECT_LE(box.x + box.width, 800);
            EXPECT_LE(box.y + box.height, 600) << "the box is " << box.height << " high";
            const Tamo::Rect& highlight = tip.HighlightRect;
            const Tamo::Rect& pointer = tip.PointerLine;
            int hx = highlight.x;
            // A line from the box needs something to point at.
            if (pointer.x != TipRecord::kNone) {
                EXPECT_NE(hx, TipRecord::kNone) << "a pointer line without a highlight";
            }
            if (hx >= 0) {
                const int h[4] = {highlight.x, highlight.y, highlight.width, highlight.height};
                EXPECT_TRUE(h[1] >= 0 && hx + h[2] <= 800 && h[1] + h[3] <= 600)
                    << "highlight outside the screen";
                // A menu screen's tip frames that screen's own controls (the walk checks
                // them); a level's tip a place of the table.
                if (number > 0) {
                    EXPECT_TRUE(FramesZones(h)) << "highlight " << hx << "," << h[1] << "," << h[2]
                                                << "," << h[3] << " frames no place of the table";
                }
                EXPECT_FALSE(box.x < hx + h[2] && hx < box.x + box.width && box.y < h[1] + h[3] &&
                             h[1] < box.y + box.height)
                    << "the box covers its own highlight";
            }
            // Given ends: the first on the box, the second on the highlight.
            if (pointer.x != TipRecord::kNone && pointer.x != HovTutorial::kAutomaticPointer) {
                auto within = [](int c, int start, int size) {
                    return (c >= -9 && c <= -1) || (c >= start - 2 && c <= start + size + 2);
                };
                EXPECT_TRUE(within(pointer.x, box.x, box.width) &&
                            within(pointer.y, box.y, box.height))
                    << "the pointer starts off its box";
                if (hx >= 0) {
                    EXPECT_TRUE(within(pointer.width, hx, highlight.width) &&
                                within(pointer.height, highlight.y, highlight.height))
                        << "the pointer ends off its highlight";
                }
            }
        }
        if (number > 0) {
            EXPECT_TRUE(summary) << "no always-shown summary on trigger 50";
        }
    }
}

// The numbers a level's tips state agree with its level file: "3 Tulips" is the size of
// a Tulips set (or of a collection), "Take two cards" the cards taken a turn, "plant
// two" the cards planted, "compost one" the cards composted, and bonus cards "from the
// start" or "from your first star" when they come in, so that a retuned level cannot
// leave its tips teaching the old rules.
TEST(TipsLint, TheNumbersATipStatesAreItsLevels) {
    const std::map<std::string, int> kNumbers = {{"a", 1},    {"one", 1},  {"two", 2}, {"three", 3},
                                                 {"four", 4}, {"five", 5}, {"six", 6}};
    auto value = [&](const std::string& word) {
        auto it = kNumbers.find(word);
        return it != kNumbers.end() ? it->second : std::stoi(word);
    };
    const std::string number = "([0-9]+|one|two|three|four|five|six)";
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("tip file " + std::to_string(n));
        DataLint::LevelFile level = DataLint::ReadLevel(n);
        ASSERT_NE(level.level, nullptr);
        const HovLevel& rules = *level.level;
        DataLint::TipFile file = DataLint::ReadTipFile(n);
        ASSERT_NE(file.overlay, nullptr);
        int stated = 0;
        for (const std::unique_ptr<TipRecord>& record : file.overlay->Records) {
            const std::string& text = record->Text;
            for (int c = 0; c < rules.GetCategoryCount(); ++c) {
                const std::string& name = rules.GetCategoryName(c);
                const int size =
                    rules.GetSetSize(c) ? rules.GetSetSize(c) : rules.GetCategoryCards(c);
                const std::regex pattern("\\b" + number + " " + name + "\\b");
                for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end;
                     ++it, ++stated)
                    EXPECT_EQ(value((*it)[1]), size)
                        << "\"" << it->str() << "\": a bed of " << name << " takes " << size;
            }
            const std::pair<const char*, int> kTurn[] = {
                {"[Tt]ake ([a-z0-9]+) cards? a turn", rules.GetPlaysPerTurn()},
                {"[Tt]ake ([a-z0-9]+) cards?, then", rules.GetPlaysPerTurn()},
                {"[Tt]hen plant ([a-z0-9]+)", rules.GetTurnParameter()},
                {"[Cc]ompost ([a-z0-9]+)", rules.GetSecondPhaseCount()},
                {"(nothing) goes on the compost heap", 0}};
            for (const auto& [form, count] : kTurn) {
                const std::regex pattern(form);
                for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end;
                     ++it, ++stated) {
                    const std::string word = (*it)[1];
                    if (word != "nothing" && !kNumbers.count(word) &&
                        word.find_first_not_of("0123456789") != std::string::npos)
                        continue;
                    EXPECT_EQ(word == "nothing" ? 0 : value(word), count)
                        << "\"" << it->str() << "\" against the level's " << count;
                }
            }
        }
        // When the bonus cards come in: from the first game, or from the first star.
        for (const std::unique_ptr<TipRecord>& record : file.overlay->Records) {
            const std::string& text = record->Text;
            if (text.find("from the start") != std::string::npos) {
                EXPECT_EQ(rules.GetBonusProgressThreshold(), 0) << text;
            }
            if (text.find("rom your first star") != std::string::npos) {
                EXPECT_EQ(rules.GetBonusProgressThreshold(), 1) << text;
            }
        }
        // Every level's help states its beds' sizes.
        EXPECT_GE(stated, rules.GetCategoryCount()) << "the tips state too few of the rules";
    }
}

// A bed that waits for another is marked red on the score card from the first deal:
// each level's Help (the tip Menu > Help shows) names every such pair in one bullet.
TEST(TipsLint, TheHelpNamesEveryBedThatWaitsForAnother) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        DataLint::LevelFile level = DataLint::ReadLevel(n);
        ASSERT_NE(level.level, nullptr);
        const HovLevel& rules = *level.level;
        DataLint::TipFile file = DataLint::ReadTipFile(n);
        ASSERT_NE(file.overlay, nullptr);
        std::vector<std::string> bullets;
        for (const std::unique_ptr<TipRecord>& record : file.overlay->Records) {
            if (record->Text.rfind("\\hHow to play", 0) != 0)
                continue;
            for (size_t at = 0; at != std::string::npos;) {
                const size_t next = record->Text.find("\\*", at + 1);
                bullets.push_back(
                    record->Text.substr(at, next == std::string::npos ? next : next - at));
                at = next;
            }
        }
        ASSERT_FALSE(bullets.empty()) << "no Help";
        const int count = rules.GetCategoryCount();
        for (int r = 0; r < count; ++r)
            for (int k = 0; k < count; ++k) {
                if (rules.GetCategoryRelation(r * count + k) == 0)
                    continue;
                const std::string& waits = rules.GetCategoryName(r);
                const std::string& first = rules.GetCategoryName(k);
                const bool named =
                    std::any_of(bullets.begin(), bullets.end(), [&](const std::string& b) {
                        return b.find(waits + " need") != std::string::npos &&
                               b.find(first, b.find(waits + " need")) != std::string::npos;
                    });
                EXPECT_TRUE(named) << waits << " need " << first << ": the Help does not say so";
            }
    }
}

// One word for each thing in everything a player reads: the texts, the tips and the
// levels' names and descriptions. The fellow players are exhibitors (never neighbours,
// gardeners or everyone; a gardener is the one at the computer), a bed of one of each
// plant is a collection (not a row).
TEST(TipsLint, OneWordForEachThing) {
    const std::regex kStrays(
        "\\b(neighbours?|everyone|everybody|someone else|gardeners who|"
        "full row|row of three)\\b",
        std::regex::icase);
    auto check = [&](const std::string& where, const std::string& text) {
        std::smatch found;
        EXPECT_FALSE(std::regex_search(text, found, kStrays))
            << where << ": \"" << found.str() << "\" in \"" << text << "\"";
    };
    for (int n = 243; n < DataLint::kTextCount; ++n)
        check("text " + std::to_string(n), Text(n));
    for (int n = 0; n <= 10; ++n) {
        DataLint::TipFile file = DataLint::ReadTipFile(n);
        ASSERT_NE(file.overlay, nullptr);
        for (const std::unique_ptr<TipRecord>& record : file.overlay->Records)
            check("tip file " + std::to_string(n), record->Text);
    }
    for (int n = 1; n <= 10; ++n) {
        DataLint::LevelFile level = DataLint::ReadLevel(n);
        ASSERT_NE(level.level, nullptr);
        check("level " + std::to_string(n), level.level->GetName());
        check("level " + std::to_string(n), level.level->GetDescription());
    }
}

}  // namespace
