/*
 * Provides a DirectDraw display on top of the program's own window: it creates display objects,
 * clippers and surfaces, keeps the screen mode, and derives a monitor beam from the clock. The
 * screen is a surface in memory, recorded as g.primary; ScreenChanged reports altered rectangles
 * and PresentLocked passes them to g.window. ScreenChanged presents at once on the thread that
 * last created a display object, while other threads leave a pending rectangle for PresentPending.
 * Shared state sits in Global behind one non-recursive mutex, which is taken before a surface's
 * mutex and must not be held when calling functions that lock it.
 */
#include "platform/display/DirectDraw.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/display/Adapter.h"
#include "platform/display/DisplayState.h"
#include "platform/system/Clock.h"
#include "platform/system/Module.h"
#include "platform/system/Prefault.h"
#include "platform/window/Window.h"

namespace Platform::Display {

namespace {

constexpr uint32_t kMaxSurfaceSide = 16384;
// Limits WaitForVerticalBlank twice over, as a number of polls and as elapsed milliseconds.
constexpr uint32_t kWaitBoundMs = 200;

bool IsPowerOfTwo(uint32_t v) {
    // Clearing the lowest set bit leaves 0 just for powers of two: 64 & 63 is 0, 96 & 95 is 64.
    // Zero would pass that test and is excluded separately.
    return v != 0 && (v & (v - 1)) == 0;
}

// A texture the device can sample: a known layout it offers, power-of-two sides
// within its limits.
bool TextureAllowed(uint32_t width, uint32_t height, const PixelFormat& format) {
    TextureLimits limits = CurrentTextureLimits();
    uint32_t kind = TextureFormatOf(format);
    if (kind == 0 || !(limits.formats & kind))
        return false;
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
        return false;
    if (width < limits.minWidth || height < limits.minHeight)
        return false;
    // A maxWidth of 0 switches off the height test as well, so the two maxima must be set to 0
    // together.
    if (limits.maxWidth != 0 && (width > limits.maxWidth || height > limits.maxHeight))
        return false;
    // The sides are compared by multiplication, which avoids the rounding of a division; a limit
    // of 1 permits square textures alone.
    if (limits.maxAspect != 0 &&
        (width > height * limits.maxAspect || height > width * limits.maxAspect))
        return false;
    return true;
}

PixelFormat RgbFormat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b) {
    PixelFormat format;
    // Eight bits selects a palette layout, for which TextureFormatOf looks at the flag and the bit
    // count but not the masks.
    format.flags = bits == 8 ? DDPF_PALETTEINDEXED8 : DDPF_RGB;
    format.rgbBitCount = bits;
    format.redMask = r;
    format.greenMask = g;
    format.blueMask = b;
    return format;
}

// One channel of a pixel widened to 8 bits.
uint32_t Channel8(uint32_t pixel, uint32_t mask) {
    // A missing channel reads as 0; the test must come first because __builtin_ctz is undefined
    // for 0.
    if (mask == 0)
        return 0;
    int shift = __builtin_ctz(mask);
    uint32_t top = mask >> shift;
    uint32_t value = (pixel & mask) >> shift;
    // Scaling by the channel's own maximum makes full intensity 255 at any depth: in a 5-bit
    // channel 31 becomes 255 and 16 becomes 131. A plain shift would leave white slightly grey.
    return top == 0xFF ? value : value * 255 / top;
}

bool IsPlainXrgb(const PixelFormat& f) {
    return f.rgbBitCount == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 &&
           f.blueMask == 0xFF;
}

// Hands the screen's changed part to the window. Runs on the presenting thread
// with the global mutex held.
void PresentLocked(Global& g, const std::vector<Rect>& dirties) {
    SurfaceState* screen = g.primary;
    if (!screen || !g.window || !Window::IsWindow(g.window))
        return;
    // The surface is locked while the global mutex is already held. Code that took the two in the
    // opposite order could deadlock with this, and the lock stays until the window has been given
    // the pixels.
    std::lock_guard<std::mutex> surfaceLock(screen->mutex);
    Window::IntRect client = Window::GetClientRect(g.window);
    int cw = client.Width(), ch = client.Height();
    if (cw <= 0 || ch <= 0)
        return;
    // Windowed, the screen is the desktop and the window shows its client part of
    // it; in full screen the whole screen is scaled into the window, letterboxed.
    int left = 0, top = 0, width = static_cast<int>(screen->width),
        height = static_cast<int>(screen->height);
    Window::IntRect destination{0, 0, cw, ch};
    if (!g.exclusive) {
        // Clamping the origin to the screen keeps width - left from going negative. With a screen
        // 1280 wide, an origin of 1000 and a client 640 wide, 280 columns are shown and the
        // destination is 280 wide too, so nothing is stretched.
        left = std::clamp(g.desktop.clientOriginX, 0, width);
        top = std::clamp(g.desktop.clientOriginY, 0, height);
        width = std::min(cw, width - left);
        height = std::min(ch, height - top);
        destination = {0, 0, width, height};
    } else if (static_cast<int64_t>(cw) * height > static_cast<int64_t>(ch) * width) {
        // The client is wider than the screen's shape, so the full height is used and the sides
        // stay free: 640x480 in a client of 800x480 gives shown 640 and a destination from x 80 to
        // 720. The 64-bit products keep large sizes from overflowing.
        int shown = static_cast<int>(static_cast<int64_t>(width) * ch / height);
        destination = {(cw - shown) / 2, 0, (cw - shown) / 2 + shown, ch};
    } else {
        // The client is as tall as the screen's shape or taller, so the full width is used:
        // 640x480 in a client of 640x600 lands between y 60 and 540.
        int shown = static_cast<int>(static_cast<int64_t>(height) * cw / width);
        destination = {0, (ch - shown) / 2, cw, (ch - shown) / 2 + shown};
    }
    if (width <= 0 || height <= 0)
        return;
    std::vector<Window::IntRect> parts;
    for (const Rect& dirty : dirties) {
        // Moves the rectangle from screen to view coordinates and cuts it to the visible part.
        // Changes wholly outside the view come out empty and are dropped, and if none remain
        // nothing is presented or counted.
        Window::IntRect part{std::max(dirty.left - left, 0), std::max(dirty.top - top, 0),
                             std::min(dirty.right - left, width),
                             std::min(dirty.bottom - top, height)};
        if (part.right > part.left && part.bottom > part.top)
            parts.push_back(part);
    }
    if (parts.empty())
        return;
    // Points at the view's top left pixel, so the parts, which are relative to the view, can index
    // from it directly.
    const uint8_t* origin = screen->pixels.data() + static_cast<size_t>(top) * screen->pitch +
                            static_cast<size_t>(left) * screen->bytesPerPixel;
    const uint32_t* pixels = nullptr;
    int pitch = 0;
    // The buffer can be handed over without a copy when its pixels already have the window's
    // layout and its rows start on 32-bit boundaries.
    if (IsPlainXrgb(screen->format) && screen->pitch % 4 == 0) {
        pixels = reinterpret_cast<const uint32_t*>(origin);
        pitch = screen->pitch;
    } else {
        // Other layouts are widened into a copy; only the changed part is converted,
        // since only that part is taken.
        size_t need = static_cast<size_t>(width) * static_cast<size_t>(height);
        // The buffer is kept between calls and reset when the view's size changes. Pixels outside
        // the converted parts are whatever earlier calls left, so the window must be given the
        // parts and not the whole view.
        if (g.scratch.size() != need)
            g.scratch.assign(need, 0);
        const PixelFormat& f = screen->format;
        for (const Window::IntRect& part : parts)
            for (int y = part.top; y < part.bottom; ++y) {
                const uint8_t* row = origin + static_cast<size_t>(y) * screen->pitch;
                uint32_t* to = g.scratch.data() + static_cast<size_t>(y) * width;
                for (int x = part.left; x < part.right; ++x) {
                    uint32_t p = ReadPixel(row + static_cast<size_t>(x) * screen->bytesPerPixel,
                                           screen->bytesPerPixel);
                    to[x] = (Channel8(p, f.redMask) << 16) | (Channel8(p, f.greenMask) << 8) |
                            Channel8(p, f.blueMask);
                }
            }
        pixels = g.scratch.data();
        // Pitch is in bytes, while the copy is addressed in 32-bit pixels.
        pitch = width * 4;
    }
    TheCounters().present.fetch_add(1);
    if (parts.size() == 1)
        Window::Present(g.window, pixels, pitch, width, height, parts.front(), destination);
    else
        Window::PresentParts(g.window, pixels, pitch, width, height, parts, destination);
}

// An empty first rectangle yields the second unchanged, which lets callers start from Rect{}
// without stretching the result to the corner 0,0. The second rectangle is not tested for being
// empty.
Rect Union(const Rect& a, const Rect& b) {
    if (a.right <= a.left || a.bottom <= a.top)
        return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// A hidden entry point is answered like an unknown symbol, with null, which lets a test imitate a
// library that lacks it.
void* LookupEntryPoint(const std::string& symbol) {
    Testing::Faults faults = CurrentFaults();
    if (symbol == "DirectDrawCreate" && !faults.hideDirectDrawCreate)
        return reinterpret_cast<void*>(&DirectDrawCreate);
    if (symbol == "DirectDrawCreateEx" && !faults.hideDirectDrawCreateEx)
        return reinterpret_cast<void*>(&DirectDrawCreateEx);
    return nullptr;
}

// The beam: the screen's lines then a blank of about a twentieth of the frame, at
// the monitor's rate, on the program's clock.
struct Beam {
    uint64_t periodNs = 0, activeNs = 0;
    uint32_t lines = 0;
};

// Works out the beam afresh on each call, so a changed refresh rate or screen height takes effect
// at once. The rate comes from the desktop settings, then from the window layer, then falls back
// to 60, which keeps the division below from meeting 0.
Beam CurrentBeam() {
    Beam beam;
    int rate = 0;
    {
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        rate = g.desktop.refreshRate;
    }
    if (rate <= 0)
        rate = Window::GetDesktopRefreshRate();
    if (rate <= 0)
        rate = 60;
    ScreenFormat screen = CurrentScreen();
    beam.lines = std::max<uint32_t>(screen.height, 1);
    beam.periodNs = 1'000'000'000ull / static_cast<uint64_t>(rate);
    // The blank lasts at least 1.5 ms, so a poll every millisecond always lands in it.
    uint64_t blankNs = std::max<uint64_t>(beam.periodNs / 20, 1'500'000);
    // At 60 Hz the period is 16,666,666 ns; a twentieth is 833,333, so the blank is raised to
    // 1,500,000 and 15,166,666 remain active. Limiting the blank to half the period keeps activeNs
    // above 0 at very high rates, and GetScanLine divides by it.
    beam.activeNs = beam.periodNs - std::min(blankNs, beam.periodNs / 2);
    return beam;
}

uint64_t NowNs() {
    return Platform::Clock::PerformanceCounter() * 1'000'000'000ull /
           Platform::Clock::PerformanceFrequency();
}

}  // namespace

Global& TheGlobal() {
    static Global global;
    // Whole-program runs of the tests set faults through the environment.
    static const bool fromEnvironment = [] {
        if (const char* text = std::getenv("TAMO_DISPLAY_FAULTS"); text != nullptr && *text)
            Testing::ParseFaults(text, global.faults);
        return true;
    }();
    (void)fromEnvironment;
    return global;
}

AtomicCounters& TheCounters() {
    static AtomicCounters counters;
    return counters;
}

std::atomic<int>& LiveSurfaces() {
    static std::atomic<int> live{0};
    return live;
}

// Returns a copy, so callers can read the settings after the lock is gone. Code that already holds
// the mutex reads g.faults directly instead, since locking again would deadlock.
Testing::Faults CurrentFaults() {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.faults;
}

// A positive configured width wins, then the window layer's once it is initialised, then 1280. The
// window layer is asked after the lock is released.
int DesktopWidth() {
    int width = 0;
    {
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        width = g.desktop.width;
    }
    if (width <= 0 && Window::IsInitialized())
        width = Window::GetDesktopWidth();
    return width > 0 ? width : 1280;
}

int DesktopHeight() {
    int height = 0;
    {
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        height = g.desktop.height;
    }
    if (height <= 0 && Window::IsInitialized())
        height = Window::GetDesktopHeight();
    return height > 0 ? height : 1024;
}

ScreenFormat CurrentScreen() {
    // Both calls lock the global mutex themselves, so they must come before the lock below.
    int width = DesktopWidth(), height = DesktopHeight();
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    ScreenFormat screen;
    // Exclusive access alone does not change the screen: until SetDisplayMode has stored a mode,
    // the desktop's size and layout still apply.
    if (g.exclusive && g.modeSet) {
        screen.width = g.modeWidth;
        screen.height = g.modeHeight;
        screen.format = g.modeBits == 16 ? RgbFormat(16, 0xF800, 0x07E0, 0x001F)
                                         : RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
    } else {
        screen.width = static_cast<uint32_t>(width);
        screen.height = static_cast<uint32_t>(height);
        const Testing::Desktop& d = g.desktop;
        screen.format = RgbFormat(d.bitsPerPixel, d.redMask, d.greenMask, d.blueMask);
    }
    return screen;
}

// Takes a rectangle in screen coordinates. On the presenting thread it is shown at once, together
// with anything pending from other threads, or put aside while changes are held. On another thread
// it is merged into the pending rectangle, and the window is sent an empty message to wake its
// loop.
void ScreenChanged(const Rect& dirty) {
    Global& g = TheGlobal();
    WindowHandle wake = 0;
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        if (g.presentThreadSet && g.presentThread == std::this_thread::get_id()) {
            if (g.holdingChanges) {
                g.heldChanges.push_back(dirty);
                return;
            }
            Rect all = Union(g.pending ? g.pendingDirty : Rect{}, dirty);
            g.pending = false;
            g.pendingDirty = {};
            PresentLocked(g, {all});
            return;
        }
        g.pendingDirty = Union(g.pending ? g.pendingDirty : Rect{}, dirty);
        g.pending = true;
        wake = g.window;
    }
    // Posted after the lock is released, so the global mutex is not held during the call into the
    // window layer.
    if (wake)
        Window::PostMessage(wake, Window::WM_NULL, 0, 0);
}

