/*
 * Turns backend input records into Windows-style messages, appended to the caller's list in
 * delivery order. Translate picks the rule by event kind and hands keys, text, mouse buttons and
 * window changes to their own methods. The translator carries modifiers, held buttons and the last
 * mouse position from one event to the next, because text, mouse and wheel messages draw on them
 * although their own records may lack them. Events must therefore arrive in the order they
 * happened, with a key's record before the text it types. A null target window yields no messages,
 * yet key and mouse events still update that kept state.
 */
#include "platform/window/InputTranslate.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/system/Encoding.h"

namespace Platform::Window::Internal {

namespace {

// Keys the table knows beyond letters, digits and F1..F12 (the SDL backend's table
// names each of them; a test holds the two together).
constexpr uint32_t kOtherKeys[] = {
    VK_BACK,     VK_TAB,       VK_RETURN,    VK_SHIFT,      VK_CONTROL,  VK_MENU,    VK_PAUSE,
    VK_CAPITAL,  VK_ESCAPE,    VK_SPACE,     VK_PRIOR,      VK_NEXT,     VK_END,     VK_HOME,
    VK_LEFT,     VK_UP,        VK_RIGHT,     VK_DOWN,       VK_SNAPSHOT, VK_INSERT,  VK_DELETE,
    VK_MULTIPLY, VK_ADD,       VK_SUBTRACT,  VK_DECIMAL,    VK_DIVIDE,   VK_NUMLOCK, VK_SCROLL,
    VK_OEM_1,    VK_OEM_PLUS,  VK_OEM_2,     VK_OEM_3,      VK_OEM_4,    VK_OEM_5,   VK_OEM_6,
    VK_OEM_7,    VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD,
};

// The unsigned 1u matters: callers shift up to bit 31, which would not fit a signed int.
uint32_t Bits(bool on, int bit) {
    return on ? (1u << bit) : 0u;
}

bool AltHeld(uint16_t modifiers) {
    return (modifiers & kModAlt) != 0;
}

bool CtrlHeld(uint16_t modifiers) {
    return (modifiers & kModCtrl) != 0;
}

}  // namespace

// Enter, Tab, Backspace and Esc give their character whatever modifiers are held. Letters do so
// only with Ctrl and without Alt, so Ctrl+C gives 'C' - 'A' + 1 = 3. TranslateText drops these
// same characters, so each rule depends on the other to keep a key from typing twice or not at
// all.
int SynthesisedCharacter(uint32_t vk, uint16_t modifiers) {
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
    if (vk >= 'A' && vk <= 'Z' && CtrlHeld(modifiers) && !AltHeld(modifiers))
        return static_cast<int>(vk - 'A' + 1);
    return 0;
}

// Truncation goes toward zero, so both directions round alike: 1.5 notches give 180 and -1.5 give
// -180. A turn below 1/120 of a notch gives 0, for which Translate sends no message.
int WheelDelta(float wheelY, bool flipped) {
    int delta = static_cast<int>(std::trunc(wheelY * 120.0f));
    return flipped ? -delta : delta;
}

// Letters and digits share their codes with upper-case ASCII. A lower-case letter is not the same
// key: 'a' is 0x61, which falls in the number pad range below.
bool KnownVirtualKey(uint32_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || (vk >= VK_F1 && vk <= VK_F12))
        return true;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return true;
    return std::find(std::begin(kOtherKeys), std::end(kOtherKeys), vk) != std::end(kOtherKeys);
}

// Alt has no MK_ flag, so it is left out. The modifiers are those of the last key event, since
// mouse events do not update them.
WPARAM InputTranslator::MouseKeyState() const {
    WPARAM state = buttons_;
    if (modifiers_ & kModShift)
        state |= MK_SHIFT;
    if (modifiers_ & kModCtrl)
        state |= MK_CONTROL;
    return state;
}

