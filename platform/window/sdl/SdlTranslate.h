#pragma once
// SDL events in, message records out. Both backends feed this: the SDL backend with
// what SDL delivers, the headless backend with events it builds from its injection
// calls, so the two produce the same messages for the same input.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/window/Backend.h"

namespace Platform::Window::Sdl {

// SDL_USEREVENT codes of events SDL itself has no kind for.
enum : int32_t { kUserMonitorPowerOff = 1 };

// What the translator needs to know of the window an event belongs to.
struct EventTarget {
    WindowHandle window = 0;
    int clientWidth = 0, clientHeight = 0;
    IntPoint clientOrigin;  // screen position of the client area's corner
    int desktopWidth = 0, desktopHeight = 0;
    bool minimized = false, maximized = false;  // the window's state now
};

// The SDL window id an event names; 0 for events that name none.
uint32_t WindowIdOf(const SDL_Event& event);

// The layout's key (keycode) first; keys the table does not know by keycode (a
// letter of another alphabet) fall back to their position (scancode). 0: no key.
uint32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);
// The reverse, for building events: keycode and scancode of a virtual key.
SDL_Keycode SdlKeyFromVirtualKey(uint32_t virtualKey);
SDL_Scancode SdlScancodeFromVirtualKey(uint32_t virtualKey);

// Alt as Windows sees it: either Alt key, but not AltGr (SDL's "mode" modifier).
bool AltHeld(uint16_t mod);
bool CtrlHeld(uint16_t mod);

// The character TranslateMessage would make of a key-down that SDL types no text
// for (Backspace 8, Tab 9, Enter 13, Esc 27, Ctrl+A..Z 1..26); 0 for none.
int SynthesisedCharacter(uint32_t virtualKey, uint16_t mod);

// trunc(preciseY * 120), the sign turned when SDL says the direction is flipped.
int WheelDelta(float preciseY, uint32_t direction);

// Built-in cursors from Windows AND/XOR masks to SDL's data/mask pair:
// mask = NOT AND, data = NOT (AND XOR XOR). Rows keep their byte padding.
void ConvertCursorMasks(int width, int height, const uint8_t* andMask, const uint8_t* xorMask,
                        std::vector<uint8_t>& data, std::vector<uint8_t>& mask);

// Keeps what Windows keeps between events: held buttons and modifiers, the last
// mouse position.
class EventTranslator {
public:
    void Translate(const SDL_Event& event, const EventTarget& target,
                   std::vector<Internal::Message>& out);

    uint16_t Modifiers() const { return mod_; }
    IntPoint MousePosition() const { return mouse_; }  // client coordinates
    uint32_t HeldButtons() const { return buttons_; }  // MK_* bits of the buttons

private:
    WPARAM MouseKeyState() const;
    void TranslateKey(const SDL_KeyboardEvent& key, const EventTarget& target,
                      std::vector<Internal::Message>& out);
    void TranslateText(const char* utf8, const EventTarget& target,
                       std::vector<Internal::Message>& out);
    void TranslateWindowEvent(const SDL_WindowEvent& event, const EventTarget& target,
                              std::vector<Internal::Message>& out);

    uint16_t mod_ = 0;
    uint32_t buttons_ = 0;
    IntPoint mouse_;
};

}  // namespace Platform::Window::Sdl
