#pragma once
// Symbolic names of the display, 3-D and sound result codes, for log lines and
// error texts ("<call>: <name>").
#include <cstdint>
#include <string>

namespace Tamo {

// The name of a named failure code; any other code (0 included) as "%x".
std::string DirectXErrorName(int32_t code);

}  // namespace Tamo
