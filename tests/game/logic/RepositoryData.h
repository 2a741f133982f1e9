#pragma once
// The repository's own game data for tests that want the real thing: the text files
// as the archives carry them, and the ten level files. Found through
// TAMO_SOURCE_DIR, which CTest sets for every unit test (else TAMO_REPOSITORY_DIR,
// where a program defines it).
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
#ifdef TAMO_REPOSITORY_DIR
    // Programs that CTest does not start (the benchmarks) name it when they are built.
    if (source == nullptr)
        source = TAMO_REPOSITORY_DIR;
#endif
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

// The level table from folder/levels, read as the game reads it (relative to the
// folder, which becomes the working folder meanwhile). False when a file is missing
// or breaks a rule; the levels are made all the same.
inline bool LoadLevelFiles(HovGameHost& host, const std::string& folder) {
    char* here = getcwd(nullptr, 0);
    bool read = chdir(folder.c_str()) == 0 && HovLevel::LoadLevels(&host);
    if (here != nullptr) {
        read = chdir(here) == 0 && read;
        std::free(here);
    }
    return read;
}

// The game's own ten level files (data/levels).
inline bool LoadRepositoryLevels(HovGameHost& host) {
    return LoadLevelFiles(host, RepositoryDataFolder());
}

}  // namespace TamoTest
