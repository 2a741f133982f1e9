// Demo files: the header with magic, version, seed and version text, the marker
// block, the length and the event stream; and what one event's payload holds.
#include "framework/app/DemoFile.h"

#include <unistd.h>

#include <algorithm>

#include "framework/app/TamoAppBase.h"

namespace Tamo {

// Checks, builds and decodes recorded demo files. ParseDemoFile walks a file front to back with
// FileReader and copies the event stream out. DecodeDemoEvent then takes over one event at a time,
// starting just after that event's command in the stream. BuildDemoFile and WriteClosedDemoFile
// produce the same layout by two routes, one in memory and one straight to a file descriptor, so a
// layout change must be made in both writers and in the parser.
const char* const kInvalidDemoFileText = "Invalid demo file.";

namespace {

// Little-endian reads over the file's bytes that fail instead of running past them.
class FileReader {
public:
    // Keeps only a pointer, so the bytes must outlive the reader and the pointers ReadBytes hands
    // out.
    FileReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Cannot wrap below zero, because position_ moves only after a read has been checked against
    // what is left.
    std::size_t Left() const { return size_ - position_; }

    // A failed read leaves both value and position as they were. Bytes 78 56 34 12 give
    // 0x12345678.
    bool ReadU32(uint32_t& value) {
        if (Left() < 4)
            return false;
        value = 0;
        // The cast comes before the shift because a byte promotes to signed int, where shifting by
        // 24 could overflow.
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(data_[position_ + i]) << (8 * i);
        position_ += 4;
        return true;
    }
    bool ReadU16(uint32_t& value) {
        if (Left() < 2)
            return false;
        value = static_cast<uint32_t>(data_[position_]) |
                (static_cast<uint32_t>(data_[position_ + 1]) << 8);
        position_ += 2;
        return true;
    }
    // Hands out a pointer into the file's own bytes, not a copy. A count of zero succeeds even at
    // the very end.
    bool ReadBytes(std::size_t count, const uint8_t*& start) {
        // Comparing with what is left, instead of adding count to the position, keeps a huge count
        // from wrapping past the check.
        if (Left() < count)
            return false;
        start = data_ + position_;
        position_ += count;
        return true;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A marker takes at least its string length (2 bytes) and its update (4 bytes).
constexpr uint32_t kSmallestMarker = 6;

// Succeeds only when the block yields exactly as many markers as its count promises. Bytes after
// the last marker are ignored.
bool ParseMarkers(const uint8_t* block, uint32_t size, std::vector<DemoMarker>& markers) {
    markers.clear();
    // A block too short for its count holds none, as reading past a buffer gives 0.
    if (size < 4)
        return true;
    Buffer buffer;
    buffer.SetBytes(block, static_cast<int>(size));
    uint32_t count = static_cast<uint32_t>(buffer.GetInt32());
    // Bounds the count before any marker is stored; dividing avoids the overflow that count * 6
    // could have. A 16-byte block can hold at most (16 - 4) / 6 = 2 markers, and a negative count
    // becomes a huge unsigned one and fails here.
    if (count > (size - 4) / kSmallestMarker)
        return false;
    // Long names can use up the block before the count is reached; the loop then stops early and
    // the comparison below reports failure.
    while (markers.size() < count && !buffer.IsExhausted()) {
        DemoMarker marker;
        marker.name = buffer.GetString();
        marker.updateNumber = buffer.GetInt32();
        markers.push_back(std::move(marker));
    }
    return markers.size() == count;
}

}  // namespace

// Counts whole bytes from the current bit position, which need not be byte aligned: with 20 bits
// in the stream and 7 read, 13 remain, so one byte fits and two do not. A position past the end
// gives false even for a count of zero.
bool DemoBytesLeft(const Buffer& stream, uint64_t count) {
    int64_t bits = static_cast<int64_t>(stream.GetBitLength()) - stream.GetReadPosition();
    return bits >= 0 && static_cast<uint64_t>(bits) / 8 >= count;
}

// Fills contents field by field as it goes, so after a failure it may be partly set and only error
// is meaningful. On success error is left untouched.
bool ParseDemoFile(const uint8_t* data, std::size_t size, const std::string& productVersion,
                   DemoFileContents& contents, std::string& error) {
    FileReader reader(data, size);
    auto invalid = [&error] {
        error = kInvalidDemoFileText;
        return false;
    };
    uint32_t magic = 0;
    if (!reader.ReadU32(magic) || magic != kDemoMagic)
        return invalid();
    if (!reader.ReadU32(contents.version) || !reader.ReadU32(contents.seed))
        return invalid();
    uint32_t textLength = 0;
    const uint8_t* text = nullptr;
    if (!reader.ReadU16(textLength) || !reader.ReadBytes(textLength, text))
        return invalid();
    // A longer text is read whole, so that its tail is not taken for the next field.
    std::size_t compared = std::min<std::size_t>(textLength, kDemoVersionTextLimit);
    contents.productVersion.assign(reinterpret_cast<const char*>(text), compared);
    // Both sides are cut to the same limit, so versions that differ only beyond it count as equal.
    // The mismatch message names the version found in the file.
    if (contents.productVersion != productVersion.substr(0, kDemoVersionTextLimit)) {
        error = "This demo file appears to be for '" + contents.productVersion + "'";
        return false;
    }

    // From here rest counts the bytes from the current field to the end of the file, and must be
    // lowered by hand for the marker block.
    std::size_t rest = reader.Left();
    contents.markers.clear();
    // Files of version 1 or lower have no marker block, so the length follows the version text
    // directly and the marker list stays empty.
    if (contents.version > 1) {
        uint32_t blockSize = 0;
        if (!reader.ReadU32(blockSize))
            return invalid();
        // The sum is done in 64 bits because a block size of 0xFFFFFFFC plus 4 would wrap to 0 in
        // 32. Equality fails too, since the length and stream must still follow the block.
        if (static_cast<uint64_t>(blockSize) + 4 >= rest)
            return invalid();
        const uint8_t* block = nullptr;
        if (!reader.ReadBytes(blockSize, block) ||
            !ParseMarkers(block, blockSize, contents.markers))
            return invalid();
        rest -= 4 + static_cast<std::size_t>(blockSize);
    }
    uint32_t length = 0;
    if (!reader.ReadU32(length))
        return invalid();
    // Four bytes are the length just read, so at least one must remain for the stream. With rest
    // at 5, the stream is a single byte.
    if (rest < 5)
        return invalid();
    contents.length = static_cast<int>(length);
    const uint8_t* stream = nullptr;
    if (!reader.ReadBytes(rest - 4, stream))
        return invalid();
    contents.stream.assign(stream, stream + (rest - 4));
    return true;
}

std::vector<uint8_t> BuildDemoFile(uint32_t seed, const std::string& productVersion,
                                   const std::vector<DemoMarker>& markers, int length,
                                   const Buffer& stream) {
    std::vector<uint8_t> out;
    PutU32(out, kDemoMagic);
    PutU32(out, kDemoFileVersion);
    PutU32(out, seed);
    // The length field has 16 bits. Masking once and using the result for both the field and the
    // copy keeps the two in agreement.
    std::size_t textLength = productVersion.size() & 0xFFFF;
    out.push_back(static_cast<uint8_t>(textLength));
    out.push_back(static_cast<uint8_t>(textLength >> 8));
    out.insert(out.end(), productVersion.begin(),
               productVersion.begin() + static_cast<std::ptrdiff_t>(textLength));

    // The markers go into a separate buffer first because their total byte size has to precede
    // them in the file.
    Buffer block;
    block.PutInt32(static_cast<int32_t>(markers.size()));
    for (const DemoMarker& marker : markers) {
        block.PutString(marker.name);
        block.PutInt32(marker.updateNumber);
    }
    PutU32(out, static_cast<uint32_t>(block.GetByteCount()));
    if (block.GetData() != nullptr)
        out.insert(out.end(), block.GetData(), block.GetData() + block.GetByteCount());

    PutU32(out, static_cast<uint32_t>(length));
    if (stream.GetData() != nullptr)
        out.insert(out.end(), stream.GetData(), stream.GetData() + stream.GetByteCount());
    return out;
}

namespace {

// Fixed-size output for the crash handler's demo file: bytes and bits gather in a
// small array and go out whole.
class SignalSafeWriter {
public:
    explicit SignalSafeWriter(int fd) : fd_(fd) {}

