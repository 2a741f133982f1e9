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

// How long a tone or a noise takes to fade out at its end: 20 ms, or a quarter of a
// short one, so that it stops without a click.
double EndFade(double length) {
    return std::min(0.02, length / 4);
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
            double fade = std::min(1.0, (length - t) / EndFade(length));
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
            s[from + i] += gain * last * Envelope(t, 0.002, decay) *
                           std::min(1.0, (length - t) / EndFade(length));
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

// A second-order filter (the usual "cookbook" biquad), run sample by sample.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    static Biquad Make(double hz, double q, int kind) {  // 0 low-pass, 1 high-pass, 2 band-pass
        double w = 2 * M_PI * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        double a0 = 1 + alpha;
        Biquad f;
        if (kind == 0) {
            f.b0 = f.b2 = (1 - c) / 2 / a0;
            f.b1 = (1 - c) / a0;
        } else if (kind == 1) {
            f.b0 = f.b2 = (1 + c) / 2 / a0;
            f.b1 = -(1 + c) / a0;
        } else {
            f.b0 = alpha / a0;
            f.b1 = 0;
            f.b2 = -alpha / a0;
        }
        f.a1 = -2 * c / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
};

// A card slid over another or over the cloth: paper friction, a band of noise around
// `hz` that swells and fades, with the grain of the card in it; nothing bright.
void CardSlide(Track& t, double start, double length, double gain, double hz, Random& random) {
    Biquad high = Biquad::Make(hz * 0.5, 0.7, 1), band = Biquad::Make(hz, 0.8, 2);
    Biquad low1 = Biquad::Make(4500, 0.7, 0), low2 = Biquad::Make(4500, 0.7, 0);
    std::size_t from = std::size_t(start * kRate), n = std::size_t(length * kRate);
    double grain = 0;
    for (std::size_t i = 0; i < n && from + i < t.s.size(); ++i) {
        double x = double(i) / double(n);
        // A quick swell, then a longer fade as the card slows.
        double envelope = x < 0.25 ? std::sin(M_PI / 2 * x / 0.25)
                                   : std::pow(std::cos(M_PI / 2 * (x - 0.25) / 0.75), 2);
        grain = grain * 0.995 + (random.Unit() - 0.5) * 0.05;
        double noise = random.Unit() * 2 - 1;
        double v = low2.Run(low1.Run(band.Run(high.Run(noise))));
        t.s[from + i] += gain * v * envelope * (1 + 4 * grain);
    }
}

// The card landing: a soft, low knock of the table under it and a dull click of its edge.
void CardTap(Track& t, double start, double gain, double bodyHz, Random& random) {
    Biquad low1 = Biquad::Make(2500, 0.7, 0), low2 = Biquad::Make(2500, 0.7, 0);
    std::size_t from = std::size_t(start * kRate), n = std::size_t(0.08 * kRate);
    for (std::size_t i = 0; i < n && from + i < t.s.size(); ++i) {
        double time = i / kRate;
        double body = std::sin(2 * M_PI * bodyHz * time) * std::exp(-time / 0.014) *
                      (1 - std::exp(-time / 0.0008));
        double click = low2.Run(low1.Run(random.Unit() * 2 - 1)) * std::exp(-time / 0.004);
        t.s[from + i] += gain * (0.8 * body + 1.6 * click);
    }
}

// Cuts the tail that has died away below -60 dB of the peak and fades the end to
// silence, so that no effect stops on a step.
void FadeOut(std::vector<double>& s) {
    double peak = 1e-9;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    std::size_t end = s.size();
    while (end > 1 && std::abs(s[end - 1]) < peak * 1e-3)
        --end;
    end = std::min(s.size(), end + std::size_t(0.01 * kRate));
    s.resize(end);
    std::size_t fade = std::min(std::size_t(0.03 * kRate), end / 4);
    for (std::size_t i = 0; i < fade; ++i) {
        double w = std::cos(M_PI / 2 * double(i + 1) / double(fade));
        s[end - fade + i] *= w * w;
    }
}

}  // namespace

