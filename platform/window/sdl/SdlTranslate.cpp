#include "platform/window/sdl/SdlTranslate.h"

#include <cmath>
#include <string>

#include "platform/system/Encoding.h"

namespace Platform::Window::Sdl {

namespace {

using Internal::Message;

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
constexpr ScanPair kScancodes[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},  {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},        {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
};

uint32_t Bits(bool on, int bit) {
    return on ? (1u << bit) : 0u;
}

}  // namespace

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

uint32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + static_cast<uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + static_cast<uint32_t>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
    for (const KeyPair& p : kKeys)
        if (p.key == key)
            return p.vk;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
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

SDL_Scancode SdlScancodeFromVirtualKey(uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
    if (vk == '0')
        return SDL_SCANCODE_0;
    if (vk >= '1' && vk <= '9')
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
    SDL_Keycode key = SdlKeyFromVirtualKey(vk);
    return key == SDLK_UNKNOWN ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromKey(key);
}

bool AltHeld(uint16_t mod) {
    return (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
}

bool CtrlHeld(uint16_t mod) {
    return (mod & KMOD_CTRL) != 0;
}

int SynthesisedCharacter(uint32_t vk, uint16_t mod) {
    switch (vk) {
        case VK_BACK:
            return 8;
        case VK_TAB:
            return 9;
        case VK_RETURN:
            return 13;
        case VK_ESCAPE:
            return 27;
        default:
            break;
    }
    if (vk >= 'A' && vk <= 'Z' && CtrlHeld(mod) && !AltHeld(mod))
        return static_cast<int>(vk - 'A' + 1);
    return 0;
}

int WheelDelta(float preciseY, uint32_t direction) {
    int delta = static_cast<int>(std::trunc(preciseY * 120.0f));
    return direction == SDL_MOUSEWHEEL_FLIPPED ? -delta : delta;
}

void ConvertCursorMasks(int width, int height, const uint8_t* andMask, const uint8_t* xorMask,
                        std::vector<uint8_t>& data, std::vector<uint8_t>& mask) {
    size_t bytes = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
    data.resize(bytes);
    mask.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        mask[i] = static_cast<uint8_t>(~andMask[i]);
        data[i] = static_cast<uint8_t>(~(andMask[i] ^ xorMask[i]));
    }
}

WPARAM EventTranslator::MouseKeyState() const {
    WPARAM state = buttons_;
    if (mod_ & KMOD_SHIFT)
        state |= MK_SHIFT;
    if (mod_ & KMOD_CTRL)
        state |= MK_CONTROL;
    return state;
}

void EventTranslator::Translate(const SDL_Event& event, const EventTarget& target,
                                std::vector<Message>& out) {
    WindowHandle w = target.window;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(event.key, target, out);
            break;
        case SDL_TEXTINPUT:
            TranslateText(event.text.text, target, out);
            break;
        case SDL_MOUSEMOTION: {
            mouse_ = {event.motion.x, event.motion.y};
            if (!w)
                break;
            // HTCLIENT in the low word, the mouse message in the high one.
            out.push_back({w, WM_SETCURSOR, w, MakeLParam(1, WM_MOUSEMOVE), true});
            out.push_back({w, WM_MOUSEMOVE, MouseKeyState(), MakeLParam(mouse_.x, mouse_.y)});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            mouse_ = {b.x, b.y};
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            uint32_t bit = 0, id = 0;
            bool twice = down && b.clicks > 0 && b.clicks % 2 == 0;
            switch (b.button) {
                case SDL_BUTTON_LEFT:
                    bit = MK_LBUTTON;
                    id = !down ? WM_LBUTTONUP : twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
                    break;
                case SDL_BUTTON_RIGHT:
                    bit = MK_RBUTTON;
                    id = !down ? WM_RBUTTONUP : twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
                    break;
                case SDL_BUTTON_MIDDLE:
                    // The program never asked for middle double clicks.
                    bit = MK_MBUTTON;
                    id = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                    break;
                default:
                    return;
            }
            if (down)
                buttons_ |= bit;
            else
                buttons_ &= ~bit;
            if (w)
                out.push_back({w, id, MouseKeyState(), MakeLParam(mouse_.x, mouse_.y)});
            break;
        }
        case SDL_MOUSEWHEEL: {
            int delta = WheelDelta(event.wheel.preciseY, event.wheel.direction);
            if (!w || delta == 0)
                break;
            WPARAM wparam = (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) |
                            (MouseKeyState() & 0xFFFF);
            // Windows gives the wheel's position in screen coordinates.
            out.push_back(
                {w, WM_MOUSEWHEEL, wparam,
                 MakeLParam(mouse_.x + target.clientOrigin.x, mouse_.y + target.clientOrigin.y)});
            break;
        }
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window, target, out);
            break;
        case SDL_QUIT:
            // Signals and the end of the session: the program saves and leaves.
            if (w)
                out.push_back({w, WM_ENDSESSION, 1, 0});
            break;
        case SDL_DISPLAYEVENT:
            if (w)
                out.push_back({w, WM_DISPLAYCHANGE, 32,
                               MakeLParam(target.desktopWidth, target.desktopHeight)});
            break;
        case SDL_USEREVENT:
            if (w && event.user.code == kUserMonitorPowerOff)
                out.push_back({w, WM_SYSCOMMAND, SC_MONITORPOWER, 2});
            break;
        default:
            break;
    }
}

