// The application's message dialogs, kept by dialog id: created, placed, shown,
// made modal and closed here, with their button events turned into the
// application's own button events.
#include <algorithm>
#include <cassert>

#include "framework/app/TamoAppBase.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

namespace {

// The answers of dialog d are reported as d + 2000 and d + 3000, so ids from 1000
// on would collide with the answers of other dialogs.
constexpr int kMaxDialogId = 999;
constexpr int kFirstAnswerBase = 2000;
constexpr int kSecondAnswerBase = 3000;

}  // namespace

Dialog* TamoAppBase::CreateDialog(int id, bool modal, const std::string& header,
                                  const std::string& lines, const std::string& footer,
                                  int buttonMode) {
    assert(id >= 0 && id <= kMaxDialogId);
    auto* dialog = new Dialog(id, modal, header, lines, footer, buttonMode);
    dialog->dialogListener = this;
    return dialog;
}

Dialog* TamoAppBase::ReplaceDialog(int id, bool modal, const std::string& header,
                                   const std::string& lines, const std::string& footer,
                                   int buttonMode) {
    CloseDialog(id);
    Dialog* dialog = CreateDialog(id, modal, header, lines, footer, buttonMode);
    InsertDialogById(id, dialog);
    return dialog;
}

Dialog* TamoAppBase::FindDialog(int id) {
    auto it = dialogMap.find(id);
    return it != dialogMap.end() ? it->second : nullptr;
}

void TamoAppBase::InsertDialog(Dialog* dialog) {
    InsertDialogById(dialog->dialogId, dialog);
}

void TamoAppBase::InsertDialogById(int id, Dialog* dialog) {
    assert(id >= 0 && id <= kMaxDialogId);
    // Closing the older dialog of this id schedules it for deletion; when that is
    // this very dialog, it would be deleted while still shown.
    if (FindDialog(id) == dialog)
        return;
    CloseDialog(id);
    if (dialog->width == 0) {
        int w = width / 2;
        int h = dialog->MeasureHeightForWidth(w);
        dialog->SetBounds((width - w) / 2, height / 5, w, h);
    }
    dialogMap[id] = dialog;
    dialogList.push_back(dialog);
    if (widgetManager != nullptr) {
        widgetManager->AddChild(dialog);
        if (dialog->IsModal()) {
            widgetManager->PushModalWidget(dialog);
            ModalDialogOpened();
        }
    }
}

bool TamoAppBase::CloseDialog(Dialog* dialog) {
    return CloseDialog(dialog->dialogId);
}

bool TamoAppBase::CloseDialog(int id) {
    return CloseDialogEx(id, true, true);
}

bool TamoAppBase::CloseDialogEx(int id, bool removeFromManager, bool deleteDialog) {
    auto it = dialogMap.find(id);
    if (it == dialogMap.end())
        return false;
    Dialog* dialog = it->second;
    auto listed = std::find(dialogList.begin(), dialogList.end(), dialog);
    if (listed != dialogList.end())
        dialogList.erase(listed);
    dialogMap.erase(it);
    if ((removeFromManager || deleteDialog) && widgetManager != nullptr)
        widgetManager->RemoveChild(dialog);
    if (dialog->IsModal()) {
        ModalDialogClosed();
        if (widgetManager != nullptr)
            widgetManager->PopModalWidget(dialog);
    }
    if (deleteDialog)
        ScheduleDeletion(dialog);
    return true;
}

int TamoAppBase::CountDialogs() {
    return static_cast<int>(dialogMap.size());
}

void TamoAppBase::ModalDialogOpened() {}
void TamoAppBase::ModalDialogClosed() {}

void TamoAppBase::DialogButtonPressed(int dialogId, int buttonId) {
    if (buttonId == Dialog::kFirstButtonId)
        ButtonPressed(dialogId + kFirstAnswerBase);
    else if (buttonId == Dialog::kSecondButtonId)
        ButtonPressed(dialogId + kSecondAnswerBase);
}

void TamoAppBase::DialogButtonClicked(int dialogId, int buttonId) {
    if (buttonId == Dialog::kFirstButtonId)
        ButtonClick(dialogId + kFirstAnswerBase);
    else if (buttonId == Dialog::kSecondButtonId)
        ButtonClick(dialogId + kSecondAnswerBase);
}

}  // namespace Tamo