std::vector<int16_t> SoundEffect(int k) {
    Random random{0x9E3779B9u + uint32_t(k) * 7919u};
    // Room for the longest effect's ringing; FadeOut trims each to its own length.
    Track t(3.0);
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
            CardTap(t, 0, 1, 260, random);
            break;  // a soft tap, the volume's sample: a card laid down
        case 5:     // a card moved: slid, then laid down
            CardSlide(t, 0, 0.12, 0.6, 1700, random);
            CardTap(t, 0.1, 0.9, 200, random);
            break;
        case 6:
            t.Tone(0, Midi(88), 0.5, 1, 0.2, 0.1);
            t.Tone(0.08, Midi(93), 0.45, 0.7, 0.2, 0.1);
            break;  // chime
        case 7:
            t.Tone(0, Midi(72), 0.25, 1, 0.08, 0.5, Midi(79));
            break;  // peek
        case 8:
            t.Tone(0, Midi(67), 0.2, 1, 0.06, 0.6);
            CardSlide(t, 0, 0.09, 0.5, 2100, random);
            break;  // take: a card drawn away
        case 9:
            t.Tone(0, Midi(74), 0.15, 1, 0.05, 0.4);
            t.Tone(0.07, Midi(81), 0.15, 1, 0.05, 0.4);
            break;  // pick
        case 10:    // rain: many soft drops over a hush that dies away
            for (int i = 0; i < 40; ++i)
                t.Tone(random.Unit() * 0.9, 2000 + random.Unit() * 2500, 0.03, 0.3, 0.008, 0.0);
            t.Noise(0, 1.3, 0.25, 0.3, random, 0.7);
            break;
        case 11:
            t.Tone(0, Midi(62), 0.5, 1, 0.25, 0.3, Midi(50));
            break;  // lose turn
        case 12:    // rattle of a shaken score card
            for (int i = 0; i < 10; ++i)
                t.Noise(i * 0.05, 0.04, 1, 0.01, random, 0.3);
            break;
        case 13:  // flip: a card turned over, a flick and a lighter knock
            CardSlide(t, 0, 0.05, 0.6, 2500, random);
            CardTap(t, 0.04, 0.7, 300, random);
            break;
        case 14:  // shimmer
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
    FadeOut(t.s);
    return Normalised(t.s, -3.0);
}

// ---- The composer ----
namespace {

struct Note {
    int bar, step;    // steps are eighth notes: beats x steps a beat to the bar
    int length;       // in steps
    int pitch;        // MIDI
    int voice;        // 0 tune, 1 counter-melody, 2 bass, 3 chords, 4 drums
    double velocity;  // 0..1
};

constexpr int kScales[4][7] = {
    {0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 10}, {0, 2, 3, 5, 7, 9, 10}, {0, 2, 4, 5, 7, 9, 10}};
// Chords by scale degree, four bars a phrase: the first strain's and the second's.
constexpr int kProgressions[4][2][4] = {
    {{0, 5, 3, 4}, {3, 4, 0, 4}},  // major: I vi IV V, IV V I V
    {{0, 5, 6, 0}, {2, 6, 3, 4}},  // minor: i VI VII i, III VII iv v
    {{0, 3, 0, 6}, {2, 3, 6, 0}},  // dorian: i IV i VII, III IV VII i
    {{0, 6, 3, 0}, {3, 6, 0, 4}},  // mixolydian: I VII IV I, IV VII I v
};

int StepsPerBar(const MusicStyle& style) {
    return style.beats * style.stepsPerBeat;
}

// One strain of the tune: four bars as (bar, step, length, scale degree) from the seed,
// moving by steps and landing on the chord's notes on each bar's first beat.
struct TuneNote {
    int bar, step, length, degree;
};
std::vector<TuneNote> Strain(Random& random, const MusicStyle& style, const int* chords) {
    std::vector<TuneNote> tune;
    const int perBeat = style.stepsPerBeat;
    int degree = 2;
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < style.beats; ++beat) {
            int step = beat * perBeat;
            bool last = bar == 3 && beat >= style.beats - (style.beats > 2 ? 2 : 1);
            if (last) {  // the phrase ends on a held chord note
                if (beat == style.beats - (style.beats > 2 ? 2 : 1)) {
                    int length = (style.beats - beat) * perBeat;
                    tune.push_back({bar, step, length, chords[3] + 2 * random.Below(2)});
                }
                continue;
            }
            // A beat is one note, or runs in eighths (a jig's three, a reel's two), or
            // in compound time a long and a short.
            std::vector<int> cell;
            if (random.Unit() < style.busy)
                cell.assign(perBeat, 1);
            else if (perBeat == 3 && random.Below(2) == 0)
                cell = {2, 1};
            else
                cell = {perBeat};
            for (int length : cell) {
                if (step == beat * perBeat && beat == 0) {
                    // The bar's first note: the chord note nearest the tune.
                    int best = chords[bar], bestGap = 99;
                    for (int octave = -7; octave <= 7; octave += 7)
                        for (int i = 0; i < 3; ++i) {
                            int d = chords[bar] + 2 * i + octave;
                            if (std::abs(d - degree) < bestGap && d >= -2 && d <= 9) {
                                best = d;
                                bestGap = std::abs(d - degree);
                            }
                        }
                    degree = best;
                } else {  // a step or a skip, up or down: a tune seldom stands still
                    int move = random.Below(4);
                    degree = std::clamp(degree + (move < 2 ? move - 2 : move - 1), -2, 9);
                }
                if (random.Below(12) != 0 || step == 0)
                    tune.push_back({bar, step, length, degree});
                step += length;
            }
        }
    }
    return tune;
}

