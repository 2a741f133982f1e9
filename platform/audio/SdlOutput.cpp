// The SDL2 output: one device at the mixer's format, mixing on SDL's thread.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/audio/Mixer.h"

namespace Platform::Audio::Internal {

namespace {

SDL_AudioDeviceID gDevice = 0;

void Callback(void* /*user*/, Uint8* stream, int length) {
    Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

// ALSA writes every step of a failed open to stderr through its own error handler:
// eight lines on a machine without a sound card before SDL gives up. While SDL
// starts its audio and opens the device, the handler keeps the first message
// instead, for the output's one line on the failure. Afterwards ALSA's own handler
// is back, so that errors while sound plays still show.
class QuietAlsa {
public:
    QuietAlsa() {
        // The library SDL loads for its ALSA driver: one copy in the process, so
        // the handler set here is the one SDL's calls meet.
        library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library_)
            setHandler_ =
                reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (setHandler_) {
            std::lock_guard<std::mutex> lock(FirstLock());
            First().clear();
            setHandler_(&Keep);
        }
    }
    ~QuietAlsa() {
        if (setHandler_)
            setHandler_(nullptr);
        if (library_)
            dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

    // ALSA's first complaint since this was made ("" for none).
    static std::string FirstMessage() {
        std::lock_guard<std::mutex> lock(FirstLock());
        return First();
    }

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);

    static std::mutex& FirstLock() {
        static std::mutex lock;
        return lock;
    }
    static std::string& First() {
        static std::string first;
        return first;
    }
    // SDL's device-watching thread may call ALSA meanwhile: hence the lock.
    static void Keep(const char*, int, const char*, int, const char* format, ...) {
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        std::lock_guard<std::mutex> lock(FirstLock());
        if (First().empty())
            First() = text;
    }

    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
};

}  // namespace

bool OpenSdlOutput(std::string& failure) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = SDL_GetError();
        return false;
    }
    // Around the open only: SDL's look for devices as it starts its audio leaves
    // stderr alone, and its messages name no card.
    QuietAlsa quiet;
    auto fail = [&failure] {
        failure = SDL_GetError();
        if (std::string alsa = QuietAlsa::FirstMessage(); !alsa.empty())
            failure += " (ALSA: " + alsa + ")";
    };
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(kOutputChannels);
    want.samples = kBlockFrames;
    want.callback = &Callback;
    SDL_AudioSpec have{};
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (gDevice == 0) {
        fail();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(gDevice, 0);
    return true;
}

void CloseSdlOutput() {
    if (gDevice == 0)
        return;
    // Returns once SDL's thread has left the callback and stopped.
    SDL_CloseAudioDevice(gDevice);
    gDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace Platform::Audio::Internal
