#pragma once
// What the crashed process hands to the reporter program: the fault's facts, the
// unwinder's walk, the application's published lines and where crash.txt went.
// Plain data, written whole to a memory file and read back whole.
#include <cstddef>
#include <cstdint>

#include "platform/crash/Crash.h"

namespace Tamo {

struct CrashFactsForReporter {
    static constexpr uint32_t kMagic = 0x54435246;  // "FRCT"
    static constexpr size_t kTextSize = 1024;
    static constexpr size_t kPathSize = 4096;
    static constexpr size_t kMaxFrames = 64;
    static constexpr size_t kFieldsSize = 16 * 1024;

    uint32_t magic = kMagic;
    uint32_t size = sizeof(CrashFactsForReporter);
    Platform::Crash::FaultFacts fault;
    Platform::Crash::Frame frames[kMaxFrames];
    uint32_t frameCount = 0;
    bool applicationExists = false;
    char productName[kTextSize] = {};
    char productVersion[kTextSize] = {};
    uint32_t secondsLoaded = 0;
    bool windowed = true;
    uint32_t mainThreadId = 0;
    char programPath[kPathSize] = {};
    char crashPath[kPathSize] = {};
    char settingsKey[kTextSize] = {};  // where ReportServerHost is read
    char sdlVersion[64] = {};          // the display and sound lines
    // The file to attach (the demo written in the handler, or the application's
    // extra file); empty: nothing is attached.
    char attachment[kPathSize] = {};
    // AddCrashReportFields: "name\0value\0" pairs, fieldsSize bytes in all.
    char fields[kFieldsSize] = {};
    uint32_t fieldsSize = 0;
    Platform::Crash::ModuleSnapshot modules;  // the crashed process's objects
};

class ReportText;

// Writes one line of the stack walk for frame: "<frame> <pc> <name>+<disp>" when
// the reporter knows the symbol (true), else nothing (false).
using FrameNamer = bool (*)(ReportText& text, const Platform::Crash::Frame& frame, bool caller,
                            const Platform::Crash::ModuleSnapshot& modules, void* context);

// The report: exception, module and logical address, the stack, registers, system
// and application lines. Without a namer (the handler) the stack is the frame-
// pointer walk of the faulting thread, looked up in this process's table; with one
// (the reporter) it is the unwinder's walk from the faulting frame, with names
// where the namer finds them, looked up in the facts' snapshot. Signal-safe when
// namer is null.
void BuildCrashReport(ReportText& report, ReportText& title, const CrashFactsForReporter& facts,
                      FrameNamer namer = nullptr, void* namerContext = nullptr);

}  // namespace Tamo
