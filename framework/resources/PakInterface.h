#pragma once
// The process-wide file interface that every data read goes through, and the small
// family of forwarding functions that components use to reach it. Until an
// interface is published the forwarding functions read the disk directly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files/Files.h"

namespace Tamo {

struct ArchiveEntry;

// An open file: an archive entry (entry set) or a disk file (file set).
struct ArchiveFileHandle {
    ArchiveEntry* entry = nullptr;
    int32_t position = 0;
    std::FILE* file = nullptr;
};

struct ArchiveFindState;

class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;
};

// The stdio-shaped interface. The one instance lives until the process ends.
class PakInterface : public PakInterfaceBase {
public:
    virtual ArchiveFileHandle* NullOpen(const void* first, const void* second) = 0;
    virtual ArchiveFileHandle* Open(const std::string& path, const char* mode) = 0;
    virtual int Close(ArchiveFileHandle* handle) = 0;
    virtual int Seek(ArchiveFileHandle* handle, int32_t offset, int origin) = 0;
    virtual int32_t Tell(ArchiveFileHandle* handle) = 0;
    virtual std::size_t Read(void* buffer, std::size_t elementSize, std::size_t count,
                             ArchiveFileHandle* handle) = 0;
    virtual int GetChar(ArchiveFileHandle* handle) = 0;
    virtual int UngetChar(int character, ArchiveFileHandle* handle) = 0;
    virtual wchar_t* ReadWideLine(wchar_t* buffer, int length, ArchiveFileHandle* handle) = 0;
    virtual char* ReadLine(char* buffer, int length, ArchiveFileHandle* handle) = 0;
    virtual int AtEnd(ArchiveFileHandle* handle) = 0;
    virtual ArchiveFindState* FindFirst(const std::string& pattern,
                                        Platform::Files::FindRecord& record) = 0;
    virtual int FindNext(ArchiveFindState* state, Platform::Files::FindRecord& record) = 0;
    virtual int FindEnd(ArchiveFindState* state) = 0;
};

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
int AtEnd(ArchiveFileHandle* handle);
}  // namespace DiskFile

}  // namespace Tamo
