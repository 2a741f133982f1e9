// The crash reporter: started by the crash handler of a crashed process, with the
// facts in a memory file. It has no application and no crash handler of its own.
// It binds the symbol service, rebuilds the report with function names in the walk
// and the map file's names for the logical addresses, rewrites crash.txt whole,
// copies the report to the clipboard, and shows the report's windows.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/diagnostics/CrashFacts.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashWindows.h"
#include "framework/diagnostics/HTTPTransfer.h"
#include "framework/diagnostics/MapFile.h"
#include "platform/crash/Crash.h"
#include "platform/files/Files.h"
#include "platform/window/Window.h"

namespace {

using Tamo::CrashFactsForReporter;

// The symbol files of the crashed process's objects, read on first use.
struct SymbolService {
    std::map<std::string, std::unique_ptr<Platform::Crash::SymbolFile>> files;

    const Platform::Crash::SymbolFile* For(const std::string& path) {
        auto& file = files[path];
        if (!file) {
            file = std::make_unique<Platform::Crash::SymbolFile>();
            file->Load(path);
        }
        return file.get();
    }
};

bool NameFrame(Tamo::ReportText& text, const Platform::Crash::Frame& frame, bool caller,
               const Platform::Crash::ModuleSnapshot& modules, void* context) {
    auto* symbols = static_cast<SymbolService*>(context);
    char path[Platform::Crash::kMaxModulePath];
    uint32_t section = 0;
    uintptr_t offset = 0, base = 0;
    if (!Platform::Crash::GetLogicalAddressIn(modules, frame.pc, path, sizeof path, &section,
                                              &offset, &base))
        return false;
    // A caller's pc is its return address: the call lies just before it.
    const uintptr_t rva = frame.pc - base - (caller ? 1 : 0);
    std::string name;
    uintptr_t displacement = 0;
    if (!symbols->For(path)->Find(rva, &name, &displacement))
        return false;
    text.Hex(frame.frame, 16);
    text.Char(' ');
    text.Hex(frame.pc, 16);
    text.Char(' ');
    text.Add(Platform::Crash::Demangle(name).c_str());
    text.Add("+");
    text.Hex(displacement + (caller ? 1 : 0));
    text.Add("\r\n");
    return true;
}

bool ReadFacts(int fd, CrashFactsForReporter* facts) {
    char* to = reinterpret_cast<char*>(facts);
    size_t done = 0;
    while (done < sizeof *facts) {
        const ssize_t n = read(fd, to + done, sizeof *facts - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return facts->magic == CrashFactsForReporter::kMagic && facts->size == sizeof *facts;
}

// The report goes to the clipboard when an application existed; the copy lasts
// while this process runs (an X11 clipboard belongs to its owner).
void CopyToClipboard(const std::string& report) {
    if ((Platform::Window::IsInitialized() || Platform::Window::Initialize()) &&
        Platform::Window::SetClipboardText(report))
        std::fprintf(stderr, "Crash report copied to the clipboard\n");
}

std::string ReadWhole(const std::string& path) {
    std::string text;
    if (std::FILE* file = Platform::Files::Open(path, "rb")) {
        char chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            text.append(chunk, n);
        std::fclose(file);
    }
    return text;
}

std::map<std::string, std::string> FieldsOf(const CrashFactsForReporter& facts) {
    std::map<std::string, std::string> fields;
    const size_t size = std::min<size_t>(facts.fieldsSize, sizeof facts.fields);
    size_t at = 0;
    while (at < size) {
        const char* name = facts.fields + at;
        const size_t nameLength = strnlen(name, size - at);
        if (at + nameLength + 1 >= size)
            break;
        const char* value = name + nameLength + 1;
        const size_t valueLength = strnlen(value, size - at - nameLength - 1);
        fields[std::string(name, nameLength)] = std::string(value, valueLength);
        at += nameLength + valueLength + 2;
    }
    return fields;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--crash-facts") != 0) {
        std::fprintf(stderr, "tamo-crash-reporter: started by the crash handler only\n");
        return 2;
    }
    auto facts = std::make_unique<CrashFactsForReporter>();
    if (!ReadFacts(std::atoi(argv[2]), facts.get()))
        return 3;
    for (char* text : {facts->crashPath, facts->programPath, facts->attachment})
        text[CrashFactsForReporter::kPathSize - 1] = '\0';
    facts->productName[sizeof facts->productName - 1] = '\0';
    facts->productVersion[sizeof facts->productVersion - 1] = '\0';
    facts->settingsKey[sizeof facts->settingsKey - 1] = '\0';
    facts->sdlVersion[sizeof facts->sdlVersion - 1] = '\0';

    std::vector<char> reportBuffer(256 * 1024), titleBuffer(256);
    Tamo::ReportText report(reportBuffer.data(), reportBuffer.size());
    Tamo::ReportText title(titleBuffer.data(), titleBuffer.size());
    std::string text;
    SymbolService symbols;
    // The binding counts when the program's own symbol table reads; without it the
    // handler's report (walked along the frame pointers) stands as written.
    if (!symbols.For(facts->programPath)->Empty()) {
        Tamo::BuildCrashReport(report, title, *facts, NameFrame, &symbols);
        text.assign(report.Text(), report.Size());
        // The clipboard gets the report before the map names its addresses.
        if (facts->applicationExists)
            CopyToClipboard(text);
        Tamo::MapFile map;
        if (map.LoadForProgram(facts->programPath))
            Tamo::LookupMapFileSymbol(text, map, Tamo::GetFileNamePart(facts->programPath));
        if (facts->crashPath[0]) {
            const std::string file = text + "\r\n";
            Platform::Files::WriteFileAtomic(facts->crashPath, file.data(), file.size());
        }
    } else {
        Tamo::ReportText lines(reportBuffer.data(), reportBuffer.size());
        Tamo::AddModuleLines(lines, title, facts->fault.address, &facts->modules);
        text = ReadWhole(facts->crashPath);
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            text.resize(text.size() - 2);
        if (facts->applicationExists)
            CopyToClipboard(text);
    }
    std::fprintf(stderr, "Crash report written to %s\n", facts->crashPath);

    Tamo::gCrashReportText = text;
    Tamo::gCrashReportTitle.assign(title.Text(), title.Size());
    Tamo::gCrashReportAttachment = facts->attachment;
    Tamo::CrashReportSession session;
    session.applicationExists = facts->applicationExists;
    session.productName = facts->productName;
    session.productVersion = facts->productVersion;
    session.fields = FieldsOf(*facts);
    session.serverHost = Tamo::ReadReportServerHost(facts->settingsKey);
    if (!Platform::Window::IsInitialized() && !Platform::Window::Initialize()) {
        std::fprintf(stderr, "tamo-crash-reporter: no window system; the report is in %s\n",
                     facts->crashPath);
        return 0;
    }
    Tamo::ShowCrashWindow(session, Tamo::gHTTPTransfer);
    Platform::Window::Shutdown();
    return 0;
}
