// The SDL2 output: one device at the mixer's format, mixing on SDL's thread.
#include <SDL.h>

#include "platform/audio/Mixer.h"

namespace Platform::Audio::Internal {

namespace {

SDL_AudioDeviceID gDevice = 0;

void Callback(void* /*user*/, Uint8* stream, int length) {
    Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

}  // namespace

bool OpenSdlOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(kOutputChannels);
    want.samples = kBlockFrames;
    want.callback = &Callback;
    SDL_AudioSpec have{};
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (gDevice == 0) {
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
