/*
 * Surfaces here are rows of pixels in ordinary memory, and blits between them are done by the
 * processor. Blt, BltChanged and BltFast all end in BltInto, which checks the rectangles, picks a
 * way to copy, raises the destination's version and reports the changed part if the destination is
 * the front. Lock and GetDC hand out a pointer to the pixels and leave a flag set, so blits and
 * flips answer busy until Unlock or ReleaseDC clears it. The version also tells whether the
 * remembered source of the last stretch still describes the pixels, which lets a repeated stretch
 * redo just what changed.
 */
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayState.h"
#include "platform/system/Prefault.h"
#include "platform/window/LinearFilter.h"
#include "platform/window/Window.h"

namespace Platform::Display {

namespace {

// The arithmetic stretch of 32-bit pixels: `from` holds the source part (sw x sh at
// fromLeft, fromTop, rows fromPitch bytes apart), drawn into `d` of `dst` where
// `shown` lets it.
void StretchFiltered(const uint8_t* from, size_t fromPitch, int32_t fromLeft, int32_t fromTop,
                     int64_t sw, int64_t sh, SurfaceState& dst, const Rect& d, const Rect& shown) {
    // The two axes must already have been fitted to this stretch, which BltInto does before
    // calling. They are indexed from the corner of d, not of shown, so a clipped stretch mixes the
    // same source pixels as an unclipped one.
    const Window::LinearAxis& across = dst.filterAcross;
    const Window::LinearAxis& down = dst.filterDown;
    Window::LinearRows rows(across.Steps(shown.left - d.left, shown.right - d.left),
                            static_cast<int>(sw));
    // Rows are asked for relative to the source part; the part's own corner is added here.
    auto rowOf = [&](int sy) {
        return reinterpret_cast<const uint32_t*>(from +
                                                 static_cast<size_t>(fromTop + sy) * fromPitch) +
               fromLeft;
    };
    for (int32_t y = shown.top; y < shown.bottom; ++y) {
        auto* to =
            reinterpret_cast<uint32_t*>(dst.pixels.data() + static_cast<size_t>(y) * dst.pitch);
        PrefetchRowAheadForWrite(to + shown.left, dst.pitch, shown.bottom - 1 - y);
        rows.Fill(to + shown.left, down[y - d.top], static_cast<int>(sh), rowOf);
    }
}

// Blits move raw pixel values without converting them, so bit count and colour masks have to
// agree. Formats that differ in something else still count as equal.
bool SameLayout(const PixelFormat& a, const PixelFormat& b) {
    return a.rgbBitCount == b.rgbBitCount && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask;
}

Rect Whole(const SurfaceState& s) {
    return {0, 0, static_cast<int32_t>(s.width), static_cast<int32_t>(s.height)};
}

bool Empty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Right and bottom are exclusive and may equal the surface's size. An empty rectangle is not
// inside, so callers reject it instead of treating it as nothing to do.
bool Inside(const Rect& r, const SurfaceState& s) {
    return !Empty(r) && r.left >= 0 && r.top >= 0 && r.right <= static_cast<int32_t>(s.width) &&
           r.bottom <= static_cast<int32_t>(s.height);
}

// Rectangles that do not meet give one with right <= left or bottom <= top, so callers test the
// result with Empty.
Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The destination steps [first, last) of a nearest axis (step k shows source step
// (k * step) >> 16, rising with k) of `size` steps that show a source step of
// [from, to).
void NearestSpan(int64_t size, int64_t step, int64_t from, int64_t to, int64_t& first,
                 int64_t& last) {
    // Finds the lowest step that shows `source` or a later pixel, or `size` if there is none. With
    // 2 source pixels over 4 steps, step is 32768 and the steps show 0, 0, 1, 1; asking for [1, 2)
    // gives first = 2 and last = 4.
    auto firstAtLeast = [&](int64_t source) {
        int64_t low = 0, high = size;
        while (low < high) {
            const int64_t mid = (low + high) / 2;
            if (((mid * step) >> 16) < source)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    };
    first = firstAtLeast(from);
    last = firstAtLeast(to);
}

// The destination pixels of a stretch of sw x sh source pixels into d that show
// or mix a source pixel of `part` (relative to the source rectangle); filtered,
// by dst's filter steps.
Rect StretchedPart(const SurfaceState& dst, const Rect& d, int64_t sw, int64_t sh, const Rect& part,
                   bool filtered) {
    int64_t y0 = 0, y1 = 0, x0 = 0, x1 = 0;
    const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    if (filtered) {
        dst.filterDown.Span(part.top, part.bottom, y0, y1);
        dst.filterAcross.Span(part.left, part.right, x0, x1);
    } else {
        // These step sizes must stay equal to xstep and ystep in BltInto, or the part worked out
        // here would miss pixels that the copy changes. The divisions rely on d not being empty,
        // which BltInto has checked by then.
        NearestSpan(dh, (sh << 16) / dh, part.top, part.bottom, y0, y1);
        NearestSpan(dw, (sw << 16) / dw, part.left, part.right, x0, x1);
    }
    return {static_cast<int32_t>(d.left + x0), static_cast<int32_t>(d.top + y0),
            static_cast<int32_t>(d.left + x1), static_cast<int32_t>(d.top + y1)};
}

// Where a stretch of the source part into `shown` has to be redone. The screen is
// stretched whole on every present, and a screen that waits for a click changes
// in a few small places: when the destination still holds the last stretch of the
// same parts, only the pixels that show or mix a changed source pixel are redone
// (each depends on its own source pixel, or 2 x 2 of them when filtered, so the
// rest already hold what they would get). The source part is kept for the next.
Rect StretchChangedPart(const uint8_t* from, size_t fromPitch, int32_t fromLeft, int32_t fromTop,
                        int64_t sw, int64_t sh, SurfaceState& dst, const Rect& d, const Rect& s,
                        const Rect& shown, bool filtered) {
    // The caller must hold the destination's lock and, after raising its version, store the new
    // version in dst.stretch; until then the kept stretch does not count as valid.
    SurfaceState::KeptStretch& last = dst.stretch;
    const size_t rowBytes = static_cast<size_t>(sw) * 4;
    const auto rowOf = [&](int64_t y) {
        return from + static_cast<size_t>(fromTop + y) * fromPitch +
               static_cast<size_t>(fromLeft) * 4;
    };
    const auto sameRect = [](const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // Whatever else writes to the destination raises its version without updating last.version, so
    // a mismatch means the pixels may no longer be the last stretch. A different rectangle, clip
    // or filter choice also forces a full redo.
    const bool same = last.version == dst.version.load() && sameRect(last.d, d) &&
                      sameRect(last.s, s) && sameRect(last.shown, shown) &&
                      last.filtered == filtered &&
                      last.source.size() == rowBytes * static_cast<size_t>(sh);
    last.d = d;
    last.s = s;
    last.shown = shown;
    last.filtered = filtered;
    if (!same) {
        // The kept copy is packed, sw * 4 bytes per row, whatever pitch the source has.
        last.source.resize(rowBytes * static_cast<size_t>(sh));
        for (int64_t y = 0; y < sh; ++y)
            std::memcpy(last.source.data() + static_cast<size_t>(y) * rowBytes, rowOf(y), rowBytes);
        return shown;
    }
    // The bounds start inside out, so the first differing row sets them all, and a source without
    // changes leaves bottom <= top.
    int64_t top = sh, bottom = 0, left = sw, right = 0;
    for (int64_t y = 0; y < sh; ++y) {
        const uint8_t* now = rowOf(y);
        uint8_t* kept = last.source.data() + static_cast<size_t>(y) * rowBytes;
        if (std::memcmp(now, kept, rowBytes) == 0)
            continue;
        const auto* a = reinterpret_cast<const uint32_t*>(now);
        const auto* b = reinterpret_cast<const uint32_t*>(kept);
        // Neither scan needs a bounds check, because memcmp has just shown that at least one pixel
        // in the row differs. In a row of 8 where pixels 2 and 5 changed, l stops at 2 and r at 6.
        int64_t l = 0;
        while (a[l] == b[l])
            ++l;
        int64_t r = sw;
        while (a[r - 1] == b[r - 1])
            --r;
        // The changes of all rows are gathered into one box, so two small changes far apart also
        // redo what lies between them.
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, l);
        right = std::max(right, r);
        // Outside [l, r) the kept row already equals the source, so this brings it fully up to
        // date for the next comparison.
        std::memcpy(kept + static_cast<size_t>(l) * 4, now + static_cast<size_t>(l) * 4,
                    static_cast<size_t>(r - l) * 4);
    }
    // Nothing changed in the source, so the empty rectangle makes the caller draw nothing.
    if (bottom <= top)
        return {};
    return Intersect(StretchedPart(dst, d, sw, sh,
                                   {static_cast<int32_t>(left), static_cast<int32_t>(top),
                                    static_cast<int32_t>(right), static_cast<int32_t>(bottom)},
                                   filtered),
                     shown);
}

uint32_t ColorBits(const PixelFormat& f) {
    return f.redMask | f.greenMask | f.blueMask;
}

// Callers hold the surface's mutex. The pixel pointer is left unset here; Lock adds it together
// with its flag.
void FillDesc(const SurfaceState& s, SurfaceDesc* out) {
    *out = SurfaceDesc{};
    out->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    out->width = s.width;
    out->height = s.height;
    out->pitch = s.pitch;
    out->pixelFormat = s.format;
    out->caps.caps = s.caps;
    if (s.back) {
        out->flags |= DDSD_BACKBUFFERCOUNT;
        out->backBufferCount = 1;
    }
    if (s.hasKey) {
        out->flags |= DDSD_CKSRCBLT;
        out->srcBltKey = s.key;
    }
}

// Both surfaces' mutexes (one when they are the same), taken without deadlock.
class PairLock {
public:
    PairLock(SurfaceState& a, SurfaceState* b) : a_(a.mutex, std::defer_lock) {
        // A surface blitted onto itself must be locked once, since a std::mutex may not be locked
        // again by the thread that holds it. The same branch serves a fill, which has no source.
        if (b && b != &a) {
            b_ = std::unique_lock<std::mutex>(b->mutex, std::defer_lock);
            std::lock(a_, b_);
        } else {
            a_.lock();
        }
    }

private:
    std::unique_lock<std::mutex> a_;
    std::unique_lock<std::mutex> b_;
};

// The client rectangle, in desktop coordinates, of the window a clipper names.
bool ClipRectangle(Clipper* clipper, Rect* out) {
    // A clipper without a living window gives false, and BltInto then goes on as if no clipper
    // were set.
    WindowHandle window = 0;
    clipper->GetHWnd(&window);
    if (!window || !Window::IsWindow(window))
        return false;
    Window::IntRect client = Window::GetClientRect(window);
    int originX = 0, originY = 0;
    {
        // Just the two numbers are copied under the global lock, which is released before BltInto
        // takes any surface lock.
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        originX = g.desktop.clientOriginX;
        originY = g.desktop.clientOriginY;
    }
    *out = {originX, originY, originX + client.Width(), originY + client.Height()};
    return true;
}

// Pixels are written within `shown`, while the mapping from destination to source is always worked
// out from the whole of `d`. Clipping or redoing a small part therefore cannot shift the picture.
// `changedSource`, if given, is in the source surface's coordinates.
Result BltInto(SurfaceState& dst, const Rect* destRect, SurfaceState* src, const Rect* srcRect,
               uint32_t flags, const BltFx* fx, bool useClipper,
               const Rect* changedSource = nullptr) {
    // Counted before any check, so a refused blit counts too.
    TheCounters().blt.fetch_add(1);
    bool fill = (flags & DDBLT_COLORFILL) != 0;
    // A fill needs fx for its colour and ignores any source passed along; every other blit needs a
    // source.
    if (fill ? !fx : !src)
        return DDERR_INVALIDPARAMS;
    if (fill)
        src = nullptr;

    // The clipper is looked at before the surfaces are held: its window's rectangle
    // comes from locks that rank above theirs.
    Rect clip{};
    bool clipped = false;
    if (useClipper) {
        Clipper* clipper = nullptr;
        {
            std::lock_guard<std::mutex> lock(dst.mutex);
            clipper = dst.clipper;
            // The extra reference keeps the clipper alive after the lock is dropped, even if
            // another thread calls SetClipper meanwhile and the surface lets go of its own.
            if (clipper)
                clipper->AddRef();
        }
        if (clipper) {
            clipped = ClipRectangle(clipper, &clip);
            clipper->Release();
        }
    }

    Rect changed{};
    // Whether dst.stretch describes the pixels once this blit is done.
    bool keptStretch = false;
    {
        PairLock hold(dst, src);
        // Someone holds a raw pointer into the pixels between Lock and Unlock or GetDC and
        // ReleaseDC; the mutex is not held all that time, so these flags keep blits away.
        if (dst.locked || dst.lent || (src && (src->locked || src->lent)))
            return DDERR_SURFACEBUSY;
        Rect d = destRect ? *destRect : Whole(dst);
        Rect shown = d;
        // With a clip rectangle the destination may reach past the surface and is cut down;
        // without one it must lie wholly inside. A blit clipped away entirely succeeds without
        // raising the version or reporting a change.
        if (clipped) {
            if (Empty(d))
                return DDERR_INVALIDRECT;
            shown = Intersect(Intersect(d, clip), Whole(dst));
            if (Empty(shown))
                return DD_OK;
        } else if (!Inside(d, dst)) {
            return DDERR_INVALIDRECT;
        }
        uint32_t bpp = dst.bytesPerPixel;
        if (fill) {
            // The fill colour is a raw pixel value in the destination's own format; no conversion
            // takes place.
            uint32_t color = fx->fillColor;
            for (int32_t y = shown.top; y < shown.bottom; ++y) {
                uint8_t* row = dst.pixels.data() + static_cast<size_t>(y) * dst.pitch;
                for (int32_t x = shown.left; x < shown.right; ++x)
                    WritePixel(row + static_cast<size_t>(x) * bpp, bpp, color);
            }
            changed = shown;
        } else {
            if (!SameLayout(dst.format, src->format))
                return DDERR_INVALIDPIXELFORMAT;
            Rect s = srcRect ? *srcRect : Whole(*src);
            if (!Inside(s, *src))
                return DDERR_INVALIDRECT;
            bool keyed = false;
            uint32_t colorBits = ColorBits(src->format);
            uint32_t key = 0;
            // An override wins over the source's own key and works even if the source has none.
            // DDBLT_KEYSRC on a source without a key gives a plain, unkeyed copy.
            if (flags & DDBLT_KEYSRCOVERRIDE) {
                keyed = true;
                key = fx ? fx->srcKeyOverride.low : 0;
            } else if ((flags & DDBLT_KEYSRC) && src->hasKey) {
                keyed = true;
                key = src->key.low;
            }
            // Key and pixel are both reduced to the colour bits, so unused bits cannot spoil a
            // match: with masks covering 0xFFFFFF, the pixel 0xFF00FF00 matches the key
            // 0x0000FF00.
            key &= colorBits;

            // A surface blitted onto itself reads from a copy of its source part.
            const uint8_t* from = src->pixels.data();
            size_t fromPitch = static_cast<size_t>(src->pitch);
            int32_t fromLeft = s.left, fromTop = s.top;
            std::vector<uint8_t> copy;
            // Without the copy, overlapping parts would be read after they had been overwritten.
            // The copy starts at the source part's corner, so the offsets go back to 0.
            if (src == &dst) {
                fromPitch = static_cast<size_t>(s.right - s.left) * bpp;
                copy.resize(fromPitch * static_cast<size_t>(s.bottom - s.top));
                for (int32_t y = s.top; y < s.bottom; ++y)
                    std::memcpy(copy.data() + static_cast<size_t>(y - s.top) * fromPitch,
                                src->pixels.data() + static_cast<size_t>(y) * src->pitch +
                                    static_cast<size_t>(s.left) * bpp,
                                fromPitch);
                from = copy.data();
                fromLeft = 0;
                fromTop = 0;
            }

            int64_t dw = d.right - d.left, dh = d.bottom - d.top;
            int64_t sw = s.right - s.left, sh = s.bottom - s.top;
            bool sameSize = dw == sw && dh == sh;
            // Filtering is for unkeyed 32-bit stretches that ask for it through fx. Same-size,
            // keyed and other depths take the nearest pixel even when the flag is set.
            bool filtered = !sameSize && !keyed && bpp == 4 && (flags & DDBLT_DDFX) && fx &&
                            (fx->ddfx & DDBLTFX_ARITHSTRETCHY);
            // A plain stretch of 32-bit pixels (the full screen at a whole factor)
            // or a filtered one may redo only what changed since the last.
            const bool plainStretch = !sameSize && !keyed && bpp == 4 && !filtered;
            // The fit has to come before StretchedPart and StretchFiltered, which both read these
            // axes from the destination.
            if (filtered) {
                dst.filterAcross.Fit(dw, sw);
                dst.filterDown.Fit(dh, sh);
            }
            if (changedSource != nullptr && src != &dst) {
                // The caller knows what changed: nothing is compared, and what the
                // destination was stretched from is no longer known.
                const Rect part = Intersect(*changedSource, s);
                // The changed part is cut to the source rectangle and made relative to it. At
                // equal size it is then simply shifted: with s.left 10 and d.left 100, changed
                // columns 12 to 15 become 2 to 5 and land on 102 to 105.
                const Rect relative{part.left - s.left, part.top - s.top, part.right - s.left,
                                    part.bottom - s.top};
                if (Empty(part))
                    shown = {};
                else if (sameSize)
                    shown = Intersect(shown, {d.left + relative.left, d.top + relative.top,
                                              d.left + relative.right, d.top + relative.bottom});
                else
                    shown = Intersect(shown, StretchedPart(dst, d, sw, sh, relative, filtered));
            } else if ((filtered || plainStretch) && src != &dst) {
                // This also refreshes the kept source, so the blit must go on to draw the part
                // returned; the version stored at the end vouches for both together.
                keptStretch = true;
                shown = StretchChangedPart(from, fromPitch, fromLeft, fromTop, sw, sh, dst, d, s,
                                           shown, filtered);
            }
            if (filtered && !Empty(shown))
                StretchFiltered(from, fromPitch, fromLeft, fromTop, sw, sh, dst, d, shown);
            // Nearest source pixel in 16.16 steps, the mapping the quick stretch of
            // the images uses, so a stretched Blt and a software stretch agree.
            int64_t xstep = (sw << 16) / dw, ystep = (sh << 16) / dh;
            if (plainStretch && !Empty(shown)) {
                // The source column of each shown column is worked out once and used for all rows.
                // From 320 to 640 columns xstep is 32768, so column 5 shows source column (5 *
                // 32768) >> 16 = 2.
                std::vector<int32_t> columns(static_cast<size_t>(shown.right - shown.left));
                for (int32_t x = shown.left; x < shown.right; ++x)
                    columns[static_cast<size_t>(x - shown.left)] =
                        fromLeft + static_cast<int32_t>(((x - d.left) * xstep) >> 16);
                const size_t bytes = columns.size() * 4;
                // No source row is -1, so the first row is always built from the source.
                int64_t lastSy = -1;
                const uint8_t* lastRow = nullptr;
                for (int32_t y = shown.top; y < shown.bottom; ++y) {
                    const int64_t sy = ((y - d.top) * ystep) >> 16;
                    uint8_t* to = dst.pixels.data() + static_cast<size_t>(y) * dst.pitch +
                                  static_cast<size_t>(shown.left) * 4;
                    // A row that shows the same source row as the one above is its copy.
                    if (sy == lastSy) {
                        std::memcpy(to, lastRow, bytes);
                        continue;
                    }
                    const auto* srcRow = reinterpret_cast<const uint32_t*>(
                        from + static_cast<size_t>(fromTop + sy) * fromPitch);
                    auto* out = reinterpret_cast<uint32_t*>(to);
                    for (size_t i = 0; i < columns.size(); ++i)
                        out[i] = srcRow[columns[i]];
                    lastSy = sy;
                    lastRow = to;
                }
            }
            // The remaining cases are handled here: same-size copies, keyed or not, and stretches
            // that are keyed or not 32-bit.
            for (int32_t y = shown.top; y < shown.bottom && !filtered && !plainStretch; ++y) {
                int64_t j = y - d.top;
                int64_t sy = sameSize ? j : (j * ystep) >> 16;
                const uint8_t* srcRow = from + static_cast<size_t>(fromTop + sy) * fromPitch;
                uint8_t* dstRow = dst.pixels.data() + static_cast<size_t>(y) * dst.pitch;
                if (sameSize && !keyed) {
                    // When clipping has cut off the left side, the source start moves right by the
                    // same number of pixels.
                    const uint8_t* rowFrom =
                        srcRow + static_cast<size_t>(fromLeft + shown.left - d.left) * bpp;
                    uint8_t* rowTo = dstRow + static_cast<size_t>(shown.left) * bpp;
                    PrefetchRowAhead(rowFrom, static_cast<std::ptrdiff_t>(fromPitch),
                                     shown.bottom - 1 - y);
                    PrefetchRowAheadForWrite(rowTo, dst.pitch, shown.bottom - 1 - y);
                    std::memcpy(rowTo, rowFrom,
                                static_cast<size_t>(shown.right - shown.left) * bpp);
                    continue;
                }
                for (int32_t x = shown.left; x < shown.right; ++x) {
                    int64_t i = x - d.left;
                    int64_t sx = sameSize ? i : (i * xstep) >> 16;
                    uint32_t p = ReadPixel(srcRow + static_cast<size_t>(fromLeft + sx) * bpp, bpp);
                    // A pixel that matches the key is skipped, which leaves the destination
                    // showing through.
                    if (keyed && (p & colorBits) == key)
                        continue;
                    WritePixel(dstRow + static_cast<size_t>(x) * bpp, bpp, p);
                }
            }
            changed = shown;
        }
        // The version rises even when nothing had to be redrawn. Storing the new value marks the
        // kept stretch as valid; blits of other kinds leave the old value there, so the next
        // stretch is done in full.
        dst.version.fetch_add(1);
        if (keptStretch)
            dst.stretch.version = dst.version.load();
    }
    // The screen is told after both surface locks have been released.
    if (dst.isFront)
        ScreenChanged(changed);
    return DD_OK;
}

}  // namespace

// The surface takes over the state and deletes it in its destructor. The back pointer lets code
// that has just the state reach its surface.
Surface::Surface(SurfaceState* state) : state_(state) {
    state_->self = this;
    LiveSurfaces().fetch_add(1);
    if (state_->caps & DDSCAPS_TEXTURE)
        TheCounters().liveTextures.fetch_add(1);
}

// The global pointer is cleared first, so it never outlives the state, and just if it still names
// this one, as another front may have taken its place. The references held on back buffer, clipper
// and palette are then given up before the state goes.
Surface::~Surface() {
    if (state_->isFront) {
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        if (g.primary == state_)
            g.primary = nullptr;
    }
    if (state_->back)
        state_->back->Release();
    if (state_->clipper)
        state_->clipper->Release();
    if (state_->palette)
        state_->palette->Release();
    if (state_->caps & DDSCAPS_TEXTURE)
        TheCounters().liveTextures.fetch_sub(1);
    delete state_;
    LiveSurfaces().fetch_sub(1);
}

// Both surface ids answer with this same object and one more reference for the caller; any other
// id leaves *out null.
Result Surface::QueryInterface(InterfaceId id, void** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (id != InterfaceId::Surface && id != InterfaceId::Surface7)
        return E_NOINTERFACE;
    AddRef();
    *out = this;
    return DD_OK;
}

// The mutex is held just for this call; the `locked` flag is what lasts until Unlock. Injected
// failures come before the busy and rectangle checks, so they also hide those errors.
Result Surface::Lock(const Rect* rect, SurfaceDesc* desc, uint32_t flags, void* /*event*/) {
    TheCounters().lock.fetch_add(1);
    if (!desc)
        return DDERR_INVALIDPARAMS;
    Testing::Faults faults = CurrentFaults();
    if (faults.failLock)
        return faults.failLockCode;
    if (faults.failTextureLock != 0 && (state_->caps & DDSCAPS_TEXTURE))
        return faults.failTextureLock;
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->locked || state_->lent)
        return DDERR_SURFACEBUSY;
    if (rect && !Inside(*rect, *state_))
        return DDERR_INVALIDRECT;
    FillDesc(*state_, desc);
    desc->flags |= DDSD_LPSURFACE;
    uint8_t* bits = state_->pixels.data();
    // The pointer starts at the rectangle's corner, but the pitch stays the whole surface's. For
    // left 10, top 2, a pitch of 2560 and 4 bytes per pixel, that is 2 * 2560 + 40 = 5160 bytes
    // in.
    if (rect)
        bits += static_cast<size_t>(rect->top) * state_->pitch +
                static_cast<size_t>(rect->left) * state_->bytesPerPixel;
    desc->surface = bits;
    state_->locked = true;
    if (!(flags & DDLOCK_READONLY))
        state_->writeLocks.fetch_add(1);
    return DD_OK;
}

// The rectangle is ignored, since a surface has at most one lock at a time. The version rises even
// after a read-only lock, so the next stretch into this surface is done in full.
Result Surface::Unlock(const Rect* /*rect*/) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->locked)
        return DDERR_NOTLOCKED;
    state_->locked = false;
    state_->version.fetch_add(1);
    return DD_OK;
}

