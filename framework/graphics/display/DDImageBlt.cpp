// The plain image draws of a surface image: the dispatchers that choose between the
// renderer, a surface Blt, the memory-image routines and the software blits, and the
// software blits themselves (loops in SurfaceLoops.h).
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDImageSoftware.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/pixels/SurfaceLoops.h"
#include "platform/display/DirectDraw.h"

namespace Tamo {

namespace DDImageSoftware {

namespace {

namespace Dd = Platform::Display;

// A zeroed effects record (the layer's record has no size field to set), DDBLT_WAIT
// and the source colour key when the source has transparent pixels. The result is
// not examined: a refused Blt is simply a missing draw.
void BlitSurfaces(DDImage::SurfaceType& target, DDImage::SurfaceType& origin, const Rect& from,
                  const Rect& to, bool keyed) {
    Dd::BltFx fx{};
    uint32_t flags = Dd::DDBLT_WAIT;
    if (keyed)
        flags |= Dd::DDBLT_KEYSRC;
    const Dd::Rect dst = ToDisplayRect(to);
    const Dd::Rect src = ToDisplayRect(from);
    (void)target.Blt(&dst, &origin, &src, flags, &fx);
}

}  // namespace

// A display whose pixel format still has a depth of 0 is treated like no display at all, so the
// loops get a format with real shifts and widths. The result is a reference into the display or
// the default, not a copy.
const DisplayPixelFormat& FormatOf(const DDImage& image) {
    if (image.display && image.display->pixelFormat.bitsPerPixel != 0)
        return image.display->pixelFormat;
    return DefaultDisplayFormat();
}

// Combines two sources: the address, pitch, depth and masks come from the current lock, the
// channel format from the display. Call it only while a PixelLock on the image is held, because
// the description is only as good as the lock that filled it.
SurfaceLoops::Target TargetOf(const DDImage& image) {
    const LockedSurfaceDesc& desc = image.lockedDesc;
    return SurfaceLoops::MakeTarget(desc.pixels, desc.pitch, desc.bitsPerPixel, desc.redMask,
                                    desc.greenMask, desc.blueMask, FormatOf(image),
                                    gMasksOrderedRGB);
}

// Pixels already in the display's layout are used in place; otherwise the source supplies its
// premultiplied native copy. The view only borrows pointers from the source, so it must be used up
// before anything changes or drops that image's pixels, palette or indices.
SurfaceLoops::SourceView NativeViewOf(MemoryImage& source, const DisplayPixelFormat& format) {
    SurfaceLoops::SourceView view;
    view.words = source.PixelsAreNative(format) ? source.PixelData()
                                                : source.NativePremultipliedCopy(format);
    view.indices = source.HasPalette() ? source.colorIndices.get() : nullptr;
    view.width = source.width;
    return view;
}

// Unlike NativeViewOf this converts nothing. For a palette image the words are the palette entries
// and the indices select among them; otherwise the words are the pixels themselves and the indices
// stay unset.
SurfaceLoops::SourceView RawViewOf(MemoryImage& source) {
    SurfaceLoops::SourceView view;
    if (source.HasPalette()) {
        view.words = source.palette.get();
        view.indices = source.colorIndices.get();
    } else {
        view.words = source.PixelData();
    }
    view.width = source.width;
    return view;
}

// Returns false when either side has no surface or when a lock held by the caller could not be
// taken again; the outcome of the Blt itself is not reported. Both surfaces are fetched before the
// lock is touched, so an early return leaves the caller's lock as it was.
bool SurfaceBlit(DDImage& dest, DDImage& source, const Rect& from, const Rect& to, bool keyed) {
    DDImage::SurfaceType* target = dest.Surface();
    DDImage::SurfaceType* origin = source.Surface();
    if (!target || !origin)
        return false;
    // A locked surface refuses Blt. The surface lock is let go through the image's own
    // pairing (count forced to 1 and back), so the kept description is refilled by
    // the same code that filled it, and the caller's count stays as it was.
    const int count = dest.lockCount;
    // With a caller's count of 2, the count becomes 1, UnlockPixels takes it to 0 and lets the
    // surface go, the Blt runs, LockPixels starts again from 0, and the count is put back to 2.
    // Without the forced 1 the unlock would merely lower the count and the surface would stay
    // locked.
    if (count > 0) {
        dest.lockCount = 1;
        dest.UnlockPixels();
    }
    BlitSurfaces(*target, *origin, from, to, keyed);
    if (count == 0)
        return true;
    dest.lockCount = 0;
    const bool relocked = dest.LockPixels();
    // The count stays whatever happened; a lost lock leaves no pixel pointer, so the
    // later draws of the outer lock find nothing to write into.
    dest.lockCount = count;
    if (!relocked)
        dest.lockedDesc.pixels = nullptr;
    return relocked;
}

// Surface() comes first so that a missing surface is made from the memory pixels before the lock
// is tried. A lock without a pixel pointer, such as SurfaceBlit leaves after a failed relock, is
// given back here, so callers need to test only the guard and never the pointer.
PixelLock BeginSoftwareDraw(DDImage& image) {
    image.Surface();
    PixelLock lock(image);
    if (lock && image.lockedDesc.pixels == nullptr)
        lock.Release();
    return lock;
}

}  // namespace DDImageSoftware

namespace {

using DDImageSoftware::FormatOf;
constexpr auto Begin = DDImageSoftware::BeginSoftwareDraw;
using DDImageSoftware::NativeViewOf;
using DDImageSoftware::RawViewOf;
using DDImageSoftware::TargetOf;

// Gives null for an image of another kind and also for a null image, so callers test the result
// before reading any surface member.
DDImage* AsSurfaceImage(Image* image) {
    return dynamic_cast<DDImage*>(image);
}

// The cursor's two area images draw in software even with 3-D on.
bool IsCursorArea(const DDImage* image) {
    const DDInterface* display = image->display;
    return display && (image == display->oldCursorImage || image == display->newCursorImage);
}

bool Is3DOn(const DDImage* image) {
    return image->display && image->display->Is3D();
}

}  // namespace

// Picks one of three routes: the renderer or a surface Blt for the render target, the MemoryImage
// routine, or a software routine on the locked surface. The scan comes before the choice because
// the software test below reads the alpha and transparency flags.
void DDImage::DrawImage(Image* image, int x, int y, const Rect& source, const Color& color,
                        DrawMode mode) {
    image->drawnAsSource = true;
    ScanAlphaFlags();
    if (IsRenderTarget()) {
        DDImage* from = AsSurfaceImage(image);
        // A Blt can only copy pixels or skip the colour key. A tint, additive mode or partial
        // alpha therefore goes to the renderer, as does a source that has no surface yet; this
        // test does not create one.
        if (from && from->CurrentSurface() && mode == DRAWMODE_NORMAL && color.IsWhite() &&
            !from->hasAlpha) {
            DDImageSoftware::SurfaceBlit(*this, *from, source,
                                         Rect(x, y, source.width, source.height),
                                         from->hasTransparency);
            return;
        }
        RendererOf(display)->DrawImage(image, static_cast<float>(x), static_cast<float>(y), source,
                                       color, mode, false);
        return;
    }
    // Transparency alone does not rule out the surface, provided the first-pixel colour key can
    // express it. Partial alpha always does, and so does 3-D, except for the cursor areas.
    const bool software = !forcedMemory && !hasAlpha && (!hasTransparency || firstPixelColorKey) &&
                          (!Is3DOn(this) || IsCursorArea(this));
    if (!software) {
        MemoryImage::DrawImage(image, x, y, source, color, mode);
        return;
    }
    bool drew = false;
    if (mode == DRAWMODE_NORMAL)
        drew = DrawImageNormal(image, x, y, source, color);
    else if (mode == DRAWMODE_ADDITIVE)
        drew = DrawImageAdditive(image, x, y, source, color);
    else
        drew = CurrentSurface() != nullptr;  // an unknown mode still counts the surface as current
    // PixelData prefers the memory bits to the surface, so bits left over from before this draw
    // would be returned as the current picture. After a failed draw they are still the newest
    // pixels and must stay.
    if (drew)
        DropMemoryCopies();
}

// Outside the render target both known modes go straight to the mirrored surface routines, which
// mark the source as drawn themselves. As in DrawImage, the memory copies are dropped only when
// the routine reports a draw.
void DDImage::DrawImageMirrored(Image* image, int x, int y, const Rect& source, const Color& color,
                                DrawMode mode) {
    ScanAlphaFlags();
    if (IsRenderTarget()) {
        RendererOf(display)->DrawImageMirrored(image, static_cast<float>(x), static_cast<float>(y),
                                               source, color, mode);
        return;
    }
    bool drew = false;
    if (mode == DRAWMODE_NORMAL)
        drew = DrawImageMirroredNormal(image, x, y, source, color);
    else if (mode == DRAWMODE_ADDITIVE)
        drew = DrawImageMirroredAdditive(image, x, y, source, color);
    else
        drew = CurrentSurface() != nullptr;
    if (drew)
        DropMemoryCopies();
}

// Without a render target this is a rotated draw with an angle of 0, so clipping has a single
// software path. With one, the overlap of picture and clip decides how much work the renderer
// gets.
void DDImage::DrawImageClipped(Image* image, float x, float y, const Rect& source, const Rect& clip,
                               const Color& color, DrawMode mode) {
    image->drawnAsSource = true;
    if (!IsRenderTarget()) {
        DrawImageRotated(image, x, y, source, clip, color, mode, 0.0, 0.0f, 0.0f);
        return;
    }
    RectD drawn(x, y, source.width, source.height);
    RectD kept = RectD::OverlapRect(drawn, RectD(clip.x, clip.y, clip.width, clip.height));
    D3DInterface* renderer = RendererOf(display);
    // An overlap as large as the picture means nothing is cut off, and the plain draw will do. A
    // 10 by 10 picture at x 95 with a clip ending at x 100 keeps a width of 5 and takes the
    // clipped draw; at x 200 the overlap is empty and nothing is drawn.
    if (kept.width == drawn.width && kept.height == drawn.height)
        renderer->DrawImage(image, x, y, source, color, mode, true);
    else if (kept.width == 0.0 || kept.height == 0.0)
        return;
    else
        renderer->DrawImageClipped(image, x, y, source, clip, color, mode);
}

// Tries the cheapest route that still gives the right pixels: raw reading for volatile sources,
// then a Blt or plain copy for untinted sources without partial alpha, and last the run-table
// blend. A false result tells DrawImage to keep its memory copies.
bool DDImage::DrawImageNormal(Image* image, int x, int y, const Rect& sourceRect,
                              const Color& color) {
    image->drawnAsSource = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source)
        return false;
    // The flags must be current here, since hasAlpha selects the route and hasTransparency selects
    // the colour key or the transparent copy.
    source->ScanAlphaFlags();
    DDImage* from = AsSurfaceImage(image);
    const bool white = color.IsWhite();

