#include "game/screens/HovTutorial.h"

#include "framework/graphics/MemoryImage.h"
#include "game/logic/TextNumbers.h"
#include "game/screens/HovClassPicture.h"
#include "game/screens/HovScreenParts.h"

bool HovTutorial::LoadResources(HovScreenHost& screenHost) {
    using HovScreenParts::PicturePath;
    bool good =
        LoadClassPicture(screenHost, PicturePath(HovTexts::kTipFolder, HovTexts::kTipFramePicture),
                         true, TipFrameImage);
    // The second is tried even when the first is missing.
    good =
        LoadClassPicture(screenHost, PicturePath(HovTexts::kTipFolder, HovTexts::kTipFillPicture),
                         true, TipFillImage) &&
        good;
    ResetTipShownFlags();
    return good;
}

void HovTutorial::FreeResources() {
    delete TipFrameImage;
    TipFrameImage = nullptr;
    delete TipFillImage;
    TipFillImage = nullptr;
}
