// The music modules' decoders over damaged files, as the libraries meet them:
// streams from memory (WAV, Ogg, MP3 told apart by content), whole samples, and
// tracker modules. The first byte picks the path, the rest is the file. Nothing may
// read out of bounds, hang or leak, and a stream that opens must decode, seek back
// and decode again.
#include <cstdint>
#include <vector>

#include "platform/modules/decoders/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Platform::Music;
    if (size < 1)
        return 0;
    const int kind = data[0] % 3;
    // A copy of exactly the file's bytes, so that any read past them is caught.
    std::vector<uint8_t> file(data + 1, data + size);
    std::vector<int16_t> frames(2 * 4096);
    if (kind == 0) {
        std::unique_ptr<Decoder> stream = OpenStream(file.data(), file.size());
        if (stream) {
            DecoderSource source(stream.get());
            source.SetLooping(true);
            // Through the mixer's side: resampling, looping and the position.
            for (int block = 0; block < 8; ++block)
                source.Render(frames.data(), 1024);
            source.SeekTo(0);
            source.Render(frames.data(), 1024);
        }
    } else if (kind == 1) {
        DecodedSample sample;
        DecodeSample(file.data(), file.size(), sample);
    } else {
        std::unique_ptr<ModulePlayer> module = LoadModule(file.data(), file.size());
        if (module) {
            module->SetOrder(1);
            for (int block = 0; block < 4; ++block)
                module->Read(frames.data(), 1024);
        }
    }
    return 0;
}
