// The backend-independent core on the headless backend: handles, the queue and its
// pump, timers, registered messages, default processing, frame geometry, the
// screen-saver poll and the restore request of a second instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/system/Clock.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Backend.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace Platform::Window;
using TamoTest::ReceivedIds;
using TamoTest::ReceivedMessages;
using TamoTest::WM_USER_TEST;

class WindowCore : public ::testing::Test {
protected:
    // A fatal assertion inside StartHeadless returns only from that function; the macro makes
    // SetUp stop as well.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(TamoTest::StartHeadless()); }
    void TearDown() override { Shutdown(); }

    // Counts over the whole recording since it was last cleared, so repeated calls within a test
    // give running totals.
    size_t Count(uint32_t id) {
        auto ids = ReceivedIds();
        return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
    }

    // As a fixture member it outlives TearDown, so the temporary home is still there while
    // Shutdown runs.
    TamoTest::TempHome home_;
};

int gCreateSawData = 0;
// Counts a WM_CREATE only if the user data can already be read while that message is being
// handled. The counter's own address serves as the user data, so no other pointer can match by
// accident.
LRESULT CreateCheckingProc(WindowHandle window, uint32_t message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CREATE && GetUserData(window) == &gCreateSawData)
        ++gCreateSawData;
    return TamoTest::RecordingProc(window, message, wparam, lparam);
}

// Returning -1 from WM_CREATE is Win32's way to refuse a window.
LRESULT RefusingProc(WindowHandle, uint32_t message, WPARAM, LPARAM) {
    return message == WM_CREATE ? -1 : 0;
}

TEST_F(WindowCore, CreateAndDestroySendTheirMessagesAndHandlesAreNotReused) {
    WindowDesc desc;
    desc.kind = WindowKind::Invisible;
    desc.procedure = CreateCheckingProc;
    desc.userData = &gCreateSawData;
    WindowHandle first = CreateWindow(desc);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(gCreateSawData, 1) << "user data readable from WM_CREATE on";
    EXPECT_EQ(ReceivedIds(), std::vector<uint32_t>{WM_CREATE});

    PostMessage(first, WM_USER_TEST, 0, 0);
    DestroyWindow(first);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_CREATE, WM_DESTROY}));
    // What was posted to it is gone with it; unknown handles are ignored.
    TamoTest::PumpAll();
    EXPECT_EQ(ReceivedIds().size(), 2u);
    DestroyWindow(first);
    EXPECT_EQ(GetUserData(first), nullptr);

    WindowHandle second = CreateWindow(desc);
    EXPECT_NE(second, first);

    desc.procedure = RefusingProc;
    EXPECT_EQ(CreateWindow(desc), 0u) << "a procedure refusing WM_CREATE fails the creation";
}

TEST_F(WindowCore, PumpHandsOverOneMessageAtATimeInPostingOrder) {
    WindowHandle w = TamoTest::MakeFramedWindow(100, 100, 802, 631, false);
    TamoTest::PumpAll();
    // Drops what creating the window recorded, so the indices used below start at 0.
    ReceivedMessages().clear();

    EXPECT_FALSE(PumpMessage());
    PostMessage(w, WM_USER_TEST + 1, 11, 12);
    PostMessage(w, WM_USER_TEST + 2, 21, 22);
    // Sent messages bypass the queue.
    EXPECT_EQ(SendMessage(w, WM_USER_TEST + 3, 0, 0), 0);
    ASSERT_EQ(ReceivedIds(), std::vector<uint32_t>{WM_USER_TEST + 3});

    // The sent message holds index 0 of the recording, so the two posted ones must appear at 1 and
    // 2, one for each pump.
    EXPECT_TRUE(PumpMessage());
    ASSERT_EQ(ReceivedMessages().size(), 2u);
    EXPECT_EQ(ReceivedMessages()[1].message, WM_USER_TEST + 1);
    EXPECT_EQ(ReceivedMessages()[1].wparam, 11u);
    EXPECT_EQ(ReceivedMessages()[1].lparam, 12);
    EXPECT_TRUE(PumpMessage());
    EXPECT_EQ(ReceivedMessages()[2].message, WM_USER_TEST + 2);
    EXPECT_FALSE(PumpMessage());
}

TEST_F(WindowCore, PostingFromAnotherThreadIsSafe) {
    WindowHandle w = TamoTest::MakeFramedWindow(100, 100, 802, 631, false);
    TamoTest::PumpAll();
    ReceivedMessages().clear();
    std::thread poster([w] {
        for (int i = 0; i < 200; ++i)
            PostMessage(w, WM_USER_TEST, static_cast<WPARAM>(i), 0);
    });
    // Joining first means that all 200 messages are queued before the pump starts. The values 0 to
    // 199 in wparam then show both a lost message and a changed order.
    poster.join();
    TamoTest::PumpAll();
    ASSERT_EQ(ReceivedMessages().size(), 200u);
    for (size_t i = 0; i < 200; ++i)
        EXPECT_EQ(ReceivedMessages()[i].wparam, i);
}

