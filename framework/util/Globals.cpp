// The framework's process-wide values of the bottom layer, in construction order;
// destruction runs in the reverse order after main returns. Those that belong to a
// higher layer are defined beside their classes (the placeholder image, the image
// fonts' draw pool, the archive interface), and nothing here reads them.
#include "framework/util/Globals.h"

#include "framework/util/StringHelpers.h"

namespace Tamo {

std::string DialogButtonYes = "YES";
std::string DialogButtonNo = "NO";
std::string DialogButtonOk = "OK";
std::string DialogButtonCancel = "CANCEL";

// constexpr: ready before any dynamic initialiser anywhere reads them.
constexpr Color ColorBlack(0, 0, 0, 255);
constexpr Color ColorWhite(255, 255, 255, 255);

std::string Direct3DErrorText;

constinit HighResTimer gHighResTimer;

LeakTracker gLeakTracker;

constinit RandomGenerator gRandomGenerator(RandomGenerator::kDefaultSeed);

namespace {
std::string gDataFolder;
}  // namespace

std::string GetDataFolder() {
    return gDataFolder;
}

void SetDataFolder(const std::string& path) {
    gDataFolder = path;
    if (!gDataFolder.empty() && gDataFolder.back() != '\\' && gDataFolder.back() != '/')
        gDataFolder += '\\';
}

}  // namespace Tamo
