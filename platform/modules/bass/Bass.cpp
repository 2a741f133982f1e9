// The streaming music library: streams over caller memory (WAV, Ogg, MP3) and
// tracker modules, each a channel playing as a voice of the sound layer's mixer.
//
// Built several times from this source: the program's bass.so in the newer form,
// and test variants (see CMakeLists.txt) that leave entry points out.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/DirectSound.h"
#include "platform/audio/StreamVoice.h"
#include "platform/modules/bass/BassApi.h"
#include "platform/modules/decoders/Decoders.h"
#include "platform/modules/decoders/ModuleTestHook.h"

#define BASS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Platform::Audio::MixerLock;
using Platform::Audio::StreamVoice;
using Platform::Music::Decoder;
using Platform::Music::DecoderSource;
using Platform::Music::ModulePlayer;
using Platform::Music::Note;

struct Channel {
    bool isModule = false;
    std::vector<uint8_t> ownedBytes;  // a stream opened from a file by name
    std::unique_ptr<Decoder> decoder;
    ModulePlayer* module = nullptr;  // the decoder, for a module
    std::unique_ptr<DecoderSource> source;
    std::unique_ptr<StreamVoice> voice;
    enum class State { Stopped, Playing, Paused } state = State::Stopped;
    int volume = 100;
    int pan = 0;
    int frequency = 0;
    BASS_DWORD flags = 0;
    BASS_DWORD amplify = 50;
};

// Everything under one lock; the mixer's lock is taken inside it, never around it.
struct Library {
    std::mutex lock;
    bool initialized = false;
    bool started = false;
    BASS_DWORD window = 0;
    BASS_DWORD bufferMs = 500;
    int streamVolume = 100;
    int musicVolume = 100;
    int sampleVolume = 100;
    std::map<BASS_DWORD, std::unique_ptr<Channel>> channels;
    BASS_DWORD nextHandle = 1;
    int streams = 0;
    int modules = 0;
};

// A plain static: it goes with the library when it is unloaded, after BASS_Free.
Library& L() {
    static Library library;
    return library;
}

thread_local int tError = BASS_OK;

template <typename T>
T Fail(int code, T value) {
    tError = code;
    return value;
}

template <typename T>
T Ok(T value) {
    tError = BASS_OK;
    return value;
}

// The channel under handle; the caller holds the library's lock.
Channel* Find(BASS_DWORD handle) {
    auto it = L().channels.find(handle);
    return it == L().channels.end() ? nullptr : it->second.get();
}

// The channels an entry point takes: the module calls refuse streams and the
// stream calls modules.
enum class Takes { AnyChannel, Modules, Streams };

// A call on one channel as the log shows it. The queries polled every update are
// not logged, so that their lines do not bury the rest.
struct ChannelCall {
    BASS_DWORD handle;
    std::string line;  // empty: not logged
};
template <typename... T>
ChannelCall Logged(const char* name, BASS_DWORD handle, T... args) {
    return ChannelCall{handle, Platform::Music::CallLine(name, handle, args...)};
}
ChannelCall Unlogged(BASS_DWORD handle) {
    return ChannelCall{handle, {}};
}

// What every entry point on one channel does first: the call logged, the library's
// lock held for the rest of the call and the channel found. A handle that names no
// channel the entry point takes fails with BASS_ERROR_HANDLE and its failure value.
template <typename T, typename Body>
T OnChannel(const ChannelCall& call, Takes takes, T failure, Body&& body) {
    if (!call.line.empty())
        Platform::Music::LogCall(call.line);
    std::lock_guard<std::mutex> guard(L().lock);
    Channel* c = Find(call.handle);
    if (!c || (takes == Takes::Modules && !c->isModule) || (takes == Takes::Streams && c->isModule))
        return Fail(BASS_ERROR_HANDLE, failure);
    return body(*c);
}

// Takes the end of a stream into account: a channel whose voice stopped by itself
// while playing has ended. The caller holds both locks.
void NoteEndLocked(Channel& c) {
    if (c.state == Channel::State::Playing && L().started && !c.voice->PlayingLocked())
        c.state = Channel::State::Stopped;
}

