/*
 * Fills triangles through a table of 128 functions, all compiled from one template, with the index
 * bits choosing features and pixel format at compile time. The chosen filler hands its vertices to
 * the shared scan loop, which calls back for each covered pixel. The callback takes a texel or
 * plain white, multiplies in the colours, then stores or blends the result. Nothing is kept
 * between calls except the constant table.
 */
#include "platform/render3d/TriangleFiller.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "platform/render3d/TriangleScan.h"

namespace Platform {

namespace {

using Scan::Bilinear;
using Scan::Expand;
using Scan::Modulate;
using Scan::Nearest;
using Scan::Over;
using Scan::Pack;
using Scan::Rgba;
using Scan::Split;

template <int Index>
void FillTriangle(const FillerVertex& a, const FillerVertex& b0, const FillerVertex& c0,
                  void* pixels, int rowBytes, const FillerTexture& tex, const FillerColor& color) {
    constexpr bool textured = (Index & FILLER_TEXTURED) != 0;
    constexpr bool blended = (Index & FILLER_BLENDED) != 0;
    constexpr bool vertexColors = (Index & FILLER_VERTEX_COLORS) != 0;
    constexpr bool modulated = (Index & FILLER_MODULATED) != 0;
    constexpr bool filtered = (Index & FILLER_FILTERED) != 0;
    // The format is compared as a whole two-bit field: 555 sets both bits, so testing a single bit
    // would mix it up with 888 or 565.
    constexpr int format = Index & 0x60;
    constexpr bool wide = format == FILLER_FORMAT_8888 || format == FILLER_FORMAT_888;

    if (textured && (tex.pixels == nullptr || tex.width <= 0 || tex.height <= 0))
        return;
    const uint32_t mc[4] = {
        static_cast<uint32_t>(color.alpha) & 0xFF, static_cast<uint32_t>(color.red) & 0xFF,
        static_cast<uint32_t>(color.green) & 0xFF, static_cast<uint32_t>(color.blue) & 0xFF};
    auto* base = static_cast<uint8_t*>(pixels);

    // Default bounds set no limit, so nothing is clipped here and the caller must keep the
    // triangle inside the pixel buffer.
    Scan::ScanTriangle<textured, vertexColors>(
        a, b0, c0, Scan::Bounds{}, [&](const Scan::Fragment& f) {
            // White is neutral: 255 * (c + 1) >> 8 is exactly c, so an untextured pixel takes on
            // the first colour multiplied in.
            uint32_t texel = 0xFFFFFFFFu;
            if constexpr (textured) {
                const int u = std::clamp(f.u, 0, tex.maxU + 0xFFFF);
                const int vv = std::clamp(f.v, 0, tex.maxV + 0xFFFF);
                // Bilinear steps back half a texel, so u = 0 reads columns -1 and 0, and Texel
                // clamps both to 0.
                texel = filtered ? Bilinear(tex, u, vv) : Nearest(tex, u, vv);
            }
            Rgba out = Split(texel);
            if constexpr (vertexColors) {
                out.a = Modulate(out.a, f.a);
                out.r = Modulate(out.r, f.r);
                out.g = Modulate(out.g, f.g);
                out.b = Modulate(out.b, f.b);
            }
            if constexpr (modulated) {
                out.a = Modulate(out.a, mc[0]);
                out.r = Modulate(out.r, mc[1]);
                out.g = Modulate(out.g, mc[2]);
                out.b = Modulate(out.b, mc[3]);
            }
            uint8_t* row = base + static_cast<ptrdiff_t>(f.y) * rowBytes;
            if constexpr (wide) {
                uint32_t& d = reinterpret_cast<uint32_t*>(row)[f.x];
                // Over weighs by destination alpha: a source alpha of 128 gets weight 128 over
                // 255, but 255 over 0, which would all but replace the pixel.
                uint32_t dst = format == FILLER_FORMAT_888 ? (d | 0xFF000000u) : d;
                if constexpr (blended) {
                    // Over divides by the combined alpha, which is 0 when source and destination
                    // are both transparent.
                    if (out.a == 0)
                        return;
                    dst = Over(dst, out);
                } else {
                    dst = (out.a << 24) | (out.r << 16) | (out.g << 8) | out.b;
                }
                if (format == FILLER_FORMAT_888)
                    dst |= 0xFF000000u;
                d = dst;
            } else {
                constexpr bool is565 = format == FILLER_FORMAT_565;
                uint16_t& d = reinterpret_cast<uint16_t*>(row)[f.x];
                uint32_t dst;
                if constexpr (blended) {
                    if (out.a == 0)
                        return;
                    dst = Over(Expand(d, is565), out);
                } else {
                    dst = (out.r << 16) | (out.g << 8) | out.b;
                }
                // Pack ignores the top byte, so neither path needs to supply an alpha.
                d = Pack(dst, is565);
            }
        });
}

template <size_t... I>
constexpr std::array<TriangleFillerFn, kTriangleFillerCount> MakeTable(std::index_sequence<I...>) {
    // The expansion keeps the sequence's order, so entry i is the filler compiled for index i.
    return {&FillTriangle<static_cast<int>(I)>...};
}

constexpr auto kFillers = MakeTable(std::make_index_sequence<kTriangleFillerCount>{});

}  // namespace

TriangleFillerFn StandardTriangleFiller(int index) {
    if (index < 0 || index >= kTriangleFillerCount)
        return nullptr;
    return kFillers[static_cast<size_t>(index)];
}

}  // namespace Platform
