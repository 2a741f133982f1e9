/*
 * Gives the pause pop-up its picture and three answers, and turns the id of the clicked answer
 * into navigation calls; an id other than 0 or 1 quits the program.
 */
#include "game/screens/HovQuitScreen.h"
#include "game/logic/HovSounds.h"
#include "game/logic/TextNumbers.h"

HovQuitScreen::HovQuitScreen(Hosts host)
    : HovPausePopup(host, HovTexts::kQuitFolder, HovTexts::kQuitPicture,
                    {HovTexts::kKeepPlaying, HovTexts::kLeaveGame, HovTexts::kExitGame}, 174),
      host(host) {}

void HovQuitScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    switch (id) {
        case 0:
            host.navigation->ShowQuitScreen(false);
            break;
        case 1:
            // The game is ended before other screens appear, and this question closes last.
            host.navigation->EndGame();
            host.navigation->ShowTitleScreen(true);
            host.navigation->ShowLevelsScreen(true);
            host.navigation->ShowQuitScreen(false);
            break;
        default:
            host.navigation->ShutDownApplication();
            break;
    }
}
