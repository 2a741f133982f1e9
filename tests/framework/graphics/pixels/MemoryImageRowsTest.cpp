// The vector forms of the memory image rows give the scalar rules' words: every
// alpha pairing exhaustively, random rows and blocks of every shape, and whole
// MemoryImage fills and draws with the vector forms on and off.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/pixels/MemoryImageRows.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"
#include "tests/framework/graphics/FakeImageHost.h"
#include "tests/framework/graphics/pixels/PixelPaths.h"

using namespace Tamo;
using PixelRows::PixelPath;

namespace {

using TamoTest::VectorPaths;

const char* Name(PixelPath p) {
    switch (p) {
        case PixelPath::Scalar:
            return "scalar";
        case PixelPath::Sse2:
            return "sse2";
        case PixelPath::Avx2:
            return "avx2";
        case PixelPath::Avx512:
            return "avx512";
    }
    return "?";
}

// Words whose alphas come in runs of transparent, opaque and partial pixels, as in
// sprites, with partial alphas that include 1 and 254.
std::vector<uint32_t> RunWords(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> words(n);
    size_t i = 0;
    while (i < n) {
        const size_t run = 1 + rng() % 19;
        const uint32_t kind = rng() % 4;
        for (size_t k = 0; k < run && i < n; ++k, ++i) {
            const uint32_t rgb = rng() & 0xFFFFFF;
            const uint32_t a = kind == 0   ? 0
                               : kind == 1 ? 255
                               : kind == 2 ? 1 + rng() % 254
                                           : (rng() % 2 ? 1 : 254);
            words[i] = a << 24 | rgb;
        }
    }
    return words;
}

// A source row set over words or over a palette with index bytes.
struct SourceBuffer {
    std::vector<uint32_t> words;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;

