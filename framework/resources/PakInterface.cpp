/*
 * Gives the program one set of file functions that work on both disk files and entries of archives
 * held in memory. The free functions send each call to the published PakInterface, or to plain
 * stdio when none is published. AddArchive loads an archive, checks its directory and merges the
 * records into one map of upper-case names, which Open and the find functions search under a
 * shared lock. A handle carries its own kind: with a null entry it is a disk file and is passed on
 * to DiskFile, otherwise it reads the archive's bytes in memory and lifts the byte mask as it
 * goes.
 */
#include "framework/resources/PakInterface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace Tamo {

namespace {
// Does not own the object. The PakInterface constructor puts itself here and its destructor takes
// itself out.
std::atomic<PakInterface*> publishedInterface{nullptr};
}  // namespace

// The acquire load pairs with the exchange in PublishArchiveInterface, so a thread that sees the
// pointer also sees the members built before it was published.
PakInterface* GetArchiveInterface() {
    return publishedInterface.load(std::memory_order_acquire);
}

// The first interface published stays. A failed exchange writes the current pointer into expected,
// so publishing the same object again still gives true, while a different one gives false and
// changes nothing.
bool PublishArchiveInterface(PakInterface* pak) {
    PakInterface* expected = nullptr;
    if (publishedInterface.compare_exchange_strong(expected, pak, std::memory_order_acq_rel))
        return true;
    return expected == pak;
}

namespace DiskFile {

// The caller owns the handle and gives it back through Close. Just the file member is filled in
// here; the PakInterface methods tell a disk handle by its null entry.
ArchiveFileHandle* Open(const std::string& path, const char* mode) {
    std::FILE* file = Platform::Files::Open(path, mode);
    if (!file)
        return nullptr;
    auto* handle = new ArchiveFileHandle;
    handle->file = file;
    return handle;
}

// The handle is deleted even when fclose reports an error, so it must not be used again whatever
// the result.
int Close(ArchiveFileHandle* handle) {
    int result = handle->file ? std::fclose(handle->file) : 0;
    delete handle;
    return result;
}

int Seek(ArchiveFileHandle* handle, int32_t offset, int origin) {
    return std::fseek(handle->file, offset, origin);
}

int32_t Tell(ArchiveFileHandle* handle) {
    // A failed ftell gives -1, which passes through the cast unchanged, so callers see -1 for both
    // failures.
    long position = std::ftell(handle->file);
    // A file past 2 GiB cannot be described by the 32-bit position callers keep.
    if (position > INT32_MAX)
        return -1;
    return static_cast<int32_t>(position);
}

std::size_t Read(void* buffer, std::size_t elementSize, std::size_t count,
                 ArchiveFileHandle* handle) {
    return std::fread(buffer, elementSize, count, handle->file);
}

int GetChar(ArchiveFileHandle* handle) {
    return std::fgetc(handle->file);
}

int UngetChar(int character, ArchiveFileHandle* handle) {
    return std::ungetc(character, handle->file);
}

char* ReadLine(char* buffer, int length, ArchiveFileHandle* handle) {
    return std::fgets(buffer, length, handle->file);
}

int AtEnd(ArchiveFileHandle* handle) {
    return std::feof(handle->file);
}

}  // namespace DiskFile

// The interface is looked up again on each call, here and in the functions below. A handle on an
// archive entry therefore needs its interface to stay published until it is closed: the DiskFile
// functions work on handle->file, which OpenEntry does not set.
ArchiveFileHandle* OpenArchiveFile(const std::string& path, const char* mode) {
    if (PakInterface* pak = GetArchiveInterface())
        return pak->Open(path, mode);
    return DiskFile::Open(path, mode);
}

int CloseArchiveFile(ArchiveFileHandle* handle) {
    if (PakInterface* pak = GetArchiveInterface())
        return pak->Close(handle);
    return DiskFile::Close(handle);
}

int SeekArchiveFile(ArchiveFileHandle* handle, int32_t offset, int origin) {
    if (PakInterface* pak = GetArchiveInterface())
        return pak->Seek(handle, offset, origin);
    return DiskFile::Seek(handle, offset, origin);
}

