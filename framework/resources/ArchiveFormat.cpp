#include "framework/resources/ArchiveFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tamo::ArchiveFormat {

namespace {

// Pages 0-15 hold the directory of every small archive, so they get a long run of
// their own.
constexpr PageRun kFixedRun{200, 1023};

// Entry 5 leaves its pages unchanged. Each count is at most pivot + 1, so every
// exchange stays inside the page.
constexpr std::array<PageRun, 16> kPageTable{{
    {37, 900},
    {512, 1023},
    {3, 640},
    {100, 511},
    {64, 1000},
    {0, 0},
    {250, 777},
    {9, 300},
    {700, 1023},
    {128, 128},
    {1, 1023},
    {333, 999},
    {48, 96},
    {600, 850},
    {17, 17},
    {1000, 1010},
}};

static_assert(kFixedRun.count <= kFixedRun.pivot + 1 && kFixedRun.pivot < kWordsPerPage);
constexpr bool TableFitsPages() {
    for (const PageRun& run : kPageTable) {
        if (run.count > run.pivot + 1 || run.pivot >= kWordsPerPage)
            return false;
    }
    return true;
}
static_assert(TableFitsPages());

// Keys XOR-ed into blocks by the index's residue modulo 3.
constexpr std::array<uint64_t, 3> kBlockKeys{
    0x5D1F3A9C02E4B768ull,
    0xA3C6590B7E18D42Full,
    0x1B84E7F6C92D0A35ull,
};
// Applied only to blocks whose index is 3 modulo 7.
constexpr uint64_t kSeventhKey = 0xC3A5C85C97CB3127ull;
constexpr uint64_t kIndexSpread = 0x9E3779B97F4A7C15ull;

constexpr uint64_t RotateLeft(uint64_t x, unsigned n) {
    n &= 63;
    return n == 0 ? x : (x << n) | (x >> (64 - n));
}
constexpr uint64_t RotateRight(uint64_t x, unsigned n) {
    n &= 63;
    return n == 0 ? x : (x >> n) | (x << (64 - n));
}

// Blocks with index 1 or 4 modulo 5 take an extra rotation.
constexpr bool ExtraRotation(uint64_t index) {
    uint64_t r = index % 5;
    return r == 1 || r == 4;
}
constexpr unsigned IndexRotation(uint64_t index) {
    return 7 + unsigned(index % 4) * 13;
}
constexpr uint64_t IndexKey(uint64_t index) {
    return RotateLeft(index * kIndexSpread, 11);
}

// Writer's step on one block.
constexpr uint64_t ScrambleBlock(uint64_t x, uint64_t index) {
    x ^= kBlockKeys[index % 3];
    if (ExtraRotation(index))
        x = RotateLeft(x, 23);
    x ^= IndexKey(index);
    x = RotateLeft(x, IndexRotation(index));
    if (index % 7 == 3)
        x ^= kSeventhKey;
    return x;
}

// Reader's step: the writer's steps undone in reverse order.
constexpr uint64_t UnscrambleBlock(uint64_t x, uint64_t index) {
    if (index % 7 == 3)
        x ^= kSeventhKey;
    x = RotateRight(x, IndexRotation(index));
    x ^= IndexKey(index);
    if (ExtraRotation(index))
        x = RotateRight(x, 23);
    x ^= kBlockKeys[index % 3];
    return x;
}

static_assert(UnscrambleBlock(ScrambleBlock(0x0123456789ABCDEFull, 8), 8) == 0x0123456789ABCDEFull);

uint64_t Load64(const uint8_t* p) {
    uint64_t x = 0;
    for (int i = 7; i >= 0; --i)
        x = (x << 8) | p[i];
    return x;
}

void Store64(uint8_t* p, uint64_t x) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(x >> (8 * i));
}

void SwapWords(uint8_t* page, std::size_t a, std::size_t b) {
    uint8_t t[4];
    std::memcpy(t, page + 4 * a, 4);
    std::memcpy(page + 4 * a, page + 4 * b, 4);
    std::memcpy(page + 4 * b, t, 4);
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

const PageRun& FixedPageRun() {
    return kFixedRun;
}

const PageRun& PageTableEntry(std::size_t index) {
    return kPageTable[index & 15];
}

const PageRun& PageRunFor(std::size_t pageNumber) {
    if (pageNumber < 16)
        return kFixedRun;
    return kPageTable[(pageNumber >> 4) & 15];
}

bool HasSignature(const uint8_t* file, std::size_t size) {
    if (size < kSignatureSize)
        return false;
    uint64_t both = Load64(file);
    return uint32_t(both) == kSignatureFirst && uint32_t(both >> 32) == kSignatureSecond;
}

void AppendSignature(std::vector<uint8_t>& out) {
    AppendU32(out, kSignatureFirst);
    AppendU32(out, kSignatureSecond);
}

void MaskBytes(uint8_t* bytes, std::size_t size) {
    MaskCopy(bytes, bytes, size);
}

void MaskCopy(uint8_t* to, const uint8_t* from, std::size_t size) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // The loads are aligned after the first few bytes: loads that straddle cache
    // lines cost more than stores that do (a mapped archive's body starts 8 bytes
    // into its page).
    for (; i < size && (reinterpret_cast<uintptr_t>(from + i) & 15) != 0; ++i)
        to[i] = from[i] ^ kByteMask;
    const __m128i mask = _mm_set1_epi8(static_cast<char>(kByteMask));
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_xor_si128(v, mask));
    }
