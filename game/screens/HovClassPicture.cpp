/*
 * Frees the picture the caller's pointer held and hands the newly loaded one over as a raw pointer
 * the caller owns.
 */
#include "game/screens/HovClassPicture.h"

#include "framework/graphics/MemoryImage.h"
#include "game/logic/HovPictureHost.h"
#include "game/screens/HovScreenParts.h"

bool LoadClassPicture(HovPictureHost& host, const std::string& path, bool palette,
                      Tamo::MemoryImage*& into) {
    delete into;
    into = HovScreenParts::LoadPicture(host, path).release();
    // Counted before the null test, so a missing picture still moves the progress on.
    host.AdvanceLoadProgress();
    if (into == nullptr)
        return false;
    if (palette)
        into->ConvertToPalette();
    return true;
}
