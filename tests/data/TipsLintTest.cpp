// The tips family: the eleven tip files read by the tip-file rules, their triggers and
// ids, and every box laid out as the tip overlay lays it out, in the real fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/data/DataLint.h"

namespace {

using DataLint::Text;

struct Rect4 {
    int v[4] = {-99, 0, 0, 0};
};

struct Tip {
    int line = 0;
    std::map<int, std::string> fields;  // key text number -> value
    int Int(int key, int fallback) const {
        auto it = fields.find(key);
        return it == fields.end() ? fallback : std::atoi(it->second.c_str());
    }
    Rect4 RectOf(int key) const {
        Rect4 r;
        auto it = fields.find(key);
        if (it == fields.end())
            return r;
        std::string value = it->second;
        for (int i = 0; i < 4; ++i) {
            r.v[i] = std::atoi(value.c_str());
            std::size_t comma = value.find(Text(1));
            value = comma == std::string::npos ? "" : value.substr(comma + 1);
        }
        return r;
    }
};

std::vector<Tip> ReadTips(int number, std::vector<std::string>& problems) {
    std::string name = "tips/tips" + std::to_string(number) + ".txt";
    std::vector<Tip> tips;
    bool open = false;
    DataLint::ForEachKeyLine(
        name, problems, [&](int lineNumber, const std::string& key, const std::string& value) {
            std::string where = name + " line " + std::to_string(lineNumber);
            int match = DataLint::MatchKey(key, 199, 218);
            if (match == 0 || Text(match) != key) {
                problems.push_back(where + ": key " + key + " is not a tip key as spelt");
            } else if (match == 199) {
                if (open)
                    problems.push_back(where + ": a tip opens inside a tip");
                tips.emplace_back();
                tips.back().line = lineNumber;
                open = true;
            } else if (match == 200) {
                if (!open)
                    problems.push_back(where + ": End without Tip");
                open = false;
            } else if (tips.empty()) {
                problems.push_back(where + ": a field before the first tip");
            } else {
                tips.back().fields[match] = value;
            }
        });
    if (open)
        problems.push_back(name + ": the last tip is not closed");
    return tips;
}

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

class TipsLint : public ::testing::Test {
protected:
    DataLint::FontShelf fonts;

    // The needed box height, lines and widest line of a tip text as ParseMarkup lays it
    // out: the text font (text 28), the box width less 50, at most 16 lines.
    struct Layout {
        int lines = 0, height = 0, widest = 0;
    };
    Layout LayOut(const std::string& text, int width) {
        enum Kind { Plain, Heading, Bullet, Indent1, Indent2, Paragraph };
        struct Line {
            std::string text;
            Kind kind = Plain;
        };
        std::vector<Line> lines(1);
        const int maximum = width - 50;
        std::string word;
        auto place = [&]() {
            if (word.empty())
                return;
            Line& line = lines.back();
            std::string candidate = line.text.empty() ? word : line.text + " " + word;
            if (fonts.Width(28, candidate) > maximum && !line.text.empty()) {
                Kind kind = line.kind == Bullet ? Indent1 : line.kind;
                lines.push_back({word, kind});
            } else {
                line.text = candidate;
            }
            word.clear();
        };
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                char m = text[i + 1];
                if (m == 'h' || m == '*' || m == 'i' || m == 'I') {
                    place();
                    lines.back().text.clear();
                    lines.back().kind = m == 'h'   ? Heading
                                        : m == '*' ? Bullet
                                        : m == 'i' ? Indent1
                                                   : Indent2;
                    ++i;
                    continue;
                }
                if (m == 'n' || m == 'N') {
                    place();
                    lines.push_back({"", m == 'n' ? Plain : Paragraph});
                    ++i;
                    continue;
                }
            }
            if (text[i] == ' ')
                place();
            else
                word += text[i];
        }
        place();
        Layout layout;
        const int fontHeight = fonts.Font(28).Height();
        layout.height = 34 + 46;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            layout.height += line.text.empty() ? fontHeight / 2 : fontHeight;
            if (line.kind == Heading)
                layout.height += 5;
            if ((line.kind == Bullet || line.kind == Paragraph) && i > 0 &&
                lines[i - 1].kind != Heading)
                layout.height += 4;
            // Measured as laid out, in the text font; the indent comes out of the 50
            // pixels of margin.
            layout.widest = std::max(layout.widest, fonts.Width(28, line.text));
        }
        layout.lines = int(lines.size());
        return layout;
    }
};

