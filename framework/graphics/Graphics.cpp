/*
 * Turns drawing calls in local coordinates into calls on the destination image. Rectangles and
 * images are moved by the translation and cut to clipRect here, or passed on with clipRect where
 * stretching makes cutting impractical; text goes to the font, which draws back through the same
 * context. Nine-part frames and cels are built on DrawImageRegion, and wrapped text on
 * DrawColoredText. All calls share the inherited state, so clip, colour and font must be set
 * before the drawing that relies on them. clipRect stays inside clipLimit, which the methods here
 * only narrow, apart from PopState restoring an earlier one.
 */
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/Image.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/util/Globals.h"
#include "framework/util/StringHelpers.h"

namespace Tamo {

namespace {

// Translation sums are formed in double and truncated toward zero, so a half-pixel
// translation never pulls a coordinate across 0.
int Truncate(double value) {
    return static_cast<int>(value);
}

bool IsEmpty(const Rect& rect) {
    return rect.width <= 0 || rect.height <= 0;
}

// A character that is no digit counts as 0 in colour codes.
int HexDigit(char c) {
    const int value = HexDigitValue(c);
    return value < 0 ? 0 : value;
}

}  // namespace

Graphics::Graphics(Image* image) {
    destination = image != nullptr ? image : &PlaceholderImage;
    // Only an image the caller passed is written to; the shared placeholder keeps its value.
    if (image != nullptr)
        image->contentVersion = 0;
    // Both clips start as the whole destination, so a later SetClipRect can widen the clip again
    // up to this size but not past it.
    clipRect = Rect(0, 0, destination->Width(), destination->Height());
    clipLimit = clipRect;
    // Only a surface image can be the 3-D render target, and memory images never
    // are; the flag stays false until surface images exist.
    destinationIsRenderTarget = false;
}

Graphics::Graphics(const Graphics& other) : GraphicsState() {
    CopyState(other);
}

Graphics::~Graphics() = default;

Graphics* Graphics::CreateCopy() const {
    return new Graphics(*this);
}

// The cast saves just the GraphicsState part, so the stack is not copied into itself.
void Graphics::PushState() {
    stateStack.push_back(static_cast<const GraphicsState&>(*this));
}

// Restores every state field, clipLimit included, so a LimitClip made after the matching PushState
// is undone as well.
void Graphics::PopState() {
    if (stateStack.empty())
        return;
    CopyState(stateStack.back());
    stateStack.pop_back();
}

// Translation is a float, which holds whole numbers exactly only up to 2^24; adding in double
// keeps large coordinates exact. With translateX 2.5 and x -3 the sum -0.5 becomes 0, not -1.
int Graphics::TranslatedX(int x) const {
    return Truncate(static_cast<double>(translateX) + x);
}

int Graphics::TranslatedY(int y) const {
    return Truncate(static_cast<double>(translateY) + y);
}

// Without tinting, images are drawn with white instead of the current colour. The result may refer
// to this object's own color, so it follows later changes to it.
const Color& Graphics::ImageColor() const {
    return tintImages ? color : ColorWhite;
}

// Offsets add up over calls. clipRect is in destination pixels and does not move along, so a clip
// set earlier stays where it was.
void Graphics::Translate(int dx, int dy) {
    translateX = static_cast<float>(translateX + dx);
    translateY = static_cast<float>(translateY + dy);
}

// Cuts against clipLimit rather than the current clip, so unlike ClipRect it can also make the
// clip larger.
void Graphics::SetClipRect(int x, int y, int w, int h) {
    clipRect = Rect::OverlapRect(Rect(TranslatedX(x), TranslatedY(y), w, h), clipLimit);
}

void Graphics::LimitClip(const Rect& part) {
    // The limit is narrowed first because the clip is then cut to the new limit, which keeps
    // clipRect inside clipLimit.
    clipLimit = Rect::OverlapRect(part, clipLimit);
    clipRect = Rect::OverlapRect(clipRect, clipLimit);
}

bool Graphics::CanReach(const Rect& area) const {
    return !IsEmpty(Rect::OverlapRect(
        Rect(TranslatedX(area.x), TranslatedY(area.y), area.width, area.height), clipLimit));
}

void Graphics::ClipRect(int x, int y, int w, int h) {
    clipRect = Rect::OverlapRect(Rect(TranslatedX(x), TranslatedY(y), w, h), clipRect);
}

void Graphics::FillRect(int x, int y, int w, int h) {
    if (color.alpha == 0)
        return;
    Rect clipped = Rect::OverlapRect(Rect(TranslatedX(x), TranslatedY(y), w, h), clipRect);
    if (IsEmpty(clipped))
        return;
    destination->FillRect(clipped, color, drawMode);
}

// The fast path is taken only when the whole outline lies inside the clip, since the destination's
// DrawRect gets no clip. The right column is x + w and the bottom row y + h, hence the extra pixel
// each way.
void Graphics::DrawRect(int x, int y, int w, int h) {
    if (color.alpha == 0)
        return;
    int dx = TranslatedX(x);
    int dy = TranslatedY(y);
    Rect covered(dx, dy, w + 1, h + 1);
    if (Rect::OverlapRect(covered, clipRect) == covered) {
        destination->DrawRect(Rect(dx, dy, w, h), color, drawMode);
        return;
    }
    // Partly outside: the four sides go through FillRect, which clips each.
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    // The side columns leave out the top and bottom rows, so no pixel of an outline with w and h
    // of at least 1 is blended twice. For w 3 and h 2 that is 4 + 4 + 1 + 1 = 10 pixels.
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::DimRect(int x, int y, int w, int h) {
    Rect clipped = Rect::OverlapRect(Rect(TranslatedX(x), TranslatedY(y), w, h), clipRect);
    if (IsEmpty(clipped))
        return;
    destination->DimRect(clipped);
}

// Works in two passes: the ends are ordered by x and cut at left and right, then ordered by y and
// cut at top and bottom. A vertical line never reaches the division by x2 - x1, because if one end
// is outside so is the other and the method returns first; the same holds for level lines in the
// second pass.
bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const {
    const double left = clipRect.x;
    const double right = static_cast<double>(clipRect.x) + clipRect.width;
    const double top = clipRect.y;
    const double bottom = static_cast<double>(clipRect.y) + clipRect.height;

    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (left > x1) {
        if (left > x2)
            return false;
        // y1 is worked out from the old x1, so x1 must be moved last. With left 0, a line from
        // (-5, 0) to (5, 10) gets y1 = 0 + 10 / 10 * 5 = 5.
        y1 = y1 + (y2 - y1) / (x2 - x1) * (left - x1);
        x1 = left;
    }
    if (right <= x2) {
        if (right <= x1)
            return false;
        // right is one past the last column, so the end is moved to right - 1. With right 10, a
        // line from (5, 0) to (15, 10) gets y2 = 10 + 1 * (9 - 15) = 4 at x 9.
        y2 = y2 + (y2 - y1) / (x2 - x1) * (right - 1 - x2);
        x2 = right - 1;
    }

    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (top > y1) {
        if (top > y2)
            return false;
        x1 = x1 + (x2 - x1) / (y2 - y1) * (top - y1);
        y1 = top;
    }
    if (bottom <= y2) {
        if (bottom <= y1)
            return false;
        x2 = x2 + (x2 - x1) / (y2 - y1) * (bottom - 1 - y2);
        y2 = bottom - 1;
    }
    return true;
}

// The ends stay in double, so a fractional translation reaches the destination without the
// truncation used for rectangles.
void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    double ax = x1 + static_cast<double>(translateX);
    double ay = y1 + static_cast<double>(translateY);
    double bx = x2 + static_cast<double>(translateX);
    double by = y2 + static_cast<double>(translateY);
    if (!ClipLine(ax, ay, bx, by))
        return;
    destination->DrawLine(ax, ay, bx, by, color, drawMode);
}

void Graphics::DrawString(const std::string& text, int x, int y) {
    if (font == nullptr)
        return;
    font->DrawString(*this, x, y, text, color, clipRect);
}

void Graphics::DrawImage(Image* image, int x, int y) {
    // The scaled case is left to DrawImageRegion, so the scale is applied in one place.
    if (scaleX != 1.0f || scaleY != 1.0f) {
        DrawImageRegion(image, x, y, Rect(0, 0, image->Width(), image->Height()));
        return;
    }
    int dx = TranslatedX(x);
    int dy = TranslatedY(y);
    Rect clipped = Rect::OverlapRect(Rect(dx, dy, image->Width(), image->Height()), clipRect);
    if (IsEmpty(clipped))
        return;
    // What the clip cuts off on the left or top is skipped in the source too. An image 10 wide at
    // dx -3 with the clip starting at 0 is drawn at 0 from source column 3, 7 wide.
    destination->DrawImage(image, clipped.x, clipped.y,
                           Rect(clipped.x - dx, clipped.y - dy, clipped.width, clipped.height),
                           ImageColor(), drawMode);
}

void Graphics::DrawImageRegion(Image* image, int x, int y, const Rect& source) {
    // The image routines trust their source rectangle, so one reaching outside the
    // image, on either side, is refused here.
    if (source.x < 0 || source.y < 0 || source.x + source.width > image->Width() ||
        source.y + source.height > image->Height())
        return;
    int dx = TranslatedX(x);
    int dy = TranslatedY(y);
    if (scaleX == 1.0f && scaleY == 1.0f) {
        Rect clipped = Rect::OverlapRect(Rect(dx, dy, source.width, source.height), clipRect);
        if (IsEmpty(clipped))
            return;
        destination->DrawImage(image, clipped.x, clipped.y,
                               Rect(source.x + clipped.x - dx, source.y + clipped.y - dy,
                                    clipped.width, clipped.height),
                               ImageColor(), drawMode);
        return;
    }
    // Scaling is about scaleOrigin: the distance from it is multiplied, and the origin is added
    // back below.
    float scaledX = static_cast<float>((dx - scaleOriginX) * scaleX);
    float scaledY = static_cast<float>((dy - scaleOriginY) * scaleY);
    float scaledW = static_cast<float>(source.width * scaleX);
    float scaledH = static_cast<float>(source.height * scaleY);
    // The position is rounded down and the size up, so the scaled picture's size is not cut short
    // by a fraction. With scale 1.5 and origin 0, dx 3 and width 5 give 4.5 and 7.5, so the target
    // starts at 4 and is 8 wide.
    Rect destRect(Truncate(std::floor(scaledX) + scaleOriginX),
                  Truncate(std::floor(scaledY) + scaleOriginY), Truncate(std::ceil(scaledW)),
                  Truncate(std::ceil(scaledH)));
    // The clip is passed on instead of cutting the source, since a clipped edge may fall within a
    // source pixel once scaled.
    destination->DrawImageStretched(image, destRect, source, clipRect, ImageColor(), drawMode,
                                    quickStretch);
}

// Stretches the whole image to w by h; scaleX and scaleY play no part here, only the translation
// and the clip.
void Graphics::DrawImageScaled(Image* image, int x, int y, int w, int h) {
    destination->DrawImageStretched(image, Rect(TranslatedX(x), TranslatedY(y), w, h),
                                    Rect(0, 0, image->Width(), image->Height()), clipRect,
                                    ImageColor(), drawMode, quickStretch);
}

void Graphics::DrawImageScaledMirrored(Image* image, int x, int y, int w, int h) {
    destination->DrawImageStretchedMirrored(image, Rect(TranslatedX(x), TranslatedY(y), w, h),
                                            Rect(0, 0, image->Width(), image->Height()), clipRect,
                                            ImageColor(), drawMode, quickStretch);
}

void Graphics::DrawImageStretched(Image* image, const Rect& destRect, const Rect& source) {
    destination->DrawImageStretched(
        image,
        Rect(TranslatedX(destRect.x), TranslatedY(destRect.y), destRect.width, destRect.height),
        source, clipRect, ImageColor(), drawMode, quickStretch);
}

void Graphics::DrawNinePatch(Image* image, const Rect& dest, const Rect& source) {
    if (source.width <= 0 || source.height <= 0)
        return;
    // The middle part takes what the division leaves: a source 10 wide is cut into 3, 4 and 3. A
    // positive width makes mw at least 1, so the divisions below cannot be by zero; a width of 1
    // or 2 gives empty corners.
    const int cw = source.width / 3;
    const int ch = source.height / 3;
    const int mw = source.width - 2 * cw;
    const int mh = source.height - 2 * ch;
    const int right = dest.x + dest.width - cw;
    const int bottom = dest.y + dest.height - ch;
    // Rounds up the number of tiles needed between the corners. For a target 21 wide with cw 3 and
    // mw 4 this is 18 / 4 = 4 tiles, covering the 15 pixels with 1 to be cut off. When the corners
    // leave no room the count is not positive and the loops do nothing.
    const int columns = (dest.width + mw - 2 * cw - 1) / mw;
    const int rows = (dest.height + mh - 2 * ch - 1) / mh;

    DrawImageRegion(image, dest.x, dest.y, Rect(source.x, source.y, cw, ch));
    DrawImageRegion(image, right, dest.y, Rect(source.x + cw + mw, source.y, cw, ch));
    DrawImageRegion(image, dest.x, bottom, Rect(source.x, source.y + ch + mh, cw, ch));
    DrawImageRegion(image, right, bottom, Rect(source.x + cw + mw, source.y + ch + mh, cw, ch));

    // Each run of tiles is cut by its own clip, so the last tile never spills over
    // the corner that follows it.
    Graphics edges(*this);
    edges.ClipRect(dest.x + cw, dest.y, dest.width - 2 * cw, dest.height);
    for (int i = 0; i < columns; ++i) {
        edges.DrawImageRegion(image, dest.x + cw + i * mw, dest.y,
                              Rect(source.x + cw, source.y, mw, ch));
        edges.DrawImageRegion(image, dest.x + cw + i * mw, bottom,
                              Rect(source.x + cw, source.y + ch + mh, mw, ch));
    }

    Graphics sides(*this);
    sides.ClipRect(dest.x, dest.y + ch, dest.width, dest.height - 2 * ch);
    for (int j = 0; j < rows; ++j) {
        sides.DrawImageRegion(image, dest.x, dest.y + ch + j * mh,
                              Rect(source.x, source.y + ch, cw, mh));
        sides.DrawImageRegion(image, right, dest.y + ch + j * mh,
                              Rect(source.x + cw + mw, source.y + ch, cw, mh));
    }

    Graphics centre(*this);
    centre.ClipRect(dest.x + cw, dest.y + ch, dest.width - 2 * cw, dest.height - 2 * ch);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j)
            centre.DrawImageRegion(image, dest.x + cw + i * mw, dest.y + ch + j * mh,
                                   Rect(source.x + cw, source.y + ch, mw, mh));
    }
}

