// A minimal application that shows every stock control and a modal YES/NO dialog,
// and writes each listener call to stderr, so a scripted headless run can check
// what a player would see and what the application would be told.
#include <cstdio>
#include <string>

#include "framework/app/TamoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace {

constexpr int kDialogId = 7;
constexpr int kButtonId = 1;
constexpr int kCheckboxId = 2;
constexpr int kSliderId = 3;
constexpr int kEditId = 4;

void Log(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

std::string Bounds(const Tamo::Widget& widget) {
    return std::to_string(widget.x) + " " + std::to_string(widget.y) + " " +
           std::to_string(widget.width) + " " + std::to_string(widget.height);
}

class WidgetCheckApp : public Tamo::TamoAppBase,
                       public Tamo::CheckboxListener,
                       public Tamo::SliderListener,
                       public Tamo::EditListener {
public:
    ~WidgetCheckApp() override {
        // The controls must leave the manager before the base deletes it.
        if (widgetManager != nullptr) {
            Tamo::Widget* controls[] = {button, checkbox, slider, edit};
            for (Tamo::Widget* control : controls)
                if (control != nullptr)
                    widgetManager->RemoveChild(control);
        }
        delete button;
        delete checkbox;
        delete slider;
        delete edit;
    }

    void InitializeFinished() override {
        TamoAppBase::InitializeFinished();
        // Every control sits left of x 200, outside the dialog's rectangle, so a
        // press on one while the dialog is up tests the modal block, not hit order.
        button = new Tamo::ButtonWidget(kButtonId, this);
        button->label = "Button";
        button->SetBounds(20, 20, 150, 30);
        checkbox = new Tamo::Checkbox(nullptr, nullptr, kCheckboxId, this);
        checkbox->SetBounds(20, 70, 20, 20);
        slider = new Tamo::Slider(nullptr, nullptr, kSliderId, this);
        slider->SetBounds(20, 110, 150, 20);
        edit = new Tamo::EditWidget(kEditId, this);
        edit->SetBounds(20, 150, 150, 24);
        widgetManager->AddChild(button);
        widgetManager->AddChild(checkbox);
        widgetManager->AddChild(slider);
        widgetManager->AddChild(edit);
        widgetManager->FocusWidget(edit);
        LogFocus();

        Tamo::Dialog* dialog = ReplaceDialog(kDialogId, true, "Widget check",
                                             "Do the controls answer as they should?", "", 1);
        Log("Dialog " + Bounds(*dialog));
        if (dialog->FirstButton() != nullptr)
            Log("DialogButton 1000 " + Bounds(*dialog->FirstButton()));
        if (dialog->SecondButton() != nullptr)
            Log("DialogButton 1001 " + Bounds(*dialog->SecondButton()));
        LogFocus();
    }

    void ButtonPressed(int id) override {
        Log("ButtonPressed(" + std::to_string(id) + ")");
        // The frame on screen while the answer is pressed still shows the dialog.
        if (id == kDialogId + 3000)
            LogDialogPixels();
    }
    void ButtonClick(int id) override {
        Log("ButtonClick(" + std::to_string(id) + ")");
        if (id == kDialogId + 2000 || id == kDialogId + 3000) {
            CloseDialog(kDialogId);
            Log("ModalStackAfterClose " + std::to_string(ModalDepth()));
            LogFocus();
        }
    }
    void ButtonEntered(int id) override { Log("ButtonEntered(" + std::to_string(id) + ")"); }
    void ButtonLeft(int id) override { Log("ButtonLeft(" + std::to_string(id) + ")"); }

    void CheckboxChanged(int id, bool checked) override {
        Log("CheckboxChanged(" + std::to_string(id) + ", " + (checked ? "1" : "0") + ")");
    }
    void SliderChanged(int id, double value) override {
        Log("SliderChanged(" + std::to_string(id) + ", " + std::to_string(value) + ")");
    }
    void EditTextEntered(int id, const std::string& text) override {
        Log("EditTextEntered(" + std::to_string(id) + ", " + text + ")");
    }

    void ModalDialogOpened() override {
        TamoAppBase::ModalDialogOpened();
        Log("ModalDialogOpened modal-stack " + std::to_string(ModalDepth()));
    }
    // The depth shows whether the manager's pop has happened yet.
    void ModalDialogClosed() override {
        TamoAppBase::ModalDialogClosed();
        Log("ModalDialogClosed modal-stack " + std::to_string(ModalDepth()));
    }

private:
    int ModalDepth() const {
        return widgetManager != nullptr ? static_cast<int>(widgetManager->modalStack.size()) : -1;
    }

    void LogFocus() {
        Tamo::Widget* focus = widgetManager != nullptr ? widgetManager->focusWidget : nullptr;
        Log(std::string("Focus ") + (focus == nullptr ? "none" : focus == edit ? "edit" : "other"));
    }

    // Lit pixels of the last presented frame inside the dialog's rectangle; only the
    // headless backend keeps the frame.
    void LogDialogPixels() {
        Tamo::Dialog* dialog = FindDialog(kDialogId);
        Platform::Window::Headless::Frame frame = Platform::Window::Headless::LastFrame();
        if (dialog == nullptr || frame.width != width || frame.height != height)
            return;
        long lit = 0;
        for (int y = dialog->y; y < dialog->y + dialog->height && y < frame.height; ++y)
            for (int x = dialog->x; x < dialog->x + dialog->width && x < frame.width; ++x)
                if ((frame.pixels[static_cast<size_t>(y) * frame.width + x] & 0xFFFFFF) != 0)
                    ++lit;
        Log("DialogPixelsLit " + std::to_string(lit) + " of " +
            std::to_string(static_cast<long>(dialog->width) * dialog->height) + " presents " +
            std::to_string(frame.presentCount));
    }

    Tamo::ButtonWidget* button = nullptr;
    Tamo::Checkbox* checkbox = nullptr;
    Tamo::Slider* slider = nullptr;
    Tamo::EditWidget* edit = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    Tamo::TamoAppBase::SetProcessCommandLine(Tamo::TamoAppBase::BuildCommandLine(argc, argv));

    auto* application = new WidgetCheckApp();
    application->productName = "WidgetCheck";
    application->windowTitle = "Widget check";
    application->companyName = "Tamo Games";
    application->registryKeyName = "Tamo Games\\WidgetCheck";
    application->width = 800;
    application->height = 600;
    application->windowed = true;

    application->Initialize();
    application->Run();
    delete application;

    Platform::Window::Shutdown();

    int code = Tamo::TamoAppBase::RequestedExitCode();
    return code >= 0 ? code : 0;
}
