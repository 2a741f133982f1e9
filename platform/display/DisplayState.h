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

// One pixel of 1 to 4 bytes, little-endian as the layouts are defined. Kept inline
// with a fixed width per case: the blit and present loops call these per pixel.
inline uint32_t ReadPixel(const uint8_t* at, uint32_t bytes) {
    switch (bytes) {
        case 1:
            return at[0];
        case 2:
            return static_cast<uint32_t>(at[0] | (at[1] << 8));
        case 3:
            return static_cast<uint32_t>(at[0] | (at[1] << 8) | (at[2] << 16));
        default:
            return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                   (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
    }
}

inline void WritePixel(uint8_t* at, uint32_t bytes, uint32_t v) {
    switch (bytes) {
        case 4:
            at[3] = static_cast<uint8_t>(v >> 24);
            [[fallthrough]];
        case 3:
            at[2] = static_cast<uint8_t>(v >> 16);
            [[fallthrough]];
        case 2:
            at[1] = static_cast<uint8_t>(v >> 8);
            [[fallthrough]];
        default:
            at[0] = static_cast<uint8_t>(v);
    }
}

}  // namespace Platform::Display
