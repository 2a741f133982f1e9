// The tips family: the eleven tip files read by the tip-file rules, their triggers and
// ids, and every box laid out as the tip overlay lays it out, in the real fonts.
#include <gtest/gtest.h>

#include <cstdlib>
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
            for (int key : {216, 217}) {
                Rect4 r = tip.RectOf(key);
                if (r.v[0] == -99 || r.v[0] == -100)
                    continue;
                if (key == 217) {
                    EXPECT_TRUE(r.v[0] >= 0 && r.v[1] >= 0 && r.v[0] + r.v[2] <= 800 &&
                                r.v[1] + r.v[3] <= 600)
                        << "highlight outside the screen";
                }
            }
        }
        if (number > 0) {
            EXPECT_TRUE(summary) << "no always-shown summary on trigger 50";
        }
    }
}

}  // namespace
