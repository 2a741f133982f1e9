// The end-of-game and tip drawing against one full-screen picture drawn in the same
// run: "ResultsBurst/ours" is the results screen's Draw and PaintOverlay at the
// burst's peak (four tied places, 192 particles, both sparkle passes),
// "TipOverTable/ours" a tip's darkening, highlight, box, pointer and lines; each
// "/reference" is one 800 x 600 DrawImage into the same kind of target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/BenchCheck.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/screens/HovResultsScreen.h"
#include "game/screens/HovTutorial.h"
#include "tests/game/screens/FakeScreenHost.h"

namespace {

// An opaque picture with some texture, so that no draw takes a shortcut.
std::unique_ptr<Tamo::MemoryImage> Opaque(int w, int h, uint32_t seed) {
    auto image = std::make_unique<Tamo::MemoryImage>();
    image->SetSize(w, h);
    uint32_t* words = image->PixelData();
    for (int i = 0; i < w * h; ++i)
        words[i] = 0xFF000000u | ((static_cast<uint32_t>(i) * 2654435761u + seed) & 0xFFFFFFu);
    return image;
}

// A picture with soft alpha, as sparkles and frames have.
std::unique_ptr<Tamo::MemoryImage> Soft(int w, int h) {
    auto image = Opaque(w, h, 7);
    uint32_t* words = image->PixelData();
    for (int i = 0; i < w * h; ++i)
        words[i] = (words[i] & 0xFFFFFFu) | (static_cast<uint32_t>(i * 37 % 256) << 24);
    return image;
}

// Pictures the screens load come out opaque and textured.
class BenchHost : public TamoTest::FakeScreenHost {
public:
    Tamo::MemoryImage* LoadGameImage(const std::string& fileName, bool, bool) override {
        auto found = images.find(fileName);
        const int w = found != images.end() ? found->second.first : 800;
        const int h = found != images.end() ? found->second.second : 600;
        return Opaque(w, h, 3).release();
    }
};

struct Scene {
    Scene() {
        sparkles = Soft(19 * 16, 10 * 16);
        sparkles->celRows = 10;
        sparkles->celColumns = 19;
        HovBoard::SparklePictures[0] = HovBoard::SparklePictures[1] = sparkles.get();
        host.images["results\\winner"] = {134, 360};
        host.images["results\\place"] = {134, 360};
        // Each place as the game shows it: portrait, name on its plate, score card.
        portrait = Opaque(64, 64, 13);
        namePlate = Soft(76, 18);
        HovPlayer::NameFont = host.GetFont(25);
        HovPlayer::NamePlatePicture = namePlate.get();
        for (int i = 0; i < 4; ++i) {
            seats[i] = std::make_unique<HovPlayer>(i, i == 0 ? HovPlayer::kHumanKind : 0,
                                                   "Seat " + std::to_string(i));
            seats[i]->Score = 50;
            seats[i]->Portrait = portrait.get();
            cards[i] = std::make_unique<HovScoreCard>(&host, seats[i].get(), false);
            seats[i]->ScoreCard = cards[i].get();
            board.Seats[i] = seats[i].get();
            board.PlaceSeats[i] = i;
            board.PlaceScores[i] = 50;
        }
        target = Opaque(800, 600, 11);
        table = Opaque(800, 600, 5);
    }
    ~Scene() {
        HovBoard::SparklePictures[0] = HovBoard::SparklePictures[1] = nullptr;
        HovPlayer::NameFont = nullptr;
        HovPlayer::NamePlatePicture = nullptr;
    }

