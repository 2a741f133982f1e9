// Surface image lines and fills: dispatch to the renderer, to the memory image or to
// the software routines on the locked surface, and the software routines themselves.
// The loops are templates over the pixel size, the layout and the pixel writer, so
// each format x colour combination gets its own loop from one body.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/pixels/DDImagePixels.h"
#include "framework/graphics/pixels/LineWalk.h"
#include "framework/graphics/pixels/MemoryImageRows.h"
#include "platform/system/Prefault.h"

namespace Tamo {

using namespace SurfacePixels;

namespace {

// Cuts toward zero rather than rounding down, so 2.9 gives 2 and -0.5 gives 0. The value must fit
// an int.
int Trunc(double v) {
    return static_cast<int>(v);
}

// The pitch counts bytes, so the row offset is applied before the cast and x after it. With a
// pitch of 1280, pixel (3, 2) of a 16-bit surface lies 2560 + 6 bytes in. Nothing is checked
// against the surface size; callers must pass coordinates inside it.
template <typename Pixel>
Pixel* PixelAt(const LockedSurfaceDesc& d, int x, int y) {
    return reinterpret_cast<Pixel*>(d.pixels + static_cast<std::ptrdiff_t>(y) * d.pitch) + x;
}

// Reads each pixel and hands it to the writer, which makes this the loop for fills that depend on
// what is already there. The rectangle must already be clipped to the surface; a width or height
// of zero or less writes nothing.
template <typename Pixel, typename Writer>
void FillLoop(const LockedSurfaceDesc& d, const Rect& r, const Writer& write) {
    uint8_t* row = d.pixels + static_cast<std::ptrdiff_t>(r.y) * d.pitch;
    for (int y = 0; y < r.height; ++y, row += d.pitch) {
        Pixel* p = reinterpret_cast<Pixel*>(row) + r.x;
        for (int x = 0; x < r.width; ++x)
            p[x] = static_cast<Pixel>(write(p[x]));
    }
}

// An opaque fill writes one value. 32-bit rows take the memory images' row fill
// (aligned vector stores, the widest the processor has); 16-bit rows go 16 bytes
// a store. The rectangle is read into locals first: the stores could alias it, so
// reading it through the reference would load it again after every store.
template <typename Pixel>
void FillValue(const LockedSurfaceDesc& d, const Rect& r, uint32_t value) {
    const int width = r.width, height = r.height;
    if (width <= 0 || height <= 0)
        return;
    uint8_t* row = d.pixels + static_cast<std::ptrdiff_t>(r.y) * d.pitch;
    if constexpr (sizeof(Pixel) == 4) {
        // The row fill counts its pitch in pixels, so a byte pitch of 2560 is passed as 640. A
        // pitch that is no multiple of 4 cannot be expressed that way and falls through to the
        // byte-stepped loop below.
        if (d.pitch % 4 == 0) {
            PixelRows::FillOpaque(PixelRows::Block{reinterpret_cast<uint32_t*>(row) + r.x,
                                                   d.pitch / 4, width, height},
                                  value);
            return;
        }
    }
    const int pitch = d.pitch, left = r.x;
    for (int y = 0; y < height; ++y, row += pitch) {
        Pixel* p = reinterpret_cast<Pixel*>(row) + left;
        int x = 0;
#if defined(__SSE2__)
        // Four 32-bit or eight 16-bit pixels fit one store. A 16-bit row of 21 pixels takes stores
        // at 0 and 8 and leaves pixels 16 to 20 to the scalar loop; a third store would run past
        // the rectangle.
        constexpr int kPerStore = 16 / static_cast<int>(sizeof(Pixel));
        const __m128i wide = sizeof(Pixel) == 4
                                 ? _mm_set1_epi32(static_cast<int>(value))
                                 : _mm_set1_epi16(static_cast<short>(static_cast<Pixel>(value)));
        for (; x + kPerStore <= width; x += kPerStore)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), wide);
#endif
        // Finishes the pixels that do not fill a whole store, and does the entire row when SSE2 is
        // not available.
        for (; x < width; ++x)
            p[x] = static_cast<Pixel>(value);
    }
}

