// The levels: the level-file reader, the limits the game relies on, the class loaders
// and the level tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/PakInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/BadLines.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "platform/system/DebugOutput.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

// Reads from the source tree, so the tests work on the shipped data itself. Files are numbered 1
// to 10, while the level indexes run from 0 to 9.
std::string ShippedLevel(int number) {
    return TamoTest::ReadWholeFile(TamoTest::SourceDir() + "/data/levels/level" +
                                   std::to_string(number) + ".txt");
}

// Element i is line i + 1 of the file, and a final newline adds no empty element. The limit test
// relies on this to turn a position into a line number.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Ends every line with a newline, the last one too, so a line pushed onto the list becomes a line
// of its own at the end of the file.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Builds the expected box from the same text table the game uses, so the tests follow a change of
// its wording. The texts must have been built first, as SetUp does.
std::string BadLine(int line, const std::string& file) {
    return FormatText(HovTexts::kBadLine, line, file);
}

class LevelFileTest : public ::testing::Test {
protected:
    // The text table is global, so it is rebuilt for each test and nothing a former test put there
    // can reach the messages expected here.
    void SetUp() override {
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
    }

    // Writes the bytes and reads them into `level` under the name "t.txt".
    bool Read(const std::string& content, HovLevel& level) {
        TamoTest::WriteWholeFile(home.Path("t.txt"), content);
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(home.Path("t.txt"), "r");
        // A check that does not stop the test, with a return by hand after it: the ASSERT macros
        // can only be used in functions that return void.
        EXPECT_NE(file, nullptr);
        if (file == nullptr)
            return false;
        // The reader gets the name for its messages apart from the open file, so the boxes say
        // "t.txt" and not the changing path of the temporary home.
        bool result = HovLevel::ParseLevelFile(&host, file, &level, "t.txt");
        Tamo::gPakInterface->Close(file);
        return result;
    }

    // The fixture is made anew for each test, but the host's boxes pile up within one. Tests that
    // read several levels in a loop therefore clear them in each round, or expect none at all.
    TamoTest::TempHome home;
    TamoTest::FakeGameHost host;
};

// The smallest playable level: the lines a test adds go after it.
const std::string kPlayableHead = "CategoryCount=3\n";  // 1
const std::string kPlayableRest =
    "PlaysPerTurn=1\n"             // 2
    "ScoreTarget=20\n"             // 3
    "HandSize=4\n"                 // 4
    "CardsPerCategory=1,2,3\n"     // 5
    "SetSizes=2,0,0\n"             // 6
    "CopiesPerDeck=8,2,2,2,1,1\n"  // 7: 8 + 4 + 6 + 2 + 2 + 3 = 25 cards
    "CardImageNames=a,b,c\n"       // 8
    "Name=Small\n";                // 9
// Head and rest are separate so that a test can write the count differently or put lines between
// them. Both must be defined above this line, as globals of one file are initialised in order.
const std::string kPlayable = kPlayableHead + kPlayableRest;

TEST_F(LevelFileTest, CommentsAndBlankLinesLeaveTheDefaults) {
    HovLevel level(4);
    // Without a name and a category count the level is refused (below), but what was
    // read is kept: here nothing.
    EXPECT_FALSE(Read("# only a comment\n\n#Name=x\n", level));
    EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(0, "t.txt")});
    EXPECT_EQ(level.GetIndex(), 4);
    EXPECT_EQ(level.GetName(), "");
    EXPECT_EQ(level.GetCategoryCount(), 0);
    EXPECT_EQ(level.GetProgress(), -1);
    EXPECT_TRUE(level.IsLocked());
    EXPECT_EQ(level.GetComputerRiskScale(), 30);
    // An untouched place holds -1, -1, 0, 0. The test of the incomplete group below relies on
    // these defaults to tell which values were written.
    EXPECT_EQ(level.GetScoreCardPlaces(5)[0], -1);
    EXPECT_EQ(level.GetScoreCardPlaces(5)[1], -1);
    EXPECT_EQ(level.GetScoreCardPlaces(5)[2], 0);
}

TEST_F(LevelFileTest, AKeyIsTheLowestNumberedKeyTextItIsAPrefixOf) {
    HovLevel level(0);
    // "=" alone sets the name (121); "cat" is CategoryCount; "kind1" is Kind10BonusCount
    // (131) before Kind11..14; "CategoryNames" is a whole key and a prefix of 157, 158.
    EXPECT_TRUE(Read("cat=3\n" + kPlayableRest +
                         "=The name\nDESC= a text\nkind1=2\nGameMode=2\n"
                         "CategoryNames=a,b,c\nscoretarget=7\n",
                     level));
    // The text after << is only evaluated when the check fails, that is when there is a box, so
    // element 0 exists whenever it is read. The same holds for the other checks of this form.
    EXPECT_TRUE(host.boxes.empty()) << host.boxes[0];
    EXPECT_EQ(level.GetName(), "The name");
    // The value is everything after the separator, with its leading blank kept.
    EXPECT_EQ(level.GetDescription(), " a text");
    EXPECT_EQ(level.GetCategoryCount(), 3);
    EXPECT_EQ(level.GetKind10BonusCount(), 2);
    EXPECT_EQ(level.GetCategoryName(1), "b");
    // Still empty, which shows that the list went to the first matching key alone and not also to
    // the longer keys that begin with the same letters.
    EXPECT_EQ(level.GetCategoryName2(1), "");
    // The later line wins over the 20 of the playable rest, and its lower-case key matches as
    // well.
    EXPECT_EQ(level.GetScoreTarget(), 7);
}

