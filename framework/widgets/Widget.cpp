/*
 * Default behaviour of a single element in the tree. Changes of state, place or colours are stored
 * here and turned into invalidation, which climbs through the container base to the root; where
 * they can alter what lies under a resting mouse, the manager is asked to look again. Input
 * arrives through general operations that split or forward it to simpler ones, so a derived class
 * can override at the level it needs. The drawing helpers work in the widget's own coordinates on
 * the Graphics they are given.
 */
#include "framework/widgets/Widget.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

namespace {
const Color kOpaqueBlack(0, 0, 0, 255);

// A click code as button (0 left, 1 right, 2 middle) and click count.
struct ButtonClicks {
    int button;
    int clicks;
};
ButtonClicks SplitClickCode(ClickCode code) {
    // Has to come before the general case, which would take 3 for three left clicks. Otherwise the
    // sign picks the button: 2 is a left double click, -2 a right one.
    if (code == 3)
        return {2, 1};
    if (code >= 0)
        return {0, code};
    return {1, -code};
}
}  // namespace

Widget::Widget() = default;

Widget::~Widget() {
    // Normally a widget is removed before it is destroyed. When it is not, the
    // manager must not keep pointers to it or to its children, and the parent's
    // list (possibly mid-walk) must not keep it. Nothing is called on this
    // object: whatever derived from it is already gone.
    if (manager != nullptr)
        manager->ForgetDestroyedTree(this);
    if (parent != nullptr)
        parent->UnlinkDestroyedChild(this);
}

void Widget::Update() {
    WidgetContainer::Update();
}

void Widget::DepthOrderChanged() {}

void Widget::SetVisible(bool show) {
    if (show == visible)
        return;
    visible = show;
    if (show)
        Invalidate();
    else
        InvalidateWithOverlaps();  // what lay behind shows again
    // Hiding or showing can change which widget lies under a mouse that hasn't moved.
    if (manager != nullptr)
        manager->RefreshMouseOver();
}

void Widget::ReplaceColorTableRgba(const int* rgba, int count) {
    // Cleared first, so entries from a longer old table don't survive past count. rgba must hold 4
    // * count values, and a count of 0 leaves the table empty.
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColorEntry(i, Color(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]));
    Invalidate();
}

