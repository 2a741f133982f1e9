/*
 * Plays music through the sample library, keeping one record per song id in a map behind a single
 * lock. The load methods finish their library work first and then insert a record. The playback
 * methods look the record up under the lock and branch on its module pointer: when it is set, the
 * call goes to the module player with that handle, otherwise to the channel whose number is the
 * id. A fade request stores a step in the record, and repeated UpdateFades calls then move the
 * volume and pass it on to the library.
 */
#include "framework/sound/FModMusicInterface.h"

#include <cstdio>
#include <cstring>

#include "framework/sound/MusicLibraries.h"
#include "framework/util/Buffer.h"
#include "framework/util/StringHelpers.h"
#include "platform/files/Files.h"

namespace Tamo {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Exactly four bytes go out, without the terminating zero, so a shorter name needs padding, as in
// "fmt " with its trailing space.
void PutTag(Buffer& out, const char* tag) {
    out.PutBytes(tag, 4);
}

// The plain 44-byte-header WAV a sample song is cached in.
bool WriteWavCache(const std::string& path, uint16_t channels, uint32_t rate, uint16_t bits,
                   const void* data, uint32_t length) {
    std::FILE* f = Platform::Files::Open(path, "wb");
    if (f == nullptr)
        return false;
    // Bytes per frame over all channels: 2 channels of 16 bits give 2 * 16 / 8 = 4.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    Buffer header;
    PutTag(header, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36, plus the
    // data.
    header.PutInt32(static_cast<int32_t>(length + 36));
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    // A format chunk of 16 bytes, followed by format code 1, which is uncompressed PCM.
    header.PutInt32(16);
    header.PutInt16(1);
    header.PutInt16(static_cast<int16_t>(channels));
    header.PutInt32(static_cast<int32_t>(rate));
    // Bytes per second: 44100 frames of 4 bytes give 176400.
    header.PutInt32(static_cast<int32_t>(rate * blockAlign));
    header.PutInt16(static_cast<int16_t>(blockAlign));
    header.PutInt16(static_cast<int16_t>(bits));
    PutTag(header, "data");
    header.PutInt32(static_cast<int32_t>(length));
    bool ok = std::fwrite(header.GetData(), 1, header.GetByteCount(), f) ==
                  static_cast<size_t>(header.GetByteCount()) &&
              std::fwrite(data, 1, length, f) == length;
    // The close comes first in the condition so that the file is closed even after a failed write.
    // Its result counts too, because buffered data may only reach the disk here.
    return std::fclose(f) == 0 && ok;
}

// Bytes per frame from the library's mode flags. A missing mono flag counts as stereo and a
// missing 8-bit flag as 16 bits, so a mode with neither gives 2 * 2 = 4.
uint32_t FrameBytes(unsigned int mode) {
    return ((mode & FSOUND_MONO) ? 1u : 2u) * ((mode & FSOUND_8BITS) ? 1u : 2u);
}

}  // namespace

// Takes a hold on the shared library binding, which the destructor gives back once the map is
// empty.
FModMusicInterface::FModMusicInterface() {
    fmod = AcquireFModInstance();
}

FModMusicInterface::~FModMusicInterface() {
    // Samples and modules stay with the library until the sound manager closes it.
    {
        Guard guard(songLock);
        songs.clear();
    }
    ReleaseFModInstance();
}

// The data folder is joined as it stands, so it has to end in a separator.
std::string FModMusicInterface::CacheFileName(const std::string& name) {
    return GetDataFolder() + "cached\\" + GetFileBaseName(name) + ".wav";
}

// The caller must hold songLock for as long as it uses the returned pointer, which points into the
// map itself. Inserting other songs does not move a map entry.
FModSongRecord* FModMusicInterface::Find(int id) {
    auto it = songs.find(id);
    return it == songs.end() ? nullptr : &it->second;
}

void FModMusicInterface::Insert(int id, const FModSongRecord& record) {
    Guard guard(songLock);
    songs.emplace(id, record);  // an id in use keeps its song
}

// Sends the product of both volumes as a whole percentage, cut towards zero: a song at 0.5 under a
// music volume of 0.5 gives 25. The callers hold songLock, since the record and musicVolume must
// not change in between.
void FModMusicInterface::ApplyVolume(int id, const FModSongRecord& song) {
    int v = static_cast<int>(song.volume * musicVolume * 100);
    if (song.module != nullptr)
        fmod->FMUSIC_SetMasterVolume(song.module, v);
    else
        fmod->FSOUND_SetVolume(id, v);
}

// Tries the cache file first and decodes the Ogg file only when that load fails. The folder is
// made up front so that a new cache file has somewhere to go. When the decoded sample cannot be
// locked, no cache is written, but the sample is still returned.
FSOUND_SAMPLE* FModMusicInterface::LoadCachedSample(const std::string& name) {
    const std::string cache = CacheFileName(name);
    MakeFolders(GetFolderOf(cache));
    if (FSOUND_SAMPLE* cached = fmod->FSOUND_Sample_Load(-1, cache.c_str(), 0, 0))
        return cached;
    const std::string source = name + ".ogg";
    FSOUND_SAMPLE* sample = fmod->FSOUND_Sample_Load(-1, source.c_str(), 0, 0);
    if (sample == nullptr)
        return nullptr;
    const FModSampleFormat f = GetFModSampleFormat(*fmod, sample);
    const uint16_t channels = f.channels, bits = f.bits;
    const int rate = f.rate;
    const uint32_t length = f.bytes;
    void* part1 = nullptr;
    void* part2 = nullptr;
    unsigned int length1 = 0, length2 = 0;
    if (fmod->FSOUND_Sample_Lock(sample, 0, static_cast<int>(length), &part1, &part2, &length1,
                                 &length2)) {
        // The locked part's own length: never more than the library handed out.
        WriteWavCache(cache, channels, static_cast<uint32_t>(rate), bits, part1, length1);
        // The unlock needs the same pointers and lengths that the lock returned.
        fmod->FSOUND_Sample_Unlock(sample, part1, part2, length1, length2);
    }
    return sample;
}

// The new record starts with volume 0 and no fade, so PlaySong has to raise it to the peak or
// FadeInSong has to let it climb.
bool FModMusicInterface::LoadSong(int id, const std::string& fileName) {
    FMUSIC_MODULE* module = fmod->FMUSIC_LoadSong(fileName.c_str());
    if (module == nullptr)
        return false;
    FModSongRecord record;
    record.module = module;
    Insert(id, record);
    return true;
}

// The loop flag is only stored here; it reaches the channel when PlaySong or FadeInSong starts the
// sample.
bool FModMusicInterface::LoadSampleSong(int id, const std::string& name, bool loop) {
    FSOUND_SAMPLE* sample = LoadCachedSample(name);
    if (sample == nullptr)
        return false;
    FModSongRecord record;
    record.sample = sample;
    record.loop = loop;
    Insert(id, record);
    return true;
}

// Builds one new sample holding the intro followed by the loop part. Both sources are temporary:
// their data is copied, and they are freed whether or not the join succeeds.
bool FModMusicInterface::JoinIntroAndLoop(int id, const std::string& introName,
                                          const std::string& loopName, bool loop) {
    FSOUND_SAMPLE* a = LoadCachedSample(introName);
    FSOUND_SAMPLE* b = a != nullptr ? LoadCachedSample(loopName) : nullptr;
    // Whatever was loaded goes again on every way out that keeps nothing.
    auto freeBoth = [&] {
        if (a != nullptr)
            fmod->FSOUND_Sample_Free(a);
        if (b != nullptr)
            fmod->FSOUND_Sample_Free(b);
    };
    if (a == nullptr || b == nullptr) {
        freeBoth();
        return false;
    }
    int rateA = 0, rateB = 0;
    fmod->FSOUND_Sample_GetDefaults(a, &rateA, nullptr, nullptr, nullptr);
    fmod->FSOUND_Sample_GetDefaults(b, &rateB, nullptr, nullptr, nullptr);
    unsigned int mode = fmod->FSOUND_Sample_GetMode(a);
    // The data is copied byte for byte without conversion, so both parts must agree in rate and in
    // their whole mode.
    if (rateA != rateB || mode != fmod->FSOUND_Sample_GetMode(b)) {
        freeBoth();
        return false;
    }
    const unsigned int lengthA = fmod->FSOUND_Sample_GetLength(a);
    const unsigned int lengthB = fmod->FSOUND_Sample_GetLength(b);
    FSOUND_SAMPLE* joined = fmod->FSOUND_Sample_Alloc(
        -1, static_cast<int>(lengthA + lengthB), mode | FSOUND_LOOP_NORMAL, rateA, 255, 128, 0);
    if (joined == nullptr) {
        freeBoth();
        return false;
    }
    // Lengths are in frames, while locks and copies work in bytes. With 1000 and 3000 frames of 4
    // bytes, the lock covers 16000 bytes and the loop part goes in at byte 4000.
    const uint32_t s = FrameBytes(mode);
    void* j1 = nullptr;
    void* j2 = nullptr;
    unsigned int jl1 = 0, jl2 = 0;
    if (fmod->FSOUND_Sample_Lock(joined, 0, static_cast<int>((lengthA + lengthB) * s), &j1, &j2,
                                 &jl1, &jl2)) {
        auto copyInto = [&](FSOUND_SAMPLE* from, unsigned int frames, uint32_t at) {
            void* p1 = nullptr;
            void* p2 = nullptr;
            unsigned int l1 = 0, l2 = 0;
            if (!fmod->FSOUND_Sample_Lock(from, 0, static_cast<int>(frames * s), &p1, &p2, &l1,
                                          &l2))
                return;
            // The check keeps the unsigned jl1 - at from wrapping round. The copy is then held to
            // the smaller of the source's locked length and the room left: 16000 locked bytes at
            // offset 4000 leave 12000.
            if (at < jl1)
                std::memcpy(static_cast<uint8_t*>(j1) + at, p1, std::min<uint32_t>(l1, jl1 - at));
            fmod->FSOUND_Sample_Unlock(from, p1, p2, l1, l2);
        };
        copyInto(a, lengthA, 0);
        copyInto(b, lengthB, lengthA * s);
        fmod->FSOUND_Sample_Unlock(joined, j1, j2, jl1, jl2);
    }
    freeBoth();
    // The intro's length and the loop part's length: one pass of the intro, then the
    // loop part over and over.
    fmod->FSOUND_Sample_SetLoopPoints(joined, static_cast<int>(lengthA), static_cast<int>(lengthB));
    FModSongRecord record;
    record.sample = joined;
    record.loop = loop;
    Insert(id, record);
    return true;
}

// Starts at the peak volume and cancels a running fade, because a step left over would move the
// volume again at the next UpdateFades. noLoop applies to modules; a sample song follows the loop
// flag stored when it was loaded.
void FModMusicInterface::PlaySong(int id, int offset, bool noLoop) {
    Guard guard(songLock);
    FModSongRecord* song = Find(id);
    if (song == nullptr)
        return;
    song->volume = song->peakVolume;
    song->fadeStep = 0;
    if (song->module != nullptr) {
        fmod->FMUSIC_SetMasterVolume(song->module,
                                     static_cast<int>(song->peakVolume * musicVolume * 100));
        fmod->FMUSIC_SetLooping(song->module, noLoop ? FMUSIC_PLAY_ONCE : FMUSIC_PLAY_LOOPING);
        fmod->FMUSIC_PlaySong(song->module);
        fmod->FMUSIC_SetOrder(song->module, offset);
    } else {
        fmod->FSOUND_PlaySound(id, song->sample);
        // Loop mode and volume belong to the channel, so they are set after the sample has been
        // started on it.
        fmod->FSOUND_SetLoopMode(id, song->loop ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
        ApplyVolume(id, *song);
    }
}

// The fade climbs from the song's current volume, not from 0, so it can turn a fade-out round
// without a jump: at 0.25 with a speed of 0.25, the next update gives 0.5. A song that is already
// playing is not restarted.
void FModMusicInterface::FadeInSong(int id, int offset, double speed, bool noLoop) {
    Guard guard(songLock);
    FModSongRecord* song = Find(id);
    if (song == nullptr)
        return;
    song->fadeStep = speed;
    if (song->module != nullptr) {
        // Set before the start, so that the module does not begin at an earlier, louder volume.
        ApplyVolume(id, *song);
        fmod->FMUSIC_SetLooping(song->module, noLoop ? FMUSIC_PLAY_ONCE : FMUSIC_PLAY_LOOPING);
        if (!fmod->FMUSIC_IsPlaying(song->module))
            fmod->FMUSIC_PlaySong(song->module);
        // An offset of -1 leaves the order alone.
        if (offset != -1)
            fmod->FMUSIC_SetOrder(song->module, offset);
    } else {
        if (!fmod->FSOUND_IsPlaying(id)) {
            fmod->FSOUND_PlaySound(id, song->sample);
            fmod->FSOUND_SetLoopMode(id, song->loop ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
        }
        ApplyVolume(id, *song);
    }
}

void FModMusicInterface::FadeOutSong(int id, bool stopWhenSilent, double speed) {
    Guard guard(songLock);
    if (FModSongRecord* song = Find(id)) {
        // Speeds are passed as positive numbers, and the sign makes the fade fall. Nothing is
        // audible until UpdateFades runs; a song already at 0 goes below it there and ends its
        // fade at once.
        song->fadeStep = -speed;
        song->stopWhenSilent = stopWhenSilent;
    }
}

void FModMusicInterface::FadeOutAllSongs(bool stopWhenSilent, double speed) {
    Guard guard(songLock);
    for (auto& [id, song] : songs) {
        song.fadeStep = -speed;
        song.stopWhenSilent = stopWhenSilent;
    }
}

void FModMusicInterface::UpdateFades() {
    Guard guard(songLock);
    for (auto& [id, song] : songs) {
        // A step of 0 means that no fade is running; AdvanceFade sets it when a fade reaches its
        // end.
        if (song.fadeStep == 0)
            continue;
        if (AdvanceFade(song.volume, song.fadeStep, song.peakVolume) && song.stopWhenSilent) {
            if (song.module != nullptr)
                fmod->FMUSIC_StopSong(song.module);
            else
                fmod->FSOUND_StopSound(id);
        }
        // Also runs on the update that ends a fade, so that the clamped final volume reaches the
        // library.
        ApplyVolume(id, song);
    }
}

// The caller holds songLock. The volume goes to 0 so that a later FadeInSong climbs from silence,
// while PlaySong sets it back to the peak.
void FModMusicInterface::StopLocked(int id, FModSongRecord& song) {
    song.volume = 0;
    if (song.module != nullptr)
        fmod->FMUSIC_StopSong(song.module);
    else
        fmod->FSOUND_StopSound(id);
}

void FModMusicInterface::StopSong(int id) {
    Guard guard(songLock);
    if (FModSongRecord* song = Find(id))
        StopLocked(id, *song);
}

void FModMusicInterface::StopAllSongs() {
    Guard guard(songLock);
    for (auto& [id, song] : songs)
        StopLocked(id, song);
}

// The record has no paused state, so UpdateFades goes on moving the volume of a paused song.
void FModMusicInterface::PauseSong(int id) {
    Guard guard(songLock);
    if (FModSongRecord* song = Find(id)) {
        if (song->module != nullptr)
            fmod->FMUSIC_SetPaused(song->module, 1);
        else
            fmod->FSOUND_SetPaused(id, 1);
    }
}

void FModMusicInterface::ResumeSong(int id) {
    Guard guard(songLock);
    if (FModSongRecord* song = Find(id)) {
        if (song->module != nullptr)
            fmod->FMUSIC_SetPaused(song->module, 0);
        else
            fmod->FSOUND_SetPaused(id, 0);
    }
}

// Leaves the fade step alone, so a running fade carries on from the new volume.
void FModMusicInterface::SetSongVolume(int id, double volume) {
    Guard guard(songLock);
    if (FModSongRecord* song = Find(id)) {
        song->volume = volume;
        ApplyVolume(id, *song);
    }
}

// The songs' own volumes stay as they are; only the product sent to the library changes, for
// playing and idle songs alike.
void FModMusicInterface::SetMusicVolume(double volume) {
    Guard guard(songLock);
    musicVolume = volume;
    for (auto& [id, song] : songs)
        ApplyVolume(id, song);
}

bool FModMusicInterface::IsSongPlaying(int id) {
    Guard guard(songLock);
    FModSongRecord* song = Find(id);
    if (song == nullptr)
        return false;
    return song->module != nullptr ? fmod->FMUSIC_IsPlaying(song->module) != 0
                                   : fmod->FSOUND_IsPlaying(id) != 0;
}

// Hands out a copy, which the caller can read without the lock; out is left untouched when the id
// is unknown.
bool FModMusicInterface::GetSongRecord(int id, FModSongRecord& out) {
    Guard guard(songLock);
    FModSongRecord* song = Find(id);
    if (song == nullptr)
        return false;
    out = *song;
    return true;
}

}  // namespace Tamo
