// Dialog templates: the writer the program builds them with, the reader that
// checks them before anything is shown, and the core of RunModalDialog.
#include "platform/window/ModalDialog.h"

#include <algorithm>
#include <cstring>

#include "platform/system/DebugOutput.h"
#include "platform/window/Backend.h"
#include "platform/window/DialogModel.h"

namespace Platform::Window {

namespace {

// Turns a dialog description into a byte block and back, then runs the dialog from it. The Put
// helpers append fields to a vector and Cursor takes them off in the same order and widths, so a
// change to one side needs the same change on the other. The writer keeps the running item count
// inside the header bytes and leaves alignment to its caller. RunModalDialog parses the whole
// block first, and only then builds the model, disables the owner and hands control to the backend
// until the dialog ends.
constexpr uint8_t kMagic[4] = {'T', 'D', 'L', 'G'};
// Must stay as long as kMagic: the reader compares both, and skips either, by sizeof kMagic.
constexpr uint8_t kExtendedMagic[4] = {'T', 'D', 'L', 'X'};
// Magic, count, point size, four coordinates.
constexpr size_t kHeaderFixed = 4 + 2 + 2 + 4 * 2;
// Kind, reserved, id, style, four coordinates, text length.
constexpr size_t kItemFixed = 1 + 1 + 2 + 4 + 4 * 2 + 2;
// The largest length the u16 in front of a text can hold.
constexpr size_t kMaxText = 0xFFFF;

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutI16(std::vector<uint8_t>& out, int value) {
    // Clamped so that a large coordinate keeps its sign: 40000 is stored as 32767, where a bare
    // cast would give -25536.
    int clamped = std::clamp(value, -32768, 32767);
    PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(clamped)));
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
    // Cut before the length is written, so that the prefix and the bytes after it agree: a text of
    // 70000 bytes becomes 65535 and that many bytes.
    size_t length = std::min(text.size(), kMaxText);
    PutU16(out, static_cast<uint32_t>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void PutRect(std::vector<uint8_t>& out, DialogUnitsRect rect) {
    PutI16(out, rect.x);
    PutI16(out, rect.y);
    PutI16(out, rect.cx);
    PutI16(out, rect.cy);
}

// Reads forward through the block; any read past its end spoils the reader.
class Cursor {
public:
    // Borrows the block without copying it, so the bytes must outlive the reader.
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Offset() const { return offset_; }
    size_t Size() const { return size_; }
    bool Ok() const { return ok_; }
    void Seek(size_t offset) { offset_ = offset; }
    uint8_t Peek() const { return offset_ < size_ ? data_[offset_] : 0; }

    // The min keeps the subtraction from wrapping when Seek has gone past the end: with size 10
    // and offset 12 nothing is left, rather than a huge count.
    bool Has(size_t count) const { return ok_ && count <= size_ - std::min(offset_, size_); }

    uint32_t U8() {
        if (!Has(1)) {
            // Never set back to true, so every later read fails as well and a caller can check
            // Ok() once after a run of reads.
            ok_ = false;
            return 0;
        }
        return data_[offset_++];
    }
    uint32_t U16() {
        // Read in a statement of its own, because the operands of | have no fixed order of
        // evaluation. The bytes 34 12 give 0x1234.
        uint32_t low = U8();
        return low | (U8() << 8);
    }
    uint32_t U32() {
        uint32_t low = U16();
        return low | (U16() << 16);
    }
    // The 16-bit cast brings the sign back: 0xFFFE becomes -2.
    int I16() { return static_cast<int16_t>(static_cast<uint16_t>(U16())); }
    DialogUnitsRect Rect() {
        DialogUnitsRect r;
        r.x = I16();
        r.y = I16();
        r.cx = I16();
        r.cy = I16();
        return r;
    }
    std::string Text() {
        size_t length = U16();
        // Checked before the string is built, so a length beyond the block allocates nothing. If
        // the length itself could not be read, the reader is already spoiled and this fails too.
        if (!Has(length)) {
            ok_ = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(data_ + offset_), length);
        offset_ += length;
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    bool ok_ = true;
};

// Relies on the kinds being consecutive from Button to Static; one added after Static needs the
// upper bound moved.
bool KnownKind(uint32_t kind) {
    return kind >= static_cast<uint32_t>(DialogItemKind::Button) &&
           kind <= static_cast<uint32_t>(DialogItemKind::Static);
}

void Refuse(const char* why) {
    OutputDebugText(std::string("Dialog template refused: ") + why + "\n");
}

}  // namespace

void PadDialogBlock(std::vector<uint8_t>& block) {
    // A block of 29 bytes grows to 32, and one of 32 stays as it is.
    block.resize(AlignDialogOffset(block.size()), 0);
}

DialogTemplateWriter::DialogTemplateWriter(const std::string& caption, const std::string& fontName,
                                           int pointSize, DialogUnitsRect rect) {
    bytes_.reserve(64);
    for (uint8_t byte : kMagic)
        bytes_.push_back(byte);
    // The item count, raised by each AddItem.
    PutU16(bytes_, 0);
    PutU16(bytes_, static_cast<uint32_t>(std::clamp(pointSize, 0, 0xFFFF)));
    PutRect(bytes_, rect);
    PutText(bytes_, caption);
    PutText(bytes_, fontName);
}

DialogTemplateWriter::DialogTemplateWriter(const std::string& caption, const std::string& fontName,
                                           int pointSize, DialogUnitsRect rect, uint32_t flags)
    : extended_(true) {
    for (uint8_t byte : kExtendedMagic)
        bytes_.push_back(byte);
    PutU16(bytes_, 0);
    PutU16(bytes_, static_cast<uint32_t>(std::clamp(pointSize, 0, 0xFFFF)));
    // The flags must sit between the point size and the rectangle, where the reader looks for them
    // once it has seen the extended magic.
    PutU16(bytes_, flags & 0xFFFF);
    PutRect(bytes_, rect);
    PutText(bytes_, caption);
    PutText(bytes_, fontName);
}

void DialogTemplateWriter::AddItem(const DialogItemTemplate& item) {
    bytes_.push_back(static_cast<uint8_t>(item.kind));
    bytes_.push_back(0);
    // Keeps the low 16 bits, which the reader gives back unsigned, in 0..65535.
    PutU16(bytes_, static_cast<uint16_t>(item.id));
    PutU32(bytes_, item.style);
    PutRect(bytes_, item.rect);
    PutText(bytes_, item.text);
    if (extended_) {
        PutU16(bytes_, static_cast<uint32_t>(std::clamp(item.pointSize, 0, 0xFFFF)));
        bytes_.push_back(item.bold ? 1 : 0);
        bytes_.push_back(0);
        PutText(bytes_, item.fontName);
    }
    // The count sits right after the magic; a template with more items than it can
    // count is refused by the reader rather than silently cut.
    uint32_t count = (bytes_[4] | (bytes_[5] << 8)) + 1u;
    // Both bytes are rewritten because the increment can carry: 255 is stored as FF 00 and becomes
    // 00 01.
    bytes_[4] = static_cast<uint8_t>(count & 0xFF);
    bytes_[5] = static_cast<uint8_t>((count >> 8) & 0xFF);
}

void DialogTemplateWriter::AddItem(DialogItemKind kind, int id, uint32_t style,
                                   DialogUnitsRect rect, const std::string& text,
                                   const std::string& fontName, int pointSize, bool bold) {
    // Filled by position, so the arguments must follow the field order of DialogItemTemplate.
    AddItem(DialogItemTemplate{kind, id, style, rect, text, fontName, pointSize, bold});
}

std::optional<DialogTemplate> ReadDialogTemplate(const uint8_t* data, size_t size) {
    // The null and size tests come first so that memcmp has four bytes to read.
    const bool extended =
        data && size >= kHeaderFixed && std::memcmp(data, kExtendedMagic, sizeof kMagic) == 0;
    if (!data || size < kHeaderFixed ||
        (!extended && std::memcmp(data, kMagic, sizeof kMagic) != 0)) {
        Refuse("no dialog header");
        return std::nullopt;
    }
    Cursor in(data, size);
    in.Seek(sizeof kMagic);
    DialogTemplate result;
    size_t count = in.U16();
    result.pointSize = static_cast<int>(in.U16());
    if (extended)
        result.flags = in.U16();
    result.rect = in.Rect();
    result.caption = in.Text();
    result.fontName = in.Text();
    if (!in.Ok()) {
        Refuse("the header runs past the block");
        return std::nullopt;
    }
    for (size_t i = 0; i < count; ++i) {
        // Only zero bytes may stand between the end of one record and the next
        // boundary; an item written without padding is misplaced.
        size_t offset = in.Offset();
        // A record ending at 29 is followed by zeros at 29, 30 and 31, then the next item at 32.
        // As no kind is 0, an item written at 29 stops the loop there and is refused below.
        while (offset % 4 != 0 && offset < size && data[offset] == 0)
            ++offset;
        if (offset >= size) {
            Refuse("an item runs past the block");
            return std::nullopt;
        }
        if (offset % 4 != 0) {
            Refuse("an item is not on a 4-byte boundary");
            return std::nullopt;
        }
        in.Seek(offset);
        // Without this, reads past the end would yield kind 0 and the refusal would name the wrong
        // cause.
        if (!in.Has(kItemFixed)) {
            Refuse("an item runs past the block");
            return std::nullopt;
        }
        DialogItemTemplate item;
        uint32_t kind = in.U8();
        uint32_t reserved = in.U8();
        if (!KnownKind(kind) || reserved != 0) {
            Refuse("an item of unknown kind");
            return std::nullopt;
        }
        item.kind = static_cast<DialogItemKind>(kind);
        item.id = static_cast<int>(in.U16());
        item.style = in.U32();
        item.rect = in.Rect();
        item.text = in.Text();
        if (extended) {
            item.pointSize = static_cast<int>(in.U16());
            item.bold = in.U8() != 0;
            // Steps over the reserved byte, whose value is not checked here.
            in.U8();
            item.fontName = in.Text();
        }
        // Covers the variable part, the text and an extended item's font; the fixed part was
        // checked above.
        if (!in.Ok()) {
            Refuse("an item runs past the block");
            return std::nullopt;
        }
        result.items.push_back(std::move(item));
    }
    return result;
}

std::optional<DialogTemplate> ReadDialogTemplate(const std::vector<uint8_t>& block) {
    return ReadDialogTemplate(block.data(), block.size());
}

int RunModalDialog(WindowHandle owner, const uint8_t* data, size_t size, DialogHandler& handler) {
    Internal::BackendImpl* backend = Internal::ActiveBackend();
    if (!backend || !Internal::OnMainThread()) {
        OutputDebugText(backend ? "A dialog was asked for off the main thread\n"
                                : "A dialog was asked for with no window system\n");
        return -1;
    }
    // Parsed before the owner is touched, so a refused template leaves it enabled.
    std::optional<DialogTemplate> parsed = ReadDialogTemplate(data, size);
    if (!parsed)
        return -1;
    OutputDebugText("Dialog: [" + parsed->caption + "]\n");
    Internal::DialogModel model(*parsed, handler);
    // With a handle of 0 or one that names no window, the dialog still runs, without an owner.
    bool owned = owner != 0 && IsWindow(owner);
    if (owned)
        SendMessage(owner, WM_ENABLE, 0, 0);
    model.Start();
    int result = backend->RunDialog(owned ? owner : 0, model);
    // Asked again because the owner may have been destroyed while the dialog ran.
    if (owned && IsWindow(owner))
        SendMessage(owner, WM_ENABLE, 1, 0);
    return result;
}

int RunModalDialog(WindowHandle owner, const std::vector<uint8_t>& block, DialogHandler& handler) {
    return RunModalDialog(owner, block.data(), block.size(), handler);
}

}  // namespace Platform::Window