    PixelRows::RowSource At(size_t offset, int stride) const {
        if (!indices.empty())
            return {nullptr, indices.data() + offset, palette.data(), stride};
        return {words.data() + offset, nullptr, nullptr, stride};
    }
};

SourceBuffer MakeSource(std::mt19937& rng, size_t n, bool indexed) {
    SourceBuffer s;
    if (!indexed) {
        s.words = RunWords(rng, n);
        return s;
    }
    // Random indices, and runs of one index as sprites have them: the transparent
    // entry 0 (a clear surround, which the vector forms may skip unread), or any
    // other, some broken by a single other index anywhere in the run.
    s.palette = RunWords(rng, 256);
    s.palette[0] = 0x00ABCDEFu;
    s.indices.resize(n);
    size_t i = 0;
    while (i < n) {
        const size_t run = 1 + rng() % 40;
        const uint32_t kind = rng() % 3;
        const uint8_t one = kind == 1 ? 0 : static_cast<uint8_t>(rng());
        const size_t broken = rng() % 2 ? rng() % run : run;
        for (size_t k = 0; k < run && i < n; ++k, ++i)
            s.indices[i] = kind == 0 || k == broken ? static_cast<uint8_t>(rng()) : one;
    }
    return s;
}

// One row operation, run on a block with a given path.
using BlockOp =
    std::function<void(const PixelRows::Block&, const PixelRows::RowSource&, PixelPath)>;

struct NamedOp {
    std::string name;
    BlockOp op;
};

std::vector<NamedOp> AllOps() {
    std::vector<NamedOp> ops;
    const uint8_t* sat = BuiltInSaturationTable();
    ops.push_back({"fill opaque", [](const PixelRows::Block& b, const PixelRows::RowSource&,
                                     PixelPath p) { PixelRows::FillOpaque(b, 0xFF123456u, p); }});
    for (uint32_t a : {1u, 77u, 128u, 254u, 255u})
        ops.push_back({"fill alpha " + std::to_string(a),
                       [a](const PixelRows::Block& b, const PixelRows::RowSource&, PixelPath p) {
                           PixelRows::FillOver(b, 0xC8005A, 0x9600, a, p);
                       }});
    ops.push_back(
        {"white onto opaque", [](const PixelRows::Block& b, const PixelRows::RowSource& s,
                                 PixelPath p) { PixelRows::DrawWhiteOntoOpaque(b, s, p); }});
    ops.push_back({"white", [](const PixelRows::Block& b, const PixelRows::RowSource& s,
                               PixelPath p) { PixelRows::DrawWhite(b, s, p); }});
    // Grey and other colours, each at full alpha (the effective alpha is the
    // source's) and at partial ones (made through the factor).
    const PixelRows::Tint tints[] = {{144, 255, 255, 255}, {220, 200, 150, 90}, {255, 30, 30, 30},
                                     {1, 255, 0, 255},     {255, 0, 0, 0},      {90, 7, 250, 128},
                                     {255, 200, 150, 90},  {254, 9, 9, 9}};
    for (const auto& t : tints)
        ops.push_back({"tint " + std::to_string(t.a) + "," + std::to_string(t.r) + "," +
                           std::to_string(t.g) + "," + std::to_string(t.b),
                       [t](const PixelRows::Block& b, const PixelRows::RowSource& s, PixelPath p) {
                           PixelRows::DrawTinted(b, s, t, p);
                       }});
    const PixelRows::AddTerms adds[] = {{true, true, 255, 255, 255}, {true, false, 255, 255, 255},
                                        {false, true, 30, 30, 30},   {false, false, 30, 30, 30},
                                        {false, true, 172, 129, 77}, {false, false, 255, 0, 1}};
    for (const auto& t : adds)
        ops.push_back({std::string("add ") + (t.white ? "white" : "colour") +
                           (t.sourceAlpha ? " with alpha " : " ") + std::to_string(t.kr),
                       [t, sat](const PixelRows::Block& b, const PixelRows::RowSource& s,
                                PixelPath p) { PixelRows::DrawAdditive(b, s, t, sat, p); }});
    // Terms added as they are; they are words, so indexed sources have none.
    ops.push_back({"add saturated",
                   [](const PixelRows::Block& b, const PixelRows::RowSource& s, PixelPath p) {
                       if (s.words)
                           PixelRows::AddSaturated(b, s, p);
                   }});
    return ops;
}

TEST(MemoryImageRows, Div255IsExactForEverySixteenBitValue) {
    for (uint32_t x = 0; x <= 65535; ++x)
        ASSERT_EQ(PixelRows::Div255(x), x / 255) << x;
}

// The tinted draws' effective alpha cAlpha * a / 255 as a high-half multiply,
// for every tint alpha below 255 and every source alpha.
TEST(MemoryImageRows, TintAlphaFactorGivesTheQuotientForEveryPair) {
    for (uint32_t ca = 0; ca < 255; ++ca) {
        const uint32_t factor = PixelRows::TintAlphaFactor(ca);
        ASSERT_LT(factor, 65536u) << ca;
        for (uint32_t a = 0; a <= 255; ++a)
            ASSERT_EQ((a * factor) >> 16, ca * a / 255) << ca << " " << a;
    }
}

TEST(MemoryImageRows, PathsAreCappedByTheProcessor) {
    PixelRows::LimitPixelPath(PixelPath::Scalar);
    EXPECT_EQ(PixelRows::ActivePixelPath(), PixelPath::Scalar);
    PixelRows::LimitPixelPath(PixelPath::Avx512);
    EXPECT_EQ(PixelRows::ActivePixelPath(), PixelRows::BestPixelPath());
#if defined(__SSE2__)
    EXPECT_GE(PixelRows::BestPixelPath(), PixelPath::Sse2);
#endif
}

TEST(MemoryImageRows, PlainSaturationIsRecognised) {
    EXPECT_TRUE(PixelRows::IsPlainSaturation(BuiltInSaturationTable()));
    uint8_t copy[512];
    std::memcpy(copy, BuiltInSaturationTable(), sizeof copy);
    EXPECT_TRUE(PixelRows::IsPlainSaturation(copy));
    copy[300] = 254;
    EXPECT_FALSE(PixelRows::IsPlainSaturation(copy));
}

// Every destination alpha against every source alpha, in one row of 65536 pixels
// (and so through the float quotient of the coverage for every pairing), with
// random colours. The row starts one pixel into its buffer, so that no vector
// group is aligned. It is laid out both ways round: with the source alpha changing
// from pixel to pixel, and with runs of 256 pixels of one source alpha, every
// other run onto an opaque destination, so that the shortcuts for whole groups of
// opaque or transparent source pixels and of opaque destinations are taken too.
TEST(MemoryImageRows, EveryAlphaPairingMatchesTheScalarRules) {
    std::mt19937 rng(5);
    const size_t n = 65536;
    for (bool sourceRuns : {false, true}) {
        std::vector<uint32_t> dest(n + 1), source(n + 1);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t hi = static_cast<uint32_t>(i >> 8), lo = static_cast<uint32_t>(i & 0xFF);
            dest[i + 1] = (sourceRuns ? lo : hi) << 24 | (rng() & 0xFFFFFF);
            source[i + 1] = (sourceRuns ? hi : lo) << 24 | (rng() & 0xFFFFFF);
        }
        if (sourceRuns)
            for (size_t i = 0; i < n; i += 512)
                for (size_t k = 0; k < 256; ++k)
                    dest[i + k + 1] = (dest[i + k + 1] & 0xFFFFFF) | 0xFF000000u;
        const PixelRows::RowSource src{source.data() + 1, nullptr, nullptr, 0};
        for (const NamedOp& op : AllOps()) {
            std::vector<uint32_t> want = dest;
            op.op({want.data() + 1, 0, static_cast<int>(n), 1}, src, PixelPath::Scalar);
            for (PixelPath path : VectorPaths()) {
                std::vector<uint32_t> got = dest;
                op.op({got.data() + 1, 0, static_cast<int>(n), 1}, src, path);
                for (size_t i = 0; i < n + 1; ++i)
                    ASSERT_EQ(got[i], want[i])
                        << op.name << " " << Name(path) << (sourceRuns ? " source runs" : "")
                        << " at " << i << ": dest " << std::hex << dest[i] << " source "
                        << source[i];
            }
        }
    }
}

