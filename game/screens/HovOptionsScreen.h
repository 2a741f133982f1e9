#pragma once
// Game speed, music and sound volumes, window or full screen. The volumes act while
// their sliders move and Cancel restores them; speed and screen mode act on OK,
// which also stores the four settings in the current profile. The game stands
// still while it is open.
#include <memory>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/Slider.h"
#include "game/screens/HovScreenRoles.h"
#include "game/widgets/HovToolTipScreen.h"

namespace Tamo {
class ImageFont;
}

class HovOptionsScreen : public HovToolTipScreen,
                         public Tamo::ButtonListener,
                         public Tamo::CheckboxListener,
                         public Tamo::SliderListener {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovFileHost, HovPictureHost,
                                 HovTableHost, HovNavigationHost, HovSettingsHost>;

    static constexpr int kSpeedSlider = 4;
    static constexpr int kMusicSlider = 5;
    static constexpr int kSoundSlider = 6;
    static constexpr int kWindowedBox = 2;
    static constexpr int kFullScreenBox = 3;
    // Above the other screens' tips: the options open over the card table too.
    static constexpr int kOverlayPriority = 5;

    explicit HovOptionsScreen(Hosts host);
    ~HovOptionsScreen() override;

    bool LoadResources();
    void FreeResources();
    bool Init();
    void Shutdown();

    // OK: the speed, the screen mode, and the four settings into the profile.
    void ApplyOptions();
    // The boxes follow a mode change made elsewhere (Alt+Enter).
    void SyncScreenModeBoxes();
    // The width of the current profile's line (text 258) in the profile font.
    int MeasureProfileLine() const;

    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;
    void CheckboxChanged(int id, bool checked) override;
    void SliderChanged(int id, double value) override;

    Tamo::Slider* GetSlider(int id) const { return sliders[id - kSpeedSlider]; }
    Tamo::Checkbox* GetBox(int id) const {
        return id == kWindowedBox ? windowedBox : fullScreenBox;
    }
    Tamo::ButtonWidget* GetButton(int id) const { return id == 0 ? okButton : cancelButton; }

private:
    Hosts host;
    Tamo::Slider* sliders[3] = {};
    Tamo::Checkbox* windowedBox = nullptr;
    Tamo::Checkbox* fullScreenBox = nullptr;
    Tamo::ButtonWidget* okButton = nullptr;
    Tamo::ButtonWidget* cancelButton = nullptr;
    // Doubles: Cancel gives back exactly what was in force (0.3 is not a float).
    double keptMusicVolume = 0.0;
    double keptSoundVolume = 0.0;
    Tamo::ImageFont* textFont = nullptr;
    Tamo::ImageFont* profileFont = nullptr;
    std::unique_ptr<Tamo::MemoryImage> background;
    std::unique_ptr<Tamo::MemoryImage> sliderTrack;
    std::unique_ptr<Tamo::MemoryImage> sliderThumb;
};
