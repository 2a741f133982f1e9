#pragma once
// The interface of the streaming music library (bass.so in the program folder,
// opened for ".\bass.dll"), shared by the library and the binding that looks its
// entry points up by name. Plain C; every call that fails leaves a code for
// BASS_ErrorGetCode.
//
// Units: volumes 0..100 (linear), pans -100 (left) .. 100 (right), handles non-zero
// 32-bit values (streams and modules are both channels), positions bytes of the
// decoded 16-bit stream.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int BASS_BOOL;
typedef uint32_t BASS_DWORD;
typedef uint64_t BASS_QWORD;

#define BASS_VERSION_NUMBER 0x02040000u

// Error codes.
enum {
    BASS_OK = 0,
    BASS_ERROR_MEM = 1,
    BASS_ERROR_FILEOPEN = 2,
    BASS_ERROR_HANDLE = 5,
    BASS_ERROR_POSITION = 7,
    BASS_ERROR_INIT = 8,
    BASS_ERROR_ALREADY = 14,
    BASS_ERROR_NOCHAN = 18,
    BASS_ERROR_ILLTYPE = 19,
    BASS_ERROR_ILLPARAM = 20,
    BASS_ERROR_NOPLAY = 24,
    BASS_ERROR_NOTAVAIL = 37,
    BASS_ERROR_FILEFORM = 41
};

// BASS_SetConfig options.
#define BASS_CONFIG_BUFFER 0
#define BASS_CONFIG_GVOL_STREAM 5
#define BASS_CONFIG_GVOL_MUSIC 6

// Channel flags.
#define BASS_SAMPLE_LOOP 4
#define BASS_MUSIC_POSRESET 0x8000
#define BASS_MUSIC_RAMP 0x200

// BASS_ChannelIsSliding.
#define BASS_SLIDE_FREQ 1
#define BASS_SLIDE_VOL 2
#define BASS_SLIDE_PAN 4

// BASS_ChannelIsActive.
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_PAUSED 3

// A position that selects an order of a module: high 32 bits all ones, low 32 bits
// this flag OR the order.
#define BASS_MUSIC_ORDER_FLAG 0x80000000u

// BASS_MusicSetAttribute / GetAttribute.
#define BASS_MUSIC_ATTRIB_AMPLIFY 0

// BASS_ChannelSetSync types. A sync's proc is called on the library's own sync
// thread, in the order the syncs fired, with no lock of the library held, so it may
// call the library (all but BASS_Free, which fails there). The mixer notices
// positions a block at a time, so a proc runs within a block (about 23 ms of
// output) of its moment.
// POS: param a byte position of the decoded stream. END: the end, and each time a
// looping channel goes round. SLIDE: a slide of the channel's attributes ended.
// FREE: the channel is freed. MUSICPOS: param and data the order in the low word
// and the row in the high word; 0xFFFF in either word of param takes every one.
// ONETIME, OR'ed with a type: the sync is removed once it fired.
#define BASS_SYNC_POS 0
#define BASS_SYNC_END 2
#define BASS_SYNC_SLIDE 5
#define BASS_SYNC_FREE 8
#define BASS_SYNC_MUSICPOS 10
#define BASS_SYNC_ONETIME 0x80000000u

// BASS_ChannelSetFX types and their parameters (BASS_FXSetParameters and
// BASS_FXGetParameters). A channel's effects run on its decoded sound, before its
// volume and pan, highest priority first.
#define BASS_FX_ECHO 3
#define BASS_FX_GARGLE 5
#define BASS_FX_PARAMEQ 7

typedef struct BASS_FXECHO {
    float wetDryMix;     // percent of the delayed sound in the output, 0..100 (50)
    float feedback;      // percent of the delayed sound fed back in, 0..100 (50)
    float leftDelay;     // ms, 1..2000 (500)
    float rightDelay;    // ms, 1..2000 (500)
    BASS_BOOL panDelay;  // each echo crosses to the other side (false)
} BASS_FXECHO;

typedef struct BASS_FXGARGLE {
    BASS_DWORD rateHz;     // of the amplitude modulation, 1..1000 (20)
    BASS_DWORD waveShape;  // 0 triangle, 1 square (0)
} BASS_FXGARGLE;

