#pragma once
// The developer's boxes in the bottom right corner of the frame: the frame rate or
// the mouse position (one box between them), and the time left of a playing demo
// in a box above it. Each text is written white on black into an opaque image of
// its own that the main loop puts onto the screen image after the draw pass.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/util/Rect.h"

namespace Tamo {

class DDImage;
class DDInterface;
class Image;
class SysFont;

class DebugOverlays {
public:
    DebugOverlays();
    ~DebugOverlays();
    DebugOverlays(const DebugOverlays&) = delete;
    DebugOverlays& operator=(const DebugOverlays&) = delete;

    // Counts a frame; once the performance timer has run a second the box shows
    // the frames per second since, and the count starts again. The first frame, and
    // the first after the box showed the mouse, resets: the box shows 0 at once.
    void RenewFrameRate(DDInterface* display);
    void RenewMousePosition(DDInterface* display, int x, int y);
    // At most once per 1000 / multiplier ms of the tick count; the first call
    // always writes.
    void RenewDemoTime(DDInterface* display, const std::string& timeLeft, double multiplier,
                       uint32_t now);

    // Puts the boxes onto the screen image of a width x height drawing area: the
    // shared box 10 pixels in from the bottom right corner, the demo time 5 pixels
    // above it when asked for. Where they went is appended to drawn.
    void DrawOnto(Image* screen, int width, int height, bool withDemoTime,
                  std::vector<Rect>& drawn);

    // Each box's own font and the two images, made on first use.
    std::unique_ptr<SysFont> frameRateFont;
    std::unique_ptr<SysFont> mousePositionFont;
    std::unique_ptr<SysFont> demoTimeFont;
    std::unique_ptr<DDImage> sharedImage;
    std::unique_ptr<DDImage> demoTimeImage;

private:
    enum class Shows { Nothing, FrameRate, MousePosition };
    // Black ground, the text in white at x 2 on the font's baseline.
    static void Write(std::unique_ptr<SysFont>& font, std::unique_ptr<DDImage>& image,
                      DDInterface* display, const std::string& text);

    Shows sharedShows = Shows::Nothing;
    int framesCounted = 0;
    bool demoTimeWritten = false;
    uint32_t demoTimeTick = 0;
};

}  // namespace Tamo
