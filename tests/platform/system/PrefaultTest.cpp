// Pages faulted in ahead of the first write: the whole pages of the range become
// resident, what they hold stays, and the pages it only touches are left alone.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/system/Prefault.h"

namespace {

TEST(Prefault, TheWholePagesOfTheRangeComeInAndKeepWhatTheyHold) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // More than three of the steps the pages come in by, the last one short.
    const std::size_t pages = 200;
    void* block =
        ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* bytes = static_cast<uint8_t*>(block);
#if defined(MADV_POPULATE_WRITE)
    // A kernel without it: nothing to see.
    if (::madvise(bytes + (pages - 1) * page, page, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
        ::munmap(block, pages * page);
        GTEST_SKIP() << "the kernel cannot fault pages in ahead";
    }
#else
    ::munmap(block, pages * page);
    GTEST_SKIP() << "the system headers know no way to fault pages in ahead";
#endif
    bytes[page + 5] = 0xA5;  // written before: stays

    // From the middle of page 0 to the middle of page 196: pages 1 to 195 whole.
    Platform::PrefaultInBackground(bytes + page / 2, 196 * page);
    std::vector<unsigned char> resident(pages);
    const auto wholeIn = [&] {
        ::mincore(block, pages * page, resident.data());
        for (std::size_t i = 1; i < 196; ++i)
            if (!(resident[i] & 1))
                return false;
        return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!wholeIn() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(wholeIn());
    EXPECT_FALSE(resident[0] & 1);
    EXPECT_FALSE(resident[196] & 1);
    EXPECT_EQ(bytes[page + 5], 0xA5);
    for (std::size_t i = 2 * page; i < 196 * page; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    ::munmap(block, pages * page);
}

}  // namespace
