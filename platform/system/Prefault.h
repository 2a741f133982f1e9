#pragma once
// Memory given its pages ahead of the first write.
#include <cstddef>
#include <memory>
#include <new>

namespace Platform {

// Has the system back the whole pages of [start, start + bytes) with memory on a
// thread of its own, as a first write to each would, without changing what they
// hold: a large buffer about to be written whole (the screen's, the presenter's
// image) then costs its writer no page faults. Nothing happens where the system
// cannot (kernels before 5.14) or the thread does not start.
void PrefaultInBackground(void* start, std::size_t bytes);

}  // namespace Platform

namespace Platform {

// Zeroed memory for a large buffer walked a row at a time (a screen, a frame kept
// for comparison, a picture): fresh pages, in 2 MB pages where the system gives
// them. A frame's changes are narrow strips many rows tall, and with 4 KB pages
// each row of a wide frame lies on a page of its own, so every pass over a strip
// missed the address cache once a row. Null when the system has no memory left.
void* AllocateLargeZeroed(std::size_t bytes);
// Gives back a block of AllocateLargeZeroed, with the size it was asked for.
void FreeLargeZeroed(void* block, std::size_t bytes);

// The bytes from one row to the next for a buffer of rows `rowBytes` long. A wide
// row is padded to an odd number of 64-byte lines: with rows a power of two apart
// (1024 pixels of 4 bytes) the same columns of every row fall in the same few sets
// of the processor's caches, and a strip many rows tall evicts itself as it is
// walked. Narrow rows stay as they are.
constexpr std::size_t RowPitchFor(std::size_t rowBytes) {
    constexpr std::size_t kLine = 64;
    constexpr std::size_t kWide = 2048;
    if (rowBytes < kWide)
        return rowBytes;
    std::size_t lines = (rowBytes + kLine - 1) / kLine;
    if (lines % 2 == 0)
        ++lines;
    return lines * kLine;
}

// A strip many rows tall has each row in lines of its own, and a walk down it that
// waits for one row's lines before it asks for the next spends most of its time
// waiting on memory: each step asks ahead for the row kRowsAhead further on, where
// there is one (`rowsLeft` counts the rows after this one).
constexpr int kRowsAhead = 8;
inline void PrefetchRowAhead(const void* row, std::ptrdiff_t pitchBytes, long rowsLeft) {
    if (rowsLeft >= kRowsAhead)
        __builtin_prefetch(static_cast<const char*>(row) + kRowsAhead * pitchBytes);
}
inline void PrefetchRowAheadForWrite(void* row, std::ptrdiff_t pitchBytes, long rowsLeft) {
    if (rowsLeft >= kRowsAhead)
        __builtin_prefetch(static_cast<char*>(row) + kRowsAhead * pitchBytes, 1);
}

struct LargeZeroedDeleter {
    std::size_t bytes = 0;
    void operator()(void* block) const noexcept { FreeLargeZeroed(block, bytes); }
};
template <class T>
using LargeZeroedArray = std::unique_ptr<T[], LargeZeroedDeleter>;

// `count` zeroed elements of a trivial type; throws std::bad_alloc as new does.
template <class T>
LargeZeroedArray<T> MakeLargeZeroed(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
        throw std::bad_alloc();
    void* block = AllocateLargeZeroed(count * sizeof(T));
    if (block == nullptr)
        throw std::bad_alloc();
    return LargeZeroedArray<T>(static_cast<T*>(block), LargeZeroedDeleter{count * sizeof(T)});
}

}  // namespace Platform