// A piece in the sections of a folk tune: the first strain twice, softly, the second
// twice, fuller, with a counter-melody; then again. Every note gets a velocity from its
// section, its place in the bar and a little play.
std::vector<Note> Compose(uint32_t seed, int bars, const MusicStyle& style) {
    Random random{seed * 2654435761u + 1};
    const int mode = std::clamp(style.mode, 0, 3);
    const int* scale = kScales[mode];
    const int perBar = StepsPerBar(style), perBeat = style.stepsPerBeat;
    const int* progression[2] = {kProgressions[mode][0], kProgressions[mode][1]};
    std::vector<TuneNote> strains[2] = {Strain(random, style, progression[0]),
                                        Strain(random, style, progression[1])};
    auto pitchOf = [&](int d, int octave) {
        int dd = ((d % 7) + 7) % 7;
        return style.key + octave * 12 + scale[dd] + 12 * ((d - dd) / 7);
    };
    std::vector<Note> notes;
    for (int bar = 0; bar < bars; ++bar) {
        // Eight-bar sections; a piece of two or four bars is one strain.
        const int section = (bar / 8) % 2, inPhrase = bar % 4;
        const int root = progression[section][inPhrase];
        // The first strain quieter, the second full; each phrase swells to its third bar.
        double level = (section == 0 ? 0.58 : 1.0) * (0.9 + 0.1 * std::sin(M_PI * inPhrase / 3.0));
        if (bars <= 4)
            level = 0.85 + 0.15 * bar / std::max(1, bars - 1);
        auto accent = [&](int step) { return step == 0 ? 1.0 : step % perBeat == 0 ? 0.85 : 0.72; };
        auto play = [&]() { return 0.94 + 0.06 * random.Unit(); };
        for (const TuneNote& n : strains[section]) {
            if (n.bar != inPhrase)
                continue;
            notes.push_back(
                {bar, n.step, n.length, pitchOf(n.degree, 1), 0, level * accent(n.step) * play()});
        }
        // Chords and bass, by the accompaniment's pattern.
        if (style.accompaniment == 1) {  // bass on the one, the chord on the other beats
            notes.push_back({bar, 0, perBeat, pitchOf(root, -1), 2, level});
            for (int beat = 1; beat < style.beats; ++beat)
                for (int i = 0; i < 3; ++i)
                    notes.push_back({bar, beat * perBeat, perBeat, pitchOf(root + 2 * i, 0), 3,
                                     level * 0.8 * play()});
        } else if (style.accompaniment == 2) {  // broken chords in eighths over the bass
            notes.push_back({bar, 0, perBar / 2, pitchOf(root, -1), 2, level});
            notes.push_back({bar, perBar / 2, perBar / 2, pitchOf(root + 4, -1), 2, level * 0.9});
            for (int step = 0; step < perBar; ++step) {
                const int order[] = {0, 2, 4, 2};
                notes.push_back({bar, step, 1, pitchOf(root + order[step % 4], 0), 3,
                                 level * accent(step) * 0.8});
            }
        } else {  // held chords, bass on the root and the fifth
            for (int i = 0; i < 3; ++i)
                notes.push_back({bar, 0, perBar, pitchOf(root + 2 * i, 0), 3, level});
            notes.push_back({bar, 0, perBar / 2, pitchOf(root, -1), 2, level});
            notes.push_back({bar, perBar / 2, perBar / 2, pitchOf(root + 4, -1), 2, level * 0.9});
        }
        // The counter-melody answers on the off-beats in the second strain only.
        if (section == 1 || bars <= 4)
            for (int step = 1; step < perBar; step += 2)
                notes.push_back(
                    {bar, step, 1, pitchOf(root + 2 * ((step / 2) % 3), 1), 1, level * 0.8});
        // Drums: a kick on the strong beats; a drum on the back beats when driving; a
        // shaker on the eighths, only in the second strain when soft.
        if (style.drums > 0) {
            for (int step = 0; step < perBar; ++step) {
                bool strong = step % (perBeat * (style.beats == 4 ? 2 : style.beats)) == 0;
                bool back = step % perBeat == 0 && !strong;
                if (strong)
                    notes.push_back({bar, step, 1, 36, 4, level});
                else if (back && style.drums == 2)
                    notes.push_back({bar, step, 1, 38, 4, level * 0.8});
                if (section == 1 || style.drums == 2)
                    notes.push_back({bar, step, 1, 42, 4, level * accent(step)});
            }
        }
    }
    return notes;
}

