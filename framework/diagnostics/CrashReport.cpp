/*
 * Assembles the crash report's text and its title in buffers the caller owns. BuildCrashReport
 * sets the order: exception, module and logical address, stack walk, registers, system, then the
 * product lines if an application existed. Its namer decides the mode: without one the stack is
 * walked live in this process under a guard, with one the frames recorded in the facts are printed
 * and addresses are looked up in the recorded modules. Module paths and walked frames sit in
 * function-static buffers, so only one report can be built at a time.
 */
#include "framework/diagnostics/CrashReport.h"

#include "framework/diagnostics/CrashFacts.h"

#include <sys/utsname.h>

#include <cstring>

#include "framework/util/StringHelpers.h"
#include "platform/crash/Crash.h"

namespace Tamo {

namespace {

struct NamedCode {
    uint32_t code;
    const char* name;
};

// Searched in this order.
constexpr NamedCode kExceptionNames[] = {
    {0x40000005u, "Segment Notification"},
    {0x80000003u, "Breakpoint"},
    {0x80000004u, "Single step"},
    {0x00000000u, "Wait 0"},
    {0x00000080u, "Abandoned Wait 0"},
    {0x000000C0u, "User APC"},
    {0x00000102u, "Timeout"},
    {0x00000103u, "Pending"},
    {0x80000001u, "Guard Page Violation"},
    {0x80000002u, "Data Type Misalignment"},
    {0xC0000005u, "Access Violation"},
    {0xC0000006u, "In Page Error"},
    {0xC0000017u, "No Memory"},
    {0xC000001Du, "Illegal Instruction"},
    {0xC0000025u, "Noncontinuable Exception"},
    {0xC0000026u, "Invalid Disposition"},
    {0xC000008Cu, "Array Bounds Exceeded"},
    {0xC000008Du, "Float Denormal Operand"},
    {0xC000008Eu, "Divide by Zero"},
    {0xC000008Fu, "Float Inexact Result"},
    {0xC0000090u, "Float Invalid Operation"},
    {0xC0000091u, "Float Overflow"},
    {0xC0000092u, "Float Stack Check"},
    {0xC0000093u, "Float Underflow"},
    {0xC0000094u, "Integer Divide by Zero"},
    {0xC0000095u, "Integer Overflow"},
    {0xC0000096u, "Privileged Instruction"},
    {0xC00000FDu, "Stack Overflow"},
    {0xC000013Au, "Ctrl+C Exit"},
};

// Two hex digits per byte, so an address is padded to 16 digits where pointers have 8 bytes.
constexpr int kAddressDigits = 2 * sizeof(uintptr_t);
constexpr size_t kMaxFrames = 64;

// The snapshot serves a report about another process, whose load addresses mean nothing in this
// one; null is for a report the crashed process builds about itself.
bool LogicalAddress(const Platform::Crash::ModuleSnapshot* modules, uintptr_t address, char* path,
                    size_t size, uint32_t* section, uintptr_t* offset) {
    if (modules)
        return Platform::Crash::GetLogicalAddressIn(*modules, address, path, size, section, offset);
    return Platform::Crash::GetLogicalAddress(address, path, size, section, offset);
}

// "ssss:oooooooo <module file>\r\n" for pc.
void AddWhere(ReportText& text, const Platform::Crash::ModuleSnapshot* modules, uintptr_t pc) {
    static char modulePath[260];
    uint32_t section = 0;
    uintptr_t offset = 0;
    LogicalAddress(modules, pc, modulePath, sizeof modulePath, &section, &offset);
    text.Hex(section, 4);
    text.Char(':');
    text.Hex(offset, 8);
    text.Char(' ');
    text.Add(GetFileNamePart(modulePath));
    text.Add("\r\n");
}

// The register that ends a line passes last, which leaves out the separating space before the line
// end.
void AddRegister(ReportText& text, const char* name, uint64_t value, bool last = false) {
    text.Add(name);
    text.Char(':');
    text.Hex(value, 16);
    if (!last)
        text.Char(' ');
}

}  // namespace

// A capacity of 0 is allowed: the buffer is then never touched and each Add returns at once.
ReportText::ReportText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (capacity_)
        buffer_[0] = '\0';
}

