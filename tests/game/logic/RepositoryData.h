#pragma once
// The repository's own game data for tests that want the real thing: the text files
// as the archives carry them, and the ten level files. Found through
// TAMO_SOURCE_DIR, which CTest sets for every unit test.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "framework/resources/PakInterface.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovLevel.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"

namespace TamoTest {

inline std::string RepositoryDataFolder() {
    const char* source = std::getenv("TAMO_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/data";
}

// Text file `name` of data/texts into texts first .. end - 1; false when it is not there.
inline bool LoadRepositoryTextFile(HovGameHost& host, const std::string& name, int first, int end) {
    const std::string path = RepositoryDataFolder() + "/texts/" + name;
    Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(path, "r");
    if (file == nullptr)
        return false;
    HovText::LoadTextFile(file, path, host, first, end);
    Tamo::gPakInterface->Close(file);
    return true;
}

// The start-up and main texts after the built-in ones.
inline bool LoadRepositoryTexts(HovGameHost& host) {
    const bool startup = LoadRepositoryTextFile(host, "startup.txt", HovTexts::kFirstStartupText,
                                                HovTexts::kFirstMainText);
    return LoadRepositoryTextFile(host, "main.txt", HovTexts::kFirstMainText,
                                  HovText::kTextCount) &&
           startup;
}

// The level table from data/levels, read as the game reads it (relative to the data
// folder, which becomes the working folder meanwhile).
inline bool LoadRepositoryLevels(HovGameHost& host) {
    char* here = getcwd(nullptr, 0);
    bool read = chdir(RepositoryDataFolder().c_str()) == 0 && HovLevel::LoadLevels(&host);
    if (here != nullptr) {
        read = chdir(here) == 0 && read;
        std::free(here);
    }
    return read;
}

}  // namespace TamoTest
