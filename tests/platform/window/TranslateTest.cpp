// SDL events to message records, without a display: the key table, the character
// rules, the mouse and wheel packing, window events, cursor masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/sdl/SdlTranslate.h"

namespace {

using namespace Platform::Window;
using Internal::Message;
using Sdl::EventTranslator;

// An arbitrary handle for the target. The tests look for it again in each message's window and in
// the wparam of WM_SETCURSOR.
constexpr WindowHandle kWindow = 7;

// The surroundings each event is translated in. Client size comes back in WM_SIZE, client origin
// in the wheel's position, desktop size in WM_DISPLAYCHANGE. Each pair has two different numbers,
// so swapped halves of an lparam would fail a test.
Sdl::EventTarget Target() {
    Sdl::EventTarget target;
    target.window = kWindow;
    target.clientWidth = 800;
    target.clientHeight = 600;
    target.clientOrigin = {101, 130};
    target.desktopWidth = 1920;
    target.desktopHeight = 1080;
    return target;
}

// The scancode stays zero, which is SDL_SCANCODE_UNKNOWN, so these events are told apart by
// keycode alone. The modifier state is whatever the caller passes: nothing ties it to the modifier
// keys pressed earlier in a sequence.
SDL_Event Key(SDL_Keycode key, bool down, uint16_t mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

// SDL keeps typed text in a fixed array inside the event. snprintf ends it with a null and cuts
// what does not fit, so keep test strings short or a UTF-8 character may be split.
SDL_Event Text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8.c_str());
    return e;
}

SDL_Event Button(uint8_t button, bool down, int clicks, int x = 10, int y = 20) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<uint8_t>(clicks);
    e.button.x = x;
    e.button.y = y;
    return e;
}

// For SDL_WINDOWEVENT_MOVED the two values are x and y. The other kinds used here leave them at
// zero, so a size in their messages can only come from the target.
SDL_Event WindowEvent(uint8_t kind, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// One translator takes the whole list, because held modifiers, held buttons and text to be dropped
// carry over from one event to the next. Each call starts a new one, so no state leaks between
// cases. One event may add no message, one or several.
std::vector<Message> Translated(const std::vector<SDL_Event>& events) {
    EventTranslator translator;
    std::vector<Message> out;
    for (const SDL_Event& e : events)
        translator.Translate(e, Target(), out);
    return out;
}

// The part of a message that the sequence tests compare. Position, flags, window and the sent mark
// are left out and checked separately where they matter. The defaulted comparison is what lets
// EXPECT_EQ compare whole vectors.
struct IdAndParam {
    uint32_t id;
    WPARAM wparam;
    bool operator==(const IdAndParam&) const = default;
};

std::vector<IdAndParam> Brief(const std::vector<Message>& messages) {
    std::vector<IdAndParam> brief;
    for (const Message& m : messages)
        brief.push_back({m.id, m.wparam});
    return brief;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IdAndParam. Without it a failed comparison would print raw bytes instead of message numbers.
void PrintTo(const IdAndParam& m, std::ostream* os) {
    *os << "{0x" << std::hex << m.id << ", 0x" << m.wparam << "}";
}

TEST(KeyTable, MapsLayoutKeysToVirtualKeys) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scancode;
        uint32_t vk;
    };
    // The right-hand Shift, Ctrl and Alt are expected as the general codes 0x10, 0x11 and 0x12,
    // not as sided ones, and the keypad's Enter as the same 13 as the main one. Zero is the answer
    // when neither keycode nor scancode names a key.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0x41},
        {SDLK_z, SDL_SCANCODE_Z, 0x5A},
        // An AZERTY 'a' sits where the US 'q' is: the layout's key decides.
        {SDLK_a, SDL_SCANCODE_Q, 0x41},
        {SDLK_0, SDL_SCANCODE_0, 0x30},
        {SDLK_9, SDL_SCANCODE_9, 0x39},
        {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
        {SDLK_HOME, SDL_SCANCODE_HOME, VK_HOME},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, VK_INSERT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0x10},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
        {SDLK_RALT, SDL_SCANCODE_RALT, 0x12},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 0x67},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, VK_OEM_1},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
        // A German 'ä' has no code of its own: the key's position names it.
        {0xE4, SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sdl::VirtualKeyFromSdl(c.key, c.scancode), c.vk) << "key " << c.key;
    // The reverse table builds events that come back as the same key.
    for (uint32_t vk : {0x41u, 0x39u, 0x7Bu, uint32_t(VK_RETURN), uint32_t(VK_OEM_5),
                        uint32_t(VK_NUMPAD0), uint32_t(VK_MENU)})
        EXPECT_EQ(Sdl::VirtualKeyFromSdl(Sdl::SdlKeyFromVirtualKey(vk), SDL_SCANCODE_UNKNOWN), vk);
}

