// GIF files: the first image of the file, decoded with our own LZW reader straight
// into the pixel array. Transparent pixels are 0x00000000, every other pixel is its
// colour-table entry with alpha 0xFF. A code stream that ends early or goes wrong
// ends the picture; what was not decoded stays 0.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/resources/ImageFile.h"
#include "framework/resources/ImageLib.h"

namespace Tamo::ImageLib {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kStackBytes = 4097;
// 2^11 is the largest clear code whose tables still fit 4096 entries with room to
// grow; a larger minimum code size could only index past them.
constexpr int kMaxMinimumCodeSize = 11;

int ReadByte(ArchiveFileHandle* file) {
    uint8_t byte;
    return ReadArchiveFile(&byte, 1, 1, file) == 1 ? byte : -1;
}

uint16_t Little16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// Reads a colour table of 2^(bits + 1) entries into table; entries the file does
// not have stay opaque black.
void ReadColourTable(ArchiveFileHandle* file, int bits, uint32_t* table) {
    const int entries = 1 << (bits + 1);
    uint8_t rgb[256 * 3] = {};
    ReadArchiveFile(rgb, 1, static_cast<std::size_t>(entries) * 3, file);
    for (int i = 0; i < entries; ++i) {
        table[i] = 0xFF000000 | uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 |
                   rgb[i * 3 + 2];
    }
}

// The LZW code reader. Its tables are fixed in size and every index into them is
// kept below their end, whatever the code stream holds.
class GifLzw {
public:
    GifLzw(ArchiveFileHandle* file, int minimumCodeSize)
        : mFile(file),
          mMinimumCodeSize(minimumCodeSize),
          mClear(1 << minimumCodeSize),
          mEnd(mClear + 1) {
        Reset();
        for (int code = 0; code < mClear; ++code) {
            mPrefix[code] = 0;
            mSuffix[code] = static_cast<uint8_t>(code);
        }
    }

    // Pops up to count decoded indices, most recent first, into out; 0 once decoding
    // has ended.
    int Take(uint8_t* out, int count) {
        if (mStackTop == 0 && !Fill())
            return 0;
        const int n = count < mStackTop ? count : mStackTop;
        for (int i = 0; i < n; ++i)
            out[i] = mStack[--mStackTop];
        return n;
    }

private:
    void Reset() {
        mCodeSize = mMinimumCodeSize + 1;
        mMask = (1 << mCodeSize) - 1;
        mNextCode = mClear + 2;
        mPrevious = -1;
    }

    // The next code, or -1 when the data sub-blocks have ended.
    int ReadCode() {
        while (mBitsHeld < mCodeSize) {
            if (mBlockAt >= mBlockLength) {
                mBlockLength = ReadGifSubBlock(mFile, mBlock);
                mBlockAt = 0;
                if (mBlockLength == 0)
                    return -1;
            }
            mBits |= uint32_t{mBlock[mBlockAt++]} << mBitsHeld;
            mBitsHeld += 8;
        }
        const int code = static_cast<int>(mBits & static_cast<uint32_t>(mMask));
        mBits >>= mCodeSize;
        mBitsHeld -= mCodeSize;
        return code;
    }

    bool Stop() {
        mEnded = true;
        mStackTop = 0;
        return false;
    }

    // Handles codes until the stack holds something; false once decoding has ended.
    bool Fill() {
        while (mStackTop == 0) {
            if (mEnded)
                return false;
            int code = ReadCode();
            if (code < 0 || code > mNextCode || code == mEnd)
                return Stop();
            if (code == mClear) {
                Reset();
                continue;
            }
            if (mPrevious < 0) {
                mStack[mStackTop++] = mSuffix[code];
                mPrevious = code;
                mFirst = static_cast<uint8_t>(code);
                continue;
            }
            const int received = code;
            if (code == mNextCode) {
                mStack[mStackTop++] = mFirst;
                code = mPrevious;
            }
            // A damaged stream can chain entries into a loop; a string longer than
            // the stack cannot be real.
            while (code >= mClear) {
                if (mStackTop >= kStackBytes - 1)
                    return Stop();
                mStack[mStackTop++] = mSuffix[code];
                code = mPrefix[code];
            }
            mFirst = mSuffix[code];
            if (mNextCode >= kMaxCodes)
                return Stop();
            mStack[mStackTop++] = mFirst;
            mPrefix[mNextCode] = static_cast<uint16_t>(mPrevious);
            mSuffix[mNextCode] = mFirst;
            ++mNextCode;
            if (mNextCode == mMask + 1 && mNextCode < kMaxCodes) {
                ++mCodeSize;
                mMask = mMask * 2 + 1;
            }
            mPrevious = received;
        }
        return true;
    }

    ArchiveFileHandle* mFile;
    const int mMinimumCodeSize;
    const int mClear;
    const int mEnd;
    int mCodeSize = 0;
    int mMask = 0;
    int mNextCode = 0;
    int mPrevious = -1;
    uint8_t mFirst = 0;
    bool mEnded = false;

    uint32_t mBits = 0;
    int mBitsHeld = 0;
    uint8_t mBlock[256] = {};
    int mBlockLength = 0;
    int mBlockAt = 0;

