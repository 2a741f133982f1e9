// The checked formatter of game texts and its table of signatures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/logic/TextFormat.h"
#include "game/logic/TextTable.h"

namespace {

// Checks formatting from two sides: what the formatter makes of a format and its arguments, and
// whether each numbered text fits the signature that lists its argument kinds. Most tests go
// through FormatText, either with a format given directly or with a text number looked up in the
// shared table. Tests that use the table clear and rebuild it first, so none depends on what an
// earlier one left there. A refused format comes back whole, so a refusal shows as output equal to
// the format.
struct FormatCase {
    const char* name;
    std::string format;
    std::vector<HovTextArgument> arguments;
    std::string expected;
};

TEST(FormatText, FormatsWhatTheArgumentsMatchAndRefusesTheRest) {
    const std::string s = "a";
    // In the flags case, "%05.1s" cuts "abc" to "a" and pads it to five places with spaces, not
    // zeros, while "% u" adds no space because the conversion is unsigned. Surplus arguments are
    // ignored, but a missing one refuses the whole text, even the "%s" that could have been
    // filled.
    const FormatCase cases[] = {
        {"path", "%s\\%s", {std::string("fonts"), std::string("A.txt")}, "fonts\\A.txt"},
        {"number and percent", "%d%% of %s", {50, s}, "50% of a"},
        {"flags and width",
         "[%-4d|%05.1s|%x|%+i|%#X|% u]",
         {7, std::string("abc"), 255, 3, 171, 2},
         "[7   |    a|ff|+3|0XAB|2]"},
        {"a character", "<%c>", {65}, "<A>"},
        {"no conversions", "plain", {}, "plain"},
        {"fewer conversions than arguments", "%d.%d.%d.%d", {1, 0, 0, 1, 32}, "1.0.0.1"},
        {"a character 0 ends the text", "level1\\card%d%c.png", {3, 0}, "level1\\card3"},
        {"more conversions than arguments", "%s and %s", {s}, "%s and %s"},
        {"a text for a number", "%d", {s}, "%d"},
        {"a number for a text", "%s", {3}, "%s"},
        {"a text for a character", "%c", {s}, "%c"},
        {"%n", "%n", {1}, "%n"},
        {"a star width", "%*d", {1, 2}, "%*d"},
        {"a star precision", "%.*s", {1, s}, "%.*s"},
        {"a numbered argument", "%1$s", {s}, "%1$s"},
        {"length modifier l", "%ld", {1}, "%ld"},
        {"length modifier h", "%hd", {1}, "%hd"},
        {"length modifier z", "%zu", {1}, "%zu"},
        {"a float conversion", "%f", {1}, "%f"},
        {"a pointer", "%p", {1}, "%p"},
        {"four digits of width", "%1000d", {1}, "%1000d"},
        {"four digits of precision", "%.1000s", {s}, "%.1000s"},
        {"a percent at the end", "50%", {}, "50%"},
        {"the widest field", "%999d", {1}, std::string(998, ' ') + "1"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatText(c.format, c.arguments), c.expected);
    }
}

// The card faces' names: deck 1 ends in its letter, deck 0 in the zero character,
// which must end the name rather than stand in it (no archive entry holds a NUL).
TEST(FormatText, TheFaceNamesOfBothDecksEndWithoutANul) {
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    const std::string deck0 = FormatText(95, GetString(93), 3, "rose", 2, 0);
    const std::string deck1 = FormatText(95, GetString(93), 3, "rose", 2, 'h');
    EXPECT_EQ(deck0, "cards\\level3\\rose2");
    EXPECT_EQ(deck1, "cards\\level3\\rose2h");
    EXPECT_EQ(deck0.find('\0'), std::string::npos);
}

// The result is assigned to the same string that was passed as the argument, so "Dealing" must
// grow to "Dealing." and then "Dealing.." without the source being overwritten while it is read.
TEST(FormatText, TheResultIsANewTextThatMayExtendItsArgument) {
    std::string line = "Dealing";
    line = FormatText("%s.", {line});
    line = FormatText("%s.", {line});
    EXPECT_EQ(line, "Dealing..");
}

TEST(FormatText, TableTextsFormatWithTheirArgumentsAndComeBackWhenRefused) {
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    EXPECT_EQ(FormatText(3, "fonts", "Default.txt"), "fonts\\Default.txt");
    EXPECT_EQ(FormatText(20, "/home/p/", 3), "/home/p/profile3.dat");
    // A text the formatter refuses comes back as it is.
    HovText::gTextTable[4] = "broken %ld %s";
    EXPECT_EQ(FormatText(4, "x"), "broken %ld %s");
    // The table is shared by the whole process, so the altered entry 4 is put back before another
    // test can read it.
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
}

#ifdef NDEBUG
// A release build formats on, and notes the text for the whole runs to report.
TEST(TextSignatures, ACallerWithOtherKindsIsNotedOnce) {
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    // The record outlasts a single test, so the expectations build on what it already holds
    // instead of assuming it is empty.
    const std::vector<int> before = TextsCalledWithOtherKinds();
    EXPECT_EQ(FormatText(20, "/home/p/", 3), "/home/p/profile3.dat");
    EXPECT_EQ(TextsCalledWithOtherKinds(), before);
    // Text 3 takes two texts: an int in the second place is refused, and is noted.
    EXPECT_EQ(FormatText(3, "fonts", 7), GetString(3));
    // A second mismatched call, this time one argument short, must not add another 3.
    FormatText(3, "fonts");
    std::vector<int> after = before;
    if (std::find(after.begin(), after.end(), 3) == after.end())
        after.push_back(3);
    // The comparison depends on order, and the record is expected in ascending order: a 3 appended
    // to {20} has to become {3, 20}.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(TextsCalledWithOtherKinds(), after);
}
#else
TEST(TextSignaturesDeathTest, ACallerWithOtherKindsStopsADebugBuild) {
    // In this style the child process runs the test binary again from the start instead of
    // continuing from a fork, which is more reliable when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    EXPECT_DEATH(FormatText(3, "fonts", 7), "differ from the text's signature");
}
#endif

// Text 9 has the signature "iiiii", so four "%d" fit as a prefix, while "%d.%d (%s)" fails at its
// third conversion, which wants a text where the signature has an int. "%%" uses up no argument,
// so it passes in text 6.
TEST(TextSignatures, ATextMatchesWhenItsConversionsArePrefixOfItsSignature) {
    struct Case {
        int number;
        const char* text;
        bool good;
    };
    const Case cases[] = {
        {3, "%s\\%s", true},
        {3, "%s", true},
        {3, "%d\\%s", false},
        {3, "%s\\%s\\%s", false},
        {9, "%d.%d.%d.%d", true},
        {9, "%d.%d (%s)", false},
        {95, "%s\\level%d\\%s%d%c", true},
        {6, "Line %d of %s: 100%%", true},
        {6, "Line %ld", false},
        // Without a signature a text holds no '%' at all.
        {13, "main.wad", true},
        {13, "100%%", false},
        {557, "%s %s", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_EQ(CheckTextAgainstSignature(c.number, c.text, &why), c.good) << why;
    }
    EXPECT_EQ(TextSignature(13), nullptr);
    EXPECT_STREQ(TextSignature(9), "iiiii");
}

// Editing a built-in text so that its conversions change kind or outnumber its signature fails
// here, as does putting a '%' in a text that has no signature.
TEST(TextSignatures, EveryBuiltInTextMatchesItsSignature) {
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    for (int n = 0; n < HovText::kBuiltInCount; ++n) {
        std::string why;
        EXPECT_TRUE(CheckTextAgainstSignature(n, HovText::gTextTable[n], &why))
            << n << ": " << HovText::gTextTable[n] << ": " << why;
    }
}

}  // namespace