// The headless backend knows keys without SDL's table: the two name the same keys.
TEST(KeyTable, KnowsTheSameKeysWithAndWithoutSdl) {
    // Goes through every one-byte code, so a key added to one table but not to the other fails
    // here. Only whether a key is known is compared, not which SDL key it maps to.
    for (uint32_t vk = 0; vk < 256; ++vk)
        EXPECT_EQ(Internal::KnownVirtualKey(vk), Sdl::SdlKeyFromVirtualKey(vk) != SDLK_UNKNOWN)
            << "virtual key 0x" << std::hex << vk;
}

TEST(KeyAndCharacterRules, GiveWhatTheWindowProcedureExpects) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<IdAndParam> expected;
    };
    // Ctrl with a letter types the letter's place in the alphabet: V is the 22nd, so 0x56 gives
    // 22. The ctrl+a row has no Ctrl press before it, so the event's own modifier state must be
    // enough. In the alt+a row the final Alt release carries no modifier, yet must still be a
    // system key. AltGr has the right Alt bit set as well, but KMOD_MODE beside it must keep the
    // key plain.
    const Case cases[] = {
        {"ctrl+v types 22, SDL's own text suppressed",
         {Key(SDLK_LCTRL, true, KMOD_LCTRL), Key(SDLK_v, true, KMOD_LCTRL), Text("v"),
          Key(SDLK_v, false, KMOD_LCTRL)},
         {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 0x56}, {WM_CHAR, 22}, {WM_KEYUP, 0x56}}},
        {"ctrl+a is 1, ctrl+z is 26",
         {Key(SDLK_a, true, KMOD_RCTRL), Key(SDLK_z, true, KMOD_LCTRL)},
         {{WM_KEYDOWN, 0x41}, {WM_CHAR, 1}, {WM_KEYDOWN, 0x5A}, {WM_CHAR, 26}}},
        {"plain letter types through text",
         {Key(SDLK_a, true), Text("a")},
         {{WM_KEYDOWN, 0x41}, {WM_CHAR, 'a'}}},
        {"accented and euro become Windows-1252, Chinese dropped",
         {Text("é"), Text("€"), Text("中"), Text("x中y")},
         {{WM_CHAR, 0xE9}, {WM_CHAR, 0x80}, {WM_CHAR, 'x'}, {WM_CHAR, 'y'}}},
        {"alt+a is a system key with a system character",
         {Key(SDLK_LALT, true, KMOD_LALT), Key(SDLK_a, true, KMOD_LALT), Text("a"),
          Key(SDLK_a, false, KMOD_LALT), Key(SDLK_LALT, false, 0)},
         {{WM_SYSKEYDOWN, VK_MENU},
          {WM_SYSKEYDOWN, 0x41},
          {WM_SYSCHAR, 'a'},
          {WM_SYSKEYUP, 0x41},
          {WM_SYSKEYUP, VK_MENU}}},
        {"alt+f4 is a system key", {Key(SDLK_F4, true, KMOD_LALT)}, {{WM_SYSKEYDOWN, VK_F4}}},
        {"f10 alone is a system key",
         {Key(SDLK_F10, true), Key(SDLK_F10, false)},
         {{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}}},
        {"altgr types its character as a plain one",
         {Key(SDLK_q, true, KMOD_RALT | KMOD_MODE), Text("@")},
         {{WM_KEYDOWN, 0x51}, {WM_CHAR, '@'}}},
        {"control keys type their characters, SDL's copies dropped",
         {Key(SDLK_BACKSPACE, true), Key(SDLK_TAB, true), Text("\t"), Key(SDLK_RETURN, true),
          Text("\r"), Key(SDLK_ESCAPE, true)},
         {{WM_KEYDOWN, 8},
          {WM_CHAR, 8},
          {WM_KEYDOWN, 9},
          {WM_CHAR, 9},
          {WM_KEYDOWN, 13},
          {WM_CHAR, 13},
          {WM_KEYDOWN, 27},
          {WM_CHAR, 27}}},
        {"a repeat repeats the key-down and its character",
         {Key(SDLK_BACKSPACE, true), Key(SDLK_BACKSPACE, true, 0, true)},
         {{WM_KEYDOWN, 8}, {WM_CHAR, 8}, {WM_KEYDOWN, 8}, {WM_CHAR, 8}}},
        {"arrows and delete type nothing",
         {Key(SDLK_LEFT, true), Key(SDLK_DELETE, true)},
         {{WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_DELETE}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Brief(Translated(c.events)), c.expected) << c.name;
}

