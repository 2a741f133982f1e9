#pragma once
// The layer's inner state, shared by its sources. Lock order: the global mutex
// before any surface's mutex; never the other way round.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayTesting.h"
#include "platform/system/Prefault.h"
#include "platform/window/LinearFilter.h"

namespace Platform::Display {

// Storage that comes zeroed without being written: a block the size of a screen is
// fresh pages from the system, which cost nothing until they are touched (a
// desktop-sized primary and its back buffer are 15 MB at 1600 x 1200, and writing
// zeros into them held up the first frame). Elements made without a value keep
// the zero they came with, so a vector of these is only ever sized when made.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        if (void* block = AllocateLargeZeroed(count * sizeof(T)))
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, std::size_t count) noexcept {
        FreeLargeZeroed(block, count * sizeof(T));
    }
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
};
using ZeroedBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

struct ClipperState {
    std::mutex mutex;
    WindowHandle window = 0;
};

struct PaletteState {
    std::mutex mutex;
    uint32_t caps = 0;
    PaletteEntry entries[256];
    std::atomic<uint64_t> version{0};  // raised by SetEntries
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
    uint32_t caps2 = 0;
    // All zero when made; replaced whole (ZeroedBytes(size)), never grown.
    ZeroedBytes pixels;
    Palette* palette = nullptr;  // counted; 8-bit textures
    // Raised whenever the pixels may have changed (unlock, blit, flip, text), so a
    // reader that converts them can tell its copy is stale.
    std::atomic<uint64_t> version{0};
    // The 3-D device's ARGB copy of a texture's texels, and what it was made from.
    std::vector<uint32_t> texels;
    bool texelsValid = false;
    uint64_t texelsVersion = 0, texelsPaletteVersion = 0;
    const void* texelsPalette = nullptr;
    // The source part of the last stretch into these pixels and where it went,
    // while nothing else has written them since (`version` is the one the stretch
    // left): the next stretch of the same parts redoes only the pixels whose
    // source changed. A flip hands it over with the pixels.
    struct KeptStretch {
        std::vector<uint8_t> source;  // the source part's rows, packed
        Rect d, s, shown;
        bool filtered = false;
        uint64_t version = ~uint64_t(0);
    } stretch;
    // The filter's steps of the last arithmetic stretch into these pixels, across
    // and down: the frame goes to the screen in many small parts, each stretched
    // alike.
    Window::LinearAxis filterAcross, filterDown;
    bool locked = false;
    std::atomic<int> writeLocks{0};  // Lock calls without DDLOCK_READONLY
    bool lent = false;               // GetDC
    bool hasKey = false;
    ColorKey key;
    Clipper* clipper = nullptr;  // counted
    Surface* back = nullptr;     // the front of a flip chain holds one count
    bool isFront = false;        // the screen (the primary, or the front of its chain)
};

struct Global {
    std::mutex mutex;
    Testing::Faults faults;
    int createCalls = 0;                                          // since SetFaults
    int setTextureCalls = 0, drawPrimitiveCalls = 0, scenes = 0;  // since SetFaults
    Testing::Adapter adapter;
    Direct3DFactory direct3D = nullptr;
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
    // Between HoldScreenChanges and ShowHeldScreenChanges: the changes the present
    // thread made, to be shown together.
    bool holdingChanges = false;
    std::vector<Rect> heldChanges;
    std::vector<uint32_t> scratch;  // the screen converted to XRGB
};

Global& TheGlobal();

struct AtomicCounters {
    std::atomic<int> createSurface{0}, blt{0}, lock{0}, flip{0}, present{0};
    std::atomic<int> devices{0}, scenes{0}, drawPrimitive{0};
    std::atomic<int> liveTextures{0}, livePalettes{0};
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

// The Nth-call faults of SetTexture and DrawPrimitive: the code to fail with, or 0.
Result TakeSetTextureFault();
Result TakeDrawPrimitiveFault();
// Counts a scene opened; the number since SetFaults.
int CountScene();
int CurrentScene();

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
