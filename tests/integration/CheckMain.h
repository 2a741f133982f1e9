#pragma once
// The start of a check program: named, windowed at 800 x 600, run to its end; the
// exit code is the one the application asked for (0 when none).
#include <string>

#include "framework/app/TamoAppBase.h"
#include "platform/system/Module.h"
#include "platform/window/Window.h"

namespace TamoTest {

// Takes the application (made with new) and deletes it.
inline int RunCheckApplication(Tamo::TamoAppBase* application, int argc, char** argv,
                               const std::string& product, const std::string& title) {
    // The music library lives in the build's program folder, not beside this program.
    Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
    Tamo::TamoAppBase::SetProcessCommandLine(Tamo::TamoAppBase::BuildCommandLine(argc, argv));
    application->productName = product;
    application->windowTitle = title;
    application->companyName = "Tamo Games";
    application->registryKeyName = "Tamo Games\\" + product;
    application->width = 800;
    application->height = 600;
    application->windowed = true;
    application->Initialize();
    application->Run();
    delete application;
    Platform::Window::Shutdown();
    int code = Tamo::TamoAppBase::RequestedExitCode();
    return code >= 0 ? code : 0;
}

}  // namespace TamoTest
