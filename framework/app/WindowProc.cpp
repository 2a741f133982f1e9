// The window procedure and the queue it fills. The procedure answers only what must
// be answered at once; input and window-state messages wait in the queue until the
// main loop hands them on between two updates, which is also where they are
// recorded for demos.
#include <algorithm>
#include <cstdlib>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"

namespace Tamo {

using namespace Platform::Window;

namespace {

// The range relies on the numeric order of the Windows message codes: move, then down, up and
// double click for left and right, then down and up for middle. A middle double click lies just
// past the end and is not counted.
bool IsMouseMessage(uint32_t message) {
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
}

// Decides what HandleWindowMessage may put in the queue. A kind added here also needs a case in
// HandleQueuedMessages to have an effect, and one in RecordQueuedMessage if a replay must see it.
bool IsQueuedMessage(uint32_t message) {
    switch (message) {
        case WM_MOVE:
        case WM_SIZE:
        case WM_CLOSE:
        case WM_SYSCOLORCHANGE:
        case WM_ACTIVATEAPP:
        case WM_DISPLAYCHANGE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_TIMER:
        case WM_MOUSEWHEEL:
            return true;
        default:
            return IsMouseMessage(message);
    }
}

// HandleQueuedMessages answers both kinds with the same refresh, so one waiting message of either
// kind stands for both.
bool IsSystemChangeMessage(uint32_t message) {
    return message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE;
}

// The widget manager's click code of a button message; 0 for a plain move.
int ClickCodeOf(uint32_t message) {
    // Press and release of a button share a code, so a caller needs the message itself or
    // IsButtonPress to tell them apart. Demos store the code in three bits, which hold the values
    // from -4 to 3.
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            return 1;
        case WM_LBUTTONDBLCLK:
            return 2;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            return -1;
        case WM_RBUTTONDBLCLK:
            return -2;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            return 3;
        default:
            return 0;
    }
}

// Windows sends a double-click message in place of the second button-down, so it has to count as a
// press here.
bool IsButtonPress(uint32_t message) {
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
           message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN;
}

// Recorded positions have twelve bits; the live run uses the clamped one too, so
// that it sees what the replay will.
int ClampDemoCoordinate(int value) {
    // With the mouse captured, a position can lie outside the window. Without the clamp, -3 would
    // be cut to twelve bits and come back as 4093; with it, it becomes 0.
    return std::clamp(value, 0, 4095);
}

uint64_t PackPosition(int x, int y) {
    // Each half goes through uint32_t before it is widened. Otherwise a negative x would spread
    // its sign bits over y; here x = -1, y = 2 gives 0x00000002FFFFFFFF, and the cursor thread
    // casts each half back to a signed value. One 64-bit word also keeps x and y of the same
    // moment together.
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32);
}

}  // namespace

LRESULT TamoAppBase::MainWindowProc(WindowHandle window, uint32_t message, WPARAM wparam,
                                    LPARAM lparam) {
    // The screen saver decides first, even before the window knows its application.
    if (gTamoApp != nullptr && gTamoApp->screenSaverMode) {
        // The filter returns true when it has dealt with the message; its result is then the
        // answer and the application's own handling is skipped.
        LRESULT result = 0;
        if (gTamoApp->ScreenSaverFilterMessage(window, message, wparam, lparam, result))
            return result;
    }
    // Windows sends messages while a window is still being created, before the application pointer
    // has been stored with it; those get the default answer.
    auto* application = static_cast<TamoAppBase*>(GetUserData(window));
    if (application == nullptr)
        return DefaultProcessing(window, message, wparam, lparam);
    return application->HandleWindowMessage(window, message, wparam, lparam);
}

