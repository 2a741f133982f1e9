#pragma once
// The base of every drawable picture: size, the path it came from, its cel grid and
// an optional cel animation, and the drawing operations any picture can be drawn
// into. The base bodies do (almost) nothing; memory and surface images fill them in.
// Callers (Graphics) translate and clip first, so no implementation clips again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/pixels/TriangleVertex.h"
#include "framework/util/Color.h"
#include "framework/util/Point.h"
#include "framework/util/Rect.h"

namespace Tamo {

class Matrix3;

// 0 normal (alpha blending), 1 additive (saturating add); anything else draws
// nothing where an image dispatches on it.
using DrawMode = int;
constexpr DrawMode DRAWMODE_NORMAL = 0;
constexpr DrawMode DRAWMODE_ADDITIVE = 1;

// Covers the pixels x .. x + width - 1 of row y. The order of the fields is fixed:
// span lists are handed around as flat triples.
struct Span {
    int y = 0;
    int x = 0;
    int width = 0;
};

// Carried with an image from its resource description; nothing reads the computed
// frames back.
class CelAnimation {
public:
    enum Kind : int { NONE = 0, ONCE = 1, PING_PONG = 2, LOOP = 3 };

    int kind = NONE;
    int frameDelay = 1;
    int celCount = 1;
    std::vector<int> frameDelays;
    std::vector<int> frameMap;
    std::optional<int> totalTime;

    void SetFrameDelayAt(int delay, int index);
    void Compute(int cels, int beginDelay, int endDelay);
};

class Image {
public:
    constexpr Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    virtual ~Image();
    // Only the 3-D render target fills polygons; everyone else says false. reserved:
    // no image reads it.
    virtual bool FillPolygon(const Point* vertices, int count, const Rect* clip, const Color& color,
                             DrawMode mode, int offsetX, int offsetY, int reserved);
    virtual void FillRect(const Rect& rect, const Color& color, DrawMode mode);
    // Covers width + 1 by height + 1 pixels through four FillRect calls.
    virtual void DrawRect(const Rect& rect, const Color& color, DrawMode mode);
    virtual void ClearRect(const Rect& rect);
    virtual void DimRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                          DrawMode mode);
    virtual void DrawLineAntialiased(double x1, double y1, double x2, double y2, const Color& color,
                                     DrawMode mode);
    // One FillRect per span.
    virtual void FillSpans(const Span* spans, int count, const Color& color, DrawMode mode);
    // coverage holds one byte per pixel, rows of coverageRowLength bytes,
    // its first byte at (coverageX, coverageY). reserved: no software drawing reads
    // it; the 3-D path hands it on.
    virtual void FillSpansWithCoverage(const Span* spans, int count, const Color& color,
                                       DrawMode mode, const uint8_t* coverage, int coverageX,
                                       int coverageY, int coverageRowLength, int reserved);
    // source lies inside the source image.
    virtual void DrawImage(Image* image, int x, int y, const Rect& source, const Color& color,
                           DrawMode mode);
    virtual void DrawImageClipped(Image* image, float x, float y, const Rect& source,
                                  const Rect& clip, const Color& color, DrawMode mode);
    // The centre is relative to the drawn source rectangle.
    virtual void DrawImageRotated(Image* image, float x, float y, const Rect& source,
                                  const Rect& clip, const Color& color, DrawMode mode, double angle,
                                  float centerX, float centerY);
    virtual void DrawImageStretched(Image* image, const Rect& destRect, const Rect& source,
                                    const Rect& clip, const Color& color, DrawMode mode,
                                    bool quick);
    // linear: bilinear filtering.
    virtual void DrawImageTransformed(Image* image, float x, float y, const Matrix3& transform,
                                      const Rect& source, const Color& color, DrawMode mode,
                                      const Rect& clip, bool linear);
    // count triangles of three vertices each; linear: bilinear filtering.
    virtual void DrawTexturedTriangles(Image* image, const TriangleVertex* triangles, int count,
                                       const Rect& clip, const Color& color, DrawMode mode,
                                       float offsetX, float offsetY, bool linear);
    // The source flipped left to right.
    virtual void DrawImageMirrored(Image* image, int x, int y, const Rect& source,
                                   const Color& color, DrawMode mode);
    virtual void DrawImageStretchedMirrored(Image* image, const Rect& destRect, const Rect& source,
                                            const Rect& clip, const Color& color, DrawMode mode,
                                            bool quick);

    int Width() const { return width; }
    int Height() const { return height; }
    // Integer division: the remainder columns and rows belong to no cel.
    int CelWidth() const { return celColumns > 0 ? width / celColumns : 0; }
    int CelHeight() const { return celRows > 0 ? height / celRows : 0; }
    Rect CelRect(int row, int column) const;

    // Cel grid and a copy of the animation record (or none).
    void CopyCelsAndAnimationTo(Image& target) const;

    // Set by every draw that reads this image; nothing reads it back.
    bool drawnAsSource = false;
    // Which content the picture holds, for records of drawing that read it (see
    // RecordingImage): 0 until a record asks, and again whenever a Graphics is made
    // to draw into it, so that drawing into a picture counts as a new content.
    uint64_t contentVersion = 0;
    std::string filePath;
    int width = 0;
    int height = 0;
    int celRows = 1;
    int celColumns = 1;
    std::unique_ptr<CelAnimation> animation;
};

// The process-wide 0 x 0 image a Graphics without a destination draws into. It is
// constant-initialised, so it is usable from any static initialiser.
extern Image PlaceholderImage;

}  // namespace Tamo