// Does nothing on threads other than the presenting one. True means a pending change was taken up,
// even if PresentLocked then found no window or no visible part to show.
bool PresentPending() {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    if (!g.pending || !g.presentThreadSet || g.presentThread != std::this_thread::get_id())
        return false;
    Rect dirty = g.pendingDirty;
    g.pending = false;
    g.pendingDirty = {};
    PresentLocked(g, {dirty});
    return true;
}

// From here until ShowHeldScreenChanges, ScreenChanged collects the presenting thread's rectangles
// instead of showing them, so several changes reach the window in one go.
void HoldScreenChanges() {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.holdingChanges = true;
}

void ShowHeldScreenChanges() {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.holdingChanges = false;
    std::vector<Rect> held;
    // Swapping empties the shared list for the next round. The rectangles stay separate instead of
    // being joined, so two small changes far apart do not cause the area between them to be
    // presented.
    held.swap(g.heldChanges);
    if (!held.empty())
        PresentLocked(g, held);
}

int LiveSurfaceCount() {
    return LiveSurfaces().load();
}

void RegisterDisplayModule() {
    Platform::RegisterBuiltInModule("ddraw.dll", &LookupEntryPoint);
}

namespace {
// The comma expression performs the registration while static objects are initialised, so no
// explicit call is needed for the module to be found.
const bool moduleRegistered = (RegisterDisplayModule(), true);
}  // namespace

