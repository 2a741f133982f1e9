// The command line and screen-saver mode. The command line is one text as Windows
// hands it over: the quoted program path, then name=value parameters. In screen-saver
// mode the program ends as soon as the user is back, and its boxes go to a log file.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include "framework/app/TamoAppBase.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files/Files.h"
#include "platform/files/SettingsStore.h"
#include "platform/system/Clock.h"
#include "platform/system/Module.h"

namespace Tamo {

namespace {
// Read at run time, so the compiler keeps the write.
volatile uintptr_t gCrashTestAddress = 16;
}  // namespace

// Kept out of line so that the fault keeps a stack frame of its own; inlined into
// HandleCommandLineOption, it would be reported under that name.
__attribute__((noinline)) void CrashTestWrite() {
    *reinterpret_cast<volatile int*>(gCrashTestAddress) = 1;
}

using namespace Platform::Window;

namespace {

constexpr uint32_t kNonClientActivate = 0x0086;
constexpr uint32_t kNextWindow = 0xF040;
constexpr uint32_t kPreviousWindow = 0xF050;

// Guards gCommandLine. The reader returns a copy made under the lock, so a later change of the
// text doesn't touch what a caller holds.
std::mutex gCommandLineLock;
std::string gCommandLine;

// The library of the Windows 9x password check; held while the saver runs.
std::unique_ptr<Platform::Module> gPasswordLibrary;

// The first write of a run empties the log, later ones append to it.
bool gScreenSaverLogFirstWrite = true;

// A drive ("C:..."), a folder of two letters ("ab\...") or the root.
bool IsAbsoluteDemoPath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return true;
    // Lengths are tested before characters, so an empty or one-letter name counts as relative.
    return path.size() >= 2 && (path[1] == ':' || (path.size() >= 3 && path[2] == '\\'));
}

std::string PlaceInDataFolder(const std::string& path) {
    return IsAbsoluteDemoPath(path) ? path : GetDataFolder() + path;
}

}  // namespace

// Builds the text that ReadCommandLine takes apart. The program path is quoted even without a
// blank in it, because the reader finds the end of the path by its closing quote. The arguments
// game and "-changedir=/my dir" become "game" "-changedir=/my dir". Without a program path the
// line is empty, which reads as no parameters.
std::string TamoAppBase::BuildCommandLine(int argc, const char* const* argv) {
    std::string line;
    if (argc < 1 || argv == nullptr || argv[0] == nullptr)
        return line;
    line = "\"" + std::string(argv[0]) + "\"";
    for (int i = 1; i < argc; ++i) {
        // A null argument leaves just one more blank in the line, which the splitter passes over.
        std::string argument = argv[i] != nullptr ? argv[i] : "";
        line += ' ';
        // The splitter knows blanks only inside quotes; quoting the whole argument
        // keeps a path with a blank in one piece, its name included.
        if (argument.find(' ') != std::string::npos)
            line += "\"" + argument + "\"";
        else
            line += argument;
    }
    return line;
}

void TamoAppBase::SetProcessCommandLine(const std::string& commandLine) {
    std::lock_guard<std::mutex> guard(gCommandLineLock);
    gCommandLine = commandLine;
}

std::string TamoAppBase::ProcessCommandLine() {
    std::lock_guard<std::mutex> guard(gCommandLineLock);
    return gCommandLine;
}

// Skips the program path and hands the rest to SplitCommandLine, which applies the options as it
// meets them. A path without quotes ends at the first blank. commandLineRead is set on every way
// out, also when there are no parameters.
void TamoAppBase::ReadCommandLine(const std::string& commandLine) {
    std::size_t start = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        std::size_t closing = commandLine.find('"', 1);
        // With no closing quote the path has no known end, so nothing is taken as a parameter.
        if (closing == std::string::npos) {
            commandLineRead = true;
            return;
        }
        start = closing + 1;
    }
    std::size_t blank = commandLine.find(' ', start);
    if (blank != std::string::npos)
        SplitCommandLine(commandLine.substr(blank));
    commandLineRead = true;
}

