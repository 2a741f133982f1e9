// The dialog: button layout by mode, the height it asks for, dragging, answers,
// depth order and the colours it passes to its buttons.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "tests/framework/widgets/ControlFakes.h"

namespace Tamo {
namespace {

using TamoTest::FixedFont;

class DialogTest : public TamoTest::AppFixture {
protected:
    std::unique_ptr<Dialog> Make(int mode, const std::string& header = "",
                                 const std::string& lines = "", const std::string& footer = "") {
        auto dialog = std::make_unique<Dialog>(7, false, header, lines, footer, mode);
        dialog->dialogListener = app.get();
        FixedFont font(6, 12, 16);
        dialog->UseHeaderFont(font);
        dialog->UseLinesFont(font);
        return dialog;
    }
};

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

TEST_F(DialogTest, PressReportsFirstClickAnswers) {
    auto dialog = Make(1);
    dialog->ButtonPressedWithClicks(1001, 1);
    dialog->ButtonClick(1001);
    dialog->ButtonClick(1002);
    EXPECT_EQ(dialog->result, 1001);
    EXPECT_EQ(app->log, (std::vector<std::string>{"ButtonPressed(3007)", "ButtonClick(3007)"}));
}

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
    manager->RemoveChild(dialog.get());
}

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

// The nested main-loop step may close and delete the dialog; the loop must not
// touch it afterwards and must still return the answer.
class DeletingApp : public TamoTest::LoggingApp {
public:
    bool StepMainLoop(bool& updated) override {
        updated = false;
        ++steps;
        if (steps == 2 && FindDialog(7) != nullptr) {
            Dialog* dialog = FindDialog(7);
            dialog->ButtonClick(1000);
            CloseDialogEx(7, true, false);
            delete dialog;
        }
        return steps < 10;
    }
    int steps = 0;
};

TEST(DialogRunTest, RunUntilAnsweredSurvivesDeletionAndKeepsTheAnswer) {
    TamoTest::TempHome home;
    Platform::Clock::SetVirtual(true);
    ASSERT_TRUE(Platform::Window::Initialize(Platform::Window::Backend::Headless));
    {
        DeletingApp app;
        Dialog* dialog = app.ReplaceDialog(7, false, "", "", "", 1);
        EXPECT_EQ(dialog->RunUntilAnswered(true), 1000);
        EXPECT_EQ(app.steps, 2);
        EXPECT_EQ(app.CountDialogs(), 0);
    }
    Platform::Window::Shutdown();
}

TEST_F(DialogTest, RunUntilAnsweredEndsWhenClosedAndLeavesUnanswered) {
    Dialog* dialog = app->ReplaceDialog(7, false, "", "", "", 1);
    app->CloseDialogEx(7, true, false);
    EXPECT_EQ(dialog->RunUntilAnswered(true), INT_MAX);
    EXPECT_EQ(dialog->result, INT_MAX);
    delete dialog;
}

}  // namespace
}  // namespace Tamo
