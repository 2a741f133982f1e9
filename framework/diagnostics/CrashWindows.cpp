/*
 * Walks the user from the crash report to its upload through three modal windows, one after
 * another. ShowCrashWindow opens the first and moves on only when a window ends with the outcome
 * that asks for the next. The details window leaves the user's words in gCrashReportUserText,
 * where the upload reads them, so it has to close before the upload starts. The progress window
 * runs a short-lived thread that builds the request and hands it to the HTTPTransfer, then polls
 * that transfer by timer until it ends.
 */
#include "framework/diagnostics/CrashWindows.h"

#include <cstdio>
#include <thread>
#include <vector>

#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashUpload.h"
#include "framework/diagnostics/HTTPTransfer.h"
#include "framework/util/StringHelpers.h"
#include "platform/files/Files.h"
#include "platform/files/SettingsStore.h"
#include "platform/window/ModalDialog.h"
#include "platform/window/Window.h"

namespace Tamo {

namespace {

using namespace Platform::Window;

constexpr uint32_t kWindowFlags = kDialogFlagPixels | kDialogFlagTopMost;
constexpr uint32_t kReadOnlyText = kDialogStyleMultiLine | kDialogStyleReadOnly;
constexpr uint32_t kFieldStyle = kDialogStyleMultiLine | kDialogStyleVScroll | kDialogStyleSunken;

struct Font {
    const char* face;
    int points;
    bool bold;
};
constexpr Font kTahoma8{"Tahoma", 8, false};
constexpr Font kTahoma10Bold{"Tahoma", 10, true};
constexpr Font kHeadingFont{"Arial", 9, true};
constexpr Font kReportFont{"Courier New", 8, false};

// As in a Win32 dialog template, an item has to start on an aligned offset, so the alignment comes
// before the item and not after it.
void AddItem(DialogTemplateWriter& writer, DialogItemKind kind, int id, uint32_t style,
             DialogUnitsRect rect, const std::string& text, const Font& font) {
    writer.AlignItem();
    writer.AddItem(kind, id, style, rect, text, font.face, font.points, font.bold);
}

// One window at a time: its handler ends it with what comes next.
enum Outcome : int { kDone = 1, kSend = 2, kContinue = 3 };

// Ends with kSend or kDone only; ShowCrashWindow treats whatever is not kSend as the end.
class CrashWindowHandler final : public DialogHandler {
public:
    void OnInitDialog(DialogOperations&) override {}
    void OnCommand(DialogOperations& dialog, int id, int) override {
        if (id == kCrashSendReportId)
            dialog.EndDialog(kSend);
        else if (id == kCrashCloseNowId || id == IDCANCEL)
            dialog.EndDialog(kDone);
    }
};

class DetailsWindowHandler final : public DialogHandler {
public:
    void OnInitDialog(DialogOperations& dialog) override { dialog.SetItemFocus(kCrashTextId); }
    void OnCommand(DialogOperations& dialog, int id, int) override {
        if (id == kCrashContinueId) {
            // The text is read while the dialog still exists, before EndDialog. Abort skips this,
            // so gCrashReportUserText then keeps its earlier value.
            gCrashReportUserText = dialog.GetItemText(kCrashTextId, kDialogMultiLineLimit);
            dialog.EndDialog(kContinue);
        } else if (id == kCrashAbortId || id == IDCANCEL) {
            dialog.EndDialog(kDone);
        }
    }
};

// Two threads are behind this window: upload_, which only builds the request and starts the
// transfer, and the transfer's own thread, which does the network work. The handler learns the
// result by polling, so neither thread touches the dialog.
class UploadProgressHandler final : public DialogHandler {
public:
    UploadProgressHandler(const CrashReportSession& session, HTTPTransfer& transfer)
        : session_(session), transfer_(transfer) {}
    // Destroying a std::thread that is still joinable terminates the program, and the thread uses
    // this object's members.
    ~UploadProgressHandler() override { JoinUpload(); }

    void OnInitDialog(DialogOperations& dialog) override {
        // Timer 0 polls the transfer every 20 ms; timer 1 adds a dot every second.
        dialog.SetTimer(0, 20);
        dialog.SetTimer(1, 1000);
        StartUpload();
    }

