#pragma once
// A memory image whose pixels can also, or instead, live in a surface of the
// display's pixel format. Opaque and colour-keyed pictures go to surfaces (one copy
// each, blitted with the colour key); pictures with partial alpha stay in memory for
// the alpha-blending routines. Each drawing call goes to the 3-D renderer (render
// target), to the MemoryImage routine (kept in memory) or to a software routine on
// the locked surface, after which the memory copies are dropped.
//
// Software routines return whether they drew into a locked surface: the memory
// copies are only dropped while the surface really holds the newest pixels, so a
// refused surface or lock never loses a picture.
#include <cstdint>

#include "framework/graphics/MemoryImage.h"

namespace Platform::Display {
class Surface;
}

namespace Tamo {

class DDInterface;

// What the first successful LockPixels saw; the software routines read it.
struct LockedSurfaceDesc {
    // Bytes from one row to the next.
    int32_t pitch = 0;
    uint8_t* pixels = nullptr;
    int bitsPerPixel = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    int width = 0;
    int height = 0;
};

class DDImage : public MemoryImage {
public:
    using SurfaceType = Platform::Display::Surface;

    explicit DDImage(DDInterface* display);
    // Drops the surface reference without reading it back.
    ~DDImage() override;

    // The image interface (the blit and transform overrides are declared in their own
    // block below).
    bool FillPolygon(const Point* vertices, int count, const Rect* clip, const Color& color,
                     DrawMode mode, int offsetX, int offsetY, int reserved) override;
    void FillRect(const Rect& rect, const Color& color, DrawMode mode) override;
    void DimRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                  DrawMode mode) override;
    void DrawLineAntialiased(double x1, double y1, double x2, double y2, const Color& color,
                             DrawMode mode) override;

    // --- blits, rotated, stretched and transformed draws and the palette conversion
    // (DDImageBlt.cpp, DDImageTransform.cpp). ---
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
    // The surface goes when the palette form replaces the pixels.
    bool ConvertToPalette() override;

    // The memory image operations a surface image changes.
    void ReleasePixels() override;
    void DropDerivedData() override;
    void Rebuild() override;
    void MarkPixelsChanged() override;
    void ScanAlphaFlags() override;
    void DropNativeCopy() override;
    void SetSize(int newWidth, int newHeight) override;
    uint32_t* PixelData() override;

    // Surface images' own operations. The software routines return true when they
    // drew into the locked surface.
    virtual void SetWantVideoMemory(bool on);
    virtual bool PrepareSurface();
    virtual bool FillRectNormal(const Rect& rect, const Color& color);
    virtual bool FillRectAdditive(const Rect& rect, const Color& color);
    virtual bool DrawImageNormal(Image* source, int x, int y, const Rect& sourceRect,
                                 const Color& color);
    virtual bool DrawImageAdditive(Image* source, int x, int y, const Rect& sourceRect,
                                   const Color& color);
    virtual bool DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    virtual bool DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual bool DrawLineAntialiasedNormal(double x1, double y1, double x2, double y2,
                                           const Color& color);
    // Draws nothing (and so reports false).
    virtual bool DrawLineAntialiasedAdditive(double x1, double y1, double x2, double y2,
                                             const Color& color);
    virtual bool DrawImageMirroredNormal(Image* source, int x, int y, const Rect& sourceRect,
                                         const Color& color);
    virtual bool DrawImageMirroredAdditive(Image* source, int x, int y, const Rect& sourceRect,
                                           const Color& color);
    virtual bool LockPixels();
    virtual bool UnlockPixels();
    // Takes a surface from outside (screen image, cursor areas) and adds a reference.
    virtual void WrapSurface(SurfaceType* surface);

    // No surface, the six flags cleared, lock count 0, registered with the display.
    void ResetSurfaceState();
    // 3-D on and this image wraps the display's draw surface.
    bool IsRenderTarget() const;
    // Made from the memory pixels when missing; null when none can be made.
    SurfaceType* Surface();
    bool CreateSurfaceFromBits();
    // Reads the pixels back first when nothing else holds them.
    void ReleaseSurface();
    // Bits, native copy, run tables, palette and colour indices.
    void DropMemoryCopies();
    // Forced memory, alpha, transparency without first-pixel key, or 3-D on.
    bool IsKeptInMemory() const;
    // The surface pointer as it stands (never makes one).
    SurfaceType* CurrentSurface() const { return surface; }
    int LockCount() const { return lockCount; }

    DDInterface* display = nullptr;
    SurfaceType* surface = nullptr;
    bool surfaceFromOutside = false;
    bool noSoftwareAccess = false;
    bool wantsVideoMemory = false;
    bool firstPixelColorKey = false;
    bool surfaceMadeFromBits = false;
    bool forcedMemory = false;
    int lockCount = 0;
    LockedSurfaceDesc lockedDesc;

private:
    // Drops the reference and forgets the surface, reading nothing back.
    void ReleaseSurfaceReference();
    // Writes the memory pixels into the locked surface and sets the colour key.
    bool FillSurfaceFromBits();
};

// One count of an image's pixel lock (LockPixels), given back (UnlockPixels) when the
// guard goes or is released. Taking it can fail (no surface, a render target); a
// guard that holds nothing gives nothing back.
class PixelLock {
public:
    explicit PixelLock(DDImage& image) : image_(image.LockPixels() ? &image : nullptr) {}
    PixelLock(PixelLock&& other) noexcept : image_(other.image_) { other.image_ = nullptr; }
    PixelLock(const PixelLock&) = delete;
    PixelLock& operator=(const PixelLock&) = delete;
    PixelLock& operator=(PixelLock&&) = delete;
    ~PixelLock() { Release(); }

    explicit operator bool() const { return image_ != nullptr; }
    // Gives the count back now.
    void Release() {
        if (image_ != nullptr)
            image_->UnlockPixels();
        image_ = nullptr;
    }

private:
    DDImage* image_;
};

// A DDImage that is the 3-D render target; Graphics asks when it is made on an image.
bool IsImageRenderTarget(Image* image);

}  // namespace Tamo
