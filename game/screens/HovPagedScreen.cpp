/*
 * Repaints a page from a snapshot, with its two buttons drawn from copies that already include the
 * snapshot beneath them. RenderPageSnapshot draws the screen into the snapshot and drops the old
 * copies. DrawTree then makes or reuses the copies and hides the real buttons for the pass, during
 * which DrawPageBackground lays down the snapshot and the copies. The held flags carry that choice
 * from one to the other, so they are set before the pass and cleared after it.
 */
#include "game/screens/HovPagedScreen.h"

#include <utility>

#include "framework/graphics/Graphics.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenParts.h"

namespace {
constexpr int kButtonTop = 490;
}  // namespace

HovPagedScreen::HovPagedScreen(Hosts screenHost, const Texts& screenTexts)
    : HovToolTipScreen(screenHost), host(screenHost), texts(screenTexts) {}

bool HovPagedScreen::LoadResources() {
    bool good = true;
    for (int i = 0; i < 2; ++i) {
        fonts[i] = host.pictures->GetFont(texts.fonts[i]);
        good = fonts[i] != nullptr && good;
    }
    const std::string folder = GetString(texts.pageFolder);
    // Page indexes 0 and 1 name files 1 and 2. Loading goes on after a failure, and good remembers
    // it.
    for (int i = 0; i < kPageCount; ++i)
        good = HovScreenParts::LoadPictureOnce(*host, pagePictures[i],
                                               FormatText(texts.pageFormat, folder, i + 1)) &&
               good;
    return HovScreenParts::LoadPictureOnce(
               *host, background,
               FormatText(HovTexts::kBackdropFormat, GetString(HovTexts::kMenusFolder))) &&
           good;
}

void HovPagedScreen::FreeResources() {
    fonts[0] = fonts[1] = nullptr;
    for (auto& picture : pagePictures)
        picture.reset();
    background.reset();
}

void HovPagedScreen::SetUpPage() {
    CenterOnBackground(background.get());
    SetToolTipBounds(width, 0);
    HovScreenParts::MakePageButtons(*host, this, GetString(texts.closeLabel), kButtonTop,
                                    closeButton, pageButton);
    AddChild(closeButton);
    AddChild(pageButton);
}

void HovPagedScreen::ShutDownPage() {
    RemoveAllChildren(false, false);
    HovScreenParts::ReleaseButtons(host, {&closeButton, &pageButton});
    snapshot.Free();
    closeCopy.picture.reset();
    pageCopy.picture.reset();
    FreeResources();
}

void HovPagedScreen::SetPageButtonLabel() {
    if (pageButton == nullptr)
        return;
    pageButton->label = GetString(page == 0 ? texts.lastPages : texts.firstPages);
    pageButton->Invalidate();
}

void HovPagedScreen::RenderPageSnapshot() {
    snapshot.Render(*host, *this, background.get(), pagePictures[page].get());
    // The copies hold pixels of the old snapshot, and a button's look does not show that the page
    // beneath has changed, so they have to be dropped here.
    closeCopy.picture.reset();
    pageCopy.picture.reset();
}

HovPagedScreen::ButtonLook HovPagedScreen::LookOf(const Tamo::ButtonWidget& b) {
    return {b.label,     b.x,       b.y,        b.width,      b.height,
            b.mouseOver, b.pressed, b.disabled, b.hiddenFace, b.fade};
}

Tamo::MemoryImage* HovPagedScreen::CopyOf(Tamo::ButtonWidget* button, ButtonCopy& copy) {
    if (button == nullptr || !button->visible || !snapshot.IsValid() || button->width <= 0 ||
        button->height <= 0)
        return nullptr;
    ButtonLook look = LookOf(*button);
    if (copy.picture != nullptr && copy.look == look)
        return copy.picture.get();
    copy.picture = std::make_unique<Tamo::MemoryImage>();
    copy.picture->SetSize(button->width, button->height);
    Tamo::Graphics g(copy.picture.get());
    // Shifts the snapshot so that the button's corner falls on the copy's (0, 0): for a button at
    // (300, 490), that pixel of the page lands there.
    g.DrawImage(snapshot.GetPicture(), -button->x, -button->y);
    g.ClipRect(0, 0, button->width, button->height);
    button->Draw(g);
    // The snapshot beneath is opaque, so is the copy: it is drawn as a plain copy.
    copy.picture->ForceImageMode(false, false);
    // The button's own first drawing may have made its font: the look counts after it.
    copy.look = LookOf(*button);
    return copy.picture.get();
}

void HovPagedScreen::DrawTree(Tamo::ModalFlagSet& flags, Tamo::Graphics& g) {
    const std::pair<Tamo::ButtonWidget*, ButtonCopy*> buttons[] = {{closeButton, &closeCopy},
                                                                   {pageButton, &pageCopy}};
    for (auto [button, copy] : buttons) {
        // CopyOf refuses a hidden button, so the copy is made first and the button hidden after.
        // While the snapshot renders, neither is held and both stay in the pass.
        copy->held = !snapshot.IsRendering() && CopyOf(button, *copy) != nullptr;
        if (copy->held)
            button->visible = false;
    }
    HovToolTipScreen::DrawTree(flags, g);
    for (auto [button, copy] : buttons)
        if (copy->held) {
            copy->held = false;
            button->visible = true;
            // As the pass leaves a drawn child: its next Invalidate reaches the screen.
            button->dirty = false;
        }
}

bool HovPagedScreen::DrawPageBackground(Tamo::Graphics& g) {
    // The false lets the caller go on to draw its own contents into the snapshot; the background
    // and page picture are already there.
    if (snapshot.IsRendering())
        return false;
    QueueToolTip(kToolTipPriority);
    if (snapshot.IsValid()) {
        g.DrawImage(snapshot.GetPicture(), 0, 0);
        // The buttons' copies, made for this pass by DrawTree.
        for (auto [button, copy] : {std::pair{closeButton, &closeCopy}, {pageButton, &pageCopy}})
            if (copy->held)
                g.DrawImage(copy->picture.get(), button->x, button->y);
        return true;
    }
    if (background != nullptr)
        g.DrawImage(background.get(), 0, 0);
    // Without a snapshot everything is drawn live, and the caller has to draw the rest.
    if (pagePictures[page] != nullptr)
        g.DrawImage(pagePictures[page].get(), 0, 0);
    return false;
}