    // Sources that change often are read as they stand, so they never pay for
    // rebuilding their native copy and run tables.
    if (source->isVolatile && !(from && from->CurrentSurface()) && !noSoftwareAccess && white) {
        SurfaceLoops::SourceView raw = RawViewOf(*source);
        const PixelLock lock = Begin(*this);
        if (!lock)
            return false;
        SurfaceLoops::BlitVolatile(TargetOf(*this), raw, x, y, sourceRect);
        return true;
    }

    if (!source->hasAlpha && white) {
        // Never a system-memory destination reading a video-memory source.
        if (from && from->CurrentSurface() && (wantsVideoMemory || !from->wantsVideoMemory)) {
            // Checked before the Blt so that a destination that cannot get a surface reports false
            // and keeps its memory pixels.
            if (!Surface())
                return false;
            DDImageSoftware::SurfaceBlit(*this, *from, sourceRect,
                                         Rect(x, y, sourceRect.width, sourceRect.height),
                                         from->hasTransparency);
            return true;
        }
        if (noSoftwareAccess)
            return false;
        const PixelLock lock = Begin(*this);
        if (!lock)
            return false;
        SurfaceLoops::SourceView native = NativeViewOf(*source, FormatOf(*this));
        SurfaceLoops::BlitOpaque(TargetOf(*this), native, x, y, sourceRect,
                                 source->hasTransparency);
        return true;
    }

