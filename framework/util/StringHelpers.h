#pragma once
// Text, path and formatting helpers shared by the framework and the game. Narrow
// strings are the program's 8-bit encoding throughout; paths may use '\' or '/'.
#include <cstdarg>
#include <cstddef>
#include <string>

namespace Tamo {

// Case mapping of the C run time; in the program's locale only A-Z and a-z change.
std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);

// Each byte becomes the wide character with the same code.
std::wstring ToWide(const std::string& text);
// The inverse of ToWide: codes 0..255 become that byte; a text with any code above
// 255 cannot be represented and yields an empty text.
std::string ToNarrow(const std::wstring& text);

// Without leading and trailing space, tab, line feed, vertical tab, form feed and
// carriage return.
std::string TrimSpaces(const std::string& text);

// Both sides folded to lower case, then compared as unsigned bytes.
bool LessIgnoringCase(const std::string& a, const std::string& b);
struct LessIgnoringCaseOrder {
    bool operator()(const std::string& a, const std::string& b) const {
        return LessIgnoringCase(a, b);
    }
};
// Index of the first occurrence of part, ignoring case; -1 when absent. An empty part
// is found at 0 in a non-empty text and nowhere in an empty one.
int FindIgnoringCase(const std::string& text, const std::string& part);

// True when a directory search for the path finds a file or folder.
bool PathExists(const std::string& path);
// Creates every folder along the path, then the path itself; failures are ignored.
void MakeFolders(const std::string& path);
// The part before the last separator; empty when there is none.
std::string GetFolderOf(const std::string& path);
// The part after the last separator, without its last extension.
std::string GetFileBaseName(const std::string& path);
std::string StripTrailingSeparator(const std::string& path);
// Appends '\' unless the path is empty or already ends in a separator.
std::string EnsureTrailingSeparator(const std::string& path);

// Windows 9x took other code paths for windows; never the case here.
bool IsWindows9x();

// The application-data folder: empty until set, and then always ending in a
// separator. Set during start-up on the main thread, read from any thread after.
std::string GetDataFolder();
void SetDataFolder(const std::string& path);

// printf-style formatting into a new text. Meant for formats written in the program;
// texts built from outside input go through the game's checked text formatter.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Up to 160 characters are formatted on the stack; longer texts go to a heap buffer
// of the next size in 320, 640, ... 1310720, and a text longer than that is cut.
std::string FormatStringV(const char* format, va_list arguments)
    __attribute__((format(printf, 1, 0)));
// FormatStringV, then to the debugger output.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What the last FormatStringV call on this thread did: how many heap buffers it
// formatted into and the size of the last buffer (160 when the stack one sufficed).
struct FormatTrace {
    int heapPasses = 0;
    std::size_t bufferSize = 0;
};
FormatTrace LastFormatTrace();

// Strict parsers: no white space, no '+'. ParseInt takes decimal or 0x hexadecimal
// (also -x1f) and wraps like 32-bit arithmetic; ParseDouble takes digits with at most
// one '.', no exponent. On failure the out value is 0.
bool ParseInt(const std::string& text, int& value);
// The value of one hexadecimal digit (0-9, A-F, a-f); -1 for any other character.
// Signal-safe.
int HexDigitValue(char c);
bool ParseDouble(const std::string& text, double& value);

// Makes path absolute against baseFolder, folding only the leading "." and ".."
// components, and writes every separator the way the path (else the base) does.
std::string ResolvePath(const std::string& path, const std::string& baseFolder);

}  // namespace Tamo