// Walks the text once, gathering a name up to '=' and a value after it. For -demofile="a b.dmo"
// the '=' switches to the value, the quotes keep the blank in it, and the closing quote hands over
// -demofile with a b.dmo. Quotes around the whole argument work the same way, as they aren't added
// to the name or the value.
void TamoAppBase::SplitCommandLine(const std::string& commandLine) {
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        char c = commandLine[i];
        bool ends = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            // A closing quote ends the option by itself; text directly behind it starts the next
            // name.
            ends = !inQuotes;
        } else if (c == '=') {
            inValue = true;
        } else if (c == ' ' && !inQuotes) {
            ends = true;
        } else if (inValue) {
            value += c;
        } else {
            name += c;
        }
        // Tested after the character is stored, so the last one of the text still counts. An empty
        // name is passed over, which makes repeated blanks and the blank behind a closing quote
        // harmless.
        if ((ends || i + 1 == commandLine.size()) && !name.empty()) {
            HandleCommandLineOption(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

// Options take effect in the order given, so of -play and -record the later one wins. Names must
// match exactly, capitals included.
void TamoAppBase::HandleCommandLineOption(const std::string& name, const std::string& value) {
    if (name == "-play") {
        demoPlaying = true;
        demoRecording = false;
        return;
    }
    if (name == "-record") {
        demoRecording = true;
        demoPlaying = false;
        return;
    }
    if (name == "-recnum") {
        int keep = 0;
        // A missing, unreadable or non-positive count falls back to keeping five.
        if (!ParseInt(value, keep) || keep <= 0)
            keep = 5;
        // Numbered and pruned where the recordings are written, so that a run sees
        // the runs before it.
        std::string prefix = PlaceInDataFolder(demoFileBaseName);
        // The search returns the highest number in use, or 0, and deletes the lowest-numbered file
        // once the count is reached. With keep 5 and recordings 3 to 7, number 3 goes and the new
        // file is number 8, so there are five again after the run.
        demoFileName = prefix + std::to_string(FindDemoFileNumber(prefix, keep, true) + 1) + ".dmo";
        demoRecording = true;
        demoPlaying = false;
        return;
    }
    if (name == "-playnum") {
        int newest = 0;
        ParseInt(value, newest);
        // 1 or less means the newest recording, 2 the one before it. With 7 as the highest number,
        // -playnum=3 skips 2 and plays number 5. It counts back by number, whether or not the
        // numbers between have files.
        int skip = std::max(newest - 1, 0);
        // Looked for where -recnum numbers them, so the newest recording is found
        // whatever the current folder.
        std::string prefix = PlaceInDataFolder(demoFileBaseName);
        demoFileName =
            prefix + std::to_string(FindDemoFileNumber(prefix, skip, false) - skip) + ".dmo";
        demoPlaying = true;
        demoRecording = false;
        return;
    }
    if (name == "-demofile") {
        // Sets the file alone; playing or recording is chosen by the other options. Given after
        // -recnum or -playnum, it replaces the name they worked out.
        demoFileName = PlaceInDataFolder(value);
        return;
    }
    if (name == "-crash") {
        // A real invalid write in a function of the program, so that the report
        // names the program and this function, as a fault in the field would.
        CrashTestWrite();
        return;
    }
    if (name == "-screensaver") {
        screenSaverMode = true;
        return;
    }
    if (name == "-changedir") {
        workingFolder = value;
        return;
    }
    ShowErrorBox(LookupText("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ") +
                 name);
    RestoreDisplayAndExit(1);
}

void TamoAppBase::LogScreenSaverError(const std::string& text) {
    std::FILE* file = Platform::Files::Open("ScrError.txt", gScreenSaverLogFirstWrite ? "w" : "a+");
    if (file == nullptr)
        return;
    // Cleared only once the file is open, so after a failed first try the next one still starts a
    // fresh log.
    gScreenSaverLogFirstWrite = false;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    std::fprintf(file, "%s %s %u\n", text.c_str(), clock,
                 static_cast<unsigned>(Platform::Clock::TickCount()));
    std::fclose(file);
}

// Returns true when the message is answered here with result, false when it goes on to the normal
// handling. While closing is set everything passes through.
bool TamoAppBase::ScreenSaverFilterMessage(WindowHandle window, uint32_t message, WPARAM wparam,
                                           LPARAM lparam, LRESULT& result) {
    if (screenSaver.closing)
        return false;

    // Asks for the password if there is a check, then posts WM_CLOSE. It returns false on each
    // path, so the message that set it off is still handled normally.
    auto endScreenSaver = [&]() -> bool {
        if (window != mainWindow)
            return false;
        // Powering the monitor down wiggles the mouse and may take the focus; that
        // is not the user coming back.
        bool mayBePowerOff = message == WM_CLOSE || message == WM_MOUSEMOVE ||
                             ((message == WM_ACTIVATE || message == WM_ACTIVATEAPP ||
                               message == kNonClientActivate) &&
                              wparam == 0);
        // A tick of 0 means the monitor was not powered down. Keys and mouse buttons are not among
        // the doubtful messages and count even within this second.
        if (mayBePowerOff && lastMonitorPowerOffTick != 0 &&
            Platform::Clock::TickCount() - lastMonitorPowerOffTick < 1000)
            return false;
        if (screenSaver.passwordCheck != nullptr && initialized) {
            BeginSystemPopup();
            // The check runs its own dialog, whose messages may come back here; with closing set,
            // a key typed there can't start a second check.
            screenSaver.closing = true;
            int accepted = screenSaver.passwordCheck(mainWindow);
            screenSaver.closing = false;
            EndSystemPopup();
            ResetFrameTimer();
            if (accepted == 0) {
                // After a refusal the count starts again from where the pointer is now, so
                // movement made in the dialog is not held against the user.
                IntPoint position = GetCursorPos();
                screenSaver.mouseX = position.x;
                screenSaver.mouseY = position.y;
                screenSaver.mouseMoves = 0;
                return false;
            }
            // The function lives in the library, so the pointer is dropped before the library is
            // unloaded.
            screenSaver.passwordCheck = nullptr;
            gPasswordLibrary.reset();
        }
        // Set before posting, and left set, so that the posted WM_CLOSE passes this filter instead
        // of ending the saver again.
        screenSaver.closing = true;
        PostMessage(window, WM_CLOSE, 0, 0);
        return false;
    };

    switch (message) {
        case WM_CREATE:
            // Only the first window created sets the starting position; one made later must not
            // move it.
            if (!screenSaver.createdSeen) {
                screenSaver.createdSeen = true;
                IntPoint position = GetCursorPos();
                screenSaver.mouseX = position.x;
                screenSaver.mouseY = position.y;
                if (IsWindows9x()) {
                    Platform::SettingsStore store(registryKeyName);
                    uint32_t usePassword = 0;
                    uint32_t size = sizeof usePassword;
                    uint32_t type = 0;
                    if (store.QueryValue("Control Panel\\Desktop", "ScreenSaveUsePassword",
                                         &usePassword, size, type) &&
                        size == 4 && usePassword != 0) {
                        gPasswordLibrary = Platform::Module::Load("PASSWORD.CPL");
                        if (gPasswordLibrary != nullptr) {
                            screenSaver.passwordCheck = reinterpret_cast<int (*)(WindowHandle)>(
                                gPasswordLibrary->Find("VerifyScreenSavePwd"));
                        }
                    }
                }
            }
            return false;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case kNonClientActivate:
            // A nonzero wparam means the window is gaining activation; just the loss of it may end
            // the saver.
            if (wparam != 0)
                return false;
            return endScreenSaver();
        case WM_CLOSE:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            return endScreenSaver();
        case WM_SYSCOMMAND:
            if (wparam == kNextWindow || wparam == kPreviousWindow || wparam == SC_CLOSE ||
                wparam == SC_SCREENSAVE) {
                // Swallowed, so the system neither switches windows, closes this one nor starts
                // another saver on top.
                result = 0;
                return true;
            }
            return false;
        case WM_MOUSEMOVE: {
            // Turned into screen coordinates, because the stored position comes from GetCursorPos.
            // Windows also sends moves without movement; those leave the count alone.
            IntPoint position =
                ClientToScreen(window, IntPoint{SignedLowWord(lparam), SignedHighWord(lparam)});
            if (position.x != screenSaver.mouseX || position.y != screenSaver.mouseY) {
                ++screenSaver.mouseMoves;
                screenSaver.mouseX = position.x;
                screenSaver.mouseY = position.y;
            }
            // Three changes of position are forgiven and the fourth ends the saver, however short
            // they are.
            if (screenSaver.mouseMoves > 3)
                return endScreenSaver();
            result = 0;
            return true;
        }
        default:
            return false;
    }
}

// Sets paused shortly before the system's saver is due and clears it after the user is back. The
// ticks are unsigned, so the differences hold across a wrap of the counter.
void TamoAppBase::PollScreenSaverActive(uint32_t now) {
    if (!actuallyWindowed || screenSaverMode)
        return;
    ScreenSaverInfo info = GetScreenSaverInfo();
    if (now - screenSaver.lastPoll > 10000) {
        screenSaver.lastPoll = now;
        int seconds = info.timeoutSeconds;
        // Two seconds ahead of the system: 600 seconds give 598000 ms. Below 3 the subtraction
        // would reach zero or less, so one second is used.
        screenSaver.timeout = seconds < 3 ? 1000u : static_cast<uint32_t>(seconds - 2) * 1000u;
        screenSaver.systemActive = info.enabled;
        // Cleared here because the return below for a disabled saver would otherwise leave it set.
        if (!screenSaver.systemActive)
            screenSaver.paused = false;
    }
    if (info.lastInputTick != 0)
        lastInputTime = (now - info.lastInputTick < 0x80000000u) ? info.lastInputTick : now;
    if (!screenSaver.systemActive)
        return;
    uint32_t idle = now - lastInputTime;
    if (screenSaver.paused) {
        if (!info.running && idle < screenSaver.timeout) {
            // Whatever was on the screen while the saver ran is gone.
            if (widgetManager != nullptr)
                widgetManager->InvalidateTree();
            screenSaver.paused = false;
        }
    } else if (idle > screenSaver.timeout) {
        screenSaver.paused = true;
    }
}

}  // namespace Tamo