// ---- reference counts ----

uint32_t RefCounted::AddRef() {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t RefCounted::Release() {
    // The acquire-release order makes writes by other threads, done before they gave up their
    // references, visible to the thread that runs the destructor. AddRef needs no such order, as
    // its caller already holds a reference.
    uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    // Uses the local copy because the object may be gone by now.
    return left;
}

// ---- entry points ----

Result DirectDrawCreate(const void* guid, DirectDraw** out, void* outer) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // The one adapter is chosen with a null identifier; any other choice is refused.
    if (guid)
        return DDERR_INVALIDDIRECTDRAWGUID;
    DirectDraw* object = new (std::nothrow) DirectDraw();
    if (!object)
        return E_OUTOFMEMORY;
    {
        // The thread that makes the display is the one that shows it.
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        // A later creation on another thread moves this role there, and ScreenChanged and
        // PresentPending follow it.
        g.presentThread = std::this_thread::get_id();
        g.presentThreadSet = true;
    }
    *out = object;
    return DD_OK;
}

// The interface is checked before anything is created, so an unknown one leaves no object to clean
// up. The rest goes through DirectDrawCreate, which also records the presenting thread.
Result DirectDrawCreateEx(const void* guid, void** out, InterfaceId id, void* outer) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (id != InterfaceId::DirectDraw7 && id != InterfaceId::DirectDraw)
        return DDERR_INVALIDPARAMS;
    DirectDraw* object = nullptr;
    Result result = DirectDrawCreate(guid, &object, outer);
    if (Succeeded(result))
        *out = object;
    return result;
}

