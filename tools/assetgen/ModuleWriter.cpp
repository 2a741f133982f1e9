#include "tools/assetgen/ModuleWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace AssetGen {

namespace {

struct Out {
    std::vector<uint8_t> bytes;
    void U8(int v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(int v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(static_cast<int>(v & 0xFFFF));
        U16(static_cast<int>(v >> 16));
    }
    // A text field of exactly n bytes, zero-padded.
    void Text(const std::string& text, size_t n) {
        for (size_t i = 0; i < n; ++i)
            U8(i < text.size() ? text[i] : 0);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

constexpr int kChannels = 2;
constexpr int kSampleFrames = 64;  // one cycle, looped

}  // namespace

std::vector<uint8_t> XmFile(const XmSpec& spec) {
    const int orders = std::clamp(spec.orders, 1, 256);
    const int rows = std::clamp(spec.rows, 1, 256);
    Out o;
    o.Text("Extended Module: ", 17);
    o.Text("tamo assetgen", 20);
    o.U8(0x1A);
    o.Text("assetgen", 20);
    o.U16(0x0104);
    o.U32(276);  // header size, from this field to the end of the order table
    o.U16(orders);
    o.U16(0);  // restart position
    o.U16(kChannels);
    o.U16(orders);  // one pattern per order
    o.U16(1);       // instruments
    o.U16(1);       // linear frequency table
    o.U16(spec.tempo);
    o.U16(spec.bpm);
    for (int i = 0; i < 256; ++i)
        o.U8(i < orders ? i : 0);

    for (int p = 0; p < orders; ++p) {
        // Packed cells: a note with instrument 1 on channel 0 in the first row, every
        // other cell empty (0x80: nothing follows).
        Out data;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kChannels; ++c) {
                if (r == 0 && c == 0) {
                    data.U8(0x80 | 0x01 | 0x02);
                    data.U8(std::clamp(spec.firstNote + 2 * p, 1, 96));
                    data.U8(1);
                } else {
                    data.U8(0x80);
                }
            }
        }
        o.U32(9);  // pattern header length
        o.U8(0);   // packing type
        o.U16(rows);
        o.U16(static_cast<int>(data.bytes.size()));
        o.bytes.insert(o.bytes.end(), data.bytes.begin(), data.bytes.end());
    }

    // The instrument: a 263-byte header, then one sample header and its data.
    const size_t instrumentStart = o.bytes.size();
    o.U32(263);
    o.Text("sine", 22);
    o.U8(0);
    o.U16(1);          // samples
    o.U32(40);         // sample header size
    o.Zeros(96);       // every note plays sample 0
    o.Zeros(48 + 48);  // no envelopes
    o.Zeros(8);        // envelope point counts, sustain and loop points
    o.Zeros(2);        // envelope types: off
    o.Zeros(4);        // no vibrato
    o.U16(0);          // fade-out
    o.Zeros(263 - (o.bytes.size() - instrumentStart));

    o.U32(kSampleFrames);  // length in bytes (8-bit)
    o.U32(0);              // loop start
    o.U32(kSampleFrames);  // loop length
    o.U8(64);              // volume
    o.U8(0);               // finetune
    o.U8(1);               // forward loop, 8-bit
    o.U8(128);             // panning
    o.U8(0);               // relative note
    o.U8(0);
    o.Text("sine", 22);
    // 8-bit delta-coded samples.
    int previous = 0;
    for (int i = 0; i < kSampleFrames; ++i) {
        int v = static_cast<int>(std::lround(100.0 * std::sin(2 * M_PI * i / kSampleFrames)));
        o.U8((v - previous) & 0xFF);
        previous = v;
    }
    return o.bytes;
}

}  // namespace AssetGen
