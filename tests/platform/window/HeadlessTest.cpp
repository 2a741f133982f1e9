// The headless backend as a desktop: window state and its messages, injected input
// through the shared translation, the timed script, the clipboard, cursors, and
// frames kept and written as PNG.
#include <gtest/gtest.h>
#include <signal.h>

#include <png.h>
#include <csignal>

#include <cstdio>
#include <cstdlib>

#include "platform/system/Clock.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "platform/window/headless/HeadlessScript.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace Platform::Window;
using TamoTest::ReceivedIds;
using TamoTest::ReceivedMessages;

// Each test gets its own fixture object and its own run of the backend, so window state and
// messages do not pass from one test to the next. Tests that call Shutdown themselves mostly start
// the backend again before they end, but the signal test leaves it stopped, so the Shutdown in
// TearDown must accept a backend that is already down.
class HeadlessWindow : public ::testing::Test {
protected:
    // A fatal assertion inside a helper only returns from that helper. The wrapper turns it into a
    // failure of SetUp, which makes gtest skip the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(TamoTest::StartHeadless()); }
    void TearDown() override { Shutdown(); }

    // A shown framed window whose start-up messages are already pumped.
    WindowHandle Settled() {
        // The window's client area is 800 x 600, the size the restore test expects in its WM_SIZE.
        WindowHandle w = TamoTest::MakeFramedWindow();
        TamoTest::PumpAll();
        ReceivedMessages().clear();
        return w;
    }

    TamoTest::TempHome home_;
};

// 0x00RRGGBB pixels of a PNG file, or empty.
std::vector<uint32_t> ReadPng(const std::string& path, int& width, int& height) {
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // The format has to be chosen between the two read calls: PNG_IMAGE_SIZE depends on it, and
    // libpng converts the file to it. RGB gives three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, which the index i * 3 below relies on.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    // Width and height are written only after a complete read, so callers set them to 0 first and
    // a failed read shows as a wrong size.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // The top byte stays 0, as in the frames the backend keeps, so the two can be compared
    // directly. The bytes 12 34 56 become 0x123456.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    return pixels;
}

TEST_F(HeadlessWindow, ShowingFocusesUnlessTheDesktopSaysOtherwise) {
    WindowHandle w = TamoTest::MakeFramedWindow(0, 0, 802, 631, false);
    EXPECT_FALSE(IsVisible(w)) << "framed windows start hidden";
    ShowWindow(w, SW_SHOWNORMAL);
    TamoTest::PumpAll();
    EXPECT_TRUE(HasFocus(w));
    // The whole list is compared, so the order counts: creation, then erasing and painting, and
    // activation last.
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_CREATE, WM_ERASEBKGND, WM_PAINT, WM_ACTIVATE,
                                                    WM_ACTIVATEAPP}));

    // Showing without activation must leave the focus with the first window, so both windows are
    // checked afterwards.
    WindowHandle quiet = TamoTest::MakeFramedWindow(0, 0, 802, 631, false);
    ShowWindow(quiet, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(IsVisible(quiet));
    EXPECT_FALSE(HasFocus(quiet));
    EXPECT_TRUE(HasFocus(w));

    // Changes one field of the current desktop and keeps the others. The next window is shown on
    // creation, so it would have taken the focus under the earlier setting.
    Headless::Desktop desktop = Headless::GetDesktop();
    desktop.focusShownWindows = false;
    Headless::SetDesktop(desktop);
    WindowHandle unfocused = TamoTest::MakeFramedWindow();
    EXPECT_TRUE(IsVisible(unfocused));
    EXPECT_FALSE(HasFocus(unfocused));
}