Result Surface::Blt(const Rect* destRect, Surface* source, const Rect* sourceRect, uint32_t flags,
                    const BltFx* fx) {
    return BltInto(*state_, destRect, source ? source->state_ : nullptr, sourceRect, flags, fx,
                   true);
}

// `changed` must cover every source pixel that differs from what this surface was last drawn from;
// pixels outside it are not compared and keep their old look.
Result Surface::BltChanged(const Rect* destRect, Surface* source, const Rect* sourceRect,
                           uint32_t flags, const BltFx* fx, const Rect& changed) {
    if (!source)
        return DDERR_INVALIDPARAMS;
    return BltInto(*state_, destRect, source->state_, sourceRect, flags, fx, true, &changed);
}

// The destination takes the source part's size, so nothing is stretched. The clipper is not
// consulted, so the result must fit wholly inside this surface or the call fails with
// DDERR_INVALIDRECT.
Result Surface::BltFast(uint32_t x, uint32_t y, Surface* source, const Rect* sourceRect,
                        uint32_t flags) {
    if (!source)
        return DDERR_INVALIDPARAMS;
    Rect s;
    if (sourceRect) {
        s = *sourceRect;
    } else {
        std::lock_guard<std::mutex> lock(source->state_->mutex);
        s = Whole(*source->state_);
    }
    Rect d{static_cast<int32_t>(x), static_cast<int32_t>(y),
           static_cast<int32_t>(x) + (s.right - s.left),
           static_cast<int32_t>(y) + (s.bottom - s.top)};
    uint32_t bltFlags = (flags & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0;
    return BltInto(*state_, &d, source->state_, &s, bltFlags, nullptr, false);
}

// The pixel buffers are swapped, not copied, and both Surface objects stay what they are:
// afterwards the back buffer holds the previous front picture.
Result Surface::Flip(Surface* /*overrideTarget*/, uint32_t /*flags*/) {
    Surface* back = nullptr;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        back = state_->back;
    }
    if (!back)
        return DDERR_NOTFLIPPABLE;
    TheCounters().flip.fetch_add(1);
    Rect whole;
    {
        PairLock hold(*state_, back->state_);
        if (state_->locked || state_->lent || back->state_->locked || back->state_->lent)
            return DDERR_SURFACEBUSY;
        // Both tests must come before the versions rise, or they would always fail.
        const bool frontKept = state_->stretch.version == state_->version.load();
        const bool backKept = back->state_->stretch.version == back->state_->version.load();
        state_->pixels.swap(back->state_->pixels);
        state_->version.fetch_add(1);
        back->state_->version.fetch_add(1);
        // The pixels keep what they were stretched from across the swap.
        std::swap(state_->stretch, back->state_->stretch);
        // The swapped records need their new owner's version, or an impossible one if they were
        // already stale. With the front at version 7 and its stretch at 5, and the back at 12 and
        // 12, the front ends with 8 and 8, the back with 13 and ~0.
        state_->stretch.version = backKept ? state_->version.load() : ~uint64_t(0);
        back->state_->stretch.version = frontKept ? back->state_->version.load() : ~uint64_t(0);
        whole = Whole(*state_);
    }
    if (state_->isFront)
        ScreenChanged(whole);
    return DD_OK;
}

