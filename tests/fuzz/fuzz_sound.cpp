// The sound loaders over damaged files: WAV sources and cache files (one reader),
// Ogg Vorbis and AU. The first byte picks the loader, the rest is the file. A load
// must never read or write out of bounds, leak, or leave a buffer in a slot it
// reports as failed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/sound/DSoundManager.h"
#include "platform/audio/AudioTesting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Tamo::DSoundManager;
    static DSoundManager* manager = [] {
        Platform::Audio::Testing::SelectOutput(Platform::Audio::Testing::OutputKind::Pull);
        return new DSoundManager(1, false);
    }();
    static const std::string base = "/tmp/tamo-fuzz-sound-" + std::to_string(getpid());
    if (size < 1)
        return 0;
    const char* extensions[] = {".wav", ".ogg", ".au"};
    const int kind = data[0] % 3;
    const std::string path = base + extensions[kind];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    bool loaded = kind == 0   ? manager->LoadWavSound(1, path)
                  : kind == 1 ? manager->LoadOggSound(1, path)
                              : manager->LoadAuSound(1, path);
    Platform::Audio::SoundBuffer* buffer = manager->Buffer(1);
    if (loaded != (buffer != nullptr))
        std::abort();
    if (buffer) {
        void* pcm = nullptr;
        uint32_t bytes = 0;
        if (buffer->Lock(0, manager->DataLength(1), &pcm, &bytes, nullptr, nullptr, 0) != 0)
            std::abort();
        volatile uint32_t sum = 0;
        for (uint32_t i = 0; i < bytes; ++i)
            sum = sum + static_cast<uint8_t*>(pcm)[i];
        buffer->Unlock(pcm, bytes, nullptr, 0);
        manager->UnloadSound(1);
    }
    if (Platform::Audio::Testing::GetCounters().liveBuffers != 0)
        std::abort();
    return 0;
}
