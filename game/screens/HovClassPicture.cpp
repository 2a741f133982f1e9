#include "game/screens/HovClassPicture.h"

#include "framework/graphics/MemoryImage.h"
#include "game/screens/HovScreenHost.h"
#include "game/screens/HovScreenParts.h"

bool LoadClassPicture(HovScreenHost& host, const std::string& path, bool palette,
                      Tamo::MemoryImage*& into) {
    delete into;
    into = HovScreenParts::LoadPicture(host, path).release();
    host.AdvanceLoadProgress();
    if (into == nullptr)
        return false;
    if (palette)
        into->ConvertToPalette();
    return true;
}
