#pragma once
// What the screens ask of the game's application, beyond what the card game asks.
// The application implements it; no screen sees the application itself.
#include "game/logic/HovGameHost.h"

class HovTutorial;

namespace Tamo {
class Font;
class Image;
}  // namespace Tamo

class HovScreenHost : public HovGameHost {
public:
    virtual void ShowSplashScreen(bool show) = 0;
    virtual void ShowTitleScreen(bool show) = 0;
    // Loading has finished and the main thread has taken over its results.
    virtual bool LoadingHandedOver() const = 0;
    // The menus' tip overlay; null before loading has finished.
    virtual HovTutorial* GetTipOverlay() const = 0;
    // The loading's share done: 0 before it started, 1 once it has finished.
    virtual double LoadingProgress() = 0;
    virtual bool IsWindowedMode() const = 0;
    // The shut-down request, which a failed load raises too.
    virtual bool IsShutdownRequested() const = 0;
    virtual bool TitleScreenShown() const = 0;
    // The drawing area's size.
    virtual int DrawingAreaWidth() const = 0;
    virtual int DrawingAreaHeight() const = 0;
    // Announcement `checkBits` carries the checks already made; true when it came up.
    virtual bool ShowNewAwardScreen(bool show, int checkBits) = 0;
    virtual void ShowLevelsScreen(bool show) = 0;
    virtual void EndGame() = 0;
    // The shared button pictures: state 0 normal, 1 over, 2 down, 3 disabled.
    virtual Tamo::Image* GetButtonPicture(int state) const = 0;
    virtual Tamo::Font* GetButtonLabelFont() const = 0;

protected:
    ~HovScreenHost() = default;
};
