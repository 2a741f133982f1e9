#include "game/screens/HovTutorial.h"

#include "framework/graphics/MemoryImage.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"

namespace {

// One class picture: loaded with alpha, kept in palette form.
bool LoadTipPicture(HovGameHost& host, int fileText, Tamo::MemoryImage*& picture) {
    const std::string path =
        FormatText(HovTexts::kPathFormat, GetString(HovTexts::kTipFolder), GetString(fileText));
    delete picture;
    picture = host.LoadGameImage(path, true, true);
    host.AdvanceLoadProgress();
    if (picture == nullptr) {
        host.ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, path));
        return false;
    }
    picture->ConvertToPalette();
    return true;
}

}  // namespace

bool HovTutorial::LoadResources(HovGameHost& gameHost) {
    bool good = LoadTipPicture(gameHost, HovTexts::kTipFramePicture, TipFrameImage);
    // The second is tried even when the first is missing.
    good = LoadTipPicture(gameHost, HovTexts::kTipFillPicture, TipFillImage) && good;
    ResetTipShownFlags();
    return good;
}

void HovTutorial::FreeResources() {
    delete TipFrameImage;
    TipFrameImage = nullptr;
    delete TipFillImage;
    TipFillImage = nullptr;
}
