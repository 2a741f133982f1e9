#pragma once
// One class picture loaded on the loading thread: one load step whatever happens.
#include <string>

namespace Tamo {
class MemoryImage;
}  // namespace Tamo

class HovPictureHost;

// Replaces `into` with the picture at path (options 1, 1), converted to palette form
// when asked; a missing one leaves it null after the error box of text 4 with the
// path. False when it is missing.
bool LoadClassPicture(HovPictureHost& host, const std::string& path, bool palette,
                      Tamo::MemoryImage*& into);
