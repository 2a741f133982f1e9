// The command line, its options and screen-saver mode.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/app/AppTestSupport.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;
using Option = std::pair<std::string, std::string>;

// Stands in for the real application by keeping each option it is handed, in order, instead of
// acting on it. ReadCommandLine reaches this override through the virtual call, so splitting can
// be checked with names that the real handler would answer by ending the process.
class OptionProbe : public TamoAppBase {
public:
    std::vector<Option> options;
    void HandleCommandLineOption(const std::string& name, const std::string& value) override {
        options.emplace_back(name, value);
    }
};

TEST(CommandLine, ParametersAreSplitByBlanksQuotesAndEquals) {
    struct Case {
        const char* line;
        std::vector<Option> options;
    };
    // The first word is the program's own name, quoted or not, and yields no option. Only the
    // first equals sign separates name from value and later ones vanish, so a=b=c gives a with bc.
    // A closing quote ends the parameter even without a blank after it, so "ab"cd gives two. A
    // program name whose quote never closes takes the rest of the line with it, -play included.
    const std::vector<Case> cases = {
        {"\"C:\\Games\\tamo.exe\" -play -demofile=\"c:\\my demos\\x.dmo\"",
         {{"-play", ""}, {"-demofile", "c:\\my demos\\x.dmo"}}},
        {"tamo.exe a=b=c", {{"a", "bc"}}},
        {"tamo.exe \"ab\"cd", {{"ab", ""}, {"cd", ""}}},
        {"tamo.exe   -x   -y=1  ", {{"-x", ""}, {"-y", "1"}}},
        {"\"C:\\Program Files\\tamo.exe\"", {}},
        {"\"C:\\Program Files\\tamo.exe -play", {}},  // no closing quote
        {"tamo.exe", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OptionProbe app;
        app.ReadCommandLine(c.line);
        // The flag is set even when the line held no options, as in the last three cases.
        EXPECT_TRUE(app.commandLineRead);
        EXPECT_EQ(app.options, c.options);
    }
}

TEST(CommandLine, ArgumentsRebuiltFromArgvSplitBackIntoTheSameOptions) {
    // Only arguments containing a blank get quotes, and these go round the whole argument. The
    // opening quote therefore stands before -changedir and not after its equals sign, and the
    // splitter must still find the name and value inside it.
    const char* argv[] = {"/opt/my games/tamo", "-changedir=/tmp/a b", "-screensaver", "x=y"};
    std::string line = TamoAppBase::BuildCommandLine(4, argv);
    EXPECT_EQ(line, "\"/opt/my games/tamo\" \"-changedir=/tmp/a b\" -screensaver x=y");
    OptionProbe app;
    app.ReadCommandLine(line);
    EXPECT_EQ(app.options,
              (std::vector<Option>{{"-changedir", "/tmp/a b"}, {"-screensaver", ""}, {"x", "y"}}));

    TamoAppBase::SetProcessCommandLine(line);
    EXPECT_EQ(TamoAppBase::ProcessCommandLine(), line);
    // The line is static state that outlives the test, so it is replaced before other tests run in
    // this process.
    TamoAppBase::SetProcessCommandLine("");
}

class CommandLineOptions : public ::testing::Test {
protected:
    // The clock is made virtual and the window layer started before the application is
    // constructed, so its constructor already finds both.
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        ASSERT_TRUE(Initialize(Backend::Headless));
        app = std::make_unique<TamoAppBase>();
    }
    // The application goes while the window layer is still up, since its destructor may yet need
    // it.
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
    }
    // Declared before app, so the temporary home exists before SetUp runs and is destroyed after
    // the application.
    TamoTest::TempHome home;
    std::unique_ptr<TamoAppBase> app;
};

TEST_F(CommandLineOptions, KnownOptionsSetTheirState) {
    app->ReadCommandLine("tamo -screensaver -changedir=\"/tmp/some folder\"");
    EXPECT_TRUE(app->screenSaverMode);
    EXPECT_EQ(app->workingFolder, "/tmp/some folder");
}

