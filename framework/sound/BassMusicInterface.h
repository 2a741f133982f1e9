#pragma once
// Music over the streaming music library (".\bass.dll"): each song is a stream over
// a memory copy of a ".wav", ".ogg" or ".mp3" file, or a tracker module, on a
// channel of its own, with a volume, a peak volume and a fade advanced once per
// update.
//
// Threads: songs are loaded on the loading thread while the main thread plays and
// fades them. One lock guards the song map; a load reads its file and calls the
// library outside it and inserts under it. Lock order: the song map, then the
// library's (and the mixer's).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/sound/MusicInterface.h"
#include "platform/window/WindowTypes.h"

namespace Tamo {

class BASS_INSTANCE;

struct BassSongRecord {
    uint32_t module = 0;
    uint32_t stream = 0;
    std::unique_ptr<std::vector<uint8_t>> fileBytes;  // what a stream plays from
    double volume = 0.0;
    double fadeStep = 0.0;
    double peakVolume = 1.0;
    bool stopWhenSilent = false;
    uint32_t Handle() const { return module != 0 ? module : stream; }
};

// Helpers over the shared binding, each on a channel handle.
void BassSetSongAmplify(uint32_t handle, int amount);
void BassRestartChannel(uint32_t handle);
void BassResumeChannel(uint32_t handle);
void BassPlayChannelFrom(uint32_t handle, int order, uint32_t flags);
void BassSetFlagsAndPlay(uint32_t handle, uint32_t flags, bool restart);

class BassMusicInterface : public MusicInterface {
public:
    // Acquires the library and starts its output; the system volume is kept as it was.
    explicit BassMusicInterface(Platform::Window::WindowHandle window);
    // Stops and frees the library's output and releases it; the songs are dropped
    // without further calls (the application unloads them first).
    ~BassMusicInterface() override;

    bool LoadSong(int id, const std::string& fileName) override;
    void PlaySong(int id, int offset, bool noLoop) override;
    void StopSong(int id) override;
    void PauseSong(int id) override;
    void ResumeSong(int id) override;
    void StopAllSongs() override;
    void UnloadSong(int id) override;
    void UnloadAllSongs() override;
    void PauseAllSongs() override;
    void ResumeAllSongs() override;
    void FadeInSong(int id, int offset, double speed, bool noLoop) override;
    void FadeOutSong(int id, bool stopWhenSilent, double speed) override;
    void FadeOutAllSongs(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int id, double volume) override;
    void SetSongPeakVolume(int id, double volume) override;
    bool IsSongPlaying(int id) override;
    double GetSongPosition(int id) override;
    bool RewindSong(int id) override;
    void SetMusicVolume(double volume) override;
    void SetSongAmplify(int id, int amount) override;
    void UpdateFades() override;

    Platform::Window::WindowHandle Window() const { return window; }
    // The song's state, for tests; false when the id holds none.
    bool GetSongRecord(int id, double& volume, double& fadeStep, double& peak,
                       bool& stopWhenSilent);
    size_t SongCount();
    // The song's channel handle, 0 when the id holds none.
    uint32_t SongHandle(int id);

    // Scale of the older library interface's global volume.
    int globalVolumeScale = 40;

private:
    BassSongRecord* Find(int id);
    void ApplyVolume(const BassSongRecord& song);
    void StopSongLocked(BassSongRecord& song);
    void StartStream(BassSongRecord& song, int offset, uint32_t flags);
    void FreeSong(BassSongRecord& song);

    BASS_INSTANCE* bass = nullptr;
    Platform::Window::WindowHandle window = 0;
    std::recursive_mutex songLock;
    std::map<int, BassSongRecord> songs;
};

}  // namespace Tamo
