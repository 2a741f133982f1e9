// The application as the widget tree's host: each call hands the controls' request
// to the application's own service, so an application that overrides a step, a
// dialog lookup or the cursor refresh is asked as before.
#include "framework/app/TamoAppBase.h"
#include "framework/graphics/fonts/SysFont.h"

namespace Tamo {

std::string TamoAppBase::ReadClipboardText() {
    return GetClipboardText();
}

void TamoAppBase::WriteClipboardText(const std::string& text) {
    PutClipboardText(text);
}

void TamoAppBase::ChangeCursorKind(int kind) {
    SetCursorKind(kind);
}

bool TamoAppBase::RunModalStep(bool& updated) {
    return StepMainLoop(updated);
}

Dialog* TamoAppBase::LookUpDialog(int id) {
    return FindDialog(id);
}

bool TamoAppBase::CloseDialogWithId(int id) {
    return CloseDialog(id);
}

DialogListener* TamoAppBase::DialogAnswers() {
    return this;
}

bool TamoAppBase::Accepts8BitCharacters() const {
    return accept8BitCharacters;
}

bool TamoAppBase::FollowsWithSystemCaret() const {
    return tabletPC;
}

Platform::Window::WindowHandle TamoAppBase::CaretWindow() const {
    return mainWindow;
}

int TamoAppBase::DrawingWidth() const {
    return width;
}

int TamoAppBase::DrawingHeight() const {
    return height;
}

std::unique_ptr<Font> TamoAppBase::CreateControlFont(const std::string& faceName, int pointSize,
                                                     int charSet) {
    return std::make_unique<SysFont>(faceName, this, pointSize, charSet);
}

}  // namespace Tamo
