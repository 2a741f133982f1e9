#pragma once
// The Direct3D renderer: draws the screen image's operations through the software
// 3-D device of platform/render3d, each image as a grid of power-of-two texture
// pieces (TexturePieceSet). The display owns one; it attaches at the end of a 3-D
// set-up, ends the frame before every presentation and releases everything with
// the display. The renderer's last failure is the program's Direct3DErrorText
// (framework/util/Globals.h), also written to the setting "Test3D\RuntimeError".
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/Image.h"
#include "framework/util/Color.h"
#include "framework/util/Matrix3.h"
#include "framework/util/Point.h"
#include "framework/util/Rect.h"
#include "platform/display/DirectDraw.h"
#include "platform/render3d/Direct3D.h"

namespace Tamo {

class DDInterface;
class MemoryImage;

// A texel layout, as bits so a set of them fits in one int.
enum TextureFormatKind : int {
    TEXTURE_KIND_NONE = 0,
    TEXTURE_KIND_A8R8G8B8 = 1,
    TEXTURE_KIND_A4R4G4B4 = 2,
    TEXTURE_KIND_R5G6B5 = 4,
    TEXTURE_KIND_PALETTE8 = 8,
};

// The device's vertex: x, y, z, rhw, diffuse, specular, u, v (format 0x1C4).
using TexturedVertex = Platform::Render3D::TLVertex;

// A growable vertex array with room for 100 inside (clipped polygons need no heap).
class TexturedVertexList {
public:
    TexturedVertexList() = default;
    TexturedVertexList(const TexturedVertexList& other) { *this = other; }
    TexturedVertexList& operator=(const TexturedVertexList& other);
    void Add(const TexturedVertex& v);
    void Clear() { count = 0; }
    int Count() const { return count; }
    TexturedVertex& operator[](int i) { return Data()[i]; }
    const TexturedVertex& operator[](int i) const { return Data()[i]; }
    TexturedVertex* Data() { return heap.empty() ? inside : heap.data(); }
    const TexturedVertex* Data() const { return heap.empty() ? inside : heap.data(); }
    // Coordinate by number: 0 x, 1 y, 2 z, 3 u, 4 v, else 0.
    static float Coordinate(const TexturedVertex& v, int which);

private:
    TexturedVertex inside[100];
    std::vector<TexturedVertex> heap;
    int count = 0;
    int capacity = 100;
};

struct TexturePiece {
    Platform::Display::Surface* surface = nullptr;  // owned
    int width = 64;
    int height = 64;
};

// The texture data of one image: its pieces in row-major order.
struct TexturePieceSet {
    TexturePieceSet() = default;
    ~TexturePieceSet();
    TexturePieceSet(const TexturePieceSet&) = delete;
    TexturePieceSet& operator=(const TexturePieceSet&) = delete;

    void ReleasePieces();
    void Layout(MemoryImage* image);

    // The part of the piece under source point (sx, sy) for a wanted size (w, h),
    // which becomes the part's size; its texture coordinates come out too.
    Platform::Display::Surface* PieceAt(int sx, int sy, int& w, int& h, float& left, float& top,
                                        float& right, float& bottom) const;

    std::vector<TexturePiece> pieces;
    Platform::Display::Palette* palette = nullptr;  // owned
    int sourceWidth = 0;
    int sourceHeight = 0;
    int columns = 0;
    int rows = 0;
    int pieceWidth = 64;
    int pieceHeight = 64;
    int changeCount = 0;
    float uScale = 1.0f;
    float vScale = 1.0f;
    int kind = TEXTURE_KIND_NONE;
    int flags = 0;
};

class D3DInterface {
public:
    using Surface = Platform::Display::Surface;
    using Result = Platform::Display::Result;

    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    virtual bool AttachToDisplay(DDInterface* display);
    virtual bool BeginFrame();
    virtual void EndFrame();
    // Ends the open scene so that text can go over it; a failure of this frame
    // stays for the presentation to see.
    void EndFrameForText();
    virtual void ReleaseAll();
    // True when result is a failure: the 3-D error text and "Test3D\RuntimeError"
    // then hold description + ": " + its name.
    bool ReportD3DError(const char* description, Result result);
    void SetTextureFilter(bool linear);

