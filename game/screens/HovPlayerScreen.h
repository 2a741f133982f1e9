#pragma once
// A new player: a name, a portrait from one of two series picked with two arrows,
// the series and the opponents chosen with two pairs of check boxes, and OK. The
// profile is written, sorted into the list and becomes the current one at once.
#include <memory>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Listeners.h"
#include "game/screens/HovScreenRoles.h"
#include "game/widgets/HovToolTipScreen.h"

namespace Tamo {
class ImageFont;
}

class HovPlayerScreen : public HovToolTipScreen,
                        public Tamo::ButtonListener,
                        public Tamo::EditListener,
                        public Tamo::CheckboxListener {
public:
    // The roles of the application this screen takes.
    using Hosts =
        HovScreenRoles<HovToolTipHost, HovSoundHost, HovFileHost, HovPictureHost, HovTableHost,
                       HovNavigationHost, HovSettingsHost, HovTipOverlayHost>;

    static constexpr int kNamePixels = 62;

    HovPlayerScreen(Hosts host, int slot);
    ~HovPlayerScreen() override;

    bool LoadResources();
    void FreeResources();
    bool Init();
    void Shutdown();

    // Writes the new profile, sorts it in and makes it current; false (after the
    // error box) when no profile id is free, and nothing is written.
    bool CreateProfile();

    void Invalidate() override;
    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;
    void CheckboxChanged(int id, bool checked) override;

    int GetSlot() const { return slot; }
    // The portrait the active series shows.
    int GetPortrait() const;
    bool IsDimmed() const { return dimmed; }
    Tamo::EditWidget* GetNameField() const { return nameField; }
    Tamo::ButtonWidget* GetOkButton() const { return okButton; }
    Tamo::ButtonWidget* GetArrow(int id) const { return id == 2 ? leftArrow : rightArrow; }
    // Boxes 4 and 5 (series A and B), 6 and 7 (opponent groups 1 and 0).
    Tamo::Checkbox* GetBox(int id) const { return boxes[id - 4]; }

private:
    int BackgroundLeft() const;
    int BackgroundTop() const;

    Hosts host;
    Tamo::EditWidget* nameField = nullptr;
    Tamo::ButtonWidget* leftArrow = nullptr;
    Tamo::ButtonWidget* rightArrow = nullptr;
    int slot;
    int portraitA = 1;
    int portraitB = 0;
    Tamo::Checkbox* boxes[4] = {};
    Tamo::ButtonWidget* okButton = nullptr;
    bool dimmed = false;
    Tamo::ImageFont* textFont = nullptr;
    std::unique_ptr<Tamo::MemoryImage> background;
    // Left normal, over, down, then right normal, over, down.
    std::unique_ptr<Tamo::MemoryImage> arrowPictures[6];
};
