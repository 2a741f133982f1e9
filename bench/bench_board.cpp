// The card table's frame in mid-game (the snapshot of the static table, the status
// box and the portrait of the seat that gives cards) against one 800 x 600 picture
// copy in the same run: the snapshot keeps the frame near the cost of that copy.
// Pairs are named "<Name>/ours" and "<Name>/reference" for scripts/bench-ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/Font.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovPlayer.h"
#include "tests/game/logic/FakeGameHost.h"

namespace {

// Pictures with pixels: the snapshot copies the table's.
std::unique_ptr<Tamo::MemoryImage> Picture(int w, int h, uint32_t seed) {
    std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000u | ((static_cast<uint32_t>(i) * 2654435761u + seed) & 0xFFFFFFu);
    auto picture = std::make_unique<Tamo::MemoryImage>(nullptr);
    picture->CopyPixelsIn(words.data(), w, h, false);
    return picture;
}

class BenchHost : public TamoTest::FakeGameHost {
public:
    Tamo::MemoryImage* DuplicateGameImage(Tamo::Image* source) override {
        auto* from = static_cast<Tamo::MemoryImage*>(source);
        auto* copy = new Tamo::MemoryImage(nullptr);
        copy->CopyPixelsIn(from->PixelData(), from->Width(), from->Height(), false);
        return copy;
    }
};

// Measures like a 7-pixel font and draws nothing: the text is the font's cost, not
// the table's.
class QuietFont : public Tamo::Font {
public:
    QuietFont() {
        ascent = 12;
        height = 16;
    }
    int StringWidth(const std::string& text) const override {
        return 7 * static_cast<int>(text.size());
    }
    void DrawString(Tamo::Graphics&, int, int, const std::string&, const Tamo::Color&,
                    const Tamo::Rect&) override {}
    std::unique_ptr<Tamo::Font> Duplicate() const override {
        return std::make_unique<QuietFont>(*this);
    }
};

size_t PixelsApart(Tamo::MemoryImage& a, Tamo::MemoryImage& b) {
    const size_t count = static_cast<size_t>(a.Width()) * static_cast<size_t>(a.Height());
    size_t apart = 0;
    for (size_t i = 0; i < count; ++i)
        apart += (a.PixelData()[i] & 0xFFFFFFu) != (b.PixelData()[i] & 0xFFFFFFu);
    return apart;
}

void BoardFrameOurs(benchmark::State& state) {
    std::unique_ptr<Tamo::MemoryImage> table = Picture(800, 600, 1);
    std::unique_ptr<Tamo::MemoryImage> portrait = Picture(74, 69, 2);
    Tamo::MemoryImage frame(nullptr);
    frame.SetSize(800, 600);
    BenchHost host;
    QuietFont font;
    HovBoard::TablePicture = table.get();
    HovBoard::StatusFont = &font;
    {
        HovBoard board(&host);
        board.SetBounds(0, 0, 800, 600);
        board.RenderSnapshot();
        if (board.SnapshotState != 1)
            BenchCheck::Fail(state, "the snapshot was not made");
        // Mid-game: a status line, and seat 2 giving cards that lie on its second pile.
        HovPlayer seats[HovBoard::kSeatCount];
        for (int i = 0; i < HovBoard::kSeatCount; ++i) {
            seats[i].SeatIndex = i;
            seats[i].Portrait = portrait.get();
            board.Seats[i] = &seats[i];
        }
        board.Phase = HovBoard::kPhaseTurns;
        board.CurrentSeat = 1;
        board.SelectedSeat = 2;
        seats[2].TurnState = 11;
        board.StatusText = "Juniper may take two cards from Briar";
        Tamo::Graphics g(&frame);
        // The frame is the reference's (the table's picture drawn whole) but where the
        // status box and the portrait lie: a snapshot that lost the table, or drew
        // nothing over it, fails here.
        board.Draw(g);
        Tamo::MemoryImage copied(nullptr);
        copied.SetSize(800, 600);
        Tamo::Graphics(&copied).DrawImage(table.get(), 0, 0);
        const size_t changed = PixelsApart(frame, copied);
        if (changed == 0 || changed > 800u * 600u / 4)
            BenchCheck::Fail(state, "the table frame differs from the table picture in " +
                                        std::to_string(changed) + " pixels");
        for (auto _ : state) {
            board.Draw(g);
            benchmark::DoNotOptimize(frame.PixelData());
        }
        for (HovPlayer*& seat : board.Seats)
            seat = nullptr;
        delete board.Snapshot;
        board.Snapshot = nullptr;
    }
    HovBoard::TablePicture = nullptr;
    HovBoard::StatusFont = nullptr;
}
BENCHMARK(BoardFrameOurs)->Name("BoardFrame/ours");

void BoardFrameReference(benchmark::State& state) {
    std::unique_ptr<Tamo::MemoryImage> table = Picture(800, 600, 1);
    Tamo::MemoryImage frame(nullptr);
    frame.SetSize(800, 600);
    Tamo::Graphics g(&frame);
    for (auto _ : state) {
        g.DrawImage(table.get(), 0, 0);
        benchmark::DoNotOptimize(frame.PixelData());
    }
}
BENCHMARK(BoardFrameReference)->Name("BoardFrame/reference");

}  // namespace

TAMO_BENCHMARK_MAIN()
