#include "game/screens/HovQuitScreen.h"
#include "game/logic/HovSounds.h"
#include "game/logic/TextNumbers.h"

HovQuitScreen::HovQuitScreen(HovScreenHost* host)
    : HovPausePopup(host, HovTexts::kQuitFolder, HovTexts::kQuitPicture,
                    {HovTexts::kKeepPlaying, HovTexts::kLeaveGame, HovTexts::kExitGame}, 174) {}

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
