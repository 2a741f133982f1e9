#include "tools/assetgen/Sounds.h"

#include "tools/assetgen/ModuleWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AssetGen {

namespace {

constexpr double kRate = 44100.0;

// A small deterministic generator, so that noise and melodies are the same every build.
struct Random {
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }
    int Below(int n) { return int(Next() % uint32_t(n)); }
};

double Envelope(double t, double attack, double decay) {
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// One buffer of mono floats with a few voices that add into it.
struct Track {
    std::vector<double> s;
    explicit Track(double seconds) : s(std::size_t(seconds * kRate), 0.0) {}
    // A plucked or struck tone: a sine with a few harmonics and an exponential decay.
    void Tone(double start, double hz, double length, double gain, double decay,
              double bright = 0.3, double glideTo = 0) {
        std::size_t from = std::size_t(start * kRate), n = std::size_t(length * kRate);
        double phase = 0;
        for (std::size_t i = 0; i < n && from + i < s.size(); ++i) {
            double t = i / kRate, f = glideTo > 0 ? hz + (glideTo - hz) * (t / length) : hz;
            phase += 2 * M_PI * f / kRate;
            double v =
                std::sin(phase) + bright * std::sin(2 * phase) + bright * 0.4 * std::sin(3 * phase);
            double fade = std::min(1.0, (length - t) * 200);
            s[from + i] += gain * v * Envelope(t, 0.003, decay) * fade;
        }
    }
    void Noise(double start, double length, double gain, double decay, Random& random,
               double smooth) {
        std::size_t from = std::size_t(start * kRate), n = std::size_t(length * kRate);
        double last = 0;
        for (std::size_t i = 0; i < n && from + i < s.size(); ++i) {
            double t = i / kRate;
            last = last * smooth + (random.Unit() * 2 - 1) * (1 - smooth);
            s[from + i] +=
                gain * last * Envelope(t, 0.002, decay) * std::min(1.0, (length - t) * 200);
        }
    }
};

std::vector<int16_t> Normalised(const std::vector<double>& s, double peakDb) {
    double peak = 1e-9;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    double scale = std::pow(10.0, peakDb / 20.0) * 32767.0 / peak;
    std::vector<int16_t> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(s[i] * scale, -32767.0, 32767.0)));
    return out;
}

}  // namespace