int32_t TellArchiveFile(ArchiveFileHandle* handle) {
    if (PakInterface* pak = GetArchiveInterface())
        return pak->Tell(handle);
    return DiskFile::Tell(handle);
}

std::size_t ReadArchiveFile(void* buffer, std::size_t elementSize, std::size_t count,
                            ArchiveFileHandle* handle) {
    if (PakInterface* pak = GetArchiveInterface())
        return pak->Read(buffer, elementSize, count, handle);
    return DiskFile::Read(buffer, elementSize, count, handle);
}

int ReadArchiveFileChar(ArchiveFileHandle* handle) {
    if (PakInterface* pak = GetArchiveInterface())
        return pak->GetChar(handle);
    return DiskFile::GetChar(handle);
}

int ArchiveFileAtEnd(ArchiveFileHandle* handle) {
    if (PakInterface* pak = GetArchiveInterface())
        return pak->AtEnd(handle);
    return DiskFile::AtEnd(handle);
}

namespace {

// toupper is undefined for negative values other than EOF, so the char goes through unsigned char
// first; otherwise name bytes above 127 could index outside its table where char is signed.
char UpperCase(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (UpperCase(text[i]) != UpperCase(prefix[i]))
            return false;
    }
    return true;
}

// Takes "r", "rb" and "rt" in either case. Modes such as "r+" or "wb" fail the test, which keeps
// archive entries read-only.
bool IsReadMode(const char* mode) {
    std::string upper;
    for (const char* c = mode; *c; ++c)
        upper.push_back(UpperCase(*c));
    return upper == "R" || upper == "RB" || upper == "RT";
}

// The current folder in program form ('\' separators), ending in '\'.
std::string CurrentFolderWithSeparator() {
    // The error_code overload does not throw when the folder cannot be found. The empty string
    // returned then tells NormalizeArchivePath to leave the path whole.
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (error)
        return {};
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder + '\\';
}

}  // namespace

// Makes the key under which a name is looked up: upper case, '\' between components, runs of
// separators reduced to one, and ".." resolved in the text without asking the disk.
std::string NormalizeArchivePath(const std::string& path) {
    std::string rest = path;
    // A second character of ':' marks a path with a drive. With the current folder C:\GAME\, the
    // path c:\game\data\a.txt becomes data\a.txt here and DATA\A.TXT below; a path under another
    // folder keeps its drive.
    if (rest.size() > 1 && rest[1] == ':') {
        std::string folder = CurrentFolderWithSeparator();
        if (!folder.empty() && StartsWithIgnoringCase(rest, folder))
            rest.erase(0, folder.size());
    }

    std::string out;
    out.reserve(rest.size());
    bool afterSeparator = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '\\' || c == '/') {
            if (!afterSeparator)
                out.push_back('\\');
            afterSeparator = true;
        } else if (c == '.' && afterSeparator && i + 1 < rest.size() && rest[i + 1] == '.') {
            // Drop the separator just written and the component before it.
            if (!out.empty())
                out.pop_back();
            while (!out.empty() && out.back() != '\\')
                out.pop_back();
            // Steps over the second dot; the loop's own increment steps over the first.
            ++i;
        } else {
            out.push_back(UpperCase(c));
            afterSeparator = false;
        }
    }
    return out;
}

// The test is on the exact lower-case letters and wants at least one character before them. A name
// ending in WAD counts as an ordinary file and is tried on the disk first.
bool IsArchiveFileName(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 3, 3, "wad") == 0;
}

// Publishing happens in the body, after the members have been initialised. If another interface is
// already published, this one can still be used directly but the free functions do not reach it.
PakInterface::PakInterface() {
    PublishArchiveInterface(this);
}

