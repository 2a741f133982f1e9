#pragma once
// A horizontal or vertical track with a draggable thumb holding a value in 0..1.
#include "framework/widgets/Widget.h"

namespace Tamo {

class SliderListener;
class Image;

class Slider : public Widget {
public:
    Slider(Image* trackPicture, Image* thumbPicture, int id, SliderListener* listener);

    void Draw(Graphics& g) override;
    void MouseLeft() override;
    void MouseMoved(int x, int y) override;
    void MousePressed(int x, int y, ClickCode code) override;
    void MouseReleasedAt(int x, int y) override;
    void MouseDragged(int x, int y) override;

    // Clamped to 0..1; NaN is ignored. The listener is not told.
    virtual void SetValue(double newValue);
    // Nothing in the framework asks.
    virtual bool AcceptsValueWhileDragging();

    bool IsDragging() const { return dragging; }

    SliderListener* listener;
    double value = 0.0;
    int id;
    // Not owned. The track picture holds three equal cells: start, middle, end.
    Image* trackImage;
    Image* thumbImage;
    bool dragging = false;
    int grabOffsetX = 0;
    int grabOffsetY = 0;
    bool horizontal = true;

private:
    // The thumb's leading edge along the track, and its length along it.
    int ThumbStart() const;
    int ThumbLength() const;
    int TrackLength() const { return horizontal ? width : height; }
    bool OverThumb(int x, int y) const;
};

}  // namespace Tamo
