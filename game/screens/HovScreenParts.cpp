#include "game/screens/HovScreenParts.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/logic/HovBoard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenHost.h"

namespace HovScreenParts {

Tamo::ButtonWidget* MakeOkButton(HovScreenHost* host, Tamo::ButtonListener* listener,
                                 int labelText) {
    auto* button = new Tamo::ButtonWidget(1, listener);
    button->wantsHandCursor = true;
    button->normalImage = host->GetButtonPicture(0);
    button->overImage = host->GetButtonPicture(1);
    button->downImage = host->GetButtonPicture(2);
    button->disabledImage = host->GetButtonPicture(3);
    int w = button->normalImage != nullptr ? button->normalImage->Width() : 0;
    int h = button->normalImage != nullptr ? button->normalImage->Height() : 0;
    button->SetBounds(0, 0, w, h);
    if (Tamo::Font* font = host->GetButtonLabelFont())
        button->SetFont(*font);
    button->label = GetString(labelText);
    button->SetColorEntry(0, Tamo::Color(160, 160, 160));
    button->SetColorEntry(1, Tamo::Color(235, 240, 31));
    return button;
}

void EnableOkButton(Tamo::ButtonWidget* button) {
    button->SetColorEntry(0, Tamo::Color(255, 255, 255));
    button->SetDisabled(false);
}

void DrawSparkles(Tamo::Graphics& g, const std::vector<Particle>& particles) {
    Tamo::Image* tinted = HovBoard::SparklePictures[0];
    Tamo::Image* added = HovBoard::SparklePictures[1];
    if (tinted != nullptr) {
        g.SetTintImages(true);
        g.SetColor(Tamo::Color(255, 255, 255, 112));
        for (const Particle& p : particles)
            g.DrawCel(tinted, static_cast<int>(p.x), static_cast<int>(p.y), p.frame, p.row);
        g.SetTintImages(false);
    }
    if (added != nullptr) {
        g.SetDrawMode(1);
        for (const Particle& p : particles) {
            g.DrawCel(added, static_cast<int>(p.x), static_cast<int>(p.y), p.frame, p.row);
            if (p.row == 5)
                g.DrawCel(added, static_cast<int>(p.x), static_cast<int>(p.y), p.frame, p.row);
        }
        g.SetDrawMode(0);
    }
}

Tamo::MemoryImage* LoadPicture(HovGameHost* host, const std::string& path, bool& good) {
    Tamo::MemoryImage* picture = host->LoadGameImage(path, true, true);
    if (picture == nullptr) {
        host->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, path));
        good = false;
    }
    return picture;
}

}  // namespace HovScreenParts
