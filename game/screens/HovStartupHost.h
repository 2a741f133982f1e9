#pragma once
// The start of the program: what the splash and the title ask about the loading.
#include <string>

class HovStartupHost {
public:
    // The loading's share done: 0 before it started, 1 once it has finished.
    virtual double LoadingProgress() = 0;
    // The shut-down request, which a failed load raises too.
    virtual bool IsShutdownRequested() const = 0;
    // A start-up step failed after showing its own error box: the program ends with
    // exit code 1, as when a step before the first frame fails.
    virtual void FailStart() = 0;
    // The application's version text.
    virtual std::string GetVersionText() const = 0;

protected:
    ~HovStartupHost() = default;
};
