#include "game/screens/HovPagedScreen.h"

#include "framework/graphics/Graphics.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenParts.h"

namespace {
constexpr int kBackdropFormat = 109;
constexpr int kMenusFolder = 110;
constexpr int kButtonTop = 490;
}  // namespace

HovPagedScreen::HovPagedScreen(HovScreenHost* screenHost, const Texts& screenTexts)
    : HovToolTipScreen(screenHost), host(screenHost), texts(screenTexts) {}

bool HovPagedScreen::LoadResources() {
    bool good = true;
    for (int i = 0; i < 2; ++i) {
        fonts[i] = host->GetFont(texts.fonts[i]);
        good = fonts[i] != nullptr && good;
    }
    const std::string folder = GetString(texts.pageFolder);
    for (int i = 0; i < kPageCount; ++i)
        good = HovScreenParts::LoadPictureOnce(*host, pagePictures[i],
                                               FormatText(texts.pageFormat, folder, i + 1)) &&
               good;
    return HovScreenParts::LoadPictureOnce(*host, background,
                                           FormatText(kBackdropFormat, GetString(kMenusFolder))) &&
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
}

bool HovPagedScreen::DrawPageBackground(Tamo::Graphics& g) {
    if (snapshot.IsRendering())
        return false;
    QueueToolTip(kToolTipPriority);
    if (snapshot.IsValid()) {
        g.DrawImage(snapshot.GetPicture(), 0, 0);
        return true;
    }
    if (background != nullptr)
        g.DrawImage(background.get(), 0, 0);
    if (pagePictures[page] != nullptr)
        g.DrawImage(pagePictures[page].get(), 0, 0);
    return false;
}
