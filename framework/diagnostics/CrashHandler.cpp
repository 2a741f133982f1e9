#include "framework/diagnostics/CrashHandler.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "framework/diagnostics/CrashFacts.h"
#include "framework/diagnostics/CrashReport.h"
#include "platform/crash/Crash.h"
#include "platform/system/Clock.h"
#include "platform/system/Module.h"

namespace Tamo {

namespace {
std::atomic<TamoAppBase*> gCrashReportApplication{nullptr};
std::atomic<CrashReportHost*> gCrashReportHost{nullptr};

// What was installed before us: whether our handler was in place, and whether the
// signals were hooked.
struct HandlerState {
    bool installed = false;
    bool hooked = false;
};
constinit HandlerState gCurrentState;
constinit HandlerState gPreviousState;

constexpr size_t kTextSize = 1024;
constexpr const char* kReporterName = "tamo-crash-reporter";
constexpr size_t kPathSize = 4096;

struct FixedText {
    char text[kTextSize] = {};
};

void CopyInto(char* to, size_t size, const std::string& from) {
    const size_t n = from.size() < size - 1 ? from.size() : size - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// The published facts in two slots: the writer fills the one not in use and then
// flips the index, so the handler always reads a whole one.
struct PublishedFacts {
    bool applicationExists = false;
    char productName[kTextSize] = {};
    char productVersion[kTextSize] = {};
    unsigned loadTick = 0;
    bool windowed = true;
    unsigned mainThreadId = 0;
    char dataFolder[kPathSize] = {};
    char demoPath[kPathSize] = {};
    char attachment[kPathSize] = {};
    char settingsKey[kTextSize] = {};
    char sdlVersion[64] = {};
    char fields[CrashFactsForReporter::kFieldsSize] = {};
    uint32_t fieldsSize = 0;
};
// constinit, as all of the handler's state: install runs in static initialisation.
constinit PublishedFacts gPublished[2];
std::atomic<int> gPublishedSlot{0};

// Resolved at install: the fallback folder of crash.txt.
char gDefaultFolder[kPathSize] = {};

// The report and the file's path, static: the handler's stack is small.
char gReport[64 * 1024];
CrashFactsForReporter gBlob;
char gProgramPath[kPathSize] = {};
char gReporterPath[kPathSize] = {};
char gTitle[256];
char gPath[kPathSize];
char gDemoTemporary[kPathSize + 16];

void ResolveDefaultFolder() {
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.local/share";
    }
    const std::string program = Platform::ProgramPath();
    const size_t slash = program.rfind('/');
    base += "/" + (slash == std::string::npos ? program : program.substr(slash + 1));
    CopyInto(gDefaultFolder, sizeof gDefaultFolder, base);
}

// The reporter lies in the program folder; test programs outside it use the one
// the build put into the game's folder.
void ResolveReporter() {
    CopyInto(gProgramPath, sizeof gProgramPath, Platform::ProgramPath());
    std::string reporter = Platform::ProgramFolder() + "/" + kReporterName;
#ifdef TAMO_REPORTER_FALLBACK
    if (access(reporter.c_str(), X_OK) != 0)
        reporter = TAMO_REPORTER_FALLBACK;
#endif
    CopyInto(gReporterPath, sizeof gReporterPath, reporter);
}

// mkdir -p, signal-safe: path is changed in place and put back.
void MakeFolders(char* path) {
    for (char* c = path + 1; *c; ++c) {
        if (*c != '/')
            continue;
        *c = '\0';
        mkdir(path, 0700);
        *c = '/';
    }
    mkdir(path, 0700);
}

// gPath := folder + "/crash.txt", with the framework's '\' separators as '/'; the
// folders are made on the way.
void BuildCrashPath(const char* folder) {
    ReportText path(gPath, sizeof gPath - 16);  // room left for the file name
    path.Add(folder);
    size_t length = path.Size();
    for (size_t i = 0; i < length; ++i)
        if (gPath[i] == '\\')
            gPath[i] = '/';
    while (length > 1 && gPath[length - 1] == '/')
        gPath[--length] = '\0';
    MakeFolders(gPath);
    std::memcpy(gPath + length, "/crash.txt", sizeof "/crash.txt");
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void UnwindIntoBlob(void*) {
    gBlob.frameCount = 0;
    gBlob.frameCount = static_cast<uint32_t>(
        Platform::Crash::WalkWithUnwinder(0, gBlob.fault.stackLow, gBlob.fault.stackHigh,
                                          gBlob.frames, CrashFactsForReporter::kMaxFrames));
}

// Hands the facts to the reporter program through a memory file and waits for it:
// _Fork and execve by absolute path, nothing through a shell. False when it could
// not be started (or is not there).
bool RunReporter() {
    if (!gReporterPath[0] || access(gReporterPath, X_OK) != 0)
        return false;
    const int facts = static_cast<int>(syscall(SYS_memfd_create, "tamo-crash-facts", 0u));
    if (facts < 0)
        return false;
    // The unwinder's walk, from here through the signal frame, for the names; a
    // fault inside it only cuts the walk short.
    Platform::Crash::RunGuarded(UnwindIntoBlob, nullptr);
    WriteAll(facts, reinterpret_cast<const char*>(&gBlob), sizeof gBlob);
    char number[16];
    ReportText fdText(number, sizeof number);
    fdText.Dec(static_cast<uint64_t>(facts));
    char flag[] = "--crash-facts";
    char* const argv[] = {gReporterPath, flag, number, nullptr};
    const pid_t child = _Fork();
    if (child == 0) {
        lseek(facts, 0, SEEK_SET);
        execve(gReporterPath, argv, environ);
        _exit(127);
    }
    close(facts);
    if (child < 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

void OnFault(const Platform::Crash::FaultFacts& facts) {
    CrashExceptionFilter(facts);
    if (!gPath[0] || RunReporter())
        return;
    // No reporter: say where the report went.
    const char prefix[] = "Crash report written to ";
    WriteAll(STDERR_FILENO, prefix, sizeof prefix - 1);
    WriteAll(STDERR_FILENO, gPath, std::strlen(gPath));
    WriteAll(STDERR_FILENO, "\n", 1);
}

bool SignalsWanted() {
#ifdef TAMO_SANITIZED
    return false;
#else
    const char* setting = std::getenv("TAMO_CRASH_HANDLER");
    return !(setting && std::strcmp(setting, "off") == 0);
#endif
}

}  // namespace

void SetCrashReportApplication(TamoAppBase* application) {
    gCrashReportApplication = application;
}

TamoAppBase* GetCrashReportApplication() {
    return gCrashReportApplication.load();
}

void SetCrashReportHost(CrashReportHost* host) {
    gCrashReportHost = host;
}

void InstallCrashHandler() {
    if (gCurrentState.installed)
        return;
    gPreviousState = gCurrentState;
    gCurrentState.installed = true;
    if (SignalsWanted()) {
        ResolveDefaultFolder();
        ResolveReporter();
        Platform::Crash::InstallFatalSignalHandlers(OnFault);
        gCurrentState.hooked = true;
    }
}

void RemoveCrashHandler() {
    if (!gCurrentState.installed)
        return;
    if (gCurrentState.hooked && !gPreviousState.hooked)
        Platform::Crash::RemoveFatalSignalHandlers();
    gCurrentState = gPreviousState;
}

bool IsCrashHandlerInstalled() {
    return gCurrentState.installed;
}

bool CrashSignalsHooked() {
    return gCurrentState.hooked;
}

void PublishCrashReportFacts(const CrashReportFacts& facts) {
    const int next = 1 - gPublishedSlot.load();
    PublishedFacts& slot = gPublished[next];
    slot.applicationExists = facts.applicationExists;
    CopyInto(slot.productName, sizeof slot.productName, facts.productName);
    CopyInto(slot.productVersion, sizeof slot.productVersion, facts.productVersion);
    slot.loadTick = facts.loadTick;
    slot.windowed = facts.windowed;
    slot.mainThreadId = facts.mainThreadId;
    CopyInto(slot.dataFolder, sizeof slot.dataFolder, facts.dataFolder);
    CopyInto(slot.demoPath, sizeof slot.demoPath, facts.demoPath);
    CopyInto(slot.attachment, sizeof slot.attachment, facts.attachment);
    CopyInto(slot.settingsKey, sizeof slot.settingsKey, facts.settingsKey);
    CopyInto(slot.sdlVersion, sizeof slot.sdlVersion, facts.sdlVersion);
    // "name\0value\0" while whole pairs fit; the rest is left out.
    slot.fieldsSize = 0;
    for (const auto& [name, value] : facts.fields) {
        const size_t size = name.size() + value.size() + 2;
        if (slot.fieldsSize + size > sizeof slot.fields)
            break;
        char* at = slot.fields + slot.fieldsSize;
        std::memcpy(at, name.c_str(), name.size() + 1);
        std::memcpy(at + name.size() + 1, value.c_str(), value.size() + 1);
        slot.fieldsSize += static_cast<uint32_t>(size);
    }
    gPublishedSlot.store(next);
}

std::string CrashReportFolder() {
    const PublishedFacts& facts = gPublished[gPublishedSlot.load()];
    if (facts.dataFolder[0])
        return facts.dataFolder;
    if (!gDefaultFolder[0])
        ResolveDefaultFolder();
    return gDefaultFolder;
}

namespace {

// Step 11 while a demo is recorded: the closed recording goes to a temporary file
// renamed over the demo path, which becomes the attachment. Signal-safe.
bool WriteDemoForReport(CrashReportHost& host, const char* demoPath) {
    ReportText temporary(gDemoTemporary, sizeof gDemoTemporary);
    temporary.Add(demoPath);
    temporary.Add(".crash");
    for (size_t i = 0; i < temporary.Size(); ++i)
        if (gDemoTemporary[i] == '\\')
            gDemoTemporary[i] = '/';
    const int fd = open(gDemoTemporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = host.WriteDemoFileSignalSafe(fd);
    close(fd);
    if (!written) {
        unlink(gDemoTemporary);
        return false;
    }
    ReportText target(gPath, sizeof gPath);  // gPath is free again after crash.txt
    target.Add(demoPath);
    for (size_t i = 0; i < target.Size(); ++i)
        if (gPath[i] == '\\')
            gPath[i] = '/';
    return rename(gDemoTemporary, gPath) == 0;
}

}  // namespace

const char* CrashExceptionFilter(const Platform::Crash::FaultFacts& facts) {
    const PublishedFacts& app = gPublished[gPublishedSlot.load()];
    CrashReportHost* host = app.applicationExists ? gCrashReportHost.load() : nullptr;
    if (host)
        host->MarkCrashStateSignalSafe();

    CrashFactsForReporter& blob = gBlob;
    blob = CrashFactsForReporter{};
    blob.fault = facts;
    blob.applicationExists = app.applicationExists;
    std::memcpy(blob.productName, app.productName, sizeof blob.productName);
    std::memcpy(blob.productVersion, app.productVersion, sizeof blob.productVersion);
    blob.secondsLoaded = (Platform::Clock::TickCount() - app.loadTick) / 1000;
    blob.windowed = app.windowed;
    blob.mainThreadId = app.mainThreadId;
    std::memcpy(blob.programPath, gProgramPath, sizeof blob.programPath);
    std::memcpy(blob.settingsKey, app.settingsKey, sizeof blob.settingsKey);
    std::memcpy(blob.sdlVersion, app.sdlVersion, sizeof blob.sdlVersion);
    std::memcpy(blob.fields, app.fields, app.fieldsSize);
    blob.fieldsSize = app.fieldsSize;
    Platform::Crash::SnapshotModuleTable(&blob.modules);

    ReportText report(gReport, sizeof gReport);
    ReportText title(gTitle, sizeof gTitle);
    BuildCrashReport(report, title, blob);

    const char* folder = app.dataFolder[0] ? app.dataFolder : gDefaultFolder;
    if (!folder[0]) {
        gPath[0] = '\0';  // no folder known yet (the handler was never installed)
        return report.Text();
    }
    BuildCrashPath(folder);
    std::memcpy(blob.crashPath, gPath, sizeof blob.crashPath);
    const int fd = open(gPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        WriteAll(fd, report.Text(), report.Size());
        WriteAll(fd, "\r\n", 2);
        close(fd);
    }
    if (host) {
        // The demo, then the application's own file, which wins when it names one.
        if (app.demoPath[0] && WriteDemoForReport(*host, app.demoPath))
            std::memcpy(blob.attachment, gPath, sizeof blob.attachment);
        if (app.attachment[0])
            std::memcpy(blob.attachment, app.attachment, sizeof blob.attachment);
        std::memcpy(gPath, blob.crashPath, sizeof gPath);
    }
    return report.Text();
}

}  // namespace Tamo
