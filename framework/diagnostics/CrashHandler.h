#pragma once
// The crash handler: on a fault that nothing handles it reports the crash, asking
// the application for its part of the report.
//
// For now no fault is caught: installing and removing only keep and restore the
// handler state, and the application pointer is recorded for the reports to come.

namespace Tamo {

class TamoAppBase;

// The application asked for its part of a crash report; null while none exists.
// The application's constructor sets it and its destructor clears it.
void SetCrashReportApplication(TamoAppBase* application);
TamoAppBase* GetCrashReportApplication();

// Installs the handler, keeping whatever was installed before; a second install
// keeps the first one's saved state.
void InstallCrashHandler();
// Restores what was installed before InstallCrashHandler; nothing when not installed.
void RemoveCrashHandler();
bool IsCrashHandlerInstalled();

}  // namespace Tamo
