// Writes a linker map of a program: "mapgen <program> <map file>". Each function of
// the program's symbol table becomes a symbol line at its logical address: the
// 1-based PT_LOAD segment holding it and the offset in that segment, the way the
// crash report gives addresses, so the reporter can name them. The DWARF line
// table, when the program has one, gives the source lines after them: per source
// file a "Line numbers for" heading and records of 20 characters, four to a line.
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/crash/Crash.h"
#include "platform/files/Files.h"

namespace {

struct LineRecord {
    int line = 0;
    uint32_t section = 0;
    uint32_t offset = 0;
};

struct SourceLines {
    std::string file;
    std::vector<LineRecord> records;
};

struct Statement {
    uint64_t address = 0;
    const char* file = nullptr;  // libdw's, alive until dwarf_end
    int line = 0;
};

// The statement lines of the whole program, each source file's in address order.
// The reporter takes the record at or below an address, so only the records where
// the line changes (in address order, the last of several at one address) count.
std::vector<SourceLines> ReadLineTable(const char* program,
                                       const std::vector<Platform::Crash::Segment>& segments) {
    std::vector<SourceLines> sources;
    const int fd = open(program, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return sources;
    Dwarf* dwarf = dwarf_begin(fd, DWARF_C_READ);
    if (!dwarf) {
        close(fd);
        return sources;
    }
    std::vector<Statement> statements;
    Dwarf_Off offset = 0, next = 0;
    size_t headerSize = 0;
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die unit;
        Dwarf_Lines* lines = nullptr;
        size_t count = 0;
        if (dwarf_offdie(dwarf, offset + headerSize, &unit) &&
            dwarf_getsrclines(&unit, &lines, &count) == 0) {
            for (size_t i = 0; i < count; ++i) {
                Dwarf_Line* line = dwarf_onesrcline(lines, i);
                bool statement = false, end = false;
                Dwarf_Addr address = 0;
                int number = 0;
                if (!line || dwarf_linebeginstatement(line, &statement) != 0 || !statement ||
                    dwarf_lineendsequence(line, &end) != 0 || end ||
                    dwarf_lineaddr(line, &address) != 0 || dwarf_lineno(line, &number) != 0 ||
                    number <= 0 || number > 999999)
                    continue;
                if (const char* file = dwarf_linesrc(line, nullptr, nullptr))
                    statements.push_back({address, file, number});
            }
        }
        offset = next;
    }
    std::stable_sort(statements.begin(), statements.end(),
                     [](const Statement& a, const Statement& b) { return a.address < b.address; });
    std::map<std::string, size_t> sourceIndex;
    const Statement* previous = nullptr;
    for (size_t i = 0; i < statements.size(); ++i) {
        const Statement& s = statements[i];
        if (i + 1 < statements.size() && statements[i + 1].address == s.address)
            continue;  // a later record at the same address replaces this one
        if (previous && previous->line == s.line && std::strcmp(previous->file, s.file) == 0)
            continue;
        previous = &s;
        uint32_t section = 0;
        uintptr_t inSection = 0;
        if (!Platform::Crash::LogicalAddressInSegments(s.address, segments.data(), segments.size(),
                                                       &section, &inSection) ||
            inSection > 0xFFFFFFFFu)
            continue;
        auto [at, added] = sourceIndex.emplace(s.file, sources.size());
        if (added)
            sources.push_back({s.file, {}});
        sources[at->second].records.push_back({s.line, section, static_cast<uint32_t>(inSection)});
    }
    dwarf_end(dwarf);
    close(fd);
    return sources;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mapgen <program> <map file>\n");
        return 2;
    }
    Platform::Crash::SymbolFile symbols;
    if (!symbols.Load(argv[1])) {
        std::fprintf(stderr, "mapgen: no symbols in %s\n", argv[1]);
        return 1;
    }
    std::string map =
        " " + std::string(argv[1]) + "\r\n\r\n Address         Publics by Value\r\n\r\n";
    const auto& segments = symbols.Segments();
    for (const auto& symbol : symbols.Symbols()) {
        uint32_t section = 0;
        uintptr_t offset = 0;
        if (!Platform::Crash::LogicalAddressInSegments(symbol.value, segments.data(),
                                                       segments.size(), &section, &offset) ||
            offset > 0xFFFFFFFFu || symbol.name.find(' ') != std::string::npos)
            continue;
        char head[32];
        std::snprintf(head, sizeof head, " %04X:%08X       ", section,
                      static_cast<unsigned>(offset));
        map += head + symbol.name + " f program.o\r\n";
    }
    for (const SourceLines& source : ReadLineTable(argv[1], segments)) {
        if (source.records.empty())
            continue;
        map += "\r\nLine numbers for program.o(" + source.file + ") segment .text\r\n\r\n";
        // Four records make a line of exactly 80 characters; the last line is filled
        // with blanks, which read as no record.
        for (size_t i = 0; i < source.records.size(); i += 4) {
            std::string row;
            for (size_t j = i; j < i + 4; ++j) {
                char record[32];
                if (j < source.records.size())
                    std::snprintf(record, sizeof record, "%6d %04X:%08X", source.records[j].line,
                                  source.records[j].section, source.records[j].offset);
                else
                    std::snprintf(record, sizeof record, "%20s", "");
                row += record;
            }
            map += row + "\r\n";
        }
    }
    if (!Platform::Files::WriteFileAtomic(argv[2], map.data(), map.size())) {
        std::fprintf(stderr, "mapgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
