#pragma once
// Sound files for the game's content and the tests' fixtures: tones, RIFF/WAVE files
// of 8- or 16-bit PCM, and Ogg Vorbis files (libvorbis). Chunks are written with no
// pad byte: the game's reader expects none.
#include <cstdint>
#include <string>
#include <vector>

namespace AssetGen {

struct SoundSpec {
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;  // WAV only: 8 (unsigned) or 16 (signed)
};

// A sine tone, interleaved: every channel the same, amplitude in 16-bit units.
std::vector<int16_t> Tone(double hz, const SoundSpec& spec, uint32_t frames, double amplitude);

// The samples as the WAV's data bytes (8-bit: the top byte plus 128).
std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples, uint16_t bits);

struct WavOptions {
    uint16_t formatTag = 1;
    bool listChunkFirst = false;  // a "LIST" chunk before "fmt "
    bool withData = true;
};
std::vector<uint8_t> WavFile(const SoundSpec& spec, const std::vector<uint8_t>& data,
                             const WavOptions& options = {});

// False when the encoder refuses the format. Quality 0..1. In tamo_assetgen_ogg,
// which only the generator links (libvorbis clashes with the game's Tremor).
bool OggFile(const SoundSpec& spec, const std::vector<int16_t>& samples, std::vector<uint8_t>& out,
             float quality = 0.4f);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace AssetGen
