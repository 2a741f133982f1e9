#include "platform/files/SettingsFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Platform::SettingsFormat;

std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

TEST(SettingsFormat, WritesTheDocumentedText) {
    Tree tree;
    SetValue(AddKey(tree, ""), "Volume", 4, std::string("\x10\x00\x00\x00", 4));
    Key& sub = AddKey(tree, "Test3D\\Deeper");
    SetValue(sub, "Name", 1, std::string("A b=c%\0", 7));
    SetValue(sub, "", 3, "");
    EXPECT_EQ(Serialise(tree),
              "tamo-settings 1\n"
              "[]\n"
              "Volume=4:%10%00%00%00\n"
              "[Test3D\\Deeper]\n"
              "Name=1:A%20b%3Dc%25%00\n"
              "=3:\n");
}

TEST(SettingsFormat, EveryByteRoundTripsInPathsNamesAndData) {
    Tree tree;
    const std::string all = AllBytes();
    Key& key = AddKey(tree, all);
    SetValue(key, all, 0xffffffffu, all);
    SetValue(key, "[x]", 7, "\r\n\n");
    SetValue(AddKey(tree, "#not a comment"), "=", 0, "# neither");

    Tree back;
    ASSERT_TRUE(Parse(Serialise(tree), back));
    EXPECT_EQ(back, tree);
}

// A line that starts with '#' is a comment: a value name that starts with one must
// be written so that it is not, while a '#' elsewhere stays as files have it.
TEST(SettingsFormat, AValueNameStartingWithAHashSurvivesARewrite) {
    Tree read;
    ASSERT_TRUE(Parse("tamo-settings 1\n[]\n%23x=1:y\na#b=1:#\n", read));
    ASSERT_EQ(read.keys.size(), 1u);
    ASSERT_EQ(read.keys[0].values.size(), 2u);
    EXPECT_EQ(read.keys[0].values[0].name, "#x");
    EXPECT_EQ(read.keys[0].values[1].name, "a#b");

    Key& key = read.keys[0];
    SetValue(key, "#", 4, "");
    SetValue(key, "##", 4, "#");
    EXPECT_EQ(Serialise(read), "tamo-settings 1\n[]\n%23x=1:y\na#b=1:#\n%23=4:\n%23#=4:#\n");
    // Twice over: what a rewrite writes reads back as it was.
    Tree back;
    ASSERT_TRUE(Parse(Serialise(read), back));
    EXPECT_EQ(back, read);
    Tree again;
    ASSERT_TRUE(Parse(Serialise(back), again));
    EXPECT_EQ(again, read);
}

TEST(SettingsFormat, ReadsWhatAHandEditorMightLeave) {
    Tree tree;
    std::vector<std::size_t> skipped = {99};
    ASSERT_TRUE(
        Parse("\xEF\xBB\xBF# saved by hand\r\ntamo-settings 1 \r\n# comment\r\n\r\n"
              "[Sub]\t\r\nv=4:%01%00%00%00  \r\n",
              tree, &skipped));
    EXPECT_TRUE(skipped.empty());
    ASSERT_EQ(tree.keys.size(), 1u);
    EXPECT_EQ(tree.keys[0].path, "Sub");
    ASSERT_EQ(tree.keys[0].values.size(), 1u);
    EXPECT_EQ(tree.keys[0].values[0].data, std::string("\x01\0\0\0", 4));

    EXPECT_TRUE(Parse("", tree));  // a file just created
    EXPECT_TRUE(tree.keys.empty());
    EXPECT_TRUE(Parse("tamo-settings 1", tree));
    EXPECT_TRUE(Parse("\xEF\xBB\xBF", tree));
    EXPECT_TRUE(tree.keys.empty());
}

TEST(SettingsFormat, RepeatsMergeWithoutRegardToCase) {
    Tree tree;
    ASSERT_TRUE(Parse("tamo-settings 1\n[Sub]\nA=1:x\n[]\n[sub]\na=1:y\nB=3:z\n", tree));
    ASSERT_EQ(tree.keys.size(), 2u);
    const Key* sub = FindKey(tree, "SUB");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->path, "Sub");
    ASSERT_EQ(sub->values.size(), 2u);
    EXPECT_EQ(sub->values[0], (Value{"A", 1, "y"}));
    EXPECT_EQ(sub->values[1], (Value{"B", 3, "z"}));
}

TEST(SettingsFormat, RejectsWholeWhatIsNotASettingsFile) {
    const std::string bad[] = {
        "[Sub]\nA=1:x\n",            // no header
        "tamo-settings 2\n[Sub]\n",  // another version
        "garbage",                   //
        std::string("\x7f"
                    "ELF\x02\x01\0\0\ntamo-settings 1\n",
                    20),
        "\xEF\xBB\xBF\xEF\xBB\xBFtamo-settings 1\n",  // a second mark is not ours
    };
    for (const std::string& text : bad) {
        Tree tree;
        std::vector<std::size_t> skipped;
        EXPECT_FALSE(Parse(text, tree, &skipped)) << text;
        EXPECT_TRUE(tree.keys.empty()) << text;
        EXPECT_TRUE(skipped.empty()) << text;
    }
}