TEST(KeyAndCharacterRules, KeyFlagsFollowWindowsLayout) {
    // No text events are in this list and none of these keys types a character by itself, so four
    // events must give exactly four messages, and the indexes below match the events.
    auto out = Translated({Key(SDLK_a, true), Key(SDLK_a, true, 0, true), Key(SDLK_a, false),
                           Key(SDLK_F4, true, KMOD_LALT)});
    ASSERT_EQ(out.size(), 4u);
    // The low word is the repeat count. It stays 1 for the automatic repeat too, since each repeat
    // is a message of its own.
    EXPECT_EQ(out[0].lparam, 0x00000001);  // first press
    EXPECT_EQ(out[1].lparam, 0x40000001);  // was down before
    // A release sets bit 31 (going up) and bit 30 (was down) over the count of 1: 0x80000000 +
    // 0x40000000 + 1. The constant is unsigned before the cast, so a wider LPARAM gets zeros above
    // it, not copies of the sign bit.
    EXPECT_EQ(out[2].lparam, static_cast<LPARAM>(0xC0000001u));
    EXPECT_EQ(out[3].lparam, 0x20000001);  // Alt held
    for (const Message& m : out)
        EXPECT_EQ(m.window, kWindow);
}

TEST(MouseRules, ClickCountsPickDownOrDoubleClick) {
    struct Case {
        uint8_t button;
        int clicks;
        uint32_t expected;
    };
    // For the left and right buttons an even click count is a double click and an odd one a plain
    // press, so four quick clicks read as down, double, down, double. The middle button gives a
    // plain press even at a count of 2.
    const Case cases[] = {
        {SDL_BUTTON_LEFT, 1, WM_LBUTTONDOWN},   {SDL_BUTTON_LEFT, 2, WM_LBUTTONDBLCLK},
        {SDL_BUTTON_LEFT, 3, WM_LBUTTONDOWN},   {SDL_BUTTON_LEFT, 4, WM_LBUTTONDBLCLK},
        {SDL_BUTTON_RIGHT, 1, WM_RBUTTONDOWN},  {SDL_BUTTON_RIGHT, 2, WM_RBUTTONDBLCLK},
        {SDL_BUTTON_MIDDLE, 1, WM_MBUTTONDOWN}, {SDL_BUTTON_MIDDLE, 2, WM_MBUTTONDOWN},
    };
    for (const Case& c : cases) {
        auto out = Translated({Button(c.button, true, c.clicks)});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].id, c.expected) << int(c.button) << " x" << c.clicks;
    }
    // A side button gives no message at all.
    auto extra = Translated({Button(SDL_BUTTON_X1, true, 1)});
    EXPECT_TRUE(extra.empty());
}