PakInterface::~PakInterface() {
    // The exchange overwrites its expected value on failure, so it gets a copy of this. The
    // pointer is cleared only if it still names this object; destroying an unpublished interface
    // leaves the published one in place.
    PakInterface* self = this;
    publishedInterface.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

ArchiveFileHandle* PakInterface::NullOpen(const void*, const void*) {
    return nullptr;
}

// A loose file on the disk wins over an archive entry of the same name. Any mode goes to the disk,
// but the fall back to the archives is for reading alone, so a failed open for writing gives null
// and not a read-only handle.
ArchiveFileHandle* PakInterface::Open(const std::string& path, const char* mode) {
    // Archives themselves never come from the disk.
    if (!IsArchiveFileName(path)) {
        if (ArchiveFileHandle* handle = DiskFile::Open(path, mode))
            return handle;
    }
    if (!IsReadMode(mode))
        return nullptr;
    return OpenEntry(path);
}

// Data, start and size are copied into the handle, so later reads and seeks need no lock and go on
// with the same bytes even if AddArchive afterwards puts another entry under this name.
ArchiveFileHandle* PakInterface::OpenEntry(const std::string& path) {
    std::string key = NormalizeArchivePath(path);
    std::shared_lock<std::shared_mutex> guard(mapLock);
    auto found = nameMap.find(key);
    if (found == nameMap.end())
        return nullptr;
    const ArchiveEntry& entry = found->second;
    auto* handle = new ArchiveFileHandle;
    handle->entry = &found->second;
    // An entry without a mapping opens with size 0 and behaves as an empty file; its null data
    // pointer is then not read.
    handle->data = entry.mapping ? entry.mapping->archiveBytes : nullptr;
    handle->start = entry.start;
    handle->size = handle->data ? entry.size : 0;
    return handle;
}

int PakInterface::Close(ArchiveFileHandle* handle) {
    if (handle->entry == nullptr)
        return DiskFile::Close(handle);
    delete handle;
    return 0;
}

// For an archive entry the result is 0 even when the target lies outside it, because the position
// is clamped. With size 100, SEEK_END and -30 gives 70, while SEEK_END and +10 gives 100.
int PakInterface::Seek(ArchiveFileHandle* handle, int32_t offset, int origin) {
    if (handle->entry == nullptr)
        return DiskFile::Seek(handle, offset, origin);
    // The sums are made in 64 bits so that adding a 32-bit offset cannot overflow before the
    // clamp.
    int64_t size = handle->size;
    int64_t position = handle->position;
    if (origin == SEEK_SET)
        position = offset;
    else if (origin == SEEK_CUR)
        position += offset;
    else if (origin == SEEK_END)
        position = size + offset;  // as fseek does
    handle->position = static_cast<int32_t>(std::clamp<int64_t>(position, 0, size));
    return 0;
}

int32_t PakInterface::Tell(ArchiveFileHandle* handle) {
    if (handle->entry == nullptr)
        return DiskFile::Tell(handle);
    return handle->position;
}

namespace {

// The entry's bytes still to read. AddArchive only enters records that lie inside
// the body, and Seek keeps the position inside 0..size.
std::size_t BytesLeft(const ArchiveFileHandle* handle) {
    uint32_t position = static_cast<uint32_t>(handle->position);
    return position < handle->size ? handle->size - position : 0;
}

// Takes one byte, unmasks it and moves on; -1 at the end leaves the position alone.
int TakeByte(ArchiveFileHandle* handle) {
    if (BytesLeft(handle) == 0)
        return -1;
    // The position counts from the entry's start, and start from the beginning of the archive's
    // body, so both are added. Widening start first keeps the sum from wrapping at 32 bits where
    // size_t is larger.
    uint8_t byte = handle->data[std::size_t(handle->start) + uint32_t(handle->position)];
    ++handle->position;
    return byte ^ PakInterface::kArchiveByteMask;
}

}  // namespace

std::size_t PakInterface::Read(void* buffer, std::size_t elementSize, std::size_t count,
                               ArchiveFileHandle* handle) {
    if (handle->entry == nullptr)
        return DiskFile::Read(buffer, elementSize, count, handle);
    if (elementSize == 0 || count == 0)
        return 0;
    // A product too large for size_t becomes SIZE_MAX, which the next line cuts to what is left; a
    // wrapped product would read too little.
    std::size_t wanted = count > SIZE_MAX / elementSize ? SIZE_MAX : elementSize * count;
    std::size_t n = std::min(wanted, BytesLeft(handle));
    if (n == 0)
        return 0;
    const uint8_t* from = handle->data + std::size_t(handle->start) + uint32_t(handle->position);
    ArchiveFormat::MaskCopy(static_cast<uint8_t*>(buffer), from, n);
    handle->position += static_cast<int32_t>(n);
    // Counts whole elements, as fread does, though the bytes of a partial last one are copied and
    // passed over too. Ten bytes left and a request for three elements of 4 bytes copies 10 and
    // returns 2.
    return n / elementSize;
}

// One carriage return is dropped and the byte after it returned, so "\r\n" reads as '\n', and a
// carriage return as the last byte gives -1. Read, by contrast, delivers carriage returns.
int PakInterface::GetChar(ArchiveFileHandle* handle) {
    if (handle->entry == nullptr)
        return DiskFile::GetChar(handle);
    int c = TakeByte(handle);
    if (c == '\r')
        c = TakeByte(handle);
    return c;
}

// For an archive entry this steps back one byte and does not store the character, so the next read
// gives what the archive holds there. It fits undoing the latest GetChar: after "\r\n" it returns
// to the '\n'.
int PakInterface::UngetChar(int character, ArchiveFileHandle* handle) {
    if (handle->entry == nullptr)
        return DiskFile::UngetChar(character, handle);
    if (handle->position > 0)
        --handle->position;
    return character;
}

wchar_t* PakInterface::ReadWideLine(wchar_t* buffer, int, ArchiveFileHandle*) {
    return buffer;
}

// Works like fgets on an entry, keeping the line feed, but drops each carriage return. With length
// 8 and the bytes "ab\r\ncd" it stores "ab\n", and the position moves by 4, the bytes consumed,
// not by the 3 stored.
char* PakInterface::ReadLine(char* buffer, int length, ArchiveFileHandle* handle) {
    if (handle->entry == nullptr)
        return DiskFile::ReadLine(buffer, length, handle);
    if (length < 1)
        return nullptr;
    std::size_t left = BytesLeft(handle);
    if (left == 0)
        return nullptr;
    // Straight over the entry's bytes; the position moves once at the end. Each span
    // holds no more bytes than the buffer has room for, so it cannot overflow
    // whatever carriage returns it drops, and sixteen bytes without a carriage
    // return or line feed are unmasked and stored in one step.
    const uint8_t* from = handle->data + std::size_t(handle->start) + uint32_t(handle->position);
    auto* to = reinterpret_cast<uint8_t*>(buffer);
    // One byte is held back for the terminating zero. A length of 1 leaves no room, so the result
    // is an empty string and the position stays.
    std::size_t room = std::size_t(length) - 1;
    std::size_t taken = 0;
    std::size_t stored = 0;
    bool lineEnd = false;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi8(static_cast<char>(kArchiveByteMask));
    const __m128i ret = _mm_set1_epi8('\r');
    const __m128i newline = _mm_set1_epi8('\n');
#endif
    // Dropped carriage returns leave room unused, so another span may be needed. With room for 4
    // and the bytes "a\rbcd", the first span takes four bytes and stores three, and the second
    // takes the 'd'.
    while (!lineEnd && stored < room && taken < left) {
        const uint8_t* p = from + taken;
        const uint8_t* end = p + std::min(left - taken, room - stored);
        uint8_t* out = to + stored;
        while (p < end) {
#if defined(__SSE2__)
            // The span's end is bounded by both the bytes left and the room, and out advances no
            // faster than p, so sixteen bytes before the end mean that both the load and the store
            // fit.
            if (end - p >= 16) {
                const __m128i v =
                    _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), mask);
                const unsigned special = unsigned(_mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi8(v, ret), _mm_cmpeq_epi8(v, newline))));
                if (special == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
                    p += 16;
                    out += 16;
                    continue;
                }
                // The lowest set bit is the index of the first carriage return or line feed. If it
                // is byte 5, five plain bytes are copied here and the single-byte step below deals
                // with byte 5 itself.
                for (int plain = std::countr_zero(special); plain > 0; --plain)
                    *out++ = *p++ ^ kArchiveByteMask;
            }
