/*
 * Shows a framed tip with a pointer once the mouse has rested, and takes it down when its time is
 * up or the mouse moves on to something else. Update asks the screen's GetToolTip for the text at
 * the mouse; a new text goes through BuildToolTip into LayOut, which breaks it into lines and
 * fixes the box, the anchor and the display time. QueueToolTip and PaintOverlay come later and
 * take lines and box as they were stored. An empty first line marks a tip as taken down, while
 * currentText may still hold its text.
 */
#include "game/widgets/HovToolTipScreen.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/widgets/WidgetManager.h"
#include "game/widgets/HovScreenCover.h"
#include "game/widgets/PlaceKeeping.h"

namespace {

// The mouse rests once this many updates have passed since its last move.
constexpr int64_t kRestUpdates = 20;
// Every tip stays this long; long tips get more (see LayOut).
constexpr int64_t kDisplayUpdates = 200;

const Tamo::Color kPointerEdge(15, 69, 122);
const Tamo::Color kPointerCore(10, 184, 255);
const Tamo::Color kTextColor(255, 255, 255);

// A null font measures everything as 0, so nothing wraps without a font and the layout still runs
// through.
int Width(const Tamo::Font* font, const std::string& text) {
    return font != nullptr && !text.empty() ? font->StringWidth(text) : 0;
}

// A line break at i: a newline, or (for the heading search and the wrap width) the
// two characters backslash and "n". Returns its length, 0 when there is none.
size_t BreakAt(const std::string& text, size_t i) {
    if (text[i] == '\n')
        return 1;
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
        return 2;
    return 0;
}

// The position and length of the first break at or after from; npos when none.
size_t FindBreak(const std::string& text, size_t from, size_t& length) {
    for (size_t i = from; i < text.size(); ++i) {
        length = BreakAt(text, i);
        if (length != 0)
            return i;
    }
    length = 0;
    return std::string::npos;
}

// The width the lines wrap at, from the heading line and the text's breaks.
int WrapWidth(const Tamo::Font* font, const std::string& full) {
    // With a heading the wrap width follows the heading, unless the rest, measured as one string,
    // is over 1.7 times as wide. A heading of 120 with a rest of 400 gives 200; a heading of 200
    // with a rest of 300 gives 200, its own width.
    const size_t headingMark = full.find("\\h");
    if (headingMark != std::string::npos) {
        const size_t start = headingMark + 2;
        size_t breakLength = 0;
        const size_t end = FindBreak(full, start, breakLength);
        const std::string heading =
            full.substr(start, end == std::string::npos ? end : end - start);
        const int h = Width(font, heading);
        if (h > 0) {
            const std::string rest =
                end == std::string::npos ? std::string() : full.substr(end + breakLength);
            if (1.7 * h < Width(font, rest))
                return h < 150 ? 200 : h + 50;
            return h;
        }
    }
    int wrap = 300;
    size_t breakLength = 0;
    const size_t first = FindBreak(full, 0, breakLength);
    if (first == std::string::npos)
        return wrap;
    // The search start is worked out before the call overwrites breakLength, so one variable can
    // serve both breaks.
    const size_t second = FindBreak(full, first + breakLength, breakLength);
    if (second == std::string::npos)
        return wrap;
    // Only the text after the second break counts here. It is split into two, three or at most
    // four lines plus 50 pixels of slack: 700 gives 400, which is too wide, then 283, which is
    // taken.
    const int w = Width(font, full.substr(second + breakLength));
    if (w > 300) {
        wrap = w / 2 + 50;
        if (wrap > 300)
            wrap = w / 3 + 50;
        if (wrap > 300)
            wrap = w / 4 + 50;
    }
    return std::max(wrap, 200);
}

}  // namespace

// The host may be null: the methods here check it and then go without heading, font and area size.
HovToolTipScreen::HovToolTipScreen(HovToolTipHost* host) : toolTipHost(host) {
    HovScreenCover::CoverOverlaysBeneath(*this);
}