    bool Ok() const { return ok_; }

    // Sends any gathered bits first, so output order matches call order. Flush calls back into
    // this method, and the recursion ends because it zeroes the bit count beforehand. A short
    // write continues from where it stopped; a result of zero or less clears ok_ for good, and
    // later calls then write nothing.
    void Bytes(const void* data, std::size_t size) {
        Flush();
        const auto* at = static_cast<const uint8_t*>(data);
        while (ok_ && size > 0) {
            const ssize_t n = ::write(fd_, at, size);
            if (n <= 0) {
                ok_ = false;
                return;
            }
            at += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    void U16(uint32_t value) {
        const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        Bytes(b, 2);
    }
    void U32(uint32_t value) {
        const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        Bytes(b, 4);
    }

    // Bits after a partial byte, least significant first, as Buffer::PutBits.
    void StartBits(uint8_t partial, int bitsUsed) {
        // Bits only sets bits in a byte already begun, so the unused high bits of partial must be
        // zero.
        bits_[0] = partial;
        bitCount_ = bitsUsed;
    }
    void Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            // The array is full at 256 * 8 = 2048 bits, always a whole number of bytes, so
            // emptying it here never pads in the middle of the stream.
            if (bitCount_ == static_cast<int>(sizeof bits_) * 8)
                FlushWholeBytes();
            const int byte = bitCount_ / 8, bit = bitCount_ % 8;
            // Each byte is cleared as it is begun, since the array still holds old data after a
            // flush.
            if (bit == 0)
                bits_[byte] = 0;
            if (value & (1u << i))
                bits_[byte] = static_cast<uint8_t>(bits_[byte] | (1u << bit));
            ++bitCount_;
        }
    }
    // Rounds up to whole bytes, the unused high bits of the last one being zero. Calling it
    // between two events would put padding into the bit stream.
    void Flush() {
        if (bitCount_ == 0)
            return;
        const std::size_t size = static_cast<std::size_t>((bitCount_ + 7) / 8);
        bitCount_ = 0;
        Bytes(bits_, size);
    }

private:
    void FlushWholeBytes() {
        const int whole = bitCount_ / 8;
        bitCount_ = 0;
        Bytes(bits_, static_cast<std::size_t>(whole));
    }

