#pragma once
// Narrow text inside the program is Windows-1252; the desktop speaks UTF-8.
// All 256 bytes survive a round trip (the five unassigned ones map to U+0081,
// U+008D, U+008F, U+0090 and U+009D); characters with no byte are dropped.
#include <string>
#include <string_view>

namespace Platform {

std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

// One Windows-1252 character as a Unicode code point, and back (-1 when none).
char32_t Cp1252ToCodePoint(unsigned char byte);
int CodePointToCp1252(char32_t codePoint);

}  // namespace Platform
