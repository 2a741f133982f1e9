#pragma once
// Controls for tests: faults to inject into the display layer, the desktop it
// reports, and counts of what was asked of it. Nothing here is used by the program.
#include <cstdint>

#include "platform/display/DirectDraw.h"

namespace Platform::Display::Testing {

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
};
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

struct Counters {
    int createSurface = 0;  // calls, failed ones included
    int blt = 0;            // Blt and BltFast calls
    int lock = 0;           // Lock calls (GetDC not included)
    int flip = 0;
    int present = 0;  // hand-overs to the window layer
};
Counters GetCounters();
void ResetCounters();

// Faults, desktop and counters back to their defaults. Surfaces stay.
void Reset();

}  // namespace Platform::Display::Testing