void HovToolTipScreen::AddChild(Tamo::Widget* child) {
    HovPlaceKeeping::AddChild(*this, child);
}

void HovToolTipScreen::RemoveChild(Tamo::Widget* child) {
    HovPlaceKeeping::RemoveChild(*this, child);
}

bool HovToolTipScreen::GetToolTip(int, int, std::string&, int&, bool&) {
    return false;
}

void HovToolTipScreen::QueueToolTip(int priority) {
    if (HasToolTip())
        QueueOverlay(priority);
}

// Emptying the first line is enough to mark the tip as gone. currentText stays, so Update can tell
// that the same text has already been shown.
void HovToolTipScreen::TakeDownShownTip() {
    if (lines[0].empty())
        return;
    lines[0].clear();
    Invalidate();
}

// Unlike TakeDownShownTip this also forgets the text and the active state, so the same tip can be
// built again at the next Update with a resting mouse.
void HovToolTipScreen::HideToolTip() {
    if (!HasToolTip())
        return;
    currentText.clear();
    lines[0].clear();
    active = false;
    Invalidate();
}

// Note the order, right before left. LayOut keeps the box 4 pixels inside these bounds; a tip
// already laid out does not move.
void HovToolTipScreen::SetToolTipBounds(int right, int left) {
    rightBound = right;
    leftBound = left;
}

void HovToolTipScreen::FillWindow() {
    const Tamo::Point area =
        toolTipHost != nullptr ? toolTipHost->GetDrawingAreaSize() : Tamo::Point();
    SetBounds(0, 0, area.x, area.y);
}

// Centres across the drawing area only, the top stays at 0: an 800 wide background in a 1000 wide
// area starts at x 100. Without a background the bounds stay as they are.
void HovToolTipScreen::CenterOnBackground(const Tamo::Image* background) {
    if (background == nullptr)
        return;
    const Tamo::Point area =
        toolTipHost != nullptr ? toolTipHost->GetDrawingAreaSize() : Tamo::Point();
    SetBounds((area.x - background->Width()) / 2, 0, background->Width(), background->Height());
}

void HovToolTipScreen::Update() {
    Tamo::Widget::Update();
    Tamo::WidgetManager* widgetManager = Manager();
    if (widgetManager == nullptr)
        return;
    // In 64 bits: both counts start at -2147483647, where the differences overflow.
    const int64_t count = widgetManager->updateCount;
    // Four cases follow: at rest a text is looked up and shown, or taken down after its time; in
    // motion a shown tip stays only while the mouse is still over the same text.
    const bool resting = count - int64_t{widgetManager->lastMouseMoveStep} > kRestUpdates;
    const bool inWindow = count < int64_t{startUpdate} + extraTime + kDisplayUpdates;
    if (!resting && !active)
        return;
    // The text of a tip whose time ran out is kept here. Resting over the same text again
    // therefore does not bring it back; resting over another text or over none does away with the
    // memory.
    if (!resting && (currentText.empty() || !inWindow)) {
        lines[0].clear();
        active = false;
        Invalidate();
        return;
    }
    if (resting && active && !inWindow) {
        // Active stays set and the text remembered: the tip does not come back while
        // the mouse stays over it.
        TakeDownShownTip();
        return;
    }

    // x becomes relative to the screen, as the box is. y is used unshifted, which fits the top
    // position 0 that FillWindow and CenterOnBackground set.
    const int mouseX = widgetManager->mouseX - GetScreenPosition().x;
    const int mouseY = widgetManager->mouseY;
    std::string text;
    // Some overrides answer true without setting these.
    int heading = -1;
    bool below = true;
    const bool found = GetToolTip(mouseX, mouseY, text, heading, below);
    if (!resting) {
        if (found && text == currentText)
            return;
        lines[0].clear();
        active = false;
        Invalidate();
        // A different text is forgotten, so that it shows after the next rest.
        currentText.clear();
        return;
    }
    // Set even when nothing was found, so that the next move passes the early return above and
    // resets the state.
    active = true;
    if (!found) {
        currentText.clear();
        TakeDownShownTip();
    } else if (text != currentText) {
        startUpdate = widgetManager->updateCount;
        BuildToolTip(mouseX, mouseY, text, heading, below);
    }
}

