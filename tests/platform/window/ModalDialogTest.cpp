// Modal dialogs: the template block and the reader's refusals, and running dialogs
// on the headless backend through its responder: which input sends commands, the
// list box and edit field operations, measuring, and the answers without a hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fonts/SystemFont.h"
#include "platform/system/Clock.h"
#include "platform/window/DialogModel.h"
#include "platform/window/Headless.h"
#include "platform/window/ModalDialog.h"
#include "platform/window/Window.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace Platform::Window;
using Command = std::pair<int, int>;
using TamoTest::JumpTemplate;
using TamoTest::kListStyle;
using TamoTest::ListTemplate;

// Records every command; ends the dialog with the command's id unless told how.
struct Handler : DialogHandler {
    // Both hooks are optional. They are tested before use because calling an empty std::function
    // throws, so a test fills in only the one it needs.
    std::function<void(DialogOperations&)> init;
    std::function<void(DialogOperations&, int, int)> command;
    std::vector<Command> commands;
    // Counts OnInitDialog calls, so a test can tell a dialog that was refused (0) from one that
    // started.
    int inits = 0;

    void OnInitDialog(DialogOperations& dialog) override {
        ++inits;
        if (init)
            init(dialog);
    }
    void OnCommand(DialogOperations& dialog, int id, int notification) override {
        // The command is logged before anything reacts to it, so the one that ends the dialog is
        // in the list too. With no hook set the dialog ends with the command's id, which makes the
        // result of Run equal to the last id recorded.
        commands.emplace_back(id, notification);
        if (command)
            command(dialog, id, notification);
        else
            dialog.EndDialog(id);
    }
};

// Fills list 100 with "entry 0" to "entry 2" carrying 1000, 2000 and 3000. The data differs from
// the index, so a result of 2000 can only have come through GetItemData on the second entry. The
// index AddString returns is what ties the data to its string.
void FillList(DialogOperations& d) {
    for (int i = 0; i < 3; ++i) {
        int index = d.AddString(100, "entry " + std::to_string(i));
        d.SetItemData(100, index, 1000 * (i + 1));
    }
}

// Fixture for the tests that need a running backend. Each test gets the headless backend started
// afresh and an empty message log. The template tests that only write and read blocks use plain
// TEST instead.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::SetFallbackFontPathForTesting(TAMO_TEST_FALLBACK_FONT);
        // A value inherited from the environment would answer dialogs in the tests that expect the
        // default answer, so it goes before anything runs.
        unsetenv("TAMO_HEADLESS_DIALOG_ANSWER");
        Headless::SetDesktop({});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs a dialog on a
        // backend that did not start. TearDown is still called in that case.
        ASSERT_TRUE(Initialize(Backend::Headless));
        TamoTest::ReceivedMessages().clear();
    }
    void TearDown() override {
        // The responder usually captures the test's locals by reference, and those are gone by the
        // time TearDown runs, so it is dropped before the backend shuts down.
        Headless::SetDialogResponder(nullptr);
        unsetenv("TAMO_HEADLESS_DIALOG_ANSWER");
        Shutdown();
        Platform::SetFallbackFontPathForTesting("");
    }

    // Runs the block with `respond` as the person in front of it.
    int Run(const std::vector<uint8_t>& block, Handler& handler,
            std::function<void(Headless::DialogControl&)> respond, WindowHandle owner = 0) {
        // The responder stays installed after the dialog ends, until the next Run or a null one
        // replaces it. Tests of the unattended answers therefore set it to nullptr and call
        // RunModalDialog themselves.
        Headless::SetDialogResponder(std::move(respond));
        return RunModalDialog(owner, block, handler);
    }

    TamoTest::TempHome home_;
};

// ---- the template ----

TEST(DialogTemplates, WrittenItemsReadBackWithTheirFields) {
    std::vector<uint8_t> block = JumpTemplate();
    std::optional<DialogTemplate> t = ReadDialogTemplate(block);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, "Jump To Time");
    EXPECT_EQ(t->fontName, "Tahoma");
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->rect.x, 10);
    EXPECT_EQ(t->rect.cy, 50);
    // An ASSERT, not an EXPECT: the lines below index the items, and a shorter list would be read
    // past its end.
    ASSERT_EQ(t->items.size(), 3u);
    EXPECT_EQ(t->items[0].kind, DialogItemKind::Edit);
    EXPECT_EQ(t->items[0].style, uint32_t(kDialogStyleSunken));
    EXPECT_EQ(t->items[1].kind, DialogItemKind::DefaultButton);
    EXPECT_EQ(t->items[1].id, 1);
    EXPECT_EQ(t->items[1].text, "Ok");
    EXPECT_EQ(t->items[2].rect.x, 100);
    EXPECT_EQ(t->items[2].rect.cx, 60);
    EXPECT_EQ(t->items[2].text, "Cancel");

    // Negative coordinates, a high id and 8-bit text survive too.
    DialogTemplateWriter writer("Caf\xE9", "", 0, {-3, -4, 5, 6});
    writer.AlignItem();
    writer.AddItem(DialogItemKind::Static, 65535, 0xFFFFFFFFu, {-1, 2, 3, 4}, "\xE9t\xE9");
    t = ReadDialogTemplate(writer.Bytes());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, "Caf\xE9");
    EXPECT_EQ(t->rect.x, -3);
    ASSERT_EQ(t->items.size(), 1u);
    EXPECT_EQ(t->items[0].id, 65535);
    EXPECT_EQ(t->items[0].style, 0xFFFFFFFFu);
    EXPECT_EQ(t->items[0].rect.x, -1);
    EXPECT_EQ(t->items[0].text, "\xE9t\xE9");
}

