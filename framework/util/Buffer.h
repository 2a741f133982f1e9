#pragma once
// A growable byte store with separate read and write cursors counted in bits. Bit k
// of the stream is bit (k mod 8) of byte k / 8, least significant first; multi-byte
// values are little-endian. This is the byte layout of the demo stream and of every
// file that goes through it, so it must not change.
#include <cstdint>
#include <string>
#include <vector>

namespace Tamo {

class Buffer {
public:
    // Texts at or above this length do not fit the signed 16-bit length prefix.
    static constexpr std::size_t kMaxStringLength = 32767;

    Buffer() = default;
    virtual ~Buffer();
    Buffer(const Buffer&) = default;
    Buffer& operator=(const Buffer&) = default;
    Buffer(Buffer&&) = default;
    Buffer& operator=(Buffer&&) = default;

    void Rewind();
    void Reset();

    // Writes append at the write position. A write after SetBytes needs a Reset
    // first; debug builds assert on it.
    void PutBits(uint32_t value, int count);
    void PutByte(uint8_t value);
    void PutBool(bool flag);
    void PutInt16(int16_t value);
    void PutInt32(int32_t value);
    // A text longer than kMaxStringLength is written as an empty text (and logged),
    // so that what reads back is always either the text or nothing.
    void PutString(const std::string& text);
    void PutBytes(const void* data, int count);
    // Replaces the bytes; the cursors stay where they are (callers Reset first).
    void SetBytes(const void* data, int count);

    // Reading never fails: past the end the missing bits are 0.
    int32_t GetBits(int count, bool signExtend);
    uint8_t GetByte();
    bool GetBool();
    int16_t GetInt16();
    int32_t GetInt32();
    std::string GetString();
    void GetBytes(void* destination, int count);

    const uint8_t* GetData() const { return mBytes.empty() ? nullptr : mBytes.data(); }
    int GetByteCount() const { return (mBitLength + 7) / 8; }
    bool IsExhausted() const { return mReadPosition >= mBitLength; }

    // The read cursor in bits. A reader that looked ahead and found the data is not
    // its own puts the cursor back, so that the next reader sees the same bits.
    // Setting clamps to 0..bit length.
    int GetReadPosition() const { return mReadPosition; }
    void SetReadPosition(int bits) {
        mReadPosition = bits < 0 ? 0 : (bits > mBitLength ? mBitLength : bits);
    }
    int GetBitLength() const { return mBitLength; }

private:
    void CheckWritable() const;
    void RaiseBitLength() {
        if (mWritePosition > mBitLength)
            mBitLength = mWritePosition;
    }

    std::vector<uint8_t> mBytes;
    int mBitLength = 0;
    int mReadPosition = 0;
    int mWritePosition = 0;
};

}  // namespace Tamo
