/*
 * Sets up a DirectDraw display, windowed or full screen, and copies finished frames from a draw
 * surface to the screen. InitDisplay releases the old objects, then makes the primary, draw and
 * cursor surfaces in an order where later steps rely on earlier ones; presenting is refused until
 * it has succeeded. A present either copies the frame by blit or flip, or compares it with a kept
 * copy of the last one and sends the changed parts. The kept copy counts only while
 * shownFrameValid is set. Set-up, release and presenting share one lock, which they enter again
 * from within each other.
 */
#include "framework/graphics/display/DDInterface.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/DirectXErrors.h"
#include "framework/graphics/display/ChangedParts.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/D3DTester.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DisplayHost.h"
#include "framework/util/Globals.h"
#include "framework/util/StringHelpers.h"
#include "platform/system/Clock.h"
#include "platform/system/Module.h"
#include "platform/system/Prefault.h"
#include "platform/window/Window.h"

namespace Tamo {

// Written by MakeSurface each time it reads the primary's layout: true when blue has the lowest
// mask and red the highest.
bool gMasksOrderedRGB = false;

namespace {

namespace Dd = Platform::Display;

// Takes the pointer by reference and clears it, so a second call on the same field does nothing.
void ReleaseSurface(Dd::Surface*& surface) {
    if (surface != nullptr)
        surface->Release();
    surface = nullptr;
}

// The %lu fields of the debug lines need an unsigned long; passing an int there would not match
// the format.
unsigned long U(int value) {
    return static_cast<unsigned long>(value);
}

}  // namespace

bool IsWiderAspect(const Fraction& a, const Fraction& b) {
    // A zero denominator (a size of 0) has no shape to compare.
    if (a.denominator == 0 || b.denominator == 0)
        return false;
    // Cross-multiplies instead of dividing the fractions, so whole numbers suffice. For 16:9
    // against 4:3 the first test is 9 * 4 / 3 = 12 < 16, true. The other way round, 3 * 16 / 9 = 5
    // < 4 and 16 < 4 * 9 / 3 = 12 are both false. Equal shapes give false in either order.
    return a.denominator * b.numerator / b.denominator < a.numerator ||
           b.numerator < a.numerator * b.denominator / a.denominator;
}

// Makes what outlives a single set-up: the lock, the renderer object and the entry points.
// Surfaces and DirectDraw objects come later, in InitDisplay, and can be replaced many times.
DDInterface::DDInterface() {
    CriticalSection::Create(lock);
    renderer = std::make_unique<D3DInterface>();
    // The 3-D layer answers the DirectDraw object's 3-D interface once registered.
    Platform::Render3D::RegisterDirect3DLayer();
    // Either entry point may be missing; InitDisplay takes what there is.
    Dd::RegisterDisplayModule();
    std::unique_ptr<Platform::Module> library = Platform::Module::Load("ddraw.dll");
    if (library != nullptr) {
        createEntry =
            reinterpret_cast<Dd::DirectDrawCreateFunction>(library->Find("DirectDrawCreate"));
        createExEntry =
            reinterpret_cast<Dd::DirectDrawCreateExFunction>(library->Find("DirectDrawCreateEx"));
    }
}

// ReleaseAll still calls the renderer and enters the lock, so it has to run before the renderer is
// reset and before the lock is destroyed.
DDInterface::~DDInterface() {
    ReleaseAll();
    renderer.reset();
    delete tester;
    tester = nullptr;
    errorText.clear();
    liveImages.clear();
    CriticalSection::Destroy(lock);
}

std::string DDInterface::DisplayResultName(int result) {
    switch (result) {
        case RESULT_OK:
            return "RESULT_OK";
        case RESULT_FAIL:
            return "RESULT_FAIL";
        case RESULT_DD_CREATE_FAIL:
            return "RESULT_DD_CREATE_FAIL";
        case RESULT_SURFACE_FAIL:
            return "RESULT_SURFACE_FAIL";
        case RESULT_EXCLUSIVE_FAIL:
            return "RESULT_EXCLUSIVE_FAIL";
        case RESULT_DISPCHANGE_FAIL:
            return "RESULT_DISPCHANGE_FAIL";
        case RESULT_INVALID_COLORDEPTH:
            return "RESULT_INVALID_COLORDEPTH";
        default:
            return "RESULT_UNKNOWN";
    }
}

// Returns true on failure, so callers write "if (CheckDDResult(...)) return ...". A success leaves
// errorText alone, which means that an older message can still be there after a call that worked.
bool DDInterface::CheckDDResult(const char* description, Result result) {
    if (Dd::Succeeded(result))
        return false;
    errorText = FormatString("%s: %s", description, DirectXErrorName(result).c_str());
    return true;
}

// May be called again to change the mode or the window. On a failure it returns at once with
// initialized still false; what was made so far stays in the fields, and the next ReleaseAll frees
// it.
DisplayResult DDInterface::InitDisplay(Platform::Window::WindowHandle newWindow, bool newWindowed) {
    CriticalSectionGuard guard(lock);
    // Cleared first, so that each early return below leaves a display PresentFrame will refuse to
    // use.
    initialized = false;
    // New surfaces show nothing of the frame kept.
    shownFrameValid = false;
    // Runs before window is replaced below, because it sets the old window's cooperative level
    // back to normal.
    ReleaseAll();

    Result createResult = Dd::DD_OK;
    if (createExEntry != nullptr) {
        void* made = nullptr;
        if (CheckDDResult("DirectDrawCreateEx",
                          createExEntry(nullptr, &made, Dd::InterfaceId::DirectDraw7, nullptr)))
            return RESULT_DD_CREATE_FAIL;
        // With the newer entry point two interfaces are held: directDraw7, which creates surfaces,
        // and directDraw, which serves the other calls. Each has a reference of its own, and
        // ReleaseAll releases both.
        directDraw7 = static_cast<DirectDraw*>(made);
        void* first = nullptr;
        // The misspelt call name is kept as the display has always logged it.
        if (CheckDDResult("QueryrInterface IID_IDirectDraw",
                          directDraw7->QueryInterface(Dd::InterfaceId::DirectDraw, &first)))
            return RESULT_DD_CREATE_FAIL;
        directDraw = static_cast<DirectDraw*>(first);
    } else if (createEntry != nullptr) {
        // The result is kept, not checked here. The sizes and shapes below are filled in even when
        // creation failed, and the failure is reported after them.
        createResult = createEntry(nullptr, &directDraw, nullptr);
    } else {
        // The library offers neither entry point: the same failure as a refused
        // creation.
        createResult = Dd::DDERR_UNSUPPORTED;
    }

    if (DecideOn3D(newWindow) && tester->fresh && host != nullptr)
        host->FreshVideoCardResult();

    window = newWindow;
    drawAspect.Set(drawWidth, drawHeight);
    // The display layer's own desktop, which a test may have set; the window layer's
    // when there is no DirectDraw object to ask.
    desktopWidth = Platform::Window::GetDesktopWidth();
    desktopHeight = Platform::Window::GetDesktopHeight();
    Dd::SurfaceDesc mode;
    // A mode with a zero size is passed over, which keeps the window layer's desktop size.
    if (directDraw != nullptr && Dd::Succeeded(directDraw->GetDisplayMode(&mode)) &&
        mode.width > 0 && mode.height > 0) {
        desktopWidth = static_cast<int>(mode.width);
        desktopHeight = static_cast<int>(mode.height);
    }
    desktopAspect.Set(desktopWidth, desktopHeight);
    displayWidth = drawWidth;
    displayHeight = drawHeight;
    displayAspect = drawAspect;
    // The starting layout is the drawing area at its own size in the top left corner.
    // ComputeFullScreenPresentation replaces it when the desktop size is known.
    presentationRect = Rect(0, 0, drawWidth, drawHeight);
    aspectCorrected = false;
    windowed = newWindowed;
    cursorOnScreen = false;
    DebugPrint("Application requests %4lu x %4lu [%2d:%2d]\n", U(drawWidth), U(drawHeight),
               drawAspect.numerator, drawAspect.denominator);
    // The newer path has already returned on its own failures, so this checks the older entry
    // point and the case without any. A success that delivered no object counts as a failure too.
    if (directDraw7 == nullptr) {
        if (CheckDDResult("DirectDrawCreate", createResult))
            return RESULT_DD_CREATE_FAIL;
        if (directDraw == nullptr) {
            CheckDDResult("DirectDrawCreate", Dd::DDERR_NOTINITIALIZED);
            return RESULT_DD_CREATE_FAIL;
        }
    }
    // The full-screen layout and StretchOfPresent divide by these sizes, so a zero must not get
    // past this point.
    if (drawWidth <= 0 || drawHeight <= 0) {
        CheckDDResult(windowed ? "CreateSurface Windowed DrawSurface"
                               : "CreateSurface FullScreen DrawSurface",
                      Dd::DDERR_INVALIDPARAMS);
        return RESULT_SURFACE_FAIL;
    }

    uint32_t caps3D = is3D ? Dd::DDSCAPS_3DDEVICE : 0u;
    Dd::SurfaceDesc drawDesc;
    // The size is filled in just before the surface is made: full screen may widen
    // the drawing area first.
    drawDesc.flags = Dd::DDSD_CAPS | Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT;
    // With 3-D the draw surface is the device's target and lies in video memory. Without it the
    // software loops read and write the surface, so it is put in system memory.
    drawDesc.caps.caps =
        is3D ? (Dd::DDSCAPS_OFFSCREENPLAIN | Dd::DDSCAPS_3DDEVICE | Dd::DDSCAPS_VIDEOMEMORY)
             : (Dd::DDSCAPS_OFFSCREENPLAIN | Dd::DDSCAPS_SYSTEMMEMORY);

    if (windowed) {
        ComputeWindowedPresentation();
        directDraw->SetCooperativeLevel(window, Dd::DDSCL_NORMAL);

        Dd::SurfaceDesc primaryDesc;
        primaryDesc.flags = Dd::DDSD_CAPS;
        primaryDesc.caps.caps = Dd::DDSCAPS_PRIMARYSURFACE | caps3D;
        // MakeSurface checks the colour depth of the primary it makes, so the result is kept here
        // to tell a wrong depth from other failures.
        Result result = MakeSurface(primaryDesc, &primarySurface);
        if (CheckDDResult("CreateSurface Windowed Primary", result))
            return result == Dd::DDERR_INVALIDPIXELFORMAT ? RESULT_INVALID_COLORDEPTH
                                                          : RESULT_SURFACE_FAIL;
        drawDesc.width = static_cast<uint32_t>(drawWidth);
        drawDesc.height = static_cast<uint32_t>(drawHeight);
        if (CheckDDResult("CreateSurface Windowed DrawSurface",
                          MakeSurface(drawDesc, &drawSurface)))
            return RESULT_SURFACE_FAIL;
        if (DisplayResult clip = CreateClipper("CreateClipper Windowed"); clip != RESULT_OK)
            return clip;
    } else {
        DebugPrint("Desktop is           %4lu x %4lu [%2d:%2d]\n", U(desktopWidth),
                   U(desktopHeight), desktopAspect.numerator, desktopAspect.denominator);
        // Has to come before the mode is set and the draw surface is made: it chooses the display
        // size and may widen drawWidth.
        ComputeFullScreenPresentation();
        DebugPrint("Display is           %4lu x %4lu [%2d:%2d]\n", U(displayWidth),
                   U(displayHeight), displayAspect.numerator, displayAspect.denominator);
        if (CheckDDResult("SetCooperativeLevel FullScreen",
                          directDraw->SetCooperativeLevel(
                              window, Dd::DDSCL_EXCLUSIVE | Dd::DDSCL_FULLSCREEN)))
            return RESULT_EXCLUSIVE_FAIL;
        // Reads requestedBitsPerPixel when called, not when defined, so the second call below asks
        // for the lowered depth.
        auto setMode = [this] {
            return directDraw->SetDisplayMode(static_cast<uint32_t>(displayWidth),
                                              static_cast<uint32_t>(displayHeight),
                                              static_cast<uint32_t>(requestedBitsPerPixel));
        };
        // A refused 32-bit mode is tried once more at 16 bits. A request that was already 16 bits
        // or fewer has nothing to fall back to and fails at once.
        if (CheckDDResult("SetDisplayMode FullScreen", setMode())) {
            if (requestedBitsPerPixel <= 16)
                return RESULT_DISPCHANGE_FAIL;
            requestedBitsPerPixel = 16;
            // Going on without a mode would build the chain in a layout nobody set.
            if (CheckDDResult("SetDisplayMode FullScreen", setMode()))
                return RESULT_DISPCHANGE_FAIL;
        }

        Dd::SurfaceDesc primaryDesc;
        // One back buffer makes a chain of two surfaces. The back buffer is not created separately
        // but fetched from the primary as secondarySurface.
        primaryDesc.flags = Dd::DDSD_CAPS | Dd::DDSD_BACKBUFFERCOUNT;
        primaryDesc.backBufferCount = 1;
        primaryDesc.caps.caps =
            Dd::DDSCAPS_PRIMARYSURFACE | Dd::DDSCAPS_FLIP | Dd::DDSCAPS_COMPLEX | caps3D;
        if (CheckDDResult("CreateSurface FullScreen Primary",
                          MakeSurface(primaryDesc, &primarySurface)))
            return RESULT_SURFACE_FAIL;
        Dd::SurfaceCaps backCaps;
        backCaps.caps = Dd::DDSCAPS_BACKBUFFER;
        if (CheckDDResult("GetAttachedSurface",
                          primarySurface->GetAttachedSurface(backCaps, &secondarySurface)))
            return RESULT_SURFACE_FAIL;
        if (aspectCorrected) {
            // The letterbox bars start black.
            ClearSurface(primarySurface);
            ClearSurface(secondarySurface);
        }
        drawDesc.width = static_cast<uint32_t>(drawWidth);
        drawDesc.height = static_cast<uint32_t>(drawHeight);
        if (CheckDDResult("CreateSurface FullScreen DrawSurface",
                          MakeSurface(drawDesc, &drawSurface)))
            return RESULT_SURFACE_FAIL;
        if (DisplayResult clip = CreateClipper("CreateClipper FullScreen"); clip != RESULT_OK)
            return clip;
        MakeShownFrameRoom();
        // Without page flipping the surface GDI draws to has to be the visible one, or windows and
        // dialogs could stay hidden.
        if (!pageFlippingAllowed)
            directDraw->FlipToGDISurface();
    }
    // With 3-D the draw surface is in video memory, where touching its pages early from the
    // processor has no use.
    if (!is3D)
        PrefaultDrawSurface();
    DebugPrint("Draw buffer is       %4lu x %4lu [%2d:%2d]\n", U(drawWidth), U(drawHeight),
               drawAspect.numerator, drawAspect.denominator);

    // Asked after the full-screen mode is set, so that the rate belongs to the mode now in use.
    ComputeRefreshRate();

    if (DisplayResult areas = MakeCursorAreas(); areas != RESULT_OK)
        return areas;

    Dd::PixelFormat format;
    primarySurface->GetPixelFormat(&format);
    if (format.rgbBitCount != 16 && format.rgbBitCount != 32) {
        CheckDDResult("GetSurfaceDesc Primary", Dd::DDERR_INVALIDPIXELFORMAT);
        return RESULT_INVALID_COLORDEPTH;
    }
    // Taken from the primary, since the frame's pixels finally have to be in its layout.
    pixelFormat.SetFromMasks(static_cast<int>(format.rgbBitCount), format.redMask, format.greenMask,
                             format.blueMask);

    // Passes the stored wish back in, because ReleaseAll deleted the screen image and this call
    // makes it anew. It needs the draw surface; without one the call would only store the wish.
    SetDrawInVideoMemory(drawInVideoMemory);

    // Comes last, when the surfaces and the pixel layout are in place. initialized is still false
    // if this fails.
    if (is3D && !renderer->AttachToDisplay(this)) {
        errorText = "3D init error: " + Direct3DErrorText;
        return RESULT_3D_FAIL;
    }

    initialized = true;
    return RESULT_OK;
}

DisplayResult DDInterface::CreateClipper(const char* description) {
    Platform::Display::Clipper* clipper = nullptr;
    if (CheckDDResult(description, directDraw->CreateClipper(0, &clipper, nullptr)))
        return RESULT_FAIL;
    // The clipper follows the window's visible region, so a blit to the primary does not paint
    // over windows lying on top. If the window is refused, the primary goes without a clipper and
    // set-up continues.
    if (Dd::Succeeded(clipper->SetHWnd(0, window)))
        primarySurface->SetClipper(clipper);
    // The primary keeps its own reference.
    clipper->Release();
    return RESULT_OK;
}

// Makes two surfaces of the cursor area's size, each with an image wrapped around it. The pairs of
// arrays let one loop fill the old and the new fields alike.
DisplayResult DDInterface::MakeCursorAreas() {
    const char* names[2] = {"CreateSurface OldCursorArea", "CreateSurface NewCursorArea"};
    Surface** surfaces[2] = {&oldCursorArea, &newCursorArea};
    DDImage** images[2] = {&oldCursorImage, &newCursorImage};
    for (int i = 0; i < 2; ++i) {
        Dd::SurfaceDesc desc;
        desc.flags = Dd::DDSD_CAPS | Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT;
        desc.width = static_cast<uint32_t>(cursorAreaWidth);
        desc.height = static_cast<uint32_t>(cursorAreaHeight);
        desc.caps.caps = Dd::DDSCAPS_OFFSCREENPLAIN | Dd::DDSCAPS_SYSTEMMEMORY;
        if (CheckDDResult(names[i], MakeSurface(desc, surfaces[i])))
            return RESULT_SURFACE_FAIL;
        *images[i] = new DDImage(this);
        (*images[i])->WrapSurface(*surfaces[i]);
        (*images[i])->ForceImageMode(false, false);
    }
    return RESULT_OK;
}

// Full screen: the desktop's mode is never changed, so the mode is the desktop's own
// size and the drawing area is scaled into it, keeping its shape between black bars
// (or widened to the desktop's shape when the application asks).
void DDInterface::ComputeFullScreenPresentation() {
    // Without a desktop size the layout InitDisplay set, the drawing area at its own size, stays
    // in force.
    if (desktopWidth <= 0 || desktopHeight <= 0)
        return;
    displayWidth = desktopWidth;
    displayHeight = desktopHeight;
    displayAspect = desktopAspect;
    aspectCorrected = !(drawAspect == desktopAspect);
    if (IsWiderAspect(desktopAspect, drawAspect)) {
        if (widenDrawingArea) {
            drawAspect = desktopAspect;
            // The height is kept and the width follows the desktop's shape: 800 x 600 on a 16:9
            // desktop becomes 16 * 600 / 9 = 1066 wide. This path returns early and so skips the
            // whole factor below.
            drawWidth = desktopAspect.numerator * drawHeight / desktopAspect.denominator;
            presentationRect = Rect(0, 0, desktopWidth, desktopHeight);
            return;
        }
        // Bars left and right: 800 x 600 on 1920 x 1080 gives 800 * 1080 / 600 = 1440, placed at x
        // = (1920 - 1440) / 2 = 240.
        int width = drawWidth * desktopHeight / drawHeight;
        presentationRect = Rect((desktopWidth - width) / 2, 0, width, desktopHeight);
    } else if (IsWiderAspect(drawAspect, desktopAspect)) {
        // Bars above and below: 1280 x 720 on 1280 x 1024 keeps a height of 720, placed at y =
        // (1024 - 720) / 2 = 152.
        int height = drawHeight * desktopWidth / drawWidth;
        presentationRect = Rect(0, (desktopHeight - height) / 2, desktopWidth, height);
    } else {
        presentationRect = Rect(0, 0, desktopWidth, desktopHeight);
    }
    // Where the desktop holds the drawing area at least twice each way, the largest
    // whole factor that fits: every pixel becomes an equal square, crisp without
    // filtering. Below that the presenter filters the fractional factor.
    int factor = std::min(desktopWidth / drawWidth, desktopHeight / drawHeight);
    // 640 x 480 on 1920 x 1080 has min(3, 2) = 2, so it is shown at 1280 x 960 from (320, 60),
    // with bars on all four sides. For 800 x 600 the factor is min(2, 1) = 1 and the rectangle
    // from above stays.
    if (factor >= 2) {
        int width = drawWidth * factor, height = drawHeight * factor;
        presentationRect =
            Rect((desktopWidth - width) / 2, (desktopHeight - height) / 2, width, height);
    }
}

// Windowed: the window keeps the drawing area's shape. Reshaping the window to
// another pair is switched on by nothing in the program, so only the line stands.
void DDInterface::ComputeWindowedPresentation() {
    DebugPrint("Hack aspect is                   [%2d:%2d]\n", 4, 3);
}

void DDInterface::ComputeRefreshRate() {
    uint32_t rate = 0;
    Result result = directDraw->GetMonitorFrequency(&rate);
    refreshRateClamped = true;
    // The failure test stands first because rate says nothing then. Results are held to 60 to 100,
    // and refreshRateClamped tells whether the number is a real reading.
    if (Dd::Failed(result) || rate < 60)
        refreshRate = 60;
    else if (rate > 100)
        refreshRate = 100;
    else {
        refreshRate = rate;
        refreshRateClamped = false;
    }
    // Whole milliseconds, rounded down: 16 at 60, 13 at 75, 10 at 100. The lower bound on the rate
    // also rules out a division by zero.
    millisecondsPerFrame = 1000u / refreshRate;
}

// Makes a surface and hands it out only if the primary's layout can be used. The caller owns the
// result; on a failure *out is null and nothing is left to release.
DDInterface::Result DDInterface::MakeSurface(Dd::SurfaceDesc& description, Surface** out) {
    // InitDisplay already holds this lock when it calls here, so the lock must allow the same
    // thread to enter it again.
    CriticalSectionGuard guard(lock);
    *out = nullptr;
    if (directDraw == nullptr)
        return Dd::DDERR_NOTINITIALIZED;
    Surface* made = nullptr;
    if (directDraw7 != nullptr) {
        Result result = directDraw7->CreateSurface(description, &made, nullptr);
        if (Dd::Failed(result))
            return result;
        void* first = nullptr;
        // Callers work with the first surface interface. The query adds a reference of its own, so
        // the newer one can be released straight away, whether or not the query worked.
        result = made->QueryInterface(Dd::InterfaceId::Surface, &first);
        made->Release();
        if (Dd::Failed(result))
            return result;
        made = static_cast<Surface*>(first);
    } else {
        Result result = directDraw->CreateSurface(description, &made, nullptr);
        if (Dd::Failed(result))
            return result;
    }
    // The layout check reads the primary; the primary being made is its own.
    Surface* primary = primarySurface;
    if (primary == nullptr && (description.caps.caps & Dd::DDSCAPS_PRIMARYSURFACE) != 0)
        primary = made;
    // An off-screen surface needs an existing primary to be checked against, so the primary has to
    // be the first surface made.
    if (primary == nullptr) {
        made->Release();
        return Dd::DDERR_NOTINITIALIZED;
    }
    Dd::PixelFormat format;
    primary->GetPixelFormat(&format);
    // With masks FF0000, 00FF00 and 0000FF for red, green and blue this is true; with red and blue
    // exchanged it is false.
    gMasksOrderedRGB = format.blueMask < format.greenMask && format.greenMask < format.redMask;
    if (format.rgbBitCount != 16 && format.rgbBitCount != 32) {
        made->Release();
        return Dd::DDERR_INVALIDPIXELFORMAT;
    }
    *out = made;
    return Dd::DD_OK;
}

void DDInterface::ClearSurface(Surface* surface) {
    if (surface == nullptr)
        return;
    Dd::SurfaceDesc desc;
    if (Dd::Failed(surface->Lock(nullptr, &desc, Dd::DDLOCK_WAIT | Dd::DDLOCK_WRITEONLY, nullptr)))
        return;
    auto* row = static_cast<uint8_t*>(desc.surface);
    // The bytes of the visible pixels in a row. The pitch may be larger, so rows are stepped by
    // the pitch and the padding between them is left untouched.
    std::size_t bytes = static_cast<std::size_t>(desc.width) * (desc.pixelFormat.rgbBitCount / 8);
    for (uint32_t y = 0; y < desc.height && row != nullptr; ++y, row += desc.pitch)
        std::fill(row, row + bytes, uint8_t{0});
    surface->Unlock(nullptr);
}

bool DDInterface::PresentPending() {
    return Platform::Display::PresentPending();
}

// Shows the frame, or with dirty set and no scaling just that part of it. Returns false when the
// display is not set up or the copy fails, and true when there was nothing to copy.
bool DDInterface::PresentFrame(const Rect* dirty) {
    CriticalSectionGuard guard(lock);
    // This path changes the screen without updating the kept copy, so a later comparison with it
    // would miss changes.
    shownFrameValid = false;
    if (!initialized)
        return false;
    presenting = true;

    if (is3D) {
        // A renderer error ends 3-D; the application sets the display up again.
        if (!Direct3DErrorText.empty()) {
            presenting = false;
            is3D = false;
            return false;
        }
        renderer->EndFrame();
    }

    Rect source(0, 0, drawWidth, drawHeight);
    Rect destination = presentationRect;
    // At the frame's own size source and destination share coordinates, so the dirty part can
    // stand for both. A part (10, 20, 30, 40) with the client origin at (100, 50) goes to (110,
    // 70, 30, 40). A scaled frame goes whole.
    if (dirty != nullptr && !IsScaled()) {
        source = Rect::OverlapRect(*dirty, source);
        destination = source;
    }
    Platform::Window::IntPoint origin =
        windowed ? ClientOrigin() : Platform::Window::IntPoint{0, 0};
    destination.x += origin.x;
    destination.y += origin.y;
    Dd::Rect sourceRect = ToDisplayRect(source);
    Dd::Rect destinationRect = ToDisplayRect(destination);
    // Nothing to copy: the frame is already on the screen.
    if (source.width <= 0 || source.height <= 0) {
        presenting = false;
        return true;
    }

    FinishPendingDrawing();

    PresentStretch stretch = StretchOfPresent();

    Result result = Dd::DD_OK;
    const char* description = "Redraw Windowed";
    // In this mode the screen image wraps secondarySurface, so the finished frame is there and not
    // in drawSurface.
    bool onVideoMemory = drawInVideoMemory && secondarySurface != nullptr;
    if (windowed && !onVideoMemory) {
        // The position is copied once per present, so that a cursor moved meanwhile does not
        // change what this frame is drawn with.
        drawnCursorX = cursorX.load();
        drawnCursorY = cursorY.load();
        // The cursor is painted into the frame itself, copied with it and then erased, so the
        // application finds its drawing without a cursor.
        PaintCursor(drawSurface, false);
        if (waitForVSync && !sleepPacing)
            result = BlitFollowingBeam(destinationRect, sourceRect);
        else
            result = primarySurface->Blt(&destinationRect, drawSurface, &sourceRect, Dd::DDBLT_WAIT,
                                         nullptr);
        if (cursorOnScreen) {
            // The cursor now shows on the screen; its background stays saved.
            EraseCursor(drawSurface);
            cursorOnScreen = true;
            // The saved rectangle was in the drawing area's coordinates. The cursor now stands on
            // the screen, so the window's origin is added.
            savedTargetRect.x += origin.x;
            savedTargetRect.y += origin.y;
        }
    } else if (windowed) {
        if (waitForVSync && !sleepPacing)
            directDraw->WaitForVerticalBlank(Dd::DDWAITVB_BLOCKBEGIN, nullptr);
        drawnCursorX = cursorX.load();
        drawnCursorY = cursorY.load();
        PaintCursor(secondarySurface, true);
        result = primarySurface->Blt(&destinationRect, secondarySurface, &sourceRect,
                                     Dd::DDBLT_WAIT, nullptr);
    } else if (pageFlippingAllowed && !systemPopupShowing) {
        // Puts the scaled frame into the back buffer. With drawing in video memory the back buffer
        // is the screen image itself and already holds the frame.
        if (!onVideoMemory)
            secondarySurface->Blt(&destinationRect, drawSurface, &sourceRect,
                                  Dd::DDBLT_WAIT | stretch.flags, &stretch.fx);
        drawnCursorX = cursorX.load();
        drawnCursorY = cursorY.load();
        PaintCursor(secondarySurface, true);
        presenting = false;
        result = primarySurface->Flip(nullptr, Dd::DDFLIP_WAIT);
        description = "Redraw FullScreen Flip";
    } else {
        // Used when flipping is off or a system popup is showing: the frame is copied straight to
        // the primary and the surface chain stays as it is.
        result = primarySurface->Blt(&destinationRect, drawSurface, &sourceRect,
                                     Dd::DDBLT_WAIT | stretch.flags, &stretch.fx);
        description = "Redraw FullScreen Blt";
    }
    presenting = false;
    return !CheckDDResult(description, result);
}

void DDInterface::FinishPendingDrawing() {
    // Drawing still pending on the draw surface is finished before it is copied.
    Dd::SurfaceDesc pending;
    if (Dd::Succeeded(
            drawSurface->Lock(nullptr, &pending, Dd::DDLOCK_WAIT | Dd::DDLOCK_READONLY, nullptr)))
        drawSurface->Unlock(nullptr);
}

// Narrows the areas to the parts that differ from the last frame sent this way. When no comparison
// is possible it returns the areas unchanged, so the caller sends too much rather than too little.
std::vector<Rect> DDInterface::ChangedPartsOf(const std::vector<Rect>& areas) {
    std::vector<Rect> parts = areas;
    // The lock also finishes drawing still pending on the surface.
    Dd::SurfaceDesc desc;
    if (Dd::Failed(
            drawSurface->Lock(nullptr, &desc, Dd::DDLOCK_WAIT | Dd::DDLOCK_READONLY, nullptr))) {
        // The frame could not be read, so the kept copy may no longer match what the caller is
        // about to show.
        shownFrameValid = false;
        return parts;
    }
    const size_t words = static_cast<size_t>(drawWidth) * static_cast<size_t>(drawHeight);
    // The comparison works on 32-bit words and steps rows by words, so the depth, the pitch and
    // the surface's size must all allow that.
    if (desc.pixelFormat.rgbBitCount != 32 || desc.pitch % 4 != 0 || desc.surface == nullptr ||
        desc.width < static_cast<uint32_t>(drawWidth) ||
        desc.height < static_cast<uint32_t>(drawHeight)) {
        shownFrameValid = false;
    } else {
        const auto* frame = static_cast<const uint32_t*>(desc.surface);
        const int pitch = desc.pitch / 4;
        // The size counts as well as the flag: a copy made for another drawing area cannot be
        // compared word by word.
        if (shownFrameValid && shownFrameWords == words) {
            parts.clear();
            const Rect all(0, 0, drawWidth, drawHeight);
            // Each area is cut to the frame first, so that the comparison does not read beyond
            // either buffer.
            for (const Rect& area : areas) {
                const std::vector<Rect> changed = ChangedParts(
                    frame, pitch, shownFrame.get(), drawWidth, Rect::OverlapRect(area, all));
                parts.insert(parts.end(), changed.begin(), changed.end());
            }
        } else {
            // The first such present sends the areas whole and keeps the frame.
            MakeShownFrameRoom();
            // Copied row by row because the surface's pitch may be wider than the frame, while the
            // kept copy has no padding.
            for (int y = 0; y < drawHeight; ++y)
                std::memcpy(shownFrame.get() + static_cast<size_t>(y) * drawWidth,
                            frame + static_cast<size_t>(y) * pitch,
                            static_cast<size_t>(drawWidth) * 4);
            shownFrameValid = true;
        }
    }
    drawSurface->Unlock(nullptr);
    return parts;
}

void DDInterface::PrefaultDrawSurface() {
    // The first frame draws all of it: its pages come in meanwhile.
    Dd::SurfaceDesc desc;
    if (Dd::Failed(
            drawSurface->Lock(nullptr, &desc, Dd::DDLOCK_WAIT | Dd::DDLOCK_READONLY, nullptr)))
        return;
    if (desc.surface != nullptr)
        Platform::PrefaultInBackground(desc.surface, static_cast<size_t>(desc.pitch) * desc.height);
    drawSurface->Unlock(nullptr);
}

// Keeps the buffer when the number of pixels is unchanged, so setting up the same size again
// allocates nothing. A new buffer holds no frame yet, hence the cleared flag.
void DDInterface::MakeShownFrameRoom() {
    const size_t words = static_cast<size_t>(drawWidth) * static_cast<size_t>(drawHeight);
    if (shownFrameWords == words)
        return;
    shownFrameValid = false;
    // Copied over whole before it is read.
    shownFrame = Platform::MakeLargeZeroed<uint32_t>(words);
    shownFrameWords = words;
    // The first present writes all of it: the pages come in meanwhile.
    Platform::PrefaultInBackground(shownFrame.get(), words * sizeof(uint32_t));
}

DDInterface::PresentStretch DDInterface::StretchOfPresent() const {
    // Full screen at a fractional factor: repeating the nearest pixel would double
    // some rows and columns and not others (uneven glyph stems), so the stretch
    // filters. Whole factors repeat every pixel alike and stay crisp.
    PresentStretch stretch;
    // 800 x 600 shown at 1440 x 1080 leaves 1440 % 800 = 640, so it filters. 640 x 480 at 1280 x
    // 960 leaves 0 both ways and needs no flag, as does a frame at its own size.
    if (presentationRect.width % drawWidth != 0 || presentationRect.height % drawHeight != 0) {
        stretch.flags = Dd::DDBLT_DDFX;
        stretch.fx.ddfx = Dd::DDBLTFX_ARITHSTRETCHY;
    }
    return stretch;
}

bool DDInterface::PresentFrameAreas(const std::vector<Rect>& areas) {
    // A software cursor is painted and saved around the whole present, and a
    // present that follows the beam would wait for it once per area: the frame
    // goes whole.
    if (areas.empty() || cursorImage != nullptr || (waitForVSync && !sleepPacing))
        return PresentFrame(nullptr);
    // Full screen, a flip would show the whole back buffer, which holds only the
    // areas put there since the flip before: the areas go straight to the screen.
    // In a window at the frame's own size they go the same way, so that a frame
    // drawn again the same (a screen that repaints at every step) sends nothing.
    if (IsScaled() || !windowed || PresentsStraight())
        return PresentFullScreenAreas(areas);
    // Reached in a window at the frame's own size with 3-D or video-memory drawing, where
    // PresentFrame copies each area by itself.
    Platform::Display::HoldScreenChanges();
    bool shown = true;
    // After a failure the remaining areas are skipped but the loop still runs out, so the held
    // changes are shown in either case.
    for (const Rect& area : areas)
        if (shown)
            shown = PresentFrame(&area);
    Platform::Display::ShowHeldScreenChanges();
    return shown;
}

bool DDInterface::PresentWholeFrame() {
    {
        CriticalSectionGuard guard(lock);
        // With a valid copy an unchanged frame would send nothing. Dropping it makes the whole
        // frame go out, as is needed when the screen may no longer show the last one.
        shownFrameValid = false;
    }
    return PresentFrameAreas({Rect(0, 0, drawWidth, drawHeight)});
}

bool DDInterface::PresentsStraight() const {
    // Scaled in a window, on a 3-D device or drawn in video memory, the frame takes
    // its own way to the screen, whole.
    return initialized && (!windowed || !IsScaled()) && !is3D && primarySurface != nullptr &&
           drawSurface != nullptr && !(drawInVideoMemory && secondarySurface != nullptr);
}

bool DDInterface::PresentFullScreenAreas(const std::vector<Rect>& areas) {
    {
        CriticalSectionGuard guard(lock);
        // Tested again under the lock, since PresentFrameAreas asked without it. It also turns a
        // scaled window away from this path, to the whole present at the end.
        if (PresentsStraight()) {
            presenting = true;
            const std::vector<Rect> parts = ChangedPartsOf(areas);
            // Every part is sent with the rectangles of the whole frame, so all parts share one
            // scale and one position. The part itself is given in the drawing area's coordinates.
            const Dd::Rect sourceRect = ToDisplayRect(Rect(0, 0, drawWidth, drawHeight));
            Rect destination = presentationRect;
            if (windowed) {
                const Platform::Window::IntPoint origin = ClientOrigin();
                destination.x += origin.x;
                destination.y += origin.y;
            }
            const Dd::Rect destinationRect = ToDisplayRect(destination);
            const PresentStretch stretch = StretchOfPresent();
            // Starts as a success, so a frame with no changed parts reports that it was shown.
            Result result = Dd::DD_OK;
            Platform::Display::HoldScreenChanges();
            for (const Rect& part : parts) {
                result = primarySurface->BltChanged(&destinationRect, drawSurface, &sourceRect,
                                                    Dd::DDBLT_WAIT | stretch.flags, &stretch.fx,
                                                    ToDisplayRect(part));
                if (Dd::Failed(result)) {
                    // Some parts did not reach the screen, so the copy no longer tells what is
                    // there. The next present starts over with its areas whole.
                    shownFrameValid = false;
                    break;
                }
            }
            Platform::Display::ShowHeldScreenChanges();
            presenting = false;
            return !CheckDDResult("Redraw FullScreen Blt", result);
        }
    }
    return PresentFrame(nullptr);
}

// Avoids tearing by copying each half while the beam is in the other. The top half goes out once
// the beam has passed the middle, the bottom half once it has left the frame or started again from
// the top.
DDInterface::Result DDInterface::BlitFollowingBeam(const Dd::Rect& destination,
                                                   const Dd::Rect& source) {
    const int middle = destination.top + drawHeight / 2;
    const int bottom = destination.top + drawHeight;
    const int sourceMiddle = source.top + drawHeight / 2;
    // Both waits are bounded: a beam that never comes must not hold the frame.
    const uint32_t limit = 200;
    // After three misses in a row the beam is no longer followed, and each frame goes straight to
    // the plain wait at the end. This spares a display without a usable scan line the long wait
    // each time.
    if (vsyncMissCount < 3) {
        bool seenAbove = false;
        uint32_t start = Platform::Clock::TickCount();
        // The unsigned subtraction stays right when the tick counter wraps: from FFFFFFF0 to 10 it
        // gives 32.
        while (Platform::Clock::TickCount() - start < limit) {
            uint32_t line = 0;
            Result read = directDraw->GetScanLine(&line);
            bool past = Dd::Succeeded(read) && (static_cast<int>(line) >= middle ||
                                                static_cast<int>(line) > desktopHeight);
            if (Dd::Succeeded(read) && !past) {
                seenAbove = true;
            } else if (past || read == Dd::DDERR_VERTICALBLANKINPROGRESS) {
                // The beam must first have been seen above the middle. Finding it already below
                // says nothing about how far it has gone, and the top copy might start too late.
                if (seenAbove) {
                    vsyncMissCount = 0;
                    Dd::Rect topTo{destination.left, destination.top, destination.right, middle};
                    Dd::Rect topFrom{source.left, source.top, source.right, sourceMiddle};
                    primarySurface->Blt(&topTo, drawSurface, &topFrom, Dd::DDBLT_WAIT, nullptr);
                    uint32_t last = line;
                    uint32_t waitStart = Platform::Clock::TickCount();
                    while (Platform::Clock::TickCount() - waitStart < limit) {
                        uint32_t now = 0;
                        if (Dd::Succeeded(directDraw->GetScanLine(&now))) {
                            // A line smaller than the last one means that the beam has begun a new
                            // pass, even if no reading fell below the frame.
                            if (now < last || static_cast<int>(now) >= bottom)
                                break;
                            last = now;
                        }
                        Platform::Clock::Sleep(1);
                    }
                    Dd::Rect bottomTo{destination.left, middle, destination.right,
                                      destination.bottom};
                    Dd::Rect bottomFrom{source.left, sourceMiddle, source.right, source.bottom};
                    return primarySurface->Blt(&bottomTo, drawSurface, &bottomFrom, Dd::DDBLT_WAIT,
                                               nullptr);
                }
            } else {
                // The scan line cannot be read at all, so waiting longer is pointless; this counts
                // as a miss.
                break;
            }
            Platform::Clock::Sleep(1);
        }
        ++vsyncMissCount;
    }
    // The fallback waits for the vertical blank to begin and copies the frame in one piece.
    directDraw->WaitForVerticalBlank(Dd::DDWAITVB_BLOCKBEGIN, nullptr);
    return primarySurface->Blt(&destination, drawSurface, &source, Dd::DDBLT_WAIT, nullptr);
}

// Takes the display down to nothing and can be called at any time, also when little or nothing was
// made. The renderer lets go first, then each wrapping image goes before the surface it wraps, and
// the DirectDraw objects follow last.
void DDInterface::ReleaseAll() {
    CriticalSectionGuard guard(lock);
    initialized = false;
    if (renderer != nullptr)
        renderer->ReleaseAll();
    delete oldCursorImage;
    oldCursorImage = nullptr;
    delete newCursorImage;
    newCursorImage = nullptr;
    ReleaseSurface(oldCursorArea);
    ReleaseSurface(newCursorArea);
    delete screenImage;
    screenImage = nullptr;
    ReleaseSurface(drawSurface);
    ReleaseSurface(secondarySurface);
    ReleaseSurface(primarySurface);
    if (directDraw != nullptr) {
        // Gives up exclusive full screen for the window of the last set-up, while the object that
        // can do so still exists.
        directDraw->SetCooperativeLevel(window, Dd::DDSCL_NORMAL);
        directDraw->Release();
        directDraw = nullptr;
    }
    if (directDraw7 != nullptr) {
        directDraw7->Release();
        directDraw7 = nullptr;
    }
    cursorOnScreen = false;
}

// Chooses the surface the application draws on: the secondary in video memory or the draw surface.
// The screen image is deleted and made anew on each call after set-up, so a pointer to the former
// one must not be kept.
void DDInterface::SetDrawInVideoMemory(bool on) {
    CriticalSectionGuard guard(lock);
    drawInVideoMemory = on;
    // Before set-up the wish is only stored; the next set-up applies it.
    if (drawSurface == nullptr)
        return;
    // Full screen the back buffer already serves as the secondary. In a window there is none after
    // set-up, so one of the drawing area's size is made here.
    if (secondarySurface == nullptr) {
        Dd::SurfaceDesc desc;
        desc.flags = Dd::DDSD_CAPS | Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT;
        desc.width = static_cast<uint32_t>(drawWidth);
        desc.height = static_cast<uint32_t>(drawHeight);
        desc.caps.caps = Dd::DDSCAPS_VIDEOMEMORY;
        // Falls back to the draw surface; the lines below read the flag again and wrap the right
        // one.
        if (Dd::Failed(MakeSurface(desc, &secondarySurface)))
            drawInVideoMemory = false;
    }
    delete screenImage;
    screenImage = new DDImage(this);
    screenImage->WrapSurface(drawInVideoMemory ? secondarySurface : drawSurface);
    // A screen image in video memory is closed to the software routines; DrawImageRotated, for
    // one, returns at once on it.
    screenImage->noSoftwareAccess = drawInVideoMemory;
    screenImage->wantsVideoMemory = drawInVideoMemory;
    screenImage->ForceImageMode(false, false);
}

void DDInterface::RegisterImage(DDImage* image) {
    CriticalSectionGuard guard(lock);
    // Holds a bare pointer and owns nothing, so an image has to be unregistered before it is
    // destroyed.
    liveImages.insert(image);
}

void DDInterface::UnregisterImage(DDImage* image) {
    CriticalSectionGuard guard(lock);
    liveImages.erase(image);
}

void DDInterface::DropImageTextures(Image* image) {
    // The renderer is gone once the destructor has reset it, and an image may still be released
    // after that.
    if (renderer != nullptr)
        renderer->DropImageTextures(image);
}

void DDInterface::RestoreDisplayMode() {
    // Does nothing before the first set-up or after ReleaseAll, when there is no DirectDraw
    // object.
    if (directDraw != nullptr)
        directDraw->RestoreDisplayMode();
}

void DDInterface::FlipToGDISurface() {
    if (directDraw != nullptr)
        directDraw->FlipToGDISurface();
}

}  // namespace Tamo