TEST_F(WindowCore, TimerPostsAtMostOneMessagePerPump) {
    WindowDesc desc;
    desc.kind = WindowKind::Invisible;
    desc.procedure = TamoTest::RecordingProc;
    WindowHandle w = CreateWindow(desc);
    ReceivedMessages().clear();
    // The counts below rely on the clock moving just by the Sleep calls. Timer 5 is due every 100
    // ms, timer 6 every 1000 ms.
    SetTimer(w, 5, 100);
    SetTimer(w, 6, 1000);

    TamoTest::PumpAll();
    EXPECT_EQ(Count(WM_TIMER), 0u) << "not due yet";

    // Three and a half intervals pass unpumped: still one message, not three.
    Platform::Clock::Sleep(350);
    TamoTest::PumpAll();
    ASSERT_EQ(Count(WM_TIMER), 1u);
    EXPECT_EQ(ReceivedMessages().back().wparam, 5u);

    // The next interval runs from the pump that posted, not from the missed due times: posted at
    // 350, timer 5 is due at 450. So 99 ms more gives nothing and the 100th gives the message;
    // counting on from 300 would have fired at 400.
    Platform::Clock::Sleep(99);
    TamoTest::PumpAll();
    EXPECT_EQ(Count(WM_TIMER), 1u);
    Platform::Clock::Sleep(1);
    TamoTest::PumpAll();
    EXPECT_EQ(Count(WM_TIMER), 2u);

    // Both due at once: each posts its one.
    Platform::Clock::Sleep(1000);
    TamoTest::PumpAll();
    EXPECT_EQ(Count(WM_TIMER), 4u);

    // Due again while its last message still waits behind others: no second one.
    KillTimer(w, 6);
    for (int i = 0; i < 3; ++i)
        PostMessage(w, WM_USER_TEST, 0, 0);
    // The first of these pumps queues the timer message behind the three posted ones. Each of the
    // three pumps therefore hands over a posted message, and the timer count stays at 4 although
    // the timer falls due again meanwhile.
    Platform::Clock::Sleep(100);
    for (int i = 0; i < 3; ++i) {
        PumpMessage();
        Platform::Clock::Sleep(100);
    }
    EXPECT_EQ(Count(WM_TIMER), 4u);
    // The one that waited, then one for the time that passed since.
    TamoTest::PumpAll();
    EXPECT_EQ(Count(WM_TIMER), 6u);

    // The queue is empty at this point, so a further WM_TIMER could only come from a timer that
    // survived KillTimer.
    KillTimer(w, 5);
    Platform::Clock::Sleep(5000);
    TamoTest::PumpAll();
    EXPECT_EQ(Count(WM_TIMER), 6u);
}

TEST_F(WindowCore, RegisteredMessagesAreStablePerName) {
    uint32_t notify = RegisterMessage("Notify");
    uint32_t other = RegisterMessage("Something else");
    EXPECT_GE(notify, WM_REGISTERED_FIRST);
    EXPECT_GE(other, WM_REGISTERED_FIRST);
    EXPECT_NE(notify, other);
    EXPECT_EQ(RegisterMessage("Notify"), notify);
}

