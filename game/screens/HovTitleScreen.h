#pragma once
// The game's main menu: the background with six buttons (profiles, levels, awards,
// options, credits, quit), the version line and the current player's name,
// portrait, completion trophies and opponents. It stays open under the other menu
// screens and does nothing on its own while one of them is open.
#include <memory>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Listeners.h"
#include "game/screens/HovScreenRoles.h"
#include "game/widgets/HovToolTipScreen.h"

namespace Tamo {
class ImageFont;
}

class HovTitleScreen : public HovToolTipScreen, public Tamo::ButtonListener {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovPictureHost, HovTableHost,
                                 HovNavigationHost, HovStartupHost>;

    static constexpr int kButtonCount = 6;

    explicit HovTitleScreen(Hosts host);
    ~HovTitleScreen() override;

    bool LoadResources();
    void FreeResources();
    bool Init();
    void Shutdown();

    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;

    Tamo::ButtonWidget* GetButton(int id) const { return buttons[id]; }

private:
    Hosts host;
    Tamo::ButtonWidget* buttons[kButtonCount] = {};
    // The fonts of texts 24 (version), 27 (opponents) and 30 (welcome).
    Tamo::ImageFont* versionFont = nullptr;
    Tamo::ImageFont* groupFont = nullptr;
    Tamo::ImageFont* nameFont = nullptr;
    std::unique_ptr<Tamo::MemoryImage> background;
};
