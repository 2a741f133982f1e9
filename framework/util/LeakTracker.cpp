/*
 * Keeps a table of recorded allocations keyed by address; whatever has not been forgotten when a
 * report is written is listed as a leak. Recording, forgetting, counting and reporting share one
 * lock that lives from Initialize to Shutdown. mEnabled marks that span, and outside it recording,
 * forgetting and reporting do nothing.
 */
#include "framework/util/LeakTracker.h"

#include <cstdio>
#include <ctime>
#include <string_view>

#include "framework/util/StringHelpers.h"
#include "platform/files/Files.h"
#include "platform/system/DebugOutput.h"

namespace Tamo {

// Constant-initialised, so it holds before any static constructor runs.
bool gLeakReportAtShutdown = false;

LeakTracker::LeakTracker() {
    Initialize();
}

LeakTracker::~LeakTracker() {
    Shutdown();
}

void LeakTracker::Initialize() {
    mAllocations.clear();
    CriticalSection::Create(mLock);
    mEnabled = true;
}

void LeakTracker::Shutdown() {
    // The report has to come first: WriteReport returns at once when mEnabled is false, and it
    // needs both the lock and the table.
    if (gLeakReportAtShutdown)
        WriteReport();
    // A second Shutdown, such as the destructor's after an explicit call, must not destroy the
    // lock again.
    if (mEnabled) {
        mEnabled = false;
        CriticalSection::Destroy(mLock);
    }
    mAllocations.clear();
}

void LeakTracker::RecordAllocation(const void* address, int bytes, const char* file, int line) {
    if (!mEnabled)
        return;
    CriticalSectionGuard guard(mLock);
    // The name is copied, so the caller's text need not outlive the call; a null name becomes
    // empty text.
    mAllocations[reinterpret_cast<uintptr_t>(address)] =
        Allocation{bytes, file ? std::string(file) : std::string(), line};
}

void LeakTracker::ForgetAllocation(const void* address) {
    if (!mEnabled)
        return;
    CriticalSectionGuard guard(mLock);
    mAllocations.erase(reinterpret_cast<uintptr_t>(address));
}

std::size_t LeakTracker::AllocationCount() {
    CriticalSectionGuard guard(mLock);
    return mAllocations.size();
}

void LeakTracker::WriteReport() {
    if (!mEnabled)
        return;
    CriticalSectionGuard guard(mLock);

    std::FILE* file = Platform::Files::Open("mem_leaks.txt", "wt");
    if (!file)
        return;
    auto both = [file](const std::string& text) {
        std::fputs(text.c_str(), file);
        Platform::OutputDebugText(text);
    };

    // The C run time's standard date form, with its own line feed.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64];
    // A result of 0 leaves the array's contents unspecified, so it is made an empty string before
    // FormatString reads it.
    if (std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &local) == 0)
        date[0] = '\0';
    std::string header = FormatString("Memory Leak Report for %s\n", date);
    std::fputs(header.c_str(), file);
    Platform::OutputDebugText("\n");
    Platform::OutputDebugText(header);

    int total = 0;
    for (const auto& [address, allocation] : mAllocations) {
        both(FormatString("%s(%d) : Leak %d byte%s\n", allocation.file.c_str(), allocation.line,
                          allocation.bytes, allocation.bytes > 1 ? "s" : ""));
        total += allocation.bytes;
    }
    both(std::string(59, '-') + "\n");
    // Whole kilobytes, rounded down: 1500 bytes print as 1KB.
    both(FormatString("Total Unfreed: %d bytes (%dKB)\n\n", total, total / 1024));
    std::fclose(file);
}

}  // namespace Tamo
