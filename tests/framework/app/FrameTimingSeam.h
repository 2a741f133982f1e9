#pragma once
// The tests' way into the main loop's account of time, updates, draws and presents,
// which the application keeps to itself: a case sets the backlog or the state it
// starts from and reads what a pass left behind.
#include "framework/app/TamoAppBase.h"

namespace Tamo {

struct FrameTimingSeam {
    static TamoAppBase::FrameTiming& Of(TamoAppBase& application) {
        return application.frameTiming;
    }
};

inline TamoAppBase::FrameTiming& TimingOf(TamoAppBase& application) {
    return FrameTimingSeam::Of(application);
}

}  // namespace Tamo