// ---- clipper ----

Clipper::Clipper() : state_(new ClipperState) {}

Clipper::~Clipper() {
    delete state_;
}

Result Clipper::QueryInterface(InterfaceId id, void** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (id != InterfaceId::Clipper)
        return E_NOINTERFACE;
    // The caller receives a reference of its own and must release it separately.
    AddRef();
    *out = this;
    return DD_OK;
}

Result Clipper::SetHWnd(uint32_t flags, WindowHandle window) {
    if (flags != 0)
        return DDERR_INVALIDPARAMS;
    if (CurrentFaults().failSetHWnd)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->window = window;
    return DD_OK;
}

Result Clipper::GetHWnd(WindowHandle* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    *out = state_->window;
    return DD_OK;
}

// ---- the display object ----

DirectDraw::DirectDraw() : state_(new DeviceState) {}

DirectDraw::~DirectDraw() {
    // Only an object that holds exclusive access resets the shared mode; releasing another display
    // object leaves full screen in place.
    if (state_->holdsExclusive) {
        // Letting go of the display gives the desktop back, as closing did.
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        g.exclusive = false;
        g.modeSet = false;
    }
    delete state_;
}

Result DirectDraw::QueryInterface(InterfaceId id, void** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (id == InterfaceId::Direct3D7) {
        Direct3DFactory factory = nullptr;
        {
            Global& g = TheGlobal();
            std::lock_guard<std::mutex> lock(g.mutex);
            factory = g.direct3D;
        }
        // The factory is called after the lock is released, so it may itself use functions that
        // take the global mutex. It receives this object and the output pointer, and its result is
        // passed on.
        return factory ? factory(this, out) : E_NOINTERFACE;
    }
    if (id != InterfaceId::DirectDraw && id != InterfaceId::DirectDraw7)
        return E_NOINTERFACE;
    AddRef();
    *out = this;
    return DD_OK;
}