std::vector<int16_t> SoundEffect(int k) {
    Random random{0x9E3779B9u + uint32_t(k) * 7919u};
    Track t(k >= 18 ? 2.6 : 0.6);
    switch (k) {
        case 1:
            t.Tone(0, 1800, 0.04, 1, 0.01, 0.1);
            break;  // click
        case 2:
            t.Tone(0, Midi(79), 0.12, 1, 0.05);
            t.Tone(0.04, Midi(84), 0.1, 0.8, 0.04);
            break;  // select
        case 3:
            t.Tone(0, Midi(76), 0.1, 1, 0.04);
            t.Tone(0.04, Midi(71), 0.1, 0.8, 0.04);
            break;  // untick
        case 4:
            t.Noise(0, 0.08, 1, 0.02, random, 0.4);
            break;  // a soft tap, pitch-neutral
        case 5:
            t.Noise(0, 0.3, 1, 0.12, random, 0.92);
            break;  // swoosh of a card
        case 6:
            t.Tone(0, Midi(88), 0.5, 1, 0.2, 0.1);
            t.Tone(0.08, Midi(93), 0.45, 0.7, 0.2, 0.1);
            break;  // chime
        case 7:
            t.Tone(0, Midi(72), 0.25, 1, 0.08, 0.5, Midi(79));
            break;  // peek
        case 8:
            t.Tone(0, Midi(67), 0.2, 1, 0.06, 0.6);
            t.Noise(0, 0.1, 0.4, 0.03, random, 0.8);
            break;  // take
        case 9:
            t.Tone(0, Midi(74), 0.15, 1, 0.05, 0.4);
            t.Tone(0.07, Midi(81), 0.15, 1, 0.05, 0.4);
            break;  // pick
        case 10:    // rain: many soft drops
            for (int i = 0; i < 40; ++i)
                t.Tone(random.Unit() * 0.9, 2000 + random.Unit() * 2500, 0.03, 0.3, 0.008, 0.0);
            t.Noise(0, 1.0, 0.25, 0.5, random, 0.7);
            break;
        case 11:
            t.Tone(0, Midi(62), 0.5, 1, 0.25, 0.3, Midi(50));
            break;  // lose turn
        case 12:    // rattle of a shaken score card
            for (int i = 0; i < 10; ++i)
                t.Noise(i * 0.05, 0.04, 1, 0.01, random, 0.3);
            break;
        case 13:
            t.Noise(0, 0.12, 1, 0.04, random, 0.6);
            t.Tone(0, 900, 0.05, 0.4, 0.02);
            break;  // flip
        case 14:    // shimmer
            for (int i = 0; i < 6; ++i)
                t.Tone(i * 0.05, Midi(84 + i * 2), 0.5, 0.6, 0.15, 0.05);
            break;
        case 15:
            t.Tone(0, Midi(69), 0.4, 1, 0.12, 0.7);
            break;  // pluck
        case 16:    // glitter
            for (int i = 0; i < 12; ++i)
                t.Tone(random.Unit() * 0.5, Midi(88 + random.Below(12)), 0.3, 0.5, 0.08, 0.0);
            break;
        case 17:  // arpeggio
            for (int i = 0; i < 5; ++i)
                t.Tone(i * 0.08, Midi(72 + (i * 4 + (i > 2 ? 1 : 0)) % 24), 0.4, 0.8, 0.15, 0.3);
            break;
        case 18: {  // win fanfare
            const int notes[] = {67, 72, 76, 79, 76, 79, 84};
            const double at[] = {0, 0.15, 0.3, 0.45, 0.75, 0.9, 1.1};
            for (int i = 0; i < 7; ++i) {
                t.Tone(at[i], Midi(notes[i]), i == 6 ? 1.4 : 0.4, 0.8, i == 6 ? 0.6 : 0.2, 0.5);
                t.Tone(at[i], Midi(notes[i] - 12), i == 6 ? 1.4 : 0.4, 0.3, 0.3, 0.2);
            }
            break;
        }
        default:  // unlock bell
            for (double h : {1.0, 2.01, 2.76, 4.07})
                t.Tone(0, Midi(81) * h, 2.4, 1.0 / h, 0.7, 0.0);
            t.Tone(0.4, Midi(88), 2.0, 0.4, 0.6, 0.0);
            break;
    }
    // Trim the silent tail, keeping a short fade.
    std::size_t end = t.s.size();
    while (end > 100 && std::abs(t.s[end - 1]) < 1e-4)
        --end;
    t.s.resize(end);
    return Normalised(t.s, -3.0);
}