TEST(DialogTemplates, AlignmentPadsWithZerosToFourBytes) {
    // Offsets round up to the next multiple of four, and a multiple stays as it is: 5 becomes 8,
    // 27 becomes 28, 4 remains 4.
    struct Case {
        size_t offset, aligned;
    } cases[] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {27, 28}};
    for (const Case& c : cases)
        EXPECT_EQ(AlignDialogOffset(c.offset), c.aligned) << c.offset;
    std::vector<uint8_t> block(5, 0xAA);
    PadDialogBlock(block);
    EXPECT_EQ(block, (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0, 0, 0}));
    // Padding a block that is already aligned adds nothing, so calling it twice is harmless: 5
    // bytes become 8, then stay 8.
    PadDialogBlock(block);
    EXPECT_EQ(block.size(), 8u);
    for (const std::vector<uint8_t>& b : {ListTemplate(), JumpTemplate()})
        EXPECT_TRUE(ReadDialogTemplate(b));
}

TEST(DialogTemplates, ReaderRefusesDamagedBlocks) {
    // A header of 16 + 2 + 1 + 2 + 0 bytes ends at 21: an item right after it is
    // off its boundary.
    DialogTemplateWriter unpadded("X", "", 8, {0, 0, 10, 10});
    unpadded.AddItem(DialogItemKind::Button, 1, 0, {0, 0, 5, 5}, "Ok");

    // The second item written straight after the first (which ends unaligned).
    DialogTemplateWriter second("Ab", "", 8, {0, 0, 10, 10});
    // This header is 16 + 2 + 2 + 2 + 0 = 22 bytes, so the alignment call moves the first item to
    // 24 and it is acceptable. What gets the block refused is the second AddItem, which has no
    // AlignItem before it.
    second.AlignItem();
    second.AddItem(DialogItemKind::Button, 1, 0, {0, 0, 5, 5}, "O");
    second.AddItem(DialogItemKind::Button, 2, 0, {0, 0, 5, 5}, "C");

    std::vector<uint8_t> dirtyPadding = ListTemplate();
    // The padding before the item must be zeros; find it after the header.
    size_t headerEnd = 16 + 2 + 11 + 2 + 6;  // "Marker List", "Tahoma"
    // The header is 37 bytes long, so bytes 37 to 39 are padding and the item starts at 40. If the
    // caption or font of ListTemplate changed length this could become a multiple of four, and the
    // next line would then overwrite the item itself instead of its padding.
    ASSERT_EQ(headerEnd % 4, 1u);
    dirtyPadding[headerEnd] = 7;

    std::vector<uint8_t> badMagic = JumpTemplate();
    badMagic[0] = 'X';
    std::vector<uint8_t> unknownKind = ListTemplate();
    // An item begins with its kind, so the first aligned offset after the header, 40 here, is the
    // byte to spoil.
    unknownKind[AlignDialogOffset(headerEnd)] = 9;
    std::vector<uint8_t> moreCounted = ListTemplate();
    moreCounted[4] = 2;  // two items announced, one there
    std::vector<uint8_t> longText = ListTemplate();
    // The empty text is the last thing in the block: a two-byte length with nothing behind it. The
    // second byte from the end is therefore the low half of that length.
    longText[longText.size() - 2] = 0xFF;  // the list's empty text now claims 255 bytes

    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {
        {"item right after the header", unpadded.Bytes()},
        {"item right after an item", second.Bytes()},
        {"non-zero padding", dirtyPadding},
        {"bad magic", badMagic},
        {"unknown kind", unknownKind},
        {"count beyond the items", moreCounted},
        {"text past the end", longText},
        {"empty", {}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ReadDialogTemplate(c.block)) << c.what;

    // Every cut of a good block runs past its end somewhere.
    std::vector<uint8_t> good = JumpTemplate();
    // Starts at size 0 and stops one byte short of the whole block. The template ends with its
    // last item's text and no padding after it, so even the loss of a single byte has to be
    // noticed.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(ReadDialogTemplate(good.data(), size)) << size;
}

TEST_F(Dialogs, RefusedTemplatesAnswerMinusOneUnseen) {
    DialogTemplateWriter unpadded("X", "", 8, {0, 0, 10, 10});
    unpadded.AddItem(DialogItemKind::Button, 1, 0, {0, 0, 5, 5}, "Ok");
    std::vector<uint8_t> cut = JumpTemplate();
    cut.resize(cut.size() - 1);
    // Both kinds of refusal, a misplaced item and a missing last byte, must be found before
    // anything starts: no OnInitDialog, no responder call and no entry in ShownDialogs. The caller
    // learns of it only from the -1.
    for (const std::vector<uint8_t>& block : {unpadded.Bytes(), cut}) {
        Handler handler;
        bool asked = false;
        EXPECT_EQ(Run(block, handler, [&](Headless::DialogControl&) { asked = true; }), -1);
        EXPECT_EQ(handler.inits, 0);
        EXPECT_FALSE(asked);
    }
    EXPECT_TRUE(Headless::ShownDialogs().empty());
}

// ---- running ----

TEST_F(Dialogs, DoubleClickOnListHundredSendsTheCommand) {
    Handler handler;
    handler.init = FillList;
    // Commands other than the double-click are ignored, so the dialog can end only through it. The
    // result is the data of the entry selected at that moment, which shows that the double-click
    // moved the selection before the command was sent.
    handler.command = [](DialogOperations& d, int id, int notification) {
        if (id == 100 && notification == kDialogDoubleClick)
            d.EndDialog(static_cast<int>(d.GetItemData(100, d.GetSelection(100))));
    };
    int result = Run(ListTemplate(), handler, [&](Headless::DialogControl& c) {
        Headless::DialogView view = c.View();
        EXPECT_EQ(view.caption, "Marker List");
        const Headless::DialogItemView* list = view.Item(100);
        // Inside the responder a failed ASSERT returns from the lambda alone. The test then
        // carries on with the checks after Run.
        ASSERT_TRUE(list);
        EXPECT_EQ(list->kind, DialogItemKind::ListBox);
        ASSERT_EQ(list->strings.size(), 3u);
        EXPECT_EQ(list->strings[1], (std::pair<std::string, intptr_t>("entry 1", 2000)));
        EXPECT_EQ(list->selection, -1);

        EXPECT_TRUE(c.Select(100, 2));  // a single click only selects
        EXPECT_EQ(c.View().Item(100)->selection, 2);
        EXPECT_TRUE(handler.commands.empty());
        EXPECT_FALSE(c.Select(100, 3));  // no such entry
        EXPECT_FALSE(c.DoubleClick(7, 0));

        // Entry 2 was selected before and the double-click is on entry 1. The handler reads the
        // data of entry 1, 1000 * (1 + 1) = 2000, and ends the dialog with it while this call is
        // still running, so Ended is already true on the next line.
        EXPECT_TRUE(c.DoubleClick(100, 1));
        EXPECT_TRUE(c.Ended());
        EXPECT_FALSE(c.Select(100, 0));  // nothing after the end
    });
    EXPECT_EQ(result, 2000);
    EXPECT_EQ(handler.commands, (std::vector<Command>{{100, kDialogDoubleClick}}));
    ASSERT_EQ(Headless::ShownDialogs().size(), 1u);
    EXPECT_EQ(Headless::ShownDialogs()[0].caption, "Marker List");
    EXPECT_EQ(Headless::ShownDialogs()[0].result, 2000);
}

TEST_F(Dialogs, OnlyANotifyingListHundredReportsDoubleClicks) {
    struct Case {
        int id;
        uint32_t style;
    } cases[] = {{101, kListStyle}, {100, kListStyle & ~kDialogStyleNotify}};
    // One case has the notifying style but another id, the other has id 100 without the notify
    // bit. DoubleClick still returns true in both, since the entry exists; it just sends no
    // command. The dialog is then still open when the responder returns, and the close box ends
    // it.
    for (const Case& c : cases) {
        Handler handler;
        handler.init = [&](DialogOperations& d) { d.AddString(c.id, "x"); };
        Run(ListTemplate(c.id, c.style), handler,
            [&](Headless::DialogControl& control) { EXPECT_TRUE(control.DoubleClick(c.id, 0)); });
        // Only the close box spoke when the responder was done.
        EXPECT_EQ(handler.commands, (std::vector<Command>{{IDCANCEL, kDialogClicked}})) << c.id;
    }
}

TEST_F(Dialogs, EnterSendsTheDefaultButtonEscAndCloseSendTwo) {
    // Each action sends exactly one command, always with kDialogClicked, whether it came from a
    // key, a button or the close box. The handler here has no hook, so the result and the single
    // logged id must agree. Enter and Esc work as 1 and 2 even in the list dialog, which has no
    // buttons at all.
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        std::function<void(Headless::DialogControl&)> act;
        int expected;
    } cases[] = {
        {"Enter, default button 1", JumpTemplate(),
         [](Headless::DialogControl& c) { c.Key(VK_RETURN); }, IDOK},
        {"Enter, no default button", ListTemplate(),
         [](Headless::DialogControl& c) { c.Key(VK_RETURN); }, IDOK},
        {"Esc", JumpTemplate(), [](Headless::DialogControl& c) { c.Key(VK_ESCAPE); }, IDCANCEL},
        {"Esc, no cancel button", ListTemplate(),
         [](Headless::DialogControl& c) { c.Key(VK_ESCAPE); }, IDCANCEL},
        {"close box", JumpTemplate(), [](Headless::DialogControl& c) { c.Close(); }, IDCANCEL},
        {"Cancel pressed", JumpTemplate(), [](Headless::DialogControl& c) { c.Press(2); },
         IDCANCEL},
        {"Ok pressed", JumpTemplate(), [](Headless::DialogControl& c) { c.Press(1); }, IDOK},
    };
    for (const Case& c : cases) {
        Handler handler;
        EXPECT_EQ(Run(c.block, handler, c.act), c.expected) << c.what;
        EXPECT_EQ(handler.commands, (std::vector<Command>{{c.expected, kDialogClicked}})) << c.what;
    }

    // A default button with another id is what Enter presses.
    DialogTemplateWriter writer("D", "Tahoma", 8, {0, 0, 100, 40});
    writer.AlignItem();
    // Id 42 separates the two rules for Enter: with a default button present its own id is sent,
    // and IDOK is only the answer when there is none.
    writer.AddItem(DialogItemKind::DefaultButton, 42, 0, {5, 5, 40, 14}, "Go");
    Handler handler;
    EXPECT_EQ(Run(writer.Bytes(), handler, [](Headless::DialogControl& c) { c.Key(VK_RETURN); }),
              42);
}

