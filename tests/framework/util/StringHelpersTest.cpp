/*
 * Checks the text helpers: case mapping, wide and narrow conversion, trimming, searching, path
 * handling, number parsing and formatting. Case rules cover ASCII only and work on bytes, so other
 * bytes pass through unchanged. Path helpers take both '\' and '/' as separators. The parsers
 * report success as their return value and overwrite the output even on failure. The data folder
 * and the debug capture are process-wide, so the tests that set them also clear them.
 */
#include "framework/util/StringHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "platform/system/DebugOutput.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

TEST(StringHelpersTest, CaseMappingTouchesOnlyAsciiLetters) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    std::string upper = ToUpper(all), lower = ToLower(all);
    ASSERT_EQ(upper.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(all[i]);
        // ASCII upper- and lower-case letters lie 32 apart. The expected value is worked out by
        // hand, so it doesn't depend on the locale.
        unsigned char u = c >= 'a' && c <= 'z' ? c - 32 : c;
        unsigned char l = c >= 'A' && c <= 'Z' ? c + 32 : c;
        EXPECT_EQ(static_cast<unsigned char>(upper[i]), u) << int(c);
        EXPECT_EQ(static_cast<unsigned char>(lower[i]), l) << int(c);
    }
    // The explicit length 3 keeps the zero byte inside the string; the letter after it must be
    // mapped too.
    EXPECT_EQ(ToUpper(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(StringHelpersTest, WideAndNarrowAreExactInverses) {
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes.push_back(static_cast<char>(c));
    std::wstring wide = ToWide(bytes);
    ASSERT_EQ(wide.size(), 256u);
    // Byte and wide character share the same number, 0 to 255, with no code page between them.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(static_cast<int>(wide[c]), c);
    EXPECT_EQ(ToNarrow(wide), bytes);
    // One character without a byte of its own empties the whole result.
    EXPECT_EQ(ToNarrow(L"abc\u0100def"), "");
    // A wide character with all bits set has no single-byte form either.
    EXPECT_EQ(ToNarrow(std::wstring(1, static_cast<wchar_t>(-1))), "");
    EXPECT_EQ(ToNarrow(L""), "");
    // A long run of a non-ASCII byte shows that the length survives both conversions.
    std::string longText(20000, '\xE9');
    EXPECT_EQ(ToNarrow(ToWide(longText)), longText);
}

TEST(StringHelpersTest, TrimSpaces) {
    // The six ASCII white-space characters go from both ends, while the space inside "x y" stays.
    // Byte 0xA0, a no-break space in Latin-1, is not trimmed.
    const std::pair<std::string, std::string> cases[] = {
        {"  abc  ", "abc"},
        {"\t\n\v\f\r x y \r\n", "x y"},
        {" \t\r\n\v\f", ""},
        {"", ""},
        {"a", "a"},
        {"\xA0"
         "a\xA0",
         "\xA0"
         "a\xA0"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TrimSpaces(in), out) << in;
}

TEST(StringHelpersTest, LessIgnoringCaseFoldsToLowerThenComparesBytes) {
    EXPECT_FALSE(LessIgnoringCase("ABC", "abc"));
    EXPECT_FALSE(LessIgnoringCase("abc", "ABC"));
    EXPECT_TRUE(LessIgnoringCase("abc", "ABD"));
    // "ab" is a prefix of "abc", and the shorter text comes first.
    EXPECT_TRUE(LessIgnoringCase("AB", "abc"));
    EXPECT_FALSE(LessIgnoringCase("abc", "AB"));
    // '_' (0x5F) lies between the upper- and lower-case letters: folding to lower
    // puts it before every letter.
    EXPECT_TRUE(LessIgnoringCase("_", "A"));
    // 'A' folds to 0x61, above 0x5F. Folding to upper case would leave it at 0x41 and turn the
    // order round.
    EXPECT_FALSE(LessIgnoringCase("A", "_"));
    // Bytes above 127 compare as unsigned.
    EXPECT_TRUE(LessIgnoringCase("z", "\xE9"));

    // The map treats two keys as the same when neither is less than the other, so spellings that
    // differ only in case share one entry.
    std::map<std::string, int, LessIgnoringCaseOrder> names;
    names["Images\\Card.PNG"] = 1;
    EXPECT_EQ(names.count("IMAGES\\card.png"), 1u);
}

TEST(StringHelpersTest, FindIgnoringCase) {
    struct Case {
        const char* text;
        const char* part;
        int expected;
    };
    // The result is the index of the first match, or -1. An empty part is found at 0, but in an
    // empty text nothing is found, not even an empty part. In "aab" the search has to start again
    // at the second 'a' to find "ab" at 1.
    const Case cases[] = {
        {"Radeon HD", "hd", 7}, {"GeForce", "FORCE", 2}, {"abc", "abcd", -1}, {"abc", "", 0},
        {"", "", -1},           {"", "a", -1},           {"aab", "ab", 1},    {"xyz", "q", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindIgnoringCase(c.text, c.part), c.expected) << c.text << " / " << c.part;
}

TEST(StringHelpersTest, PathSplitting) {
    // The base name runs from after the last separator to the last dot behind it. The dot in
    // "a.b/c" belongs to the folder and cuts nothing; the one in ".hidden" is at the front and
    // leaves an empty name.
    const std::pair<std::string, std::string> baseNames[] = {
        {"a\\b.c\\d", "d"}, {"x.tar.gz", "x.tar"}, {"dir/file.txt", "file"}, {"plain", "plain"},
        {"a.b/c", "c"},     {"dir\\", ""},         {".hidden", ""},
    };
    for (const auto& [in, out] : baseNames)
        EXPECT_EQ(GetFileBaseName(in), out) << in;

    // The folder is the text before the last separator, without that separator, so "\x" gives an
    // empty folder just as a bare file name does.
    const std::pair<std::string, std::string> folders[] = {
        {"file.txt", ""}, {"a\\b/c.txt", "a\\b"}, {"a/b\\c", "a/b"}, {"\\x", ""}, {"a\\", "a"},
    };
    for (const auto& [in, out] : folders)
        EXPECT_EQ(GetFolderOf(in), out) << in;

    EXPECT_EQ(StripTrailingSeparator("a\\b\\"), "a\\b");
    EXPECT_EQ(StripTrailingSeparator("a/b/"), "a/b");
    EXPECT_EQ(StripTrailingSeparator("a\\\\"), "a\\");  // only one
    EXPECT_EQ(StripTrailingSeparator(""), "");
    // An empty path stays empty; adding a separator would turn "no folder" into the root.
    EXPECT_EQ(EnsureTrailingSeparator(""), "");
    EXPECT_EQ(EnsureTrailingSeparator("a"), "a\\");
    EXPECT_EQ(EnsureTrailingSeparator("a/"), "a/");
    EXPECT_EQ(EnsureTrailingSeparator("a\\"), "a\\");
}

TEST(StringHelpersTest, DataFolderAlwaysEndsInASeparator) {
    // Holds only as long as nothing in the process has set the folder before.
    EXPECT_EQ(GetDataFolder(), "");
    SetDataFolder("/home/u/.local/share/Hov/");
    EXPECT_EQ(GetDataFolder(), "/home/u/.local/share/Hov/");
    SetDataFolder("C:\\Data");
    EXPECT_EQ(GetDataFolder(), "C:\\Data\\");
    // Clears the process-wide folder again for whatever runs next.
    SetDataFolder("");
    EXPECT_EQ(GetDataFolder(), "");
    EXPECT_FALSE(IsWindows9x());
}

TEST(StringHelpersTest, ParseInt) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Failed cases expect 0, not a partial number. In "-x1f" the 'x' stands at index 1 after a
    // value of 0, so it switches to hex and gives -31. Numbers too large keep their low 32 bits:
    // 4294967297 is 2^32 + 1 and gives 1. The lowest int is written as -2147483647 - 1 because
    // 2147483648 alone doesn't fit an int.
    const Case cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"-45", true, -45},
        {"0x", true, 0},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"-x1f", true, -31},
        {"-x10", true, -16},
        {"x10", false, 0},   // 'x' must stand at index 1
        {"00x1", false, 0},  // ... and follow a zero value
        {"1x2", false, 0},
        {"0x1x", false, 0},
        {"12a", false, 0},  // hex digits only after 0x
        {"0xfg", false, 0},
        {"-", true, 0},
        {"", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"+1", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", true, -2147483647 - 1},  // wraps in 32 bits
        {"4294967297", true, 1},
        {"0xFFFFFFFF", true, -1},
        {"0x100000001", true, 1},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so an output left unwritten would show.
        int value = 12345;
        EXPECT_EQ(ParseInt(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(StringHelpersTest, ParseDouble) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Digits may be missing on either side of the dot, or on both. Exponents, commas, a plus sign
    // and spaces are refused, and a text that fails late, such as "-1.x", still gives 0.
    const Case cases[] = {
        {"0", true, 0.0},      {"12", true, 12.0},  {"-0.25", true, -0.25}, {"1.5", true, 1.5},
        {"1.", true, 1.0},     {".5", true, 0.5},   {".", true, 0.0},       {"3.125", true, 3.125},
        {"1.2.3", false, 0.0}, {"1e3", false, 0.0}, {"", false, 0.0},       {" 1", false, 0.0},
        {"+1", false, 0.0},    {"1,5", false, 0.0}, {"-1.x", false, 0.0},   {"0x10", false, 0.0},
    };
    for (const Case& c : cases) {
        double value = 99.0;
        EXPECT_EQ(ParseDouble(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
    }
    double value = 1.0;
    EXPECT_TRUE(ParseDouble("-", value));
    // -0.0 equals 0.0, so only the sign bit below shows that the minus was applied.
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(std::signbit(value));
    // Fraction digits add digit x 0.1^k one at a time, as the font files expect.
    EXPECT_TRUE(ParseDouble("0.1", value));
    EXPECT_EQ(value, 0.1);
    EXPECT_TRUE(ParseDouble("2.75", value));
    // Compared exactly, so the expected value is built with the same steps: 2, then 7 tenths, then
    // 5 hundredths.
    EXPECT_EQ(value, 2.0 + 7 * 0.1 + 5 * (0.1 / 10.0));
}

TEST(StringHelpersTest, ResolvePath) {
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    };
    // Each leading ".." takes one folder off the base: "C:\prog\data\" becomes "C:\prog\" before
    // "img\b.png" is added. A ".." further inside the path is kept as text. A path starting with
    // '\' keeps only the drive of the base, and one with its own drive ignores the base. A '\' in
    // either part makes every separator in the result a '\'.
    const Case cases[] = {
        {"fonts\\a.txt", "C:\\prog\\data\\", "C:\\prog\\data\\fonts\\a.txt"},
        {"..\\img\\b.png", "C:\\prog\\data\\", "C:\\prog\\img\\b.png"},
        {"\\x\\y.txt", "C:\\prog\\data\\", "C:\\x\\y.txt"},
        {"D:\\z", "C:\\prog\\data\\", "D:\\z"},
        {"sub/../c.txt", "C:\\prog\\data\\", "C:\\prog\\data\\sub\\..\\c.txt"},
        {"a.txt", "C:\\prog\\data\\", "C:\\prog\\data\\a.txt"},
        {".\\.\\a.txt", "C:\\prog\\data", "C:\\prog\\data\\a.txt"},  // base gets its separator
        {"..\\..\\a.txt", "C:\\prog\\data\\", "C:\\a.txt"},
        {"..\\..\\..\\a.txt", "C:\\prog\\data\\", "C:a.txt"},  // base emptied: loop ends
        {"..\\x\\a", "..\\", "..\\..\\x\\a"},                  // ".." in the base is kept
        {"fonts/a.txt", "data/", "data/fonts/a.txt"},
        {"../b/c", "/usr/share/x/", "/usr/share/b/c"},
        {"a\\b", "/usr/", "\\usr\\a\\b"},  // a '\' in the path picks '\' for all
        {"x/y", "", "x/y"},                // no base: nothing to resolve against
        {"x\\y", "", "x\\y"},
        {"/abs/f", "/usr/", "/abs/f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.path, c.base), c.expected) << c.path << " against " << c.base;
}

TEST(StringHelpersTest, FormatStringSizesAndBufferEdge) {
    EXPECT_EQ(FormatString("%d-%s-%c", 42, "x", 'y'), "42-x-y");
    EXPECT_EQ(FormatString("%s", ""), "");
    EXPECT_EQ(LastFormatTrace().heapPasses, 0);

    struct Case {
        std::size_t length;
        int heapPasses;
        std::size_t bufferSize;
    };
    // Up to 160 characters fit the first buffer without a heap pass. Longer text goes straight to
    // the first doubling of 160 that holds it, so 1000 takes one pass at 1280. The largest size is
    // 160 * 2^13 = 1310720.
    const Case cases[] = {
        {159, 0, 160}, {160, 0, 160},   {161, 1, 320},         {320, 1, 320},
        {321, 1, 640}, {1000, 1, 1280}, {1000000, 1, 1310720}, {1310720, 1, 1310720},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 'q');
        // A different last character shows whether the end of the text was cut off or overwritten.
        text[c.length - 1] = 'z';
        std::string formatted = FormatString("%s", text.c_str());
        EXPECT_EQ(formatted, text) << c.length;
        // The trace describes the latest format call, so it is read before another one is made.
        FormatTrace trace = LastFormatTrace();
        EXPECT_EQ(trace.heapPasses, c.heapPasses) << c.length;
        EXPECT_EQ(trace.bufferSize, c.bufferSize) << c.length;
    }

    // Longer than the last size: cut at it.
    std::string huge(1310720 + 5, 'h');
    std::string cut = FormatString("%s", huge.c_str());
    EXPECT_EQ(cut.size(), 1310720u);
    EXPECT_EQ(cut, huge.substr(0, 1310720));
}

TEST(StringHelpersTest, FormatStringVCanBeCalledWithOneArgumentList) {
    // A wrapper forwarding its own va_list must get the long text intact even though
    // the list is used for a second formatting pass.
    auto wrapper = [](const char* format, ...) {
        va_list args;
        va_start(args, format);
        std::string s = FormatStringV(format, args);
        va_end(args);
        return s;
    };
    // 500 characters exceed the first 160-byte buffer and force the second pass. The 9 after them
    // shows that the arguments behind the long one are still read correctly.
    std::string longArg(500, 'w');
    EXPECT_EQ(wrapper("%d:%s:%d", 7, longArg.c_str(), 9), "7:" + longArg + ":9");
}

TEST(StringHelpersTest, DebugPrintGoesToTheDebuggerOutput) {
    std::string captured;
    Platform::SetDebugCapture([&captured](std::string_view t) { captured += t; });
    DebugPrint("Loading took %d ms\r\n", 250);
    // Removed while captured still exists, because the lambda refers to it.
    Platform::SetDebugCapture(nullptr);
    EXPECT_NE(captured.find("Loading took 250 ms"), std::string::npos) << captured;
}

TEST(StringHelpersTest, PathExistsAndMakeFolders) {
    TamoTest::TempHome home;  // also the working folder
    EXPECT_FALSE(PathExists("a"));
    // Mixed separators in one path each start a new folder level, whatever the platform's own
    // separator is.
    MakeFolders("a\\b/c\\d");
    EXPECT_TRUE(std::filesystem::is_directory(home.Path("work/a/b/c/d")));
    EXPECT_TRUE(PathExists("a\\b"));
    EXPECT_TRUE(PathExists("a/b/c/d"));
    EXPECT_FALSE(PathExists("a\\x"));

    TamoTest::WriteWholeFile(home.Path("work/a/f.txt"), "x");
    EXPECT_TRUE(PathExists("a\\f.txt"));
    // Existing folders and a file in the way are failures that are ignored.
    MakeFolders("a\\b");
    // f.txt is a file, so no folder can be made below it; the call returns without reporting that.
    MakeFolders("a\\f.txt\\z");
    EXPECT_FALSE(PathExists("a\\f.txt\\z"));

    // A drive prefix is skipped, not made into a folder of that name.
    MakeFolders("C:\\data");
    EXPECT_FALSE(std::filesystem::exists(home.Path("work/C:")));

    // With an absolute path the leading separator has to be kept, or the folders would land below
    // the working folder.
    std::string absolute = home.Path("abs/one/two");
    MakeFolders(absolute);
    EXPECT_TRUE(std::filesystem::is_directory(absolute));
    EXPECT_TRUE(PathExists(absolute));
}

}  // namespace
}  // namespace Tamo
