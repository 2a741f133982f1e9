// The decoders against outside references: libpng's own whole-picture read for PNG
// files made by others (PngSuite, libpng's test images and crashers, and damaged
// copies), ImageMagick's decode for JPEG, GIF and TGA files it wrote, and the source
// pixels of lossless JPEG 2000 files written by opj_compress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "framework/resources/ArchiveFormat.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/PakInterface.h"
#include "platform/system/Module.h"
#include "tests/framework/resources/ImageFixtures.h"
#include "tests/support/TempHome.h"

namespace Tamo::ImageLib {
namespace {

namespace fs = std::filesystem;
using ImageTest::Picture;

// Takes the loader's result by value, so the image is freed on return and only the copied pixels
// live on. A null result becomes nullopt, which lets a refusal by our decoder be compared with a
// refusal by the reference.
std::optional<Picture> Ours(std::unique_ptr<Image> image) {
    if (!image)
        return std::nullopt;
    const uint32_t* p = image->PixelData();
    return Picture{
        image->PixelWidth(), image->PixelHeight(),
        std::vector<uint32_t>(p, p + size_t(image->PixelWidth()) * image->PixelHeight())};
}

std::string Describe(const std::optional<Picture>& p) {
    return p ? std::to_string(p->width) + "x" + std::to_string(p->height) : "refused";
}

// Where two pictures first differ, for the failure message.
std::string FirstDifference(const Picture& a, const Picture& b) {
    // Must come before the loop, which indexes b by the length of a. Pictures of 2x3 and 3x2 hold
    // equally many pixels, so the sizes are compared and not just the counts.
    if (a.width != b.width || a.height != b.height)
        return "sizes differ";
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i] != b.pixels[i]) {
            char text[96];
            // The longest text is 53 characters, with a 20-digit index and two 8-digit pixels, so
            // it fits the buffer.
            std::snprintf(text, sizeof text, "pixel %zu: %08X against %08X", i, a.pixels[i],
                          b.pixels[i]);
            return text;
        }
    }
    return "same";
}

// Two refusals count as agreement, so a caller that needs a real decode has to check the reference
// itself. A failed ASSERT here returns from this function only, and the caller's loop goes on to
// its next file.
void ExpectSame(const std::optional<Picture>& ours, const std::optional<Picture>& reference,
                const std::string& what) {
    // Once this holds, testing ours alone is enough to dereference both below.
    ASSERT_EQ(ours.has_value(), reference.has_value())
        << what << ": ours " << Describe(ours) << ", reference " << Describe(reference);
    if (ours) {
        EXPECT_TRUE(*ours == *reference) << what << ": " << FirstDifference(*ours, *reference);
    }
}

