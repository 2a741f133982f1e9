#pragma once
// How the application shows and hides a screen. A screen exists only while shown:
// showing creates it, adds it to the widget tree and runs its Init, and a false Init
// hides it again at once; hiding runs its Shutdown, removes it and hands it to the
// main loop's deletion.
#include "framework/widgets/Widget.h"

namespace HovScreenProtocol {

// Container: AddChild / RemoveChild of widgets. Deleter: DeleteLater (object).
template <class Screen, class Container, class Deleter>
void Hide(Screen*& screen, Container& container, Deleter& deleter) {
    if (screen == nullptr)
        return;
    Screen* leaving = screen;
    screen = nullptr;
    leaving->Shutdown();
    container.RemoveChild(leaving);
    deleter.DeleteLater(leaving);
}

// Make () -> new Screen; Init (Screen*) -> bool. True when the screen is shown and
// its Init succeeded; a screen already shown stays as it is.
template <class Screen, class Container, class Deleter, class Make, class Init>
bool Show(Screen*& screen, Container& container, Deleter& deleter, Make make, Init init) {
    if (screen != nullptr)
        return true;
    screen = make();
    container.AddChild(screen);
    if (init(screen))
        return true;
    Hide(screen, container, deleter);
    return false;
}

}  // namespace HovScreenProtocol
