// The crash handler's place among the program globals: installed before the
// application exists, so that a fault during start-up is reported, and removed at
// exit.
#include "framework/diagnostics/CrashHandler.h"

namespace Tamo {
namespace {

struct CrashHandlerInstallation {
    CrashHandlerInstallation() { InstallCrashHandler(); }
    ~CrashHandlerInstallation() { RemoveCrashHandler(); }
};
// Early among the static objects: constructed before the ordinary ones.
__attribute__((init_priority(200))) CrashHandlerInstallation gCrashHandlerInstallation;

}  // namespace
}  // namespace Tamo