Result Surface::GetAttachedSurface(const SurfaceCaps& caps, Surface** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (CurrentFaults().failGetAttachedSurface)
        return DDERR_NOTFOUND;
    std::lock_guard<std::mutex> lock(state_->mutex);
    // The request must name DDSCAPS_BACKBUFFER and may add DDSCAPS_FLIP; any further bit finds
    // nothing. The caller receives a reference of its own to release.
    if (!state_->back || (caps.caps & ~(DDSCAPS_BACKBUFFER | DDSCAPS_FLIP)) != 0 ||
        !(caps.caps & DDSCAPS_BACKBUFFER))
        return DDERR_NOTFOUND;
    state_->back->AddRef();
    *out = state_->back;
    return DD_OK;
}

Result Surface::SetColorKey(uint32_t flags, const ColorKey* key) {
    if (flags != DDCKEY_SRCBLT)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A null key removes the one that was set, after which DDBLT_KEYSRC has no effect for this
    // source.
    state_->hasKey = key != nullptr;
    state_->key = key ? *key : ColorKey{};
    return DD_OK;
}

Result Surface::GetColorKey(uint32_t flags, ColorKey* out) {
    if (flags != DDCKEY_SRCBLT || !out)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->hasKey)
        return DDERR_NOCOLORKEY;
    *out = state_->key;
    return DD_OK;
}

