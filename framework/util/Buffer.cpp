#include "framework/util/Buffer.h"

#include <cassert>
#include <cstring>

#include "framework/util/StringHelpers.h"

namespace Tamo {

Buffer::~Buffer() = default;

void Buffer::Rewind() {
    mReadPosition = 0;
}

void Buffer::Reset() {
    mBytes.clear();
    mBitLength = 0;
    mReadPosition = 0;
    mWritePosition = 0;
}

void Buffer::CheckWritable() const {
    // Put alone keeps the bytes exactly as long as the write position needs; any other
    // length means SetBytes replaced them and the write would land in the wrong place.
    assert(mBytes.size() == static_cast<std::size_t>((mWritePosition + 7) / 8) &&
           "Buffer written after SetBytes without Reset");
}

void Buffer::PutBits(uint32_t value, int count) {
    CheckWritable();
    if (count > 32)
        count = 32;
    for (int i = 0; i < count; ++i) {
        std::size_t index = static_cast<std::size_t>(mWritePosition / 8);
        // Normally this appends one zero byte whenever the position is byte aligned;
        // sizing by index also keeps a misused buffer (see CheckWritable) in bounds.
        if (index >= mBytes.size())
            mBytes.resize(index + 1, 0);
        if ((value >> i) & 1u)
            mBytes[index] |= static_cast<uint8_t>(1u << (mWritePosition % 8));
        ++mWritePosition;
    }
    RaiseBitLength();
}

void Buffer::PutByte(uint8_t value) {
    CheckWritable();
    std::size_t index = static_cast<std::size_t>(mWritePosition / 8);
    int shift = mWritePosition % 8;
    if (shift == 0) {
        if (index >= mBytes.size())
            mBytes.resize(index + 1, 0);
        mBytes[index] = value;
    } else {
        // The byte straddles two stored bytes, as eight one-bit writes would place it.
        if (index + 1 >= mBytes.size())
            mBytes.resize(index + 2, 0);
        mBytes[index] |= static_cast<uint8_t>(value << shift);
        mBytes[index + 1] = static_cast<uint8_t>(value >> (8 - shift));
    }
    mWritePosition += 8;
    RaiseBitLength();
}

void Buffer::PutBool(bool flag) {
    PutByte(flag ? 1 : 0);
}

void Buffer::PutInt16(int16_t value) {
    uint16_t v = static_cast<uint16_t>(value);
    PutByte(static_cast<uint8_t>(v & 0xFF));
    PutByte(static_cast<uint8_t>(v >> 8));
}

void Buffer::PutInt32(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        PutByte(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

void Buffer::PutString(const std::string& text) {
    if (text.size() > kMaxStringLength) {
        DebugPrint("Buffer::PutString: text of %zu bytes is too long, written as empty\r\n",
                   text.size());
        PutInt16(0);
        return;
    }
    PutInt16(static_cast<int16_t>(text.size()));
    for (char c : text)
        PutByte(static_cast<uint8_t>(c));
}

void Buffer::PutBytes(const void* data, int count) {
    if (count <= 0)
        return;
    CheckWritable();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const std::size_t index = static_cast<std::size_t>(mWritePosition / 8);
    const int shift = mWritePosition % 8;
    // The room for all of them at once (a stream of events or a whole file comes
    // through here), then the bytes where count PutByte calls would place them.
    const std::size_t end = index + static_cast<std::size_t>(count) + (shift == 0 ? 0 : 1);
    if (end > mBytes.size())
        mBytes.resize(end, 0);
    if (shift == 0) {
        std::memcpy(mBytes.data() + index, p, static_cast<std::size_t>(count));
    } else {
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            mBytes[index + i] |= static_cast<uint8_t>(p[i] << shift);
            mBytes[index + i + 1] = static_cast<uint8_t>(p[i] >> (8 - shift));
        }
    }
    mWritePosition += count * 8;
    RaiseBitLength();
}

void Buffer::SetBytes(const void* data, int count) {
    if (count < 0)
        count = 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (count > 0)
        mBytes.assign(p, p + count);
    else
        mBytes.clear();
    mBitLength = count * 8;
}

int32_t Buffer::GetBits(int count, bool signExtend) {
    if (count > 32)
        count = 32;
    uint32_t result = 0;
    bool lastBit = false;
    for (int i = 0; i < count; ++i) {
        std::size_t index = static_cast<std::size_t>(mReadPosition / 8);
        if (index >= mBytes.size())
            break;
        lastBit = ((mBytes[index] >> (mReadPosition % 8)) & 1u) != 0;
        if (lastBit)
            result |= 1u << i;
        ++mReadPosition;
    }
    // The sign is the last bit actually read: a field cut short by the end of the
    // data keeps its missing bits 0 and is extended above the field's width only.
    if (signExtend && lastBit && count < 32)
        result |= ~0u << count;
    return static_cast<int32_t>(result);
}

uint8_t Buffer::GetByte() {
    std::size_t count = mBytes.size();
    if (static_cast<std::size_t>((mReadPosition + 7) / 8) >= count)
        return 0;
    std::size_t index = static_cast<std::size_t>(mReadPosition / 8);
    int shift = mReadPosition % 8;
    uint8_t result;
    if (shift == 0)
        result = mBytes[index];
    else
        result =
            static_cast<uint8_t>((mBytes[index] >> shift) | (mBytes[index + 1] << (8 - shift)));
    mReadPosition += 8;
    return result;
}

bool Buffer::GetBool() {
    return GetByte() != 0;
}

int16_t Buffer::GetInt16() {
    uint16_t low = GetByte();
    uint16_t high = GetByte();
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

int32_t Buffer::GetInt32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(GetByte()) << (8 * i);
    return static_cast<int32_t>(v);
}

std::string Buffer::GetString() {
    int length = GetInt16();
    std::string text;
    if (length <= 0)
        return text;
    text.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        text.push_back(static_cast<char>(GetByte()));
    return text;
}

void Buffer::GetBytes(void* destination, int count) {
    uint8_t* p = static_cast<uint8_t*>(destination);
    for (int i = 0; i < count; ++i)
        p[i] = GetByte();
}

}  // namespace Tamo
