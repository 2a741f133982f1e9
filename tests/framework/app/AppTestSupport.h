#pragma once
// Shared set-up for the tests that drive the application through its window.
#include "framework/app/TamoAppBase.h"
#include "framework/graphics/display/DDInterface.h"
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

// A shown window with the default procedure and a windowed display device on it, so
// that the images the application makes live on surfaces. The display's result.
inline Tamo::DisplayResult AttachHeadlessDisplay(Tamo::TamoAppBase& app) {
    Platform::Window::WindowDesc desc;
    desc.kind = Platform::Window::WindowKind::Framed;
    desc.width = 802;
    desc.height = 631;
    desc.procedure = [](Platform::Window::WindowHandle w, uint32_t m, Platform::Window::WPARAM wp,
                        Platform::Window::LPARAM lp) {
        return Platform::Window::DefaultProcessing(w, m, wp, lp);
    };
    app.mainWindow = Platform::Window::CreateWindow(desc);
    Platform::Window::ShowWindow(app.mainWindow, Platform::Window::SW_SHOWNORMAL);
    app.display = std::make_unique<Tamo::DDInterface>();
    return app.display->InitDisplay(app.mainWindow, true);
}

}  // namespace TamoTest
