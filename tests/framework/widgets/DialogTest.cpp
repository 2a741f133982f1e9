// The dialog: button labels and layout by mode, the height it asks for, dragging,
// answers, depth order, the colours it passes to its buttons, and waiting for the
// answer in its host's main loop.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "framework/util/Globals.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "tests/framework/widgets/ControlFakes.h"

namespace Tamo {
namespace {

using TamoTest::FixedFont;

// Tests build a dialog through Make, act on it with direct calls in place of its buttons, the
// mouse or the main loop, and then read its fields and what the fake host recorded. HostFixture
// supplies the host and the manager, and the host's log, closed ids, step count and cursor kinds
// serve as the evidence. The manager is handed raw pointers while the test owns the dialog, so a
// test that adds one takes it out again before it goes out of scope.
class DialogTest : public TamoTest::HostFixture {
protected:
    // The dialog gets id 7, which the host's log and dialog table are checked against, and fonts
    // with fixed metrics, so that heights can be worked out by hand. It has no bounds and no
    // parent yet; a test that needs them sets them itself.
    std::unique_ptr<Dialog> Make(int mode, const std::string& header = "",
                                 const std::string& lines = "", const std::string& footer = "") {
        auto dialog = std::make_unique<Dialog>(7, false, header, lines, footer, mode);
        FixedFont font(6, 12, 16);
        dialog->UseHeaderFont(font);
        dialog->UseLinesFont(font);
        return dialog;
    }
};

// Worked from bounds (200, 100, 400, 120) with a margin of 24: x = 200 + 24 = 224 and y = 100 +
// 120 - 24 - 24 = 172. Two buttons share 400 - 48 = 352 with a gap of 8, so they are (352 - 8) / 2
// = 172 wide and the second starts at 224 + 172 + 8 = 404. The single button of mode 3 takes the
// whole 352.
TEST_F(DialogTest, ButtonsAreLaidOutByMode) {
    struct Case {
        int mode;
        bool first, second;
        Rect firstRect, secondRect;
        const char* firstLabel;
    } cases[] = {
        {1, true, true, Rect(224, 172, 172, 24), Rect(404, 172, 172, 24), "YES"},
        {2, true, true, Rect(224, 172, 172, 24), Rect(404, 172, 172, 24), "OK"},
        {3, true, false, Rect(224, 172, 352, 24), Rect(), "the footer"},
        {0, false, false, Rect(), Rect(), ""},
        {9, false, false, Rect(), Rect(), ""},
    };
    for (const Case& c : cases) {
        auto dialog = Make(c.mode, "", "", "the footer");
        dialog->SetBounds(200, 100, 400, 120);
        // Asserted rather than expected, since the checks below dereference the buttons. Modes 0
        // and 9 give null for both.
        ASSERT_EQ(dialog->FirstButton() != nullptr, c.first) << c.mode;
        ASSERT_EQ(dialog->SecondButton() != nullptr, c.second) << c.mode;
        if (c.first) {
            EXPECT_EQ(dialog->FirstButton()->GetBounds(), c.firstRect) << c.mode;
            EXPECT_EQ(dialog->FirstButton()->label, c.firstLabel);
            EXPECT_EQ(dialog->FirstButton()->id, 1000);
        }
        if (c.second) {
            EXPECT_EQ(dialog->SecondButton()->GetBounds(), c.secondRect) << c.mode;
            EXPECT_EQ(dialog->SecondButton()->id, 1001);
        }
    }
}

// The empty dialog is 48 high, and a row of buttons adds 24 and a gap of 8, which gives 80. A
// header adds 16 + 8, so mode 1 with a title comes to 104, and mode 0 with a title and a 16 high
// footer to 88.
TEST_F(DialogTest, HeightForWidthCountsWhatIsShown) {
    // Header font 16 high with no padding, line spacing 16.
    struct Case {
        int mode;
        std::string header, lines, footer;
        int height;
    } cases[] = {
        {1, "", "", "", 80},
        {0, "", "", "", 48},
        {1, "Title", "", "", 48 + 16 + 8 + 24 + 8},
        {0, "Title", "", "foot", 48 + 16 + 8 + 16},
        {3, "", "", "foot", 80},  // the footer is the button's label, not a line
    };
    for (const Case& c : cases) {
        auto dialog = Make(c.mode, c.header, c.lines, c.footer);
        EXPECT_EQ(dialog->MeasureHeightForWidth(400), c.height) << c.mode << c.header << c.footer;
    }
}

// The press and the click are both passed on, with the dialog's id before the button's. The later
// click on 1002 changes neither the result nor the log, so an answer once given stands.
TEST_F(DialogTest, PressReportsFirstClickAnswers) {
    auto dialog = Make(1);
    EXPECT_EQ(dialog->dialogListener, host.DialogAnswers()) << "the current host hears it";
    dialog->ButtonPressedWithClicks(1001, 1);
    dialog->ButtonClick(1001);
    dialog->ButtonClick(1002);
    EXPECT_EQ(dialog->result, 1001);
    EXPECT_EQ(host.log, (std::vector<std::string>{"pressed 7 1001", "clicked 7 1001"}));
}

// The labels are the program's dialog labels as they stand when the dialog is made.
TEST_F(DialogTest, ButtonLabelsAreTheProgramsDialogLabels) {
    // Copied as strings because the labels are globals that other tests read too.
    const std::string saved[] = {DialogButtonYes, DialogButtonNo, DialogButtonOk,
                                 DialogButtonCancel};
    DialogButtonYes = "JA";
    DialogButtonNo = "NEE";
    DialogButtonOk = "GOED";
    DialogButtonCancel = "TERUG";
    auto yesNo = Make(1);
    auto okCancel = Make(2);
    // Put back before the checks: labels that still read "JA" show that a dialog keeps the text it
    // was made with, and the dialogs made at the end get "NO" and "CANCEL" again.
    DialogButtonYes = saved[0];
    DialogButtonNo = saved[1];
    DialogButtonOk = saved[2];
    DialogButtonCancel = saved[3];
    EXPECT_EQ(yesNo->FirstButton()->label, "JA");
    EXPECT_EQ(yesNo->SecondButton()->label, "NEE");
    EXPECT_EQ(okCancel->FirstButton()->label, "GOED");
    EXPECT_EQ(okCancel->SecondButton()->label, "TERUG");
    EXPECT_EQ(Make(1)->SecondButton()->label, "NO");
    EXPECT_EQ(Make(2)->SecondButton()->label, "CANCEL");
}

// With the grab at 50, a drag to -200 asks for 100 + (-200 - 50) = -150 and is held at -8. The
// grab then moves to 8, so a drag to 18 gives -8 + (18 - 8) = 2. Had it stayed at 50, the same
// drag would ask for -8 + (18 - 50) = -40 and the dialog would stick to the edge.
TEST_F(DialogTest, DragStopsAtTheEdgeAndTheGrabFollows) {
    auto dialog = Make(1);
    manager->AddChild(dialog.get());
    dialog->SetBounds(100, 100, 400, 200);
    dialog->MousePressedButton(50, 20, 0, 2);
    EXPECT_FALSE(dialog->dragging) << "second press of a double click";
    dialog->MousePressedButton(50, 20, 0, 1);
    ASSERT_TRUE(dialog->dragging);
    dialog->MouseDragged(-200, 20);  // would put x at -150
    EXPECT_EQ(dialog->x, -8);
    EXPECT_EQ(dialog->grabX, 8);
    dialog->MouseDragged(18, 20);  // back right: moves at once
    EXPECT_EQ(dialog->x, 2);
    EXPECT_EQ(dialog->FirstButton()->x, 2 + 24) << "buttons follow";
    dialog->MouseReleasedButton(18, 20, 0, 1);
    EXPECT_FALSE(dialog->dragging);
    EXPECT_EQ(host.cursorKinds, (std::vector<int>{2, 0})) << "dragging, then the pointer";
    manager->RemoveChild(dialog.get());
}

// Adding the dialog brings its two buttons along, so with the other widget there are four
// children. Raising it must carry the buttons too, or the dialog would end up in front of them.
TEST_F(DialogTest, ButtonsJoinTheManagerAndStayInFront) {
    auto dialog = Make(1);
    Widget other;
    manager->AddChild(dialog.get());
    manager->AddChild(&other);
    ASSERT_TRUE(manager->HasChild(dialog->FirstButton()));
    manager->RaiseChild(dialog.get());
    std::vector<Widget*> order(manager->children.begin(), manager->children.end());
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], &other);
    EXPECT_EQ(order[1], dialog.get());
    manager->RemoveChild(dialog.get());
    EXPECT_FALSE(manager->HasChild(dialog->FirstButton()));
    EXPECT_FALSE(manager->HasChild(dialog->SecondButton()));
    manager->RemoveChild(&other);
}

