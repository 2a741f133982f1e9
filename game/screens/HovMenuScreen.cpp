/*
 * Carries out the choices of the in-game menu. The constructor only hands its texts to the pause
 * popup; ButtonClick plays the click, opens what was chosen, then closes the menu for any id, so
 * an id without a case just closes it.
 */
#include "game/screens/HovMenuScreen.h"
#include "game/logic/HovSounds.h"

#include "game/logic/HovProfile.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TipNumbers.h"
#include "game/screens/HovTutorial.h"

HovMenuScreen::HovMenuScreen(Hosts host)
    : HovPausePopup(host, HovTexts::kMenuFolder, HovTexts::kMenuPicture,
                    {HovTexts::kBackToGame, HovTexts::kHelpButton, HovTexts::kMenuOptions,
                     HovTexts::kMenuQuit},
                    175),
      host(host) {}

void HovMenuScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    switch (id) {
        case 1:
            ShowTip(HovTips::kHelpTrigger, host.overlays->GetGameTutorial());
            // ShowTip runs whether or not a profile is loaded, but only a loaded one can remember
            // the tip. The save follows at once, and only the first time.
            if (gCurrentProfile != nullptr && !gCurrentProfile->IsTipSeen(HovTips::kHelpTip)) {
                gCurrentProfile->SetTipSeen(HovTips::kHelpTip, true);
                SaveProfile(*gCurrentProfile, *host);
            }
            break;
        case 2:
            // The options raise the pause before the menu lowers it, so the game
            // never runs in between.
            host.navigation->ShowOptionsScreen(true);
            break;
        case 3:
            host.navigation->ShowQuitScreen(true);
            break;
        default:
            break;
    }
    host.table->ShowMenuScreen(false);
}
