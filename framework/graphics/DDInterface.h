#pragma once
// The display device: the one object through which every finished frame reaches the
// screen. It keeps the drawing surface, the pixel facts every software pixel routine
// relies on, the presentation rectangle, frame timing and the software cursor.
//
// For now the drawing surface is a 32-bit XRGB block in memory that stays cleared
// (frames are black), there is no screen image to draw into, no 3-D renderer and
// no cursor image is ever drawn. Presentation uploads the surface to the window.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/util/CriticalSection.h"
#include "framework/util/Fraction.h"
#include "framework/util/Rect.h"
#include "platform/window/Messages.h"

namespace Tamo {

class TamoAppBase;
class DDImage;
class Image;
class D3DTester;

// Result of a display set-up.
enum DisplayResult : int {
    RESULT_OK = 0,
    RESULT_FAIL = 1,
    RESULT_DD_CREATE_FAIL = 2,
    RESULT_SURFACE_FAIL = 3,
    RESULT_EXCLUSIVE_FAIL = 4,
    RESULT_DISPCHANGE_FAIL = 5,
    RESULT_INVALID_COLORDEPTH = 6,
    // The 3-D set-up failed; it has no name of its own.
    RESULT_3D_FAIL = 7,
};

// The display's pixel layout after set-up. The channel fields are 0 until then.
struct DisplayPixelFormat {
    int bitsPerPixel = 0;
    int redMask = 0;
    int greenMask = 0;
    int blueMask = 0;
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int redShift = 0;
    int greenShift = 0;
    int blueShift = 0;
    // Saturating add tables: 2 * max + 1 entries, entry i = min(i, max) where
    // max = 2^bits - 1. Indexed by the sum of two channel values.
    std::vector<int> redAddTable;
    std::vector<int> greenAddTable;
    std::vector<int> blueAddTable;
    // Channel bits of intensity k: (mask * k / 255) & mask.
    std::array<uint32_t, 256> redScaleTable{};
    std::array<uint32_t, 256> greenScaleTable{};
    std::array<uint32_t, 256> blueScaleTable{};

    // Fills every field from a bit count and three masks.
    void SetFromMasks(int bits, uint32_t red, uint32_t green, uint32_t blue);
};

// True when the display's masks satisfy blue < green < red (unsigned): gates the
// 565 and 555 fast paths of the pixel routines.
extern bool gMasksOrderedRGB;

// Base of display devices: holds the pixel layout.
class NativeDisplay {
public:
    NativeDisplay() = default;
    virtual ~NativeDisplay() = default;

    DisplayPixelFormat pixelFormat;
};

// Whether aspect pair a (numerator, denominator) is wider than pair b.
bool IsWiderAspect(const Fraction& a, const Fraction& b);

class DDInterface : public NativeDisplay {
public:
    explicit DDInterface(TamoAppBase* application);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Builds everything for the window; a second call starts clean.
    DisplayResult InitDisplay(Platform::Window::WindowHandle window, bool windowed);
    // "RESULT_OK" ... "RESULT_INVALID_COLORDEPTH"; "RESULT_UNKNOWN" for any other.
    static std::string DisplayResultName(int result);
    // Shows the finished frame; `dirty` (drawing-area coordinates) or null for all
    // of it. False while not initialised.
    bool PresentFrame(const Rect* dirty);
    // Releases the surfaces; the pixel format, the tester and the 3-D flag stay.
    void ReleaseAll();
    // The wish that the screen image live in video memory. There is no video
    // memory here: the wish is stored and has no other effect.
    void SetDrawInVideoMemory(bool on);
    // The image the widget tree draws into: none yet.
    DDImage* ScreenImage() const { return screenImage; }
    // Forgets an image's textures; there are no textures yet.
    void DropImageTextures(Image* image);
    // Gives the desktop its own display mode back. Full screen never changes the
    // mode here, so there is nothing to restore.
    void RestoreDisplayMode();
    // Makes the desktop drawable over a full-screen window: nothing to do here.
    void FlipToGDISurface();

    // Software cursor. Returns whether the image changed; it shows from the next
    // drawing of the cursor (no cursor image is drawn yet).
    bool UseCursorImage(Image* image);
    // The cursor thread's entry: stores the position and, unless a presentation is
    // running, moves the drawn cursor there.
    void PlaceCursor(int x, int y);

    bool Is3D() const { return is3D; }
    void Set3D(bool on) { is3D = on; }
    bool IsWindowed() const { return windowed; }
    bool IsInitialized() const { return initialized; }
    // The drawing surface: draw width x draw height 32-bit XRGB words, row by row.
    const std::vector<uint32_t>& DrawSurfacePixels() const { return drawSurface; }
    int DrawSurfacePitch() const { return drawWidth * 4; }

    TamoAppBase* application = nullptr;
    // Owned; null until the 3-D decision exists.
    D3DTester* tester = nullptr;
    // The renderer draws into the draw surface. There is no renderer yet: a set-up
    // with the flag on fails with RESULT_3D_FAIL.
    bool is3D = false;
    // The renderer could not make the draw surface its target.
    bool renderTargetFailed = false;
    // Held by set-up, release, presentation and the cursor; re-entrant.
    CriticalSection lock;
    std::atomic<bool> presenting{false};

    // The drawing area; the application sets it before InitDisplay.
    int drawWidth = 800;
    int drawHeight = 600;
    Fraction drawAspect;
    int desktopWidth = 0;
    int desktopHeight = 0;
    Fraction desktopAspect;
    // The display area is shaped differently from the drawing area.
    bool aspectCorrected = false;
    int displayWidth = 0;
    int displayHeight = 0;
    Fraction displayAspect;
    // Where the drawing area shows inside the display area (client pixels).
    Rect presentationRect;
    int requestedBitsPerPixel = 32;
    // In full screen, draw the drawing area to the desktop's shape instead of
    // letterboxing it.
    bool widenDrawingArea = false;

    unsigned refreshRate = 60;
    unsigned millisecondsPerFrame = 16;
    // Set when the refresh rate was unknown or out of 60..100 Hz: the
    // application's smooth vertical-sync timing should then stay off.
    bool refreshRateClamped = false;
    int vsyncMissCount = 0;

    bool initialized = false;
    Platform::Window::WindowHandle window = 0;
    bool windowed = true;
    DDImage* screenImage = nullptr;
    bool drawInVideoMemory = false;

    int cursorAreaWidth = 64;
    int cursorAreaHeight = 64;
    // The latest mouse position (drawing area); the cursor thread may store it
    // directly and leave the drawing to the next presentation.
    std::atomic<int> cursorX{0};
    std::atomic<int> cursorY{0};
    // Where the cursor image was last drawn (its centre).
    std::atomic<int> drawnCursorX{0};
    std::atomic<int> drawnCursorY{0};
    Image* cursorImage = nullptr;
    bool cursorOnScreen = false;

    // The last failure, for the application's message.
    std::string errorText;

private:
    void ComputePresentation();
    void ComputeRefreshRate();
    // Saves the background and draws the cursor on the target; without a cursor
    // image it only records that no cursor is on screen.
    void PaintCursor();
    void EraseCursor();

    std::vector<uint32_t> drawSurface;
};

}  // namespace Tamo
