#pragma once
// The types that name a window and carry message parameters, apart from the message
// table, for code that hands a window on without handling its messages.
#include <cstdint>

namespace Platform::Window {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// A window: 0 is no window. Handles are never reused within a process.
using WindowHandle = uint32_t;

}  // namespace Platform::Window
