// The texts family: the files as the game reads them, the fixed values the program
// relies on, paths, conversions against their callers, lengths and widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "game/logic/HovBoard.h"
#include "game/logic/TextTable.h"
#include "tests/data/DataLint.h"

namespace {

using DataLint::Text;

bool Ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    return text;
}

TEST(TextsLint, FilesReadAsTheGameReadsThem) {
    for (const std::string& problem : DataLint::Texts().problems)
        ADD_FAILURE() << problem;
    for (int n = 0; n < DataLint::kTextCount; ++n)
        // 225 is a line break; the tool-tip headings end in one.
        if (n != 225 && (n < 484 || n > 486)) {
            EXPECT_TRUE(Ascii(Text(n))) << "text " << n << " is not printable ASCII";
        }
}

TEST(TextsLint, TheProgramsOwnTextsAgreeWithTheFile) {
    HovText::BuildBuiltInTexts();
    for (int n = 0; n < DataLint::kBuiltInCount; ++n)
        EXPECT_EQ(GetString(n), Text(n)) << "text " << n;
}

TEST(TextsLint, FixedValues) {
    struct Fixed {
        int number;
        const char* text;
    };
    const Fixed kFixed[] = {
        {0, "="},
        {1, ","},
        {3, "%s\\%s"},
        {7, "Tamo Workshop"},
        {8, "Hov"},
        {10, "%s"},
        {11, "Tamo Workshop\\Hov"},
        {12, "r"},
        {13, "main.wad"},
        {14, "data.wad"},
        {20, "%sprofile%d.dat"},
        {21, "%sprofile%d.damaged"},
        {22, "fonts"},
        {95, "%s\\level%d\\%s%d%c"},
        {98, "%s\\level%d\\%s"},
        {117, "%s\\level%d.txt"},
        {222, "%d"},
        {223, "%c"},
        {225, "\n"},
        {243, ""},
        {244, "s"},
        {245, "%ss"},
        {246, "%s."},
        {247, "%s!"},
        {302, "Friendly"},
        {303, "Keen"},
        {333, "Star%s won on level %d: %s"},
    };
    for (const Fixed& fixed : kFixed)
        EXPECT_EQ(Text(fixed.number), fixed.text) << "text " << fixed.number;
    // The button font is font 23 because the startup file says so.
    EXPECT_EQ(Text(240), Text(33));
    std::string signature;
    ASSERT_TRUE(DataLint::Conversions(Text(9), signature));
    EXPECT_EQ(signature.find_first_not_of('d'), std::string::npos) << Text(9);
    for (int n : {7, 8, 11})
        EXPECT_EQ(Text(n).find_first_of("/:*?\"<>|"), std::string::npos) << "text " << n;
    for (int n : {17, 18, 224, 239, 300, 381})
        EXPECT_FALSE(Text(n).empty()) << "unused text " << n << " is empty";
}

TEST(TextsLint, TheGamesNamesHoldTheirTexts) {
    const std::string header =
        TamoTest::ReadWholeFile(TamoTest::SourceDir() + "/game/logic/TextNumbers.h");
    ASSERT_FALSE(header.empty());
    for (const std::string& problem : DataLint::TextNameProblems(header, DataLint::Texts().texts))
        ADD_FAILURE() << problem;
}

