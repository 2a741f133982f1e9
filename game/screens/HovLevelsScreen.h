#pragma once
// Where a game starts: the ten levels as tabs, five a page on two pages, each with
// its number, name and progress pips, under the player's portrait, name plate,
// trophies and opponent group. An open tab starts its level when clicked. The
// screen drives the glow of the tab frames (LevelTabPulse).
#include <string>

#include "game/screens/HovPagedScreen.h"

class HovTutorial;

class HovLevelsScreen : public HovPagedScreen {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovPictureHost, HovTableHost,
                                 HovNavigationHost, HovTipOverlayHost>;

    static constexpr int kTabsPerPage = 5;

    explicit HovLevelsScreen(Hosts host);
    ~HovLevelsScreen() override;

    bool Init();
    void Shutdown();

    // The page of the last open level, or 0 for a player who has not seen tip 1.
    void SetStartPage();
    void UpdatePageButton() { SetPageButtonLabel(); }
    // Spreads the progress into the levels (locking those it does not reach) and
    // shows the current page's tabs, the open ones enabled.
    void LayoutTabs();
    // Tip 10 on the second page.
    void RaisePageTip(HovTutorial* overlay);
    static void ResetLevelTabPulse();
    // One pulse step: by 8 below 64, 5 below 128, 3 below 192, 2 below 224, else 1,
    // turning at 0 and 255.
    static void StepLevelTabPulse();

    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;

private:
    // All the roles above; the base keeps its own part of them.
    Hosts host;
    void DrawProfileBlock(Tamo::Graphics& g) const;
    void DrawTabTexts(Tamo::Graphics& g) const;
    Tamo::ImageFont* GroupFont() const { return Font(0); }
    Tamo::ImageFont* LevelFont() const { return Font(1); }
};