// Blocks of every narrow width and of odd offsets inside wider images, with word
// and indexed sources; the words beside each block stay untouched.
TEST(MemoryImageRows, RandomBlocksMatchTheScalarRules) {
    std::mt19937 rng(11);
    for (const NamedOp& op : AllOps()) {
        for (int trial = 0; trial < 60; ++trial) {
            const int width = 1 + static_cast<int>(rng() % 41);
            const int height = 1 + static_cast<int>(rng() % 5);
            // Every third block fills its image's rows completely, so that the rows
            // run on as one.
            const int destStride = trial % 3 == 0 ? width : width + static_cast<int>(rng() % 9);
            const int srcStride = trial % 3 == 0 ? width : width + static_cast<int>(rng() % 9);
            const size_t destOffset = rng() % 7, srcOffset = rng() % 7;
            const size_t destSize = destOffset + static_cast<size_t>(destStride * height) + 8;
            const std::vector<uint32_t> dest = RunWords(rng, destSize);
            const SourceBuffer source = MakeSource(
                rng, srcOffset + static_cast<size_t>(srcStride * height) + 8, trial % 4 == 1);
            const PixelRows::RowSource src = source.At(srcOffset, srcStride);

            std::vector<uint32_t> want = dest;
            op.op({want.data() + destOffset, destStride, width, height}, src, PixelPath::Scalar);
            for (PixelPath path : VectorPaths()) {
                std::vector<uint32_t> got = dest;
                op.op({got.data() + destOffset, destStride, width, height}, src, path);
                ASSERT_EQ(got, want) << op.name << " " << Name(path) << " width " << width
                                     << " height " << height << " strides " << destStride << "/"
                                     << srcStride << (source.indices.empty() ? "" : " indexed");
            }
        }
    }
}

TEST(MemoryImageRows, EmptyBlocksWriteNothing) {
    std::vector<uint32_t> dest(16, 0x80402010u);
    std::vector<uint32_t> source(16, 0xFFFFFFFFu);
    const PixelRows::RowSource src{source.data(), nullptr, nullptr, 4};
    for (const NamedOp& op : AllOps())
        for (PixelPath path : VectorPaths()) {
            for (const PixelRows::Block& b :
                 {PixelRows::Block{dest.data(), 4, 0, 4}, PixelRows::Block{dest.data(), 4, 4, 0},
                  PixelRows::Block{dest.data(), 4, -3, 2}})
                op.op(b, src, path);
            EXPECT_EQ(dest, std::vector<uint32_t>(16, 0x80402010u)) << op.name << Name(path);
        }
}

