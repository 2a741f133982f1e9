#pragma once
// The crash handler: on a fault that nothing handles it writes the crash report
// ("crash.txt" in the per-user data folder) on the faulting thread, from a signal
// handler, and then lets the process end by the signal it took.
//
// What runs in the handler is async-signal-safe: the application's part of the
// report is published to it beforehand (PublishCrashReportFacts), and the
// application marks its crash state through CrashReportHost with atomic stores only.
#include <map>
#include <string>

namespace Platform::Crash {
struct FaultFacts;
}

namespace Tamo {

class TamoAppBase;

// The application asked for its part of a crash report; null while none exists.
// The application's constructor sets it and its destructor clears it.
void SetCrashReportApplication(TamoAppBase* application);
TamoAppBase* GetCrashReportApplication();

// Installs the handler, keeping whatever was installed before; a second install
// keeps the first one's saved state. Sanitizer builds and TAMO_CRASH_HANDLER=off
// keep the flag only and leave the fault signals to the sanitizer or the system.
void InstallCrashHandler();
// Restores what was installed before InstallCrashHandler; nothing when not installed.
void RemoveCrashHandler();
bool IsCrashHandlerInstalled();
// Whether the fault signals are ours (false in sanitizer builds and when turned off).
bool CrashSignalsHooked();

// What the application does in the handler: only atomic stores (crash state set,
// sound silenced, demo flags cleared). The rest of hiding runs on the main thread
// once it sees the crash state.
class CrashReportHost {
public:
    virtual void MarkCrashStateSignalSafe() = 0;
    // While a demo is recorded: closes the recording (the pending time step and the
    // end command) and writes the demo file to fd, signal-safely; false when no
    // demo is recorded or the write failed.
    virtual bool WriteDemoFileSignalSafe(int fd) = 0;

protected:
    ~CrashReportHost() = default;
};
void SetCrashReportHost(CrashReportHost* host);

// The application's side of the report, copied into fixed storage; published when
// it changes. Texts longer than the storage are cut.
struct CrashReportFacts {
    bool applicationExists = false;
    std::string productName, productVersion;
    unsigned loadTick = 0;  // Platform::Clock::TickCount at construction
    bool windowed = true;
    unsigned mainThreadId = 0;
    std::string dataFolder;                     // crash.txt goes here once set
    std::string settingsKey;                    // for the report server setting
    std::string sdlVersion;                     // "DDraw Ver:" and "DSound Ver:"
    std::string demoPath;                       // while recording
    std::string attachment;                     // GetCrashReportExtraText's file
    std::map<std::string, std::string> fields;  // AddCrashReportFields
};
void PublishCrashReportFacts(const CrashReportFacts& facts);

// The folder crash.txt goes to now: the published data folder, else
// $XDG_DATA_HOME (else ~/.local/share)/<program file name>/.
std::string CrashReportFolder();

// The process-wide texts of the report and its windows, in the order the program
// globals build them: the report's title and text, the user's text and the file to
// attach (kept for the upload, empty until a report is made), then the windows'
// texts. The report server text stays empty: nothing assigns it, so the upload is
// offered only through the ReportServerHost setting.
extern std::string gCrashReportTitle;
extern std::string gCrashReportText;
extern std::string gCrashReportUserText;
extern std::string gCrashReportAttachment;
extern const std::wstring gCrashWindowHeading;
extern std::string gReportServerText;
extern const std::wstring gCrashWindowRequest;
extern const std::wstring gUploadFailureText;

// The handler's body, for tests that feed it facts of their own: builds the report
// and writes crash.txt; returns the report text (static storage).
const char* CrashExceptionFilter(const Platform::Crash::FaultFacts& facts);

}  // namespace Tamo