// An instrument for the Ogg pieces: harmonics, and how a note starts, decays, wavers
// and ends.
struct Timbre {
    double harmonics[8];
    double attack, decay, release;  // seconds; decay 0 holds the note
    double vibrato;                 // depth as a share of the pitch, at 5.5 Hz
};

const Timbre kTimbres[] = {
    {{1, 0.5, 0.25, 0.12, 0.05, 0, 0, 0}, 0.003, 0.35, 0.05, 0},            // 0 pluck
    {{1, 0.5, 0.33, 0.25, 0.2, 0.16, 0.12, 0.09}, 0.04, 2.0, 0.08, 0.004},  // 1 fiddle
    {{1, 0.12, 0.04, 0, 0, 0, 0, 0}, 0.03, 3.0, 0.06, 0.003},               // 2 whistle
    {{1, 0.1, 0.45, 0.05, 0.3, 0.03, 0.18, 0}, 0.025, 3.0, 0.06, 0},        // 3 reed
    {{1, 0, 0, 0.25, 0, 0, 0, 0}, 0.002, 0.12, 0.03, 0},                    // 4 marimba
    {{1, 0.35, 0.1, 0, 0, 0, 0, 0}, 0.004, 0.5, 0.05, 0},                   // 5 bass
    {{1, 0.2, 0.05, 0, 0, 0, 0, 0}, 0.25, 0, 0.35, 0},                      // 6 soft pad
};

// Two channels that the voices add into, each voice at its own place left to right.
struct Stereo {
    std::vector<double> left, right;
    explicit Stereo(std::size_t n) : left(n, 0.0), right(n, 0.0) {}
    // One note of a timbre: its harmonics by the sine recurrence, one sine and cosine a
    // sample, so that a long piece renders quickly.
    void Play(double start, double hz, double length, double gain, double pan, const Timbre& t) {
        std::size_t from = std::size_t(start * kRate);
        std::size_t held = std::size_t(length * kRate), n = held + std::size_t(t.release * kRate);
        double gl = gain * std::sqrt(0.5 * (1 - pan)), gr = gain * std::sqrt(0.5 * (1 + pan));
        double fall = t.decay > 0 ? std::exp(-1.0 / (t.decay * kRate)) : 1.0, level = 1;
        double phase = 0;
        int count = 8;
        while (count > 1 && (t.harmonics[count - 1] == 0 || hz * count > 18000))
            --count;
        for (std::size_t i = 0; i < n && from + i < left.size(); ++i) {
            double time = i / kRate;
            double wobble = t.vibrato > 0 ? 1 + t.vibrato * std::min(1.0, time * 4) *
                                                    std::sin(2 * M_PI * 5.5 * time)
                                          : 1;
            phase += 2 * M_PI * hz * wobble / kRate;
            double s1 = std::sin(phase), c2 = 2 * std::cos(phase);
            double previous = 0, current = s1, v = t.harmonics[0] * s1;
            for (int k = 1; k < count; ++k) {
                double next = c2 * current - previous;
                previous = current;
                current = next;
                v += t.harmonics[k] * current;
            }
            double envelope = std::min(1.0, time / t.attack) * level;
            if (i >= held)
                envelope *= std::pow(std::cos(M_PI / 2 * double(i - held) / double(n - held)), 2);
            level *= fall;
            left[from + i] += gl * v * envelope;
            right[from + i] += gr * v * envelope;
        }
    }
    void Drum(double start, int pitch, double gain, Random& random) {
        std::size_t from = std::size_t(start * kRate), n = std::size_t(0.25 * kRate);
        Biquad high = Biquad::Make(pitch == 42 ? 6000 : 400, 0.7, 1);
        Biquad low = Biquad::Make(pitch == 42 ? 11000 : 2500, 0.7, 0);
        double phase = 0;
        for (std::size_t i = 0; i < n && from + i < left.size(); ++i) {
            double time = i / kRate, v;
            double noise = low.Run(high.Run(random.Unit() * 2 - 1));
            if (pitch == 36) {  // a soft kick: a falling low tone
                phase += 2 * M_PI * (45 + 45 * std::exp(-time / 0.03)) / kRate;
                v = 0.9 * std::sin(phase) * std::exp(-time / 0.07);
            } else if (pitch == 38) {  // a hand drum: a lower knock and some skin
                phase += 2 * M_PI * (110 + 50 * std::exp(-time / 0.02)) / kRate;
                v = 0.6 * std::sin(phase) * std::exp(-time / 0.06) +
                    0.3 * noise * std::exp(-time / 0.03);
            } else {  // a shaker
                v = 0.25 * noise * std::exp(-time / 0.015);
            }
            v *= std::min(1.0, time / 0.001) * std::min(1.0, (0.25 - time) * 100);
            left[from + i] += gain * v * (pitch == 42 ? 0.8 : 1.0);
            right[from + i] += gain * v;
        }
    }
};

}  // namespace