// The vector copies give memcpy's words and write nothing around the row: every
// count up to 17 and a few longer ones (past the four-group loop and its remainder),
// from every offset within a group on both sides, so that the aligned stores start
// anywhere and the last group overlaps the aligned ones by any amount.
TEST(MemoryImageRows, CopiesAreTheWordsForEveryCountAndOffset) {
    std::mt19937 rng(17);
    const int counts[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,
                          12, 13, 14, 15, 16, 17, 31, 33, 63, 65, 100, 257};
    for (PixelPath path : VectorPaths())
        for (int n : counts)
            for (int destOffset = 0; destOffset < 17; destOffset += 3)
                for (int srcOffset = 0; srcOffset < 5; ++srcOffset) {
                    std::vector<uint32_t> source(static_cast<size_t>(n + 24));
                    for (uint32_t& w : source)
                        w = static_cast<uint32_t>(rng());
                    std::vector<uint32_t> want(static_cast<size_t>(n + 40), 0xDEADBEEFu);
                    std::vector<uint32_t> got = want;
                    std::memcpy(want.data() + destOffset, source.data() + srcOffset,
                                static_cast<size_t>(n) * 4);
                    PixelRows::CopyWords(got.data() + destOffset, source.data() + srcOffset, n,
                                         path);
                    ASSERT_EQ(got, want) << Name(path) << " count " << n << " offsets "
                                         << destOffset << ", " << srcOffset;
                }
}

// ---------------------------------------------------------------------------
// Whole images: the same calls with the vector forms on and off.

std::unique_ptr<MemoryImage> ImageOf(const std::vector<uint32_t>& words, int w, int h) {
    auto img = std::make_unique<MemoryImage>(nullptr);
    img->CopyPixelsIn(words.data(), w, h, true);
    return img;
}

struct ImageCase {
    bool opaqueDest;  // destination pinned as opaque (the run-table path for white)
    bool palette;     // source converted to a palette
    Color color;
    DrawMode mode;
    bool fill;
};

std::vector<uint32_t> RunImage(const ImageCase& c, const std::vector<uint32_t>& destWords,
                               const std::vector<uint32_t>& srcWords, int dw, int dh, int sw,
                               int sh, int x, int y, const Rect& rect, PixelPath path) {
    PixelRows::LimitPixelPath(path);
    auto dest = ImageOf(destWords, dw, dh);
    if (c.opaqueDest)
        dest->ForceImageMode(false, false);
    auto source = ImageOf(srcWords, sw, sh);
    if (c.palette) {
        EXPECT_TRUE(source->ConvertToPalette());
    }
    if (c.fill)
        dest->FillRect(Rect(x, y, rect.width, rect.height), c.color, c.mode);
    else
        dest->DrawImage(source.get(), x, y, rect, c.color, c.mode);
    const uint32_t* px = dest->PixelData();
    std::vector<uint32_t> out(px, px + static_cast<size_t>(dw) * static_cast<size_t>(dh));
    PixelRows::LimitPixelPath(PixelPath::Avx512);
    return out;
}

TEST(MemoryImageRows, ImageFillsAndDrawsMatchTheScalarPath) {
    std::mt19937 rng(23);
    const Color colors[] = {Color(255, 255, 255, 255), Color(255, 255, 255, 144),
                            Color(200, 150, 90, 220),  Color(30, 30, 30, 255),
                            Color(10, 120, 230, 128),  Color(10, 120, 230, 255)};
    for (int trial = 0; trial < 240; ++trial) {
        ImageCase c;
        c.opaqueDest = trial % 2 == 0;
        c.palette = trial % 5 == 1;
        c.color = colors[static_cast<size_t>(trial) % std::size(colors)];
        c.mode = trial % 3 == 2 ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL;
        c.fill = trial % 7 == 3;
        const int dw = 1 + static_cast<int>(rng() % 45), dh = 1 + static_cast<int>(rng() % 9);
        const int sw = 1 + static_cast<int>(rng() % 45), sh = 1 + static_cast<int>(rng() % 9);
        // Positions and rectangles reach past both images, so the draws clip.
        const int x = static_cast<int>(rng() % 20) - 8, y = static_cast<int>(rng() % 6) - 2;
        const Rect rect(static_cast<int>(rng() % 10) - 3, static_cast<int>(rng() % 4) - 1,
                        static_cast<int>(rng() % 50), static_cast<int>(rng() % 10));
        std::vector<uint32_t> destWords = RunWords(rng, static_cast<size_t>(dw * dh));
        if (c.opaqueDest && trial % 4 == 0)
            for (auto& w : destWords)
                w |= 0xFF000000u;
        std::vector<uint32_t> srcWords = RunWords(rng, static_cast<size_t>(sw * sh));
        if (c.palette) {
            // Few enough distinct words for a palette.
            const std::vector<uint32_t> table = RunWords(rng, 200);
            for (auto& w : srcWords)
                w = table[rng() % table.size()];
        }
        const auto want =
            RunImage(c, destWords, srcWords, dw, dh, sw, sh, x, y, rect, PixelPath::Scalar);
        for (PixelPath path : VectorPaths())
            ASSERT_EQ(RunImage(c, destWords, srcWords, dw, dh, sw, sh, x, y, rect, path), want)
                << "trial " << trial << " " << Name(path);
    }
}

