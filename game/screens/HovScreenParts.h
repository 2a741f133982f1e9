#pragma once
// Pieces the results and announcement screens share: their OK button and the two
// passes that draw a list of sparkles.
#include <string>
#include <vector>

#include "game/logic/HovParticle.h"

namespace Tamo {
class ButtonListener;
class ButtonWidget;
class Graphics;
class MemoryImage;
}  // namespace Tamo

class HovGameHost;
class HovScreenHost;

namespace HovScreenParts {

// Button id 1 reporting to listener: the shared button pictures, the hand cursor,
// the label font, text labelText, grey label (entry 0) and yellow hover (entry 1).
// The caller adds, places and disables it; it goes through DeleteLater.
Tamo::ButtonWidget* MakeOkButton(HovScreenHost* host, Tamo::ButtonListener* listener,
                                 int labelText);

// The grey label turns white and the button takes clicks.
void EnableOkButton(Tamo::ButtonWidget* button);

// Tinted (255, 255, 255, 112) over the board's first sparkle picture, then additive
// over the second with colour row 5 twice. Each particle is the cel at row = its
// colour row, column = its frame, its corner at its position truncated.
void DrawSparkles(Tamo::Graphics& g, const std::vector<Particle>& particles);

// The picture of text 3 with the folder and file texts, through the host's loader;
// the error box with text 4 when it does not load.
Tamo::MemoryImage* LoadPicture(HovGameHost* host, const std::string& path, bool& good);

}  // namespace HovScreenParts
