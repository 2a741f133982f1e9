#pragma once
// The crash report's text, built the same way in the signal handler and in the
// reporter: into a fixed buffer, with its own number formatting and no allocation.
#include <cstddef>
#include <cstdint>

namespace Platform::Crash {
struct FaultFacts;
struct ModuleSnapshot;
}  // namespace Platform::Crash

namespace Tamo {

// A bounded text: what does not fit is dropped, the text stays terminated.
class ReportText {
public:
    ReportText(char* buffer, size_t capacity);
    void Add(const char* text);
    void Add(const char* text, size_t length);
    void Char(char c);
    // Hexadecimal, at least width digits, upper or lower case.
    void Hex(uint64_t value, int width = 1, bool upper = true);
    // Decimal, at least width digits (zero-padded).
    void Dec(uint64_t value, int width = 1);
    const char* Text() const { return buffer_; }
    size_t Size() const { return size_; }
    void Clear();

private:
    void Number(uint64_t value, unsigned base, int width, const char* digits);

    char* buffer_;
    size_t capacity_;
    size_t size_ = 0;
};

// The name of an exception code in the report's table, null when it has none.
const char* ExceptionName(uint32_t code);

// "Exception: <name> (code 0x<code>) at address <address> in thread <thread>\r\n",
// or the unknown-exception line for a code outside the table.
void AddExceptionLine(ReportText& text, uint32_t code, uintptr_t address, uint32_t thread);

// The part after the last '\' or '/'; the whole path when it has neither.
const char* GetFileNamePart(const char* path);

// The hexadecimal digits of text[0 .. length) as a number; false at the first
// other character (value is then what was read before it) or when length is 0.
bool ParseHexNumber(const char* text, size_t length, uint32_t* value);

// What the application publishes for the report's own lines.
struct CrashInfoFields {
    const char* productName = "";
    const char* productVersion = "";
    uint32_t secondsLoaded = 0;
    bool windowed = true;
    uint32_t mainThreadId = 0;
};
// "Product: …\r\nVersion: …\r\nTime Loaded: hh:mm:ss\r\nFullscreen: No|Yes\r\n
// Primary ThreadId: <hex>\r\n".
void AddCrashInfoText(ReportText& text, const CrashInfoFields& fields);

// The registers in the report's line layout (x86-64).
void AddRegisterLines(ReportText& text, const Platform::Crash::FaultFacts& facts);

// "Linux Ver: <release> Build <version>\r\n" and, when given, the SDL version as
// the display and sound lines.
void AddSystemInfoText(ReportText& text, const char* sdlVersion);

// The module line, the logical address and the blank line after them, and the
// report title ("Exception at ssss:oooooooo") into title. Addresses are looked up
// in modules, or in this process's table when it is null.
void AddModuleLines(ReportText& text, ReportText& title, uintptr_t address,
                    const Platform::Crash::ModuleSnapshot* modules = nullptr);

// The stack along the saved frame pointers: one line per frame.
void AddFrameWalk(ReportText& text, const Platform::Crash::FaultFacts& facts,
                  const Platform::Crash::ModuleSnapshot* modules = nullptr);

}  // namespace Tamo
