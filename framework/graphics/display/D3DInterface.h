#pragma once
// The Direct3D renderer's interface as the display and the surface images call it.
// There is no renderer yet: every call fails or draws nothing, so a display with
// 3-D on falls back to software (its set-up reports the 3-D failure). The
// renderer's last failure is the program's Direct3DErrorText (framework/util/Globals.h).
#include "framework/graphics/Image.h"
#include "framework/util/Color.h"
#include "framework/util/Point.h"
#include "framework/util/Rect.h"

namespace Tamo {

class DDInterface;
class Matrix3;

class D3DInterface {
public:
    D3DInterface() = default;
    virtual ~D3DInterface() = default;
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    virtual bool AttachToDisplay(DDInterface* /*display*/) { return false; }
    virtual bool BeginFrame() { return false; }
    virtual void EndFrame() {}
    virtual void ReleaseAll() {}

    // Texture set of an image.
    virtual bool PrepareImageTextures(Image* /*image*/) { return false; }
    virtual bool ReadTexturesBack(Image* /*image*/) { return false; }
    virtual void DropImageTextures(Image* /*image*/) {}

    // Drawing: each begins the frame first and draws nothing when it cannot.
    virtual void DrawImage(Image* /*image*/, float /*x*/, float /*y*/, const Rect& /*source*/,
                           const Color& /*color*/, DrawMode /*mode*/, bool /*linear*/) {}
    virtual void DrawImageMirrored(Image* /*image*/, float /*x*/, float /*y*/,
                                   const Rect& /*source*/, const Color& /*color*/,
                                   DrawMode /*mode*/) {}
    virtual void DrawImageClipped(Image* /*image*/, float /*x*/, float /*y*/,
                                  const Rect& /*source*/, const Rect& /*clip*/,
                                  const Color& /*color*/, DrawMode /*mode*/) {}
    // clip may be null (none).
    virtual void DrawImageStretched(Image* /*image*/, const Rect& /*dest*/, const Rect& /*source*/,
                                    const Rect* /*clip*/, const Color& /*color*/, DrawMode /*mode*/,
                                    bool /*fast*/, bool /*mirrored*/) {}
    virtual void DrawImageRotated(Image* /*image*/, float /*x*/, float /*y*/,
                                  const Rect& /*source*/, const Color& /*color*/, DrawMode /*mode*/,
                                  float /*centerX*/, float /*centerY*/, const Rect* /*clip*/,
                                  double /*angle*/) {}
    virtual void DrawImageTransformed(Image* /*image*/, const Rect* /*clip*/,
                                      const Color& /*color*/, DrawMode /*mode*/,
                                      const Rect& /*source*/, const Matrix3& /*transform*/,
                                      bool /*linear*/, float /*x*/, float /*y*/, bool /*centred*/) {
    }
    virtual void DrawLine(double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/,
                          const Color& /*color*/, DrawMode /*mode*/) {}
    virtual void FillRect(const Rect& /*rect*/, const Color& /*color*/, DrawMode /*mode*/) {}
    // points: count (x, y) pairs; clip may be null.
    virtual void FillPolygon(const Point* /*points*/, int /*count*/, const Rect* /*clip*/,
                             const Color& /*color*/, DrawMode /*mode*/, int /*offsetX*/,
                             int /*offsetY*/) {}
    virtual void DrawTexturedTriangles(Image* /*image*/, const TriangleVertex* /*triangles*/,
                                       int /*count*/, const Color& /*color*/, DrawMode /*mode*/,
                                       float /*offsetX*/, float /*offsetY*/, bool /*linear*/) {}
};

// The renderer of a display. The display owns one; until it carries its own, every
// display shares this idle one.
inline D3DInterface* RendererOf(DDInterface* /*display*/) {
    static D3DInterface idle;
    return &idle;
}

}  // namespace Tamo
