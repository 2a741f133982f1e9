#include "tests/platform/window/WindowTestSupport.h"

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
    ReceivedMessages().push_back({window, message, wparam, lparam});
    if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_SCREENSAVE)
        return gSaverAnswer;
    return DefaultProcessing(window, message, wparam, lparam);
}

int PumpAll() {
    int count = 0;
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
    if (window && show)
        ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

}  // namespace TamoTest
