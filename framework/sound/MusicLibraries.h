#pragma once
// The two music libraries, loaded from the program folder at run time and bound
// entry point by entry point: ".\bass.dll" (streams and tracker modules) and
// "fmod.dll" (samples and tracker modules). The process keeps one shared,
// reference-counted table per library; the music interfaces and the sound manager
// call the libraries only through these tables.
//
// A library that lacks a checked entry point, or is missing when acquired, ends the
// process after a box captioned "Error" (through the sound layer's fatal-error hook).
#include <memory>

#include "platform/modules/bass/BassApi.h"
#include "platform/modules/fmod/FmodApi.h"

namespace Platform {
class Module;
}

namespace Tamo {

// The files the libraries load from.
inline constexpr const char* kBassLibraryFile = ".\\bass.dll";
inline constexpr const char* kFModLibraryFile = "fmod.dll";

class BASS_INSTANCE {
public:
    // Loads ".\bass.dll" and binds the table; a missing library leaves every
    // pointer null and shows nothing.
    BASS_INSTANCE();
    virtual ~BASS_INSTANCE();  // unloads the library
    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;

    std::unique_ptr<Platform::Module> module;
    // BASS_SetConfig was found: BASS_Init and BASS_MusicLoad are the newer forms.
    bool newerInterface = false;

    BASS_Init_Older_t BASS_Init_Older = nullptr;
    BASS_Init_t BASS_Init = nullptr;
    BASS_Free_t BASS_Free = nullptr;
    BASS_Stop_t BASS_Stop = nullptr;
    BASS_Start_t BASS_Start = nullptr;
    BASS_SetGlobalVolumes_t BASS_SetGlobalVolumes = nullptr;
    BASS_SetVolume_t BASS_SetVolume = nullptr;
    BASS_SetConfig_t BASS_SetConfig = nullptr;
    BASS_GetConfig_t BASS_GetConfig = nullptr;
    BASS_GetVolume_t BASS_GetVolume = nullptr;
    BASS_GetInfo_t BASS_GetInfo = nullptr;
    BASS_GetVersion_t BASS_GetVersion = nullptr;
    BASS_ChannelBytes2Seconds_t BASS_ChannelBytes2Seconds = nullptr;
    BASS_ChannelStop_t BASS_ChannelStop = nullptr;
    BASS_ChannelPlay_t BASS_ChannelPlay = nullptr;
    BASS_ChannelPause_t BASS_ChannelPause = nullptr;
    BASS_ChannelSetAttributes_t BASS_ChannelSetAttributes = nullptr;
    BASS_ChannelGetAttributes_t BASS_ChannelGetAttributes = nullptr;
    BASS_ChannelSetPosition_t BASS_ChannelSetPosition = nullptr;
    BASS_ChannelGetPosition_t BASS_ChannelGetPosition = nullptr;
    BASS_ChannelIsActive_t BASS_ChannelIsActive = nullptr;
    BASS_ChannelSetFlags_t BASS_ChannelSetFlags = nullptr;
    BASS_ChannelSlideAttributes_t BASS_ChannelSlideAttributes = nullptr;
    BASS_ChannelIsSliding_t BASS_ChannelIsSliding = nullptr;
    BASS_ChannelGetLevel_t BASS_ChannelGetLevel = nullptr;
    BASS_ChannelSetSync_t BASS_ChannelSetSync = nullptr;
    BASS_ChannelRemoveSync_t BASS_ChannelRemoveSync = nullptr;
    BASS_ChannelGetData_t BASS_ChannelGetData = nullptr;
    BASS_FXSetParameters_t BASS_FXSetParameters = nullptr;
    BASS_FXGetParameters_t BASS_FXGetParameters = nullptr;
    BASS_ChannelSetFX_t BASS_ChannelSetFX = nullptr;
    BASS_ChannelRemoveFX_t BASS_ChannelRemoveFX = nullptr;
    BASS_MusicLoad_Older_t BASS_MusicLoad_Older = nullptr;
    BASS_MusicLoad_t BASS_MusicLoad = nullptr;
    BASS_MusicFree_t BASS_MusicFree = nullptr;
    BASS_MusicGetAttribute_t BASS_MusicGetAttribute = nullptr;
    BASS_MusicSetAttribute_t BASS_MusicSetAttribute = nullptr;
    BASS_StreamCreateFile_t BASS_StreamCreateFile = nullptr;
    BASS_StreamFree_t BASS_StreamFree = nullptr;
    BASS_MusicGetOrders_t BASS_MusicGetOrders = nullptr;
    BASS_MusicGetOrderPosition_t BASS_MusicGetOrderPosition = nullptr;
    BASS_SampleLoad_t BASS_SampleLoad = nullptr;
    BASS_SampleFree_t BASS_SampleFree = nullptr;
    BASS_SampleSetInfo_t BASS_SampleSetInfo = nullptr;
    BASS_SampleGetInfo_t BASS_SampleGetInfo = nullptr;
    BASS_SampleGetChannel_t BASS_SampleGetChannel = nullptr;
    BASS_SampleStop_t BASS_SampleStop = nullptr;
    BASS_ErrorGetCode_t BASS_ErrorGetCode = nullptr;
    BASS_PluginLoad_t BASS_PluginLoad = nullptr;
    BASS_ChannelGetLength_t BASS_ChannelGetLength = nullptr;
    BASS_ChannelPreBuf_t BASS_ChannelPreBuf = nullptr;
};

class FMOD_INSTANCE {
public:
    // Loads "fmod.dll" and binds all 30 entry points by their decorated names.
    FMOD_INSTANCE();
    virtual ~FMOD_INSTANCE();
    FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
    FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;