void ApplyGains(Channel& c) {
    const Library& l = L();
    float global = (c.isModule ? l.musicVolume : l.streamVolume) / 100.0f;
    float g = std::clamp(c.volume, 0, 100) / 100.0f * global;
    float left = c.pan > 0 ? g * (100 - c.pan) / 100.0f : g;
    float right = c.pan < 0 ? g * (100 + c.pan) / 100.0f : g;
    c.voice->SetGains(left, right);
}

// The voice runs while the channel plays and the output is started.
void ApplyRunning(Channel& c) {
    auto mixer = MixerLock();
    c.voice->SetPlayingLocked(c.state == Channel::State::Playing && L().started);
}

void ApplyLooping(Channel& c) {
    bool loop = (c.flags & BASS_SAMPLE_LOOP) != 0;
    auto mixer = MixerLock();
    if (c.module)
        c.module->SetLooping(loop);
    else
        c.source->SetLooping(loop);
}

BASS_DWORD AddChannel(std::unique_ptr<Channel> c) {
    Library& l = L();
    c->source = std::make_unique<DecoderSource>(c->decoder.get());
    c->voice = std::make_unique<StreamVoice>(c->source.get());
    c->frequency = static_cast<int>(c->decoder->Rate());
    ApplyGains(*c);
    ApplyLooping(*c);
    BASS_DWORD handle = l.nextHandle++;
    if (l.nextHandle == 0)
        l.nextHandle = 1;
    (c->isModule ? l.modules : l.streams) += 1;
    l.channels[handle] = std::move(c);
    return handle;
}

// Frees the channel: its voice leaves the mixer before its decoder goes.
void FreeChannel(BASS_DWORD handle) {
    Library& l = L();
    auto it = l.channels.find(handle);
    if (it == l.channels.end())
        return;
    (it->second->isModule ? l.modules : l.streams) -= 1;
    it->second->voice.reset();
    l.channels.erase(it);
}

void FreeAll() {
    while (!L().channels.empty())
        FreeChannel(L().channels.begin()->first);
}

BASS_BOOL Init(int device, BASS_DWORD freq, BASS_DWORD flags, BASS_DWORD window) {
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    (void)freq;
    (void)flags;
    if (device < -1)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    if (l.initialized)
        return Fail(BASS_ERROR_ALREADY, 0);
    // Our reference on the one output; the sound device holds its own.
    Platform::Audio::AcquireOutput();
    l.initialized = true;
    l.started = true;
    l.window = window;
    return Ok(1);
}

std::vector<uint8_t> ReadWholeFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

BASS_DWORD MusicLoad(BASS_BOOL memory, const void* file, BASS_DWORD offset, BASS_DWORD length,
                     BASS_DWORD flags) {
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0u);
    if (file == nullptr)
        return Fail(BASS_ERROR_ILLPARAM, 0u);
    std::vector<uint8_t> fromDisk;
    const uint8_t* data = static_cast<const uint8_t*>(file) + offset;
    size_t size = length;
    if (!memory) {
        fromDisk = ReadWholeFile(static_cast<const char*>(file));
        if (fromDisk.empty())
            return Fail(BASS_ERROR_FILEOPEN, 0u);
        if (offset > fromDisk.size())
            return Fail(BASS_ERROR_ILLPARAM, 0u);
        data = fromDisk.data() + offset;
        size = length == 0 ? fromDisk.size() - offset
                           : std::min<size_t>(length, fromDisk.size() - offset);
    }
    // The player copies the module, so the caller may free its memory at once.
    std::unique_ptr<ModulePlayer> player = Platform::Music::LoadModule(data, size);
    if (!player)
        return Fail(BASS_ERROR_FILEFORM, 0u);
    auto c = std::make_unique<Channel>();
    c->isModule = true;
    c->module = player.get();
    c->decoder = std::move(player);
    c->flags = flags;
    return Ok(AddChannel(std::move(c)));
}

}  // namespace

// ---- set-up ----

#ifdef TAMO_BASS_OLDER
BASS_EXPORT BASS_BOOL BASS_Init(int device, BASS_DWORD freq, BASS_DWORD flags, BASS_DWORD window) {
    Note("BASS_Init", device, freq, flags, window);
    return Init(device, freq, flags, window);
}
#else
BASS_EXPORT BASS_BOOL BASS_Init(int device, BASS_DWORD freq, BASS_DWORD flags, BASS_DWORD window,
                                const void* guid) {
    Note("BASS_Init", device, freq, flags, window, guid == nullptr ? 0 : 1);
    return Init(device, freq, flags, window);
}
#endif

