#pragma once
// What the menu screens build alike: their picture paths and pictures, their
// buttons, and the pop-ups' veil over what lies behind them.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/util/Color.h"
#include "game/logic/HovParticle.h"
#include "game/logic/TextNumbers.h"
#include "game/screens/HovScreenRoles.h"

namespace Tamo {
class ButtonListener;
class ButtonWidget;
class Checkbox;
class CheckboxListener;
class Image;
class Graphics;
class Widget;
}  // namespace Tamo

class HovPictureHost;
class HovTableHost;
class HovToolTipHost;

namespace HovScreenParts {

inline constexpr Tamo::Color kLabelColor{255, 255, 255};
inline constexpr Tamo::Color kLabelHoverColor{235, 240, 31};
inline constexpr Tamo::Color kGreyLabelColor{160, 160, 160};
// The first of the four pictures (normal, over, down, disabled) of each button kind.
inline constexpr int kSmallButton = HovTexts::kButtonPicture;
inline constexpr int kBigButton = HovTexts::kBigButtonPicture;

// Text 3 with the folder text and the file text.
std::string PicturePath(int folderText, int fileText);
// The picture at path; null after the error box of text 4 with the path.
std::unique_ptr<Tamo::MemoryImage> LoadPicture(HovPictureHost& host, const std::string& path);
// LoadPicture into `picture` unless it is already there; false when it is not.
bool LoadPictureOnce(HovPictureHost& host, std::unique_ptr<Tamo::MemoryImage>& picture,
                     const std::string& path);

// A button of the kind (kSmallButton or kBigButton) sized by its normal picture,
// with the hand cursor, the label font and white and yellow labels, at (x, y).
// The caller owns it and hands it to DeleteLater when its screen closes.
Tamo::ButtonWidget* MakeButton(HovPictureHost& host, int id, Tamo::ButtonListener* listener,
                               int kind, const std::string& label, int x, int y);
// A paged screen's big buttons at height top: close (id 0) with its left edge at
// 405 and the unlabelled page button (id 1) with its right edge at 395.
void MakePageButtons(HovPictureHost& host, Tamo::ButtonListener* listener,
                     const std::string& closeLabel, int top, Tamo::ButtonWidget*& closeButton,
                     Tamo::ButtonWidget*& pageButton);
// Hands each button to the host's deletion (when there is a host) and clears it.
void ReleaseButtons(HovTableHost* host, std::initializer_list<Tamo::ButtonWidget**> buttons);
// The width of the kind's normal picture, 0 while it is not loaded.
int ButtonWidth(HovPictureHost& host, int kind);
// Greys and disables the button, or gives it back its white label.
void SetButtonEnabled(Tamo::ButtonWidget* button, bool enabled);

// The sparkles of the results and announcement screens: tinted (255, 255, 255, 112)
// over the board's first sparkle picture, then additive over the second with colour
// row 5 twice. Each particle is the cel at row = its colour row, column = its frame,
// its corner at its position truncated.
void DrawSparkles(Tamo::Graphics& g, const std::vector<Particle>& particles);

// Yellow text in a soft gold glow: the text at the eight neighbours `spread` pixels
// away (corners first, then the sides), then twice in place. The font is the
// Graphics' own.
void DrawGlowingText(Tamo::Graphics& g, const std::string& text, int x, int y, int spread);

// A check box drawn from the two halves of `picture` (left unchecked, right
// checked), half its width, set to `checked` without telling the listener. The
// caller owns it.
Tamo::Checkbox* MakeCheckbox(Tamo::Image* picture, int id, Tamo::CheckboxListener* listener,
                             bool checked, int x, int y);
// One of a pair of boxes changed: it keeps the pair to exactly one checked box (a
// box unchecked is checked again, a box checked unchecks its partner). True when
// the partner changed.
bool KeepOneOfPairChecked(Tamo::Checkbox* box, Tamo::Checkbox* partner, bool checked);

// The veil of a pop-up: the whole drawing area darkened once. Draw lays it when it
// is not laid yet; a repaint of what lies behind lifts it (Lift).
class Veil {
public:
    // Darkens the area unless laid; it counts as laid unless `behindWaits` (what lies
    // behind has not repainted yet, so the next draw darkens again).
    void Lay(Tamo::Graphics& g, const HovToolTipHost& host, bool behindWaits);
    void Lift() { laid = false; }
    bool IsLaid() const { return laid; }

private:
    bool laid = false;
};

// Invalidate of a screen that repaints others with it: the base Invalidate unless
// it runs inside a repaint it started itself; then `others` runs with the guard set.
template <class Base, class Others>
void InvalidateWith(Base& self, bool& invalidating, Others others) {
    if (invalidating)
        return;
    self.Base::Invalidate();
    invalidating = true;
    others();
    invalidating = false;
}

}  // namespace HovScreenParts

class HovProfile;

namespace HovScreenParts {

// Text 304 + the opponent group with the name: the profile's line on the lists.
std::string ProfileLine(const HovProfile& profile);
// The profile's settings take effect: speed, volumes, its seen tips on the menus'
// overlay (the shown-tip flags cleared) and its screen mode. True when the mode
// changed.
bool ApplyProfile(HovScreenRoles<HovSettingsHost, HovTipOverlayHost> host,
                  const HovProfile& profile);

}  // namespace HovScreenParts
