/*
 * Ties one application to the crash handler. Facts for the report are gathered and published in
 * normal running, while the host object is what the handler calls during a crash. There it sets
 * atomic flags, and the hiding is left for the main thread to pick up through
 * FinishHidingForCrashIfDue. RegisterCrashReportHost has to come first, as the other functions do
 * nothing unless gHost belongs to the application passed in.
 */
#include "framework/app/CrashHosting.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "framework/app/DemoFile.h"
#include "framework/app/TamoAppBase.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/util/StringHelpers.h"
#include "platform/audio/DirectSound.h"
#include "platform/window/Window.h"

namespace Tamo {

namespace {

class AppCrashReportHost final : public CrashReportHost {
public:
    explicit AppCrashReportHost(TamoAppBase* app) : app_(app) {}
    TamoAppBase* App() const { return app_; }

    // In the signal handler: atomic stores only.
    void MarkCrashStateSignalSafe() override {
        app_->crashState.store(true);
        Platform::Audio::SetCrashSilence(true);
        // Stops the recording and remembers that it was on; WriteDemoFileSignalSafe runs later,
        // when demoRecording already reads false.
        recordingAtCrash.store(app_->demoRecording.exchange(false));
        app_->demoPlaying.store(false);
        hideDue.store(true);
    }

    // In the signal handler, after the report: the stream as it stands, closed.
    bool WriteDemoFileSignalSafe(int fd) override {
        if (!recordingAtCrash.load())
            return false;
        // The last argument is the quiet time since the last recorded event: update 120 after an
        // event at 100 gives 20.
        return WriteClosedDemoFile(fd, app_->randomSeed, app_->productVersion, app_->demoMarkers,
                                   app_->updateCount, app_->demoStream,
                                   app_->updateCount - app_->demoReplay.lastEventUpdateCount);
    }

    std::atomic<bool> hideDue{false};
    std::atomic<bool> recordingAtCrash{false};

private:
    TamoAppBase* app_;
};

std::unique_ptr<AppCrashReportHost> gHost;
// The hooks' answers, asked once after Initialize.
std::string gAttachment;
std::map<std::string, std::string> gFields;

}  // namespace

void RegisterCrashReportHost(TamoAppBase* app) {
    // The handler lets go of the old host before the assignment below destroys it.
    SetCrashReportHost(nullptr);
    gHost = std::make_unique<AppCrashReportHost>(app);
    SetCrashReportHost(gHost.get());
    PublishCrashFacts(app, false);
}

void UnregisterCrashReportHost(TamoAppBase* app) {
    if (!gHost || gHost->App() != app)
        return;
    SetCrashReportHost(nullptr);
    gHost.reset();
    gAttachment.clear();
    gFields.clear();
    PublishCrashReportFacts(CrashReportFacts{});
}

void PublishCrashFacts(TamoAppBase* app, bool askHooks) {
    if (!gHost || gHost->App() != app)
        return;  // not the application the handler reports on
    if (askHooks) {
        // Kept in the globals, so a later call without askHooks publishes the same answers again.
        gAttachment = app->GetCrashReportExtraText();
        // The hook adds to the map, so fields from an earlier round are removed first.
        gFields.clear();
        app->AddCrashReportFields(gFields);
    }
    CrashReportFacts facts;
    facts.applicationExists = true;
    facts.productName = app->productName;
    facts.productVersion = app->productVersion;
    facts.loadTick = app->loadTick;
    facts.windowed = app->windowed;
    facts.mainThreadId = app->mainThreadId;
    facts.dataFolder = GetDataFolder();
    facts.settingsKey = app->registryKeyName;
    facts.sdlVersion = Platform::Window::SdlVersionText();
    // Filled only while recording, as it stands at this call; a later change needs another
    // publish.
    facts.demoPath = app->demoRecording ? app->demoFileName : std::string();
    facts.attachment = gAttachment;
    facts.fields = gFields;
    PublishCrashReportFacts(facts);
}

void FinishHidingForCrashIfDue(TamoAppBase* app) {
    // The exchange takes the mark away, so one crash mark leads to one hiding.
    if (!gHost || gHost->App() != app || !gHost->hideDue.exchange(false))
        return;
    app->HideForCrashReport();
}

}  // namespace Tamo