double MusicSeconds(const MusicStyle& style, int bars) {
    return bars * style.beats * 60.0 / style.tempo;
}

std::vector<int16_t> ComposeOgg(uint32_t seed, int bars, const MusicStyle& style) {
    std::vector<Note> notes = Compose(seed, bars, style);
    const double stepSeconds = 60.0 / style.tempo / style.stepsPerBeat;
    const double length = MusicSeconds(style, bars);
    const std::size_t n = std::size_t(length * kRate);
    // Room for the longest ringing past the end: a bar of held chord and its release.
    Stereo out(n + std::size_t((StepsPerBar(style) * stepSeconds + 3) * kRate));
    Random random{seed ^ 0xABCDEFu};
    const Timbre& lead = kTimbres[std::clamp(style.lead, 0, 3)];
    const bool sustained = style.lead != 0;
    for (const Note& note : notes) {
        double at = (note.bar * StepsPerBar(style) + note.step) * stepSeconds;
        double dur = note.length * stepSeconds, hz = Midi(note.pitch), v = note.velocity;
        switch (note.voice) {
            case 0:  // a plucked tune rings on; a bowed or blown one holds its note
                out.Play(at, hz, sustained ? dur * 0.92 : dur + 0.5, 0.2 * v, -0.25, lead);
                break;
            case 1:
                out.Play(at, hz, 0.12, 0.13 * v, 0.45, kTimbres[4]);
                break;
            case 2:
                out.Play(at, hz, dur * 0.9, 0.3 * v, 0, kTimbres[5]);
                break;
            case 3:
                if (style.accompaniment == 0)
                    out.Play(at, hz, dur, 0.05 * v, 0.2, kTimbres[6]);
                else  // short chords on the reed or a plucked chord
                    out.Play(at, hz, dur * 0.6, (style.accompaniment == 1 ? 0.045 : 0.05) * v, 0.3,
                             kTimbres[style.accompaniment == 1 ? 3 : 0]);
                break;
            default:
                out.Drum(at, note.pitch, 0.3 * v, random);
                break;
        }
    }
    // Wrap the ringing tail onto the start, so the loop has no seam.
    for (std::vector<double>* s : {&out.left, &out.right}) {
        for (std::size_t i = n; i < s->size(); ++i)
            (*s)[i % n] += (*s)[i];
        s->resize(n);
    }
    std::vector<double> both(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        both[2 * i] = out.left[i];
        both[2 * i + 1] = out.right[i];
    }
    return Normalised(both, -3.0);
}

