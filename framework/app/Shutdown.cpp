// How the application ends: Shutdown, the process exits of start-up failures, the
// destructor with its questions about hardware acceleration, and what the crash
// report asks of the application.
#include <atomic>
#include <cstdlib>

#include "framework/app/CrashHosting.h"
#include "framework/app/DebugOverlays.h"
#include "framework/app/HttpDemoHosting.h"
#include "framework/app/ResourceHosting.h"
#include "framework/app/TamoAppBase.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/Thread.h"

namespace Tamo {

using namespace Platform::Window;

namespace {

std::atomic<int> gRequestedExitCode{-1};

}  // namespace

int TamoAppBase::RequestedExitCode() {
    return gRequestedExitCode.load();
}

void TamoAppBase::RequestExitCode(int exitCode) {
    gRequestedExitCode = exitCode;
}

void TamoAppBase::ShutdownStarting() {}

void TamoAppBase::Shutdown() {
    if (mainThreadId != 0 && Platform::CurrentThreadId() != mainThreadId) {
        // Only the main thread owns windows and objects; its next frame finishes this.
        shutdownRequested = true;
        SignalThreads();
        return;
    }
    if (shuttingDown)
        return;

    leaveNestedLoops = true;
    shuttingDown = true;
    // A box another thread waits for would never be pumped again.
    ReleasePendingBoxes();

    ShutdownStarting();

    if (demoPlaying) {
        SetMusicVolume(demoReplay.savedMusicVolume);
        SetSfxVolume(demoReplay.savedSfxVolume);
    }

    WaitForCursorThread();

    if (musicInterface != nullptr)
        musicInterface->UnloadAllSongs();
    if (!actuallyWindowed && display != nullptr)
        display->RestoreDisplayMode();
    if (mainWindow != 0)
        ShowWindow(mainWindow, SW_HIDE);
    RestoreDisplayMode();
    if (settingsLoaded)
        SaveSettings();
    UnloadJpeg2000Codec();
}

void TamoAppBase::RestoreDisplayMode() {
    if (!desktopModeChanged)
        return;
    // Only our own top-level window can be enumerated; the desktop's mode itself is
    // never changed here, so only the rectangle store has work to do.
    if (mainWindow != 0)
        SaveOrRestoreWindowRect(mainWindow, 0);
    if (mainWindow != 0)
        SaveOrRestoreWindowRect(mainWindow, 1);
    desktopModeChanged = false;
}

void TamoAppBase::RestoreDisplayAndExit(int exitCode) {
    RestoreDisplayMode();
    if (!initialized) {
        // Nothing started ahead may still be reading as the process ends.
        imagesAhead.Clear();
        musicLibraryAhead = {};
        std::exit(exitCode);
    }
    // Once running, the orderly way out keeps the settings and waits for the
    // threads; the entry point ends the process with the code after Run.
    gRequestedExitCode = exitCode;
    Shutdown();
}

bool TamoAppBase::SaveOrRestoreWindowRect(WindowHandle window, int mode) {
    if (mode == 0) {
        if (savedWindowRects.count(window) == 0 && !IsMinimized(window) && IsVisible(window) &&
            IsWindow(window))
            savedWindowRects[window] = GetWindowRect(window);
        return true;
    }
    auto it = savedWindowRects.find(window);
    if (it != savedWindowRects.end()) {
        const IntRect& r = it->second;
        MoveWindow(window, r.left, r.top, std::abs(r.right - r.left), std::abs(r.bottom - r.top));
    }
    return true;
}

TamoAppBase::~TamoAppBase() {
    // A loading thread still running would use what is deleted below: ask it to give
    // up and wait for it before anything else.
    shutdownRequested = true;
    WaitForLoadingThread();

    TamoAppBase::Shutdown();

    if (display != nullptr) {
        bool askSecond = true;
        if (changed3DThisRun) {
            bool stored = false;
            bool is3DStored = ReadRegistryBool("Is3D", stored);
            if (is3DStored || Is3DTestClean()) {
                WriteRegistryBool("Is3D", display->Is3D());
            } else if (display->Is3D()) {
                std::string caption =
                    captionPrefix + " " +
                    LookupText("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
                std::string text = LookupText(
                    "HARDWARE_ACCEL_SWITCHED_ON",
                    "Hardware Acceleration was switched on during this session.\r\n"
                    "If this resulted in slower performance, it should be switched off.\r\n"
                    "Would you like to keep Hardware Acceleration switched on?");
                int answer = MessageBox(0, text, caption, MB_YESNO | MB_ICONQUESTION);
                display->Set3D(answer == IDYES);
                if (answer == IDYES)
                    WriteRegistryBool("Is3D", true);
                askSecond = false;
            }
        }
        if (askSecond && display->renderTargetFailed && !screenSaverMode) {
            std::string caption =
                captionPrefix + " " +
                LookupText("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
            std::string text =
                LookupText("HARDWARE_ACCEL_NOT_WORKING",
                           "Hardware Acceleration may not have been working correctly during this "
                           "session.\r\n"
                           "If you noticed graphics problems, you may want to turn off Hardware "
                           "Acceleration.\r\n"
                           "Would you like to keep Hardware Acceleration switched on?");
            if (MessageBox(0, text, caption, MB_YESNO | MB_ICONQUESTION) == IDNO)
                WriteRegistryBool("Is3D", false);
        }
    }

    // The dialogs still open: out of the manager, then deleted.
    for (auto& entry : dialogMap) {
        if (widgetManager != nullptr)
            widgetManager->RemoveChild(entry.second);
        delete entry.second;
    }
    dialogMap.clear();
    dialogList.clear();

    if (invisibleWindow != 0) {
        SetUserData(invisibleWindow, nullptr);
        DestroyWindow(invisibleWindow);
        invisibleWindow = 0;
    }

    widgetManager.reset();
    resourceManager.reset();
    resourceHost.reset();

    // Both overlay images go here, while the display they are registered with
    // still exists.
    debugOverlays.reset();
    DeleteAllSharedImages();

    display.reset();
    musicInterface.reset();
    soundManager.reset();

    if (mainWindow != 0) {
        SetUserData(mainWindow, nullptr);
        DestroyWindow(mainWindow);
        mainWindow = 0;
    }

    for (CursorHandle& cursor : builtInCursors) {
        if (cursor != 0)
            DestroyCursor(cursor);
        cursor = 0;
    }

    if (gTamoApp == this)
        gTamoApp = nullptr;
    if (CurrentImageHost() == this)
        SetCurrentImageHost(nullptr);
    if (CurrentWidgetHost() == this)
        SetCurrentWidgetHost(nullptr);
    if (GetCrashReportApplication() == this)
        SetCrashReportApplication(nullptr);
    UnregisterHttpDemoHost(this);
    UnregisterCrashReportHost(this);

    if (demoRecording)
        WriteDemoFile();

    if (instanceLock) {
        SetInstanceLock(nullptr);
        instanceLock.reset();
    }
    CriticalSection::Destroy(ownLock);
}

void TamoAppBase::HideForCrashReport() {
    SetMusicVolume(0.0);
    if (mainWindow != 0)
        ShowWindow(mainWindow, SW_HIDE);
    crashState = true;
    RefreshCursor();
}

std::string TamoAppBase::GetCrashInfoText() {
    // The crash handler's own formatter, so the report and this text cannot differ.
    CrashInfoFields fields;
    fields.productName = productName.c_str();
    fields.productVersion = productVersion.c_str();
    fields.secondsLoaded = (Platform::Clock::TickCount() - loadTick) / 1000;
    fields.windowed = windowed;
    fields.mainThreadId = static_cast<uint32_t>(mainThreadId);
    std::vector<char> buffer(productName.size() + productVersion.size() + 256);
    ReportText text(buffer.data(), buffer.size());
    AddCrashInfoText(text, fields);
    return std::string(text.Text(), text.Size());
}

void TamoAppBase::AddCrashReportFields(std::map<std::string, std::string>& /*fields*/) {}

std::string TamoAppBase::GetCrashReportExtraText() {
    return std::string();
}

bool TamoAppBase::AllowsRestore() {
    return !windowDisabled;
}

}  // namespace Tamo
