#pragma once
// How the application shows and hides a screen. A screen exists only while shown:
// showing creates it, adds it to the widget tree and runs its Init, and a false Init
// hides it again at once; hiding runs its Shutdown, removes it and hands it to the
// main loop's deletion.
#include "framework/widgets/Widget.h"

namespace HovScreenProtocol {

// Container: AddChild / RemoveChild of widgets. Deleter: DeleteLater (object).
// Takes a shown screen away without its Shutdown, for a screen whose successor
// takes its place and whose destructor does the shutting down.
template <class Screen, class Container, class Deleter>
void Discard(Screen*& screen, Container& container, Deleter& deleter) {
    if (screen == nullptr)
        return;
    Screen* leaving = screen;
    screen = nullptr;
    container.RemoveChild(leaving);
    deleter.DeleteLater(leaving);
}

// Runs a shown screen's Shutdown, then takes it away.
template <class Screen, class Container, class Deleter>
void Hide(Screen*& screen, Container& container, Deleter& deleter) {
    if (screen == nullptr)
        return;
    Screen* leaving = screen;
    screen = nullptr;
    leaving->Shutdown();
    Discard(leaving, container, deleter);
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

// Shows the screen with its plain Init, or hides it. True when it is shown and its
// Init succeeded.
template <class Screen, class Container, class Deleter, class Make>
bool Toggle(Screen*& screen, bool show, Container& container, Deleter& deleter, Make make) {
    if (!show) {
        Hide(screen, container, deleter);
        return false;
    }
    return Show(screen, container, deleter, make, [](Screen* shown) { return shown->Init(); });
}

// The same for a screen that pauses the game while shown: `pauses` is raised right
// after Init, whatever Init said, and lowered when the screen is hidden, so a failed
// Init leaves it as it was.
template <class Screen, class Container, class Deleter, class Make>
bool TogglePausing(Screen*& screen, bool show, Container& container, Deleter& deleter, Make make,
                   int& pauses) {
    if (!show) {
        if (screen != nullptr)
            --pauses;
        Hide(screen, container, deleter);
        return false;
    }
    if (screen != nullptr)
        return true;
    return Show(screen, container, deleter, make, [&pauses](Screen* shown) {
        bool good = shown->Init();
        ++pauses;
        if (!good)
            --pauses;  // for the hiding that follows
        return good;
    });
}

}  // namespace HovScreenProtocol
