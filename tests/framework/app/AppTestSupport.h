#pragma once
// Shared set-up for the tests that drive the application through its window.
#include "framework/app/TamoAppBase.h"
#include "platform/window/Window.h"

namespace TamoTest {

// A framed window of the program's outer size whose procedure is the application's
// own, as CreateMainWindow makes it. Left hidden; the caller shows it if the case
// needs it.
inline Platform::Window::WindowHandle CreateAppWindow(Tamo::TamoAppBase& app, int x, int y) {
    Platform::Window::WindowDesc desc;
    desc.kind = Platform::Window::WindowKind::Framed;
    desc.x = x;
    desc.y = y;
    desc.width = 802;
    desc.height = 631;
    desc.procedure = &Tamo::TamoAppBase::MainWindowProc;
    desc.userData = &app;
    return Platform::Window::CreateWindow(desc);
}

}  // namespace TamoTest
