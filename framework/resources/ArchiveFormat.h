#pragma once
// The resource archive's file format, the one source shared by the game's reader
// (PakInterface::AddArchive) and the packing tool (tools/wadpack), so the two cannot
// drift apart.
//
// A file is an 8-byte signature followed by the body. The body's plain form is
// magic, version, directory records, an end-of-directory byte and the entries'
// data back to back. On disk every body byte is XOR-ed with kByteMask, and the
// masked body is then scrambled: the writer applies the inverse page shuffle and
// then the inverse block transform; the reader undoes the block transform first
// and the page shuffle second.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tamo::ArchiveFormat {

// Two little-endian 32-bit words at the start of every archive file.
inline constexpr uint32_t kSignatureFirst = 0x6B617754;
inline constexpr uint32_t kSignatureSecond = 0x0B1A0D89;
inline constexpr std::size_t kSignatureSize = 8;

// Every body byte is stored XOR-ed with this, in every archive.
inline constexpr uint8_t kByteMask = 0xF7;

inline constexpr uint32_t kMagic = 0xBAC04AC0;
inline constexpr uint32_t kVersion = 0;

// A flags byte with this bit set ends the directory; records have it clear.
inline constexpr uint8_t kEndOfDirectory = 0x80;
// Flags, name length, size and time around the name.
inline constexpr std::size_t kRecordOverhead = 14;
inline constexpr std::size_t kMaxNameLength = 255;

inline constexpr std::size_t kBlockSize = 8;
inline constexpr std::size_t kPageSize = 4096;
inline constexpr std::size_t kWordsPerPage = kPageSize / 4;

// Entry starts and sizes are 32-bit and read positions are signed 32-bit, so a
// body must stay below 2^31 bytes.
inline constexpr std::size_t kMaxBodySize = 0x7FFFFFFF;

// One run of pairwise word exchanges inside a page: word k is exchanged with word
// pivot - k, for k = 0 .. count - 1. A count of 0 leaves the page as it is.
struct PageRun {
    uint16_t count;
    uint16_t pivot;
};

// The run for pages 0-15, and the table indexed by bits 4-7 of the page number for
// every other page (pages 256-271 use entry 0, not the fixed run).
const PageRun& FixedPageRun();
const PageRun& PageTableEntry(std::size_t index);
const PageRun& PageRunFor(std::size_t pageNumber);

bool HasSignature(const uint8_t* file, std::size_t size);
void AppendSignature(std::vector<uint8_t>& out);

void MaskBytes(uint8_t* bytes, std::size_t size);
// to[i] = from[i] ^ kByteMask for i < size, eight or sixteen bytes a step. The two
// ranges are the same or do not overlap.
void MaskCopy(uint8_t* to, const uint8_t* from, std::size_t size);

// Reader's direction: undo the block transform over the whole 8-byte blocks, then
// the page shuffle over the whole 4096-byte pages. A trailing partial block or page
// is never touched.
void UnscrambleBlocks(uint8_t* body, std::size_t size);
void UnshufflePages(uint8_t* body, std::size_t size);
void UnscrambleBody(uint8_t* body, std::size_t size);
// UnscrambleBody for the part [begin, end) of a body, so that a reader can undo each
// piece while it is still in the cache: begin must be a multiple of kPageSize, and
// only the blocks and pages wholly inside the part are touched. Undoing a body's
// consecutive parts in any order gives UnscrambleBody of the whole.
void UnscrambleRange(uint8_t* body, std::size_t begin, std::size_t end);

// Writer's direction, the exact inverse: inverse page shuffle (the same exchanges
// in reverse order), then the inverse block transform.
void ShufflePages(uint8_t* body, std::size_t size);
void ScrambleBlocks(uint8_t* body, std::size_t size);
void ScrambleBody(uint8_t* body, std::size_t size);

// Appends one plain (unmasked) directory record. The name must be 1-255 bytes.
void AppendDirectoryRecord(std::vector<uint8_t>& body, const std::string& name, uint32_t size,
                           uint64_t fileTime);

// Plain magic and version, the start of every body.
void AppendBodyHeader(std::vector<uint8_t>& body);

// Turns a plain body into an archive file: signature, then the body masked and
// scrambled.
std::vector<uint8_t> SealArchive(std::vector<uint8_t> plainBody);

struct PackedFile {
    // The name as stored: '\' separators, case kept.
    std::string name;
    std::vector<uint8_t> data;
    // FILETIME: 100-nanosecond intervals since 1601-01-01 UTC.
    uint64_t fileTime = 0;
};

// A whole archive file holding `files` in the order given. False (with a reason)
// when a name's length is out of range or the body would reach 2^31 bytes.
bool BuildArchive(const std::vector<PackedFile>& files, std::vector<uint8_t>& out,
                  std::string* error = nullptr);

}  // namespace Tamo::ArchiveFormat
