#include "framework/sound/BassMusicInterface.h"

namespace Tamo {

BassMusicInterface::BassMusicInterface(Platform::Window::WindowHandle mainWindow)
    : window(mainWindow) {}

BassMusicInterface::~BassMusicInterface() = default;

}  // namespace Tamo
