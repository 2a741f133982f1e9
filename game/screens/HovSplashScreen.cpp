/*
 * Shows the splash pictures one after another during start-up, the loading picture with a progress
 * bar, and then hands over to the title screen. An early picture has to be loaded before the
 * constructor runs, because it picks the first one from what is there; LoadOpeningResources
 * fetches just enough for that. Update then loads the rest, times each picture, deletes it and
 * moves on to the next. Draw reports back through Drawn and LoadComplete, so the countdown after
 * loading starts only once a full bar has been drawn.
 */
#include "game/screens/HovSplashScreen.h"

#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenParts.h"
#include "game/widgets/HovScreenCover.h"

namespace {

// Counted in calls of Update, not in milliseconds.
constexpr unsigned kShowFor = 150;
// A full-screen start spends its first moments on the mode change.
constexpr unsigned kFirstShowFullScreen = 265;

// The bar's frame and the inside it fills.
constexpr int kBarWidth = 500;
constexpr int kBarTop = 475;
constexpr int kBarHeight = 20;
constexpr int kFillWidth = 497;
constexpr int kStatusBaseline = 462;

Tamo::MemoryImage* LoadPicture(HovPictureHost* host, int folder, int file, bool required,
                               bool& good) {
    std::string path = HovScreenParts::PicturePath(folder, file);
    if (!required)
        return host->LoadGameImage(path, true, true);
    Tamo::MemoryImage* picture = HovScreenParts::LoadPicture(*host, path).release();
    // The flag can only drop to false here, so one variable gathers the outcome of several loads.
    // A missing optional picture, returned above, leaves it alone.
    good = good && picture != nullptr;
    return picture;
}

void DeletePicture(Tamo::MemoryImage*& slot) {
    delete slot;
    slot = nullptr;
}

// The text, or its fallback when the data left it empty.
std::string TextOr(int number, int fallback) {
    std::string text = GetString(number);
    return text.empty() ? GetString(fallback) : text;
}

}  // namespace

bool HovSplashScreen::LoadResources(HovPictureHost* host, bool early) {
    bool good = true;
    if (!early) {
        // Stored before the load step is counted, so whoever sees that step done also finds the
        // picture. The release store pairs with the acquire load in Update, which makes the
        // finished picture visible across threads.
        SplashClosingPicture.store(
            LoadPicture(host, HovTexts::kSplashFolder, HovTexts::kClosingPicture, true, good),
            std::memory_order_release);
        // The step counts even for a picture that failed, so the total stays exact.
        host->AdvanceLoadProgress();
        return good;
    }
    LoadEarly(host, kLoadingTried | kMakerTried | kLogoTried, good);
    return good;
}

bool HovSplashScreen::LoadOpeningResources(HovPictureHost* host) {
    bool good = true;
    LoadEarly(host, kMakerTried, good);
    // Each further picture is loaded only while there is still nothing to show, which keeps the
    // work before the first frame small.
    if (SplashFirstPicture == nullptr)
        LoadEarly(host, kLogoTried, good);
    if (SplashFirstPicture == nullptr && SplashSecondPicture == nullptr)
        LoadEarly(host, kLoadingTried, good);
    return good;
}

std::string HovSplashScreen::OpeningPicturePath() {
    return HovScreenParts::PicturePath(HovTexts::kOptionalSplashFolder, HovTexts::kMakerPicture);
}

void HovSplashScreen::LoadEarly(HovPictureHost* host, unsigned which, bool& good) {
    // Drops the pictures already tried, loaded or not: after an opening that found the first
    // picture, a call for all three loads only the other two. Loading one again would overwrite
    // its slot and leak the picture in it.
    which &= ~EarlyTried;
    EarlyTried |= which;
    if (which & kLoadingTried) {
        SplashLoadingPicture =
            LoadPicture(host, HovTexts::kSplashFolder, HovTexts::kLoadingPicture, true, good);
        // The bar picture is drawn only over the loading picture, so it is not loaded without one.
        if (SplashLoadingPicture != nullptr)
            SplashBarPicture =
                LoadPicture(host, HovTexts::kSplashFolder, HovTexts::kBarPicture, true, good);
    }
    if (which & kMakerTried)
        SplashFirstPicture = host->LoadGameImage(OpeningPicturePath(), true, true);
    if (which & kLogoTried)
        SplashSecondPicture =
            LoadPicture(host, HovTexts::kOptionalSplashFolder, HovTexts::kLogoPicture, false, good);
}

void HovSplashScreen::FreeResources() {
    // With the marks cleared, LoadEarly can load the pictures again later.
    EarlyTried = 0;
    DeletePicture(SplashFirstPicture);
    DeletePicture(SplashSecondPicture);
    DeletePicture(SplashLoadingPicture);
    DeletePicture(SplashBarPicture);
    // The exchange takes the pointer out and leaves null in one step, so no one else can pick up
    // the deleted picture afterwards.
    delete SplashClosingPicture.exchange(nullptr, std::memory_order_acq_rel);
}

HovSplashScreen::HovSplashScreen(Hosts screenHost) : host(screenHost) {
    depthOrder = 1;
    HovScreenCover::CoverOverlaysBeneath(*this);
    if (SplashFirstPicture != nullptr)
        CurrentPicture = SplashFirstPicture;
    else if (SplashSecondPicture != nullptr)
        CurrentPicture = SplashSecondPicture;
    else
        CurrentPicture = SplashLoadingPicture;
    SwitchAt = host.settings->IsWindowedMode() ? kShowFor : kFirstShowFullScreen;
}

HovSplashScreen::~HovSplashScreen() {
    Shutdown();
}