typedef struct BASS_FXPARAMEQ {
    float center;     // Hz, 80..16000 (8000)
    float bandwidth;  // semitones, 1..36 (12)
    float gain;       // dB, -15..15 (0)
} BASS_FXPARAMEQ;

typedef struct BASS_INFO {
    BASS_DWORD flags;
    BASS_DWORD freq;     // output rate
    BASS_DWORD latency;  // ms
    BASS_DWORD speakers;
} BASS_INFO;

// A sample: whole decoded sound in memory, played on channels of its own
// (BASS_SampleGetChannel). Its settings are what its next channels start with.
typedef struct BASS_SAMPLE {
    BASS_DWORD freq;    // 100..100000 Hz
    BASS_DWORD volume;  // 0..100
    int pan;            // -100..100
    BASS_DWORD flags;   // BASS_SAMPLE_LOOP
    BASS_DWORD length;  // bytes of its data (read only)
    BASS_DWORD max;     // channels at one time, 1..65535
} BASS_SAMPLE;

typedef void (*BASS_SYNCPROC)(BASS_DWORD handle, BASS_DWORD channel, BASS_DWORD data, void* user);

// Two forms of BASS_Init and BASS_MusicLoad: the older library has the first, the
// newer (the one with BASS_SetConfig) the second.
typedef BASS_BOOL (*BASS_Init_Older_t)(int device, BASS_DWORD freq, BASS_DWORD flags,
                                       BASS_DWORD window);
typedef BASS_BOOL (*BASS_Init_t)(int device, BASS_DWORD freq, BASS_DWORD flags, BASS_DWORD window,
                                 const void* deviceGuid);
typedef BASS_BOOL (*BASS_Free_t)(void);
typedef BASS_BOOL (*BASS_Stop_t)(void);
typedef BASS_BOOL (*BASS_Start_t)(void);
typedef BASS_BOOL (*BASS_SetGlobalVolumes_t)(int musics, int samples, int streams);
typedef BASS_BOOL (*BASS_SetVolume_t)(BASS_DWORD volume);
typedef BASS_DWORD (*BASS_SetConfig_t)(BASS_DWORD option, BASS_DWORD value);
typedef BASS_DWORD (*BASS_GetConfig_t)(BASS_DWORD option);
typedef int (*BASS_GetVolume_t)(void);
typedef BASS_BOOL (*BASS_GetInfo_t)(BASS_INFO* info);
typedef BASS_DWORD (*BASS_GetVersion_t)(void);
typedef float (*BASS_ChannelBytes2Seconds_t)(BASS_DWORD handle, BASS_QWORD position);
typedef BASS_BOOL (*BASS_ChannelStop_t)(BASS_DWORD handle);
typedef BASS_BOOL (*BASS_ChannelPlay_t)(BASS_DWORD handle, BASS_BOOL restart);
typedef BASS_BOOL (*BASS_ChannelPause_t)(BASS_DWORD handle);
// freq -1, volume -1 and pan -101 leave that value.
typedef BASS_BOOL (*BASS_ChannelSetAttributes_t)(BASS_DWORD handle, int freq, int volume, int pan);
typedef BASS_BOOL (*BASS_ChannelGetAttributes_t)(BASS_DWORD handle, BASS_DWORD* freq,
                                                 BASS_DWORD* volume, int* pan);
typedef BASS_BOOL (*BASS_ChannelSetPosition_t)(BASS_DWORD handle, BASS_QWORD position);
typedef BASS_QWORD (*BASS_ChannelGetPosition_t)(BASS_DWORD handle);
typedef BASS_DWORD (*BASS_ChannelIsActive_t)(BASS_DWORD handle);
typedef BASS_BOOL (*BASS_ChannelSetFlags_t)(BASS_DWORD handle, BASS_DWORD flags);
// Each attribute given (as for BASS_ChannelSetAttributes) moves from its value now
// to the one given over the time, as the channel plays: a stopped or paused
// channel's slides wait. Setting an attribute ends its slide.
typedef BASS_BOOL (*BASS_ChannelSlideAttributes_t)(BASS_DWORD handle, int freq, int volume, int pan,
                                                   BASS_DWORD milliseconds);
