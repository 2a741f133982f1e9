#pragma once
// A paged screen's page rendered once into a picture (the levels and awards screens):
// every later repaint copies the picture, and only what moves is drawn live.
#include <memory>

#include "framework/graphics/MemoryImage.h"

namespace Tamo {
class Image;
class Widget;
}  // namespace Tamo

class HovPictureHost;

class HovPageSnapshot {
public:
    enum State { kNone = 0, kValid = 1, kRendering = 2 };

    // Rendering state; then the background copied (a duplicate at the first render,
    // drawn over the picture after it), the page picture over it at (0, 0) and the
    // screen's own Draw into it; then valid. The screen's Draw sees kRendering and
    // leaves out the background, the page picture and what it draws live.
    void Render(HovPictureHost& host, Tamo::Widget& screen, Tamo::Image* background,
                Tamo::Image* page);
    void Free() {
        picture.reset();
        state = kNone;
    }

    State GetState() const { return state; }
    bool IsRendering() const { return state == kRendering; }
    bool IsValid() const { return state == kValid && picture != nullptr; }
    Tamo::MemoryImage* GetPicture() const { return picture.get(); }

private:
    State state = kNone;
    std::unique_ptr<Tamo::MemoryImage> picture;
};