// Exclusive and full screen must be asked for together, and without them DDSCL_NORMAL is required.
// All refusals come before any state is changed, so a failed call keeps the previous level and
// window.
Result DirectDraw::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
    bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    if (exclusive != fullScreen)
        return DDERR_INVALIDPARAMS;
    if (!exclusive && (flags & DDSCL_NORMAL) == 0)
        return DDERR_INVALIDPARAMS;
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    if (exclusive) {
        if (window == 0)
            return DDERR_NOHWND;
        if (g.faults.refuseFullScreen)
            return DDERR_NOEXCLUSIVEMODE;
        g.exclusive = true;
        state_->holdsExclusive = true;
    } else {
        // Going back to normal drops the shared mode just when this object was the one holding it.
        if (state_->holdsExclusive) {
            g.exclusive = false;
            g.modeSet = false;
        }
        state_->holdsExclusive = false;
    }
    state_->window = window;
    // PresentLocked draws into this window, so the latest successful call on any display object
    // decides where the screen appears.
    g.window = window;
    return DD_OK;
}

// Stores the mode without touching the monitor: CurrentScreen reports it from then on, and
// PresentLocked scales the screen into the window. Surfaces that exist already keep their size and
// layout. Exclusive access must be obtained first through SetCooperativeLevel.
Result DirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return DDERR_INVALIDPARAMS;
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    if (!g.exclusive || !state_->holdsExclusive)
        return DDERR_NOEXCLUSIVEMODE;
    // Injected refusals come before the depth test, so they also decide the code returned for an
    // unsupported depth.
    if (g.faults.refuseAllModes || (g.faults.refuseModeAbove16 && bitsPerPixel > 16))
        return g.faults.refuseModeCode;
    if (bitsPerPixel != 16 && bitsPerPixel != 32)
        return DDERR_INVALIDMODE;
    g.modeSet = true;
    g.modeWidth = width;
    g.modeHeight = height;
    g.modeBits = bitsPerPixel;
    return DD_OK;
}

