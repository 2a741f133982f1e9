#pragma once
// Symbolic names of the display, 3-D and sound result codes, for log lines and
// error texts ("<call>: <name>"). The platform keeps the names beside the codes.
#include <cstdint>
#include <string>

#include "platform/display/ResultCodes.h"

namespace Tamo {

// The name of a named failure code; any other code (0 included) as "%x".
inline std::string DirectXErrorName(int32_t code) {
    return Platform::Display::ResultName(code);
}

}  // namespace Tamo