RuntimeMasks MasksOf(const LockedSurfaceDesc& d) {
    return RuntimeMasks{d.redMask, d.greenMask, d.blueMask};
}

// All three masks have to match exactly, because the compile-time layout fixes its channel
// positions and would put colours in the wrong bits on any other surface.
bool Is565(const LockedSurfaceDesc& d) {
    return gMasksOrderedRGB && d.bitsPerPixel == 16 && d.redMask == 0xF800 &&
           d.greenMask == 0x7E0 && d.blueMask == 0x1F;
}
bool Is555(const LockedSurfaceDesc& d) {
    return gMasksOrderedRGB && d.bitsPerPixel == 16 && d.redMask == 0x7C00 &&
           d.greenMask == 0x3E0 && d.blueMask == 0x1F;
}
// Looks only at the depth and the three masks; the ordered-RGB flag plays no part here, unlike in
// the two 16-bit tests.
bool IsXRGB(const LockedSurfaceDesc& d) {
    return d.bitsPerPixel == 32 && d.redMask == 0xFF0000 && d.greenMask == 0xFF00 &&
           d.blueMask == 0xFF;
}

// Calls body(masks) with the compile-time layout when there is one.
template <typename Body>
void WithLayout(const LockedSurfaceDesc& d, const Body& body) {
    // The body is compiled once for each of the four mask types, so it has to be a generic lambda.
    // The depth is still a run-time value inside it, which is why callers choose the pixel type
    // themselves.
    if (Is565(d))
        body(Masks565{});
    else if (Is555(d))
        body(Masks555{});
    else if (IsXRGB(d))
        body(MasksXRGB{});
    else
        body(MasksOf(d));
}

// A translucent fill of an XRGB surface: each channel becomes d (256 - a) / 256 and
// the colour's term is added as one word, as Blend<MasksXRGB, false, false> does
// (a carry out of a channel goes where the scalar sum takes it), four pixels a step.
void FillBlendXrgb(const LockedSurfaceDesc& d, const Rect& r, uint32_t term, uint32_t a) {
    // Expects an alpha below 255, since FillNormalIn sends 255 to the plain fill. The term already
    // contains the colour scaled by alpha, so each pixel needs just one multiplication per channel
    // and one addition.
    uint8_t* row = d.pixels + static_cast<std::ptrdiff_t>(r.y) * d.pitch;
    const Blend<MasksXRGB, false, false> blend{MasksXRGB{}, term, a};
    for (int y = 0; y < r.height; ++y, row += d.pitch) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + r.x;
        // The last argument is the number of rows still to come, 0 on the last row, so the
        // prefetch can tell where the rectangle ends.
        Platform::PrefetchRowAheadForWrite(p, d.pitch, r.height - 1 - y);
        int x = 0;
#if defined(__SSE2__)
        // Channels are widened to 16 bits for the product. The largest, 255 * 256 = 65280, still
        // fits unsigned, but the shift must be the logical one: a channel of 200 with alpha 64
        // gives 200 * 192 = 38400, which a signed shift would read as negative, and 38400 >> 8 =
        // 150.
        const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - a));
        const __m128i add = _mm_set1_epi32(static_cast<int>(term));
        const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= r.width; x += 4) {
            const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            const __m128i low =
                _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(words, zero), keep), 8);
            const __m128i high =
                _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(words, zero), keep), 8);
            // After the shift every channel is at most 255, so the saturating pack changes no
            // value. The mask clears the unused top byte before the colour term is added.
            const __m128i kept = _mm_and_si128(_mm_packus_epi16(low, high), channels);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), _mm_add_epi32(kept, add));
        }
#endif
        for (; x < r.width; ++x)
            p[x] = blend(p[x]);
    }
}