// Ends exclusive access along with the mode, so SetCooperativeLevel must be called again before
// the next SetDisplayMode.
Result DirectDraw::RestoreDisplayMode() {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.modeSet = false;
    g.exclusive = false;
    state_->holdsExclusive = false;
    return DD_OK;
}

Result DirectDraw::GetDisplayMode(SurfaceDesc* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    ScreenFormat screen = CurrentScreen();
    *out = SurfaceDesc{};
    out->flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    out->width = screen.width;
    out->height = screen.height;
    // Rounds the depth up to whole bytes and assumes tightly packed rows: 1280 pixels at 32 bits
    // give 5120. A surface can have a larger pitch, so drawing code must use the surface's own.
    out->pitch = static_cast<int32_t>(screen.width * ((screen.format.rgbBitCount + 7) / 8));
    out->pixelFormat = screen.format;
    return DD_OK;
}

Result DirectDraw::CreateClipper(uint32_t flags, Clipper** out, void* outer) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (flags != 0)
        return DDERR_INVALIDPARAMS;
    if (CurrentFaults().failCreateClipper)
        return DDERR_OUTOFMEMORY;
    *out = new Clipper();
    return DD_OK;
}

// Validates the request, settles size and layout, then allocates. A primary surface takes both
// from the current screen, a texture must name a layout the device offers, and a plain surface may
// name one or inherit the screen's. The output is set to the surface as the last step, so a
// failure leaves null there.
Result DirectDraw::CreateSurface(const SurfaceDesc& desc, Surface** out, void* outer) {
    TheCounters().createSurface.fetch_add(1);
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    uint32_t caps = (desc.flags & DDSD_CAPS) ? desc.caps.caps : 0;
    {
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        // Calls refused later for bad arguments still advance this count, which matters when
        // choosing the Nth call to fail.
        ++g.createCalls;
        if (g.faults.failCreateSurfaceNth > 0 && g.createCalls == g.faults.failCreateSurfaceNth)
            return g.faults.failCreateSurfaceCode;
        // All bits of the mask must be present in the request for this fault to apply; a partial
        // match goes through.
        if (g.faults.failCreateSurfaceCaps != 0 &&
            (caps & g.faults.failCreateSurfaceCaps) == g.faults.failCreateSurfaceCaps)
            return g.faults.failCapsCode;
    }
    if (outer)
        return DSERR_NOAGGREGATION;

    bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
    bool flipping = (caps & DDSCAPS_FLIP) != 0;
    bool texture = (caps & DDSCAPS_TEXTURE) != 0;
    ScreenFormat screen = CurrentScreen();
    uint32_t width = 0, height = 0;
    PixelFormat format = screen.format;
    if (primary) {
        if (desc.flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        width = screen.width;
        height = screen.height;
        if (flipping) {
            // A flipping screen has exactly one back buffer, and exclusive access must already be
            // in force.
            if (!(caps & DDSCAPS_COMPLEX) || !(desc.flags & DDSD_BACKBUFFERCOUNT) ||
                desc.backBufferCount != 1)
                return DDERR_INVALIDCAPS;
            Global& g = TheGlobal();
            std::lock_guard<std::mutex> lock(g.mutex);
            if (!g.exclusive)
                return DDERR_NOEXCLUSIVEMODE;
        }
    } else {
        if (flipping || (caps & DDSCAPS_BACKBUFFER))
            return DDERR_INVALIDCAPS;
        if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT))
            return DDERR_INVALIDPARAMS;
        width = desc.width;
        height = desc.height;
        if (width == 0 || height == 0)
            return DDERR_INVALIDPARAMS;
        if (width > kMaxSurfaceSide || height > kMaxSurfaceSide)
            return DDERR_TOOBIGSIZE;
        if (texture) {
            if (primary || !(desc.flags & DDSD_PIXELFORMAT) ||
                !TextureAllowed(width, height, desc.pixelFormat))
                return DDERR_INVALIDPARAMS;
            format = desc.pixelFormat;
            // Clears a mask that was given without the alpha flag, so later readers of the mask do
            // not find an alpha channel that was not asked for.
            if (!(format.flags & DDPF_ALPHAPIXELS))
                format.alphaMask = 0;
        } else if (desc.flags & DDSD_PIXELFORMAT) {
            const PixelFormat& asked = desc.pixelFormat;
            uint32_t bits = asked.rgbBitCount;
            if (!(asked.flags & DDPF_RGB) || (bits != 16 && bits != 24 && bits != 32))
                return DDERR_INVALIDPIXELFORMAT;
            // Rebuilding the layout keeps just the RGB and alpha parts of the request; other flag
            // bits are dropped.
            format = RgbFormat(bits, asked.redMask, asked.greenMask, asked.blueMask);
            if (asked.flags & DDPF_ALPHAPIXELS) {
                format.flags |= DDPF_ALPHAPIXELS;
                format.alphaMask = asked.alphaMask;
            }
        } else {
            // Plain surfaces take the layout of the screen that is there now.
            Global& g = TheGlobal();
            std::lock_guard<std::mutex> lock(g.mutex);
            if (g.primary)
                format = g.primary->format;
        }
    }
    // Catches layouts taken from the screen as well as requested ones. Whole bytes are needed
    // because the pixel size below is the depth divided by 8: 15 bits would otherwise be treated
    // as 1 byte.
    if (format.rgbBitCount == 0 || format.rgbBitCount % 8 != 0 || format.rgbBitCount > 32)
        return DDERR_INVALIDPIXELFORMAT;

    bool pad = CurrentFaults().padRows;
    auto make = [&](uint32_t surfaceCaps) -> Surface* {
        auto* state = new (std::nothrow) SurfaceState;
        if (!state)
            return nullptr;
        state->width = width;
        state->height = height;
        state->format = format;
        state->bytesPerPixel = format.rgbBitCount / 8;
        // The optional 16 extra bytes make the pitch differ from the row's pixel bytes, which
        // shows up code that steps by width instead of pitch.
        state->pitch =
            static_cast<int32_t>(RowPitchFor(width * state->bytesPerPixel) + (pad ? 16 : 0));
        state->caps = surfaceCaps;
        state->caps2 = (desc.flags & DDSD_CAPS) ? desc.caps.caps2 : 0;
        try {
            // Failure to get the pixels is turned into a null result, with the state freed first,
            // so CreateSurface can answer with an error code instead of an exception.
            state->pixels = ZeroedBytes(static_cast<size_t>(state->pitch) * height);
        } catch (const std::bad_alloc&) {
            delete state;
            return nullptr;
        }
        return new Surface(state);
    };

    uint32_t memory = (caps & DDSCAPS_SYSTEMMEMORY) ? 0 : DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    // Memory bits are added for the primary surface alone; other surfaces report the capabilities
    // they were asked for.
    Surface* surface = make(caps | (primary ? memory : 0) | (flipping ? DDSCAPS_FRONTBUFFER : 0));
    if (!surface)
        return DDERR_OUTOFMEMORY;
    if (flipping) {
        uint32_t backCaps = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | memory |
                            (caps & DDSCAPS_3DDEVICE);
        Surface* back = make(backCaps);
        if (!back) {
            // Without its back buffer the front surface is of no use, so it is released before the
            // error is returned.
            surface->Release();
            return DDERR_OUTOFMEMORY;
        }
        surface->State().back = back;
    }
    if (primary) {
        surface->State().isFront = true;
        // A flipping screen is full screen: the first frame is stretched over all of
        // it. (Its back buffer may never be drawn, and a windowed screen is the
        // desktop, mostly outside the window.)
        if (flipping)
            PrefaultInBackground(surface->State().pixels.data(), surface->State().pixels.size());
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        g.primary = &surface->State();
        // A new screen of the same size would pass the size test in PresentLocked and keep the old
        // screen's converted pixels; emptying the buffer forces a fresh start.
        g.scratch.clear();
    }
    *out = surface;
    return DD_OK;
}

