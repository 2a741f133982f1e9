/*
 * Reduces a drawing call to a DrawnCall, a 64-bit hash of its arguments built by Print and a
 * rectangle bounding what it may touch, which Keep appends to calls; no pixel is written.
 * ChangedAreas then walks two such lists side by side and returns the rectangles of the calls that
 * do not pair up. List order is drawing order, and the comparison relies on it. An area larger
 * than what is painted costs extra repainting, but one too small would leave old pixels behind.
 */
#include "framework/graphics/RecordingImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "framework/util/Matrix3.h"

namespace Tamo {

namespace {

uint64_t ImageContentVersion(Image* image) {
    // A picture's content is known by a number no other content ever had: a new
    // picture where an old one was freed is not taken for it.
    static std::atomic<uint64_t> next{1};
    // 0 means not numbered yet, so the counter starts at 1. The number stays in the image, and
    // later calls return it until the field goes back to 0.
    if (image->contentVersion == 0)
        image->contentVersion = next.fetch_add(1, std::memory_order_relaxed);
    return image->contentVersion;
}

// FNV-1a over the bytes of each value added.
class Print {
public:
    // Bytes are compared here, not values: 0.0 and -0.0 hash differently, which costs at most a
    // needless repaint. For Rect, Color and Image* the overloads below win over this template.
    template <typename T>
    Print& Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            hash ^= b;
            hash *= 1099511628211ull;
        }
        return *this;
    }
    Print& Add(const Rect& r) { return Add(r.x).Add(r.y).Add(r.width).Add(r.height); }
    Print& Add(const Color& c) { return Add(c.red).Add(c.green).Add(c.blue).Add(c.alpha); }
    // The address alone cannot tell two contents of one picture apart, so the content number
    // follows it. Null adds just the address and is not dereferenced.
    Print& Add(Image* image) {
        Add(reinterpret_cast<uintptr_t>(image));
        return image != nullptr ? Add(ImageContentVersion(image)) : *this;
    }
    uint64_t hash = 14695981039346656037ull;
};

// Hashed first in every record, because different calls can carry equal arguments: FillRect and
// DrawRect with the same rect, color and mode would otherwise match.
enum CallKind : int {
    kPolygon = 1,
    kFill,
    kOutline,
    kClear,
    kDim,
    kLine,
    kSmoothLine,
    kSpans,
    kCoverage,
    kImage,
    kImageClipped,
    kImageRotated,
    kImageStretched,
    kImageTransformed,
    kTriangles,
    kImageMirrored,
    kImageStretchedMirrored,
};

// Rounds outward, so a partly touched pixel counts, then adds pad on each side; the extra 1 makes
// right and bottom exclusive. A line from (2.5, 3) to (10.2, 3) with pad 1 gives left 1, top 2,
// right 13, bottom 5, so Rect(1, 2, 12, 3).
Rect Around(double x1, double y1, double x2, double y2, int pad) {
    const int left = static_cast<int>(std::floor(std::min(x1, x2))) - pad;
    const int top = static_cast<int>(std::floor(std::min(y1, y2))) - pad;
    const int right = static_cast<int>(std::ceil(std::max(x1, x2))) + pad + 1;
    const int bottom = static_cast<int>(std::ceil(std::max(y1, y2))) + pad + 1;
    return Rect(left, top, right - left, bottom - top);
}

Rect AroundSpans(const Span* spans, int count) {
    if (count <= 0)
        return Rect();
    // Starting from the first span, not from 0, keeps the box from stretching to the origin. A
    // span is one row high, hence y + 1 for the bottom.
    int left = spans[0].x, top = spans[0].y;
    int right = left + spans[0].width, bottom = top + 1;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, spans[i].x);
        top = std::min(top, spans[i].y);
        right = std::max(right, spans[i].x + spans[i].width);
        bottom = std::max(bottom, spans[i].y + 1);
    }
    return Rect(left, top, right - left, bottom - top);
}

}  // namespace

RecordingImage::RecordingImage(int w, int h) {
    width = w;
    height = h;
}

namespace {
// Clips the area to the image. A call that falls wholly outside is still recorded, with an empty
// area: it keeps its place in the sequence for matching, and ChangedAreas marks nothing for it.
void Keep(RecordingImage& image, const Print& print, const Rect& area) {
    Rect inside = Rect::OverlapRect(area, Rect(0, 0, image.width, image.height));
    if (inside.width <= 0 || inside.height <= 0)
        inside = Rect();
    image.calls.push_back({print.hash, inside});
}

// A stretched draw, mirrored or not (`kind`), changes what its rectangle shows
// inside the clip.
template <typename Kind>
void KeepStretch(RecordingImage& record, Kind kind, Image* image, const Rect& destRect,
                 const Rect& source, const Rect& clip, const Color& color, DrawMode mode,
                 bool quick) {
    // destRect is hashed unclipped because the area alone can hide a move: with clip (0, 0, 10,
    // 10), a 100 by 100 destRect at x = 0 or x = -5 has the same area but shows other source
    // pixels.
    Keep(record,
         Print().Add(kind).Add(image).Add(destRect).Add(source).Add(clip).Add(color).Add(mode).Add(
             quick),
         Rect::OverlapRect(destRect, clip));
}
}  // namespace