// Looks at the folder itself, not at folders inside it, which is why callers name
// png/testpngs/badpal separately. The iterator throws if the folder does not exist.
std::vector<fs::path> PngFiles(const std::string& folder) {
    std::vector<fs::path> files;
    const fs::path root = fs::path(TamoTest::SharedTestData()) / folder;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes each run visit the files, and report failures,
    // in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

// Each file loads as libpng loads it: the same pixels, or refused where libpng
// refuses it. The crashers and damaged files run under the sanitizers as well.
// Returns how many libpng decoded.
int CompareFolders(std::initializer_list<const char*> folders) {
    int decoded = 0;
    for (const char* folder : folders) {
        std::vector<fs::path> files = PngFiles(folder);
        // Without this an empty folder would pass with nothing compared.
        EXPECT_FALSE(files.empty()) << folder;
        for (const fs::path& file : files) {
            std::optional<Picture> reference = ImageTest::ReferencePng(file.string());
            // Adds 1 for a picture and 0 for a refusal.
            decoded += reference.has_value();
            ExpectSame(Ours(LoadPngImage(file.string())), reference, file.string());
        }
    }
    return decoded;
}

// The PNG references live beside the repository, not in it.
class PngConformance : public ::testing::Test {
protected:
    void SetUp() override {
        TAMO_NEED_SHARED_FOLDER(
            (fs::path(TamoTest::SharedTestData()) / "png").lexically_normal().string());
    }
};

TEST_F(PngConformance, MatchesLibpngPixelForPixel) {
    TamoTest::TempHome home;
    // The lower bound counts only files the reference decoded. It catches a run in which both
    // sides refuse nearly everything, which ExpectSame alone would accept.
    EXPECT_GT(CompareFolders({"png/pngsuite", "png/testpngs", "png/testpngs/badpal"}), 150);
}

// Several crashers claim chunks of 1 GiB, which libpng allocates on both sides.
TEST_F(PngConformance, CrashersAsLibpng) {
    TamoTest::TempHome home;
    // The count is dropped, because a refusal on both sides is as good a result here as a decode.
    CompareFolders({"png/testpngs/crashers"});
}

// Damaged copies: cut at points inside every part of the file, and every chunk's CRC
// flipped in turn.
TEST_F(PngConformance, DamagedCopiesMatchLibpng) {
    TamoTest::TempHome home;
    const std::string damaged = home.Path("work/damaged.png");
    for (const fs::path& file : PngFiles("png/pngsuite")) {
        const std::string name = file.filename().string();
        if (name.rfind("basn", 0) != 0 && name.rfind("ibasn", 0) != 0)
            continue;
        const std::vector<uint8_t> bytes = ImageTest::ReadBytes(file.string());
        // A PNG opens with an 8-byte signature and a 25-byte IHDR chunk, so 7 and 8 fall around
        // the end of the signature, 20 inside IHDR, 33 right after it and 40 within the next
        // chunk's type. The closing IEND takes 12 bytes: size - 13 drops it and one byte before
        // it, size - 1 only the last byte of its CRC. The files must be at least 40 bytes long for
        // these cuts to be valid.
        std::vector<size_t> cuts = {
            0, 7, 8, 20, 33, 40, bytes.size() / 2, bytes.size() - 13, bytes.size() - 1};
        for (size_t cut : cuts) {
            ImageTest::WriteBytes(damaged,
                                  std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
            ExpectSame(Ours(LoadPngImage(damaged)), ImageTest::ReferencePng(damaged),
                       name + " cut at " + std::to_string(cut));
        }
        // Walks the chunks from just past the signature. Each has 4 bytes of length, 4 of type,
        // the data and 4 of CRC, hence at least 12. For IHDR, at = 8 and length = 13 put the CRC
        // at 29 and the next chunk at 33.
        for (size_t at = 8; at + 12 <= bytes.size();) {
            // The length is big-endian. Widening each byte before the shift keeps a top byte of
            // 0x80 or more from running into the sign bit of an int.
            const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                                  size_t(bytes[at + 2]) << 8 | bytes[at + 3];
            const size_t crc = at + 8 + length;
            // A length that runs past the end of the file stops the walk before the flip below
            // could write outside the copy.
            if (crc + 4 > bytes.size())
                break;
            // A fresh copy for each chunk, so that exactly one CRC is wrong at a time.
            std::vector<uint8_t> flipped = bytes;
            flipped[crc] ^= 0xFF;
            ImageTest::WriteBytes(damaged, flipped);
            ExpectSame(Ours(LoadPngImage(damaged)), ImageTest::ReferencePng(damaged),
                       name + " CRC flipped at " + std::to_string(crc));
            at = crc + 4;
        }
    }
}

// The same files served from an archive decode as from the disk.
TEST_F(PngConformance, FromAnArchiveAsFromTheDisk) {
    TamoTest::TempHome home;
    std::vector<ArchiveFormat::PackedFile> packed;
    std::vector<fs::path> files = PngFiles("png/pngsuite");
    for (const fs::path& file : files) {
        // The name given here, with its backslash, is the one the loader is later asked for.
        packed.push_back(
            {"suite\\" + file.filename().string(), ImageTest::ReadBytes(file.string()), 0});
    }
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(ArchiveFormat::BuildArchive(packed, archive, &error)) << error;
    ImageTest::WriteBytes(home.Path("work/images.wad"), archive);
    // Static, so that repeating the test in one process reuses the same object instead of making a
    // second one.
    static PakInterface* pak = new PakInterface;
    ASSERT_EQ(GetArchiveInterface(), pak);
    ASSERT_TRUE(pak->AddArchive("images.wad"));
    ASSERT_FALSE(fs::exists(home.Path("work/suite")));
    for (const fs::path& file : files) {
        const std::string inArchive = "suite\\" + file.filename().string();
        // The reference still reads the original file on disk, so the two sides differ in where
        // the bytes come from.
        ExpectSame(Ours(LoadPngImage(inArchive)), ImageTest::ReferencePng(file.string()),
                   inArchive);
    }
}

class MadeByTools : public ::testing::Test {
protected:
    // Writes the two inputs the tests convert. 61x37 is no multiple of 8 or 16, so JPEG blocks at
    // the right and bottom edges are only partly filled: 61 = 7 x 8 + 5 and 37 = 4 x 8 + 5. A skip
    // here keeps the test body from running.
    void SetUp() override {
        if (!ImageTest::HaveTool("convert"))
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        source = home.Path("work/source.png");
        ImageTest::WritePng(source, ImageTest::Pattern(61, 37, true));
        opaque = home.Path("work/opaque.png");
        ImageTest::WritePng(opaque, ImageTest::Pattern(61, 37, false));
    }
    std::string At(const std::string& name) { return home.Path("work/" + name); }
    // Makes name from input with convert's options; compares our decode of it with
    // convert's own.
    void Compare(const std::string& input, const std::string& options, const std::string& name,
                 std::unique_ptr<Image> (*load)(const std::string&)) {
        SCOPED_TRACE(name + ": " + options);
        // The options go in unquoted so that the shell splits them into arguments, and may carry
        // quotes of their own. The extension of name tells convert which format to write.
        ASSERT_TRUE(ImageTest::Run("convert '" + input + "' " + options + " '" + At(name) + "'"));
        std::optional<Picture> reference = ImageTest::ConvertDecode(At(name));
        // Needed because ExpectSame would pass if both decoders refused the file.
        ASSERT_TRUE(reference.has_value());
        ExpectSame(Ours(load(At(name))), reference, name);
    }
    TamoTest::TempHome home;
    std::string source;
    std::string opaque;
};

TEST_F(MadeByTools, JpegMatchesLibjpegTurbo) {
    // The sampling factors set how coarse the colour planes are: 2x2 halves them both ways, 2x1
    // only across, 1x1 not at all. At 61x37 the halved planes have odd edges to round up, 31
    // across and 19 down.
    struct Case {
        const char* name;
        const char* options;
    } cases[] = {
        {"baseline.jpg", "-quality 85"},
        {"progressive.jpg", "-interlace Plane -quality 80"},
        {"grey.jpg", "-colorspace Gray"},
        {"s420.jpg", "-sampling-factor 2x2,1x1,1x1"},
        {"s444.jpg", "-sampling-factor 1x1,1x1,1x1 -quality 95"},
        {"s422.jpg", "-sampling-factor 2x1,1x1,1x1"},
    };
    for (const Case& c : cases)
        Compare(opaque, c.options, c.name, LoadJpegImage);

    // convert cannot write restart markers; libjpeg can, and convert reads them.
    ImageTest::WriteJpegWithRestarts(At("restarts.jpg"), ImageTest::Pattern(61, 37, false), 1);
    const std::vector<uint8_t> bytes = ImageTest::ReadBytes(At("restarts.jpg"));
    // FF DD is the marker that defines the restart interval. Finding it proves the file really
    // uses restarts, so the comparison below is not made on an ordinary JPEG.
    const uint8_t restartMarker[] = {0xFF, 0xDD};
    ASSERT_NE(
        std::search(bytes.begin(), bytes.end(), std::begin(restartMarker), std::end(restartMarker)),
        bytes.end());
    ExpectSame(Ours(LoadJpegImage(At("restarts.jpg"))),
               ImageTest::ConvertDecode(At("restarts.jpg")), "restarts.jpg");
}

TEST_F(MadeByTools, JpegGreyCmykAndTruncation) {
    ASSERT_TRUE(
        ImageTest::Run("convert -size 3x2 xc:'#404040' -colorspace Gray '" + At("flat.jpg") + "'"));
    std::unique_ptr<Image> flat = LoadJpegImage(At("flat.jpg"));
    ASSERT_NE(flat, nullptr);
    // The single grey sample 0x40 is repeated in red, green and blue, under an alpha of 0xFF.
    EXPECT_EQ(flat->PixelData()[0], 0xFF404040u);

    ASSERT_TRUE(
        ImageTest::Run("convert '" + opaque + "' -colorspace CMYK '" + At("cmyk.jpg") + "'"));
    EXPECT_EQ(LoadJpegImage(At("cmyk.jpg")), nullptr);

    ASSERT_TRUE(ImageTest::Run("convert '" + opaque + "' -quality 90 '" + At("whole.jpg") + "'"));
    std::vector<uint8_t> bytes = ImageTest::ReadBytes(At("whole.jpg"));
    // Keeps the headers and part of the picture data. A JPEG cut there still has to load at its
    // full size; the pixels are not compared.
    bytes.resize(bytes.size() * 2 / 3);
    ImageTest::WriteBytes(At("cut.jpg"), bytes);
    std::unique_ptr<Image> cut = LoadJpegImage(At("cut.jpg"));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->PixelWidth(), 61);
    EXPECT_EQ(cut->PixelHeight(), 37);

    ImageTest::WriteBytes(At("empty.jpg"), {});
    EXPECT_EQ(LoadJpegImage(At("empty.jpg")), nullptr);
    // The start-of-image marker and the first byte of another: recognisable as a JPEG, but with no
    // size to make a picture from.
    ImageTest::WriteBytes(At("header.jpg"), {0xFF, 0xD8, 0xFF});
    EXPECT_EQ(LoadJpegImage(At("header.jpg")), nullptr);
}

TEST_F(MadeByTools, GifMatchesImageMagick) {
    // GIF colour tables hold a power of two entries, so the colour limits vary the table and the
    // code width: 7 colours need 8 entries, 200 need 256. The transparent case first thresholds
    // alpha, since a GIF pixel is either opaque or fully transparent.
    struct Case {
        const char* name;
        std::string input;
        const char* options;
    } cases[] = {
        {"plain.gif", opaque, "-colors 200"},
        {"few.gif", opaque, "-colors 7"},
        {"interlaced.gif", opaque, "-colors 64 -interlace GIF"},
        {"transparent.gif", source, "-channel A -threshold 50% +channel -colors 32"},
        {"comment.gif", opaque, "-colors 16 -comment 'made for a test'"},
    };
    for (const Case& c : cases)
        Compare(c.input, c.options, c.name, LoadGifImage);

    // An animation: the first frame, past the looping extension, with its own table.
    ASSERT_TRUE(ImageTest::Run("convert -delay 10 -loop 0 '" + opaque + "' '(' '" + source +
                               "' -negate ')' -colors 50 '" + At("anim.gif") + "'"));
    ExpectSame(Ours(LoadGifImage(At("anim.gif"))), ImageTest::ConvertDecode(At("anim.gif")),
               "anim.gif");
}

TEST_F(MadeByTools, TgaTopLeft32MatchesOthersRefused) {
    Compare(source, "-orient TopLeft -compress none", "top.tga", LoadTgaImage);
    // The header is checked to be sure convert wrote the intended variant. Byte 16 is the bits per
    // pixel; byte 17 is 0x28, that is 0x20 for rows stored from the top plus 8 bits of alpha.
    const std::vector<uint8_t> top = ImageTest::ReadBytes(At("top.tga"));
    ASSERT_GE(top.size(), 18u);
    EXPECT_EQ(top[16], 32);
    EXPECT_EQ(top[17], 0x28);

    ASSERT_TRUE(
        ImageTest::Run("convert '" + source + "' -compress none '" + At("bottom.tga") + "'"));
    // With bit 0x20 clear the rows run from the bottom up, which the loader refuses.
    EXPECT_EQ(ImageTest::ReadBytes(At("bottom.tga"))[17] & 0x20, 0);
    EXPECT_EQ(LoadTgaImage(At("bottom.tga")), nullptr);
    ASSERT_TRUE(ImageTest::Run("convert '" + opaque +
                               "' -alpha off -orient TopLeft -compress none '" + At("rgb.tga") +
                               "'"));
    // 24 bits per pixel, so here the depth and not the row order is the reason for refusal.
    EXPECT_EQ(ImageTest::ReadBytes(At("rgb.tga"))[16], 24);
    EXPECT_EQ(LoadTgaImage(At("rgb.tga")), nullptr);
}

// Lossless files give back the source pixels, alpha forced to 0xFF.
TEST(Jpeg2000Conformance, LosslessFilesGiveTheSourcePixels) {
    if (!ImageTest::HaveTool("opj_compress"))
        GTEST_SKIP() << "opj_compress is not installed";
    TamoTest::TempHome home;
    Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
    LoadJpeg2000Codec();
    ASSERT_TRUE(IsJpeg2000CodecLoaded());

    const Picture rgba = ImageTest::Pattern(45, 29, true);
    Picture grey = rgba;
    // Spreads the low byte over all three colours: 0x5A times 0x010101 is 0x5A5A5A, giving
    // 0xFF5A5A5A.
    for (uint32_t& p : grey.pixels)
        p = 0xFF000000 | (p & 0xFF) * 0x010101;
    Picture opaque = rgba;
    for (uint32_t& p : opaque.pixels)
        p |= 0xFF000000;
    ImageTest::WritePgm(home.Path("work/grey.pgm"), grey);
    ImageTest::WritePpm(home.Path("work/rgb.ppm"), rgba);
    ImageTest::WritePng(home.Path("work/rgba.png"), rgba);

    // The PPM has no alpha to store, and the alpha in the PNG is not expected back, so both are
    // compared with the opaque picture.
    struct Case {
        const char* input;
        const Picture* expected;
    } cases[] = {{"grey.pgm", &grey}, {"rgb.ppm", &opaque}, {"rgba.png", &opaque}};
    for (const Case& c : cases) {
        // A bare codestream and the same kind of data in the JP2 container. The extension is added
        // to the whole input name, as in grey.pgm.j2k, so no two cases share an output file.
        for (const char* extension : {".j2k", ".jp2"}) {
            const std::string out = home.Path("work/" + std::string(c.input) + extension);
            // Compression is lossless unless a rate or quality is given. -n 4 asks for four
            // resolutions, here 45x29, 23x15, 12x8 and 6x4.
            ASSERT_TRUE(ImageTest::Run("opj_compress -i '" +
                                       home.Path("work/" + std::string(c.input)) + "' -o '" + out +
                                       "' -n 4"));
            ExpectSame(Ours(LoadJpeg2000Image(out)), *c.expected, out);
            // Through LoadImageFile, by extension.
            ExpectSame(Ours(LoadImageFile(out, false, nullptr)), *c.expected, out);
        }
    }
    UnloadJpeg2000Codec();
}

}  // namespace
}  // namespace Tamo::ImageLib