TEST_F(Dialogs, TypingAndEditingKeysSendNothing) {
    Handler handler;
    // Only IDOK ends this dialog. A stray command from typing would leave it open and show up in
    // the command list instead of cutting the test short.
    handler.command = [](DialogOperations& d, int id, int) {
        if (id == IDOK)
            d.EndDialog(IDOK);
    };
    std::string seen;
    Run(JumpTemplate(), handler, [&](Headless::DialogControl& c) {
        // Each call takes a new view and returns the value by copy, so it shows the field as it is
        // after the latest key.
        auto text = [&] { return c.View().Item(100)->text; };
        auto caret = [&] { return c.View().Item(100)->caret; };
        EXPECT_TRUE(c.Type(100, "1:3"));
        EXPECT_EQ(text(), "1:3");
        EXPECT_EQ(caret(), 3);
        // Steps build on each other, so their order matters. A key of 0 means the text in `typed`
        // is typed; otherwise the key is pressed. From "1:3" with the caret at 3, Left moves to 2,
        // "x" makes "1:x3" with the caret at 3, and Backspace returns to "1:3" at 2. Backspace at
        // 0 and Right at the end change nothing.
        struct Step {
            uint32_t key;
            const char* typed;
            const char* text;
            int caret;
        } steps[] = {
            {VK_LEFT, "", "1:3", 2},   {0, "x", "1:x3", 3},     {VK_BACK, "", "1:3", 2},
            {VK_DELETE, "", "1:", 2},  {VK_HOME, "", "1:", 0},  {VK_DELETE, "", ":", 0},
            {VK_BACK, "", ":", 0},     {VK_END, "", ":", 1},    {0, "30", ":30", 3},
            {VK_HOME, "", ":30", 0},   {0, "1", "1:30", 1},     {VK_RIGHT, "", "1:30", 2},
            {VK_RIGHT, "", "1:30", 3}, {VK_END, "", "1:30", 4}, {VK_RIGHT, "", "1:30", 4},
        };
        for (const Step& s : steps) {
            if (s.key)
                c.Key(s.key);
            else
                c.Type(100, s.typed);
            EXPECT_EQ(text(), s.text) << s.key << " " << s.typed;
            EXPECT_EQ(caret(), s.caret) << s.key << " " << s.typed;
        }
        EXPECT_TRUE(handler.commands.empty());
        // Characters with no Windows-1252 byte are dropped; the euro sign has one.
        c.Key(VK_END);
        // Input is UTF-8, while the field holds one byte per character. The euro sign becomes
        // 0x80, the Chinese character has no byte and vanishes, and "!" after it is still taken,
        // so one unusable character does not stop the rest.
        c.Type(100, "\xE2\x82\xAC\xE4\xB8\xAD!");
        EXPECT_EQ(text(), "1:30\x80!");
        EXPECT_TRUE(c.SetText(100, "0:1:30"));
        EXPECT_TRUE(handler.commands.empty());
        EXPECT_FALSE(c.Type(1, "x"));  // a button is no edit field
        c.Key(VK_RETURN);
        seen = text();
    });
    EXPECT_EQ(seen, "0:1:30");
    EXPECT_EQ(handler.commands, (std::vector<Command>{{IDOK, kDialogClicked}}));
}