TEST(TextsLint, NamesThatDoNotHoldTheirTextsAreFound) {
    const std::vector<std::string> texts = {"=", "Play", "%s\\%s", "Loading the fair", "\n"};
    struct Case {
        const char* header;
        const char* problem;  // empty: none
    };
    const Case kCases[] = {
        {"inline constexpr int kPlay = 1;  // \"Play\"\n"
         "inline constexpr int kPath = 2;  // \"%s\\\\%s\"\n"
         "inline constexpr int kLoading = 3;  // \"Loading ...\"\n"
         "inline constexpr int kBreak =\n    4;  // \"\\n\"\n"
         "inline constexpr int kFirst = kPlay;\n",
         ""},
        {"inline constexpr int kPlay = 1;  // \"Quit\"\n", "kPlay claims text 1 is \"Quit\""},
        {"inline constexpr int kPlay = 1;  // \"Pla\"\n", "kPlay claims text 1"},
        {"inline constexpr int kLoading = 3;  // \"Loading a ...\"\n", "kLoading claims text 3"},
        {"inline constexpr int kPlay = 1;  // \"Play\"\ninline constexpr int kGo = 1;  // "
         "\"Play\"\n",
         "kGo names text 1, named kPlay before"},
        {"inline constexpr int kLate = 5;  // \"\"\n", "kLate names text 5, past the table"},
        {"inline constexpr int kPlay = 1;\n", "kPlay claims no text"},
        {"inline constexpr int kPlay = 1;  // Play\n", "kPlay claims no text"},
        {"// nothing named\n", "no text names found"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.header);
        std::vector<std::string> problems = DataLint::TextNameProblems(c.header, texts);
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

TEST(TextsLint, FoldersAndNames) {
    const int kFolders[] = {22,  34,  41,  57,  58,  66,  73,  93,  96,  110, 113, 116, 167,
                            181, 183, 185, 187, 191, 193, 219, 226, 230, 233, 235, 237};
    for (int n : kFolders) {
        const std::string& folder = Text(n);
        SCOPED_TRACE("folder text " + std::to_string(n) + " \"" + folder + "\"");
        ASSERT_FALSE(folder.empty());
        EXPECT_NE(folder.front(), '\\');
        EXPECT_NE(folder.back(), '\\');
        EXPECT_EQ(folder.find('/'), std::string::npos);
        EXPECT_EQ(folder.find(".."), std::string::npos);
        EXPECT_EQ(folder.find(':'), std::string::npos);
    }
    // File names carry no separator; sounds and pictures no extension either, since
    // the loaders add theirs.
    std::vector<int> files = {15,  16,  19,  35,  36,  67,  94,  97,  111, 112, 114, 184,
                              186, 188, 189, 190, 192, 197, 198, 231, 232, 234, 236, 238};
    for (int n = 23; n <= 32; ++n)
        files.push_back(n);
    for (int n = 42; n <= 63; ++n)
        files.push_back(n);
    for (int n = 74; n <= 108; ++n)
        if (n != 95 && n != 98)
            files.push_back(n);
    for (int n : files) {
        SCOPED_TRACE("file text " + std::to_string(n) + " \"" + Text(n) + "\"");
        EXPECT_FALSE(Text(n).empty());
        EXPECT_EQ(Text(n).find_first_of("\\/:"), std::string::npos);
        bool extensionless = (n >= 42 && n <= 63) || n >= 74;
        if (extensionless) {
            EXPECT_EQ(Text(n).find('.'), std::string::npos);
        }
    }
    const int kFolderFormats[] = {95,  98,  109, 117, 118, 119, 120, 168, 169, 170,
                                  171, 172, 173, 174, 175, 176, 177, 178, 179, 180,
                                  182, 194, 195, 220, 221, 227, 228, 229};
    for (int n : kFolderFormats)
        EXPECT_EQ(Text(n).rfind("%s\\", 0), 0u) << "text " << n << " \"" << Text(n) << "\"";
}

TEST(TextsLint, ConversionsFitTheirCallers) {
    const auto& signatures = DataLint::Signatures();
    for (int n = 0; n < DataLint::kTextCount; ++n) {
        std::string found;
        if (!DataLint::Conversions(Text(n), found)) {
            ADD_FAILURE() << "text " << n
                          << " has a conversion other than %s %d %c %%: " << Text(n);
            continue;
        }
        auto it = signatures.find(n);
        std::string callers = it == signatures.end() ? "" : it->second;
        std::string why;
        EXPECT_TRUE(CheckTextAgainstSignature(n, Text(n), &why))
            << "text " << n << " \"" << Text(n) << "\" reads " << found << ", its callers pass "
            << callers << ": " << why;
    }
}

TEST(TextsLint, LengthsWithTheLongestArguments) {
    for (const auto& [n, signature] : DataLint::Signatures()) {
        std::string out = FormatText(Text(n), DataLint::LongestArguments(signature));
        EXPECT_LT(out.size(), 256u) << "text " << n;
    }
    for (int n = 243; n < DataLint::kTextCount; ++n)
        EXPECT_LT(Text(n).size(), 256u) << "text " << n;
    // A payout names up to four seats; the longest deck word and a 14-letter bed.
    std::string message;
    for (int seat = 0; seat < 4; ++seat) {
        if (seat > 0)
            message = FormatText(Text(445), {message});
        message = FormatText(Text(444), {message, std::string(DataLint::kLongestName, 'W'),
                                         -2147483647 - 1, Text(244)});
    }
    for (int n : {446, 447})
        EXPECT_LT(FormatText(Text(n), {Text(383), std::string(14, 'W'), message}).size(), 256u)
            << "text " << n;
    // The related beds of a score-card tip, five of them.
    std::string list;
    for (int i = 0; i < 5; ++i)
        list += (i ? Text(556) : "") + std::string(14, 'W');
    std::string empty = FormatText(Text(541), {std::string(14, 'W')});
    for (int n : {554, 555}) {
        std::string tip = FormatText(Text(n), {empty, std::string(31, 'W'), list});
        EXPECT_LT(FormatText(Text(2), {tip}).size(), 256u) << "text " << n;
    }
}

TEST(TextsLint, KeyFamilies) {
    const std::vector<std::pair<int, int>> kFamilies = {{37, 37}, {68, 72}, {121, 166}, {199, 218}};
    for (auto [first, last] : kFamilies) {
        for (int n = first; n <= last; ++n) {
            EXPECT_FALSE(Text(n).empty()) << "key " << n;
            EXPECT_EQ(Text(n).find(Text(0)), std::string::npos) << "key " << n;
            for (int lower = first; lower < n; ++lower)
                EXPECT_FALSE(DataLint::KeyMatches(Text(n), Text(lower)))
                    << "key " << n << " \"" << Text(n) << "\" would be read as key " << lower;
        }
    }
}

TEST(TextsLint, ExhibitorNamesAndCounts) {
    std::set<std::string> names;
    for (int n = 452; n <= 471; ++n) {
        EXPECT_FALSE(Text(n).empty());
        EXPECT_TRUE(names.insert(Lower(Text(n))).second) << "name " << Text(n) << " twice";
    }
    for (int n = 472; n <= 483; ++n)
        EXPECT_FALSE(Text(n).empty()) << "count word " << n;
    // The formats that text 245 makes plural end with the singular noun.
    for (int n : {389, 390, 391, 400, 401, 408, 423, 433, 549, 550}) {
        const std::string& text = Text(n);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(text.back()))) << "text " << n;
        EXPECT_NE(text.back(), 's') << "text " << n;
    }
}

