#include "framework/graphics/Image.h"

#include "framework/graphics/ImageHost.h"

namespace Tamo {

// Constant-initialised so that other files' static set-up may already point at it.
// Clang before 15 cannot evaluate libstdc++'s string constructor at compile time;
// there it is set up dynamically, which no static constructor of ours depends on.
#if defined(__clang__) && __clang_major__ < 15
Image PlaceholderImage;
#else
constinit Image PlaceholderImage;
#endif

namespace {

ImageHost* gCurrentImageHost = nullptr;

}  // namespace

ImageHost* CurrentImageHost() {
    return gCurrentImageHost;
}

void SetCurrentImageHost(ImageHost* host) {
    gCurrentImageHost = host;
}

void CelAnimation::SetFrameDelayAt(int delay, int index) {
    if (index < 0)
        return;
    if (frameDelays.size() <= static_cast<size_t>(index))
        frameDelays.resize(static_cast<size_t>(index) + 1, 0);
    frameDelays[static_cast<size_t>(index)] = delay;
}

void CelAnimation::Compute(int cels, int beginDelay, int endDelay) {
    celCount = cels > 0 ? cels : 1;
    if (frameDelay < 1)
        frameDelay = 1;
    if (kind == PING_PONG && celCount > 1) {
        frameMap.clear();
        for (int i = 0; i < celCount; ++i)
            frameMap.push_back(i);
        for (int i = celCount - 2; i >= 1; --i)
            frameMap.push_back(i);
    }
    if (!frameMap.empty())
        celCount = static_cast<int>(frameMap.size());
    if (beginDelay > 0)
        SetFrameDelayAt(beginDelay, 0);
    if (endDelay > 0)
        SetFrameDelayAt(endDelay, celCount - 1);
    if (!frameDelays.empty()) {
        frameDelays.resize(static_cast<size_t>(celCount), 0);
        int total = 0;
        for (int& delay : frameDelays) {
            if (delay < 1)
                delay = frameDelay;
            total += delay;
        }
        totalTime = total;
    } else {
        totalTime = celCount * frameDelay;
    }
    if (!frameMap.empty())
        frameMap.resize(static_cast<size_t>(celCount), 0);
}

Image::~Image() = default;

bool Image::FillPolygon(const Point* /*vertices*/, int /*count*/, const Rect* /*clip*/,
                        const Color& /*color*/, DrawMode /*mode*/, int /*offsetX*/, int /*offsetY*/,
                        int /*reserved*/) {
    return false;
}

void Image::FillRect(const Rect& /*rect*/, const Color& /*color*/, DrawMode /*mode*/) {}

void Image::DrawRect(const Rect& rect, const Color& color, DrawMode mode) {
    FillRect(Rect(rect.x, rect.y, rect.width + 1, 1), color, mode);
    FillRect(Rect(rect.x, rect.y + rect.height, rect.width + 1, 1), color, mode);
    FillRect(Rect(rect.x, rect.y + 1, 1, rect.height - 1), color, mode);
    FillRect(Rect(rect.x + rect.width, rect.y + 1, 1, rect.height - 1), color, mode);
}

void Image::ClearRect(const Rect& /*rect*/) {}
void Image::DimRect(const Rect& /*rect*/) {}
void Image::DrawLine(double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/,
                     const Color& /*color*/, DrawMode /*mode*/) {}
void Image::DrawLineAntialiased(double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/,
                                const Color& /*color*/, DrawMode /*mode*/) {}

void Image::FillSpans(const Span* spans, int count, const Color& color, DrawMode mode) {
    for (int i = 0; i < count; ++i)
        FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, mode);
}

void Image::FillSpansWithCoverage(const Span* /*spans*/, int /*count*/, const Color& /*color*/,
                                  DrawMode /*mode*/, const uint8_t* /*coverage*/, int /*coverageX*/,
                                  int /*coverageY*/, int /*coverageRowLength*/, int /*reserved*/) {}
void Image::DrawImage(Image* /*image*/, int /*x*/, int /*y*/, const Rect& /*source*/,
                      const Color& /*color*/, DrawMode /*mode*/) {}
void Image::DrawImageClipped(Image* /*image*/, float /*x*/, float /*y*/, const Rect& /*source*/,
                             const Rect& /*clip*/, const Color& /*color*/, DrawMode /*mode*/) {}
void Image::DrawImageRotated(Image* /*image*/, float /*x*/, float /*y*/, const Rect& /*source*/,
                             const Rect& /*clip*/, const Color& /*color*/, DrawMode /*mode*/,
                             double /*angle*/, float /*centerX*/, float /*centerY*/) {}
void Image::DrawImageStretched(Image* /*image*/, const Rect& /*destRect*/, const Rect& /*source*/,
                               const Rect& /*clip*/, const Color& /*color*/, DrawMode /*mode*/,
                               bool /*quick*/) {}
void Image::DrawImageTransformed(Image* /*image*/, float /*x*/, float /*y*/,
                                 const Matrix3& /*transform*/, const Rect& /*source*/,
                                 const Color& /*color*/, DrawMode /*mode*/, const Rect& /*clip*/,
                                 bool /*linear*/) {}
void Image::DrawTexturedTriangles(Image* /*image*/, const TriangleVertex* /*triangles*/,
                                  int /*count*/, const Rect& /*clip*/, const Color& /*color*/,
                                  DrawMode /*mode*/, float /*offsetX*/, float /*offsetY*/,
                                  bool /*linear*/) {}
void Image::DrawImageMirrored(Image* /*image*/, int /*x*/, int /*y*/, const Rect& /*source*/,
                              const Color& /*color*/, DrawMode /*mode*/) {}
void Image::DrawImageStretchedMirrored(Image* /*image*/, const Rect& /*destRect*/,
                                       const Rect& /*source*/, const Rect& /*clip*/,
                                       const Color& /*color*/, DrawMode /*mode*/, bool /*quick*/) {}

Rect Image::CelRect(int row, int column) const {
    return Rect(column * CelWidth(), row * CelHeight(), CelWidth(), CelHeight());
}

void Image::CopyCelsAndAnimationTo(Image& target) const {
    target.celColumns = celColumns;
    target.celRows = celRows;
    target.animation = animation ? std::make_unique<CelAnimation>(*animation) : nullptr;
}

}  // namespace Tamo
