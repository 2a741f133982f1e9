#pragma once
// What the tool tips ask of the game's application: the font they are drawn in, the
// heading texts and the size of the drawing area. The game host extends it, so the
// screens and the card table hand their host to their tool-tip base.
#include <string>

#include "framework/util/Point.h"

namespace Tamo {
class Font;
}  // namespace Tamo

class HovToolTipHost {
public:
    // The default font (text 26); null before start-up has loaded it.
    virtual Tamo::Font* GetToolTipFont() const = 0;
    // Heading text `number` (text 484 + number).
    virtual std::string GetToolTipHeading(int number) const = 0;
    // The drawing area's width and height.
    virtual Tamo::Point GetDrawingAreaSize() const = 0;

protected:
    ~HovToolTipHost() = default;
};