    void OnCommand(DialogOperations&, int id, int) override {
        // The window stays until the transfer has ended. The upload thread only
        // starts the transfer: once it is back, the abort reaches what it started.
        if (id == kCrashAbortId || id == IDCANCEL) {
            JoinUpload();
            transfer_.Abort();
        }
    }

    void OnTimer(DialogOperations& dialog, int id) override {
        if (id == 1) {
            ++dots_;
            dialog.SetItemText(kCrashPleaseWaitId, PleaseWaitText(dots_));
            return;
        }
        // NONE is expected here at first: the upload thread may still be reading the attachment
        // and not have reached the transfer yet.
        switch (transfer_.GetResultCode()) {
            case HTTP_RESULT_NONE:
            case HTTP_RESULT_IN_PROGRESS:
                return;
            // An aborted transfer closes the window like a finished one, without the failure
            // message. After Abort is pressed, it is this poll that ends the dialog.
            case HTTP_RESULT_FINISHED:
            case HTTP_RESULT_ABORTED:
                dialog.EndDialog(kDone);
                return;
            default:
                break;
        }
        // The upload thread has to be out of the transfer before Reset changes it. Reset also sets
        // the result back to NONE, so a poll during the message box would return early instead of
        // reporting the same failure again.
        JoinUpload();
        transfer_.Reset();
        const int answer =
            MessageBox(0, ToNarrow(gUploadFailureText), "Connection Failed", MB_RETRYCANCEL);
        if (answer == IDRETRY)
            StartUpload();
        else
            dialog.EndDialog(kDone);
    }

private:
    // Used for the first try and for Retry. The join comes first because assigning to a
    // std::thread that is still joinable terminates the program.
    void StartUpload() {
        JoinUpload();
        upload_ = std::thread([this] { UploadCrashReport(session_, transfer_); });
    }
    void JoinUpload() {
        if (upload_.joinable())
            upload_.join();
    }

