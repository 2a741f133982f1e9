#include "framework/diagnostics/CrashHandler.h"

#include <atomic>

namespace Tamo {

namespace {
std::atomic<TamoAppBase*> gCrashReportApplication{nullptr};

// What was installed before us; there are no fault hooks yet, so the state is
// only whether our handler is in place.
struct HandlerState {
    bool installed = false;
};
HandlerState gCurrentState;
HandlerState gPreviousState;
}  // namespace

void SetCrashReportApplication(TamoAppBase* application) {
    gCrashReportApplication = application;
}

TamoAppBase* GetCrashReportApplication() {
    return gCrashReportApplication.load();
}

void InstallCrashHandler() {
    if (gCurrentState.installed)
        return;
    gPreviousState = gCurrentState;
    gCurrentState.installed = true;
}

void RemoveCrashHandler() {
    if (!gCurrentState.installed)
        return;
    gCurrentState = gPreviousState;
}

bool IsCrashHandlerInstalled() {
    return gCurrentState.installed;
}

}  // namespace Tamo