// Entries 3 and 4 of the dialog become entries 0 and 1 of both buttons. The colours are set after
// the buttons exist, so the change has to reach them and not just new ones.
TEST_F(DialogTest, ButtonLabelsFollowColoursThreeAndFour) {
    auto dialog = Make(2);
    EXPECT_EQ(dialog->FirstButton()->GetColorEntry(0), Color(0, 0, 0));
    EXPECT_EQ(dialog->SecondButton()->GetColorEntry(1), Color(0, 0, 0));
    dialog->SetColorEntry(3, Color(10, 20, 30));
    dialog->SetColorEntry(4, Color(40, 50, 60));
    for (DialogButton* b : {dialog->FirstButton(), dialog->SecondButton()}) {
        EXPECT_EQ(b->GetColorEntry(0), Color(10, 20, 30));
        EXPECT_EQ(b->GetColorEntry(1), Color(40, 50, 60));
    }
}

// The host's steps run until the answer comes; the answered dialog is closed
// through the host only while it is the one open under its id.
TEST_F(DialogTest, RunUntilAnsweredStepsTheHostAndClosesThroughIt) {
    struct Case {
        bool registered;
        int answerAtStep;
        int answer, steps;
        std::vector<int> closed;
    } cases[] = {
        {true, 3, 1001, 3, {7}},
        {false, 3, 1001, 3, {}},      // another dialog, or none, holds the id
        {true, 0, INT_MAX, 10, {7}},  // the loop ended unanswered
    };
    for (const Case& c : cases) {
        host.steps = 0;
        host.closed.clear();
        auto dialog = Make(1);
        manager->AddChild(dialog.get());
        // Emptied once the dialog is in place, so that the case alone decides whether id 7 leads
        // to it.
        host.dialogs.clear();
        if (c.registered)
            host.dialogs[7] = dialog.get();
        // Steps count from 1, so 3 answers in the third step and 0 in none. Returning false at
        // step 10 ends the loop, and the wait then gives INT_MAX for no answer. The lambda refers
        // to this round's dialog and is therefore set anew in each round.
        host.onStep = [&](int step) {
            if (step == c.answerAtStep)
                dialog->ButtonClick(1001);
            return step < 10;
        };
        EXPECT_EQ(dialog->RunUntilAnswered(true), c.answer) << c.registered << c.answerAtStep;
        EXPECT_EQ(host.steps, c.steps) << c.registered << c.answerAtStep;
        EXPECT_EQ(host.closed, c.closed) << c.registered << c.answerAtStep;
        manager->RemoveChild(dialog.get());
    }
}

// Outside any tree the dialog waits in the current host's loop, which stops at
// once without a manager to show it in.
TEST_F(DialogTest, DetachedDialogWaitsInTheCurrentHost) {
    auto dialog = Make(1);
    // Registered under its id, so that the empty list of closed dialogs comes from the false
    // argument and not from a missing entry.
    host.dialogs[7] = dialog.get();
    // This step never ends the loop, so stopping after one step is due to the missing manager.
    host.onStep = [](int) { return true; };
    EXPECT_EQ(dialog->RunUntilAnswered(false), INT_MAX);
    EXPECT_EQ(host.steps, 1);
    EXPECT_TRUE(host.closed.empty()) << "not asked to close";
    Tamo::SetCurrentWidgetHost(nullptr);
    EXPECT_EQ(dialog->RunUntilAnswered(true), INT_MAX);
    EXPECT_EQ(host.steps, 1) << "no host, no steps";
    EXPECT_TRUE(host.closed.empty());
}

}  // namespace
}  // namespace Tamo