TEST_F(WindowCore, DefaultProcessingClosesOnAltF4AndAllowsTheSaver) {
    WindowHandle w = TamoTest::MakeFramedWindow();
    TamoTest::PumpAll();
    ReceivedMessages().clear();
    // The result 1 lets the screen saver start. The two calls after it must not lead to a
    // WM_CLOSE: F4 as a plain WM_KEYDOWN has no Alt with it.
    EXPECT_EQ(DefaultProcessing(w, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
    EXPECT_EQ(DefaultProcessing(w, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(DefaultProcessing(w, WM_KEYDOWN, VK_F4, 0), 0);
    TamoTest::PumpAll();
    EXPECT_EQ(Count(WM_CLOSE), 0u);

    // VK_MENU is the Alt key. It and the F4 pressed with it arrive as WM_SYSKEYDOWN, and the
    // WM_CLOSE follows the second of them.
    Headless::InjectKey(VK_MENU, true);
    Headless::InjectKey(VK_F4, true, false, false, true);
    TamoTest::PumpAll();
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_CLOSE}));
}

// A window manager's frame kept inside the work area: a window moves as little as
// it takes, and one too large for the area keeps its caption's corner inside.
TEST(KeepFrameInside, MovesTheWindowJustInside) {
    using Platform::Window::Internal::KeepFrameInside;
    using Platform::Window::Internal::ManagerFrame;
    const IntRect work{0, 24, 1280, 800};
    // The widths are left 2, top 40, right 3, bottom 5. The client's corner can thus be no nearer
    // than (2, 24 + 40 = 64), and for an 800 x 600 client no further than (1280 - 3 - 800 = 477,
    // 800 - 5 - 600 = 195).
    const ManagerFrame frame{2, 40, 3, 5};
    struct Case {
        IntRect client;
        IntPoint corner;  // where the client's corner must end up
    };
    const Case cases[] = {
        {{240, 180, 1040, 780}, {240, 180}},   // well inside: stays
        {{240, 60, 1040, 660}, {240, 64}},     // caption above the area's top
        {{240, 400, 1040, 1000}, {240, 195}},  // bottom border below the area
        {{0, 100, 800, 700}, {2, 100}},        // left border off the area
        {{600, 100, 1400, 700}, {477, 100}},   // right border off the area
        {{-50, -50, 1750, 1150}, {2, 64}},     // larger than the area: corner inside
        {{2, 64, 802, 664}, {2, 64}},          // frame exactly at the edges
    };
    for (const Case& c : cases) {
        IntRect placed = KeepFrameInside(c.client, frame, work);
        EXPECT_EQ(placed.left, c.corner.x) << c.client.left << "," << c.client.top;
        EXPECT_EQ(placed.top, c.corner.y) << c.client.left << "," << c.client.top;
        // Windows are moved, never shrunk, even the 1800 x 1200 one that cannot fit.
        EXPECT_EQ(placed.Width(), c.client.Width());
        EXPECT_EQ(placed.Height(), c.client.Height());
    }
    // Without a frame the client itself is kept inside.
    IntRect bare = KeepFrameInside({1000, 500, 1800, 1100}, {}, work);
    // With no frame to subtract, the limits are 1280 - 800 = 480 and 800 - 600 = 200.
    EXPECT_EQ(bare.left, 480);
    EXPECT_EQ(bare.top, 200);
}

TEST_F(WindowCore, FramedGeometryRoundTripsWithoutDrift) {
    FrameInsets in = GetFrameInsets();
    EXPECT_EQ(in.left, 1);
    EXPECT_EQ(in.top, 30);
    WindowHandle w =
        TamoTest::MakeFramedWindow(100, 50, 800 + in.left + in.right, 600 + in.top + in.bottom);
    IntRect client = GetClientRect(w);
    EXPECT_EQ(client.Width(), 800);
    EXPECT_EQ(client.Height(), 600);
    // The client starts one left inset and one top inset inside the outer corner: 100 + 1 and 50 +
    // 30. Going back, screen y 90 is client y 90 - 80 = 10.
    IntPoint corner = ClientToScreen(w, {0, 0});
    EXPECT_EQ(corner.x, 101);
    EXPECT_EQ(corner.y, 80);
    EXPECT_EQ(ScreenToClient(w, {105, 90}).y, 10);

    // Stored and restored again and again, the window stays where it was.
    for (int i = 0; i < 3; ++i) {
        // GetWindowRect and MoveWindow must both speak of the outer rectangle. If one meant the
        // client area, the window would creep by the insets, 1 across and 30 down, in every round.
        IntRect outer = GetWindowRect(w);
        MoveWindow(w, outer.left, outer.top, outer.Width(), outer.Height());
    }
    IntRect outer = GetWindowRect(w);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 50);
    EXPECT_EQ(outer.Width(), 802);
    EXPECT_EQ(outer.Height(), 631);
    // The two conversions must undo each other exactly, for a negative position too.
    IntRect some{-7, 3, 500, 400};
    IntRect back = OuterRectFromClient(ClientRectFromOuter(some));
    EXPECT_EQ(back.left, some.left);
    EXPECT_EQ(back.top, some.top);
    EXPECT_EQ(back.right, some.right);
    EXPECT_EQ(back.bottom, some.bottom);

    // Maximised: the work area; the placement keeps the normal position.
    ShowWindow(w, SW_SHOWMAXIMIZED);
    IntRect work = GetWorkArea();
    IntRect max = GetMaximizedClientArea();
    EXPECT_EQ(max.Width(), work.Width() - in.left - in.right);
    EXPECT_EQ(max.Height(), work.Height() - in.top - in.bottom);
    EXPECT_EQ(GetClientRect(w).Width(), max.Width());
    Placement placement = GetWindowPlacement(w);
    EXPECT_EQ(placement.showCommand, SW_SHOWMAXIMIZED);
    // The normal position is an outer rectangle as well: its bottom is the top, 50, plus the outer
    // height of 631, not the client's 600.
    EXPECT_EQ(placement.normalPosition.left, 100);
    EXPECT_EQ(placement.normalPosition.bottom, 50 + 631);
    ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(GetWindowRect(w).top, 50);
    // SW_RESTORE is a command, not a state; the placement reports the state it leads to.
    EXPECT_EQ(GetWindowPlacement(w).showCommand, SW_SHOWNORMAL);
    ShowWindow(w, SW_HIDE);
    EXPECT_EQ(GetWindowPlacement(w).showCommand, SW_HIDE);
}

