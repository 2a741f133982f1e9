// The edit field: typing, caret movement, selection, clipboard, undo, limits and
// the listener's filters, measured with a fixed-width font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Listeners.h"
#include "tests/framework/widgets/ControlFakes.h"

namespace Tamo {
namespace {

using TamoTest::FixedFont;

// Drives one EditWidget with characters, key codes and mouse presses and compares its text, caret
// and anchor afterwards. The fixture puts the field into the host's manager, from which it reads
// the modifier keys, while clipboard traffic goes through the fake host. EditLog is the field's
// listener: it can refuse a text by length, and it keeps what it was asked and what was entered.
// Many tests write the field's state directly and then send a single input, so that the result
// belongs to that input alone.
class EditLog : public EditListener {
public:
    void EditTextEntered(int, const std::string& text) override { entered.push_back(text); }
    // The text is recorded before it is judged, so refused texts are in the list too.
    bool AllowEditText(int, const std::string& text) override {
        seen.push_back(text);
        return maxLength < 0 || static_cast<int>(text.size()) <= maxLength;
    }
    std::vector<std::string> entered;
    std::vector<std::string> seen;
    // A negative value accepts any length.
    int maxLength = -1;
};

class EditWidgetTest : public TamoTest::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        field = std::make_unique<EditWidget>(1, &log);
        field->SetFont(font, nullptr);
        manager->AddChild(field.get());
        field->SetBounds(10, 10, 300, 20);
    }
    // The field goes first, while the fixture's host and manager still stand.
    void TearDown() override {
        field.reset();
        HostFixture::TearDown();
    }
    void Type(const std::string& s) {
        for (char c : s)
            field->CharTyped(c);
    }
    // Shift is key 16 and control key 17 in the manager's table. They are held for this one press
    // and released after it, so that no later input sees them.
    void Key(int code, bool shift = false, bool control = false) {
        manager->keyDown[16] = shift;
        manager->keyDown[17] = control;
        field->KeyPressed(code);
        manager->keyDown[16] = false;
        manager->keyDown[17] = false;
    }
    // Maps a capital letter to its control character: 'A' gives 1, 'C' gives 3 and 'Z' gives 26.
    // Other characters fall outside this scheme.
    void Control(char letter) { field->CharTyped(static_cast<char>(letter - 'A' + 1)); }
    // Writes the fields directly, past the limits and the listener, and leaves the undo copy and
    // the scroll position as they were. An anchor of -1 means no selection.
    void Set(const std::string& text, int caret, int anchor = -1) {
        field->text = text;
        field->caret = caret;
        field->anchor = anchor;
    }

    FixedFont font;
    EditLog log;
    std::unique_ptr<EditWidget> field;
};

// Undo holds one copy and swaps it with the text, so a second undo acts as a redo. The three
// characters count as one step; otherwise the first undo would leave "ab".
TEST_F(EditWidgetTest, TypingIsOneUndoStepAndUndoSwapsBack) {
    Type("abc");
    EXPECT_EQ(field->text, "abc");
    Control('Z');
    EXPECT_EQ(field->text, "");
    EXPECT_EQ(field->caret, 0);
    Control('Z');
    EXPECT_EQ(field->text, "abc");
    EXPECT_EQ(field->caret, 3);
}

// The stops are the starts of words and the ends of the text: 6 is the "w", after the space, in
// both directions.
TEST_F(EditWidgetTest, ControlArrowsJumpByWords) {
    Set("hello world", 11);
    std::vector<int> left, right;
    Key(37, false, true);
    left.push_back(field->caret);
    Key(37, false, true);
    left.push_back(field->caret);
    Key(39, false, true);
    right.push_back(field->caret);
    Key(39, false, true);
    right.push_back(field->caret);
    EXPECT_EQ(left, (std::vector<int>{6, 0}));
    EXPECT_EQ(right, (std::vector<int>{6, 11}));
}

TEST_F(EditWidgetTest, ShiftHomeSelectsAndTypingReplaces) {
    Set("abc", 3);
    Key(36, true);
    EXPECT_EQ(field->anchor, 3);
    EXPECT_EQ(field->caret, 0);
    Type("x");
    EXPECT_EQ(field->text, "x");
    EXPECT_EQ(field->caret, 1);
}

// The selection runs from the lower to the higher of anchor and caret without the latter, so 2 and
// 5 give characters 2 to 4, "cde". The clipboard is emptied in between to show that the cut fills
// it by itself.
TEST_F(EditWidgetTest, CopyKeepsSelectionCutRemovesIt) {
    Set("abcdefg", 5, 2);
    Control('C');
    EXPECT_EQ(host.clipboard, "cde");
    EXPECT_TRUE(field->HasSelection());
    host.clipboard = "";
    Control('X');
    EXPECT_EQ(host.clipboard, "cde");
    EXPECT_EQ(field->text, "abfg");
    EXPECT_EQ(field->caret, 2);
}

