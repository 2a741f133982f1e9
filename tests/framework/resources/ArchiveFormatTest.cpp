// The archive format's two directions: the writer's scrambling must be undone
// exactly by the reader's, and must leave the trailing partial block and page alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <vector>

#include "framework/resources/ArchiveFormat.h"

namespace Tamo::ArchiveFormat {
namespace {

std::vector<uint8_t> Pattern(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 0x12345678;
    for (uint8_t& b : bytes) {
        x = x * 1664525 + 1013904223;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

// Body sizes at the block and page edges, and past the table's first wrap
// (pages 256-271 use table entry 0, not the run of pages 0-15).
const std::size_t kSizes[] = {0, 7, 8, 9, 4095, 4096, 4097, 70 * 1024 + 3, 273 * kPageSize + 13};

TEST(ArchiveFormat, ReaderUndoesTheWriterForEveryBodySize) {
    for (std::size_t size : kSizes) {
        std::vector<uint8_t> plain = Pattern(size);
        std::vector<uint8_t> body = plain;
        ScrambleBody(body.data(), body.size());
        if (size >= kBlockSize) {
            EXPECT_NE(body, plain) << size;
        }
        UnscrambleBody(body.data(), body.size());
        EXPECT_EQ(body, plain) << size;
    }
}

TEST(ArchiveFormat, BodyUndoneInPiecesEqualsTheWholeUndone) {
    const std::size_t size = 273 * kPageSize + 13;
    std::vector<uint8_t> plain = Pattern(size);
    ScrambleBody(plain.data(), plain.size());
    std::vector<uint8_t> whole = plain;
    UnscrambleBody(whole.data(), whole.size());
    // Pieces of one page, of several, out of order, and a last one ending inside a
    // block.
    const std::size_t cuts[] = {
        0, kPageSize, 5 * kPageSize, 64 * kPageSize, 200 * kPageSize, 273 * kPageSize, size};
    std::vector<uint8_t> pieces = plain;
    for (std::size_t i = std::size(cuts) - 1; i-- > 0;)
        UnscrambleRange(pieces.data(), cuts[i], cuts[i + 1]);
    EXPECT_EQ(pieces, whole);
}

// Every length class, from and to every offset within 16 bytes: the copy lines
// its loads up on the source, so each pairing of the two alignments takes another
// head and tail.
TEST(ArchiveFormat, MaskCopyMasksEveryByteOfAnyLengthAndAlignment) {
    for (std::size_t size : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 40u, 1000u}) {
        for (std::size_t fromAt = 0; fromAt < 16; ++fromAt) {
            for (std::size_t toAt = 0; toAt < 16; toAt += 3) {
                const std::vector<uint8_t> pattern = Pattern(size + fromAt);
                std::vector<uint8_t> from(pattern);
                std::vector<uint8_t> to(toAt + size + 1, 0xAA);
                MaskCopy(to.data() + toAt, from.data() + fromAt, size);
                for (std::size_t i = 0; i < size; ++i)
                    ASSERT_EQ(to[toAt + i], from[fromAt + i] ^ kByteMask)
                        << size << " from +" << fromAt << " to +" << toAt << " at " << i;
                // Nothing written before or past the part.
                for (std::size_t i = 0; i < toAt; ++i)
                    ASSERT_EQ(to[i], 0xAA) << size << " before, to +" << toAt;
                EXPECT_EQ(to[toAt + size], 0xAA) << size;
                MaskBytes(from.data() + fromAt, size);
                EXPECT_TRUE(std::equal(from.begin() + static_cast<std::ptrdiff_t>(fromAt),
                                       from.end(), to.begin() + static_cast<std::ptrdiff_t>(toAt)))
                    << size << " from +" << fromAt;
            }
        }
    }
}

TEST(ArchiveFormat, TrailingPartialBlockAndPageStayUnchanged) {
    for (std::size_t size : kSizes) {
        std::vector<uint8_t> plain = Pattern(size);
        std::vector<uint8_t> blocks = plain;
        ScrambleBlocks(blocks.data(), blocks.size());
        std::size_t blockTail = size / kBlockSize * kBlockSize;
        EXPECT_TRUE(std::equal(blocks.begin() + blockTail, blocks.end(), plain.begin() + blockTail))
            << size;

        std::vector<uint8_t> pages = plain;
        ShufflePages(pages.data(), pages.size());
        std::size_t pageTail = size / kPageSize * kPageSize;
        EXPECT_TRUE(std::equal(pages.begin() + pageTail, pages.end(), plain.begin() + pageTail))
            << size;
    }
}

// Where each word of a page lands under the reader's shuffle.
std::vector<uint32_t> Permutation(std::size_t pageNumber) {
    std::vector<uint8_t> body((pageNumber + 1) * kPageSize);
    uint8_t* page = body.data() + pageNumber * kPageSize;
    for (uint32_t w = 0; w < kWordsPerPage; ++w)
        for (int i = 0; i < 4; ++i)
            page[4 * w + i] = static_cast<uint8_t>(w >> (8 * i));
    UnshufflePages(body.data(), body.size());
    std::vector<uint32_t> words(kWordsPerPage);
    for (uint32_t w = 0; w < kWordsPerPage; ++w)
        words[w] = page[4 * w] | uint32_t(page[4 * w + 1]) << 8 | uint32_t(page[4 * w + 2]) << 16 |
                   uint32_t(page[4 * w + 3]) << 24;
    return words;
}

TEST(ArchiveFormat, PageRunsFollowTheTableByBitsFourToSeven) {
    std::vector<uint32_t> identity(kWordsPerPage);
    std::iota(identity.begin(), identity.end(), 0u);

    std::size_t zeroEntry = 16;
    for (std::size_t i = 0; i < 16; ++i) {
        if (PageTableEntry(i).count == 0)
            zeroEntry = i;
    }
    ASSERT_LT(zeroEntry, 16u) << "the table needs an entry that leaves pages alone";
    EXPECT_EQ(Permutation(zeroEntry << 4), identity);
    EXPECT_EQ(Permutation((zeroEntry << 4) + 256 + 9), identity);

    // Pages 0-15 share one run that is not table entry 0's; entry 0 returns for
    // pages 256-271; every shuffle is a permutation.
    std::vector<uint32_t> fixed = Permutation(0);
    EXPECT_NE(fixed, identity);
    EXPECT_EQ(Permutation(15), fixed);
    EXPECT_NE(Permutation(256), fixed);
    EXPECT_EQ(Permutation(256), Permutation(271));
    EXPECT_EQ(Permutation(16), Permutation(16 + 256));
    EXPECT_EQ(Permutation(16 * 3 + 1), Permutation(16 * 3 + 256 + 14));
    for (std::size_t page : {0u, 16u, 256u, 17u * 16u}) {
        std::vector<uint32_t> p = Permutation(page);
        EXPECT_EQ(std::set<uint32_t>(p.begin(), p.end()).size(), kWordsPerPage) << page;
    }
}

TEST(ArchiveFormat, BlockTransformDependsOnTheBlockIndex) {
    // The same 8 bytes in many blocks must not scramble alike, or the residue
    // classes are not in effect.
    std::vector<uint8_t> body(8 * 105, 0x5A);
    ScrambleBlocks(body.data(), body.size());
    std::set<std::vector<uint8_t>> distinct;
    for (std::size_t i = 0; i < 105; ++i)
        distinct.insert({body.begin() + 8 * i, body.begin() + 8 * i + 8});
    EXPECT_EQ(distinct.size(), 105u);
}

TEST(ArchiveFormat, SealedArchiveStartsWithTheSignatureAndMasksTheBody) {
    std::vector<uint8_t> body;
    AppendBodyHeader(body);
    body.push_back(kEndOfDirectory);
    std::vector<uint8_t> file = SealArchive(body);
    ASSERT_EQ(file.size(), 8u + 9u);
    EXPECT_TRUE(HasSignature(file.data(), file.size()));
    EXPECT_FALSE(HasSignature(file.data(), 7));
    std::vector<uint8_t> back(file.begin() + 8, file.end());
    UnscrambleBody(back.data(), back.size());
    MaskBytes(back.data(), back.size());
    EXPECT_EQ(back, body);
    EXPECT_EQ(back.size() % 8, 1u);
    EXPECT_EQ(file.back(), kEndOfDirectory ^ kByteMask);  // the partial block is only masked
}

TEST(ArchiveFormat, BuildRefusesNamesOutOfRange) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(BuildArchive({{"", {}, 0}}, out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(BuildArchive({{std::string(256, 'n'), {}, 0}}, out));
    EXPECT_TRUE(BuildArchive({{std::string(255, 'n'), {}, 0}}, out));
}

}  // namespace
}  // namespace Tamo::ArchiveFormat