// Works out the colour's share once for the whole rectangle, with different helpers for 16-bit and
// 32-bit pixels, and leaves only the part that depends on the old pixel to the loops.
template <typename Pixel, typename M>
void FillNormalIn(const LockedSurfaceDesc& d, const Rect& r, const Color& c, const M& m) {
    const uint32_t a = U(c.alpha);
    constexpr bool sixteen = sizeof(Pixel) == 2;
    if (a == 255) {
        uint32_t t = sixteen
                         ? FillOpaqueTerm16(U(c.red), m.R()) + FillOpaqueTerm16(U(c.green), m.G()) +
                               FillOpaqueTerm16(U(c.blue), m.B())
                         : FillOpaqueTerm32(U(c.red), m.R()) + FillOpaqueTerm32(U(c.green), m.G()) +
                               FillOpaqueTerm32(U(c.blue), m.B());
        // The writer is asked once, with 0 as the old pixel, and its answer is stored everywhere.
        // That is possible only at full alpha, where the old pixel has no influence.
        FillValue<Pixel>(d, r, Replace<M>{m, t}(0));
    } else {
        uint32_t t =
            sixteen ? FillBlendTerm16(U(c.red), a, m.R()) + FillBlendTerm16(U(c.green), a, m.G()) +
                          FillBlendTerm16(U(c.blue), a, m.B())
                    : FillBlendTerm32(U(c.red), a, m.R()) + FillBlendTerm32(U(c.green), a, m.G()) +
                          FillBlendTerm32(U(c.blue), a, m.B());
        // Both types have to be tested: WithLayout makes callers compile each layout with both
        // pixel sizes, so MasksXRGB also occurs with 16-bit pixels, for which the four-pixel loop
        // would be wrong.
        if constexpr (std::is_same_v<Pixel, uint32_t> && std::is_same_v<M, MasksXRGB>)
            FillBlendXrgb(d, r, t, a);
        else
            FillLoop<Pixel>(d, r, Blend<M, false, sixteen>{m, t, a});
    }
}

// Passes each pixel visited by the walk through the writer and checks no bounds, so the end points
// must already be clipped to the image.
template <typename Pixel, typename M, typename Writer>
void LineIn(const LockedSurfaceDesc& d, double x1, double y1, double x2, double y2,
            const Writer& write) {
    WalkLine(x1, y1, x2, y2, [&](int x, int y) {
        Pixel* p = PixelAt<Pixel>(d, x, y);
        *p = static_cast<Pixel>(write(*p));
    });
}

// Lines have their own term helpers and use one Blend variant for both pixel sizes, whereas fills
// switch on the size. The two sets are not interchangeable.
template <typename Pixel, typename M>
void LineNormalIn(const LockedSurfaceDesc& d, double x1, double y1, double x2, double y2,
                  const Color& c, const M& m) {
    const uint32_t a = U(c.alpha);
    if (a == 255) {
        uint32_t t = LineOpaqueTerm(U(c.red), m.R()) + LineOpaqueTerm(U(c.green), m.G()) +
                     LineOpaqueTerm(U(c.blue), m.B());
        LineIn<Pixel, M>(d, x1, y1, x2, y2, Replace<M>{m, t});
    } else {
        uint32_t t = LineBlendTerm(U(c.red), a, m.R()) + LineBlendTerm(U(c.green), a, m.G()) +
                     LineBlendTerm(U(c.blue), a, m.B());
        LineIn<Pixel, M>(d, x1, y1, x2, y2, Blend<M, true, false>{m, t, a});
    }
}

const DisplayPixelFormat& FormatOf(const DDInterface* display) {
    return display ? display->pixelFormat : DefaultDisplayFormat();
}

}  // namespace

