// Modal dialogs with no display: a test's responder, or one scripted answer, does
// what a person would, through the same model the SDL window runs.
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Encoding.h"
#include "platform/window/DialogModel.h"
#include "platform/window/ModalDialog.h"

namespace Platform::Window::Headless {

namespace {

// Carries one modal dialog from opening to result: RunHeadlessDialog logs what it shows, lets one
// source act on it, runs its timers, forces an end if needed and records the answer. The sources
// are tried in order: the test's responder, then lines from a script file, then a single command
// id from the environment. Responder and script act through Control, which checks a request before
// passing it to the DialogModel. Responder, script queue and records live in one shared
// DialogHook, whose mutex is not held while the dialog is being answered.
struct ScriptLine {
    std::string caption;
    std::string verb;
    std::string argument;
};

// The mutex guards all the other fields. It is not recursive, so code holding it must not call
// SetDialogResponder, ShownDialogs or TakeScriptTurn.
struct DialogHook {
    std::mutex mutex;
    DialogResponder responder;
    std::vector<DialogRecord> shown;
    // TAMO_HEADLESS_DIALOG_SCRIPT, read when it first names this file; lines leave
    // it as dialogs take them.
    std::string scriptPath;
    std::deque<ScriptLine> script;
};

DialogHook& Hook() {
    static DialogHook hook;
    return hook;
}

// Borrows the model, so it must not outlive it. An action returns false and leaves the model alone
// when the dialog has ended or the item does not fit; true means the request reached the model,
// not that it had an effect.
class Control final : public DialogControl {
public:
    explicit Control(Internal::DialogModel& model) : model_(model) {}

    DialogView View() const override {
        DialogView view;
        const DialogTemplate& t = model_.Template();
        view.caption = t.caption;
        view.fontName = t.fontName;
        view.pointSize = t.pointSize;
        view.client = model_.ClientRect();
        for (const Internal::DialogItemState& item : model_.Items()) {
            DialogItemView v;
            v.kind = item.kind;
            v.id = item.id;
            v.style = item.style;
            v.rect = item.rect;
            v.text = item.text;
            v.strings = item.strings;
            v.selection = item.selection;
            v.horizontalExtent = item.extent;
            v.selectionStart = item.SelectionStart();
            v.selectionEnd = item.SelectionEnd();
            v.caret = item.caret;
            v.enabled = item.enabled;
            v.focused = model_.FocusIndex() == model_.IndexOf(&item);
            // Item states and template items are matched by position: the state at index 2 takes
            // its font from t.items[2]. If the two lists differed in order, items would show each
            // other's fonts.
            const DialogItemTemplate& own = t.items[static_cast<size_t>(model_.IndexOf(&item))];
            v.fontName = own.fontName.empty() ? t.fontName : own.fontName;
            v.pointSize = own.pointSize > 0 ? own.pointSize : t.pointSize;
            v.bold = own.bold;
            view.items.push_back(std::move(v));
        }
        view.flags = t.flags;
        return view;
    }

    bool Ended() const override { return model_.Ended(); }

    bool Select(int itemId, int index) override { return Click(itemId, index, 1); }
    bool DoubleClick(int itemId, int index) override { return Click(itemId, index, 2); }

    bool SetText(int itemId, const std::string& text) override {
        Internal::DialogItemState* item = EditItem(itemId);
        if (!item)
            return false;
        // Anchor at 0 and caret at the end select the whole old text, 0 to 3 for "abc", so the
        // replacement leaves none of it.
        item->anchor = 0;
        item->caret = static_cast<int>(item->text.size());
        model_.ReplaceSelection(*item, text);
        return true;
    }

    bool Type(int itemId, const std::string& utf8) override {
        Internal::DialogItemState* item = EditItem(itemId);
        if (!item)
            return false;
        // TypeText takes no item, so the focus has to be on this field before the text is sent.
        model_.SetFocus(model_.IndexOf(item));
        model_.TypeText(Utf8ToCp1252(utf8));
        return true;
    }

    bool Key(uint32_t virtualKey) override {
        if (model_.Ended())
            return false;
        model_.KeyDown(virtualKey, false, false);
        return true;
    }

    bool Press(int buttonId) override {
        if (model_.Ended())
            return false;
        Internal::DialogItemState* item = model_.Find(buttonId);
        if (!item || !item->IsButton() || !item->enabled)
            return false;
        model_.PressButton(model_.IndexOf(item));
        return true;
    }

    bool Close() override {
        if (model_.Ended())
            return false;
        model_.CloseBox();
        return true;
    }

private:
    // Select and DoubleClick differ just in the click count passed here. The row must exist: with
    // 3 strings, indexes 0 to 2 pass while -1 and 3 are refused.
    bool Click(int itemId, int index, int clicks) {
        if (model_.Ended())
            return false;
        Internal::DialogItemState* item = model_.Find(itemId);
        if (!item || item->kind != DialogItemKind::ListBox || index < 0 ||
            index >= static_cast<int>(item->strings.size()))
            return false;
        model_.ClickListRow(model_.IndexOf(item), index, clicks);
        return true;
    }

