#include <pthread.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/crash/Crash.h"
#include "platform/system/Module.h"

namespace Platform::Crash {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kAltStackSize = 256 * 1024;

constinit struct sigaction gPrevious[kSignalCount] = {};
std::atomic<bool> gInstalled{false};
std::atomic<FaultHandler> gHandler{nullptr};
std::atomic<bool> gFaultInsideHandler{false};
// Read at run time, so that the forced fault is a real write the compiler keeps.
volatile uintptr_t gUnmappedAddress = 16;

// The thread that took the fault, 0 while none did.
std::atomic<ThreadId> gFaultingThread{0};
// Set while RunGuarded runs: a fault then jumps back out of the walk.
std::atomic<bool> gGuardArmed{false};
sigjmp_buf gGuard;

// The main thread's alternate stack is static so that installing from static
// initialisation allocates nothing.
alignas(16) char gMainAltStack[kAltStackSize];

struct ThreadRecord {
    uintptr_t stackLow = 0, stackHigh = 0, guardLow = 0;
    void* altStack = nullptr;  // mapped for threads other than the first
    bool recorded = false;
};
thread_local ThreadRecord tThread;

constinit FaultFacts gFacts;  // static: the handler's stack is small

void FillRegisters(const ucontext_t* context, Registers* out) {
#if defined(__x86_64__)
    const greg_t* r = context->uc_mcontext.gregs;
    out->rax = r[REG_RAX];
    out->rbx = r[REG_RBX];
    out->rcx = r[REG_RCX];
    out->rdx = r[REG_RDX];
    out->rsi = r[REG_RSI];
    out->rdi = r[REG_RDI];
    out->r8 = r[REG_R8];
    out->r9 = r[REG_R9];
    out->r10 = r[REG_R10];
    out->r11 = r[REG_R11];
    out->r12 = r[REG_R12];
    out->r13 = r[REG_R13];
    out->r14 = r[REG_R14];
    out->r15 = r[REG_R15];
    out->rip = r[REG_RIP];
    out->rsp = r[REG_RSP];
    out->rbp = r[REG_RBP];
    out->flags = r[REG_EFL];
    // REG_CSGSFS packs cs, gs and fs (16 bits each) and, on newer kernels, ss.
    const uint64_t segments = static_cast<uint64_t>(r[REG_CSGSFS]);
    out->cs = static_cast<uint16_t>(segments);
    out->gs = static_cast<uint16_t>(segments >> 16);
    out->fs = static_cast<uint16_t>(segments >> 32);
    out->ss = static_cast<uint16_t>(segments >> 48);
#else
    (void)context;
    (void)out;
#endif
}

// The process ends by the signal it took: default action, unblocked, raised again.
[[noreturn]] void EndBySignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    syscall(SYS_tgkill, getpid(), static_cast<pid_t>(syscall(SYS_gettid)), signal);
    // A signal that was blocked or ignored elsewhere: end anyway.
    _exit(128 + signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* rawContext) {
    const ThreadId self = static_cast<ThreadId>(syscall(SYS_gettid));
    ThreadId none = 0;
    if (!gFaultingThread.compare_exchange_strong(none, self)) {
        if (none == self) {
            // A fault inside the handler itself: a walk gives up, anything else ends
            // the process here.
            if (gGuardArmed.exchange(false))
                siglongjmp(gGuard, 1);
            _exit(128 + signal);
        }
        // Another thread is reporting: wait for the process to end.
        for (;;)
            pause();
    }

    FaultFacts& facts = gFacts;
    facts = FaultFacts{};
    facts.signal = signal;
    facts.signalCode = info ? info->si_code : 0;
    facts.dataAddress = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    facts.thread = self;
    const auto* context = static_cast<const ucontext_t*>(rawContext);
    if (context)
        FillRegisters(context, &facts.registers);
    facts.address = static_cast<uintptr_t>(facts.registers.rip);
    if (tThread.recorded) {
        facts.stackLow = tThread.stackLow;
        facts.stackHigh = tThread.stackHigh;
    }
    const bool guardArea = signal == SIGSEGV && tThread.recorded &&
                           facts.dataAddress >= tThread.guardLow &&
                           facts.dataAddress < tThread.stackLow + 4096;
    facts.code = ExceptionCodeForSignal(signal, facts.signalCode, guardArea);

    if (gFaultInsideHandler.load())
        *reinterpret_cast<volatile int*>(gUnmappedAddress) = 1;
    if (FaultHandler handler = gHandler.load())
        handler(facts);
    EndBySignal(signal);
}

void RecordStack(void* altStack, size_t altSize) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* low = nullptr;
        size_t size = 0;
        size_t guard = 0;
        if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
            pthread_attr_getguardsize(&attributes, &guard);
            tThread.stackLow = reinterpret_cast<uintptr_t>(low);
            tThread.stackHigh = tThread.stackLow + size;
            // The main thread's guard is the kernel's gap below its stack; a page or
            // more either way.
            if (guard < 4096)
                guard = 4096;
            tThread.guardLow = tThread.stackLow - guard;
            tThread.recorded = true;
        }
        pthread_attr_destroy(&attributes);
    }
    stack_t alternate{};
    alternate.ss_sp = altStack;
    alternate.ss_size = altSize;
    alternate.ss_flags = 0;
    sigaltstack(&alternate, nullptr);
}