TEST_F(LevelFileTest, ListsTakeExactlyTheirElementsAndNameTheLineOtherwise) {
    struct Case {
        const char* name;
        std::string line;
        bool good;
        std::vector<int> effects;
    };
    // A surplus number is dropped and a missing one reads as 0, but either makes the line a bad
    // one. The last row shows how lenient the numbers themselves are: " +4x" is 4 and "0009" is 9.
    const Case cases[] = {
        {"three of three", "CategoryEffects=1,2,3", true, {1, 2, 3}},
        {"four of three", "CategoryEffects=1,2,3,4", false, {1, 2, 3}},
        {"two of three: the third reads 0", "CategoryEffects=4,5", false, {4, 5, 0}},
        {"atoi: blanks, signs, trailing text", "CategoryEffects= +4x,5 ,0009", true, {4, 5, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.boxes.clear();
        HovLevel level(0);
        EXPECT_EQ(Read(kPlayable + "# between\n\n" + c.line + "\n", level), c.good);
        if (c.good) {
            EXPECT_TRUE(host.boxes.empty());
        } else {
            EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(12, "t.txt")});
        }
        // Checked for the bad lines as well, since what could be read from them stays in the
        // level.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(level.GetCategoryEffect(i), c.effects[i]) << i;
    }
}

// Names differ from numbers here: a missing number becomes 0, while a missing name repeats the one
// before it, so "two" also serves category 2. The line is reported all the same.
TEST_F(LevelFileTest, StringListsRepeatTheLastElementWhenShort) {
    HovLevel level(0);
    EXPECT_FALSE(Read(kPlayable + "CategoryNames3=one,two\n", level));
    EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(10, "t.txt")});
    EXPECT_EQ(level.GetCategoryName3(0), "one");
    EXPECT_EQ(level.GetCategoryName3(1), "two");
    EXPECT_EQ(level.GetCategoryName3(2), "two");
}

TEST_F(LevelFileTest, AGroupWithoutItsInnerSeparatorKeepsTheRestOfItsValues) {
    HovLevel level(0);
    // Group 0 whole, group 1 two values, group 2 nothing left: 0 then kept.
    EXPECT_FALSE(Read(kPlayable + "ScoreCardPlaces=1,2,3,4,5,6\n", level));
    EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(10, "t.txt")});
    const int* g0 = level.GetScoreCardPlaces(0);
    const int* g1 = level.GetScoreCardPlaces(1);
    const int* g2 = level.GetScoreCardPlaces(2);
    EXPECT_EQ(std::vector<int>(g0, g0 + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(g1, g1 + 4), (std::vector<int>{5, 6, 0, 0}));
    // Reading the missing group put a 0 over the first default of -1; the other three are the
    // defaults. Group 1 kept 5 and 6 and has 0 in its last two places, as the defaults have.
    EXPECT_EQ(std::vector<int>(g2, g2 + 4), (std::vector<int>{0, -1, 0, 0}));
}

// The playable level already sums 1 + 2 + 3 = 6. The second line must give 1 + 4 + 2 = 7, not 13,
// so the sum has to be reset whenever the key is read.
TEST_F(LevelFileTest, EachDeckSizeLineStartsTheSumAgain) {
    HovLevel level(0);
    EXPECT_TRUE(Read(kPlayable + "CardsPerCategory=1,4,2\n", level)) << host.boxes[0];
    EXPECT_EQ(level.GetDeckSize(), 7);
    EXPECT_EQ(level.GetCategoryCards(1), 4);
}

TEST_F(LevelFileTest, AHashOutsideTheFirstColumnIsNoComment) {
    HovLevel level(0);
    EXPECT_FALSE(Read(kPlayable + " #Name=x\nName=#y\n", level));
    EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(10, "t.txt")});
    EXPECT_EQ(level.GetName(), "#y");
}

TEST_F(LevelFileTest, BadLinesCostOnlyThemselvesAndCountEveryLine) {
    HovLevel level(0);
    EXPECT_FALSE(Read("no separator\n\n# c\nNoSuchKey=1\n" + kPlayable + "Name=kept\n", level));
    EXPECT_EQ(host.boxes, (std::vector<std::string>{BadLine(1, "t.txt"), BadLine(4, "t.txt")}));
    EXPECT_EQ(level.GetName(), "kept");
}

