#pragma once
// Fatal faults: signal hooks that run on an alternate stack, the facts of a fault,
// stack walks, the table of loaded objects and their symbols.
//
// What runs inside the signal handler (FaultHandler, the walks, the module lookups,
// IsReadable) is async-signal-safe: no allocation, no stdio, no locks. The symbol
// service allocates and is for the reporter process only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/Thread.h"

namespace Platform::Crash {

// The x86-64 registers of the faulting context; the segment registers the context
// does not hold stay 0.
struct Registers {
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0, rsp = 0, rbp = 0, flags = 0;
    uint16_t cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
};

struct FaultFacts {
    int signal = 0;
    int signalCode = 0;         // si_code
    uint32_t code = 0;          // the exception code (ExceptionCodeForSignal)
    uintptr_t address = 0;      // the faulting instruction
    uintptr_t dataAddress = 0;  // si_addr: the memory touched, for memory faults
    Registers registers;
    ThreadId thread = 0;
    uintptr_t stackLow = 0, stackHigh = 0;  // the thread's recorded stack, 0 when none
};

// Codes in the exception-name table's terms for a signal and its si_code;
// guardArea: a SIGSEGV in the thread's stack guard (a stack overflow).
uint32_t ExceptionCodeForSignal(int signal, int signalCode, bool guardArea);

// Called on the faulting thread, on the alternate stack, once per process (a second
// faulting thread waits until the process ends). When it returns the default action
// is restored and the signal raised again, so the process ends by it.
using FaultHandler = void (*)(const FaultFacts& facts);

// Hooks SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP and SIGABRT (SA_SIGINFO|SA_ONSTACK),
// keeping the previous actions; records the calling thread's stack and gives it an
// alternate stack; loads the unwinder and fills the module table so that nothing of
// that happens at fault time. Threads started by Platform::Thread get their stack
// recorded too. A second call only replaces the handler.
void InstallFatalSignalHandlers(FaultHandler handler);
// Puts the previous actions back; nothing when not installed.
void RemoveFatalSignalHandlers();
bool FatalSignalHandlersInstalled();

// Records the calling thread's stack bounds and gives it an alternate signal stack
// (at least 64 KiB). Platform::Thread calls it for its threads; ForgetCurrentThread
// frees what it took before the thread ends.
void RecordCurrentThread();
void ForgetCurrentThread();
// The calling thread's recorded stack; false when none was recorded.
bool CurrentThreadStack(uintptr_t* low, uintptr_t* high);

// Inside a FaultHandler: runs walk, and when a fault happens inside it, abandons it
// and returns false (only one such guard at a time; a fault outside one ends the
// process at once with _exit). Signal-safe.
bool RunGuarded(void (*walk)(void* context), void* context);

// Testing: makes the handler fault on purpose after it copied the facts, outside any
// guard, so that the re-entry path is taken.
void SetFaultInsideHandlerForTesting(bool on);

// Whether size bytes at address can be read, without touching them (a syscall
// probe). Signal-safe.
bool IsReadable(uintptr_t address, size_t size);

// One frame of a walk: the program counter, the frame (the frame pointer, or the
// unwinder's canonical frame address) and the four words above the frame (0 where
// they lie outside the stack).
struct Frame {
    uintptr_t pc = 0;
    uintptr_t frame = 0;
    uintptr_t params[4] = {0, 0, 0, 0};
};

// Follows the saved frame-pointer chain from (pc, fp), staying inside [stackLow,
// stackHigh) when those are given (else every frame word must be readable): a next
// frame that is not 8-aligned or not above the current one ends the walk. Returns
// the number of frames written. Signal-safe.
size_t WalkFramePointers(uintptr_t pc, uintptr_t fp, uintptr_t stackLow, uintptr_t stackHigh,
                         Frame* frames, size_t maxFrames);
// Walks with the unwinder from the caller (through a signal frame), skipping the
// first skip frames; params from the CFA. Signal-safe once the unwinder was loaded.
size_t WalkWithUnwinder(size_t skip, uintptr_t stackLow, uintptr_t stackHigh, Frame* frames,
                        size_t maxFrames);

// The table of loaded objects: path, load base and PT_LOAD segments of each, taken
// at install and after each module load or free.
void RefreshModuleTable();
// The module holding address: its path (cut to fit, NUL-terminated) and, with rva =
// address - load base, the 1-based index of the PT_LOAD segment whose vaddr ..
// vaddr + max(memsz, filesz) holds rva, and rva - that vaddr. False when no module
// or no segment holds it (section and offset are 0 then). Signal-safe.
bool GetLogicalAddress(uintptr_t address, char* modulePath, size_t pathSize, uint32_t* section,
                       uintptr_t* offset);
// The load base of the module holding address; false when none. Signal-safe.
bool GetModuleBase(uintptr_t address, uintptr_t* base);

// A copy of the table, to carry it to another process (the reporter) and look the
// crashed process's addresses up there.
constexpr size_t kMaxModules = 128;
constexpr size_t kMaxSegments = 16;
constexpr size_t kMaxModulePath = 512;
struct ModuleEntry {
    char path[kMaxModulePath] = {};
    uintptr_t base = 0;
    size_t segmentCount = 0;
    struct Segment {
        uintptr_t vaddr = 0, memsz = 0, filesz = 0;
    } segments[kMaxSegments] = {};
};
struct ModuleSnapshot {
    size_t count = 0;
    ModuleEntry entries[kMaxModules] = {};
};
// Signal-safe.
void SnapshotModuleTable(ModuleSnapshot* snapshot);
// GetLogicalAddress and GetModuleBase over a snapshot instead of this process.
bool GetLogicalAddressIn(const ModuleSnapshot& snapshot, uintptr_t address, char* modulePath,
                         size_t pathSize, uint32_t* section, uintptr_t* offset,
                         uintptr_t* base = nullptr);

// Testing: the segments of one object are entered by hand.
struct Segment {
    uintptr_t vaddr = 0, memsz = 0, filesz = 0;
};
bool LogicalAddressInSegments(uintptr_t rva, const Segment* segments, size_t count,
                              uint32_t* section, uintptr_t* offset);

// The symbol service of the reporter: function symbols of an ELF file (.symtab, else
// .dynsym).
class SymbolFile {
public:
    bool Load(const std::string& path);
    bool Empty() const;
    // The symbol whose [value, value + size) holds rva (a sizeless symbol holds up to
    // the next one): its stored name and rva - value.
    bool Find(uintptr_t rva, std::string* name, uintptr_t* displacement) const;

    struct Symbol {
        uintptr_t value, size;
        std::string name;
    };
    const std::vector<Symbol>& Symbols() const { return symbols_; }
    // The file's PT_LOAD segments in order, as the loader maps them.
    const std::vector<Segment>& Segments() const { return segments_; }

private:
    std::vector<Symbol> symbols_;  // by value
    std::vector<Segment> segments_;
};

// A mangled C++ name in its source form; the name itself when it does not demangle.
std::string Demangle(const std::string& name);

}  // namespace Platform::Crash