BASS_EXPORT BASS_BOOL BASS_Free(void) {
    Note("BASS_Free");
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0);
    // Every voice leaves the mixer here, so the library may be unloaded after.
    FreeAll();
    l.initialized = false;
    l.started = false;
    Platform::Audio::ReleaseOutput();
    return Ok(1);
}

namespace {
BASS_BOOL SetStarted(bool started) {
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0);
    if (!started) {
        auto mixer = MixerLock();
        for (auto& [handle, c] : l.channels)
            NoteEndLocked(*c);
    }
    l.started = started;
    for (auto& [handle, c] : l.channels)
        ApplyRunning(*c);
    return Ok(1);
}
}  // namespace

BASS_EXPORT BASS_BOOL BASS_Stop(void) {
    Note("BASS_Stop");
    return SetStarted(false);
}

BASS_EXPORT BASS_BOOL BASS_Start(void) {
    Note("BASS_Start");
    return SetStarted(true);
}

namespace {
void ApplyAllGains() {
    for (auto& [handle, c] : L().channels)
        ApplyGains(*c);
}
}  // namespace

#if !defined(TAMO_BASS_NO_GLOBAL_VOLUMES) && !defined(TAMO_BASS_NO_VOLUMES)
BASS_EXPORT BASS_BOOL BASS_SetGlobalVolumes(int musics, int samples, int streams) {
    Note("BASS_SetGlobalVolumes", musics, samples, streams);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (musics < -1 || musics > 100 || samples < -1 || samples > 100 || streams < -1 ||
        streams > 100)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    if (musics >= 0)
        l.musicVolume = musics;
    if (samples >= 0)
        l.sampleVolume = samples;
    if (streams >= 0)
        l.streamVolume = streams;
    ApplyAllGains();
    return Ok(1);
}
#endif

#ifndef TAMO_BASS_NO_VOLUMES
// The master gain of the one output: the system's wave-out volume.
BASS_EXPORT BASS_BOOL BASS_SetVolume(BASS_DWORD volume) {
    Note("BASS_SetVolume", volume);
    if (volume > 100)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    Platform::Audio::SetMixerVolume(volume * 65535u / 100u);
    return Ok(1);
}
#endif

#ifndef TAMO_BASS_OLDER
BASS_EXPORT BASS_DWORD BASS_SetConfig(BASS_DWORD option, BASS_DWORD value) {
    Note("BASS_SetConfig", option, value);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    switch (option) {
        case BASS_CONFIG_BUFFER:
            l.bufferMs = value;
            return Ok(value);
        case BASS_CONFIG_GVOL_STREAM:
        case BASS_CONFIG_GVOL_MUSIC:
            if (value > 100)
                return Fail(BASS_ERROR_ILLPARAM, static_cast<BASS_DWORD>(-1));
            (option == BASS_CONFIG_GVOL_STREAM ? l.streamVolume : l.musicVolume) =
                static_cast<int>(value);
            ApplyAllGains();
            return Ok(value);
        default:
            return Fail(BASS_ERROR_ILLPARAM, static_cast<BASS_DWORD>(-1));
    }
}

BASS_EXPORT BASS_DWORD BASS_GetConfig(BASS_DWORD option) {
    Note("BASS_GetConfig", option);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    switch (option) {
        case BASS_CONFIG_BUFFER:
            return Ok(l.bufferMs);
        case BASS_CONFIG_GVOL_STREAM:
            return Ok(static_cast<BASS_DWORD>(l.streamVolume));
        case BASS_CONFIG_GVOL_MUSIC:
            return Ok(static_cast<BASS_DWORD>(l.musicVolume));
        default:
            return Fail(BASS_ERROR_ILLPARAM, static_cast<BASS_DWORD>(-1));
    }
}
#endif

BASS_EXPORT int BASS_GetVolume(void) {
    Note("BASS_GetVolume");
    return Ok(static_cast<int>(Platform::Audio::GetMixerVolume() * 100u / 65535u));
}

