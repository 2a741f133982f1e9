// The text table: the hidden built-in texts, the text-file reader and the lookup.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/resources/PakInterface.h"
#include "game/logic/BuiltInTextCodec.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/support/TempHome.h"

namespace {

using HovText::gFillPosition;
using HovText::gTextTable;
using HovText::kTextCount;

// The text table and its fill position are globals, so each test starts from the built-in texts
// alone. The host collects the message boxes the reader shows, and the tests compare them with
// texts formatted from the same table.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
    }
    // Rebuilding here keeps a test's changes from leaking into later suites. One test replaces
    // entry 0, for example, which every later read would use as its separator.
    void TearDown() override {
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
    }

    // Writes the file and reads it into first .. end - 1.
    bool Load(const std::string& content, int first, int end) {
        TamoTest::WriteWholeFile(home.Path("t.txt"), content);
        // The handle belongs to this helper, which closes it whether the read succeeded or not. A
        // failed open is reported with EXPECT and an early return, because the ASSERT macros work
        // only in functions that return void.
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(home.Path("t.txt"), "r");
        EXPECT_NE(file, nullptr);
        if (file == nullptr)
            return false;
        bool result = HovText::LoadTextFile(file, "t.txt", host, first, end);
        Tamo::gPakInterface->Close(file);
        return result;
    }
    // Builds the expected box text from the table entry itself, so the tests fix the message
    // number and its arguments but not the wording. It needs the built-in texts in place.
    std::string Message(int text, const std::vector<HovTextArgument>& arguments) {
        return FormatText(gTextTable[text], arguments);
    }

    TamoTest::TempHome home;
    TamoTest::FakePictureHost host;
};

TEST(BuiltInTexts, TheUnscrambledTableIsTheListEntryByEntry) {
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    // The built-in texts take entries 0 to 239, so the first text file has to start at 240.
    EXPECT_EQ(gFillPosition, 240);
    std::ifstream list(TamoTest::SourceDir() + "/data/texts/builtin.txt");
    ASSERT_TRUE(list);
    std::string line;
    int entries = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        int number = -1;
        std::string text;
        std::string error;
        // This has to stop the test: after a failed parse the number may still be -1, and the
        // lines below would use it as an index.
        ASSERT_TRUE(HovTextCodec::ParseLine(line, number, text, error)) << error;
        // The numbers in the list must run from 0 without gaps or repeats, since each is compared
        // with the count of entries read so far.
        EXPECT_EQ(number, entries);
        EXPECT_EQ(gTextTable[number], text) << number;
        ++entries;
    }
    EXPECT_EQ(entries, 240);
    // The escapes as the game needs them, independently of the parser.
    EXPECT_EQ(gTextTable[3], "%s\\%s");
    // Entry 0 is the separator the text-file reader looks for between key and value.
    EXPECT_EQ(gTextTable[0], "=");
    for (int n = 240; n < HovText::kTextCount; ++n)
        EXPECT_TRUE(gTextTable[n].empty()) << n;
}

TEST(BuiltInTexts, TheLineParserTakesCEscapesAndRefusesBadLines) {
    struct Case {
        const char* line;
        bool good;
        int number;
        std::string text;
    };
    // Number and text are parted by a tab, so "3 text" with a space is refused. The third case
    // mixes a hex escape, an octal escape and a zero byte; its expected text is built with a
    // length of 4, because a plain C string would end at the zero after "AA".
    const Case cases[] = {
        {"007\tplain", true, 7, "plain"},
        {"12\ta\\tb\\nc\\\\d\\\"e", true, 12, "a\tb\nc\\d\"e"},
        {"1\t\\x41\\101\\0z", true, 1, std::string("AA\0z", 4)},
        {"2\t", true, 2, ""},
        {"x\ttext", false, 0, ""},
        {"3 text", false, 0, ""},
        {"4\tends in \\", false, 0, ""},
        {"5\t\\q", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int number = -1;
        std::string text;
        std::string error;
        ASSERT_EQ(HovTextCodec::ParseLine(c.line, number, text, error), c.good) << error;
        // For a refused line only the result counts; what the outputs hold then is left open.
        if (c.good) {
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(text, c.text);
        }
    }
    // The transform undoes itself and changes the bytes.
    std::string bytes = "main.wad";
    HovTextCodec::Transform(bytes, 13);
    EXPECT_NE(bytes, "main.wad");
    HovTextCodec::Transform(bytes, 13);
    EXPECT_EQ(bytes, "main.wad");
}

TEST_F(TextFileTest, AGoodFileFillsItsRangeInOrderSkippingCommentsAndEmptyLines) {
    gFillPosition = 240;
    // The range 240 to 243 excludes its end, so three values fill it exactly. Keys match in either
    // case, as "T" and "t" show. In a value, backslash and n become a line feed, while any other
    // backslash stays, even as the last character.
    EXPECT_TRUE(Load("# comment\n\nT=one\nt=two\\nlines\nT=a\\n\\ and \\\n", 240, 243));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(gTextTable[240], "one");
    EXPECT_EQ(gTextTable[241], "two\nlines");
    // A backslash, n and another backslash: a line feed, then the backslash.
    EXPECT_EQ(gTextTable[242], "a\n\\ and \\");
    EXPECT_EQ(gFillPosition, 243);
}

TEST_F(TextFileTest, ATooShortFileShowsWhereItStopped) {
    gFillPosition = 240;
    EXPECT_FALSE(Load("T=a\nT=b\n", 240, 243));
    EXPECT_EQ(gTextTable[240], "a");
    EXPECT_EQ(gTextTable[241], "b");
    // Every ReadLine counts, the last one that finds the end too.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], Message(40, {242, 243, 3, std::string("t.txt")}));
}

TEST_F(TextFileTest, AWrongKeyStopsReadingAndShowsBothMessages) {
    gFillPosition = 240;
    // Comment and empty lines count in the line numbers.
    EXPECT_FALSE(Load("T=a\n#\n\nTX=b\nT=c\n", 240, 243));
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0], Message(6, {4, std::string("t.txt")}));
    EXPECT_EQ(host.boxes[1], Message(40, {241, 243, 4, std::string("t.txt")}));
    EXPECT_TRUE(gTextTable[241].empty());
}