    Internal::DialogItemState* EditItem(int itemId) {
        if (model_.Ended())
            return nullptr;
        Internal::DialogItemState* item = model_.Find(itemId);
        return item && item->kind == DialogItemKind::Edit && item->enabled ? item : nullptr;
    }

    Internal::DialogModel& model_;
};

const char* KindName(DialogItemKind kind) {
    switch (kind) {
        case DialogItemKind::Button:
            return "button";
        case DialogItemKind::DefaultButton:
            return "default button";
        case DialogItemKind::ListBox:
            return "list box";
        case DialogItemKind::Edit:
            return "edit";
        case DialogItemKind::Static:
            return "static";
    }
    return "item";
}

// What a person would see of the dialog, for the log.
void LogView(const DialogView& view) {
    std::string text = "Dialog [" + view.caption + "] " + std::to_string(view.client.Width()) +
                       " x " + std::to_string(view.client.Height()) +
                       ((view.flags & kDialogFlagTopMost) ? ", always on top" : "") + "\n";
    for (const DialogItemView& item : view.items) {
        text += "  " + std::string(KindName(item.kind));
        if ((item.style & kDialogStyleMultiLine))
            text +=
                (item.style & kDialogStyleReadOnly) ? " (multi-line, read-only)" : " (multi-line)";
        text += " " + std::to_string(item.id) + " at " + std::to_string(item.rect.left) + ", " +
                std::to_string(item.rect.top) + " size " + std::to_string(item.rect.Width()) +
                " x " + std::to_string(item.rect.Height()) + ", " + item.fontName + " " +
                std::to_string(item.pointSize) + (item.bold ? " bold" : "") +
                (item.enabled ? ", enabled" : ", disabled") + (item.focused ? ", focused" : "");
        // Long texts (a report) show their first line only.
        std::string shown = item.text.substr(0, item.text.find_first_of("\r\n"));
        if (shown.size() > 80)
            shown = shown.substr(0, 80);
        // The dots mark text left out: "Done\r\nMore" is logged as [Done]..., and a single line of
        // 100 bytes as its first 80 and dots.
        text += ": [" + shown + "]" + (shown.size() < item.text.size() ? "..." : "") + "\n";
    }
    OutputDebugText(text);
}

// Call with the hook's mutex held. A path already read is not read again, so lines taken by
// earlier dialogs do not come back; a new path drops what was left of the old script.
void ReadScript(DialogHook& hook) {
    const char* path = std::getenv("TAMO_HEADLESS_DIALOG_SCRIPT");
    if (!path || !*path || hook.scriptPath == path)
        return;
    // Stored before the file is opened, so a missing file is not reported again by the next
    // dialog.
    hook.scriptPath = path;
    hook.script.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        OutputDebugText(std::string("Dialog script not found: ") + path + "\n");
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the '\r' of Windows line endings; left on, it would join the argument,
        // and "OK\r" would match no button labelled "OK".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The first ": " ends the caption and the next blank ends the verb: "Options: type 12
        // Hello all" gives "Options", "type" and "12 Hello all".
        const size_t colon = line.find(": ");
        if (line.empty() || line[0] == '#' || colon == std::string::npos)
            continue;
        ScriptLine entry;
        entry.caption = line.substr(0, colon);
        std::string action = line.substr(colon + 2);
        const size_t blank = action.find(' ');
        entry.verb = action.substr(0, blank);
        entry.argument = blank == std::string::npos ? "" : action.substr(blank + 1);
        hook.script.push_back(std::move(entry));
    }
}

// The script's lines for this caption, up to the first that ends the turn.
std::vector<ScriptLine> TakeScriptTurn(const std::string& caption) {
    std::lock_guard lock(Hook().mutex);
    ReadScript(Hook());
    std::vector<ScriptLine> turn;
    auto& script = Hook().script;
    // Lines for other captions stay queued. From "A: type 5 x", "B: close", "A: press OK", "A:
    // close", dialog A takes the first and third; the last waits for the next dialog A.
    for (auto it = script.begin(); it != script.end();) {
        if (it->caption != caption) {
            ++it;
            continue;
        }
        turn.push_back(*it);
        it = script.erase(it);
        const std::string& verb = turn.back().verb;
        if (verb == "press" || verb == "close" || verb == "wait")
            break;
    }
    return turn;
}

// A button by its id or by its label (without '&').
int ButtonNamed(const DialogView& view, const std::string& name) {
    for (const DialogItemView& item : view.items) {
        if (item.kind != DialogItemKind::Button && item.kind != DialogItemKind::DefaultButton)
            continue;
        std::string label;
        for (char c : item.text)
            if (c != '&')
                label += c;
        // A button labelled "&Yes" with id 6 answers to "Yes" and to "6"; the first match in item
        // order wins.
        if (label == name || std::to_string(item.id) == name)
            return item.id;
    }
    return -1;
}

// A refused type or press is logged and the turn goes on. "wait" has no branch: it ends a turn
// without acting, which leaves the dialog to RunTimers.
void RunScriptTurn(Control& control, const std::vector<ScriptLine>& turn) {
    for (const ScriptLine& line : turn) {
        if (line.verb == "type") {
            const size_t blank = line.argument.find(' ');
            std::string text = blank == std::string::npos ? "" : line.argument.substr(blank + 1);
            for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
                text.replace(at, 2, "\n");
            if (!control.Type(std::atoi(line.argument.c_str()), text))
                OutputDebugText("Dialog script: no edit field " + line.argument + "\n");
        } else if (line.verb == "press") {
            if (!control.Press(ButtonNamed(control.View(), line.argument)))
                OutputDebugText("Dialog script: cannot press " + line.argument + "\n");
        } else if (line.verb == "close") {
            control.Close();
        }
    }
}

// Lets the dialog's timers run until it ends, on the program's clock; real time
// passes too, a little at each step, so that other threads (an upload) move on.
void RunTimers(Internal::DialogModel& model) {
    const auto start = std::chrono::steady_clock::now();
    while (!model.Ended() && model.HasTimers()) {
        // Measured in real time, not on the program's clock. A dialog whose timers go on without
        // ending it is given up here, and RunHeadlessDialog then closes it.
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes(2)) {
            OutputDebugText("Dialog [" + model.Template().caption +
                            "] still open after 2 minutes\n");
            return;
        }
        // Zero or less means no wait is needed; a negative value cast to unsigned would become a
        // huge sleep.
        const int wait = model.MillisecondsToNextTimer(Platform::Clock::TickCount());
        if (wait > 0)
            Platform::Clock::Sleep(static_cast<uint32_t>(wait));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        model.FireDueTimers(Platform::Clock::TickCount());
    }
}

}  // namespace

