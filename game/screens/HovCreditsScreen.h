#pragma once
// Who made the game, on two pages, opened from the title screen, which it lies
// above. The game's widgets stand still while it is open.
#include <memory>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenRoles.h"

class HovCreditsScreen : public Tamo::Widget, public Tamo::ButtonListener {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovPictureHost, HovTableHost,
                                 HovNavigationHost>;

    explicit HovCreditsScreen(Hosts host);
    ~HovCreditsScreen() override;

    // The two pages' pictures, each once; false (after its error box) when one fails.
    bool LoadResources();
    void FreeResources();
    bool Init();
    void Shutdown();

    void Draw(Tamo::Graphics& g) override;
    void ButtonClick(int id) override;

    int GetPage() const { return page; }
    Tamo::ButtonWidget* GetCloseButton() const { return closeButton; }
    Tamo::ButtonWidget* GetPageButton() const { return pageButton; }

private:
    void LabelPageButton();

    Hosts host;
    Tamo::ButtonWidget* closeButton = nullptr;
    Tamo::ButtonWidget* pageButton = nullptr;
    int page = 0;
    std::unique_ptr<Tamo::MemoryImage> pictures[2];
};
