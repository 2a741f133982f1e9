// Tiny image files that claim gigabytes, in a chunk length or in the picture's size:
// the decoders must not take that memory (or the time to fill it) on trust. Bytes a
// short file lacks still come out as 0, up to a size in proportion to the file.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "framework/resources/ImageLib.h"
#include "platform/system/Module.h"
#include "tests/framework/resources/ImageFixtures.h"
#include "tests/support/TempHome.h"

namespace Tamo::ImageLib {
namespace {

namespace fs = std::filesystem;

// A field of /proc/self/status in KiB, or -1.
int64_t StatusKiB(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    int64_t value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            value = std::strtoll(line + length + 1, nullptr, 10);
    }
    std::fclose(status);
    return value;
}

// How far the process's address space grew at its highest while work ran, in bytes.
// It counts what an allocator only reserved as well as what it touched, so a
// gigabyte asked for and freed at once still shows. The kernel keeps only the
// highest size ever, which an earlier test may have set: the room up to it is first
// taken by an inaccessible mapping that costs no memory, so that any growth shows.
int64_t PeakGrowth(const std::function<void()>& work) {
    const int64_t size = StatusKiB("VmSize");
    const int64_t peak = StatusKiB("VmPeak");
    if (size < 0 || peak < 0) {
        ADD_FAILURE() << "no VmSize or VmPeak in /proc/self/status";
        return -1;
    }
    const std::size_t fillBytes = static_cast<std::size_t>(peak - size) * 1024;
    void* fill = nullptr;
    if (fillBytes > 0) {
        fill =
            mmap(nullptr, fillBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (fill == MAP_FAILED) {
            ADD_FAILURE() << "could not map " << fillBytes << " bytes";
            return -1;
        }
    }
    const int64_t before = StatusKiB("VmPeak");
    work();
    const int64_t after = StatusKiB("VmPeak");
    if (fill)
        munmap(fill, fillBytes);
    return (after - before) * 1024;
}

// What decoding one small file may cost: the decoder's own state, never the file's
// claims. The faults this catches asked for 256 MiB to 2 GiB.
constexpr int64_t kSmallFileBudget = 8 * 1024 * 1024;

// A JPEG 2000 codestream (as opj_compress writes it, comment left out) of one grey
// component at mid-grey, all its code blocks empty: it takes the same 102 bytes at
// any size, which is set in its SIZ marker.
std::vector<uint8_t> FlatGreyJ2k(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {
        0xFF, 0x4F, 0xFF, 0x51, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
        0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x07, 0x01, 0x01,
        0xFF, 0x52, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05, 0x04, 0x04, 0x00, 0x01, 0xFF,
        0x5C, 0x00, 0x13, 0x40, 0x40, 0x48, 0x48, 0x50, 0x48, 0x48, 0x50, 0x48, 0x48, 0x50, 0x48,
        0x48, 0x50, 0x48, 0x48, 0x50, 0xFF, 0x90, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14,
        0x00, 0x01, 0xFF, 0x93, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF, 0xD9};
    auto put = [&bytes](std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    };
    put(8, width);  // the picture
    put(12, height);
    put(24, width);  // its one tile
    put(28, height);
    return bytes;
}

struct File {
    const char* name;
    std::vector<uint8_t> bytes;
    std::unique_ptr<Image> (*load)(const std::string&);
};

class HostileImages : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
        LoadJpeg2000Codec();
        ASSERT_TRUE(IsJpeg2000CodecLoaded());
    }
    void TearDown() override { UnloadJpeg2000Codec(); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = home.Path("work/" + name);
        ImageTest::WriteBytes(path, bytes);
        return path;
    }
    TamoTest::TempHome home;
};

// libpng's test images whose text, calibration, suggested-palette or other chunk
// claims a gigabyte within a file of under 300 bytes.
TEST_F(HostileImages, ChunksClaimingGigabytesCostNothing) {
    const fs::path folder = fs::path(TamoTest::SharedTestData()) / "png/testpngs/crashers";
    TAMO_NEED_SHARED_FOLDER(folder.string());
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("huge_", 0) != 0 || entry.path().extension() != ".png")
            continue;
        ++files;
        const int64_t growth = PeakGrowth([&] { LoadPngImage(entry.path().string()); });
        EXPECT_LT(growth, kSmallFileBudget) << name;
    }
    EXPECT_GE(files, 15);
}

// Headers of a few bytes that ask for pictures of gigabytes are refused, without
// taking the memory first.
TEST_F(HostileImages, TinyFilesCannotAskForHugePictures) {
    const File files[] = {
        {"header.tga", ImageTest::TgaHeader(23170, 23170), LoadTgaImage},
        {"wide.tga", ImageTest::TgaHeader(65535, 4), LoadTgaImage},
        {"flat.j2k", FlatGreyJ2k(8192, 8192), LoadJpeg2000Image},
    };
    for (const File& file : files) {
        const std::string path = Write(file.name, file.bytes);
        std::unique_ptr<Image> image;
        const int64_t growth = PeakGrowth([&] { image = file.load(path); });
        EXPECT_EQ(image, nullptr) << file.name;
        EXPECT_LT(growth, kSmallFileBudget) << file.name;
    }
}

// Up to kMaxPixelsPerFileByte pixels for each byte of the file load, what the file
// lacks as 0; a pixel more is refused.
TEST_F(HostileImages, PicturesUpToTheFactorLoad) {
    // 18 bytes admit 18 x 1024 = 18432 = 144 x 128 pixels; 102 bytes admit 104448,
    // above 320 x 320.
    static_assert(kMaxPixelsPerFileByte == 1024);
    struct Admitted {
        File file;
        int width;
        int height;
        uint32_t pixel;
    } admitted[] = {
        {{"bare.tga", ImageTest::TgaHeader(144, 128), LoadTgaImage}, 144, 128, 0},
        {{"flat.j2k", FlatGreyJ2k(320, 320), LoadJpeg2000Image}, 320, 320, 0xFF808080},
    };
    for (const Admitted& c : admitted) {
        SCOPED_TRACE(c.file.name);
        std::unique_ptr<Image> image = c.file.load(Write(c.file.name, c.file.bytes));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->PixelWidth(), c.width);
        ASSERT_EQ(image->PixelHeight(), c.height);
        const uint32_t* p = image->PixelData();
        EXPECT_EQ(std::count(p, p + c.width * c.height, c.pixel), c.width * c.height);
    }
    const File refused[] = {
        {"bare.tga", ImageTest::TgaHeader(145, 128), LoadTgaImage},
        {"bare.tga", ImageTest::TgaHeader(18433, 1), LoadTgaImage},
        {"flat.j2k", FlatGreyJ2k(330, 330), LoadJpeg2000Image},
    };
    for (const File& file : refused)
        EXPECT_EQ(file.load(Write(file.name, file.bytes)), nullptr) << file.name;
}

}  // namespace
}  // namespace Tamo::ImageLib