// Runs draw(desc) on the locked surface; false when no surface could be locked or its
// depth is one the routines never draw into.
template <typename Draw>
static bool OnLockedSurface(DDImage& image, bool checkAccess, const Draw& draw) {
    if (checkAccess && image.noSoftwareAccess)
        return false;
    // Has to come before the lock, as it creates a missing surface from the memory pixels. The
    // drawing then starts from the current picture.
    if (!image.Surface())
        return false;
    const PixelLock lock(image);
    if (!lock)
        return false;
    const LockedSurfaceDesc& d = image.lockedDesc;
    // Depths other than 16 and 32 are refused here, so the draw functions may treat "not 16" as
    // 32. The guard gives the lock back on this return too.
    if (d.pixels == nullptr || (d.bitsPerPixel != 16 && d.bitsPerPixel != 32))
        return false;
    draw(d);
    return true;
}

// Returns true once the surface was locked at a supported depth, even if the rectangle is empty.
// The rectangle is used as given, so it must lie inside the image.
bool DDImage::FillRectNormal(const Rect& rect, const Color& color) {
    return OnLockedSurface(*this, true, [&](const LockedSurfaceDesc& d) {
        WithLayout(d, [&](const auto& m) {
            if (d.bitsPerPixel == 16)
                FillNormalIn<uint16_t>(d, rect, color, m);
            else
                FillNormalIn<uint32_t>(d, rect, color, m);
        });
    });
}

// The adding writer depends on the layout as well as on the display format, so it is built inside
// the layout callback and then shared by both pixel sizes.
bool DDImage::FillRectAdditive(const Rect& rect, const Color& color) {
    const DisplayPixelFormat& f = FormatOf(display);
    return OnLockedSurface(*this, true, [&](const LockedSurfaceDesc& d) {
        WithLayout(d, [&](const auto& m) {
            auto add = MakeAdd(m, f, color);
            if (d.bitsPerPixel == 16)
                FillLoop<uint16_t>(d, rect, add);
            else
                FillLoop<uint32_t>(d, rect, add);
        });
    });
}

// The callback receives the layout as a const reference; the decay strips that, so the line
// templates are instantiated with the plain layout type.
bool DDImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color) {
    return OnLockedSurface(*this, true, [&](const LockedSurfaceDesc& d) {
        WithLayout(d, [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if (d.bitsPerPixel == 16)
                LineNormalIn<uint16_t, M>(d, x1, y1, x2, y2, color, m);
            else
                LineNormalIn<uint32_t, M>(d, x1, y1, x2, y2, color, m);
        });
    });
}

// Differs from DrawLineNormal only in the writer: the same walk runs, but each pixel visited is
// handed to the adding writer. Alpha gets no separate branch here.
bool DDImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color) {
    const DisplayPixelFormat& f = FormatOf(display);
    return OnLockedSurface(*this, true, [&](const LockedSurfaceDesc& d) {
        WithLayout(d, [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            auto add = MakeAdd(m, f, color);
            if (d.bitsPerPixel == 16)
                LineIn<uint16_t, M>(d, x1, y1, x2, y2, add);
            else
                LineIn<uint32_t, M>(d, x1, y1, x2, y2, add);
        });
    });
}

namespace {

template <typename Pixel, typename BlendFn>
void AntialiasedIn(const LockedSurfaceDesc& d, int imageWidth, int imageHeight, double x1,
                   double y1, double x2, double y2, uint32_t color, uint32_t alpha,
                   const BlendFn& blend) {
    auto put = [&](int x, int y, uint32_t w) {
        // Scales the coverage weight by the colour's alpha. Using alpha + 1 lets 255 leave the
        // weight unchanged: 200 * 256 >> 8 = 200, while alpha 127 gives 200 * 128 >> 8 = 100.
        uint32_t k = (w * (alpha + 1)) >> 8;
        Pixel* p = PixelAt<Pixel>(d, x, y);
        *p = static_cast<Pixel>(blend(*p, color, k));
    };
    // The end points lie inside the image (the caller clips); the pixels between
    // them are checked, as a wrapped step can carry the walk off the line.
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < imageWidth && y < imageHeight;
    };
    // Each step yields a pixel and its neighbour, with the coverage split between them. A step
    // whose main pixel is outside is dropped whole; a neighbour outside loses only its own share.
    WalkAntialiasedLine(
        x1, y1, x2, y2, SlopeStep::Wrapped, put,
        [&](int x, int y, uint32_t weight, int nx, int ny, uint32_t neighbourWeight) {
            if (!inside(x, y))
                return;
            put(x, y, weight);
            if (inside(nx, ny))
                put(nx, ny, neighbourWeight);
        });
}

}  // namespace

