// Archive files come from the program folder and may be damaged: AddArchive must
// refuse or accept them without reading out of bounds, and every entry it accepts
// must read within its archive through every handle operation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/resources/ArchiveFormat.h"
#include "framework/resources/PakInterface.h"

namespace {

// One folder per process; the archive path must be in lookup form ('\').
const std::string& ArchivePath() {
    static const std::string path = [] {
        char folder[] = "/tmp/tamo-fuzz-archive-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        std::string p = std::string(folder) + "/input.wad";
        for (char& c : p) {
            if (c == '/')
                c = '\\';
        }
        return p;
    }();
    return path;
}

std::string DiskPath(std::string path) {
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Half the inputs are taken as plain bodies and sealed, so the fuzzer reaches
    // the directory without having to learn the scrambling.
    std::vector<uint8_t> file;
    if (size > 0 && (data[0] & 1)) {
        file = Tamo::ArchiveFormat::SealArchive(std::vector<uint8_t>(data + 1, data + size));
    } else {
        file.assign(data, data + size);
    }
    std::FILE* out = std::fopen(DiskPath(ArchivePath()).c_str(), "wb");
    if (!out)
        std::abort();
    if (!file.empty())
        std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    Tamo::PakInterface pak;
    bool added = pak.AddArchive(ArchivePath());
    std::vector<Tamo::ArchiveEntry> entries = pak.ListEntries();
    if (!added && !entries.empty())
        std::abort();  // a refused archive enters no record
    char buffer[4096];
    for (const Tamo::ArchiveEntry& entry : entries) {
        Tamo::ArchiveFileHandle* handle = pak.OpenEntry(entry.name);
        if (!handle)
            continue;  // a name that is not in lookup form is not found again
        std::size_t total = 0;
        std::size_t n;
        while ((n = pak.Read(buffer, 1, sizeof buffer, handle)) > 0)
            total += n;
        if (total != handle->size)
            std::abort();
        pak.Seek(handle, 0, SEEK_SET);
        while (pak.ReadLine(buffer, 17, handle)) {
        }
        pak.Seek(handle, -3, SEEK_END);
        while (pak.GetChar(handle) != -1) {
        }
        pak.Close(handle);
    }
    return 0;
}
