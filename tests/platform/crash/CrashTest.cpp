/*
 * Checks crash reporting first in pieces and then with real faults. The pieces are the mapping
 * from signals to codes, the lookup of an address in modules, sections and symbols, the memory
 * probe and two stack walkers. Tests that look up addresses of the running program refresh the
 * module table first, then subtract the module base before asking SymbolFile for a name. The death
 * tests install the handlers in a child process with a callback that writes to stderr, and the
 * parent matches both that text and the way the child ended.
 */
#include "platform/crash/Crash.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system/Module.h"
#include "platform/system/Thread.h"

namespace {

using namespace Platform::Crash;

TEST(ExceptionCode, SignalsMapOntoTheNameTable) {
    struct Case {
        int signal, code;
        bool guard;
        uint32_t expected;
    };
    // The second row is the only one with guard set, and it expects 0xC00000FD, the code that the
    // stack overflow death test looks for. The last row uses SI_TKILL, the code that comes with a
    // signal a thread sends to itself, as abort does.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005u}, {SIGSEGV, SEGV_ACCERR, true, 0xC00000FDu},
        {SIGBUS, BUS_ADRALN, false, 0x80000002u},   {SIGBUS, BUS_ADRERR, false, 0xC0000006u},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094u},   {SIGFPE, FPE_INTOVF, false, 0xC0000095u},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008Eu},   {SIGFPE, FPE_FLTOVF, false, 0xC0000091u},
        {SIGFPE, FPE_FLTUND, false, 0xC0000093u},   {SIGFPE, FPE_FLTRES, false, 0xC000008Fu},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090u},   {SIGFPE, FPE_FLTSUB, false, 0xC000008Cu},
        {SIGILL, ILL_PRVOPC, false, 0xC0000096u},   {SIGILL, ILL_PRVREG, false, 0xC0000096u},
        {SIGILL, ILL_ILLOPC, false, 0xC000001Du},   {SIGTRAP, TRAP_TRACE, false, 0x80000004u},
        {SIGTRAP, TRAP_BRKPT, false, 0x80000003u},  {SIGABRT, SI_TKILL, false, 0xE0000006u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionCodeForSignal(c.signal, c.code, c.guard), c.expected)
            << "signal " << c.signal << " code " << c.code;
}

TEST(LogicalAddress, SegmentsAreNumberedFromOneAndCoverTheLargerSize) {
    // The three fields are the start address, the size in memory and the raw size. The larger size
    // counts, so the first segment covers 0x0 to 0xFFF and the second 0x3000 to 0x33FF.
    const Segment segments[] = {{0x0, 0x1000, 0x800}, {0x3000, 0x100, 0x400}};
    uint32_t section = 9;
    uintptr_t offset = 9;
    ASSERT_TRUE(LogicalAddressInSegments(0x10, segments, 2, &section, &offset));
    EXPECT_EQ(section, 1u);
    EXPECT_EQ(offset, 0x10u);
    // The raw size is larger than the memory size in the second one.
    ASSERT_TRUE(LogicalAddressInSegments(0x3380, segments, 2, &section, &offset));
    // 0x3380 - 0x3000 = 0x380, which is past the memory size 0x100 but still below the raw size
    // 0x400.
    EXPECT_EQ(section, 2u);
    EXPECT_EQ(offset, 0x380u);
    // 0x2000 lies in the gap between the segments. A miss must also clear both outputs, not leave
    // the values of the previous hit.
    EXPECT_FALSE(LogicalAddressInSegments(0x2000, segments, 2, &section, &offset));
    EXPECT_EQ(section, 0u);
    EXPECT_EQ(offset, 0u);
}

// Kept out of line so that the function has a body and a symbol of its own for the lookups to
// find.
__attribute__((noinline)) int FunctionToFind(int x) {
    return x * 3 + 1;
}