TEST_F(Dialogs, ItemTextIsBoundedAndSelectionRangesHold) {
    Handler handler;
    std::vector<std::string> read;
    handler.init = [&](DialogOperations& d) {
        EXPECT_TRUE(d.SetItemText(100, "1:30"));
        // An end of -1 means the end of the text, so 0 to -1 selects all four characters of
        // "1:30".
        EXPECT_TRUE(d.SelectText(100, 0, -1));
        EXPECT_FALSE(d.SetItemText(55, "x"));
        EXPECT_FALSE(d.SelectText(1, 0, -1));  // only edit fields select
    };
    handler.command = [&](DialogOperations& d, int id, int) {
        // The second argument is the most characters to return. The field holds 600 by then, so
        // limits of 3 and 500 both cut and 0 gives nothing. A button's text can be read the same
        // way, and an unknown id reads as empty text rather than failing.
        read.push_back(d.GetItemText(100, 3));
        read.push_back(d.GetItemText(100, 500));
        read.push_back(d.GetItemText(100, 0));
        read.push_back(d.GetItemText(1, 500));
        read.push_back(d.GetItemText(55, 500));
        d.EndDialog(id);
    };
    Run(JumpTemplate(), handler, [&](Headless::DialogControl& c) {
        Headless::DialogView view = c.View();
        const Headless::DialogItemView* edit = view.Item(100);
        EXPECT_EQ(edit->text, "1:30");
        EXPECT_EQ(edit->selectionStart, 0);
        EXPECT_EQ(edit->selectionEnd, 4);
        // Typing over a whole selection replaces it.
        c.Type(100, "2");
        EXPECT_EQ(c.View().Item(100)->text, "2");
        c.SetText(100, std::string(600, '7'));
        c.Press(1);
    });
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0], "777");
    EXPECT_EQ(read[1], std::string(500, '7'));
    EXPECT_EQ(read[2], "");
    EXPECT_EQ(read[3], "Ok");
    EXPECT_EQ(read[4], "");

    // Positions past the text are clamped to its length of 4, and the two ends are put in order.
    // The caret goes where the `end` argument points, not to the larger position: 3,1 selects 1 to
    // 3 with the caret at 1. For 9,-1 both ends become 4, an empty selection at the end.
    struct Range {
        int start, end, selStart, selEnd, caret;
    } ranges[] = {
        {1, 3, 1, 3, 3}, {3, 1, 1, 3, 1}, {2, 99, 2, 4, 4}, {9, -1, 4, 4, 4}, {0, 0, 0, 0, 0}};
    for (const Range& r : ranges) {
        Handler h;
        h.init = [&](DialogOperations& d) {
            d.SetItemText(100, "1:30");
            d.SelectText(100, r.start, r.end);
        };
        Run(JumpTemplate(), h, [&](Headless::DialogControl& c) {
            Headless::DialogView view = c.View();
            const Headless::DialogItemView* edit = view.Item(100);
            EXPECT_EQ(edit->selectionStart, r.selStart) << r.start << "," << r.end;
            EXPECT_EQ(edit->selectionEnd, r.selEnd) << r.start << "," << r.end;
            EXPECT_EQ(edit->caret, r.caret) << r.start << "," << r.end;
        });
    }
}

