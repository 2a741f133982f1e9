#pragma once
// Tracker modules in the Extended Module (.xm) format, version 1.04: a small
// description of a module and the one function that writes it, used by the game's
// composed module and the tests' module fixtures.
#include <cstdint>
#include <string>
#include <vector>

namespace AssetGen {

// One cell of a pattern; 0 leaves a field empty.
struct XmCell {
    int note = 0;        // 1..96, 49 is C-4
    int instrument = 0;  // 1-based
    int volume = -1;     // 0..64 in the volume column; -1 leaves it empty
};

struct XmPattern {
    std::vector<std::vector<XmCell>> rows;  // each row one cell a channel; missing cells empty
};

struct XmEnvelopePoint {
    int tick = 0;
    int value = 0;  // 0..64
};

// An instrument that plays one 8-bit sample on every note.
struct XmInstrument {
    std::string name;                             // also the sample's name
    std::vector<XmEnvelopePoint> volumeEnvelope;  // at most 12 points
    int volumeEnvelopeFlags = 0;                  // 1 on, 2 sustain, 4 loop
    int volumeSustain = 0;                        // point index
    int fadeOut = 0;
    std::vector<int8_t> sample;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;  // a forward loop when not 0
    int volume = 64;          // 0..64
    int finetune = 0;         // -128..127
    int panning = 128;
    int relativeNote = 0;  // semitones
};

struct XmModule {
    std::string title;
    std::string tracker = "assetgen";
    int channels = 2;
    int tempo = 6;  // ticks per row
    int bpm = 125;
    std::vector<int> orders;  // pattern indices, at most 256
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

std::vector<uint8_t> WriteXm(const XmModule& module);

// The tests' fixture: one instrument (a looped sine), two channels, one pattern per
// order, each pattern holding one note of its own pitch, so that what plays tells
// which order is playing.
struct XmSpec {
    int orders = 4;  // 1..256; pattern i plays at order i
    int rows = 16;   // rows per pattern, 1..256
    int tempo = 6;   // ticks per row
    int bpm = 125;
    int firstNote = 49;  // C-4; pattern i plays firstNote + 2 x i
};

std::vector<uint8_t> XmFile(const XmSpec& spec);

}  // namespace AssetGen