// ---- The composer ----
namespace {

struct Note {
    int bar, step;  // 8 steps of eighth notes per 4/4 bar
    int length;     // in steps
    int pitch;      // MIDI
    int voice;      // 0 melody (plucked), 1 marimba counter, 2 bass, 3 pad, 4 percussion
};

// I-vi-IV-V and friends in a major key, the melody moving by steps over the chord.
std::vector<Note> Compose(uint32_t seed, int bars, int& key) {
    Random random{seed * 2654435761u + 1};
    key = 55 + random.Below(8);
    const int progressions[][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 4, 5, 3}, {5, 3, 0, 4}};
    const int* chords = progressions[random.Below(4)];
    const int scale[] = {0, 2, 4, 5, 7, 9, 11};
    std::vector<Note> notes;
    int degree = 2;
    for (int bar = 0; bar < bars; ++bar) {
        int root = chords[bar % 4];
        auto pitchOf = [&](int d, int octave) {
            int dd = ((d % 7) + 7) % 7;
            return key + octave * 12 + scale[dd] + 12 * ((d - dd) / 7);
        };
        // Pad: the chord's triad, a whole bar; bass: root and fifth.
        for (int i = 0; i < 3; ++i)
            notes.push_back({bar, 0, 8, pitchOf(root + 2 * i, 0), 3});
        notes.push_back({bar, 0, 3, pitchOf(root, -1), 2});
        notes.push_back({bar, 4, 3, pitchOf(root + 4, -1), 2});
        // Melody: eighths and quarters near the last note, landing on chord tones.
        for (int step = 0; step < 8;) {
            int length = random.Below(3) == 0 ? 1 : 2;
            if (step + length > 8)
                length = 8 - step;
            degree += random.Below(5) - 2;
            degree = std::clamp(degree, -2, 9);
            if (step == 0)
                degree = root + 2 * random.Below(3);
            if (random.Below(7) != 0)
                notes.push_back({bar, step, length, pitchOf(degree, 1), 0});
            step += length;
        }
        // Marimba answers on the off-beats in every other bar.
        if (bar % 2 == 1)
            for (int step = 1; step < 8; step += 2)
                notes.push_back({bar, step, 1, pitchOf(root + 2 * ((step / 2) % 3), 1), 1});
        // Light percussion: a soft kick on 1 and 3, a shaker on the eighths.
        for (int step = 0; step < 8; ++step)
            notes.push_back({bar, step, 1, step % 4 == 0 ? 36 : 42, 4});
    }
    return notes;
}

}  // namespace

std::vector<int16_t> ComposeOgg(uint32_t seed, int bars, double tempo) {
    int key = 0;
    std::vector<Note> notes = Compose(seed, bars, key);
    double stepSeconds = 60.0 / tempo / 2;
    double length = bars * 8 * stepSeconds;
    Track left(length + 3), right(length + 3);
    Random random{seed ^ 0xABCDEFu};
    for (const Note& n : notes) {
        double at = (n.bar * 8 + n.step) * stepSeconds, dur = n.length * stepSeconds;
        double hz = Midi(n.pitch);
        switch (n.voice) {
            case 0:
                left.Tone(at, hz, dur + 0.6, 0.22, 0.35, 0.6);
                right.Tone(at, hz, dur + 0.6, 0.16, 0.35, 0.6);
                break;
            case 1:
                right.Tone(at, hz, 0.5, 0.16, 0.12, 0.1);
                left.Tone(at, hz, 0.5, 0.08, 0.12, 0.1);
                break;
            case 2:
                left.Tone(at, hz, dur, 0.3, 0.5, 0.2);
                right.Tone(at, hz, dur, 0.3, 0.5, 0.2);
                break;
            case 3:
                left.Tone(at, hz, dur, 0.05, 2.0, 0.0);
                right.Tone(at, hz * 1.003, dur, 0.05, 2.0, 0.0);
                break;
            default:
                if (n.pitch == 36) {
                    left.Tone(at, 70, 0.2, 0.3, 0.06, 0.0, 45);
                    right.Tone(at, 70, 0.2, 0.3, 0.06, 0.0, 45);
                } else {
                    left.Noise(at, 0.05, 0.05, 0.015, random, 0.2);
                    right.Noise(at, 0.05, 0.04, 0.015, random, 0.2);
                }
                break;
        }
    }
    // Wrap the ringing tail onto the start, so the loop has no seam.
    std::size_t n = std::size_t(length * kRate);
    for (Track* t : {&left, &right}) {
        for (std::size_t i = n; i < t->s.size(); ++i)
            t->s[i - n] += t->s[i];
        t->s.resize(n);
    }
    std::vector<double> both(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        both[2 * i] = left.s[i];
        both[2 * i + 1] = right.s[i];
    }
    return Normalised(both, -3.0);
}