// Works in three stages: messages that need an immediate answer return from the first switch, the
// rest are filtered and queued, and the last switch picks the reply to the system. Queued messages
// take most of their effect later, in HandleQueuedMessages.
LRESULT TamoAppBase::HandleWindowMessage(WindowHandle window, uint32_t message, WPARAM wparam,
                                         LPARAM lparam) {
    // Windows had a wide and a narrow default (the Unicode flag chose); the layer
    // has one for both.
    auto defaultProcessing = [&] { return DefaultProcessing(window, message, wparam, lparam); };

    // The cursor thread never asks the window layer; it reads where the mouse was
    // last seen in the main window.
    if (IsMouseMessage(message) && window == mainWindow)
        publishedCursorPosition.store(PackPosition(SignedLowWord(lparam), SignedHighWord(lparam)));

    switch (message) {
        case WM_DESTROY:
            DebugPrint("DESTROYED HWND: %d\r\n", static_cast<int>(window));
            return defaultProcessing();
        case WM_ENABLE:
            windowDisabled = (wparam == 0);
            return defaultProcessing();
        case WM_PAINT:
            if (initialized && !crashState) {
                // Outside the main loop the paint request is still answered with 0, but nothing is
                // drawn.
                if (inMainLoop)
                    Repaint(nullptr);
                return 0;
            }
            return defaultProcessing();
        case WM_QUERYOPEN:
            // Answering 0 to this message keeps a minimised window from being opened.
            return AllowsRestore() ? defaultProcessing() : 0;
        case WM_ERASEBKGND:
            // Claims the background is already erased, so the system does not fill it before the
            // frame is drawn over it.
            return 1;
        case WM_ENDSESSION:
            Shutdown();
            return defaultProcessing();
        case WM_SETCURSOR:
            if (!crashState)
                RefreshCursor();
            // A non-zero answer ends the cursor processing; the default would put the window
            // class's cursor over the one RefreshCursor has just set.
            return 1;
        case WM_NCLBUTTONDOWN: {
            // Time spent dragging the window is not to be caught up afterwards.
            LRESULT result = defaultProcessing();
            // The default processing keeps control until the drag ends, so the reset has to come
            // after it.
            ResetFrameTimer();
            return result;
        }
        case WM_SYSCHAR:
            return SwallowSystemChar(static_cast<int>(wparam)) ? 0 : defaultProcessing();
        case WM_SYSCOMMAND:
            // The tick is noted even when the request is refused. Returning 0 refuses it, which
            // happens until loading has been handed over, or when the application does not allow
            // the monitor to power down.
            if (wparam == SC_MONITORPOWER) {
                lastMonitorPowerOffTick = Platform::Clock::TickCount();
                return (monitorPowerDownAllowed && loadingHandedOver) ? defaultProcessing() : 0;
            }
            // The screen saver may start only over a window; in full screen, or while loading, the
            // request is swallowed.
            if (wparam == SC_SCREENSAVE)
                return (loadingHandedOver && actuallyWindowed) ? defaultProcessing() : 0;
            return defaultProcessing();
        default:
            break;
    }

    // An id of 0 means no message has been agreed on, and without that test WM_NULL, which is also
    // 0, would match.
    if (notifyMessageId != 0 && message == notifyMessageId && window == mainWindow) {
        RestoreAndActivate(wparam, lparam);
        return 0;
    }

    if (!IsQueuedMessage(message))
        return defaultProcessing();

    // The flag changes on arrival, while the callbacks wait for SetActiveState in the queue. If
    // focus is lost and regained before the queue is worked off, both messages find the final
    // value and no callback runs. During playback, real focus changes leave the flag alone.
    if (message == WM_ACTIVATEAPP && !demoPlaying && window == mainWindow)
        active = (wparam != 0);

    // A system box is up over the display: its own input must not reach the game.
    if (systemPopupShowing)
        return defaultProcessing();

    bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    bool keyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
    // The modifier flags are updated before InterceptKey sees them, so pressing Ctrl itself
    // already reports ctrlHeld as true. A key it takes is neither queued nor recorded.
    if (keyDown || keyUp) {
        if (wparam == VK_CONTROL)
            ctrlHeld = keyDown;
        else if (wparam == VK_MENU)
            altHeld = keyDown;
        if (keyDown && InterceptKey(static_cast<int>(wparam), ctrlHeld, altHeld))
            return 0;
    }

    // Playback controls act here because HandleQueuedMessages throws real keys away while a demo
    // plays.
    if (demoPlaying && message == WM_KEYDOWN)
        HandleDebugKey(static_cast<int>(wparam));
    if (demoPlaying && message == WM_CHAR)
        HandleDemoControl(static_cast<int>(wparam & 0xFF));

    // Three rules keep the queue short. Nothing is added behind a waiting close, a timer is
    // dropped if the last entry is also a timer, and a system change is dropped if one waits
    // anywhere in the queue. A timer behind a key press is still added, so its place in the order
    // is kept.
    bool enqueue = true;
    if (!messageQueue.empty() && messageQueue.back().message == WM_CLOSE) {
        enqueue = false;
    } else if (message == WM_TIMER && !messageQueue.empty() &&
               messageQueue.back().message == WM_TIMER) {
        enqueue = false;
    } else if (IsSystemChangeMessage(message)) {
        for (const QueuedMessage& queued : messageQueue) {
            if (IsSystemChangeMessage(queued.message)) {
                enqueue = false;
                break;
            }
        }
    }
    if (enqueue)
        messageQueue.push_back(QueuedMessage{window, message, wparam, lparam});

    // The message is queued or dropped by now; what remains is the answer Windows gets.
    switch (message) {
        case WM_SIZE:
            // Shows the state as the system last reported it; minimised follows later, when the
            // queued message is handled.
            minimisedSeenByWindowProc = (wparam == SIZE_MINIMIZED);
            return defaultProcessing();
        case WM_SYSKEYDOWN:
            // Alt+F4 still closes the window; Alt with other keys makes no system beep.
            return wparam == VK_F4 ? defaultProcessing() : 0;
        case WM_CLOSE:
            // The queued close does the real work through Shutdown. Returning 0 keeps the default
            // processing from destroying the window before that.
            CloseRequested();
            return 0;
        default:
            return defaultProcessing();
    }
}

