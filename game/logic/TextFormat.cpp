#include "game/logic/TextFormat.h"

#include <cassert>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <set>
#include <string_view>

#include "framework/util/StringHelpers.h"
#include "game/logic/TextTable.h"

namespace {

// One conversion of a format: where it starts and ends, and its letter.
struct Conversion {
    std::size_t start = 0;
    std::size_t end = 0;  // one past the letter
    char letter = 0;
};

// Reads the conversion that starts at format[i] == '%'. False when it is not one of
// the allowed forms.
bool ReadConversion(const std::string& format, std::size_t i, Conversion& conversion) {
    conversion.start = i++;
    while (i < format.size() && std::string_view("-+ 0#").find(format[i]) != std::string::npos)
        ++i;
    auto digits = [&] {
        std::size_t first = i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            ++i;
        return i - first <= 3;
    };
    if (!digits())
        return false;
    if (i < format.size() && format[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i >= format.size())
        return false;
    conversion.letter = format[i];
    conversion.end = i + 1;
    if (conversion.letter == '%')
        return conversion.end == conversion.start + 2;
    return std::string_view("diuxXcs").find(conversion.letter) != std::string_view::npos;
}

char KindOf(char letter) {
    return letter == 's' ? 's' : 'i';
}

// Per text number, the kinds its callers pass.
struct Signature {
    int first;
    int last;
    const char* kinds;
};

// Every text the game formats, with the kinds of the values it passes (s a string,
// i a number); the content lint checks the texts against this table.
constexpr Signature kSignatures[] = {
    {2, 2, "s"},         {3, 3, "ss"},       {4, 5, "s"},        {6, 6, "is"},
    {9, 9, "iiiii"},     {10, 10, "s"},      {20, 21, "si"},     {38, 39, "iis"},
    {40, 40, "iiis"},    {95, 95, "sisii"},  {98, 98, "sis"},    {109, 109, "s"},
    {115, 115, "s"},     {117, 118, "si"},   {119, 119, "s"},    {120, 120, "si"},
    {168, 168, "si"},    {169, 171, "s"},    {172, 180, "si"},   {182, 182, "si"},
    {194, 194, "ss"},    {195, 195, "si"},   {196, 196, "is"},   {220, 221, "si"},
    {222, 223, "i"},     {227, 228, "si"},   {229, 229, "s"},    {245, 249, "s"},
    {258, 258, "ss"},    {272, 272, "s"},    {273, 273, "is"},   {274, 274, "i"},
    {282, 282, "ss"},    {283, 283, "is"},   {284, 284, "i"},    {286, 288, "i"},
    {304, 305, "s"},     {314, 315, "s"},    {316, 317, "ss"},   {318, 318, "sss"},
    {320, 320, "i"},     {322, 322, "s"},    {323, 325, "is"},   {326, 327, "sis"},
    {328, 329, "is"},    {330, 330, "is"},   {331, 331, "sis"},  {332, 332, "is"},
    {333, 333, "sis"},   {336, 336, "sis"},  {337, 340, "s"},    {341, 341, "si"},
    {342, 342, "s"},     {344, 345, "is"},   {347, 347, "is"},   {348, 348, "i"},
    {349, 349, "is"},    {350, 350, "s"},    {351, 351, "is"},   {353, 353, "s"},
    {355, 355, "ss"},    {357, 357, "ss"},   {362, 362, "s"},    {386, 392, "i"},
    {393, 393, "is"},    {398, 398, "s"},    {400, 400, "si"},   {401, 401, "i"},
    {402, 402, "is"},    {403, 403, "sis"},  {404, 404, "is"},   {405, 405, "s"},
    {408, 408, "i"},     {409, 412, "ss"},   {414, 414, "ss"},   {415, 415, "s"},
    {417, 417, "sss"},   {419, 419, "sss"},  {420, 420, "ssss"}, {422, 422, "sss"},
    {423, 423, "si"},    {424, 424, "i"},    {425, 425, "si"},   {426, 427, "sssis"},
    {428, 428, "sssii"}, {431, 432, "s"},    {433, 433, "i"},    {434, 435, "s"},
    {437, 439, "i"},     {441, 441, "is"},   {443, 443, "s"},    {444, 444, "ssis"},
    {445, 445, "s"},     {446, 447, "sss"},  {487, 488, "isi"},  {489, 492, "is"},
    {493, 494, "ii"},    {495, 496, "is"},   {497, 500, "i"},    {501, 501, "is"},
    {502, 502, "i"},     {507, 508, "siss"}, {518, 519, "s"},    {520, 521, "ss"},
    {523, 523, "s"},     {526, 526, "ss"},   {527, 527, "ssi"},  {528, 529, "si"},
    {530, 531, "is"},    {532, 533, "sis"},  {534, 534, "s"},    {535, 536, "sisi"},
    {537, 537, "is"},    {538, 538, "sis"},  {540, 541, "s"},    {542, 543, "iss"},
    {544, 544, "iiss"},  {545, 546, "is"},   {547, 547, "isi"},  {548, 548, "s"},
    {549, 552, "si"},    {553, 553, "ss"},   {554, 555, "sss"},  {557, 558, "sss"},
    {560, 560, "ss"},    {561, 561, "s"},    {562, 562, "is"},   {563, 563, "s"},
};

std::mutex gLogLock;
std::set<int> gLoggedNumbers;
std::set<int> gOtherKinds;

void LogOnce(int n, const char* what) {
    std::lock_guard<std::mutex> guard(gLogLock);
    if (gLoggedNumbers.insert(n).second)
        Tamo::DebugPrint("FormatText: text %d %s\n", n, what);
}

}  // namespace

bool TryFormatText(const std::string& format, const std::vector<HovTextArgument>& arguments,
                   std::string& result) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        Conversion conversion;
        if (!ReadConversion(format, i, conversion))
            return false;
        i = conversion.end - 1;
        if (conversion.letter == '%') {
            out += '%';
            continue;
        }
        if (next >= arguments.size())
            return false;
        const HovTextArgument& argument = arguments[next++];
        // A bare conversion needs no printf: most game texts have only those.
        const bool bare = conversion.end == conversion.start + 2;
        if (conversion.letter == 's') {
            const std::string* text = std::get_if<std::string>(&argument);
            if (text == nullptr)
                return false;
            if (bare) {
                // Up to its first NUL, as printf would take it.
                out.append(text->c_str());
                continue;
            }
            std::string spec = format.substr(conversion.start, conversion.end - conversion.start);
            int length = std::snprintf(nullptr, 0, spec.c_str(), text->c_str());
            if (length < 0)
                return false;
            std::string piece(static_cast<std::size_t>(length) + 1, '\0');
            std::snprintf(piece.data(), piece.size(), spec.c_str(), text->c_str());
            piece.resize(static_cast<std::size_t>(length));
            out += piece;
            continue;
        }
        const int* number = std::get_if<int>(&argument);
        if (number == nullptr)
            return false;
        // A NUL ends the text, as it would a C string.
        if (conversion.letter == 'c' && static_cast<char>(*number) == '\0') {
            result = std::move(out);
            return true;
        }
        if (bare && (conversion.letter == 'd' || conversion.letter == 'i')) {
            char digits[16];
            auto [end, error] = std::to_chars(digits, digits + sizeof digits, *number);
            out.append(digits, end);
            continue;
        }
        std::string spec = format.substr(conversion.start, conversion.end - conversion.start);
        char buffer[1100];
        // Three digits of width or precision always fit.
        int length = std::snprintf(buffer, sizeof buffer, spec.c_str(), *number);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer)
            return false;
        out.append(buffer, static_cast<std::size_t>(length));
    }
    result = std::move(out);
    return true;
}