void InputTranslator::Translate(const InputEvent& event, const EventTarget& target,
                                std::vector<Message>& out) {
    WindowHandle w = target.window;
    switch (event.kind) {
        case InputKind::Key:
            TranslateKey(event, target, out);
            break;
        case InputKind::Text:
            TranslateText(event.text, target, out);
            break;
        case InputKind::MouseMove: {
            // Stored before the window check, because a later wheel event takes its position from
            // here.
            mouse_ = {event.x, event.y};
            if (!w)
                break;
            // HTCLIENT in the low word, the mouse message in the high one.
            out.push_back({w, WM_SETCURSOR, w, MakeLParam(1, WM_MOUSEMOVE), true});
            out.push_back({w, WM_MOUSEMOVE, MouseKeyState(), MakeLParam(mouse_.x, mouse_.y)});
            break;
        }
        case InputKind::MouseButton:
            TranslateMouseButton(event, target, out);
            break;
        case InputKind::MouseWheel: {
            int delta = WheelDelta(event.wheelY, event.wheelFlipped);
            if (!w || delta == 0)
                break;
            // Going through uint16_t keeps a negative delta inside the high word: -120 becomes
            // 0xFF88, giving 0xFF880000 before the key state fills the low word.
            WPARAM wparam = (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) |
                            (MouseKeyState() & 0xFFFF);
            // Windows gives the wheel's position in screen coordinates.
            out.push_back(
                {w, WM_MOUSEWHEEL, wparam,
                 MakeLParam(mouse_.x + target.clientOrigin.x, mouse_.y + target.clientOrigin.y)});
            break;
        }
        case InputKind::Window:
            TranslateWindowEvent(event, target, out);
            break;
        case InputKind::Quit:
            // Signals and the end of the session: the program saves and leaves.
            if (w)
                out.push_back({w, WM_ENDSESSION, 1, 0});
            break;
        // The wParam is the colour depth in bits per pixel, the lParam the new desktop size.
        case InputKind::DisplayChange:
            if (w)
                out.push_back({w, WM_DISPLAYCHANGE, 32,
                               MakeLParam(target.desktopWidth, target.desktopHeight)});
            break;
        case InputKind::MonitorPowerOff:
            if (w)
                out.push_back({w, WM_SYSCOMMAND, SC_MONITORPOWER, 2});
            break;
        case InputKind::None:
            break;
    }
}

void InputTranslator::TranslateKey(const InputEvent& key, const EventTarget& target,
                                   std::vector<Message>& out) {
    // Taken over before the early return, so a key without a virtual-key code still updates the
    // modifiers that later text and mouse messages use.
    modifiers_ = key.modifiers;
    uint32_t vk = key.virtualKey;
    WindowHandle w = target.window;
    if (!vk || !w)
        return;
    bool down = key.pressed;
    bool alt = AltHeld(modifiers_);
    // Alt itself, keys while Alt is held and F10 are system keys, as on Windows.
    bool system = alt || vk == VK_F10 || (vk == VK_MENU && key.leftAlt);
    uint32_t id = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1; bit 29 Alt held, bit 30 the key was down before, bit 31 released.
    uint32_t flags = 1 | Bits(alt, 29) | Bits(!down || key.repeat, 30) | Bits(!down, 31);
    // A first press without Alt carries flags 1, a repeat 0x40000001 and a release 0xC0000001.
    out.push_back({w, id, vk, static_cast<LPARAM>(flags)});
    if (!down)
        return;
    // The character follows its key-down directly, and a repeating key sends it again each time.
    // With Alt held it becomes WM_SYSCHAR, so Alt+Enter gives WM_SYSKEYDOWN and then WM_SYSCHAR
    // 13.
    if (int ch = SynthesisedCharacter(vk, modifiers_))
        out.push_back({w, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch),
                       static_cast<LPARAM>(1 | Bits(alt, 29))});
}

