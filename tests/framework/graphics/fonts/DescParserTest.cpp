// The command language: cutting files into commands, tokenizing, quotes, defines,
// value readers and the bounds on nesting and resolved size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/fonts/DescParser.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

// Records every command as text with its line, and fails on the word "FAIL".
class RecordingParser : public DescParser {
public:
    // The casts of command[0] rely on the first element being a text, which ExecuteLine ensures by
    // refusing a line that begins with a list. Recording comes before the FAIL check, so a failing
    // command still appears in the lists.
    bool ExecuteCommand(ListDataElement& command) override {
        commands.push_back(ValueToText(command));
        // The line and text are copied while the command runs, because the parser clears both once
        // the file is done.
        lines.push_back(currentLineNumber);
        texts.push_back(currentCommandText);
        if (static_cast<SingleDataElement&>(command[0]).value == "FAIL")
            return SetError("failed here");
        // A small define command, enough to fill defineMap for the tests. Names are stored as
        // written and must be in capitals, since a lookup of nest has to find NEST.
        if (static_cast<SingleDataElement&>(command[0]).value == "DEF" && command.Count() == 3) {
            auto value = std::make_unique<ListDataElement>();
            if (command[2].isList) {
                // List values are resolved when they are defined, so later changes to the names
                // inside do not reach them. If resolving fails, nothing is stored and the file
                // stops.
                if (!ResolveDefines(static_cast<ListDataElement&>(command[2]), *value))
                    return false;
                defineMap[static_cast<SingleDataElement&>(command[1]).value] = std::move(value);
            } else {
                // A single text is copied unresolved, quotes included; the readers deal with it
                // when the define is used.
                defineMap[static_cast<SingleDataElement&>(command[1]).value] = command[2].Clone();
            }
        }
        return true;
    }
    // These three grow together, one entry per command. Load does not clear them, so a test that
    // loads repeatedly clears what it compares.
    std::vector<std::string> commands;
    std::vector<int> lines;
    std::vector<std::string> texts;
};

class DescParserTest : public ::testing::Test {
protected:
    // Overwrites the same file each time but keeps the parser, so defines and recorded commands
    // from an earlier load are still there in the next.
    bool Load(const std::string& content) {
        TamoTest::WriteWholeFile(home.Path("work/d.txt"), content);
        return parser.LoadFile("d.txt");
    }
    TamoTest::TempHome home;
    RecordingParser parser;
};

// The expected commands are in the form of ValueToText: elements separated by a comma and a blank,
// lists in parentheses, quotes kept.
struct FileCase {
    const char* name;
    const char* content;
    std::vector<std::string> commands;
};

TEST_F(DescParserTest, FilesAreCutIntoCommands) {
    // By default only a semicolon outside quotes, or the end of the file, finishes a command. A
    // number sign starts a comment only as the first non-blank character of a line.
    const FileCase cases[] = {
        {"empty", "", {}},
        {"comments and blank lines", "# one\n\n   # two\r\n\t\n", {}},
        {"semicolons end commands", "a 1;b 2", {"(a, 1)", "(b, 2)"}},
        {"one per line with semicolons", "a 1;\r\nb 2;\n", {"(a, 1)", "(b, 2)"}},
        // A line feed does not end a command: it separates values like a blank.
        {"lines alone do not end commands", "a 1\nb 2\n", {"(a, 1, b, 2)"}},
        {"semicolon in quotes", "a 'x;y' \"p;q\"", {"(a, 'x;y', \"p;q\")"}},
        {"indented comment", "   # gone\na", {"(a)"}},
        {"comment line inside a command", "a\n  # gone\nb", {"(a, b)"}},
        {"number sign later is text", "a #b", {"(a, #b)"}},
        {"leading blanks dropped", "   a   b  ", {"(a, b)"}},
        {"command over lines", "a (1\n  2\n  3);", {"(a, (1, 2, 3))"}},
        {"no final semicolon", "a", {"(a)"}},
        {"escaped quote in quotes", "a 'it\\'s'", {"(a, 'it's')"}},
    };
    for (const FileCase& c : cases) {
        // The parser is shared by the cases, so the commands of the one before have to go.
        parser.commands.clear();
        EXPECT_TRUE(Load(c.content)) << c.name;
        EXPECT_EQ(parser.commands, c.commands) << c.name;
        // Position and text return to zero and empty after a file, so an error raised later cannot
        // cite a command that is already finished.
        EXPECT_EQ(parser.currentLineNumber, 0) << c.name;
        EXPECT_TRUE(parser.currentCommandText.empty()) << c.name;
    }
}