TEST_F(EditWidgetTest, PasteStopsAtLineEndAndDropsCharactersWithoutWidth) {
    // The second clip is written as two literals because "\x7Fb" would be read as one longer hex
    // escape. Its 0x7F is dropped, so two characters go in at 1 and the caret ends at 3. In the
    // third case the paste replaces characters 1 and 2 of "abcd", giving "aZd".
    struct Case {
        std::string clip, before;
        int caret, anchor;
        std::string after;
        int caretAfter;
    } cases[] = {
        {"one\r\ntwo", "", 0, -1, "one", 3},
        {"a\x7F"
         "b",
         "xy", 1, -1, "xaby", 3},
        {"Z", "abcd", 3, 1, "aZd", 2},
        {"", "abc", 1, -1, "abc", 1},
    };
    for (const Case& c : cases) {
        host.clipboard = c.clip;
        Set(c.before, c.caret, c.anchor);
        Control('V');
        EXPECT_EQ(field->text, c.after) << c.clip;
        EXPECT_EQ(field->caret, c.caretAfter) << c.clip;
    }
}

TEST_F(EditWidgetTest, MaxCharsCutsFromTheEnd) {
    field->maxChars = 5;
    Set("abcde", 5);
    Type("f");
    EXPECT_EQ(field->text, "abcde");
    EXPECT_EQ(field->caret, 5);
    // An insertion in the middle pushes out the last character, not the typed one: "abxcde" is cut
    // to "abxcd".
    field->caret = 2;
    Type("x");
    EXPECT_EQ(field->text, "abxcd");
}

TEST_F(EditWidgetTest, ReplaceTextSelectsAll) {
    field->ReplaceText("abc", true);
    EXPECT_EQ(field->anchor, 0);
    EXPECT_EQ(field->caret, 3);
    Type("x");
    EXPECT_EQ(field->text, "x");
}

// A copy takes the masked text, so the selection from 1 to 3 puts "**" on the clipboard, while the
// listener is shown the real text.
TEST_F(EditWidgetTest, PasswordCharacterMasksShownTextOnly) {
    field->passwordChar = '*';
    Set("abc", 3, 1);
    EXPECT_EQ(field->GetShownText(), "***");
    Control('C');
    EXPECT_EQ(host.clipboard, "**");
    // End without shift drops the selection; otherwise the "d" would replace "bc".
    Key(35);
    Type("d");
    EXPECT_EQ(log.seen.back(), "abcd");
}

TEST_F(EditWidgetTest, DoubleClickSelectsTheWord) {
    // The click is at x = 30, between the shifted midpoints 26 of character 3 and 32 of character
    // 4, so the caret lands at 4, the start of "bar".
    Set("foo bar", 0);
    // Characters 6 px wide from x = 0 of the text; midpoints at 3 + 6i, plus 5.
    field->MousePressedButton(4 * 6 + 6, 5, 0, 2);
    EXPECT_EQ(field->anchor, 4);
    EXPECT_EQ(field->caret, 7);
    // With the caret between "foo" and the space, the selection spreads over the words on both
    // sides.
    field->caret = 3;
    field->anchor = -1;
    field->SelectWordAtCaret();
    EXPECT_EQ(field->anchor, 0);
    EXPECT_EQ(field->caret, 7);
}

// The flag matters only for the high codes here: 126 and 'a' are typed without it, and 31 is
// refused even with it.
TEST_F(EditWidgetTest, EightBitCharactersFollowTheApplicationFlag) {
    struct Case {
        unsigned char code;
        bool accept8Bit;
        bool typed;
    } cases[] = {{0xE9, true, true}, {200, true, true},  {200, false, false},
                 {31, true, false},  {126, false, true}, {'a', false, true}};
    for (const Case& c : cases) {
        host.accept8BitCharacters = c.accept8Bit;
        Set("", 0);
        field->CharTyped(static_cast<char>(c.code));
        EXPECT_EQ(field->text.size(), c.typed ? 1u : 0u) << int(c.code);
        if (c.typed) {
            // Compared as unsigned, since a plain char may be signed and would then hold 0xE9 as a
            // negative number.
            EXPECT_EQ(static_cast<unsigned char>(field->text[0]), c.code);
        }
    }
}

TEST_F(EditWidgetTest, DeleteAndBackspaceAtTheEdges) {
    Set("abc", 0);
    Key(8);
    EXPECT_EQ(field->text, "abc");
    EXPECT_EQ(field->caret, 0);
    // Delete at the end removes nothing but makes the current text the undo copy.
    Set("abc", 3);
    // Both undo fields are planted by hand, so a copy that reads "abc" afterwards can only come
    // from this Delete.
    field->lastEditPosition = 0;
    field->undoText = "old";
    Key(46);
    EXPECT_EQ(field->text, "abc");
    EXPECT_EQ(field->undoText, "abc");
}

