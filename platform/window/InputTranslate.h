#pragma once
// Input and window events as plain records, and the rules that turn them into message
// records. Both backends feed these: the SDL backend with what SDL delivers (converted
// by sdl/SdlTranslate), the headless backend with records it builds from its injection
// calls, so the two give the same messages for the same input. Nothing here needs SDL.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/Backend.h"

namespace Platform::Window::Internal {

// The modifier keys held, as Windows counts them: Alt is either Alt key, but not AltGr.
enum ModifierBits : uint16_t { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

enum class InputKind : uint8_t {
    None,  // nothing the program hears of
    Key,
    Text,
    MouseMove,
    MouseButton,
    MouseWheel,
    Window,
    Quit,  // signals and the end of the session
    DisplayChange,
    MonitorPowerOff,  // the system asks to power the monitor down
};

enum class MouseButton : uint8_t { Left, Right, Middle, Other };

enum class WindowChange : uint8_t {
    Other,
    Shown,
    Hidden,
    Exposed,
    Moved,
    SizeChanged,
    Minimized,
    Maximized,
    Restored,
    Leave,
    FocusGained,
    FocusLost,
    Close,
};

struct InputEvent {
    InputKind kind = InputKind::None;
    // The window the event names (the backend's own id for it); 0 for none.
    uint32_t window = 0;

    // Key: its virtual-key code (0 for a key with none), pressed or released, whether
    // a held key repeats, whether it is the left Alt key itself; with the modifiers
    // (ModifierBits) held, which the key's own press already counts.
    uint32_t virtualKey = 0;
    bool pressed = false;
    bool repeat = false;
    bool leftAlt = false;
    uint16_t modifiers = 0;

    // Text: what was typed, UTF-8 (up to the first NUL).
    std::string text;

    // Mouse events: the position in client coordinates. Window Moved: the new position.
    int x = 0, y = 0;
    // MouseButton: which, and the click count (2 = double).
    MouseButton button = MouseButton::Left;
    int clicks = 0;
    // MouseWheel: notches, fractions included; flipped turns the sign.
    float wheelY = 0.0f;
    bool wheelFlipped = false;

    // Window: what happened to it.
    WindowChange change = WindowChange::Other;
};

// What the translator needs to know of the window an event belongs to.
struct EventTarget {
    WindowHandle window = 0;
    int clientWidth = 0, clientHeight = 0;
    IntPoint clientOrigin;  // screen position of the client area's corner
    int desktopWidth = 0, desktopHeight = 0;
    bool minimized = false, maximized = false;  // the window's state now
};

// The character TranslateMessage would make of a key-down that types no text of its
// own (Backspace 8, Tab 9, Enter 13, Esc 27, Ctrl+A..Z 1..26); 0 for none.
int SynthesisedCharacter(uint32_t virtualKey, uint16_t modifiers);

// trunc(wheelY * 120), the sign turned when the wheel is flipped.
int WheelDelta(float wheelY, bool flipped);

// Whether the key table knows a virtual key: the keys a backend can report.
bool KnownVirtualKey(uint32_t virtualKey);

// Keeps what Windows keeps between events: held buttons and modifiers, the last
// mouse position.
class InputTranslator {
public:
    void Translate(const InputEvent& event, const EventTarget& target, std::vector<Message>& out);

    uint16_t Modifiers() const { return modifiers_; }  // ModifierBits
    IntPoint MousePosition() const { return mouse_; }  // client coordinates
    uint32_t HeldButtons() const { return buttons_; }  // MK_* bits of the buttons

private:
    WPARAM MouseKeyState() const;
    void TranslateKey(const InputEvent& key, const EventTarget& target, std::vector<Message>& out);
    void TranslateText(const std::string& utf8, const EventTarget& target,
                       std::vector<Message>& out);
    void TranslateMouseButton(const InputEvent& event, const EventTarget& target,
                              std::vector<Message>& out);
    void TranslateWindowEvent(const InputEvent& event, const EventTarget& target,
                              std::vector<Message>& out);

    uint16_t modifiers_ = 0;
    uint32_t buttons_ = 0;
    IntPoint mouse_;
};

}  // namespace Platform::Window::Internal