TEST_F(HeadlessWindow, FullScreenCoversTheDesktopAndCanBeRefused) {
    Headless::Desktop desktop;
    desktop.width = 1024;
    desktop.height = 768;
    // The work area is 30 rows shorter than the desktop (768 - 738), so the checks below can tell
    // covering the desktop from filling only the work area.
    desktop.workArea = {0, 0, 1024, 738};
    Headless::SetDesktop(desktop);
    WindowDesc desc;
    desc.kind = WindowKind::FullScreen;
    // The recording procedure is what makes the later check for a missing WM_CREATE meaningful:
    // any message to the window would be listed.
    desc.procedure = TamoTest::RecordingProc;
    WindowHandle w = CreateWindow(desc);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(IsVisible(w)) << "full-screen windows start shown";
    EXPECT_EQ(GetClientRect(w).Width(), 1024);
    EXPECT_EQ(GetWindowRect(w).bottom, 768);
    EXPECT_TRUE(Headless::GetWindowState(w).fullScreen);
    EXPECT_EQ(GetDesktopWidth(), 1024);
    EXPECT_EQ(GetWorkArea().bottom, 738);

    desktop.refuseFullScreen = true;
    Headless::SetDesktop(desktop);
    // Drops the messages of the window that was created successfully, so that anything found
    // afterwards comes from the refused one.
    ReceivedMessages().clear();
    EXPECT_EQ(CreateWindow(desc), 0u);
    EXPECT_TRUE(ReceivedIds().empty()) << "no WM_CREATE for a refused window";
    // Framed windows have a switch of their own. Refusal again shows as handle 0.
    desktop.refuseFramed = true;
    Headless::SetDesktop(desktop);
    EXPECT_EQ(TamoTest::MakeFramedWindow(), 0u);
}

// Input given from outside is known to have arrived once the count of its kind has
// grown: counted when a procedure receives it, not when it is queued, and never
// for a window that went away first. Headless windows have no id of a window system.
TEST_F(HeadlessWindow, HandedOnCountsEachKindWhenAProcedureReceivesIt) {
    WindowHandle w = Settled();
    EXPECT_EQ(NativeWindowId(w), 0u);
    // The counts are compared with these starting values, not with fixed numbers, because start-up
    // or earlier tests may already have raised them.
    const uint64_t downs = HandedOnCount(WM_LBUTTONDOWN), ups = HandedOnCount(WM_LBUTTONUP);
    const uint64_t chars = HandedOnCount(WM_CHAR);
    Headless::InjectMouseButton(0, true, 1);
    // Text arrives as one WM_CHAR for each character, so "ab" raises that count by two.
    Headless::InjectText("ab");
    EXPECT_EQ(HandedOnCount(WM_LBUTTONDOWN), downs) << "queued only";
    TamoTest::PumpAll();
    EXPECT_EQ(HandedOnCount(WM_LBUTTONDOWN), downs + 1);
    EXPECT_EQ(HandedOnCount(WM_CHAR), chars + 2);
    EXPECT_EQ(HandedOnCount(WM_LBUTTONUP), ups);

    // The message is queued while the window still exists and the window is destroyed before the
    // pump, so no procedure receives it and the count must stand still.
    PostMessage(w, WM_LBUTTONUP, 0, 0);
    DestroyWindow(w);
    TamoTest::PumpAll();
    EXPECT_EQ(HandedOnCount(WM_LBUTTONUP), ups);
}