#endif
            const uint8_t c = *p++ ^ kArchiveByteMask;
            if (c == '\r')
                continue;
            *out++ = c;
            if (c == '\n') {
                lineEnd = true;
                break;
            }
        }
        taken = std::size_t(p - from);
        stored = std::size_t(out - to);
    }
    handle->position += static_cast<int32_t>(taken);
    if (stored == 0 && taken == left)
        return nullptr;  // only carriage returns were left
    buffer[stored] = '\0';
    return buffer;
}

// An archive entry is at its end as soon as the position reaches its size, so an empty one is at
// its end at once. A disk file reports it only after a read has run into the end, because feof
// works that way.
int PakInterface::AtEnd(ArchiveFileHandle* handle) {
    if (handle->entry == nullptr)
        return DiskFile::AtEnd(handle);
    return static_cast<uint32_t>(handle->position) >= handle->size ? 1 : 0;
}

// Finds the next key after state->lastKey that fits the pattern. The state keeps a key and not an
// iterator, and the lock is held for one step at a time, so archives may be added between calls.
bool PakInterface::MatchArchiveEntry(ArchiveFindState* state, Platform::Files::FindRecord& record) {
    const std::string& pattern = state->pattern;
    std::size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false;
    std::string prefix = pattern.substr(0, star);
    // Only the first '*' is a wildcard; the rest must match the key's end letter for letter, apart
    // from ".*", which accepts any ending. The '*' also spans separators: DATA\*.TXT matches
    // DATA\SUB\B.TXT, which is reported as plain B.TXT.
    std::string suffix = pattern.substr(star + 1);
    bool anyEnding = suffix.empty() || suffix == ".*";

    std::shared_lock<std::shared_mutex> guard(mapLock);
    auto it = nameMap.begin();
    if (!state->lastKey.empty()) {
        it = nameMap.find(state->lastKey);
        if (it == nameMap.end())
            return false;
        ++it;
    }
    for (; it != nameMap.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0 || key.size() < prefix.size())
            continue;
        bool folder = false;
        if (!anyEnding) {
            if (key.size() < suffix.size() ||
                key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            folder = key.find('\\', key.size() - suffix.size()) != std::string::npos;
        }
        const ArchiveEntry& entry = it->second;
        record = Platform::Files::FindRecord{};
        record.attributes =
            folder ? Platform::Files::kAttributeDirectory : Platform::Files::kAttributeNormal;
        record.creationTime = record.lastAccessTime = record.lastWriteTime = entry.fileTime;
        record.sizeHigh = 0;
        record.sizeLow = entry.size;
        // The name comes from the entry and not from the key, so it keeps the spelling in the
        // archive's directory; its folder part is cut off.
        std::size_t slash = entry.name.rfind('\\');
        record.name = slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
        state->lastKey = key;
        return true;
    }
    return false;
}