// The attributes sliding now: BASS_SLIDE_FREQ | BASS_SLIDE_VOL | BASS_SLIDE_PAN.
typedef BASS_DWORD (*BASS_ChannelIsSliding_t)(BASS_DWORD handle);
// Peak levels (0..32768, at the channel's volume) of the last block mixed: left in
// the low word, right in the high word.
typedef BASS_DWORD (*BASS_ChannelGetLevel_t)(BASS_DWORD handle);
typedef BASS_DWORD (*BASS_ChannelSetSync_t)(BASS_DWORD handle, BASS_DWORD type, BASS_QWORD param,
                                            BASS_SYNCPROC proc, void* user);
typedef BASS_BOOL (*BASS_ChannelRemoveSync_t)(BASS_DWORD handle, BASS_DWORD sync);
// The sound of the last block mixed (44100 Hz, 16-bit stereo, after the channel's
// effects and before its volume): at most length bytes, whole frames; the count
// copied, or -1 (BASS_ERROR_NOPLAY while the channel does not play).
typedef BASS_DWORD (*BASS_ChannelGetData_t)(BASS_DWORD handle, void* buffer, BASS_DWORD length);
typedef BASS_BOOL (*BASS_FXSetParameters_t)(BASS_DWORD fx, const void* parameters);
typedef BASS_BOOL (*BASS_FXGetParameters_t)(BASS_DWORD fx, void* parameters);
typedef BASS_DWORD (*BASS_ChannelSetFX_t)(BASS_DWORD handle, BASS_DWORD type, int priority);
typedef BASS_BOOL (*BASS_ChannelRemoveFX_t)(BASS_DWORD handle, BASS_DWORD fx);
typedef BASS_DWORD (*BASS_MusicLoad_Older_t)(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                             BASS_DWORD length, BASS_DWORD flags);
typedef BASS_DWORD (*BASS_MusicLoad_t)(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                       BASS_DWORD length, BASS_DWORD flags, BASS_DWORD freq);
typedef BASS_BOOL (*BASS_MusicFree_t)(BASS_DWORD handle);
typedef BASS_DWORD (*BASS_MusicGetAttribute_t)(BASS_DWORD handle, BASS_DWORD attribute);
typedef BASS_BOOL (*BASS_MusicSetAttribute_t)(BASS_DWORD handle, BASS_DWORD attribute,
                                              BASS_DWORD value);
typedef BASS_DWORD (*BASS_StreamCreateFile_t)(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                              BASS_DWORD length, BASS_DWORD flags);
typedef BASS_BOOL (*BASS_StreamFree_t)(BASS_DWORD handle);
typedef BASS_DWORD (*BASS_MusicGetOrders_t)(BASS_DWORD handle);
typedef BASS_DWORD (*BASS_MusicGetOrderPosition_t)(BASS_DWORD handle);
typedef BASS_DWORD (*BASS_SampleLoad_t)(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                        BASS_DWORD length, BASS_DWORD max, BASS_DWORD flags);
typedef BASS_BOOL (*BASS_SampleFree_t)(BASS_DWORD handle);
typedef BASS_BOOL (*BASS_SampleSetInfo_t)(BASS_DWORD handle, const BASS_SAMPLE* info);
typedef BASS_BOOL (*BASS_SampleGetInfo_t)(BASS_DWORD handle, BASS_SAMPLE* info);
// A new channel of the sample, stopped. When the sample has its max channels already,
// one of them gives way (a stopped one, else the oldest; its handle is then freed),
// unless onlyNew asks for a new one only (0, BASS_ERROR_NOCHAN).
typedef BASS_DWORD (*BASS_SampleGetChannel_t)(BASS_DWORD handle, BASS_BOOL onlyNew);
typedef BASS_BOOL (*BASS_SampleStop_t)(BASS_DWORD handle);
typedef int (*BASS_ErrorGetCode_t)(void);
typedef BASS_DWORD (*BASS_PluginLoad_t)(const char* file, BASS_DWORD flags);
typedef BASS_QWORD (*BASS_ChannelGetLength_t)(BASS_DWORD handle);
typedef BASS_BOOL (*BASS_ChannelPreBuf_t)(BASS_DWORD handle, BASS_DWORD length);

#ifdef __cplusplus
}
#endif