// A carriage return left on a line would end up in its last value, giving "Windows\r" or "c\r".
// That is why the name and the last of the three category names are the ones compared.
TEST_F(LevelFileTest, ACrlfFileOnDiskReadsLikeAnArchiveEntry) {
    HovLevel level(0);
    std::string crlf;
    for (char c : kPlayable + "Name=Windows\nCategoryNames=a,b,c\n") {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    EXPECT_TRUE(Read(crlf, level));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(level.GetName(), "Windows");
    EXPECT_EQ(level.GetCategoryName(2), "c");
}

// The second argument is the deck. Category 0 gives 2 on deck 0 and 2 + 3 = 5 on deck 1; category
// 2, with no reward of its own, still gets the 3 on deck 1.
TEST_F(LevelFileTest, TheDeckOneSetRewardAddsItsExtra) {
    HovLevel level(0);
    EXPECT_TRUE(Read(kPlayable + "SetRewards=2,1,0\nDeck1SetRewardExtra=3\n", level));
    EXPECT_EQ(level.GetSetReward(0, 0), 2);
    EXPECT_EQ(level.GetSetReward(0, 1), 5);
    EXPECT_EQ(level.GetSetReward(2, 1), 3);
}

TEST_F(LevelFileTest, EveryShippedLevelReadsWithoutAMessage) {
    for (int number = 1; number <= 10; ++number) {
        SCOPED_TRACE(number);
        HovLevel level(number - 1);
        EXPECT_TRUE(Read(ShippedLevel(number), level));
        // The boxes are not cleared between the levels, so a message from one level also fails the
        // checks of those after it. The lowest number traced is the one to look at.
        EXPECT_TRUE(host.boxes.empty()) << host.boxes[0];
        EXPECT_GT(level.GetCategoryCount(), 0);
        EXPECT_FALSE(level.GetName().empty());
    }
}

// One copy of a shipped level per limit, each broken once: exactly one text 6 on the
// expected line. A limit over several keys names the last line of its first key.
TEST_F(LevelFileTest, EachBrokenLimitShowsExactlyItsLine) {
    const std::vector<std::string> base = SplitLines(ShippedLevel(10));
    // Finds the line that starts with the key. The separator is part of the search so that
    // CategoryNames does not find CategoryNames2. A key the level lacks fails the test and gives
    // -1, which is no valid line.
    auto lineOf = [&](const std::string& key) {
        for (std::size_t i = 0; i < base.size(); ++i) {
            if (base[i].rfind(key + "=", 0) == 0)
                return static_cast<int>(i) + 1;
        }
        ADD_FAILURE() << key;
        return -1;
    };
    struct Case {
        const char* name;
        std::string key;      // the line replaced ("" appends `value` as a line)
        std::string value;    // the new line
        std::string lineKey;  // the key whose line is named; "end": the appended line
    };
    const int count = static_cast<int>(base.size());
    // A category needs its set size in cards or, where that is 0, its number of different cards.
    // Needs of 1 and 5 are refused, while the small level above has 2, 2 and 3. A set size above 0
    // also demands a single kind of card. All these name the SetSizes line, even when
    // CardsPerCategory was changed. The relations are six rows of six: the first list has a 1 in
    // row 0, column 0, the second in row 0, column 1 and row 1, column 0.
    const Case cases[] = {
        {"CategoryCount above 6", "CategoryCount", "CategoryCount=7", "CategoryCount"},
        {"CategoryCount below 0", "CategoryCount", "CategoryCount=-1", "CategoryCount"},
        {"another CategoryCount after a list", "", "CategoryCount=5", "end"},
        {"need 1: a set of one", "SetSizes", "SetSizes=1,3,2,2,0,0", "SetSizes"},
        {"need 5: a collection of five", "CardsPerCategory", "CardsPerCategory=1,1,1,1,5,3",
         "SetSizes"},
        {"a set of two different cards", "CardsPerCategory", "CardsPerCategory=2,1,1,1,4,3",
         "SetSizes"},
        {"a negative count", "Kind9BonusCount", "Kind9BonusCount=-1", "Kind9BonusCount"},
        {"a negative progress bonus", "ProgressBonus", "ProgressBonus=-2", "ProgressBonus"},
        {"a negative set size", "SetSizes", "SetSizes=3,3,2,2,0,-1", "SetSizes"},
        {"a negative set reward", "SetRewards", "SetRewards=1,1,1,-1,1,1", "SetRewards"},
        {"a negative copy count", "CopiesPerDeck", "CopiesPerDeck=10,10,9,9,2,3,2,2,2,2,1,-1",
         "CopiesPerDeck"},
        {"a negative deck-1 extra", "Deck1SetRewardExtra", "Deck1SetRewardExtra=-1",
         "Deck1SetRewardExtra"},
        {"no plays per turn", "PlaysPerTurn", "PlaysPerTurn=0", "PlaysPerTurn"},
        {"too few cards for the deal", "HandSize", "HandSize=20", "CopiesPerDeck"},
        {"too many cards for the search", "CopiesPerDeck",
         "CopiesPerDeck=200,200,90,90,2,3,2,2,2,2,1,1", "CopiesPerDeck"},
        {"too few bonus cards for the deal", "BonusCardsPerPlayer", "BonusCardsPerPlayer=7",
         "BonusCardsPerCategory"},
        {"a kind-7 value of 2", "Kind7BonusValue", "Kind7BonusValue=2", "Kind7BonusValue"},
        {"a kind the mode never resolves", "Kind6BonusCount", "Kind6BonusCount=1", "GameMode"},
        {"game mode 3", "GameMode", "GameMode=3", "GameMode"},
        {"five projects", "ProjectCount", "ProjectCount=5", "ProjectCount"},
        {"capacity 5", "Capacity", "Capacity=5", "Capacity"},
        {"set target 7", "SetTarget", "SetTarget=7", "SetTarget"},
        {"sparkle row 10", "CategoryEffects", "CategoryEffects=1,9,5,3,10,0", "CategoryEffects"},
        {"score target 0", "ScoreTarget", "ScoreTarget=0", "ScoreTarget"},
        {"a category needing itself", "CategoryRelations",
         "CategoryRelations=1,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,1,0,0,0,0,"
         "0,0",
         "CategoryRelations"},
        {"a cycle of two", "CategoryRelations",
         "CategoryRelations=0,1,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
         "0,0",
         "CategoryRelations"},
        {"an empty picture name", "CardImageNames", "CardImageNames=rose,,dahlia,lily,cottage,herb",
         "CardImageNames"},
        {"a picture name out of the folder", "CardImageNames",
         "CardImageNames=rose,..\\x,dahlia,lily,cottage,herb", "CardImageNames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the unbroken level, so that a single limit is broken at a time.
        std::vector<std::string> lines = base;
        if (c.key.empty())
            lines.push_back(c.value);
        else
            lines[lineOf(c.key) - 1] = c.value;
        // An appended line follows the last of the base, hence count + 1. Otherwise the line is
        // looked up in the base, whose numbering a replacement does not change.
        int expected = c.lineKey == "end" ? count + 1 : lineOf(c.lineKey);
        host.boxes.clear();
        HovLevel level(9);
        EXPECT_FALSE(Read(JoinLines(lines), level));
        // Comparing the whole list also shows that one broken limit sets off no second message.
        EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(expected, "t.txt")});
        // Even after a count of 7 or -1 the refused level keeps a count within its bounds, so
        // loops over its categories stay in range.
        EXPECT_LE(level.GetCategoryCount(), HovLevel::kMaxCategories);
        EXPECT_GE(level.GetCategoryCount(), 0);
    }
}