    // Texture set of an image.
    virtual bool PrepareImageTextures(Image* image);
    // Reads the image's pixels back from its textures into width x height words.
    virtual bool ReadTexturesBack(Image* image, uint32_t* words);
    virtual void DropImageTextures(Image* image);
    // The piece size for a width and height under the device's limits.
    static void ChoosePieceSize(int width, int height, bool powerOfTwo, int flags, int& pieceWidth,
                                int& pieceHeight);
    static int ClassifyTextureFormat(const Platform::Display::PixelFormat& format);
    static Platform::Display::PixelFormat FormatOfKind(int kind);

    // Drawing: each begins the frame first and draws nothing when it cannot.
    virtual void DrawImage(Image* image, float x, float y, const Rect& source, const Color& color,
                           DrawMode mode, bool linear);
    virtual void DrawImageMirrored(Image* image, float x, float y, const Rect& source,
                                   const Color& color, DrawMode mode);
    virtual void DrawImageClipped(Image* image, float x, float y, const Rect& source,
                                  const Rect& clip, const Color& color, DrawMode mode);
    // clip may be null (none).
    virtual void DrawImageStretched(Image* image, const Rect& dest, const Rect& source,
                                    const Rect* clip, const Color& color, DrawMode mode, bool fast,
                                    bool mirrored);
    virtual void DrawImageRotated(Image* image, float x, float y, const Rect& source,
                                  const Color& color, DrawMode mode, float centerX, float centerY,
                                  const Rect* clip, double angle);
    virtual void DrawImageTransformed(Image* image, const Rect* clip, const Color& color,
                                      DrawMode mode, const Rect& source, const Matrix3& transform,
                                      bool linear, float x, float y, bool centred);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                          DrawMode mode);
    virtual void FillRect(const Rect& rect, const Color& color, DrawMode mode);
    // points: count (x, y) pairs; clip may be null.
    virtual void FillPolygon(const Point* points, int count, const Rect* clip, const Color& color,
                             DrawMode mode, int offsetX, int offsetY);
    virtual void DrawTexturedTriangles(Image* image, const TriangleVertex* triangles, int count,
                                       const Color& color, DrawMode mode, float offsetX,
                                       float offsetY, bool linear);

    // Polygon clipping (the vertices of a convex polygon).
    void DrawClippedPolygon(const Rect& clip, const TexturedVertexList& vertices);
    static void ClipPolygonToMin(const TexturedVertexList& input, int coordinate, float bound,
                                 TexturedVertexList& output);
    static void ClipPolygonToMax(const TexturedVertexList& input, int coordinate, float bound,
                                 TexturedVertexList& output);
    static TexturedVertex InterpolateVertex(const TexturedVertex& a, const TexturedVertex& b,
                                            float t);
    static void ClipToTextureRange(TexturedVertexList& vertices);
    static uint32_t PackColor(const Color& color);

    // Process-wide state shared by every renderer.
    static int minTextureWidth, minTextureHeight, maxTextureWidth, maxTextureHeight;
    static int maxTextureAspect;
    static int supportedFormats;
    static bool textureFilter;
    static bool renderTargetFailed;

    Platform::Window::WindowHandle window = 0;
    Platform::Display::DirectDraw* directDraw7 = nullptr;  // borrowed
    Surface* drawSurface = nullptr;                        // one reference owned
    Platform::Render3D::Direct3D* direct3D = nullptr;      // owned
    Platform::Render3D::Device* device = nullptr;          // owned
    Platform::Render3D::Viewport viewport;
    bool sceneOpen = false;
    std::set<Image*> texturedImages;
    std::vector<Matrix3> transformStack;
    DDInterface* display = nullptr;

private:
    void ApplyDrawMode(DrawMode mode);
    bool BuildIfStale(MemoryImage* image, TexturePieceSet& set);
    bool Build(MemoryImage* image, TexturePieceSet& set);
    Surface* CreateTextureSurface(int width, int height, int kind);
    void UploadTexturePiece(MemoryImage* image, Surface* piece, int x, int y, int width, int height,
                            int kind);
    void DrawPieces(TexturePieceSet& set, float x, float y, const Rect& source, uint32_t color);
    void DrawPiecesTransformed(TexturePieceSet& set, const Matrix3& m, const Rect* clip,
                               const Rect& source, uint32_t color, float x, float y, bool centred);
    void DrawPieceTriangles(TexturePieceSet& set, const TriangleVertex* triangles, int count,
                            uint32_t color, float offsetX, float offsetY);
    // The last text written to the setting, so a failing loop writes it once.
    std::string lastWrittenError;
    bool endingForText = false;
};

// The renderer of a display.
D3DInterface* RendererOf(DDInterface* display);

}  // namespace Tamo
