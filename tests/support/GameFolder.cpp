// Linked into the test programs that start sound: they live outside the build's
// program folder, so module loading is pointed at it before any test runs (the
// music libraries load only from a folder the program knows).
#include <gtest/gtest.h>

#include "platform/system/Module.h"

namespace {

class GameFolder : public ::testing::Environment {
public:
    void SetUp() override { Platform::SetProgramFolderForTesting(TAMO_GAME_DIR); }
};

const auto* const gGameFolder = ::testing::AddGlobalTestEnvironment(new GameFolder);

}  // namespace