class TextsLintWidths : public ::testing::Test {
protected:
    DataLint::FontShelf fonts;
};

TEST_F(TextsLintWidths, EveryFontDrawsTheWholeCodePage) {
    // The 27 defined bytes of 0x80-0x9F, which names typed in Windows-1252 may hold.
    const std::string kDefined =
        "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92"
        "\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F";
    ASSERT_EQ(kDefined.size(), 27u);
    for (int n = 23; n <= 32; ++n) {
        ASSERT_TRUE(fonts.Font(n).IsLoaded()) << "font " << n;
        for (char c : kDefined)
            EXPECT_GT(fonts.Font(n).CharWidth(c), 0)
                << "font " << n << " has no glyph for byte " << int(uint8_t(c));
    }
}

TEST_F(TextsLintWidths, LabelsAndNamesFitTheirPlaces) {
    struct Limit {
        int font;
        int low, high;
        std::vector<int> texts;
    };
    // Button labels: the button pictures' widths less 8 pixels, in the button font.
    const std::vector<Limit> kLimits = {
        {23,
         0,
         128 - 8,
         {250, 269, 270, 271, 275, 276, 277, 289, 290, 291, 365, 366, 367, 368, 369, 370, 371}},
        {23,
         0,
         96 - 8,
         {251, 252, 253, 254, 255, 256, 257, 292, 298, 299, 307, 321, 358, 359, 360, 363, 364,
          440}},
        {25, 0, 62, {452, 453, 454, 455, 456, 457, 458, 459, 460, 461,
                     462, 463, 464, 465, 466, 467, 468, 469, 470, 471}},
        {29, 0, 253, {259, 266}},
        {32, 0, 134, {308, 309, 310, 311}},
        {31, 0, 70, {449, 450, 451}},
    };
    for (const Limit& limit : kLimits) {
        ASSERT_TRUE(fonts.Font(limit.font).IsLoaded()) << "font " << limit.font;
        for (int n : limit.texts) {
            int width = fonts.Width(limit.font, Text(n));
            EXPECT_LE(width, limit.high)
                << "text " << n << " \"" << Text(n) << "\" in font " << limit.font;
        }
    }
    // The full-screen label ends 10 pixels left of its box and must not run into the
    // windowed box's label column.
    EXPECT_LE(fonts.Width(29, Text(268)), 385 - 253) << Text(268);
    // Score lines with three-digit scores on the 100-pixel score card.
    for (int n : {389, 390, 391}) {
        std::string line = FormatText(Text(245), {FormatText(Text(n), {999})});
        EXPECT_LE(fonts.Width(24, line), 100 - 4) << line;
    }
    EXPECT_LE(fonts.Width(24, FormatText(Text(392), {99})), 100 - 4);
    // A level's caption under its tab on the levels page, in the level font.
    for (int number = 1; number <= 10; ++number) {
        std::string caption =
            FormatText(Text(273), {number, DataLint::ReadLevel(number).level->GetName()});
        EXPECT_LE(fonts.Width(30, caption), 164) << caption;
    }
}

}  // namespace