TEST_F(LevelFileTest, ALimitOnAKeyNoLineSetNamesLineZero) {
    HovLevel level(0);
    // Every key but ScoreTarget and the counts: the default 0 breaks the limit.
    EXPECT_FALSE(
        Read("CategoryCount=3\nCardImageNames=a,b,c\nCardsPerCategory=1,2,3\nSetSizes=2,0,0\n"
             "CopiesPerDeck=8,2,2,2,1,1\nHandSize=4\nPlaysPerTurn=1\nName=x\n",
             level));
    // No line holds the key, so there is no number to give, and 0 takes its place.
    EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(0, "t.txt")});
}

TEST_F(LevelFileTest, APlayableLevelNeedsItsPictureNames) {
    HovLevel level(0);
    EXPECT_FALSE(Read(kPlayableHead + "Name=x\nScoreTarget=20\nPlaysPerTurn=1\nHandSize=4\n"
                                      "CardsPerCategory=1,2,3\nSetSizes=2,0,0\n"
                                      "CopiesPerDeck=8,2,2,2,1,1\n",
                      level));
    EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(0, "t.txt")});
}

TEST_F(LevelFileTest, WithoutCategoriesListsChangeNothingAndTheGameLimitsAreNotAsked) {
    HovLevel level(0);
    // The lists come before the count and find no category to fill, so their wrong lengths are no
    // error. The explicit count of 0 then makes it a level without a game, which may lack plays,
    // hand and target.
    EXPECT_TRUE(Read(
        "Name=Empty\nCardImageNames=\nSetSizes=1\nCategoryRelations=1\nCategoryCount=0\n", level));
    EXPECT_TRUE(host.boxes.empty()) << host.boxes[0];
    EXPECT_EQ(level.GetSetSize(0), 0);
    EXPECT_EQ(level.GetCategoryRelation(0), 0);
}

// A file that names no level and sets no category count (an empty one, say) would be a
// nameless tab that holds no progress and sends a new player on to the next level.
TEST_F(LevelFileTest, ALevelWithoutItsNameOrItsCategoryCountIsRefused) {
    struct Case {
        const char* name;
        std::string content;
        bool good;
    };
    const Case cases[] = {
        {"an empty file", "", false},
        {"a name only", "Name=Lonely\n", false},
        {"a count only", "CategoryCount=0\n", false},
        {"an empty name", "Name=\nCategoryCount=0\n", false},
        {"a name and no categories", "Name=Rest\nCategoryCount=0\n", true},
        {"a playable level with an empty name", kPlayable + "Name=\n", false},
        {"a playable level", kPlayable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.boxes.clear();
        HovLevel level(0);
        EXPECT_EQ(Read(c.content, level), c.good);
        if (c.good)
            EXPECT_TRUE(host.boxes.empty()) << host.boxes[0];
        else
            EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(0, "t.txt")});
    }
}

// List lines before the category count describe no category yet: they are accepted and
// change nothing, and the count that follows is read as any number is.
TEST_F(LevelFileTest, ListLinesBeforeTheCategoryCountChangeNothingAndTheCountIsRead) {
    HovLevel level(0);
    // The count is given twice, the second time after the lists. Repeating the same number is
    // accepted, whereas the limit test shows that a different one at that point is a bad line.
    EXPECT_TRUE(Read("Name=Late count\nCategoryNames=x,y,z\nCopiesPerDeck=9,9,9,9,9,9\n" +
                         kPlayable + "CategoryCount=3\n",
                     level));
    EXPECT_TRUE(host.boxes.empty()) << host.boxes[0];
    EXPECT_EQ(level.GetCategoryCount(), 3);
    EXPECT_EQ(level.GetCategoryName(0), "");
    // 8 comes from the playable level and not from the early line of nines, which was read while
    // there was no category.
    EXPECT_EQ(level.GetCopiesPerDeck(0), 8);
    EXPECT_EQ(level.GetCardImageName(2), "c");
    EXPECT_EQ(level.GetDeckSize(), 6);

    // Picture names read before the count set none: the level has no faces.
    host.boxes.clear();
    HovLevel unnamed(0);
    EXPECT_FALSE(Read("Name=x\nCardImageNames=a,b,c\n" + kPlayableHead +
                          "PlaysPerTurn=1\nScoreTarget=20\nHandSize=4\nCardsPerCategory=1,2,3\n"
                          "SetSizes=2,0,0\nCopiesPerDeck=8,2,2,2,1,1\n",
                      unnamed));
    EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(2, "t.txt")});
    EXPECT_EQ(unnamed.GetCardImageName(0), "");
}