TEST_F(DescParserTest, WithTheSecondOptionAnUnindentedLineStartsACommand) {
    parser.optionFlags =
        DescParser::kSemicolonEndsCommand | DescParser::kUnindentedLineStartsCommand;
    ASSERT_TRUE(Load("a 1\n  2\n\nb\n# c\n\td;e\n"));
    // An unindented comment ends the command before it too.
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(a, 1, 2)", "(b)", "(d)", "(e)"}));
    EXPECT_EQ(parser.lines, (std::vector<int>{1, 4, 6, 6}));
}

// The stored text keeps its inner line feeds but not the closing semicolon or the blanks in front.
// The line is counted at the first character that is not blank.
TEST_F(DescParserTest, ACommandReportsTheLineOfItsFirstCharacter) {
    ASSERT_TRUE(Load("# head\n\nfirst (1\n2\n3);\n  second;\n"));
    ASSERT_EQ(parser.lines.size(), 2u);
    EXPECT_EQ(parser.lines[0], 3);
    EXPECT_EQ(parser.texts[0], "first (1\n2\n3)");
    EXPECT_EQ(parser.lines[1], 6);
}

// The failing command is recorded, the one after it is not. Its error text survives the load,
// while the line number is reset as it is after a success.
TEST_F(DescParserTest, TheFirstFailingCommandStopsTheFile) {
    EXPECT_FALSE(Load("a;\nFAIL;\nb;\n"));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(a)", "(FAIL)"}));
    EXPECT_EQ(parser.errorText, "failed here");
    EXPECT_EQ(parser.currentLineNumber, 0);
}

// The empty error text lets a caller tell a file that could not be read from one with a bad
// command.
TEST_F(DescParserTest, AMissingFileFailsSilently) {
    EXPECT_FALSE(parser.LoadFile("nothing-here.txt"));
    EXPECT_TRUE(parser.errorText.empty());
}

struct TokenCase {
    const char* text;
    bool ok;
    const char* result;  // ValueToText of the list, or the error
};

TEST_F(DescParserTest, TokenizerCases) {
    // A list may open at the start, after a separator or right after another list, but not
    // directly after a word: (a)(b) is accepted and a(b) refused. A backslash takes the next
    // character literally, so an escaped parenthesis is text, and one at the very end is dropped.
    const TokenCase cases[] = {
        {"a b,c\td", true, "(a, b, c, d)"},
        {"(a)(b)", true, "((a), (b))"},
        {"x (1 (2 3)) y", true, "(x, (1, (2, 3)), y)"},
        {"a(b)", false, "Unexpected List Start"},
        {"a)", false, "Unexpected List End"},
        {"(a", false, "Unterminated List"},
        {"'a", false, "Unterminated Single Quotes"},
        {"\"a", false, "Unterminated Double Quotes"},
        {"'a\"b' \"c'd\"", true, "('a\"b', \"c'd\")"},
        {"a\\ b", true, "(a b)"},
        {"'a b'", true, "('a b')"},
        {"a\\", true, "(a)"},
        {"\\(x", true, "((x)"},
    };
    for (const TokenCase& c : cases) {
        ListDataElement list;
        // Cleared so that a failing case is compared with its own message.
        parser.errorText.clear();
        bool ok = parser.TokenizeLine(c.text, list, false);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(ok ? DescParser::ValueToText(list) : parser.errorText, c.result) << c.text;
    }
}

TEST_F(DescParserTest, ABackslashOutsideQuotesInAFileJoinsWords) {
    ASSERT_TRUE(Load("a b\\ c"));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(a, b c)"}));
}

// The list that holds the whole line does not count towards the 32. The 33rd opening parenthesis
// gives the same message as a misplaced one.
TEST_F(DescParserTest, ListsNestAtMost32Deep) {
    auto nested = [](int depth) {
        return "a " + std::string(depth, '(') + "x" + std::string(depth, ')');
    };
    ListDataElement ok;
    EXPECT_TRUE(parser.TokenizeLine(nested(32), ok, false));
    ListDataElement tooDeep;
    EXPECT_FALSE(parser.TokenizeLine(nested(33), tooDeep, false));
    EXPECT_EQ(parser.errorText, "Unexpected List Start");
}

