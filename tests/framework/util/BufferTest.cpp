/*
 * Checks a bit-packed buffer: fields of 0 to 32 bits are appended to one stream and read back
 * through a separate cursor in the order written. The tests pin the stored bytes first, then
 * reading: past the end, at each bit offset within a byte, and from a cursor that was put back.
 * Nothing in the stream marks a field's type or width, so a read has to match the write that made
 * it. Bit length, not byte count, decides when the buffer is exhausted. Reset has to come between
 * SetBytes and a new write.
 */
#include "framework/util/Buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/system/DebugOutput.h"

namespace Tamo {
namespace {

// GetData returns null while nothing is stored; turning that into an empty vector lets a layout
// case expect {} for it.
std::vector<uint8_t> Bytes(const Buffer& b) {
    const uint8_t* p = b.GetData();
    return p ? std::vector<uint8_t>(p, p + b.GetByteCount()) : std::vector<uint8_t>();
}

// Reads on an empty buffer give 0 instead of failing. With no bit read there is no sign to extend,
// so GetBits(8, true) is 0 and not -1.
TEST(BufferTest, NewBufferIsEmpty) {
    Buffer b;
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetByteCount(), 0);
    EXPECT_TRUE(b.IsExhausted());
    EXPECT_EQ(b.GetByte(), 0);
    EXPECT_EQ(b.GetBits(8, true), 0);
}

// Stored byte layouts: least significant bit first, little-endian, unaligned bytes
// straddling two stored bytes.
TEST(BufferTest, WriteLayouts) {
    // One write sequence and the exact bytes it must leave. The write member is a plain function
    // pointer, so the lambdas in the table can't capture anything.
    struct Case {
        const char* name;
        void (*write)(Buffer&);
        std::vector<uint8_t> bytes;
        int byteCount;
    };
    const Case cases[] = {
        {"bits 3 then byte",
         [](Buffer& b) {
             b.PutBits(5, 3);
             // The byte starts at bit 3: 5 + (0xFF << 3) = 0x7FD, stored low byte first as FD 07.
             b.PutByte(0xFF);
         },
         {0xFD, 0x07},
         2},
        {"single bits lowest first",
         [](Buffer& b) {
             // Ones at positions 0, 3 and 4 give 1 + 8 + 16 = 0x19.
             for (uint32_t bit : {1u, 0u, 0u, 1u, 1u})
                 b.PutBits(bit, 1);
         },
         {0x19},
         1},
        {"bits above count ignored", [](Buffer& b) { b.PutBits(0xFFFFFFF2u, 4); }, {0x02}, 1},
        {"32 bits", [](Buffer& b) { b.PutBits(0x89ABCDEFu, 32); }, {0xEF, 0xCD, 0xAB, 0x89}, 4},
        {"zero count writes nothing", [](Buffer& b) { b.PutBits(0xFF, 0); }, {}, 0},
        {"int16 little-endian", [](Buffer& b) { b.PutInt16(-2); }, {0xFE, 0xFF}, 2},
        {"int32 little-endian",
         [](Buffer& b) { b.PutInt32(0x01020304); },
         {0x04, 0x03, 0x02, 0x01},
         4},
        {"int16 at bit 4",
         [](Buffer& b) {
             b.PutBits(0xA, 4);
             // 0xA already fills the low nibble, so the stream holds 0x1234A: 4A 23 01, with the
             // top nibble of the last byte left 0.
             b.PutInt16(0x1234);
         },
         {0x4A, 0x23, 0x01},
         3},
        {"bool is a whole byte",
         [](Buffer& b) {
             b.PutBool(true);
             b.PutBool(false);
         },
         {0x01, 0x00},
         2},
        {"empty string is its length", [](Buffer& b) { b.PutString(""); }, {0x00, 0x00}, 2},
        {"string", [](Buffer& b) { b.PutString("ab"); }, {0x02, 0x00, 'a', 'b'}, 4},
        {"bytes",
         [](Buffer& b) {
             const uint8_t d[] = {9, 8, 7};
             b.PutBytes(d, 3);
         },
         {9, 8, 7},
         3},
    };
    for (const Case& c : cases) {
        // A fresh buffer per case, since leftover bits would shift everything written after them.
        Buffer b;
        c.write(b);
        EXPECT_EQ(Bytes(b), c.bytes) << c.name;
        EXPECT_EQ(b.GetByteCount(), c.byteCount) << c.name;
    }
}

TEST(BufferTest, BitsThenByteKeepsBitLength) {
    Buffer b;
    b.PutBits(5, 3);
    b.PutByte(0xFF);
    EXPECT_EQ(b.GetBits(11, false), 0x7FD);
    EXPECT_TRUE(b.IsExhausted());  // bit length 11, not the 16 bits of two bytes
    b.Rewind();
    // Ten of the eleven bits: 0x7FD & 0x3FF = 0x3FD, which leaves one bit unread.
    EXPECT_EQ(b.GetBits(10, false), 0x3FD);
    EXPECT_FALSE(b.IsExhausted());
}

TEST(BufferTest, SignExtension) {
    struct Case {
        std::vector<uint32_t> bits;  // written one at a time, lowest first
        bool extend;
        int32_t expected;
    };
    // With extend set, the last bit written is the sign: 0, 1, 0, 1 is 2 + 8 = 10 as a plain field
    // and 10 - 16 = -6 extended. In 1, 1, 1, 0 the top bit is 0, so 7 stays 7.
    const Case cases[] = {
        {{1}, true, -1},           {{1}, false, 1},         {{0, 1, 0, 1}, true, -6},
        {{0, 1, 0, 1}, false, 10}, {{1, 1, 1, 0}, true, 7},
    };
    for (const Case& c : cases) {
        Buffer b;
        for (uint32_t bit : c.bits)
            b.PutBits(bit, 1);
        EXPECT_EQ(b.GetBits(static_cast<int>(c.bits.size()), c.extend), c.expected);
    }
    Buffer full;
    // A 32-bit field has nothing above it to fill, so extension must leave it unchanged.
    full.PutBits(0x80000001u, 32);
    EXPECT_EQ(static_cast<uint32_t>(full.GetBits(32, true)), 0x80000001u);
}

TEST(BufferTest, ReadingPastTheEnd) {
    Buffer b;
    b.PutByte(0xFF);
    b.GetBits(3, false);
    // No whole byte left: 0, and the position stays at 3.
    EXPECT_EQ(b.GetByte(), 0);
    EXPECT_EQ(b.GetBits(5, false), 0x1F);
    EXPECT_TRUE(b.IsExhausted());

    // The bits that are there, the rest of the field 0; the sign comes from the last
    // bit read and fills only what lies above the field.
    b.Rewind();
    b.GetBits(4, false);
    // Four ones are left: they fill bits 0 to 3, bits 4 to 7 stay 0, and the last one read sets
    // bits 8 to 31.
    EXPECT_EQ(static_cast<uint32_t>(b.GetBits(8, true)), 0xFFFFFF0Fu);
    EXPECT_EQ(b.GetInt32(), 0);
    EXPECT_EQ(b.GetString(), "");
}

TEST(BufferTest, RoundTripAtAnyBitOffset) {
    for (int offset = 0; offset < 8; ++offset) {
        Buffer b;
        b.PutBits(0x55, offset);
        b.PutByte(0xC3);
        b.PutBool(true);
        b.PutInt16(-12345);
        b.PutInt32(-2023406815);
        b.PutString("Hello, world");
        const uint8_t raw[] = {0, 255, 128};
        b.PutBytes(raw, 3);
        b.PutBits(0x2A, 6);

        // The mask keeps the low bits that were written: at offset 3, 0x55 & 7 = 5. At offset 0
        // nothing was written and both sides are 0.
        EXPECT_EQ(b.GetBits(offset, false), static_cast<int32_t>(0x55u & ((1u << offset) - 1)));
        EXPECT_EQ(b.GetByte(), 0xC3) << offset;
        EXPECT_TRUE(b.GetBool());
        EXPECT_EQ(b.GetInt16(), -12345);
        EXPECT_EQ(b.GetInt32(), -2023406815);
        EXPECT_EQ(b.GetString(), "Hello, world");
        uint8_t back[3] = {};
        b.GetBytes(back, 3);
        EXPECT_EQ(back[1], 255);
        EXPECT_EQ(back[2], 128);
        EXPECT_FALSE(b.IsExhausted());
        EXPECT_EQ(b.GetBits(6, false), 0x2A);
        EXPECT_TRUE(b.IsExhausted());
    }
}

// A run of bytes lands exactly where as many single bytes would, at every bit
// offset, after bits already written and before bits written after it.
TEST(BufferTest, BytesAtOnceAsOneByOne) {
    // The step 37 is odd, so 256 values in a row differ and a lost, shifted or swapped byte shows
    // up.
    std::vector<uint8_t> run(300);
    for (size_t i = 0; i < run.size(); ++i)
        run[i] = static_cast<uint8_t>(i * 37 + 11);
    for (int offset = 0; offset < 8; ++offset) {
        for (size_t length : {size_t(1), size_t(2), run.size()}) {
            Buffer once, single;
            for (Buffer* b : {&once, &single})
                b->PutBits(0x5A, offset);
            once.PutBytes(run.data(), static_cast<int>(length));
            for (size_t i = 0; i < length; ++i)
                single.PutByte(run[i]);
            // Two more bits after the run show that both ways leave the write position at the same
            // bit.
            for (Buffer* b : {&once, &single})
                b->PutBits(0x3, 2);
            EXPECT_EQ(Bytes(once), Bytes(single)) << offset << " " << length;
            EXPECT_EQ(once.GetBitLength(), single.GetBitLength()) << offset << " " << length;
        }
    }
    Buffer none;
    // A zero count must neither read through the null pointer nor create storage.
    none.PutBytes(nullptr, 0);
    EXPECT_EQ(none.GetBitLength(), 0);
    EXPECT_EQ(none.GetData(), nullptr);
}

TEST(BufferTest, NegativeStringLengthReadsEmpty) {
    Buffer b;
    b.PutInt16(-3);
    // Taken as unsigned, -3 would be a length of 65533, far more than the three bytes here. As a
    // signed length it gives an empty string.
    b.PutBytes("abc", 3);
    EXPECT_EQ(b.GetString(), "");
}

TEST(BufferTest, SetBytesAfterReset) {
    Buffer b;
    b.PutInt32(7);
    // Moves the cursor off the start, so the reads after SetBytes also show that it went back to
    // 0.
    b.GetByte();
    b.Reset();
    EXPECT_EQ(b.GetData(), nullptr);
    const uint8_t data[] = {1, 2, 3, 4, 5};
    b.SetBytes(data, 5);
    EXPECT_EQ(b.GetByteCount(), 5);
    EXPECT_FALSE(b.IsExhausted());
    for (uint8_t expected : data)
        EXPECT_EQ(b.GetByte(), expected);
    EXPECT_TRUE(b.IsExhausted());
    b.Rewind();
    EXPECT_EQ(b.GetByte(), 1);
}

TEST(BufferTest, OverlongStringIsWrittenEmptyAndLogged) {
    std::string log;
    Platform::SetDebugCapture([&log](std::string_view text) { log += text; });
    Buffer b;
    // 32767 is the largest length the signed 16-bit prefix can hold. One character more is stored
    // as an empty string, which keeps the stream in step, so "after" can still be read.
    b.PutString(std::string(32767, 'a'));
    b.PutString(std::string(32768, 'b'));
    b.PutString("after");
    // The capture refers to the local log, so it has to be removed before log goes out of scope.
    Platform::SetDebugCapture(nullptr);

    EXPECT_EQ(b.GetString().size(), 32767u);
    EXPECT_EQ(b.GetString(), "");
    EXPECT_EQ(b.GetString(), "after");
    EXPECT_NE(log.find("32768"), std::string::npos) << log;
}

// A reader that looks ahead puts the cursor back, and the next reader gets the
// same bits, also from a position inside a byte.
TEST(BufferTest, ReadPositionPutBackGivesTheSameBits) {
    Buffer b;
    b.PutBits(5, 3);
    b.PutInt32(static_cast<int32_t>(0xA1B2C3D4u));
    b.PutBits(1, 1);
    b.Rewind();
    EXPECT_EQ(b.GetBits(3, false), 5);
    int before = b.GetReadPosition();
    EXPECT_EQ(before, 3);
    EXPECT_EQ(static_cast<uint32_t>(b.GetInt32()), 0xA1B2C3D4u);
    // The position counts bits: 3 + 32 = 35, with one of the 36 still to read.
    EXPECT_EQ(b.GetReadPosition(), 35);
    b.SetReadPosition(before);
    EXPECT_EQ(static_cast<uint32_t>(b.GetInt32()), 0xA1B2C3D4u);
    EXPECT_EQ(b.GetBits(1, false), 1);
    EXPECT_TRUE(b.IsExhausted());
}

TEST(BufferTest, SetReadPositionClampsToTheBits) {
    Buffer b;
    b.PutBits(3, 2);
    b.PutByte(0x81);  // 10 bits
    // The first element names std::pair because the bare braces after it give the compiler no type
    // to deduce. Requests below 0 land on 0, those above 10 on 10, just past the last bit.
    for (auto [asked, expected] :
         {std::pair{-5, 0}, {0, 0}, {7, 7}, {10, 10}, {11, 10}, {99, 10}}) {
        b.SetReadPosition(asked);
        EXPECT_EQ(b.GetReadPosition(), expected) << asked;
    }
    EXPECT_TRUE(b.IsExhausted());
    b.SetReadPosition(2);
    EXPECT_EQ(b.GetByte(), 0x81);
}

TEST(BufferDeathTest, WriteAfterSetBytesWithoutResetAsserts) {
    Buffer b;
    const uint8_t data[] = {1, 2, 3};
    b.SetBytes(data, 3);
    // Where assertions are compiled out, the macro only runs the statement and expects no death.
    EXPECT_DEBUG_DEATH(b.PutByte(4), "SetBytes");
}

}  // namespace
}  // namespace Tamo
