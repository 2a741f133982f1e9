#pragma once
// The process-wide file interface that every data read goes through, and the small
// family of forwarding functions that components use to reach it. Until an
// interface is published the forwarding functions read the disk directly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "framework/resources/ArchiveFormat.h"
#include "platform/files/Files.h"

namespace Tamo {

// One archive added to the interface. The file is brought into memory once (a
// private mapping, or a read where it cannot be mapped) and unscrambled there;
// entries read from that block until the process ends.
struct ArchiveFileMapping {
    // The path as passed to AddArchive.
    std::string path;
    // The archive file in memory: its signature, then the body.
    std::unique_ptr<Platform::Files::FileBytes> file;
    // The unscrambled body (still masked) inside file; entries' starts are offsets
    // into it. Never moved once entered, so handles may keep pointers into it.
    const uint8_t* archiveBytes = nullptr;
    std::size_t archiveSize = 0;
};

// One name served from an archive.
struct ArchiveEntry {
    ArchiveFileMapping* mapping = nullptr;
    // The name exactly as stored, case unchanged.
    std::string name;
    // Last-write time as a Windows FILETIME (100 ns steps since 1601).
    uint64_t fileTime = 0;
    uint32_t start = 0;
    uint32_t size = 0;
    // The archive's own entry (keyed by its path) rather than a directory record.
    bool wholeArchive = false;
};

// An open file: an archive entry (entry set) or a disk file (file set).
//
// An entry handle copies the data pointer, start and size when it is opened: a
// later archive may overwrite the map entry, and the handle keeps reading what it
// was opened on. Reading touches neither the archive list nor the name map.
struct ArchiveFileHandle {
    ArchiveEntry* entry = nullptr;
    int32_t position = 0;
    std::FILE* file = nullptr;
    const uint8_t* data = nullptr;
    uint32_t start = 0;
    uint32_t size = 0;
};

// A search: archive entries first, in key order, then the disk's matches.
struct ArchiveFindState {
    // Null while archive entries are being matched.
    std::unique_ptr<Platform::Files::DirectorySearch> diskSearch;
    // The key of the last archive entry returned; empty before the first.
    std::string lastKey;
    // The pattern in lookup form.
    std::string pattern;
};

class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;
};

// The stdio-shaped interface over the archives, falling back to the disk. The one
// instance lives until the process ends (gPakInterface).
//
// A disk file wins over an archive entry of the same name, except for names ending
// in "wad", which are only ever served from archives.
class PakInterface : public PakInterfaceBase {
public:
    // Every byte of an archive body is stored XOR-ed with this.
    static constexpr uint8_t kArchiveByteMask = ArchiveFormat::kByteMask;

    // Publishes itself unless another interface already is.
    PakInterface();
    // The process-wide instance never goes; a short-lived one (tests, tools)
    // withdraws its publication so that nothing calls a dead interface.
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Always null; nothing calls it.
    virtual ArchiveFileHandle* NullOpen(const void* first, const void* second);
    // The disk first (unless the name ends in "wad"), then the archives for the
    // read modes "r", "rb" and "rt". Null when neither has it.
    virtual ArchiveFileHandle* Open(const std::string& path, const char* mode);
    // 0 for an entry; fclose's result for a disk file. Deletes the handle.
    virtual int Close(ArchiveFileHandle* handle);
    virtual int Seek(ArchiveFileHandle* handle, int32_t offset, int origin);
    virtual int32_t Tell(ArchiveFileHandle* handle);
    // Whole elements read.
    virtual std::size_t Read(void* buffer, std::size_t elementSize, std::size_t count,
                             ArchiveFileHandle* handle);
    // The next byte as 0..255, -1 at the end; entries skip carriage returns.
    virtual int GetChar(ArchiveFileHandle* handle);
    virtual int UngetChar(int character, ArchiveFileHandle* handle);
    // Reads nothing and returns the buffer; nothing calls it.
    virtual wchar_t* ReadWideLine(wchar_t* buffer, int length, ArchiveFileHandle* handle);
    // fgets-shaped: the buffer, or null at the end when nothing was stored.
    virtual char* ReadLine(char* buffer, int length, ArchiveFileHandle* handle);
    // Non-zero at the end. An entry is at its end once its last byte was taken; a
    // disk file only after a read has met the end.
    virtual int AtEnd(ArchiveFileHandle* handle);
    // Null when neither the archives nor the disk have a match.
    virtual ArchiveFindState* FindFirst(const std::string& pattern,
                                        Platform::Files::FindRecord& record);
    // Non-zero when a further match was filled in.
    virtual int FindNext(ArchiveFindState* state, Platform::Files::FindRecord& record);
    // Ends the search and deletes its state; non-zero.
    virtual int FindEnd(ArchiveFindState* state);

