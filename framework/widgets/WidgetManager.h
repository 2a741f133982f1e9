#pragma once
// The root of the widget tree. It turns the application's queued window input into
// widget events and runs the per-step update and the draw pass of the tree.
//
// For now the tree has no widgets: the manager keeps the input state (keys, held
// buttons, mouse position, window focus), the mouse mapping, the update counter and
// the dirty flag, and its draw pass draws nothing. Dispatch to widgets, focus,
// capture, modal state and overlays join it together with the widget classes.
#include <array>
#include <cstdint>

#include "framework/util/Rect.h"

namespace Tamo {

class TamoAppBase;
class DDImage;
class Widget;

// Which mouse button an event concerns: below 0 the right button, 3 the middle
// button, anything else the left button (1 for a single click, 2 for a double).
using ClickCode = int;

// Bits of the held-button word.
enum HeldButtonBits : int {
    HELD_BUTTON_LEFT = 1,
    HELD_BUTTON_RIGHT = 2,
    HELD_BUTTON_MIDDLE = 4,
};

// Bits of a widget flag word.
enum WidgetFlagBits : int {
    WIDGETFLAGS_UPDATE = 1,
    WIDGETFLAGS_MARK_DIRTY = 2,
    WIDGETFLAGS_DRAW = 4,
    WIDGETFLAGS_CLIP = 8,
    WIDGETFLAGS_ALLOW_MOUSE = 16,
    WIDGETFLAGS_ALLOW_FOCUS = 32,
};

// An add mask and a remove mask, applied to a flag word as (word | add) & ~remove.
struct FlagMasks {
    int addFlags = 0;
    int removeFlags = 0;

    int Apply(int flags) const { return (flags | addFlags) & ~removeFlags; }
};

// The flag words handed down the tree: for widgets at or in front of the modal
// widget, and for those behind it; and whether the walk has reached the modal one.
struct ModalFlagSet {
    int inFrontFlags = 0;
    int behindFlags = 0;
    bool reachedModal = true;
};

class WidgetManager {
public:
    // Keys 0..254 are recorded; the table keeps one more entry so that any byte
    // indexes it safely.
    static constexpr int kKeyCount = 256;
    static constexpr int kRecordedKeys = 255;
    static constexpr int kKeyTab = 9;
    static constexpr int kKeyShift = 16;
    static constexpr int kKeyControl = 17;

    explicit WidgetManager(TamoAppBase* application);
    virtual ~WidgetManager();
    WidgetManager(const WidgetManager&) = delete;
    WidgetManager& operator=(const WidgetManager&) = delete;

    // Mouse mapping: window coordinates in `destination` map onto `source`, the
    // drawing area in manager coordinates.
    void SetMouseMapping(const Rect& destination, const Rect& source);
    // Window to manager coordinates. Left unchanged while the destination has no
    // width (x) or no height (y), where the mapping would divide by zero.
    void MapMousePosition(int& x, int& y) const;

    // One update step: the update counter grows by one. Returns the dirty flag.
    bool UpdateWidgets();
    bool UpdateWidgetsWithFraction(float fraction);
    // Draws every dirty, visible top-level widget; true when anything was drawn.
    bool DrawDirtyWidgets();

    // Marks the whole tree for redrawing (after the display was re-created).
    void InvalidateTree();
    // Tells the whole tree that the system colours changed.
    void NotifySystemColorsChangedAll();

    // Entry points for the application's queued input; all return true. Mouse
    // positions are in manager coordinates (see MapMousePosition).
    bool HandleMouseMove(int x, int y);
    bool HandleMouseDown(int x, int y, ClickCode code);
    bool HandleMouseUp(int x, int y, ClickCode code);
    bool HandleMouseExit(int x, int y);
    bool HandleMouseWheel(int steps);
    bool HandleChar(int character);
    bool HandleKeyDown(int key);
    bool HandleKeyUp(int key);
    void WindowFocusGained();
    void WindowFocusLost();
    // Sends the releases of the held buttons to the widget holding the capture,
    // then forgets them (after system pop-ups and on deactivation). Without a
    // capture widget the held buttons stay until their own releases.
    void ReleaseHeldButtons();

    // The flag word given to the top of the tree, adjusted while the window lacks
    // the focus; and the words for in front of and behind the modal widget.
    int GetCurrentFlags() const;
    ModalFlagSet GetModalFlagSet() const;

    // The held-button bit of a click code.
    static int ButtonBitOf(ClickCode code);

    bool IsKeyDown(int key) const { return key >= 0 && key < kKeyCount && keyDown[key]; }
    void ClearKeyDownTable() { keyDown.fill(false); }

    TamoAppBase* Application() const { return application; }
    DDImage* DestinationImage() const { return destinationImage; }
    void SetDestinationImage(DDImage* image) { destinationImage = image; }

    // Container part (the widget tree's base fields the manager uses).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool dirty = false;
    int lastUpdateStep = 0;
    // The update step number.
    int updateCount = 0;

    TamoAppBase* application = nullptr;
    // The image the draw pass paints: the display's screen image once set.
    DDImage* destinationImage = nullptr;

    bool windowHasFocus = true;
    // The widgets events go to. There are no widgets yet, so they stay null.
    Widget* focusWidget = nullptr;
    Widget* captureWidget = nullptr;
    Widget* mouseOverWidget = nullptr;
    Widget* modalWidget = nullptr;
    Widget* popupWidget = nullptr;
    Widget* ctrlTabTarget = nullptr;
    FlagMasks lostFocusMasks;
    FlagMasks belowModalMasks;
    FlagMasks defaultBelowModalMasks{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};

    Rect sourceRect;
    Rect destinationRect;

    bool mouseInside = false;
    int mouseX = 0;
    int mouseY = 0;
    // The update counter at the last mouse tracking; the default counts as long ago.
    int lastMouseMoveStep = -2147483647;
    // HeldButtonBits of the buttons pressed since their press.
    int heldButtons = 0;
    std::array<bool, kKeyCount> keyDown{};
    int baseFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP |
                    WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS;

private:
    void TrackMouse(int x, int y);
};

}  // namespace Tamo