#endif
    constexpr uint64_t kWideMask = 0x0101010101010101ull * kByteMask;
    for (; i + 8 <= size; i += 8) {
        uint64_t v;
        std::memcpy(&v, from + i, 8);
        v ^= kWideMask;
        std::memcpy(to + i, &v, 8);
    }
    for (; i < size; ++i)
        to[i] = from[i] ^ kByteMask;
}

namespace {

// The block steps that depend on the index only through its residues modulo 3, 4,
// 5 and 7 repeat every 420 blocks. Rotation is linear over XOR, so the reader's
// steps fold into
//   rotr(x, a + b) ^ rotr(seventh, a + b) ^ rotr(IndexKey, b) ^ key3
// with a the index rotation, b the extra rotation (0 or 23), seventh the key of
// blocks 3 modulo 7 (or 0) and key3 the residue-3 key: one rotation of the block
// and one of the index key, with the rest from this table.
constexpr std::size_t kBlockPeriod = 3 * 4 * 5 * 7;
struct BlockSteps {
    uint8_t blockRotation;  // a + b, modulo 64
    uint8_t keyRotation;    // b
    uint64_t key;           // rotr(seventh, a + b) ^ key3
};
constexpr std::array<BlockSteps, kBlockPeriod> MakeBlockSteps() {
    std::array<BlockSteps, kBlockPeriod> steps{};
    for (std::size_t i = 0; i < kBlockPeriod; ++i) {
        const unsigned b = ExtraRotation(i) ? 23 : 0;
        const unsigned c = (IndexRotation(i) + b) & 63;
        const uint64_t seventh = i % 7 == 3 ? kSeventhKey : 0;
        steps[i] = {uint8_t(c), uint8_t(b), RotateRight(seventh, c) ^ kBlockKeys[i % 3]};
    }
    return steps;
}
constexpr std::array<BlockSteps, kBlockPeriod> kBlockSteps = MakeBlockSteps();

// UnscrambleBlock over `count` little-endian blocks from block index `first`.
void UnscrambleBlockRun(uint8_t* p, std::size_t first, std::size_t count) {
    std::size_t phase = first % kBlockPeriod;
    uint64_t spread = uint64_t(first) * kIndexSpread;
    for (std::size_t i = 0; i < count; ++i, p += kBlockSize) {
        uint64_t x;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(&x, p, 8);
        else
            x = Load64(p);
        const BlockSteps& step = kBlockSteps[phase];
        x = std::rotr(x, step.blockRotation) ^ std::rotr(std::rotl(spread, 11), step.keyRotation) ^
            step.key;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(p, &x, 8);
        else
            Store64(p, x);
        spread += kIndexSpread;
        phase = phase + 1 == kBlockPeriod ? 0 : phase + 1;
    }
}

// The folded steps are the reader's steps, on a block of every residue class.
constexpr bool FoldedStepsMatch() {
    for (uint64_t i = 0; i < 2 * kBlockPeriod; ++i) {
        const uint64_t x = 0x0123456789ABCDEFull * (i + 1);
        const BlockSteps& step = kBlockSteps[i % kBlockPeriod];
        const uint64_t folded = RotateRight(x, step.blockRotation) ^
                                RotateRight(IndexKey(i), step.keyRotation) ^ step.key;
        if (folded != UnscrambleBlock(x, i))
            return false;
    }
    return true;
}
static_assert(FoldedStepsMatch());

// The reader's exchanges on one page. The writer's run swaps words k and pivot - k
// for k = 0 .. count - 1 one after another; a pair met twice (both of its words
// below count) is swapped back, so what is left is the pairs with k below both
// count and pivot + 1 - count, all disjoint: the front words swapped with the
// words ending at pivot, in reverse.
void UnshufflePage(uint8_t* page, const PageRun& run) {
    const std::size_t count = run.count, pivot = run.pivot;
    const std::size_t pairs = std::min(count, pivot + 1 - count);
    uint8_t* front = page;
    uint8_t* back = page + 4 * pivot;  // the word paired with word 0
    std::size_t k = 0;
#if defined(__SSE2__)
    // Four pairs a step: words k..k+3 against pivot-k-3..pivot-k, reversed.
    for (; k + 4 <= pairs; k += 4) {
        __m128i* f = reinterpret_cast<__m128i*>(front + 4 * k);
        __m128i* b = reinterpret_cast<__m128i*>(back - 4 * (k + 3));
        const __m128i fv = _mm_loadu_si128(f);
        const __m128i bv = _mm_loadu_si128(b);
        _mm_storeu_si128(f, _mm_shuffle_epi32(bv, _MM_SHUFFLE(0, 1, 2, 3)));
        _mm_storeu_si128(b, _mm_shuffle_epi32(fv, _MM_SHUFFLE(0, 1, 2, 3)));
    }
#endif
    for (; k < pairs; ++k)
        SwapWords(page, k, pivot - k);
}

}  // namespace