BASS_EXPORT BASS_BOOL BASS_GetInfo(BASS_INFO* info) {
    Note("BASS_GetInfo");
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0);
    if (info == nullptr)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    info->flags = 0;
    info->freq = Platform::Audio::kOutputRate;
    info->latency = l.bufferMs;
    info->speakers = 2;
    return Ok(1);
}

BASS_EXPORT BASS_DWORD BASS_GetVersion(void) {
    Note("BASS_GetVersion");
    return Ok(BASS_VERSION_NUMBER);
}

BASS_EXPORT int BASS_ErrorGetCode(void) {
    return tError;
}

// ---- channels ----

BASS_EXPORT float BASS_ChannelBytes2Seconds(BASS_DWORD handle, BASS_QWORD position) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, -1.0f, [&](Channel& c) {
        double bytesPerSecond = c.decoder->Rate() * c.decoder->Channels() * 2.0;
        return Ok(static_cast<float>(static_cast<double>(position) / bytesPerSecond));
    });
}

BASS_EXPORT BASS_BOOL BASS_ChannelStop(BASS_DWORD handle) {
    return OnChannel(Logged("BASS_ChannelStop", handle), Takes::AnyChannel, 0, [](Channel& c) {
        // The position stays: a later play without restart goes on from it.
        c.state = Channel::State::Stopped;
        ApplyRunning(c);
        return Ok(1);
    });
}

#ifndef TAMO_BASS_NO_CHANNEL_PLAY
BASS_EXPORT BASS_BOOL BASS_ChannelPlay(BASS_DWORD handle, BASS_BOOL restart) {
    return OnChannel(
        Logged("BASS_ChannelPlay", handle, restart), Takes::AnyChannel, 0, [&](Channel& c) {
            {
                auto mixer = MixerLock();
                NoteEndLocked(c);
                // A stream that ran to its end starts again from 0.
                bool ended = c.state == Channel::State::Stopped && !c.isModule &&
                             c.decoder->Length() >= 0 &&
                             c.source->Position() >= static_cast<uint64_t>(c.decoder->Length());
                if (restart || ended)
                    c.source->SeekTo(0);
            }
            c.state = Channel::State::Playing;
            ApplyRunning(c);
            return Ok(1);
        });
}
#endif

BASS_EXPORT BASS_BOOL BASS_ChannelPause(BASS_DWORD handle) {
    return OnChannel(Logged("BASS_ChannelPause", handle), Takes::AnyChannel, 0, [](Channel& c) {
        {
            auto mixer = MixerLock();
            NoteEndLocked(c);
        }
        if (c.state != Channel::State::Playing)
            return Fail(BASS_ERROR_ALREADY, 0);
        c.state = Channel::State::Paused;
        ApplyRunning(c);
        return Ok(1);
    });
}

BASS_EXPORT BASS_BOOL BASS_ChannelSetAttributes(BASS_DWORD handle, int freq, int volume, int pan) {
    return OnChannel(Logged("BASS_ChannelSetAttributes", handle, freq, volume, pan),
                     Takes::AnyChannel, 0, [&](Channel& c) {
                         if (volume > 100 || pan > 100 || (pan < -100 && pan != -101))
                             return Fail(BASS_ERROR_ILLPARAM, 0);
                         if (volume >= 0)
                             c.volume = volume;
                         if (pan != -101)
                             c.pan = pan;
                         // The frequency is recorded; streams play at their own rate.
                         if (freq > 0)
                             c.frequency = freq;
                         ApplyGains(c);
                         return Ok(1);
                     });
}

BASS_EXPORT BASS_BOOL BASS_ChannelGetAttributes(BASS_DWORD handle, BASS_DWORD* freq,
                                                BASS_DWORD* volume, int* pan) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, 0, [&](Channel& c) {
        if (freq)
            *freq = static_cast<BASS_DWORD>(c.frequency);
        if (volume)
            *volume = static_cast<BASS_DWORD>(c.volume);
        if (pan)
            *pan = c.pan;
        return Ok(1);
    });
}

