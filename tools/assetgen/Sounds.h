#pragma once
// The sound step and the music step: the game's 19 effects, synthesised, and its
// pieces of music, composed from a seed. Both write through SoundWriter.
#include <cstdint>
#include <string>
#include <vector>

namespace AssetGen {

// Effect k (1..19) as 16-bit mono samples at 44.1 kHz, peaking at -3 dBFS and ending in
// a fade to silence.
std::vector<int16_t> SoundEffect(int k);

// What makes one piece sound unlike the others: metre, tempo, key and mode, the lead
// instrument, the accompaniment and the drums.
struct MusicStyle {
    int beats = 4;          // beats to the bar
    int stepsPerBeat = 2;   // 2: a simple metre in eighths; 3: a compound one (6/8)
    double tempo = 100;     // beats a minute
    int key = 60;           // MIDI note of the tonic
    int mode = 0;           // 0 major, 1 minor, 2 dorian, 3 mixolydian
    int lead = 0;           // 0 plucked, 1 fiddle, 2 whistle, 3 accordion reed
    int accompaniment = 0;  // 0 held chords and bass, 1 bass then chords (a waltz), 2 broken chords
    int drums = 1;          // 0 none, 1 soft kick and shaker, 2 kick, drum and shaker
    double busy = 0.5;      // the chance that a beat of the tune runs in eighths
};

// The length of `bars` bars in seconds.
double MusicSeconds(const MusicStyle& style, int bars);

// A piece of light folk music, interleaved stereo at 44.1 kHz: tune, counter-melody,
// bass, chords and drums from `seed`, `bars` bars long in the sections of a folk tune
// (a quieter first strain, a fuller second), its tail wrapped onto its start so that it
// loops without a seam.
std::vector<int16_t> ComposeOgg(uint32_t seed, int bars, const MusicStyle& style);

// The same composer's notes for a tracker module on short sampled instruments, as an
// "Extended Module" file that restarts at order 0, each note's loudness in the volume
// column.
std::vector<uint8_t> ComposeXm(uint32_t seed, int bars, const MusicStyle& style,
                               const std::string& title);

}  // namespace AssetGen
