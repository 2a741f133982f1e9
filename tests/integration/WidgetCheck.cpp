// A minimal application that shows every stock control and a modal YES/NO dialog,
// and writes each listener call to stderr, so a scripted headless run can check
// what a player would see and what the application would be told. Two buttons
// save and load a file and write and read a registry value, and log what came
// back; a third asks a question in a dialog that waits for its answer in nested
// main-loop steps. A recorded run and its replay must log the same.
//
// WIDGET_CHECK_HTTP_GET makes it fetch an address once and log the result.
//
// Besides the normal run: "--store-get NAME" prints a value of the check's
// settings store (or "<none>"), "--store-delete NAME" removes it.
//
// With "-resources=FILE" it also reads that resource description, loads its group
// "check" (an image CHECK_IMAGE and a bitmap font CHECK_FONT) and draws both at
// (20, 420), and loads the group "sounds" and plays CHECK_SOUND.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "framework/app/ResourceHosting.h"
#include "framework/app/TamoAppBase.h"
#include "framework/diagnostics/HTTPTransfer.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Color.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files/SettingsStore.h"
#include "platform/system/Module.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace {

constexpr int kDialogId = 7;
constexpr int kButtonId = 1;
constexpr int kCheckboxId = 2;
constexpr int kSliderId = 3;
constexpr int kEditId = 4;
constexpr int kSaveId = 5;
constexpr int kLoadId = 6;
constexpr int kAskId = 8;
constexpr int kQuestionId = 9;
constexpr const char* kRegistryKey = "Tamo Games\\WidgetCheck";
constexpr const char* kCheckValue = "CheckText";

