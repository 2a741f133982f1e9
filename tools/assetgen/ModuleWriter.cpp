#include "tools/assetgen/ModuleWriter.h"

#include <algorithm>
#include <cmath>

namespace AssetGen {

namespace {

// Little-endian fields, as the format stores them.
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
    void Append(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
};

constexpr int kInstrumentHeaderSize = 263;
constexpr int kSampleHeaderSize = 40;
constexpr int kEnvelopePoints = 12;

// Packed cells: a flag byte with bit 7 set names the fields that follow (bit 0 note,
// bit 1 instrument, bit 2 volume column); 0x80 alone is an empty cell.
std::vector<uint8_t> PackedCells(const XmPattern& pattern, int channels) {
    Out data;
    for (const std::vector<XmCell>& row : pattern.rows) {
        for (int c = 0; c < channels; ++c) {
            XmCell cell = c < static_cast<int>(row.size()) ? row[c] : XmCell{};
            const bool volume = cell.volume >= 0;
            data.U8(0x80 | (cell.note ? 0x01 : 0) | (cell.instrument ? 0x02 : 0) |
                    (volume ? 0x04 : 0));
            if (cell.note)
                data.U8(cell.note);
            if (cell.instrument)
                data.U8(cell.instrument);
            // The volume column's 0x10..0x50 set the note's volume 0..64.
            if (volume)
                data.U8(0x10 + std::min(cell.volume, 64));
        }
    }
    return data.bytes;
}

void WriteInstrument(Out& o, const XmInstrument& instrument) {
    const size_t start = o.bytes.size();
    o.U32(kInstrumentHeaderSize);
    o.Text(instrument.name, 22);
    o.U8(0);   // type
    o.U16(1);  // samples
    o.U32(kSampleHeaderSize);
    o.Zeros(96);  // every note plays sample 0
    const int points =
        std::min(static_cast<int>(instrument.volumeEnvelope.size()), kEnvelopePoints);
    for (int i = 0; i < kEnvelopePoints; ++i) {
        o.U16(i < points ? instrument.volumeEnvelope[i].tick : 0);
        o.U16(i < points ? instrument.volumeEnvelope[i].value : 0);
    }
    o.Zeros(48);  // no panning envelope
    o.U8(points);
    o.U8(0);  // panning points
    o.U8(instrument.volumeSustain);
    o.Zeros(5);  // volume loop points; panning sustain and loop points
    o.U8(instrument.volumeEnvelopeFlags);
    o.U8(0);     // panning envelope off
    o.Zeros(4);  // no vibrato
    o.U16(instrument.fadeOut);
    o.Zeros(kInstrumentHeaderSize - (o.bytes.size() - start));  // reserved

    o.U32(static_cast<uint32_t>(instrument.sample.size()));  // length in bytes (8-bit)
    o.U32(instrument.loopStart);
    o.U32(instrument.loopLength);
    o.U8(instrument.volume);
    o.U8(instrument.finetune);
    o.U8(instrument.loopLength ? 1 : 0);  // forward loop or none, 8-bit
    o.U8(instrument.panning);
    o.U8(instrument.relativeNote);
    o.U8(0);  // reserved
    o.Text(instrument.name, 22);
    // 8-bit delta-coded samples.
    int previous = 0;
    for (int8_t v : instrument.sample) {
        o.U8((v - previous) & 0xFF);
        previous = v;
    }
}

}  // namespace

std::vector<uint8_t> WriteXm(const XmModule& module) {
    const int orders = std::min(static_cast<int>(module.orders.size()), 256);
    Out o;
    o.Text("Extended Module: ", 17);
    o.Text(module.title, 20);
    o.U8(0x1A);
    o.Text(module.tracker, 20);
    o.U16(0x0104);
    o.U32(276);  // header size, from this field to the end of the order table
    o.U16(orders);
    o.U16(0);  // restart position
    o.U16(module.channels);
    o.U16(static_cast<int>(module.patterns.size()));
    o.U16(static_cast<int>(module.instruments.size()));
    o.U16(1);  // linear frequency table
    o.U16(module.tempo);
    o.U16(module.bpm);
    for (int i = 0; i < 256; ++i)
        o.U8(i < orders ? module.orders[i] : 0);

    for (const XmPattern& pattern : module.patterns) {
        std::vector<uint8_t> data = PackedCells(pattern, module.channels);
        o.U32(9);  // pattern header length
        o.U8(0);   // packing type
        o.U16(static_cast<int>(pattern.rows.size()));
        o.U16(static_cast<int>(data.size()));
        o.Append(data);
    }
    for (const XmInstrument& instrument : module.instruments)
        WriteInstrument(o, instrument);
    return o.bytes;
}

std::vector<uint8_t> XmFile(const XmSpec& spec) {
    constexpr int kSampleFrames = 64;  // one cycle, looped
    const int orders = std::clamp(spec.orders, 1, 256);
    const int rows = std::clamp(spec.rows, 1, 256);
    XmModule module;
    module.title = "tamo assetgen";
    module.channels = 2;
    module.tempo = spec.tempo;
    module.bpm = spec.bpm;
    for (int p = 0; p < orders; ++p) {
        module.orders.push_back(p);
        // A note with instrument 1 on channel 0 in the first row, every other cell empty.
        XmPattern pattern;
        pattern.rows.assign(rows, std::vector<XmCell>(module.channels));
        pattern.rows[0][0] = {std::clamp(spec.firstNote + 2 * p, 1, 96), 1};
        module.patterns.push_back(std::move(pattern));
    }
    XmInstrument sine;
    sine.name = "sine";
    for (int i = 0; i < kSampleFrames; ++i)
        sine.sample.push_back(
            static_cast<int8_t>(std::lround(100.0 * std::sin(2 * M_PI * i / kSampleFrames))));
    sine.loopLength = kSampleFrames;
    module.instruments.push_back(std::move(sine));
    return WriteXm(module);
}

}  // namespace AssetGen