TEST_F(CommandLineOptions, UnknownOptionsEndTheProgramWithAnErrorBox) {
    // In this style the child process runs the test again from its start instead of continuing
    // from a bare fork, which is the sounder choice when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Names compare exactly: a demo option in another case is unknown.
    for (const char* name : {"-bogus", "-Screensaver", "-Play", "-RECORD", "-demoFile", "play"}) {
        SCOPED_TRACE(name);
        // The block runs in a child process, whose stderr is what the expected message is matched
        // against; hence the capture writes there. If the handler returned instead of ending the
        // program, exit code 99 would fail the expected 1.
        EXPECT_EXIT(
            {
                // The box's text reaches the debug output, silenced or not.
                Platform::SetDebugCapture([](std::string_view text) {
                    // Written by length, because a string_view need not end in a null character.
                    std::fwrite(text.data(), 1, text.size(), stderr);
                });
                app->HandleCommandLineOption(name, "");
                std::exit(99);
            },
            testing::ExitedWithCode(1), std::string("Invalid command line parameter: ") + name);
    }
}

TEST_F(CommandLineOptions, CrashOptionRaisesARealFault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reports the fault itself and exits.
    EXPECT_EXIT(app->HandleCommandLineOption("-crash", ""), testing::ExitedWithCode(1), "SEGV");
#elif defined(__SANITIZE_THREAD__)
    // ThreadSanitizer too, with its own exit code.
    EXPECT_EXIT(app->HandleCommandLineOption("-crash", ""), testing::ExitedWithCode(66), "SEGV");
#else
    // The signal itself must end the child; an ordinary exit does not count, whatever its code.
    EXPECT_EXIT(app->HandleCommandLineOption("-crash", ""), testing::KilledBySignal(SIGSEGV), "");
#endif
}

TEST_F(CommandLineOptions, ScreenSaverLogStartsFreshThenAppends) {
    app->LogScreenSaverError("first");
    app->LogScreenSaverError("second");
    std::string log = TamoTest::ReadWholeFile("ScrError.txt");
    // The whole file has to match, so a lost first entry or an extra line fails. Each entry is the
    // message, a time as hh:mm:ss and a number.
    EXPECT_TRUE(std::regex_match(
        log, std::regex("first \\d\\d:\\d\\d:\\d\\d \\d+\nsecond \\d\\d:\\d\\d:\\d\\d \\d+\n")))
        << log;
}

// ---- Screen-saver mode: the window procedure sees the filter first ----

class ScreenSaverFilter : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        ASSERT_TRUE(Initialize(Backend::Headless));
        app = std::make_unique<TamoAppBase>();
        // Set before the window exists, so that the messages sent during its creation already meet
        // the filter.
        app->screenSaverMode = true;
        app->mainWindow = TamoTest::CreateAppWindow(*app, 0, 0);
        window = app->mainWindow;
        // The filter saw the creation before the handle was known; start over.
        app->screenSaver.createdSeen = false;
        SendMessage(window, WM_CREATE, 0, 0);
        // Any moves counted so far would use up part of the allowance that the tests measure.
        app->screenSaver.mouseMoves = 0;
    }
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
    }

    // SendMessage runs the window procedure before it returns, so the filter's state can be
    // checked right after the call without pumping.
    LRESULT Move(int x, int y) { return SendMessage(window, WM_MOUSEMOVE, 0, MakeLParam(x, y)); }

    // Whether the filter asked the window to close.
    bool CloseWasPosted() {
        // Emptied first, so that only what the pump now delivers counts. A WM_CLOSE found here was
        // both posted and let through by the filter to the application's queue.
        app->messageQueue.clear();
        while (PumpMessage()) {
        }
        for (const QueuedMessage& m : app->messageQueue)
            if (m.message == WM_CLOSE)
                return true;
        return false;
    }

    TamoTest::TempHome home;
    std::unique_ptr<TamoAppBase> app;
    WindowHandle window = 0;
};

TEST_F(ScreenSaverFilter, ThreeSmallMovesKeepItUpTheFourthEndsIt) {
    // These go to x 11, 12 and 13, one pixel at a time.
    for (int i = 1; i <= 3; ++i)
        Move(10 + i, 10);
    EXPECT_FALSE(app->screenSaver.closing);
    EXPECT_TRUE(app->messageQueue.empty()) << "swallowed moves are not queued";
    Move(20, 10);
    EXPECT_TRUE(app->screenSaver.closing);
    // The filter closes; the close itself passes it from then on.
    EXPECT_TRUE(CloseWasPosted());
}

