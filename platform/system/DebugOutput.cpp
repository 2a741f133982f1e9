#include "platform/system/DebugOutput.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {

namespace {

struct State {
    // Recursive so that a capture which itself writes debug text does not deadlock.
    std::recursive_mutex mutex;
    std::shared_ptr<DebugCapture> capture;
    // -1: not decided yet (the environment is read on first use).
    std::atomic<int> silenced{-1};
};

State& TheState() {
    // Never destroyed: leak reports and late shutdown messages are written while
    // static objects are being torn down.
    static State* state = new State;
    return *state;
}

bool IsSilenced(State& s) {
    int state = s.silenced.load(std::memory_order_acquire);
    if (state < 0) {
        const char* value = std::getenv("TAMO_DEBUG_OUTPUT");
        int fromEnv = (value && std::strcmp(value, "off") == 0) ? 1 : 0;
        s.silenced.compare_exchange_strong(state, fromEnv, std::memory_order_acq_rel);
        state = s.silenced.load(std::memory_order_acquire);
    }
    return state == 1;
}

// Windows line ends become Unix ones; a lone '\r' is left as it is.
std::string ToUnixLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

void WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;  // nowhere else to report a failing stderr
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

void OutputDebugText(std::string_view text) {
    State& s = TheState();
    const std::string converted = ToUnixLineEnds(text);
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.capture) {
        // The capture sees what stderr would have seen. Holding a reference keeps it
        // alive should it replace itself while running.
        std::shared_ptr<DebugCapture> capture = s.capture;
        (*capture)(converted);
        return;
    }
    if (IsSilenced(s))
        return;
    WriteAll(STDERR_FILENO, converted);
}

void SetDebugCapture(DebugCapture capture) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (capture) {
        s.capture = std::make_shared<DebugCapture>(std::move(capture));
    } else {
        s.capture.reset();
    }
}

void SetDebugOutputSilenced(bool silenced) {
    TheState().silenced.store(silenced ? 1 : 0, std::memory_order_release);
}

}  // namespace Platform
