#include "framework/graphics/DDInterface.h"

#include <algorithm>

#include "framework/util/StringHelpers.h"
#include "platform/window/Window.h"

namespace Tamo {

bool gMasksOrderedRGB = false;

namespace {

int LowestSetBit(uint32_t mask, int previous) {
    if (mask == 0)
        return previous;
    int bit = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++bit;
    }
    return bit;
}

// The distance from the lowest to the highest set bit, plus one.
int ChannelBits(uint32_t mask, int shift) {
    int bits = 0;
    for (int j = 0; j < 32 && shift + j < 32; ++j) {
        if ((mask >> (shift + j)) != 0)
            bits = j + 1;
    }
    return bits;
}

std::vector<int> AddTable(int bits) {
    int max = bits >= 31 ? 0x7fffffff : (1 << bits) - 1;
    // A table this large would mean a channel no display has.
    if (bits > 16)
        return {};
    std::vector<int> table(static_cast<std::size_t>(2 * max + 1));
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = std::min(static_cast<int>(i), max);
    return table;
}

void ScaleTable(std::array<uint32_t, 256>& table, uint32_t mask) {
    for (uint32_t k = 0; k < 256; ++k)
        table[k] = (mask * k / 255u) & mask;
}

}  // namespace

void DisplayPixelFormat::SetFromMasks(int bits, uint32_t red, uint32_t green, uint32_t blue) {
    bitsPerPixel = bits;
    redMask = static_cast<int>(red);
    greenMask = static_cast<int>(green);
    blueMask = static_cast<int>(blue);
    redShift = LowestSetBit(red, redShift);
    greenShift = LowestSetBit(green, greenShift);
    blueShift = LowestSetBit(blue, blueShift);
    redBits = ChannelBits(red, redShift);
    greenBits = ChannelBits(green, greenShift);
    blueBits = ChannelBits(blue, blueShift);
    redAddTable = AddTable(redBits);
    greenAddTable = AddTable(greenBits);
    blueAddTable = AddTable(blueBits);
    ScaleTable(redScaleTable, red);
    ScaleTable(greenScaleTable, green);
    ScaleTable(blueScaleTable, blue);
}

bool IsWiderAspect(const Fraction& a, const Fraction& b) {
    // A zero denominator (a size of 0) has no shape to compare.
    if (a.denominator == 0 || b.denominator == 0)
        return false;
    return a.denominator * b.numerator / b.denominator < a.numerator ||
           b.numerator < a.numerator * b.denominator / a.denominator;
}

DDInterface::DDInterface(TamoAppBase* app) : application(app) {
    CriticalSection::Create(lock);
}