Result Surface::GetSurfaceDesc(SurfaceDesc* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    FillDesc(*state_, out);
    return DD_OK;
}

Result Surface::GetPixelFormat(PixelFormat* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    *out = state_->format;
    return DD_OK;
}

Result Surface::GetCaps(SurfaceCaps* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    out->caps = state_->caps;
    return DD_OK;
}

Result Surface::SetClipper(Clipper* clipper) {
    // The new reference is taken before the old one is given up, so setting the clipper already in
    // place cannot destroy it. The old one is released outside the lock.
    if (clipper)
        clipper->AddRef();
    Clipper* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        old = state_->clipper;
        state_->clipper = clipper;
    }
    if (old)
        old->Release();
    return DD_OK;
}

Result Surface::GetClipper(Clipper** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    *out = state_->clipper;
    if (!*out)
        return DDERR_NOCLIPPERATTACHED;
    (*out)->AddRef();
    return DD_OK;
}

// Palettes are accepted by 8-bit indexed surfaces alone. The version rises although no pixel was
// written, because the same indexes now stand for other colours.
Result Surface::SetPalette(Palette* palette) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!(state_->format.flags & DDPF_PALETTEINDEXED8))
            return DDERR_INVALIDPIXELFORMAT;
    }
    if (palette)
        palette->AddRef();
    Palette* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        old = state_->palette;
        state_->palette = palette;
        state_->version.fetch_add(1);
    }
    if (old)
        old->Release();
    return DD_OK;
}

