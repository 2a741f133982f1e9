#include "platform/system/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <system_error>
#include <thread>

namespace Platform {

namespace {

// Steps of 256 KB with 4 KB pages: a mapping waits at most about one step (a
// fraction of a millisecond), and the pauses add a few milliseconds to the time a
// 1600 x 1200 screen's buffer takes, off the thread that waits for it.
constexpr std::uintptr_t kPagesAStep = 64;
constexpr timespec kPauseAfterAStep{0, 50'000};

}  // namespace

void PrefaultInBackground(void* start, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (from + page - 1) / page * page;
    const std::uintptr_t end = (from + bytes) / page * page;
    if (page == 0 || end <= first)
        return;
    try {
        // The pages are only faulted in, never written: a writer at work on them
        // meanwhile keeps its own bytes, and a buffer freed meanwhile costs at most
        // the pages of whatever took its place.
        std::thread([first, end, page] {
            // A step at a time, with a pause after each: filling pages holds the
            // address space's lock for reading, and the system lets a reader take
            // it again ahead of a waiting writer for some milliseconds. Without the
            // pause every mapping made meanwhile (a block allocated, a thread's
            // stack, a shared image) waited that long; with a whole range in one
            // call, as long as the range took.
            const std::uintptr_t step = kPagesAStep * page;
            for (std::uintptr_t at = first; at < end; at += step) {
                ::madvise(reinterpret_cast<void*>(at), std::min(step, end - at),
                          MADV_POPULATE_WRITE);
                ::nanosleep(&kPauseAfterAStep, nullptr);
            }
        }).detach();
    } catch (const std::system_error&) {
    }
#else
    (void)start;
    (void)bytes;
#endif
}

}  // namespace Platform
