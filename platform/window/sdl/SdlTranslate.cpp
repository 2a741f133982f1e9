/*
 * Turns SDL events, keycodes, modifier bits and cursor bitmaps into the forms the shared window
 * code works with. InputEventFromSdl is the entry for events: it picks the record's kind from the
 * SDL event type, and gets the window id, virtual key, modifiers and window change from the other
 * functions here. One key table serves both directions, from keycode to virtual key and back,
 * while a second, keyed by physical position, helps only on the way in. Nothing is remembered
 * between calls, so no order of calls is needed.
 */
#include "platform/window/sdl/SdlTranslate.h"

namespace Platform::Window::Sdl {

namespace {

// Both directions scan the table from the top and stop at the first match, so the order of rows
// sharing a virtual key matters. VK_OEM_PLUS goes back to SDLK_EQUALS because that row stands
// above SDLK_PLUS; swapping them would change the reverse lookup.
struct KeyPair {
    SDL_Keycode key;
    uint32_t vk;
};

// Keys whose virtual-key code is not their letter or digit.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, VK_NUMPAD0 + 1},
    {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},
    {SDLK_KP_4, VK_NUMPAD0 + 4},
    {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},
    {SDLK_KP_7, VK_NUMPAD0 + 7},
    {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_PLUS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

// Position fallbacks for keys the layout names with a character we have no code
// for; the US key at that place decides.
struct ScanPair {
    SDL_Scancode scancode;
    uint32_t vk;
};
// Read only from scancode to virtual key, so two positions may share VK_OEM_5 without making a
// reverse lookup ambiguous.
constexpr ScanPair kScancodes[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},  {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},        {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
};

// SDL sends SIZE_CHANGED for every change of size and RESIZED in addition for those from outside
// the program. Only the first is mapped; RESIZED ends up as Other, so one resize is not reported
// twice.
Internal::WindowChange WindowChangeFromSdl(uint8_t kind) {
    using Internal::WindowChange;
    switch (kind) {
        case SDL_WINDOWEVENT_SHOWN:
            return WindowChange::Shown;
        case SDL_WINDOWEVENT_HIDDEN:
            return WindowChange::Hidden;
        case SDL_WINDOWEVENT_EXPOSED:
            return WindowChange::Exposed;
        case SDL_WINDOWEVENT_MOVED:
            return WindowChange::Moved;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return WindowChange::SizeChanged;
        case SDL_WINDOWEVENT_MINIMIZED:
            return WindowChange::Minimized;
        case SDL_WINDOWEVENT_MAXIMIZED:
            return WindowChange::Maximized;
        case SDL_WINDOWEVENT_RESTORED:
            return WindowChange::Restored;
        case SDL_WINDOWEVENT_LEAVE:
            return WindowChange::Leave;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return WindowChange::FocusGained;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return WindowChange::FocusLost;
        case SDL_WINDOWEVENT_CLOSE:
            return WindowChange::Close;
        default:
            return WindowChange::Other;
    }
}

}  // namespace

// SDL numbers its windows from 1, so 0 cannot be mistaken for a real window. A keyboard or mouse
// event can carry 0 itself when no window has the focus.
uint32_t WindowIdOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event.key.windowID;
        case SDL_TEXTINPUT:
            return event.text.windowID;
        case SDL_TEXTEDITING:
            return event.edit.windowID;
        case SDL_MOUSEMOTION:
            return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.windowID;
        case SDL_MOUSEWHEEL:
            return event.wheel.windowID;
        case SDL_WINDOWEVENT:
            return event.window.windowID;
        default:
            return 0;
    }
}

// Every keycode test comes before the first scancode test, so the layout wins over the position.
// On a French layout the key at the US Q position has keycode SDLK_a and gives 'A', not 'Q'.
uint32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + static_cast<uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + static_cast<uint32_t>(key - SDLK_0);
    // Plain offsets work because SDL numbers F1 to F12 in one run. F13 and above lie outside it
    // and have no table row, so they give 0.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
    for (const KeyPair& p : kKeys)
        if (p.key == key)
            return p.vk;
    // A Cyrillic letter on the US A key matches no keycode above, and its position gives 'A' here,
    // so shortcuts bound to Latin letters still work.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
    // SDL orders the digit row's scancodes 1 to 9 and then 0, unlike the characters, so 0 needs
    // its own test. SDL_SCANCODE_3 is two past SDL_SCANCODE_1 and gives '1' + 2 = '3'.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + static_cast<uint32_t>(scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    for (const ScanPair& p : kScancodes)
        if (p.scancode == scancode)
            return p.vk;
    return 0;
}

