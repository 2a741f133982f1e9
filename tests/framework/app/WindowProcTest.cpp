// The window procedure, its queue and the handling of queued input, driven through
// the headless window layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/app/AppTestSupport.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;
using namespace Platform::Window::Headless;

// Stands in for the game: each overridden callback only appends a word to calls, in the order
// received, so a case can compare the whole sequence. The overrides don't call the base class, so
// a reported mode change or shutdown has no further effect through them.
class ProbeApp : public TamoAppBase {
public:
    std::vector<std::string> calls;
    // No key code is -1, so nothing is intercepted until a case picks a key.
    int interceptedKey = -1;

    void AppActivated() override { calls.push_back("activated"); }
    void AppDeactivated() override { calls.push_back("deactivated"); }
    void CloseRequested() override { calls.push_back("close requested"); }
    void Shutdown() override { calls.push_back("shutdown"); }
    // Records the mode asked for. The app's own windowed flag is left alone, so a case that
    // depends on it has to set it.
    void ChangeWindowedMode(bool windowedMode) override {
        calls.push_back(windowedMode ? "windowed" : "full screen");
    }
    bool InterceptKey(int keyCode, bool, bool) override { return keyCode == interceptedKey; }
};

// Input passes through two queues here. Injected input waits in the window layer until Pump
// delivers it to the window procedure, which may put it in app->messageQueue; HandleAll then acts
// on that queue. Send skips the first stage, so cases using it need only HandleAll.
class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Virtual time is switched on before the layer and the app exist, so neither starts out on
        // real time.
        Platform::Clock::SetVirtual(true);
        ASSERT_TRUE(Initialize(Backend::Headless));
        app = std::make_unique<ProbeApp>();
        window = TamoTest::CreateAppWindow(*app, 100, 100);
        ASSERT_NE(window, 0u);
        ShowWindow(window, SW_SHOWNORMAL);
        app->mainWindow = window;
        // Whatever the layer said about the new window is not part of a case.
        while (PumpMessage()) {
        }
        // Cleared only after the pumping, because delivering the start-up messages is what fills
        // this queue. They are dropped, not handled.
        app->messageQueue.clear();
        app->calls.clear();
    }

    void TearDown() override {
        // The app goes first, so that its destructor still runs with the window layer up.
        app.reset();
        Platform::Window::Shutdown();
    }

    // Calls the window procedure directly and returns its result. Whatever it queues stays in
    // app->messageQueue until HandleAll.
    LRESULT Send(uint32_t message, WPARAM wparam = 0, LPARAM lparam = 0) {
        return SendMessage(window, message, wparam, lparam);
    }

    // Gives the waiting message ids in queue order without removing them; parameters are left out
    // of the comparison.
    std::vector<uint32_t> QueuedIds() const {
        std::vector<uint32_t> ids;
        for (const QueuedMessage& m : app->messageQueue)
            ids.push_back(m.message);
        return ids;
    }

    // Repeats until the app reports nothing more to handle, so messages queued during handling are
    // dealt with too.
    void HandleAll() {
        while (app->HandleQueuedMessages()) {
        }
    }

    void Pump() {
        while (PumpMessage()) {
        }
    }

    // As a member, this is constructed before SetUp creates the app and destroyed after TearDown
    // has released it.
    TamoTest::TempHome home;
    std::unique_ptr<ProbeApp> app;
    WindowHandle window = 0;
};