bool DDImage::DrawLineAntialiasedNormal(double x1, double y1, double x2, double y2,
                                        const Color& color) {
    // This routine alone does not test the no-software-access flag.
    return OnLockedSurface(*this, false, [&](const LockedSurfaceDesc& d) {
        // Scales a channel straight into its mask position and cuts off the bits below it. For 255
        // and mask 0xF800 the product shifted by 8 is 0xF708, and the mask leaves 0xF000, one step
        // under the full channel. With the mask 0xFF0000 the product still fits 32 bits.
        auto term = [](int c, uint32_t m) { return ((U(c) * m) >> 8) & m; };
        const uint32_t c = term(color.red, d.redMask) | term(color.green, d.greenMask) |
                           term(color.blue, d.blueMask);
        const uint32_t a = U(color.alpha);
        // OnLockedSurface lets only 16 and 32 bits through, so all the branches after this one
        // deal with 16-bit pixels. The last of them takes its channel positions from the lock's
        // masks at run time.
        if (d.bitsPerPixel == 32) {
            AntialiasedIn<uint32_t>(d, width, height, x1, y1, x2, y2, c, a, AABlend32);
        } else if (gMasksOrderedRGB && d.greenMask == 0x7E0) {
            AntialiasedIn<uint16_t>(d, width, height, x1, y1, x2, y2, c, a, AABlend565);
        } else if (gMasksOrderedRGB && d.greenMask == 0x3E0) {
            AntialiasedIn<uint16_t>(d, width, height, x1, y1, x2, y2, c, a, AABlend555);
        } else {
            const RuntimeMasks m = MasksOf(d);
            AntialiasedIn<uint16_t>(d, width, height, x1, y1, x2, y2, c, a,
                                    [&m](uint32_t dst, uint32_t src, uint32_t k) {
                                        return AABlendGeneric(dst, src, k, m);
                                    });
        }
    });
}

bool DDImage::DrawLineAntialiasedAdditive(double, double, double, double, const Color&) {
    return false;
}

