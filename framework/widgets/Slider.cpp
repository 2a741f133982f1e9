/*
 * Turns mouse input along a track into a value in 0..1 and paints track and thumb from that value.
 * A press on the thumb records where it was grabbed, and later drags subtract that offset so the
 * thumb doesn't jump under the pointer. A press beside the thumb sets the value directly. Drags
 * report each change to the listener, and the release reports the value once more, also when no
 * drag took place.
 */
#include "framework/widgets/Slider.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ControlSupport.h"
#include "framework/widgets/Listeners.h"

namespace Tamo {

namespace {

constexpr int kCursorPointer = 0;
constexpr int kCursorDragging = 2;

// A position along a track of the given room as a value; a track with no room
// (no wider than its thumb, or 0 wide) has only the value 0.
double Ratio(double offset, int room) {
    if (room <= 0)
        return 0.0;
    return offset / room;
}

}  // namespace

Slider::Slider(Image* trackPicture, Image* thumbPicture, int sliderId,
               SliderListener* sliderListener)
    : listener(sliderListener), id(sliderId), trackImage(trackPicture), thumbImage(thumbPicture) {}

void Slider::SetValue(double newValue) {
    // Tested before the clamp because every comparison with NaN is false: std::clamp would hand it
    // back unchanged, and it would end up in the thumb's position.
    if (std::isnan(newValue))
        return;
    value = std::clamp(newValue, 0.0, 1.0);
    InvalidateWithOverlaps();
}

bool Slider::AcceptsValueWhileDragging() {
    return true;
}

int Slider::ThumbLength() const {
    if (thumbImage == nullptr)
        return 0;
    return horizontal ? thumbImage->Width() : thumbImage->Height();
}

int Slider::ThumbStart() const {
    // The thumb's start travels over the track less the thumb, cut to whole pixels: track 200,
    // thumb 20, value 0.5 gives 90.
    return static_cast<int>((TrackLength() - ThumbLength()) * value);
}

bool Slider::OverThumb(int mx, int my) const {
    int along = horizontal ? mx : my;
    int t = ThumbStart();
    // Without a thumb picture the length is 0, so no point is over the thumb and a press can't
    // start a drag.
    return along >= t && along < t + ThumbLength();
}

void Slider::Draw(Graphics& g) {
    if (trackImage != nullptr) {
        if (horizontal) {
            int a = trackImage->Width() / 3;
            int b = trackImage->Height();
            int c = (height - b) / 2;
            g.DrawImageRegion(trackImage, 0, c, Rect(0, 0, a, b));
            if (a > 0) {
                std::unique_ptr<Graphics> middle(g.CreateCopy());
                middle->ClipRect(a, c, width - 2 * a, b);
                // Rounded up so that the copies reach the end cell; the clip cuts the excess. With
                // width 105 and a = 10 there are 9 copies, at 10 to 90, reaching 100, while the
                // clip ends at 95.
                int pieces = (width - a - 1) / a;
                for (int i = 1; i <= pieces; ++i)
                    middle->DrawImageRegion(trackImage, a * i, c, Rect(a, 0, a, b));
            }
            g.DrawImageRegion(trackImage, width - a, c, Rect(2 * a, 0, a, b));
        } else {
            int a = trackImage->Width();
            int b = trackImage->Height() / 3;
            g.DrawImageRegion(trackImage, 0, 0, Rect(0, 0, a, b));
            if (b > 0) {
                std::unique_ptr<Graphics> middle(g.CreateCopy());
                middle->ClipRect(0, b, a, height - 2 * b);
                int pieces = (height - b - 1) / b;
                for (int i = 1; i <= pieces; ++i)
                    middle->DrawImageRegion(trackImage, 0, b * i, Rect(0, b, a, b));
            }
            g.DrawImageRegion(trackImage, 0, height - b, Rect(0, 2 * b, a, b));
        }
    }
    if (thumbImage != nullptr) {
        if (horizontal)
            g.DrawImage(thumbImage, static_cast<int>((width - thumbImage->Width()) * value),
                        (height - thumbImage->Height()) / 2);
        else
            g.DrawImage(thumbImage, (width - thumbImage->Width()) / 2,
                        static_cast<int>((height - thumbImage->Height()) * value));
    }
}

void Slider::MousePressed(int mx, int my, ClickCode /*code*/) {
    if (OverThumb(mx, my)) {
        RequestCursorKind(manager, kCursorDragging);
        dragging = true;
        if (horizontal)
            grabOffsetX = mx - ThumbStart();
        else
            grabOffsetY = my - ThumbStart();
        return;
    }
    // Measured against the full width, not the room left by the thumb: pressing at 100 on a 200
    // track gives 0.5, which puts a 20 wide thumb at 90, around the pointer. This starts no drag,
    // and the listener hears of the value at the release.
    SetValue(horizontal ? Ratio(mx, width) : Ratio(my, height));
}

void Slider::MouseMoved(int mx, int my) {
    RequestCursorKind(manager, OverThumb(mx, my) ? kCursorDragging : kCursorPointer);
}

void Slider::MouseDragged(int mx, int my) {
    if (!dragging)
        return;
    // Undoes the grab offset, then divides by the thumb's room: grabbed 5 pixels in, with the
    // pointer at 95, track 200 and thumb 20, this is 90 / 180 = 0.5.
    double v = horizontal ? Ratio(mx - grabOffsetX, width - ThumbLength())
                          : Ratio(my - grabOffsetY, height - ThumbLength());
    v = std::clamp(v, 0.0, 1.0);
    if (v != value) {
        value = v;
        listener->SliderChanged(id, value);
        InvalidateWithOverlaps();
    }
}

void Slider::MouseReleasedAt(int /*x*/, int /*y*/) {
    // The flag is already down when the listener hears of the release, so the
    // options screen can tell the final value from the intermediate ones.
    dragging = false;
    RequestCursorKind(manager, kCursorPointer);
    listener->SliderChanged(id, value);
}

void Slider::MouseLeft() {
    // A drag can go on outside the slider, so its cursor stays until the release.
    if (!dragging)
        RequestCursorKind(manager, kCursorPointer);
}

}  // namespace Tamo