// The disk is searched only when no archive entry fits. The caller owns the state returned and
// must hand it to FindEnd; after null there is nothing to end.
ArchiveFindState* PakInterface::FindFirst(const std::string& pattern,
                                          Platform::Files::FindRecord& record) {
    auto state = std::make_unique<ArchiveFindState>();
    state->pattern = NormalizeArchivePath(pattern);
    if (MatchArchiveEntry(state.get(), record))
        return state.release();
    auto search = std::make_unique<Platform::Files::DirectorySearch>();
    if (!search->First(state->pattern, record))
        return nullptr;
    state->diskSearch = std::move(search);
    return state.release();
}

// Runs through the archive matches first and then starts the disk search, with no check for names
// already reported, so a file present in both places can come up twice.
int PakInterface::FindNext(ArchiveFindState* state, Platform::Files::FindRecord& record) {
    if (state->diskSearch)
        return state->diskSearch->Next(record) ? 1 : 0;
    if (MatchArchiveEntry(state, record))
        return 1;
    auto search = std::make_unique<Platform::Files::DirectorySearch>();
    bool found = search->First(state->pattern, record);
    // Kept even when nothing was found, so that later calls go on with this search and do not
    // start it afresh.
    state->diskSearch = std::move(search);
    return found ? 1 : 0;
}

int PakInterface::FindEnd(ArchiveFindState* state) {
    if (state->diskSearch)
        state->diskSearch->End();
    delete state;
    return 1;
}

