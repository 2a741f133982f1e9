#pragma once
// The fuzz input as an open data file (a level file, the music list, a tip file): the
// readers take the file layer's handles. One file per process, with a fixed ".txt"
// ending: the file layer keeps a name ending in "wad" off the disk.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/resources/PakInterface.h"
#include "game/logic/TextTable.h"

namespace TamoFuzz {

class FuzzDataFile {
public:
    FuzzDataFile(const uint8_t* data, size_t size) {
        static const std::string path = [] {
            HovText::BuildBuiltInTexts();
            return "/tmp/tamo-fuzz-data-" + std::to_string(getpid()) + ".txt";
        }();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            std::abort();
        if (size > 0 && std::fwrite(data, 1, size, out) != size)
            std::abort();
        std::fclose(out);
        handle = Tamo::gPakInterface->Open(path, "r");
        // The file was just written: a file layer that cannot open it is a fault too.
        if (handle == nullptr)
            std::abort();
    }
    ~FuzzDataFile() { Tamo::gPakInterface->Close(handle); }
    FuzzDataFile(const FuzzDataFile&) = delete;
    FuzzDataFile& operator=(const FuzzDataFile&) = delete;

    Tamo::ArchiveFileHandle* handle = nullptr;
};

}  // namespace TamoFuzz