TEST(LogicalAddress, ACodeAddressOfThisProgramNamesItsFile) {
    RefreshModuleTable();
    char path[512];
    uint32_t section = 0;
    uintptr_t offset = 0;
    const auto address = reinterpret_cast<uintptr_t>(&FunctionToFind);
    ASSERT_TRUE(GetLogicalAddress(address, path, sizeof path, &section, &offset));
    EXPECT_EQ(std::string(path), Platform::ProgramPath());
    EXPECT_GE(section, 1u);
    uintptr_t base = 0;
    ASSERT_TRUE(GetModuleBase(address, &base));
    EXPECT_LE(base, address);

    // A path buffer too short is cut and still terminated.
    char shortPath[4];
    ASSERT_TRUE(GetLogicalAddress(address, shortPath, sizeof shortPath, &section, &offset));
    EXPECT_EQ(std::strlen(shortPath), 3u);
    // Address 16 belongs to no loaded module, so the lookup must report failure.
    EXPECT_FALSE(GetLogicalAddress(16, path, sizeof path, &section, &offset));
}

TEST(Symbols, TheProgramsOwnFunctionsAreFoundAndDemangled) {
    RefreshModuleTable();
    const auto address = reinterpret_cast<uintptr_t>(&FunctionToFind);
    uintptr_t base = 0;
    ASSERT_TRUE(GetModuleBase(address, &base));
    SymbolFile symbols;
    ASSERT_TRUE(symbols.Load(Platform::ProgramPath()));
    std::string name;
    uintptr_t displacement = 99;
    // Symbols are looked up relative to the module base, because the program may be loaded at a
    // different address in each run. Adding 2 lands inside the function, so Find must accept an
    // address between symbols and return the distance from the start.
    ASSERT_TRUE(symbols.Find(address - base + 2, &name, &displacement));
    EXPECT_EQ(Demangle(name), "(anonymous namespace)::FunctionToFind(int)");
    EXPECT_EQ(displacement, 2u);
    EXPECT_EQ(Demangle("not_mangled"), "not_mangled");
    EXPECT_FALSE(symbols.Find(0, &name, &displacement));
    EXPECT_FALSE(SymbolFile().Load("/nonexistent/file"));
}

TEST(Probe, TellsReadableMemoryWithoutFaulting) {
    int local = 5;
    EXPECT_TRUE(IsReadable(reinterpret_cast<uintptr_t>(&local), sizeof local));
    EXPECT_FALSE(IsReadable(0, 8));
    // A PROT_NONE page is mapped but not readable, so a probe that only asked whether the address
    // is mapped would give the wrong answer.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    EXPECT_FALSE(IsReadable(reinterpret_cast<uintptr_t>(page), 8));
    munmap(page, 4096);
}

// A stack of our own: frames at words 4, 10 and 20 of it, each holding the next
// frame and a return address.
TEST(FrameWalk, FollowsTheChainInsideTheStackAndStopsWhereItBreaks) {
    uintptr_t stack[32] = {};
    auto at = [&](int word) { return reinterpret_cast<uintptr_t>(&stack[word]); };
    stack[4] = at(10);
    stack[5] = 0x1111;
    stack[6] = 0xA;  // the first frame's parameter words
    stack[7] = 0xB;
    stack[10] = at(20);
    stack[11] = 0x2222;
    stack[20] = at(2);  // points down: the chain ends
    stack[21] = 0x3333;
    // high is one past the last word, so at(32) is the first address outside the stack.
    const uintptr_t low = at(0), high = at(32);

    Frame frames[8];
    // The walk takes the given pc with the frame at word 4, then 0x1111 with word 10 and 0x2222
    // with word 20. The link in word 20 points down to word 2, so the walk stops and 0x3333 is not
    // reported.
    const size_t count = WalkFramePointers(0x1000, at(4), low, high, frames, 8);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(frames[0].pc, 0x1000u);
    EXPECT_EQ(frames[0].frame, at(4));
    // Parameters start two words above the frame address, after the saved link and the return
    // address.
    EXPECT_EQ(frames[0].params[0], 0xAu);
    EXPECT_EQ(frames[0].params[1], 0xBu);
    EXPECT_EQ(frames[1].pc, 0x1111u);
    EXPECT_EQ(frames[2].pc, 0x2222u);
    EXPECT_EQ(frames[2].frame, at(20));

    // A chain leading out of the recorded stack ends before leaving it; the words
    // above the top frame that lie outside it read as 0.
    stack[10] = high + 64;
    // Word 10 now links past high, so only the frames at words 4 and 10 remain.
    EXPECT_EQ(WalkFramePointers(0x1000, at(4), low, high, frames, 8), 2u);
    // The parameters of a frame at word 30 would be words 32 to 35, all outside the stack, so they
    // must read as 0 without being touched.
    EXPECT_EQ(WalkFramePointers(0x1000, at(30), low, high, frames, 8), 1u);
    EXPECT_EQ(frames[0].params[3], 0u);
    // A misaligned frame ends at once.
    EXPECT_EQ(WalkFramePointers(0x1000, at(4) + 1, low, high, frames, 8), 1u);
    // The chain has more frames, but the capacity of 1 ends the walk.
    EXPECT_EQ(WalkFramePointers(0x1000, at(4), low, high, frames, 1), 1u);
}

