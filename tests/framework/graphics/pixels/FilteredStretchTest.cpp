// The vector forms of the darkening and of the filtered stretch give the scalar
// forms' words: blocks of every narrow shape, stretches up and down on each axis
// from word and palette pictures, clipped by the destination, and stretches drawn
// on two threads at once.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/pixels/FilteredStretch.h"
#include "framework/graphics/pixels/MemoryImageRows.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"
#include "tests/framework/graphics/pixels/PixelPaths.h"

using namespace Tamo;
using PixelRows::PixelPath;

namespace {

using TamoTest::VectorPaths;

// Random words whose alphas come in runs of 0, 255 and partial values.
std::vector<uint32_t> Words(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> words(n);
    for (size_t i = 0; i < n;) {
        const size_t run = 1 + rng() % 9;
        const uint32_t kind = rng() % 4;
        for (size_t k = 0; k < run && i < n; ++k, ++i) {
            const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
            words[i] = a << 24 | (rng() & 0xFFFFFF);
        }
    }
    return words;
}

TEST(FilteredStretch, DimBlocksMatchTheScalarRule) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 200; ++trial) {
        const int width = static_cast<int>(rng() % 42), height = 1 + static_cast<int>(rng() % 4);
        const int stride = width + static_cast<int>(rng() % 5);
        const size_t offset = rng() % 5;
        const std::vector<uint32_t> start =
            Words(rng, offset + static_cast<size_t>(stride * height) + 6);
        std::vector<uint32_t> want = start;
        PixelRows::Dim({want.data() + offset, stride, width, height}, PixelPath::Scalar);
        // The rule itself, and nothing outside the block.
        for (size_t i = 0; i < start.size(); ++i) {
            const long at = static_cast<long>(i) - static_cast<long>(offset);
            const bool inside = at >= 0 && at / stride < height && at % stride < width;
            const uint32_t w = start[i];
            ASSERT_EQ(want[i], inside ? ((w >> 1) & 0x7F7F7Fu) | (w & 0xFF000000u) : w) << i;
        }
        for (PixelPath path : VectorPaths()) {
            std::vector<uint32_t> got = start;
            PixelRows::Dim({got.data() + offset, stride, width, height}, path);
            ASSERT_EQ(got, want) << "width " << width << " stride " << stride << " path "
                                 << static_cast<int>(path);
        }
    }
}

// One filtered stretch of a source picture into a copy of a destination.
struct StretchCase {
    int sw, sh;     // source picture
    int dw, dh;     // destination picture
    Rect destRect;  // where the stretch goes (may reach past the destination)
    Rect source;    // the part of the source stretched
    Rect clip;      // the clip rectangle
    bool palette;   // source held as a palette
};

std::string Describe(const StretchCase& c) {
    auto r = [](const Rect& x) {
        return std::to_string(x.x) + "," + std::to_string(x.y) + " " + std::to_string(x.width) +
               "x" + std::to_string(x.height);
    };
    return std::to_string(c.sw) + "x" + std::to_string(c.sh) + " part " + r(c.source) + " into " +
           r(c.destRect) + " clip " + r(c.clip) + " of " + std::to_string(c.dw) + "x" +
           std::to_string(c.dh) + (c.palette ? " palette" : "");
}

std::vector<uint32_t> Stretch(const StretchCase& c, const std::vector<uint32_t>& destWords,
                              const std::vector<uint32_t>& srcWords, PixelPath path) {
    PixelRows::LimitPixelPath(path);
    MemoryImage dest(nullptr);
    dest.CopyPixelsIn(destWords.data(), c.dw, c.dh, true);
    MemoryImage source(nullptr);
    source.CopyPixelsIn(srcWords.data(), c.sw, c.sh, true);
    if (c.palette) {
        EXPECT_TRUE(source.ConvertToPalette());
    }
    dest.DrawImageStretched(&source, c.destRect, c.source, c.clip, Color(255, 255, 255, 255),
                            DRAWMODE_NORMAL, false);
    const uint32_t* px = dest.PixelData();
    std::vector<uint32_t> out(px, px + destWords.size());
    PixelRows::LimitPixelPath(PixelPath::Avx512);
    return out;
}

// Whether the stretch changed the destination at all, so that the comparison
// means something.
bool ExpectSameOnEveryPath(const StretchCase& c, std::mt19937& rng) {
    const std::vector<uint32_t> destWords = Words(rng, static_cast<size_t>(c.dw * c.dh));
    std::vector<uint32_t> srcWords = Words(rng, static_cast<size_t>(c.sw * c.sh));
    if (c.palette) {
        const std::vector<uint32_t> table = Words(rng, 100);
        for (auto& w : srcWords)
            w = table[rng() % table.size()];
    }
    const auto want = Stretch(c, destWords, srcWords, PixelPath::Scalar);
    for (PixelPath path : VectorPaths())
        EXPECT_EQ(Stretch(c, destWords, srcWords, path), want)
            << Describe(c) << " path " << static_cast<int>(path);
    return want != destWords;
}