// A level file full of bad lines: every line is in the log, but the player sees the
// first three and one box for the rest.
TEST_F(LevelFileTest, ManyBadLinesShowAFewBoxesAndOneForTheRest) {
    std::string log;
    // The capture holds a reference to the local log, so it has to be taken off again before the
    // test returns.
    Platform::SetDebugCapture([&log](std::string_view text) { log += text; });
    struct Case {
        int badLines;
        std::vector<std::string> boxes;
    };
    const std::string file = "t.txt";
    // The two head lines put the first bad line at 3. With four bad lines the fourth is shown as
    // itself, since a box for the rest would save nothing; with 2000 the last box counts 2000 - 3
    // = 1997.
    const Case cases[] = {
        {4, {BadLine(3, file), BadLine(4, file), BadLine(5, file), BadLine(6, file)}},
        {2000,
         {BadLine(3, file), BadLine(4, file), BadLine(5, file),
          "... and 1997 more lines of t.txt could not be read."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badLines);
        host.boxes.clear();
        log.clear();
        std::string content = "Name=Noisy\nCategoryCount=0\n";
        for (int i = 0; i < c.badLines; ++i)
            content += "no separator here\n";
        HovLevel level(0);
        EXPECT_FALSE(Read(content, level));
        EXPECT_EQ(host.boxes, c.boxes);
        // The last bad line, number 2002 in the long case, is in the log although no box showed
        // it.
        EXPECT_NE(log.find(BadLine(2 + c.badLines, file) + "\n"), std::string::npos);
        // One line of log for each bad line and nothing besides: the box for the rest adds none.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.badLines);
    }
    Platform::SetDebugCapture(nullptr);
}

// The box for the rest words it as the main texts do; the music list, read before them,
// gets the same words from the program.
TEST_F(LevelFileTest, TheBoxForTheRestTakesItsWordsFromTheTexts) {
    // The test overwrites an entry of the global table, so the entry is kept and put back at the
    // end.
    const std::string kept = HovText::gTextTable[HovTexts::kMoreBadLines];
    struct Case {
        const char* text;
        std::string box;
    };
    const Case cases[] = {
        {"%d more bad lines in %s.", "5 more bad lines in t.txt."},
        {"", "... and 5 more lines of t.txt could not be read."},
    };
    for (const Case& c : cases) {
        HovText::gTextTable[HovTexts::kMoreBadLines] = c.text;
        std::vector<std::string> boxes;
        HovBadLines lines([&boxes](const std::string& box) { boxes.push_back(box); }, "t.txt",
                          HovTexts::kBadLine);
        // Five lines more than are shown one by one, which is the 5 in the expected words.
        for (int line = 1; line <= HovBadLines::kShownLines + 5; ++line)
            lines.Report(line);
        // The number of further lines is known only when reading is over, so their box appears
        // here and not during the reports.
        lines.Finish();
        // Stops the test on a wrong count, because back() on an empty list is undefined.
        ASSERT_EQ(boxes.size(), HovBadLines::kShownLines + 1u);
        EXPECT_EQ(boxes.back(), c.box);
    }
    HovText::gTextTable[HovTexts::kMoreBadLines] = kept;
}

// ---- The class loaders ----

class LevelLoadTest : public LevelFileTest {
protected:
    // Levels and pictures belong to the class and would outlive the test. They are freed here,
    // while the host that deletes the levels still exists. Tests that have already freed them come
    // through here again, so both calls must also work when nothing is loaded.
    void TearDown() override {
        HovLevel::FreeImages();
        HovLevel::FreeLevels();
    }
    // Lays the ten files out in the temporary home where LoadLevels looks for them. A test can
    // then remove or overwrite single ones before it loads.
    void CopyShippedLevels() {
        std::filesystem::create_directories(home.Path("work/levels"));
        for (int number = 1; number <= 10; ++number)
            TamoTest::WriteWholeFile(
                home.Path("work/levels/level" + std::to_string(number) + ".txt"),
                ShippedLevel(number));
    }
};

TEST_F(LevelLoadTest, TheShippedFilesLoadAllTenLevelsWithoutAMessage) {
    CopyShippedLevels();
    EXPECT_TRUE(HovLevel::LoadLevels(&host));
    EXPECT_TRUE(host.boxes.empty()) << host.boxes[0];
    EXPECT_EQ(host.steps, 10);
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(HovLevel::GetLevel(i), nullptr);
        EXPECT_EQ(HovLevel::GetLevel(i)->GetIndex(), i);
        EXPECT_GT(HovLevel::GetLevel(i)->GetCategoryCount(), 0) << i;
    }
    // An index past the last level gives null, as does any index once the levels are freed.
    EXPECT_EQ(HovLevel::GetLevel(10), nullptr);
    HovLevel::FreeLevels();
    // The levels go through the host's DeleteLater, one call for each, and are not deleted
    // directly.
    EXPECT_EQ(host.deletions, 10);
    EXPECT_EQ(HovLevel::GetLevel(0), nullptr);
}

TEST_F(LevelLoadTest, EveryFileIsTriedAndAMissingOneIsNamed) {
    CopyShippedLevels();
    std::filesystem::remove(home.Path("work/levels/level3.txt"));
    TamoTest::WriteWholeFile(home.Path("work/levels/level7.txt"), "Name\n");
    EXPECT_FALSE(HovLevel::LoadLevels(&host));
    EXPECT_EQ(host.boxes, (std::vector<std::string>{
                              FormatText(HovTexts::kFileLoadFailed, "levels\\level3.txt"),
                              BadLine(1, "levels\\level7.txt"), BadLine(0, "levels\\level7.txt")}));
    // Failed files advance the progress as well, so the total stays the same however many of them
    // load.
    EXPECT_EQ(host.steps, 10);
    // The level of the missing file exists but is empty: its index stays taken, and the levels
    // after it keep theirs.
    EXPECT_EQ(HovLevel::GetLevel(2)->GetCategoryCount(), 0);
    EXPECT_GT(HovLevel::GetLevel(9)->GetCategoryCount(), 0);
}

TEST_F(LevelLoadTest, TheTabPicturesLoadWithTheLockedOneGivingTheTabSize) {
    // The tab pictures are made smaller than the locked one, so that the size checked below can
    // only have come from the latter.
    for (int i = 1; i <= 10; ++i)
        host.images["levels\\tab" + std::to_string(i)] = {160, 106};
    host.images["levels\\locked"] = {164, 110};
    // Ten level files and eleven pictures, the latter being ten tabs and the locked one.
    // LoadLevels and LoadImages make 10 and 11 steps, so this sum must change with them.
    EXPECT_EQ(HovLevel::CountResources(), 21);
    EXPECT_TRUE(HovLevel::LoadImages(host));
    EXPECT_EQ(host.steps, 11);
    EXPECT_EQ(HovLevel::GetTabWidth(), 164);
    EXPECT_EQ(HovLevel::GetTabHeight(), 110);
    EXPECT_NE(HovLevel::GetTabImage(9), nullptr);
    HovLevel::FreeImages();
    EXPECT_EQ(HovLevel::GetTabImage(0), nullptr);
    EXPECT_EQ(HovLevel::GetLockedImage(), nullptr);

    // One picture fails to load: it is named in a box and the result is false, but the remaining
    // ones are still tried, as the full 11 steps show.
    host.images.erase("levels\\tab4");
    host.steps = 0;
    EXPECT_FALSE(HovLevel::LoadImages(host));
    EXPECT_EQ(host.boxes,
              std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, "levels\\tab4")});
    EXPECT_EQ(host.steps, 11);
}