TEST_F(Dialogs, ListOperationsAndKeysMoveTheSelectionOnly) {
    Handler handler;
    std::vector<intptr_t> data;
    handler.init = [&](DialogOperations& d) {
        EXPECT_EQ(d.GetCount(100), 0);
        EXPECT_EQ(d.GetSelection(100), kDialogError);
        // The returned index is the entry's position from 0, so 40 rows end at 39 and index 40 is
        // the first one refused. Data is signed and starts at 0 until SetItemData changes it.
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(d.AddString(100, "row " + std::to_string(i)), i);
        EXPECT_TRUE(d.SetItemData(100, 39, -5));
        EXPECT_FALSE(d.SetItemData(100, 40, 1));
        EXPECT_EQ(d.GetItemData(100, 40), kDialogError);
        EXPECT_EQ(d.GetItemData(100, 0), 0);
        // ListTemplate holds a single item, the list, so id 1 does not exist here. The list calls
        // report that as kDialogError rather than adding or counting anything.
        EXPECT_EQ(d.AddString(1, "x"), kDialogError);
        EXPECT_EQ(d.GetCount(1), kDialogError);
        d.SetHorizontalExtent(100, 5000);
    };
    handler.command = [&](DialogOperations& d, int id, int) {
        data.push_back(d.GetItemData(100, d.GetSelection(100)));
        d.EndDialog(id);
    };
    Run(ListTemplate(), handler, [&](Headless::DialogControl& c) {
        auto selection = [&] { return c.View().Item(100)->selection; };
        EXPECT_EQ(c.View().Item(100)->horizontalExtent, 5000);
        // The first Down goes from no selection to row 0. After that the keys stop at both ends
        // instead of wrapping: Up at 0 stays 0, and Down at 39 stays 39. Left and Right leave the
        // selection alone. The mark for "any row beyond 1" is -2 because -1 already means no
        // selection.
        struct Step {
            uint32_t key;
            int selection;
        } steps[] = {{VK_DOWN, 0},  {VK_DOWN, 1},  {VK_UP, 0},   {VK_UP, 0},
                     {VK_END, 39},  {VK_DOWN, 39}, {VK_HOME, 0}, {VK_NEXT, -2},
                     {VK_PRIOR, 0}, {VK_RIGHT, 0}, {VK_LEFT, 0}};
        for (const Step& s : steps) {
            c.Key(s.key);
            if (s.selection == -2)
                EXPECT_GT(selection(), 1);  // a page down moves more than a row
            else
                EXPECT_EQ(selection(), s.selection) << s.key;
        }
        EXPECT_TRUE(handler.commands.empty());
        // The handler reads the data of the selected row when Enter arrives, so the one -5 in
        // `data` proves that the last row was selected and that no earlier key sent a command.
        c.Key(VK_END);
        c.Key(VK_RETURN);
    });
    EXPECT_EQ(data, (std::vector<intptr_t>{-5}));
}

TEST_F(Dialogs, SizesComeFromTheFontsBaseUnits) {
    Handler handler;
    IntPoint empty, wide, narrow, line;
    int average = 0;
    IntRect client;
    handler.init = [&](DialogOperations& d) {
        empty = d.MeasureText("");
        wide = d.MeasureText("WWWW");
        narrow = d.MeasureText("iiii");
        line = d.MeasureText("b (00:01:30)");
        average = d.AverageCharWidth();
        // Rectangles here hold edges, not sizes, so subtracting 10 from right and bottom leaves
        // the same margin as the 10 at left and top.
        client = d.GetClientRect();
        // The list stretched to the client less 10 on each side.
        EXPECT_TRUE(d.MoveItem(100, {10, 10, client.right - 10, client.bottom - 10}));
        EXPECT_FALSE(d.MoveItem(5, {0, 0, 1, 1}));
    };
    IntRect listRect;
    Run(ListTemplate(), handler,
        [&](Headless::DialogControl& c) { listRect = c.View().Item(100)->rect; });

    // The same face and size as in the template are opened apart from the dialog, so the expected
    // numbers come from the font and not from the code being measured.
    Platform::FontDescription description;
    description.faceName = "Tahoma";
    description.emPixels = Platform::PointsToPixels(8, 96);
    auto font = Platform::SystemFont::Open(description);
    int height = font->Metrics().height;
    EXPECT_EQ(empty.x, 0);
    EXPECT_EQ(empty.y, height);
    EXPECT_GT(wide.x, narrow.x);
    EXPECT_EQ(line.x, font->MeasureWidth("b (00:01:30)"));
    ASSERT_GT(average, 0);
    // The width of 52 letters divided by 26 is twice the average, and adding 1 before halving
    // rounds it. A total of 286 gives 11, then 12 / 2 = 6 for a true average of 5.5.
    EXPECT_EQ(
        average,
        (font->MeasureWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2);
    // x: units x average / 4, y: units x height / 8, rounded.
    EXPECT_EQ(client.left, 0);
    // Adding half the divisor before dividing rounds to the nearest pixel. With an average of 5, a
    // position of 30 units gives (150 + 2) / 4 = 38, where plain division would give 37.
    EXPECT_EQ(client.right, (200 * average + 2) / 4);
    EXPECT_EQ(client.bottom, (200 * height + 4) / 8);
    EXPECT_EQ(listRect.left, 10);
    EXPECT_EQ(listRect.right, client.right - 10);
    EXPECT_EQ(listRect.bottom, client.bottom - 10);

    // Items are placed by the same rule before anyone moves them.
    Handler plain;
    IntRect ok;
    Run(JumpTemplate(), plain, [&](Headless::DialogControl& c) { ok = c.View().Item(1)->rect; });
    EXPECT_EQ(ok.left, (30 * average + 2) / 4);
    EXPECT_EQ(ok.right, (90 * average + 2) / 4);
    EXPECT_EQ(ok.top, (25 * height + 4) / 8);
    // The bottom edge is scaled from its own position of 40 units, not built from the scaled top
    // and height. With a height of 12 the two differ: 484 / 8 = 60, against 38 + 23 = 61.
    EXPECT_EQ(ok.bottom, (40 * height + 4) / 8);
}

TEST_F(Dialogs, WithoutAHookTheSettingOrTwoAnswers) {
    Headless::SetDialogResponder(nullptr);
    {
        Handler handler;
        EXPECT_EQ(RunModalDialog(0, JumpTemplate(), handler), IDCANCEL);
        EXPECT_EQ(handler.commands, (std::vector<Command>{{IDCANCEL, kDialogClicked}}));
    }
    // The setting names the command to send. It stays set for the blocks below, which is why the
    // handler that ignores everything is first sent IDOK and only then IDCANCEL. That second
    // command is final: the dialog returns 2 even though nobody called EndDialog.
    setenv("TAMO_HEADLESS_DIALOG_ANSWER", "1", 1);
    {
        Handler handler;
        EXPECT_EQ(RunModalDialog(0, JumpTemplate(), handler), IDOK);
        EXPECT_EQ(handler.commands, (std::vector<Command>{{IDOK, kDialogClicked}}));
    }
    {
        // A handler that never ends the dialog still gets an answer of 2.
        Handler handler;
        handler.command = [](DialogOperations&, int, int) {};
        EXPECT_EQ(RunModalDialog(0, JumpTemplate(), handler), IDCANCEL);
        EXPECT_EQ(handler.commands,
                  (std::vector<Command>{{IDOK, kDialogClicked}, {IDCANCEL, kDialogClicked}}));
    }
    {
        // Ended while it starts: no command at all.
        Handler handler;
        // An EndDialog during OnInitDialog counts at once. The setting still asks for 1 here, yet
        // the result is 7.
        handler.init = [](DialogOperations& d) { d.EndDialog(7); };
        EXPECT_EQ(RunModalDialog(0, JumpTemplate(), handler), 7);
        EXPECT_TRUE(handler.commands.empty());
    }
}

TEST_F(Dialogs, TheOwnerIsDisabledWhileItRuns) {
    WindowHandle owner = TamoTest::MakeFramedWindow();
    // Creating the window queues messages of its own. They are delivered and then cleared, so that
    // the log starts with what the dialog does to its owner.
    TamoTest::PumpAll();
    TamoTest::ReceivedMessages().clear();
    Handler handler;
    std::vector<TamoTest::Received> during;
    Run(
        JumpTemplate(), handler,
        [&](Headless::DialogControl& c) {
            // Copied while the dialog is open, because the log goes on growing. It shows that the
            // owner was already disabled before the dialog took its first input.
            during = TamoTest::ReceivedMessages();
            // A person's input to the owner meanwhile is lost; other news is not.
            Headless::InjectKey('A', true);
            Headless::InjectText("a");
            Headless::InjectMouseButton(0, true);
            Headless::InjectClose();
            Headless::InjectFocus(false);
            c.Press(2);
        },
        owner);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].message, uint32_t(WM_ENABLE));
    EXPECT_EQ(during[0].wparam, 0u);
    const auto& after = TamoTest::ReceivedMessages();
    // Two entries, disabled and enabled again. The injected focus change is not among them yet,
    // since it reaches the log only with the PumpAll below. Pumping then also shows that the key,
    // text, mouse and close events were dropped rather than held back until the owner was enabled.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].message, uint32_t(WM_ENABLE));
    EXPECT_EQ(after[1].wparam, 1u);
    TamoTest::PumpAll();
    std::vector<uint32_t> ids = TamoTest::ReceivedIds();
    for (uint32_t lost : {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_CLOSE})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), lost), 0) << lost;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), uint32_t(WM_ACTIVATEAPP)), 1);
    DestroyWindow(owner);
}

