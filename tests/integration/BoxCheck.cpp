// Shows one message box on the SDL backend and prints the button that answered it,
// for the test that answers it with a key under a virtual X server.
#include <cstdio>

#include "platform/window/Window.h"

int main() {
    namespace Window = Platform::Window;
    if (!Window::Initialize(Window::Backend::Sdl)) {
        std::fprintf(stderr, "box_check: %s\n", Window::LastStartFailureText().c_str());
        return 3;
    }
    int answer = Window::MessageBox(
        0, "Keep the changes?", "Box check",
        Window::MB_YESNOCANCEL | Window::MB_DEFBUTTON2 | Window::MB_ICONQUESTION);
    std::printf("%d\n", answer);
    Window::Shutdown();
    return 0;
}