// The two repeat rules look at different parts of the queue. A timer is dropped only when the last
// entry is a timer, so timer, key-up, timer keeps all three. A display change is dropped when a
// colour or display change waits anywhere, so the key-down between them doesn't save it.
TEST_F(WindowProcTest, QueueRulesDropRepeatsAndEverythingAfterClose) {
    struct Case {
        const char* name;
        std::vector<uint32_t> sent;
        std::vector<uint32_t> queued;
    };
    const std::vector<Case> cases = {
        {"two timers leave one", {WM_TIMER, WM_TIMER}, {WM_TIMER}},
        {"timer behind a key is queued", {WM_KEYDOWN, WM_TIMER}, {WM_KEYDOWN, WM_TIMER}},
        {"timers apart are both queued",
         {WM_TIMER, WM_KEYUP, WM_TIMER},
         {WM_TIMER, WM_KEYUP, WM_TIMER}},
        {"display change behind a queued colour change",
         {WM_SYSCOLORCHANGE, WM_KEYDOWN, WM_DISPLAYCHANGE},
         {WM_SYSCOLORCHANGE, WM_KEYDOWN}},
        {"second display change", {WM_DISPLAYCHANGE, WM_DISPLAYCHANGE}, {WM_DISPLAYCHANGE}},
        {"nothing behind a close",
         {WM_CLOSE, WM_KEYDOWN, WM_CHAR, WM_MOUSEMOVE, WM_CLOSE},
         {WM_CLOSE}},
        {"middle double click and paint are not queued",
         {WM_MOUSEMOVE, WM_MBUTTONDBLCLK, WM_PAINT, WM_ERASEBKGND},
         {WM_MOUSEMOVE}},
        {"window state and wheel are queued",
         {WM_MOVE, WM_SIZE, WM_ACTIVATEAPP, WM_MOUSEWHEEL, WM_SYSKEYUP},
         {WM_MOVE, WM_SIZE, WM_ACTIVATEAPP, WM_MOUSEWHEEL, WM_SYSKEYUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the close left by one row would keep the messages of the later rows out of
        // the queue.
        app->messageQueue.clear();
        // Activation is sent with 1, meaning the app becomes active; 0 would announce the
        // opposite.
        for (uint32_t message : c.sent)
            Send(message, message == WM_ACTIVATEAPP ? 1 : 0);
        EXPECT_EQ(QueuedIds(), c.queued);
    }
}

TEST_F(WindowProcTest, NothingIsQueuedWhileASystemPopupShows) {
    app->systemPopupShowing = true;
    for (uint32_t message : {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_CLOSE, WM_TIMER})
        Send(message);
    EXPECT_TRUE(app->messageQueue.empty());
    // The close is not even reported: the box, not the game, gets it.
    EXPECT_TRUE(app->calls.empty());

    // Messages that arrived during the popup are lost, not held back: once the flag is cleared,
    // the queue contains just the new key-down.
    app->systemPopupShowing = false;
    Send(WM_KEYDOWN, 'A');
    EXPECT_EQ(QueuedIds(), std::vector<uint32_t>{WM_KEYDOWN});
}

TEST_F(WindowProcTest, KeyDownsMayBeInterceptedButModifiersAreStillTracked) {
    // The modifier state is updated before interception is asked about, so Ctrl counts as held
    // although its key-down never reaches the queue. Interception applies to key-downs only: the
    // key-up of the same key is queued while interceptedKey still names it.
    app->interceptedKey = VK_CONTROL;
    Send(WM_KEYDOWN, VK_CONTROL);
    EXPECT_TRUE(app->ctrlHeld);
    EXPECT_TRUE(app->messageQueue.empty());
    Send(WM_KEYUP, VK_CONTROL);
    EXPECT_FALSE(app->ctrlHeld);
    Send(WM_SYSKEYDOWN, VK_MENU);
    EXPECT_TRUE(app->altHeld);
    EXPECT_EQ(QueuedIds(), (std::vector<uint32_t>{WM_KEYUP, WM_SYSKEYDOWN}));
}

TEST_F(WindowProcTest, AltF4ClosesThroughTheSystemAndOtherAltKeysStillReachTheWidgets) {
    // A result of 0 means the procedure dealt with Alt+A itself. It still goes through the queue,
    // and the widgets see an ordinary key-down.
    EXPECT_EQ(Send(WM_SYSKEYDOWN, 'A'), 0);
    HandleAll();
    EXPECT_TRUE(app->widgetManager->keyDown['A']);

    // Closing has two stages. CloseRequested is called as soon as the window procedure receives
    // the close, while windowClosed and Shutdown wait until the queued close is handled, after the
    // F4 key-down ahead of it.
    Send(WM_SYSKEYDOWN, VK_F4);
    Pump();  // default processing posted the close
    EXPECT_EQ(app->calls, std::vector<std::string>{"close requested"});
    EXPECT_TRUE(IsWindow(window)) << "a close never destroys the window itself";
    HandleAll();  // the F4 key-down, then the close
    EXPECT_TRUE(app->windowClosed);
    EXPECT_EQ(app->calls.back(), "shutdown");
}

TEST_F(WindowProcTest, AltEnterSwitchesModeUnlessFullScreenIsForced) {
    // Either flag alone is enough to prevent the switch; Enter then goes on to the widgets.
    struct Case {
        bool forced, windowedUnavailable;
        bool switches;
    };
    for (Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "forced " << c.forced << " unavailable " << c.windowedUnavailable);
        app->calls.clear();
        // A row that doesn't switch leaves Enter marked as down, and the next such row would then
        // pass without its key having arrived.
        app->widgetManager->keyDown[VK_RETURN] = false;
        app->fullScreenForced = c.forced;
        app->windowedModeUnavailable = c.windowedUnavailable;
        // Starting from windowed mode makes full screen the only mode a switch can ask for.
        app->windowed = true;
        Send(WM_SYSKEYDOWN, VK_RETURN);
        HandleAll();
        if (c.switches) {
            EXPECT_EQ(app->calls, std::vector<std::string>{"full screen"});
            EXPECT_FALSE(app->widgetManager->keyDown[VK_RETURN]);
        } else {
            EXPECT_TRUE(app->calls.empty());
            EXPECT_TRUE(app->widgetManager->keyDown[VK_RETURN]) << "reaches the widgets as Enter";
        }
    }
}

TEST_F(WindowProcTest, MaximisingSwitchesToFullScreen) {
    InjectMaximize();
    Pump();
    HandleAll();
    // Counts just this entry, so other callbacks may be recorded beside it, but a second request
    // to switch would fail the case.
    EXPECT_EQ(std::count(app->calls.begin(), app->calls.end(), "full screen"), 1);
}

TEST_F(WindowProcTest, ActivationIsReportedOnlyOnChangeAndMutesAutomatically) {
    // Being inactive and being minimised each hold one mute, and each is released only by its own
    // opposite. The count therefore runs 1, 2, 2, 1, 0, 0: restoring the window gives back one
    // mute while the app is still inactive, and repeated messages change nothing.
    struct Step {
        uint32_t message;
        WPARAM wparam;
        std::vector<std::string> reported;
        int muteCount;
    };
    const std::vector<Step> steps = {
        {WM_ACTIVATEAPP, 0, {"deactivated"}, 1},
        // Minimised while already inactive: muted for the minimise, nothing reported.
        {WM_SIZE, SIZE_MINIMIZED, {}, 2},
        {WM_ACTIVATEAPP, 0, {}, 2},
        {WM_SIZE, SIZE_RESTORED, {}, 1},
        {WM_ACTIVATEAPP, 1, {"activated"}, 0},
        {WM_ACTIVATEAPP, 1, {}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << std::hex << step.message << " " << step.wparam);
        app->calls.clear();
        Send(step.message, step.wparam);
        HandleAll();
        EXPECT_EQ(app->calls, step.reported);
        EXPECT_EQ(app->muteCount, step.muteCount);
        // Both counters must agree because each mute in this sequence is an automatic one.
        EXPECT_EQ(app->automaticMuteCount, step.muteCount);
    }
}

TEST_F(WindowProcTest, CaptureEndsOnlyWithTheLastHeldButton) {
    // Button 0 is the left, 1 the right and 2 the middle. Left and right go down and left comes
    // up, so the right button alone must keep the capture.
    InjectMouseMove(20, 30);
    InjectMouseButton(0, true);
    InjectMouseButton(1, true);
    InjectMouseButton(0, false);
    Pump();
    HandleAll();
    EXPECT_EQ(GetCapture(), window) << "the right button is still held";
    EXPECT_TRUE(app->mouseInWindow);

    InjectMouseButton(1, false);
    Pump();
    HandleAll();
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(app->widgetManager->heldButtons, 0);
}

TEST_F(WindowProcTest, MiddleDoubleClickArrivesAsAMiddlePress) {
    InjectMouseMove(5, 5);
    InjectMouseButton(2, true, 1);
    InjectMouseButton(2, false);
    // The click count of 2 makes this the double click, and no release follows. The earlier
    // release left nothing held, so the held middle button and the capture at the end can come
    // only from this press.
    InjectMouseButton(2, true, 2);
    Pump();
    HandleAll();
    EXPECT_EQ(app->widgetManager->heldButtons, HELD_BUTTON_MIDDLE);
    EXPECT_EQ(GetCapture(), window);
}

TEST_F(WindowProcTest, MouseLeavingIsNoticedByTheTimer) {
    app->inMainLoop = true;
    InjectMouseMove(40, 40);
    Pump();
    HandleAll();
    ASSERT_TRUE(app->mouseInWindow);

    InjectMouseMove(-30, 40);  // outside, left of the client area
    Pump();
    app->messageQueue.clear();  // the layer does not report moves outside
    // The timer is the sole message left, so its handling has to find out by itself that the
    // pointer, at x = -30, is outside. Both the app and the widget manager must be told.
    Send(WM_TIMER, 100);
    HandleAll();
    EXPECT_FALSE(app->mouseInWindow);
    EXPECT_FALSE(app->widgetManager->mouseInside);
}

TEST_F(WindowProcTest, WebAddressOutcomeFollowsTheFocus) {
    // If the app has lost the focus the wait ends after 8000 ms, and if it is still active after
    // 12000 ms. The outcome text only labels a failure; the case tells the two apart by time.
    struct Case {
        bool activeMeanwhile;
        const char* outcome;
        uint32_t earliest;  // ms after the opening
    };
    for (Case c : {Case{false, "opened", 8000}, Case{true, "failed", 12000}}) {
        SCOPED_TRACE(c.outcome);
        app->inMainLoop = true;
        app->webAddressOpening = true;
        app->webAddress = "https://example.com/";
        // The same reading is stored as the opening time, so endedAt and the app's own waiting
        // time count from one origin.
        uint32_t start = Platform::Clock::TickCount();
        app->webAddressOpenTick = start;
        app->active = c.activeMeanwhile;
        // Stays 0 if the wait never ends, which then fails the lower bound below.
        uint32_t endedAt = 0;
        // Two hundred steps of 100 ms allow 20 seconds, well past the longer wait, and keep a
        // stuck state from looping forever.
        for (int i = 0; i < 200 && app->webAddressOpening; ++i) {
            Platform::Clock::Sleep(100);
            Send(WM_TIMER, 100);
            HandleAll();
            if (!app->webAddressOpening)
                endedAt = Platform::Clock::TickCount() - start;
        }
        EXPECT_FALSE(app->webAddressOpening);
        // The limit itself is excluded: at 8000 ms the wait still goes on, and the next timer, at
        // 8100, may end it. The 200 ms allowance covers two timer steps.
        EXPECT_GT(endedAt, c.earliest);
        EXPECT_LE(endedAt, c.earliest + 200);
    }
}

TEST_F(WindowProcTest, AnotherInstanceRestoresAndRaisesTheWindow) {
    // The id is obtained at run time, so it must be stored in the app before the message is sent.
    app->notifyMessageId = RegisterMessage("NotifyProbe");
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(Headless::GetWindowState(window).minimized);
    EXPECT_EQ(Send(app->notifyMessageId, 0, 0), 0);
    Headless::WindowState state = Headless::GetWindowState(window);
    EXPECT_FALSE(state.minimized);
    EXPECT_TRUE(state.focused);

    // A non-zero flag asks for nothing.
    ShowWindow(window, SW_MINIMIZE);
    Send(app->notifyMessageId, 1, 0);
    EXPECT_TRUE(Headless::GetWindowState(window).minimized);
}

TEST_F(WindowProcTest, SystemCharactersOfAltEnterAndAltRAreSwallowed) {
    // Either case of R is swallowed, but of the line-ending characters only the carriage return,
    // which is what Enter produces.
    const std::vector<std::pair<int, bool>> cases = {{'\r', true}, {'r', true},   {'R', true},
                                                     {'a', false}, {'\n', false}, {'E', false}};
    for (auto [character, swallowed] : cases) {
        SCOPED_TRACE(character);
        EXPECT_EQ(app->SwallowSystemChar(character), swallowed);
    }
}

TEST_F(WindowProcTest, WindowMovesAreKeptAsThePreferredPosition) {
    app->windowed = true;
    // The position kept is the corner given here; the width and height play no part in the checks.
    MoveWindow(window, 210, 120, 802, 631);
    Pump();
    HandleAll();
    EXPECT_EQ(app->preferredX, 210);
    EXPECT_EQ(app->preferredY, 120);
}

// ---- Recording of queued input ----

struct Head {
    // Each recorded entry starts with these three values, in this order.
    uint32_t delta;
    bool shortForm;
    uint32_t kind;
};

// Takes 6 bits for a short entry (4 + 1 + 1) and 10 for a long one (4 + 1 + 5), leaving the
// payload to the caller. The stream must stand at the start of an entry: a payload read with the
// wrong width shifts all that follows.
Head ReadHead(Buffer& stream) {
    Head h;
    h.delta = stream.GetBits(4, false);
    h.shortForm = stream.GetBits(1, false) != 0;
    h.kind = stream.GetBits(h.shortForm ? 1 : 5, false);
    return h;
}

TEST_F(WindowProcTest, MouseMessagesAreRecordedAsRelativeOrAbsoluteMoves) {
    app->demoRecording = true;
    app->mouseInWindow = true;  // no entering event between the moves
    // The starting point for the first difference: 131 - 100 = 31 and 69 - 100 = -31. Both fit a
    // signed 6-bit field, which ends at 31, so the next step of 32 has to be stored as an absolute
    // position.
    app->demoMouseX = 100;
    app->demoMouseY = 100;
    Send(WM_MOUSEMOVE, 0, MakeLParam(131, 69));      // (31, -31): relative
    Send(WM_MOUSEMOVE, 0, MakeLParam(163, 69));      // (32, 0): absolute
    Send(WM_MOUSEMOVE, 0, MakeLParam(163, 69));      // unchanged: nothing
    Send(WM_RBUTTONDBLCLK, 0, MakeLParam(163, 69));  // a button event only
    HandleAll();

    Buffer& s = app->demoStream;
    // Recording left the stream at its end, so reading has to go back to the start.
    s.Rewind();
    Head h = ReadHead(s);
    EXPECT_TRUE(h.shortForm);
    EXPECT_EQ(h.kind, 0u);
    EXPECT_EQ(s.GetBits(6, true), 31);
    EXPECT_EQ(s.GetBits(6, true), -31);

    h = ReadHead(s);
    EXPECT_FALSE(h.shortForm);
    EXPECT_EQ(h.kind, DEMO_MOUSE_POSITION);
    EXPECT_EQ(s.GetBits(12, false), 163);
    EXPECT_EQ(s.GetBits(12, false), 69);

    h = ReadHead(s);
    EXPECT_TRUE(h.shortForm);
    EXPECT_EQ(h.kind, 1u);
    EXPECT_EQ(s.GetBits(1, false), 1) << "pressed";
    EXPECT_EQ(s.GetBits(3, true), -2) << "right double click";
    // The three entries take 18, 34 and 10 bits. Had the unchanged move been recorded, at least
    // another 6-bit head would remain.
    EXPECT_TRUE(s.IsExhausted());
}

TEST_F(WindowProcTest, WheelTurnsBecomeWholeStepsTowardZero) {
    // A step is 120 units. -250 gives -2, where rounding down would give -3, and a half turn
    // either way gives 0 but is still recorded.
    const std::vector<std::pair<int, int>> cases = {
        {-120, -1}, {60, 0}, {240, 2}, {-60, 0}, {-250, -2}};
    app->demoRecording = true;
    for (auto [delta, steps] : cases) {
        SCOPED_TRACE(delta);
        // Emptied for each row, so that the head read below belongs to this turn.
        app->demoStream.Reset();
        // The wheel distance travels in the high word of wparam, which is where MakeLParam puts
        // its second argument.
        Send(WM_MOUSEWHEEL, static_cast<WPARAM>(MakeLParam(0, delta)), 0);
        HandleAll();
        Buffer& s = app->demoStream;
        s.Rewind();
        Head h = ReadHead(s);
        EXPECT_EQ(h.kind, DEMO_MOUSE_WHEEL);
        EXPECT_EQ(s.GetBits(8, true), steps);
    }
}

TEST_F(WindowProcTest, QueuedKeysCharactersAndWindowStateAreRecorded) {
    app->demoRecording = true;
    Send(WM_ACTIVATEAPP, 1);
    Send(WM_SIZE, SIZE_MINIMIZED);
    Send(WM_KEYDOWN, 'Q');
    Send(WM_SYSKEYUP, VK_MENU);
    Send(WM_CHAR, 0xE9);
    // Sent last, because nothing is queued behind a close.
    Send(WM_CLOSE);
    HandleAll();

    Buffer& s = app->demoStream;
    s.Rewind();
    // The payload is compared as one number of the given width. The character takes nine bits:
    // 0xE9 shifted left by one is 0x1D2, a zero lowest bit with the eight character bits above it.
    // The Alt key-up uses the same command as an ordinary key-up.
    struct Expected {
        uint32_t command;
        int bits;
        uint32_t payload;
    };
    const std::vector<Expected> expected = {
        {DEMO_ACTIVATE, 1, 1},          {DEMO_SIZE, 8, 1},
        {DEMO_KEY_DOWN, 8, 'Q'},        {DEMO_KEY_UP, 8, VK_MENU},
        {DEMO_KEY_CHAR, 9, 0xE9u << 1}, {DEMO_CLOSE, 0, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.command);
        Head h = ReadHead(s);
        EXPECT_FALSE(h.shortForm);
        EXPECT_EQ(h.kind, e.command);
        // A close has no payload, so the next read must start directly after its head.
        if (e.bits > 0) {
            EXPECT_EQ(static_cast<uint32_t>(s.GetBits(e.bits, false)), e.payload);
        }
    }
    EXPECT_TRUE(s.IsExhausted());
}

TEST_F(WindowProcTest, NothingIsRecordedOnceShuttingDown) {
    app->demoRecording = true;
    // This overrides demoRecording, which stays on: handling the key must not write even the head
    // of an entry.
    app->shuttingDown = true;
    Send(WM_KEYDOWN, 'Q');
    HandleAll();
    EXPECT_EQ(app->demoStream.GetByteCount(), 0);
}

}  // namespace
}  // namespace Tamo
