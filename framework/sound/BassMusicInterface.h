#pragma once
// Music over the streaming music library.
//
// For now it binds no library and plays nothing: it behaves as the silent music
// interface.
#include "framework/sound/MusicInterface.h"
#include "platform/window/WindowTypes.h"

namespace Tamo {

class BassMusicInterface : public MusicInterface {
public:
    explicit BassMusicInterface(Platform::Window::WindowHandle window);
    ~BassMusicInterface() override;

    Platform::Window::WindowHandle Window() const { return window; }

    // Scale of the older library interface's global volume.
    int globalVolumeScale = 40;

private:
    Platform::Window::WindowHandle window = 0;
};

}  // namespace Tamo
