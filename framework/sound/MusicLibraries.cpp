/*
 * Binds two sound DLLs at run time and hands out one shared table of function pointers for each.
 * An acquire call raises the count and builds the table if none exists; the constructor loads the
 * module, looks up each export by name and stores it in a typed field. A missing required export
 * ends the process inside the constructor, while a missing DLL only leaves the module empty, which
 * the acquire step then turns into a fatal error. Acquires and releases must be paired, because
 * the release that brings the count to zero deletes the table and makes pointers to it dangle.
 */
#include "framework/sound/MusicLibraries.h"

#include <atomic>

#include "framework/sound/DSoundManager.h"
#include "framework/util/StringHelpers.h"
#include "platform/system/Module.h"

namespace Tamo {

namespace {

constexpr const char* kErrorCaption = "Error";

// The shared tables and their counts. Acquire and release happen on the main
// thread; only the counts are interlocked.
std::atomic<BASS_INSTANCE*> gBass{nullptr};
std::atomic<int32_t> gBassCount{0};
std::atomic<FMOD_INSTANCE*> gFMod{nullptr};
std::atomic<int32_t> gFModCount{0};

// F is deduced from the field, so the untyped address is cast to exactly that field's signature;
// nothing checks that the DLL's function really has it. The result is stored even when null, which
// leaves the caller to decide whether the entry point is required or optional.
template <typename F>
void Look(const Platform::Module& module, F& pointer, const char* name) {
    pointer = reinterpret_cast<F>(module.Find(name));
}

}  // namespace

// Returns at once for a found function, so the binding macro can call it after each lookup; the
// message is built only on failure.
void ReportMissingBassFunction(const void* pointer, const char* name) {
    if (pointer != nullptr)
        return;
    std::string text = FormatString("%s function not found in bass.dll", name);
    EndWithSoundFatalError(text.c_str(), kErrorCaption);
}

// The name appears in the message as passed in, decoration included, for example
// "_FSOUND_Close@0".
void ReportMissingFModFunction(const void* pointer, const char* decoratedName) {
    if (pointer != nullptr)
        return;
    std::string text = FormatString("\"%s\" function not found in fmod.dll", decoratedName);
    EndWithSoundFatalError(text.c_str(), kErrorCaption);
}

BASS_INSTANCE::BASS_INSTANCE() {
    module = Platform::Module::Load(kBassLibraryFile);
    // Not fatal here: Acquire tests the module after construction and reports it. Code that builds
    // a table directly must test the module itself before calling through any pointer.
    if (!module)
        return;
    const Platform::Module& m = *module;
// Looks an entry point up by its plain name and ends the process when it is missing.
#define TAMO_BIND_BASS(field, name)                                            \
    do {                                                                       \
        Look(m, field, name);                                                  \
        ReportMissingBassFunction(reinterpret_cast<const void*>(field), name); \
    } while (0)

    // BASS_Init and BASS_MusicLoad take the form the interface decides, known only
    // once BASS_SetConfig has been looked for.
    void* init = m.Find("BASS_Init");
    ReportMissingBassFunction(init, "BASS_Init");
    TAMO_BIND_BASS(BASS_Free, "BASS_Free");
    TAMO_BIND_BASS(BASS_Stop, "BASS_Stop");
    TAMO_BIND_BASS(BASS_Start, "BASS_Start");
    // Either volume function is enough, so both are looked up without the per-function check and
    // only the absence of both is fatal. One of the two may therefore stay null, and callers must
    // test before using it.
    Look(m, BASS_SetGlobalVolumes, "BASS_SetGlobalVolumes");
    Look(m, BASS_SetVolume, "BASS_SetVolume");
    if (BASS_SetGlobalVolumes == nullptr && BASS_SetVolume == nullptr)
        EndWithSoundFatalError("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll",
                               kErrorCaption);
    // Null is a valid result for this one: it selects the older interface at the end of the
    // constructor. The next lookup is optional too.
    Look(m, BASS_SetConfig, "BASS_SetConfig");
    Look(m, BASS_GetConfig, "BASS_GetConfig");
    TAMO_BIND_BASS(BASS_GetVolume, "BASS_GetVolume");
    TAMO_BIND_BASS(BASS_GetInfo, "BASS_GetInfo");
    TAMO_BIND_BASS(BASS_GetVersion, "BASS_GetVersion");
    TAMO_BIND_BASS(BASS_ChannelBytes2Seconds, "BASS_ChannelBytes2Seconds");
    TAMO_BIND_BASS(BASS_ChannelStop, "BASS_ChannelStop");
    TAMO_BIND_BASS(BASS_ChannelPlay, "BASS_ChannelPlay");
    TAMO_BIND_BASS(BASS_ChannelPause, "BASS_ChannelPause");
    TAMO_BIND_BASS(BASS_ChannelSetAttributes, "BASS_ChannelSetAttributes");
    TAMO_BIND_BASS(BASS_ChannelGetAttributes, "BASS_ChannelGetAttributes");
    TAMO_BIND_BASS(BASS_ChannelSetPosition, "BASS_ChannelSetPosition");
    TAMO_BIND_BASS(BASS_ChannelGetPosition, "BASS_ChannelGetPosition");
    TAMO_BIND_BASS(BASS_ChannelIsActive, "BASS_ChannelIsActive");
    TAMO_BIND_BASS(BASS_ChannelSetFlags, "BASS_ChannelSetFlags");
    TAMO_BIND_BASS(BASS_ChannelSlideAttributes, "BASS_ChannelSlideAttributes");
    TAMO_BIND_BASS(BASS_ChannelIsSliding, "BASS_ChannelIsSliding");
    TAMO_BIND_BASS(BASS_ChannelGetLevel, "BASS_ChannelGetLevel");
    TAMO_BIND_BASS(BASS_ChannelSetSync, "BASS_ChannelSetSync");
    TAMO_BIND_BASS(BASS_ChannelRemoveSync, "BASS_ChannelRemoveSync");
    TAMO_BIND_BASS(BASS_ChannelGetData, "BASS_ChannelGetData");
    TAMO_BIND_BASS(BASS_FXSetParameters, "BASS_FXSetParameters");
    TAMO_BIND_BASS(BASS_FXGetParameters, "BASS_FXGetParameters");
    TAMO_BIND_BASS(BASS_ChannelSetFX, "BASS_ChannelSetFX");
    TAMO_BIND_BASS(BASS_ChannelRemoveFX, "BASS_ChannelRemoveFX");
    // Kept untyped for now, like init, but checked at once, since both interfaces need it.
    void* musicLoad = m.Find("BASS_MusicLoad");
    ReportMissingBassFunction(musicLoad, "BASS_MusicLoad");
    TAMO_BIND_BASS(BASS_MusicFree, "BASS_MusicFree");
    TAMO_BIND_BASS(BASS_MusicGetAttribute, "BASS_MusicGetAttribute");
    TAMO_BIND_BASS(BASS_MusicSetAttribute, "BASS_MusicSetAttribute");
    TAMO_BIND_BASS(BASS_StreamCreateFile, "BASS_StreamCreateFile");
    TAMO_BIND_BASS(BASS_StreamFree, "BASS_StreamFree");
    TAMO_BIND_BASS(BASS_MusicGetOrders, "BASS_MusicGetOrders");
    TAMO_BIND_BASS(BASS_MusicGetOrderPosition, "BASS_MusicGetOrderPosition");
    TAMO_BIND_BASS(BASS_SampleLoad, "BASS_SampleLoad");
    TAMO_BIND_BASS(BASS_SampleFree, "BASS_SampleFree");
    TAMO_BIND_BASS(BASS_SampleSetInfo, "BASS_SampleSetInfo");
    TAMO_BIND_BASS(BASS_SampleGetInfo, "BASS_SampleGetInfo");
    TAMO_BIND_BASS(BASS_SampleGetChannel, "BASS_SampleGetChannel");
    TAMO_BIND_BASS(BASS_SampleStop, "BASS_SampleStop");
    TAMO_BIND_BASS(BASS_ErrorGetCode, "BASS_ErrorGetCode");
#undef TAMO_BIND_BASS

    // Exactly one pointer of each Init and MusicLoad pair is filled and its counterpart stays
    // null. Callers must branch on this flag, since calling the export through the other signature
    // would pass the wrong arguments.
    newerInterface = BASS_SetConfig != nullptr;
    if (newerInterface) {
        BASS_Init = reinterpret_cast<BASS_Init_t>(init);
        BASS_MusicLoad = reinterpret_cast<BASS_MusicLoad_t>(musicLoad);
        // These three are optional even with the newer interface: a missing one is left null
        // without a report, and with the older interface they are not looked up at all. Test each
        // before calling it.
        Look(m, BASS_PluginLoad, "BASS_PluginLoad");
        Look(m, BASS_ChannelGetLength, "BASS_ChannelGetLength");
        Look(m, BASS_ChannelPreBuf, "BASS_ChannelPreBuf");
    } else {
        BASS_Init_Older = reinterpret_cast<BASS_Init_Older_t>(init);
        BASS_MusicLoad_Older = reinterpret_cast<BASS_MusicLoad_Older_t>(musicLoad);
    }
}

// Defined here rather than in the header, where Module is only forward-declared: destroying the
// unique_ptr needs the complete type.
BASS_INSTANCE::~BASS_INSTANCE() = default;

FMOD_INSTANCE::FMOD_INSTANCE() {
    module = Platform::Module::Load(kFModLibraryFile);
    if (!module)
        return;
    const Platform::Module& m = *module;
// By the decorated name, which the module layer undecorates to the plain export.
#define TAMO_BIND_FMOD(field, name)                                            \
    do {                                                                       \
        Look(m, field, name);                                                  \
        ReportMissingFModFunction(reinterpret_cast<const void*>(field), name); \
    } while (0)
    // The number after @ is the stdcall argument size in bytes, so "_FSOUND_Init@12" takes three
    // 4-byte arguments. It must agree with the field's signature. Unlike the BASS table, this one
    // has no optional entries.
    TAMO_BIND_FMOD(FSOUND_SetBufferSize, "_FSOUND_SetBufferSize@4");
    TAMO_BIND_FMOD(FSOUND_SetHWND, "_FSOUND_SetHWND@4");
    TAMO_BIND_FMOD(FSOUND_Init, "_FSOUND_Init@12");
    TAMO_BIND_FMOD(FSOUND_Close, "_FSOUND_Close@0");
    TAMO_BIND_FMOD(FSOUND_Sample_Load, "_FSOUND_Sample_Load@16");
    TAMO_BIND_FMOD(FSOUND_Sample_Alloc, "_FSOUND_Sample_Alloc@28");
    TAMO_BIND_FMOD(FSOUND_Sample_Free, "_FSOUND_Sample_Free@4");
    TAMO_BIND_FMOD(FSOUND_Sample_Lock, "_FSOUND_Sample_Lock@28");
    TAMO_BIND_FMOD(FSOUND_Sample_Unlock, "_FSOUND_Sample_Unlock@20");
    TAMO_BIND_FMOD(FSOUND_Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12");
    TAMO_BIND_FMOD(FSOUND_Sample_GetLength, "_FSOUND_Sample_GetLength@4");
    TAMO_BIND_FMOD(FSOUND_Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20");
    TAMO_BIND_FMOD(FSOUND_Sample_GetMode, "_FSOUND_Sample_GetMode@4");
    TAMO_BIND_FMOD(FSOUND_PlaySound, "_FSOUND_PlaySound@8");
    TAMO_BIND_FMOD(FSOUND_StopSound, "_FSOUND_StopSound@4");
    TAMO_BIND_FMOD(FSOUND_SetVolume, "_FSOUND_SetVolume@8");
    TAMO_BIND_FMOD(FSOUND_SetPaused, "_FSOUND_SetPaused@8");
    TAMO_BIND_FMOD(FSOUND_SetLoopMode, "_FSOUND_SetLoopMode@8");
    TAMO_BIND_FMOD(FSOUND_IsPlaying, "_FSOUND_IsPlaying@4");
    TAMO_BIND_FMOD(FSOUND_Stream_OpenFile, "_FSOUND_Stream_OpenFile@12");
    TAMO_BIND_FMOD(FSOUND_Stream_Close, "_FSOUND_Stream_Close@4");
    TAMO_BIND_FMOD(FSOUND_Stream_Play, "_FSOUND_Stream_Play@8");
    TAMO_BIND_FMOD(FMUSIC_LoadSong, "_FMUSIC_LoadSong@4");
    TAMO_BIND_FMOD(FMUSIC_PlaySong, "_FMUSIC_PlaySong@4");
    TAMO_BIND_FMOD(FMUSIC_StopSong, "_FMUSIC_StopSong@4");
    TAMO_BIND_FMOD(FMUSIC_SetLooping, "_FMUSIC_SetLooping@8");
    TAMO_BIND_FMOD(FMUSIC_SetOrder, "_FMUSIC_SetOrder@8");
    TAMO_BIND_FMOD(FMUSIC_SetPaused, "_FMUSIC_SetPaused@8");
    TAMO_BIND_FMOD(FMUSIC_SetMasterVolume, "_FMUSIC_SetMasterVolume@8");
    TAMO_BIND_FMOD(FMUSIC_IsPlaying, "_FMUSIC_IsPlaying@4");
#undef TAMO_BIND_FMOD
}

// Out of line for the same reason as the BASS destructor: Module must be complete here.
FMOD_INSTANCE::~FMOD_INSTANCE() = default;

namespace {

// Counts the caller first, then returns the existing table or builds one. The null test and the
// store are separate steps, so this relies on the main-thread rule above: two threads that both
// saw null would each build a table.
template <typename Instance>
Instance* Acquire(std::atomic<Instance*>& shared, std::atomic<int32_t>& count,
                  const char* missingText) {
    count.fetch_add(1, std::memory_order_acq_rel);
    if (Instance* existing = shared.load())
        return existing;
    auto* made = new Instance();
    shared.store(made);
    // The constructor has already reported any missing entry point; a library that failed to load
    // is the one case left to catch.
    if (!made->module)
        EndWithSoundFatalError(missingText, kErrorCaption);
    return made;
}

// Drops one reference and deletes the table at zero. After two acquires the count is 2: the first
// release leaves 1 and keeps the table, the second reaches 0 and unloads the library.
template <typename Instance>
void Release(std::atomic<Instance*>& shared, std::atomic<int32_t>& count) {
    // Without a table the count is left alone, so a surplus release cannot push it below zero and
    // upset the next acquire.
    if (shared.load() == nullptr)
        return;
    if (count.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) {
        // The shared pointer is cleared before the destructor runs, so the getters already return
        // null while the library unloads.
        delete shared.exchange(nullptr);
        count.store(0);
    }
}

}  // namespace

// Needs a bound table and a loaded sample. FMOD gives the length in samples, which is scaled by
// the bytes in one sample frame.
FModSampleFormat GetFModSampleFormat(FMOD_INSTANCE& fmod, FSOUND_SAMPLE* sample) {
    FModSampleFormat f;
    unsigned int mode = fmod.FSOUND_Sample_GetMode(sample);
    fmod.FSOUND_Sample_GetDefaults(sample, &f.rate, nullptr, nullptr, nullptr);
    f.channels = (mode & FSOUND_MONO) ? 1 : 2;
    f.bits = (mode & FSOUND_8BITS) ? 8 : 16;
    // Multiplies channels by bits before dividing by 8: 1000 samples of 16-bit stereo give 1000 *
    // (2 * 16 / 8) = 4000 bytes, and of 8-bit mono 1000 * (1 * 8 / 8) = 1000.
    f.bytes = fmod.FSOUND_Sample_GetLength(sample) * (f.channels * f.bits / 8u);
    return f;
}

// Each call adds a reference, even when the table already exists, and needs its own
// ReleaseBassInstance.
BASS_INSTANCE* AcquireBassInstance() {
    return Acquire(gBass, gBassCount, "Can't find bass.dll.");
}

FMOD_INSTANCE* AcquireFModInstance() {
    return Acquire(gFMod, gFModCount, "Can't find fmod.dll.");
}

void ReleaseBassInstance() {
    Release(gBass, gBassCount);
}

void ReleaseFModInstance() {
    Release(gFMod, gFModCount);
}

// Borrows the table without counting a reference, so the pointer is good only while some holder
// keeps its own.
BASS_INSTANCE* BassInstance() {
    return gBass.load();
}

FMOD_INSTANCE* FModInstance() {
    return gFMod.load();
}

}  // namespace Tamo