// ---- The tab ----

// Pictures opaque all over, as the shipped tab pictures are but for their corners,
// or but for one half-transparent row, as one of them is.
class OpaquePictureHost : public TamoTest::FakeGameHost {
public:
    // Read when a picture is loaded, so it must be set before LoadTabPictures; -1 means that no
    // row is see-through.
    int seeThroughRow = -1;
    // Lets the base make a picture of the listed size and then fills in its pixels. The null for a
    // name that is not listed is passed on, so failed loads still work.
    Tamo::MemoryImage* LoadGameImage(const std::string& fileName, bool a, bool b) override {
        Tamo::MemoryImage* image = TamoTest::FakeGameHost::LoadGameImage(fileName, a, b);
        if (image != nullptr) {
            const int w = image->Width();
            std::fill_n(image->PixelData(), static_cast<size_t>(w) * image->Height(), 0xFF336699u);
            if (seeThroughRow >= 0)
                std::fill_n(image->PixelData() + static_cast<size_t>(seeThroughRow) * w, w,
                            0x80336699u);
            // The pixels were written directly through the pointer, so the image has to be told
            // that they are new.
            image->MarkPixelsChanged();
        }
        return image;
    }
};

// The texts, and the tab pictures through host, all of the locked one's size.
void LoadTabPictures(TamoTest::FakeGameHost& host) {
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    host.images["levels\\locked"] = {164, 110};
    for (int i = 1; i <= 10; ++i)
        host.images["levels\\tab" + std::to_string(i)] = {164, 110};
    // In a helper this leaves only the helper: the test is marked as failed, but its caller runs
    // on.
    ASSERT_TRUE(HovLevel::LoadImages(host));
}

class LevelTabTest : public ::testing::Test {
protected:
    // The pause counter and the pulse are globals that the tab reads. Both are set here and again
    // in TearDown, so no test depends on the one before it.
    void SetUp() override {
        LoadTabPictures(host);
        PauseCounter = 0;
        LevelTabPulse = 0;
    }
    void TearDown() override {
        HovLevel::FreeImages();
        PauseCounter = 0;
        LevelTabPulse = 0;
    }
    // Draws with the origin moved to (100, 100), so the recorded positions are those of the tab
    // plus 100.
    std::vector<TamoTest::DrawnCall> DrawTab(HovLevel& level) {
        TamoTest::RecordingImage image(800, 600);
        Tamo::Graphics g(&image);
        g.Translate(100, 100);
        level.Draw(g);
        return image.calls;
    }
    TamoTest::FakeGameHost host;
};

TEST_F(LevelTabTest, OnlyATabWithAPlaceReactsToTheMouse) {
    HovLevel level(2, &host);
    level.SetTabIndex(-1);
    EXPECT_FALSE(level.mouseVisible);
    // Called directly, without a manager that would pass over a widget invisible to the mouse. The
    // tab itself must therefore ignore the mouse while it has no place.
    level.MouseEntered();
    EXPECT_FALSE(level.IsHovered());
    level.MousePressedButton(5, 5, 0, 1);
    EXPECT_TRUE(host.sounds.empty());
    EXPECT_TRUE(host.startedLevels.empty());

    level.SetTabIndex(3);
    EXPECT_TRUE(level.mouseVisible);
    level.MouseEntered();
    EXPECT_TRUE(level.IsHovered());
    EXPECT_TRUE(level.wantsHandCursor);
    level.MousePressedButton(5, 5, 0, 1);
    // One press gives one sound and one start. The press made while the tab had no place left
    // nothing in either list.
    EXPECT_EQ(host.sounds, std::vector<int>{1});
    EXPECT_EQ(host.startedLevels, std::vector<HovLevel*>{&level});
    level.MouseLeft();
    EXPECT_FALSE(level.IsHovered());
    EXPECT_FALSE(level.wantsHandCursor);
}

TEST_F(LevelTabTest, TheLiftMovesOnOddUpdatesAndStandsStillWhenPaused) {
    Tamo::WidgetManager manager(nullptr);
    HovLevel level(0, &host);
    manager.AddChild(&level);
    level.SetTabIndex(0);
    level.MouseEntered();
    // Updates 0 to 19 hold ten odd ones. One step at each would make 10, so the lift of -6 also
    // shows that it stops at its limit.
    for (int i = 0; i < 20; ++i) {
        manager.updateCount = i;
        level.Update();
    }
    EXPECT_EQ(level.GetLift(), -6);
    level.MouseLeft();
    // Update 1 is odd and would lower the tab, so only the pause, and after it the inactive
    // program, can be what holds it.
    manager.updateCount = 1;
    PauseCounter = 1;
    level.Update();
    EXPECT_EQ(level.GetLift(), -6);
    PauseCounter = 0;
    host.active = false;
    level.Update();
    EXPECT_EQ(level.GetLift(), -6);
    host.active = true;
    level.Update();
    EXPECT_EQ(level.GetLift(), -5);
    // An even update moves nothing, even with no pause and the program active.
    manager.updateCount = 2;
    level.Update();
    EXPECT_EQ(level.GetLift(), -5);
    // The level is a local that is destroyed before the manager, so it is taken out first and the
    // manager keeps no pointer to it.
    manager.RemoveChild(&level);
}