// ---- The composed module ----
namespace {

// A short looping sample of each voice: one cycle repeated, 8-bit delta encoded.
std::vector<int8_t> VoiceSample(int voice, std::size_t& loopStart, std::size_t& loopLength) {
    const std::size_t cycle = 64;
    std::vector<int8_t> s;
    Random random{uint32_t(voice + 11)};
    std::size_t total = voice == 4 ? 2048 : cycle * 32;
    for (std::size_t i = 0; i < total; ++i) {
        double p = 2 * M_PI * double(i % cycle) / cycle, v;
        if (voice == 4)
            v = (random.Unit() * 2 - 1) * std::exp(-double(i) / 300);
        else if (voice == 0)
            v = 0.6 * std::sin(p) + 0.3 * std::sin(2 * p) + 0.1 * std::sin(3 * p);
        else if (voice == 1)
            v = 0.8 * std::sin(p) + 0.15 * std::sin(4 * p);
        else if (voice == 2)
            v = 0.7 * std::sin(p) + 0.25 * std::sin(2 * p);
        else
            v = 0.5 * std::sin(p) + 0.2 * std::sin(3 * p);
        s.push_back(int8_t(std::lround(v * 100)));
    }
    loopStart = voice == 4 ? 0 : cycle * 16;
    loopLength = voice == 4 ? 0 : cycle * 16;
    return s;
}

}  // namespace

std::vector<uint8_t> ComposeXm(uint32_t seed, int bars, double tempo, const std::string& title) {
    int key = 0;
    std::vector<Note> notes = Compose(seed, bars, key);
    const int rowsPerBar = 16, barsPerPattern = 4;
    int patterns = (bars + barsPerPattern - 1) / barsPerPattern;
    XmModule module;
    module.title = title;
    module.channels = 8;
    // Six ticks a row at the piece's tempo: four rows to a beat.
    module.tempo = 6;
    module.bpm = int(std::lround(tempo));
    // Patterns: 64 rows, one channel per voice part (melody, marimba, bass, 3 pad, perc).
    for (int p = 0; p < patterns; ++p) {
        module.orders.push_back(p);
        XmPattern pattern;
        pattern.rows.assign(rowsPerBar * barsPerPattern, std::vector<XmCell>(module.channels));
        int padSlot[64] = {0};
        for (const Note& n : notes) {
            if (n.bar / barsPerPattern != p)
                continue;
            int row = (n.bar % barsPerPattern) * rowsPerBar + n.step * 2;
            int channel = n.voice == 0   ? 0
                          : n.voice == 1 ? 1
                          : n.voice == 2 ? 2
                          : n.voice == 3 ? 3 + padSlot[row]++ % 3
                                         : 6;
            // XM note 49 is C-4, MIDI 60.
            int note = std::clamp(n.pitch - 11, 1, 96);
            if (n.voice == 4)
                channel = n.pitch == 36 ? 6 : 7;
            pattern.rows[row][channel] = {note, n.voice + 1};
        }
        module.patterns.push_back(std::move(pattern));
    }
    const char* names[] = {"pluck", "marimba", "bass", "pad", "shaker"};
    for (int voice = 0; voice < 5; ++voice) {
        XmInstrument instrument;
        instrument.name = names[voice];
        std::size_t loopStart, loopLength;
        instrument.sample = VoiceSample(voice, loopStart, loopLength);
        instrument.loopStart = uint32_t(loopStart);
        instrument.loopLength = uint32_t(loopLength);
        // Volume envelope: a pluck decays, the pad holds.
        instrument.volumeEnvelope = {{0, 64},
                                     {voice == 3 ? 64 : 8, voice == 3 ? 48 : 40},
                                     {voice == 3 ? 128 : 40, voice == 3 ? 40 : 0}};
        instrument.volumeSustain = 1;
        instrument.volumeEnvelopeFlags = voice == 3 ? 3 : 1;  // on (and sustain for the pad)
        instrument.fadeOut = 0x200;
        instrument.volume = voice == 4 ? 40 : 48;
        // A 64-sample cycle at C-4's 8363 Hz sounds an octave low: one octave up.
        instrument.relativeNote = 12;
        module.instruments.push_back(std::move(instrument));
    }
    return WriteXm(module);
}

}  // namespace AssetGen
