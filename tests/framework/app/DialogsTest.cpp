// The application's dialogs by id: placement, counting, closing, modal hooks, the
// answer ids, and a dialog waiting for its answer in the application's main loop.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/app/AppFixture.h"
#include "tests/framework/widgets/ControlFakes.h"

namespace Tamo {
namespace {

class DialogsTest : public TamoTest::AppFixture {
protected:
    // Closed dialogs are only queued, so the queue is emptied here by hand. Clearing the list
    // afterwards leaves no pointers to deleted objects for the base class's teardown.
    void TearDown() override {
        // No main loop runs here to carry out the scheduled deletions.
        for (const PendingDeletion& pending : app->pendingDeletions)
            delete pending.object;
        app->pendingDeletions.clear();
        AppFixture::TearDown();
    }
    // Creates the dialog without inserting it. A test that never inserts it, or takes it out
    // without scheduling its deletion, has to delete it itself.
    Dialog* Make(int id, bool modal = false) {
        Dialog* dialog = app->CreateDialog(id, modal, "", "", "", 1);
        TamoTest::FixedFont font;
        dialog->UseHeaderFont(font);
        dialog->UseLinesFont(font);
        return dialog;
    }
};

TEST_F(DialogsTest, CountFollowsInsertAndClose) {
    EXPECT_EQ(app->CountDialogs(), 0);
    Dialog* dialog = Make(4);
    app->InsertDialog(dialog);
    EXPECT_EQ(app->CountDialogs(), 1);
    EXPECT_EQ(app->FindDialog(4), dialog);
    EXPECT_TRUE(manager->HasChild(dialog));
    EXPECT_TRUE(app->CloseDialog(4));
    EXPECT_EQ(app->CountDialogs(), 0);
    EXPECT_FALSE(manager->HasChild(dialog));
    EXPECT_FALSE(app->CloseDialog(4)) << "nothing left under that id";
    // Closing takes the dialog out of the list and the manager at once, but the object lives on in
    // the queue.
    ASSERT_EQ(app->pendingDeletions.size(), 1u);
    EXPECT_EQ(app->pendingDeletions[0].object, dialog);
}

TEST_F(DialogsTest, NewDialogIsCentredAtAFifthPresetBoundsAreKept) {
    Dialog* placed = Make(1);
    app->InsertDialog(placed);
    int h = placed->MeasureHeightForWidth(400);
    // Width 400 at x 200 leaves equal margins in a width of 800, and y 120 is a fifth of a height
    // of 600.
    EXPECT_EQ(placed->GetBounds(), Rect(200, 120, 400, h));
    EXPECT_EQ(h, 80);

    Dialog* preset = Make(2);
    // Bounds set before insertion count as a placement of the caller's, and insertion leaves them
    // alone.
    preset->SetBounds(10, 20, 300, 90);
    app->InsertDialog(preset);
    EXPECT_EQ(preset->GetBounds(), Rect(10, 20, 300, 90));
}

TEST_F(DialogsTest, AnswersBecomeButtonEventsOfTheApplication) {
    // The answer picks the base and the dialog id is added: 1000 gives 2000 + 7, 1001 gives 3000 +
    // 7. Answer 1002 produces no event.
    app->DialogButtonPressed(7, 1000);
    app->DialogButtonClicked(7, 1001);
    app->DialogButtonPressed(7, 1002);
    app->DialogButtonClicked(7, 1002);
    EXPECT_EQ(app->log, (std::vector<std::string>{"ButtonPressed(2007)", "ButtonClick(3007)"}));
}

TEST_F(DialogsTest, ModalDialogHookComesBeforeThePop) {
    Dialog* dialog = Make(3, true);
    app->InsertDialog(dialog);
    EXPECT_EQ(manager->modalWidget, dialog);
    app->CloseDialog(3);
    // A stack size of 1 in the log shows that the closing hook ran while the dialog was still on
    // the modal stack.
    EXPECT_EQ(app->log,
              (std::vector<std::string>{"ModalDialogOpened", "ModalDialogClosed stack=1"}));
    EXPECT_EQ(manager->modalWidget, nullptr);
    EXPECT_TRUE(manager->modalStack.empty());
}

TEST_F(DialogsTest, CloseExWithoutFlagsOnlyUnlists) {
    Dialog* dialog = Make(5);
    app->InsertDialog(dialog);
    EXPECT_TRUE(app->CloseDialogEx(5, false, false));
    EXPECT_EQ(app->CountDialogs(), 0);
    EXPECT_TRUE(manager->HasChild(dialog));
    EXPECT_TRUE(app->pendingDeletions.empty());
    // With both flags false the dialog stayed a child of the manager and was not queued, so it
    // must be detached before it is deleted here.
    manager->RemoveChild(dialog);
    delete dialog;
}

// Inserting the dialog already open under its id used to schedule it for deletion
// and then show it again.
TEST_F(DialogsTest, SameDialogInsertedTwiceStaysAlive) {
    Dialog* dialog = Make(6);
    app->InsertDialogById(6, dialog);
    app->InsertDialogById(6, dialog);
    EXPECT_TRUE(app->pendingDeletions.empty());
    EXPECT_EQ(app->CountDialogs(), 1);
    EXPECT_EQ(app->dialogList.size(), 1u);
}

TEST_F(DialogsTest, ReplaceClosesTheOlderDialog) {
    Dialog* first = app->ReplaceDialog(8, false, "", "", "", 2);
    Dialog* second = app->ReplaceDialog(8, false, "", "", "", 2);
    EXPECT_NE(first, second);
    EXPECT_EQ(app->FindDialog(8), second);
    ASSERT_EQ(app->pendingDeletions.size(), 1u);
    EXPECT_EQ(app->pendingDeletions[0].object, first);
    // The first dialog is only queued for deletion, so asking it for its button is still valid
    // here.
    EXPECT_FALSE(manager->HasChild(first->FirstButton()));
}

TEST_F(DialogsTest, DialogPressReportsFirstClickAnswers) {
    std::unique_ptr<Dialog> dialog(Make(7));
    dialog->ButtonPressedWithClicks(1001, 1);
    dialog->ButtonClick(1001);
    dialog->ButtonClick(1002);
    // The first click settles the result; the later 1002 neither replaces it nor adds an event.
    EXPECT_EQ(dialog->result, 1001);
    EXPECT_EQ(app->log, (std::vector<std::string>{"ButtonPressed(3007)", "ButtonClick(3007)"}));
}

// The nested main-loop step may close and delete the dialog; the loop must not
// touch it afterwards and must still return the answer.
class DeletingApp : public TamoTest::LoggingApp {
public:
    // The first step does nothing, and the second answers, unlists and deletes the dialog. The
    // click comes first because the answer has to be given while the dialog exists. CloseDialogEx
    // is told not to schedule a deletion, since the delete here would otherwise be a second one.
    bool StepMainLoop(bool& updated) override {
        updated = false;
        ++steps;
        if (steps == 2 && FindDialog(7) != nullptr) {
            Dialog* dialog = FindDialog(7);
            dialog->ButtonClick(1000);
            CloseDialogEx(7, true, false);
            delete dialog;
        }
        // Ends the loop at the tenth step, so a missed answer fails the test instead of hanging
        // it.
        return steps < 10;
    }
    int steps = 0;
};

TEST(DialogRunTest, RunUntilAnsweredSurvivesDeletionAndKeepsTheAnswer) {
    TamoTest::TempHome home;
    Platform::Clock::SetVirtual(true);
    ASSERT_TRUE(Platform::Window::Initialize(Platform::Window::Backend::Headless));
    {
        // The inner block destroys the application before the window system is shut down.
        DeletingApp app;
        Dialog* dialog = app.ReplaceDialog(7, false, "", "", "", 1);
        // The dialog is gone when this returns, so the pointer must not be used below.
        EXPECT_EQ(dialog->RunUntilAnswered(true), 1000);
        EXPECT_EQ(app.steps, 2);
        EXPECT_EQ(app.CountDialogs(), 0);
    }
    Platform::Window::Shutdown();
}

TEST_F(DialogsTest, RunUntilAnsweredEndsWhenClosedAndLeavesUnanswered) {
    Dialog* dialog = app->ReplaceDialog(7, false, "", "", "", 1);
    // Unlisted but not scheduled for deletion, so the pointer stays valid for the wait and for
    // reading the result, and the test deletes it. INT_MAX is the result of a dialog nobody
    // answered.
    app->CloseDialogEx(7, true, false);
    EXPECT_EQ(dialog->RunUntilAnswered(true), INT_MAX);
    EXPECT_EQ(dialog->result, INT_MAX);
    delete dialog;
}

}  // namespace
}  // namespace Tamo
