// The JPEG 2000 codec library through its exported entry points, bound by the
// decorated names the image loader uses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/modules/j2k/J2kCodecApi.h"
#include "platform/system/Module.h"
#include "tests/support/TempHome.h"

namespace {

// The pointers lead into the loaded library, so the module is kept beside them for as long as they
// may be called.
struct Codec {
    std::unique_ptr<Platform::Module> module;
    J2K_getVersion_t getVersion;
    J2K_OpenCustom_t openCustom;
    J2K_OpenFile_t openFile;
    J2K_Close_t close;
    J2K_GetInfo_t getInfo;
    J2K_GetResolutionDimensions_t dimensions;
    J2K_Decode_t decode;
    J2K_getLastError_t lastError;
    J2K_getErrorStr_t errorStr;
};

template <typename F>
void Bind(const Platform::Module& m, const char* name, F& into) {
    // The cast checks nothing: the name and the pointer type passed in must belong together, or
    // the call goes wrong at run time.
    into = reinterpret_cast<F>(m.Find(name));
    // ASSERT_NE needs a function returning void, hence the out parameter. On failure it leaves
    // only Bind, and SetUp carries on with the next name, but gtest does not run the test body
    // after a fatal failure in SetUp.
    ASSERT_NE(into, nullptr) << name;
}

class J2kCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
        c.module = Platform::Module::Load("j2k-codec.dll");
        ASSERT_NE(c.module, nullptr);
        // The number after the @ is the size of the arguments in bytes under the 32-bit stdcall
        // convention: Decode takes five of 4 bytes, so @20.
        Bind(*c.module, "_J2K_getVersion@0", c.getVersion);
        Bind(*c.module, "_J2K_OpenCustom@8", c.openCustom);
        Bind(*c.module, "_J2K_OpenFile@4", c.openFile);
        Bind(*c.module, "_J2K_Close@4", c.close);
        Bind(*c.module, "_J2K_GetInfo@16", c.getInfo);
        Bind(*c.module, "_J2K_GetResolutionDimensions@16", c.dimensions);
        Bind(*c.module, "_J2K_Decode@20", c.decode);
        Bind(*c.module, "_J2K_getLastError@0", c.lastError);
        Bind(*c.module, "_J2K_getErrorStr@4", c.errorStr);
    }

    // A lossless file made by opj_compress from a PNM of the given kind; skips the
    // test when the tool is missing.
    std::string Make(const std::string& name, int width, int height, bool grey, int maxValue,
                     const std::string& extra = "-n 2") {
        // A helper that returns a value cannot skip the test itself. It returns an empty path,
        // also when the compression fails, and the caller does the skipping.
        if (std::system("command -v opj_compress >/dev/null 2>&1") != 0)
            return {};
        std::string pnm = home.Path("work/" + name + (grey ? ".pgm" : ".ppm"));
        std::ofstream out(pnm, std::ios::binary);
        out << (grey ? "P5\n" : "P6\n") << width << " " << height << "\n" << maxValue << "\n";
        const int channels = grey ? 1 : 3;
        for (int i = 0; i < width * height * channels; ++i) {
            // Tests recompute this formula to know what to expect. With maxValue 255, sample 7 is
            // 259 % 256 = 3.
            int v = (i * 37) % (maxValue + 1);
            // PNM stores samples above 255 in two bytes, high byte first: 259 is written as 1, 3.
            if (maxValue > 255)
                out.put(static_cast<char>(v >> 8));
            out.put(static_cast<char>(v));
        }
        // Closing flushes the stream, so the tool started next finds the whole picture on disk.
        out.close();
        std::string file = home.Path("work/" + name);
        std::string command =
            "opj_compress -i '" + pnm + "' -o '" + file + "' " + extra + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }

    TamoTest::TempHome home;
    Codec c;
};

TEST_F(J2kCodecTest, VersionAndErrorTexts) {
    EXPECT_GE(c.getVersion(), J2K_MIN_VERSION);
    std::set<std::string> texts;
    for (int code = 0; code < J2K_ERR_COUNT; ++code)
        texts.insert(c.errorStr(code));
    // A set drops duplicates, so the full count means that each code has a text of its own. The
    // next check then wants one shared text for codes outside the range on either side.
    EXPECT_EQ(texts.size(), size_t(J2K_ERR_COUNT));
    EXPECT_STREQ(c.errorStr(-1), c.errorStr(J2K_ERR_COUNT));
}

