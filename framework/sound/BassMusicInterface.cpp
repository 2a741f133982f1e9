/*
 * Keeps songs by id and plays each on its own channel of the BASS library. LoadSong turns a file
 * into a stream or a module and puts its record in the map; the other song methods look the record
 * up under songLock and act on its handle. Fades are split in two: the fade methods only set a
 * step, and UpdateFades has to be called repeatedly to move the volume and pass it to the library.
 * The constructor acquires the library and the destructor releases it, so the channel handles are
 * good only in between.
 */
#include "framework/sound/BassMusicInterface.h"

#include "framework/resources/PakInterface.h"
#include "framework/sound/MusicLibraries.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/StringHelpers.h"

namespace Tamo {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr uint32_t kLoopFlag = BASS_SAMPLE_LOOP;
// A positioned module start with the newer interface: ramping and position reset.
constexpr uint32_t kPositionedModuleFlags = 0x8200;

uint32_t LoopFlags(bool noLoop) {
    return noLoop ? 0 : kLoopFlag;
}

// The free helpers have no interface object at hand, so they go through the shared binding. It
// must already be acquired, because the pointer is dereferenced as it comes.
BASS_INSTANCE& Bass() {
    return *BassInstance();
}

// The whole file through the archive interface; false when it cannot be opened.
bool ReadWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes) {
    ArchiveFileHandle* file = OpenArchiveFile(fileName, "rb");
    if (file == nullptr)
        return false;
    // The size is found by seeking to the end and asking for the position; without the seek back
    // the read would start at the end.
    SeekArchiveFile(file, 0, SEEK_END);
    int32_t size = TellArchiveFile(file);
    SeekArchiveFile(file, 0, SEEK_SET);
    // A size of zero or less gives an empty buffer, and the call still succeeds.
    bytes.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
    size_t got = bytes.empty() ? 0 : ReadArchiveFile(bytes.data(), 1, bytes.size(), file);
    // A short read leaves only the bytes that arrived, so the caller can take the vector's size as
    // the song's length.
    bytes.resize(got);
    CloseArchiveFile(file);
    return true;
}

}  // namespace

void BassSetSongAmplify(uint32_t handle, int amount) {
    Bass().BASS_MusicSetAttribute(handle, BASS_MUSIC_ATTRIB_AMPLIFY, static_cast<uint32_t>(amount));
}

// The second argument of BASS_ChannelPlay asks for a restart: 1 plays from the beginning, while
// the 0 in BassResumeChannel goes on from the present position.
void BassRestartChannel(uint32_t handle) {
    Bass().BASS_ChannelPlay(handle, 1);
}

void BassResumeChannel(uint32_t handle) {
    Bass().BASS_ChannelPlay(handle, 0);
}

void BassPlayChannelFrom(uint32_t handle, int order, uint32_t flags) {
    Bass().BASS_ChannelStop(handle);
    // The high half is all ones; the low half holds the order flag and, in its low 16 bits, the
    // order. Order 3 puts 3 there and -1 is masked to 0xFFFF; without the mask a negative order
    // would set every bit of the low half.
    uint64_t position =
        (0xFFFFFFFFull << 32) | (BASS_MUSIC_ORDER_FLAG | (static_cast<uint32_t>(order) & 0xFFFF));
    Bass().BASS_ChannelSetPosition(handle, position);
    Bass().BASS_ChannelSetFlags(handle, flags);
    // Played without a restart, since a restart would throw away the position just set.
    Bass().BASS_ChannelPlay(handle, 0);
}

void BassSetFlagsAndPlay(uint32_t handle, uint32_t flags, bool restart) {
    Bass().BASS_ChannelSetFlags(handle, flags);
    Bass().BASS_ChannelPlay(handle, restart ? 1 : 0);
}

BassMusicInterface::BassMusicInterface(Platform::Window::WindowHandle mainWindow)
    : window(mainWindow) {
    bass = AcquireBassInstance();
    // Starting the library must not change the user's system volume.
    uint32_t saved = GetWaveOutVolumeValue();
    if (bass->newerInterface) {
        bass->BASS_Init(1, 44100, 0, window, nullptr);
        bass->BASS_SetConfig(BASS_CONFIG_BUFFER, 2000);
    } else {
        bass->BASS_Init_Older(-1, 44100, 0, window);
    }
    SetWaveOutVolumeValue(saved);
    bass->BASS_Start();
}