Result Surface::GetPalette(Palette** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    *out = state_->palette;
    if (!*out)
        return DDERR_NOPALETTEATTACHED;
    (*out)->AddRef();
    return DD_OK;
}

// The pixels live in ordinary memory and cannot be lost, so there is nothing for Restore to bring
// back either.
Result Surface::IsLost() {
    return DD_OK;
}

Result Surface::Restore() {
    return DD_OK;
}

// The target points straight at the surface's pixels, so text lands there without a copy. Three
// layouts can be described to the text code; any other format, 8-bit indexed included, gets
// DDERR_CANTCREATEDC. A surface already locked and one already lent get different errors.
Result Surface::GetDC(Platform::TextTarget* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    Testing::Faults faults = CurrentFaults();
    if (faults.failLock)
        return faults.failLockCode;
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->locked)
        return DDERR_SURFACEBUSY;
    if (state_->lent)
        return DDERR_DCALREADYCREATED;
    const PixelFormat& f = state_->format;
    Platform::PixelLayout layout;
    if (f.rgbBitCount == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF)
        layout = Platform::PixelLayout::XRGB8888;
    else if (f.rgbBitCount == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 &&
             f.blueMask == 0x001F)
        layout = Platform::PixelLayout::RGB565;
    else if (f.rgbBitCount == 16 && f.redMask == 0x7C00 && f.greenMask == 0x03E0 &&
             f.blueMask == 0x001F)
        layout = Platform::PixelLayout::RGB555;
    else
        return DDERR_CANTCREATEDC;
    *out = Platform::TextTarget{};
    out->bits = state_->pixels.data();
    out->width = static_cast<int>(state_->width);
    out->height = static_cast<int>(state_->height);
    out->pitch = state_->pitch;
    out->layout = layout;
    state_->lent = true;
    return DD_OK;
}

// What was drawn through the pointer is not known, so the whole surface is reported as changed.
Result Surface::ReleaseDC() {
    Rect changed;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->lent)
            return DDERR_NODC;
        state_->lent = false;
        state_->version.fetch_add(1);
        changed = Whole(*state_);
    }
    // Text written straight onto the screen shows like any other change to it.
    if (state_->isFront)
        ScreenChanged(changed);
    return DD_OK;
}

}  // namespace Platform::Display
