#pragma once
// A window procedure that records what it is handed, for the window-layer tests.
#include <cstdint>
#include <vector>

#include "platform/window/ModalDialog.h"
#include "platform/window/Window.h"

namespace TamoTest {

// Private messages of the tests (WM_USER on Windows).
constexpr uint32_t WM_USER_TEST = 0x0400;

struct Received {
    Platform::Window::WindowHandle window = 0;
    uint32_t message = 0;
    Platform::Window::WPARAM wparam = 0;
    Platform::Window::LPARAM lparam = 0;
};

// Everything every RecordingProc window received, in order.
std::vector<Received>& ReceivedMessages();
// The ids only, leaving out the ones the pump's own polls send (the screen-saver
// question), so tests can compare sequences.
std::vector<uint32_t> ReceivedIds();
// The procedure's answer to WM_SYSCOMMAND SC_SCREENSAVE (default processing: 1).
void SetScreenSaverAnswer(Platform::Window::LRESULT answer);

Platform::Window::LRESULT RecordingProc(Platform::Window::WindowHandle window, uint32_t message,
                                        Platform::Window::WPARAM wparam,
                                        Platform::Window::LPARAM lparam);

// Starts the headless backend on the default desktop and the virtual clock, with
// nothing received yet. Call it under ASSERT_NO_FATAL_FAILURE.
void StartHeadless();

// Pumps until nothing is pending (bounded, so a fault cannot hang the test).
int PumpAll();

// A framed window with the recording procedure, shown unless told otherwise.
Platform::Window::WindowHandle MakeFramedWindow(int x = 100, int y = 100, int width = 802,
                                                int height = 631, bool show = true);

// The two dialog shapes the program shows: a list of entries, and an edit field
// with Ok and Cancel.
constexpr uint32_t kListStyle =
    Platform::Window::kDialogStyleNotify | Platform::Window::kDialogStyleHScroll |
    Platform::Window::kDialogStyleVScroll | Platform::Window::kDialogStyleSunken;
std::vector<uint8_t> ListTemplate(int listId = 100, uint32_t style = kListStyle);
std::vector<uint8_t> JumpTemplate();

}  // namespace TamoTest
