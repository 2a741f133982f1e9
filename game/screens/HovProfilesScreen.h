#pragma once
// The list of players: choose one, create a new one on the new-player entry, or ask
// to delete one. The entries are the profile slots themselves, which draw and
// select themselves; the screen arranges them, keeps the selection, switches the
// current profile and deletes profiles with their files.
#include <memory>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Listeners.h"
#include "game/logic/HovProfile.h"
#include "game/screens/HovScreenRoles.h"
#include "game/widgets/HovToolTipScreen.h"

class HovProfilesScreen : public HovToolTipScreen,
                          public Tamo::ButtonListener,
                          public HovProfileList {
public:
    // The roles of the application this screen takes.
    using Hosts =
        HovScreenRoles<HovToolTipHost, HovSoundHost, HovFileHost, HovPictureHost, HovTableHost,
                       HovNavigationHost, HovSettingsHost, HovTipOverlayHost>;

    explicit HovProfilesScreen(Hosts host);
    ~HovProfilesScreen() override;

    bool LoadResources();
    void FreeResources();
    bool Init();
    void Shutdown();

    // Lists the slots: valid ones, then the first empty one as the new-player entry.
    // With a screen the listed slots become its children, one every 36 pixels.
    static void LayoutList(HovPictureHost& host, HovProfilesScreen* screen);
    void SelectEntry(int slot) override;
    void ActivateEntry(int buttonId) override { ButtonClick(buttonId); }
    // Deletes the selected profile: the slots close up, its file goes.
    void DeleteSelected();

    void Invalidate() override;
    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;

    // The veil behind the screen is laid again at the next draw (the delete pop-up
    // repaints what lies behind both).
    void LiftVeil() { veilLaid = false; }
    bool IsVeilLaid() const { return veilLaid; }
    int GetSelectedSlot() const { return selectedSlot; }
    int GetTrophyColumnX() const { return trophyColumnX; }
    Tamo::ButtonWidget* GetSelectButton() const { return selectButton; }
    Tamo::ButtonWidget* GetDeleteButton() const { return deleteButton; }
    // The background's top-left corner.
    int BackgroundLeft() const;
    int BackgroundTop() const;

private:
    Hosts host;
    int selectedSlot = 0;
    Tamo::ButtonWidget* selectButton = nullptr;
    Tamo::ButtonWidget* deleteButton = nullptr;
    bool veilLaid = false;
    bool invalidating = false;
    int trophyColumnX = -9999;
    std::unique_ptr<Tamo::MemoryImage> background;
};