TEST_F(Dialogs, OnlyTheMainThreadMayRunOne) {
    Handler handler;
    int answer = 0;
    std::thread other([&] { answer = RunModalDialog(0, JumpTemplate(), handler); });
    // The join comes before `answer` is read, so the two threads never touch it at the same time.
    other.join();
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(handler.inits, 0);
    // Without a running backend the main thread is refused as well. TearDown calls Shutdown once
    // more after this, so a second call has to be harmless.
    Shutdown();
    EXPECT_EQ(RunModalDialog(0, JumpTemplate(), handler), -1);
}

}  // namespace

// ---- windows in pixels: multi-line fields, own fonts, timers, scripts ----

namespace {

constexpr uint32_t kReportStyle =
    kDialogStyleMultiLine | kDialogStyleReadOnly | kDialogStyleVScroll | kDialogStyleSunken;

// A report window's shape: a read-only heading, a field (editable or not), a
// disabled and an enabled button, all in pixels with fonts of their own.
std::vector<uint8_t> PixelTemplate(uint32_t fieldStyle, const std::string& caption = "Report") {
    // With kDialogFlagPixels the rectangles are taken as pixels, not scaled by the font, so the
    // client area is exactly 400 by 300. They are still position and size: the heading at y 8 with
    // height 84 ends at 92, where the field begins.
    DialogTemplateWriter w(caption, "Tahoma", 8, {64, 64, 400, 300},
                           kDialogFlagPixels | kDialogFlagTopMost);
    // Aligns before every item, since the reader refuses one that starts off a four-byte boundary.
    auto add = [&](DialogItemKind kind, int id, uint32_t style, DialogUnitsRect rect,
                   const std::string& text, const std::string& face, int points, bool bold) {
        w.AlignItem();
        w.AddItem(kind, id, style, rect, text, face, points, bold);
    };
    add(DialogItemKind::Edit, 10, kDialogStyleMultiLine | kDialogStyleReadOnly, {8, 8, 384, 84},
        "Heading", "Arial", 9, true);
    add(DialogItemKind::Edit, 11, fieldStyle, {8, 92, 384, 168}, "", "Courier New", 8, false);
    // An empty face and 0 points leave the button without a font of its own, and it is shown in
    // the dialog's Tahoma.
    add(DialogItemKind::Button, 20, kDialogStyleDisabled, {8, 268, 188, 24}, "&Send", "", 0, false);
    add(DialogItemKind::Button, 21, 0, {204, 268, 188, 24}, "Close", "", 0, false);
    return w.Bytes();
}

}  // namespace

