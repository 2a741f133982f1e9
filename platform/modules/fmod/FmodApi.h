#pragma once
// The interface of the sample-music library (fmod.so in the program folder, opened
// for "fmod.dll"), shared by the library and the binding. The library exports plain
// names; the binding asks for the decorated ones ("_FSOUND_Init@12"), which the
// module layer undecorates.
//
// Units: channels 0..63 after FSOUND_Init(44100, 64, 2) (FSOUND_FREE picks a free
// one); channel and module master volumes 0..100, anything above 100 full; pans
// 0..255 with 128 the centre; lengths and loop points in sample frames. Files are
// read from the disk by name, with the program's path mapping ('\' and any case).
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FSOUND_SAMPLE FSOUND_SAMPLE;
typedef struct FSOUND_STREAM FSOUND_STREAM;
typedef struct FMUSIC_MODULE FMUSIC_MODULE;

// Sample modes.
#define FSOUND_LOOP_OFF 0x01
#define FSOUND_LOOP_NORMAL 0x02
#define FSOUND_8BITS 0x08
#define FSOUND_MONO 0x20

#define FSOUND_FREE (-1)
#define FSOUND_UNMANAGED (-2)
#define FSOUND_CHANNELS 64

// FMUSIC_SetLooping.
#define FMUSIC_PLAY_ONCE 1
#define FMUSIC_PLAY_LOOPING 2

typedef signed char (*FSOUND_SetBufferSize_t)(int milliseconds);
typedef signed char (*FSOUND_SetHWND_t)(uint32_t window);
typedef signed char (*FSOUND_Init_t)(int mixRate, int maxChannels, unsigned int flags);
typedef void (*FSOUND_Close_t)(void);
// index FSOUND_FREE (-1) or FSOUND_UNMANAGED; mode and length are not used (0).
typedef FSOUND_SAMPLE* (*FSOUND_Sample_Load_t)(int index, const char* name, unsigned int mode,
                                               int memoryLength);
typedef FSOUND_SAMPLE* (*FSOUND_Sample_Alloc_t)(int index, int length, unsigned int mode,
                                                int frequency, int volume, int pan, int priority);
typedef void (*FSOUND_Sample_Free_t)(FSOUND_SAMPLE* sample);
// Byte offset and length; one contiguous part (part2 null, length2 0).
typedef signed char (*FSOUND_Sample_Lock_t)(FSOUND_SAMPLE* sample, int offset, int length,
                                            void** part1, void** part2, unsigned int* length1,
                                            unsigned int* length2);
typedef signed char (*FSOUND_Sample_Unlock_t)(FSOUND_SAMPLE* sample, void* part1, void* part2,
                                              unsigned int length1, unsigned int length2);
// Loops over [start, start + length), in frames.
typedef signed char (*FSOUND_Sample_SetLoopPoints_t)(FSOUND_SAMPLE* sample, int start, int length);
typedef unsigned int (*FSOUND_Sample_GetLength_t)(FSOUND_SAMPLE* sample);
typedef signed char (*FSOUND_Sample_GetDefaults_t)(FSOUND_SAMPLE* sample, int* frequency,
                                                   int* volume, int* pan, int* priority);
typedef unsigned int (*FSOUND_Sample_GetMode_t)(FSOUND_SAMPLE* sample);
// The channel it plays on, -1 on failure.
typedef int (*FSOUND_PlaySound_t)(int channel, FSOUND_SAMPLE* sample);
typedef signed char (*FSOUND_StopSound_t)(int channel);
typedef signed char (*FSOUND_SetVolume_t)(int channel, int volume);
typedef signed char (*FSOUND_SetPaused_t)(int channel, signed char paused);
// FSOUND_LOOP_OFF or FSOUND_LOOP_NORMAL.
typedef signed char (*FSOUND_SetLoopMode_t)(int channel, unsigned int mode);
typedef signed char (*FSOUND_IsPlaying_t)(int channel);
typedef FSOUND_STREAM* (*FSOUND_Stream_OpenFile_t)(const char* name, unsigned int mode,
                                                   int memoryLength);
typedef signed char (*FSOUND_Stream_Close_t)(FSOUND_STREAM* stream);
typedef int (*FSOUND_Stream_Play_t)(int channel, FSOUND_STREAM* stream);
typedef FMUSIC_MODULE* (*FMUSIC_LoadSong_t)(const char* name);
typedef signed char (*FMUSIC_PlaySong_t)(FMUSIC_MODULE* module);
typedef signed char (*FMUSIC_StopSong_t)(FMUSIC_MODULE* module);
typedef signed char (*FMUSIC_SetLooping_t)(FMUSIC_MODULE* module, unsigned char looping);
typedef signed char (*FMUSIC_SetOrder_t)(FMUSIC_MODULE* module, int order);
typedef signed char (*FMUSIC_SetPaused_t)(FMUSIC_MODULE* module, signed char paused);
typedef signed char (*FMUSIC_SetMasterVolume_t)(FMUSIC_MODULE* module, int volume);
typedef signed char (*FMUSIC_IsPlaying_t)(FMUSIC_MODULE* module);

#ifdef __cplusplus
}
#endif