TEST(LevelTabRepaint, EveryUpdateRepaintsTheFrameAndAChangeOfLookTheWholeTab) {
    OpaquePictureHost host;
    PauseCounter = 0;
    // At (100, 100): the tab with its frame (3 around, 6 more above for the lift),
    // and the four strips of the frame around the opaque picture drawn at 1, 1.
    const std::vector<Tamo::Rect> whole{Tamo::Rect(97, 91, 170, 122)};
    // The picture covers x 101 to 265 and y 101 to 211, and the frame reaches from 97 to 267 and
    // from 97 to 213. This leaves strips 4 deep at the top and left and 2 at the bottom and right.
    const std::vector<Tamo::Rect> strips{Tamo::Rect(97, 97, 170, 4), Tamo::Rect(97, 211, 170, 2),
                                         Tamo::Rect(97, 101, 4, 110), Tamo::Rect(265, 101, 2, 110)};
    // A hovered tab's, at its full lift of 6.
    std::vector<Tamo::Rect> liftedStrips;
    for (const Tamo::Rect& strip : strips)
        liftedStrips.emplace_back(strip.x, strip.y - 6, strip.width, strip.height);
    // A picture the frame shows through along its row 60 adds that row.
    std::vector<Tamo::Rect> stripsAndRow = strips;
    // Row 60 of a picture that starts at y 101 lies at 161 and is as wide as the picture, 164.
    stripsAndRow.emplace_back(101, 161, 164, 1);
    struct Case {
        const char* what;
        bool open;
        bool hovered;
        int pulseBefore;
        // The pulse at each of the next updates, in turn: each repaints.
        std::vector<int> pulseAfter;
        int seeThroughRow;
        const std::vector<Tamo::Rect>* repainted;
    };
    // The frame's alpha is pulse * 176 / 255 + 64: 66 at 3 and at 4, 133 at 100, 134
    // at 101 and 102, 141 at 112.
    std::vector<int> slowSteps;
    for (int pulse = 101; pulse <= 112; ++pulse)
        slowSteps.push_back(pulse);
    // The strips are expected even where the alpha or the pulse itself does not change, and for
    // the hovered tab, whose frame does not glow. What is repainted follows from the lift and the
    // picture, not from the size of the pulse step.
    const Case cases[] = {
        {"a pulse step that leaves the alpha", true, false, 3, {4}, -1, &strips},
        {"no pulse step", true, false, 200, {200}, -1, &strips},
        {"slow steps of 0 and 1", true, false, 100, slowSteps, -1, &strips},
        {"one step of 8", true, false, 100, {112}, -1, &strips},
        {"a step to the faintest glow", true, false, 3, {0}, -1, &strips},
        {"a locked tab's grey frame, slow steps", false, false, 100, slowSteps, -1, &strips},
        {"a hovered tab at its full lift, whose frame does not glow",
         true,
         true,
         255,
         {100, 99},
         -1,
         &liftedStrips},
        {"a picture with a see-through row", true, false, 100, {101, 112}, 60, &stripsAndRow},
        {"a locked one with it", false, false, 112, {100}, 60, &stripsAndRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.seeThroughRow = c.seeThroughRow;
        // Loaded anew for each case, since the see-through row is put in at loading. The bounds
        // below need it too, as the tab's size comes from the locked picture.
        LoadTabPictures(host);
        Tamo::WidgetManager manager(nullptr);
        HovLevel level(0, &host);
        manager.AddChild(&level);
        level.SetBounds(100, 100, HovLevel::GetTabWidth(), HovLevel::GetTabHeight());
        level.SetProgress(c.open ? 1 : -1);
        level.SetTabIndex(c.open ? 0 : -1);
        if (c.hovered)
            level.MouseEntered();
        // The first update after the layout repaints the whole tab; while the lift
        // moves, each update does.
        LevelTabPulse = c.pulseBefore;
        manager.updateCount = 1;
        level.Update();
        EXPECT_EQ(manager.DirtyAreas(), whole);
        // Long enough for a hovered tab to finish its lift: its six steps come at the odd updates
        // 1 to 11. After this only the frame is left to repaint.
        for (int i = 2; i < 20; ++i) {
            manager.updateCount = i;
            level.Update();
        }
        // Drawing empties the list of dirty areas. Without it the areas of these updates would mix
        // with those of the pulse steps below.
        manager.DrawDirtyWidgets();
        ASSERT_TRUE(manager.DirtyAreas().empty());
        int update = 21;
        for (int pulse : c.pulseAfter) {
            SCOPED_TRACE(pulse);
            LevelTabPulse = pulse;
            manager.updateCount = update++;
            level.Update();
            EXPECT_EQ(manager.DirtyAreas(), *c.repainted);
            manager.DrawDirtyWidgets();
        }
        // A change of look repaints the whole tab again.
        if (c.open) {
            // Turns the hover round, whichever way it was. A locked tab is left out because it has
            // no place and does not react to the mouse.
            c.hovered ? level.MouseLeft() : level.MouseEntered();
            manager.updateCount = update++;
            level.Update();
            EXPECT_EQ(manager.DirtyAreas(), whole);
        }
        manager.RemoveChild(&level);
        HovLevel::FreeImages();
    }
    LevelTabPulse = 0;
}

// An opaque ground under the tab, so that a repaint of an area starts afresh.
class Ground : public Tamo::Widget {
public:
    void Draw(Tamo::Graphics& g) override {
        g.SetColor(Tamo::Color(20, 60, 30));
        g.FillRect(0, 0, width, height);
    }
};

// The tab over its ground in an 800 x 600 frame, drawn whole once.
struct TabOnGround {
    // The tab pictures must be loaded already, for the bounds take their size from them. The level
    // is a child of the ground, so the ground is drawn beneath it. The last two calls draw
    // everything once, giving later partial repaints a complete frame to work on.
    explicit TabOnGround(TamoTest::FakeGameHost& host) : level(0, &host) {
        frame.SetSize(800, 600);
        manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
        manager.SetDrawImage(&frame);
        ground.SetBounds(0, 0, 800, 600);
        manager.AddChild(&ground);
        ground.AddChild(&level);
        level.SetBounds(100, 100, HovLevel::GetTabWidth(), HovLevel::GetTabHeight());
        level.SetProgress(1);
        level.SetTabIndex(0);
        manager.InvalidateTree();
        manager.DrawDirtyWidgets();
    }
    // Ground and level are members and not heap objects, so they are detached here, before the
    // members are destroyed with the level first and the manager after it.
    ~TabOnGround() { manager.RemoveAllChildren(false, true); }
    // A copy of the frame, whose size here must match the one set in the constructor.
    std::vector<uint32_t> Pixels() {
        const uint32_t* bits = frame.PixelData();
        return std::vector<uint32_t>(bits, bits + 800 * 600);
    }
    // Declared before the manager that draws into it, and so destroyed after it.
    Tamo::MemoryImage frame;
    Tamo::WidgetManager manager{nullptr};
    Ground ground;
    HovLevel level;
};

TEST(LevelTabRepaint, AtEveryUpdateTheFrameShowsThatUpdatesGlow) {
    OpaquePictureHost host;
    LoadTabPictures(host);
    PauseCounter = 0;
    LevelTabPulse = 255;
    // Both tabs read the same global pulse. The first is updated and repaints only what it marks
    // dirty; the second is never updated but drawn whole each time. Any area the first one
    // forgets, or blends twice over old pixels, shows up as a difference.
    TabOnGround shown(host), fresh(host);
    // The glow's slow steps near its brightest (its alpha moves by 0 or 1) and
    // quicker ones lower down: at every update the frame as repainted is the frame
    // drawn anew.
    std::vector<int> pulses;
    // One pulse step moves the alpha by 176 / 255, about 0.7, so some steps leave it as it is. The
    // second loop goes down by 5, which moves it by 3 or 4.
    for (int pulse = 254; pulse >= 200; --pulse)
        pulses.push_back(pulse);
    for (int pulse = 127; pulse >= 64; pulse -= 5)
        pulses.push_back(pulse);
    int update = 1;
    for (int pulse : pulses) {
        LevelTabPulse = pulse;
        shown.manager.updateCount = update++;
        shown.level.Update();
        shown.manager.DrawDirtyWidgets();
        fresh.manager.InvalidateTree();
        fresh.manager.DrawDirtyWidgets();
        // Compared inside ASSERT_TRUE and not with ASSERT_EQ, which would try to print the pixels
        // of both frames on a failure.
        ASSERT_TRUE(shown.Pixels() == fresh.Pixels()) << "pulse " << pulse;
    }
    LevelTabPulse = 0;
}

TEST_F(LevelTabTest, AHoveredTabAddsAnAdditivePassOfItsPicture) {
    HovLevel level(0, &host);
    level.SetProgress(1);
    level.SetTabIndex(0);
    std::vector<TamoTest::DrawnCall> calls = DrawTab(level);
    int images = 0;
    for (const auto& call : calls) {
        if (call.op == "FillRect") {
            // With the pulse at 0 only the base alpha of 64 is left.
            EXPECT_EQ(call.color.alpha, 64);
            EXPECT_EQ(call.color.red, 235);
        }
        if (call.op == "DrawImage") {
            ++images;
            EXPECT_EQ(call.image, HovLevel::GetTabImage(0));
            EXPECT_EQ(call.mode, Tamo::DRAWMODE_NORMAL);
            EXPECT_EQ(call.color.red, 245);
        }
    }
    EXPECT_EQ(images, 1);

    level.MouseEntered();
    // The level gets no update between entering and drawing, so its lift is still 0 and the
    // picture is expected at its resting place, 100 + 1 in both directions.
    calls = DrawTab(level);
    std::vector<TamoTest::DrawnCall> drawn;
    for (const auto& call : calls) {
        if (call.op == "DrawImage")
            drawn.push_back(call);
        if (call.op == "FillRect") {
            // A hovered tab's frame is fully opaque and no longer follows the pulse, which is
            // still 0 here.
            EXPECT_EQ(call.color.alpha, 255);
        }
    }
    // Stops the test unless there are two pictures, as the checks below read the second one. The
    // first is the normal drawing, and the second adds a faint 30 per channel to brighten it.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].mode, Tamo::DRAWMODE_ADDITIVE);
    EXPECT_EQ(drawn[1].color.red, 30);
    EXPECT_EQ(drawn[1].color.green, 30);
    EXPECT_EQ(drawn[1].color.blue, 30);
    EXPECT_EQ(drawn[1].x, 101);
    EXPECT_EQ(drawn[1].y, 101);
}

TEST_F(LevelTabTest, ALockedTabShowsTheLockedPictureAndAPlacelessOneIsGrey) {
    // A new level has a progress of -1 and so is locked; neither progress nor place is set here.
    HovLevel level(0, &host);
    LevelTabPulse = 255;
    std::vector<TamoTest::DrawnCall> calls = DrawTab(level);
    bool sawLocked = false;
    for (const auto& call : calls) {
        if (call.op == "FillRect") {
            EXPECT_EQ(call.color.red, 197);
            // At the full pulse of 255 the alpha is 176 + 64 = 240, so the grey frame glows by the
            // same rule as a coloured one.
            EXPECT_EQ(call.color.alpha, 240);
        }
        if (call.op == "DrawImage")
            sawLocked = call.image == HovLevel::GetLockedImage();
    }
    // Stays false when no picture was drawn at all, so a tab with only a frame fails here too.
    EXPECT_TRUE(sawLocked);
}

}  // namespace