// Called straight from the window procedure, so these keys work even while the replay is paused or
// fast-forwarding, as long as messages are dispatched.
void TamoAppBase::HandleDemoControl(int character) {
    // Seconds before the end that the digit keys jump to.
    static constexpr int kJumpSeconds[] = {120, 90, 60, 30, 10, 5};
    switch (character) {
        case '+':
            // The steps multiply: two presses give 2.25 times the normal rate, and a press of '-'
            // undoes one of '+'.
            updateRateMultiplier *= 1.5;
            return;
        case '-':
            updateRateMultiplier /= 1.5;
            return;
        case '=':
            updateRateMultiplier = 1.0;
            return;
        case 'P':
        case 'p':
            demoReplay.paused = !demoReplay.paused;
            ResetFrameTimer();
            return;
        case 'N':
        case 'n':
            // Advances by a single update: the target is the next one, and the stepping flag marks
            // the jump as a step.
            demoReplay.jumpTarget = updateCount + 1;
            demoReplay.stepping = true;
            return;
        case 'M':
        case 'm':
            demoReplay.fastForwardToEnd = true;
            return;
        case 'L':
        case 'l':
            ShowDemoMarkerList();
            return;
        case 'J':
        case 'j':
            ShowDemoJumpDialog();
            return;
        case 'S':
        case 's':
            ToggleDemoSound();
            return;
        case '0':
            SetDemoJumpTarget(demoReplay.lengthUpdates);
            return;
        default:
            break;
    }
    // With a frame time of 10, '6' picks 60 seconds, and 60 * 1000 / 10 puts the target 6000
    // updates before the end. Multiplying first keeps the precision that 1000 / frameTime would
    // lose, and the lower bound of 1 prevents a division by zero.
    if (character >= '4' && character <= '9')
        SetDemoJumpTarget(int64_t{demoReplay.lengthUpdates} -
                          int64_t{kJumpSeconds[character - '4']} * 1000 / std::max(frameTime, 1));
}