bool RecordingImage::FillPolygon(const Point* vertices, int count, const Rect* clip,
                                 const Color& color, DrawMode mode, int offsetX, int offsetY, int) {
    Print p;
    // The count fixes where the vertices end; without it, the four numbers of a clip could pass
    // for two more points.
    p.Add(kPolygon).Add(color).Add(mode).Add(offsetX).Add(offsetY).Add(count);
    for (int i = 0; i < count; ++i)
        p.Add(vertices[i].x).Add(vertices[i].y);
    if (clip != nullptr)
        p.Add(*clip);
    // The vertices are not measured, so without a clip the whole image counts as touched.
    Keep(*this, p, clip != nullptr ? *clip : Rect(0, 0, width, height));
    return false;
}

void RecordingImage::FillRect(const Rect& rect, const Color& color, DrawMode mode) {
    Keep(*this, Print().Add(kFill).Add(rect).Add(color).Add(mode), rect);
}

// The area is one larger each way, to hold edges drawn on column x + width and row y + height: a
// rect of 20 by 5 records 21 by 6.
void RecordingImage::DrawRect(const Rect& rect, const Color& color, DrawMode mode) {
    Keep(*this, Print().Add(kOutline).Add(rect).Add(color).Add(mode),
         Rect(rect.x, rect.y, rect.width + 1, rect.height + 1));
}

void RecordingImage::ClearRect(const Rect& rect) {
    Keep(*this, Print().Add(kClear).Add(rect), rect);
}

void RecordingImage::DimRect(const Rect& rect) {
    Keep(*this, Print().Add(kDim).Add(rect), rect);
}

void RecordingImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                              DrawMode mode) {
    Keep(*this, Print().Add(kLine).Add(x1).Add(y1).Add(x2).Add(y2).Add(color).Add(mode),
         Around(x1, y1, x2, y2, 1));
}

void RecordingImage::DrawLineAntialiased(double x1, double y1, double x2, double y2,
                                         const Color& color, DrawMode mode) {
    // Padded by 2 where DrawLine uses 1, since smoothing spreads the line over neighbouring
    // pixels.
    Keep(*this, Print().Add(kSmoothLine).Add(x1).Add(y1).Add(x2).Add(y2).Add(color).Add(mode),
         Around(x1, y1, x2, y2, 2));
}

void RecordingImage::FillSpans(const Span* spans, int count, const Color& color, DrawMode mode) {
    Print p;
    p.Add(kSpans).Add(color).Add(mode).Add(count);
    for (int i = 0; i < count; ++i)
        p.Add(spans[i].y).Add(spans[i].x).Add(spans[i].width);
    Keep(*this, p, AroundSpans(spans, count));
}

void RecordingImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color,
                                           DrawMode mode, const uint8_t* coverage, int coverageX,
                                           int coverageY, int coverageRowLength, int) {
    Print p;
    p.Add(kCoverage).Add(color).Add(mode).Add(count).Add(coverageX).Add(coverageY);
    p.Add(coverageRowLength);
    for (int i = 0; i < count; ++i) {
        p.Add(spans[i].y).Add(spans[i].x).Add(spans[i].width);
        // The coverage bytes of the span themselves: the same spans can carry other text.
        const uint8_t* row = coverage +
                             static_cast<ptrdiff_t>(spans[i].y - coverageY) * coverageRowLength +
                             (spans[i].x - coverageX);
        // Coverage starts at (coverageX, coverageY), so a span must not begin before it. With
        // origin (10, 20) and row length 32, a span at (12, 22) starts at byte 2 * 32 + 2 = 66.
        // The pointer itself is not hashed, so equal bytes at another address still match.
        for (int k = 0; k < spans[i].width; ++k)
            p.Add(row[k]);
    }
    Keep(*this, p, AroundSpans(spans, count));
}

void RecordingImage::DrawImage(Image* image, int x, int y, const Rect& source, const Color& color,
                               DrawMode mode) {
    Keep(*this, Print().Add(kImage).Add(image).Add(x).Add(y).Add(source).Add(color).Add(mode),
         Rect(x, y, source.width, source.height));
}

void RecordingImage::DrawImageClipped(Image* image, float x, float y, const Rect& source,
                                      const Rect& clip, const Color& color, DrawMode mode) {
    Keep(*this,
         Print()
             .Add(kImageClipped)
             .Add(image)
             .Add(x)
             .Add(y)
             .Add(source)
             .Add(clip)
             .Add(color)
             .Add(mode),
         clip);
}