TEST_F(ScreenSaverFilter, KeysAndButtonsEndItAtOnceButSomeSystemCommandsAreSwallowed) {
    // A result of 0 with closing still false means the command was swallowed, and that includes
    // SC_CLOSE: the system menu does not end the saver.
    for (WPARAM command : {WPARAM{0xF040}, WPARAM{0xF050}, WPARAM{SC_CLOSE}, WPARAM{SC_SCREENSAVE}})
        EXPECT_EQ(SendMessage(window, WM_SYSCOMMAND, command, 0), 0);
    EXPECT_FALSE(app->screenSaver.closing);
    SendMessage(window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_FALSE(app->screenSaver.closing) << "being activated is no user input";

    SendMessage(window, WM_KEYDOWN, 'K', 0);
    EXPECT_TRUE(app->screenSaver.closing);
    EXPECT_TRUE(CloseWasPosted());
}

TEST_F(ScreenSaverFilter, MonitorPowerOffMovesTheMouseWithoutEndingIt) {
    // An lParam of 2 says the display is being shut off. No Sleep follows, so the six moves fall
    // within the allowance after it, though four would otherwise end the saver.
    SendMessage(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    for (int i = 1; i <= 6; ++i)
        Move(100 + 10 * i, 100);
    // A wParam of 0 means the application is losing activation, which does not end the saver here
    // either.
    SendMessage(window, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(app->screenSaver.closing);

    SendMessage(window, WM_KEYDOWN, 'K', 0);
    EXPECT_TRUE(app->screenSaver.closing) << "a key is the user even right after power-off";
}

TEST_F(ScreenSaverFilter, AfterTheSecondMovesEndItAgain) {
    SendMessage(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    // Advances the virtual clock without a real wait. One second is enough to end the allowance,
    // so four moves close the saver again.
    Platform::Clock::Sleep(1000);
    for (int i = 1; i <= 4; ++i)
        Move(100 + 10 * i, 100);
    EXPECT_TRUE(app->screenSaver.closing);
}

// ---- The screen-saver pause of a framed window ----

TEST_F(CommandLineOptions, TheSystemScreenSaverPausesTheLoopUntilTheUserIsBack) {
    // The pause applies only to a framed window; the next test shows that none happens without
    // this.
    app->actuallyWindowed = true;
    ScreenSaverInfo info;
    info.enabled = true;
    info.timeoutSeconds = 10;  // paused after 8 s without input
    uint32_t now = Platform::Clock::TickCount();
    // Seven seconds idle, one short of the pause.
    info.lastInputTick = now - 7000;
    Headless::SetScreenSaver(info);
    app->screenSaver.lastPoll = now - 20000;  // the settings are due for a look
    app->PollScreenSaverActive(now);
    EXPECT_FALSE(app->screenSaver.paused);

    // The idle time is now 8500 ms, past the 8000 ms limit, with the settings unchanged.
    now += 1500;
    app->PollScreenSaverActive(now);
    EXPECT_TRUE(app->screenSaver.paused);

    info.running = true;
    // Input newer than the pause would normally end it, so only the running saver can be what
    // holds it here.
    info.lastInputTick = now + 500;
    Headless::SetScreenSaver(info);
    // Cleared so that the check at the end sees the mark set by the resume and not an older one.
    app->widgetManager->dirty = false;
    app->PollScreenSaverActive(now + 1000);
    EXPECT_TRUE(app->screenSaver.paused) << "the system saver still runs";

    // The input time stays as it was; the saver's end alone lets the loop resume.
    info.running = false;
    Headless::SetScreenSaver(info);
    app->PollScreenSaverActive(now + 2000);
    EXPECT_FALSE(app->screenSaver.paused);
    EXPECT_TRUE(app->widgetManager->dirty) << "everything is drawn again";
}

TEST_F(CommandLineOptions, NoPauseWhenTheSaverIsOffFullScreenOrItselfASaver) {
    ScreenSaverInfo info;
    // With a one-second timeout, input at tick 1 and a poll 60 s ahead, the idle time is long past
    // any limit, so a missing pause can only come from the case's own condition.
    info.timeoutSeconds = 1;
    info.lastInputTick = 1;
    struct Case {
        bool enabled, framed, saverMode;
    };
    // Each case breaks just one condition: the saver is disabled, the window is not framed, or the
    // program is itself a saver.
    for (Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.framed << c.saverMode);
        info.enabled = c.enabled;
        Headless::SetScreenSaver(info);
        app->actuallyWindowed = c.framed;
        app->screenSaverMode = c.saverMode;
        // Set back for each case, as the previous poll would otherwise count as recent and the new
        // settings might not be read.
        app->screenSaver.lastPoll = 0;
        app->PollScreenSaverActive(Platform::Clock::TickCount() + 60000);
        EXPECT_FALSE(app->screenSaver.paused);
    }
}

}  // namespace
}  // namespace Tamo