namespace {

// The room of the table's status box: the widest line it shows inside its frame.
constexpr int kStatusRoom = 296;
constexpr int kStatusFont = 31;
constexpr int kSeats = HovBoard::kSeatCount;

// Every line the table writes into its status box on one level, built from the texts
// as the callers build them, with the widest arguments they pass there: the widest
// exhibitor name, card name, deck word and the level's widest bed; counts of cards
// are one digit (hands hold at most six), points two. A payout names several seats at
// once: it is measured with the exhibitors of every table a player can meet.
class StatusLines {
public:
    StatusLines(DataLint::FontShelf& fonts, const HovLevel& level) : fonts_(fonts) {
        std::vector<std::string> names;
        for (int n = 452; n <= 471; ++n)
            names.push_back(Text(n));
        name_ = Widest(names);
        std::vector<std::string> seats = names;
        seats.push_back(Text(396));
        target_ = Widest(seats);
        seats.push_back(Text(397));
        subject_ = Widest(seats);
        std::vector<std::string> beds;
        for (int c = 0; c < level.GetCategoryCount(); ++c)
            beds.push_back(level.GetCategoryName(c));
        bed_ = Widest(beds);
        deck_ = Widest({Text(382), Text(383)});
        setBonus_ = level.GetSetBonus();
        allBonus_ = level.GetAllCategoriesBonus();
        handSize_ = level.GetHandSize();
        // A show bed holds up to its set size, or one of each plant of a collection,
        // each from a different seat at most: the human and the three widest names.
        for (int c = 0; c < level.GetCategoryCount(); ++c) {
            int size = level.GetSetSize(c) ? level.GetSetSize(c) : level.GetCategoryCards(c);
            bedSize_ = std::max(bedSize_, size);
        }
        // The tables a player can meet: either group, every portrait the player may
        // wear, and a player named like any exhibitor (or like none).
        std::vector<std::string> playerNames = names;
        playerNames.push_back("");
        for (int group = 0; group < 2; ++group)
            for (int p0 = 0; p0 < static_cast<int>(names.size()); ++p0)
                for (const std::string& playerName : playerNames) {
                    int portraits[HovBoard::kSeatCount];
                    HovBoard::ChooseSeatPortraits(p0, group, playerName, portraits);
                    std::vector<std::string> table = {Text(397)};
                    for (int s = 1; s < HovBoard::kSeatCount; ++s)
                        table.push_back(names[static_cast<size_t>(portraits[s])]);
                    tables_.push_back(table);
                }
        projects_ = level.GetProjectCount() > 0;
        kind7Value_ = level.GetKind7BonusValue() != 0 ? 1 : 0;
        const int counts[] = {level.GetKind6BonusCount(),  level.GetKind7BonusCount(),
                              level.GetKind9BonusCount(),  level.GetKind10BonusCount(),
                              level.GetKind11BonusCount(), level.GetKind12BonusCount(),
                              level.GetKind13BonusCount(), level.GetKind14BonusCount()};
        const int kinds[] = {6, 7, 9, 10, 11, 12, 13, 14};
        std::vector<std::string> cards;
        for (int i = 0; i < 8; ++i)
            if (counts[i] > 0) {
                kinds_.insert(kinds[i]);
                // The take prompt names one of kinds 6, 7, 9, 10 and 11.
                if (kinds[i] == 6)
                    cards.push_back(Text(372));
                else if (kinds[i] == 7)
                    cards.push_back(Text(373 + kind7Value_));
                else if (kinds[i] >= 9 && kinds[i] <= 11)
                    cards.push_back(Text(375 + kinds[i] - 9));
            }
        card_ = Widest(cards);
    }

