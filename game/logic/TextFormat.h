#pragma once
// The one formatter of game texts. A game text is data, so its conversions are
// checked against the arguments before anything is formatted.
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

using HovTextArgument = std::variant<int, std::string>;

// Formats `format` printf-style. Allowed: %% and %d %i %u %x %X %c (an int) and %s (a
// text), each with flags "-+ 0#" and a width and a precision of at most three digits.
// Refused: a conversion whose argument is of the other kind, %n, '*', '$', length
// modifiers, other conversions, and more conversions than arguments; a refused format
// comes back unformatted. Fewer conversions than arguments is fine. A %c of 0 ends
// the result, as C strings do. The result is always a new string.
std::string FormatText(const std::string& format, const std::vector<HovTextArgument>& arguments);
// The same, telling whether the format was refused.
bool TryFormatText(const std::string& format, const std::vector<HovTextArgument>& arguments,
                   std::string& result);

// The kinds the callers of text n pass, one letter per argument ('i' an int, 's' a
// text); null for a text that is shown as it is. Its conversions must be a prefix.
const char* TextSignature(int n);
// Whether `text` may stand as text n: its conversions (%c counts as 'i') form a prefix
// of the signature, or, without a signature, it holds no '%'. The reason when not.
bool CheckTextAgainstSignature(int n, const std::string& text, std::string* why = nullptr);

// Text n of the table formatted with the arguments (ints and texts). Arguments whose
// kinds differ from the signature assert in debug builds and are logged; a refused
// text comes back unformatted, logged once per number.
std::string FormatTableText(int n, const std::vector<HovTextArgument>& arguments);
// The numbers of the texts whose callers passed other kinds than their signatures
// since the start, in order, each once: whole runs of a release build check that
// none was.
std::vector<int> TextsCalledWithOtherKinds();

namespace HovTextDetail {
inline HovTextArgument ToArgument(const std::string& text) {
    return text;
}
inline HovTextArgument ToArgument(const char* text) {
    return std::string(text);
}
template <class T>
requires std::is_integral_v<T> HovTextArgument ToArgument(T value) {
    return static_cast<int>(value);
}
}  // namespace HovTextDetail

template <class... Arguments>
std::string FormatText(int n, const Arguments&... arguments) {
    return FormatTableText(n, {HovTextDetail::ToArgument(arguments)...});
}
