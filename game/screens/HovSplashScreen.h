#pragma once
// The splash: up to four full pictures shown in turn while the loading thread
// works (the maker, the logo, the loading picture with its progress bar and status
// line, the closing picture), then the title screen. Each picture is deleted as
// soon as it has been shown.
#include <atomic>
#include <string>

#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenRoles.h"

namespace Tamo {
class Graphics;
class MemoryImage;
}  // namespace Tamo

class HovSplashScreen : public Tamo::Widget {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovPictureHost, HovNavigationHost, HovSettingsHost,
                                 HovStartupHost>;

    // The class pictures; null when absent. The closing picture is written on the
    // loading thread and read on the main thread only once loading is complete.
    static inline Tamo::MemoryImage* SplashFirstPicture = nullptr;
    static inline Tamo::MemoryImage* SplashSecondPicture = nullptr;
    static inline Tamo::MemoryImage* SplashLoadingPicture = nullptr;
    static inline Tamo::MemoryImage* SplashBarPicture = nullptr;
    static inline std::atomic<Tamo::MemoryImage*> SplashClosingPicture{nullptr};

    // One load step: the closing picture.
    static int CountResources() { return 1; }
    // Early (start-up): the loading picture, its bar, the two optional pictures, each
    // tried once until FreeResources (those the opening load tried are not tried
    // again). Late (loading thread): the closing picture and its step. False when a
    // required picture did not load (after the error box).
    static bool LoadResources(HovPictureHost* host, bool early);
    // The early picture the splash opens with, before its first frame: the maker's,
    // else the logo, else the loading picture and its bar. The splash loads the
    // other early ones itself once it has been drawn (or before its first change of
    // picture, should it not be drawn by then); a required one that fails there
    // ends the start (FailStart).
    static bool LoadOpeningResources(HovPictureHost* host);
    // The picture LoadOpeningResources tries first, as it loads it (looking for an
    // alpha file): one the start-up may decode ahead.
    static std::string OpeningPicturePath();
    static void FreeResources();

    explicit HovSplashScreen(Hosts host);
    ~HovSplashScreen() override;

    void Layout();
    void Shutdown();
    void Update() override;
    void Draw(Tamo::Graphics& g) override;

    Tamo::MemoryImage* CurrentPicture = nullptr;
    unsigned UpdateCount = 0;
    unsigned PostLoadCount = 50;
    unsigned SwitchAt = 150;
    float LastProgress = 0.0f;
    bool LoadComplete = false;
    bool Drawn = false;
    bool EarlyLoaded = false;

private:
    // The early pictures tried since FreeResources.
    static constexpr unsigned kLoadingTried = 1;  // with its bar
    static constexpr unsigned kMakerTried = 2;
    static constexpr unsigned kLogoTried = 4;
    static inline unsigned EarlyTried = 0;
    static void LoadEarly(HovPictureHost* host, unsigned which, bool& good);

    Hosts host;
};