    uint16_t mPrefix[kMaxCodes] = {};
    uint8_t mSuffix[kMaxCodes] = {};
    uint8_t mStack[kStackBytes] = {};
    int mStackTop = 0;
};

// Skips an extension's sub-blocks; a graphic control extension with its
// transparency bit set names the transparent index.
void ReadExtension(ArchiveFileHandle* file, int& transparent) {
    const int label = ReadByte(file);
    uint8_t block[256];
    bool first = true;
    while (int length = ReadGifSubBlock(file, block)) {
        if (first && label == 0xF9 && length >= 4 && (block[0] & 1))
            transparent = block[3];
        first = false;
    }
}

// The bytes from the read position to the end of the file; the position stays.
int64_t BytesLeft(ArchiveFileHandle* file) {
    const int32_t here = TellArchiveFile(file);
    if (here < 0 || SeekArchiveFile(file, 0, SEEK_END) != 0)
        return 0;
    const int32_t end = TellArchiveFile(file);
    SeekArchiveFile(file, here, SEEK_SET);
    return end > here ? end - here : 0;
}

// The most pixels a code stream of this many bytes can decode. A code of c bits
// names an entry below 2^c + 1, whose string is no longer than that (every entry
// extends an older one), and codes are at most 12 bits wide: 12 bits never yield
// more than the decode stack holds, about 2731 pixels a byte. No picture, however
// plain, passes that ratio; one more code covers the rounding.
int64_t MostPixelsFrom(int64_t bytes) {
    return (bytes * 8 / 12 + 1) * kStackBytes;
}

}  // namespace

int ReadGifSubBlock(ArchiveFileHandle* file, uint8_t* buffer) {
    const int length = ReadByte(file);
    if (length <= 0)
        return 0;
    return static_cast<int>(ReadArchiveFile(buffer, 1, static_cast<std::size_t>(length), file));
}

std::unique_ptr<Image> LoadGifImage(const std::string& path) {
    ImageFile file = OpenImageFile(path);
    if (!file)
        return nullptr;
    uint8_t signature[6];
    if (ReadArchiveFile(signature, 1, 6, file.get()) != 6 ||
        (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0))
        return nullptr;

    uint8_t screen[7];
    if (ReadArchiveFile(screen, 1, 7, file.get()) != 7)
        return nullptr;
    // Indices beyond a table's size, or with no table at all, are opaque black.
    uint32_t globalTable[256];
    std::fill(globalTable, globalTable + 256, 0xFF000000u);
    if (screen[4] & 0x80)
        ReadColourTable(file.get(), screen[4] & 7, globalTable);

    int transparent = -1;
    for (;;) {
        const int introducer = ReadByte(file.get());
        if (introducer < 0 || introducer == 0x3B)
            return nullptr;
        if (introducer == 0x21)
            ReadExtension(file.get(), transparent);
        else if (introducer == 0x2C)
            break;
    }

    uint8_t descriptor[9];
    if (ReadArchiveFile(descriptor, 1, 9, file.get()) != 9)
        return nullptr;
    const int width = Little16(descriptor + 4);
    const int height = Little16(descriptor + 6);
    const uint8_t packed = descriptor[8];
    if (width == 0 || height == 0)
        return nullptr;
    uint32_t colours[256];
    if (packed & 0x80) {
        std::fill(colours, colours + 256, 0xFF000000u);
        ReadColourTable(file.get(), packed & 7, colours);
    } else {
        std::memcpy(colours, globalTable, sizeof colours);
    }
    if (transparent >= 0)
        colours[transparent] = 0;
    const bool interlaced = (packed & 0x40) != 0;

    // A picture its data could never fill is refused before its canvas is made, so
    // that a few bytes cannot ask for a huge one.
    if (static_cast<int64_t>(width) * height > MostPixelsFrom(BytesLeft(file.get())))
        return nullptr;
    PixelBuffer pixels = AllocatePixels(width, height);
    if (!pixels)
        return nullptr;

    const int minimumCodeSize = ReadByte(file.get());
    if (minimumCodeSize > kMaxMinimumCodeSize)
        return nullptr;
    if (minimumCodeSize >= 0) {
        auto lzw = std::make_unique<GifLzw>(file.get(), minimumCodeSize);
        // Rows in the order the file holds them: top to bottom, or the four passes.
        static const int kPassStart[] = {0, 4, 2, 1};
        static const int kPassStep[] = {8, 8, 4, 2};
        const int passes = interlaced ? 4 : 1;
        uint8_t indices[256];
        bool more = true;
        for (int pass = 0; pass < passes && more; ++pass) {
            const int start = interlaced ? kPassStart[pass] : 0;
            const int step = interlaced ? kPassStep[pass] : 1;
            for (int y = start; y < height && more; y += step) {
                uint32_t* out = pixels.get() + static_cast<std::size_t>(y) * width;
                for (int x = 0; x < width;) {
                    const int want = width - x < 256 ? width - x : 256;
                    const int got = lzw->Take(indices, want);
                    if (got == 0) {
                        more = false;
                        break;
                    }
                    for (int i = 0; i < got; ++i)
                        out[x + i] = colours[indices[i]];
                    x += got;
                }
            }
        }
    }
    return std::make_unique<Image>(width, height, std::move(pixels));
}

}  // namespace Tamo::ImageLib