// Takes the anchor afresh for each tip, because LayOut shifts anchorY by 2 and would shift it
// again on a second run. headingLine is reset since LayOut sets it only where it meets a heading
// mark.
void HovToolTipScreen::BuildToolTip(int x, int y, const std::string& text, int heading,
                                    bool below) {
    Invalidate();
    headingLine = -1;
    anchorX = x;
    anchorY = y;
    currentText = text;
    LayOut(heading, below);
}

// Fills the lines greedily, trying the current line anew at each blank, newline and the end of the
// text. Then it derives the box size from the lines, its place from the anchor and bounds, and the
// extra display time from the line count.
void HovToolTipScreen::LayOut(int heading, bool below) {
    const Tamo::Font* font = toolTipHost != nullptr ? toolTipHost->GetToolTipFont() : nullptr;
    std::string full;
    if (heading != -1 && toolTipHost != nullptr)
        full = toolTipHost->GetToolTipHeading(heading);
    full += currentText;
    const int wrap = WrapWidth(font, full);

    for (std::string& line : lines)
        line.clear();
    int line = 0;
    size_t start = 0;
    // The last break: just before the start at first (so one past it is the start).
    size_t lastBreak = start - 1;
    int widest = 0;
    bool balanced = false;
    const size_t n = full.size();
    for (size_t here = 0; here <= n; ++here) {
        // The mark is two characters: the step here and the loop's own step skip both, and the
        // line starts after them, so the mark is not drawn.
        if (here + 1 < n && full[here] == '\\' && full[here + 1] == 'h') {
            headingLine = line;
            start = here + 2;
            lastBreak = start - 1;
            ++here;
            continue;
        }
        const bool atEnd = here == n;
        if (!atEnd && full[here] != ' ' && full[here] != '\n')
            continue;
        std::string candidate = full.substr(start, here - start);
        int width = Width(font, candidate);
        if (width > wrap) {
            // The line already holds the words up to the last break, stored on an earlier pass.
            // Only the word that no longer fits moves down, without its leading blanks.
            widest = std::max(widest, Width(font, lines[line]));
            // On the sixth line the rest stays, however wide.
            if (line < kLineCount - 1) {
                ++line;
                start = lastBreak + 1;
                while (start < here && full[start] == ' ')
                    ++start;
                candidate = full.substr(start, here - start);
                width = Width(font, candidate);
            }
        }
        lines[line] = candidate;
        lastBreak = here;
        if (atEnd)
            break;
        const bool newline = full[here] == '\n';
        bool breaks = newline;
        // Done once per tip at most, and not on the heading line. With a wrap width of 300, a line
        // at 230 and a rest of 120 do not fit together, and the rest is the shorter part, so the
        // line ends here instead of taking one more word.
        if (width > wrap - 80 && !balanced && line != headingLine) {
            // Breaking here keeps a short remainder from hanging on a line of its own.
            const int rest = Width(font, full.substr(here));
            if (width + rest > wrap && (rest <= width || rest <= widest - 50)) {
                balanced = true;
                breaks = true;
            }
        }
        if (breaks && line < kLineCount - 1) {
            widest = std::max(widest, Width(font, lines[line]));
            ++line;
            lines[line].clear();
            // After a balance break the next line begins with the blank it broke at.
            start = newline ? here + 1 : here;
        }
    }
    widest = std::max(widest, Width(font, lines[line]));
    for (int later = line + 1; later < kLineCount; ++later)
        lines[later].clear();

    const int fontHeight = font != nullptr ? font->Height() : 0;
    int sum = 0;
    // Empty lines count too, with half a line height less 2, and the heading adds 2 for its
    // underline. DrawLines advances its pen by the same amounts; change both together or the text
    // no longer fits the box.
    for (int i = 0; i < kLineCount; ++i) {
        if (lines[i].empty())
            sum += fontHeight / 2 - 2;
        else
            sum += fontHeight + (i == headingLine ? 2 : 0);
    }

    box.width = widest + 28;
    box.height = sum + 24;
    // The left bound is applied first and the right one last, so a box too wide for both keeps to
    // the right bound.
    box.x = std::max(anchorX - box.width / 2, leftBound + 4);
    if (box.x + box.width > rightBound - 4)
        box.x = rightBound - box.width - 4;
    // The preferred side is dropped when the box would come within 4 pixels of the screen's edge.
    // With a height of 600, an anchor at 502 and a box 80 high, below would end at 607, so the box
    // goes above, to y 404.
    if (below) {
        anchorY += 2;
        box.y = anchorY + 25 + box.height <= height - 4 ? anchorY + 25 : anchorY - box.height - 18;
    } else {
        anchorY -= 2;
        box.y = anchorY - box.height - 18 >= 4 ? anchorY - box.height - 18 : anchorY + 25;
    }

    // Each filled line from the third on adds 200 updates: four filled lines stay for 600 in all.
    extraTime = 0;
    for (int i = 2; i < kLineCount; ++i)
        if (!lines[i].empty())
            extraTime += 200;
}

