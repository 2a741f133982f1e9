// Process entry point. Until the game brings its own application class the
// framework's application runs as it is: an 800 x 600 window presenting frames.
#include "framework/app/TamoAppBase.h"
#include "platform/window/Window.h"

int main(int argc, char** argv) {
    Tamo::TamoAppBase::SetProcessCommandLine(Tamo::TamoAppBase::BuildCommandLine(argc, argv));

    auto* application = new Tamo::TamoAppBase();
    application->productName = "Hov";
    application->windowTitle = "Hov";
    application->companyName = "Tamo Games";
    application->registryKeyName = "Tamo Games\\Hov";
    application->width = 800;
    application->height = 600;
    application->windowed = true;

    application->Initialize();
    application->Run();
    delete application;

    // Writes the headless backend's last frame when asked and closes the window system.
    Platform::Window::Shutdown();

    int code = Tamo::TamoAppBase::RequestedExitCode();
    return code >= 0 ? code : 0;
}