    // Each line with the text that makes it.
    std::vector<std::pair<int, std::string>> All() const {
        std::vector<std::pair<int, std::string>> lines;
        auto add = [&](int n, const std::string& line) { lines.emplace_back(n, line); };
        for (int n : {399, 429, 430})
            add(n, Text(n));
        // The action cards' prompts and reports where the level deals the card.
        if (kinds_.count(7))
            add(406 + kind7Value_, Text(406 + kind7Value_));
        const std::pair<int, std::vector<int>> kPrompts[] = {
            {10, {413}}, {11, {416}}, {13, {418}}, {14, {421}}};
        for (const auto& [kind, texts] : kPrompts)
            if (kinds_.count(kind))
                for (int n : texts)
                    add(n, Text(n));
        std::vector<std::string> prefixes = {Text(399)};
        if (!card_.empty())
            prefixes.push_back(FormatText(Text(398), {card_}));
        for (int count : {1, 3}) {
            const std::string word = Text(count == 1 ? 243 : 244);
            for (const std::string& prefix : prefixes) {
                add(400, Plural(count, FormatText(Text(400), {prefix, count})) + ".");
                if (projects_)
                    add(403, Dot(FormatText(Text(403), {prefix, count, word})));
            }
            add(401, Dot(Plural(count, FormatText(Text(401), {count}))));
            add(402, Dot(FormatText(Text(402), {count, word})));
            if (projects_)
                add(404, Dot(FormatText(Text(404), {count, word})));
            for (int n : {409, 410})
                add(n, FormatText(Text(n), {Plural(count, FormatText(Text(408), {count})), name_}));
            add(434, FormatText(Text(434), {Plural(count, FormatText(Text(433), {count}))}));
            add(423,
                FormatText(Text(247), {Plural(count, FormatText(Text(423), {subject_, count}))}));
        }
        for (int n : {405, 431, 432})
            add(n, FormatText(Text(n), {name_}));
        if (kinds_.count(10)) {
            add(415, FormatText(Text(415), {subject_}));
            add(414, FormatText(Text(414), {name_, target_}));
        }
        if (kinds_.count(7))
            add(411 + kind7Value_, FormatText(Text(411 + kind7Value_), {name_, target_}));
        if (kinds_.count(11))
            add(417, FormatText(Text(417), {name_, target_, bed_}));
        if (kinds_.count(13)) {
            add(419, FormatText(Text(419), {name_, deck_, bed_}));
            add(420, FormatText(Text(420), {name_, name_, deck_, bed_}));
        }
        if (kinds_.count(14))
            add(422, FormatText(Text(422), {name_, deck_, bed_}));
        if (allBonus_ > 0) {
            add(424, FormatText(Text(424), {allBonus_}));
            add(425, FormatText(Text(425), {name_, allBonus_}));
        }
        // Sets laid from the hand: the levels without show beds; a lay-out scores at
        // most a six-card set of prize plants.
        for (int points : {1, 12}) {
            if (projects_)
                break;
            const std::string word = Text(points == 1 ? 243 : 244);
            for (int n : {426, 427})
                add(n, FormatText(Text(n), {subject_, deck_, bed_, points, word}));
            if (setBonus_ > 0)
                add(428, FormatText(Text(428), {subject_, deck_, bed_, points, setBonus_}));
        }
        std::string dealing = Text(442), dealingTo = FormatText(Text(443), {name_});
        std::string counting = Text(448);
        for (int card = 0; card < handSize_; ++card) {
            dealing = Dot(dealing);
            dealingTo = Dot(dealingTo);
        }
        add(442, dealing);
        add(443, dealingTo);
        // The countdown adds a dot a second until the first place shows, eight at most.
        for (int second = 0; second < 8; ++second)
            counting = Dot(counting);
        add(448, counting);
        // One planter up to every seat at the table, as far as the level's widest bed
        // holds that many plants.
        if (projects_)
            for (int planters = 1; planters <= std::min(bedSize_, kSeats); ++planters) {
                std::string widest;
                for (const std::vector<std::string>& table : tables_)
                    for (int seats = 1; seats < 1 << kSeats; ++seats) {
                        if (__builtin_popcount(seats) != planters)
                            continue;
                        for (int most = 0; most < kSeats; ++most) {
                            if ((seats >> most & 1) == 0)
                                continue;
                            const std::string line = Payout(table, seats, most);
                            if (Width(line) > Width(widest))
                                widest = line;
                        }
                    }
                add(446, widest);
            }
        return lines;
    }

