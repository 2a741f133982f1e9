// Map files lie beside the program and may be damaged: parsing and replacing must
// never crash, and a report without any logical address stays as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/diagnostics/MapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    Tamo::MapFile map;
    map.Parse(input);
    // The input as a report too: its addresses meet its own symbols where a frame or
    // fault line names the program, whose name is the input's last line.
    const size_t lastLine = input.rfind('\n');
    const std::string program = lastLine == std::string::npos ? "hov" : input.substr(lastLine + 1);
    std::string report = input;
    Tamo::LookupMapFileSymbol(report, map, program);
    std::string plain = "no address here\r\n";
    Tamo::LookupMapFileSymbol(plain, map, program);
    if (plain != "no address here\r\n")
        std::abort();
    return 0;
}