    const CrashReportSession& session_;
    HTTPTransfer& transfer_;
    std::thread upload_;
    // Seconds shown so far; a Retry carries on counting from here.
    int dots_ = 0;
};

// Returns kContinue or kDone. The layout adds up to the window's width of 400: 8 + 384 + 8 for the
// fields and 8 + 188 + 8 + 188 + 8 for the buttons.
int ShowDetailsWindow(const CrashReportSession& session) {
    DialogTemplateWriter writer("Error Details", kTahoma8.face, kTahoma8.points, {80, 80, 400, 300},
                                kWindowFlags);
    AddItem(writer, DialogItemKind::Edit, kCrashHeadingId, kReadOnlyText, {8, 8, 384, 84},
            ToNarrow(gCrashWindowRequest), kHeadingFont);
    AddItem(writer, DialogItemKind::Edit, kCrashTextId, kFieldStyle, {8, 92, 384, 168}, "",
            kReportFont);
    // Disabled under the same condition as "Send Report" in the crash window, so both have to
    // change together.
    AddItem(writer, DialogItemKind::Button, kCrashContinueId,
            session.applicationExists ? 0u : kDialogStyleDisabled, {8, 268, 188, 24}, "Continue",
            kHeadingFont);
    AddItem(writer, DialogItemKind::Button, kCrashAbortId, 0, {204, 268, 188, 24}, "Abort",
            kHeadingFont);
    DetailsWindowHandler handler;
    return RunModalDialog(0, writer.Bytes(), handler);
}

// The handler lives on this stack frame, so its destructor joins the upload thread before the
// caller goes on.
void ShowUploadProgressWindow(const CrashReportSession& session, HTTPTransfer& transfer) {
    DialogTemplateWriter writer("Submitting Report", kTahoma8.face, kTahoma8.points,
                                {64, 64, 240, 64}, kWindowFlags);
    AddItem(writer, DialogItemKind::Edit, kCrashPleaseWaitId, kDialogStyleReadOnly,
            {24, 10, 224, 24}, PleaseWaitText(0), kTahoma10Bold);
    AddItem(writer, DialogItemKind::Button, kCrashAbortId, 0, {72, 36, 96, 22}, "Abort", kTahoma8);
    UploadProgressHandler handler(session, transfer);
    RunModalDialog(0, writer.Bytes(), handler);
}

}  // namespace

std::string ReadReportServerHost(const std::string& settingsKey) {
    std::string key = settingsKey;
    // A key such as "Vendor\App\" becomes "Vendor\App", so that the path built below has no
    // trailing separator. A key of separators alone ends up empty and is not looked up.
    while (!key.empty() && (key.back() == '\\' || key.back() == '/'))
        key.pop_back();
    if (key.empty())
        return {};
    Platform::SettingsStore store(key);
    char data[1024];
    uint32_t size = sizeof data, type = 0;
    if (!store.QueryValue("SOFTWARE\\" + key, "ReportServerHost", data, size, type) ||
        type != Platform::kRegSz)
        return {};
    std::string host(data, size);
    // A string value may be stored with its terminating zero counted in the size; left in place,
    // it would make the host fail the check below.
    while (!host.empty() && host.back() == '\0')
        host.pop_back();
    if (host.empty())
        return {};
    if (!IsValidReportServerHost(host)) {
        DebugPrint("ReportServerHost is not a host[:port]; no report upload is offered\r\n");
        return {};
    }
    return host;
}

std::string PleaseWaitText(int count) {
    std::string text = "Please Wait";
    // The remainder makes the dots start over: 9 gives nine dots, 10 none and 13 three.
    for (int i = 0; i < count % 10; ++i)
        text += " .";
    return text;
}

void ShowCrashWindow(const CrashReportSession& session, HTTPTransfer& transfer) {
    DialogTemplateWriter writer("Fatal Error!", kTahoma8.face, kTahoma8.points, {64, 64, 400, 300},
                                kWindowFlags);
    AddItem(writer, DialogItemKind::Edit, kCrashHeadingId, kReadOnlyText, {8, 8, 384, 84},
            ToNarrow(gCrashWindowHeading), kHeadingFont);
    AddItem(writer, DialogItemKind::Edit, kCrashTextId,
            kReadOnlyText | kDialogStyleVScroll | kDialogStyleSunken, {8, 92, 384, 168},
            gCrashReportText, kReportFont);
    // Without a server there is no send button, so kSend cannot come back and "Close Now" takes
    // the full width.
    if (!session.serverHost.empty()) {
        AddItem(writer, DialogItemKind::Button, kCrashSendReportId,
                session.applicationExists ? 0u : kDialogStyleDisabled, {8, 268, 188, 24},
                "Send Report", kHeadingFont);
        AddItem(writer, DialogItemKind::Button, kCrashCloseNowId, 0, {204, 268, 188, 24},
                "Close Now", kHeadingFont);
    } else {
        AddItem(writer, DialogItemKind::Button, kCrashCloseNowId, 0, {8, 268, 384, 24}, "Close Now",
                kHeadingFont);
    }
    CrashWindowHandler handler;
    if (RunModalDialog(0, writer.Bytes(), handler) != kSend)
        return;
    if (ShowDetailsWindow(session) != kContinue)
        return;
    ShowUploadProgressWindow(session, transfer);
}

// Runs on the upload thread and reads the process-wide report texts without a lock; this works
// because the details window, which writes the user's text, has closed by then. A Retry builds
// everything anew, the attachment included.
std::string BuildCrashUploadRequest(const CrashReportSession& session) {
    UploadReport report;
    report.fields = session.fields;
    report.product = session.productName;
    report.version = session.productVersion;
    report.userText = gCrashReportUserText;
    report.title = gCrashReportTitle;
    report.text = gCrashReportText;
    if (!gCrashReportAttachment.empty()) {
        if (std::FILE* file = Platform::Files::Open(gCrashReportAttachment, "rb")) {
            // Set as soon as the file opens, so an empty file still counts as attached. A file
            // that cannot be opened is logged, and the report goes out without it.
            report.attach = true;
            char chunk[4096];
            size_t n = 0;
            while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
                report.attachment.append(chunk, n);
            std::fclose(file);
        } else {
            DebugPrint("Crash report attachment not found: %s\r\n", gCrashReportAttachment.c_str());
        }
    }
    return BuildUploadRequest(session.serverHost, report);
}

// Returns once the transfer has been started, not when it has ended; the outcome is read through
// GetResultCode.
void UploadCrashReport(const CrashReportSession& session, HTTPTransfer& transfer) {
    transfer.SendRequestString(session.serverHost, BuildCrashUploadRequest(session));
}

}  // namespace Tamo
