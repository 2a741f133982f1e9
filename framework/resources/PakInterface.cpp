#include "framework/resources/PakInterface.h"

#include <atomic>
#include <climits>

namespace Tamo {

namespace {
std::atomic<PakInterface*> publishedInterface{nullptr};
}  // namespace

PakInterface* GetArchiveInterface() {
    return publishedInterface.load(std::memory_order_acquire);
}

bool PublishArchiveInterface(PakInterface* pak) {
    PakInterface* expected = nullptr;
    if (publishedInterface.compare_exchange_strong(expected, pak, std::memory_order_acq_rel))
        return true;
    return expected == pak;
}

namespace DiskFile {

ArchiveFileHandle* Open(const std::string& path, const char* mode) {
    std::FILE* file = Platform::Files::Open(path, mode);
    if (!file)
        return nullptr;
    auto* handle = new ArchiveFileHandle;
    handle->file = file;
    return handle;
}

int Close(ArchiveFileHandle* handle) {
    int result = handle->file ? std::fclose(handle->file) : 0;
    delete handle;
    return result;
}

int Seek(ArchiveFileHandle* handle, int32_t offset, int origin) {
    return std::fseek(handle->file, offset, origin);
}

int32_t Tell(ArchiveFileHandle* handle) {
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

int AtEnd(ArchiveFileHandle* handle) {
    return std::feof(handle->file);
}

}  // namespace DiskFile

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

}  // namespace Tamo
