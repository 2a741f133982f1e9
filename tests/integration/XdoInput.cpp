/*
 * Runs an outside program as a child process without waiting for it, and builds the argument lists
 * that make xdotool move the pointer, press, type and focus. `Start` spawns the child and `Idle`
 * polls it; whichever of `Idle` and `Stop` sees it end collects its exit status. The `Xdo`
 * functions start nothing themselves: a caller hands their result to `Start` and reads `Succeeded`
 * after `Idle` has returned true.
 */
#include "tests/integration/XdoInput.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <utility>

#include "platform/window/Messages.h"

extern char** environ;

namespace TamoTest {

ToolRun::~ToolRun() {
    Stop();
}

void ToolRun::Stop() {
    if (running <= 0)
        return;
    kill(running, SIGTERM);
    // This wait blocks until the child has ended, and collects it so that no zombie process stays
    // behind.
    waitpid(running, nullptr, 0);
    running = -1;
    succeeded = false;
}

bool ToolRun::Start(const std::string& program, const std::vector<std::string>& arguments) {
    // Idle also collects a run that has just ended, so a new one can start without a separate poll
    // before it.
    if (!Idle())
        return false;
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    lastCommand.clear();
    std::vector<char*> argv;
    // argv points into the strings of `words`, so that vector must stay unchanged until the spawn
    // call has returned.
    for (std::string& word : words) {
        lastCommand += (lastCommand.empty() ? "" : " ") + word;
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    // From here until Idle sees the end, `succeeded` means no more than that the child was
    // started.
    succeeded = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
    running = succeeded ? child : -1;
    return succeeded;
}

bool ToolRun::Idle() {
    if (running <= 0)
        return true;
    int status = 0;
    const pid_t done = waitpid(running, &status, WNOHANG);
    if (done == 0)
        return false;
    // An error from waitpid (-1) and a death by signal both end the run as failed; exit code 0
    // alone is a success.
    succeeded = done == running && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    running = -1;
    return true;
}

namespace Xdo {

std::vector<std::string> MoveTo(int rootX, int rootY) {
    // Not --sync: that waits for the pointer to move, for ever when it is there
    // already. The walk waits for the program to see it instead.
    return {"mousemove", std::to_string(rootX), std::to_string(rootY)};
}

std::vector<std::string> Button(int button, bool down) {
    const int x = button == 1 ? 3 : button == 2 ? 2 : 1;
    return {down ? "mousedown" : "mouseup", std::to_string(x)};
}

std::vector<std::string> Type(const std::string& utf8) {
    // A pause between keys: each is a press and a release that the program reads in
    // turn, and xdotool's default of 12 ms is about one update.
    return {"type", "--delay", "40", "--", utf8};
}

std::vector<std::string> Key(uint32_t virtualKey, bool down, bool shift, bool ctrl, bool alt) {
    const std::string name = KeyName(virtualKey);
    if (name.empty())
        return {};
    std::string chord;
    // With ctrl and shift held, the key 'A' becomes "ctrl+shift+a".
    for (auto [held, modifier] : {std::pair{ctrl, "ctrl+"}, {alt, "alt+"}, {shift, "shift+"}})
        if (held)
            chord += modifier;
    return {down ? "keydown" : "keyup", chord + name};
}

std::vector<std::string> Focus(uint64_t window) {
    return {"windowfocus", "--sync", std::to_string(window)};
}

std::string KeyName(uint32_t key) {
    namespace W = Platform::Window;
    // The letter goes out in lower case because shift is told by the chord, not by the letter's
    // case.
    if (key >= 'A' && key <= 'Z')
        return std::string(1, static_cast<char>(key - 'A' + 'a'));
    if (key >= '0' && key <= '9')
        return std::string(1, static_cast<char>(key));
    if (key >= W::VK_F1 && key <= W::VK_F12)
        return "F" + std::to_string(key - W::VK_F1 + 1);
    switch (key) {
        case W::VK_BACK:
            return "BackSpace";
        case W::VK_TAB:
            return "Tab";
        case W::VK_RETURN:
            return "Return";
        case W::VK_ESCAPE:
            return "Escape";
        case W::VK_SPACE:
            return "space";
        case W::VK_PRIOR:
            return "Prior";
        case W::VK_NEXT:
            return "Next";
        case W::VK_END:
            return "End";
        case W::VK_HOME:
            return "Home";
        case W::VK_LEFT:
            return "Left";
        case W::VK_UP:
            return "Up";
        case W::VK_RIGHT:
            return "Right";
        case W::VK_DOWN:
            return "Down";
        case W::VK_DELETE:
            return "Delete";
        default:
            return "";
    }
}

}  // namespace Xdo

}  // namespace TamoTest