// A palette picture drawn white onto an opaque image takes whole runs of one alpha
// class from the picture's run table. Its rows are segments of one class (up to
// 40 pixels, so that runs cover many groups, end inside a group or span fewer than
// one) in colours of that class; the draws cover every width up to 17 and wider
// ones, from odd positions, with rectangles that start inside the picture or reach
// past either image and clip.
TEST(MemoryImageRows, PaletteRunsDrawTheScalarWords) {
    std::mt19937 rng(41);
    std::vector<uint32_t> byClass[3];
    byClass[0] = {0x00123456u};
    for (int k = 0; k < 100; ++k) {
        byClass[1].push_back(0xFF000000u | (rng() & 0xFFFFFF));
        byClass[2].push_back((1 + rng() % 254) << 24 | (rng() & 0xFFFFFF));
    }
    auto picture = [&](int w, int h) {
        std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
        size_t i = 0;
        while (i < words.size()) {
            const std::vector<uint32_t>& kind = byClass[rng() % 3];
            for (size_t k = 1 + rng() % 40; k > 0 && i < words.size(); --k)
                words[i++] = kind[rng() % kind.size()];
        }
        return words;
    };
    struct Case {
        int sw, sh, x, y;
        Rect rect;
    };
    std::vector<Case> cases;
    for (int w = 1; w <= 17; ++w)
        cases.push_back({w, 3, w % 2, 1, Rect(0, 0, w, 3)});
    const Case more[] = {
        {40, 5, 3, 1, Rect(0, 0, 40, 5)},   {64, 4, 0, 0, Rect(0, 0, 64, 4)},
        {64, 4, 5, 2, Rect(7, 1, 33, 3)},   {300, 3, 1, 0, Rect(0, 0, 300, 3)},
        {45, 6, -9, -2, Rect(0, 0, 45, 6)}, {45, 6, 30, 5, Rect(-3, -1, 60, 9)},
        {17, 9, 2, 3, Rect(5, 4, 50, 50)},  {33, 7, 11, 0, Rect(1, 0, 31, 7)},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    const int dw = 70, dh = 12;
    for (const Case& c : cases) {
        std::vector<uint32_t> destWords = RunWords(rng, dw * dh);
        for (uint32_t& w : destWords)
            w |= 0xFF000000u;
        const std::vector<uint32_t> srcWords = picture(c.sw, c.sh);
        const ImageCase ic{true, true, Color(255, 255, 255, 255), DRAWMODE_NORMAL, false};
        const auto want = RunImage(ic, destWords, srcWords, dw, dh, c.sw, c.sh, c.x, c.y, c.rect,
                                   PixelPath::Scalar);
        for (PixelPath path : VectorPaths())
            ASSERT_EQ(RunImage(ic, destWords, srcWords, dw, dh, c.sw, c.sh, c.x, c.y, c.rect, path),
                      want)
                << c.sw << "x" << c.sh << " at " << c.x << ", " << c.y << " " << Name(path);
    }
}

// A white additive draw of a picture drawn before with the same pixels adds terms
// the image keeps; every way the source's pixels change must make the next draws
// add the new pixels' terms, as the scalar path (which keeps no terms) does.
TEST(MemoryImageRows, RepeatedAdditiveDrawsFollowTheSourceChanges) {
    std::mt19937 rng(31);
    const int w = 29, h = 7;
    const std::vector<uint32_t> destWords = RunWords(rng, w * h);
    const std::vector<uint32_t> firstWords = RunWords(rng, w * h);
    const std::vector<uint32_t> otherWords = RunWords(rng, w * h);
    using Change = std::function<void(MemoryImage&)>;
    const std::vector<std::pair<std::string, Change>> steps = {
        {"first draw", [](MemoryImage&) {}},
        {"second draw", [](MemoryImage&) {}},
        {"third draw", [](MemoryImage&) {}},
        {"fill",
         [](MemoryImage& s) {
             s.FillRect(Rect(3, 1, 11, 4), Color(200, 10, 90, 130), DRAWMODE_NORMAL);
         }},
        {"again", [](MemoryImage&) {}},
        {"words copied in", [&](MemoryImage& s) { s.CopyPixelsIn(otherWords.data(), w, h, true); }},
        {"again", [](MemoryImage&) {}},
        {"pixels written",
         [](MemoryImage& s) {
             uint32_t* px = s.PixelData();
             for (int i = 0; i < w * h; i += 3)
                 px[i] ^= 0x00FF00FFu;
             s.MarkPixelsChanged();
         }},
        {"again", [](MemoryImage&) {}},
        {"let go and rebuilt", [](MemoryImage& s) { s.ReleasePixels(); }},
        {"again", [](MemoryImage&) {}},
        {"drawn onto",
         [&](MemoryImage& s) {
             auto other = ImageOf(firstWords, w, h);
             s.DrawImage(other.get(), 2, 0, Rect(0, 0, w, h), Color(255, 255, 255, 255),
                         DRAWMODE_NORMAL);
         }},
        {"again", [](MemoryImage&) {}},
    };
    std::vector<std::vector<std::vector<uint32_t>>> results;
    for (PixelPath path : {PixelPath::Scalar, PixelRows::BestPixelPath()}) {
        PixelRows::LimitPixelPath(path);
        auto source = ImageOf(firstWords, w, h);
        std::vector<std::vector<uint32_t>> frames;
        for (const auto& step : steps) {
            step.second(*source);
            auto dest = ImageOf(destWords, w, h);
            dest->DrawImage(source.get(), 0, 0, Rect(1, 1, w - 1, h - 1), Color(255, 255, 255, 255),
                            DRAWMODE_ADDITIVE);
            const uint32_t* px = dest->PixelData();
            frames.emplace_back(px, px + destWords.size());
        }
        results.push_back(frames);
    }
    PixelRows::LimitPixelPath(PixelPath::Avx512);
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(results[1][k], results[0][k]) << "step " << k << ": " << steps[k].first;
        // Each change shows in the scalar result, so the comparison means something.
        if (k > 0 && steps[k].first != "again" && k > 2) {
            EXPECT_NE(results[0][k], results[0][k - 1]) << steps[k].first;
        }
    }
}