// Asks for the render target first, then for the memory case, and only then touches the surface.
// Lines along an axis become fills, so only slanted ones reach the line routines.
void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                       DrawMode mode) {
    if (IsRenderTarget()) {
        RendererOf(display)->DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    // The flags as they stand: a line is no reason to scan.
    if (IsKeptInMemory()) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    // Both ends belong to the line: from x 14.7 to 10.2 the left edge is 10 and the width 14 - 10
    // + 1 = 5, with a height of 1. FillRect makes its own dispatch and drops the memory copies
    // itself, hence the return. A single point also ends up here, as a 1 by 1 fill.
    if (y1 == y2) {
        int left = Trunc(std::min(x1, x2));
        FillRect(Rect(left, Trunc(y1), Trunc(std::max(x1, x2)) - left + 1, Trunc(y2 - y1 + 1)),
                 color, mode);
        return;
    }
    if (x1 == x2) {
        int top = Trunc(std::min(y1, y2));
        FillRect(Rect(Trunc(x1), top, Trunc(x2 - x1 + 1), Trunc(std::max(y1, y2)) - top + 1), color,
                 mode);
        return;
    }
    // The line routines may create the surface, and once one exists ScanAlphaFlags does nothing,
    // so the flags are brought up to date beforehand.
    ScanAlphaFlags();
    bool drawn = false;
    if (mode == DRAWMODE_NORMAL)
        drawn = DrawLineNormal(x1, y1, x2, y2, color);
    else if (mode == DRAWMODE_ADDITIVE)
        drawn = DrawLineAdditive(x1, y1, x2, y2, color);
    // An unknown mode leaves the flag false and keeps the memory copies, since nothing was written
    // to the surface.
    if (drawn)
        DropMemoryCopies();
}

// Smoothing is done only by the software routine in normal mode. The renderer and the memory image
// get an ordinary line instead.
void DDImage::DrawLineAntialiased(double x1, double y1, double x2, double y2, const Color& color,
                                  DrawMode mode) {
    if (IsRenderTarget()) {
        RendererOf(display)->DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    if (IsKeptInMemory()) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    // A line along an axis goes to DrawLine, which turns it into a fill, so the antialiased walk
    // always has a slope in both directions.
    if (y1 == y2 || x1 == x2) {
        DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    ScanAlphaFlags();
    if (mode == DRAWMODE_NORMAL && DrawLineAntialiasedNormal(x1, y1, x2, y2, color))
        DropMemoryCopies();
}

void DDImage::ScanAlphaFlags() {
    // While a surface exists the memory pixels may be gone; the flags stay as they were.
    if (!surface)
        MemoryImage::ScanAlphaFlags();
}

// The old pixels are not carried over. The bits go first because their count belongs to the old
// size, and MarkPixelsChanged then lets go of a surface of that size, unless it came from outside.
void DDImage::SetSize(int newWidth, int newHeight) {
    bits.reset();
    width = newWidth;
    height = newHeight;
    MarkPixelsChanged();
}

// The memory pixels are now the newest, so an own surface is stale. It is let go without reading
// it back, which would replace the new pixels with old ones; Surface() makes another when needed.
// A surface from outside stays attached.
void DDImage::MarkPixelsChanged() {
    MemoryImage::MarkPixelsChanged();
    if (surface && !surfaceFromOutside)
        ReleaseSurfaceReference();
}

// Looks for pixels in order of cost: the memory bits, the base class when there is no surface, and
// finally a read-back of the surface that is kept in bits for later calls. Callers must expect
// null when software access is barred or the lock fails.
uint32_t* DDImage::PixelData() {
    if (bits)
        return bits.get();
    if (!surface)
        return MemoryImage::PixelData();
    if (noSoftwareAccess)
        return nullptr;
    const PixelLock lock(*this);
    if (!lock)
        return nullptr;
    const LockedSurfaceDesc& d = lockedDesc;
    const DisplayPixelFormat& f = FormatOf(display);
    // A negative size counts as zero, and widening before the multiplication keeps large images
    // from overflowing an int.
    const size_t n =
        static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    // The extra element holds the guard word behind the last pixel. make_unique zeroes the array,
    // so every pixel stays 0 if the surface cannot be read below.
    bits = std::make_unique<uint32_t[]>(n + 1);
    bits[n] = kPixelGuardWord;
    // Moves a channel down and stretches it to 8 bits; the final mask removes the channels above
    // it. A full 5-bit channel comes back as 31 << 3 = 248 and a full 6-bit one as 252, because
    // the low bits are not filled in.
    auto channel = [](uint32_t p, int shift, int nbits) {
        return ((p >> shift) << (8 - nbits)) & 255u;
    };
    if (d.pixels && (d.bitsPerPixel == 16 || d.bitsPerPixel == 32)) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t p = d.bitsPerPixel == 16 ? *PixelAt<uint16_t>(d, x, y)
                                                  : *PixelAt<uint32_t>(d, x, y);
                // The surface word supplies only the three colour channels, so the alpha byte is
                // set to full for each pixel read back.
                bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    0xFF000000u | (channel(p, f.redShift, f.redBits) << 16) |
                    (channel(p, f.greenShift, f.greenBits) << 8) |
                    channel(p, f.blueShift, f.blueBits);
            }
        }
    }
    return bits.get();
}

}  // namespace Tamo