TEST_F(HeadlessWindow, InjectedInputFollowsTheSameRulesAsSdl) {
    Settled();
    Headless::InjectKey(VK_CONTROL, true);
    // With Ctrl held, V yields a control character besides its key-down: 'V' is 0x56, and 0x56 -
    // 0x40 = 0x16, the 22 expected in r[2].
    Headless::InjectKey('V', true, false, true);
    Headless::InjectKey('V', false, false, true);
    Headless::InjectKey(VK_CONTROL, false);
    // Characters arrive as Windows-1252 bytes: é is 0xE9 and € is 0x80. 中 has no place in that
    // code page and gives no message, so three characters make only two WM_CHAR.
    Headless::InjectText("é€中");
    Headless::InjectMouseMove(5, 6);
    Headless::InjectMouseButton(0, true, 1);
    Headless::InjectMouseButton(0, false, 1);
    // A click count of 2 turns the left press into WM_LBUTTONDBLCLK, while the middle button's
    // press below stays a plain WM_MBUTTONDOWN despite the same count.
    Headless::InjectMouseButton(0, true, 2);
    Headless::InjectMouseButton(2, true, 2);
    Headless::InjectMouseWheel(-1.0f);
    Headless::InjectKey(VK_F10, true);
    // Leaving the window adds nothing to the list: F10's WM_SYSKEYDOWN is the last entry.
    Headless::InjectMouseLeave();
    TamoTest::PumpAll();
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{
                                 WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP, WM_CHAR,
                                 WM_CHAR, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                 WM_LBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MOUSEWHEEL, WM_SYSKEYDOWN}));
    // The indexes follow the list above: 2 is the Ctrl+V character, 5 and 6 the text, 9 the first
    // press, 12 the middle press, 13 the wheel.
    const auto& r = ReceivedMessages();
    EXPECT_EQ(r[2].wparam, 22u);
    EXPECT_EQ(r[5].wparam, 0xE9u);
    EXPECT_EQ(r[6].wparam, 0x80u);
    EXPECT_EQ(SignedLowWord(r[9].lparam), 5) << "the press is where the mouse is";
    // The left button is still down from the double click, which had no release, so the middle
    // press reports both buttons.
    EXPECT_EQ(r[12].wparam, WPARAM(MK_LBUTTON | MK_MBUTTON));
    // One notch towards the user is -1.0 and becomes -120 in the high word. It must be read as
    // signed, or it would come out as 65416.
    EXPECT_EQ(SignedHighWord(static_cast<intptr_t>(r[13].wparam)), -120);

    // Holding a key repeats its key-down.
    ReceivedMessages().clear();
    Headless::InjectKey(VK_LEFT, true);
    Headless::InjectKey(VK_LEFT, true);
    TamoTest::PumpAll();
    ASSERT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYDOWN}));
    // Bit 30 of lparam says the key was already down before this message, which is how a repeat
    // differs from a first press.
    EXPECT_NE(ReceivedMessages()[1].lparam & 0x40000000, 0);
}

TEST_F(HeadlessWindow, DesktopEventsBecomeTheirMessages) {
    WindowHandle w = Settled();
    Headless::InjectMinimize();
    TamoTest::PumpAll();
    EXPECT_TRUE(IsMinimized(w));
    EXPECT_FALSE(HasFocus(w));
    EXPECT_EQ(GetWindowPlacement(w).showCommand, SW_SHOWMINIMIZED);
    // Focus is lost before the size message arrives. The assertion is fatal because the next line
    // indexes the third entry.
    ASSERT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_SIZE}));
    EXPECT_EQ(ReceivedMessages()[2].wparam, SIZE_MINIMIZED);

    ReceivedMessages().clear();
    Headless::InjectRestore();
    TamoTest::PumpAll();
    EXPECT_FALSE(IsMinimized(w));
    EXPECT_TRUE(HasFocus(w));
    ASSERT_FALSE(ReceivedMessages().empty());
    // Only the first message is fixed here: the restored client size comes before whatever follows
    // from the focus returning.
    EXPECT_EQ(ReceivedMessages()[0].message, WM_SIZE);
    EXPECT_EQ(ReceivedMessages()[0].wparam, SIZE_RESTORED);
    EXPECT_EQ(ReceivedMessages()[0].lparam, MakeLParam(800, 600));

    ReceivedMessages().clear();
    // All six events are queued before one pump, so the checks below also show that they are
    // delivered in the order they were injected.
    Headless::InjectMaximize();
    Headless::InjectClose();
    Headless::InjectLogout();
    Headless::InjectDisplayChange();
    Headless::InjectMonitorPowerOff();
    Headless::InjectFocus(false);
    TamoTest::PumpAll();
    // Erase and paint messages are left out because the change of size can bring them at points
    // that do not matter here. Seven messages remain from six events, since losing the focus
    // yields more than the WM_ACTIVATE checked below.
    IntRect max = GetMaximizedClientArea();
    std::vector<TamoTest::Received> got;
    for (const auto& m : ReceivedMessages())
        if (m.message != WM_ERASEBKGND && m.message != WM_PAINT)
            got.push_back(m);
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].message, WM_SIZE);
    EXPECT_EQ(got[0].wparam, SIZE_MAXIMIZED);
    EXPECT_EQ(got[0].lparam, MakeLParam(max.Width(), max.Height()));
    EXPECT_EQ(got[1].message, WM_CLOSE);
    EXPECT_EQ(got[2].message, WM_ENDSESSION);
    EXPECT_EQ(got[3].message, WM_DISPLAYCHANGE);
    EXPECT_EQ(got[4].message, WM_SYSCOMMAND);
    EXPECT_EQ(got[4].wparam, SC_MONITORPOWER);
    EXPECT_EQ(got[5].message, WM_ACTIVATE);
    EXPECT_EQ(got[5].wparam, WA_INACTIVE);
    EXPECT_FALSE(HasFocus(w));
}