    // Reads the archive at `path` into memory, unscrambles it and enters its own
    // entry (the path, upper-cased) and its directory records; a later record of a
    // name replaces an earlier one. False when the file cannot be read, when the
    // signature, magic or version is wrong, when the directory is cut inside a
    // record, or when a record's data would pass the end of the body; no
    // directory record of a refused archive is entered. The path must end in "wad"
    // and be in lookup form apart from case ('\' separators). Safe to call while
    // other threads open and search.
    bool AddArchive(const std::string& path);

    // An archive entry only, never the disk: what Open does after the disk step.
    ArchiveFileHandle* OpenEntry(const std::string& path);

    // Every directory entry (archives' own entries left out), in key order.
    std::vector<ArchiveEntry> ListEntries();

protected:
    // The next archive entry after the state's last key that matches its pattern;
    // fills the record. False when there is none.
    bool MatchArchiveEntry(ArchiveFindState* state, Platform::Files::FindRecord& record);

    // Guards the archive list and the name map: the loading thread adds an archive
    // while the main thread looks names up. Parsing happens outside the lock.
    std::shared_mutex mapLock;
    std::list<ArchiveFileMapping> archiveList;
    std::map<std::string, ArchiveEntry> nameMap;
};

// The process-wide archive interface, created and published before main
// (PakInterfaceInstance.cpp).
extern PakInterface* gPakInterface;

// A path in the form names are kept in the name map: separators made '\' (runs
// become one), ".." after a separator removes the component before it, letters
// upper-cased, and a drive-qualified path inside the current folder made relative.
std::string NormalizeArchivePath(const std::string& path);

// Whether a path names an archive file: it ends in "wad" (case counts) and is longer
// than that. Such names are never opened from the disk, and the packer only writes them.
bool IsArchiveFileName(const std::string& path);

// The published interface, or null while none is. Publication is inside this
// process only: an address that another process could plant is never called.
PakInterface* GetArchiveInterface();

// Publishes the interface unless one already is; the first stays published.
// Returns whether `pak` is the published interface afterwards.
bool PublishArchiveInterface(PakInterface* pak);

// The forwarding family. Without a published interface they work on the disk
// through the file layer: '\' paths, case fallback and text modes hold there too.
ArchiveFileHandle* OpenArchiveFile(const std::string& path, const char* mode);
int CloseArchiveFile(ArchiveFileHandle* handle);
int SeekArchiveFile(ArchiveFileHandle* handle, int32_t offset, int origin);
int32_t TellArchiveFile(ArchiveFileHandle* handle);
std::size_t ReadArchiveFile(void* buffer, std::size_t elementSize, std::size_t count,
                            ArchiveFileHandle* handle);
// The next byte as 0..255, or -1 at the end.
int ReadArchiveFileChar(ArchiveFileHandle* handle);
// Non-zero at the end; for a disk file, only after a read has met the end.
int ArchiveFileAtEnd(ArchiveFileHandle* handle);

// The disk side of a handle, shared by the no-interface path and by any interface
// that falls back to the disk.
namespace DiskFile {
ArchiveFileHandle* Open(const std::string& path, const char* mode);
int Close(ArchiveFileHandle* handle);
int Seek(ArchiveFileHandle* handle, int32_t offset, int origin);
int32_t Tell(ArchiveFileHandle* handle);
std::size_t Read(void* buffer, std::size_t elementSize, std::size_t count,
                 ArchiveFileHandle* handle);
int GetChar(ArchiveFileHandle* handle);
int UngetChar(int character, ArchiveFileHandle* handle);
char* ReadLine(char* buffer, int length, ArchiveFileHandle* handle);
int AtEnd(ArchiveFileHandle* handle);
}  // namespace DiskFile

}  // namespace Tamo
