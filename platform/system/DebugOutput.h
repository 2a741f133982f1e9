#pragma once
// The debugger output: text goes to stderr with "\r\n" written as "\n".
// TAMO_DEBUG_OUTPUT=off silences it; tests capture it.
#include <functional>
#include <string_view>

namespace Platform {

void OutputDebugText(std::string_view text);

// While set, text goes to the capture instead of stderr (even when silenced).
using DebugCapture = std::function<void(std::string_view)>;
void SetDebugCapture(DebugCapture capture);
void SetDebugOutputSilenced(bool silenced);

}  // namespace Platform
