// Message boxes: buttons and default answers by type, the owner disabled meanwhile,
// the hand-over of other threads' boxes to the main pump, and the release that keeps
// a shut-down from waiting on a box nobody will answer.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Backend.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace Platform::Window;
using TamoTest::ReceivedMessages;

// Boxes come from the main thread and from others, and both log their text. The fixture collects
// that log, which lets a test see that a thread has reached its box before the box is shown.
class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // The capture may be called on whichever thread is logging, so the text is only touched
        // under the mutex.
        Platform::SetDebugCapture([this](std::string_view text) {
            std::lock_guard lock(mutex_);
            debug_ += text;
        });
        // Set before the start, so that a desktop changed by an earlier test does not carry over
        // into this one.
        Headless::SetDesktop({});
        ASSERT_TRUE(Initialize(Backend::Headless));
        ReceivedMessages().clear();
    }
    void TearDown() override {
        // Shutdown comes first so that anything it logs is still captured. The capture is then
        // removed before the mutex and string it uses are destroyed with the fixture.
        Shutdown();
        Platform::SetDebugCapture(nullptr);
    }
    // Returns a copy taken under the lock, since another thread may append while the caller
    // searches.
    std::string Debug() {
        std::lock_guard lock(mutex_);
        return debug_;
    }
    // Pumps on this (the main) thread until `done`, bounded.
    void PumpUntil(const std::atomic<bool>& done) {
        // With a sleep of 1 ms each time, the limit comes to at least five seconds. Pumping is
        // what shows the waiting box, so merely sleeping here would never set the flag.
        for (int i = 0; i < 5000 && !done; ++i) {
            PumpMessage();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    TamoTest::TempHome home_;
    std::mutex mutex_;
    std::string debug_;
};

TEST(BoxTypes, ButtonsAndDefaultAnswers) {
    struct Case {
        uint32_t type;
        std::vector<int> buttons;
        int defaultAnswer;
        int escapeAnswer;  // 0: Esc does nothing
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
        {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING, {IDYES, IDNO, IDCANCEL}, IDNO, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, 0},
        {MB_RETRYCANCEL | MB_ICONERROR, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        // A default past the last button falls back to the first, as on Windows.
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, 0},
    };
    for (const Case& c : cases) {
        std::vector<int> ids;
        // escape stays 0 when no button is marked, matching the 0 in the table. defaults counts
        // the marked buttons, so that none and more than one both fail.
        int escape = 0, defaults = 0;
        for (const Internal::BoxButton& b : Internal::BoxButtons(c.type)) {
            ids.push_back(b.id);
            if (b.isEscape)
                escape = b.id;
            defaults += b.isDefault;
        }
        EXPECT_EQ(ids, c.buttons) << std::hex << c.type;
        EXPECT_EQ(defaults, 1) << std::hex << c.type;
        EXPECT_EQ(escape, c.escapeAnswer) << std::hex << c.type;
        // The default answer is worked out from the type alone and must agree with the button
        // list.
        EXPECT_EQ(Internal::DefaultBoxAnswer(c.type), c.defaultAnswer) << std::hex << c.type;
    }
}

TEST_F(MessageBoxes, MainThreadBoxDisablesItsOwnerAndIsLogged) {
    WindowHandle owner = TamoTest::MakeFramedWindow();
    TamoTest::PumpAll();
    ReceivedMessages().clear();
    // No is not the default of this box, so getting IDNO shows that the queued answer was used.
    Headless::QueueBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(owner, "Save changes?", "Caf\xE9", MB_YESNO), IDNO);
    // Queued answers are used up; then the default button answers.
    EXPECT_EQ(MessageBox(0, "Second", "Box", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);

    // The owner is disabled before the box and enabled again after it: WM_ENABLE with 0, then with
    // 1. The second box has no owner and adds nothing.
    ASSERT_EQ(ReceivedMessages().size(), 2u) << "only the owned box touches its owner";
    EXPECT_EQ(ReceivedMessages()[0].message, WM_ENABLE);
    EXPECT_EQ(ReceivedMessages()[0].wparam, 0u);
    EXPECT_EQ(ReceivedMessages()[1].message, WM_ENABLE);
    EXPECT_EQ(ReceivedMessages()[1].wparam, 1u);

    auto boxes = Headless::ShownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Save changes?");
    EXPECT_EQ(boxes[0].caption, "Caf\xC3\xA9") << "boxes speak UTF-8";
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_TRUE(boxes[0].fromMainThread);
    EXPECT_NE(Debug().find("Save changes?"), std::string::npos);
    EXPECT_NE(Debug().find("Second"), std::string::npos);
}

TEST_F(MessageBoxes, AnswerFromTheEnvironment) {
    // The variable holds the number of the answer, and 4 is IDRETRY. The default of this box is
    // its second button, Cancel, so the result can only come from the variable.
    setenv("TAMO_HEADLESS_BOX_ANSWER", "4", 1);
    EXPECT_EQ(MessageBox(0, "Try again?", "Box", MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
    unsetenv("TAMO_HEADLESS_BOX_ANSWER");
}

TEST_F(MessageBoxes, AnotherThreadsBoxIsShownByTheMainPump) {
    // The box defaults to No, so a Yes reaching the loader proves that the queued answer travelled
    // back across threads.
    Headless::QueueBoxAnswer(IDYES);
    std::atomic<bool> done{false};
    int answer = 0;
    // The answer is stored before the atomic flag is set, and it is read only after the join, so
    // the plain int needs no lock.
    std::thread loader([&] {
        answer = MessageBox(0, "From the loader", "Box", MB_YESNO | MB_DEFBUTTON2);
        done = true;
    });
    // Not shown until the main thread pumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // During the pause the main thread did not pump, so the loader must still be blocked inside
    // its call.
    EXPECT_TRUE(Headless::ShownBoxes().empty());
    EXPECT_FALSE(done);
    PumpUntil(done);
    loader.join();
    EXPECT_EQ(answer, IDYES);
    auto boxes = Headless::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The record keeps where the box was asked for, although the main thread's pump is what showed
    // it.
    EXPECT_FALSE(boxes[0].fromMainThread);
    EXPECT_EQ(boxes[0].text, "From the loader");
}

TEST_F(MessageBoxes, ReleaseFreesWaitingAndLaterCallersWithOk) {
    std::atomic<bool> done{false};
    int answer = 0;
    std::thread loader([&] {
        answer = MessageBox(0, "Stuck loader", "Box", MB_YESNO | MB_DEFBUTTON2);
        done = true;
    });
    // Waits until the loader is at its box (its text is logged first).
    for (int i = 0; i < 5000 && Debug().find("Stuck loader") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The main thread has not pumped since the loader started, so the release alone must wake it.
    ReleasePendingBoxes();
    loader.join();  // would hang if the release did not reach it
    EXPECT_TRUE(done);
    // A Yes/No box has no OK button, so IDOK can only come from the release and not from a default
    // or queued answer.
    EXPECT_EQ(answer, IDOK);

    int later = 0;
    // The release stays in force: a box asked for afterwards returns at once, which is why the
    // main thread can join without pumping.
    std::thread late([&] { later = MessageBox(0, "Late", "Box", MB_YESNO | MB_DEFBUTTON2); });
    late.join();
    EXPECT_EQ(later, IDOK);
    // Pumping now would show any box left in the queue, so the empty list also proves that the
    // released ones were withdrawn.
    TamoTest::PumpAll();
    EXPECT_TRUE(Headless::ShownBoxes().empty()) << "released boxes are not shown";
    EXPECT_NE(Debug().find("released"), std::string::npos);
    // The main thread's own boxes are still shown.
    EXPECT_EQ(MessageBox(0, "Main", "Box", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST_F(MessageBoxes, ShutdownReleasesAWaitingThread) {
    std::atomic<bool> done{false};
    int answer = 0;
    std::thread loader([&] {
        answer = MessageBox(0, "Waiting at shutdown", "Box", MB_OKCANCEL | MB_DEFBUTTON2);
        done = true;
    });
    for (int i = 0; i < 5000 && Debug().find("Waiting at shutdown") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Called while the loader waits and without a pump before it. Shutdown has to free the thread
    // itself, or the join below would block.
    Shutdown();
    loader.join();
    // The box defaults to Cancel, so OK again marks a release.
    EXPECT_EQ(answer, IDOK);
    // Shows that the backend can start again after such a release, and leaves it running for
    // TearDown.
    ASSERT_TRUE(Initialize(Backend::Headless));
}

}  // namespace
