// Message and error boxes, the system pop-up bracket and the keyed texts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/system/Thread.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/app/AppTestSupport.h"
#include "tests/framework/app/FrameTimingSeam.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;

// Notes where the bracket ran: it repairs main-thread state, so it must run there.
class BracketProbe : public TamoAppBase {
public:
    // Both ids start at 0, so a bracket that never ran fails the later comparison with the main
    // thread's id. They are atomic because a bracket run on the loading thread would be written
    // there and read here.
    std::atomic<Platform::ThreadId> beganOn{0};
    std::atomic<Platform::ThreadId> endedOn{0};
    void BeginSystemPopup() override {
        beganOn = Platform::CurrentThreadId();
        TamoAppBase::BeginSystemPopup();
    }
    void EndSystemPopup() override {
        endedOn = Platform::CurrentThreadId();
        TamoAppBase::EndSystemPopup();
    }
};

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        ASSERT_TRUE(Initialize(Backend::Headless));
        app = std::make_unique<BracketProbe>();
        // The application tells its main thread by this id: boxes asked for here are shown
        // directly, while those of another thread have to be handed over to it.
        app->mainThreadId = Platform::CurrentThreadId();
        app->mainWindow = TamoTest::CreateAppWindow(*app, 60, 60);
        ShowWindow(app->mainWindow, SW_SHOWNORMAL);
        while (PumpMessage()) {
        }
        // Creating and showing the window leaves messages behind. They are pumped and then
        // dropped, so each test starts with an empty application queue.
        app->messageQueue.clear();
    }

    void TearDown() override {
        // The application goes first, while the window system that its main window belongs to
        // still runs.
        app.reset();
        Platform::Window::Shutdown();
    }

    // Input takes two stages. Pumping passes the window messages on to the application, and only
    // then can its own queue be worked off until nothing is left.
    void HandleAll() {
        while (PumpMessage()) {
        }
        while (app->HandleQueuedMessages()) {
        }
    }

    TamoTest::TempHome home;
    std::unique_ptr<BracketProbe> app;
};

TEST_F(MessageBoxTest, TheBoxAnswerIsReturnedAndTheBoxIsOwnedByTheMainWindow) {
    struct Case {
        uint32_t type;
        int answer;
    };
    // The four expected answers all differ, so a fixed return value could not pass. Each answer is
    // queued just before the box that takes it.
    for (Case c : {Case{MB_OK, IDOK}, Case{MB_YESNO | MB_ICONQUESTION, IDNO},
                   Case{MB_YESNOCANCEL, IDCANCEL}, Case{MB_RETRYCANCEL, IDRETRY}}) {
        SCOPED_TRACE(c.type);
        Headless::QueueBoxAnswer(c.answer);
        EXPECT_EQ(app->ShowMessageBox("Question?", "Caption", c.type), c.answer);
    }
    std::vector<Headless::BoxRecord> boxes = Headless::ShownBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    // The records keep the order of showing, so index 1 is the box with the Yes and No buttons.
    EXPECT_EQ(boxes[1].text, "Question?");
    EXPECT_EQ(boxes[1].caption, "Caption");
    EXPECT_EQ(boxes[1].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(app->windowDisabled) << "the box gave the window back";
}

TEST_F(MessageBoxTest, ErrorBoxesCarryTheFatalErrorCaptionAndWideTextsKeepTheirCharacters) {
    app->ShowErrorBox("Disk full");
    // The box records hold UTF-8. U+00E9 becomes the two bytes C3 A9 and U+20AC the three bytes E2
    // 82 AC, which the byte strings below spell out.
    app->ShowErrorBoxWide(L"Caf\u00e9 costs 5\u20ac");
    EXPECT_EQ(app->ShowMessageBoxWide(L"\u20ac?", L"Pr\u00e9", MB_OK), IDOK);
    // The text comes first and the key second. As it is stored after three boxes, only the fourth
    // may show it, which proves that the caption is looked up anew for each error box.
    app->StoreText(L"Erreur", "FATAL_ERROR");
    app->ShowErrorBox("Again");

    std::vector<Headless::BoxRecord> boxes = Headless::ShownBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "FATAL ERROR");
    // Only the icon bits are compared, so the button flags of an error box may change without
    // breaking this.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(boxes[1].text, "Caf\xC3\xA9 costs 5\xE2\x82\xAC");
    EXPECT_EQ(boxes[1].caption, "FATAL ERROR");
    EXPECT_EQ(boxes[2].text, "\xE2\x82\xAC?");
    EXPECT_EQ(boxes[2].caption, "Pr\xC3\xA9");
    EXPECT_EQ(boxes[3].caption, "Erreur");
}

TEST_F(MessageBoxTest, KeyedTextsFallBackToTheirDefaults) {
    EXPECT_EQ(app->LookupText("NEVER_STORED", "Default"), "Default");
    // This key has a text although the test stored none, so the default passed in is ignored.
    EXPECT_EQ(app->LookupText("DIALOG_BUTTON_CANCEL", "Abbrechen"), "CANCEL");
    app->StoreText(L"Weiter", "DIALOG_BUTTON_OK");
    EXPECT_EQ(app->LookupText("DIALOG_BUTTON_OK", "OK"), "Weiter");
    EXPECT_EQ(app->LookupText("dialog_button_ok", "ok"), "ok") << "keys keep their case";
}

