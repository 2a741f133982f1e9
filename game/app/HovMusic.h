#pragma once
// The game's music: the title music, the award jingle and the listed tracks, which
// a game plays in shuffled orders that avoid the tracks heard last.
#include <functional>
#include <string>
#include <vector>

namespace Tamo {
class ArchiveFileHandle;
class MusicInterface;
}  // namespace Tamo

struct MusicTrack {
    std::string fileName;
    std::string title;
    int playLength = 0;
    float volume = 1.0f;
    // The line of the music list that started the track.
    int line = 0;
};

class HovMusic {
public:
    static constexpr int kPlaylistSize = 30;

    // Listed track i has song id i; fixed track k (0 the title music, 1 the jingle)
    // id n + k.
    std::vector<MusicTrack> listed;
    MusicTrack fixed[2];

    int currentId = -1;
    std::string currentTitle;
    int currentLength = 0;
    float currentVolume = 1.0f;

    int playlist[kPlaylistSize];
    int position = -1;

    HovMusic();

    int ListedCount() const { return static_cast<int>(listed.size()); }
    int FixedSongId(int k) const { return ListedCount() + k; }

    // Reads the open music list. Each wrong line is reported with text 6 (line, file
    // name), the first few in boxes (HovBadLines); so is each listed track past the
    // 30th, which is dropped, and each file name that would leave the music folder,
    // whose description is dropped. False when any was.
    bool ReadMusicList(Tamo::ArchiveFileHandle* file, const std::string& fileName,
                       const std::function<void(const std::string&)>& errorBox);
    // 0 or 1 a fixed track, -1 the next listed track of the playlist.
    void PlayNextMusic(int index, Tamo::MusicInterface* music);
    bool IsTitleMusicPlaying() const { return currentId == FixedSongId(0); }
    int GetTrackLength() const { return currentLength; }
    float GetTrackPosition(Tamo::MusicInterface* music) const;
    // A new order of the n listed tracks whose first k avoid the previous order's
    // last k (k = 5 above 12 tracks, else n / 3).
    void DrawNewOrder();
    // Drops the listed tracks (n = 0).
    void ClearListed() { listed.clear(); }
};
