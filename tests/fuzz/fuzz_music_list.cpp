// The music list comes from the archives and disk and may be damaged or hand-edited:
// reading it must never crash, hold more tracks than the playlist has room for, or
// keep a file name that leads out of the music folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/app/HovMusic.h"
#include "game/logic/BadLines.h"
#include "game/logic/TextTable.h"
#include "tests/fuzz/FuzzDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HovMusic music;
    std::vector<std::string> boxes;
    bool good = false;
    {
        TamoFuzz::FuzzDataFile file(data, size);
        good = music.ReadMusicList(file.handle, "music\\music.txt",
                                   [&boxes](const std::string& text) { boxes.push_back(text); });
    }
    // A false result always showed why, a true one never did, and in a few boxes.
    if (good != boxes.empty() || boxes.size() > HovBadLines::kShownLines + 1)
        std::abort();
    if (music.ListedCount() > HovMusic::kPlaylistSize)
        std::abort();
    for (const MusicTrack& track : music.listed) {
        if (!HovText::StaysInFolder(track.fileName))
            std::abort();
    }
    // A fixed track the list did not describe has no file at all.
    for (const MusicTrack& track : music.fixed) {
        if (!track.fileName.empty() && !HovText::StaysInFolder(track.fileName))
            std::abort();
    }
    // Every order the playlist draws from what was read is a whole permutation.
    music.DrawNewOrder();
    std::vector<bool> seen(music.listed.size(), false);
    for (int i = 0; i < music.ListedCount(); ++i) {
        const int id = music.playlist[i];
        if (id < 0 || id >= music.ListedCount() || seen[id])
            std::abort();
        seen[id] = true;
    }
    return 0;
}