void EventTranslator::TranslateKey(const SDL_KeyboardEvent& key, const EventTarget& target,
                                   std::vector<Message>& out) {
    mod_ = key.keysym.mod;
    uint32_t vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    WindowHandle w = target.window;
    if (!vk || !w)
        return;
    bool down = key.state == SDL_PRESSED;
    bool alt = AltHeld(mod_);
    // Alt itself, keys while Alt is held and F10 are system keys, as on Windows.
    bool system = alt || vk == VK_F10 || (vk == VK_MENU && key.keysym.sym == SDLK_LALT);
    uint32_t id = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1; bit 29 Alt held, bit 30 the key was down before, bit 31 released.
    uint32_t flags = 1 | Bits(alt, 29) | Bits(!down || key.repeat, 30) | Bits(!down, 31);
    out.push_back({w, id, vk, static_cast<LPARAM>(flags)});
    if (!down)
        return;
    if (int ch = SynthesisedCharacter(vk, mod_))
        out.push_back({w, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch),
                       static_cast<LPARAM>(1 | Bits(alt, 29))});
}

void EventTranslator::TranslateText(const char* utf8, const EventTarget& target,
                                    std::vector<Message>& out) {
    WindowHandle w = target.window;
    if (!w)
        return;
    bool alt = AltHeld(mod_);
    // Ctrl+letter is already typed as its control character.
    if (CtrlHeld(mod_) && !alt)
        return;
    std::string bytes = Utf8ToCp1252(utf8);
    for (unsigned char c : bytes) {
        // Control characters come from the key-downs; SDL's copies would double them.
        if (c < 0x20 || c == 0x7F)
            continue;
        out.push_back({w, alt ? WM_SYSCHAR : WM_CHAR, c, static_cast<LPARAM>(1 | Bits(alt, 29))});
    }
}

void EventTranslator::TranslateWindowEvent(const SDL_WindowEvent& event, const EventTarget& target,
                                           std::vector<Message>& out) {
    WindowHandle w = target.window;
    if (!w)
        return;
    LPARAM size = MakeLParam(target.clientWidth, target.clientHeight);
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            out.push_back({w, WM_ERASEBKGND, 0, 0});
            out.push_back({w, WM_PAINT, 0, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back({w, WM_ACTIVATE, WA_ACTIVE, 0});
            out.push_back({w, WM_ACTIVATEAPP, 1, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys held when the focus went are released as far as we know.
            mod_ = 0;
            buttons_ = 0;
            out.push_back({w, WM_ACTIVATE, WA_INACTIVE, 0});
            out.push_back({w, WM_ACTIVATEAPP, 0, 0});
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.push_back({w, WM_SIZE, SIZE_MINIMIZED, 0});
            break;
        case SDL_WINDOWEVENT_RESTORED:
            out.push_back({w, WM_SIZE, SIZE_RESTORED, size});
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out.push_back({w, WM_SIZE, SIZE_MAXIMIZED, size});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A minimised window keeps its size as far as the program is concerned.
            if (!target.minimized)
                out.push_back(
                    {w, WM_SIZE, target.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, size});
            break;
        case SDL_WINDOWEVENT_MOVED:
            out.push_back({w, WM_MOVE, 0, MakeLParam(event.data1, event.data2)});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back({w, WM_CLOSE, 0, 0});
            break;
        default:
            break;
    }
}

}  // namespace Platform::Window::Sdl
