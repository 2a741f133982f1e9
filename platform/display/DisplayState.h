#pragma once
// The layer's inner state, shared by its sources. Lock order: the global mutex
// before any surface's mutex; never the other way round.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayTesting.h"

namespace Platform::Display {

struct ClipperState {
    std::mutex mutex;
    WindowHandle window = 0;
};

struct DeviceState {
    WindowHandle window = 0;
    bool holdsExclusive = false;
};

struct SurfaceState {
    std::mutex mutex;
    Surface* self = nullptr;
    uint32_t width = 0, height = 0;
    int32_t pitch = 0;
    uint32_t bytesPerPixel = 4;
    PixelFormat format;
    uint32_t caps = 0;
    std::vector<uint8_t> pixels;
    bool locked = false;
    bool lent = false;  // GetDC
    bool hasKey = false;
    ColorKey key;
    Clipper* clipper = nullptr;  // counted
    Surface* back = nullptr;     // the front of a flip chain holds one count
    bool isFront = false;        // the screen (the primary, or the front of its chain)
};

struct Global {
    std::mutex mutex;
    Testing::Faults faults;
    int createCalls = 0;  // since SetFaults
    Testing::Desktop desktop;

    WindowHandle window = 0;  // the cooperative window: where the screen is shown
    bool exclusive = false;
    bool modeSet = false;
    uint32_t modeWidth = 0, modeHeight = 0, modeBits = 32;
    SurfaceState* primary = nullptr;  // alive while set

    std::thread::id presentThread;
    bool presentThreadSet = false;
    bool pending = false;
    Rect pendingDirty;
    std::vector<uint32_t> scratch;  // the screen converted to XRGB
};

Global& TheGlobal();

struct AtomicCounters {
    std::atomic<int> createSurface{0}, blt{0}, lock{0}, flip{0}, present{0};
};
AtomicCounters& TheCounters();
std::atomic<int>& LiveSurfaces();

// The faults as of now (a copy, taken under the global mutex).
Testing::Faults CurrentFaults();

// The screen's size and layout now: the set mode in full screen, else the desktop.
struct ScreenFormat {
    uint32_t width = 0, height = 0;
    PixelFormat format;
};
ScreenFormat CurrentScreen();
int DesktopWidth();
int DesktopHeight();

// A Blt or Flip changed the screen in dirty (surface pixels).
void ScreenChanged(const Rect& dirty);

}  // namespace Platform::Display