BassMusicInterface::~BassMusicInterface() {
    bass->BASS_Stop();
    bass->BASS_Free();
    {
        // The library freed every channel; the records only hold memory now.
        Guard guard(songLock);
        songs.clear();
    }
    // Comes last, because the stop and free calls above still go through the binding.
    ReleaseBassInstance();
}

// The caller must hold songLock and use the pointer only while holding it: once the song is
// erased, the pointer dangles.
BassSongRecord* BassMusicInterface::Find(int id) {
    auto it = songs.find(id);
    return it == songs.end() ? nullptr : &it->second;
}

// The library takes a volume in whole percent, so 0.5 becomes 50 and 0.999 is cut to 99. The -1
// and -101 tell it to leave the frequency and the pan as they are.
void BassMusicInterface::ApplyVolume(const BassSongRecord& song) {
    bass->BASS_ChannelSetAttributes(song.Handle(), -1, static_cast<int>(song.volume * 100), -101);
}

void BassMusicInterface::FreeSong(BassSongRecord& song) {
    if (song.stream != 0)
        bass->BASS_StreamFree(song.stream);
    else
        bass->BASS_MusicFree(song.module);
    // Freed only after the stream, which plays straight from this memory.
    song.fileBytes.reset();
}

bool BassMusicInterface::LoadSong(int id, const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    // The lower-cased text after the last dot picks the kind of channel: "theme.OGG" gives "ogg"
    // and becomes a stream. Any other ending, or none, is tried as a module.
    std::string extension =
        dot == std::string::npos ? std::string() : ToLower(fileName.substr(dot + 1));
    auto bytes = std::make_unique<std::vector<uint8_t>>();
    if (!ReadWholeFile(fileName, *bytes))
        return false;
    BassSongRecord song;
    const uint32_t size = static_cast<uint32_t>(bytes->size());
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        song.stream = bass->BASS_StreamCreateFile(1, bytes->data(), 0, size, 0);
        if (song.stream == 0)
            return false;
        // The library reads the stream's data from this buffer while it plays, so the record has
        // to own the bytes as long as the stream exists.
        song.fileBytes = std::move(bytes);
    } else {
        song.module = bass->newerInterface
                          ? bass->BASS_MusicLoad(1, bytes->data(), 0, size, 0x204, 0)
                          : bass->BASS_MusicLoad_Older(1, bytes->data(), 0, size, 4);
        // A loaded module no longer needs the file's bytes, unlike a stream, so they are dropped
        // whether or not the load worked.
        bytes.reset();
        if (song.module == 0)
            return false;
    }
    Guard guard(songLock);
    if (songs.count(id) != 0) {
        // The first song stays; the new one is not kept, so it is freed here.
        FreeSong(song);
        return true;
    }
    // Moving the record hands over the pointer to the bytes, not the bytes themselves, so the
    // address given to the stream stays valid.
    songs.emplace(id, std::move(song));
    return true;
}

// The offset is a byte position here, while for a module it is an order. With -1 the channel plays
// without a restart, with 0 it restarts, and with 5000 it restarts and is then moved to byte 5000.
void BassMusicInterface::StartStream(BassSongRecord& song, int offset, uint32_t flags) {
    BassSetFlagsAndPlay(song.stream, flags, offset != -1);
    if (offset > 0)
        bass->BASS_ChannelSetPosition(song.stream, static_cast<uint64_t>(offset));
}

// Starts at the peak volume at once and cancels a running fade by clearing the step. The volume is
// sent before the channel starts, so nothing is heard at the old level.
void BassMusicInterface::PlaySong(int id, int offset, bool noLoop) {
    Guard guard(songLock);
    BassSongRecord* song = Find(id);
    if (song == nullptr)
        return;
    song->volume = song->peakVolume;
    song->fadeStep = 0;
    song->stopWhenSilent = noLoop;
    ApplyVolume(*song);
    bass->BASS_ChannelStop(song->Handle());
    uint32_t flags = LoopFlags(noLoop);
    if (song->module != 0)
        BassPlayChannelFrom(song->module, offset,
                            bass->newerInterface ? flags | kPositionedModuleFlags : flags);
    else
        StartStream(*song, offset, flags);
}