DDInterface::~DDInterface() {
    ReleaseAll();
    // The tester is never created yet, so there is nothing of it to delete.
    errorText.clear();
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

DisplayResult DDInterface::InitDisplay(Platform::Window::WindowHandle newWindow, bool newWindowed) {
    CriticalSectionGuard guard(lock);
    initialized = false;
    ReleaseAll();

    window = newWindow;
    // There is no 3-D renderer yet: a display asked for 3-D fails as a 3-D set-up
    // does, and the application falls back to drawing in software.
    if (is3D) {
        errorText = "Direct3D is not available";
        return RESULT_3D_FAIL;
    }

    drawAspect.Set(drawWidth, drawHeight);
    desktopWidth = Platform::Window::GetDesktopWidth();
    desktopHeight = Platform::Window::GetDesktopHeight();
    desktopAspect.Set(desktopWidth, desktopHeight);
    displayWidth = drawWidth;
    displayHeight = drawHeight;
    displayAspect = drawAspect;
    presentationRect = Rect(0, 0, drawWidth, drawHeight);
    aspectCorrected = false;
    windowed = newWindowed;
    cursorOnScreen = false;
    DebugPrint("Application requests %4lu x %4lu [%2d:%2d]\n",
               static_cast<unsigned long>(drawWidth), static_cast<unsigned long>(drawHeight),
               drawAspect.numerator, drawAspect.denominator);

    if (drawWidth <= 0 || drawHeight <= 0) {
        errorText = FormatString("CreateSurface %s DrawSurface: drawing area %d x %d",
                                 windowed ? "Windowed" : "FullScreen", drawWidth, drawHeight);
        return RESULT_SURFACE_FAIL;
    }

    if (!windowed) {
        DebugPrint("Desktop is           %4lu x %4lu [%2d:%2d]\n",
                   static_cast<unsigned long>(desktopWidth),
                   static_cast<unsigned long>(desktopHeight), desktopAspect.numerator,
                   desktopAspect.denominator);
        ComputePresentation();
        DebugPrint("Display is           %4lu x %4lu [%2d:%2d]\n",
                   static_cast<unsigned long>(displayWidth),
                   static_cast<unsigned long>(displayHeight), displayAspect.numerator,
                   displayAspect.denominator);
    }

    drawSurface.assign(static_cast<std::size_t>(drawWidth) * drawHeight, 0u);
    DebugPrint("Draw buffer is       %4lu x %4lu [%2d:%2d]\n",
               static_cast<unsigned long>(drawWidth), static_cast<unsigned long>(drawHeight),
               drawAspect.numerator, drawAspect.denominator);

    ComputeRefreshRate();

    // The surface is always 32-bit XRGB, whatever depth was asked for.
    pixelFormat.SetFromMasks(32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu);
    gMasksOrderedRGB =
        static_cast<uint32_t>(pixelFormat.blueMask) <
            static_cast<uint32_t>(pixelFormat.greenMask) &&
        static_cast<uint32_t>(pixelFormat.greenMask) < static_cast<uint32_t>(pixelFormat.redMask);

    SetDrawInVideoMemory(drawInVideoMemory);

    initialized = true;
    return RESULT_OK;
}

// Full screen: the window covers the desktop, whose mode is never changed, so the
// drawing area is scaled into it, keeping its shape, and centred between black bars.
void DDInterface::ComputePresentation() {
    if (desktopWidth <= 0 || desktopHeight <= 0)
        return;
    displayWidth = desktopWidth;
    displayHeight = desktopHeight;
    displayAspect = desktopAspect;
    aspectCorrected = !(drawAspect == desktopAspect);
    if (IsWiderAspect(desktopAspect, drawAspect)) {
        if (widenDrawingArea) {
            drawAspect = desktopAspect;
            drawWidth = desktopAspect.numerator * drawHeight / desktopAspect.denominator;
            presentationRect = Rect(0, 0, desktopWidth, desktopHeight);
            return;
        }
        int width = drawWidth * desktopHeight / drawHeight;
        presentationRect = Rect((desktopWidth - width) / 2, 0, width, desktopHeight);
    } else if (IsWiderAspect(drawAspect, desktopAspect)) {
        int height = drawHeight * desktopWidth / drawWidth;
        presentationRect = Rect(0, (desktopHeight - height) / 2, desktopWidth, height);
    } else {
        presentationRect = Rect(0, 0, desktopWidth, desktopHeight);
    }
}

void DDInterface::ComputeRefreshRate() {
    int rate = Platform::Window::GetDesktopRefreshRate();
    refreshRateClamped = true;
    if (rate < 60)
        refreshRate = 60;
    else if (rate > 100)
        refreshRate = 100;
    else {
        refreshRate = static_cast<unsigned>(rate);
        refreshRateClamped = false;
    }
    millisecondsPerFrame = 1000u / refreshRate;
}

bool DDInterface::PresentFrame(const Rect* dirty) {
    CriticalSectionGuard guard(lock);
    if (!initialized)
        return false;
    presenting = true;

    Rect source(0, 0, drawWidth, drawHeight);
    if (dirty != nullptr && !aspectCorrected)
        source = Rect::OverlapRect(*dirty, source);

    drawnCursorX = cursorX.load();
    drawnCursorY = cursorY.load();
    PaintCursor();

    bool shown = Platform::Window::IsWindow(window);
    if (shown) {
        Platform::Window::IntRect dirtyRect{source.x, source.y, source.x + source.width,
                                            source.y + source.height};
        Platform::Window::IntRect destination{presentationRect.x, presentationRect.y,
                                              presentationRect.x + presentationRect.width,
                                              presentationRect.y + presentationRect.height};
        Platform::Window::Present(window, drawSurface.data(), DrawSurfacePitch(), drawWidth,
                                  drawHeight, dirtyRect, destination);
    } else {
        errorText = windowed ? "Redraw Windowed: no window" : "Redraw FullScreen Blt: no window";
    }
    if (windowed && cursorOnScreen)
        EraseCursor();

    presenting = false;
    return shown;
}

void DDInterface::ReleaseAll() {
    CriticalSectionGuard guard(lock);
    initialized = false;
    // The screen image is not made yet; it would be deleted here.
    screenImage = nullptr;
    drawSurface.clear();
    drawSurface.shrink_to_fit();
    cursorOnScreen = false;
}

void DDInterface::SetDrawInVideoMemory(bool on) {
    CriticalSectionGuard guard(lock);
    drawInVideoMemory = on;
}

void DDInterface::DropImageTextures(Image*) {}

void DDInterface::RestoreDisplayMode() {
    // Full screen never changes the desktop's mode (the window covers the desktop
    // and the frame is scaled into it), so leaving it restores nothing; the window
    // itself goes with its owner.
}

void DDInterface::FlipToGDISurface() {}

bool DDInterface::UseCursorImage(Image* image) {
    CriticalSectionGuard guard(lock);
    if (image == cursorImage)
        return false;
    cursorImage = image;
    return true;
}

void DDInterface::PlaceCursor(int x, int y) {
    cursorX = x;
    cursorY = y;
    // A running presentation draws the cursor at the stored position itself.
    if (presenting)
        return;
    CriticalSectionGuard guard(lock);
    if (cursorOnScreen) {
        // Moving a visible cursor needs a cursor image, which is never drawn yet.
        cursorOnScreen = false;
        return;
    }
    drawnCursorX = x;
    drawnCursorY = y;
    PaintCursor();
}

void DDInterface::PaintCursor() {
    // No cursor image is drawn yet: with or without one, nothing is on screen.
    cursorOnScreen = false;
}

void DDInterface::EraseCursor() {
    cursorOnScreen = false;
}

}  // namespace Tamo
