#include "game/screens/HovQuitScreen.h"
#include "game/logic/HovSounds.h"

HovQuitScreen::HovQuitScreen(HovScreenHost* host)
    : HovPausePopup(host, 237, 238, {369, 370, 371}, 174) {}

void HovQuitScreen::ButtonClick(int id) {
    host->PlayGameSound(HovSounds::kClick);
    switch (id) {
        case 0:
            host->ShowQuitScreen(false);
            break;
        case 1:
            host->EndGame();
            host->ShowTitleScreen(true);
            host->ShowLevelsScreen(true);
            host->ShowQuitScreen(false);
            break;
        default:
            host->ShutDownApplication();
            break;
    }
}