Result DirectDraw::GetMonitorFrequency(uint32_t* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    int rate = 0;
    bool zero = false;
    {
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        rate = g.desktop.refreshRate;
        zero = g.desktop.refreshRateReportsZero;
    }
    if (!zero && rate <= 0 && Window::IsInitialized())
        rate = Window::GetDesktopRefreshRate();
    // An unknown rate is reported as 0 with an error, whereas CurrentBeam assumes 60 so that the
    // beam keeps moving.
    if (zero || rate <= 0) {
        *out = 0;
        return DDERR_UNSUPPORTED;
    }
    *out = static_cast<uint32_t>(rate);
    return DD_OK;
}

Result DirectDraw::GetScanLine(uint32_t* line) {
    if (!line)
        return DDERR_INVALIDPARAMS;
    Beam beam = CurrentBeam();
    uint64_t phase = NowNs() % beam.periodNs;
    if (phase >= beam.activeNs) {
        *line = 0;
        return DDERR_VERTICALBLANKINPROGRESS;
    }
    *line = static_cast<uint32_t>(phase * beam.lines / beam.activeNs);
    return DD_OK;
}

Result DirectDraw::GetVerticalBlankStatus(int* inBlank) {
    if (!inBlank)
        return DDERR_INVALIDPARAMS;
    Beam beam = CurrentBeam();
    *inBlank = NowNs() % beam.periodNs >= beam.activeNs ? 1 : 0;
    return DD_OK;
}

