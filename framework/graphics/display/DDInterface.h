#pragma once
// The display device: the one object through which every finished frame reaches the
// screen. It owns the DirectDraw-style objects of platform/display (the primary
// surface, the back buffer or video-memory secondary, the draw surface, the clipper),
// the screen image the widget tree draws into, the pixel facts every software pixel
// routine relies on, the presentation rectangle, frame timing, the renderer seam and
// the software cursor (SoftwareCursor.cpp).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/pixels/PixelFormat.h"
#include "framework/util/CriticalSection.h"
#include "framework/util/Fraction.h"
#include "framework/util/Rect.h"
#include "platform/display/DirectDraw.h"
#include "platform/system/Prefault.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace Tamo {

class DDImage;
class Image;
class D3DInterface;
class D3DTester;
class DisplayHost;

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

// The display layer's edge form of a rectangle (right and bottom exclusive).
inline Platform::Display::Rect ToDisplayRect(const Rect& r) {
    return Platform::Display::Rect{r.x, r.y, r.x + r.width, r.y + r.height};
}

class DDInterface : public NativeDisplay {
public:
    using Surface = Platform::Display::Surface;
    using DirectDraw = Platform::Display::DirectDraw;
    using Result = Platform::Display::Result;

    DDInterface();
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Builds everything for the window; a second call starts clean.
    DisplayResult InitDisplay(Platform::Window::WindowHandle window, bool windowed);
    // "RESULT_OK" ... "RESULT_INVALID_COLORDEPTH"; "RESULT_UNKNOWN" for any other.
    static std::string DisplayResultName(int result);
    // Shows the finished frame; `dirty` (drawing-area coordinates) or null for all
    // of it. False while not initialised or when the final blit or flip fails.
    bool PresentFrame(const Rect* dirty);
    // Shows a frame that changed only in `areas` (drawing-area coordinates): each
    // goes to the screen by itself, so what lies between them is neither copied
    // nor compared. The whole frame where the areas cannot be shown apart.
    bool PresentFrameAreas(const std::vector<Rect>& areas);
    // Shows all of the frame again, whatever was sent before (the screen may have
    // lost what it showed): full screen as a frame's areas go, without a flip.
    bool PresentWholeFrame();
    // Shows what another thread (the cursor thread) drew onto the screen since the
    // last present; only the main thread may, between frames. False when nothing
    // was waiting.
    static bool PresentPending();
    // Releases every surface and the DirectDraw object; the pixel format, the
    // tester and the 3-D flag stay.
    void ReleaseAll();
    // (Re)makes the screen image, on the video-memory secondary when `on` and one
    // can be made, else on the draw surface.
    void SetDrawInVideoMemory(bool on);
    // The image the widget tree draws into; null until set-up.
    DDImage* ScreenImage() const { return screenImage; }
    // The one way surfaces are made, for the display and its images. Fails while no
    // DirectDraw object exists, and for a primary that is neither 16 nor 32 bits.
    Result MakeSurface(Platform::Display::SurfaceDesc& description, Surface** out);
    // Zeroes the pixels of a surface; nothing when it is null or cannot be locked.
    static void ClearSurface(Surface* surface);
    // The 3-D decision: once per display, when the application's automatic or test
    // flag is set, the video-card test (or its cache) sets the 3-D flag. True when a
    // decision was made by this call.
    bool DecideOn3D(Platform::Window::WindowHandle window);
    // True when `result` is a failure; the error text then names the call and it.
    bool CheckDDResult(const char* description, Result result);

    void RegisterImage(DDImage* image);
    void UnregisterImage(DDImage* image);
    // Forgets an image's textures in the renderer.
    void DropImageTextures(Image* image);
    // Gives the desktop its own display mode back (and leaves full screen).
    void RestoreDisplayMode();
    // Makes the desktop drawable over a full-screen window.
    void FlipToGDISurface();

    // Software cursor (SoftwareCursor.cpp). UseCursorImage returns whether the image
    // changed; it shows from the next drawing of the cursor.
    bool UseCursorImage(Image* image);
    // The cursor thread's entry: stores the position and, unless a presentation is
    // running, moves the drawn cursor there.
    void PlaceCursor(int x, int y);
    // Saves the background under the drawn position from `target` and draws the
    // cursor on it; `screenCoordinates` when the target is the screen (primary or
    // back buffer) rather than the draw surface.
    void PaintCursor(Surface* target, bool screenCoordinates);
    // Puts the saved background back on `target`.
    void EraseCursor(Surface* target);
    // Moves a visible cursor on `target` (screen coordinates) with one composed
    // update of the old and one of the new place.
    void RepaintCursorAt(Surface* target, int x, int y);
    // The cursor rectangle centred on (x, y) of the drawing area: on the draw
    // surface, or with `screen` on the screen surfaces, where a scaled frame moves
    // the centre with the picture (the cursor itself keeps its size).
    Rect CursorRect(int x, int y, bool screen = false) const;
    // What of a cursor rectangle can show: the drawing area, or on the screen the
    // presentation rectangle.
    Rect CursorClip(bool screen) const;
    // The drawing area is shown at another size than its own.
    bool IsScaled() const {
        return presentationRect.width != drawWidth || presentationRect.height != drawHeight;
    }