// A host whose saturation table is not min(i, 255): additive draws must go
// through the table, which only the scalar form does.
class OddSaturationHost : public FakeImageHost {
public:
    OddSaturationHost() {
        for (int i = 0; i < 512; ++i)
            table[i] = static_cast<uint8_t>(i < 255 ? 255 - i / 2 : 17);
    }
    const uint8_t* SaturationTableBytes() const override { return table; }

private:
    uint8_t table[512];
};

TEST(MemoryImageRows, AdditiveDrawsUseAnOddSaturationTable) {
    OddSaturationHost host;
    std::mt19937 rng(8);
    const std::vector<uint32_t> destWords = RunWords(rng, 37 * 5);
    const std::vector<uint32_t> srcWords = RunWords(rng, 37 * 5);
    std::vector<std::vector<uint32_t>> results;
    for (PixelPath path : {PixelPath::Scalar, PixelRows::BestPixelPath()}) {
        PixelRows::LimitPixelPath(path);
        MemoryImage dest(&host), source(&host);
        dest.CopyPixelsIn(destWords.data(), 37, 5, true);
        source.CopyPixelsIn(srcWords.data(), 37, 5, true);
        dest.DrawImage(&source, 0, 0, Rect(0, 0, 37, 5), Color(255, 255, 255, 255),
                       DRAWMODE_ADDITIVE);
        const uint32_t* px = dest.PixelData();
        results.emplace_back(px, px + destWords.size());
    }
    EXPECT_EQ(results[0], results[1]);
    // The table's odd values show up, so the comparison above means something.
    EXPECT_NE(results[0], destWords);
}

// Drawing an image onto itself reads pixels the same call has written; the
// result is the scalar one whichever path is active.
TEST(MemoryImageRows, DrawOntoItselfKeepsTheScalarOrder) {
    std::mt19937 rng(3);
    const std::vector<uint32_t> words = RunWords(rng, 40 * 6);
    std::vector<std::vector<uint32_t>> results;
    for (PixelPath path : {PixelPath::Scalar, PixelRows::BestPixelPath()}) {
        PixelRows::LimitPixelPath(path);
        auto img = ImageOf(words, 40, 6);
        img->DrawImage(img.get(), 1, 0, Rect(0, 0, 39, 6), Color(255, 255, 255, 255),
                       DRAWMODE_NORMAL);
        img->DrawImage(img.get(), 3, 1, Rect(0, 0, 37, 5), Color(90, 200, 40, 160),
                       DRAWMODE_ADDITIVE);
        const uint32_t* px = img->PixelData();
        results.emplace_back(px, px + words.size());
    }
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
