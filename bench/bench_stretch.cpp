// The darkening and the filtered stretch in their vector forms against their scalar
// forms on the same pixels: "<case>/ours" runs the best path this processor has,
// "<case>/reference" the scalar form. The cases are what a tip frame draws (the
// darkened table, the box fill from a one-pixel strip, the frame's edges from soft
// pieces) and a picture scaled down and up on both axes. Each case first checks
// that both forms give the same words.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/pixels/MemoryImageRows.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"

namespace {

using Tamo::PixelRows::PixelPath;

std::unique_ptr<Tamo::MemoryImage> Picture(int w, int h, bool soft) {
    auto image = std::make_unique<Tamo::MemoryImage>(nullptr);
    image->SetSize(w, h);
    uint32_t* words = image->PixelData();
    for (int i = 0; i < w * h; ++i) {
        const uint32_t rgb = (static_cast<uint32_t>(i) * 2654435761u + 17) & 0xFFFFFFu;
        words[i] = (soft ? static_cast<uint32_t>(i * 37 % 256) << 24 : 0xFF000000u) | rgb;
    }
    image->MarkPixelsChanged();
    return image;
}

struct Case {
    const char* name;
    int sw, sh;  // the source picture (0: the darkening, no source)
    bool soft;
    Tamo::Rect source;
    Tamo::Rect dest;
};

const Case kCases[] = {
    {"DimTable", 0, 0, false, {}, {0, 0, 800, 600}},
    {"TipBoxFill", 2, 64, false, {0, 0, 1, 64}, {426, 66, 329, 48}},
    {"TipFrameEdge", 24, 24, true, {12, 0, 1, 12}, {432, 60, 317, 12}},
    {"TipFrameSide", 24, 24, true, {0, 12, 12, 1}, {420, 72, 12, 317}},
    {"PictureDown", 800, 600, true, {0, 0, 800, 600}, {100, 100, 200, 150}},
    {"PictureUp", 100, 75, true, {0, 0, 100, 75}, {50, 50, 400, 300}},
};

void Draw(Tamo::MemoryImage& target, Tamo::MemoryImage* source, const Case& c) {
    if (source == nullptr)
        target.DimRect(c.dest);
    else
        target.DrawImageStretched(source, c.dest, c.source, Tamo::Rect(0, 0, 800, 600),
                                  Tamo::Color(255, 255, 255, 255), Tamo::DRAWMODE_NORMAL, false);
}

std::vector<uint32_t> Words(Tamo::MemoryImage& image) {
    const uint32_t* px = image.PixelData();
    return {px, px + static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height())};
}

void Stretch(benchmark::State& state, const Case& c, PixelPath path) {
    auto source = c.sw > 0 ? Picture(c.sw, c.sh, c.soft) : nullptr;
    auto start = Picture(800, 600, false);
    std::vector<uint32_t> drawn[2];
    for (int k = 0; k < 2; ++k) {
        Tamo::PixelRows::LimitPixelPath(k == 0 ? PixelPath::Scalar : PixelPath::Avx512);
        auto target = Picture(800, 600, false);
        Draw(*target, source.get(), c);
        drawn[k] = Words(*target);
    }
    if (drawn[0] != drawn[1] || drawn[0] == Words(*start)) {
        BenchCheck::Fail(state, std::string(c.name) + ": the two forms differ or drew nothing");
        return;
    }
    Tamo::PixelRows::LimitPixelPath(path);
    auto target = Picture(800, 600, false);
    for (auto _ : state)
        Draw(*target, source.get(), c);
    Tamo::PixelRows::LimitPixelPath(PixelPath::Avx512);
}

}  // namespace

int main(int argc, char** argv) {
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string(c.name) + "/ours").c_str(), Stretch, c,
                                     PixelPath::Avx512);
        benchmark::RegisterBenchmark((std::string(c.name) + "/reference").c_str(), Stretch, c,
                                     PixelPath::Scalar);
    }
    return BenchCheck::Run(argc, argv);
}
