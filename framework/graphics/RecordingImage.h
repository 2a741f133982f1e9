#pragma once
// An image that keeps what is drawn into it instead of pixels: for each drawing call
// a fingerprint of the call (its kind, every argument, and which picture it reads at
// which content) and the part of the image the call can change. Two records of one
// widget's drawing, taken a frame apart, tell which parts of its picture changed:
// a repaint of those parts alone leaves every pixel as a whole repaint would.
#include <cstdint>
#include <vector>

#include "framework/graphics/Image.h"

namespace Tamo {

struct DrawnCall {
    uint64_t print = 0;
    // In the image's pixels, inside the image; empty for a call that changes nothing.
    Rect area;

    bool operator==(const DrawnCall& other) const {
        return print == other.print && area == other.area;
    }
};

class RecordingImage : public Image {
public:
    RecordingImage(int width, int height);

    std::vector<DrawnCall> calls;

    bool FillPolygon(const Point* vertices, int count, const Rect* clip, const Color& color,
                     DrawMode mode, int offsetX, int offsetY, int reserved) override;
    void FillRect(const Rect& rect, const Color& color, DrawMode mode) override;
    void DrawRect(const Rect& rect, const Color& color, DrawMode mode) override;
    void ClearRect(const Rect& rect) override;
    void DimRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                  DrawMode mode) override;
    void DrawLineAntialiased(double x1, double y1, double x2, double y2, const Color& color,
                             DrawMode mode) override;
    void FillSpans(const Span* spans, int count, const Color& color, DrawMode mode) override;
    void FillSpansWithCoverage(const Span* spans, int count, const Color& color, DrawMode mode,
                               const uint8_t* coverage, int coverageX, int coverageY,
                               int coverageRowLength, int reserved) override;
    void DrawImage(Image* image, int x, int y, const Rect& source, const Color& color,
                   DrawMode mode) override;
    void DrawImageClipped(Image* image, float x, float y, const Rect& source, const Rect& clip,
                          const Color& color, DrawMode mode) override;
    void DrawImageRotated(Image* image, float x, float y, const Rect& source, const Rect& clip,
                          const Color& color, DrawMode mode, double angle, float centerX,
                          float centerY) override;
    void DrawImageStretched(Image* image, const Rect& destRect, const Rect& source,
                            const Rect& clip, const Color& color, DrawMode mode,
                            bool quick) override;
    void DrawImageTransformed(Image* image, float x, float y, const Matrix3& transform,
                              const Rect& source, const Color& color, DrawMode mode,
                              const Rect& clip, bool linear) override;
    void DrawTexturedTriangles(Image* image, const TriangleVertex* triangles, int count,
                               const Rect& clip, const Color& color, DrawMode mode, float offsetX,
                               float offsetY, bool linear) override;
    void DrawImageMirrored(Image* image, int x, int y, const Rect& source, const Color& color,
                           DrawMode mode) override;
    void DrawImageStretchedMirrored(Image* image, const Rect& destRect, const Rect& source,
                                    const Rect& clip, const Color& color, DrawMode mode,
                                    bool quick) override;
};

// The parts of the picture that differ between two records of its drawing, as
// rectangles that may overlap: the areas of every call of either record that the
// other does not make in the same order. A pixel outside them is covered by the same
// calls in the same order in both, so it comes out the same.
std::vector<Rect> ChangedAreas(const std::vector<DrawnCall>& before,
                               const std::vector<DrawnCall>& after);

}  // namespace Tamo
