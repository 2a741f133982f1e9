// Modal dialogs on the SDL backend under SDL's dummy video driver: the dialog's
// own window and event loop take SDL events (keys, typed text, clicks, the close
// box), input for the owner is dropped, and other events reach the program after.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/fonts/SystemFont.h"
#include "platform/window/ModalDialog.h"
#include "platform/window/Window.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace Platform::Window;

class SdlDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::SetFallbackFontPathForTesting(TAMO_TEST_FALLBACK_FONT);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        unsetenv("TAMO_WINDOW");
        ASSERT_TRUE(Initialize());
        ASSERT_EQ(CurrentBackend(), Backend::Sdl);
        Platform::FontDescription description;
        description.faceName = "Tahoma";
        description.emPixels = Platform::PointsToPixels(8, 96);
        auto font = Platform::SystemFont::Open(description);
        height_ = font->Metrics().height;
        average_ =
            (font->MeasureWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) /
            2;
        owner_ = TamoTest::MakeFramedWindow();
        TamoTest::PumpAll();
        TamoTest::ReceivedMessages().clear();
        // SDL never reuses a window id: the dialog gets the one after a probe's.
        SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(probe);
        ownerId_ = SDL_GetWindowID(probe) - 1;
        dialogId_ = SDL_GetWindowID(probe) + 1;
        SDL_DestroyWindow(probe);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Should the pushed input go astray, the close box ends the dialog, so a
        // fault fails the test instead of hanging it.
        watchdog_ = std::thread([this] {
            for (int tick = 0; !stop_; ++tick) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (tick > 100 && tick % 20 == 0) {
                    SDL_Event e{};
                    e.type = SDL_WINDOWEVENT;
                    e.window.windowID = dialogId_;
                    e.window.event = SDL_WINDOWEVENT_CLOSE;
                    SDL_PushEvent(&e);
                }
            }
        });
    }
    void TearDown() override {
        stop_ = true;
        if (watchdog_.joinable())
            watchdog_.join();
        Shutdown();
        Platform::SetFallbackFontPathForTesting("");
    }

    int X(int units) const { return (units * average_ + 2) / 4; }
    int Y(int units) const { return (units * height_ + 4) / 8; }

    void Key(SDL_Keycode key, uint32_t window = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window ? window : dialogId_.load();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = dialogId_;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    void Button(bool down, int x, int y, int clicks) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = dialogId_;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = static_cast<uint8_t>(clicks);
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void Click(int x, int y, int clicks = 1) {
        Button(true, x, y, clicks);
        Button(false, x, y, clicks);
    }

    int height_ = 0, average_ = 0;
    WindowHandle owner_ = 0;
    uint32_t ownerId_ = 0;
    std::atomic<uint32_t> dialogId_{0};
    std::atomic<bool> stop_{false};
    std::thread watchdog_;
    TamoTest::TempHome home_;
};

struct Handler : DialogHandler {
    bool fill = false;
    int rows = 5;
    std::vector<std::pair<int, int>> commands;
    std::string text;
    intptr_t picked = 0;
    void OnInitDialog(DialogOperations& d) override {
        if (!fill)
            return;
        for (int i = 0; i < rows; ++i)
            d.SetItemData(100, d.AddString(100, "marker " + std::to_string(i)), 100 * i);
        d.SetHorizontalExtent(100, 1000);
    }
    void OnCommand(DialogOperations& d, int id, int notification) override {
        commands.emplace_back(id, notification);
        text = d.GetItemText(100, 500);
        if (id == 100)
            picked = d.GetItemData(100, d.GetSelection(100));
        if (id == 100 || id == IDOK || id == IDCANCEL)
            d.EndDialog(id);
    }
};

