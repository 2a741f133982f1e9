#pragma once
// A picture in memory: width x height words 0xAARRGGBB (not premultiplied) followed
// by one guard word, or a 256-entry palette with one index byte per pixel. Every
// drawing operation of Image is done here in software with integer arithmetic.
// Derived forms (a premultiplied copy in the display's layout, two run tables) are
// built on first use and dropped whenever the pixels change.
#include <cstdint>
#include <memory>

#include "framework/graphics/Image.h"

namespace Tamo {

class ImageHost;
struct DisplayPixelFormat;
struct TexturePieceSet;

constexpr uint32_t kPixelGuardWord = 0x4BEEFADE;

// The channel layout a native copy was made with, kept so that the pixels can be
// rebuilt from the copy with the same layout even after the display changed.
struct NativeLayout {
    uint32_t redMask = 0xFF0000;
    uint32_t greenMask = 0xFF00;
    uint32_t blueMask = 0xFF;
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;

    bool operator==(const NativeLayout&) const = default;
};

class MemoryImage : public Image {
public:
    // Attaches to the current host (none: the image stands alone).
    MemoryImage();
    explicit MemoryImage(ImageHost* host);
    ~MemoryImage() override;

    // The image interface.
    void FillRect(const Rect& rect, const Color& color, DrawMode mode) override;
    void ClearRect(const Rect& rect) override;
    void DimRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                  DrawMode mode) override;
    void DrawLineAntialiased(double x1, double y1, double x2, double y2, const Color& color,
                             DrawMode mode) override;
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

    // What memory images add: derived copies and tables, pixel storage, modes.
    virtual uint32_t* NativePremultipliedCopy(const DisplayPixelFormat& format);
    virtual uint8_t* AlphaRunTable();
    virtual uint8_t* AdditiveRunTable(const DisplayPixelFormat& format);
    virtual void ReleasePixels();
    virtual void DropSoftwareTables();
    virtual void DropTextures();
    virtual void DropDerivedData();
    virtual void Rebuild();
    virtual void MarkPixelsChanged();
    virtual void ScanAlphaFlags();
    virtual void DropNativeCopy();
    virtual void ClearPixels();
    virtual void CopyPixelsIn(const uint32_t* words, int newWidth, int newHeight, bool scan);
    // The words CopyPixelsIn would make of these pixels, with room for the guard word
    // after them: a copy the caller may make on another thread, for AdoptPixels.
    static std::unique_ptr<uint32_t[]> CopyOfPixels(const uint32_t* words, int width, int height);
    // Takes a CopyOfPixels of newWidth x newHeight pixels as the image's pixels: what
    // CopyPixelsIn does, without the copy.
    void AdoptPixels(std::unique_ptr<uint32_t[]> words, int newWidth, int newHeight, bool scan);
    virtual void SetSize(int newWidth, int newHeight);
    virtual uint32_t* PixelData();
    virtual void ForceImageMode(bool transparency, bool alpha);
    virtual void SetVolatileFlag(bool on);
    virtual bool ConvertToPalette();

    // The plain draws and the stretch routines behind the virtual operations.
    // Fills a horizontal or vertical line as a rectangle; false for any other line.
    bool FillStraightLine(double x1, double y1, double x2, double y2, const Color& color,
                          DrawMode mode);
    void DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    void DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    void DrawLineAntialiasedNormal(double x1, double y1, double x2, double y2, const Color& color);
    void DrawImageNormal(MemoryImage* source, int x, int y, const Rect& rect, const Color& color);
    void DrawImageAdditive(MemoryImage* source, int x, int y, const Rect& rect, const Color& color);
    static void DrawImageStretchedQuick(MemoryImage* dest, MemoryImage* source, const Rect& clipped,
                                        const RectD& sourceRect, const Color& color);
    static void DrawImageStretchedFiltered(MemoryImage* dest, MemoryImage* source,
                                           const Rect& clipped, const RectD& sourceRect);

    // The additive terms of a white draw of this image with its alpha, one word a
    // pixel ((c * a) >> 8 per channel, alpha byte zero), for the vector forms to
    // add with one saturating step. Made on the second such draw of unchanged
    // pixels (a picture drawn once after each change gains nothing from a copy), so
    // null on the first; dropped with the other derived forms whenever the pixels
    // change or are let go.
    const uint32_t* WhiteAddends();
    void DropWhiteAddends();

    ImageHost* Host() const { return host; }
    const uint8_t* SaturationTable() const;
    bool HasPalette() const { return palette != nullptr; }
    bool HasBits() const { return bits != nullptr; }
    bool HasNativeCopy() const { return nativeCopy != nullptr; }
    // True when NativePremultipliedCopy(format) would hold the pixel words
    // unchanged: kept as words, every one opaque (as scanned, not forced), and the
    // format the one the words are in. A draw then reads the words themselves and
    // no copy is made.
    bool PixelsAreNative(const DisplayPixelFormat& format);

    // Source word i (row-major) of whichever of palette or bits holds the picture;
    // the caller has made sure one of them exists.
    uint32_t SourceWord(size_t i) const { return palette ? palette[colorIndices[i]] : bits[i]; }

    std::unique_ptr<uint32_t[]> bits;
    int changeCounter = 0;
    // Made, refilled and deleted by the renderer, never by the image.
    TexturePieceSet* textureData = nullptr;
    int textureFlags = 0;
    std::unique_ptr<uint32_t[]> palette;
    std::unique_ptr<uint8_t[]> colorIndices;
    bool forcedMode = false;
    bool hasTransparency = false;
    bool hasAlpha = false;
    bool isVolatile = false;
    bool purgeWish = false;
    bool paletteWish = false;
    std::unique_ptr<uint32_t[]> nativeCopy;
    NativeLayout nativeLayout;
    std::unique_ptr<uint8_t[]> alphaRunTable;
    std::unique_ptr<uint8_t[]> additiveRunTable;
    bool changed = false;

private:
    // After new pixels are in: the guard word after them, the change, the scan.
    void PixelsArrived(size_t count, bool scan);

    ImageHost* host = nullptr;
    std::unique_ptr<uint32_t[]> whiteAddends;
    // The change count and pixel words the white addends were asked for or made
    // from: a second request on the same pixels makes them.
    int whiteAddendsChange = -1;
    const uint32_t* whiteAddendsBits = nullptr;
};

// Collects the distinct words in the order they first appear: palette entry k is the
// k-th new word and every index byte names its word's entry. False at the 257th
// distinct word. Entries past the colours found are set to entry 0.
bool BuildExactPalette(const uint32_t* words, uint8_t* indices, int width, int height,
                       uint32_t* palette);

// Clipped bounds of a rotated draw; false when nothing is left.
bool ComputeRotatedBounds(float x, float y, int width, int height, const Rect& clip, double angle,
                          float centerX, float centerY, RectD& bounds);
// The clipped destination and the fractional source it maps to; false when empty.
bool ComputeStretchMapping(const Rect& destRect, const Rect& clip, const Rect& source,
                           Rect& clipped, RectD& sourceRect);
bool ComputeStretchMappingMirrored(const Rect& destRect, const Rect& clip, const Rect& source,
                                   Rect& clipped, RectD& sourceRect);

// Sizes image to rect and fills it with that part of source, its cels and animation.
void CopyImageRectInto(MemoryImage& image, Image* source, const Rect& rect);

}  // namespace Tamo
