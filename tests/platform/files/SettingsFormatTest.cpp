#include "platform/files/SettingsFormat.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(SettingsFormat, ReadsWhatAHandEditorMightLeave) {
    Tree tree;
    ASSERT_TRUE(Parse("tamo-settings 1\r\n# comment\r\n\r\n[Sub]\r\nv=4:%01%00%00%00\r\n", tree));
    ASSERT_EQ(tree.keys.size(), 1u);
    EXPECT_EQ(tree.keys[0].path, "Sub");
    ASSERT_EQ(tree.keys[0].values.size(), 1u);
    EXPECT_EQ(tree.keys[0].values[0].data, std::string("\x01\0\0\0", 4));

    EXPECT_TRUE(Parse("", tree));  // a file just created
    EXPECT_TRUE(tree.keys.empty());
    EXPECT_TRUE(Parse("tamo-settings 1", tree));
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

TEST(SettingsFormat, RejectsAnythingElseWhole) {
    const char* bad[] = {
        "[Sub]\nA=1:x\n",                           // no header
        "tamo-settings 2\n",                        // another version
        "garbage",                                  //
        "tamo-settings 1\nA=1:x\n",                 // value before any section
        "tamo-settings 1\n[Sub\n",                  // unterminated section
        "tamo-settings 1\n[Sub]\nA:1=x\n",          // no '=' before the type
        "tamo-settings 1\n[Sub]\nA=x:1\n",          // type not a number
        "tamo-settings 1\n[Sub]\nA=:1\n",           // type missing
        "tamo-settings 1\n[Sub]\nA=4294967296:\n",  // type too large
        "tamo-settings 1\n[Sub]\nA b=1:x\n",        // raw space
        "tamo-settings 1\n[Sub]\nA=1:x\ty\n",       // raw control byte
        "tamo-settings 1\n[Sub]\nA=1:%4\n",         // short escape
        "tamo-settings 1\n[Sub]\nA=1:%G0\n",        // not hex
        "tamo-settings 1\n[Sub]\nA=1:a=b\n",        // raw '=' in data
        "tamo-settings 1\n[S]ub]\n",                // raw ']' in a path
        "tamo-settings 1\n[Sub]\nA=1:x\nbroken",    // last line bad, no newline
    };
    for (const char* text : bad) {
        Tree tree;
        EXPECT_FALSE(Parse(text, tree)) << text;
        EXPECT_TRUE(tree.keys.empty()) << text;
    }
}

}  // namespace