__attribute__((noinline)) size_t WalkFromHere(Frame* frames, size_t max) {
    uintptr_t low = 0, high = 0;
    CurrentThreadStack(&low, &high);
    return WalkWithUnwinder(0, low, high, frames, max);
}

TEST(UnwinderWalk, StartsAtItsCaller) {
    // The thread is recorded before WalkFromHere asks for its stack bounds, and the module table
    // is filled before a base is looked up in it.
    RecordCurrentThread();
    RefreshModuleTable();
    Frame frames[16];
    const size_t count = WalkFromHere(frames, 16);
    ASSERT_GE(count, 2u);
    SymbolFile symbols;
    ASSERT_TRUE(symbols.Load(Platform::ProgramPath()));
    uintptr_t base = 0;
    ASSERT_TRUE(GetModuleBase(frames[0].pc, &base));
    std::string name;
    uintptr_t displacement = 0;
    // The pc is a return address, one past the call instruction. Subtracting 1 moves it back into
    // the call, since a call at the very end of a function would otherwise resolve to the next
    // symbol.
    ASSERT_TRUE(symbols.Find(frames[0].pc - base - 1, &name, &displacement));
    EXPECT_NE(Demangle(name).find("WalkFromHere"), std::string::npos) << Demangle(name);
}

// --- Real faults, each in a death-test child -------------------------------------

void WriteLine(const char* text) {
    // This runs inside the fault callbacks, where write is allowed because it is
    // async-signal-safe, while printf is not. The result is stored to quiet the warning about an
    // unused return value.
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Collects the digits from the lowest up and then copies them out in reverse, without leading
// zeros. Sixteen digits hold any 64-bit value, and the do loop runs at least once, so 0 prints as
// "0".
void WriteHex(uint64_t value) {
    char digits[17];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value && n < 16);
    char out[20];
    int o = 0;
    while (n)
        out[o++] = digits[--n];
    out[o] = '\0';
    WriteLine(out);
}

void ReportCode(const FaultFacts& facts) {
    WriteLine("fault code ");
    WriteHex(facts.code);
    WriteLine(facts.stackHigh ? " with stack\n" : " without stack\n");
}

// Sanitizer builds leave faults to the sanitizer: no death tests there.
#ifndef TAMO_SANITIZED
// An address the compiler cannot see through, so the write really happens.
volatile uintptr_t gUnmappedAddress = 16;

// The write goes to address 16, in the unmapped first page, and raises SIGSEGV.
__attribute__((noinline)) void WriteThroughNull() {
    *reinterpret_cast<volatile int*>(gUnmappedAddress) = 42;
}

volatile int gDepthLimit = 1 << 30;  // never reached: the stack runs out first

