/*
 * Keeps small text boxes as images and copies them onto the frame. The Renew methods decide
 * whether a text is due and let Write paint it; DrawOnto then places whatever images exist, so a
 * box that was not yet renewed is left out. Frame rate and mouse position paint into one shared
 * image, and sharedShows records which of them wrote last.
 */
#include "framework/app/DebugOverlays.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/fonts/SysFont.h"
#include "framework/util/Globals.h"
#include "framework/util/StringHelpers.h"

namespace Tamo {

namespace {
constexpr int kBoxWidth = 50;
constexpr int kCornerGap = 10;
constexpr int kBoxGap = 5;
}  // namespace

// Both are defined here because the header only declares SysFont and DDImage, and their unique_ptr
// members need the full types to delete them.
DebugOverlays::DebugOverlays() = default;
DebugOverlays::~DebugOverlays() = default;

void DebugOverlays::Write(std::unique_ptr<SysFont>& font, std::unique_ptr<DDImage>& image,
                          DDInterface* display, const std::string& text) {
    if (font == nullptr)
        font = std::make_unique<SysFont>("Tahoma", 8);
    if (image == nullptr) {
        image = std::make_unique<DDImage>(display);
        image->SetSize(kBoxWidth, font->Height() + 4);
        // Opaque, so it goes as a plain copy; volatile, as it changes every frame.
        image->ForceImageMode(false, false);
        image->SetVolatileFlag(true);
    }
    Graphics g(image.get());
    g.SetColor(ColorBlack);
    // Wipes the previous text, as the image is reused.
    g.FillRect(0, 0, image->width, image->height);
    g.SetFont(font.get());
    g.SetColor(ColorWhite);
    g.DrawString(text, 2, font->Ascent());
}

void DebugOverlays::RenewFrameRate(DDInterface* display) {
    ++framesCounted;
    // The timer runs from the first frame counted here; until then there is no
    // second to divide by. The shared box showing the mouse is stale as well.
    const bool reset = !gHighResTimer.IsRunning() || sharedShows != Shows::FrameRate;
    const double elapsed = gHighResTimer.ElapsedMs();
    if (!reset && elapsed < 1000.0)
        return;
    // Adding 0.5 rounds to the nearest whole number: 60 frames in 1003 ms give 59.8 and show as
    // 60.
    const int fps = reset ? 0 : static_cast<int>(framesCounted * 1000.0 / elapsed + 0.5);
    gHighResTimer.Start();
    framesCounted = 0;
    sharedShows = Shows::FrameRate;
    Write(frameRateFont, sharedImage, display, FormatString("FPS: %d", fps));
}

void DebugOverlays::RenewMousePosition(DDInterface* display, int x, int y) {
    // Makes the next RenewFrameRate start its count afresh.
    sharedShows = Shows::MousePosition;
    Write(mousePositionFont, sharedImage, display, FormatString("%d,%d", x, y));
}

void DebugOverlays::RenewDemoTime(DDInterface* display, const std::string& timeLeft,
                                  double multiplier, uint32_t now) {
    // A faster playback renews more often: multiplier 4 gives every 250 ms.
    if (demoTimeWritten && static_cast<double>(now - demoTimeTick) < 1000.0 / multiplier)
        return;
    demoTimeWritten = true;
    demoTimeTick = now;
    Write(demoTimeFont, demoTimeImage, display, timeLeft);
}

void DebugOverlays::DrawOnto(Image* screen, int width, int height, bool withDemoTime,
                             std::vector<Rect>& drawn) {
    Graphics g(screen);
    // Stays 0 without a shared box; the demo time then sits 15 pixels above the bottom edge.
    int sharedHeight = 0;
    if (sharedImage != nullptr) {
        sharedHeight = sharedImage->height;
        const Rect box(width - sharedImage->width - kCornerGap, height - sharedHeight - kCornerGap,
                       sharedImage->width, sharedHeight);
        g.DrawImage(sharedImage.get(), box.x, box.y);
        drawn.push_back(box);
    }
    if (withDemoTime && demoTimeImage != nullptr) {
        // On a height of 600 with two boxes 17 high, the shared one starts at 573 and this one at
        // 551, ending 5 pixels above it.
        const Rect box(width - demoTimeImage->width - kCornerGap,
                       height - sharedHeight - demoTimeImage->height - kCornerGap - kBoxGap,
                       demoTimeImage->width, demoTimeImage->height);
        g.DrawImage(demoTimeImage.get(), box.x, box.y);
        drawn.push_back(box);
    }
}

}  // namespace Tamo