void Widget::ReplaceColorTableRgb(const int* rgb, int count) {
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColorEntry(i, Color(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
    Invalidate();
}

void Widget::SetColorEntry(int index, const Color& color) {
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= colors.size())
        colors.resize(static_cast<size_t>(index) + 1, kOpaqueBlack);
    colors[static_cast<size_t>(index)] = color;
    Invalidate();
}

// The result refers into the table or to the fallback itself. It must not be kept across a change
// of the table, and a temporary fallback lives only to the end of the calling expression.
const Color& Widget::GetColorEntry(int index, const Color& fallback) const {
    if (index < 0 || static_cast<size_t>(index) >= colors.size())
        return fallback;
    return colors[static_cast<size_t>(index)];
}

const Color& Widget::GetColorEntry(int index) const {
    return GetColorEntry(index, kOpaqueBlack);
}

void Widget::SetDisabled(bool disable) {
    if (disable == disabled)
        return;
    disabled = disable;
    // The flag is already set here, so whatever the manager does while dropping its references
    // sees the widget as disabled.
    if (disable && manager != nullptr)
        manager->DropWidgetReferences(this);
    Invalidate();
    // Enabled under a resting mouse: entered at once, not at the next move.
    if (!disable && manager != nullptr && ContainsPoint(manager->mouseX, manager->mouseY))
        manager->TrackMouse(manager->mouseX, manager->mouseY);
}

void Widget::ApplyCursor(bool hand) {
    if (manager != nullptr)
        manager->RequestCursor(hand ? 1 : 0);
}

void Widget::SetBounds(const Rect& rect) {
    SetBounds(rect.x, rect.y, rect.width, rect.height);
}

void Widget::SetBounds(int newX, int newY, int newWidth, int newHeight) {
    if (newX == x && newY == y && newWidth == width && newHeight == height)
        return;
    // Must run before the fields change: the overlaps are worked out from the current rectangle,
    // and what lay behind the old place has to be drawn again.
    InvalidateWithOverlaps();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    Invalidate();
    if (manager != nullptr)
        manager->RefreshMouseOver();
}

void Widget::MoveTo(int newX, int newY) {
    SetBounds(newX, newY, width, height);
}

bool Widget::AcceptsFocus() const {
    return acceptsFocus;
}

void Widget::PaintOverlayAtPriority(Graphics& g, int) {
    PaintOverlay(g);
}

void Widget::PaintOverlay(Graphics&) {}

void Widget::FocusGained() {
    hasFocus = true;
}

void Widget::FocusLost() {
    hasFocus = false;
}

void Widget::CharTyped(char) {}

// Tab moves the focus to a neighbour, with Shift to the previous one; without a neighbour the
// focus stays. An override that doesn't call this loses Tab movement.
void Widget::KeyPressed(int key) {
    if (key != WidgetManager::kKeyTab || manager == nullptr)
        return;
    Widget* target = manager->IsKeyDown(WidgetManager::kKeyShift) ? tabPrevious : tabNext;
    if (target != nullptr)
        manager->FocusWidget(target);
}

void Widget::KeyReleased(int) {}
void Widget::MouseEntered() {}
void Widget::MouseLeft() {}
void Widget::MouseMoved(int, int) {}
void Widget::MousePressedButton(int, int, int, int) {}

// An override of this that doesn't call the base keeps MousePressedButton from being called.
void Widget::MousePressed(int px, int py, ClickCode code) {
    ButtonClicks split = SplitClickCode(code);
    MousePressedButton(px, py, split.button, split.clicks);
}

void Widget::MouseReleasedButton(int, int, int, int) {}

void Widget::MouseReleased(int px, int py, ClickCode code) {
    // The plain release goes first, so state that MouseReleasedAt resets is already reset when the
    // button version runs.
    MouseReleasedAt(px, py);
    ButtonClicks split = SplitClickCode(code);
    MouseReleasedButton(px, py, split.button, split.clicks);
}

void Widget::MouseReleasedAt(int, int) {}
void Widget::MouseDragged(int, int) {}
void Widget::WheelTurned(int) {}

// FindChildAt asks this after the mouse rectangle has matched, with a point local to the widget.
// An override can therefore narrow the shape but not reach beyond the rectangle.
bool Widget::HitTestPoint(int, int) {
    return true;
}

namespace {
struct TextMetrics {
    int width = 0;
    int ascent = 0;
    int height = 0;
};

TextMetrics Measure(const Graphics& g, const std::string& text) {
    TextMetrics m;
    // Without a font all measures stay 0: the text then starts at the middle of the widget and the
    // returned rectangle has no text extent.
    if (const Font* font = g.GetFont()) {
        m.width = font->StringWidth(text);
        m.ascent = font->Ascent();
        m.height = font->Height();
    }
    return m;
}
}  // namespace

Rect Widget::DrawTextCentred(Graphics& g, int baseline, const std::string& text, const Color& color,
                             const Color& shadowColor, const Point& offset) {
    const TextMetrics m = Measure(g, text);
    const int left = (width - m.width) / 2;
    g.SetColor(shadowColor);
    g.DrawString(text, left + offset.x, baseline + offset.y);
    g.SetColor(color);
    g.DrawString(text, left, baseline);
    // Grows towards the shadow's side: with left 50, text 100 wide and offset.x -2 it spans 48 to
    // 150; with +2 it spans 50 to 152. The ascent lifts the top from the baseline to the top of
    // the text.
    return Rect(left + std::min(offset.x, 0), baseline + std::min(offset.y, 0) - m.ascent,
                m.width + std::abs(offset.x), m.height + std::abs(offset.y));
}

Rect Widget::DrawTextCentred(Graphics& g, int baseline, const std::string& text) {
    const TextMetrics m = Measure(g, text);
    const int left = (width - m.width) / 2;
    g.DrawString(text, left, baseline);
    return Rect(left, baseline - m.ascent, m.width, m.height);
}

namespace {
// Colour codes are on for the call and back as they were afterwards.
class ColorCodesOn {
public:
    explicit ColorCodesOn(Graphics& g) : graphics(g), saved(g.GetColorCodes()) {
        g.SetColorCodes(true);
    }
    // Runs after the return value has been computed, and also when drawing throws.
    ~ColorCodesOn() { graphics.SetColorCodes(saved); }
    ColorCodesOn(const ColorCodesOn&) = delete;
    ColorCodesOn& operator=(const ColorCodesOn&) = delete;

private:
    Graphics& graphics;
    bool saved;
};
}  // namespace

int Widget::DrawTextJustified(Graphics& g, const std::string& text, int left, int baseline,
                              int areaWidth, int justification, bool draw, int start, int length) {
    ColorCodesOn codes(g);
    const int oldColor = static_cast<int>(g.GetColor().ToArgb());
    return g.DrawColoredText(text, left, baseline, areaWidth, justification, draw, start, length,
                             oldColor);
}

int Widget::DrawTextWrapped(Graphics& g, const Rect& rect, const std::string& text, int lineSpacing,
                            int justification) {
    ColorCodesOn codes(g);
    return g.DrawWrappedText(text, rect, lineSpacing, justification);
}

int Widget::MeasureWrappedTextHeight(Graphics& g, int areaWidth, const std::string& text,
                                     int lineSpacing) {
    Graphics measure(g);
    return measure.GetWrappedTextHeight(text, areaWidth, lineSpacing);
}

int Widget::CountDigits(int64_t n) {
    int digits = 1;
    // Counts powers of ten not above n: 999 passes 10 and 100, giving 3. Zero and negative numbers
    // give 1. The cap of 10 digits also keeps power from overflowing for large n.
    for (int64_t power = 10; digits < 10 && power <= n; power *= 10)
        ++digits;
    return digits;
}

void Widget::DrawNumberFromDigitStrip(Graphics& g, int n, int left, int top, Image* image,
                                      int spacing) {
    if (image == nullptr || n < 0)
        return;
    const int cell = image->width / 10;
    int offset = 0;
    for (char c : std::to_string(n)) {
        const int digit = c - '0';
        // A new copy for each digit, so that one digit's clip doesn't cut off the next.
        Graphics cellGraphics(g);
        cellGraphics.ClipRect(left + offset, top, cell, image->height);
        // The whole strip is shifted left until the wanted cell lies in the clip: with cells 12
        // wide, digit 7 moves it by 84.
        cellGraphics.DrawImage(image, left + offset - cell * digit, top);
        offset += cell + spacing;
    }
}

bool Widget::ContainsPoint(int px, int py) const {
    // The point is in the parent's coordinates, as x and y are. The right and bottom edges are
    // outside: x 10 with width 5 holds 10 to 14. Mouse insets play no part.
    return x <= px && px < x + width && y <= py && py < y + height;
}

Rect Widget::GetMouseRect() const {
    // In the parent's coordinates: x 20, width 100, left inset 10 and right inset 20 give a
    // rectangle from 30, 70 wide.
    return Rect(x + mouseInsets.left, y + mouseInsets.top,
                width - mouseInsets.left - mouseInsets.right,
                height - mouseInsets.top - mouseInsets.bottom);
}

void Widget::QueueOverlay(int priority) {
    if (manager != nullptr)
        manager->QueueOverlay(this, priority);
}

}  // namespace Tamo