// The close box pressed while the program replaces its window (a switch of screen
// mode destroys it and makes a new one before the next pump): the close reaches the
// window that replaced it, once, while the old window's other events go with it.
// With no window left the close goes nowhere.
TEST_F(HeadlessWindow, ACloseOfAReplacedWindowReachesTheWindowThatReplacedIt) {
    WindowHandle old = Settled();
    Headless::InjectMaximize();
    Headless::InjectClose();
    DestroyWindow(old);
    // Cleared after the old window is gone but before the new one exists, so the loop below sees
    // every message of the replacement, its creation included.
    ReceivedMessages().clear();
    WindowHandle replacement = TamoTest::MakeFramedWindow();
    TamoTest::PumpAll();
    int closes = 0;
    for (const auto& m : ReceivedMessages()) {
        EXPECT_EQ(m.window, replacement) << m.message;
        // The maximize was meant for the old window. Had it been passed on together with the
        // close, the replacement would receive a WM_SIZE it never asked for.
        EXPECT_FALSE(m.message == WM_SIZE && m.wparam == SIZE_MAXIMIZED);
        closes += m.message == WM_CLOSE;
    }
    EXPECT_EQ(closes, 1);

    Headless::InjectClose();
    DestroyWindow(replacement);
    ReceivedMessages().clear();
    TamoTest::PumpAll();
    EXPECT_TRUE(ReceivedMessages().empty());
}

