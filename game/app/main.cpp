// Process entry point: the game's application object runs until the main loop ends.
#include "game/app/HovGameApp.h"
#include "platform/window/Window.h"

int main(int argc, char** argv) {
    Tamo::TamoAppBase::SetProcessCommandLine(Tamo::TamoAppBase::BuildCommandLine(argc, argv));

    auto* application = new HovGameApp();
    application->Initialize();
    application->Run();
    delete application;

    // Writes the headless backend's last frame when asked and closes the window system.
    Platform::Window::Shutdown();

    int code = Tamo::TamoAppBase::RequestedExitCode();
    return code >= 0 ? code : 0;
}