// Options, buffer and pitch are checked; decoding writes B, G, R, A rows pitch apart
// and leaves the bytes between rows alone.
TEST_F(J2kCodecTest, DecodeChecksItsArguments) {
    std::string file = Make("g.j2k", 9, 5, true, 255);
    if (file.empty())
        GTEST_SKIP() << "opj_compress is not installed";
    J2K_Image* image = c.openFile(file.c_str());
    ASSERT_NE(image, nullptr) << c.errorStr(c.lastError());
    int w = 0, h = 0, n = 0;
    ASSERT_EQ(c.getInfo(image, &w, &h, &n), 0);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(n, 1);

    // Each row has 36 bytes of pixels and 8 of padding, 44 in all. The 0xEE filling shows whether
    // the padding was written.
    const int pitch = 9 * 4 + 8;
    std::vector<unsigned char> buffer(pitch * 5, 0xEE);
    // Option order is free and an empty string is accepted, but an unknown key, an empty item or a
    // missing value is refused. The last row needs no padding, so 4 * 44 + 36 = 212 bytes hold the
    // picture and the size case offers one less. The pitch case is one byte short of a 36-byte
    // row.
    struct Case {
        const char* options;
        int size;
        int pitch;
        int error;
    } cases[] = {
        {"bpp=4,rl=0", int(buffer.size()), pitch, J2K_OK},
        {"rl=0,bpp=4", int(buffer.size()), pitch, J2K_OK},
        {"", int(buffer.size()), pitch, J2K_OK},
        {"bpp=3,rl=0", int(buffer.size()), pitch, J2K_ERR_OPTIONS},
        {"bpp=4,rl=x", int(buffer.size()), pitch, J2K_ERR_OPTIONS},
        {"bpp=4,quality=9", int(buffer.size()), pitch, J2K_ERR_OPTIONS},
        {"bpp=4,,rl=0", int(buffer.size()), pitch, J2K_ERR_OPTIONS},
        {"bpp", int(buffer.size()), pitch, J2K_ERR_OPTIONS},
        {"bpp=4,rl=40", int(buffer.size()), pitch, J2K_ERR_RESOLUTION},
        {"bpp=4,rl=0", pitch * 4 + 9 * 4 - 1, pitch, J2K_ERR_BUFFER},
        {"bpp=4,rl=0", int(buffer.size()), 9 * 4 - 1, J2K_ERR_BUFFER},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.options);
        EXPECT_EQ(c.decode(image, buffer.data(), k.size, k.options, k.pitch), k.error);
        EXPECT_EQ(c.lastError(), k.error);
    }
    // The successful cases ran first, so this also shows that the refused calls after them left
    // the picture alone.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 9; ++x) {
            const unsigned char* p = &buffer[y * pitch + x * 4];
            // The grey value goes into all three colour bytes: row 1, column 0 is sample 9, so 333
            // % 256 = 77.
            const unsigned char v = static_cast<unsigned char>(((y * 9 + x) * 37) % 256);
            EXPECT_EQ(p[0], v);
            EXPECT_EQ(p[1], v);
            EXPECT_EQ(p[2], v);
            EXPECT_EQ(p[3], 0xFF);
        }
        for (int i = 36; i < pitch && y < 4; ++i)
            EXPECT_EQ(buffer[y * pitch + i], 0xEE);
    }
    EXPECT_EQ(c.close(image), 0);
}