// Uses plain TEST because parsing needs no running backend.
TEST(HeadlessScriptFormat, ParsesCommandsAndRejectsMistakes) {
    using Headless::ParseScript;
    using Headless::ScriptLine;
    std::vector<ScriptLine> lines;
    std::string error;
    // The sample mixes a comment, a blank line, ticks out of order, a double space and a CRLF
    // ending. Three commands must remain, sorted by tick: key and text at 100, then close at 500.
    ASSERT_TRUE(ParseScript("# comment\n\n500 close\n100 key 0x0D down alt\n100 text a b  c\r\n",
                            lines, error));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].tick, 100u);
    EXPECT_EQ(lines[0].command, "key");
    EXPECT_EQ(lines[0].args, (std::vector<std::string>{"0x0D", "down", "alt"}));
    EXPECT_EQ(lines[1].command, "text") << "equal ticks keep file order";
    // The rest of the line keeps its inner spacing, which the split args cannot, and loses the
    // carriage return.
    EXPECT_EQ(lines[1].rest, "a b  c");
    EXPECT_EQ(lines[2].tick, 500u);

    // Each entry breaks one rule: a missing or negative tick, an unknown command, too few or too
    // many arguments, or an argument of the wrong form or range.
    for (const char* bad :
         {"close", "10 fly", "-5 close", "10 mouse-move 3", "10 close now", "10 mouse-move 3 x",
          "10 key 0x41 sideways", "10 key A down", "10 key 65 up meta", "10 mouse-down 4",
          "10 focus maybe", "10 wheel much", "10 screensaver 1 0 soon"}) {
        EXPECT_FALSE(ParseScript(bad, lines, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
        // On the first pass the vector still holds the three lines parsed above, so this shows
        // that a failed parse empties its output and leaves no stale commands.
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(HeadlessWindow, ScriptLinesRunWhenTheClockReachesThem) {
    Settled();
    std::string path = home_.Path("run.script");
    // The later tick is written first, so the order of the file cannot be what decides when a line
    // runs.
    TamoTest::WriteWholeFile(path,
                             "200 close\n"
                             "100 key 0x41 down\n"
                             "100 text hi\n");
    ASSERT_TRUE(Headless::LoadScript(path));
    TamoTest::PumpAll();
    // Loading alone runs nothing, and neither does a pump before the first tick is due.
    EXPECT_TRUE(ReceivedIds().empty());
    Platform::Clock::Sleep(100);
    TamoTest::PumpAll();
    // The two WM_CHAR come from "hi". A plain letter's key-down brings no character of its own, so
    // scripts give typed text through the text command.
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_KEYDOWN, WM_CHAR, WM_CHAR}));
    Platform::Clock::Sleep(100);
    TamoTest::PumpAll();
    // The earlier messages were not cleared, so only the last one is looked at.
    EXPECT_EQ(ReceivedIds().back(), WM_CLOSE);

    std::string error;
    EXPECT_FALSE(Headless::LoadScript(home_.Path("missing.script"), error));
    EXPECT_EQ(error, "Headless script " + home_.Path("missing.script") +
                         ": cannot be read (No such file or directory)");
    TamoTest::WriteWholeFile(path, "10 close\n# fine so far\n10 explode\n");
    EXPECT_FALSE(Headless::LoadScript(path, error));
    EXPECT_EQ(error, "Headless script " + path + " line 3: 10 explode");
}

// A script that cannot be run stops the start with the reason kept for the user.
TEST_F(HeadlessWindow, ABadScriptStopsTheStartAndSaysWhere) {
    // The fixture has already started the backend. It is stopped here because the variable is read
    // during Initialize.
    Shutdown();
    std::string path = home_.Path("bad.script");
    TamoTest::WriteWholeFile(path, "10 key 0x41 sideways\n");
    setenv("TAMO_HEADLESS_SCRIPT", path.c_str(), 1);
    EXPECT_FALSE(Initialize(Backend::Headless));
    // The environment belongs to the whole process. Left set, the variable would make the next
    // start fail as well.
    unsetenv("TAMO_HEADLESS_SCRIPT");
    EXPECT_EQ(LastStartFailure(), StartFailure::Script);
    EXPECT_EQ(
        LastStartFailureText(),
        "Headless script " + path + " line 1: 10 key 0x41 sideways (the arguments do not fit)");
    // A successful start also clears the failure kept from the previous one, and leaves a running
    // backend for TearDown.
    ASSERT_TRUE(Initialize(Backend::Headless));
    EXPECT_EQ(LastStartFailure(), StartFailure::None);
}

