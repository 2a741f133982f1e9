#pragma once
// Tracker modules in the Extended Module (.xm) format: the game's module track and
// the tests' module fixtures. One instrument (a looped sine), two channels, one
// pattern per order, each pattern holding one note of its own pitch, so that what
// plays tells which order is playing.
#include <cstdint>
#include <vector>

namespace AssetGen {

struct XmSpec {
    int orders = 4;  // 1..256; pattern i plays at order i
    int rows = 16;   // rows per pattern, 1..256
    int tempo = 6;   // ticks per row
    int bpm = 125;
    int firstNote = 49;  // C-4; pattern i plays firstNote + 2 x i
};

std::vector<uint8_t> XmFile(const XmSpec& spec);

}  // namespace AssetGen
