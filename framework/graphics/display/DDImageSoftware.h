#pragma once
// What the blit and transform files of DDImage share: the view of the locked
// surface for the loops, the display's layout and the surface-to-surface blit.
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/pixels/SurfaceLoops.h"

namespace Tamo::DDImageSoftware {

// The display's layout, or plain XRGB when the image has no display.
const DisplayPixelFormat& FormatOf(const DDImage& image);

// The loops' view of the image's locked surface; call while a PixelLock holds it.
SurfaceLoops::Target TargetOf(const DDImage& image);

// The source's words for the loops: the native copy (per pixel, or per palette entry
// with the index bytes) or, raw, its ARGB words.
SurfaceLoops::SourceView NativeViewOf(MemoryImage& source, const DisplayPixelFormat& format);
SurfaceLoops::SourceView RawViewOf(MemoryImage& source);

// Makes the surface when missing and locks it; holds nothing when there is no
// surface, the lock fails or the lock holds no pixels.
PixelLock BeginSoftwareDraw(DDImage& image);

// Blits from (the surface of) source into dest's surface, keyed by the source colour
// key when keyed. dest's own lock is let go around the Blt and taken again; false
// when that re-lock failed (the call's result is otherwise not examined).
bool SurfaceBlit(DDImage& dest, DDImage& source, const Rect& from, const Rect& to, bool keyed);

}  // namespace Tamo::DDImageSoftware