// Writes one handled message to the demo stream. HandleQueuedMessages calls it just before acting
// on the message, so the stream follows the order of handling rather than of arrival. The lock is
// held for the whole entry, so that its command and its data stay together.
void TamoAppBase::RecordQueuedMessage(const QueuedMessage& queued) {
    CriticalSectionGuard guard(demoLock);
    uint32_t message = queued.message;
    switch (message) {
        case WM_ACTIVATEAPP:
            if (queued.window == mainWindow) {
                BeginDemoCommand(DEMO_ACTIVATE);
                demoStream.PutBits(queued.wparam != 0 ? 1 : 0, 1);
            }
            return;
        case WM_SIZE:
            BeginDemoCommand(DEMO_SIZE);
            demoStream.PutBool(queued.wparam == SIZE_MINIMIZED);
            return;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            BeginDemoCommand(DEMO_KEY_DOWN);
            // Plain and system key presses give the same entry; that Alt was involved shows only
            // through Alt's own key entries.
            demoStream.PutBits(static_cast<uint32_t>(queued.wparam) & 0xFF, 8);
            return;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            BeginDemoCommand(DEMO_KEY_UP);
            demoStream.PutBits(static_cast<uint32_t>(queued.wparam) & 0xFF, 8);
            return;
        case WM_CHAR:
            BeginDemoCommand(DEMO_KEY_CHAR);
            demoStream.PutBits(0, 1);  // narrow form
            demoStream.PutBits(static_cast<uint32_t>(queued.wparam) & 0xFF, 8);
            return;
        case WM_CLOSE:
            if (queued.window == mainWindow || queued.window == invisibleWindow)
                BeginDemoCommand(DEMO_CLOSE);
            return;
        case WM_MOUSEWHEEL: {
            // The wheel distance is the signed high word, 120 to a notch: 360 gives 3 and -240
            // gives -2, while less than a full notch gives 0. A negative count is stored as two's
            // complement, -2 as 0xFE.
            int steps = SignedHighWord(static_cast<intptr_t>(queued.wparam)) / 120;
            BeginDemoCommand(DEMO_MOUSE_WHEEL);
            demoStream.PutBits(static_cast<uint32_t>(steps) & 0xFF, 8);
            return;
        }
        default:
            break;
    }
    // Moves of the window, timers and system changes end here without an entry.
    if (!IsMouseMessage(message))
        return;

    // Drawing-area positions: the replay hands them to the manager unmapped.
    int x = SignedLowWord(queued.lparam);
    int y = SignedHighWord(queued.lparam);
    if (widgetManager != nullptr)
        widgetManager->MapMousePosition(x, y);
    // Clamping comes after the mapping, because the twelve bits hold drawing-area coordinates.
    x = ClampDemoCoordinate(x);
    y = ClampDemoCoordinate(y);
    // The difference is taken from the last recorded position, which a reader of the stream must
    // track in the same way.
    int dx = x - demoMouseX;
    int dy = y - demoMouseY;
    if (dx != 0 || dy != 0) {
        // Six bits in two's complement cover -31 to 31: a step of -5 is written as 0x3B. If either
        // axis moved by 32 or more, the absolute position is written instead.
        if (std::abs(dx) < 32 && std::abs(dy) < 32) {
            WriteDemoTimeStep();
            demoStream.PutBits(1, 1);  // short form
            demoStream.PutBits(0, 1);  // relative move
            demoStream.PutBits(static_cast<uint32_t>(dx) & 0x3F, 6);
            demoStream.PutBits(static_cast<uint32_t>(dy) & 0x3F, 6);
        } else {
            BeginDemoCommand(DEMO_MOUSE_POSITION);
            demoStream.PutBits(static_cast<uint32_t>(x) & 0xFFF, 12);
            demoStream.PutBits(static_cast<uint32_t>(y) & 0xFFF, 12);
        }
    }
    int clickCode = ClickCodeOf(message);
    // The move, if there was one, is already in the stream, so the button event applies at the new
    // position. The code is cut to three bits: -1 is written as 7 and -2 as 6.
    if (clickCode != 0) {
        WriteDemoTimeStep();
        demoStream.PutBits(1, 1);  // short form
        demoStream.PutBits(1, 1);  // button event
        demoStream.PutBits(IsButtonPress(message) ? 1 : 0, 1);
        demoStream.PutBits(static_cast<uint32_t>(clickCode) & 0x7, 3);
    }
    // Stored as clamped, not as received, so the next difference starts from what the stream can
    // reproduce.
    demoMouseX = x;
    demoMouseY = y;
}

void TamoAppBase::RecordDemoCommand(uint32_t command) {
    CriticalSectionGuard guard(demoLock);
    BeginDemoCommand(command);
}

