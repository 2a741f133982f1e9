/*
 * Turns a signal, its si_code and the caller's finding about the stack guard into one 32-bit
 * exception code, with a fallback built from the signal number for what no case names.
 */
#include <csignal>

#include "platform/crash/Crash.h"

namespace Platform::Crash {

uint32_t ExceptionCodeForSignal(int signal, int signalCode, bool guardArea) {
    switch (signal) {
        case SIGSEGV:
            return guardArea ? 0xC00000FDu : 0xC0000005u;
        case SIGBUS:
            return signalCode == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
        case SIGFPE:
            // An si_code without a case leaves only this inner switch; the break after it leads on
            // to the shared fallback, so SIGFPE (8 on Linux) then gives 0xE0000008.
            switch (signalCode) {
                case FPE_INTDIV:
                    return 0xC0000094u;
                case FPE_INTOVF:
                    return 0xC0000095u;
                case FPE_FLTDIV:
                    return 0xC000008Eu;
                case FPE_FLTOVF:
                    return 0xC0000091u;
                case FPE_FLTUND:
                    return 0xC0000093u;
                case FPE_FLTRES:
                    return 0xC000008Fu;
                case FPE_FLTINV:
                    return 0xC0000090u;
                case FPE_FLTSUB:
                    return 0xC000008Cu;
                default:
                    break;
            }
            break;
        case SIGILL:
            if (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG)
                return 0xC0000096u;
            return 0xC000001Du;
        case SIGTRAP:
            return signalCode == TRAP_TRACE ? 0x80000004u : 0x80000003u;
        // SIGABRT has no case although the handler hooks it: as signal 6 on Linux it becomes
        // 0xE0000006.
        default:
            break;
    }
    // Not in the name table: the report gives it as an unknown exception.
    return 0xE0000000u + static_cast<uint32_t>(signal);
}

}  // namespace Platform::Crash
