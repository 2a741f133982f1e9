#pragma once
// The question whether to delete a profile, over the darkened profiles list.
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenParts.h"
#include "game/screens/HovScreenRoles.h"

namespace Tamo {
class ImageFont;
}

class HovDeleteScreen : public Tamo::Widget, public Tamo::ButtonListener {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovPictureHost, HovTableHost,
                                 HovNavigationHost>;

    explicit HovDeleteScreen(Hosts host);
    ~HovDeleteScreen() override;

    bool LoadResources();
    void FreeResources();
    // `text` is the profile's line to ask about.
    bool Init(const std::string& text);
    void Shutdown();

    void Invalidate() override;
    void Draw(Tamo::Graphics& g) override;
    void ButtonClick(int id) override;

    bool IsDimmed() const { return veil.IsLaid(); }
    const std::string& GetQuestion() const { return question; }
    Tamo::ButtonWidget* GetButton(int id) const { return id == 0 ? deleteButton : keepButton; }

private:
    Hosts host;
    std::string question;
    Tamo::ButtonWidget* deleteButton = nullptr;
    Tamo::ButtonWidget* keepButton = nullptr;
    HovScreenParts::Veil veil;
    bool invalidating = false;
    Tamo::ImageFont* textFont = nullptr;
    std::unique_ptr<Tamo::MemoryImage> picture;
};
