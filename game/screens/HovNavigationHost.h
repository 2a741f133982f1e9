#pragma once
// The screens: what the menus ask of the application to open and close one another,
// to reach the screens that talk to each other, and to end the game or the program.
#include <string>

class HovDeleteScreen;
class HovProfilesScreen;
class HovTitleScreen;

class HovNavigationHost {
public:
    virtual void ShowSplashScreen(bool show) = 0;
    virtual void ShowTitleScreen(bool show) = 0;
    virtual bool ShowProfilesScreen(bool show) = 0;
    virtual void ShowPlayerScreen(bool show, int slot, bool raiseTip) = 0;
    virtual void ShowLevelsScreen(bool show) = 0;
    virtual void ShowAwardsScreen(bool show, int page) = 0;
    virtual void ShowOptionsScreen(bool show) = 0;
    virtual void ShowCreditsScreen(bool show) = 0;
    virtual void ShowDeleteScreen(bool show, const std::string& text) = 0;
    virtual void ShowQuitScreen(bool show) = 0;
    // Announcement `checkBits` carries the checks already made; true when it came up.
    virtual bool ShowNewAwardScreen(bool show, int checkBits) = 0;
    virtual void EndGame() = 0;
    virtual HovTitleScreen* GetTitleScreen() const = 0;
    virtual HovProfilesScreen* GetProfilesScreen() const = 0;
    virtual HovDeleteScreen* GetDeleteScreen() const = 0;
    // A menu screen other than the title, or a game, is open.
    virtual bool IsAnyScreenOpen() const = 0;
    // The application's Shutdown: everything closes in order and the program ends.
    virtual void ShutDownApplication() = 0;

protected:
    ~HovNavigationHost() = default;
};