const DialogItemView* DialogView::Item(int id) const {
    for (const DialogItemView& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// An empty responder hands later dialogs back to the script and the environment. A dialog already
// running keeps the copy it took.
void SetDialogResponder(DialogResponder responder) {
    std::lock_guard lock(Hook().mutex);
    Hook().responder = std::move(responder);
}

std::vector<DialogRecord> ShownDialogs() {
    std::lock_guard lock(Hook().mutex);
    return Hook().shown;
}

}  // namespace Platform::Window::Headless

namespace Platform::Window::Internal {

// The responder stays set. The path is cleared with the lines because ReadScript would otherwise
// take the script as already read and leave the queue empty.
void ResetHeadlessDialogs() {
    std::lock_guard lock(Headless::Hook().mutex);
    Headless::Hook().shown.clear();
    Headless::Hook().scriptPath.clear();
    Headless::Hook().script.clear();
}

int RunHeadlessDialog(DialogModel& model) {
    Headless::DialogResponder responder;
    {
        std::lock_guard lock(Headless::Hook().mutex);
        // Copied so that the lock is free while the responder runs: it may call ShownDialogs or
        // open another dialog, and both take this mutex.
        responder = Headless::Hook().responder;
    }
    if (!model.Ended()) {
        Headless::Control control(model);
        Headless::LogView(control.View());
        std::vector<Headless::ScriptLine> turn;
        // Script lines are taken just when no responder is set, so a responder does not use them
        // up.
        if (!responder)
            turn = Headless::TakeScriptTurn(model.Template().caption);
        if (responder) {
            responder(control);
        } else if (!turn.empty()) {
            Headless::RunScriptTurn(control, turn);
        } else if (const char* env = std::getenv("TAMO_HEADLESS_DIALOG_ANSWER"); env && *env) {
            model.SendCommand(std::atoi(env), kDialogClicked);
        }
        Headless::RunTimers(model);
        // Left open: the close box, and should the handler ignore even that, the
        // answer a closed dialog gives, so a headless run never hangs here.
        model.CloseBox();
        if (!model.Ended()) {
            OutputDebugText("Dialog [" + model.Template().caption +
                            "] kept open by its handler; closed\n");
            model.EndDialog(IDCANCEL);
        }
    }
    OutputDebugText("Dialog [" + model.Template().caption + "] answered " +
                    std::to_string(model.Result()) + "\n");
    std::lock_guard lock(Headless::Hook().mutex);
    // Recorded once the result is final, so a dialog opened and answered from inside this one
    // stands before it in the list.
    Headless::Hook().shown.push_back({model.Template().caption, model.Result()});
    return model.Result();
}

}  // namespace Platform::Window::Internal
