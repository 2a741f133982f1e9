#pragma once
// The application's side of the crash handler: what the handler may do to it from a
// signal handler, the facts it publishes for the report, and the part of hiding that
// waits for the main thread.

namespace Tamo {

class TamoAppBase;

void RegisterCrashReportHost(TamoAppBase* app);
void UnregisterCrashReportHost(TamoAppBase* app);
// Publishes the application's report facts again; asks GetCrashReportExtraText and
// AddCrashReportFields when askHooks is set (once, after Initialize).
void PublishCrashFacts(TamoAppBase* app, bool askHooks);
// On the main thread: once the handler marked the crash state, the rest of
// HideForCrashReport runs here, once.
void FinishHidingForCrashIfDue(TamoAppBase* app);

}  // namespace Tamo
