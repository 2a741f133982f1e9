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
};

}  // namespace Tamo
