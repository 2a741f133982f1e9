#pragma once
// Picture files for the image loader's tests: written here byte by byte or with
// libpng/libjpeg, made by outside tools, and decoded by references the loader is
// compared with. Pixels are 0xAARRGGBB, rows top to bottom.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ImageTest {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const Picture&) const = default;
};

// A deterministic picture with every channel varying, alpha included.
Picture Pattern(int width, int height, bool withAlpha = true);

void WritePng(const std::string& path, const Picture& picture);
// An uncompressed true-colour TGA of 32 bits, rows from the top.
void WriteTga(const std::string& path, const Picture& picture);
// The 18-byte header of such a TGA (8 alpha bits), with no pixels after it.
std::vector<uint8_t> TgaHeader(int width, int height);
// A baseline JPEG through libjpeg with a restart marker every `restartRows` MCU rows.
void WriteJpegWithRestarts(const std::string& path, const Picture& picture, int restartRows);
// Binary PGM (grey from the blue byte) and PPM files, for opj_compress.
void WritePgm(const std::string& path, const Picture& picture);
void WritePpm(const std::string& path, const Picture& picture);

// libpng's own whole-picture read (png_read_png: expand, scale 16 to 8, grey to RGB,
// BGR, filler 0xFF) from the disk; nothing when libpng refuses the file.
std::optional<Picture> ReferencePng(const std::string& path);

// Whether an outside program can be run.
bool HaveTool(const std::string& name);
// Runs a shell command line; true when it exits with 0.
bool Run(const std::string& command);
// ImageMagick's decode of a file's first frame (convert F[0] -depth 8 rgba:-).
std::optional<Picture> ConvertDecode(const std::string& path);

// GIF pieces.
struct GifImage {
    int width = 0;
    int height = 0;
    // Indices in the order the file stores them (pass order when interlaced).
    std::vector<uint8_t> indices;
    // Explicit LZW codes; when empty, the indices are coded as literals.
    std::vector<int> codes;
    int minimumCodeSize = 8;
    bool interlaced = false;
    // RGB entries (0xRRGGBB); the count must be a power of two from 2 to 256.
    std::vector<uint32_t> localTable;
};

struct GifFile {
    std::string signature = "GIF89a";
    std::vector<uint32_t> globalTable;
    // Raw bytes placed between the screen descriptor and the image.
    std::vector<uint8_t> beforeImage;
    GifImage image;
    bool trailer = true;
};

// A graphic control extension; transparency set when index >= 0.
std::vector<uint8_t> GraphicControl(int transparentIndex);
// An extension with the given label and data, cut into sub-blocks.
std::vector<uint8_t> Extension(uint8_t label, const std::vector<uint8_t>& data);
// LZW codes packed as a GIF decoder reads them (code widths follow the table), cut
// into sub-blocks and ended by an empty one.
std::vector<uint8_t> PackCodes(int minimumCodeSize, const std::vector<int>& codes);
std::vector<uint8_t> BuildGif(const GifFile& gif);

// Bytes of a whole file.
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace ImageTest