    int Width(const std::string& line) const { return fonts_.Width(kStatusFont, line); }

private:
    std::string Widest(const std::vector<std::string>& texts) const {
        std::string widest;
        for (const std::string& text : texts)
            if (Width(text) > Width(widest))
                widest = text;
        return widest;
    }
    static std::string Dot(const std::string& line) { return FormatText(Text(246), {line}); }
    static std::string Plural(int count, const std::string& line) {
        return count == 1 ? line : FormatText(Text(245), {line});
    }
    // The payout of a full show bed as the board words it: one entry per planter (the
    // seats of the mask), one card each but the seat `most`, which planted the rest;
    // the bed's deck and name in front while the line fits, else the bare payout.
    std::string Payout(const std::vector<std::string>& table, int seats, int most) const {
        std::string message;
        const int cards = bedSize_ - __builtin_popcount(seats) + 1;
        for (int s = 0; s < kSeats; ++s) {
            if ((seats >> s & 1) == 0)
                continue;
            if (!message.empty())
                message = FormatText(Text(445), {message});
            const int points = 2 * (s == most ? cards : 1);
            message = FormatText(Text(444), {message, table[static_cast<size_t>(s)], points,
                                             Text(points == 1 ? 243 : 244)});
        }
        for (int n : {446, 447}) {
            const std::string deck =
                Widest({Text(n == 446 ? 382 : 384), Text(n == 446 ? 383 : 385)});
            const std::string whole = FormatText(Text(n), {deck, bed_, message});
            if (Width(whole) <= kStatusRoom)
                return whole;
        }
        return message;
    }

    DataLint::FontShelf& fonts_;
    std::string name_, target_, subject_, bed_, deck_, card_;
    // The exhibitors of every table a player can meet, the player first.
    std::vector<std::vector<std::string>> tables_;
    int setBonus_ = 0, allBonus_ = 0, handSize_ = 0, bedSize_ = 0, kind7Value_ = 0;
    bool projects_ = false;
    std::set<int> kinds_;
};

TEST_F(TextsLintWidths, EveryStatusLineFitsItsBox) {
    ASSERT_TRUE(fonts.Font(kStatusFont).IsLoaded());
    for (int number = 1; number <= 10; ++number) {
        DataLint::LevelFile file = DataLint::ReadLevel(number);
        ASSERT_NE(file.level, nullptr);
        StatusLines status(fonts, *file.level);
        for (const auto& [n, line] : status.All())
            EXPECT_LE(status.Width(line), kStatusRoom)
                << "level " << number << ", text " << n << ": \"" << line << "\" is "
                << status.Width(line) << " pixels wide";
    }
}

}  // namespace
namespace {
TEST_F(TextsLintWidths, ScratchMeasure) {
    const char* s = std::getenv("MEASURE");
    if (!s)
        return;
    std::string all = s;
    size_t start = 0;
    while (start <= all.size()) {
        size_t bar = all.find('|', start);
        std::string piece =
            all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        printf("%4d [%s]\n", fonts.Width(31, piece), piece.c_str());
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
}
}  // namespace
