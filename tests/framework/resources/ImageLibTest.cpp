#include "framework/resources/ImageLib.h"

#include <gtest/gtest.h>

#include "platform/system/Module.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

TEST(Jpeg2000Codec, LoadsOnceAndFreesOnce) {
    Platform::SetProgramFolderForTesting(TAMO_TEST_CODEC_FOLDER);
    EXPECT_FALSE(IsJpeg2000CodecLoaded());
    LoadJpeg2000Codec();
    ASSERT_TRUE(IsJpeg2000CodecLoaded());
    LoadJpeg2000Codec();  // the one held stays; nothing is loaded twice
    int freed = Platform::Module::FreeCount();
    UnloadJpeg2000Codec();
    EXPECT_FALSE(IsJpeg2000CodecLoaded());
    EXPECT_EQ(Platform::Module::FreeCount(), freed + 1);
    UnloadJpeg2000Codec();
    EXPECT_EQ(Platform::Module::FreeCount(), freed + 1);
}

TEST(Jpeg2000Codec, MissingLibraryLeavesNothingLoaded) {
    TamoTest::TempHome home;
    Platform::SetProgramFolderForTesting(home.Root());
    LoadJpeg2000Codec();
    EXPECT_FALSE(IsJpeg2000CodecLoaded());
    int freed = Platform::Module::FreeCount();
    UnloadJpeg2000Codec();
    EXPECT_EQ(Platform::Module::FreeCount(), freed);
}

}  // namespace
}  // namespace Tamo
