// Modal dialogs on a real desktop: a second SDL window drawn in software with the
// dialog's system font, in the look of classic dialogs, and its own event loop.
#include "platform/window/sdl/SdlModalDialog.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Encoding.h"
#include "platform/window/sdl/SdlTranslate.h"

namespace Platform::Window::Sdl {

namespace {

using Internal::DialogItemState;
using Internal::DialogModel;
using Internal::ListLayout;

// Colours are packed as 0xRRGGBB, the layout the canvas hands to the font and to the SDL texture,
// so a value goes into a pixel without conversion.
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLight = 0xE3E3E3;
constexpr uint32_t kShadow = 0xA0A0A0;
constexpr uint32_t kDark = 0x696969;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kHighlight = 0x0078D7;
constexpr uint32_t kInactiveHighlight = 0xCDCDCD;
constexpr uint32_t kGreyText = 0x6D6D6D;
constexpr uint32_t kBlinkMs = 530;
// Lower bound in pixels for a thumb, so that a very long list still leaves something to grab.
// ThumbOf drops below it only when the track itself is shorter.
constexpr int kMinThumb = 8;

// The right and bottom edges are outside, so two rectangles that share an edge cannot both claim
// the same pixel.
bool Contains(IntRect r, IntPoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The code below treats an empty rectangle as "no scroll bar here", so this test comes before a
// bar is drawn or hit-tested.
bool Empty(IntRect r) {
    return r.Width() <= 0 || r.Height() <= 0;
}

// A scroll bar's thumb between its two arrow buttons.
IntRect ThumbOf(IntRect bar, bool vertical, int total, int visible, int position, int maximum) {
    // Length follows the visible share and offset follows the scroll position. With a 100-pixel
    // track, 50 rows of which 10 show, position 20 and maximum 40, the length is 100 * 10 / 50 =
    // 20 and the offset is (100 - 20) * 20 / 40 = 40.
    int arrow = DialogModel::kScrollBar;
    int start = (vertical ? bar.top : bar.left) + arrow;
    int end = (vertical ? bar.bottom : bar.right) - arrow;
    int track = std::max(0, end - start);
    // Capping visible at total keeps the share at or below one, and a total of zero makes the
    // thumb fill the track instead of dividing by zero.
    int length = total > 0 ? std::max(kMinThumb, track * std::min(visible, total) / total) : track;
    // The minimum length can exceed a tiny track. Cutting it back here keeps track - length from
    // going negative in the offset.
    length = std::min(length, track);
    int offset = maximum > 0 ? (track - length) * position / maximum : 0;
    if (vertical)
        return {bar.left, start + offset, bar.right, start + offset + length};
    return {start + offset, bar.top, start + offset + length, bar.bottom};
}

// "&Ok" shows as "Ok": the ampersand marks a mnemonic, "&&" is one ampersand.
std::string LabelOf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the ampersand and then copies whatever follows it without another test, which is
        // how "R&&D" becomes "R&D". A lone ampersand at the very end has nothing to mark and is
        // kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// The software drawing surface for one repaint: rows of 32-bit pixels without padding. It starts
// out filled with the face colour, so the dialog background needs no separate painting.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, kFace) {}

    uint32_t* Pixels() { return pixels_.data(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(IntRect r, uint32_t rgb) {
        int left = std::max(r.left, 0), top = std::max(r.top, 0);
        int right = std::min(r.right, width_), bottom = std::min(r.bottom, height_);
        for (int y = top; y < bottom; ++y)
            std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + left,
                      pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + right, rgb);
    }

    // A one-pixel frame: top and left in one colour, bottom and right in another.
    void Bevel(IntRect r, uint32_t topLeft, uint32_t bottomRight) {
        if (Empty(r))
            return;
        Fill({r.left, r.top, r.right, r.top + 1}, topLeft);
        Fill({r.left, r.top, r.left + 1, r.bottom}, topLeft);
        // Drawn after the top and left edges, so the bottom-right colour wins the two corners that
        // both pairs share.
        Fill({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        Fill({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    }

    // Marks every second pixel along the four edges. It serves as the focus mark inside buttons
    // and on the selected list row.
    void Dotted(IntRect r) {
        for (int x = r.left; x < r.right; x += 2) {
            Fill({x, r.top, x + 1, r.top + 1}, kBlack);
            Fill({x, r.bottom - 1, x + 1, r.bottom}, kBlack);
        }
        for (int y = r.top; y < r.bottom; y += 2) {
            Fill({r.left, y, r.left + 1, y + 1}, kBlack);
            Fill({r.right - 1, y, r.right, y + 1}, kBlack);
        }
    }

    // Lets the font draw straight into the pixel buffer. The pitch is in bytes, four per pixel,
    // and the clip rectangle is what keeps long text inside its own item.
    void Text(const SystemFont& font, int x, int y, std::string_view text, uint32_t rgb,
              IntRect clip) {
        TextTarget target;
        target.bits = pixels_.data();
        target.width = width_;
        target.height = height_;
        target.pitch = width_ * 4;
        target.layout = PixelLayout::XRGB8888;
        target.clipLeft = clip.left;
        target.clipTop = clip.top;
        target.clipRight = clip.right;
        target.clipBottom = clip.bottom;
        font.Draw(target, x, y, text, rgb);
    }

    // Builds the arrow from four strips of 1, 3, 5 and 7 pixels around the centre of the box. For
    // "up", the tip is on row cy - 2 and the 7-pixel base on row cy + 1.
    void Triangle(IntRect box, int direction) {  // 0 up, 1 down, 2 left, 3 right
        int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        for (int i = 0; i < 4; ++i) {
            switch (direction) {
                case 0:
                    Fill({cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, kBlack);
                    break;
                case 1:
                    Fill({cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i}, kBlack);
                    break;
                case 2:
                    Fill({cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, kBlack);
                    break;
                default:
                    Fill({cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1}, kBlack);
                    break;
            }
        }
    }

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

// Draws the border and leaves the inside alone: two pixels deep when sunken, otherwise a single
// dark line. Callers fill the inside themselves afterwards.
void SunkenEdge(Canvas& c, IntRect r, bool sunken) {
    if (sunken) {
        c.Bevel(r, kShadow, kWhite);
        c.Bevel({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kDark, kLight);
    } else {
        c.Bevel(r, kDark, kDark);
    }
}

// The fill comes first so the bevels stay on top of it. Swapping the light and dark edges is what
// makes the box look pushed in.
void RaisedBox(Canvas& c, IntRect r, bool pressed) {
    c.Fill(r, kFace);
    if (pressed) {
        c.Bevel(r, kDark, kWhite);
        c.Bevel({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kShadow, kFace);
    } else {
        c.Bevel(r, kWhite, kDark);
        c.Bevel({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kFace, kShadow);
    }
}

// The thumb comes from ThumbOf, which ListDown and MouseMove also use for lists. Changing the
// geometry in one place but not the others would make the drawn thumb and the grabbed one
// disagree.
void ScrollBar(Canvas& c, IntRect bar, bool vertical, int total, int visible, int position,
               int maximum) {
    c.Fill(bar, 0xE8E8E8);
    int arrow = DialogModel::kScrollBar;
    IntRect first = vertical ? IntRect{bar.left, bar.top, bar.right, bar.top + arrow}
                             : IntRect{bar.left, bar.top, bar.left + arrow, bar.bottom};
    IntRect second = vertical ? IntRect{bar.left, bar.bottom - arrow, bar.right, bar.bottom}
                              : IntRect{bar.right - arrow, bar.top, bar.right, bar.bottom};
    RaisedBox(c, first, false);
    RaisedBox(c, second, false);
    c.Triangle(first, vertical ? 0 : 2);
    c.Triangle(second, vertical ? 1 : 3);
    IntRect thumb = ThumbOf(bar, vertical, total, visible, position, maximum);
    if (!Empty(thumb))
        RaisedBox(c, thumb, false);
}

// What the mouse holds between its press and its release.
struct Drag {
    enum Kind { None, Button, EditText, VerticalThumb, HorizontalThumb } kind = None;
    // Index into the model's items, used only while kind is something other than None.
    int item = -1;
    // Without this offset the thumb would jump so that its start met the pointer at the first
    // movement.
    int grab = 0;  // pixels from the thumb's start to the pointer
};

// Connects one DialogModel to an SDL window. Open has to succeed before Run, which relies on the
// window, renderer and texture. Run then repeats timers, drawing and events; the handlers
// translate events into model calls, and Draw paints whatever state the model holds. Only view
// state, such as the mouse position and the current drag, lives here.
class DialogWindow {
public:
    DialogWindow(DialogModel& model) : model_(model) {}
    // Releases in the reverse order of creation, since the texture belongs to the renderer and the
    // renderer to the window. The null tests cover an Open that stopped halfway.
    ~DialogWindow() {
        if (texture_)
            SDL_DestroyTexture(texture_);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (window_)
            SDL_DestroyWindow(window_);
    }

    // Returns false after logging when a step fails. Whatever was already created stays in the
    // members for the destructor to release.
    bool Open(SDL_Window* owner) {
        IntRect client = model_.ClientRect();
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        // The window starts hidden and is shown only once the renderer and texture exist, so a
        // failure on the way does not flash an unpainted window.
        uint32_t flags = SDL_WINDOW_HIDDEN;
        // A full-screen owner stays on top of everything; its dialog must be above it.
        if (owner && (SDL_GetWindowFlags(owner) & SDL_WINDOW_ALWAYS_ON_TOP))
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (model_.Template().flags & kDialogFlagTopMost)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (model_.Template().flags & kDialogFlagPixels) {
            // A desktop position, as a top-level window has.
            x = model_.Template().rect.x;
            y = model_.Template().rect.y;
        } else if (owner) {
            // A dialog's position counts from its owner's client area.
            SDL_GetWindowPosition(owner, &x, &y);
            // SDL_GetWindowPosition has replaced the centred defaults with the owner's position.
            // With the owner at 300 and a template offset that converts to 40 pixels, the dialog
            // opens at 340. With neither an owner nor the pixel flag, the centred values remain.
            x += model_.UnitsToPixelsX(model_.Template().rect.x);
            y += model_.UnitsToPixelsY(model_.Template().rect.y);
        }
        // The caption is held as Windows-1252 bytes, while SDL takes window titles as UTF-8.
        window_ = SDL_CreateWindow(Cp1252ToUtf8(model_.Template().caption).c_str(), x, y,
                                   client.Width(), client.Height(), flags);
        if (!window_) {
            OutputDebugText(std::string("Dialog window could not be made: ") + SDL_GetError() +
                            "\n");
            return false;
        }
        // Takes whichever driver SDL picks first and falls back to the software renderer. That is
        // enough here, because the renderer only has to copy one finished texture.
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_)
            texture_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  client.Width(), client.Height());
        if (!renderer_ || !texture_) {
            OutputDebugText(std::string("Dialog window cannot draw: ") + SDL_GetError() + "\n");
            return false;
        }
        // Only some desktops (X11) know modal windows; elsewhere it is just on top.
        if (owner)
            SDL_SetWindowModalFor(window_, owner);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        return true;
    }

    // Blocks until the model has ended and returns its result. Events meant for other windows are
    // collected in deferred for the caller, because the loop takes them off SDL's shared queue.
    int Run(const std::function<void()>& representOwner, std::vector<SDL_Event>& deferred) {
        uint32_t id = SDL_GetWindowID(window_);
        uint64_t drawn = ~uint64_t{0};
        bool caretShown = true;
        uint32_t blinkAt = SDL_GetTicks();
        while (!model_.Ended()) {
            // Timers run before drawing, so what they change shows in the same pass. A timer may
            // also end the dialog, hence the second test of Ended before anything is drawn.
            model_.FireDueTimers(Platform::Clock::TickCount());
            if (model_.Ended())
                break;
            uint32_t now = SDL_GetTicks();
            // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
            // 0x00000200 it yields 768, which is past the 530 limit.
            if (now - blinkAt >= kBlinkMs) {
                caretShown = !caretShown;
                blinkAt = now;
                dirty_ = true;
            }
            // Two reasons to repaint: the model's revision moved, or dirty_ was set for something
            // the model does not know about, such as a caret blink, an exposed window or a button
            // held down.
            if (dirty_ || drawn != model_.Revision()) {
                // Anything that changed shows the caret at once, as typing does.
                if (drawn != model_.Revision()) {
                    caretShown = true;
                    blinkAt = now;
                }
                Draw(caretShown);
                drawn = model_.Revision();
                dirty_ = false;
            }
            SDL_Event event;
            int wait = 50;
            // Sleeps until the next timer but at most 50 ms, so the caret blink is still checked
            // regularly. A timer due in 20 ms gives 20, one in 200 ms gives 50, and one due now
            // gives 1. A negative answer leaves the 50.
            if (int timer = model_.MillisecondsToNextTimer(Platform::Clock::TickCount());
                timer >= 0)
                wait = std::clamp(timer, 1, wait);
            if (!SDL_WaitEventTimeout(&event, wait))
                continue;
            // Empties the queue before the next repaint, so a burst of mouse movements costs one
            // drawing. It stops as soon as the model ends, which leaves later events in SDL's
            // queue for whoever polls next.
            do {
                Handle(event, id, representOwner, deferred);
            } while (!model_.Ended() && SDL_PollEvent(&event));
        }
        return model_.Result();
    }

private:
    // Decides which events Handle discards when they are aimed at another window. An input type
    // left out of this list would be deferred and reach the owner after the dialog closes.
    static bool IsInput(uint32_t type) {
        switch (type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
            case SDL_TEXTEDITING:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                return true;
            default:
                return false;
        }
    }

    void Handle(const SDL_Event& event, uint32_t id, const std::function<void()>& representOwner,
                std::vector<SDL_Event>& deferred) {
        uint32_t target = WindowIdOf(event);
        // Events for other windows take one of three ways: input and close requests are dropped,
        // an exposed window is repainted at once through the callback, and the rest is deferred in
        // order of arrival.
        if (target != id) {
            if (IsInput(event.type))
                return;  // the owner is disabled while its dialog runs
            if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    // The caller is blocked inside Run and cannot repaint by itself, so the
                    // callback does it now. With an empty callback the event is simply dropped.
                    if (representOwner)
                        representOwner();
                    return;
                }
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    return;  // a disabled window's close box does nothing
            }
            deferred.push_back(event);
            return;
        }
        switch (event.type) {
            case SDL_WINDOWEVENT:
                // Closing goes through the model, and the loop ends only if the model then reports
                // that it has ended. Other window events may have damaged the picture without
                // changing the model, so they force a repaint.
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    model_.CloseBox();
                else
                    dirty_ = true;
                break;
            case SDL_KEYDOWN: {
                uint16_t mod = event.key.keysym.mod;
                uint32_t vk = VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
                // Zero means the key has no virtual key code here, and it is ignored. Typed
                // characters come separately as SDL_TEXTINPUT.
                if (vk)
                    model_.KeyDown(vk, (mod & KMOD_SHIFT) != 0, CtrlHeld(mod));
                break;
            }
            case SDL_TEXTINPUT:
                // Characters with no Windows-1252 byte are dropped on the way.
                model_.TypeText(Utf8ToCp1252(event.text.text));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT)
                    MouseDown({event.button.x, event.button.y}, event.button.clicks);
                break;
            case SDL_MOUSEMOTION:
                // Remembered for later: wheel handling looks up the item under this point, and
                // Draw uses it to decide whether a held button looks pressed.
                mouse_ = {event.motion.x, event.motion.y};
                MouseMove(mouse_);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                    MouseUp({event.button.x, event.button.y});
                break;
            case SDL_MOUSEWHEEL: {
                // The wheel goes to the scrollable item under the pointer, otherwise to the
                // focused one if that scrolls. The lambda also accepts the -1 that means "no
                // item".
                int index = ItemAt(mouse_);
                auto scrolls = [&](int i) {
                    if (i < 0)
                        return false;
                    const DialogItemState& item = model_.Items()[static_cast<size_t>(i)];
                    return item.kind == DialogItemKind::ListBox || item.IsMultiLine();
                };
                if (!scrolls(index))
                    index = model_.FocusIndex();
                if (!scrolls(index))
                    break;
                // SDL counts rolling away from the user as positive, and a flipped direction is
                // undone first. The minus sign below turns one notch up into -3, which is three
                // lines towards the start.
                int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                              : event.wheel.y;
                if (model_.Items()[static_cast<size_t>(index)].IsMultiLine())
                    model_.ScrollEdit(index, -notches * 3);
                else
                    model_.ScrollList(index, -notches * 3);
                break;
            }
            default:
                break;
        }
    }

    // Returns the first match in item order, so the lower index wins where items overlap. Static
    // texts and disabled items are passed over, and a click on them finds whatever lies beneath or
    // -1.
    int ItemAt(IntPoint p) const {
        const auto& items = model_.Items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].kind != DialogItemKind::Static && items[i].enabled &&
                Contains(items[i].rect, p))
                return static_cast<int>(i);
        return -1;
    }

    void MouseDown(IntPoint p, int clicks) {
        // Stored here too, because a press can come before any motion event, and Draw needs the
        // position to show the button as pushed in.
        mouse_ = p;
        int index = ItemAt(p);
        if (index < 0)
            return;
        DialogItemState& item = model_.Items()[static_cast<size_t>(index)];
        // Keeps motion and the release coming even when the pointer leaves the window during a
        // drag. MouseUp ends the capture.
        SDL_CaptureMouse(SDL_TRUE);
        // A press only focuses and arms the button. The action follows in MouseUp, so the user can
        // still slide off to cancel.
        if (item.IsButton()) {
            model_.SetFocus(index);
            drag_ = {Drag::Button, index, 0};
            dirty_ = true;
        } else if (item.IsMultiLine()) {
            IntRect bar = model_.EditScrollBar(item);
            if (!Empty(bar) && Contains(bar, p)) {
                // A page keeps one line in common with the previous view: 10 visible lines scroll
                // by 9. The lower bound of 1 makes a one-line field move at all.
                int page = std::max(1, model_.VisibleLines(item) - 1);
                if (p.y < bar.top + DialogModel::kScrollBar)
                    model_.ScrollEdit(index, -1);
                else if (p.y >= bar.bottom - DialogModel::kScrollBar)
                    model_.ScrollEdit(index, 1);
                else
                    model_.ScrollEdit(index, p.y < (bar.top + bar.bottom) / 2 ? -page : page);
                model_.SetFocus(index);
                return;
            }
            // With Shift held, the click extends the existing selection instead of starting a new
            // one. The EditText drag set afterwards makes later movements extend it in the same
            // way.
            bool extend = (SDL_GetModState() & KMOD_SHIFT) != 0;
            model_.MultiLineClick(index, p, extend);
            drag_ = {Drag::EditText, index, 0};
        } else if (item.kind == DialogItemKind::Edit) {
            bool extend = (SDL_GetModState() & KMOD_SHIFT) != 0;
            model_.EditClick(index, p.x, extend);
            // SelectText is given the item's id, whereas the calls around it take its index. The
            // two must not be mixed up.
            if (clicks >= 2) {
                // A double click takes the whole line.
                model_.SelectText(item.id, 0, -1);
            }
            drag_ = {Drag::EditText, index, 0};
        } else if (item.kind == DialogItemKind::ListBox) {
            model_.SetFocus(index);
            ListDown(index, item, p, clicks);
        }
    }

    // Tests the scroll bars first, since whatever is left over is treated as a click on a row.
    void ListDown(int index, DialogItemState& item, IntPoint p, int clicks) {
        ListLayout layout = model_.LayoutList(item);
        int arrow = DialogModel::kScrollBar;
        int count = static_cast<int>(item.strings.size());
        if (!Empty(layout.vertical) && Contains(layout.vertical, p)) {
            IntRect thumb =
                ThumbOf(layout.vertical, true, count, layout.visibleRows, item.top, layout.maxTop);
            // Arrow buttons move by one row, the track on either side of the thumb by a screenful,
            // and the thumb itself starts a drag. A press at y 65 on a thumb whose top is 60
            // stores a grab of 5.
            if (p.y < layout.vertical.top + arrow)
                model_.ScrollList(index, -1);
            else if (p.y >= layout.vertical.bottom - arrow)
                model_.ScrollList(index, 1);
            else if (p.y < thumb.top)
                model_.ScrollList(index, -layout.visibleRows);
            else if (p.y >= thumb.bottom)
                model_.ScrollList(index, layout.visibleRows);
            else
                drag_ = {Drag::VerticalThumb, index, p.y - thumb.top};
            return;
        }
        if (!Empty(layout.horizontal) && Contains(layout.horizontal, p)) {
            // Sideways scrolling works in pixels, not rows. The page is the inner width, but no
            // less than one step, so a very narrow list still moves.
            int step = model_.BaseX();
            int page = std::max(step, layout.inner.Width());
            IntRect thumb = ThumbOf(layout.horizontal, false, item.extent, layout.inner.Width(),
                                    item.scrollX, layout.maxScrollX);
            if (p.x < layout.horizontal.left + arrow)
                model_.ScrollListX(index, -step);
            else if (p.x >= layout.horizontal.right - arrow)
                model_.ScrollListX(index, step);
            else if (p.x < thumb.left)
                model_.ScrollListX(index, -page);
            else if (p.x >= thumb.right)
                model_.ScrollListX(index, page);
            else
                drag_ = {Drag::HorizontalThumb, index, p.x - thumb.left};
            return;
        }
        model_.ClickListRow(index, model_.ListRowAt(item, p), clicks);
    }

    void MouseMove(IntPoint p) {
        // Without a held button there is nothing to update, and drag_.item would be -1, which must
        // not be used as an index.
        if (drag_.kind == Drag::None)
            return;
        DialogItemState& item = model_.Items()[static_cast<size_t>(drag_.item)];
        switch (drag_.kind) {
            case Drag::Button:
                dirty_ = true;  // pressed only while the pointer is over it
                break;
            case Drag::EditText:
                // Passing true for extend moves the far end of the selection along with the
                // pointer, while the end set by the press stays where it is.
                if (item.IsMultiLine())
                    model_.MultiLineClick(drag_.item, p, true);
                else
                    model_.EditClick(drag_.item, p.x, true);
                break;
            case Drag::VerticalThumb:
            case Drag::HorizontalThumb: {
                bool vertical = drag_.kind == Drag::VerticalThumb;
                ListLayout layout = model_.LayoutList(item);
                IntRect bar = vertical ? layout.vertical : layout.horizontal;
                int total = vertical ? static_cast<int>(item.strings.size()) : item.extent;
                int visible = vertical ? layout.visibleRows : layout.inner.Width();
                int maximum = vertical ? layout.maxTop : layout.maxScrollX;
                // Position 0 will do here because only the thumb's length is needed, and that does
                // not depend on the position.
                IntRect thumb = ThumbOf(bar, vertical, total, visible, 0, maximum);
                int length = vertical ? thumb.Height() : thumb.Width();
                int start = (vertical ? bar.top : bar.left) + DialogModel::kScrollBar;
                int track = (vertical ? bar.Height() : bar.Width()) - 2 * DialogModel::kScrollBar;
                // The distance the thumb can travel. It is at least 1 because it is a divisor
                // below, and a thumb that fills its track would otherwise make it zero.
                int room = std::max(1, track - length);
                int at = (vertical ? p.y : p.x) - drag_.grab - start;
                // The inverse of ThumbOf's offset. With 80 pixels of room and a maximum of 40, a
                // thumb dragged to 40 gives 40 * 40 / 80 = 20. Clamping first holds the thumb at
                // the ends when the pointer goes beyond them.
                int position = std::clamp(at, 0, room) * maximum / room;
                // The scroll calls take a distance, not a target, so the current position is
                // subtracted.
                if (vertical)
                    model_.ScrollList(drag_.item, position - item.top);
                else
                    model_.ScrollListX(drag_.item, position - item.scrollX);
                break;
            }
            default:
                break;
        }
    }

    void MouseUp(IntPoint p) {
        SDL_CaptureMouse(SDL_FALSE);
        // The drag is copied and cleared before PressButton runs, so whatever the press sets off
        // no longer finds a button held.
        Drag released = drag_;
        drag_ = {};
        dirty_ = true;
        // The button fires only if the release is over the same item that took the press.
        if (released.kind == Drag::Button &&
            Contains(model_.Items()[static_cast<size_t>(released.item)].rect, p))
            model_.PressButton(released.item);
    }

    // Paints every item onto a fresh canvas and uploads it whole, so nothing of an earlier picture
    // has to be erased. Items are drawn in model order, with later ones on top.
    void Draw(bool caretShown) {
        IntRect client = model_.ClientRect();
        Canvas c(client.Width(), client.Height());
        const auto& items = model_.Items();
        for (size_t i = 0; i < items.size(); ++i) {
            const DialogItemState& item = items[i];
            const SystemFont& font = model_.FontOf(item);
            int fontHeight = font.Metrics().height;
            bool focused = model_.FocusIndex() == static_cast<int>(i);
            IntRect r = item.rect;
            switch (item.kind) {
                case DialogItemKind::Static:
                    c.Text(font, r.left, r.top, item.text, item.enabled ? kBlack : kGreyText, r);
                    break;
                case DialogItemKind::Button:
                case DialogItemKind::DefaultButton: {
                    bool pressed = drag_.kind == Drag::Button &&
                                   drag_.item == static_cast<int>(i) && Contains(r, mouse_);
                    bool isDefault = item.kind == DialogItemKind::DefaultButton;
                    IntRect face = r;
                    // The default button gives up its outermost pixel to a black frame. The face
                    // shrinks by one on each side, and the label and focus mark are then placed by
                    // that smaller face.
                    if (isDefault) {
                        c.Bevel(r, kBlack, kBlack);
                        face = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
                    }
                    RaisedBox(c, face, pressed);
                    std::string label = LabelOf(item.text);
                    int shift = pressed ? 1 : 0;
                    // Centres the label by its measured width and nudges it when pressed: a
                    // 20-pixel label on a 75-pixel face starts 27 pixels in, or 28 while held
                    // down.
                    int x = face.left + (face.Width() - font.MeasureWidth(label)) / 2 + shift;
                    int y = face.top + (face.Height() - fontHeight) / 2 + shift;
                    // A white copy one pixel down and right goes under the grey label, which gives
                    // disabled text its engraved look. It has to be drawn first.
                    if (!item.enabled)
                        c.Text(font, x + 1, y + 1, label, kWhite, face);
                    c.Text(font, x, y, label, item.enabled ? kBlack : kShadow, face);
                    if (focused)
                        c.Dotted({face.left + 3, face.top + 3, face.right - 3, face.bottom - 3});
                    break;
                }
                case DialogItemKind::ListBox:
                    DrawList(c, item, focused);
                    break;
                case DialogItemKind::Edit:
                    if (item.IsMultiLine())
                        DrawMultiLine(c, item, focused && caretShown && !item.ReadOnly(), focused);
                    else
                        DrawEdit(c, item, focused && caretShown, focused);
                    break;
            }
        }
        SDL_UpdateTexture(texture_, nullptr, c.Pixels(), c.Width() * 4);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void DrawList(Canvas& c, const DialogItemState& item, bool focused) {
        const SystemFont& font = model_.FontOf(item);
        SunkenEdge(c, item.rect, (item.style & kDialogStyleSunken) != 0);
        ListLayout layout = model_.LayoutList(item);
        c.Fill(layout.inner, kWhite);
        int count = static_cast<int>(item.strings.size());
        for (int row = item.top; row < count; ++row) {
            int y = layout.inner.top + (row - item.top) * layout.rowHeight;
            if (y >= layout.inner.bottom)
                break;
            // The last row may be cut off. With 16-pixel rows in an inner height of 50, row 3
            // spans 48 to 50, and using this rectangle as the clip keeps its text off the
            // horizontal bar.
            IntRect line{layout.inner.left, y, layout.inner.right,
                         std::min(y + layout.rowHeight, layout.inner.bottom)};
            uint32_t ink = kBlack;
            // The selection stays visible without focus, but on a pale background that needs black
            // text instead of white.
            if (row == item.selection) {
                c.Fill(line, focused ? kHighlight : kInactiveHighlight);
                ink = focused ? kWhite : kBlack;
            }
            c.Text(font, layout.inner.left + 2 - item.scrollX, y,
                   item.strings[static_cast<size_t>(row)].first, ink, line);
            if (row == item.selection && focused)
                c.Dotted(line);
        }
        if (!Empty(layout.vertical))
            ScrollBar(c, layout.vertical, true, count, layout.visibleRows, item.top, layout.maxTop);
        if (!Empty(layout.horizontal))
            ScrollBar(c, layout.horizontal, false, item.extent, layout.inner.Width(), item.scrollX,
                      layout.maxScrollX);
        // The square where both bars meet belongs to neither of them, so it is painted separately.
        if (!Empty(layout.vertical) && !Empty(layout.horizontal))
            c.Fill({layout.vertical.left, layout.horizontal.top, layout.vertical.right,
                    layout.horizontal.bottom},
                   kFace);
    }

    // Line by line from the first shown one; a read-only field keeps the face
    // colour, as a read-only edit control does.
    void DrawMultiLine(Canvas& c, const DialogItemState& item, bool caret, bool focused) {
        const SystemFont& font = model_.FontOf(item);
        // At least 1, so that successive lines still move down and the loop can reach its bottom
        // check even with a font that reports no height.
        const int height = std::max(1, font.Metrics().height);
        if (item.style & kDialogStyleSunken)
            SunkenEdge(c, item.rect, true);
        IntRect inner = model_.EditInner(item);
        c.Fill(inner, item.ReadOnly() ? kFace : kWhite);
        const std::vector<Internal::TextLine> lines = model_.WrapLines(item);
        const std::string_view text = item.text;
        const int selStart = item.SelectionStart(), selEnd = item.SelectionEnd();
        for (int n = item.topLine; n < static_cast<int>(lines.size()); ++n) {
            const int y = inner.top + (n - item.topLine) * height;
            if (y + height > inner.bottom)
                break;  // whole lines only, as the scroll bar counts them
            const Internal::TextLine& line = lines[static_cast<size_t>(n)];
            int x = inner.left + 1;
            // Draws one character at a time so that each can have its own selection colours. The
            // line's start and end are offsets into the item's text, with end excluded.
            for (int at = line.start; at < line.end; ++at) {
                std::string_view one = text.substr(static_cast<size_t>(at), 1);
                const int w = font.MeasureWidth(one);
                const bool selected = focused && at >= selStart && at < selEnd;
                if (selected)
                    c.Fill({x, y, x + w, y + height}, kHighlight);
                c.Text(font, x, y, one, selected ? kWhite : kBlack, inner);
                x += w;
            }
        }
        if (caret) {
            const int n = DialogModel::LineOf(lines, item.caret);
            const Internal::TextLine& line = lines[static_cast<size_t>(n)];
            const int y = inner.top + (n - item.topLine) * height;
            // Uses the same one-pixel margin as the text above. The width is measured from the
            // start of the wrapped line, not from the start of the whole text.
            const int x = inner.left + 1 +
                          font.MeasureWidth(text.substr(
                              static_cast<size_t>(line.start),
                              static_cast<size_t>(std::max(0, item.caret - line.start))));
            // Scrolling does not have to follow the caret, so its line may lie above or below the
            // view. In that case no caret is drawn.
            if (y >= inner.top && y + height <= inner.bottom)
                c.Fill({x, y, x + 1, y + height}, kBlack);
        }
        IntRect bar = model_.EditScrollBar(item);
        if (!Empty(bar))
            ScrollBar(c, bar, true, static_cast<int>(lines.size()), model_.VisibleLines(item),
                      item.topLine, model_.MaxTopLine(item));
    }

    void DrawEdit(Canvas& c, const DialogItemState& item, bool caret, bool focused) {
        const SystemFont& font = model_.FontOf(item);
        SunkenEdge(c, item.rect, (item.style & kDialogStyleSunken) != 0);
        IntRect inner = model_.EditInner(item);
        c.Fill({inner.left - 1, inner.top, inner.right + 1, inner.bottom}, kWhite);
        int y = inner.top + (inner.Height() - font.Metrics().height) / 2;
        // Horizontal scrolling just starts the text further left; the clip rectangle hides what
        // sticks out.
        int x = inner.left - item.textScroll;
        std::string_view text = item.text;
        size_t start = static_cast<size_t>(item.SelectionStart());
        size_t end = static_cast<size_t>(item.SelectionEnd());
        // The text is drawn in three runs placed by their measured widths. Selecting 1 to 3 in
        // "Hello" gives "H", "el" and "lo". Without focus the middle run looks like the others.
        int before = font.MeasureWidth(text.substr(0, start));
        int selected = font.MeasureWidth(text.substr(start, end - start));
        c.Text(font, x, y, text.substr(0, start), kBlack, inner);
        if (end > start && focused) {
            c.Fill({std::max(x + before, inner.left), y,
                    std::min(x + before + selected, inner.right), y + font.Metrics().height},
                   kHighlight);
            c.Text(font, x + before, y, text.substr(start, end - start), kWhite, inner);
        } else {
            c.Text(font, x + before, y, text.substr(start, end - start), kBlack, inner);
        }
        c.Text(font, x + before + selected, y, text.substr(end), kBlack, inner);
        if (caret) {
            int cx = x + font.MeasureWidth(text.substr(0, static_cast<size_t>(item.caret)));
            // A caret scrolled out of the field is left out, since Fill clips to the canvas and
            // not to the field.
            if (cx >= inner.left && cx < inner.right)
                c.Fill({cx, y, cx + 1, y + font.Metrics().height}, kBlack);
        }
    }

    // Held by reference, so the model must outlive this window. It also keeps the result that Run
    // returns.
    DialogModel& model_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool dirty_ = true;
    // Starts outside the client area, so nothing counts as hovered until the first mouse event
    // arrives.
    IntPoint mouse_{-1, -1};
    Drag drag_;
};

}  // namespace

int RunSdlDialog(SDL_Window* owner, DialogModel& model, const std::function<void()>& representOwner,
                 std::vector<SDL_Event>& deferred) {
    // A model that has already ended needs no window, and its result is returned without touching
    // the owner's focus.
    if (model.Ended())
        return model.Result();
    // Remains the answer when the window could not be opened, so the caller receives -1 without
    // the dialog having run.
    int result = -1;
    {
        // The inner block destroys the dialog window before the owner is raised, so the owner does
        // not come forward while the dialog still exists.
        DialogWindow window(model);
        if (window.Open(owner))
            result = window.Run(representOwner, deferred);
    }
    // Give the owner its focus back, as closing a dialog does.
    if (owner)
        SDL_RaiseWindow(owner);
    return result;
}

}  // namespace Platform::Window::Sdl