TEST(DialogTemplates, ExtendedTemplatesKeepFlagsAndItemFonts) {
    auto read = ReadDialogTemplate(PixelTemplate(kReportStyle));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->flags, kDialogFlagPixels | kDialogFlagTopMost);
    ASSERT_EQ(read->items.size(), 4u);
    EXPECT_EQ(read->items[0].fontName, "Arial");
    EXPECT_EQ(read->items[0].pointSize, 9);
    EXPECT_TRUE(read->items[0].bold);
    EXPECT_EQ(read->items[1].fontName, "Courier New");
    EXPECT_EQ(read->items[1].style, kReportStyle);
    EXPECT_EQ(read->items[2].text, "&Send");
    // The reader reports the missing font as it was written. Replacing it by the dialog's font
    // happens only when the dialog runs, as the pixel window test below sees.
    EXPECT_EQ(read->items[3].fontName, "");
    // A plain template has none of it.
    auto plain = ReadDialogTemplate(JumpTemplate());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->flags, 0u);
    // An extended item cut inside its font record is refused.
    std::vector<uint8_t> cut = PixelTemplate(kReportStyle);
    // The font record comes last in an extended item, so losing two bytes damages only that and
    // leaves the text before it whole.
    cut.resize(cut.size() - 2);
    EXPECT_FALSE(ReadDialogTemplate(cut));
}

TEST_F(Dialogs, PixelWindowsShowItemsWhereAndAsTheTemplateSays) {
    Handler handler;
    Headless::DialogView view;
    // Starts as true so that the later false can only have come from Press, not from a responder
    // that never ran.
    bool pressedDisabled = true;
    Run(PixelTemplate(kReportStyle), handler, [&](Headless::DialogControl& c) {
        view = c.View();
        pressedDisabled = c.Press(20);
        c.Press(21);
    });
    EXPECT_EQ(view.client, (IntRect{0, 0, 400, 300}));
    EXPECT_EQ(view.flags & kDialogFlagTopMost, kDialogFlagTopMost);
    const Headless::DialogItemView* heading = view.Item(10);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->rect, (IntRect{8, 8, 392, 92}));
    EXPECT_EQ(heading->fontName, "Arial");
    EXPECT_TRUE(heading->bold);
    EXPECT_EQ(view.Item(21)->fontName, "Tahoma");
    EXPECT_EQ(view.Item(21)->rect, (IntRect{204, 268, 392, 292}));
    // The disabled button takes no press; the command list has only "Close".
    EXPECT_FALSE(view.Item(20)->enabled);
    EXPECT_FALSE(pressedDisabled);
    EXPECT_EQ(handler.commands, (std::vector<Command>{{21, kDialogClicked}}));
}

TEST_F(Dialogs, MultiLineFieldsTakeLineEndsAndReadOnlyOnesTakeNoChange) {
    Handler handler;
    std::string typed, afterEdits, readOnly;
    int caretAfterUp = -1;
    bool readOnlyEnter = false;
    handler.init = [](DialogOperations& d) { d.SetItemFocus(11); };
    handler.command = [&](DialogOperations& d, int id, int) {
        if (id == 1)
            readOnlyEnter = true;  // Enter in a read-only field is the dialog's again
        // Read before EndDialog, while the field still belongs to a running dialog, and compared
        // below with what the view showed.
        typed = d.GetItemText(11, kDialogMultiLineLimit);
        d.EndDialog(id);
    };
    Run(PixelTemplate(kDialogStyleMultiLine | kDialogStyleVScroll | kDialogStyleSunken), handler,
        [&](Headless::DialogControl& c) {
            EXPECT_TRUE(c.View().Item(11)->focused);
            c.Type(11, "one");
            c.Key(VK_RETURN);
            // Line ends are stored as CR LF however they are entered, by Enter or by a typed "\n".
            // The field holds "one" at 0 to 3, "two" at 5 to 8 and "three" at 10 to 15. Up from
            // column 5 finds only three characters in "two" and stops at 8. Home then goes to 5,
            // and Backspace removes the two bytes before it.
            c.Type(11, "two\nthree");
            // Up from the end of "three" lands in "two" at the same place or its end.
            c.Key(VK_UP);
            caretAfterUp = c.View().Item(11)->caret;
            // Backspace at a line's start takes CR and LF together.
            c.Key(VK_HOME);
            c.Key(VK_BACK);
            afterEdits = c.View().Item(11)->text;
            c.Press(21);
        });
    EXPECT_EQ(caretAfterUp, 8);  // "one\r\ntwo|"
    EXPECT_EQ(afterEdits, "onetwo\r\nthree");
    EXPECT_EQ(typed, afterEdits);
    EXPECT_FALSE(readOnlyEnter);

    Handler second;
    second.init = [](DialogOperations& d) {
        // Read-only applies to the person's typing and keys. The handler can still set the text.
        d.SetItemText(11, "report\r\nlines");
        d.SetItemFocus(11);
    };
    Run(PixelTemplate(kReportStyle), second, [&](Headless::DialogControl& c) {
        c.Type(11, "x");
        c.Key(VK_END);
        c.Key(VK_BACK);
        readOnly = c.View().Item(11)->text;
        // The editable field above kept Enter as a line break. This one cannot use it, so it goes
        // to the dialog, which has no default button and sends IDOK.
        c.Key(VK_RETURN);
    });
    EXPECT_EQ(readOnly, "report\r\nlines");
    EXPECT_EQ(second.commands, (std::vector<Command>{{IDOK, kDialogClicked}}));
}

TEST_F(Dialogs, TypingStopsAtTheMultiLineLimit) {
    Handler handler;
    size_t length = 0;
    Run(PixelTemplate(kDialogStyleMultiLine), handler, [&](Headless::DialogControl& c) {
        // One call offers 100 characters more than fit. The field takes as many as it has room for
        // instead of refusing the whole text, so the length ends exactly on the limit.
        c.Type(11, std::string(kDialogMultiLineLimit + 100, 'a'));
        length = c.View().Item(11)->text.size();
        c.Press(21);
    });
    EXPECT_EQ(length, kDialogMultiLineLimit);
}