    int fd_;
    bool ok_ = true;
    uint8_t bits_[256] = {};
    int bitCount_ = 0;
};

}  // namespace

// Writes the file without building it in memory: fields go straight to the descriptor and bits
// through the writer's fixed array. It ends the stream with idle events that carry the updates
// still pending. False means a write failed, and the file may then be incomplete.
bool WriteClosedDemoFile(int fd, uint32_t seed, const std::string& productVersion,
                         const std::vector<DemoMarker>& markers, int length, const Buffer& stream,
                         int pendingDelta) {
    SignalSafeWriter out(fd);
    out.U32(kDemoMagic);
    out.U32(kDemoFileVersion);
    out.U32(seed);
    const std::size_t textLength = productVersion.size() & 0xFFFF;
    out.U16(static_cast<uint32_t>(textLength));
    out.Bytes(productVersion.data(), textLength);
    // The marker block as Buffer writes it: a count, then each name (a 16-bit length,
    // an empty one when too long) and update number.
    uint32_t blockSize = 4;
    // The size is written before the markers, so this first pass must measure by the same rule as
    // the loop that writes them. One marker named "ab" gives 4 + 2 + 2 + 4 = 12.
    for (const DemoMarker& marker : markers)
        blockSize += 2 +
                     (marker.name.size() > Buffer::kMaxStringLength
                          ? 0
                          : static_cast<uint32_t>(marker.name.size())) +
                     4;
    out.U32(blockSize);
    out.U32(static_cast<uint32_t>(markers.size()));
    for (const DemoMarker& marker : markers) {
        const bool fits = marker.name.size() <= Buffer::kMaxStringLength;
        out.U16(fits ? static_cast<uint32_t>(marker.name.size()) : 0);
        if (fits)
            out.Bytes(marker.name.data(), marker.name.size());
        out.U32(static_cast<uint32_t>(marker.updateNumber));
    }
    out.U32(static_cast<uint32_t>(length));
    const int bits = stream.GetBitLength();
    const uint8_t* data = stream.GetData();
    if (data)
        out.Bytes(data, static_cast<std::size_t>(bits / 8));
    // The stream may end inside a byte, and the closing events must join on at that exact bit.
    // With 13 bits, one whole byte has gone out above and the second starts here with 5 bits used.
    out.StartBits(bits % 8 && data ? data[bits / 8] : 0, bits % 8);
    // An event's delta field has only 4 bits, so a long wait is split over several idle events. A
    // pending delta of 2 * kMaxDemoDelta + 3 gives two full events here and a last one carrying 3.
    while (pendingDelta > kMaxDemoDelta) {
        out.Bits(kMaxDemoDelta, 4);
        out.Bits(0, 1);
        out.Bits(DEMO_IDLE, 5);
        pendingDelta -= kMaxDemoDelta;
    }
    // One closing event is written in every case, even for a delta of zero; a negative delta is
    // written as zero. The 0 bit after the delta selects the long form, whose command takes 5
    // bits.
    out.Bits(static_cast<uint32_t>(std::max(0, pendingDelta)), 4);
    out.Bits(0, 1);
    out.Bits(DEMO_IDLE, 5);
    out.Flush();
    return out.Ok();
}

// Carrying a payload is not the test here: DEMO_HTTP_RESULT has one and still gives false, as does
// any unknown command.
bool IsDemoOutsideCommand(uint32_t command) {
    switch (command) {
        case DEMO_REGISTRY_GET:
        case DEMO_REGISTRY_SET:
        case DEMO_FILE_READ:
        case DEMO_FILE_WRITE:
        case DEMO_SYNC:
            return true;
        default:
            return false;
    }
}

// Consumes exactly the payload that belongs to the command, so the next event starts at the right
// bit. Bulk data is stepped over and not stored in event. False means the stream ended too soon,
// and fields read after that point are zero.
bool DecodeDemoEvent(Buffer& stream, bool shortForm, uint32_t command, DemoEvent& event) {
    event = DemoEvent{};
    event.shortForm = shortForm;
    event.command = command;
    bool ok = true;
    auto take = [&](int bits, bool signExtend) -> int {
        if (stream.GetBitLength() - stream.GetReadPosition() < bits) {
            ok = false;
            // Moving to the end makes every later read fail as well. Otherwise, with 5 bits left,
            // a failed 8-bit read could be followed by a 1-bit read that succeeds on the wrong
            // data.
            stream.SetReadPosition(stream.GetBitLength());
            return 0;
        }
        return stream.GetBits(bits, signExtend);
    };
    auto skipBytes = [&](uint32_t count) {
        if (!ok)
            return;
        // This check also makes the cast and the multiplication by 8 below fit an int, as the
        // skipped bits lie within the stream's own bit length.
        if (!DemoBytesLeft(stream, count)) {
            ok = false;
            stream.SetReadPosition(stream.GetBitLength());
            return;
        }
        stream.SetReadPosition(stream.GetReadPosition() + static_cast<int>(count) * 8);
    };

    if (shortForm) {
        // Sign extension gives each movement a range of -32 to 31, and the click code in the other
        // branch -4 to 3.
        if (command == 0) {
            event.dx = take(6, true);
            event.dy = take(6, true);
        } else {
            event.flag = take(1, false) != 0;
            event.clickCode = take(3, true);
        }
        return ok;
    }
    switch (command) {
        case DEMO_MOUSE_POSITION:
            event.x = take(12, false);
            event.y = take(12, false);
            break;
        case DEMO_ACTIVATE:
            event.flag = take(1, false) != 0;
            break;
        case DEMO_SIZE:
            // This flag takes a full byte, unlike the single bit of DEMO_ACTIVATE; reading fewer
            // bits would shift everything after it.
            event.flag = take(8, false) != 0;
            break;
        case DEMO_KEY_DOWN:
        case DEMO_KEY_UP:
            event.key = take(8, false);
            break;
        case DEMO_KEY_CHAR: {
            // The leading bit chooses the width of the character: 16 bits when set, 8 when clear.
            bool wide = take(1, false) != 0;
            event.key = take(wide ? 16 : 8, false);
            break;
        }
        case DEMO_MOUSE_WHEEL:
            event.steps = take(8, true);
            break;
        case DEMO_VIDEO_DATA:
            event.flag = take(8, false) != 0;
            event.refreshRate = take(8, false);
            break;
        case DEMO_REGISTRY_GET:
            event.flag = take(1, false) != 0;
            if (event.flag) {
                // The first 32 bits are read only to get past them; the next 32 give the number of
                // data bytes to skip.
                take(32, false);
                skipBytes(static_cast<uint32_t>(take(32, false)));
            }
            break;
        case DEMO_REGISTRY_SET:
        case DEMO_FILE_WRITE:
            event.flag = take(1, false) != 0;
            break;
        case DEMO_FILE_READ:
            event.flag = take(1, false) != 0;
            if (event.flag)
                skipBytes(static_cast<uint32_t>(take(32, false)));
            break;
        case DEMO_HTTP_RESULT: {
            take(32, false);
            take(8, false);
            // The length is signed 16-bit, so 0xFFFF means -1 and, like zero, has no text after
            // it.
            int textLength = static_cast<int16_t>(take(16, false));
            if (textLength > 0)
                skipBytes(static_cast<uint32_t>(textLength));
            break;
        }
        case DEMO_SYNC:
            skipBytes(static_cast<uint32_t>(take(32, false)));
            break;
        // Other commands, DEMO_IDLE among them, read no payload and succeed; an unknown command is
        // not reported as an error.
        default:
            break;
    }
    return ok;
}

}  // namespace Tamo
