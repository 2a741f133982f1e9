// The rotated, stretched and transformed draws of a surface image, its coverage fill
// and its palette conversion. Each goes to the renderer on the 3-D render target,
// to the memory-image routine where that is the rule, or to a software loop on the
// locked surface (SurfaceLoops.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/ImageTriangles.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDImageSoftware.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/pixels/SoftwareTriangles.h"
#include "framework/graphics/pixels/SurfaceLoops.h"
#include "framework/util/Globals.h"

namespace Tamo {

namespace {

using DDImageSoftware::BeginSoftwareDraw;
using DDImageSoftware::FormatOf;
using DDImageSoftware::NativeViewOf;
using DDImageSoftware::RawViewOf;
using DDImageSoftware::TargetOf;

// The code the software triangle path knows a destination by; 0 for a 16-bit
// layout it cannot draw.
int TriangleFormatCode(const LockedSurfaceDesc& desc) {
    // A 32-bit surface gets its code without a look at its masks; a 16-bit one has to match one of
    // the two mask sets below exactly.
    if (desc.bitsPerPixel == 32)
        return 0x888;
    // Five red, six green and five blue bits; the layout below has five of each, so green's mask
    // tells the two apart.
    if (desc.redMask == 0xF800 && desc.greenMask == 0x07E0 && desc.blueMask == 0x001F)
        return 0x565;
    if (desc.redMask == 0x7C00 && desc.greenMask == 0x03E0 && desc.blueMask == 0x001F)
        return 0x555;
    // The callers take 0 as "do not draw" and skip the triangle routine.
    return 0;
}

}  // namespace

// Tries the ways to draw in a fixed order: renderer, memory-image routine, then the software loop
// on the locked surface. The first that applies does the whole draw and returns.
void DDImage::DrawImageRotated(Image* image, float x, float y, const Rect& source, const Rect& clip,
                               const Color& color, DrawMode mode, double angle, float centerX,
                               float centerY) {
    image->drawnAsSource = true;
    // Set for an image the software must not touch, such as the screen image when it is drawn in
    // video memory. It comes before the render-target test, so such an image takes no rotated draw
    // at all.
    if (noSoftwareAccess)
        return;
    ScanAlphaFlags();
    if (IsRenderTarget()) {
        RendererOf(display)->DrawImageRotated(image, x, y, source, color, mode, centerX, centerY,
                                              &clip, angle);
        return;
    }
    if (IsKeptInMemory()) {
        MemoryImage::DrawImageRotated(image, x, y, source, clip, color, mode, angle, centerX,
                                      centerY);
        return;
    }
    SurfaceLoops::RotationSetup setup;
    // False means that nothing of the rotated source falls inside the clip. The surface is then
    // left unlocked and the memory copies stay valid.
    if (!ComputeRotatedBounds(x, y, source.width, source.height, clip, angle, centerX, centerY,
                              setup.bounds))
        return;
    // The loop reads pixels from memory, so a source of another kind cannot be drawn here. The
    // copies are still dropped if there is a surface.
    auto* from = dynamic_cast<MemoryImage*>(image);
    if (!from) {
        if (CurrentSurface())
            DropMemoryCopies();
        return;
    }
    from->ScanAlphaFlags();
    // Rotation reads the source's ARGB words, unlike the nearest-pixel stretch, which reads words
    // already in the display's layout.
    SurfaceLoops::SourceView raw = RawViewOf(*from);
    setup.x = x;
    setup.y = y;
    setup.centerX = centerX;
    setup.centerY = centerY;
    // Worked out once for the draw, so that the loop needs no trigonometry per pixel.
    setup.cosA = std::cos(angle);
    setup.sinA = std::sin(angle);
    setup.alpha = static_cast<uint32_t>(color.alpha);
    {
        // The inner block ends the lock's life before DropMemoryCopies runs. A failed lock returns
        // from inside it, with the copies kept because no pixel has changed.
        const PixelLock lock = BeginSoftwareDraw(*this);
        if (!lock)
            return;
        SurfaceLoops::RotateDraw(TargetOf(*this), raw, source, setup, SurfaceLoops::MakeTint(color),
                                 mode);
    }
    // The surface now holds the newer picture, so copies made from it earlier would be stale.
    DropMemoryCopies();
}

namespace {

// The nearest-pixel stretch shared by the plain and the flipped draw.
template <bool Mirror>
void StretchNearestInto(DDImage& dest, MemoryImage& source, const Rect& clipped,
                        const RectD& sourceRect, const Color& color, DrawMode mode) {
    source.ScanAlphaFlags();
    // The source view is made in the destination's layout, so the loop can store its words without
    // converting each one. It is made before the destination is locked.
    SurfaceLoops::SourceView native = NativeViewOf(source, FormatOf(dest));
    {
        const PixelLock lock = BeginSoftwareDraw(dest);
        if (!lock)
            return;
        SurfaceLoops::StretchNearest<Mirror>(TargetOf(dest), native, clipped, sourceRect,
                                             SurfaceLoops::MakeTint(color), mode);
    }
    dest.DropMemoryCopies();
}

}  // namespace

// ComputeStretchMapping gives two boxes: the whole-pixel part of the destination inside the clip,
// and the fractional part of the source that belongs to it. A quick draw takes the nearest pixels;
// the other one filters.
void DDImage::DrawImageStretched(Image* image, const Rect& destRect, const Rect& source,
                                 const Rect& clip, const Color& color, DrawMode mode, bool quick) {
    image->drawnAsSource = true;
    ScanAlphaFlags();
    if (IsRenderTarget()) {
        RendererOf(display)->DrawImageStretched(image, destRect, source, &clip, color, mode, quick,
                                                false);
        return;
    }
    Rect clipped;
    RectD from;
    if (!ComputeStretchMapping(destRect, clip, source, clipped, from))
        return;
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (quick) {
        auto* surfaceSource = dynamic_cast<DDImage*>(image);
        // A Blt can neither tint, blend nor mix by alpha, so each of these rules it out. A colour
        // key is no obstacle: it is passed on as the keyed flag.
        if (surfaceSource && color.IsWhite() && mode == DRAWMODE_NORMAL &&
            !surfaceSource->hasAlpha && surfaceSource->Surface()) {
            // Between two surfaces a plain source is left to the stretching Blt; a
            // destination that can have no surface draws nothing.
            if (!Surface())
                return;
            // Both edges are truncated, not the width. With x 10.5 and width 20.7 the right edge
            // 31.2 becomes 31, so the box runs from 10 with width 21; truncating the width would
            // give 20.
            Rect sourceBox(static_cast<int>(from.x), static_cast<int>(from.y), 0, 0);
            sourceBox.width = static_cast<int>(from.x + from.width) - sourceBox.x;
            sourceBox.height = static_cast<int>(from.y + from.height) - sourceBox.y;
            // False means that the destination's own lock could not be taken again after the Blt;
            // the copies are then left as they are.
            if (!DDImageSoftware::SurfaceBlit(*this, *surfaceSource, sourceBox, clipped,
                                              surfaceSource->hasTransparency))
                return;
            DropMemoryCopies();
            return;
        }
        if (!memory) {
            if (CurrentSurface())
                DropMemoryCopies();
            return;
        }
        StretchNearestInto<false>(*this, *memory, clipped, from, color, mode);
        return;
    }
    if (IsKeptInMemory()) {
        MemoryImage::DrawImageStretched(image, destRect, source, clip, color, mode, false);
        return;
    }
    if (!memory)
        return;
    // Filter once into an image of exactly the clipped size, then reuse the plain
    // blit for the colour and the mode (which drops the copies when it drew).
    MemoryImage filtered(Host());
    filtered.SetSize(clipped.width, clipped.height);
    const Rect whole(0, 0, clipped.width, clipped.height);
    // The fractional source box goes in unrounded, so a clipped draw samples the same places as
    // the matching part of an unclipped one.
    MemoryImage::DrawImageStretchedFiltered(&filtered, memory, whole, from);
    DrawImage(&filtered, clipped.x, clipped.y, whole, color, mode);
}

// Without the renderer this is a nearest-pixel draw whatever quick says, because quick is passed
// on to the renderer alone.
void DDImage::DrawImageStretchedMirrored(Image* image, const Rect& destRect, const Rect& source,
                                         const Rect& clip, const Color& color, DrawMode mode,
                                         bool quick) {
    image->drawnAsSource = true;
    ScanAlphaFlags();
    if (IsRenderTarget()) {
        RendererOf(display)->DrawImageStretched(image, destRect, source, &clip, color, mode, quick,
                                                true);
        return;
    }
    Rect clipped;
    RectD from;
    if (!ComputeStretchMappingMirrored(destRect, clip, source, clipped, from))
        return;
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (!memory) {
        if (CurrentSurface())
            DropMemoryCopies();
        return;
    }
    StretchNearestInto<true>(*this, *memory, clipped, from, color, mode);
}

void DDImage::DrawImageTransformed(Image* image, float x, float y, const Matrix3& transform,
                                   const Rect& source, const Color& color, DrawMode mode,
                                   const Rect& clip, bool linear) {
    image->drawnAsSource = true;
    if (IsRenderTarget()) {
        RendererOf(display)->DrawImageTransformed(image, &clip, color, mode, source, transform,
                                                  linear, x, y, true);
        return;
    }
    {
        const PixelLock lock = BeginSoftwareDraw(*this);
        if (!lock)
            return;
        // The pixel address and pitch come from lockedDesc, so the call has to stay inside the
        // block that holds the lock.
        if (const int code = TriangleFormatCode(lockedDesc); code != 0)
            DrawImageTransformedSoftware(clip, image, x, y, transform, source, color,
                                         reinterpret_cast<uint32_t*>(lockedDesc.pixels),
                                         lockedDesc.pitch, code, linear);
    }
    DropMemoryCopies();
}

void DDImage::DrawTexturedTriangles(Image* image, const TriangleVertex* triangles, int count,
                                    const Rect& clip, const Color& color, DrawMode mode,
                                    float offsetX, float offsetY, bool linear) {
    image->drawnAsSource = true;
    if (IsRenderTarget()) {
        RendererOf(display)->DrawTexturedTriangles(image, triangles, count, color, mode, offsetX,
                                                   offsetY, linear);
        return;
    }
    {
        const PixelLock lock = BeginSoftwareDraw(*this);
        if (!lock)
            return;
        if (const int code = TriangleFormatCode(lockedDesc); code != 0)
            DrawTexturedTrianglesSoftware(image, count, triangles, clip, color,
                                          reinterpret_cast<uint32_t*>(lockedDesc.pixels),
                                          lockedDesc.pitch, code, offsetX, offsetY, linear);
    }
    DropMemoryCopies();
}

// On a render target the spans are first filled into a temporary memory image, which is then drawn
// like any other. Elsewhere a loop fills them straight into the locked surface.
void DDImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color, DrawMode mode,
                                    const uint8_t* coverage, int coverageX, int coverageY,
                                    int coverageRowLength, int reserved) {
    // Also protects the reads of spans[0] below.
    if (count <= 0)
        return;
    if (IsRenderTarget()) {
        // The box has inclusive edges: a span at x 5 with width 3 ends at 7. That is why the size
        // below adds 1, giving 7 - 5 + 1 = 3.
        int minX = spans[0].x, minY = spans[0].y;
        int maxX = spans[0].x + spans[0].width - 1, maxY = spans[0].y;
        for (int i = 1; i < count; ++i) {
            minX = std::min(minX, spans[i].x);
            minY = std::min(minY, spans[i].y);
            maxX = std::max(maxX, spans[i].x + spans[i].width - 1);
            maxY = std::max(maxY, spans[i].y);
        }
        // The caller's spans stay where they are; the temporary image gets a moved copy.
        std::vector<Span> moved(spans, spans + count);
        for (Span& span : moved) {
            span.x -= minX;
            span.y -= minY;
        }
        MemoryImage covered(CurrentImageHost());
        covered.SetSize(maxX - minX + 1, maxY - minY + 1);
        // The coverage origin moves by the same amount as the spans, so each pixel keeps its
        // coverage byte. With minX 100 and coverageX 98, a span at 105 moves to 5 and the origin
        // to -2; both before and after, the distance is 7.
        covered.FillSpansWithCoverage(moved.data(), count, color, mode, coverage, coverageX - minX,
                                      coverageY - minY, coverageRowLength, reserved);
        // White, because the colour is already in the temporary image's pixels and must not tint
        // them a second time.
        DrawImage(&covered, minX, minY, Rect(0, 0, covered.width, covered.height), ColorWhite,
                  mode);
        return;
    }
    {
        const PixelLock lock = BeginSoftwareDraw(*this);
        if (!lock)
            return;
        SurfaceLoops::FillCoverage(TargetOf(*this), spans, count, color, coverage, coverageX,
                                   coverageY, coverageRowLength);
    }
    DropMemoryCopies();
}

bool DDImage::ConvertToPalette() {
    // The conversion comes first: if it fails, the surface is kept and the image stays as usable
    // as before.
    if (!MemoryImage::ConvertToPalette())
        return false;
    // The palette form now holds the picture; the surface would only go stale.
    ReleaseSurface();
    return true;
}

}  // namespace Tamo