// A blank line is a success that runs nothing, whereas a line whose first element is a list has no
// command word and fails.
TEST_F(DescParserTest, ExecuteLineNeedsACommandWord) {
    EXPECT_TRUE(parser.ExecuteLine("   "));
    EXPECT_TRUE(parser.commands.empty());
    EXPECT_FALSE(parser.ExecuteLine("(a) b"));
    EXPECT_EQ(parser.errorText, "Missing Command");
}

// Only a text that begins with a quote is changed. The results fit one rule: a quote of the
// enclosing kind is dropped unless it directly follows another, so \"a\"\"b\" keeps one in the
// middle and four in a row leave three.
TEST(DescParserStatic, Unquote) {
    const std::pair<const char*, const char*> cases[] = {
        {"'abc'", "abc"},   {"\"a\"\"b\"", "a\"b"}, {"''", "'"}, {"''''", "'''"},
        {"plain", "plain"}, {"a'b'", "a'b'"},       {"", ""},    {"'it\"s'", "it\"s"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DescParser::Unquote(in), out) << in;
}

// The first character alone decides: a digit, a sign or a quote. An immediate is taken as it
// stands and not looked up as a define, which is why 9x counts and _1 does not.
TEST(DescParserStatic, IsImmediate) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true},   {"9x", true},    {"-1", true}, {"+5", true},  {"'q'", true},
        {"\"q", true}, {"name", false}, {"", false},  {"_1", false},
    };
    for (const auto& [text, immediate] : cases)
        EXPECT_EQ(DescParser::IsImmediate(text), immediate) << text;
}

class DefinesTest : public DescParserTest {
protected:
    // The defines go in through a real file load, so the tests below read them from the same map
    // the commands fill. NEST is stored already resolved, with the quotes of q gone.
    void SetUp() override {
        ASSERT_TRUE(Load("DEF NUMS (1 2 3);\nDEF ONE 7;\nDEF NEST ((1 2) 'q');\n"));
    }
    ListDataElement Tokens(const std::string& text) {
        ListDataElement list;
        EXPECT_TRUE(parser.TokenizeLine(text, list, false)) << text;
        return list;
    }
};

// One element for each way through: a define becomes its list, a quoted text loses its quotes and
// halves the doubled one, 5 and -x are immediates and pass unchanged, and nest is found as NEST
// whatever its case.
TEST_F(DefinesTest, ResolvingReplacesNamesAndUnquotes) {
    ListDataElement source = Tokens("NUMS 'a''b' 5 -x nest");
    ListDataElement out;
    ASSERT_TRUE(parser.ResolveDefines(source, out));
    EXPECT_EQ(DescParser::ValueToText(out), "((1, 2, 3), a'b, 5, -x, ((1, 2), q))");
}

// Lookup ignores case, but the message keeps the spelling of the source.
TEST_F(DefinesTest, AnUndefinedNameIsNamedAsWritten) {
    ListDataElement source = Tokens("1 Missing");
    ListDataElement out;
    EXPECT_FALSE(parser.ResolveDefines(source, out));
    EXPECT_EQ(parser.errorText, "Unable to Dereference \"Missing\"");

    std::vector<std::string> texts;
    parser.errorText.clear();
    EXPECT_FALSE(parser.GetStringList(SingleDataElement("Gone"), texts));
    EXPECT_EQ(parser.errorText, "Unable to Dereference \"Gone\"");
}

