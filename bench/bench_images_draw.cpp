// Software fills and image draws of MemoryImage against pixman on the same pixels.
// Each case exists at 16x16, 64x64, 256x256 and 800x600 as "<Case>_<size>/ours" and
// "<Case>_<size>/reference", so scripts/bench-ratio prints ours / pixman per row.
//
// Our images are straight ARGB and pixman's are premultiplied, so pixman gets the
// premultiplied form of the very same source and destination words, made before the
// timing starts. Each reference is what a pixman user would write for the draw, in
// one composite (see Reference): a palette picture is drawn by pixman as the 32-bit
// sprite it would be decoded to, a coloured tint through a component-alpha mask. Every image state
// that picks a routine (opaque or alpha destination, alpha source, palette) is pinned with
// ForceImageMode, so a stray rescan cannot move a case onto another path.
//
// Before timing, both sides are checked against the blend rules written out again
// here: ours must give the rule's very words; pixman, which divides by 255 exactly
// where our rules shift by 8, must give the premultiplied rule within the case's
// stated bound per channel. A case that fails is reported as an error and the
// program exits 1. Every timed iteration starts from the same destination: it is
// put back outside the timed part, so no case can turn its layer opaque and take a
// shortcut on the later passes.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/PixmanSupport.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/pixels/MemoryImageRows.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"

namespace {

using BenchSupport::Bits;
using BenchSupport::Hash;
using BenchSupport::Picture;
using BenchSupport::PixmanImage;
using BenchSupport::Premultiplied;
using BenchSupport::Premultiply;
using BenchSupport::SpriteAlpha;

using Tamo::Color;
using Tamo::MemoryImage;
using Tamo::Rect;

// ---------------------------------------------------------------------------
// Test pictures.

std::vector<uint32_t> SpriteWords(int w, int h) {
    return Picture(w, h, [&](int x, int y) {
        uint32_t rgb = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 1) & 0xFFFFFF;
        return SpriteAlpha(x, y, w, h) << 24 | rgb;
    });
}

// The same shape in at most 256 distinct words, so that the image converts to a
// palette: one transparent word, 191 opaque colours and 64 partial alphas.
std::vector<uint32_t> PaletteSpriteWords(int w, int h) {
    uint32_t table[256];
    table[0] = 0;
    for (uint32_t k = 1; k < 192; ++k)
        table[k] = 0xFF000000u | (Hash(k, 0, 3) & 0xFFFFFF);
    for (uint32_t k = 192; k < 256; ++k)
        table[k] = (4 * (k - 192) + 2) << 24 | (Hash(k, 0, 5) & 0xFFFFFF);
    return Picture(w, h, [&](int x, int y) {
        const uint32_t a = SpriteAlpha(x, y, w, h);
        const uint32_t hash = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 9);
        const uint32_t k = a == 0 ? 0 : a == 255 ? 1 + hash % 191 : 192 + hash % 64;
        return table[k];
    });
}

// A screen-like destination: every pixel opaque.
std::vector<uint32_t> OpaqueWords(int w, int h) {
    return Picture(w, h, [](int x, int y) {
        return 0xFF000000u |
               (Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 11) & 0xFFFFFF);
    });
}

// An off-screen layer: every alpha occurs, transparent and opaque included.
std::vector<uint32_t> AlphaWords(int w, int h) {
    return Picture(w, h, [](int x, int y) {
        return Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 13);
    });
}

// ---------------------------------------------------------------------------
// The blend rules, per channel, for the check before timing. They are written out
// independently of the library's packed forms so that a slip in either shows up.

struct Argb {
    uint32_t a, r, g, b;
};