// The volatile block makes each call use at least 1024 bytes of stack. Reading block[0] after the
// inner call keeps the recursion from becoming a loop that would not use up the stack.
__attribute__((noinline)) int Recurse(int depth) {
    volatile char block[1024];
    block[0] = static_cast<char>(depth);
    if (depth > gDepthLimit)
        return 0;
    return Recurse(depth + 1) + block[0];
}

void FaultOnAThread() {
    Platform::Thread thread;
    thread.Start([] { WriteThroughNull(); });
    thread.Join();
}

TEST(FatalSignalsDeathTest, AFaultIsReportedAndEndsTheProcessByItsSignal) {
    // The threadsafe style starts the test program afresh for the child instead of continuing from
    // a bare fork, which matters because some of the statements start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // KilledBySignal fails if the handler merely exits, so the process must still die by the
    // original signal after the report.
    EXPECT_EXIT(
        {
            InstallFatalSignalHandlers(ReportCode);
            WriteThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), "fault code c0000005 with stack");
    // The same fault on a started thread must also report a stack, although nothing in this test
    // records that thread.
    EXPECT_EXIT(
        {
            InstallFatalSignalHandlers(ReportCode);
            FaultOnAThread();
        },
        testing::KilledBySignal(SIGSEGV), "fault code c0000005 with stack");
    EXPECT_EXIT(
        {
            InstallFatalSignalHandlers(ReportCode);
            abort();
        },
        testing::KilledBySignal(SIGABRT), "fault code e0000006");
}

TEST(FatalSignalsDeathTest, AStackOverflowOnOurThreadIsNamedSo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The overflowing thread has no stack left for a handler, so the report can appear only if the
    // handler runs on an alternate stack. The code must be c00000fd and not the c0000005 of a
    // plain bad access.
    EXPECT_EXIT(
        {
            InstallFatalSignalHandlers(ReportCode);
            Platform::Thread thread;
            thread.Start([] { Recurse(0); });
            thread.Join();
        },
        testing::KilledBySignal(SIGSEGV), "fault code c00000fd");
}

void FaultingWalk(void*) {
    WriteLine("walk starts\n");
    WriteThroughNull();
    WriteLine("walk went on\n");
}

// Runs as the callback for a first fault, and the guarded walk raises a second one inside it.
// RunGuarded then returns false and control comes back here, so the report can go on.
void ReportAfterAFaultingWalk(const FaultFacts&) {
    const bool finished = RunGuarded(FaultingWalk, nullptr);
    WriteLine(finished ? "walk finished\n" : "walk abandoned\n");
}

TEST(FatalSignalsDeathTest, AFaultInsideAGuardedWalkAbandonsOnlyTheWalk) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallFatalSignalHandlers(ReportAfterAFaultingWalk);
            WriteThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), "walk starts\nwalk abandoned\n");
}

TEST(FatalSignalsDeathTest, AnyOtherFaultInsideTheHandlerEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallFatalSignalHandlers(ReportCode);
            SetFaultInsideHandlerForTesting(true);
            WriteThroughNull();
        },
        testing::ExitedWithCode(128 + SIGSEGV), "^$");
}
#endif

TEST(FatalSignals, RemovePutsThePreviousActionsBack) {
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);
    InstallFatalSignalHandlers(ReportCode);
    EXPECT_TRUE(FatalSignalHandlersInstalled());
    struct sigaction during {};
    sigaction(SIGSEGV, nullptr, &during);
    // SA_ONSTACK lets the handler run on the alternate stack, which a stack overflow needs.
    EXPECT_NE(during.sa_flags & SA_ONSTACK, 0);
    RemoveFatalSignalHandlers();
    EXPECT_FALSE(FatalSignalHandlersInstalled());
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    // The handlers are compared as plain addresses. On Linux sa_sigaction shares its storage with
    // sa_handler, so this also works when the earlier action was SIG_DFL.
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction),
              reinterpret_cast<void*>(before.sa_sigaction));
}

}  // namespace