    if (noSoftwareAccess)
        return false;
    // Reached by sources with partial alpha and also by opaque ones drawn with a colour other than
    // white, because only this loop applies a tint.
    const PixelLock lock = Begin(*this);
    if (!lock)
        return false;
    SurfaceLoops::SourceView native = NativeViewOf(*source, FormatOf(*this));
    const uint8_t* runs = source->AlphaRunTable();
    SurfaceLoops::BlitRunsNormal<false>(TargetOf(*this), native, runs, x, y, sourceRect,
                                        SurfaceLoops::MakeTint(color));
    return true;
}

// Has no Blt or plain copy shortcut: even an opaque, untinted source must be added to what the
// surface already holds, so each draw needs software access and the run table.
bool DDImage::DrawImageAdditive(Image* image, int x, int y, const Rect& sourceRect,
                                const Color& color) {
    image->drawnAsSource = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (noSoftwareAccess || !source)
        return false;
    const PixelLock lock = Begin(*this);
    if (!lock)
        return false;
    SurfaceLoops::SourceView native = NativeViewOf(*source, FormatOf(*this));
    source->ScanAlphaFlags();
    // Adds a second count to the lock already held. Guards are destroyed in reverse order, so this
    // one goes first and the surface stays locked until the outer guard gives its count back.
    const PixelLock again(*this);
    if (!again)
        return false;
    const uint8_t* runs = source->AdditiveRunTable(FormatOf(*this));
    SurfaceLoops::BlitRunsAdditive<false>(TargetOf(*this), native, runs, x, y, sourceRect,
                                          SurfaceLoops::MakeTint(color));
    return true;
}

