#pragma once
// The root of the widget tree. It turns the application's queued window input into
// widget events, keeps track of the focus, mouse-over, capture and modal widgets
// and the pop-up, and runs the per-step update and the draw pass that repaints the
// dirty top-level widgets and the overlays queued while drawing.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/RecordingImage.h"
#include "framework/util/Rect.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetContainer.h"

namespace Tamo {

class DDImage;
class Image;
class WidgetHost;

// Bits of the held-button word.
enum HeldButtonBits : int {
    HELD_BUTTON_LEFT = 1,
    HELD_BUTTON_RIGHT = 2,
    HELD_BUTTON_MIDDLE = 4,
};

// What PushModalWidget saves and PopModalWidget gives back.
struct ModalState {
    // Compared only, never called: it may already be gone when the pop comes.
    Widget* pushedFor = nullptr;
    Widget* modalWidget = nullptr;
    Widget* focusWidget = nullptr;
    FlagMasks belowModalMasks;
};

// A widget as a draw pass draws it: its place on the screen, the flags it is drawn
// with, whether it asked to be drawn, and the key of its drawing where it names one.
struct DrawnWidget {
    const Widget* widget = nullptr;
    Rect at;
    int flags = 0;
    bool dirty = false;
    bool keyed = false;
    std::string key;

    // The same widget, drawn the same way.
    bool SameDrawing(const DrawnWidget& other) const {
        return widget == other.widget && at == other.at && flags == other.flags &&
               keyed == other.keyed && key == other.key;
    }
};

class WidgetManager : public WidgetContainer {
public:
    // Keys 0..254 are recorded; the table keeps one more entry so that any byte
    // indexes it safely.
    static constexpr int kKeyCount = 256;
    static constexpr int kRecordedKeys = 255;
    static constexpr int kKeyTab = 9;
    static constexpr int kKeyShift = 16;
    static constexpr int kKeyControl = 17;
    static constexpr int kNoQueuedPriority = 2147483647;

    explicit WidgetManager(WidgetHost* host);
    ~WidgetManager() override;

    void DropWidgetReferences(Widget* widget) override;
    void FocusWidget(Widget* widget) override;
    // Everything is drawn whole at the next pass.
    void InvalidateTree() override;

    // Mouse mapping: window coordinates in `destination` map onto `source`, the
    // drawing area in manager coordinates.
    void SetMouseMapping(const Rect& destination, const Rect& source);
    // Window to manager coordinates. Left unchanged while the destination has no
    // width (x) or no height (y), where the mapping would divide by zero.
    void MapMousePosition(int& x, int& y) const;

    // One update step: the update counter grows by one and the tree is updated.
    // Returns the dirty flag, which nothing clears once set.
    bool UpdateWidgets();
    bool UpdateWidgetsWithFraction(float fraction);
    // Draws every dirty, visible top-level widget and the queued overlays, then
    // repaints each dirty area; true when anything was drawn.
    bool DrawDirtyWidgets();

    // Areas asked for with InvalidateArea, in manager coordinates. Overlapping
    // ones are joined, and past kMaxDirtyAreas all become the one around them.
    static constexpr size_t kMaxDirtyAreas = 32;
    void AddDirtyArea(const Rect& area);
    const std::vector<Rect>& DirtyAreas() const { return dirtyAreas; }
    // What the last draw pass changed, in manager coordinates: the whole drawing
    // area when a dirty top-level widget was drawn, else the areas repainted.
    bool PassDrewWhole() const { return passDrewWhole; }
    const std::vector<Rect>& PassDrawnAreas() const { return passDrawnAreas; }
    // The screen no longer shows only what the last pass drew from its widgets (the
    // tree is to be repainted whole, a widget left it, something was drawn over the
    // frame): the next pass draws whatever asks, even what would paint the same.
    void ForgetRestingFrame() { restingFrame.clear(); }

    // Entry points for the application's queued input; all return true. Mouse
    // positions are in manager coordinates (see MapMousePosition).
    bool HandleMouseMove(int x, int y);
    bool HandleMouseDrag(int x, int y);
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

    // Modal widgets: widgets drawn before the modal one get the below-modal masks.
    void SetModalWidget(const FlagMasks& masks, Widget* widget);
    void PushModalWidget(Widget* widget);
    void PushModalWidget(Widget* widget, const FlagMasks& masks);
    void PopModalWidget(Widget* widget);

    // Hit testing in manager coordinates; the local point is left alone on a miss.
    Widget* FindWidgetAt(int x, int y, int& localX, int& localY);
    // As FindWidgetAt, but a disabled widget found gives none (it still hides
    // whatever lies behind it).
    Widget* FindEnabledWidgetAt(int x, int y, int& localX, int& localY);
    void TrackMouse(int x, int y);
    // After the tree changed under a resting mouse.
    void RefreshMouseOver();
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    void SendHeldButtonReleases(Widget* widget, int bits);
    void ClosePopup();

    // Overlays, only during a draw pass.
    void QueueOverlay(Widget* widget, int priority);
    void DrawQueuedOverlays(int bound);

    // The flag word given to the top of the tree, adjusted while the window lacks
    // the focus; and the words for in front of and behind the modal widget.
    int GetCurrentFlags() const;
    ModalFlagSet GetModalFlagSet() const;