Result DirectDraw::WaitForVerticalBlank(uint32_t flags, void* /*event*/) {
    if (flags != DDWAITVB_BLOCKBEGIN && flags != DDWAITVB_BLOCKEND)
        return DDERR_INVALIDPARAMS;
    Beam beam = CurrentBeam();
    // Counting the edges passed, rather than looking for the blank itself, keeps a
    // 1 ms poll from stepping over a blank shorter than a millisecond.
    uint64_t edgeOffset = flags == DDWAITVB_BLOCKBEGIN ? beam.activeNs : 0;
    // Counts how many chosen edges lie at or before t. Adding a period first keeps the unsigned
    // subtraction from wrapping. With a period of 16,666,666 and an offset of 15,166,666, t of
    // 15,166,665 gives 0 and one nanosecond later gives 1.
    auto edges = [&](uint64_t t) { return (t + beam.periodNs - edgeOffset) / beam.periodNs; };
    uint64_t start = NowNs();
    uint64_t first = edges(start);
    // Waits for the next edge after the call, even if the blank is already under way. The limit on
    // polls ends the loop even if the clock stands still, and reaching either limit still returns
    // DD_OK.
    for (uint32_t polls = 0; polls < kWaitBoundMs; ++polls) {
        uint64_t now = NowNs();
        if (edges(now) != first || now - start >= kWaitBoundMs * 1'000'000ull)
            break;
        Platform::Clock::Sleep(1);
    }
    return DD_OK;
}

Result DirectDraw::FlipToGDISurface() {
    return DD_OK;
}

}  // namespace Platform::Display