// The volume is not reset, so the fade climbs from wherever the record stands: 0 for a freshly
// loaded or stopped song, or 0.4 if a fade-out had come down that far.
void BassMusicInterface::FadeInSong(int id, int offset, double speed, bool noLoop) {
    Guard guard(songLock);
    BassSongRecord* song = Find(id);
    if (song == nullptr)
        return;
    song->fadeStep = speed;
    song->stopWhenSilent = noLoop;
    bass->BASS_ChannelStop(song->Handle());
    ApplyVolume(*song);
    uint32_t flags = LoopFlags(noLoop);
    if (song->module != 0) {
        if (offset == -1)
            BassRestartChannel(song->module);
        else
            BassPlayChannelFrom(song->module, offset,
                                bass->newerInterface ? flags | kPositionedModuleFlags : flags);
    } else {
        StartStream(*song, offset, flags);
    }
}

void BassMusicInterface::FadeOutSong(int id, bool stopWhenSilent, double speed) {
    Guard guard(songLock);
    BassSongRecord* song = Find(id);
    if (song == nullptr)
        return;
    // The caller gives a positive speed and the sign makes it a fade-out. A song already at 0 has
    // nothing to fade and keeps its step.
    if (song->volume != 0)
        song->fadeStep = -speed;
    song->stopWhenSilent = stopWhenSilent;
}

void BassMusicInterface::FadeOutAllSongs(bool stopWhenSilent, double speed) {
    Guard guard(songLock);
    for (auto& [id, song] : songs) {
        song.fadeStep = -speed;
        song.stopWhenSilent = stopWhenSilent;
    }
}

// A step of 0 means no fade, and such songs cost no library call. For the others the new volume is
// sent on every update, even when the channel has just been stopped.
void BassMusicInterface::UpdateFades() {
    Guard guard(songLock);
    for (auto& [id, song] : songs) {
        if (song.fadeStep == 0)
            continue;
        if (AdvanceFade(song.volume, song.fadeStep, song.peakVolume) && song.stopWhenSilent)
            bass->BASS_ChannelStop(song.Handle());
        ApplyVolume(song);
    }
}

// Expects songLock to be held. The record's volume goes to 0 as well, so that a later FadeInSong
// begins from silence.
void BassMusicInterface::StopSongLocked(BassSongRecord& song) {
    song.volume = 0;
    bass->BASS_ChannelStop(song.Handle());
}

void BassMusicInterface::StopSong(int id) {
    Guard guard(songLock);
    if (BassSongRecord* song = Find(id))
        StopSongLocked(*song);
}

void BassMusicInterface::StopAllSongs() {
    Guard guard(songLock);
    for (auto& [id, song] : songs)
        StopSongLocked(song);
}

void BassMusicInterface::PauseSong(int id) {
    Guard guard(songLock);
    if (BassSongRecord* song = Find(id))
        bass->BASS_ChannelPause(song->Handle());
}

void BassMusicInterface::ResumeSong(int id) {
    Guard guard(songLock);
    if (BassSongRecord* song = Find(id))
        BassResumeChannel(song->Handle());
}

void BassMusicInterface::PauseAllSongs() {
    Guard guard(songLock);
    for (auto& [id, song] : songs) {
        // Only playing channels are paused, so a stopped song does not become a paused one that
        // ResumeAllSongs would start.
        if (bass->BASS_ChannelIsActive(song.Handle()) == BASS_ACTIVE_PLAYING)
            bass->BASS_ChannelPause(song.Handle());
    }
}

void BassMusicInterface::ResumeAllSongs() {
    Guard guard(songLock);
    for (auto& [id, song] : songs) {
        // Stopped songs stay stopped, but a song paused singly by PauseSong is resumed here too.
        if (bass->BASS_ChannelIsActive(song.Handle()) == BASS_ACTIVE_PAUSED)
            BassResumeChannel(song.Handle());
    }
}

