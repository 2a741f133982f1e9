#include "platform/system/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Blocks of at least this much take whole mappings of their own, aligned to the
// large page; smaller ones come from the heap.
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kLargeBlock = std::size_t(1) << 20;

std::size_t MappedSize(std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

}  // namespace

void* AllocateLargeZeroed(std::size_t bytes) {
    if (bytes < kLargeBlock)
        return std::calloc(bytes == 0 ? 1 : bytes, 1);
    const std::size_t size = MappedSize(bytes);
    // Mapped one large page over, then trimmed to an aligned start.
    void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto from = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (from + kLargePage - 1) / kLargePage * kLargePage;
    if (start > from)
        ::munmap(mapped, start - from);
    if (const std::uintptr_t tail = from + size + kLargePage - (start + size); tail > 0)
        ::munmap(reinterpret_cast<void*>(start + size), tail);
#if defined(MADV_HUGEPAGE)
    ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

void FreeLargeZeroed(void* block, std::size_t bytes) {
    if (block == nullptr)
        return;
    if (bytes < kLargeBlock)
        std::free(block);
    else
        ::munmap(block, MappedSize(bytes));
}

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