TEST(FilteredStretch, ChosenStretchesMatchTheScalarForm) {
    const Rect all(-1000, -1000, 3000, 3000);
    const StretchCase cases[] = {
        // Box fills and edges: one-pixel strips drawn wide, up and down.
        {2, 64, 400, 120, {30, 20, 329, 48}, {0, 0, 1, 64}, all, false},
        {2, 64, 400, 120, {30, 20, 329, 90}, {1, 32, 1, 16}, all, false},
        {24, 24, 400, 60, {12, 5, 317, 12}, {12, 0, 1, 12}, all, false},
        {24, 24, 60, 400, {5, 12, 12, 317}, {0, 12, 12, 1}, all, false},
        // Both axes up, both down, one of each, by whole and by odd factors.
        {7, 5, 64, 48, {3, 2, 50, 41}, {0, 0, 7, 5}, all, false},
        {90, 70, 64, 48, {1, 1, 31, 23}, {0, 0, 90, 70}, all, false},
        {90, 7, 64, 48, {0, 0, 29, 40}, {3, 1, 80, 6}, all, true},
        {6, 80, 64, 48, {2, 3, 61, 13}, {1, 2, 5, 77}, all, true},
        {33, 33, 64, 48, {0, 0, 33, 33}, {0, 0, 33, 33}, all, false},
        {40, 40, 64, 48, {5, 5, 1, 1}, {0, 0, 40, 40}, all, false},
        {1, 1, 64, 48, {5, 5, 37, 1}, {0, 0, 1, 1}, all, false},
        // Reaching past the destination on every side, and clipped so the source
        // part starts between pixels.
        {16, 16, 40, 30, {-9, -7, 60, 45}, {0, 0, 16, 16}, all, false},
        {16, 16, 40, 30, {-9, -7, 60, 45}, {2, 3, 11, 9}, {4, 5, 19, 13}, false},
        {50, 50, 40, 30, {-20, 3, 45, 21}, {0, 0, 50, 50}, {-3, 6, 30, 9}, true},
        // A source part reaching past the picture, as a caller might ask.
        {10, 10, 40, 30, {0, 0, 30, 20}, {-3, -2, 16, 14}, all, false},
        {10, 10, 40, 30, {0, 0, 4, 3}, {5, 5, 9, 9}, all, false},
    };
    std::mt19937 rng(19);
    for (const StretchCase& c : cases)
        EXPECT_TRUE(ExpectSameOnEveryPath(c, rng)) << Describe(c);
}

TEST(FilteredStretch, RandomStretchesMatchTheScalarForm) {
    std::mt19937 rng(41);
    int drawn = 0;
    for (int trial = 0; trial < 300; ++trial) {
        StretchCase c{};
        c.sw = 1 + static_cast<int>(rng() % 40);
        c.sh = 1 + static_cast<int>(rng() % 40);
        c.dw = 1 + static_cast<int>(rng() % 50);
        c.dh = 1 + static_cast<int>(rng() % 30);
        c.destRect = Rect(static_cast<int>(rng() % 30) - 10, static_cast<int>(rng() % 20) - 6,
                          1 + static_cast<int>(rng() % 70), 1 + static_cast<int>(rng() % 40));
        const int sx = static_cast<int>(rng() % static_cast<unsigned>(c.sw));
        const int sy = static_cast<int>(rng() % static_cast<unsigned>(c.sh));
        c.source = Rect(sx, sy, 1 + static_cast<int>(rng() % static_cast<unsigned>(c.sw - sx)),
                        1 + static_cast<int>(rng() % static_cast<unsigned>(c.sh - sy)));
        c.clip = trial % 3 == 0 ? Rect(static_cast<int>(rng() % 20), static_cast<int>(rng() % 12),
                                       static_cast<int>(rng() % 40), static_cast<int>(rng() % 25))
                                : Rect(0, 0, c.dw, c.dh);
        c.palette = trial % 4 == 1;
        drawn += ExpectSameOnEveryPath(c, rng) ? 1 : 0;
    }
    EXPECT_GT(drawn, 150);
}

// Each thread keeps its own working memory: stretches of different sizes drawn on
// two threads at once come out as they do alone.
TEST(FilteredStretch, StretchesOnTwoThreadsAtOnce) {
    std::mt19937 rng(7);
    const int sw = 23, sh = 17, dw = 90, dh = 70;
    const std::vector<uint32_t> srcWords = Words(rng, sw * sh);
    const std::vector<uint32_t> destWords = Words(rng, dw * dh);
    // Each draw has its own pictures; only the stretch's working memory could be shared.
    auto draw = [&](int size) {
        MemoryImage source(nullptr);
        source.CopyPixelsIn(srcWords.data(), sw, sh, true);
        MemoryImage dest(nullptr);
        dest.CopyPixelsIn(destWords.data(), dw, dh, true);
        dest.DrawImageStretched(&source, Rect(1, 2, size, size * 3 / 4), Rect(0, 0, sw, sh),
                                Rect(0, 0, dw, dh), Color(255, 255, 255, 255), DRAWMODE_NORMAL,
                                false);
        const uint32_t* px = dest.PixelData();
        return std::vector<uint32_t>(px, px + dw * dh);
    };
    const int sizes[2] = {11, 86};
    std::vector<uint32_t> alone[2];
    for (int k = 0; k < 2; ++k)
        alone[k] = draw(sizes[k]);
    bool same[2] = {true, true};
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
        threads.emplace_back([&, k] {
            for (int i = 0; i < 40; ++i)
                same[k] = same[k] && draw(sizes[k]) == alone[k];
        });
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

}  // namespace