TEST_F(TextFileTest, ALineWithoutSeparatorIsWrong) {
    gFillPosition = 240;
    EXPECT_FALSE(Load("T a\n", 240, 243));
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes[0], Message(6, {1, std::string("t.txt")}));
}

// With the one-character separator "=", skipping one character and skipping the whole separator
// look the same. The two-character "::" tells them apart: "T::x" yields ":x", because the value
// begins one past the position where the separator was found.
TEST_F(TextFileTest, TheValueStartsOneCharacterAfterTheSeparatorBegins) {
    gTextTable[0] = "::";
    gFillPosition = 240;
    // An empty key is a prefix of the key text too.
    EXPECT_TRUE(Load("T::x\n::y\nt::z\n", 240, 243));
    EXPECT_EQ(gTextTable[240], ":x");
    EXPECT_EQ(gTextTable[241], ":y");
}

TEST_F(TextFileTest, LinesPastTheTableAreRefused) {
    gFillPosition = kTextCount - 2;
    // The range has room for two values, so the third line meets position kTextCount. The load
    // fails with that single message although both entries were filled, and message 40 does not
    // follow.
    EXPECT_FALSE(Load("T=a\nT=b\nT=c\n", kTextCount - 2, kTextCount));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], Message(39, {kTextCount, 3, std::string("t.txt")}));
    EXPECT_EQ(gTextTable[kTextCount - 1], "b");
}

TEST_F(TextFileTest, AnEntryFilledTwiceIsStoredThenReadingStops) {
    gFillPosition = 240;
    // A non-empty entry counts as already filled. The new value still replaces "old", then message
    // 38 names entry 241 and reading ends.
    gTextTable[241] = "old";
    EXPECT_FALSE(Load("T=a\nT=b\nT=c\n", 240, 243));
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0], Message(38, {241, 2, std::string("t.txt")}));
    EXPECT_EQ(gTextTable[241], "b");
    // The position has moved on to 242 by the time reading stops, but the line count stays at 2
    // because no further line was read.
    EXPECT_EQ(host.boxes[1], Message(40, {242, 243, 2, std::string("t.txt")}));
}

TEST_F(TextFileTest, ASecondLoadFailsBeforeReadingALine) {
    gFillPosition = 243;
    EXPECT_FALSE(Load("T=a\nT=b\nT=c\n", 240, 243));
    ASSERT_EQ(host.boxes.size(), 1u);
    // When the fill position differs from the start of the range, the second argument is that
    // start, 240, and not the end as in the other tests.
    EXPECT_EQ(host.boxes[0], Message(40, {243, 240, 1, std::string("t.txt")}));
    EXPECT_TRUE(gTextTable[240].empty());
}

TEST_F(TextFileTest, ALineOfMoreThan1023CharactersIsReadAsTwo) {
    gFillPosition = 240;
    // "T=" and 1021 characters make 1023, the longest piece read at once. The following "T=tail"
    // stands on the same line of the file but arrives as a line of its own, so it needs its own
    // key to be accepted.
    std::string longValue(1021, 'x');
    EXPECT_TRUE(Load("T=" + longValue + "T=tail\nT=c\n", 240, 243));
    EXPECT_EQ(gTextTable[240], longValue);
    EXPECT_EQ(gTextTable[241], "tail");
    EXPECT_EQ(gTextTable[242], "c");
    // Three pieces filled the range; the file then ends where it should.
    EXPECT_EQ(gFillPosition, 243);
}

TEST(GetString, NumbersOutsideTheTableGiveAnEmptyText) {
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    // Both neighbours of the valid range are tried, -1 and kTextCount. The result is a C string,
    // so STREQ compares the characters and not the pointers.
    EXPECT_STREQ(GetString(-1), "");
    EXPECT_STREQ(GetString(HovText::kTextCount), "");
    EXPECT_STREQ(GetString(HovText::kTextCount), "");
    EXPECT_STREQ(GetString(13), "main.wad");
}

TEST(TextCase, OnlyAsciiLettersFold) {
    EXPECT_TRUE(HovText::EqualsIgnoringCase("ButtonFont", "BUTTONFONT"));
    // These two bytes differ by 0x20, just like an ASCII capital and its small letter, so a fold
    // that did not check for the range A to Z would wrongly call them equal.
    EXPECT_FALSE(HovText::EqualsIgnoringCase("\xC4", "\xE4"));
    EXPECT_TRUE(HovText::IsKeyPrefix("len", "Length"));
    EXPECT_FALSE(HovText::IsKeyPrefix("Lengths", "Length"));
    // Without folding, the small "a" would sort after the capital "A" and the result would be
    // positive. With folding, the third letters decide.
    EXPECT_LT(HovText::CompareIgnoringCase("abc", "ABD"), 0);
    EXPECT_EQ(HovText::CompareIgnoringCase("Abc", "aBC"), 0);
}

}  // namespace