TEST_F(J2kCodecTest, ResolutionLevels) {
    std::string file = Make("rgb.jp2", 33, 17, false, 255, "-n 3");
    if (file.empty())
        GTEST_SKIP() << "opj_compress is not installed";
    J2K_Image* image = c.openFile(file.c_str());
    ASSERT_NE(image, nullptr);
    // Each level halves the size, rounding up: 33 by 17, then 17 by 9, then 9 by 5. The file is
    // made with three resolutions, so level 3 does not exist.
    struct Case {
        int level, width, height, error;
    } cases[] = {{0, 33, 17, 0}, {1, 17, 9, 0}, {2, 9, 5, 0}, {3, 0, 0, J2K_ERR_RESOLUTION}};
    for (const Case& k : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(c.dimensions(image, k.level, &w, &h), k.error) << k.level;
        if (k.error)
            continue;
        EXPECT_EQ(w, k.width);
        EXPECT_EQ(h, k.height);
        // Rows are packed without padding here, so the buffer is exactly as large as the level
        // needs.
        std::vector<unsigned char> buffer(size_t(w) * h * 4);
        std::string options = "bpp=4,rl=" + std::to_string(k.level);
        EXPECT_EQ(c.decode(image, buffer.data(), int(buffer.size()), options.c_str(), w * 4), 0)
            << k.level;
    }
    c.close(image);
}

// 16-bit samples are scaled to 8 with rounding.
TEST_F(J2kCodecTest, SixteenBitSamplesAreScaled) {
    std::string file = Make("g16.j2k", 7, 3, true, 65535);
    if (file.empty())
        GTEST_SKIP() << "opj_compress is not installed";
    J2K_Image* image = c.openFile(file.c_str());
    ASSERT_NE(image, nullptr);
    std::vector<unsigned char> buffer(7 * 3 * 4);
    ASSERT_EQ(c.decode(image, buffer.data(), int(buffer.size()), "bpp=4,rl=0", 28), 0);
    for (int i = 0; i < 21; ++i) {
        const int v = (i * 37) % 65536;
        // Adding half the divisor rounds to nearest: sample 4 is 148, and (37740 + 32767) / 65535
        // gives 1, where plain division would give 0.
        EXPECT_EQ(buffer[i * 4], (v * 255 + 32767) / 65535) << i;
    }
    c.close(image);
}