TEST_F(MessageBoxTest, InScreenSaverModeBoxesAreLoggedNotShown) {
    app->screenSaverMode = true;
    // The answer is IDOK even for a box with only Yes and No, so a caller that compares with IDYES
    // or IDNO has to expect a third value in this mode.
    EXPECT_EQ(app->ShowMessageBox("First", "Caption", MB_YESNO), IDOK);
    app->ShowErrorBox("Second");
    EXPECT_EQ(app->ShowMessageBoxWide(L"Third", L"Caption", MB_OKCANCEL), IDOK);
    EXPECT_TRUE(Headless::ShownBoxes().empty());
    std::string log = TamoTest::ReadWholeFile("ScrError.txt");
    // The blank belongs to the search: the log puts one after each text.
    EXPECT_NE(log.find("First "), std::string::npos);
    EXPECT_NE(log.find("Second "), std::string::npos);
    EXPECT_NE(log.find("Third "), std::string::npos);
}

TEST_F(MessageBoxTest, ErrorBoxAfterShutDownShowsNothingButStillRepairsTheState) {
    app->shuttingDown = true;
    // A key, the control flag and a part-filled frame timer stand for the state that goes stale
    // while a box takes the input and the time. All of it must be reset although no box appears.
    app->widgetManager->keyDown['W'] = true;
    app->ctrlHeld = true;
    // Zero serves as a marker that any restart of the timer overwrites. The 55.0 already gathered
    // must be dropped too, or it would count towards the frames after the box.
    TimingOf(*app).lastAccumulationTime = 0;
    TimingOf(*app).timeAccumulator = 55.0;
    app->ShowErrorBox("Late failure");
    EXPECT_TRUE(Headless::ShownBoxes().empty());
    EXPECT_FALSE(app->widgetManager->keyDown['W']);
    EXPECT_FALSE(app->ctrlHeld);
    EXPECT_EQ(TimingOf(*app).timeAccumulator, 0.0);
    EXPECT_NE(TimingOf(*app).lastAccumulationTime, 0u) << "the frame timer restarted";
}

TEST_F(MessageBoxTest, AButtonHeldWhenTheBoxOpensKeepsNoCapture) {
    // The point lies inside the 60 x 60 window, so the press goes to that window and makes it take
    // the capture.
    Headless::InjectMouseMove(30, 30);
    Headless::InjectMouseButton(0, true);
    HandleAll();
    // Without this check the last expectation would also pass if the capture had never been taken.
    ASSERT_EQ(GetCapture(), app->mainWindow);
    app->ShowMessageBox("Busy", "Caption", MB_OK);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(MessageBoxTest, ThePopupBracketMattersOnlyInFullScreen) {
    app->display = std::make_unique<DDInterface>();
    struct Case {
        bool actuallyWindowed;
        bool showing;
    };
    // The display is the same in both rounds, so only the window mode decides whether the flag is
    // set.
    for (Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.actuallyWindowed);
        app->actuallyWindowed = c.actuallyWindowed;
        app->BeginSystemPopup();
        EXPECT_EQ(app->systemPopupShowing, c.showing);
        app->EndSystemPopup();
        EXPECT_FALSE(app->systemPopupShowing);
    }
}

TEST_F(MessageBoxTest, ABoxOfTheLoadingThreadRunsWholeOnTheMainThread) {
    std::atomic<bool> returned{false};
    // Full screen with a display is the mode in which the bracket really sets its flag, so the
    // check at the end that it is cleared means something.
    app->actuallyWindowed = false;
    app->display = std::make_unique<DDInterface>();
    Platform::Thread loader;
    ASSERT_TRUE(loader.Start([&] {
        app->ShowErrorBox("Cannot read cards.dat");
        returned = true;
    }));
    // The box waits for the main thread; nothing is shown before it pumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(returned);
    EXPECT_TRUE(Headless::ShownBoxes().empty());

    // The loader stays blocked until this thread handles the request, so joining it first would
    // deadlock. The loop gives it up to 200 rounds of 5 ms, about one second.
    for (int i = 0; i < 200 && !returned; ++i) {
        app->HandleQueuedMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    loader.Join();
    ASSERT_TRUE(returned);
    std::vector<Headless::BoxRecord> boxes = Headless::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].fromMainThread);
    EXPECT_EQ(boxes[0].caption, "FATAL ERROR");
    EXPECT_EQ(app->beganOn, Platform::CurrentThreadId());
    EXPECT_EQ(app->endedOn, Platform::CurrentThreadId());
    EXPECT_FALSE(app->systemPopupShowing);
}

TEST_F(MessageBoxTest, APendingBoxIsReleasedWhenShutDownIsRequested) {
    std::atomic<bool> returned{false};
    Platform::Thread loader;
    ASSERT_TRUE(loader.Start([&] {
        app->ShowErrorBox("Cannot read cards.dat");
        returned = true;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    app->shutdownRequested = true;
    // No messages are handled in this loop, unlike in the test before. The loader has to notice
    // the shutdown request by itself and give up its wait.
    for (int i = 0; i < 200 && !returned; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    loader.Join();
    EXPECT_TRUE(returned);
    // Only now is the queue worked off, which would bring up the box if the abandoned request were
    // still in it.
    app->HandleQueuedMessages();
    EXPECT_TRUE(Headless::ShownBoxes().empty()) << "a released box is not shown later";

    // A box asked for after the request is not even queued.
    Platform::Thread late;
    // Nobody handles messages while this thread runs, so the call must return at once. It answers
    // IDOK although the box would have had only Yes and No.
    ASSERT_TRUE(late.Start([&] { EXPECT_EQ(app->ShowMessageBox("Late", "C", MB_YESNO), IDOK); }));
    late.Join();
    EXPECT_TRUE(app->boxRequests.empty());
}

}  // namespace
}  // namespace Tamo