BASS_EXPORT BASS_BOOL BASS_ChannelSetPosition(BASS_DWORD handle, BASS_QWORD position) {
    return OnChannel(
        Logged("BASS_ChannelSetPosition", handle, position), Takes::AnyChannel, 0, [&](Channel& c) {
            auto mixer = MixerLock();
            const uint32_t low = static_cast<uint32_t>(position);
            if (c.isModule) {
                if ((position >> 32) == 0xFFFFFFFFu && (low & BASS_MUSIC_ORDER_FLAG) != 0) {
                    if (!c.module->SetOrder(static_cast<int>(low & 0xFFFF)))
                        return Fail(BASS_ERROR_POSITION, 0);
                    c.source->Restart(0);
                    return Ok(1);
                }
                if (position == 0)
                    return c.source->SeekTo(0) ? Ok(1) : Fail(BASS_ERROR_POSITION, 0);
                return Fail(BASS_ERROR_POSITION, 0);
            }
            const uint64_t frameBytes = c.decoder->Channels() * 2u;
            int64_t length = c.decoder->Length();
            uint64_t frame = position / frameBytes;
            if (length >= 0 && frame > static_cast<uint64_t>(length))
                return Fail(BASS_ERROR_POSITION, 0);
            return c.source->SeekTo(frame) ? Ok(1) : Fail(BASS_ERROR_POSITION, 0);
        });
}

BASS_EXPORT BASS_QWORD BASS_ChannelGetPosition(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, static_cast<BASS_QWORD>(-1),
                     [](Channel& c) {
                         auto mixer = MixerLock();
                         return Ok(c.source->Position() * c.decoder->Channels() * 2u);
                     });
}

BASS_EXPORT BASS_DWORD BASS_ChannelIsActive(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, 0u, [](Channel& c) {
        auto mixer = MixerLock();
        NoteEndLocked(c);
        switch (c.state) {
            case Channel::State::Playing:
                return Ok(static_cast<BASS_DWORD>(BASS_ACTIVE_PLAYING));
            case Channel::State::Paused:
                return Ok(static_cast<BASS_DWORD>(BASS_ACTIVE_PAUSED));
            default:
                return Ok(static_cast<BASS_DWORD>(BASS_ACTIVE_STOPPED));
        }
    });
}

BASS_EXPORT BASS_BOOL BASS_ChannelSetFlags(BASS_DWORD handle, BASS_DWORD flags) {
    return OnChannel(Logged("BASS_ChannelSetFlags", handle, flags), Takes::AnyChannel, 0,
                     [&](Channel& c) {
                         BASS_DWORD allowed = BASS_SAMPLE_LOOP | (c.isModule ? 0xFF00u : 0u);
                         if ((flags & ~allowed) != 0)
                             return Fail(BASS_ERROR_ILLPARAM, 0);
                         c.flags = flags;
                         ApplyLooping(c);
                         return Ok(1);
                     });
}

BASS_EXPORT BASS_BOOL BASS_ChannelSlideAttributes(BASS_DWORD handle, int freq, int volume, int pan,
                                                  BASS_DWORD /*milliseconds*/) {
    // No slide runs over time here: the attributes are reached at once.
    return BASS_ChannelSetAttributes(handle, freq, volume, pan);
}

BASS_EXPORT BASS_DWORD BASS_ChannelIsSliding(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, 0u, [](Channel&) { return Ok(0u); });
}

BASS_EXPORT BASS_DWORD BASS_ChannelGetLevel(BASS_DWORD handle) {
    return OnChannel(
        Unlogged(handle), Takes::AnyChannel, static_cast<BASS_DWORD>(-1), [](Channel& c) {
            // The peaks of the last block the mixer took, at the channel's gain.
            auto mixer = MixerLock();
            NoteEndLocked(c);
            if (c.state != Channel::State::Playing)
                return Ok(0u);
            const Library& lib = L();
            float global = (c.isModule ? lib.musicVolume : lib.streamVolume) / 100.0f;
            float g = std::clamp(c.volume, 0, 100) / 100.0f * global;
            auto level = [g](int peak) {
                return static_cast<BASS_DWORD>(std::min(32768.0f, peak * g));
            };
            return Ok(level(c.source->PeakLeft()) | (level(c.source->PeakRight()) << 16));
        });
}

BASS_EXPORT BASS_DWORD BASS_ChannelSetSync(BASS_DWORD, BASS_DWORD, BASS_QWORD, BASS_SYNCPROC,
                                           void*) {
    return Fail(BASS_ERROR_NOTAVAIL, 0u);
}