// Colour pictures come out as blue, green, red and alpha bytes, alpha 0xFF where the
// file has none, on every row.
TEST_F(J2kCodecTest, ColourAndAlphaComponentsInPlace) {
    if (std::system("command -v opj_compress >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "opj_compress is not installed";
    const int width = 6, height = 3;
    // The channel step gives each component of a pixel its own value, so swapped channels show up:
    // pixel 1 is 41, 108, 175, 242.
    auto sample = [](int pixel, int channel) { return (pixel * 41 + channel * 67) % 256; };
    for (const int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        // PAM is used because the PGM and PPM files written by Make have no room for an alpha
        // channel.
        const std::string pam = home.Path("work/c.pam");
        std::ofstream out(pam, std::ios::binary);
        out << "P7\nWIDTH " << width << "\nHEIGHT " << height << "\nDEPTH " << channels
            << "\nMAXVAL 255\nTUPLTYPE " << (channels == 4 ? "RGB_ALPHA" : "RGB") << "\nENDHDR\n";
        for (int i = 0; i < width * height; ++i) {
            for (int channel = 0; channel < channels; ++channel)
                out.put(static_cast<char>(sample(i, channel)));
        }
        out.close();
        const std::string file = home.Path("work/c.j2k");
        // The tool was found above, so a failing run counts as an error here instead of a skip.
        ASSERT_EQ(
            std::system(
                ("opj_compress -i '" + pam + "' -o '" + file + "' -n 2 >/dev/null 2>&1").c_str()),
            0);
        J2K_Image* image = c.openFile(file.c_str());
        ASSERT_NE(image, nullptr) << c.errorStr(c.lastError());
        std::vector<unsigned char> buffer(width * height * 4);
        ASSERT_EQ(c.decode(image, buffer.data(), int(buffer.size()), "bpp=4", width * 4), 0);
        for (int i = 0; i < width * height; ++i) {
            const unsigned char* p = &buffer[i * 4];
            // The file's order is red, green, blue, so bytes 0 and 2 are swapped against it: pixel
            // 1 comes out as 175, 108, 41.
            EXPECT_EQ(p[0], sample(i, 2)) << i;
            EXPECT_EQ(p[1], sample(i, 1)) << i;
            EXPECT_EQ(p[2], sample(i, 0)) << i;
            EXPECT_EQ(p[3], channels == 4 ? sample(i, 3) : 0xFF) << i;
        }
        c.close(image);
    }
}

// A stream held in memory for the library's callbacks. It counts its closes, so a test can tell a
// stream left open or closed twice.
struct Source {
    std::vector<unsigned char> bytes;
    size_t at = 0;
    int closes = 0;
    bool endless = false;
};

int SourceSeek(void* user, int offset) {
    static_cast<Source*>(user)->at = size_t(offset);
    return 0;
}
int SourceRead(void* buffer, int size, void* user) {
    auto* s = static_cast<Source*>(user);
    // Each read is filled completely and the position does not move, so the end never comes and
    // the library has to stop on its own.
    if (s->endless) {
        std::memset(buffer, 0, size_t(size));
        return size;
    }
    // The inner min keeps the unsigned subtraction from wrapping when the position is past the
    // end. With 100 bytes, a read of 64 at 90 gives 10, and at 150 it gives 0.
    size_t n = std::min(size_t(size), s->bytes.size() - std::min(s->at, s->bytes.size()));
    std::memcpy(buffer, s->bytes.data() + s->at, n);
    s->at += n;
    return int(n);
}
void SourceClose(void* user) {
    ++static_cast<Source*>(user)->closes;
}
// The order has to follow the fields of J2K_Callbacks: seek, read, close.
const J2K_Callbacks kSource = {SourceSeek, SourceRead, SourceClose};

// The custom stream is read whole, by magic, and closed once; what is not JPEG 2000,
// is too long or has components the library refuses is an error, per thread.
TEST_F(J2kCodecTest, CustomStreams) {
    Source garbage;
    garbage.bytes.assign(100, 0x42);
    EXPECT_EQ(c.openCustom(&garbage, &kSource), nullptr);
    EXPECT_EQ(c.lastError(), J2K_ERR_FORMAT);
    // A refused stream is closed as well, so the caller must not close it again after a failed
    // open.
    EXPECT_EQ(garbage.closes, 1);

    Source endless;
    endless.endless = true;
    EXPECT_EQ(c.openCustom(&endless, &kSource), nullptr);
    EXPECT_EQ(c.lastError(), J2K_ERR_READ);
    EXPECT_EQ(endless.closes, 1);

    // Another thread's failure is its own.
    int other = -1;
    // The new thread first sees no error, then causes a format error of its own. This thread must
    // still report the read error from the endless stream, and the different codes tell the two
    // apart. The join makes it valid to read other afterwards.
    std::thread([&] {
        other = c.lastError();
        c.openCustom(&garbage, &kSource);
    }).join();
    EXPECT_EQ(other, J2K_OK);
    EXPECT_EQ(c.lastError(), J2K_ERR_READ);

    std::string file = Make("g.jp2", 5, 4, true, 255);
    if (file.empty())
        GTEST_SKIP() << "opj_compress is not installed";
    std::ifstream in(file, std::ios::binary);
    Source good;
    good.bytes.assign(std::istreambuf_iterator<char>(in), {});
    good.at = 77;  // the library seeks to the start itself
    J2K_Image* image = c.openCustom(&good, &kSource);
    ASSERT_NE(image, nullptr) << c.errorStr(c.lastError());
    // The close has already happened while the image is still open, so decoding cannot depend on
    // the source any more.
    EXPECT_EQ(good.closes, 1);
    // A successful open clears the read error left on this thread.
    EXPECT_EQ(c.lastError(), J2K_OK);
    c.close(image);

    // Grey with alpha has two components: refused.
    std::string pam = home.Path("work/ga.pam");
    std::ofstream out(pam, std::ios::binary);
    out << "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n";
    // Two by two pixels with two channels make 8 bytes.
    out << std::string(8, '\x7F');
    out.close();
    std::string two = home.Path("work/ga.j2k");
    ASSERT_EQ(std::system(
                  ("opj_compress -i '" + pam + "' -o '" + two + "' -n 2 >/dev/null 2>&1").c_str()),
              0);
    EXPECT_EQ(c.openFile(two.c_str()), nullptr);
    EXPECT_EQ(c.lastError(), J2K_ERR_UNSUPPORTED);
}

}  // namespace