TEST_F(TipsLint, EveryTipIsReadLaidOutAndFitsTheScreen) {
    ASSERT_TRUE(fonts.Font(28).IsLoaded());
    ASSERT_TRUE(fonts.Font(30).IsLoaded());
    std::map<int, std::string> headingOfId;
    for (int number = 0; number <= 10; ++number) {
        SCOPED_TRACE("tip file " + std::to_string(number));
        std::vector<std::string> problems;
        std::vector<Tip> tips = ReadTips(number, problems);
        for (const std::string& problem : problems)
            ADD_FAILURE() << problem;
        bool summary = false;
        for (const Tip& tip : tips) {
            SCOPED_TRACE("tip at line " + std::to_string(tip.line));
            int trigger = tip.Int(202, -99), id = tip.Int(201, -99);
            if (number == 0) {
                EXPECT_TRUE(std::set<int>({0, 1, 2, 3, 10}).count(trigger)) << trigger;
            } else {
                EXPECT_TRUE((trigger >= 19 && trigger <= 47) || trigger == 50) << trigger;
            }
            EXPECT_TRUE(id == -99 || (id >= 0 && id <= 199)) << id;
            EXPECT_FALSE(id != -99 && tip.fields.count(206)) << "both Id and GamesPlayed";
            if (trigger == 50 && tip.Int(209, 0) != 0)
                summary = true;
            if (id == 4) {
                EXPECT_EQ(tip.Int(205, -99), 6) << "a speed hint goes once the speed is known";
            }
            ASSERT_TRUE(tip.fields.count(212) && !tip.fields.at(212).empty()) << "no text";
            Rect4 box = tip.RectOf(215);
            ASSERT_NE(box.v[0], -99) << "no box";
            const std::string& text = tip.fields.at(212);
            if (id != -99 && text.rfind("\\h", 0) == 0) {
                std::string heading = text.substr(2, text.find("\\n") - 2);
                auto [it, fresh] = headingOfId.try_emplace(id, heading);
                EXPECT_TRUE(fresh || it->second == heading)
                    << "id " << id << " teaches \"" << heading << "\" and \"" << it->second << "\"";
            }
            Layout layout = LayOut(text, box.v[2]);
            EXPECT_LE(layout.lines, 16);
            EXPECT_LE(layout.widest, box.v[2] - 50);
            int height = std::max(layout.height, box.v[3]);
            EXPECT_GE(box.v[0], 0);
            EXPECT_GE(box.v[1], 0);
            EXPECT_LE(box.v[0] + box.v[2], 800);
            EXPECT_LE(box.v[1] + height, 600) << "the box is " << height << " high";
            Rect4 highlight = tip.RectOf(217), pointer = tip.RectOf(216);
            int hx = highlight.v[0];
            // A line from the box needs something to point at.
            if (pointer.v[0] != -99) {
                EXPECT_NE(hx, -99) << "a pointer line without a highlight";
            }
            if (hx >= 0) {
                const int* h = highlight.v;
                EXPECT_TRUE(h[1] >= 0 && hx + h[2] <= 800 && h[1] + h[3] <= 600)
                    << "highlight outside the screen";
                // The menus' tips highlight through SetHighlightRect only: their screens'
                // places are the screens' own.
                EXPECT_GT(number, 0) << "a fixed highlight on a menu screen";
                EXPECT_TRUE(FramesZones(h)) << "highlight " << hx << "," << h[1] << "," << h[2]
                                            << "," << h[3] << " frames no place of the table";
                EXPECT_FALSE(box.v[0] < hx + h[2] && hx < box.v[0] + box.v[2] &&
                             box.v[1] < h[1] + h[3] && h[1] < box.v[1] + height)
                    << "the box covers its own highlight";
            }
            // Given ends: the first on the box, the second on the highlight.
            if (pointer.v[0] > -99 && pointer.v[0] != -100) {
                auto within = [](int c, int start, int size) {
                    return (c >= -9 && c <= -1) || (c >= start - 2 && c <= start + size + 2);
                };
                EXPECT_TRUE(within(pointer.v[0], box.v[0], box.v[2]) &&
                            within(pointer.v[1], box.v[1], height))
                    << "the pointer starts off its box";
                if (hx >= 0) {
                    EXPECT_TRUE(within(pointer.v[2], hx, highlight.v[2]) &&
                                within(pointer.v[3], highlight.v[1], highlight.v[3]))
                        << "the pointer ends off its highlight";
                }
            }
        }
        if (number > 0) {
            EXPECT_TRUE(summary) << "no always-shown summary on trigger 50";
        }
    }
}

}  // namespace

namespace {

// A broken copy of a tip file fails with the lint's message: a tip left open at the end.
TEST(TipsLintBroken, AnOpenTipIsFound) {
    TamoTest::TempHome home;
    std::string folder = home.Path("data");
    std::filesystem::copy(DataLint::DataFolder(), folder, std::filesystem::copy_options::recursive);
    std::string bytes = DataLint::ReadData("tips/tips1.txt");
    std::size_t end = bytes.rfind("End=");
    ASSERT_NE(end, std::string::npos);
    TamoTest::WriteWholeFile(folder + "/tips/tips1.txt", bytes.substr(0, end));
    DataLint::ScopedDataFolder broken(folder);
    std::vector<std::string> problems;
    ReadTips(1, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "tips/tips1.txt: the last tip is not closed");
}

}  // namespace