std::string FormatText(const std::string& format, const std::vector<HovTextArgument>& arguments) {
    std::string result;
    if (!TryFormatText(format, arguments, result))
        return format;
    return result;
}

const char* TextSignature(int n) {
    for (const Signature& signature : kSignatures)
        if (n >= signature.first && n <= signature.last)
            return signature.kinds;
    return nullptr;
}

bool CheckTextAgainstSignature(int n, const std::string& text, std::string* why) {
    const char* signature = TextSignature(n);
    auto fail = [&](const std::string& reason) {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    if (signature == nullptr) {
        if (text.find('%') != std::string::npos)
            return fail("holds '%' but takes no arguments");
        return true;
    }
    const std::string kinds = signature;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        Conversion conversion;
        if (!ReadConversion(text, i, conversion))
            return fail("a conversion the formatter refuses at " + std::to_string(i));
        i = conversion.end - 1;
        if (conversion.letter == '%')
            continue;
        if (next >= kinds.size())
            return fail("more conversions than the callers' " + kinds);
        if (KindOf(conversion.letter) != kinds[next])
            return fail("conversion " + std::to_string(next + 1) + " is not of kind " +
                        kinds[next]);
        ++next;
    }
    return true;
}

std::string FormatTableText(int n, const std::vector<HovTextArgument>& arguments) {
    const char* signature = TextSignature(n);
    std::string kinds;
    for (const HovTextArgument& argument : arguments)
        kinds += std::holds_alternative<int>(argument) ? 'i' : 's';
    if (kinds != (signature == nullptr ? "" : signature)) {
        {
            std::lock_guard<std::mutex> guard(gLogLock);
            gOtherKinds.insert(n);
        }
        LogOnce(n, "called with other kinds than its signature");
        assert(!"FormatText: the arguments differ from the text's signature");
    }
    std::string format = GetString(n);
    std::string result;
    if (!TryFormatText(format, arguments, result)) {
        LogOnce(n, "refused by the formatter");
        return format;
    }
    return result;
}

std::vector<int> TextsCalledWithOtherKinds() {
    std::lock_guard<std::mutex> guard(gLogLock);
    return std::vector<int>(gOtherKinds.begin(), gOtherKinds.end());
}