void Graphics::DrawNinePatchWhole(Image* image, const Rect& destRect) {
    DrawNinePatch(image, destRect, Rect(0, 0, image->Width(), image->Height()));
}

void Graphics::DrawCel(Image* image, int x, int y, int column, int row) {
    const int columns = image->celColumns;
    const int rows = image->celRows;
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return;
    // CelRect takes the row first, the reverse of this method's order.
    DrawImageRegion(image, x, y, image->CelRect(row, column));
}

// Gathers plain characters in pending and draws them as one run whenever a colour code ends it,
// moving right by each run's measured width. With draw false it only measures and leaves color
// alone.
int Graphics::DrawColoredText(const std::string& text, int x, int y, int width, int justification,
                              bool draw, int offset, int length, int oldColor) {
    if (oldColor == -1)
        oldColor = static_cast<int>(color.ToArgb());
    if (draw && (justification == 0 || justification == 1)) {
        // Measures first by calling itself with draw false and justification -1, so it goes one
        // level deep. For width 100 and text 40 wide, x moves by 30 when centred and by 60 when
        // right-aligned; text wider than width moves left.
        int measured = DrawColoredText(text, x, y, width, -1, false, offset, length, oldColor);
        x += justification == 0 ? (width - measured) / 2 : width - measured;
    }

    const int size = static_cast<int>(text.size());
    if (offset < 0)
        offset = 0;
    // Signed throughout: a text shorter than a code must not wrap the comparison
    // below into "room enough".
    const int end = (length < 0 || offset + length > size) ? size : offset + length;
    std::string pending;
    int runningWidth = 0;
    for (int i = offset; i < end; ++i) {
        const char c = text[static_cast<size_t>(i)];
        if (c != '^' || !colorCodes) {
            pending += c;
            continue;
        }
        if (i + 1 < end && text[static_cast<size_t>(i) + 1] == '^') {
            pending += '^';
            ++i;
            continue;
        }
        // A full code takes eight characters, from i to i + 7. If fewer remain, the text ends
        // here: the caret and what follows are neither drawn nor measured, while the run before it
        // still is.
        if (i > end - 8)
            break;
        uint32_t newColor = 0;
        if (text[static_cast<size_t>(i) + 1] == 'o') {
            // Another word starting with 'o' leaves newColor at 0, which is black.
            if (text.compare(static_cast<size_t>(i) + 1, 6, "oldclr") == 0)
                newColor = static_cast<uint32_t>(oldColor);
        } else {
            // Each digit shifts the earlier ones up by four bits, so "ff8000" ends as 0xFF8000:
            // red 255, green 128, blue 0.
            for (int k = 1; k <= 6; ++k)
                newColor = (newColor << 4) |
                           static_cast<uint32_t>(HexDigit(text[static_cast<size_t>(i + k)]));
        }
        if (draw) {
            // The run must be drawn before color changes, as it belongs to the previous colour.
            // The new colour keeps the current alpha, since codes carry none.
            DrawString(pending, x + runningWidth, y);
            color = Color(static_cast<int>((newColor >> 16) & 0xFF),
                          static_cast<int>((newColor >> 8) & 0xFF),
                          static_cast<int>(newColor & 0xFF), color.alpha);
        }
        if (font != nullptr)
            runningWidth += font->StringWidth(pending);
        pending.clear();
        // Skips the rest of the code; the loop's own step makes it eight.
        i += 7;
    }
    if (draw)
        DrawString(pending, x + runningWidth, y);
    return runningWidth + (font != nullptr ? font->StringWidth(pending) : 0);
}