    // The held-button bit of a click code.
    static int ButtonBitOf(ClickCode code);

    bool IsKeyDown(int key) const { return key >= 0 && key < kKeyCount && keyDown[key]; }
    void ClearKeyDownTable() { keyDown.fill(false); }

    // A widget being destroyed while attached: every reference to it and its
    // subtree is cleared without calling anything on them.
    void ForgetDestroyedTree(Widget* widget);
    // Whether widget lies in this manager's tree.
    bool IsInTree(const Widget* widget) const;

    WidgetHost* Host() const { return host; }
    DDImage* DestinationImage() const { return destinationImage; }
    void SetDestinationImage(DDImage* image) {
        destinationImage = image;
        ForgetRestingFrame();
        drawWholeNext = true;
    }
    // The image the draw pass paints into. Tests and other hosts that have no
    // display surface set it directly; BeginPassImage decides for the pass.
    void SetDrawImage(Image* image) {
        drawImage = image;
        ForgetRestingFrame();
        drawWholeNext = true;
    }
    Image* GetDrawImage() const { return drawImage; }

    // Asks the host for a cursor kind (0 arrow, 1 hand).
    virtual void RequestCursor(int kind);
    // The host's 3-D flag; false without a host.
    virtual bool Uses3D() const;

    Widget* ctrlTabTarget = nullptr;
    // The base Graphics of the draw pass in progress, else null.
    Graphics* passGraphics = nullptr;
    // Not owned; null for a tree of its own (tests, tools).
    WidgetHost* host = nullptr;
    // The display's screen image, set by the application.
    DDImage* destinationImage = nullptr;
    Image* drawImage = nullptr;
    // Whether the pass locked the screen image and must unlock it.
    bool passLocked = false;
    Widget* popupWidget = nullptr;
    std::vector<std::pair<Widget*, int>> overlayQueue;
    int lowestQueuedPriority = kNoQueuedPriority;
    bool windowHasFocus = true;
    Widget* focusWidget = nullptr;
    Widget* captureWidget = nullptr;
    Widget* mouseOverWidget = nullptr;
    Widget* modalWidget = nullptr;
    FlagMasks lostFocusMasks;
    FlagMasks belowModalMasks;
    FlagMasks defaultBelowModalMasks{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};
    std::vector<ModalState> modalStack;
    // The pass's Graphics while it lasts, the one before put back at its end.
    struct PassGraphicsSwap {
        WidgetManager& owner;
        Graphics* outer;
        PassGraphicsSwap(WidgetManager& manager, Graphics* graphics)
            : owner(manager), outer(manager.passGraphics) {
            manager.passGraphics = graphics;
        }
        ~PassGraphicsSwap() { owner.passGraphics = outer; }
        PassGraphicsSwap(const PassGraphicsSwap&) = delete;
        PassGraphicsSwap& operator=(const PassGraphicsSwap&) = delete;
    };
    std::vector<Rect> dirtyAreas;
    std::vector<Rect> passDrawnAreas;
    bool passDrewWhole = false;
    // The widgets of the last pass that drew, from one that paints the whole drawing
    // area on, in drawing order with their subtrees; empty when that pass cannot be
    // told again from them (it drew no such cover, painted overlays or areas) or
    // the screen changed since.
    std::vector<DrawnWidget> restingFrame;
    bool passPaintedOverlay = false;
    // The record of the last drawing of a widget that repaints its changed parts
    // (see Widget::repaintsChangedParts), and what the top of the tree looked like at
    // the last pass: a partial repaint is right only over an unchanged screen.
    struct TopLevelLook {
        const Widget* widget;
        bool visible;
        Rect bounds;
        bool operator==(const TopLevelLook&) const = default;
    };
    const Widget* recordedWidget = nullptr;
    std::vector<DrawnCall> recordedCalls;
    std::vector<TopLevelLook> lastTopLevel;
    const Image* lastPassImage = nullptr;
    bool drawWholeNext = true;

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

protected:
    // Repaints `area` (manager coordinates): every visible top-level widget over
    // it, back to front, then the overlays they queue, all kept inside it.
    void RepaintArea(const Rect& area, Graphics& pass);
    // What `widget` (a top-level one) and the overlays it queues draw, recorded on a
    // picture of the pass image's size; flags as the pass hands them to it.
    std::vector<DrawnCall> RecordDrawing(Widget* widget, ModalFlagSet flags, const Image& image);
    // Repaints only what changed of `widget`, the only dirty one, where the screen
    // around it stands as at the last pass; false when it must be drawn whole.
    bool RepaintChangedParts(Widget* widget, const ModalFlagSet& flags, const Image& image);
    // The image of this pass, locked for the whole pass where it is a display
    // surface; EndPassImage undoes what BeginPassImage did.
    virtual Image* BeginPassImage();
    virtual void EndPassImage(Image* image);
    // The widgets a pass draws from `first` on, with the flag word it starts with.
    std::vector<DrawnWidget> DescribePass(ChildList::const_iterator first,
                                          ModalFlagSet flags) const;
    // Whether drawing `frame` paints again the frame on screen.
    bool RepaintsRestingFrame(const std::vector<DrawnWidget>& frame) const;
};

}  // namespace Tamo
