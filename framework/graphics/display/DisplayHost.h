#pragma once
// What the display device, its renderer and its video-card test need from the
// application that owns them: the window state its window procedure saw, its
// settings store (values below its key, "Sub\Name" naming a sub-key) and the hook
// it offers after a fresh video-card result. The application implements it; a
// display without a host (tests) keeps nothing and is never minimised.
#include <cstdint>
#include <string>

namespace Tamo {

class DisplayHost {
public:
    virtual ~DisplayHost() = default;

    // The window procedure's latest WM_SIZE said the window is minimised.
    virtual bool IsWindowMinimisedForDisplay() const = 0;
    virtual bool WriteDisplaySetting(const std::string& name, const std::string& text) = 0;

    // What the 3-D decision starts from: the application's automatic and test flags
    // and its video-memory limits (megabytes).
    struct VideoCardTestInputs {
        bool automatic3D = false;
        bool test3D = false;
        unsigned minimumVideoMemory = 6;
        unsigned recommendedVideoMemory = 14;
    };
    virtual VideoCardTestInputs VideoCardTestInputsForDisplay() const = 0;
    // The application's settings key (the video-card cache lives in its "Test3D"
    // sub-key); empty when there is none.
    virtual std::string DisplaySettingsKey() const = 0;
    // The test's outcome goes through the demo: recorded while one is recorded,
    // replaced by the recorded one while one plays.
    virtual bool IsPlayingDemoForDisplay() const = 0;
    virtual std::string SyncDisplayTextWithDemo(const std::string& text) = 0;
    virtual bool SyncDisplayFlagWithDemo(bool flag) = 0;
    // A decision was made with a fresh test result.
    virtual void FreshVideoCardResult() = 0;
};

}  // namespace Tamo
