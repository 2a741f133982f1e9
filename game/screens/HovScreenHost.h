#pragma once
// What the screens ask of the game's application, beyond what the card game asks.
// The application implements it; no screen sees the application itself.
#include <string>

#include "game/logic/HovGameHost.h"

namespace Tamo {
class SoundInstance;
class Widget;
}  // namespace Tamo

class HovDeleteScreen;
class HovProfilesScreen;
class HovTitleScreen;
class HovTutorial;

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
    // The shut-down request, which a failed load raises too.
    virtual bool IsShutdownRequested() const = 0;
    // The first open screen a tip overlay darkens over (options, delete, menu, quit,
    // card table, player, levels, awards), when it belongs to the overlay of the
    // game (inGame) or of the menus; clearsDim: its repaint lifts the darkening.
    virtual Tamo::Widget* ScreenBeneathTips(bool inGame, bool& clearsDim) const = 0;
    // The first open one of the options screen, card table, levels and awards
    // screens: it answers tool tips inside a tip's highlight.
    virtual Tamo::Widget* ToolTipScreenBeneathTips() const = 0;
    // Announcement `checkBits` carries the checks already made; true when it came up.
    virtual bool ShowNewAwardScreen(bool show, int checkBits) = 0;

    // ---- The menus' screen switching ----
    virtual bool ShowProfilesScreen(bool show) = 0;
    virtual void ShowPlayerScreen(bool show, int slot, bool raiseTip) = 0;
    virtual void ShowLevelsScreen(bool show) = 0;
    virtual void ShowAwardsScreen(bool show, int page) = 0;
    virtual void ShowOptionsScreen(bool show) = 0;
    virtual void ShowCreditsScreen(bool show) = 0;
    virtual void ShowDeleteScreen(bool show, const std::string& text) = 0;
    virtual void ShowMenuScreen(bool show) = 0;
    virtual void ShowQuitScreen(bool show) = 0;
    virtual void EndGame() = 0;
    virtual HovTitleScreen* GetTitleScreen() const = 0;
    virtual HovProfilesScreen* GetProfilesScreen() const = 0;
    virtual HovDeleteScreen* GetDeleteScreen() const = 0;
    // The running game's tips; null between levels.
    virtual HovTutorial* GetGameTutorial() const = 0;
    // A menu screen other than the title, or a game, is open.
    virtual bool IsAnyScreenOpen() const = 0;
    // The application's Shutdown: everything closes in order and the program ends.
    virtual void ShutDownApplication() = 0;

    // ---- Pictures and fonts ----
    // The picture of text n (42 the check box, 43-46 the small buttons, 47-50 the
    // big ones); null while not loaded.
    virtual Tamo::Image* GetTablePicture(int textNumber) const = 0;
    virtual Tamo::ImageFont* GetButtonLabelFont() const = 0;
    // The application's version text.
    virtual std::string GetVersionText() const = 0;

    // ---- Settings the menus change ----
    // The registry settings, with the current profile's id.
    virtual void WriteSettings() = 0;
    virtual double GetMusicVolumeSetting() const = 0;
    virtual double GetSfxVolumeSetting() const = 0;
    virtual void ApplyMusicVolume(double volume) = 0;
    virtual void ApplySfxVolume(double volume) = 0;
    virtual bool IsWindowedMode() const = 0;
    virtual void ChangeScreenMode(bool windowed) = 0;
    // A new playing instance of sound id that the caller starts; null without one.
    virtual Tamo::SoundInstance* CreateSoundInstance(int id) = 0;

protected:
    ~HovScreenHost() = default;
};
