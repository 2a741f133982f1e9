#pragma once
// The in-game pop-ups' common form (menu and quit): a picture centred at the top
// 75 over the darkened card table, with a column of big buttons, each 50 pixels
// below the last. The game stands still while one is open.
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenParts.h"
#include "game/screens/HovScreenRoles.h"

namespace Tamo {
class ImageFont;
}

class HovPausePopup : public Tamo::Widget, public Tamo::ButtonListener {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovPictureHost, HovTableHost>;

    static constexpr int kPictureTop = 75;

    ~HovPausePopup() override;

    // The text font and, once, the picture; false (after the error box) when not.
    bool LoadResources();
    void FreeResources();
    // Covers the drawing area and adds the buttons; false when the resources fail.
    bool Init();
    void Shutdown();

    void Invalidate() override;
    void Draw(Tamo::Graphics& g) override;

    bool IsDimmed() const { return veil.IsLaid(); }
    Tamo::ButtonWidget* GetButton(int id) const { return buttons.at(static_cast<size_t>(id)); }
    // x of the picture's left edge.
    int PictureLeft() const;
    // Where the picture lies in the drawing area; everything else is darkened.
    Tamo::Rect PictureRect() const;

protected:
    // The picture of text 3 with the folder and file texts; the labels of buttons
    // 0, 1, ... and the top of button 0.
    HovPausePopup(Hosts host, int folderText, int fileText, std::vector<int> labels,
                  int firstButtonTop);

    Hosts host;

private:
    int folderText;
    int fileText;
    std::vector<int> labels;
    int firstButtonTop;
    std::vector<Tamo::ButtonWidget*> buttons;
    HovScreenParts::Veil veil;
    bool invalidating = false;
    // Taken, but the pop-ups draw only their labels.
    Tamo::ImageFont* textFont = nullptr;
    std::unique_ptr<Tamo::MemoryImage> picture;
};
