// The crash reporter: started by the crash handler of a crashed process, with the
// facts in a memory file. It has no application and no crash handler of its own.
// It binds the symbol service, rebuilds the report with function names in the walk
// and the map file's names for the logical addresses, and rewrites crash.txt
// whole.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/diagnostics/CrashFacts.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/MapFile.h"
#include "platform/crash/Crash.h"
#include "platform/files/Files.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--crash-facts") != 0) {
        std::fprintf(stderr, "tamo-crash-reporter: started by the crash handler only\n");
        return 2;
    }
    auto facts = std::make_unique<CrashFactsForReporter>();
    if (!ReadFacts(std::atoi(argv[2]), facts.get()))
        return 3;
    facts->crashPath[sizeof facts->crashPath - 1] = '\0';
    facts->programPath[sizeof facts->programPath - 1] = '\0';

    SymbolService symbols;
    // The binding counts when the program's own symbol table reads; without it the
    // handler's report (walked along the frame pointers) stands as written.
    if (symbols.For(facts->programPath)->Empty())
        return 0;
    std::vector<char> reportBuffer(256 * 1024), titleBuffer(256);
    Tamo::ReportText report(reportBuffer.data(), reportBuffer.size());
    Tamo::ReportText title(titleBuffer.data(), titleBuffer.size());
    Tamo::BuildCrashReport(report, title, *facts, NameFrame, &symbols);
    std::string text(report.Text(), report.Size());

    Tamo::MapFile map;
    if (map.LoadForProgram(facts->programPath))
        Tamo::LookupMapFileSymbol(text, map);
    text += "\r\n";
    if (facts->crashPath[0])
        Platform::Files::WriteFileAtomic(facts->crashPath, text.data(), text.size());
    std::fprintf(stderr, "Crash report written to %s\n", facts->crashPath);
    return 0;
}
