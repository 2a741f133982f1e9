/*
 * Converts, compares, trims, formats and parses 8-bit strings, and takes file paths apart or joins
 * them. Most functions are independent and return new strings; the file system is reached only by
 * PathExists and MakeFolders. FormatString and DebugPrint collect their arguments for
 * FormatStringV, which does the formatting and leaves a record on the calling thread for
 * LastFormatTrace. The parsers return success separately from the value, and clear the value
 * before they read anything.
 */
#include "framework/util/StringHelpers.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "platform/files/Files.h"
#include "platform/system/DebugOutput.h"

namespace Tamo {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::size_t LastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

// std::tolower is defined only for EOF and unsigned char values, so a byte above 127, negative in
// a signed char, goes through unsigned char first. The unsigned result lets LessIgnoringCase sort
// such bytes after ASCII.
unsigned char LowerByte(char c) {
    return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

constexpr std::size_t kStackFormatSize = 160;
// Doubling stops once the buffer reaches this, so the last size is 1310720.
constexpr std::size_t kFormatDoublingLimit = 1000000;

// One record per thread, so formatting elsewhere cannot replace it between a call and its
// LastFormatTrace. FormatString and DebugPrint overwrite it too.
thread_local FormatTrace tLastFormat;

}  // namespace

std::string ToUpper(const std::string& text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string ToLower(const std::string& text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The step through unsigned char keeps byte 0xE9 at 233; widening a signed char directly would
// give a negative code, which ToNarrow rejects.
std::wstring ToWide(const std::string& text) {
    std::wstring result;
    result.reserve(text.size());
    for (char c : text)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return result;
}

std::string ToNarrow(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        // wchar_t is signed here; anything outside 0..255 has no byte of its own.
        if (c < 0 || c > 255)
            return std::string();
        result.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string TrimSpaces(const std::string& text) {
    static const char kWhite[] = " \t\n\v\f\r";
    std::size_t first = text.find_first_not_of(kWhite);
    // Taken for empty and all-white texts. Past this point one kept character exists, so the
    // search from the end cannot fail.
    if (first == std::string::npos)
        return std::string();
    std::size_t last = text.find_last_not_of(kWhite);
    return text.substr(first, last - first + 1);
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = LowerByte(a[i]);
        unsigned char cb = LowerByte(b[i]);
        if (ca != cb)
            return ca < cb;
    }
    // With equal common parts the shorter text sorts first: "ab" before "ABC". Texts differing
    // only in case are less in neither direction, so an ordered container using this order treats
    // them as one key.
    return a.size() < b.size();
}

int FindIgnoringCase(const std::string& text, const std::string& part) {
    // The size test must precede the subtraction below, which is unsigned and would wrap for a
    // part longer than the text.
    if (part.size() > text.size() || text.empty())
        return -1;
    std::size_t lastStart = text.size() - part.size();
    for (std::size_t i = 0; i <= lastStart; ++i) {
        std::size_t k = 0;
        while (k < part.size() && LowerByte(text[i + k]) == LowerByte(part[k]))
            ++k;
        if (k == part.size())
            return static_cast<int>(i);
    }
    return -1;
}

bool PathExists(const std::string& path) {
    Platform::Files::DirectorySearch search;
    Platform::Files::FindRecord record;
    bool found = search.First(path, record);
    search.End();
    return found;
}

// Parents are made before children: "C:\a\b" asks for "C:\a", then the whole path. The scan starts
// at 1 so that a leading separator does not ask for a folder with an empty name.
void MakeFolders(const std::string& path) {
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (!IsSeparator(path[i]))
            continue;
        // A drive prefix such as "C:" names no folder; here it would make one.
        if (i == 2 && path[1] == ':')
            continue;
        Platform::Files::MakeFolder(path.substr(0, i));
    }
    if (!path.empty())
        Platform::Files::MakeFolder(path);
}

std::string GetFolderOf(const std::string& path) {
    std::size_t sep = LastSeparator(path);
    return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

std::string GetFileBaseName(const std::string& path) {
    std::size_t sep = LastSeparator(path);
    std::size_t start = sep == std::string::npos ? 0 : sep + 1;
    std::size_t dot = path.find_last_of('.');
    // A dot before start belongs to a folder name: in "a.b\c" the dot is at 1 and start is 4, so
    // the result is "c". Only the last extension goes: "a.tar.gz" gives "a.tar".
    if (dot != std::string::npos && dot >= start)
        return path.substr(start, dot - start);
    return path.substr(start);
}

// Removes one separator at most, so "a\\" with two keeps the first.
std::string StripTrailingSeparator(const std::string& path) {
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string EnsureTrailingSeparator(const std::string& path) {
    // An empty path stays empty; a lone separator would name the root instead.
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + '\\';
}

bool IsWindows9x() {
    return false;
}

// GetDataFolder and SetDataFolder live in Globals.cpp beside the folder they keep.

std::string FormatString(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string result = FormatStringV(format, arguments);
    va_end(arguments);
    return result;
}

std::string FormatStringV(const char* format, va_list arguments) {
    // Reset first, so a formatting error or a short result does not leave the figures of an
    // earlier call.
    tLastFormat = FormatTrace{0, kStackFormatSize};

    // One byte beyond the bound for the terminator: a result of exactly 160
    // characters still fits the first buffer.
    char stackBuffer[kStackFormatSize + 1];
    va_list copy;
    // Formatting consumes an argument list, so each pass reads its own copy and the original stays
    // fresh for the second pass.
    va_copy(copy, arguments);
    int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    std::size_t needed = static_cast<std::size_t>(length);
    if (needed <= kStackFormatSize)
        return std::string(stackBuffer, needed);

    // The formatter reports the full length, so the loop of doublings becomes one
    // jump to the first size that holds it (or to the last size, where it is cut).
    std::size_t size = kStackFormatSize;
    // For 500 characters the size goes 160, 320, 640 and stops there.
    while (size < needed && size < kFormatDoublingLimit)
        size *= 2;
    std::string result(size, '\0');
    va_copy(copy, arguments);
    // The extra byte is the terminator, written where the string keeps its own, so size characters
    // of text fit.
    std::vsnprintf(result.data(), size + 1, format, copy);
    va_end(copy);
    // Drops the unused tail, for example from 640 to 500. When the text was cut, the full size is
    // kept.
    result.resize(needed < size ? needed : size);
    tLastFormat = FormatTrace{1, size};
    return result;
}

FormatTrace LastFormatTrace() {
    return tLastFormat;
}

void DebugPrint(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatStringV(format, arguments);
    va_end(arguments);
    Platform::OutputDebugText(text);
}

bool ParseInt(const std::string& text, int& value) {
    value = 0;
    if (text.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Unsigned so that overflow wraps as in 32-bit arithmetic instead of being
    // undefined.
    uint32_t result = 0;
    uint32_t base = 10;
    for (; i < text.size(); ++i) {
        char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            // The prefix letter counts only at index 1 with nothing but a zero or a minus sign
            // before it: "0x1f" gives 31 and "-x1f" gives -31, while "x1f" and "5x1" fail.
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else if ((c == 'x' || c == 'X') && i == 1 && result == 0) {
            base = 16;
            continue;
        } else {
            return false;
        }
        // 4294967295 leaves all bits set and comes out as -1.
        result = result * base + digit;
    }
    if (negative)
        result = 0u - result;
    value = static_cast<int>(result);
    return true;
}

// One index runs through both loops: the first reads whole digits and steps past the dot, the
// second adds the fraction. For "-12.5" they give 12, then 12 + 5 * 0.1, and the sign is applied
// last. A second dot fails in the second loop. The decimal mark is a dot whatever the locale.
bool ParseDouble(const std::string& text, double& value) {
    value = 0.0;
    if (text.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    double result = 0.0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            ++i;
            break;
        }
        if (c < '0' || c > '9')
            return false;
        result = result * 10.0 + (c - '0');
    }
    double scale = 0.1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return false;
        result += (c - '0') * scale;
        scale /= 10.0;
    }
    value = negative ? -result : result;
    return true;
}

std::string ResolvePath(const std::string& path, const std::string& baseFolder) {
    // A path with a drive is returned untouched, its separators included.
    if (path.size() >= 2 && path[1] == ':')
        return path;

    char separator = '/';
    // One backslash in either text is enough to write the whole result with backslashes.
    if (path.find('\\') != std::string::npos || baseFolder.find('\\') != std::string::npos)
        separator = '\\';

    std::string drive;
    std::string base = baseFolder;
    // The drive is set aside so that folding ".." cannot remove it.
    if (base.size() >= 2 && base[1] == ':') {
        drive = base.substr(0, 2);
        base.erase(0, 2);
    }
    if (!base.empty() && !IsSeparator(base.back()))
        base += separator;

    std::string rest = path;
    while (!base.empty()) {
        // Only components followed by a separator are examined, so a final name, even "..", is
        // appended as it stands.
        std::size_t sep = rest.find_first_of("\\/");
        if (sep == std::string::npos)
            break;
        std::string component = rest.substr(0, sep);
        rest.erase(0, sep + 1);

        if (component == "..") {
            // The base's last component sits between the separator before its
            // trailing one (or the start) and that trailing separator.
            std::size_t trailing = base.size() - 1;
            // For base "\a\b\" the trailing separator is at 4 and the one before at 2, so start is
            // 3 and erasing leaves "\a\". With "C:" in front, "..\x.txt" thus becomes
            // "C:\a\x.txt".
            std::size_t before =
                trailing == 0 ? std::string::npos : base.find_last_of("\\/", trailing - 1);
            std::size_t start = before == std::string::npos ? 0 : before + 1;
            // A base that already ends in ".." has no named folder to remove, so another ".." is
            // added.
            if (base.compare(start, trailing - start, "..") == 0 && trailing - start == 2) {
                base += "..";
                base += separator;
            } else {
                base.erase(start);
            }
        } else if (component == ".") {
            // nothing to fold
        } else if (component.empty()) {
            // The path began with a separator: it replaces the base folders but keeps the drive,
            // so "\x" against "C:\a" gives "C:\x".
            base.assign(1, separator);
            break;
        } else {
            // The first ordinary name ends the folding; any ".." after it stays in the result.
            base += component;
            base += separator;
            break;
        }
    }

    std::string result = drive + base + rest;
    char other = separator == '\\' ? '/' : '\\';
    for (char& c : result)
        if (c == other)
            c = separator;
    return result;
}

// Plain comparisons with no locale or library call, which is what keeps it usable in a signal
// handler.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace Tamo
