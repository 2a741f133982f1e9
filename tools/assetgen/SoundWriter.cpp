/*
 * Builds small sine-wave sounds in memory and wraps them as WAV files. Samples start as
 * interleaved 16-bit values, are packed to the wanted sample size, then go behind a RIFF header
 * and out to disk. The same SoundSpec must serve each stage, since nothing checks the data against
 * the header.
 */
#include "tools/assetgen/SoundWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/util/Buffer.h"

namespace AssetGen {

namespace {

// The tag must have at least four characters; its terminator is not written.
void PutTag(Tamo::Buffer& out, const char* tag) {
    out.PutBytes(tag, 4);
}

std::vector<uint8_t> Bytes(const Tamo::Buffer& buffer) {
    const uint8_t* data = buffer.GetData();
    return data ? std::vector<uint8_t>(data, data + buffer.GetByteCount()) : std::vector<uint8_t>();
}

}  // namespace

std::vector<int16_t> Tone(double hz, const SoundSpec& spec, uint32_t frames, double amplitude) {
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * spec.channels);
    for (uint32_t i = 0; i < frames; ++i) {
        // The phase comes from the frame index, so rounding does not build up. Amplitude must stay
        // within 32767 to fit the cast.
        auto s =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / spec.rate)));
        for (uint16_t c = 0; c < spec.channels; ++c)
            samples.push_back(s);
    }
    return samples;
}

std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples, uint16_t bits) {
    Tamo::Buffer out;
    for (int16_t s : samples) {
        if (bits == 8)
            out.PutByte(static_cast<uint8_t>((s >> 8) + 128));
        else
            out.PutInt16(s);
    }
    return Bytes(out);
}

std::vector<uint8_t> WavFile(const SoundSpec& spec, const std::vector<uint8_t>& data,
                             const WavOptions& options) {
    const int listBytes = options.listChunkFirst ? 8 + 12 : 0;
    const int dataBytes = options.withData ? 8 + static_cast<int>(data.size()) : 0;
    const uint16_t blockAlign = static_cast<uint16_t>(spec.channels * spec.bits / 8);
    Tamo::Buffer out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: with 4 data bytes and no LIST it is 40, in a
    // 48-byte file.
    out.PutInt32(4 + listBytes + 8 + 16 + dataBytes);
    PutTag(out, "WAVE");
    if (options.listChunkFirst) {
        PutTag(out, "LIST");
        out.PutInt32(12);
        PutTag(out, "INFO");
        PutTag(out, "ISFT");
        out.PutInt32(0);
    }
    PutTag(out, "fmt ");
    out.PutInt32(16);
    out.PutInt16(static_cast<int16_t>(options.formatTag));
    out.PutInt16(static_cast<int16_t>(spec.channels));
    out.PutInt32(static_cast<int32_t>(spec.rate));
    out.PutInt32(static_cast<int32_t>(spec.rate * blockAlign));
    out.PutInt16(static_cast<int16_t>(blockAlign));
    out.PutInt16(static_cast<int16_t>(spec.bits));
    if (options.withData) {
        PutTag(out, "data");
        out.PutInt32(static_cast<int32_t>(data.size()));
        out.PutBytes(data.data(), static_cast<int>(data.size()));
    }
    return Bytes(out);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also reports a
    // failed flush.
    return std::fclose(f) == 0 && ok;
}

}  // namespace AssetGen