    BenchHost host;
    HovBoard board{&host};
    std::unique_ptr<HovPlayer> seats[4];
    std::unique_ptr<HovScoreCard> cards[4];
    std::unique_ptr<Tamo::MemoryImage> portrait;
    std::unique_ptr<Tamo::MemoryImage> namePlate;
    std::unique_ptr<Tamo::MemoryImage> sparkles;
    std::unique_ptr<Tamo::MemoryImage> target;
    std::unique_ptr<Tamo::MemoryImage> table;
};

// Whether any pixel of two same-sized pictures differs inside `area`.
bool Differs(const Tamo::MemoryImage& a, const Tamo::MemoryImage& b, const Tamo::Rect& area) {
    const uint32_t* pa = const_cast<Tamo::MemoryImage&>(a).PixelData();
    const uint32_t* pb = const_cast<Tamo::MemoryImage&>(b).PixelData();
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (pa[y * a.Width() + x] != pb[y * b.Width() + x])
                return true;
    return false;
}

void ResultsBurstOurs(benchmark::State& state) {
    Scene scene;
    HovResultsScreen results(&scene.host, &scene.board);
    if (!results.Init() || (results.Update(), results.Effects.size() != 192)) {
        BenchCheck::Fail(state, "the burst did not start with 192 particles");
        return;
    }
    // Both sparkle passes reach the picture: the screen alone, then with its overlay,
    // differ where the particles are.
    {
        auto plain = Opaque(800, 600, 11);
        auto sparkled = Opaque(800, 600, 11);
        Tamo::Graphics pg(plain.get());
        results.Draw(pg);
        Tamo::Graphics sg(sparkled.get());
        results.Draw(sg);
        results.PaintOverlay(sg);
        const Particle& p = results.Effects.front();
        const Tamo::Rect around(static_cast<int>(p.x), static_cast<int>(p.y), 16, 16);
        if (!Differs(*plain, *sparkled, around)) {
            BenchCheck::Fail(state, "the sparkles left the picture unchanged");
            return;
        }
    }
    for (auto _ : state) {
        Tamo::Graphics g(scene.target.get());
        results.Draw(g);
        results.PaintOverlay(g);
    }
}
BENCHMARK(ResultsBurstOurs)->Name("ResultsBurst/ours");

void TipOverTableOurs(benchmark::State& state) {
    Scene scene;
    auto frame = Soft(24, 24);
    auto fill = Opaque(2, 64, 9);
    HovToolTipScreen::TipFrameImage = frame.get();
    HovToolTipScreen::TipFillImage = fill.get();
    HovTutorial tips(&scene.host, 0);
    tips.SetBounds(0, 0, 800, 600);
    tips.textFont = scene.host.GetFont(28);
    tips.headingFont = scene.host.GetFont(30);
    auto record = std::make_unique<TipRecord>();
    record->Trigger = 20;
    record->Text =
        "\\hThe table\\nEach turn take a card from the piles or the row, and "
        "play it into a bed.\\n\\*Beds pay out when full.\\n\\*Bonus cards help.";
    record->BoxRect = Tamo::Rect(420, 60, 340, 0);
    record->HighlightRect = Tamo::Rect(100, 300, 200, 120);
    record->PointerLine = Tamo::Rect(HovTutorial::kAutomaticPointer, 0, 0, 0);
    tips.Records.push_back(std::move(record));
    HovTutorial::ResetTipShownFlags();
    ShowTip(20, &tips);
    if (tips.CurrentTip == nullptr) {
        BenchCheck::Fail(state, "the tip did not show");
        return;
    }
    // One frame: the table darkened outside the highlight, untouched inside it.
    {
        Tamo::Graphics g(scene.target.get());
        g.DrawImage(scene.table.get(), 0, 0);
        const uint32_t* pixels = scene.target->PixelData();
        const uint32_t outside = pixels[10 * 800 + 10];
        const uint32_t inside = pixels[360 * 800 + 200];
        tips.Draw(g);
        if (pixels[10 * 800 + 10] != (((outside >> 1) & 0x7F7F7Fu) | (outside & 0xFF000000u)) ||
            pixels[360 * 800 + 200] != inside) {
            BenchCheck::Fail(state, "the darkening is not where the highlight leaves it");
            return;
        }
    }
    for (auto _ : state) {
        // The table beneath repainted, so the darkening runs each time.
        tips.DimApplied = false;
        Tamo::Graphics g(scene.target.get());
        g.DrawImage(scene.table.get(), 0, 0);
        tips.Draw(g);
    }
    tips.Shutdown();
    HovToolTipScreen::TipFrameImage = nullptr;
    HovToolTipScreen::TipFillImage = nullptr;
    PauseCounter = 0;
}
BENCHMARK(TipOverTableOurs)->Name("TipOverTable/ours");

void FullScreenPicture(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        Tamo::Graphics g(scene.target.get());
        g.DrawImage(scene.table.get(), 0, 0);
    }
}
BENCHMARK(FullScreenPicture)->Name("ResultsBurst/reference");
BENCHMARK(FullScreenPicture)->Name("TipOverTable/reference");

}  // namespace

TAMO_BENCHMARK_MAIN()