namespace {

// Changes case alone. Unlike NormalizeArchivePath it leaves separators and ".." as they are, so a
// name entered through it is found by OpenEntry only if it is otherwise already in normalised
// form.
std::string UpperCased(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        c = UpperCase(c);
    return upper;
}

// The archive file's signature checked and its body read into one block, unscrambled.
// The archive file in memory with its body unscrambled in place, or null when it
// cannot be read or is no archive. The file is mapped rather than read, so that its
// bytes are copied once, from the page cache into the pages the body is
// unscrambled in, a piece at a time while each piece is in the cache.
std::unique_ptr<Platform::Files::FileBytes> ReadArchiveFile(const std::string& path) {
    auto file = std::make_unique<Platform::Files::FileBytes>();
    if (!file->Open(path))
        return nullptr;
    const std::size_t fileSize = file->Size();
    // The size is tested before the subtraction, which is unsigned and would wrap to a huge number
    // for a file shorter than the signature.
    if (fileSize < ArchiveFormat::kSignatureSize ||
        fileSize - ArchiveFormat::kSignatureSize > ArchiveFormat::kMaxBodySize ||
        !ArchiveFormat::HasSignature(file->Data(), ArchiveFormat::kSignatureSize))
        return nullptr;
    const std::size_t bodySize = fileSize - ArchiveFormat::kSignatureSize;
    uint8_t* body = file->Data() + ArchiveFormat::kSignatureSize;
    constexpr std::size_t kPiece = 64 * ArchiveFormat::kPageSize;
    for (std::size_t at = 0; at < bodySize; at += kPiece) {
        const std::size_t n = std::min(kPiece, bodySize - at);
        // This call counts from the start of the file, the next one from the start of the body,
        // hence the signature size added here. Unscrambling does not remove the byte mask; that
        // stays in memory and is lifted on each read.
        file->PrepareToChange(ArchiveFormat::kSignatureSize + at, n);
        ArchiveFormat::UnscrambleRange(body, at, at + n);
    }
    return file;
}

// Builds the number from the last byte down, so the result does not depend on the machine's byte
// order: 34 12 gives 0x12 and then 0x1234. When bytes run short, value is left unchanged.
template <typename T>
bool ReadLittleEndian(PakInterface& pak, ArchiveFileHandle* handle, T& value) {
    uint8_t bytes[sizeof(T)];
    if (pak.Read(bytes, 1, sizeof bytes, handle) != sizeof bytes)
        return false;
    value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | bytes[i]);
    return true;
}

// A directory record before it is checked. The offset counts from the end of the directory, whose
// place is not known until the last record has been read.
struct PendingRecord {
    std::string name;
    uint64_t offset;
    uint32_t size;
    uint64_t fileTime;
};

// The directory read through an open handle on the archive's own entry. False when
// it is cut inside a record; running out of bytes between records ends it.
bool ReadDirectory(PakInterface& pak, ArchiveFileHandle* handle,
                   std::vector<PendingRecord>& records) {
    // Offsets are not stored in the archive: each entry's data follows the one before it, so this
    // is the running sum of the sizes. Sizes 100, 50 and 30 give offsets 0, 100 and 150.
    uint64_t offset = 0;
    uint8_t flags = 0;
    // The flag byte that ends the directory is itself consumed, which leaves the handle on the
    // first byte of the entries' data; AddArchive relies on that when it calls Tell.
    while (pak.Read(&flags, 1, 1, handle) == 1 && (flags & ArchiveFormat::kEndOfDirectory) == 0) {
        uint8_t length = 0;
        PendingRecord record;
        if (pak.Read(&length, 1, 1, handle) != 1)
            return false;
        record.name.resize(length);
        if (length != 0 && pak.Read(record.name.data(), 1, length, handle) != length)
            return false;
        if (!ReadLittleEndian(pak, handle, record.size) ||
            !ReadLittleEndian(pak, handle, record.fileTime))
            return false;
        record.offset = offset;
        offset += record.size;
        records.push_back(std::move(record));
    }
    return true;
}

}  // namespace

