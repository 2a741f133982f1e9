#pragma once
// Software DirectDraw-style display: surfaces are plain memory in real pixel
// layouts, and the primary surface is shown by handing its pixels to the window
// layer. The meanings follow what the display device and the surface images rely
// on: reference counts, lock/pitch, colour-keyed and stretching blits with their
// refusals, a flip chain with one back buffer, a clipper, and the vertical beam.
//
// Reaching it: call RegisterDisplayModule() once (DirectDraw.cpp also does it at
// start-up), then Platform::Module::Load("ddraw.dll") and Find("DirectDrawCreate")
// or Find("DirectDrawCreateEx"); cast to the function types below. The plain
// functions DirectDrawCreate / DirectDrawCreateEx are the same entry points.
//
// Threads: every surface keeps its own state under its own lock, and reference
// counts are atomic, so a loading thread may create, lock and blit its own
// surfaces while the main thread presents. Presentation itself happens on the
// thread that created the DirectDraw object (the main thread); a Blt or Flip into
// the primary from any other thread only marks it and wakes the main loop, whose
// pump calls PresentPending().
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/display/ResultCodes.h"
#include "platform/fonts/SystemFont.h"
#include "platform/window/Messages.h"

namespace Platform::Display {

// Cooperative levels.
constexpr uint32_t DDSCL_FULLSCREEN = 0x0001;
constexpr uint32_t DDSCL_ALLOWREBOOT = 0x0002;
constexpr uint32_t DDSCL_NOWINDOWCHANGES = 0x0004;
constexpr uint32_t DDSCL_NORMAL = 0x0008;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x0010;
constexpr uint32_t DDSCL_MULTITHREADED = 0x0400;
constexpr uint32_t DDSCL_FPUSETUP = 0x8000;

// Which fields of a SurfaceDesc are meaningful.
constexpr uint32_t DDSD_CAPS = 0x0001;
constexpr uint32_t DDSD_HEIGHT = 0x0002;
constexpr uint32_t DDSD_WIDTH = 0x0004;
constexpr uint32_t DDSD_PITCH = 0x0008;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x0020;
constexpr uint32_t DDSD_LPSURFACE = 0x0800;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDSD_CKSRCBLT = 0x10000;
constexpr uint32_t DDSD_REFRESHRATE = 0x40000;

// Surface capabilities. Recorded as given; system and video memory are the same
// memory here.
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x0004;
constexpr uint32_t DDSCAPS_COMPLEX = 0x0008;
constexpr uint32_t DDSCAPS_FLIP = 0x0010;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x0020;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x0040;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x0200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x0800;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr uint32_t DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr uint32_t DDSCAPS_NONLOCALVIDMEM = 0x20000000;
// Second caps word: textures the 3-D device keeps for itself.
constexpr uint32_t DDSCAPS2_D3DTEXTUREMANAGE = 0x0010;

// Pixel-format flags.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x0001;
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x0020;
constexpr uint32_t DDPF_RGB = 0x0040;

// Lock flags (the lock is always of the whole surface and never waits: a busy
// surface answers DDERR_SURFACEBUSY at once, DDLOCK_WAIT or not).
constexpr uint32_t DDLOCK_SURFACEMEMORYPTR = 0x0000;
constexpr uint32_t DDLOCK_WAIT = 0x0001;
constexpr uint32_t DDLOCK_READONLY = 0x0010;
constexpr uint32_t DDLOCK_WRITEONLY = 0x0020;
constexpr uint32_t DDLOCK_NOSYSLOCK = 0x0800;

// Blt flags.
constexpr uint32_t DDBLT_COLORFILL = 0x0400;
constexpr uint32_t DDBLT_DDFX = 0x0800;
constexpr uint32_t DDBLT_KEYSRC = 0x8000;
constexpr uint32_t DDBLT_KEYSRCOVERRIDE = 0x10000;
constexpr uint32_t DDBLT_WAIT = 0x1000000;

// BltFast flags.
constexpr uint32_t DDBLTFAST_NOCOLORKEY = 0x0000;
constexpr uint32_t DDBLTFAST_SRCCOLORKEY = 0x0001;
constexpr uint32_t DDBLTFAST_WAIT = 0x0010;

constexpr uint32_t DDFLIP_WAIT = 0x0001;
constexpr uint32_t DDCKEY_SRCBLT = 0x0008;
constexpr uint32_t DDWAITVB_BLOCKBEGIN = 0x0001;
constexpr uint32_t DDWAITVB_BLOCKEND = 0x0004;

// Palette capabilities (CreatePalette).
constexpr uint32_t DDPCAPS_8BIT = 0x0004;
constexpr uint32_t DDPCAPS_ALLOW256 = 0x0040;
constexpr uint32_t DDPCAPS_ALPHA = 0x0400;

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct PixelFormat {
    uint32_t flags = 0;  // DDPF_*
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

struct ColorKey {
    uint32_t low = 0, high = 0;  // only low is compared
};

struct SurfaceCaps {
    uint32_t caps = 0;   // DDSCAPS_*
    uint32_t caps2 = 0;  // DDSCAPS2_*
};

// One palette entry; with DDPCAPS_ALPHA the flags byte is the entry's alpha.
struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// What the adapter says of itself (GetDeviceIdentifier; the same fields as the
// Direct3D 8 adapter identifier of "d3d8.dll").
struct DeviceIdentifier {
    char driver[512] = {};
    char description[512] = {};
    uint8_t guid[16] = {};
};

// One description serves both interface roles (the first-version layout was a
// prefix of the later one).
struct SurfaceDesc {
    uint32_t flags = 0;  // DDSD_*
    uint32_t height = 0, width = 0;
    int32_t pitch = 0;  // bytes from one row to the next
    uint32_t backBufferCount = 0;
    uint32_t refreshRate = 0;
    uint32_t alphaBitDepth = 0;
    void* surface = nullptr;  // the pixels, filled by Lock
    ColorKey srcBltKey;
    PixelFormat pixelFormat;
    SurfaceCaps caps;
};

// BltFx effects (DDBLT_DDFX).
constexpr uint32_t DDBLTFX_ARITHSTRETCHY = 0x0001;

struct BltFx {
    uint32_t ddfx = 0;        // DDBLT_DDFX: DDBLTFX_*
    uint32_t fillColor = 0;   // DDBLT_COLORFILL, in the destination's pixel layout
    ColorKey srcKeyOverride;  // DDBLT_KEYSRCOVERRIDE
};

// The interfaces an object answers in QueryInterface.
enum class InterfaceId { DirectDraw, DirectDraw7, Surface, Surface7, Clipper, Direct3D7 };

// The window a clipper clips to and the display presents into.
using WindowHandle = Platform::Window::WindowHandle;

class DirectDraw;
class Surface;
class Clipper;
class Palette;

// Every object: an atomic count that starts at 1; Release of the last reference
// deletes it. AddRef and Release answer the new count.
class RefCounted {
public:
    uint32_t AddRef();
    uint32_t Release();

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

private:
    std::atomic<uint32_t> references_{1};
};

struct ClipperState;

class Clipper : public RefCounted {
public:
    Result QueryInterface(InterfaceId id, void** out);
    // flags must be 0. Blts into a surface with this clipper are cut to the client
    // rectangle of the window (in desktop coordinates) instead of being refused.
    Result SetHWnd(uint32_t flags, WindowHandle window);
    Result GetHWnd(WindowHandle* out);

    ClipperState& State() { return *state_; }

private:
    friend class DirectDraw;
    Clipper();
    ~Clipper() override;
    ClipperState* state_;
};

struct PaletteState;

// 256 entries of an 8-bit palettised texture. Counted like every object; a surface
// that holds it keeps a reference.
class Palette : public RefCounted {
public:
    Result QueryInterface(InterfaceId id, void** out);
    // Entries start .. start + count - 1 (flags must be 0).
    Result GetEntries(uint32_t flags, uint32_t start, uint32_t count, PaletteEntry* out);
    Result SetEntries(uint32_t flags, uint32_t start, uint32_t count, const PaletteEntry* entries);
    // DDPCAPS_* it was made with.
    Result GetCaps(uint32_t* out);

    PaletteState& State() { return *state_; }

private:
    friend class DirectDraw;
    explicit Palette(PaletteState* state);
    ~Palette() override;
    PaletteState* state_;
};

struct SurfaceState;
struct DeviceState;

class Surface : public RefCounted {
public:
    // Surface and Surface7 answer this object (counted once more).
    Result QueryInterface(InterfaceId id, void** out);

    // The pixels of the whole surface (rect, if given, only moves the pointer to its
    // corner). DDERR_SURFACEBUSY when already locked or lent through GetDC;
    // DDERR_INVALIDRECT for a rectangle outside the surface.
    Result Lock(const Rect* rect, SurfaceDesc* desc, uint32_t flags, void* event);
    Result Unlock(const Rect* rect);  // DDERR_NOTLOCKED when not locked

    // Copies source (null: the whole) into destination rect (null: the whole),
    // nearest-stretched with the 16.16 mapping when sizes differ, or with
    // DDBLT_DDFX and DDBLTFX_ARITHSTRETCHY on 32-bit surfaces without a key,
    // filtered linearly (platform/window/LinearFilter.h). DDBLT_KEYSRC skips
    // source pixels whose colour bits (pixel AND the R|G|B masks) equal the source
    // key. DDBLT_COLORFILL fills with fx->fillColor (source ignored).
    // Refusals: DDERR_SURFACEBUSY while either surface is locked,
    // DDERR_INVALIDPIXELFORMAT for differing layouts, DDERR_INVALIDRECT for a
    // rectangle not inside its surface (or empty) - unless this surface has a
    // clipper, which cuts the destination to the window's client rectangle.
    Result Blt(const Rect* destRect, Surface* source, const Rect* sourceRect, uint32_t flags,
               const BltFx* fx);
    // As Blt, when the destination already holds this very blit but for the
    // source pixels in `changed` (source coordinates): only the destination pixels
    // that show or mix one of those are redone, with the whole blit's mapping.
    Result BltChanged(const Rect* destRect, Surface* source, const Rect* sourceRect, uint32_t flags,
                      const BltFx* fx, const Rect& changed);
    // An unscaled copy with its corner at x, y; refusals as Blt (no clipper).
    Result BltFast(uint32_t x, uint32_t y, Surface* source, const Rect* sourceRect, uint32_t flags);

    // Front and back buffer swap their pixels; only on the front of a flip chain
    // (DDERR_NOTFLIPPABLE otherwise), DDERR_SURFACEBUSY while either is locked.
    Result Flip(Surface* overrideTarget, uint32_t flags);
    // DDSCAPS_BACKBUFFER on the front of a flip chain gives the back buffer
    // (counted); DDERR_NOTFOUND otherwise.
    Result GetAttachedSurface(const SurfaceCaps& caps, Surface** out);

    // Only DDCKEY_SRCBLT is kept; null key clears it.
    Result SetColorKey(uint32_t flags, const ColorKey* key);
    Result GetColorKey(uint32_t flags, ColorKey* out);  // DDERR_NOCOLORKEY when unset
    // Fills flags, width, height, pitch, caps, pixel format, the key and the back
    // buffer count.
    Result GetSurfaceDesc(SurfaceDesc* out);
    Result GetPixelFormat(PixelFormat* out);
    Result GetCaps(SurfaceCaps* out);

    // The surface keeps its own reference; null detaches.
    Result SetClipper(Clipper* clipper);
    Result GetClipper(Clipper** out);  // DDERR_NOCLIPPERATTACHED when none

    // Memory never goes away here: never lost.
    Result IsLost();
    Result Restore();

    // Lends the pixels to the fonts layer as a text target (32-bit XRGB, 565 and
    // 555 layouts; DDERR_CANTCREATEDC for others). DDERR_SURFACEBUSY while locked,
    // DDERR_DCALREADYCREATED when already lent. While lent, Lock and Blt refuse.
    Result GetDC(Platform::TextTarget* out);
    Result ReleaseDC();  // DDERR_NODC when nothing is lent

    // 8-bit palettised surfaces only (DDERR_INVALIDPIXELFORMAT else); the surface
    // holds a reference; null detaches.
    Result SetPalette(Palette* palette);
    Result GetPalette(Palette** out);  // DDERR_NOPALETTEATTACHED when none

    SurfaceState& State() { return *state_; }

private:
    friend class DirectDraw;
    friend struct SurfaceState;
    explicit Surface(SurfaceState* state);
    ~Surface() override;
    SurfaceState* state_;
};

class DirectDraw : public RefCounted {
public:
    // DirectDraw and DirectDraw7 both answer this object (counted once more);
    // Direct3D7 answers the 3-D interface of the software device (a new object that
    // holds this one), E_NOINTERFACE when no 3-D layer is linked in.
    Result QueryInterface(InterfaceId id, void** out);

    // DDSCL_NORMAL: windowed on the shared desktop. DDSCL_EXCLUSIVE |
    // DDSCL_FULLSCREEN: the window covers the desktop (the window layer's full
    // screen); refused with DDERR_NOEXCLUSIVEMODE when full screen is refused.
    // Other combinations with EXCLUSIVE or FULLSCREEN alone: DDERR_INVALIDPARAMS.
    Result SetCooperativeLevel(WindowHandle window, uint32_t flags);
    // No real mode changes: the size and depth fix the flip chain's layout
    // (32: XRGB 0xFF0000/0xFF00/0xFF; 16: R5G6B5). Other depths give
    // DDERR_INVALIDMODE; without exclusive full screen DDERR_NOEXCLUSIVEMODE.
    Result SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    // Leaves the set mode and full screen.
    Result RestoreDisplayMode();
    // The desktop (or the set mode's) size and layout.
    Result GetDisplayMode(SurfaceDesc* out);

    // New zeroed surfaces. DDSCAPS_PRIMARYSURFACE: the screen (desktop-sized when
    // windowed, mode-sized in full screen; width and height must not be given); with
    // DDSCAPS_FLIP | DDSCAPS_COMPLEX and DDSD_BACKBUFFERCOUNT 1 a flip chain.
    // Others need DDSD_WIDTH and DDSD_HEIGHT and take the primary's layout, or the
    // RGB layout of DDSD_PIXELFORMAT. outer must be null (DSERR_NOAGGREGATION).
    // Textures (DDSCAPS_TEXTURE): A8R8G8B8, X8R8G8B8, A4R4G4B4, R5G6B5 or 8-bit
    // palettised (index bytes), power-of-two sides within the device's texture
    // limits; anything else DDERR_INVALIDPARAMS.
    Result CreateSurface(const SurfaceDesc& desc, Surface** out, void* outer);
    Result CreateClipper(uint32_t flags, Clipper** out, void* outer);
    // DDPCAPS_8BIT with 256 entries; the flags byte is kept only with DDPCAPS_ALPHA.
    Result CreatePalette(uint32_t flags, const PaletteEntry* entries, Palette** out, void* outer);

    // The adapter: our software device (flags are ignored).
    Result GetDeviceIdentifier(DeviceIdentifier* out, uint32_t flags);
    // DDSCAPS_VIDEOMEMORY: the adapter's memory; free is the same (nothing here is
    // spent from it). Other caps DDERR_INVALIDCAPS.
    Result GetAvailableVidMem(const SurfaceCaps& caps, uint32_t* total, uint32_t* free);

    // Hz from the window layer; a reported 0 is a failure (DDERR_UNSUPPORTED).
    Result GetMonitorFrequency(uint32_t* out);
    // The beam on Platform::Clock: DDERR_VERTICALBLANKINPROGRESS during the blank,
    // else the line drawn now.
    Result GetScanLine(uint32_t* line);
    // DDWAITVB_BLOCKBEGIN: until a blank begins; DDWAITVB_BLOCKEND: until one ends.
    // Polls sleep 1 ms through the clock; never longer than 200 ms.
    Result WaitForVerticalBlank(uint32_t flags, void* event);
    Result GetVerticalBlankStatus(int* inBlank);
    Result FlipToGDISurface();  // DD_OK

    DeviceState& State() { return *state_; }

private:
    friend Result DirectDrawCreate(const void*, DirectDraw**, void*);
    DirectDraw();
    ~DirectDraw() override;
    DeviceState* state_;
};

// The entry points of the built-in "ddraw.dll".
using DirectDrawCreateFunction = Result (*)(const void* guid, DirectDraw** out, void* outer);
using DirectDrawCreateExFunction = Result (*)(const void* guid, void** out, InterfaceId id,
                                              void* outer);
// guid must be null (the one display); outer must be null.
Result DirectDrawCreate(const void* guid, DirectDraw** out, void* outer);
// id DirectDraw7 (or DirectDraw): out is a DirectDraw*; others DDERR_INVALIDPARAMS.
Result DirectDrawCreateEx(const void* guid, void** out, InterfaceId id, void* outer);

// Registers "ddraw.dll" with Platform::Module; idempotent.
void RegisterDisplayModule();

// How the 3-D layer (platform/render3d) makes its interface for a DirectDraw
// object; it registers itself, so the display does not depend on it.
using Direct3DFactory = Result (*)(DirectDraw* directDraw, void** out);
void RegisterDirect3D(Direct3DFactory factory);

// Shows the primary if a Blt or Flip from another thread marked it; the main loop
// calls it when woken. False when nothing was pending (or not the main thread).
bool PresentPending();
// The changes the present thread makes to the screen from here on are kept, and
// ShowHeldScreenChanges shows them together: parts of one frame far apart reach
// the window as one present of those parts only.
void HoldScreenChanges();
void ShowHeldScreenChanges();

// Surfaces alive in the process (every buffer of a flip chain counts).
int LiveSurfaceCount();

}  // namespace Platform::Display
