#pragma once
// The sound step and the music step: the game's 19 effects, synthesised, and its
// pieces of music, composed from a seed. Both write through SoundWriter.
#include <cstdint>
#include <string>
#include <vector>

namespace AssetGen {

// Effect k (1..19) as 16-bit mono samples at 44.1 kHz, peaking at -3 dBFS.
std::vector<int16_t> SoundEffect(int k);

// A piece of light folk music, interleaved stereo at 44.1 kHz: chords, melody, bass
// and light percussion from `seed`, `bars` bars long, its tail wrapped onto its start
// so that it loops without a seam.
std::vector<int16_t> ComposeOgg(uint32_t seed, int bars, double tempo);

// The same composer's notes for a tracker module on short sampled instruments, as an
// "Extended Module" file that restarts at order 0.
std::vector<uint8_t> ComposeXm(uint32_t seed, int bars, double tempo, const std::string& title);

}  // namespace AssetGen
