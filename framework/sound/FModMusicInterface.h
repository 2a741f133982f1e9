#pragma once
// Music over the sample library.
//
// For now it binds no library and plays nothing: it behaves as the silent music
// interface.
#include "framework/sound/MusicInterface.h"

namespace Tamo {

class FModMusicInterface : public MusicInterface {
public:
    FModMusicInterface();
    ~FModMusicInterface() override;
};

}  // namespace Tamo