void ReportText::Clear() {
    size_ = 0;
    if (capacity_)
        buffer_[0] = '\0';
}

// Keeps size_ at capacity_ - 1 or below, so there is room for the terminator after each append.
// With capacity 8 and size 5 the room is 2: adding "abcd" stores "ab", size becomes 7 and the
// terminator goes to index 7. Further text is then dropped without an error.
void ReportText::Add(const char* text, size_t length) {
    // Without this test capacity_ - 1 would wrap around to a huge room.
    if (capacity_ == 0)
        return;
    const size_t room = capacity_ - 1 - size_;
    const size_t n = length < room ? length : room;
    std::memcpy(buffer_ + size_, text, n);
    size_ += n;
    buffer_[size_] = '\0';
}

// Null adds nothing, so a caller can pass on a missing text without testing it.
void ReportText::Add(const char* text) {
    if (text)
        Add(text, std::strlen(text));
}

void ReportText::Char(char c) {
    Add(&c, 1);
}

void ReportText::Number(uint64_t value, unsigned base, int width, const char* digits) {
    // 20 digits are enough for the largest 64-bit value in base 10, the smallest base used here;
    // base 16 needs 16.
    char out[20];
    int n = 0;
    // The digits come out lowest first, and the body runs at least once so that 0 prints as "0".
    do {
        out[n++] = digits[value % base];
        value /= base;
    } while (value && n < 20);
    // Zeros go in before the digits: Dec(5, 2) has n = 1, adds one zero and gives "05". Width is a
    // minimum and never cuts a number; padding stops at 32 characters in all.
    for (int pad = n; pad < width && pad < 32; ++pad)
        Char('0');
    // Reads the stored digits backwards: for 0x1F the array holds F, 1 and the text gets "1F".
    while (n)
        Char(out[--n]);
}

void ReportText::Hex(uint64_t value, int width, bool upper) {
    Number(value, 16, width, upper ? "0123456789ABCDEF" : "0123456789abcdef");
}

void ReportText::Dec(uint64_t value, int width) {
    Number(value, 10, width, "0123456789");
}