BASS_EXPORT BASS_BOOL BASS_ChannelRemoveSync(BASS_DWORD, BASS_DWORD) {
    return Fail(BASS_ERROR_HANDLE, 0);
}

BASS_EXPORT BASS_DWORD BASS_ChannelGetData(BASS_DWORD, void*, BASS_DWORD) {
    return Fail(BASS_ERROR_NOTAVAIL, static_cast<BASS_DWORD>(-1));
}

BASS_EXPORT BASS_BOOL BASS_FXSetParameters(BASS_DWORD, const void*) {
    return Fail(BASS_ERROR_HANDLE, 0);
}

BASS_EXPORT BASS_BOOL BASS_FXGetParameters(BASS_DWORD, void*) {
    return Fail(BASS_ERROR_HANDLE, 0);
}

BASS_EXPORT BASS_DWORD BASS_ChannelSetFX(BASS_DWORD, BASS_DWORD, int) {
    return Fail(BASS_ERROR_NOTAVAIL, 0u);
}

BASS_EXPORT BASS_BOOL BASS_ChannelRemoveFX(BASS_DWORD, BASS_DWORD) {
    return Fail(BASS_ERROR_HANDLE, 0);
}

// ---- modules ----

#ifdef TAMO_BASS_OLDER
BASS_EXPORT BASS_DWORD BASS_MusicLoad(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                      BASS_DWORD length, BASS_DWORD flags) {
    Note("BASS_MusicLoad", memory, offset, length, flags);
    return MusicLoad(memory, file, offset, length, flags);
}
#else
BASS_EXPORT BASS_DWORD BASS_MusicLoad(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                      BASS_DWORD length, BASS_DWORD flags, BASS_DWORD freq) {
    Note("BASS_MusicLoad", memory, offset, length, flags, freq);
    return MusicLoad(memory, file, offset, length, flags);
}
#endif

BASS_EXPORT BASS_BOOL BASS_MusicFree(BASS_DWORD handle) {
    return OnChannel(Logged("BASS_MusicFree", handle), Takes::Modules, 0, [&](Channel&) {
        FreeChannel(handle);
        return Ok(1);
    });
}

BASS_EXPORT BASS_DWORD BASS_MusicGetAttribute(BASS_DWORD handle, BASS_DWORD attribute) {
    return OnChannel(Unlogged(handle), Takes::Modules, static_cast<BASS_DWORD>(-1),
                     [&](Channel& c) {
                         if (attribute != BASS_MUSIC_ATTRIB_AMPLIFY)
                             return Fail(BASS_ERROR_ILLPARAM, static_cast<BASS_DWORD>(-1));
                         return Ok(c.amplify);
                     });
}

BASS_EXPORT BASS_BOOL BASS_MusicSetAttribute(BASS_DWORD handle, BASS_DWORD attribute,
                                             BASS_DWORD value) {
    return OnChannel(Logged("BASS_MusicSetAttribute", handle, attribute, value), Takes::Modules, 0,
                     [&](Channel& c) {
                         if (attribute != BASS_MUSIC_ATTRIB_AMPLIFY || value > 100)
                             return Fail(BASS_ERROR_ILLPARAM, 0);
                         c.amplify = value;
                         auto mixer = MixerLock();
                         // 0..100 onto the player's four steps, 50 its default of 1.
                         c.module->SetAmplify(static_cast<int>(value * 3 / 100));
                         return Ok(1);
                     });
}

BASS_EXPORT BASS_DWORD BASS_MusicGetOrders(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::Modules, static_cast<BASS_DWORD>(-1),
                     [](Channel& c) { return Ok(static_cast<BASS_DWORD>(c.module->Orders())); });
}

BASS_EXPORT BASS_DWORD BASS_MusicGetOrderPosition(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::Modules, static_cast<BASS_DWORD>(-1), [](Channel& c) {
        auto mixer = MixerLock();
        return Ok(static_cast<BASS_DWORD>(c.module->Order()));
    });
}

// ---- streams ----

