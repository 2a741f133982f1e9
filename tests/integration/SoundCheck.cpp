// A minimal application that loads three sounds on its loading thread and plays one
// per click of its button, logging the clock tick of each play, so that a scripted
// headless run with a capture can check that every sound starts when it was asked
// for. The sounds are "click.wav", "chime.ogg" and "beep.wav" in the working
// folder, where the script makes them; the Ogg one goes through the decoded-sound
// cache. SOUND_CHECK_LOADING_MS slows each load down, in real time, so that plays
// and loads overlap. SOUND_CHECK_FAIL_DUPLICATE=1 makes every buffer duplication
// fail once the sounds are loaded, as an exhausted sound device would.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "framework/app/TamoAppBase.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/audio/AudioTesting.h"
#include "platform/system/Clock.h"
#include "tests/integration/CheckMain.h"

namespace {

constexpr int kPlayId = 1;
const char* const kSounds[] = {"click", "chime", "beep"};

void Log(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

class SoundCheckApp : public Tamo::TamoAppBase {
public:
    ~SoundCheckApp() override {
        if (widgetManager != nullptr && button != nullptr)
            widgetManager->RemoveChild(button);
        delete button;
    }

    // The sounds lie in the folder the script started us in.
    bool ChangeToWorkingFolder(const std::string&) override { return true; }

    void InitializeFinished() override {
        TamoAppBase::InitializeFinished();
        button = new Tamo::ButtonWidget(kPlayId, this);
        button->label = "Play";
        button->SetBounds(20, 20, 150, 30);
        widgetManager->AddChild(button);
    }

    void LoadResources() override {
        const char* ms = std::getenv("SOUND_CHECK_LOADING_MS");
        for (int i = 0; i < 3 && !shutdownRequested; ++i) {
            if (ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
            bool ok = soundManager->LoadSoundFile(i + 1, kSounds[i]);
            Log(std::string("Load ") + kSounds[i] + (ok ? " ok" : " failed"));
            if (!ok)
                break;
            loaded = i + 1;
        }
        if (const char* fail = std::getenv("SOUND_CHECK_FAIL_DUPLICATE"); fail && *fail == '1') {
            Platform::Audio::Testing::Faults faults;
            faults.failDuplicate = Platform::Display::DSERR_OUTOFMEMORY;
            Platform::Audio::Testing::SetFaults(faults);
        }
    }

    void ButtonClick(int id) override {
        if (id != kPlayId)
            return;
        int sound = clicks++ % 3 + 1;
        if (sound > loaded.load()) {
            Log("Skip " + std::to_string(sound) + " at update " + std::to_string(updateCount));
            return;
        }
        PlaySoundById(sound);
        Log("Play " + std::to_string(sound) + " tick " +
            std::to_string(Platform::Clock::TickCount()) + " update " +
            std::to_string(updateCount));
    }

private:
    Tamo::ButtonWidget* button = nullptr;
    std::atomic<int> loaded{0};
    int clicks = 0;
};

}  // namespace

int main(int argc, char** argv) {
    return TamoTest::RunCheckApplication(new SoundCheckApp(), argc, argv, "SoundCheck",
                                         "Sound check");
}
