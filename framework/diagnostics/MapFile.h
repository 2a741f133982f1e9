#pragma once
// A linker map of the program: symbol lines and line-number records, keyed by
// logical address (section, offset), and the replacement of the logical addresses
// in a crash report by function names and source lines.
//
// The format: a symbol line has ':' at position 5, the section in characters 1-4
// and the offset in 6-13 (hexadecimal), a blank at 20 and the name from 21 to the
// next blank. "Line numbers for <object>(<source file>) ..." starts a source file,
// whose line records follow in lines of exactly 80 characters, four records of 20:
// the line number (6 digits), a blank, the section (4), ':' and the offset (8).
// These are the reporter's: they allocate.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Tamo {

class MapFile {
public:
    using Key = std::pair<uint32_t, uint32_t>;  // section, offset
    struct LineRecord {
        std::string file;
        int line = 0;
    };

    // Reads the text line by line (a '\r' before a line end is dropped).
    void Parse(const std::string& text);
    // The first "*.map" file of folder; false when there is none or it cannot be read.
    bool LoadFromFolder(const std::string& folder);
    // "<program>.map" beside the program, else the first map of its folder.
    bool LoadForProgram(const std::string& programPath);

    const std::map<Key, std::string>& Symbols() const { return symbols_; }
    const std::map<Key, LineRecord>& Lines() const { return lines_; }

    // The symbol text for (section, offset): the demangled name, "+0x<displacement>"
    // unless 0, and the source line when one is known; empty when no symbol of that
    // section lies at or below the offset.
    std::string Describe(uint32_t section, uint32_t offset) const;

private:
    void ParseLine(const std::string& line);

    std::map<Key, std::string> symbols_;
    std::map<Key, LineRecord> lines_;
    std::string currentSource_;
};

// Replaces every logical address "ssss:oooooooo" of the report that lies in the
// program's own module and that the map knows a symbol for by the symbol's text;
// the rest stays as it is. program is the module's file name as the report names
// it: behind a frame's address, or on the "Module: " line before the fault's
// "Logical Address: ". An address in any other module (a library) keeps its numbers.
void LookupMapFileSymbol(std::string& report, const MapFile& map, const std::string& program);

}  // namespace Tamo