TEST_F(WindowCore, ScreenSaverQuestionIsPutOnceASecond) {
    WindowHandle w = TamoTest::MakeFramedWindow();
    ASSERT_NE(w, 0u);
    // The recording is not cleared in this test, so this is a running total.
    auto questions = [] {
        size_t n = 0;
        for (const auto& r : ReceivedMessages())
            n += r.message == WM_SYSCOMMAND && r.wparam == SC_SCREENSAVE;
        return n;
    };
    TamoTest::SetScreenSaverAnswer(0);
    TamoTest::PumpAll();
    // No time has passed since the pump before, so this one must not put the question again.
    PumpMessage();
    EXPECT_EQ(questions(), 1u);
    EXPECT_TRUE(Headless::ScreenSaverInhibited());

    // A changed answer has no effect until the question is next put. After 500 ms the old refusal
    // still holds; at 1000 ms the window is asked again and the inhibition ends.
    TamoTest::SetScreenSaverAnswer(1);
    Platform::Clock::Sleep(500);
    PumpMessage();
    EXPECT_EQ(questions(), 1u);
    EXPECT_TRUE(Headless::ScreenSaverInhibited());
    Platform::Clock::Sleep(500);
    PumpMessage();
    EXPECT_EQ(questions(), 2u);
    EXPECT_FALSE(Headless::ScreenSaverInhibited());

    ScreenSaverInfo info;
    info.enabled = true;
    info.timeoutSeconds = 300;
    info.lastInputTick = 1234;
    Headless::SetScreenSaver(info);
    EXPECT_TRUE(GetScreenSaverInfo().enabled);
    EXPECT_EQ(GetScreenSaverInfo().timeoutSeconds, 300);
    EXPECT_EQ(GetScreenSaverInfo().lastInputTick, 1234u);
}

TEST_F(WindowCore, RestoreRequestOfASecondInstanceReachesTheNotifyTarget) {
    Platform::InstanceLock lock("tamo-window-test");
    ASSERT_TRUE(lock.Acquire());
    WindowHandle w = TamoTest::MakeFramedWindow();
    uint32_t notify = RegisterMessage("Notify");
    SetNotifyTarget(w, notify);
    SetInstanceLock(&lock);
    TamoTest::PumpAll();
    EXPECT_EQ(Count(notify), 0u);

    ASSERT_TRUE(Platform::InstanceLock::SendRestoreRequest("tamo-window-test"));
    // The request may take several pumps to arrive, so up to 100 rounds are allowed. The loop ends
    // at the first notification, and the check after it demands exactly one.
    for (int i = 0; i < 100 && Count(notify) == 0; ++i) {
        Platform::Clock::Sleep(100);
        TamoTest::PumpAll();
    }
    EXPECT_EQ(Count(notify), 1u);
    // The lock is a local and is destroyed before TearDown calls Shutdown, so the core must let go
    // of its pointer here.
    SetInstanceLock(nullptr);
}

TEST_F(WindowCore, MouseMoveSendsSetCursorWithItsMoveInOnePump) {
    WindowHandle w = TamoTest::MakeFramedWindow();
    TamoTest::PumpAll();
    ReceivedMessages().clear();
    Headless::InjectMouseMove(12, 34);
    // One pump hands over two messages here, with WM_SETCURSOR first as in Win32, so the cursor is
    // chosen before the move is handled.
    EXPECT_TRUE(PumpMessage());
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_SETCURSOR, WM_MOUSEMOVE}));
    EXPECT_EQ(ReceivedMessages()[0].wparam, w);
    IntPoint screen = GetCursorPos();
    // Injected positions are relative to the client area, so the screen position adds the window's
    // left edge and the left inset of 1.
    EXPECT_EQ(screen.x, GetWindowRect(w).left + 1 + 12);
    EXPECT_EQ(WindowFromPoint(screen), w);
    EXPECT_EQ(WindowFromPoint({-100, -100}), 0u);
}

}  // namespace
