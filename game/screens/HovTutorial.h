#pragma once
// First form of a tip overlay: the menus' one (level -1) or the running game's. It
// holds the tip operations the application calls and shows no tip yet; its class
// pictures are the tool-tip box's.
#include <cstring>

#include "game/logic/HovGlobals.h"
#include "game/logic/HovProfile.h"
#include "game/screens/HovScreenHost.h"
#include "game/widgets/HovToolTipScreen.h"

class HovTutorial : public HovToolTipScreen {
public:
    HovTutorial(HovScreenHost* screenHost, int level)
        : HovToolTipScreen(screenHost), host(screenHost), level(level) {}

    static inline bool initSucceeds = true;
    static constexpr int kResourceSteps = 2;

    // The class pictures (the tip frame and fill, in palette form), one load step
    // each; a missing one shows text 4 with its path and makes the result false.
    // Ends by clearing TipShownFlags. Loading thread.
    static bool LoadResources(HovScreenHost& screenHost);
    static void FreeResources();

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;

    int GetLevel() const { return level; }
    // The profile's tips-seen flags become the overlay's.
    void LoadSeenTips(const HovProfile* profile) {
        for (int tip = 0; tip < HovProfile::kTipCount; ++tip)
            seen[tip] = profile != nullptr && profile->IsTipSeen(tip);
    }
    // The per-run flags of shown triggers.
    static void ResetTipShownFlags() { std::memset(TipShownFlags, 0, sizeof TipShownFlags); }
    void ClearAlwaysShownSeen() {}
    void SetSuspended(bool value) { suspended = value; }
    bool IsSuspended() const { return suspended; }
    void SetHighlightRect(int x, int y, int w, int h, bool pulse) {
        highlight[0] = x;
        highlight[1] = y;
        highlight[2] = w;
        highlight[3] = h;
        highlightPulse = pulse;
    }
    // The tip raised last by trigger (-1 none).
    int lastTrigger = -1;
    int highlight[4] = {0, 0, 0, 0};
    bool highlightPulse = false;
    bool seen[HovProfile::kTipCount] = {};

protected:
    HovScreenHost* host;

private:
    int level;
    bool suspended = false;
};

// Fires a tip trigger on the overlay; which tip appears is the tip file's choice.
inline void ShowTip(int trigger, HovTutorial* tutorial) {
    if (tutorial == nullptr)
        return;
    tutorial->lastTrigger = trigger;
    if (trigger >= 0 && trigger < kTipTriggerCount)
        TipShownFlags[trigger] = 1;
}
