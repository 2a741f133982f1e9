#pragma once
// The crash report's windows, shown by the reporter program (never by the crashed
// process): "Fatal Error!" with the report, and with a report server "Error
// Details" for the user's words and "Submitting Report" while the upload runs,
// with Retry or Cancel when it fails. They run through the window layer's modal
// dialog, without an owner and always on top.
#include <map>
#include <string>

namespace Tamo {

class HTTPTransfer;

// What the windows and the upload need besides the report's process-wide texts
// (gCrashReportTitle, gCrashReportText, gCrashReportUserText, gCrashReportAttachment).
struct CrashReportSession {
    bool applicationExists = false;
    // A valid ReportServerHost, or empty: then no upload is offered.
    std::string serverHost;
    std::string productName, productVersion;
    std::map<std::string, std::string> fields;  // AddCrashReportFields
};

// Item ids of the windows, for scripts and tests.
enum : int {
    kCrashHeadingId = 10,
    kCrashTextId = 11,
    kCrashSendReportId = 101,
    kCrashCloseNowId = 102,
    kCrashContinueId = 103,
    kCrashAbortId = 104,
    kCrashPleaseWaitId = 105,
};

// The ReportServerHost string value under the application's settings key, when it
// is a valid host[:port] (IsValidReportServerHost); anything else counts as empty
// and is logged. The store's reads take no lock, so a crashed writer cannot hold
// this up.
std::string ReadReportServerHost(const std::string& settingsKey);

// The crash window and what follows it; returns once the user is done. The
// transfer is the one the upload uses.
void ShowCrashWindow(const CrashReportSession& session, HTTPTransfer& transfer);

// The progress field's text after `count` seconds: "Please Wait" and " ." for each
// second since the last tenth.
std::string PleaseWaitText(int count);

// The request UploadCrashReport sends: the session's fields, product and version,
// the report's texts and, when one is named, the attachment's bytes.
std::string BuildCrashUploadRequest(const CrashReportSession& session);

// The upload thread's body: sends that request to the report server.
void UploadCrashReport(const CrashReportSession& session, HTTPTransfer& transfer);

}  // namespace Tamo