// Handles at most one message per call and returns whether more are waiting, so the caller decides
// when to go on.
bool TamoAppBase::HandleQueuedMessages() {
    // Boxes of other threads are shown here, between two updates like any input.
    RunPendingBoxes();
    if (messageQueue.empty())
        return false;
    // The message is copied and removed before it is handled. Handling can re-create or show the
    // window, which sends new messages into this same queue, and a close left at the back would
    // block them.
    QueuedMessage queued = messageQueue.front();
    messageQueue.pop_front();

    // Recording comes before the handling, which may write entries of its own, such as a mouse
    // enter, that belong after this one.
    if (demoRecording && !shuttingDown)
        RecordQueuedMessage(queued);

    WindowHandle window = queued.window;
    uint32_t message = queued.message;
    WPARAM wparam = queued.wparam;
    bool closesApplication =
        message == WM_CLOSE && (window == mainWindow || window == invisibleWindow);

    // During playback the recording speaks; real input only still closes.
    if (demoPlaying) {
        if (closesApplication) {
            windowClosed = true;
            Shutdown();
        }
        return !messageQueue.empty();
    }

    switch (message) {
        case WM_ACTIVATEAPP:
            if (window == mainWindow && !crashState && !shuttingDown) {
                // The flag itself was set when the message arrived; this reports the change to the
                // widgets and the application.
                SetActiveState();
                if (active && !windowed && widgetManager != nullptr)
                    widgetManager->InvalidateTree();
                // Losing the focus while a web address is being opened is taken as the browser
                // having come to the front.
                if (webAddressOpening && !active)
                    WebAddressOpened(webAddress);
            }
            break;
        case WM_MOVE:
            if (window == mainWindow && windowed) {
                Placement placement = GetWindowPlacement(window);
                // Positions are kept just for a normally shown window, so minimising or maximising
                // does not overwrite the preferred place.
                if (placement.showCommand == SW_SHOWNORMAL || placement.showCommand == SW_SHOW) {
                    preferredX = placement.normalPosition.left;
                    preferredY = placement.normalPosition.top;
                }
            }
            break;
        case WM_SIZE: {
            bool minimising = (wparam == SIZE_MINIMIZED);
            // Several size messages can arrive in the same state; muting and redrawing follow a
            // change of state.
            if (window == mainWindow && !shuttingDown && minimising != minimised) {
                minimised = minimising;
                if (minimising) {
                    if (muteOnFocusLoss)
                        Mute(true);
                } else {
                    if (muteOnFocusLoss)
                        Unmute(true);
                    if (widgetManager != nullptr)
                        widgetManager->InvalidateTree();
                }
            }
            // Must come after minimised is updated, since a minimised window counts as inactive
            // even if it has the focus.
            SetActiveState();
            // Maximising is taken as a request for full screen.
            if (wparam == SIZE_MAXIMIZED)
                ChangeWindowedMode(false);
            break;
        }
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
            if (widgetManager != nullptr) {
                widgetManager->NotifySystemColorsChangedAll();
                widgetManager->InvalidateTree();
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // Input time is measured in timer ticks, so it can lag behind the clock by the time
            // since the last handled timer message.
            lastInputTime = lastTimerTick;
            int key = static_cast<int>(wparam);
            // Alt+Enter switches between window and full screen. The switch re-creates the main
            // window, and the releases of the held keys may not reach the new one, so the key
            // states are cleared. The Enter press does not go on to the widgets.
            if (message == WM_SYSKEYDOWN && wparam == VK_RETURN && !fullScreenForced &&
                !windowedModeUnavailable) {
                ChangeWindowedMode(!windowed);
                ClearKeyStates();
                break;
            }
            if (widgetManager == nullptr)
                break;
            // The widget manager's key table is read because ctrlHeld and altHeld change on
            // arrival and may be ahead of the queue. The switch does not use up the key: D still
            // goes on to the debug handler, if now enabled, and then to the widgets.
            if (key == 'D' && widgetManager->keyDown[VK_CONTROL] &&
                widgetManager->keyDown[VK_MENU]) {
                // The click that confirmed the switch on Windows is a system sound we do
                // not have; the switch itself is what matters.
                debugKeysEnabled = !debugKeysEnabled;
            }
            if (debugKeysEnabled && HandleDebugKey(key))
                break;
            widgetManager->HandleKeyDown(key);
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            lastInputTime = lastTimerTick;
            if (widgetManager != nullptr)
                widgetManager->HandleKeyUp(static_cast<int>(wparam));
            break;
        case WM_CHAR:
            lastInputTime = lastTimerTick;
            if (widgetManager != nullptr)
                widgetManager->HandleChar(static_cast<signed char>(wparam & 0xFF));
            break;
        case WM_TIMER:
            if (!crashState && inMainLoop)
                HandleMainTimer(window);
            break;
        case WM_CLOSE:
            if (closesApplication) {
                windowClosed = true;
                Shutdown();
            }
            break;
        case WM_MOUSEWHEEL: {
            // The division matches the one used for recording, so the live run scrolls by the
            // steps the demo holds.
            int steps = SignedHighWord(static_cast<intptr_t>(wparam)) / 120;
            if (widgetManager != nullptr)
                widgetManager->HandleMouseWheel(static_cast<int8_t>(steps));
            break;
        }
        default:
            if (IsMouseMessage(message) && !crashState)
                HandleQueuedMouse(queued);
            break;
    }
    return !messageQueue.empty();
}

void TamoAppBase::HandleMainTimer(WindowHandle window) {
    uint32_t now = Platform::Clock::TickCount();
    // More than 500 ms between handled timer messages counts as a gap and restarts the steady
    // stretch. The browser check below needs more than 5000 ms without such a gap, so a stalled
    // main loop is not mistaken for a browser that failed to open.
    if (now - lastTimerTick > 500)
        timerGapStart = now;
    lastTimerTick = now;

    // A browser that opened takes the focus; one that did not leaves it with us.
    if (webAddressOpening && now - timerGapStart > 5000) {
        // After 8 seconds without the focus the address counts as opened; after 12 seconds with
        // the focus still here it counts as failed. In between, an active application keeps
        // waiting.
        uint32_t sinceOpening = now - webAddressOpenTick;
        if (sinceOpening > 8000 && !active)
            WebAddressOpened(webAddress);
        else if (sinceOpening > 12000 && active)
            WebAddressOpenFailed(webAddress);
    }

    IntPoint origin = ClientToScreen(window, IntPoint{0, 0});
    IntRect client = GetClientRect(window);
    IntPoint cursor = GetCursorPos();
    // The right and bottom edges are outside: at width 800, x runs from 0 to 799. The last test
    // excludes a cursor over another window that covers this one.
    bool inside = cursor.x >= origin.x && cursor.y >= origin.y &&
                  cursor.x < origin.x + client.Width() && cursor.y < origin.y + client.Height() &&
                  WindowFromPoint(cursor) == window;
    if (inside == mouseInWindow)
        return;
    if (demoRecording)
        RecordDemoCommand(inside ? DEMO_MOUSE_ENTER : DEMO_MOUSE_EXIT);
    // No mouse message arrives once the cursor has left, so the timer's check is what tells the
    // widgets about the exit.
    if (!inside && widgetManager != nullptr) {
        int x = cursor.x - origin.x;
        int y = cursor.y - origin.y;
        widgetManager->MapMousePosition(x, y);
        widgetManager->HandleMouseExit(x, y);
    }
    // Set before the refresh, because RefreshCursor chooses the cursor by this flag.
    mouseInWindow = inside;
    RefreshCursor();
}

void TamoAppBase::HandleQueuedMouse(const QueuedMessage& queued) {
    int x = SignedLowWord(queued.lparam);
    int y = SignedHighWord(queued.lparam);
    if (widgetManager == nullptr)
        return;
    widgetManager->MapMousePosition(x, y);
    if (demoRecording) {
        x = ClampDemoCoordinate(x);
        y = ClampDemoCoordinate(y);
    }
    lastInputTime = lastTimerTick;
    // The move goes first, also for button messages, so the widgets know the new position before
    // the click.
    widgetManager->HandleMouseMove(x, y);
    // A mouse message can arrive before the timer notices the entry. Whichever comes first records
    // it and sets the flag, so the other does not record it again.
    if (!mouseInWindow) {
        if (demoRecording)
            RecordDemoCommand(DEMO_MOUSE_ENTER);
        mouseInWindow = true;
        RefreshCursor();
    }

    // Capture follows the buttons: it ends only with the last button held.
    int held = widgetManager->heldButtons;
    switch (queued.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
            // With the capture, the release reaches this window even if the cursor has left it by
            // then.
            SetCapture(queued.window);
            widgetManager->HandleMouseDown(x, y, ClickCodeOf(queued.message));
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            ClickCode code = ClickCodeOf(queued.message);
            // The released button is masked out of the buttons held before this message. With left
            // and right down, releasing left leaves the right bit set and the capture stays.
            if ((held & ~WidgetManager::ButtonBitOf(code)) == 0)
                ReleaseCapture();
            widgetManager->HandleMouseUp(x, y, code);
            break;
        }
        default:
            break;
    }
}

