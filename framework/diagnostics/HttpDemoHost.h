#pragma once
// What the HTTP client needs of the demo stream. The application implements it and
// registers it while it exists; without one nothing is recorded or replayed.
#include <string>

namespace Tamo {

class HttpDemoHost {
public:
    virtual bool DemoPlaying() = 0;
    // The due command-17 event when it carries transferId: its result and content.
    // An event of another transfer stays pending.
    virtual bool ReadHttpResult(int transferId, int& result, std::string& content) = 0;
    // Written only while recording.
    virtual void RecordHttpResult(int transferId, int result, const std::string& content) = 0;
    // A replayed transfer waits for its event: playback must not skip it meanwhile.
    virtual void HttpTransferWaiting(bool waiting) = 0;

protected:
    ~HttpDemoHost() = default;
};

void SetHttpDemoHost(HttpDemoHost* host);
HttpDemoHost* GetHttpDemoHost();

}  // namespace Tamo