    bool Is3D() const { return is3D; }
    void Set3D(bool on) { is3D = on; }
    bool IsWindowed() const { return windowed; }
    bool IsInitialized() const { return initialized; }
    D3DInterface* Renderer() const { return renderer.get(); }
    Surface* PrimarySurface() const { return primarySurface; }
    Surface* SecondarySurface() const { return secondarySurface; }
    Surface* DrawSurface() const { return drawSurface; }
    // Where the window's client area starts on the screen surfaces.
    Platform::Window::IntPoint ClientOrigin() const { return clientOrigin; }
    int LiveImageCount() const { return static_cast<int>(liveImages.size()); }

    // The application; null in tests that need no settings and no window state.
    DisplayHost* host = nullptr;
    std::unique_ptr<D3DInterface> renderer;
    // Owned; made by the first decision.
    D3DTester* tester = nullptr;
    // The renderer draws into the draw surface. The application sets it; a renderer
    // error switches it off at the next presentation.
    bool is3D = false;
    // The renderer could not make the draw surface its target.
    bool renderTargetFailed = false;
    // Held by set-up, release, presentation, surface creation and the cursor;
    // re-entrant.
    CriticalSection lock;
    std::atomic<bool> presenting{false};

    DirectDraw* directDraw = nullptr;
    // The same object in its later role; null on the first-version path.
    DirectDraw* directDraw7 = nullptr;
    Surface* primarySurface = nullptr;
    // The back buffer in full screen; a video-memory surface of the drawing size
    // when windowed.
    Surface* secondarySurface = nullptr;
    Surface* drawSurface = nullptr;
    // The draw surface as the screen shows it, where the scaled present of areas
    // looks for what of them changed; not valid after any other present.
    Platform::LargeZeroedArray<uint32_t> shownFrame;
    size_t shownFrameWords = 0;
    bool shownFrameValid = false;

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
    // Full screen flips its chain; off, it blits into the primary.
    bool pageFlippingAllowed = true;
    // A system message box shows over the full screen: blit, do not flip.
    bool systemPopupShowing = false;
    // Application settings that gate the beam-following blit.
    bool waitForVSync = false;
    bool sleepPacing = true;

    unsigned refreshRate = 60;
    // The cursor thread reads it while a mode change sets the display up again.
    std::atomic<unsigned> millisecondsPerFrame{16};
    // Set when the refresh rate was unknown or out of 60..100 Hz: the
    // application's smooth vertical-sync timing should then stay off.
    bool refreshRateClamped = false;
    int vsyncMissCount = 0;

    bool initialized = false;
    Platform::Window::WindowHandle window = 0;
    // The client area's corner on the windowed primary: (0, 0) with every backend
    // here (the layer shows the primary's client part in the window itself); tests
    // move it together with the layer's injected origin.
    Platform::Window::IntPoint clientOrigin{0, 0};
    bool windowed = true;
    DDImage* screenImage = nullptr;
    bool drawInVideoMemory = false;
    std::set<DDImage*> liveImages;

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
    Surface* oldCursorArea = nullptr;
    Surface* newCursorArea = nullptr;
    DDImage* oldCursorImage = nullptr;
    DDImage* newCursorImage = nullptr;
    // Called after every cursor write to a target surface, so tests can see each
    // intermediate state of a move.
    std::function<void(Surface*)> cursorWriteObserver;

    // The last failure, for the application's message.
    std::string errorText;

private:
    // Letterbox (full screen) and window shape (windowed) of the presentation.
    void ComputeFullScreenPresentation();
    void ComputeWindowedPresentation();
    void ComputeRefreshRate();
    DisplayResult CreateClipper(const char* description);
    DisplayResult MakeCursorAreas();
    // The beam-following blit of the windowed path; the presentation's result.
    // The blit flags of a present: a fractional factor filters (see PresentFrame).
    struct PresentStretch {
        uint32_t flags = 0;
        Platform::Display::BltFx fx;
    };
    PresentStretch StretchOfPresent() const;
    void FinishPendingDrawing();
    // PresentFrameAreas full screen (or scaled): the parts that changed go straight
    // onto the screen surface, which holds the frame shown last, in one present.
    // Whether areas go to the screen as what differs from the frame shown.
    bool PresentsStraight() const;
    bool PresentFullScreenAreas(const std::vector<Rect>& areas);
    // The parts of `areas` that differ from the frame shown (the areas themselves
    // when that is not known), and the shown frame brought up to the draw surface.
    std::vector<Rect> ChangedPartsOf(const std::vector<Rect>& areas);
    // The shown frame's words for the drawing size, its pages had ahead (not valid
    // until a present fills it).
    void MakeShownFrameRoom();
    // Has the system back the drawing surface's pages on a thread of its own.
    void PrefaultDrawSurface();
    Result BlitFollowingBeam(const Platform::Display::Rect& destination,
                             const Platform::Display::Rect& source);
    // Blits into the cursor target and tells the observer.
    Result CursorBlit(Surface* target, const Rect& to, Surface* from, const Rect& part);
    // Draws the cursor image centred on the area whose top-left is (x, y).
    void DrawCursorImage(Image* destination, int x, int y);
    // Saves target's `screenPart` into `area` at `areaPart`; on refusal once more
    // clipped to the primary. Leaves the rectangles as they were saved.
    bool SaveUnderCursor(Surface* area, Surface* target, Rect& screenPart, Rect& areaPart);

    Platform::Display::DirectDrawCreateFunction createEntry = nullptr;
    Platform::Display::DirectDrawCreateExFunction createExEntry = nullptr;
    // What the last save took: the rectangle on the target and in the old area.
    Rect savedTargetRect;
    Rect savedAreaRect;
};

}  // namespace Tamo