// Reports changes only: it compares focus and minimised state with what was last reported, so it
// may be called after any message that could alter either.
void TamoAppBase::SetActiveState() {
    bool activeNow = active && !minimised;
    if (activeNow == lastReportedActive)
        return;
    lastReportedActive = activeNow;
    if (activeNow) {
        if (muteOnFocusLoss)
            Unmute(true);
        if (widgetManager != nullptr)
            widgetManager->WindowFocusGained();
        AppActivated();
    } else {
        if (muteOnFocusLoss)
            Mute(true);
        if (widgetManager != nullptr)
            widgetManager->WindowFocusLost();
        AppDeactivated();
        // Releases that happen while another window has the focus may not arrive here, so the
        // capture and the held buttons are given up now.
        ReleaseCapture();
        if (widgetManager != nullptr)
            widgetManager->ReleaseHeldButtons();
    }
}

void TamoAppBase::ClearKeyStates() {
    if (widgetManager != nullptr) {
        // The window procedure's own modifier flags and the manager's table are separate, so both
        // have to be cleared.
        for (int key = 0; key < WidgetManager::kRecordedKeys; ++key)
            widgetManager->keyDown[key] = false;
    }
    ctrlHeld = false;
    altHeld = false;
}

void TamoAppBase::RestoreAndActivate(WPARAM request, LPARAM /*detail*/) {
    // Request 0 is the one handled; other values, or a missing main window, are ignored.
    if (request != 0 || mainWindow == 0)
        return;
    // Restoring is limited to a minimised window, since SW_RESTORE would also shrink a maximised
    // one.
    if (GetWindowPlacement(mainWindow).showCommand == SW_SHOWMINIMIZED)
        ShowWindow(mainWindow, SW_RESTORE);
    SetForegroundWindow(mainWindow);
}