// The order matters: the pointer's end reaches into the box and has to be painted over the frame,
// and the text comes last.
void HovToolTipScreen::PaintOverlay(Tamo::Graphics& g) {
    DrawBoxPictures(g);
    DrawPointer(g);
    DrawLines(g);
}

void HovToolTipScreen::DrawBoxPictures(Tamo::Graphics& g) const {
    DrawBox(g, box);
}

void HovToolTipScreen::DrawBox(Tamo::Graphics& g, const Tamo::Rect& rect) {
    const int bx = rect.x, by = rect.y, bw = rect.width, bh = rect.height;
    if (TipFillImage != nullptr) {
        // Column 0 holds the full-height strip, column 1 the half, quarter and eighth
        // strips stacked: the tallest that is not squeezed too much is stretched.
        const int full = TipFillImage->Height();
        const Tamo::Rect strips[] = {
            {0, 0, 1, full},
            {1, 0, 1, full / 2},
            {1, full / 2, 1, full / 4},
            {1, full / 2 + full / 4, 1, full / 8},
        };
        const int inner = bh - 11;
        Tamo::Rect source = strips[3];
        for (int i = 0; i < 3; ++i) {
            const int d = strips[i].height;
            // A strip is taken when the inner height is at least five eighths of its own. With a
            // full height of 256 the strips change at 160, 80 and 40; anything lower uses the
            // shortest.
            if (inner >= d / 2 + d / 8) {
                source = strips[i];
                break;
            }
        }
        g.DrawImageStretched(TipFillImage, Tamo::Rect(bx + 6, by + 6, bw - 11, bh - 11), source);
    }
    if (TipFrameImage != nullptr) {
        // The frame picture is four corners in a two by two grid. The corners are drawn in their
        // own size, and one-pixel slices from the middle are stretched into the edges between
        // them.
        const int e = TipFrameImage->Width() / 2;
        const int f = TipFrameImage->Height() / 2;
        auto piece = [&](const Tamo::Rect& source, const Tamo::Rect& dest) {
            g.DrawImageStretched(TipFrameImage, dest, source);
        };
        // The extra pixel puts the frame's right and bottom one pixel past the rectangle. The
        // edges below are one pixel longer to match, so they end exactly where these corners
        // begin.
        const int right = bx + bw - e + 1;
        const int bottom = by + bh - f + 1;
        piece({0, 0, e, f}, {bx, by, e, f});
        piece({e, 0, e, f}, {right, by, e, f});
        piece({0, f, e, f}, {bx, bottom, e, f});
        piece({e, f, e, f}, {right, bottom, e, f});
        piece({e, 0, 1, f}, {bx + e, by, bw - 2 * e + 1, f});
        piece({e, f, 1, f}, {bx + e, bottom, bw - 2 * e + 1, f});
        piece({0, f, e, 1}, {bx, by + f, e, bh - 2 * f + 1});
        piece({e, f, e, 1}, {right, by + f, e, bh - 2 * f + 1});
    }
}