void BassMusicInterface::UnloadSong(int id) {
    // StopSong below takes the same lock again on this thread, which works only because the mutex
    // is recursive.
    Guard guard(songLock);
    if (Find(id) == nullptr)
        return;
    StopSong(id);
    // The stop may have been overridden; the song is looked up again.
    if (BassSongRecord* song = Find(id)) {
        FreeSong(*song);
        songs.erase(id);
    }
}

void BassMusicInterface::UnloadAllSongs() {
    Guard guard(songLock);
    StopAllSongs();
    for (auto& [id, song] : songs)
        FreeSong(song);
    // Cleared in one go after the loop, since erasing inside it would invalidate the iteration.
    songs.clear();
}

// The peak is not consulted and the fade step stays, so a running fade carries on from the new
// volume.
void BassMusicInterface::SetSongVolume(int id, double volume) {
    Guard guard(songLock);
    if (BassSongRecord* song = Find(id)) {
        song->volume = volume;
        ApplyVolume(*song);
    }
}

// Lowering the peak pulls a louder song down with it: at volume 0.8 a new peak of 0.5 gives 0.5.
// Raising the peak leaves the current volume alone.
void BassMusicInterface::SetSongPeakVolume(int id, double volume) {
    Guard guard(songLock);
    if (BassSongRecord* song = Find(id)) {
        song->peakVolume = volume;
        if (song->volume > volume)
            song->volume = volume;
        ApplyVolume(*song);
    }
}

bool BassMusicInterface::IsSongPlaying(int id) {
    Guard guard(songLock);
    BassSongRecord* song = Find(id);
    return song != nullptr && bass->BASS_ChannelIsActive(song->Handle()) == BASS_ACTIVE_PLAYING;
}

// Seconds from the start, converted from the channel's byte position. An unknown, paused or
// stopped song gives 0.0, so the result alone does not tell these from a song that has just begun.
double BassMusicInterface::GetSongPosition(int id) {
    Guard guard(songLock);
    BassSongRecord* song = Find(id);
    if (song == nullptr || bass->BASS_ChannelIsActive(song->Handle()) != BASS_ACTIVE_PLAYING)
        return 0.0;
    uint32_t h = song->Handle();
    return static_cast<double>(
        bass->BASS_ChannelBytes2Seconds(h, bass->BASS_ChannelGetPosition(h)));
}

bool BassMusicInterface::RewindSong(int id) {
    Guard guard(songLock);
    BassSongRecord* song = Find(id);
    return song != nullptr && bass->BASS_ChannelSetPosition(song->Handle(), 0) != 0;
}

void BassMusicInterface::SetMusicVolume(double volume) {
    if (bass->newerInterface) {
        uint32_t v = static_cast<uint32_t>(static_cast<int>(volume * 100));
        bass->BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, v);
        bass->BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, v);
    } else if (bass->BASS_SetGlobalVolumes != nullptr) {
        // An older library with only BASS_SetVolume has no music volume of its own.
        int g = static_cast<int>(volume * globalVolumeScale);
        bass->BASS_SetGlobalVolumes(g, g, g);
    }
}

void BassMusicInterface::SetSongAmplify(int id, int amount) {
    Guard guard(songLock);
    if (BassSongRecord* song = Find(id))
        BassSetSongAmplify(song->Handle(), amount * 100);
}

bool BassMusicInterface::GetSongRecord(int id, double& volume, double& fadeStep, double& peak,
                                       bool& stopWhenSilent) {
    Guard guard(songLock);
    BassSongRecord* song = Find(id);
    if (song == nullptr)
        return false;
    volume = song->volume;
    fadeStep = song->fadeStep;
    peak = song->peakVolume;
    stopWhenSilent = song->stopWhenSilent;
    return true;
}

uint32_t BassMusicInterface::SongHandle(int id) {
    Guard guard(songLock);
    BassSongRecord* song = Find(id);
    return song != nullptr ? song->Handle() : 0;
}

size_t BassMusicInterface::SongCount() {
    Guard guard(songLock);
    return songs.size();
}

}  // namespace Tamo