SDL_Keycode SdlKeyFromVirtualKey(uint32_t vk) {
    // Virtual keys use upper-case codes and SDL keycodes lower-case ones: 'C' is 2 past 'A' and
    // becomes SDLK_a + 2, which is SDLK_c.
    if (vk >= 'A' && vk <= 'Z')
        return SDLK_a + static_cast<SDL_Keycode>(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return SDLK_0 + static_cast<SDL_Keycode>(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12)
        return SDLK_F1 + static_cast<SDL_Keycode>(vk - VK_F1);
    for (const KeyPair& p : kKeys)
        if (p.vk == vk)
            return p.key;  // the first (left) of a pair
    return SDLK_UNKNOWN;
}

// The mode bit vetoes the whole result, so left Alt held together with AltGr also counts as not
// held.
bool AltHeld(uint16_t mod) {
    return (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
}

bool CtrlHeld(uint16_t mod) {
    return (mod & KMOD_CTRL) != 0;
}

// Left and right keys merge into one bit each. Lock states and the GUI keys are dropped.
uint16_t ModifiersFromSdl(uint16_t mod) {
    using namespace Internal;
    return static_cast<uint16_t>(((mod & KMOD_SHIFT) ? kModShift : 0) |
                                 (CtrlHeld(mod) ? kModCtrl : 0) | (AltHeld(mod) ? kModAlt : 0));
}

Internal::InputEvent InputEventFromSdl(const SDL_Event& event) {
    using namespace Internal;
    InputEvent e;
    e.window = WindowIdOf(event);
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& key = event.key.keysym;
            e.kind = InputKind::Key;
            e.virtualKey = VirtualKeyFromSdl(key.sym, key.scancode);
            e.pressed = event.key.state == SDL_PRESSED;
            e.repeat = event.key.repeat != 0;
            // Compares the key that changed, not the modifiers held, so it is set on both the
            // press and the release of left Alt.
            e.leftAlt = key.sym == SDLK_LALT;
            e.modifiers = ModifiersFromSdl(key.mod);
            break;
        }
        case SDL_TEXTINPUT:
            e.kind = InputKind::Text;
            e.text = event.text.text;
            break;
        case SDL_MOUSEMOTION:
            e.kind = InputKind::MouseMove;
            e.x = event.motion.x;
            e.y = event.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            e.kind = InputKind::MouseButton;
            e.pressed = event.type == SDL_MOUSEBUTTONDOWN;
            e.x = b.x;
            e.y = b.y;
            e.clicks = b.clicks;
            e.button = b.button == SDL_BUTTON_LEFT     ? MouseButton::Left
                       : b.button == SDL_BUTTON_RIGHT  ? MouseButton::Right
                       : b.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                       : MouseButton::Other;
            break;
        }
        case SDL_MOUSEWHEEL:
            e.kind = InputKind::MouseWheel;
            // The precise value keeps the fractions of a notch that smooth-scrolling devices
            // report. Its sign is passed on as SDL gave it, with the flipped direction noted
            // beside it.
            e.wheelY = event.wheel.preciseY;
            e.wheelFlipped = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED;
            break;
        case SDL_WINDOWEVENT:
            e.kind = InputKind::Window;
            e.change = WindowChangeFromSdl(event.window.event);
            // The meaning follows the change: the new position after Moved, the new width and
            // height after SizeChanged.
            e.x = event.window.data1;
            e.y = event.window.data2;
            break;
        case SDL_QUIT:
            e.kind = InputKind::Quit;
            break;
        case SDL_DISPLAYEVENT:
            e.kind = InputKind::DisplayChange;
            break;
        default:
            break;
    }
    return e;
}

// Worked through for one pixel as AND, XOR to data, mask: 0,0 gives 1,1 (black); 0,1 gives 0,1
// (white); 1,0 gives 0,0 (transparent); 1,1 gives 1,0 (inverted where SDL supports it).
void ConvertCursorMasks(int width, int height, const uint8_t* andMask, const uint8_t* xorMask,
                        std::vector<uint8_t>& data, std::vector<uint8_t>& mask) {
    // One bit per pixel, each row rounded up to whole bytes: 32 by 32 gives 4 * 32 = 128 bytes,
    // and a width of 33 takes 5 bytes a row. Both input masks must hold at least this many bytes
    // with the same row length.
    size_t bytes = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
    data.resize(bytes);
    mask.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        mask[i] = static_cast<uint8_t>(~andMask[i]);
        data[i] = static_cast<uint8_t>(~(andMask[i] ^ xorMask[i]));
    }
}

}  // namespace Platform::Window::Sdl
