#include "game/screens/HovMenuScreen.h"
#include "game/logic/HovSounds.h"

#include "game/logic/HovProfile.h"
#include "game/logic/TextNumbers.h"
#include "game/screens/HovTutorial.h"

namespace {
// Help raises this tip; seeing it marks this tip of the profile seen.
constexpr int kHelpTrigger = 50;
constexpr int kHelpSeenTip = 5;
}  // namespace

HovMenuScreen::HovMenuScreen(HovScreenHost* host)
    : HovPausePopup(host, HovTexts::kMenuFolder, HovTexts::kMenuPicture,
                    {HovTexts::kBackToGame, HovTexts::kHelpButton, HovTexts::kMenuOptions,
                     HovTexts::kMenuQuit},
                    175) {}

void HovMenuScreen::ButtonClick(int id) {
    host->PlayGameSound(HovSounds::kClick);
    switch (id) {
        case 1:
            ShowTip(kHelpTrigger, host->GetGameTutorial());
            if (gCurrentProfile != nullptr && !gCurrentProfile->IsTipSeen(kHelpSeenTip)) {
                gCurrentProfile->SetTipSeen(kHelpSeenTip, true);
                SaveProfile(*gCurrentProfile, *host);
            }
            break;
        case 2:
            // The options raise the pause before the menu lowers it, so the game
            // never runs in between.
            host->ShowOptionsScreen(true);
            break;
        case 3:
            host->ShowQuitScreen(true);
            break;
        default:
            break;
    }
    host->ShowMenuScreen(false);
}
