// Settings files come from disk and may be damaged or edited by hand: parsing must
// never crash, and whatever parses must survive a write and a read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/files/SettingsFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Format = Platform::SettingsFormat;
    Format::Tree first;
    if (!Format::Parse(std::string_view(reinterpret_cast<const char*>(data), size), first)) {
        if (!first.keys.empty())
            std::abort();  // a failed parse leaves nothing behind
        return 0;
    }
    const std::string bytes = Format::Serialise(first);
    Format::Tree second;
    if (!Format::Parse(bytes, second))
        std::abort();
    if (!(first == second))
        std::abort();
    if (Format::Serialise(second) != bytes)
        std::abort();
    return 0;
}
