#pragma once
// The framework's process-wide values that need nothing above util. They are
// defined in Globals.cpp, one translation unit, so they are constructed in the
// order written there before main and destroyed in the reverse order after it.
#include <string>

#include "framework/util/Color.h"
#include "framework/util/CriticalSection.h"
#include "framework/util/HighResTimer.h"
#include "framework/util/LeakTracker.h"
#include "framework/util/RandomGenerator.h"

namespace Tamo {

// Button labels of the stock dialog, read when a dialog is made; a program may
// replace them before it makes its dialogs.
extern std::string DialogButtonYes;
extern std::string DialogButtonNo;
extern std::string DialogButtonOk;
extern std::string DialogButtonCancel;

extern const Color ColorBlack;
extern const Color ColorWhite;

// The renderer's last Direct3D failure; empty while 3-D drawing is healthy.
extern std::string Direct3DErrorText;

// Measures drawing time for the frame-rate overlay.
extern HighResTimer gHighResTimer;

extern LeakTracker gLeakTracker;

// Seeded with 4357 until start-up reseeds it.
extern RandomGenerator gRandomGenerator;

}  // namespace Tamo