    std::unique_ptr<Platform::Module> module;

    FSOUND_SetBufferSize_t FSOUND_SetBufferSize = nullptr;
    FSOUND_SetHWND_t FSOUND_SetHWND = nullptr;
    FSOUND_Init_t FSOUND_Init = nullptr;
    FSOUND_Close_t FSOUND_Close = nullptr;
    FSOUND_Sample_Load_t FSOUND_Sample_Load = nullptr;
    FSOUND_Sample_Alloc_t FSOUND_Sample_Alloc = nullptr;
    FSOUND_Sample_Free_t FSOUND_Sample_Free = nullptr;
    FSOUND_Sample_Lock_t FSOUND_Sample_Lock = nullptr;
    FSOUND_Sample_Unlock_t FSOUND_Sample_Unlock = nullptr;
    FSOUND_Sample_SetLoopPoints_t FSOUND_Sample_SetLoopPoints = nullptr;
    FSOUND_Sample_GetLength_t FSOUND_Sample_GetLength = nullptr;
    FSOUND_Sample_GetDefaults_t FSOUND_Sample_GetDefaults = nullptr;
    FSOUND_Sample_GetMode_t FSOUND_Sample_GetMode = nullptr;
    FSOUND_PlaySound_t FSOUND_PlaySound = nullptr;
    FSOUND_StopSound_t FSOUND_StopSound = nullptr;
    FSOUND_SetVolume_t FSOUND_SetVolume = nullptr;
    FSOUND_SetPaused_t FSOUND_SetPaused = nullptr;
    FSOUND_SetLoopMode_t FSOUND_SetLoopMode = nullptr;
    FSOUND_IsPlaying_t FSOUND_IsPlaying = nullptr;
    FSOUND_Stream_OpenFile_t FSOUND_Stream_OpenFile = nullptr;
    FSOUND_Stream_Close_t FSOUND_Stream_Close = nullptr;
    FSOUND_Stream_Play_t FSOUND_Stream_Play = nullptr;
    FMUSIC_LoadSong_t FMUSIC_LoadSong = nullptr;
    FMUSIC_PlaySong_t FMUSIC_PlaySong = nullptr;
    FMUSIC_StopSong_t FMUSIC_StopSong = nullptr;
    FMUSIC_SetLooping_t FMUSIC_SetLooping = nullptr;
    FMUSIC_SetOrder_t FMUSIC_SetOrder = nullptr;
    FMUSIC_SetPaused_t FMUSIC_SetPaused = nullptr;
    FMUSIC_SetMasterVolume_t FMUSIC_SetMasterVolume = nullptr;
    FMUSIC_IsPlaying_t FMUSIC_IsPlaying = nullptr;
};

// A sample's PCM format as its mode and defaults tell it: 1 channel with the mono
// bit, else 2; 8 bits with the 8-bit bit, else 16; its length in bytes.
struct FModSampleFormat {
    uint16_t channels = 2;
    uint16_t bits = 16;
    int rate = 0;
    uint32_t bytes = 0;
};
FModSampleFormat GetFModSampleFormat(FMOD_INSTANCE& fmod, FSOUND_SAMPLE* sample);

// One reference to the shared table, made on first use; ends the process when the
// library cannot be loaded.
BASS_INSTANCE* AcquireBassInstance();
FMOD_INSTANCE* AcquireFModInstance();
// Gives one reference back; the last one deletes the table and unloads the library.
void ReleaseBassInstance();
void ReleaseFModInstance();
// The shared table, null while nobody holds a reference.
BASS_INSTANCE* BassInstance();
FMOD_INSTANCE* FModInstance();

// A null pointer shows the missing-entry-point box and ends the process.
void ReportMissingBassFunction(const void* pointer, const char* name);
void ReportMissingFModFunction(const void* pointer, const char* decoratedName);

}  // namespace Tamo