// One bad line costs that line alone: the values before and after it are kept,
// and its number is reported.
TEST(SettingsFormat, SkipsALineThatDoesNotParseAndKeepsTheRest) {
    const std::string bad[] = {
        "A:1=x",            // no '=' before the type
        "A=x:1",            // type not a number
        "A=:1",             // type missing
        "A=4294967296:",    // type too large
        "A b=1:x",          // raw space
        "A=1:x\ty",         // raw control byte
        "A=1:%4",           // short escape
        "A=1:%G0",          // not hex
        "A=1:a=b",          // raw '=' in data
        "A=1:\xc3\xa9",     // raw byte above 0x7E
        {"\0\x01\x02", 3},  // binary
    };
    for (const std::string& line : bad) {
        const std::string text = "tamo-settings 1\n[Sub]\nBefore=1:b\n" + line +
                                 "\nAfter=1:a\n[Other]\nC=3:c";  // the last line has no newline
        Tree tree;
        std::vector<std::size_t> skipped;
        ASSERT_TRUE(Parse(text, tree, &skipped)) << line;
        EXPECT_EQ(skipped, std::vector<std::size_t>{4}) << line;
        const Key* sub = FindKey(tree, "Sub");
        ASSERT_NE(sub, nullptr) << line;
        EXPECT_EQ(sub->values, (std::vector<Value>{{"Before", 1, "b"}, {"After", 1, "a"}})) << line;
        ASSERT_NE(FindKey(tree, "Other"), nullptr) << line;
        EXPECT_EQ(FindKey(tree, "Other")->values, (std::vector<Value>{{"C", 3, "c"}})) << line;
    }
}

// A section line that does not parse takes the values below it along, up to the
// next good section: they must not land in the key above.
TEST(SettingsFormat, ValuesBelowABadSectionAreSkippedWithIt) {
    const char* badSections[] = {"[Sub", "[S]ub]", "[S b]", "[%ZZ]"};
    for (const char* section : badSections) {
        const std::string text = std::string("tamo-settings 1\nV=1:orphan\n[Top]\nA=1:x\n") +
                                 section + "\nB=1:y\n\n# note\nC=1:z\n[Next]\nD=1:w\n";
        Tree tree;
        std::vector<std::size_t> skipped;
        ASSERT_TRUE(Parse(text, tree, &skipped)) << section;
        EXPECT_EQ(skipped, (std::vector<std::size_t>{2, 5, 6, 9})) << section;
        ASSERT_EQ(tree.keys.size(), 2u) << section;
        EXPECT_EQ(tree.keys[0].values, (std::vector<Value>{{"A", 1, "x"}})) << section;
        EXPECT_EQ(tree.keys[1].values, (std::vector<Value>{{"D", 1, "w"}})) << section;
    }
}

// Names are found through a case-folded index, which must follow every change.
TEST(SettingsFormat, LookupsFollowAddsReplacesAndDeletes) {
    Tree tree;
    for (int i = 0; i < 300; ++i) {
        Key& key = AddKey(tree, "Key" + std::to_string(i));
        EXPECT_TRUE(SetValue(key, "V" + std::to_string(i), 4, "x"));
        EXPECT_TRUE(SetValue(key, "W", 1, "y"));
    }
    EXPECT_EQ(tree.keys.size(), 300u);
    EXPECT_EQ(&AddKey(tree, "KEY7"), &tree.keys[7]);
    Key& key = *FindKey(tree, "kEy123");
    EXPECT_EQ(key.path, "Key123");
    EXPECT_FALSE(SetValue(key, "v123", 4, "x"));  // already stored as given
    EXPECT_TRUE(SetValue(key, "v123", 4, "z"));
    EXPECT_EQ(key.values[0], (Value{"V123", 4, "z"}));
    EXPECT_TRUE(DeleteValue(key, "V123"));
    EXPECT_FALSE(DeleteValue(key, "V123"));
    EXPECT_EQ(FindValue(key, "V123"), nullptr);
    ASSERT_NE(FindValue(key, "w"), nullptr);  // moved up one place
    EXPECT_EQ(FindValue(key, "w")->data, "y");
    EXPECT_TRUE(SetValue(key, "V123", 3, "back"));
    EXPECT_EQ(key.values.back(), (Value{"V123", 3, "back"}));
    EXPECT_EQ(FindKey(tree, "Key300"), nullptr);
}

}  // namespace