Argb Split(uint32_t p) {
    return {p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
}

uint32_t Join(const Argb& c) {
    return c.a << 24 | c.r << 16 | c.g << 8 | c.b;
}

// Coverage shared by the alpha-over rules: the new alpha and the source weight w.
void OverWeights(uint32_t dA, uint32_t a, uint32_t& outA, uint32_t& w) {
    outA = dA + ((255 - dA) * a) / 255;
    w = (a * 255) / outA;
}

// Fill with a colour of alpha 1..254: every channel rounded once.
uint32_t ExpectFill(uint32_t dst, const Color& c) {
    const uint32_t a = static_cast<uint32_t>(c.alpha);
    if (a == 255)
        return 0xFF000000u | static_cast<uint32_t>(c.red) << 16 |
               static_cast<uint32_t>(c.green) << 8 | static_cast<uint32_t>(c.blue);
    if (a == 0)
        return dst;
    const Argb d = Split(dst);
    uint32_t outA, w;
    OverWeights(d.a, a, outA, w);
    auto mix = [w](uint32_t dc, int cc) {
        return (dc * (256 - w) + static_cast<uint32_t>(cc) * w) >> 8;
    };
    return Join({outA, mix(d.r, c.red), mix(d.g, c.green), mix(d.b, c.blue)});
}

// White source over a destination with alpha: red and green rounded once, blue
// twice.
uint32_t ExpectOverAlpha(uint32_t dst, uint32_t src) {
    const Argb d = Split(dst), s = Split(src);
    if (s.a == 0)
        return dst;
    uint32_t outA, w;
    OverWeights(d.a, s.a, outA, w);
    return Join({outA, (d.r * (256 - w) + s.r * w) >> 8, (d.g * (256 - w) + s.g * w) >> 8,
                 ((d.b * (256 - w)) >> 8) + ((s.b * w) >> 8)});
}

// White source over an opaque destination: opaque words copied, transparent ones
// skipped, the rest blended with the source alpha directly.
uint32_t ExpectOverOpaque(uint32_t dst, uint32_t src) {
    const Argb d = Split(dst), s = Split(src);
    if (s.a == 255)
        return src;
    if (s.a == 0)
        return dst;
    return Join({255, (d.r * (256 - s.a) + s.r * s.a) >> 8, (d.g * (256 - s.a) + s.g * s.a) >> 8,
                 ((d.b * (256 - s.a)) >> 8) + ((s.b * s.a) >> 8)});
}

// Source modulated by a colour. Grey colours and general ones round differently.
uint32_t ExpectTinted(uint32_t dst, uint32_t src, const Color& c) {
    const Argb d = Split(dst), s = Split(src);
    const uint32_t ca = static_cast<uint32_t>(c.alpha), cr = static_cast<uint32_t>(c.red),
                   cg = static_cast<uint32_t>(c.green), cb = static_cast<uint32_t>(c.blue);
    const uint32_t m = (ca * s.a) / 255;
    if (m == 0)
        return dst;
    uint32_t outA, w;
    OverWeights(d.a, m, outA, w);
    const uint32_t k = 256 - w;
    if (cr == cg && cg == cb) {
        const uint32_t g = cr;
        return Join({outA, (w * ((g * s.r) >> 8) + d.r * k) >> 8,
                     (((s.g * w * g) >> 8) + d.g * k) >> 8,
                     ((w * ((g * s.b) >> 8)) >> 8) + ((d.b * k) >> 8)});
    }
    return Join({outA, (s.r * w * cr + 256 * d.r * k) >> 16, (((s.g * w * cg) >> 8) + d.g * k) >> 8,
                 ((s.b * w * cb) >> 16) + ((d.b * k) >> 8)});
}

// Saturating add of an alpha source, destination alpha kept.
uint32_t ExpectAdditive(uint32_t dst, uint32_t src, const Color& c) {
    const Argb d = Split(dst), s = Split(src);
    auto sat = [](uint32_t v) { return v > 255 ? 255u : v; };
    uint32_t ar, ag, ab;
    if (c.IsWhite()) {
        ar = (s.r * s.a) >> 8;
        ag = (s.g * s.a) >> 8;
        ab = (s.b * s.a) >> 8;
    } else {
        const uint32_t ca = static_cast<uint32_t>(c.alpha);
        const uint32_t kr = ca * static_cast<uint32_t>(c.red) / 255;
        const uint32_t kg = ca * static_cast<uint32_t>(c.green) / 255;
        const uint32_t kb = ca * static_cast<uint32_t>(c.blue) / 255;
        ar = (s.r * kr * s.a) >> 16;
        ag = (s.a * s.g * kg) >> 16;
        ab = (s.a * ((kb * s.b) >> 8)) >> 8;
    }
    return Join({d.a, sat(d.r + ar), sat(d.g + ag), sat(d.b + ab)});
}

// ---------------------------------------------------------------------------
// pixman's inputs.

// A solid pixman colour: premultiplied, 16 bits a channel.
pixman_color_t SolidColor(const Color& c) {
    const uint32_t p =
        Premultiply(static_cast<uint32_t>(c.alpha) << 24 | static_cast<uint32_t>(c.red) << 16 |
                    static_cast<uint32_t>(c.green) << 8 | static_cast<uint32_t>(c.blue));
    const Argb s = Split(p);
    return {static_cast<uint16_t>(s.r * 257), static_cast<uint16_t>(s.g * 257),
            static_cast<uint16_t>(s.b * 257), static_cast<uint16_t>(s.a * 257)};
}

// ---------------------------------------------------------------------------
// The cases.

enum class Op {
    Fill,          // FillRect of the colour
    Draw,          // DrawImage, normal mode
    DrawAdditive,  // DrawImage, additive mode
};

enum class Dest { Opaque, Alpha };
enum class Source { None, Sprite, Palette };

struct Case {
    const char* name;
    Op op;
    Dest dest;
    Source source;
    Color color;
    // The largest per-channel difference allowed between pixman's result and the
    // premultiplied rule (see kCases).
    int bound;
};

// The bounds: a filled or copied opaque word is exact (0). Our blends weigh with
// 8-bit shifts (a weight out of 256, products shifted rather than divided by 255)
// and pixman rounds a division by 255, so a blended channel may differ by a few
// units; onto a layer with alpha ours rounds the straight colour and the check
// premultiplies it again, which adds the rounding of that product.
const Case kCases[] = {
    {"FillOpaque", Op::Fill, Dest::Opaque, Source::None, Color(10, 120, 230, 255), 0},
    {"FillAlpha128", Op::Fill, Dest::Opaque, Source::None, Color(10, 120, 230, 128), 0},
    {"DrawWhiteOpaque", Op::Draw, Dest::Opaque, Source::Sprite, Color(255, 255, 255, 255), 3},
    {"DrawWhiteAlpha", Op::Draw, Dest::Alpha, Source::Sprite, Color(255, 255, 255, 255), 4},
    {"DrawTinted144", Op::Draw, Dest::Opaque, Source::Sprite, Color(255, 255, 255, 144), 4},
    {"DrawColored", Op::Draw, Dest::Opaque, Source::Sprite, Color(200, 150, 90, 220), 4},
    {"AddWhite", Op::DrawAdditive, Dest::Opaque, Source::Sprite, Color(255, 255, 255, 255), 2},
    {"AddGrey30", Op::DrawAdditive, Dest::Opaque, Source::Sprite, Color(30, 30, 30, 255), 2},
    {"DrawPalette", Op::Draw, Dest::Opaque, Source::Palette, Color(255, 255, 255, 255), 3},
};

struct Size {
    int w, h;
};
const Size kSizes[] = {{16, 16}, {64, 64}, {256, 256}, {800, 600}};

std::vector<uint32_t> DestWords(const Case& c, int w, int h) {
    return c.dest == Dest::Opaque ? OpaqueWords(w, h) : AlphaWords(w, h);
}

std::vector<uint32_t> SourceWords(const Case& c, int w, int h) {
    if (c.source == Source::Palette)
        return PaletteSpriteWords(w, h);
    if (c.source == Source::Sprite)
        return SpriteWords(w, h);
    return {};
}

// What our routine must have written over before.
uint32_t Expected(const Case& c, uint32_t before, uint32_t src) {
    switch (c.op) {
        case Op::Fill:
            return ExpectFill(before, c.color);
        case Op::DrawAdditive:
            return ExpectAdditive(before, src, c.color);
        case Op::Draw:
            break;
    }
    if (!c.color.IsWhite())
        return ExpectTinted(before, src, c.color);
    return c.dest == Dest::Opaque ? ExpectOverOpaque(before, src) : ExpectOverAlpha(before, src);
}

void RunOurs(const Case& c, MemoryImage& dest, MemoryImage* source, const Rect& all) {
    if (c.op == Op::Fill)
        dest.FillRect(all, c.color, Tamo::DRAWMODE_NORMAL);
    else
        dest.DrawImage(source, 0, 0, all, c.color,
                       c.op == Op::Draw ? Tamo::DRAWMODE_NORMAL : Tamo::DRAWMODE_ADDITIVE);
}

void Ours(benchmark::State& state, const Case& c, Size size) {
    const int w = size.w, h = size.h;
    const Rect all(0, 0, w, h);
    const std::vector<uint32_t> destWords = DestWords(c, w, h);
    const std::vector<uint32_t> sourceWords = SourceWords(c, w, h);

    MemoryImage dest(nullptr);
    dest.CopyPixelsIn(destWords.data(), w, h, false);
    dest.ForceImageMode(c.dest == Dest::Alpha, c.dest == Dest::Alpha);
    std::unique_ptr<MemoryImage> source;
    if (c.source != Source::None) {
        source = std::make_unique<MemoryImage>(nullptr);
        source->CopyPixelsIn(sourceWords.data(), w, h, false);
        if (c.source == Source::Palette && !source->ConvertToPalette()) {
            BenchCheck::Fail(state, "the palette source did not convert to a palette");
            return;
        }
        source->ForceImageMode(true, true);
    }

    RunOurs(c, dest, source.get(), all);
    const uint32_t* got = dest.PixelData();
    for (size_t i = 0; i < destWords.size(); ++i) {
        const uint32_t src = sourceWords.empty() ? 0 : sourceWords[i];
        const uint32_t want = Expected(c, destWords[i], src);
        if (got[i] != want) {
            char message[200];
            std::snprintf(message, sizeof message,
                          "%s ours, pixel (%zu, %zu): dest %08X source %08X gave %08X, rule says "
                          "%08X",
                          c.name, i % static_cast<size_t>(w), i / static_cast<size_t>(w),
                          destWords[i], src, got[i], want);
            BenchCheck::Fail(state, message);
            return;
        }
    }

    uint32_t* pixels = dest.PixelData();
    BenchCheck::TimeFromSameStart(
        state, [&] { std::memcpy(pixels, destWords.data(), destWords.size() * sizeof(uint32_t)); },
        [&] { RunOurs(c, dest, source.get(), all); });
    state.SetItemsProcessed(state.iterations() * w * h);
}

// What pixman's one-pass tint gives, premultiplied: OVER through a component-alpha
// mask m (the premultiplied colour) weighs the destination per channel by
// 1 - sA * m, where our rule weighs every channel by 1 - sA * colour alpha.
uint32_t ExpectComponentTint(uint32_t dst, uint32_t src, const Color& c) {
    const Argb d = Split(BenchSupport::Premultiply(dst)), s = Split(BenchSupport::Premultiply(src));
    const Argb m = Split(BenchSupport::Premultiply(
        static_cast<uint32_t>(c.alpha) << 24 | static_cast<uint32_t>(c.red) << 16 |
        static_cast<uint32_t>(c.green) << 8 | static_cast<uint32_t>(c.blue)));
    auto channel = [&](uint32_t sc, uint32_t mc, uint32_t dc) {
        const double v = sc * mc / 255.0 + dc * (1.0 - s.a * mc / (255.0 * 255.0));
        return static_cast<uint32_t>(v + 0.5);
    };
    return Join({channel(s.a, m.a, d.a), channel(s.r, m.r, d.r), channel(s.g, m.g, d.g),
                 channel(s.b, m.b, d.b)});
}

// Whether pixman's one pass for the case is the component-alpha tint.
bool TintsPerChannel(const Case& c) {
    return c.op == Op::Draw && !(c.color.red == c.color.green && c.color.green == c.color.blue);
}

// The largest channel difference between pixman's result and the premultiplied
// rule, and where it is. On x8r8g8b8 pixman leaves the alpha byte undefined, so
// only colour is compared there.
struct Difference {
    int most = 0;
    size_t at = 0;
};

Difference CompareWithRule(const Case& c, const std::vector<uint32_t>& before,
                           const std::vector<uint32_t>& source, const uint32_t* result,
                           bool colourOnly) {
    Difference d;
    for (size_t i = 0; i < before.size(); ++i) {
        const uint32_t src = source.empty() ? 0 : source[i];
        const uint32_t want = TintsPerChannel(c)
                                  ? ExpectComponentTint(before[i], src, c.color)
                                  : BenchSupport::Premultiply(Expected(c, before[i], src));
        for (int shift = 0; shift < (colourOnly ? 24 : 32); shift += 8) {
            const int diff = std::abs(static_cast<int>((want >> shift) & 0xFF) -
                                      static_cast<int>((result[i] >> shift) & 0xFF));
            if (diff > d.most) {
                d.most = diff;
                d.at = i;
            }
        }
    }
    return d;
}

// pixman's operation for each case, as a pixman user would write the draw, in one
// composite:
// - a tint by white at partial alpha, and an additive grey, scale every channel
//   alike, which is a unified solid mask of that level;
// - a colour that is not grey is a component-alpha solid mask of the premultiplied
//   colour. That also weighs the destination per channel (ours weighs it by the
//   colour's alpha alone), so its result is checked against its own rule; matching
//   ours exactly would take pixman a second pass over the destination;
// - a palette picture is drawn as the 32-bit sprite it holds: pixman has no fast
//   path for an indexed source, so its user would decode it once to a8r8g8b8.
void Reference(benchmark::State& state, const Case& c, Size size) {
    const int w = size.w, h = size.h;
    const int stride = w * 4;
    const bool opaque = c.dest == Dest::Opaque;
    const std::vector<uint32_t> straightDest = DestWords(c, w, h);
    const std::vector<uint32_t> straightSource = SourceWords(c, w, h);
    const std::vector<uint32_t> startWords = Premultiplied(straightDest);
    std::vector<uint32_t> destWords = startWords;
    std::vector<uint32_t> sourceWords;

    // Our additive draws keep the destination alpha; ADD onto opaque a8r8g8b8
    // saturates it at 255 and so keeps it too. Normal draws onto an opaque
    // destination use x8r8g8b8, pixman's own way of knowing a surface is opaque.
    const pixman_format_code_t destFormat =
        opaque && c.op != Op::DrawAdditive ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
    PixmanImage dest = Bits(destFormat, w, h, destWords.data(), stride);
    PixmanImage source, mask;
    pixman_op_t op = PIXMAN_OP_OVER;
    const bool grey = c.color.red == c.color.green && c.color.green == c.color.blue;

    if (c.op == Op::Fill) {
        const pixman_color_t solid = SolidColor(c.color);
        source.reset(pixman_image_create_solid_fill(&solid));
        op = c.color.alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    } else {
        sourceWords = Premultiplied(straightSource);
        source = Bits(PIXMAN_a8r8g8b8, w, h, sourceWords.data(), stride);
        if (c.op == Op::DrawAdditive)
            op = PIXMAN_OP_ADD;
        if (TintsPerChannel(c)) {
            const pixman_color_t t = SolidColor(c.color);
            mask.reset(pixman_image_create_solid_fill(&t));
            if (mask)
                pixman_image_set_component_alpha(mask.get(), true);
        } else if (!c.color.IsWhite()) {
            const int level = c.op == Op::DrawAdditive && grey ? c.color.alpha * c.color.red / 255
                                                               : c.color.alpha;
            const pixman_color_t m = SolidColor(Color(0, 0, 0, level));
            mask.reset(pixman_image_create_solid_fill(&m));
        }
    }
    if (!dest || !source || (!c.color.IsWhite() && c.op != Op::Fill && !mask)) {
        BenchCheck::Fail(state, std::string(c.name) + ": pixman refused an image");
        return;
    }

    auto composite = [&] {
        pixman_image_composite32(op, source.get(), mask.get(), dest.get(), 0, 0, 0, 0, 0, 0, w, h);
    };

    composite();
    const Difference d = CompareWithRule(c, straightDest, straightSource, destWords.data(),
                                         destFormat == PIXMAN_x8r8g8b8);
    if (std::getenv("TAMO_BENCH_SHOW_BOUNDS"))
        std::fprintf(stderr, "%s %dx%d: pixman differs by up to %d\n", c.name, w, h, d.most);
    if (d.most > c.bound) {
        char message[200];
        std::snprintf(message, sizeof message,
                      "%s reference, pixel (%zu, %zu): pixman differs from the rule by %d, the "
                      "bound is %d",
                      c.name, d.at % static_cast<size_t>(w), d.at / static_cast<size_t>(w), d.most,
                      c.bound);
        BenchCheck::Fail(state, message);
        return;
    }

    BenchCheck::TimeFromSameStart(
        state,
        [&] {
            std::memcpy(destWords.data(), startWords.data(), startWords.size() * sizeof(uint32_t));
        },
        composite);
    state.SetItemsProcessed(state.iterations() * w * h);
}

}  // namespace

int main(int argc, char** argv) {
    // TAMO_PIXEL_PATH=scalar, sse2 or avx2 caps our routines' vector forms, to time
    // each form against the same reference.
    if (const char* path = std::getenv("TAMO_PIXEL_PATH")) {
        const std::string p = path;
        using Tamo::PixelRows::PixelPath;
        Tamo::PixelRows::LimitPixelPath(p == "scalar" ? PixelPath::Scalar
                                        : p == "sse2" ? PixelPath::Sse2
                                        : p == "avx2" ? PixelPath::Avx2
                                                      : PixelPath::Avx512);
    }
    for (const Case& c : kCases)
        for (const Size& size : kSizes) {
            const std::string base =
                std::string(c.name) + "_" + std::to_string(size.w) + "x" + std::to_string(size.h);
            benchmark::RegisterBenchmark((base + "/ours").c_str(), Ours, c, size)->UseManualTime();
            benchmark::RegisterBenchmark((base + "/reference").c_str(), Reference, c, size)
                ->UseManualTime();
        }
    return BenchCheck::Run(argc, argv);
}
