// Writes a linker map of a program: "mapgen <program> <map file>". Each function of
// the program's symbol table becomes a symbol line at its logical address: the
// 1-based PT_LOAD segment holding it and the offset in that segment, the way the
// crash report gives addresses, so the reporter can name them.
#include <cstdio>
#include <string>

#include "platform/crash/Crash.h"
#include "platform/files/Files.h"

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
    if (!Platform::Files::WriteFileAtomic(argv[2], map.data(), map.size())) {
        std::fprintf(stderr, "mapgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