// As SDL does on a desktop: the signals that ask a program to end arrive as the end
// of the session, once each, and only while the backend runs.
TEST_F(HeadlessWindow, TermAndIntArriveAsTheEndOfTheSession) {
    Settled();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // raise returns only after the handler has run, so the signal is already noted when the
        // pump turns it into a message. With the default action in place the test process itself
        // would end here.
        ASSERT_EQ(std::raise(signal), 0);
        TamoTest::PumpAll();
        ASSERT_FALSE(ReceivedIds().empty());
        EXPECT_EQ(ReceivedIds().back(), WM_ENDSESSION);
        ReceivedMessages().clear();
        // The second pump proves that one signal gives one message.
        TamoTest::PumpAll();
        EXPECT_TRUE(ReceivedIds().empty());
    }
    Shutdown();
    struct sigaction now {};
    // A null new action only asks for the current one. Finding SIG_DFL shows that Shutdown has
    // given the signal back.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(HeadlessWindow, ScriptNamedByTheEnvironmentIsReadAtStart) {
    Shutdown();
    std::string path = home_.Path("env.script");
    // Tick 0 is due at once, so the very first pump delivers it. The window is made before that
    // pump to receive the message.
    TamoTest::WriteWholeFile(path, "0 logout\n");
    setenv("TAMO_HEADLESS_SCRIPT", path.c_str(), 1);
    ASSERT_TRUE(Initialize(Backend::Headless));
    TamoTest::MakeFramedWindow();
    TamoTest::PumpAll();
    EXPECT_EQ(ReceivedIds().back(), WM_ENDSESSION);
    Shutdown();
    // The file is rewritten between two runs because it is read at the start of each.
    TamoTest::WriteWholeFile(path, "0 explode\n");
    EXPECT_FALSE(Initialize(Backend::Headless)) << "a broken script stops the run";
    unsetenv("TAMO_HEADLESS_SCRIPT");
    ASSERT_TRUE(Initialize(Backend::Headless));
}

TEST_F(HeadlessWindow, PresentLetterboxesOnBlackAndWritesPng) {
    // An 80 x 60 client showing a 4 x 2 drawing area in a 80 x 40 band.
    WindowHandle w = TamoTest::MakeFramedWindow(0, 0, 82, 91);
    const uint32_t drawing[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                0x123456, 0x654321, 0xABCDEF, 0xFF808080};
    // The pitch is in bytes: 4 pixels of 4 bytes make 16. The rectangles give left, top, right and
    // bottom, so the band covers rows 10 to 49 and each drawing pixel becomes a block of 20 x 20.
    Present(w, drawing, 16, 4, 2, {0, 0, 4, 2}, {0, 10, 80, 50});
    Headless::Frame frame = Headless::LastFrame();
    ASSERT_EQ(frame.width, 80);
    ASSERT_EQ(frame.height, 60);
    EXPECT_EQ(frame.presentCount, 1);
    // Captures frame by reference, so after the second Present the same helper reads the new
    // frame.
    auto at = [&](int x, int y) { return frame.pixels[static_cast<size_t>(y) * 80 + x]; };
    EXPECT_EQ(at(0, 0), 0u) << "bar above";
    EXPECT_EQ(at(79, 59), 0u) << "bar below";
    EXPECT_EQ(at(0, 10), 0xFF0000u);
    // Columns 19 and 20 lie on either side of the first block's edge. Both hold pure colours, so
    // nothing is blended between blocks.
    EXPECT_EQ(at(19, 29), 0xFF0000u);
    EXPECT_EQ(at(20, 29), 0x00FF00u);
    // Row 30 starts the second drawing row (10 + 20), and column 79 falls in its fourth pixel,
    // 0xFF808080.
    EXPECT_EQ(at(79, 30), 0x808080u) << "the unused top byte is dropped";
    EXPECT_EQ(at(79, 49), 0x808080u);
    EXPECT_EQ(at(79, 50), 0u);

    std::string png = home_.Path("frame.png");
    ASSERT_TRUE(Headless::WriteLastFrame(png));
    int width = 0, height = 0;
    std::vector<uint32_t> read = ReadPng(png, width, height);
    ASSERT_EQ(width, 80);
    ASSERT_EQ(height, 60);
    EXPECT_EQ(read, frame.pixels);
    // Missing folders are not created; the write reports failure.
    EXPECT_FALSE(Headless::WriteLastFrame(home_.Path("no/such/folder/frame.png")));

    // Only the dirty part is taken; the rest keeps what was uploaded before.
    uint32_t changed[8];
    for (uint32_t& p : changed)
        p = 0x010101;
    // The dirty rectangle covers columns 2 and 3 of the second drawing row. The target now fills
    // the client, making blocks of 20 x 30: the top left and bottom left corners keep their old
    // colours and only the bottom right shows the new one.
    Present(w, changed, 16, 4, 2, {2, 1, 4, 2}, {0, 0, 80, 60});
    frame = Headless::LastFrame();
    EXPECT_EQ(frame.presentCount, 2);
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    EXPECT_EQ(at(79, 59), 0x010101u);
    EXPECT_EQ(at(0, 59), 0x123456u);
}