void HovSplashScreen::Layout() {
    if (CurrentPicture == nullptr)
        return;
    int w = CurrentPicture->Width();
    SetBounds((host.toolTips->GetDrawingAreaSize().x - w) / 2, 0, w, CurrentPicture->Height());
}

void HovSplashScreen::Shutdown() {
    // Only the reference goes; the picture itself stays in its shared slot for FreeResources to
    // delete.
    CurrentPicture = nullptr;
    RemoveAllChildren(false, false);
}

void HovSplashScreen::Update() {
    Tamo::Widget::Update();
    // The rest of the early pictures, once the first frame is up (a draw comes with
    // its present), and at the latest before the first of them may be shown.
    if (!EarlyLoaded && (Drawn || UpdateCount + 1 >= SwitchAt)) {
        EarlyLoaded = true;
        if (!LoadResources(host, true))
            host.startup->FailStart();
    }
    float progress = static_cast<float>(host.startup->LoadingProgress());
    if (progress != LastProgress)
        Invalidate();
    LastProgress = progress;

    // Draw sets LoadComplete only under the loading picture, so a load that ends during an earlier
    // picture still shows its full bar for the whole countdown.
    if (LoadComplete && PostLoadCount > 0) {
        Invalidate();
        --PostLoadCount;
    }

    if (++UpdateCount < SwitchAt)
        return;
    // The loading picture stays until loading is complete and 50 more updates ran.
    if (CurrentPicture != nullptr && CurrentPicture == SplashLoadingPicture && PostLoadCount != 0)
        return;

    // Deleting a picture also empties its slot, and the choice below takes the first slot still
    // filled: second, loading, closing. A slot left filled would bring the same picture up again.
    if (CurrentPicture == SplashFirstPicture)
        DeletePicture(SplashFirstPicture);
    else if (CurrentPicture == SplashSecondPicture)
        DeletePicture(SplashSecondPicture);
    else if (CurrentPicture == SplashLoadingPicture)
        DeletePicture(SplashLoadingPicture);
    else if (CurrentPicture == SplashClosingPicture.load(std::memory_order_acquire))
        delete SplashClosingPicture.exchange(nullptr, std::memory_order_acq_rel);
    CurrentPicture = nullptr;

    Tamo::MemoryImage* next = SplashSecondPicture;
    if (next == nullptr)
        next = SplashLoadingPicture;
    if (next == nullptr)
        next = SplashClosingPicture.load(std::memory_order_acquire);
    if (next != nullptr) {
        CurrentPicture = next;
        // Counted from now, so a long wait for loading does not shorten the next picture: after a
        // switch at update 400 it stays until 550.
        SwitchAt = UpdateCount + kShowFor;
        Invalidate();
        return;
    }
    if (host.navigation->GetTitleScreen() == nullptr)
        host.navigation->ShowTitleScreen(true);
    // Deletes this screen later and whatever splash pictures remain now.
    host.navigation->ShowSplashScreen(false);
}

void HovSplashScreen::Draw(Tamo::Graphics& g) {
    // Set even without a picture, so Update need not wait for SwitchAt to load the rest.
    Drawn = true;
    if (CurrentPicture == nullptr)
        return;
    g.DrawImage(CurrentPicture, 0, 0);
    if (CurrentPicture != SplashLoadingPicture)
        return;

    const int w = CurrentPicture->Width();
    const int x0 = (w - kBarWidth) / 2;
    g.SetColor(Tamo::Color(255, 255, 255));
    g.DrawRect(x0, kBarTop, kBarWidth, kBarHeight);
    g.DrawRect(x0 + 1, kBarTop + 1, kBarWidth - 2, kBarHeight - 2);

    const int f = static_cast<int>(kFillWidth * LastProgress);
    if (SplashBarPicture != nullptr) {
        const int wb = SplashBarPicture->Width();
        const int hb = SplashBarPicture->Height();
        // The middle slice grows from 3 to 484 pixels: at full progress f = 497, 497 * 484 / 500 =
        // 481, plus 3 is 484. With the end pieces the bar then reaches x0 + 9 + 484 + 7 = x0 +
        // 500. Dividing first would give 0 every time, as f stays below 500.
        const int m = f * 484 / 500 + 3;
        g.DrawImageStretched(SplashBarPicture, Tamo::Rect(x0 + 1, 476, 8, hb),
                             Tamo::Rect(0, 0, 8, hb));
        // A single source column is stretched to the width m, so the two end pieces keep their
        // shape.
        g.DrawImageStretched(SplashBarPicture, Tamo::Rect(x0 + 9, 476, m, hb),
                             Tamo::Rect(9, 0, 1, hb));
        g.DrawImageStretched(SplashBarPicture, Tamo::Rect(x0 + 9 + m, 476, 7, hb),
                             Tamo::Rect(wb - 7, 0, 7, hb));
    } else {
        g.SetColor(Tamo::Color(210, 170, 31));
        g.FillRect(x0 + 2, 477, f, 17);
    }

    std::string status = TextOr(HovTexts::kSplashStatus, HovTexts::kLoadingStatus);
    if (LastProgress >= 1.0f) {
        // Set after a failed load too, so the countdown in Update still runs out; only the text
        // differs.
        LoadComplete = true;
        // A failed load raises the shut-down request; its full bar is no welcome.
        if (!host.startup->IsShutdownRequested())
            status = TextOr(HovTexts::kSplashReady, HovTexts::kReadyStatus);
    }
    Tamo::Font* font = host.pictures->GetFont(HovTexts::kDefaultFont);
    g.SetFont(font);
    const int x = (w - (font != nullptr ? font->StringWidth(status) : 0)) / 2;
    const int y = kStatusBaseline;
    HovScreenParts::DrawGlowingText(g, status, x, y, 1);
}
