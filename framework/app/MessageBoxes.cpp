// Message and error boxes and the system pop-up bracket around them. A box asked
// for on another thread (the game's loaders report failures from the loading
// thread) is run whole, bracket included, by the main thread, because the bracket
// repairs main-thread state: the frame timer, the key table and the mouse capture.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Encoding.h"
#include "platform/system/Thread.h"

namespace Tamo {

using namespace Platform::Window;

struct TamoAppBase::BoxRequest {
    std::function<int()> run;
    std::string text;
    std::mutex lock;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
    bool released = false;
    int result = IDOK;
};

namespace {

// Wide texts hold either real code points or, when they were widened byte by byte,
// the program's own bytes; both come back to Windows-1252 here.
std::string WideToBoxText(const std::wstring& text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        if (c >= 0 && c < 256) {
            narrow.push_back(static_cast<char>(c));
            continue;
        }
        int byte = Platform::CodePointToCp1252(static_cast<char32_t>(c));
        narrow.push_back(byte >= 0 ? static_cast<char>(byte) : '?');
    }
    return narrow;
}

// The main thread's part of every box: the display makes way, the box is shown and
// the input state is tidied after it.
int ShowBoxNow(TamoAppBase& application, const std::string& text, const std::string& caption,
               uint32_t type) {
    application.BeginSystemPopup();
    int result = MessageBox(application.mainWindow, text, caption, type);
    application.EndSystemPopup();
    return result;
}

int ShowErrorBoxNow(TamoAppBase& application, const std::string& text) {
    application.BeginSystemPopup();
    if (!application.shuttingDown)
        MessageBox(application.mainWindow, text,
                   application.LookupText("FATAL_ERROR", "FATAL ERROR"), MB_ICONERROR);
    else
        DebugPrint("Error box not shown during shut-down: %s\r\n", text.c_str());
    application.EndSystemPopup();
    return static_cast<int>(IDOK);
}

}  // namespace

bool TamoAppBase::OnMainThread() const {
    return mainThreadId == 0 || Platform::CurrentThreadId() == mainThreadId;
}

int TamoAppBase::RunBoxOnMainThread(const std::string& text, std::function<int()> box) {
    if (OnMainThread())
        return box();

    auto request = std::make_shared<BoxRequest>();
    request->run = std::move(box);
    request->text = text;
    {
        std::lock_guard<std::mutex> guard(boxRequestLock);
        // Once shut-down has begun nobody will pump for this box; it must not hold
        // the loading thread, or the wait for that thread would never end.
        if (shutdownRequested || shuttingDown) {
            DebugPrint("Message box not shown: %s\r\n", text.c_str());
            return IDOK;
        }
        boxRequests.push_back(request);
    }
    // The main thread may be waiting for this thread (its loading) and not pumping.
    SignalThreads();
    std::unique_lock<std::mutex> wait(request->lock);
    while (!request->done) {
        request->finished.wait_for(wait, std::chrono::milliseconds(10));
        if (!request->done && !request->started && (shutdownRequested || shuttingDown)) {
            request->released = true;
            DebugPrint("Message box not shown: %s\r\n", text.c_str());
            return IDOK;
        }
    }
    return request->result;
}

void TamoAppBase::RunPendingBoxes() {
    for (;;) {
        std::shared_ptr<BoxRequest> request;
        {
            std::lock_guard<std::mutex> guard(boxRequestLock);
            if (boxRequests.empty())
                return;
            request = boxRequests.front();
            boxRequests.pop_front();
        }
        {
            std::lock_guard<std::mutex> guard(request->lock);
            if (request->released)
                continue;
            request->started = true;
        }
        int result = request->run();
        {
            std::lock_guard<std::mutex> guard(request->lock);
            request->result = result;
            request->done = true;
        }
        request->finished.notify_all();
    }
}

void TamoAppBase::BeginSystemPopup() {
    if (actuallyWindowed || display == nullptr)
        return;
    display->FlipToGDISurface();
    systemPopupShowing = true;
}

void TamoAppBase::EndSystemPopup() {
    if (!actuallyWindowed)
        systemPopupShowing = false;
    // The time the box was up is not caught up, and keys or buttons released while
    // it had the input would otherwise stay down for ever.
    ResetFrameTimer();
    ClearKeyStates();
    if (widgetManager != nullptr && widgetManager->heldButtons != 0) {
        widgetManager->ReleaseHeldButtons();
        ReleaseCapture();
    }
}

int TamoAppBase::ShowMessageBox(const std::string& text, const std::string& caption,
                                uint32_t type) {
    return RunBoxOnMainThread(text, [this, text, caption, type] {
        if (screenSaverMode) {
            LogScreenSaverError(text);
            return static_cast<int>(IDOK);
        }
        return ShowBoxNow(*this, text, caption, type);
    });
}

int TamoAppBase::ShowMessageBoxWide(const std::wstring& text, const std::wstring& caption,
                                    uint32_t type) {
    if (screenSaverMode) {
        LogScreenSaverError(ToNarrow(text));
        return IDOK;
    }
    std::string narrowText = WideToBoxText(text);
    std::string narrowCaption = WideToBoxText(caption);
    return RunBoxOnMainThread(narrowText, [this, narrowText, narrowCaption, type] {
        return ShowBoxNow(*this, narrowText, narrowCaption, type);
    });
}

void TamoAppBase::ShowErrorBox(const std::string& text) {
    RunBoxOnMainThread(text, [this, text] {
        if (screenSaverMode) {
            LogScreenSaverError(text);
            return static_cast<int>(IDOK);
        }
        return ShowErrorBoxNow(*this, text);
    });
}

void TamoAppBase::ShowErrorBoxWide(const std::wstring& text) {
    if (screenSaverMode) {
        LogScreenSaverError(ToNarrow(text));
        return;
    }
    std::string narrowText = WideToBoxText(text);
    RunBoxOnMainThread(narrowText,
                       [this, narrowText] { return ShowErrorBoxNow(*this, narrowText); });
}

bool TamoAppBase::SpareQuery(int /*first*/, int /*second*/) {
    return false;
}

}  // namespace Tamo