// A linear search for the exact code. Zero has an entry of its own, so it does not mean "no
// exception"; null is what sends AddExceptionLine to its unknown form.
const char* ExceptionName(uint32_t code) {
    for (const NamedCode& entry : kExceptionNames)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

void AddExceptionLine(ReportText& text, uint32_t code, uintptr_t address, uint32_t thread) {
    if (const char* name = ExceptionName(code)) {
        text.Add("Exception: ");
        text.Add(name);
        text.Add(" (code 0x");
    } else {
        text.Add("Unknown exception: (code 0x");
    }
    // The code is in lower case and unpadded, unlike the upper-case address and thread: 0xC0000005
    // reads "Access Violation (code 0xc0000005)".
    text.Hex(code, 1, false);
    text.Add(") at address ");
    text.Hex(address, kAddressDigits);
    text.Add(" in thread ");
    text.Hex(thread);
    text.Add("\r\n");
}

// Returns a pointer into path, not a copy, so it is good only as long as path is. A path that ends
// in a separator gives an empty name.
const char* GetFileNamePart(const char* path) {
    const char* part = path;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/')
            part = c + 1;
    return part;
}

bool ParseHexNumber(const char* text, size_t length, uint32_t* value) {
    *value = 0;
    if (length == 0)
        return false;
    // Each digit moves the earlier ones up by four bits: "1F" gives 1, then 0x1F.
    for (size_t i = 0; i < length; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return false;
        *value = (*value << 4) | static_cast<uint32_t>(digit);
    }
    return true;
}

void AddCrashInfoText(ReportText& text, const CrashInfoFields& fields) {
    text.Add("Product: ");
    text.Add(fields.productName);
    text.Add("\r\nVersion: ");
    text.Add(fields.productVersion);
    text.Add("\r\nTime Loaded: ");
    // Hours are not wrapped at 24, and two digits is only their minimum: 3725 seconds gives
    // 01:02:05, 360000 gives 100:00:00.
    text.Dec(fields.secondsLoaded / 3600, 2);
    text.Char(':');
    text.Dec((fields.secondsLoaded / 60) % 60, 2);
    text.Char(':');
    text.Dec(fields.secondsLoaded % 60, 2);
    text.Add("\r\nFullscreen: ");
    text.Add(fields.windowed ? "No" : "Yes");
    text.Add("\r\nPrimary ThreadId: ");
    text.Hex(fields.mainThreadId);
    text.Add("\r\n");
}

// The widths are fixed so that the columns line up from report to report; 16 digits hold any
// 64-bit register.
void AddRegisterLines(ReportText& text, const Platform::Crash::FaultFacts& facts) {
    const Platform::Crash::Registers& r = facts.registers;
    AddRegister(text, "RAX", r.rax);
    AddRegister(text, "RBX", r.rbx);
    AddRegister(text, "RCX", r.rcx);
    AddRegister(text, "RDX", r.rdx);
    AddRegister(text, "RSI", r.rsi);
    AddRegister(text, "RDI", r.rdi, true);
    text.Add("\r\n");
    AddRegister(text, "R8", r.r8);
    AddRegister(text, "R9", r.r9);
    AddRegister(text, "R10", r.r10);
    AddRegister(text, "R11", r.r11);
    AddRegister(text, "R12", r.r12);
    AddRegister(text, "R13", r.r13);
    AddRegister(text, "R14", r.r14);
    AddRegister(text, "R15", r.r15, true);
    text.Add("\r\nRIP:");
    text.Hex(r.rip, 16);
    text.Add(" RSP:");
    text.Hex(r.rsp, 16);
    text.Add("  RBP:");
    text.Hex(r.rbp, 16);
    text.Add("\r\n");
    const struct {
        const char* name;
        uint16_t value;
    } segments[] = {{"CS", r.cs}, {"SS", r.ss}, {"DS", r.ds},
                    {"ES", r.es}, {"FS", r.fs}, {"GS", r.gs}};
    for (size_t i = 0; i < 6; ++i) {
        text.Add(segments[i].name);
        text.Char(':');
        text.Hex(segments[i].value, 4);
        text.Add(i < 5 ? " " : "\r\n");
    }
    text.Add("Flags:");
    text.Hex(r.flags, 8);
    text.Add("\r\n\r\n");
}

void AddSystemInfoText(ReportText& text, const char* sdlVersion) {
    struct utsname system;
    // When uname fails the line is left out, and the rest of the report goes on.
    if (uname(&system) == 0) {
        text.Add("Linux Ver: ");
        text.Add(system.release);
        text.Add(" Build ");
        text.Add(system.version);
        text.Add("\r\n");
    }
    if (sdlVersion && *sdlVersion) {
        text.Add("DDraw Ver: ");
        text.Add(sdlVersion);
        text.Add("\r\nDSound Ver: ");
        text.Add(sdlVersion);
        text.Add("\r\n");
    }
}

// Text and title get the same section and offset, so the title alone identifies the crash place.
// Both are appended to; the caller hands in an empty title.
void AddModuleLines(ReportText& text, ReportText& title, uintptr_t address,
                    const Platform::Crash::ModuleSnapshot* modules) {
    static char modulePath[2048];
    uint32_t section = 0;
    uintptr_t offset = 0;
    LogicalAddress(modules, address, modulePath, sizeof modulePath, &section, &offset);
    text.Add("Module: ");
    text.Add(GetFileNamePart(modulePath));
    text.Add("\r\nLogical Address: ");
    text.Hex(section, 4);
    text.Char(':');
    text.Hex(offset, 8);
    text.Add("\r\n\r\n");
    title.Add("Exception at ");
    title.Hex(section, 4);
    title.Char(':');
    title.Hex(offset, 8);
}

void AddFrameWalk(ReportText& text, const Platform::Crash::FaultFacts& facts,
                  const Platform::Crash::ModuleSnapshot* modules) {
    static Platform::Crash::Frame frames[kMaxFrames];
    // The walk starts from the registers at the fault, not from this function's own frame, and is
    // given the stack's bounds and the size of the frame array as limits.
    const size_t count =
        Platform::Crash::WalkFramePointers(facts.registers.rip, facts.registers.rbp, facts.stackLow,
                                           facts.stackHigh, frames, kMaxFrames);
    for (size_t i = 0; i < count; ++i) {
        text.Hex(frames[i].pc, kAddressDigits);
        text.Add("  ");
        text.Hex(frames[i].frame, kAddressDigits);
        text.Add("  ");
        AddWhere(text, modules, frames[i].pc);
    }
}

namespace {

// Packs the arguments of the walk into one object, because RunGuarded passes its callback a single
// untyped pointer. It only borrows what it points to, which must outlive the walk.
struct WalkContext {
    ReportText* text;
    const CrashFactsForReporter* facts;
    FrameNamer namer;
    void* namerContext;
};

// Prints the words stored with the frame as they are; nothing here knows how many parameters the
// function really takes.
void AddParams(ReportText& text, const Platform::Crash::Frame& frame) {
    text.Add("Params:");
    for (uintptr_t word : frame.params) {
        text.Char(' ');
        text.Hex(word, kAddressDigits);
    }
    text.Add("\r\n\r\n");
}

void WalkFrames(void* raw) {
    auto* context = static_cast<WalkContext*>(raw);
    const CrashFactsForReporter& facts = *context->facts;
    // No namer means the crashed process is reporting on itself, so the live stack is followed and
    // modules come from its own table.
    if (!context->namer) {
        AddFrameWalk(*context->text, facts.fault);
        return;
    }
    // The unwinder started inside the handler: the walk begins at the faulting frame.
    size_t first = 0;
    // Skips the recorded frames above the fault by looking for its exact address. If none matches,
    // the walk starts at the first frame, since extra handler frames are better than an empty
    // walk.
    while (first < facts.frameCount && facts.frames[first].pc != facts.fault.address)
        ++first;
    if (first == facts.frameCount)
        first = 0;
    for (size_t i = first; i < facts.frameCount && i < CrashFactsForReporter::kMaxFrames; ++i) {
        const Platform::Crash::Frame& frame = facts.frames[i];
        ReportText& text = *context->text;
        // i > first tells the namer whether pc is a return address. With the fault at index 2,
        // frame 2 passes false and frame 3 passes true. A namer that returns false must have added
        // nothing, because the plain line is then written in its place.
        if (!context->namer(text, frame, i > first, facts.modules, context->namerContext)) {
            text.Hex(frame.frame, kAddressDigits);
            text.Char(' ');
            text.Hex(frame.pc, kAddressDigits);
            text.Char(' ');
            AddWhere(text, &facts.modules, frame.pc);
        }
        AddParams(text, frame);
    }
}

}  // namespace

// Appends to both texts without clearing them. The exception and module lines come before the
// walk, the riskiest step, so they are already in the buffer if it is cut short.
void BuildCrashReport(ReportText& report, ReportText& title, const CrashFactsForReporter& facts,
                      FrameNamer namer, void* namerContext) {
    const Platform::Crash::FaultFacts& fault = facts.fault;
    AddExceptionLine(report, fault.code, fault.address, fault.thread);
    AddModuleLines(report, title, fault.address, namer ? &facts.modules : nullptr);
    WalkContext walk{&report, &facts, namer, namerContext};
    // A broken chain faults inside the walk at worst: the lines so far stand.
    if (namer)
        WalkFrames(&walk);
    else
        Platform::Crash::RunGuarded(WalkFrames, &walk);
    report.Add("\r\n");
    AddRegisterLines(report, fault);
    // The display and sound lines only when an application loaded them.
    AddSystemInfoText(report, facts.applicationExists ? facts.sdlVersion : nullptr);
    if (facts.applicationExists) {
        // The fields point into facts rather than copying its texts, which is enough because they
        // are used up before this returns.
        CrashInfoFields fields;
        fields.productName = facts.productName;
        fields.productVersion = facts.productVersion;
        fields.secondsLoaded = facts.secondsLoaded;
        fields.windowed = facts.windowed;
        fields.mainThreadId = facts.mainThreadId;
        report.Add("\r\n");
        AddCrashInfoText(report, fields);
    }
}

}  // namespace Tamo
