/*
 * Gives window tests a procedure that logs each message into one process-wide list before
 * answering it, and builders for the windows and dialog templates they use. A test calls
 * StartHeadless first, makes a window, pumps, then compares the list or its ids. The list and the
 * screen-saver answer outlive a single test; StartHeadless empties the list but leaves the answer
 * as last set.
 */
#include "tests/platform/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include "platform/system/Clock.h"
#include "platform/window/Headless.h"

namespace TamoTest {

using namespace Platform::Window;

namespace {
LRESULT gSaverAnswer = 1;
}

std::vector<Received>& ReceivedMessages() {
    static std::vector<Received> received;
    return received;
}

std::vector<uint32_t> ReceivedIds() {
    std::vector<uint32_t> ids;
    for (const Received& r : ReceivedMessages()) {
        // The low four bits of a WM_SYSCOMMAND wparam belong to the system, so they are masked
        // off: 0xF142 still counts as SC_SCREENSAVE (0xF140).
        if (r.message == WM_SYSCOMMAND && (r.wparam & 0xFFF0) == SC_SCREENSAVE)
            continue;
        ids.push_back(r.message);
    }
    return ids;
}

void SetScreenSaverAnswer(LRESULT answer) {
    gSaverAnswer = answer;
}

LRESULT RecordingProc(WindowHandle window, uint32_t message, WPARAM wparam, LPARAM lparam) {
    // Recorded before processing, so messages that default processing sends in turn land after
    // this one.
    ReceivedMessages().push_back({window, message, wparam, lparam});
    if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_SCREENSAVE)
        return gSaverAnswer;
    return DefaultProcessing(window, message, wparam, lparam);
}

void StartHeadless() {
    Platform::Clock::SetVirtual(true);
    Headless::SetDesktop({});
    ASSERT_TRUE(Initialize(Backend::Headless));
    // Cleared last, so nothing received during initialization counts.
    ReceivedMessages().clear();
}

int PumpAll() {
    int count = 0;
    // The bound is tested first: a result of 10000 may leave messages pending.
    while (count < 10000 && PumpMessage())
        ++count;
    return count;
}

WindowHandle MakeFramedWindow(int x, int y, int width, int height, bool show) {
    WindowDesc desc;
    desc.kind = WindowKind::Framed;
    desc.title = "Test";
    desc.x = x;
    desc.y = y;
    desc.width = width;
    desc.height = height;
    desc.procedure = RecordingProc;
    WindowHandle window = CreateWindow(desc);
    // A failed creation returns the null handle, unshown.
    if (window && show)
        ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

std::vector<uint8_t> ListTemplate(int listId, uint32_t style) {
    DialogTemplateWriter writer("Marker List", "Tahoma", 8, {10, 10, 200, 200});
    // Win32 dialog templates need each item to start on a DWORD boundary.
    writer.AlignItem();
    writer.AddItem(DialogItemKind::ListBox, listId, style, {5, 5, 190, 195}, "");
    return writer.Bytes();
}

std::vector<uint8_t> JumpTemplate() {
    DialogTemplateWriter writer("Jump To Time", "Tahoma", 8, {10, 10, 200, 50});
    writer.AlignItem();
    writer.AddItem(DialogItemKind::Edit, 100, kDialogStyleSunken, {5, 5, 190, 15}, "");
    writer.AlignItem();
    writer.AddItem(DialogItemKind::DefaultButton, 1, 0, {30, 25, 60, 15}, "Ok");
    writer.AlignItem();
    writer.AddItem(DialogItemKind::Button, 2, 0, {100, 25, 60, 15}, "Cancel");
    return writer.Bytes();
}

}  // namespace TamoTest
