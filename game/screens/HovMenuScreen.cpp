#include "game/screens/HovMenuScreen.h"
#include "game/logic/HovSounds.h"

#include "game/logic/HovProfile.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TipNumbers.h"
#include "game/screens/HovTutorial.h"

HovMenuScreen::HovMenuScreen(HovScreenHost* host)
    : HovPausePopup(host, HovTexts::kMenuFolder, HovTexts::kMenuPicture,
                    {HovTexts::kBackToGame, HovTexts::kHelpButton, HovTexts::kMenuOptions,
                     HovTexts::kMenuQuit},
                    175) {}

void HovMenuScreen::ButtonClick(int id) {
    host->PlayGameSound(HovSounds::kClick);
    switch (id) {
        case 1:
            ShowTip(HovTips::kHelpTrigger, host->GetGameTutorial());
            if (gCurrentProfile != nullptr && !gCurrentProfile->IsTipSeen(HovTips::kHelpTip)) {
                gCurrentProfile->SetTipSeen(HovTips::kHelpTip, true);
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