TEST(MouseRules, HeldButtonsAndPositionsArePacked) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = -5;  // captured mouse left of the window
    move.motion.y = 300;
    // The motion event's own button state is left at zero, so the buttons in WM_MOUSEMOVE must
    // come from the presses the translator remembered. A press counts its own button as held,
    // while a release no longer does: letting go of the left one leaves only MK_RBUTTON.
    auto out = Translated(
        {Button(SDL_BUTTON_LEFT, true, 1, 3, 4), Button(SDL_BUTTON_RIGHT, true, 1, 3, 4), move,
         Button(SDL_BUTTON_LEFT, false, 1, 6, 7), Button(SDL_BUTTON_RIGHT, false, 1, 6, 7)});
    ASSERT_EQ(Brief(out), (std::vector<IdAndParam>{{WM_LBUTTONDOWN, MK_LBUTTON},
                                                   {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON},
                                                   {WM_SETCURSOR, kWindow},
                                                   {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON},
                                                   {WM_LBUTTONUP, MK_RBUTTON},
                                                   {WM_RBUTTONUP, 0}}));
    EXPECT_EQ(SignedLowWord(out[0].lparam), 3);
    EXPECT_EQ(SignedHighWord(out[0].lparam), 4);
    // WM_SETCURSOR is sent (before its move is posted), hit-test HTCLIENT.
    EXPECT_TRUE(out[2].sent);
    EXPECT_FALSE(out[3].sent);
    // The low word is the hit-test code, the high word the mouse message that caused the cursor
    // query.
    EXPECT_EQ(out[2].lparam, MakeLParam(1, WM_MOUSEMOVE));
    // Each coordinate has 16 bits: -5 is packed as 0xFFFB and would read as 65531 if the word were
    // taken as unsigned.
    EXPECT_EQ(SignedLowWord(out[3].lparam), -5);
    EXPECT_EQ(SignedHighWord(out[3].lparam), 300);
}

TEST(MouseRules, WheelDeltaGoesInTheHighWord) {
    struct Case {
        float preciseY;
        uint32_t direction;
        int delta;
    };
    // One notch is 120, scaled by the precise amount and negated for a flipped wheel: 0.5 gives
    // 60, and 0.999 gives 119.88, cut to 119.
    const Case cases[] = {
        {-1.0f, SDL_MOUSEWHEEL_NORMAL, -120}, {0.5f, SDL_MOUSEWHEEL_NORMAL, 60},
        {2.0f, SDL_MOUSEWHEEL_NORMAL, 240},   {1.0f, SDL_MOUSEWHEEL_FLIPPED, -120},
        {0.999f, SDL_MOUSEWHEEL_NORMAL, 119},  // truncated, not rounded
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        // The whole-number wheel field stays zero, so the delta has to be taken from the precise
        // one.
        e.wheel.preciseY = c.preciseY;
        e.wheel.direction = c.direction;
        auto out = Translated({e});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].id, WM_MOUSEWHEEL);
        EXPECT_EQ(SignedHighWord(static_cast<intptr_t>(out[0].wparam)), c.delta) << c.preciseY;
        // The low word holds the buttons and keys held during the turn, here none.
        EXPECT_EQ(out[0].wparam & 0xFFFF, 0u);
        // Screen coordinates: the client origin added.
        EXPECT_EQ(SignedLowWord(out[0].lparam), 101);
        EXPECT_EQ(SignedHighWord(out[0].lparam), 130);
    }
}