bool TamoAppBase::SwallowSystemChar(int character) {
    int lower = (character >= 'A' && character <= 'Z') ? character - 'A' + 'a' : character;
    // Keeps Alt+Enter and Alt+R from the default processing, which beeps when a system character
    // matches no menu entry.
    return lower == '\r' || lower == 'r';
}

// An override that returns true takes the key before it is queued. It runs inside the window
// procedure, not between two updates.
bool TamoAppBase::InterceptKey(int /*keyCode*/, bool /*ctrlHeld*/, bool /*altHeld*/) {
    return false;
}

void TamoAppBase::AppActivated() {}

void TamoAppBase::AppDeactivated() {}

// True means the key was used and does not go on to the widgets. During playback the window
// procedure calls this and ignores the result.
bool TamoAppBase::HandleDebugKey(int /*keyCode*/) {
    return false;
}

// A notice, not a question: it runs as soon as the close message arrives, and the close stays
// queued whatever an override does.
void TamoAppBase::CloseRequested() {}

void TamoAppBase::RecordDisplayMode() {
    if (display == nullptr)
        return;
    // The rate is refreshed whether or not a demo is being recorded; the demo entry adds the
    // window mode and the rate in eight bits.
    refreshRate = static_cast<int>(display->refreshRate);
    if (demoRecording) {
        CriticalSectionGuard guard(demoLock);
        BeginDemoCommand(DEMO_VIDEO_DATA);
        demoStream.PutBool(windowed);
        demoStream.PutBits(static_cast<uint32_t>(refreshRate) & 0xFF, 8);
    }
}

}  // namespace Tamo