int Graphics::DrawColoredTextPart(const std::string& text, int textSize, int offset, int length,
                                  int x, int y, int width, int justification, int oldColor) {
    // With textSize 10 and offset 8, a length of 5 becomes 2; at offset 10 nothing is left and -1
    // is returned. A negative length passes this test and means the rest of the text.
    if (offset + length > textSize) {
        length = textSize - offset;
        if (length <= 0)
            return -1;
    }
    return DrawColoredText(text, x, y, width, justification, true, offset, length, oldColor);
}

// Measures character by character until a line is too wide, draws it up to the last space or
// newline, then starts measuring again at the next line's first character. Colour codes change
// color for the lines drawn after them too, so the starting colour is saved here and put back at
// the end.
int Graphics::DrawWrappedText(const std::string& text, const Rect& rect, int lineSpacing,
                              int justification) {
    if (font == nullptr)
        return 0;
    const Color savedColor = color;
    uint32_t packed = savedColor.ToArgb();
    // An opaque start colour packed as 0xFFRRGGBB would read as "none given" (-1)
    // for white; opaque colours carry a zero alpha byte instead.
    if (savedColor.alpha == 255)
        packed &= 0x00FFFFFF;
    const int oldColor = static_cast<int>(packed);

    int yOffset = font->Ascent() - font->AscentPadding();
    if (lineSpacing == -1)
        lineSpacing = font->LineSpacing();

    const int size = static_cast<int>(text.size());
    int i = 0;
    int lineStart = 0;
    int lineWidth = 0;
    int lastBreak = -1;
    char previous = 0;
    char lastLookedAt = 0;

    // yOffset is captured by reference, so each call draws at the baseline of the current line.
    auto drawLine = [&](int from, int count) {
        DrawColoredTextPart(text, size, from, count, rect.x, rect.y + yOffset, rect.width,
                            justification, oldColor);
    };

    while (i < size) {
        char c = text[static_cast<size_t>(i)];
        lastLookedAt = c;
        if (colorCodes && c == '^' && i + 1 < size) {
            if (text[static_cast<size_t>(i) + 1] == '^') {
                // Moves to the second caret, so an escaped pair is measured as the single caret
                // that gets drawn.
                ++i;
            } else {
                // A code is measured as nothing. A name may end in a caret, so the
                // skip stops at the text's end rather than past it.
                i = std::min(i + 8, size);
                continue;
            }
        }
        if (c == ' ') {
            lastBreak = i;
        } else if (c == '\n') {
            lastBreak = i;
            // Makes the line too wide on purpose, so a newline takes the same path as an overflow,
            // with itself as the break.
            lineWidth = rect.width + 1;
        }
        lineWidth += font->CharAdvance(c, previous);
        previous = c;
        if (lineWidth <= rect.width) {
            ++i;
            continue;
        }

        if (lastBreak == -1) {
            if (i == lineStart) {
                // One character wider than the whole line: it takes the line alone,
                // or the next line would start on it again and never end.
                drawLine(lineStart, 1);
                lineStart = i + 1;
            } else {
                drawLine(lineStart, i - lineStart);
                lineStart = i;
            }
        } else {
            int baseline = Truncate(static_cast<double>(translateY) + rect.y + yOffset);
            // Lines away from the clip are skipped but still counted in the height. The baseline
            // may lie up to one line spacing below the clip, because letters rise above it.
            if (baseline >= clipRect.y && baseline < clipRect.y + clipRect.height + lineSpacing)
                drawLine(lineStart, lastBreak - lineStart);
            lineStart = lastBreak + 1;
            // Spaces after a wrapped line are dropped so the next line starts with a word; after a
            // newline they are kept as indentation.
            if (text[static_cast<size_t>(lastBreak)] != '\n') {
                while (lineStart < size && text[static_cast<size_t>(lineStart)] == ' ')
                    ++lineStart;
            }
        }
        // Characters after the break were measured for the old line, so they are measured again
        // for the new one.
        i = lineStart;
        yOffset += lineSpacing;
        lastBreak = -1;
        lineWidth = 0;
        previous = 0;
    }

    if (lineStart < size) {
        drawLine(lineStart, size - lineStart);
        // Keeps yOffset one line spacing past the last line, as the return value expects.
        yOffset += lineSpacing;
    } else if (lastLookedAt == '\n') {
        yOffset += lineSpacing;
    }

    color = savedColor;
    // Takes back the extra spacing and adds the descent. With a first baseline of 8, spacing 14
    // and descent 3, two lines leave yOffset at 36 and give 36 - 14 + 3 = 25.
    return yOffset - lineSpacing + font->Descent();
}

// Runs the real wrapping on a context without an image, so measured and drawn heights come from
// the same code. Only the font is handed over; the rest is default state.
int Graphics::GetWrappedTextHeight(const std::string& text, int width, int lineSpacing) {
    Graphics measuring;
    measuring.SetFont(font);
    return measuring.DrawWrappedText(text, Rect(0, 0, width, 0), lineSpacing, -1);
}

}  // namespace Tamo