// ---- The composed module ----
namespace {

// A short looping sample of each voice: one cycle repeated, 8-bit delta encoded. The
// tune's cycle has the harmonics of the piece's lead instrument.
std::vector<int8_t> VoiceSample(int voice, const MusicStyle& style, std::size_t& loopStart,
                                std::size_t& loopLength) {
    const std::size_t cycle = 64;
    std::vector<int8_t> s;
    Random random{uint32_t(voice + 11)};
    std::size_t total = voice == 4 ? 2048 : cycle * 32;
    const double* harmonics = voice == 0   ? kTimbres[std::clamp(style.lead, 0, 3)].harmonics
                              : voice == 1 ? kTimbres[4].harmonics
                              : voice == 2 ? kTimbres[5].harmonics
                                           : kTimbres[3].harmonics;
    // One cycle of the harmonics (six: a 64-sample cycle holds them cleanly), scaled to
    // fill the 8-bit range.
    double wave[cycle], peak = 1e-9;
    for (std::size_t i = 0; i < cycle; ++i) {
        double p = 2 * M_PI * double(i) / cycle, v = 0;
        for (int h = 0; h < 6; ++h)
            v += harmonics[h] * std::sin((h + 1) * p);
        wave[i] = v;
        peak = std::max(peak, std::abs(v));
    }
    for (std::size_t i = 0; i < total; ++i) {
        double v = voice == 4 ? (random.Unit() * 2 - 1) * std::exp(-double(i) / 300)
                              : wave[i % cycle] / peak;
        s.push_back(int8_t(std::lround(v * 118)));
    }
    loopStart = voice == 4 ? 0 : cycle * 16;
    loopLength = voice == 4 ? 0 : cycle * 16;
    return s;
}

}  // namespace

std::vector<uint8_t> ComposeXm(uint32_t seed, int bars, const MusicStyle& style,
                               const std::string& title) {
    std::vector<Note> notes = Compose(seed, bars, style);
    // Two rows to an eighth, four bars to a pattern.
    const int rowsPerBar = StepsPerBar(style) * 2, barsPerPattern = 4;
    int patterns = (bars + barsPerPattern - 1) / barsPerPattern;
    XmModule module;
    module.title = title;
    module.channels = 8;
    // Six ticks a row, a row 2.5 x 6 / bpm seconds: an eighth (two rows) at the piece's
    // tempo.
    module.tempo = 6;
    module.bpm = std::clamp(int(std::lround(style.tempo * style.stepsPerBeat / 2)), 32, 255);
    // Patterns: one channel per voice part (tune, counter, bass, 3 chord notes, 2 drums).
    for (int p = 0; p < patterns; ++p) {
        module.orders.push_back(p);
        XmPattern pattern;
        pattern.rows.assign(rowsPerBar * barsPerPattern, std::vector<XmCell>(module.channels));
        std::vector<int> chordSlot(pattern.rows.size(), 0);
        for (const Note& n : notes) {
            if (n.bar / barsPerPattern != p)
                continue;
            int row = (n.bar % barsPerPattern) * rowsPerBar + n.step * 2;
            int channel = n.voice == 0    ? 0
                          : n.voice == 1  ? 1
                          : n.voice == 2  ? 2
                          : n.voice == 3  ? 3 + chordSlot[row]++ % 3
                          : n.pitch == 36 ? 6
                                          : 7;
            // XM note 49 is C-4, MIDI 60.
            int note = std::clamp(n.pitch - 11, 1, 96);
            int volume = int(std::lround(64 * std::clamp(n.velocity, 0.0, 1.0)));
            pattern.rows[row][channel] = {note, n.voice + 1, volume};
        }
        module.patterns.push_back(std::move(pattern));
    }
    const char* names[] = {"tune", "counter", "bass", "chords", "drum"};
    for (int voice = 0; voice < 5; ++voice) {
        XmInstrument instrument;
        instrument.name = names[voice];
        std::size_t loopStart, loopLength;
        instrument.sample = VoiceSample(voice, style, loopStart, loopLength);
        instrument.loopStart = uint32_t(loopStart);
        instrument.loopLength = uint32_t(loopLength);
        // Volume envelopes: a bowed tune swells in and fades over a beat or two, the
        // chords are short stabs, the others decay like plucks.
        if (voice == 0 && style.lead != 0)
            instrument.volumeEnvelope = {{0, 20}, {3, 64}, {24, 48}, {60, 0}};
        else if (voice == 3)
            instrument.volumeEnvelope = {{0, 48}, {6, 40}, {16, 0}};
        else
            instrument.volumeEnvelope = {{0, 64}, {8, 40}, {40, 0}};
        instrument.volumeEnvelopeFlags = 1;
        instrument.fadeOut = 0x200;
        instrument.volume = voice == 4 ? 40 : voice == 3 ? 28 : voice == 0 ? 60 : 52;
        // A 64-sample cycle at C-4's 8363 Hz sounds an octave low: one octave up.
        instrument.relativeNote = 12;
        module.instruments.push_back(std::move(instrument));
    }
    return WriteXm(module);
}

}  // namespace AssetGen