// A refusal is not a cut: the paste would make 8 + 9 = 17 characters and is taken back whole, with
// the caret, instead of being shortened. While typing, only the refused character is lost.
TEST_F(EditWidgetTest, RefusedTextUndoesTheWholeStep) {
    log.maxLength = 8;
    Type("abcdefghijk");
    EXPECT_EQ(field->text, "abcdefgh");
    host.clipboard = "123456789";
    Control('V');
    EXPECT_EQ(field->text, "abcdefgh");
    EXPECT_EQ(field->caret, 8);
}

TEST_F(EditWidgetTest, EnterReportsTheRealText) {
    field->passwordChar = '#';
    Set("pw", 2);
    Key(13);
    EXPECT_EQ(log.entered, (std::vector<std::string>{"pw"}));
}

// The caret goes to 0 and not to the first shown character 5, and the view scrolls back with it.
TEST_F(EditWidgetTest, PressLeftOfFirstShownGoesToTheStart) {
    Set("abcdefghijklmnop", 10);
    field->firstShown = 5;
    field->MousePressedButton(1, 5, 0, 1);
    EXPECT_EQ(field->caret, 0);
    EXPECT_EQ(field->firstShown, 0);
}

TEST_F(EditWidgetTest, PixelLimitKeepsTheLongestFittingPrefix) {
    field->maxPixels = 62;  // ten 6-px characters fit
    Type("abcdefghijkl");
    EXPECT_EQ(field->text, "abcdefghij");
    // The second font is used for the limit in place of the field's own: at 10 pixels a character,
    // 62 holds six instead of ten.
    FixedFont wide(10);
    field->SetFont(font, &wide);
    Set("", 0);
    Type("abcdefghij");
    EXPECT_EQ(field->text, "abcdef") << "the limit font measures";
}

// A long paste into the name field must not measure once per removed character.
// (The clipboard read passes the demo stream, which carries up to 32767 bytes.)
TEST_F(EditWidgetTest, LongPasteIntoPixelLimitedFieldMeasuresLittle) {
    field->maxPixels = 62;
    host.clipboard = std::string(32767, 'm');
    // The counter is read from the font the field returns, as that is the one it measures with.
    // The cast holds because SetUp gave it a FixedFont.
    FixedFont* own = static_cast<FixedFont*>(field->GetFont());
    own->measuredBytes = 0;
    Control('V');
    EXPECT_EQ(field->text, std::string(10, 'm'));
    EXPECT_EQ(field->caret, 10);
    // Cutting one character at a time would measure about 32767 * 32767 / 2, over 500 million
    // bytes, against the 131068 allowed here.
    EXPECT_LT(own->measuredBytes, 4 * 32767LL) << "measuring grew with the text squared";
}

TEST_F(EditWidgetTest, InputBeforeAnyFontCreatesTheDefaultFont) {
    EditWidget bare(2, &log);
    manager->AddChild(&bare);
    bare.CharTyped('q');
    EXPECT_NE(bare.GetFont(), nullptr);
    EXPECT_EQ(bare.text, "q");
    manager->RemoveChild(&bare);
}

TEST_F(EditWidgetTest, OneMegabyteTextIsCutInFewMeasurements) {
    field->maxPixels = 62;
    field->ReplaceText(std::string(1 << 20, 'm'), true);
    FixedFont* own = static_cast<FixedFont*>(field->GetFont());
    // Reset after the text is in place, so only EnforceLimits is counted. It may measure less than
    // twice the text's length in total.
    own->measuredBytes = 0;
    field->EnforceLimits();
    EXPECT_EQ(field->text, std::string(10, 'm'));
    EXPECT_LT(own->measuredBytes, 2LL << 20);
}

TEST_F(EditWidgetTest, TranslucentBackgroundInvalidatesWithOverlaps) {
    // Opaque: only the field is dirty. Translucent: the field is dirty too (through
    // the overlap pass); neither leaves the field clean.
    for (int alpha : {255, 128}) {
        field->SetColorEntry(0, Color(255, 255, 255, alpha));
        // Cleared first, or a mark left from setup would let the check pass without Invalidate
        // doing anything.
        field->dirty = false;
        field->Invalidate();
        EXPECT_TRUE(field->dirty) << alpha;
    }
}

TEST_F(EditWidgetTest, CaretBlinksEvery41StepsWhileFocused) {
    manager->FocusWidget(field.get());
    // Asserted because the blink count below means nothing without the focus.
    ASSERT_TRUE(field->hasFocus);
    EXPECT_TRUE(field->caretVisible);
    for (int i = 0; i < 40; ++i)
        field->Update();
    EXPECT_TRUE(field->caretVisible);
    field->Update();
    EXPECT_FALSE(field->caretVisible);
}

}  // namespace
}  // namespace Tamo
