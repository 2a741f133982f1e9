#pragma once
// What the levels and awards screens share: two pages, each a picture over the
// menus' background, rendered once into a snapshot; two fonts; a close button and a
// page button; the tool tips of the screen below them.
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Listeners.h"
#include "game/screens/HovPageSnapshot.h"
#include "game/screens/HovScreenRoles.h"
#include "game/widgets/HovToolTipScreen.h"

namespace Tamo {
class Graphics;
class ImageFont;
}  // namespace Tamo

class HovPagedScreen : public HovToolTipScreen, public Tamo::ButtonListener {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovPictureHost, HovTableHost>;

    static constexpr int kPageCount = 2;

    // The texts naming a screen's resources and labels.
    struct Texts {
        int pageFolder;  // the folder of the page pictures
        int pageFormat;  // the page picture's file (folder, page number 1 or 2)
        int fonts[2];    // two fonts of the game's font table
        int closeLabel;  // the close button
        int firstPages;  // the page button on the second page
        int lastPages;   // the page button on the first page
    };

    // The fonts, both page pictures and the background, each missing picture once;
    // false after the error box of each missing picture, or without a font.
    bool LoadResources();
    void FreeResources();
    // The page button's label: the other page's.
    void SetPageButtonLabel();
    // Renders the current page into the snapshot.
    void RenderPageSnapshot();

    // The buttons as their copies (below) stand for them: left out of the tree's
    // pass, which would only draw them again over their copies.
    void DrawTree(Tamo::ModalFlagSet& flags, Tamo::Graphics& g) override;

    int GetPage() const { return page; }
    const HovPageSnapshot& GetSnapshot() const { return snapshot; }
    Tamo::ButtonWidget* GetCloseButton() const { return closeButton; }
    Tamo::ButtonWidget* GetPageButton() const { return pageButton; }

protected:
    HovPagedScreen(Hosts host, const Texts& texts);

    // Centred on the background, the tips bound to the screen, the two buttons added.
    void SetUpPage();
    // Removes the children, releases the buttons, the snapshot and the resources.
    void ShutDownPage();
    // The start of Draw: unless the snapshot is being rendered, queues a shown tip
    // and draws the snapshot (true: nothing more to draw) or, without one, the
    // background and the page picture.
    bool DrawPageBackground(Tamo::Graphics& g);
    Tamo::ImageFont* Font(int i) const { return fonts[i]; }

    Hosts host;
    int page = 0;

private:
    // What a button's drawing depends on; a copy made with one look stands for the
    // button while it keeps that look.
    struct ButtonLook {
        std::string label;
        int x = 0, y = 0, width = 0, height = 0;
        bool mouseOver = false, pressed = false, disabled = false, hiddenFace = false;
        double fade = 0.0;
        bool operator==(const ButtonLook&) const = default;
    };
    // A button drawn over its part of the snapshot: copying it draws the same pixels
    // as the snapshot's part and the button's own drawing (its label alone costs as
    // much as the whole snapshot). Made again when the look or the snapshot changes.
    struct ButtonCopy {
        std::unique_ptr<Tamo::MemoryImage> picture;
        ButtonLook look;
        // Standing for its button in the pass under way.
        bool held = false;
    };
    static ButtonLook LookOf(const Tamo::ButtonWidget& button);
    // The copy of a shown button as it looks now, made if needed; null without a
    // valid snapshot.
    Tamo::MemoryImage* CopyOf(Tamo::ButtonWidget* button, ButtonCopy& copy);

    Texts texts;
    Tamo::ButtonWidget* closeButton = nullptr;
    Tamo::ButtonWidget* pageButton = nullptr;
    HovPageSnapshot snapshot;
    ButtonCopy closeCopy, pageCopy;
    Tamo::ImageFont* fonts[2] = {nullptr, nullptr};
    std::unique_ptr<Tamo::MemoryImage> pagePictures[kPageCount];
    std::unique_ptr<Tamo::MemoryImage> background;
};
