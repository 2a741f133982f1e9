/*
 * Fills a printf-style format from a list of typed arguments. Each conversion is parsed and
 * matched with its argument's type before it reaches snprintf, which could not check this itself.
 * Whatever does not fit, be it a malformed conversion, a wrong type or a wrong number of
 * arguments, returns the format unchanged and drops the output built so far.
 */
#include "game/app/TextFormat.h"

#include <cstdio>
#include <string_view>

std::string HovFormatText(const std::string& format,
                          const std::vector<HovTextArgument>& arguments) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        std::size_t start = i++;
        while (i < format.size() && std::string_view("-+ 0#").find(format[i]) != std::string::npos)
            ++i;
        // A width and a precision of at most three digits each.
        auto digits = [&] {
            // No digits at all is accepted too; "%1234d" is refused. A '*' is not taken as a width
            // and ends up refused as an unknown kind.
            std::size_t first = i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                ++i;
            return i - first <= 3;
        };
        if (!digits())
            return format;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!digits())
                return format;
        }
        if (i >= format.size())
            return format;
        char kind = format[i];
        // Only a bare "%%" gives a percent sign; "%5%" goes on and is refused below.
        if (kind == '%' && i == start + 1) {
            out += '%';
            continue;
        }
        std::string conversion = format.substr(start, i - start + 1);
        if (next >= arguments.size())
            return format;
        const HovTextArgument& argument = arguments[next++];
        char buffer[1024];
        if (kind == 's') {
            const std::string* text = std::get_if<std::string>(&argument);
            if (text == nullptr)
                return format;
            // The first call only measures, since a string may be longer than any fixed buffer.
            // The extra character holds the terminator and is cut off again.
            int length = std::snprintf(nullptr, 0, conversion.c_str(), text->c_str());
            if (length < 0)
                return format;
            std::string piece(static_cast<std::size_t>(length) + 1, '\0');
            std::snprintf(piece.data(), piece.size(), conversion.c_str(), text->c_str());
            piece.resize(static_cast<std::size_t>(length));
            out += piece;
        } else if (std::string_view("diuxXc").find(kind) != std::string::npos) {
            const int* number = std::get_if<int>(&argument);
            if (number == nullptr)
                return format;
            // Three digits of width or precision always fit the buffer.
            int length = std::snprintf(buffer, sizeof buffer, conversion.c_str(), *number);
            if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer)
                return format;
            out.append(buffer, static_cast<std::size_t>(length));
        } else {
            // Length modifiers end here as well: "%ld" is refused, because an int is what would be
            // passed.
            return format;
        }
    }
    // Unused arguments count as a mismatch: "%d" with two numbers comes back as "%d".
    if (next != arguments.size())
        return format;
    return out;
}
