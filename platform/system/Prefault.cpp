#include "platform/system/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>
#include <thread>

namespace Platform {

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
        std::thread([first, end] {
            ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
        }).detach();
    } catch (const std::system_error&) {
    }
#else
    (void)start;
    (void)bytes;
#endif
}

}  // namespace Platform
