#include "framework/resources/ImageLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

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

namespace Tamo {
namespace {

// A JPEG 2000 file for the binding tests; the library refuses or never reads it.
std::string SomeJpeg2000File(const TamoTest::TempHome& home) {
    std::string path = home.Path("work/pic.j2k");
    TamoTest::WriteWholeFile(path, std::string("\xFF\x4F\xFF\x51", 4) + std::string(60, '\0'));
    return path;
}

// Libraries that cannot be bound give null and are freed for the rest of the run,
// so later loads give null without touching them.
TEST(Jpeg2000Codec, UnusableLibraryIsUnloaded) {
    struct Case {
        const char* name;
        const char* folder;
    } cases[] = {
        {"missing entry points", TAMO_TEST_CODEC_FOLDER},
        {"version too low", TAMO_TEST_OLD_CODEC_FOLDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TamoTest::TempHome home;
        Platform::SetProgramFolderForTesting(c.folder);
        LoadJpeg2000Codec();
        ASSERT_TRUE(IsJpeg2000CodecLoaded());
        const int freed = Platform::Module::FreeCount();
        const std::string file = SomeJpeg2000File(home);
        EXPECT_EQ(ImageLib::LoadJpeg2000Image(file), nullptr);
        EXPECT_FALSE(IsJpeg2000CodecLoaded());
        EXPECT_EQ(Platform::Module::FreeCount(), freed + 1);
        EXPECT_EQ(ImageLib::LoadImageFile(file, false, nullptr), nullptr);
        EXPECT_EQ(Platform::Module::FreeCount(), freed + 1);
    }
}

// Without the library JPEG 2000 files give null and every other format still loads.
TEST(Jpeg2000Codec, WithoutTheLibraryOtherFormatsLoad) {
    TamoTest::TempHome home;
    Platform::SetProgramFolderForTesting(home.Root());
    LoadJpeg2000Codec();
    ASSERT_FALSE(IsJpeg2000CodecLoaded());
    EXPECT_EQ(ImageLib::LoadImageFile(SomeJpeg2000File(home), false, nullptr), nullptr);
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 1;
    tga[14] = 1;
    tga[16] = 32;
    tga[17] = 0x28;
    TamoTest::WriteWholeFile(home.Path("work/pic.tga"), tga + "\x01\x02\x03\x04");
    std::unique_ptr<ImageLib::Image> image = ImageLib::LoadImageFile("pic", false, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->PixelData()[0], 0x04030201u);
}

// After an unload and a new load the entry points are bound afresh: nothing keeps
// pointers into the library that was freed.
TEST(Jpeg2000Codec, ReloadBindsAgain) {
    TamoTest::TempHome home;
    Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
    const std::string file = SomeJpeg2000File(home);
    for (int round = 0; round < 2; ++round) {
        LoadJpeg2000Codec();
        ASSERT_TRUE(IsJpeg2000CodecLoaded());
        // The real library refuses the broken file but stays loaded.
        EXPECT_EQ(ImageLib::LoadJpeg2000Image(file), nullptr);
        EXPECT_TRUE(IsJpeg2000CodecLoaded());
        UnloadJpeg2000Codec();
    }
}

// Two first loads at once bind the library once and both decode.
TEST(Jpeg2000Codec, ConcurrentFirstLoads) {
    if (std::system("command -v opj_compress >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "opj_compress is not installed";
    TamoTest::TempHome home;
    std::string pgm = "P5\n8 8\n255\n" + std::string(64, '\x40');
    TamoTest::WriteWholeFile(home.Path("work/g.pgm"), pgm);
    ASSERT_EQ(std::system(("opj_compress -i '" + home.Path("work/g.pgm") + "' -o '" +
                           home.Path("work/g.jp2") + "' -n 2 >/dev/null 2>&1")
                              .c_str()),
              0);
    Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
    LoadJpeg2000Codec();
    std::atomic<int> loaded{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 5; ++n) {
                std::unique_ptr<ImageLib::Image> image =
                    ImageLib::LoadJpeg2000Image(home.Path("work/g.jp2"));
                if (image && image->PixelData()[63] == 0xFF404040u)
                    ++loaded;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(loaded.load(), 20);
    UnloadJpeg2000Codec();
}

}  // namespace
}  // namespace Tamo