void RecordingImage::DrawImageRotated(Image* image, float x, float y, const Rect& source,
                                      const Rect& clip, const Color& color, DrawMode mode,
                                      double angle, float centerX, float centerY) {
    // Where the turned picture lands is not worked out; the whole clip stands for it.
    Keep(*this,
         Print()
             .Add(kImageRotated)
             .Add(image)
             .Add(x)
             .Add(y)
             .Add(source)
             .Add(clip)
             .Add(color)
             .Add(mode)
             .Add(angle)
             .Add(centerX)
             .Add(centerY),
         clip);
}

void RecordingImage::DrawImageStretched(Image* image, const Rect& destRect, const Rect& source,
                                        const Rect& clip, const Color& color, DrawMode mode,
                                        bool quick) {
    KeepStretch(*this, kImageStretched, image, destRect, source, clip, color, mode, quick);
}

void RecordingImage::DrawImageTransformed(Image* image, float x, float y, const Matrix3& transform,
                                          const Rect& source, const Color& color, DrawMode mode,
                                          const Rect& clip, bool linear) {
    Print p;
    p.Add(kImageTransformed).Add(image).Add(x).Add(y).Add(source).Add(color).Add(mode);
    p.Add(clip).Add(linear).Add(transform.m);
    Keep(*this, p, clip);
}

void RecordingImage::DrawTexturedTriangles(Image* image, const TriangleVertex* triangles, int count,
                                           const Rect& clip, const Color& color, DrawMode mode,
                                           float offsetX, float offsetY, bool linear) {
    Print p;
    p.Add(kTriangles).Add(image).Add(count).Add(clip).Add(color).Add(mode).Add(offsetX);
    p.Add(offsetY).Add(linear);
    // count is in triangles, so 2 reads six vertices.
    for (int i = 0; i < 3 * count; ++i)
        p.Add(triangles[i]);
    Keep(*this, p, clip);
}

void RecordingImage::DrawImageMirrored(Image* image, int x, int y, const Rect& source,
                                       const Color& color, DrawMode mode) {
    Keep(*this,
         Print().Add(kImageMirrored).Add(image).Add(x).Add(y).Add(source).Add(color).Add(mode),
         Rect(x, y, source.width, source.height));
}

void RecordingImage::DrawImageStretchedMirrored(Image* image, const Rect& destRect,
                                                const Rect& source, const Rect& clip,
                                                const Color& color, DrawMode mode, bool quick) {
    KeepStretch(*this, kImageStretchedMirrored, image, destRect, source, clip, color, mode, quick);
}

// For A B C before and A X B C after, A pairs up, X is skipped and marked, then B and C pair up:
// only X's area is returned. Swapping A and B marks A twice, at its old and new place.
std::vector<Rect> ChangedAreas(const std::vector<DrawnCall>& before,
                               const std::vector<DrawnCall>& after) {
    // The calls both make are matched in order (a common subsequence, found greedily
    // with a short look-ahead where one record has calls the other lacks); every call
    // left unmatched on either side marks its area.
    constexpr size_t kLookAhead = 64;
    std::vector<Rect> areas;
    auto mark = [&areas](const DrawnCall& call) {
        if (call.area.width > 0 && call.area.height > 0)
            areas.push_back(call.area);
    };
    size_t i = 0, j = 0;
    while (i < before.size() && j < after.size()) {
        if (before[i] == after[j]) {
            ++i;
            ++j;
            continue;
        }
        // The nearest place where the two fall in step again: calls dropped from the
        // old record, added to the new one, or changed in place.
        size_t skipBefore = 0, skipAfter = 0;
        bool found = false;
        // The smallest k wins; at equal k a dropped call is tried before an added one, and a
        // change in place last. Each hit lands on an equal pair, which the next pass consumes.
        for (size_t k = 1; k <= kLookAhead && !found; ++k) {
            if (i + k < before.size() && before[i + k] == after[j]) {
                skipBefore = k;
                found = true;
            } else if (j + k < after.size() && before[i] == after[j + k]) {
                skipAfter = k;
                found = true;
            } else if (i + k < before.size() && j + k < after.size() &&
                       before[i + k] == after[j + k]) {
                skipBefore = skipAfter = k;
                found = true;
            }
        }
        // With no match in reach, one call on each side is marked and passed, so the loop always
        // advances. A run of 100 added calls can thus mark unchanged ones too, but no unmatched
        // call is missed.
        if (!found)
            skipBefore = skipAfter = 1;
        for (size_t k = 0; k < skipBefore; ++k)
            mark(before[i + k]);
        for (size_t k = 0; k < skipAfter; ++k)
            mark(after[j + k]);
        i += skipBefore;
        j += skipAfter;
    }
    // One list is used up by now, so at most one of these two loops runs.
    for (; i < before.size(); ++i)
        mark(before[i]);
    for (; j < after.size(); ++j)
        mark(after[j]);
    return areas;
}

}  // namespace Tamo
