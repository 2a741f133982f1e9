/*
 * Connects the HTTP demo hooks to the application through one process-wide adapter, which reads
 * and records transfer results by way of the application's demo methods.
 */
#include "framework/app/HttpDemoHosting.h"

#include "framework/app/TamoAppBase.h"

#include <memory>
#include "framework/diagnostics/HttpDemoHost.h"

namespace Tamo {

namespace {

class AppHttpDemoHost final : public HttpDemoHost {
public:
    explicit AppHttpDemoHost(TamoAppBase* app) : app_(app) {}
    TamoAppBase* App() const { return app_; }

    bool DemoPlaying() override { return app_->demoPlaying; }
    bool ReadHttpResult(int transferId, int& result, std::string& content) override {
        return app_->ReadDemoHttpResult(transferId, result, content);
    }
    void RecordHttpResult(int transferId, int result, const std::string& content) override {
        app_->RecordDemoHttpResult(transferId, result, content);
    }
    // A count rather than a flag, so overlapping waits add up; each true needs one later false.
    void HttpTransferWaiting(bool waiting) override {
        if (waiting)
            ++app_->demoHttpTransfersBusy;
        else
            --app_->demoHttpTransfersBusy;
    }

private:
    TamoAppBase* app_;
};

std::unique_ptr<AppHttpDemoHost> gHost;

}  // namespace

void RegisterHttpDemoHost(TamoAppBase* app) {
    // Detached first, because the assignment below destroys any earlier adapter while its pointer
    // would still be registered.
    SetHttpDemoHost(nullptr);
    gHost = std::make_unique<AppHttpDemoHost>(app);
    SetHttpDemoHost(gHost.get());
}

void UnregisterHttpDemoHost(TamoAppBase* app) {
    // When A and then B have registered, A's later call returns here and B's adapter stays.
    if (!gHost || gHost->App() != app)
        return;
    SetHttpDemoHost(nullptr);
    gHost.reset();
}

}  // namespace Tamo