TEST_F(DefinesTest, ValueReaders) {
    std::string text;
    EXPECT_TRUE(parser.GetString(SingleDataElement("'x y'"), text));
    EXPECT_EQ(text, "x y");
    EXPECT_TRUE(parser.GetString(SingleDataElement("one"), text));
    EXPECT_EQ(text, "7");
    // A define that holds a list is no string, and neither is a list given directly.
    EXPECT_FALSE(parser.GetString(SingleDataElement("NUMS"), text));
    EXPECT_FALSE(parser.GetString(ListDataElement(), text));

    std::vector<int> ints;
    EXPECT_TRUE(parser.GetIntList(SingleDataElement("nums"), ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(parser.GetIntList(Tokens("0x1F -4 ONE"), ints));
    EXPECT_EQ(ints, (std::vector<int>{31, -4, 7}));
    // A plus sign makes an immediate but not a readable integer here. The values before the bad
    // one stay in the output, so a caller must check the result before using the list.
    EXPECT_FALSE(parser.GetIntList(Tokens("1 +2"), ints));
    EXPECT_EQ(ints, (std::vector<int>{1}));

    std::vector<double> doubles;
    EXPECT_TRUE(parser.GetDoubleList(Tokens("0.5 -1 2."), doubles));
    EXPECT_EQ(doubles, (std::vector<double>{0.5, -1.0, 2.0}));

    // A single define is no list; a list element in a list of texts spoils it.
    std::vector<std::string> texts;
    parser.errorText.clear();
    EXPECT_FALSE(parser.GetStringList(SingleDataElement("ONE"), texts));
    // A value of the wrong kind fails without a text, unlike an undefined name, so the calling
    // command can supply its own message.
    EXPECT_TRUE(parser.errorText.empty());
    EXPECT_FALSE(parser.GetStringList(SingleDataElement("NEST"), texts));
    EXPECT_TRUE(texts.empty());

    ListDataElement list;
    EXPECT_TRUE(parser.GetList(SingleDataElement("Nums"), list));
    EXPECT_EQ(DescParser::ValueToText(list), "(1, 2, 3)");
    EXPECT_FALSE(parser.GetList(SingleDataElement("ONE"), list));
    EXPECT_TRUE(parser.errorText.empty());
}

// D0 holds 2 values, and each later define holds two copies of the one before plus the lists
// around them: 2, 6, 14, and in general 2 to the power n + 2, less 2. In D15 the first D14 brings
// the count to 65535, so the second cannot fit.
TEST_F(DescParserTest, DefinesResolveToAtMost65536Elements) {
    // Each define doubles the one before. D14 holds 65534 values (lists and texts
    // counted alike); D15 would hold twice that, and its second D14 is refused.
    std::string content = "DEF D0 (1 1);\n";
    for (int i = 1; i <= 16; ++i)
        content += "DEF D" + std::to_string(i) + " (D" + std::to_string(i - 1) + " D" +
                   std::to_string(i - 1) + ");\n";
    EXPECT_FALSE(Load(content));
    EXPECT_EQ(parser.errorText, "Unable to Dereference \"D14\"");
    EXPECT_NE(parser.FindDefine("D14"), nullptr);
    // The refused define leaves no partial value behind.
    EXPECT_EQ(parser.FindDefine("D15"), nullptr);
}

// Nesting has to be checked again on resolving, because each line is shallow enough by itself and
// the depth arises only when A is put in its place.
TEST_F(DescParserTest, ResolvedValuesNestAtMost32Deep) {
    // A holds 31 levels; one list around it makes 32, two would make 33.
    const std::string deep = std::string(31, '(') + "1" + std::string(31, ')');
    EXPECT_TRUE(Load("DEF A " + deep + ";\nDEF B (A);\n"));
    EXPECT_FALSE(Load("DEF A " + deep + ";\nDEF B ((A));\n"));
    EXPECT_EQ(parser.errorText, "Unable to Dereference \"A\"");
}

TEST(ListDataElementTest, CopiesAreDeepAndSelfAssignmentKeepsTheList) {
    ListDataElement list;
    list.Append(std::make_unique<SingleDataElement>("a"));
    auto inner = std::make_unique<ListDataElement>();
    inner->Append(std::make_unique<SingleDataElement>("b"));
    list.Append(std::move(inner));

    ListDataElement copy(list);
    // Changing the original after the copy shows that the two share no elements.
    static_cast<SingleDataElement&>(list[0]).value = "changed";
    EXPECT_EQ(DescParser::ValueToText(copy), "(a, (b))");

    ListDataElement& alias = copy;
    // Source and target are the same object, so an assignment that emptied its own list before
    // copying would lose everything.
    copy = alias;
    EXPECT_EQ(DescParser::ValueToText(copy), "(a, (b))");

    // Cloning through the base class must still yield a list with its inner list, not a bare
    // element.
    std::unique_ptr<DataElement> clone = copy.Clone();
    EXPECT_TRUE(clone->isList);
    EXPECT_EQ(DescParser::ValueToText(*clone), "(a, (b))");
}

}  // namespace
}  // namespace Tamo