BASS_EXPORT BASS_DWORD BASS_StreamCreateFile(BASS_BOOL memory, const void* file, BASS_DWORD offset,
                                             BASS_DWORD length, BASS_DWORD flags) {
    Note("BASS_StreamCreateFile", memory, offset, length, flags);
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.initialized)
        return Fail(BASS_ERROR_INIT, 0u);
    if (file == nullptr || (flags & ~static_cast<BASS_DWORD>(BASS_SAMPLE_LOOP)) != 0)
        return Fail(BASS_ERROR_ILLPARAM, 0u);
    auto c = std::make_unique<Channel>();
    const uint8_t* data = static_cast<const uint8_t*>(file) + offset;
    size_t size = length;
    if (!memory) {
        c->ownedBytes = ReadWholeFile(static_cast<const char*>(file));
        if (c->ownedBytes.empty() || offset > c->ownedBytes.size())
            return Fail(BASS_ERROR_FILEOPEN, 0u);
        data = c->ownedBytes.data() + offset;
        size = length == 0 ? c->ownedBytes.size() - offset
                           : std::min<size_t>(length, c->ownedBytes.size() - offset);
    }
    // From memory the stream reads the caller's bytes until BASS_StreamFree.
    c->decoder = Platform::Music::OpenStream(data, size);
    if (!c->decoder)
        return Fail(BASS_ERROR_FILEFORM, 0u);
    c->flags = flags;
    return Ok(AddChannel(std::move(c)));
}

BASS_EXPORT BASS_BOOL BASS_StreamFree(BASS_DWORD handle) {
    return OnChannel(Logged("BASS_StreamFree", handle), Takes::Streams, 0, [&](Channel&) {
        FreeChannel(handle);
        return Ok(1);
    });
}

#ifndef TAMO_BASS_OLDER
BASS_EXPORT BASS_QWORD BASS_ChannelGetLength(BASS_DWORD handle) {
    return OnChannel(Unlogged(handle), Takes::AnyChannel, static_cast<BASS_QWORD>(-1),
                     [](Channel& c) {
                         // The decoder is the mixer's while the channel plays.
                         int64_t frames;
                         {
                             auto mixer = MixerLock();
                             frames = c.decoder->Length();
                         }
                         if (frames < 0)
                             return Fail(BASS_ERROR_NOTAVAIL, static_cast<BASS_QWORD>(-1));
                         return Ok(static_cast<BASS_QWORD>(frames) * c.decoder->Channels() * 2u);
                     });
}

BASS_EXPORT BASS_BOOL BASS_ChannelPreBuf(BASS_DWORD handle, BASS_DWORD /*length*/) {
    // Decoding happens as the mixer pulls, in blocks; nothing is buffered ahead.
    return OnChannel(Unlogged(handle), Takes::AnyChannel, 0, [](Channel&) { return Ok(1); });
}

BASS_EXPORT BASS_DWORD BASS_PluginLoad(const char*, BASS_DWORD) {
    // Every format this library plays is built in.
    return Fail(BASS_ERROR_NOTAVAIL, 0u);
}
#endif

// ---- samples: this library plays streams and modules only ----

BASS_EXPORT BASS_DWORD BASS_SampleLoad(BASS_BOOL, const void*, BASS_DWORD, BASS_DWORD, BASS_DWORD,
                                       BASS_DWORD) {
    return Fail(BASS_ERROR_NOTAVAIL, 0u);
}

BASS_EXPORT BASS_BOOL BASS_SampleFree(BASS_DWORD) {
    return Fail(BASS_ERROR_HANDLE, 0);
}

BASS_EXPORT BASS_BOOL BASS_SampleSetInfo(BASS_DWORD, const BASS_SAMPLE*) {
    return Fail(BASS_ERROR_HANDLE, 0);
}

BASS_EXPORT BASS_BOOL BASS_SampleGetInfo(BASS_DWORD, BASS_SAMPLE*) {
    return Fail(BASS_ERROR_HANDLE, 0);
}

BASS_EXPORT BASS_DWORD BASS_SampleGetChannel(BASS_DWORD, BASS_BOOL) {
    return Fail(BASS_ERROR_HANDLE, 0u);
}

BASS_EXPORT BASS_BOOL BASS_SampleStop(BASS_DWORD) {
    return Fail(BASS_ERROR_HANDLE, 0);
}

// ---- test hook (the call log is exported with the decoders) ----

BASS_EXPORT TamoMusicModuleCounts TamoMusicTest_Counts(void) {
    Library& l = L();
    std::lock_guard<std::mutex> guard(l.lock);
    return TamoMusicModuleCounts{0, l.streams, l.modules};
}
