// Every process-wide object of the framework, in construction order. Destruction runs
// in the reverse order after main returns. The game's start-up error text and its
// text table come before these; they are the game's own.
#include "framework/util/Globals.h"

#include "framework/resources/PakInterface.h"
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

// PlaceholderImage (the 0 x 0 image of a Graphics made without a destination):
// added here with the image classes.

// The glyph draw pool of the image fonts: added here with the fonts.

// The crash handler is installed here, right after the pool, with the crash
// reports; its remover runs when this point is passed again on the way out.

constinit HighResTimer gHighResTimer;

// The crash-report texts and the HTTP client: added here with the crash reports.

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

// The archive interface comes last. It is never deleted: files may be read through
// it until the very end of the process.
PakInterface* gPakInterface = new PakInterface;

}  // namespace Tamo
