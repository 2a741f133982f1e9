#pragma once
// The one formatter of game texts. A game text is data, so its conversions are
// checked against the arguments the caller passes before anything is formatted.
#include <string>
#include <variant>
#include <vector>

using HovTextArgument = std::variant<int, std::string>;

// Formats `format` printf-style with the arguments. Conversions allowed: %% and
// %d / %i / %u / %x / %X / %c (an int) and %s (a text), each with optional flags
// "-+ 0#", a width and a precision of up to three digits each. When a conversion is of
// another kind, does not match its argument's type, or the counts differ, the
// format comes back unformatted. Lengths are bounded only by memory.
std::string HovFormatText(const std::string& format, const std::vector<HovTextArgument>& arguments);
