#pragma once
// Where a game starts: the ten levels as tabs, five a page on two pages, each with
// its number, name and progress pips, under the player's portrait, name plate,
// trophies and opponent group. An open tab starts its level when clicked. The
// screen drives the glow of the tab frames (LevelTabPulse).
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Listeners.h"
#include "game/screens/HovPageSnapshot.h"
#include "game/screens/HovScreenHost.h"
#include "game/widgets/HovToolTipScreen.h"

namespace Tamo {
class ImageFont;
}  // namespace Tamo

class HovTutorial;

class HovLevelsScreen : public HovToolTipScreen, public Tamo::ButtonListener {
public:
    static constexpr int kPageCount = 2;
    static constexpr int kTabsPerPage = 5;

    explicit HovLevelsScreen(HovScreenHost* host);
    ~HovLevelsScreen() override;

    // The fonts, the page pictures and the background; false after the error box of
    // each missing picture, or without a font.
    bool LoadResources();
    void FreeResources();
    bool Init();
    void Shutdown();

    // The page of the last open level, or 0 for a player who has not seen tip 1.
    void SetStartPage();
    void UpdatePageButton();
    // Spreads the progress into the levels (locking those it does not reach) and
    // shows the current page's tabs, the open ones enabled.
    void LayoutTabs();
    // Tip 10 on the second page.
    void RaisePageTip(HovTutorial* overlay);
    static void ResetLevelTabPulse();
    // One pulse step: by 8 below 64, 5 below 128, 3 below 192, 2 below 224, else 1,
    // turning at 0 and 255.
    static void StepLevelTabPulse();
    void RenderPageSnapshot();

    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;

    int GetPage() const { return page; }
    const HovPageSnapshot& GetSnapshot() const { return snapshot; }
    Tamo::ButtonWidget* GetCloseButton() const { return closeButton; }
    Tamo::ButtonWidget* GetPageButton() const { return pageButton; }

private:
    void DrawProfileBlock(Tamo::Graphics& g) const;
    void DrawTabTexts(Tamo::Graphics& g) const;

    HovScreenHost* host;
    Tamo::ButtonWidget* closeButton = nullptr;
    Tamo::ButtonWidget* pageButton = nullptr;
    int page = 0;
    HovPageSnapshot snapshot;
    Tamo::ImageFont* groupFont = nullptr;
    Tamo::ImageFont* levelFont = nullptr;
    std::unique_ptr<Tamo::MemoryImage> pagePictures[kPageCount];
    std::unique_ptr<Tamo::MemoryImage> background;
};
