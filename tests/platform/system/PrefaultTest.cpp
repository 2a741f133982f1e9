// Pages faulted in ahead of the first write: the whole pages of the range become
// resident, what they hold stays, and the pages it only touches are left alone.
// Large zeroed blocks: zero, aligned to the large page, and whole after a free of
// their neighbours.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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

TEST(LargeZeroed, BlocksOfEverySizeComeZeroedAndTheLargeOnesAligned) {
    struct Case {
        std::size_t bytes;
        bool aligned;
    };
    // Under and over the size that takes a mapping of its own; one a byte past a
    // large page, one a whole screen of 1600 x 1200.
    const Case cases[] = {{0, false},
                          {17, false},
                          {(std::size_t(1) << 20) - 1, false},
                          {std::size_t(1) << 20, true},
                          {(std::size_t(2) << 20) + 1, true},
                          {std::size_t(1600) * 1200 * 4, true}};
    std::vector<std::pair<uint8_t*, std::size_t>> blocks;
    for (const Case& c : cases) {
        auto* block = static_cast<uint8_t*>(Platform::AllocateLargeZeroed(c.bytes));
        ASSERT_NE(block, nullptr) << c.bytes;
        if (c.aligned) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::size_t(2) << 20), 0u)
                << c.bytes;
        }
        EXPECT_TRUE(std::all_of(block, block + c.bytes, [](uint8_t b) { return b == 0; }))
            << c.bytes;
        // Every byte asked for is there to write.
        std::fill(block, block + c.bytes, uint8_t(0x5A));
        blocks.emplace_back(block, c.bytes);
    }
    // Freeing one leaves the others as written (a trim of the mapping's slack
    // that reached past it would take a neighbour's pages).
    Platform::FreeLargeZeroed(blocks[3].first, blocks[3].second);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i == 3)
            continue;
        const auto [block, bytes] = blocks[i];
        EXPECT_TRUE(std::all_of(block, block + bytes, [](uint8_t b) { return b == 0x5A; })) << i;
        Platform::FreeLargeZeroed(block, bytes);
    }
    Platform::FreeLargeZeroed(nullptr, 64);
    // The array form frees with the size it was made with.
    auto words = Platform::MakeLargeZeroed<uint32_t>(std::size_t(800) * 600);
    EXPECT_EQ(words[800 * 600 - 1], 0u);
    EXPECT_EQ(words.get_deleter().bytes, std::size_t(800) * 600 * 4);
}

}  // namespace