TEST_F(SdlDialog, ListTakesKeysAndADoubleClick) {
    Handler handler;
    handler.fill = true;
    // Input for the owner meanwhile goes nowhere; a user event waits for the pump.
    Key(SDLK_a, ownerId_);
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    user.user.code = 77;
    SDL_PushEvent(&user);
    Key(SDLK_DOWN);
    Key(SDLK_DOWN);
    // Row 3: the list's edge is 2 pixels, each row one font height.
    int rowY = Y(5) + 2 + 3 * height_ + height_ / 2;
    Click(X(20), rowY, 1);
    Click(X(20), rowY, 2);
    EXPECT_EQ(RunModalDialog(owner_, TamoTest::ListTemplate(), handler), 100);
    EXPECT_EQ(handler.commands, (std::vector<std::pair<int, int>>{{100, kDialogDoubleClick}}));
    EXPECT_EQ(handler.picked, 300);

    SDL_Event back{};
    ASSERT_EQ(SDL_PeepEvents(&back, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
    EXPECT_EQ(back.user.code, 77);
    TamoTest::PumpAll();
    for (const TamoTest::Received& r : TamoTest::ReceivedMessages())
        EXPECT_TRUE(r.message != WM_KEYDOWN && r.message != WM_CHAR) << r.message;
}

TEST_F(SdlDialog, WheelAndScrollBarMoveTheRows) {
    Handler handler;
    handler.fill = true;
    handler.rows = 40;
    IntRect inner{X(5) + 2, Y(5) + 2, X(195) - 2, Y(200) - 2};
    int bar = 16;  // both bars show: 40 rows do not fit, nor does an extent of 1000
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = dialogId_;
    motion.motion.x = inner.left + 20;
    motion.motion.y = inner.top + 20;
    SDL_PushEvent(&motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = dialogId_;
    wheel.wheel.y = -1;  // one notch towards the user: three rows down
    SDL_PushEvent(&wheel);
    // The vertical bar's lower arrow: one row more.
    Click(inner.right - bar / 2, inner.bottom - bar - bar / 2);
    // The first row in view is now row 4.
    Click(inner.left + 20, inner.top + height_ / 2, 1);
    Click(inner.left + 20, inner.top + height_ / 2, 2);
    EXPECT_EQ(RunModalDialog(owner_, TamoTest::ListTemplate(), handler), 100);
    EXPECT_EQ(handler.picked, 400);
}

TEST_F(SdlDialog, EditTakesTypingAndOkIsClicked) {
    Handler handler;
    Text("1:3");
    Text("\xE2\x82\xAC\xE4\xB8\xAD");  // the euro sign has a byte, the other none
    Key(SDLK_BACKSPACE);
    Key(SDLK_HOME);
    Key(SDLK_DELETE);
    Text("2");
    Key(SDLK_END);
    Text("0");
    Key(SDLK_LEFT);
    Key(SDLK_LEFT);
    Text("9");
    // A click before the first character puts the caret there.
    Click(X(5) + 3, (Y(5) + Y(20)) / 2);
    Text("x");
    int okX = (X(30) + X(90)) / 2, okY = (Y(25) + Y(40)) / 2;
    Click(okX, okY);
    EXPECT_EQ(RunModalDialog(owner_, TamoTest::JumpTemplate(), handler), IDOK);
    EXPECT_EQ(handler.commands, (std::vector<std::pair<int, int>>{{IDOK, kDialogClicked}}));
    EXPECT_EQ(handler.text, "x2:930");
}

TEST_F(SdlDialog, EnterEscAndTheCloseBoxAnswer) {
    struct Case {
        const char* what;
        int expected;
    } cases[] = {{"enter", IDOK}, {"escape", IDCANCEL}, {"close", IDCANCEL}};
    for (const Case& c : cases) {
        SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        dialogId_ = SDL_GetWindowID(probe) + 1;
        SDL_DestroyWindow(probe);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (c.expected == IDOK) {
            Key(SDLK_RETURN);
        } else if (std::strcmp(c.what, "escape") == 0) {
            Key(SDLK_ESCAPE);
        } else {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = dialogId_;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&e);
        }
        Handler handler;
        EXPECT_EQ(RunModalDialog(owner_, TamoTest::JumpTemplate(), handler), c.expected) << c.what;
        EXPECT_EQ(handler.commands.size(), 1u) << c.what;
    }
}

}  // namespace

namespace {

// A top-level window in pixels: a multi-line field with a scroll bar and its own
// font, a disabled button, and a timer that ends it.
struct TimedHandler : DialogHandler {
    int ticks = 0;
    std::string text;
    std::vector<std::pair<int, int>> commands;
    void OnInitDialog(DialogOperations& d) override {
        d.SetItemFocus(11);
        d.SetTimer(0, 10);
    }
    void OnCommand(DialogOperations&, int id, int notification) override {
        commands.emplace_back(id, notification);
    }
    void OnTimer(DialogOperations& d, int id) override {
        if (id == 0 && ++ticks == 20) {
            text = d.GetItemText(11, kDialogMultiLineLimit);
            d.EndDialog(9);
        }
    }
};

}  // namespace

TEST_F(SdlDialog, MultiLineFieldTimersAndDisabledButtonsInAPixelWindow) {
    DialogTemplateWriter w("Timed", "Tahoma", 8, {64, 64, 240, 120},
                           kDialogFlagPixels | kDialogFlagTopMost);
    DialogItemTemplate field;
    field.kind = DialogItemKind::Edit;
    field.id = 11;
    field.style = kDialogStyleMultiLine | kDialogStyleVScroll | kDialogStyleSunken;
    field.rect = {8, 8, 224, 60};
    field.fontName = "Courier New";
    field.pointSize = 8;
    w.AlignItem();
    w.AddItem(field);
    w.AlignItem();
    DialogItemTemplate button;
    button.kind = DialogItemKind::Button;
    button.id = 20;
    button.style = kDialogStyleDisabled;
    button.rect = {8, 80, 100, 24};
    button.text = "Send";
    w.AddItem(button);
    TimedHandler handler;
    Text("ab");
    Key(SDLK_RETURN);  // a line end in the field, not the default button
    Text("c");
    Click(50, 90);  // the disabled button
    EXPECT_EQ(RunModalDialog(0, w.Bytes(), handler), 9);
    EXPECT_EQ(handler.text, "ab\r\nc");
    EXPECT_TRUE(handler.commands.empty());
}