void Log(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

std::string Bounds(const Tamo::Widget& widget) {
    return std::to_string(widget.x) + " " + std::to_string(widget.y) + " " +
           std::to_string(widget.width) + " " + std::to_string(widget.height);
}

// The edit field, also telling of wheel turns and, on F12, of its text; F12 then
// takes the focus away, so that no blinking caret is left in the last frame.
class CheckEdit : public Tamo::EditWidget {
public:
    using Tamo::EditWidget::EditWidget;
    void WheelTurned(int steps) override {
        Tamo::EditWidget::WheelTurned(steps);
        Log("Wheel " + std::to_string(steps));
    }
    void KeyPressed(int key) override {
        if (key == Platform::Window::VK_F12) {
            Log("EditText " + text + " at " + std::to_string(Tamo::gTamoApp->updateCount));
            if (widgetManager != nullptr)
                widgetManager->FocusWidget(nullptr);
            return;
        }
        Tamo::EditWidget::KeyPressed(key);
    }
    Tamo::WidgetManager* widgetManager = nullptr;
};

// Draws the description's image and, right of it, a text in its bitmap font.
class ResourceView : public Tamo::Widget {
public:
    void Draw(Tamo::Graphics& g) override {
        if (image != nullptr)
            g.DrawImage(image, 0, 0);
        if (font != nullptr) {
            g.SetFont(font);
            g.SetColor(Tamo::Color(255, 255, 255));
            g.DrawString(kText, 40, 12);
        }
    }
    static constexpr const char* kText = "ABBA";
    Tamo::Image* image = nullptr;
    Tamo::Font* font = nullptr;
};

class WidgetCheckApp : public Tamo::TamoAppBase,
                       public Tamo::CheckboxListener,
                       public Tamo::SliderListener,
                       public Tamo::EditListener {
public:
    ~WidgetCheckApp() override {
        // The controls must leave the manager before the base deletes it.
        if (widgetManager != nullptr) {
            Tamo::Widget* controls[] = {button,     checkbox,   slider,   edit,
                                        saveButton, loadButton, askButton};
            for (Tamo::Widget* control : controls)
                if (control != nullptr)
                    widgetManager->RemoveChild(control);
        }
        if (widgetManager != nullptr && resourceView != nullptr)
            widgetManager->RemoveChild(resourceView);
        delete resourceView;
        // The hold goes before the base deletes the shared images.
        imageHold.reset();
        delete button;
        delete checkbox;
        delete slider;
        delete edit;
        delete saveButton;
        delete loadButton;
        delete askButton;
    }

    void InitializeFinished() override {
        TamoAppBase::InitializeFinished();
        StartHttpGet();
        // Every control sits left of x 200, outside the dialog's rectangle, so a
        // press on one while the dialog is up tests the modal block, not hit order.
        button = new Tamo::ButtonWidget(kButtonId, this);
        button->label = "Button";
        button->SetBounds(20, 20, 150, 30);
        checkbox = new Tamo::Checkbox(nullptr, nullptr, kCheckboxId, this);
        checkbox->SetBounds(20, 70, 20, 20);
        slider = new Tamo::Slider(nullptr, nullptr, kSliderId, this);
        slider->SetBounds(20, 110, 150, 20);
        // The clipboard a paste finds; a replay must not see its own.
        if (const char* clip = std::getenv("WIDGET_CHECK_CLIPBOARD"))
            Platform::Window::SetClipboardText(clip);
        edit = new CheckEdit(kEditId, this);
        edit->widgetManager = widgetManager.get();
        edit->SetBounds(20, 150, 150, 24);
        saveButton = new Tamo::ButtonWidget(kSaveId, this);
        saveButton->label = "Save";
        saveButton->SetBounds(20, 200, 150, 30);
        loadButton = new Tamo::ButtonWidget(kLoadId, this);
        loadButton->label = "Load";
        loadButton->SetBounds(20, 240, 150, 30);
        askButton = new Tamo::ButtonWidget(kAskId, this);
        askButton->label = "Ask";
        askButton->SetBounds(20, 280, 150, 30);
        widgetManager->AddChild(button);
        widgetManager->AddChild(checkbox);
        widgetManager->AddChild(slider);
        widgetManager->AddChild(edit);
        widgetManager->AddChild(saveButton);
        widgetManager->AddChild(loadButton);
        widgetManager->AddChild(askButton);
        widgetManager->FocusWidget(edit);
        LogFocus();
        if (!resourceFile.empty())
            ShowResources();

        Tamo::Dialog* dialog = ReplaceDialog(kDialogId, true, "Widget check",
                                             "Do the controls answer as they should?", "", 1);
        Log("Dialog " + Bounds(*dialog));
        if (dialog->FirstButton() != nullptr)
            Log("DialogButton 1000 " + Bounds(*dialog->FirstButton()));
        if (dialog->SecondButton() != nullptr)
            Log("DialogButton 1001 " + Bounds(*dialog->SecondButton()));
        LogFocus();
    }

    // On the loading thread: a registry read that a demo hands to the main thread.
    // WIDGET_CHECK_LOADING_MS slows the loading down after it, in real time.
    void LoadResources() override {
        char value[256] = {};
        uint32_t size = sizeof value - 1;
        uint32_t type = 0;
        bool read = ReadRegistryValue(kCheckValue, value, size, type);
        Log(std::string("LoadingRead ") + (read ? "1 " : "0 ") +
            (read ? std::string(value, strnlen(value, size)) : std::string()));
        if (const char* ms = std::getenv("WIDGET_CHECK_LOADING_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    }
    // WIDGET_CHECK_HTTP_GET=<host:port/path>: one GET through the process's HTTP
    // client, started at start-up and polled every update until it ends; its result
    // passes through the demo stream like every outside input.
    void StartHttpGet() {
        const char* url = std::getenv("WIDGET_CHECK_HTTP_GET");
        if (url == nullptr || *url == '\0')
            return;
        std::string target = url;
        const size_t slash = target.find('/');
        const std::string host = target.substr(0, slash);
        const std::string path = slash == std::string::npos ? "/" : target.substr(slash);
        Tamo::gHTTPTransfer.SendRequestString(
            target, "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
        httpRunning = true;
        Log("HttpStarted " + std::to_string(Tamo::gHTTPTransfer.GetResultCode()));
    }
    void StepUpdate() override {
        TamoAppBase::StepUpdate();
        if (!httpRunning)
            return;
        const int result = Tamo::gHTTPTransfer.GetResultCode();
        if (result == Tamo::HTTP_RESULT_NONE || result == Tamo::HTTP_RESULT_IN_PROGRESS)
            return;
        httpRunning = false;
        Log("Http " + std::to_string(result) + " " + Tamo::gHTTPTransfer.GetContent());
    }

    void ResourcesLoaded() override {
        TamoAppBase::ResourcesLoaded();
        Log("Loaded at " + std::to_string(updateCount));
    }

    void ButtonPressed(int id) override {
        Log("ButtonPressed(" + std::to_string(id) + ")");
        // The frame on screen while the answer is pressed still shows the dialog.
        if (id == kDialogId + 3000)
            LogDialogPixels();
    }
    void ButtonClick(int id) override {
        Log("ButtonClick(" + std::to_string(id) + ")");
        if (id == kSaveId)
            SaveOutside();
        else if (id == kLoadId)
            LoadOutside();
        else if (id == kAskId)
            Ask();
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

    void HandleCommandLineOption(const std::string& name, const std::string& value) override {
        if (name == "-resources") {
            resourceFile = value;
            return;
        }
        TamoAppBase::HandleCommandLineOption(name, value);
    }

private:
    bool httpRunning = false;
    std::string CheckFile() const { return Tamo::GetDataFolder() + "check.dat"; }

    // What the edit field holds goes to a file and to the registry.
    std::string At() const { return " at " + std::to_string(updateCount); }

    void SaveOutside() {
        const std::string& text = edit->text;
        bool saved = SaveFile(CheckFile(), text.data(), static_cast<int>(text.size()));
        Log(std::string("FileSave ") + (saved ? "1" : "0") + At());
        bool written = WriteRegistryString(kCheckValue, text);
        Log(std::string("RegistryWrite ") + (written ? "1" : "0") + At());
    }

    void LoadOutside() {
        Tamo::Buffer buffer;
        bool loaded = LoadFileToBuffer(CheckFile(), buffer);
        std::string content;
        if (loaded && buffer.GetData() != nullptr)
            content.assign(reinterpret_cast<const char*>(buffer.GetData()),
                           static_cast<size_t>(buffer.GetByteCount()));
        Log(std::string("FileLoad ") + (loaded ? "1 " : "0 ") + content + At());
        char value[256] = {};
        uint32_t size = sizeof value - 1;
        uint32_t type = 0;
        bool read = ReadRegistryValue(kCheckValue, value, size, type);
        Log(std::string("RegistryRead ") + (read ? "1 " : "0 ") +
            (read ? std::string(value, strnlen(value, size)) : std::string()) + At());
    }

    // Waits here, in nested steps of the main loop, until the question is answered.
    void Ask() {
        Tamo::Dialog* question =
            ReplaceDialog(kQuestionId, true, "Question", "Is this the recorded answer?", "", 1);
        Log("Question " + Bounds(*question) + At());
        int answer = question->RunUntilAnswered(true);
        Log("Answered " + std::to_string(answer) + At());
        LogFocus();
    }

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

    // The description's group "check" on screen, then its sound played.
    void ShowResources() {
        Tamo::ResourceManager& resources = *resourceManager;
        bool read = resources.ReadDescriptionFile(resourceFile);
        bool loaded = read && resources.LoadWholeGroup("check");
        Log(std::string("Resources ") + (loaded ? "1" : "0") + " " + resources.GetErrorText());
        if (loaded) {
            try {
                imageHold = resources.RequireImage("CHECK_IMAGE");
                resourceView = new ResourceView;
                resourceView->image = Tamo::ResourceImageOf(imageHold.get());
                resourceView->font = Tamo::ResourceFontOf(resources.RequireFont("CHECK_FONT"));
                resourceView->SetBounds(20, 420, 200, 24);
                widgetManager->AddChild(resourceView);
                Log("ResourceView " + Bounds(*resourceView) + " text " + ResourceView::kText);
            } catch (const Tamo::ResourceManagerException& e) {
                Log(std::string("ResourceMissing ") + e.what());
            }
        }
        bool soundLoaded = read && resources.LoadWholeGroup("sounds");
        Log(std::string("SoundResources ") + (soundLoaded ? "1" : "0") + " " +
            resources.GetErrorText());
        if (soundLoaded) {
            int id = resources.RequireSound("CHECK_SOUND");
            PlaySoundById(id);
            Log("SoundPlayed " + std::to_string(id));
        }
    }

    std::string resourceFile;
    std::unique_ptr<Tamo::ResourceImage> imageHold;
    ResourceView* resourceView = nullptr;
    Tamo::ButtonWidget* button = nullptr;
    Tamo::Checkbox* checkbox = nullptr;
    Tamo::Slider* slider = nullptr;
    CheckEdit* edit = nullptr;
    Tamo::ButtonWidget* saveButton = nullptr;
    Tamo::ButtonWidget* loadButton = nullptr;
    Tamo::ButtonWidget* askButton = nullptr;
};

// The store outside a run: what a replay must have left alone.
int StoreCommand(const std::string& command, const std::string& name) {
    Platform::SettingsStore store(kRegistryKey);
    std::string keyPath = std::string("SOFTWARE\\") + kRegistryKey;
    if (command == "--store-delete") {
        store.DeleteValue(keyPath, name);
        return 0;
    }
    char value[1024] = {};
    uint32_t size = sizeof value, type = 0;
    if (!store.QueryValue(keyPath, name, value, size, type))
        std::printf("<none>\n");
    else
        std::printf("%s\n", std::string(value, strnlen(value, size)).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 &&
        (std::strcmp(argv[1], "--store-get") == 0 || std::strcmp(argv[1], "--store-delete") == 0))
        return StoreCommand(argv[1], argv[2]);
    Tamo::TamoAppBase::SetProcessCommandLine(Tamo::TamoAppBase::BuildCommandLine(argc, argv));

    // The music library lives in the build's program folder, not beside this program.
    Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
    auto* application = new WidgetCheckApp();
    application->productName = "WidgetCheck";
    application->windowTitle = "Widget check";
    application->companyName = "Tamo Games";
    application->registryKeyName = kRegistryKey;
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
