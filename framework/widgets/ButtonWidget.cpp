/*
 * Draws the two kinds of push button and passes mouse activity on to a ButtonListener. The code
 * here reads the pressed, mouseOver and disabled flags but does not set them. Entering and leaving
 * prepare the fade value, Update moves it one step per call, and Draw uses it as the opacity of
 * the mouse-over picture. DialogButton inherits all of this and replaces only the drawing,
 * returning to the base drawing when it has no componentImage.
 */
#include "framework/widgets/ButtonWidget.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/widgets/ControlSupport.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

namespace {

// Six RGB triples, read by index through GetColorEntry: 0 label, 1 label under the mouse, 2 dark
// edge, 3 light edge, 4 inner shade, 5 face.
constexpr int kButtonColors[] = {0,   0,   0,   0,   0,   0,   0,   0,   0,
                                 255, 255, 255, 132, 132, 132, 212, 212, 212};
constexpr int kDialogButtonColors[] = {255, 255, 255, 255, 255, 255, 0,   0,   0,
                                       255, 255, 255, 132, 132, 132, 212, 212, 212};

// The eight neighbours of a point, for the label's outline.
constexpr int kRing[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The last number is the opacity. Being translucent, the overlapping copies in DrawLabelRing build
// up a soft edge instead of a solid one.
const Color kOutlineDisabled(64, 64, 64, 96);
const Color kOutlineOver(189, 153, 27, 144);
const Color kOutlineNormal(0, 0, 0, 112);
const Color kOutlineDownShade(0, 0, 0, 96);

}  // namespace

// The listener must not be null: the mouse handlers and Update call it without a test.
ButtonWidget::ButtonWidget(int buttonId, ButtonListener* buttonListener)
    : id(buttonId), listener(buttonListener) {
    hasTransparency = true;
    ReplaceColorTableRgb(kButtonColors, 6);
}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::SetFont(const Font& newFont) {
    font.reset();
    font = newFont.Duplicate();
}

// Leaving the button in mid-press gives the raised look again, and coming back restores the
// pressed one.
bool ButtonWidget::IsHeldDown() const {
    return pressed && mouseOver && !disabled;
}

// The rectangle wins over the picture passed in, and the cut is taken from normalImage whatever
// the state.
void ButtonWidget::DrawStateImage(Graphics& g, Image* picture, const Rect& source, int px, int py) {
    if (source.width != 0)
        g.DrawImageRegion(normalImage, px, py, source);
    else
        g.DrawImage(picture, px, py);
}

// Width 100 and a label 40 wide give x = 59 / 2 - 2 = 27 when centred; height 30 and ascent 12
// give a baseline of (30 + 12 - 2 - 1) / 2 = 19. Without a font, which Draw permits for an empty
// label, the place is (0, 0).
Point ButtonWidget::LabelPosition() const {
    if (font == nullptr)
        return Point(0, 0);
    int w = font->StringWidth(label);
    int a = font->Ascent();
    int lx = 0;
    if (labelJustification == 0)
        lx = (width - w - 1) / 2 - 2;
    else if (labelJustification == 1)
        lx = width - w;
    return Point(lx, (height + a - a / 6 - 1) / 2);
}

void ButtonWidget::DrawLabel(Graphics& g, int lx, int ly, const Color& color) {
    g.SetColor(color);
    g.DrawString(label, lx, ly);
}

// Has to run before the label itself is drawn, since the shifted copies also cover the label's own
// pixels.
void ButtonWidget::DrawLabelRing(Graphics& g, int cx, int cy, const Color& color) {
    g.SetColor(color);
    for (const auto& offset : kRing)
        g.DrawString(label, cx + offset[0], cy + offset[1]);
}

void ButtonWidget::Draw(Graphics& g) {
    if (hiddenFace)
        return;
    if (font == nullptr && !label.empty())
        font = CreateControlFont(manager, "Arial Unicode MS", 10, 0);

    // Works as an exclusive or: inverted swaps the raised and pressed looks without changing what
    // IsHeldDown reports.
    bool down = IsHeldDown() != inverted;
    Point place = LabelPosition();
    g.SetFont(font.get());
    const Color& labelColor = GetColorEntry(mouseOver ? 1 : 0);

    if (normalImage == nullptr && downImage == nullptr) {
        if (!noFrame) {
            g.SetColor(GetColorEntry(5));
            g.FillRect(0, 0, width, height);
        }
        if (!down) {
            if (!noFrame) {
                // The light edges stop one pixel short, leaving the top-right and bottom-left
                // corners to the dark edges drawn next. The inner shade then lies just inside the
                // dark ones.
                g.SetColor(GetColorEntry(3));
                g.FillRect(0, 0, width - 1, 1);
                g.FillRect(0, 0, 1, height - 1);
                g.SetColor(GetColorEntry(2));
                g.FillRect(0, height - 1, width, 1);
                g.FillRect(width - 1, 0, 1, height);
                g.SetColor(GetColorEntry(4));
                g.FillRect(1, height - 2, width - 2, 1);
                g.FillRect(width - 2, 1, 1, height - 2);
            }
            DrawLabel(g, place.x, place.y, labelColor);
        } else {
            if (!noFrame) {
                // The raised bevel reversed: dark at top and left, light at bottom and right, with
                // the inner shade moved to the top-left. The label follows by one pixel each way.
                g.SetColor(GetColorEntry(2));
                g.FillRect(0, 0, width - 1, 1);
                g.FillRect(0, 0, 1, height - 1);
                g.SetColor(GetColorEntry(3));
                g.FillRect(0, height - 1, width, 1);
                g.FillRect(width - 1, 0, 1, height);
                g.SetColor(GetColorEntry(4));
                g.FillRect(1, 1, width - 3, 1);
                g.FillRect(1, 1, 1, height - 3);
            }
            DrawLabel(g, place.x + 1, place.y + 1, labelColor);
        }
        return;
    }

    if (!down) {
        bool hasOver = HasStateImage(overImage, overRect);
        bool hasNormal = HasStateImage(normalImage, normalRect);
        if (disabled && HasStateImage(disabledImage, disabledRect)) {
            DrawStateImage(g, disabledImage, disabledRect, 0, 0);
        } else if (fade > 0.0 && hasOver) {
            // The normal picture is needed underneath only while the other is translucent; at fade
            // 1.0 the mouse-over picture stands alone. A fade of 0.5 gives an opacity of 127.
            if (fade < 1.0 && hasNormal)
                DrawStateImage(g, normalImage, normalRect, 0, 0);
            g.SetTintImages(true);
            g.SetColor(Color(255, 255, 255, static_cast<int>(fade * 255)));
            DrawStateImage(g, overImage, overRect, 0, 0);
            g.SetTintImages(false);
        } else if ((mouseOver || pressed) && hasOver) {
            // Including pressed keeps the mouse-over picture while a held button has the mouse
            // outside it.
            DrawStateImage(g, overImage, overRect, 0, 0);
        } else if (hasNormal) {
            DrawStateImage(g, normalImage, normalRect, 0, 0);
        }
        const Color& outline = disabled    ? kOutlineDisabled
                               : mouseOver ? kOutlineOver
                                           : kOutlineNormal;
        int cx = place.x;
        int cy = place.y - 3;
        DrawLabelRing(g, cx, cy, outline);
        DrawLabel(g, cx, cy, labelColor);
        g.DrawString(label, cx, cy);
        return;
    }

    // A picture made for the pressed state is drawn in place; a borrowed one is shifted by one
    // pixel so the press still shows.
    if (HasStateImage(downImage, downRect))
        DrawStateImage(g, downImage, downRect, 0, 0);
    else if (HasStateImage(overImage, overRect))
        DrawStateImage(g, overImage, overRect, 1, 1);
    else
        DrawStateImage(g, normalImage, normalRect, 1, 1);
    // One pixel right and one down from the raised label, which sits at place.y - 3.
    int cx = place.x + 1;
    int cy = place.y - 2;
    const Color& face = GetColorEntry(1);
    DrawLabelRing(g, cx, cy, kOutlineDownShade);
    DrawLabel(g, cx, cy, face);
    g.DrawString(label, cx, cy);
    // This second ring also tints the label drawn above, so the label has to be drawn again after
    // it.
    DrawLabelRing(g, cx, cy, kOutlineOver);
    DrawLabel(g, cx, cy, face);
    g.DrawString(label, cx, cy);
}

// Repaints only when hovering can change the look: the held state depends on the mouse, there is a
// mouse-over picture, or the two label colours differ.
void ButtonWidget::InvalidateForHover() {
    if (pressed || HasStateImage(overImage, overRect) || !(GetColorEntry(0) == GetColorEntry(1)))
        Invalidate();
}

void ButtonWidget::MouseEntered() {
    // Without a fade-in, a remainder of an earlier fade-out is cleared so that Draw shows the
    // mouse-over picture at full strength at once.
    if (fadeInStep == 0.0 && fade > 0.0)
        fade = 0.0;
    InvalidateForHover();
    listener->ButtonEntered(id);
}

void ButtonWidget::MouseLeft() {
    if (fadeOutStep == 0.0 && fade > 0.0)
        fade = 0.0;
    else if (fadeOutStep > 0.0 && fade == 0.0)
        fade = 1.0;
    InvalidateForHover();
    listener->ButtonLeft(id);
}

void ButtonWidget::MouseMoved(int mx, int my) {
    listener->ButtonMouseMoved(id, mx, my);
}

void ButtonWidget::MousePressedButton(int /*x*/, int /*y*/, int /*button*/, int clicks) {
    listener->ButtonPressedWithClicks(id, clicks);
    Invalidate();
}

void ButtonWidget::MouseReleasedButton(int /*x*/, int /*y*/, int /*button*/, int /*clicks*/) {
    // The click is reported on release, not on press, so moving off the button before letting go
    // cancels it.
    if (mouseOver && manager != nullptr && manager->windowHasFocus)
        listener->ButtonClick(id);
    Invalidate();
}

void ButtonWidget::Update() {
    Widget::Update();
    if (pressed && mouseOver)
        listener->ButtonHeld(id);
    // A button held with the mouse outside matches neither branch, so its fade stays where it is
    // until it is released or the mouse returns.
    if (!pressed && !mouseOver) {
        if (fade > 0.0) {
            fade = fadeOutStep > 0.0 ? std::max(fade - fadeOutStep, 0.0) : 0.0;
            Invalidate();
        }
    } else if (mouseOver) {
        if (fadeInStep > 0.0 && fade < 1.0) {
            fade = std::min(fade + fadeInStep, 1.0);
            Invalidate();
        }
    }
}

void ButtonWidget::SetDisabled(bool isDisabled) {
    Widget::SetDisabled(isDisabled);
    if (HasStateImage(disabledImage, disabledRect))
        Invalidate();
}

DialogButton::DialogButton(int buttonId, ButtonListener* buttonListener)
    : ButtonWidget(buttonId, buttonListener) {
    wantsHandCursor = true;
    ReplaceColorTableRgb(kDialogButtonColors, 6);
}

void DialogButton::Draw(Graphics& g) {
    if (hiddenFace)
        return;
    if (componentImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    if (font == nullptr && !label.empty())
        font = CreateControlFont(manager, "Arial Unicode MS", 12, 1);

    bool down = IsHeldDown();
    Rect whole(0, 0, width, height);
    // A normalRect with a width means componentImage holds one frame per state; otherwise the
    // whole picture serves all states.
    if (normalRect.width != 0) {
        if (disabled && disabledRect.width > 0 && disabledRect.height > 0) {
            g.DrawNinePatch(componentImage, whole, disabledRect);
        } else if (down) {
            g.DrawNinePatch(componentImage, whole, downRect);
        } else if (fade > 0.0) {
            if (fade < 1.0)
                g.DrawNinePatch(componentImage, whole, normalRect);
            // The previous tint setting is put back afterwards, so a caller that had tinting on
            // keeps it.
            bool tint = g.GetTintImages();
            g.SetTintImages(true);
            g.SetColor(Color(255, 255, 255, static_cast<int>(fade * 255)));
            g.DrawNinePatch(componentImage, whole, overRect);
            g.SetTintImages(tint);
        } else {
            g.DrawNinePatch(componentImage, whole, mouseOver ? overRect : normalRect);
        }
        // The frame is already drawn, so the offset moves only the label. In the branch below it
        // comes first, because the single picture has no pressed version and must move itself.
        if (down)
            g.Translate(pressedOffsetX, pressedOffsetY);
    } else {
        if (down)
            g.Translate(pressedOffsetX, pressedOffsetY);
        g.DrawNinePatchWhole(componentImage, whole);
    }
    if (font != nullptr) {
        g.SetFont(font.get());
        g.SetColor(GetColorEntry(mouseOver ? 1 : 0));
        int w = font->StringWidth(label);
        int a = font->Ascent();
        // Width 100 and a label 40 wide give x = 30 before the offset. Height 30, ascent 12 and
        // padding 2 give a baseline of 37 / 2 = 18.
        g.DrawString(label, (width - w) / 2 + labelOffsetX,
                     (a + height - a / 6 - font->AscentPadding() - 1) / 2 + labelOffsetY);
    }
    // Undoes the shift for whatever is drawn next; down was computed once, so the two translations
    // match.
    if (down)
        g.Translate(-pressedOffsetX, -pressedOffsetY);
}

}  // namespace Tamo
