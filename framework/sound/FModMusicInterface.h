#pragma once
// Music over the sample library ("fmod.dll"): a song is a tracker module played by
// the library's module player, or a sample song, a whole decoded sample played on
// the library channel whose number is the song id. Sample songs come from Ogg
// files decoded once into a plain WAV cache; two can be joined into an intro and a
// loop. Everything is read by the library itself, from disk, by name.
//
// The library's output belongs to the sound manager (its use-sample-library flag);
// this interface never initialises or closes it, and never unloads songs.
//
// Threads: as for the streaming interface, one lock guards the song map; loads call
// the library outside it and insert under it.
#include <map>
#include <mutex>
#include <string>

#include "framework/sound/MusicInterface.h"

struct FSOUND_SAMPLE;
struct FMUSIC_MODULE;

namespace Tamo {

class FMOD_INSTANCE;

struct FModSongRecord {
    FSOUND_SAMPLE* sample = nullptr;
    FMUSIC_MODULE* module = nullptr;
    double volume = 0.0;
    double fadeStep = 0.0;
    double peakVolume = 1.0;
    bool stopWhenSilent = false;
    bool loop = false;
};

class FModMusicInterface : public MusicInterface {
public:
    FModMusicInterface();
    ~FModMusicInterface() override;

    bool LoadSong(int id, const std::string& fileName) override;
    void PlaySong(int id, int offset, bool noLoop) override;
    void StopSong(int id) override;
    void PauseSong(int id) override;
    void ResumeSong(int id) override;
    void StopAllSongs() override;
    void FadeInSong(int id, int offset, double speed, bool noLoop) override;
    void FadeOutSong(int id, bool stopWhenSilent, double speed) override;
    void FadeOutAllSongs(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int id, double volume) override;
    bool IsSongPlaying(int id) override;
    void SetMusicVolume(double volume) override;
    void UpdateFades() override;

    // Names without extension.
    virtual bool JoinIntroAndLoop(int id, const std::string& introName, const std::string& loopName,
                                  bool loop);
    virtual bool LoadSampleSong(int id, const std::string& name, bool loop);

    // The cached sample of name, decoded from name + ".ogg" (and cached) when there
    // is no cache file yet; null when neither loads.
    FSOUND_SAMPLE* LoadCachedSample(const std::string& name);
    // The cache file of a song name: by its base name only.
    static std::string CacheFileName(const std::string& name);

    bool GetSongRecord(int id, FModSongRecord& out);

    double musicVolume = 1.0;
    int moduleVolumeScale = 100;
    int sampleVolumeScale = 100;

private:
    FModSongRecord* Find(int id);
    void Insert(int id, const FModSongRecord& record);
    void ApplyVolume(int id, const FModSongRecord& song);
    void StopLocked(int id, FModSongRecord& song);

    FMOD_INSTANCE* fmod = nullptr;
    std::recursive_mutex songLock;
    std::map<int, FModSongRecord> songs;
};

}  // namespace Tamo
