#pragma once
// A debugging aid: a table of live allocations that can be written out as a report
// when the process ends. The report is off unless gLeakReportAtShutdown is set.
#include <cstdint>
#include <map>
#include <string>

#include "framework/util/CriticalSection.h"

namespace Tamo {

// When set, Shutdown writes the report first. Nothing in the program sets it.
extern bool gLeakReportAtShutdown;

class LeakTracker {
public:
    // Initialize at construction and Shutdown at destruction, so the process-wide
    // instance spans the whole of the program.
    LeakTracker();
    ~LeakTracker();
    LeakTracker(const LeakTracker&) = delete;
    LeakTracker& operator=(const LeakTracker&) = delete;

    // Empty table, lock created, enabled.
    void Initialize();
    // The report when switched on; then disabled, lock destroyed, table released.
    void Shutdown();
    // To the debugger output and "mem_leaks.txt" in the current folder; only while
    // enabled.
    void WriteReport();

    // Ignored while disabled. Recording an address again replaces its record.
    void RecordAllocation(const void* address, int bytes, const char* file, int line);
    void ForgetAllocation(const void* address);

    bool IsEnabled() const { return mEnabled; }
    std::size_t AllocationCount();

private:
    struct Allocation {
        int bytes = 0;
        std::string file;
        int line = 0;
    };

    std::map<uintptr_t, Allocation> mAllocations;
    CriticalSection mLock;
    bool mEnabled = false;
};

}  // namespace Tamo