TEST_F(HeadlessWindow, FrameIsWrittenAtShutdownWhenAsked) {
    std::string png = home_.Path("last.png");
    setenv("TAMO_HEADLESS_FRAME", png.c_str(), 1);
    // Less the frame's 2 columns and 31 rows this is a 10 x 10 client, hence the 100 pixels
    // expected below.
    WindowHandle w = TamoTest::MakeFramedWindow(0, 0, 12, 41);
    const uint32_t pixel = 0x00FF00;
    Present(w, &pixel, 4, 1, 1, {0, 0, 1, 1}, {0, 0, 10, 10});
    // The file is written during this call, so the variable has to stay set until it returns.
    Shutdown();
    unsetenv("TAMO_HEADLESS_FRAME");
    int width = 0, height = 0;
    std::vector<uint32_t> read = ReadPng(png, width, height);
    ASSERT_EQ(read.size(), 100u);
    // Index 55 is column 5 of row 5, in the middle of the picture.
    EXPECT_EQ(read[55], 0x00FF00u);
    ASSERT_TRUE(Initialize(Backend::Headless));
}

TEST_F(HeadlessWindow, ClipboardConvertsAtTheEdge) {
    EXPECT_EQ(GetClipboardText(), "") << "nothing copied yet";
    // The program's side uses Windows-1252 bytes, here é and €. 0x80 is a good probe because
    // Latin-1 has no € there, so a conversion through the wrong table would not bring it back.
    ASSERT_TRUE(SetClipboardText("caf\xE9 \x80"));
    EXPECT_EQ(GetClipboardText(), "caf\xE9 \x80");
}

TEST_F(HeadlessWindow, CursorsAreCachedAndZeroHidesThem) {
    WindowHandle w = Settled();
    CursorHandle arrow = LoadSystemCursor(IDC_ARROW);
    EXPECT_NE(arrow, 0u);
    EXPECT_EQ(LoadSystemCursor(IDC_ARROW), arrow);
    EXPECT_NE(LoadSystemCursor(IDC_HAND), arrow);
    // An id that is no system cursor gives 0, the same value that hides the cursor when passed to
    // SetCursor.
    EXPECT_EQ(LoadSystemCursor(12345), 0u);

    // One bit a pixel: 32 columns take 4 bytes, times 32 rows. All ones in the AND mask with zeros
    // in the XOR mask makes a fully transparent cursor.
    uint8_t andMask[32 * 4], xorMask[32 * 4] = {};
    std::fill(std::begin(andMask), std::end(andMask), 0xFF);
    CursorHandle custom = CreateCursorFromMasks(32, 32, 3, 4, andMask, xorMask);
    ASSERT_NE(custom, 0u);
    SetCursor(custom);
    EXPECT_EQ(GetCurrentCursor(), custom);
    EXPECT_EQ(Headless::GetWindowState(w).cursor, custom);
    SetCursor(0);
    EXPECT_EQ(Headless::GetWindowState(w).cursor, 0u);
    SetCursor(arrow);
    DestroyCursor(arrow);  // shared: stays
    EXPECT_EQ(Headless::GetWindowState(w).cursor, arrow);
    SetCursor(custom);
    DestroyCursor(custom);
    // Unlike the shared arrow, a custom cursor really goes away, and destroying the current one
    // leaves no cursor set instead of a dead handle.
    EXPECT_EQ(GetCurrentCursor(), 0u);
}

TEST_F(HeadlessWindow, TitleIsShownAsUtf8) {
    WindowHandle w = Settled();
    SetWindowTitle(w, "Caf\xE9");
    // 0xE9 becomes the two bytes C3 A9.
    EXPECT_EQ(Headless::GetWindowState(w).title, "Caf\xC3\xA9");
}

}  // namespace
