// Modal dialogs with no display: a test's responder, or one scripted answer, does
// what a person would, through the same model the SDL window runs.
#include <cstdlib>
#include <mutex>

#include "platform/system/DebugOutput.h"
#include "platform/system/Encoding.h"
#include "platform/window/DialogModel.h"
#include "platform/window/ModalDialog.h"

namespace Platform::Window::Headless {

namespace {

struct DialogHook {
    std::mutex mutex;
    DialogResponder responder;
    std::vector<DialogRecord> shown;
};

DialogHook& Hook() {
    static DialogHook hook;
    return hook;
}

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
            view.items.push_back(std::move(v));
        }
        return view;
    }

    bool Ended() const override { return model_.Ended(); }

    bool Select(int itemId, int index) override { return Click(itemId, index, 1); }
    bool DoubleClick(int itemId, int index) override { return Click(itemId, index, 2); }

    bool SetText(int itemId, const std::string& text) override {
        Internal::DialogItemState* item = EditItem(itemId);
        if (!item)
            return false;
        item->anchor = 0;
        item->caret = static_cast<int>(item->text.size());
        model_.ReplaceSelection(*item, text);
        return true;
    }

    bool Type(int itemId, const std::string& utf8) override {
        Internal::DialogItemState* item = EditItem(itemId);
        if (!item)
            return false;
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
        if (!item || !item->IsButton())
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
        return item && item->kind == DialogItemKind::Edit ? item : nullptr;
    }

    Internal::DialogModel& model_;
};

}  // namespace

const DialogItemView* DialogView::Item(int id) const {
    for (const DialogItemView& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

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

void ResetHeadlessDialogs() {
    std::lock_guard lock(Headless::Hook().mutex);
    Headless::Hook().shown.clear();
}

int RunHeadlessDialog(DialogModel& model) {
    Headless::DialogResponder responder;
    {
        std::lock_guard lock(Headless::Hook().mutex);
        responder = Headless::Hook().responder;
    }
    if (!model.Ended()) {
        Headless::Control control(model);
        if (responder) {
            responder(control);
        } else if (const char* env = std::getenv("TAMO_HEADLESS_DIALOG_ANSWER"); env && *env) {
            model.SendCommand(std::atoi(env), kDialogClicked);
        }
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
    Headless::Hook().shown.push_back({model.Template().caption, model.Result()});
    return model.Result();
}

}  // namespace Platform::Window::Internal