void UnscrambleBlocks(uint8_t* body, std::size_t size) {
    UnscrambleBlockRun(body, 0, size / kBlockSize);
}

void ScrambleBlocks(uint8_t* body, std::size_t size) {
    std::size_t blocks = size / kBlockSize;
    for (std::size_t i = 0; i < blocks; ++i) {
        uint8_t* p = body + i * kBlockSize;
        Store64(p, ScrambleBlock(Load64(p), i));
    }
}

void UnshufflePages(uint8_t* body, std::size_t size) {
    std::size_t pages = size / kPageSize;
    for (std::size_t n = 0; n < pages; ++n)
        UnshufflePage(body + n * kPageSize, PageRunFor(n));
}

void ShufflePages(uint8_t* body, std::size_t size) {
    std::size_t pages = size / kPageSize;
    for (std::size_t n = 0; n < pages; ++n) {
        const PageRun& run = PageRunFor(n);
        uint8_t* page = body + n * kPageSize;
        for (std::size_t k = run.count; k-- > 0;)
            SwapWords(page, k, run.pivot - k);
    }
}

void UnscrambleBody(uint8_t* body, std::size_t size) {
    UnscrambleRange(body, 0, size);
}

void UnscrambleRange(uint8_t* body, std::size_t begin, std::size_t end) {
    // Blocks never straddle a page, so each page is undone whole: blocks, then its
    // exchanges, while it is in the cache.
    const std::size_t firstPage = begin / kPageSize;
    const std::size_t fullPages = end / kPageSize;
    for (std::size_t n = firstPage; n < fullPages; ++n) {
        uint8_t* page = body + n * kPageSize;
        UnscrambleBlockRun(page, n * (kPageSize / kBlockSize), kPageSize / kBlockSize);
        UnshufflePage(page, PageRunFor(n));
    }
    const std::size_t tail = std::max(begin, fullPages * kPageSize);
    if (tail < end)
        UnscrambleBlockRun(body + tail, tail / kBlockSize, (end - tail) / kBlockSize);
}

void ScrambleBody(uint8_t* body, std::size_t size) {
    ShufflePages(body, size);
    ScrambleBlocks(body, size);
}

void AppendDirectoryRecord(std::vector<uint8_t>& body, const std::string& name, uint32_t size,
                           uint64_t fileTime) {
    body.push_back(0);
    body.push_back(static_cast<uint8_t>(name.size()));
    body.insert(body.end(), name.begin(), name.end());
    AppendU32(body, size);
    AppendU64(body, fileTime);
}

void AppendBodyHeader(std::vector<uint8_t>& body) {
    AppendU32(body, kMagic);
    AppendU32(body, kVersion);
}

std::vector<uint8_t> SealArchive(std::vector<uint8_t> plainBody) {
    MaskBytes(plainBody.data(), plainBody.size());
    ScrambleBody(plainBody.data(), plainBody.size());
    std::vector<uint8_t> file;
    file.reserve(kSignatureSize + plainBody.size());
    AppendSignature(file);
    file.insert(file.end(), plainBody.begin(), plainBody.end());
    return file;
}

bool BuildArchive(const std::vector<PackedFile>& files, std::vector<uint8_t>& out,
                  std::string* error) {
    auto fail = [&](std::string reason) {
        if (error)
            *error = std::move(reason);
        return false;
    };
    uint64_t total = 8 + 1;
    for (const PackedFile& file : files) {
        if (file.name.empty() || file.name.size() > kMaxNameLength)
            return fail("name length out of range: \"" + file.name + "\"");
        total += kRecordOverhead + file.name.size() + file.data.size();
    }
    if (total > kMaxBodySize)
        return fail("archive body would reach 2^31 bytes");

    std::vector<uint8_t> body;
    body.reserve(static_cast<std::size_t>(total));
    AppendBodyHeader(body);
    for (const PackedFile& file : files)
        AppendDirectoryRecord(body, file.name, static_cast<uint32_t>(file.data.size()),
                              file.fileTime);
    body.push_back(kEndOfDirectory);
    for (const PackedFile& file : files)
        body.insert(body.end(), file.data.begin(), file.data.end());
    out = SealArchive(std::move(body));
    return true;
}

}  // namespace Tamo::ArchiveFormat