void HovToolTipScreen::DrawPointer(Tamo::Graphics& g) const {
    const int e = TipFrameImage != nullptr ? TipFrameImage->Width() / 2 : 0;
    // Keeps the pointer off the rounded corners when the box was pushed sideways. The inner max
    // keeps the upper limit from falling below the lower one in a very narrow box, which
    // std::clamp does not allow.
    const int px =
        std::clamp(anchorX, box.x + e - 1, std::max(box.x + e - 1, box.x + box.width - e + 1));
    const int py = anchorY;
    // Down from the point into a box below it, or up from the point into a box above.
    const int s = py < box.y ? 1 : -1;
    // These lengths belong to the gaps LayOut leaves, 25 pixels to a box below and 18 to one
    // above: the edge strokes end 2 pixels inside the box, the core 3. Changing a gap means
    // changing them too.
    const int tip = s > 0 ? 27 : 20;
    const int core = s > 0 ? 28 : 21;
    const int coreStart = s > 0 ? 14 : 10;
    g.SetColor(kPointerEdge);
    g.DrawLine(px, py - 3 * s, px - 4, py + tip * s);
    g.DrawLine(px, py - 3 * s, px - 3, py + tip * s);
    g.DrawLine(px - 1, py - s, px - 2, py + tip * s);
    g.DrawLine(px + 1, py - s, px + 2, py + tip * s);
    g.DrawLine(px, py - 3 * s, px + 3, py + tip * s);
    g.DrawLine(px, py - 3 * s, px + 4, py + tip * s);
    g.SetColor(kPointerCore);
    g.DrawLine(px - 1, py + coreStart * s, px - 1, py + core * s);
    g.DrawLine(px, py, px, py + core * s);
    g.DrawLine(px + 1, py + coreStart * s, px + 1, py + core * s);
}

void HovToolTipScreen::DrawLines(Tamo::Graphics& g) const {
    Tamo::Font* font = toolTipHost != nullptr ? toolTipHost->GetToolTipFont() : nullptr;
    if (font == nullptr)
        return;
    g.SetFont(font);
    g.SetColor(kTextColor);
    const int centre = box.x + box.width / 2;
    const int ascent = font->Ascent();
    const int fontHeight = font->Height();
    // The 11 pixels above the text are part of the 24 that LayOut adds to the height; the other 13
    // are left below it.
    int pen = box.y + 11;
    for (int i = 0; i < kLineCount; ++i) {
        if (lines[i].empty()) {
            pen += fontHeight / 2 - 2;
            continue;
        }
        const int w = font->StringWidth(lines[i]);
        const int left = centre - w / 2;
        // Twice at the same place: the font's soft edges come out solid.
        g.DrawString(lines[i], left, pen + ascent);
        g.DrawString(lines[i], left, pen + ascent);
        if (i == headingLine) {
            // w - w / 2 makes up for the halving of odd widths: at 101 the line runs from 50 left
            // of the centre to 51 right of it, the full text width.
            g.DrawLine(left, pen + ascent + 1, centre + w - w / 2, pen + ascent + 1);
            pen += 2;
        }
        pen += fontHeight;
    }
}