// Uses the same run loop as DrawImageNormal with the mirror switch set to true. Opaque, untinted
// sources take it as well, as there is no mirrored Blt or raw copy here.
bool DDImage::DrawImageMirroredNormal(Image* image, int x, int y, const Rect& sourceRect,
                                      const Color& color) {
    image->drawnAsSource = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (noSoftwareAccess || !source)
        return false;
    source->ScanAlphaFlags();
    const PixelLock lock = Begin(*this);
    if (!lock)
        return false;
    SurfaceLoops::SourceView native = NativeViewOf(*source, FormatOf(*this));
    const uint8_t* runs = source->AlphaRunTable();
    SurfaceLoops::BlitRunsNormal<true>(TargetOf(*this), native, runs, x, y, sourceRect,
                                       SurfaceLoops::MakeTint(color));
    return true;
}

// The mirrored twin of DrawImageAdditive. The run table is requested for this image's format, the
// same one the native view is built with, so the two must be kept in step.
bool DDImage::DrawImageMirroredAdditive(Image* image, int x, int y, const Rect& sourceRect,
                                        const Color& color) {
    image->drawnAsSource = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (noSoftwareAccess || !source)
        return false;
    source->ScanAlphaFlags();
    const PixelLock lock = Begin(*this);
    if (!lock)
        return false;
    const PixelLock again(*this);
    if (!again)
        return false;
    SurfaceLoops::SourceView native = NativeViewOf(*source, FormatOf(*this));
    const uint8_t* runs = source->AdditiveRunTable(FormatOf(*this));
    SurfaceLoops::BlitRunsAdditive<true>(TargetOf(*this), native, runs, x, y, sourceRect,
                                         SurfaceLoops::MakeTint(color));
    return true;
}

}  // namespace Tamo