// Loads an archive and enters its records, all of them or none: nothing from the directory reaches
// the map until each check has passed.
bool PakInterface::AddArchive(const std::string& path) {
    std::unique_ptr<Platform::Files::FileBytes> file = ReadArchiveFile(path);
    if (!file)
        return false;
    const std::size_t bodySize = file->Size() - ArchiveFormat::kSignatureSize;

    // The own entry goes in first so that the directory is read through Open, the
    // same path every reader takes.
    // List nodes never move, so the owner pointer stays good.
    ArchiveFileMapping* owner = nullptr;
    {
        // The lock must be released before Open below, which takes it again in OpenEntry; a
        // shared_mutex must not be locked twice by one thread.
        std::unique_lock<std::shared_mutex> guard(mapLock);
        ArchiveFileMapping& mapping = archiveList.emplace_back();
        owner = &mapping;
        mapping.path = path;
        mapping.archiveBytes = file->Data() + ArchiveFormat::kSignatureSize;
        mapping.archiveSize = bodySize;
        // Moving the unique_ptr leaves the FileBytes object where it is, so archiveBytes, taken
        // from it above, stays valid. The mapping now keeps the bytes alive for the entries and
        // handles that point into them.
        mapping.file = std::move(file);
        ArchiveEntry own;
        own.mapping = &mapping;
        own.name = path;
        own.size = static_cast<uint32_t>(bodySize);
        own.wholeArchive = true;
        nameMap.insert_or_assign(UpperCased(path), std::move(own));
    }

    ArchiveFileHandle* handle = Open(path, "rb");
    if (!handle)
        return false;
    if (handle->entry == nullptr) {
        // Only a name ending in "wad" is kept off the disk.
        Close(handle);
        return false;
    }
    // Saved now because Close deletes the handle; the pointer is compared with the owner's bytes
    // further down.
    const uint8_t* data = handle->data;
    uint32_t magic = 0;
    uint32_t version = 0;
    std::vector<PendingRecord> records;
    bool ok = ReadLittleEndian(*this, handle, magic) && magic == ArchiveFormat::kMagic &&
              ReadLittleEndian(*this, handle, version) && version == ArchiveFormat::kVersion &&
              ReadDirectory(*this, handle, records);
    uint64_t directoryEnd = static_cast<uint32_t>(Tell(handle));
    Close(handle);
    if (!ok)
        return false;
    // The sum is made in 64 bits, so large sizes cannot wrap past the check. With the directory
    // ending at 500, offset 150 and size 30, the body must hold at least 680 bytes.
    for (const PendingRecord& record : records) {
        if (directoryEnd + record.offset + record.size > bodySize)
            return false;
    }

    // The handle must have read this archive's body, not an entry of the same name
    // that another thread entered meanwhile.
    if (data != owner->archiveBytes)
        return false;

    // Keys and entries are made off the lock; the merge only moves them in.
    std::vector<std::pair<std::string, ArchiveEntry>> entries;
    entries.reserve(records.size());
    for (PendingRecord& record : records) {
        ArchiveEntry entry;
        entry.mapping = owner;
        entry.start = static_cast<uint32_t>(directoryEnd + record.offset);
        entry.size = record.size;
        entry.fileTime = record.fileTime;
        // The key has to be made before the next line moves the name away.
        std::string key = UpperCased(record.name);
        entry.name = std::move(record.name);
        entries.emplace_back(std::move(key), std::move(entry));
    }
    // One exclusive lock covers the whole merge, so readers see none or all of the archive's
    // records. A later record replaces an earlier one with the same key, so the archive added last
    // wins.
    std::unique_lock<std::shared_mutex> guard(mapLock);
    for (auto& [key, entry] : entries)
        nameMap.insert_or_assign(std::move(key), std::move(entry));
    return true;
}

// Returns copies in map order, leaving out the entries that stand for whole archives. The copies
// still point to mappings held by this interface, so they must not outlive it.
std::vector<ArchiveEntry> PakInterface::ListEntries() {
    std::vector<ArchiveEntry> entries;
    std::shared_lock<std::shared_mutex> guard(mapLock);
    for (const auto& [key, entry] : nameMap) {
        if (!entry.wholeArchive)
            entries.push_back(entry);
    }
    return entries;
}

}  // namespace Tamo