void InputTranslator::TranslateText(const std::string& utf8, const EventTarget& target,
                                    std::vector<Message>& out) {
    WindowHandle w = target.window;
    if (!w)
        return;
    // The text record's own modifiers are not read; the ones kept from the last key event decide.
    bool alt = AltHeld(modifiers_);
    // Ctrl+letter is already typed as its control character.
    if (CtrlHeld(modifiers_) && !alt)
        return;
    std::string bytes = Utf8ToCp1252(utf8.c_str());
    // One message per code page 1252 byte. The unsigned type keeps bytes from 0x80 up, such as
    // accented letters, from turning negative in the wParam.
    for (unsigned char c : bytes) {
        // Control characters come from the key-downs; the text's copies would double them.
        if (c < 0x20 || c == 0x7F)
            continue;
        out.push_back({w, alt ? WM_SYSCHAR : WM_CHAR, c, static_cast<LPARAM>(1 | Bits(alt, 29))});
    }
}

void InputTranslator::TranslateMouseButton(const InputEvent& b, const EventTarget& target,
                                           std::vector<Message>& out) {
    mouse_ = {b.x, b.y};
    bool down = b.pressed;
    uint32_t bit = 0, id = 0;
    // Even click counts are double clicks: a run of four presses gives down, double, down, double.
    // Releases ignore the count.
    bool twice = down && b.clicks > 0 && b.clicks % 2 == 0;
    switch (b.button) {
        case MouseButton::Left:
            bit = MK_LBUTTON;
            id = !down ? WM_LBUTTONUP : twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
            break;
        case MouseButton::Right:
            bit = MK_RBUTTON;
            id = !down ? WM_RBUTTONUP : twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
            break;
        case MouseButton::Middle:
            // The program never asked for middle double clicks.
            bit = MK_MBUTTON;
            id = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        case MouseButton::Other:
            return;
    }
    // Updated before the message is built, so a press reports its own button as held and a release
    // does not. Releasing left while right is down sends WM_LBUTTONUP with MK_RBUTTON.
    if (down)
        buttons_ |= bit;
    else
        buttons_ &= ~bit;
    if (WindowHandle w = target.window)
        out.push_back({w, id, MouseKeyState(), MakeLParam(mouse_.x, mouse_.y)});
}

void InputTranslator::TranslateWindowEvent(const InputEvent& event, const EventTarget& target,
                                           std::vector<Message>& out) {
    WindowHandle w = target.window;
    if (!w)
        return;
    // The size comes from the target's current state, not from the event, so the caller must
    // refresh the target first.
    LPARAM size = MakeLParam(target.clientWidth, target.clientHeight);
    switch (event.change) {
        case WindowChange::Exposed:
            out.push_back({w, WM_ERASEBKGND, 0, 0});
            out.push_back({w, WM_PAINT, 0, 0});
            break;
        case WindowChange::FocusGained:
            out.push_back({w, WM_ACTIVATE, WA_ACTIVE, 0});
            out.push_back({w, WM_ACTIVATEAPP, 1, 0});
            break;
        case WindowChange::FocusLost:
            // Keys held when the focus went are released as far as we know.
            modifiers_ = 0;
            buttons_ = 0;
            out.push_back({w, WM_ACTIVATE, WA_INACTIVE, 0});
            out.push_back({w, WM_ACTIVATEAPP, 0, 0});
            break;
        case WindowChange::Minimized:
            out.push_back({w, WM_SIZE, SIZE_MINIMIZED, 0});
            break;
        case WindowChange::Restored:
            out.push_back({w, WM_SIZE, SIZE_RESTORED, size});
            break;
        case WindowChange::Maximized:
            out.push_back({w, WM_SIZE, SIZE_MAXIMIZED, size});
            break;
        case WindowChange::SizeChanged:
            // A minimised window keeps its size as far as the program is concerned.
            if (!target.minimized)
                out.push_back(
                    {w, WM_SIZE, target.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, size});
            break;
        case WindowChange::Moved:
            out.push_back({w, WM_MOVE, 0, MakeLParam(event.x, event.y)});
            break;
        case WindowChange::Close:
            out.push_back({w, WM_CLOSE, 0, 0});
            break;
        // Shown, Hidden, Leave and Other send nothing.
        default:
            break;
    }
}

}  // namespace Platform::Window::Internal