TEST(WindowRules, WindowEventsBecomeWindowMessages) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event display{};
    display.type = SDL_DISPLAYEVENT;
    auto out =
        Translated({WindowEvent(SDL_WINDOWEVENT_EXPOSED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
                    WindowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent(SDL_WINDOWEVENT_MAXIMIZED),
                    WindowEvent(SDL_WINDOWEVENT_MOVED, 40, -2), WindowEvent(SDL_WINDOWEVENT_CLOSE),
                    quit, display, WindowEvent(SDL_WINDOWEVENT_LEAVE)});
    // An expose and each focus change give two messages in this order, and the mouse leaving gives
    // none. The indexes used below count messages, not events, so a message added to the mapping
    // shifts them.
    EXPECT_EQ(Brief(out), (std::vector<IdAndParam>{{WM_ERASEBKGND, 0},
                                                   {WM_PAINT, 0},
                                                   {WM_ACTIVATE, WA_ACTIVE},
                                                   {WM_ACTIVATEAPP, 1},
                                                   {WM_ACTIVATE, WA_INACTIVE},
                                                   {WM_ACTIVATEAPP, 0},
                                                   {WM_SIZE, SIZE_MINIMIZED},
                                                   {WM_SIZE, SIZE_RESTORED},
                                                   {WM_SIZE, SIZE_MAXIMIZED},
                                                   {WM_MOVE, 0},
                                                   {WM_CLOSE, 0},
                                                   {WM_ENDSESSION, 1},
                                                   {WM_DISPLAYCHANGE, 32}}));
    // Messages 7 and 8 are the restored and maximized sizes. Their events carried no size, so 800
    // by 600 is the target's client area.
    EXPECT_EQ(out[7].lparam, MakeLParam(800, 600));
    EXPECT_EQ(out[8].lparam, MakeLParam(800, 600));
    EXPECT_EQ(SignedHighWord(out[9].lparam), -2);
    // The wparam of 32 above is the colour depth in bits per pixel; the lparam holds the desktop's
    // size.
    EXPECT_EQ(out[12].lparam, MakeLParam(1920, 1080));
}

TEST(WindowRules, FocusLossForgetsHeldModifiers) {
    // Ctrl pressed, focus lost before its release: typing afterwards is plain.
    auto out = Translated(
        {Key(SDLK_LCTRL, true, KMOD_LCTRL), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Text("v")});
    // Only the last message matters, as the key press and the focus loss add their own before it.
    // Were Ctrl still counted as held, the text would be dropped as in the ctrl+v case and the
    // last message would not be a WM_CHAR.
    EXPECT_EQ(out.back().id, WM_CHAR);
    EXPECT_EQ(out.back().wparam, WPARAM('v'));
}

TEST(CursorMasks, KeepTransparentBlackWhiteAndInverted) {
    // One row of 8 pixels: the four AND/XOR pairs twice over.
    const uint8_t andMask[] = {0b11001100};
    // The highest bit is the leftmost pixel. Read in columns with the AND row, the first four
    // pixels are (1,1), (1,0), (0,1) and (0,0), and the last four repeat them.
    const uint8_t xorMask[] = {0b10101010};
    std::vector<uint8_t> data, mask;
    Sdl::ConvertCursorMasks(8, 1, andMask, xorMask, data, mask);
    ASSERT_EQ(data.size(), 1u);
    // Pixel pairs (AND,XOR): (1,1) inverted, (1,0) transparent, (0,1) white, (0,0) black.
    // SDL: inverted = data 1 mask 0, transparent = 0 0, white = 0 1, black = 1 1.
    EXPECT_EQ(mask[0], 0b00110011);
    // Each data bit is set where AND and XOR agree: 1100 against 1010 gives 1001. Each mask bit is
    // the AND bit turned over: 1100 gives 0011.
    EXPECT_EQ(data[0], 0b10011001);
}

}  // namespace
