#include "framework/sound/FModMusicInterface.h"

namespace Tamo {

FModMusicInterface::FModMusicInterface() = default;

FModMusicInterface::~FModMusicInterface() = default;

}  // namespace Tamo
