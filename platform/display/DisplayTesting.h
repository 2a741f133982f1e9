#pragma once
// Controls for tests: faults to inject into the display layer, the desktop it
// reports, and counts of what was asked of it. Nothing here is used by the program.
#include <cstdint>
#include <string>

#include "platform/display/DirectDraw.h"

namespace Platform::Display::Testing {

// Texture capabilities the device reports.
enum class CapsProfile {
    Standard,        // sides 1 .. 2048, any aspect, alpha palettes, every format
    NoMaximum,       // a maximum side of 0
    MinimumZero,     // a minimum side of 0
    Small64,         // 64 x 64 both limits, aspect 1
    NoAlphaPalette,  // without D3DPTEXTURECAPS_ALPHAPALETTE
    A4R4G4B4Only,    // only A4R4G4B4 offered
    NoR5G6B5,        // every format but R5G6B5
};

enum class WrongBlend { None, AlphaInvAlpha, AlphaOne, OneOne };

struct Faults {
    // CreateSurface number failCreateSurfaceNth (1 = the next call after SetFaults)
    // fails with failCreateSurfaceCode; 0 turns it off.
    int failCreateSurfaceNth = 0;
    Result failCreateSurfaceCode = DDERR_OUTOFVIDEOMEMORY;
    // Every CreateSurface whose caps hold all of these bits fails with
    // failCapsCode; 0 turns it off.
    uint32_t failCreateSurfaceCaps = 0;
    Result failCapsCode = DDERR_OUTOFVIDEOMEMORY;

    bool refuseFullScreen = false;   // SetCooperativeLevel EXCLUSIVE|FULLSCREEN
    bool refuseModeAbove16 = false;  // SetDisplayMode at more than 16 bits
    bool refuseAllModes = false;     // SetDisplayMode at any depth
    Result refuseModeCode = DDERR_UNSUPPORTEDMODE;

    bool failLock = false;  // every Lock (GetDC too) fails with failLockCode
    Result failLockCode = DDERR_SURFACELOST;
    bool failGetAttachedSurface = false;  // DDERR_NOTFOUND
    bool failCreateClipper = false;       // DDERR_OUTOFMEMORY
    bool failSetHWnd = false;             // DDERR_INVALIDPARAMS

    bool hideDirectDrawCreate = false;    // "ddraw.dll" does not answer the name
    bool hideDirectDrawCreateEx = false;  // the first-version path runs

    // Each row of a new surface is 16 bytes longer than its pixels need.
    bool padRows = false;

    // The 3-D side. A code of 0 leaves the call alone.
    Result failCreateDevice = 0;
    Result failGetCaps = 0;
    Result failSetRenderTarget = 0;
    Result failGetAvailableVidMem = 0;
    Result failCreatePalette = 0;
    Result failTextureLock = 0;  // Lock of a DDSCAPS_TEXTURE surface
    // SetTexture / DrawPrimitive number N (1 = the first after SetFaults) fails.
    int failSetTextureNth = 0;
    Result failSetTextureCode = DDERR_GENERIC;
    int failDrawPrimitiveNth = 0;
    Result failDrawPrimitiveCode = DDERR_GENERIC;
    CapsProfile capsProfile = CapsProfile::Standard;
    // This blend gives a wrong result (the source alone, the destination ignored).
    WrongBlend wrongBlend = WrongBlend::None;
    // After every draw, this pixel of the target is 5 brighter per channel than it
    // should be (x < 0: off).
    int offsetPixelX = -1, offsetPixelY = -1;
    // Only in this scene (1 = the first BeginScene after SetFaults); 0: every one.
    int offsetPixelScene = 0;
    bool hideDirect3D8 = false;  // "d3d8.dll" does not load
};
// Faults from a text of comma-separated items, for whole-program runs (the layer reads
// TAMO_DISPLAY_FAULTS once, at its first use): "caps=no-r5g6b5" (also no-maximum,
// minimum-zero, small-64, no-alpha-palette, a4r4g4b4-only), "draw-primitive=N:NAME",
// "set-texture=N:NAME", "set-render-target=NAME", "create-device=NAME", where NAME is
// a result code's name. False (faults unchanged) for anything else.
bool ParseFaults(const std::string& text, Faults& faults);

// Replaces all faults and restarts the CreateSurface count.
void SetFaults(const Faults& faults);
Faults GetFaults();

// The desktop as the display reports it. Zero width or height and zero refresh
// mean "ask the window layer" (headless: its desktop settings).
struct Desktop {
    uint32_t bitsPerPixel = 32;  // 8, 16, 24 or 32
    uint32_t redMask = 0xFF0000, greenMask = 0x00FF00, blueMask = 0x0000FF;
    int width = 0, height = 0;
    int refreshRate = 0;
    bool refreshRateReportsZero = false;       // GetMonitorFrequency sees 0
    int clientOriginX = 0, clientOriginY = 0;  // the window's client corner on the desktop
};
void SetDesktop(const Desktop& desktop);
Desktop GetDesktop();

// The adapter as tests want it; empty texts and 0 keep the defaults.
struct Adapter {
    std::string description;
    std::string driver;
    uint64_t videoMemory = 0;
};
void SetAdapter(const Adapter& adapter);

struct Counters {
    int createSurface = 0;  // calls, failed ones included
    int blt = 0;            // Blt and BltFast calls
    int lock = 0;           // Lock calls (GetDC not included)
    int flip = 0;
    int present = 0;  // hand-overs to the window layer
    int devices = 0;  // 3-D devices made
    int scenes = 0;   // BeginScene calls that opened one
    int drawPrimitive = 0;
    int liveTextures = 0;  // now, not reset
    int livePalettes = 0;  // now, not reset
};
Counters GetCounters();
void ResetCounters();

// Faults, desktop, adapter and counters back to their defaults. Surfaces stay.
void Reset();

}  // namespace Platform::Display::Testing