void ThreadStarted() {
    RecordCurrentThread();
}

void ThreadEnding() {
    ForgetCurrentThread();
}

void ModulesChanged() {
    RefreshModuleTable();
}

}  // namespace

void RecordCurrentThread() {
    if (tThread.recorded)
        return;
    static std::atomic<bool> mainTaken{false};
    if (!mainTaken.exchange(true)) {
        RecordStack(gMainAltStack, sizeof gMainAltStack);
        return;
    }
    void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return;
    tThread.altStack = stack;
    RecordStack(stack, kAltStackSize);
}

void ForgetCurrentThread() {
    if (!tThread.altStack)
        return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(tThread.altStack, kAltStackSize);
    tThread = ThreadRecord{};
}

bool CurrentThreadStack(uintptr_t* low, uintptr_t* high) {
    if (!tThread.recorded)
        return false;
    *low = tThread.stackLow;
    *high = tThread.stackHigh;
    return true;
}

void InstallFatalSignalHandlers(FaultHandler handler) {
    gHandler.store(handler);
    if (gInstalled.load())
        return;
    RecordCurrentThread();
    SetThreadHooks(ThreadStarted, ThreadEnding);
    SetModuleChangeHook(ModulesChanged);
    RefreshModuleTable();
    // The unwinder lives in a library loaded on first use; load it now, not in the
    // handler.
    Frame warmUp[2];
    WalkWithUnwinder(0, 0, 0, warmUp, 2);

    for (size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        // NODEFER: a fault inside the handler comes back to it (to abandon a walk)
        // instead of killing the process with the signal blocked.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &gPrevious[i]);
    }
    gInstalled.store(true);
}

void RemoveFatalSignalHandlers() {
    if (!gInstalled.exchange(false))
        return;
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    SetThreadHooks(nullptr, nullptr);
    SetModuleChangeHook(nullptr);
    gHandler.store(nullptr);
}

bool FatalSignalHandlersInstalled() {
    return gInstalled.load();
}

bool RunGuarded(void (*walk)(void* context), void* context) {
    if (sigsetjmp(gGuard, 1) != 0)
        return false;  // the walk faulted; its partial result stands
    gGuardArmed.store(true);
    walk(context);
    gGuardArmed.store(false);
    return true;
}

void SetFaultInsideHandlerForTesting(bool on) {
    gFaultInsideHandler.store(on);
}

bool IsReadable(uintptr_t address, size_t size) {
    if (size == 0)
        return true;
    if (address == 0 || address + size < address)
        return false;
    // Reading our own memory through the kernel reports EFAULT instead of faulting.
    char scratch[64];
    size_t done = 0;
    while (done < size) {
        const size_t part = size - done < sizeof scratch ? size - done : sizeof scratch;
        iovec local{scratch, part};
        iovec remote{reinterpret_cast<void*>(address + done), part};
        const ssize_t got = syscall(SYS_process_vm_readv, getpid(), &local, 1UL, &remote, 1UL, 0UL);
        if (got != static_cast<ssize_t>(part))
            return false;
        done += part;
    }
    return true;
}

}  // namespace Platform::Crash
