#include "platform/system/Shell.h"

#include <spawn.h>
#include <strings.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <mutex>
#include <vector>

extern char** environ;

namespace Platform {

namespace {

std::mutex& LauncherMutex() {
    static std::mutex m;
    return m;
}

WebLauncher& CustomLauncher() {
    static WebLauncher launcher;
    return launcher;
}

// Browsers we started and have not reaped yet. Each launch collects the ones that
// have finished, without waiting for any; xdg-open itself returns quickly, so the
// list stays short.
std::mutex& ChildMutex() {
    static std::mutex m;
    return m;
}

std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

void ReapFinishedChildren() {
    std::lock_guard<std::mutex> lock(ChildMutex());
    auto& children = Children();
    for (size_t i = 0; i < children.size();) {
        int status = 0;
        pid_t done = waitpid(children[i], &status, WNOHANG);
        if (done == children[i] || done < 0) {
            children[i] = children.back();
            children.pop_back();
        } else {
            ++i;
        }
    }
}

bool LaunchWithXdgOpen(const std::string& address) {
    ReapFinishedChildren();
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp runs the program directly: no shell ever sees the address.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    std::lock_guard<std::mutex> lock(ChildMutex());
    Children().push_back(pid);
    return true;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

bool IsAcceptableWebAddress(const std::string& address) {
    size_t rest;
    if (StartsWithNoCase(address, "http://")) {
        rest = 7;
    } else if (StartsWithNoCase(address, "https://")) {
        rest = 8;
    } else {
        return false;
    }
    if (address.size() == rest)
        return false;  // no host
    // Printable ASCII only: no blanks or control characters, and nothing beyond ASCII,
    // which a well-formed address carries percent-encoded anyway.
    for (char c : address) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return false;
    }
    return true;
}

bool OpenWebAddress(const std::string& address) {
    if (!IsAcceptableWebAddress(address))
        return false;
    WebLauncher launcher;
    {
        std::lock_guard<std::mutex> lock(LauncherMutex());
        launcher = CustomLauncher();
    }
    if (launcher)
        return launcher(address);
    return LaunchWithXdgOpen(address);
}

void SetWebLauncher(WebLauncher launcher) {
    std::lock_guard<std::mutex> lock(LauncherMutex());
    CustomLauncher() = std::move(launcher);
}

}  // namespace Platform
