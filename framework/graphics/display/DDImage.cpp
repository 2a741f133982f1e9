// Surface images: making a surface from the memory pixels (with the colour key for
// transparent pixels), counted locking, wrapping a surface from outside, release and
// rebuild, and the pure dispatch overrides (polygon, rectangle fill, dimming).
#include "framework/graphics/display/DDImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/CriticalSection.h"
#include "platform/display/DirectDraw.h"

namespace Tamo {

namespace {

// The platform surface calls, in one place.
namespace Dd = Platform::Display;

// Locks the whole surface, since the rectangle is null, and waits while it is busy. On failure out
// keeps its old contents, which is why LockPixels clears lockedDesc before calling.
bool LockSurface(Dd::Surface* s, LockedSurfaceDesc& out) {
    Dd::SurfaceDesc desc{};
    if (Dd::Failed(s->Lock(nullptr, &desc, Dd::DDLOCK_WAIT, nullptr)))
        return false;
    out.pitch = desc.pitch;
    out.pixels = static_cast<uint8_t*>(desc.surface);
    out.bitsPerPixel = static_cast<int>(desc.pixelFormat.rgbBitCount);
    out.redMask = desc.pixelFormat.redMask;
    out.greenMask = desc.pixelFormat.greenMask;
    out.blueMask = desc.pixelFormat.blueMask;
    out.width = static_cast<int>(desc.width);
    out.height = static_cast<int>(desc.height);
    return true;
}

void UnlockSurface(Dd::Surface* s) {
    s->Unlock(nullptr);
}

// Low and high end of the key range are the same value, so exactly one colour is skipped by a
// source-keyed blit.
void SetSourceKey(Dd::Surface* s, uint32_t key) {
    Dd::ColorKey ck{key, key};
    s->SetColorKey(Dd::DDCKEY_SRCBLT, &ck);
}

// Both sides are widened before multiplying, so a large picture does not overflow int. A zero or
// negative side counts as no pixels.
size_t PixelCount(int w, int h) {
    return w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0;
}

// ARGB to the surface layout: each channel keeps its top bits, alpha is dropped.
struct Converter {
    int redBits, greenBits, blueBits;
    int redShift, greenShift, blueShift;
    uint32_t redMask, greenMask, blueMask;
    uint32_t operator()(uint32_t p) const {
        // The right shift leaves the higher channels above the wanted bits, and the mask cuts them
        // off. With 5-6-5 bits and shifts 11, 5 and 0, 0xFFFF8000 gives red 0xF800, green 0x0400
        // and blue 0, together 0xFC00.
        return (((p >> (24 - redBits)) << redShift) & redMask) |
               (((p >> (16 - greenBits)) << greenShift) & greenMask) |
               (((p >> (8 - blueBits)) << blueShift) & blueMask);
    }
};

// The lowest value no pixel in use has; collide when every value is in use.
uint32_t LowestUnused(const std::vector<bool>& used, uint32_t collide) {
    for (size_t v = 0; v < used.size(); ++v)
        if (!used[v])
            return static_cast<uint32_t>(v);
    return collide;
}

}  // namespace

DDImage::DDImage(DDInterface* owner) : MemoryImage(CurrentImageHost()), display(owner) {
    ResetSurfaceState();
}

// The image owns one reference to its surface, wrapped or made here, so it is released in both
// cases. Unregistering undoes the RegisterImage call in ResetSurfaceState.
DDImage::~DDImage() {
    if (surface)
        surface->Release();
    surface = nullptr;
    if (display)
        display->UnregisterImage(this);
}

// Forgets the surface pointer without releasing it, so a reference still held must be given up
// before this is called.
void DDImage::ResetSurfaceState() {
    surface = nullptr;
    surfaceFromOutside = false;
    noSoftwareAccess = false;
    wantsVideoMemory = false;
    firstPixelColorKey = false;
    surfaceMadeFromBits = false;
    forcedMemory = false;
    lockCount = 0;
    lockedDesc = LockedSurfaceDesc{};
    if (display)
        display->RegisterImage(this);
}

bool DDImage::IsRenderTarget() const {
    return display && display->Is3D() && display->ScreenImage() == this;
}

bool IsImageRenderTarget(Image* image) {
    auto* dd = dynamic_cast<DDImage*>(image);
    return dd && dd->IsRenderTarget();
}

// Decides whether FillRect works on the memory pixels or on the surface. Transparency taken from
// the first pixel does not force memory, because a surface colour key can express it.
bool DDImage::IsKeptInMemory() const {
    return forcedMemory || hasAlpha || (hasTransparency && !firstPixelColorKey) ||
           (display && display->Is3D());
}

// Makes the surface on first use. The result can be null, for instance for a picture with alpha or
// an image without a display.
DDImage::SurfaceType* DDImage::Surface() {
    if (!surface)
        CreateSurfaceFromBits();
    return surface;
}

// Drops the reference unconditionally, whereas ReleaseSurface first makes sure that the picture
// exists elsewhere. The lock count goes back to zero with it, so a late UnlockPixels does nothing.
void DDImage::ReleaseSurfaceReference() {
    if (!surface)
        return;
    surface->Release();
    surface = nullptr;
    lockCount = 0;
    lockedDesc = LockedSurfaceDesc{};
}

bool DDImage::CreateSurfaceFromBits() {
    if (surface)
        return true;
    ScanAlphaFlags();
    if (hasAlpha)
        return false;
    // Set before the steps that can fail, so that Rebuild and ReleasePixels try again later even
    // if no surface comes out of this call.
    surfaceMadeFromBits = true;
    // FillSurfaceFromBits reads only bits and never the palette, so the pixels of a palette
    // picture are asked for first.
    if (palette)
        PixelData();
    if (!display)
        return false;
    CriticalSectionGuard guard(display->lock);
    Dd::SurfaceDesc desc{};
    desc.flags = Dd::DDSD_CAPS | Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT;
    // A negative size would turn into a huge unsigned one: -1 would become 4294967295.
    desc.width = static_cast<uint32_t>(std::max(width, 0));
    desc.height = static_cast<uint32_t>(std::max(height, 0));
    desc.caps.caps = wantsVideoMemory ? Dd::DDSCAPS_VIDEOMEMORY : Dd::DDSCAPS_SYSTEMMEMORY;
    Dd::Surface* made = nullptr;
    if (Dd::Failed(display->MakeSurface(desc, &made)) || !made)
        return false;
    // The member must be set before the lock below: LockPixels gets its surface through Surface(),
    // which would come back into this method while the pointer is null.
    surface = made;
    bool filled = false;
    {
        PixelLock lock(*this);
        // An unfilled surface would stand in for the picture: give it back.
        if (!lock) {
            ReleaseSurfaceReference();
            return false;
        }
        filled = FillSurfaceFromBits();
    }
    // Checked outside the block above, so the lock object is gone before a failed fill releases
    // the surface.
    if (!filled) {
        ReleaseSurfaceReference();
        return false;
    }
    return true;
}

// Needs the surface locked, because it writes through lockedDesc, and needs a display for the
// channel layout. Only 16 and 32 bits per pixel can be written.
bool DDImage::FillSurfaceFromBits() {
    const LockedSurfaceDesc& d = lockedDesc;
    const DisplayPixelFormat& f = display->pixelFormat;
    if (d.bitsPerPixel != 16 && d.bitsPerPixel != 32)
        return false;
    if (!d.pixels)
        return true;
    const Converter convert{f.redBits,   f.greenBits, f.blueBits,  f.redShift, f.greenShift,
                            f.blueShift, d.redMask,   d.greenMask, d.blueMask};
    const size_t n = PixelCount(width, height);
    const uint32_t* src = bits.get();
    const bool keyed = hasTransparency && src != nullptr;
    bool setKey = false;
    uint32_t key = 0;
    // Converted pixels, and what each one is written as.
    std::vector<uint32_t> out(n, 0);
    // Without memory pixels the output stays all zero, and the surface is cleared instead of
    // keeping whatever it held.
    if (src) {
        for (size_t i = 0; i < n; ++i)
            out[i] = convert(src[i]);
    }
    if (keyed) {
        setKey = true;
        // Here the converted top-left pixel is the key and no pixel is rewritten. Every pixel that
        // converts to the same value becomes transparent, whatever its alpha.
        if (firstPixelColorKey) {
            key = n ? out[0] : 0;
        } else {
            // The natural key: the first transparent pixel. On 32 bits it is taken as it
            // stands for XRGB; other layouts convert it like the pixels so that it can be
            // compared with them.
            size_t first = n;
            for (size_t i = 0; i < n; ++i)
                if ((src[i] >> 24) < 255) {
                    first = i;
                    break;
                }
            const bool asStands = d.bitsPerPixel == 32 && d.redMask == 0xFF0000 &&
                                  d.greenMask == 0xFF00 && d.blueMask == 0xFF;
            // If no pixel has alpha below 255, the key stays 0 and is still moved away below when
            // an opaque pixel has that value.
            if (first < n)
                key = asStands ? (src[first] & 0xFFFFFF) : out[first];
            const uint32_t space = d.bitsPerPixel == 16 ? 0x10000u : 0x1000000u;
            auto index = [&](size_t i) {
                return asStands ? (src[i] & 0xFFFFFF) : (out[i] & (space - 1));
            };
            // An opaque pixel equal to the key would vanish. With 0x00000000 and 0xFF000000 in one
            // picture both have index 0, so the key moves to the lowest free value, 1 if no pixel
            // uses it. On 16 bits different colours can also meet after conversion, such as
            // 0xFF000001 and 0xFF000000 in 5-6-5.
            bool collides = false;
            for (size_t i = 0; i < n && !collides; ++i)
                collides = (src[i] >> 24) == 255 && index(i) == key;
            if (collides) {
                std::vector<bool> used(space, false);
                for (size_t i = 0; i < n; ++i)
                    if ((src[i] >> 24) > 0)
                        used[index(i)] = true;
                key = LowestUnused(used, key);
            }
            // A surface has one key and no alpha, so each pixel below full alpha, even a nearly
            // opaque one, is written as the key.
            for (size_t i = 0; i < n; ++i)
                if ((src[i] >> 24) < 255)
                    out[i] = key;
        }
    }
    uint8_t* row = d.pixels;
    // Rows are pitch bytes apart, which can be more than the width times the pixel size, so the
    // row pointer moves in bytes.
    for (int y = 0; y < height; ++y, row += d.pitch) {
        const uint32_t* line = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        if (d.bitsPerPixel == 16) {
            auto* p = reinterpret_cast<uint16_t*>(row);
            for (int x = 0; x < width; ++x)
                p[x] = static_cast<uint16_t>(line[x]);
        } else {
            auto* p = reinterpret_cast<uint32_t*>(row);
            std::copy(line, line + width, p);
        }
    }
    if (setKey)
        SetSourceKey(surface, key);
    return true;
}

void DDImage::ReleaseSurface() {
    if (!surface)
        return;
    if (!bits && !palette && !textureData) {
        // Without a copy elsewhere the surface is the picture: keep it when it cannot
        // be read back.
        if (!PixelData())
            return;
    }
    ReleaseSurfaceReference();
}

// Locks nest: only the first one locks the surface, and each success needs one UnlockPixels. After
// two locks the count is 2, the first unlock brings it to 1, and the second to 0, which unlocks
// the surface. A failed lock leaves the count alone.
bool DDImage::LockPixels() {
    if (IsRenderTarget())
        return false;
    if (lockCount == 0) {
        lockedDesc = LockedSurfaceDesc{};
        SurfaceType* s = Surface();
        if (!s || !LockSurface(s, lockedDesc))
            return false;
    }
    ++lockCount;
    return true;
}

bool DDImage::UnlockPixels() {
    if (IsRenderTarget())
        return false;
    // A surplus unlock counts as success and never takes the count below zero.
    if (lockCount <= 0)
        return true;
    if (--lockCount == 0 && surface)
        UnlockSurface(surface);
    return true;
}

// Takes a reference of its own, so the caller keeps the one it had. The outside flag makes
// ReleasePixels, DropDerivedData and DropNativeCopy leave the image alone. If the size cannot be
// read, the old width and height stay.
void DDImage::WrapSurface(SurfaceType* wrapped) {
    surfaceFromOutside = true;
    surface = wrapped;
    if (!wrapped)
        return;
    wrapped->AddRef();
    Dd::SurfaceDesc desc{};
    desc.flags = Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT;
    if (Dd::Succeeded(wrapped->GetSurfaceDesc(&desc))) {
        width = static_cast<int>(desc.width);
        height = static_cast<int>(desc.height);
    }
    noSoftwareAccess = false;
}

// Called once a fill has changed the surface: every memory form of the picture is then out of
// date, and the surface alone holds it.
void DDImage::DropMemoryCopies() {
    bits.reset();
    DropWhiteAddends();
    nativeCopy.reset();
    additiveRunTable.reset();
    alphaRunTable.reset();
    palette.reset();
    colorIndices.reset();
}

void DDImage::ReleasePixels() {
    if (surfaceFromOutside)
        return;
    purgeWish = true;
    ScanAlphaFlags();
    if (display && display->Is3D()) {
        // In 3D the picture is fetched into memory before its surface goes, and the base class
        // then handles the memory pixels.
        if (surface) {
            PixelData();
            ReleaseSurface();
        }
        MemoryImage::ReleasePixels();
        return;
    }
    if (surfaceMadeFromBits) {
        // The memory pixels go only when a surface exists to hold the picture. If making it fails,
        // they stay.
        if (CreateSurfaceFromBits()) {
            bits.reset();
            DropWhiteAddends();
            colorIndices.reset();
            palette.reset();
        }
        return;
    }
    MemoryImage::ReleasePixels();
}

void DDImage::DropDerivedData() {
    if (surfaceFromOutside)
        return;
    MemoryImage::DropDerivedData();
    ReleaseSurface();
}

void DDImage::Rebuild() {
    MemoryImage::Rebuild();
    if (surfaceMadeFromBits)
        CreateSurfaceFromBits();
}

void DDImage::DropNativeCopy() {
    if (surfaceFromOutside)
        return;
    MemoryImage::DropNativeCopy();
    ReleaseSurface();
}

// The wish counts only when a surface is made, so the present one is released and the next
// Surface() call makes it in the chosen memory. The pixels are fetched first as the source for
// that.
void DDImage::SetWantVideoMemory(bool on) {
    if (on == wantsVideoMemory)
        return;
    wantsVideoMemory = on;
    PixelData();
    ReleaseSurface();
}

// Reads the key again from the surface's first pixel, since an existing surface may have been
// drawn on after its key was set. The result tells only whether there is a surface, not whether
// the key was renewed.
bool DDImage::PrepareSurface() {
    bool made = CreateSurfaceFromBits();
    if (!made || !firstPixelColorKey || noSoftwareAccess || !hasTransparency)
        return made;
    if (const PixelLock lock{*this}) {
        const LockedSurfaceDesc& d = lockedDesc;
        if (d.pixels) {
            uint32_t key = 0;
            if (display->pixelFormat.bitsPerPixel == 16)
                key = *reinterpret_cast<const uint16_t*>(d.pixels);
            else
                key = *reinterpret_cast<const uint32_t*>(d.pixels);
            SetSourceKey(surface, key);
        }
    }
    return made;
}

bool DDImage::FillPolygon(const Point* vertices, int count, const Rect* clip, const Color& color,
                          DrawMode mode, int offsetX, int offsetY, int) {
    if (!IsRenderTarget())
        return false;
    RendererOf(display)->FillPolygon(vertices, count, clip, color, mode, offsetX, offsetY);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, DrawMode mode) {
    if (IsRenderTarget()) {
        RendererOf(display)->FillRect(rect, color, mode);
        return;
    }
    // The scan comes first because IsKeptInMemory decides by the alpha and transparency flags.
    ScanAlphaFlags();
    if (IsKeptInMemory()) {
        MemoryImage::FillRect(rect, color, mode);
        return;
    }
    // Other draw modes draw nothing, as everywhere else an image dispatches on one.
    bool drawn = false;
    if (mode == DRAWMODE_NORMAL)
        drawn = FillRectNormal(rect, color);
    else if (mode == DRAWMODE_ADDITIVE)
        drawn = FillRectAdditive(rect, color);
    // Dropped only after a successful fill. When nothing was drawn, the memory copies still match
    // the surface.
    if (drawn)
        DropMemoryCopies();
}

// Black at alpha 128 of 255 leaves about half of each channel, so 200 becomes roughly 100.
void DDImage::DimRect(const Rect& rect) {
    FillRect(rect, Color(0, 0, 0, 128), DRAWMODE_NORMAL);
}

}  // namespace Tamo
