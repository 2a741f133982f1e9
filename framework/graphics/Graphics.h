#pragma once
// The drawing context: every picture the framework and the game show is drawn
// through one. It holds a destination image and a drawing state, and turns each
// call into one call of the destination's drawing operations with translated and
// clipped coordinates, so the images themselves never clip. On top of those it
// offers outlines, clipped lines, nine-part frames, cels, and text with colour
// codes and word wrapping.
#include <string>
#include <vector>

#include "framework/util/Color.h"
#include "framework/util/Rect.h"

namespace Tamo {

class Image;
class Font;

// The state a Graphics carries and PushState saves. Every field is copied by
// CopyState, the destination pointer included.
class GraphicsState {
public:
    void CopyState(const GraphicsState& other) { *this = other; }

    // Not owned; the placeholder image when the Graphics was made without one.
    Image* destination = nullptr;
    float translateX = 0.0f;
    float translateY = 0.0f;
    // Nothing in the program changes the scale; the scaled branches are kept so
    // the state means what it says.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float scaleOriginX = 0.0f;
    float scaleOriginY = 0.0f;
    // In destination pixels, unlike every coordinate the calls receive.
    Rect clipRect;
    // What no clip set later reaches out of: the destination, or the part of it a
    // draw pass repaints (see LimitClip).
    Rect clipLimit;
    Color color = Color(0, 0, 0, 255);
    // Not owned.
    Font* font = nullptr;
    int drawMode = 0;
    bool tintImages = false;
    bool quickStretch = false;
    bool colorCodes = true;
    // Stored for the widget manager; nothing reads either of these two.
    bool renderTargetHint = false;
    bool destinationIsRenderTarget = false;
};

class Graphics : public GraphicsState {
public:
    // Without an image the Graphics draws into the 0 x 0 placeholder: it measures
    // and changes nothing.
    explicit Graphics(Image* destination = nullptr);
    // The whole state; the copy starts with an empty state stack.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A heap copy; the caller owns it.
    Graphics* CreateCopy() const;
    void PushState();
    // Nothing when no state is saved.
    void PopState();

    void SetFont(Font* newFont) { font = newFont; }
    Font* GetFont() const { return font; }
    void SetColor(const Color& newColor) { color = newColor; }
    const Color& GetColor() const { return color; }
    void SetDrawMode(int mode) { drawMode = mode; }
    int GetDrawMode() const { return drawMode; }
    void SetTintImages(bool on) { tintImages = on; }
    bool GetTintImages() const { return tintImages; }
    void SetQuickStretch(bool on) { quickStretch = on; }
    void SetRenderTargetHint(bool on) { renderTargetHint = on; }
    // Widgets switch colour codes on around their coloured text and put the old
    // value back.
    void SetColorCodes(bool on) { colorCodes = on; }
    bool GetColorCodes() const { return colorCodes; }
    Image* GetDestination() const { return destination; }
    const Rect& GetClipRect() const { return clipRect; }

    void Translate(int dx, int dy);
    // The translated rectangle limited to the destination.
    void SetClipRect(int x, int y, int w, int h);
    void SetClipRect(const Rect& rect) { SetClipRect(rect.x, rect.y, rect.width, rect.height); }
    // The translated rectangle limited to the current clip: it can only shrink.
    void ClipRect(int x, int y, int w, int h);
    // Whether drawing inside the translated rectangle could change a pixel, with any
    // clip set later (which stays inside the limit, see LimitClip).
    bool CanReach(const Rect& area) const;
    // Keeps this and every later clip, also those set whole, inside `part` (in
    // destination pixels): a pass that repaints part of the screen draws nothing
    // outside it.
    void LimitClip(const Rect& part);

    void FillRect(int x, int y, int w, int h);
    void FillRect(const Rect& rect) { FillRect(rect.x, rect.y, rect.width, rect.height); }
    // An outline covering w + 1 by h + 1 pixels.
    void DrawRect(int x, int y, int w, int h);
    void DrawRect(const Rect& rect) { DrawRect(rect.x, rect.y, rect.width, rect.height); }
    void DimRect(int x, int y, int w, int h);
    void DrawLine(int x1, int y1, int x2, int y2);
    // Clips a translated line to the clip rectangle, last row and column included;
    // the ends come back with the smaller y first. False when nothing is left.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;
    // x and y reach the font untranslated: it draws back through this Graphics.
    void DrawString(const std::string& text, int x, int y);

    void DrawImage(Image* image, int x, int y);
    void DrawImageRegion(Image* image, int x, int y, const Rect& source);
    void DrawImageScaled(Image* image, int x, int y, int w, int h);
    void DrawImageScaledMirrored(Image* image, int x, int y, int w, int h);
    void DrawImageStretched(Image* image, const Rect& destRect, const Rect& source);
    // A frame picture cut in three by three: corners as they are, edges and centre
    // tiled at their source size.
    void DrawNinePatch(Image* image, const Rect& destRect, const Rect& source);
    void DrawNinePatchWhole(Image* image, const Rect& destRect);
    // Column is the cel across (a frame), row the cel down; a cel outside the
    // grid draws nothing.
    void DrawCel(Image* image, int x, int y, int column, int row);

    // Text with "^RRGGBB^" colour codes ("^oldclr^" goes back to oldColor, "^^" is a
    // caret); justification 0 centres and 1 right-aligns in width. Returns the
    // width. The colour stays as the last code left it.
    int DrawColoredText(const std::string& text, int x, int y, int width = -1,
                        int justification = -1, bool draw = true, int offset = 0, int length = -1,
                        int oldColor = -1);
    // length characters from offset, cut to the text; -1 when nothing is left.
    int DrawColoredTextPart(const std::string& text, int textSize, int offset, int length, int x,
                            int y, int width, int justification, int oldColor);
    // Word-wrapped coloured text from the first baseline below rect.y; a line
    // spacing of -1 is the font's. Returns the height used down to the last line's
    // bottom.
    int DrawWrappedText(const std::string& text, const Rect& rect, int lineSpacing = -1,
                        int justification = -1);
    int GetWrappedTextHeight(const std::string& text, int width, int lineSpacing = -1);

private:
    int TranslatedX(int x) const;
    int TranslatedY(int y) const;
    const Color& ImageColor() const;

    std::vector<GraphicsState> stateStack;
};

}  // namespace Tamo
