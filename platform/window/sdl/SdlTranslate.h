#pragma once
// SDL events in, message records out: SDL's keys, modifiers and events become the
// plain records that the shared translation (platform/window/InputTranslate.h) turns
// into messages, the same translation the headless backend feeds.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/window/InputTranslate.h"

namespace Platform::Window::Sdl {

using Internal::EventTarget;

// The SDL window id an event names; 0 for events that name none.
uint32_t WindowIdOf(const SDL_Event& event);

// The layout's key (keycode) first; keys the table does not know by keycode (a
// letter of another alphabet) fall back to their position (scancode). 0: no key.
uint32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);
// The reverse: the keycode of a virtual key (the left one of a pair).
SDL_Keycode SdlKeyFromVirtualKey(uint32_t virtualKey);

// Alt as Windows sees it: either Alt key, but not AltGr (SDL's "mode" modifier).
bool AltHeld(uint16_t mod);
bool CtrlHeld(uint16_t mod);

// SDL's modifiers as the translation counts them (Internal::ModifierBits).
uint16_t ModifiersFromSdl(uint16_t mod);

// An SDL event as the shared translation takes it; kind None for what it ignores.
Internal::InputEvent InputEventFromSdl(const SDL_Event& event);

// Built-in cursors from Windows AND/XOR masks to SDL's data/mask pair:
// mask = NOT AND, data = NOT (AND XOR XOR). Rows keep their byte padding.
void ConvertCursorMasks(int width, int height, const uint8_t* andMask, const uint8_t* xorMask,
                        std::vector<uint8_t>& data, std::vector<uint8_t>& mask);

// The shared translation, fed with SDL's events.
class EventTranslator {
public:
    void Translate(const SDL_Event& event, const EventTarget& target,
                   std::vector<Internal::Message>& out) {
        translator_.Translate(InputEventFromSdl(event), target, out);
    }

private:
    Internal::InputTranslator translator_;
};

}  // namespace Platform::Window::Sdl