TEST_F(Dialogs, LongLinesWrapAtBlanksWithinTheField) {
    Handler handler;
    std::string line;
    // 200 characters in a field 384 pixels wide, enough for several wrapped lines, with a real
    // line break before "end".
    for (int i = 0; i < 40; ++i)
        line += "word ";
    // The wrapping itself, through the model as both backends draw it.
    DialogTemplate t = *ReadDialogTemplate(PixelTemplate(kReportStyle));
    // The model is used directly, without a dialog running. The handler is there because the
    // constructor wants one; nothing is asked of it.
    Platform::Window::Internal::DialogModel model(t, handler);
    model.SetItemText(11, line + "\r\nend");
    auto* field = model.Find(11);
    ASSERT_TRUE(field);
    const auto lines = model.WrapLines(*field);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0].start, 0);
    const int inner = model.EditInner(*field).Width();
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string shown =
            field->text.substr(static_cast<size_t>(lines[i].start),
                               static_cast<size_t>(lines[i].end - lines[i].start));
        // Blanks at a line's end may hang over the edge, so they are left out of the measured
        // width. On a line of blanks alone find_last_not_of gives npos, npos + 1 wraps to 0, and
        // an empty string is measured.
        EXPECT_LE(
            model.FontOf(*field).MeasureWidth(shown.substr(0, shown.find_last_not_of(' ') + 1)),
            inner);
        // The last two lines are left out: one ends at the real line break and the other at the
        // end of the text, not at a wrap, so neither has to end in a blank.
        if (i + 2 < lines.size()) {
            EXPECT_EQ(shown.back(), ' ') << "line " << i << " was cut inside a word";
        }
    }
    EXPECT_EQ(field->text.substr(static_cast<size_t>(lines.back().start)), "end");
}

TEST_F(Dialogs, TimersFireOnTheClockUntilTheHandlerEnds) {
    // Virtual time makes the tick counts and the elapsed time exact. It is switched on before the
    // start is read, so both readings come from the same clock.
    Platform::Clock::SetVirtual(true);
    struct Ticker : Handler {
        int fast = 0, slow = 0;
        void OnTimer(DialogOperations& d, int id) override {
            // The count goes up only for timer 0, because the id is tested first. Its 26th tick
            // falls at 26 * 20 = 520 ms. By then the 100 ms timer has fired at 100, 200, 300, 400
            // and 500, which makes five.
            if (id == 0 && ++fast == 26)
                d.EndDialog(5);
            if (id == 1) {
                ++slow;
                d.SetItemText(10, "tick " + std::to_string(slow));
            }
        }
    } handler;
    handler.init = [](DialogOperations& d) {
        d.SetTimer(0, 20);
        d.SetTimer(1, 100);
    };
    const uint32_t start = Platform::Clock::TickCount();
    // Nothing scripted: the timers run, and the handler ends the dialog from one.
    Headless::SetDialogResponder(nullptr);
    // With timers set, a dialog nobody answers is not cancelled straight away as in the test
    // without a hook. It runs on until the handler ends it, hence the empty command list.
    EXPECT_EQ(RunModalDialog(0, PixelTemplate(kReportStyle), handler), 5);
    EXPECT_EQ(handler.fast, 26);
    EXPECT_EQ(handler.slow, 5);
    EXPECT_EQ(Platform::Clock::TickCount() - start, 520u);
    EXPECT_TRUE(handler.commands.empty());
    // The clock is switched back here because the fixture does not do it, and later tests would
    // otherwise run on virtual time.
    Platform::Clock::SetVirtual(false);
}

TEST_F(Dialogs, ScriptAnswersWindowsByCaptionTurnByTurn) {
    const std::string script = home_.Path("dialogs.script");
    // Each line names a caption and an action. The doubled backslash puts a backslash and an "n"
    // in the file, which the script turns into a line end in the typed text. A button can be given
    // by its text or by its id: "Close" and 21 are the same one.
    TamoTest::WriteWholeFile(script,
                             "# the first window of each caption takes the lines up to its press\n"
                             "Details: type 11 first line\\nsecond\n"
                             "Details: press Close\n"
                             "Other: press 21\n"
                             "Details: press Send\n"
                             "Details: close\n");
    setenv("TAMO_HEADLESS_DIALOG_SCRIPT", script.c_str(), 1);
    Headless::SetDialogResponder(nullptr);
    std::string typed;
    Handler first;
    first.command = [&](DialogOperations& d, int id, int) {
        typed = d.GetItemText(11, kDialogMultiLineLimit);
        d.EndDialog(id);
    };
    EXPECT_EQ(RunModalDialog(0, PixelTemplate(kDialogStyleMultiLine, "Details"), first), 21);
    EXPECT_EQ(typed, "first line\r\nsecond");
    // The next window of that caption: "Send" is disabled, so only the close box answers.
    Handler second;
    // The first window used up its lines as far as "press Close", so this one begins at "press
    // Send". That press does nothing and the script goes on to "close".
    EXPECT_EQ(RunModalDialog(0, PixelTemplate(kDialogStyleMultiLine, "Details"), second), IDCANCEL);
    EXPECT_EQ(second.commands, (std::vector<Command>{{IDCANCEL, kDialogClicked}}));
    Handler other;
    // Run last although its line stands between those for "Details": turns are kept per caption,
    // so windows of another caption do not use it up.
    EXPECT_EQ(RunModalDialog(0, PixelTemplate(kReportStyle, "Other"), other), 21);
    // The fixture clears only the answer setting, so the script is removed here before it can
    // answer dialogs in other tests.
    unsetenv("TAMO_HEADLESS_DIALOG_SCRIPT");
}
