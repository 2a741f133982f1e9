#pragma once
// Image file loading: .png, .gif, .tga, .jpg, .j2k and .jp2 files, read through the
// archive-aware file functions, become plain arrays of 0xAARRGGBB pixels. Alpha may
// come from a companion image ("_name" or "name_") whose blue channel is the alpha.
//
// The JPEG 2000 decoder is a library in the program folder, loaded once for the
// process and bound on the first JPEG 2000 load.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace Tamo {

struct ArchiveFileHandle;

// The colour (0xRRGGBB) given to an image made from an alpha image alone. The
// resource manager changes it around its own loads; white until then.
extern std::atomic<uint32_t> gAlphaComposeColor;

// Loads "j2k-codec.dll" from the program folder and keeps it for the process; when
// the library is absent nothing is kept and nothing is reported. A codec already
// loaded stays.
void LoadJpeg2000Codec();
// Frees the codec library when one is held and forgets it and its bound entry
// points; otherwise nothing.
void UnloadJpeg2000Codec();
bool IsJpeg2000CodecLoaded();

namespace ImageLib {

struct PixelFree {
    void operator()(uint32_t* bits) const { std::free(bits); }
};
// Zero-filled at allocation, so whatever a damaged file does not supply is 0.
using PixelBuffer = std::unique_ptr<uint32_t[], PixelFree>;

// Width x height pixels, zeroed; null when either is not positive, when
// width x height x 4 exceeds INT_MAX or the pixel limit, or when memory runs out.
PixelBuffer AllocatePixels(int width, int height);

// A header may claim far more pixels than its file could describe: an 18-byte TGA
// header asks for 2 GiB of zeros, a JPEG 2000 codestream of about a hundred bytes
// for a flat 8192 x 8192 picture that takes seconds and a gigabyte to decode. A
// decoder that keeps the pixels a short file lacks (as 0) gets at most this many
// pixels for each byte of its file. It is generous for real pictures: an
// uncompressed TGA holds a quarter of a pixel a byte and its run-length form at
// most 64; JPEG 2000 photographs and drawings squeezed to a lossy 1000:1 come to
// about 170. Only pictures of one flat colour compress further, and none of ours is
// large and flat.
constexpr int64_t kMaxPixelsPerFileByte = 1024;

// AllocatePixels for a picture read from file, also null when width x height
// exceeds the file's length in bytes times kMaxPixelsPerFileByte. The file's
// position is kept.
PixelBuffer AllocatePixelsForFile(int width, int height, ArchiveFileHandle* file);

// Damaged headers may ask for pictures of up to 2 GiB; fuzzing lowers the bound so
// that such inputs are refused instead of exhausting its memory limit. Pixels, not
// bytes; the default admits everything AllocatePixels otherwise allows.
void SetMaxImagePixels(int64_t pixels);

// A decoded picture: rows top to bottom, each pixel 0xAARRGGBB (blue, green, red,
// alpha in memory order). The caller of LoadImageFile owns it.
class Image {
public:
    Image(int width, int height, PixelBuffer bits);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int PixelWidth() const { return mWidth; }
    int PixelHeight() const { return mHeight; }
    uint32_t* PixelData() { return mBits.get(); }
    const uint32_t* PixelData() const { return mBits.get(); }

private:
    int mWidth;
    int mHeight;
    PixelBuffer mBits;
};

// Gives each of count words the blue byte of the matching alpha word as its alpha:
// how every alpha companion and alpha grid is merged.
void TakeAlphaFromBlue(uint32_t* bits, const uint32_t* alphaBits, std::size_t count);

// Decodes path by its extension (the text from the last '.' behind the last '\' or
// '/'); with none, tries .png, .gif, .tga, .jpg, .j2k and .jp2 in that order. An
// alphaImage given is merged and stays the caller's; otherwise, with lookForAlpha,
// "_name" and then "name_" are tried as the alpha companion. A companion of another
// size is not merged. When only the alpha image exists, the result is a new image
// of gAlphaComposeColor carrying its blue channel as alpha. Null when nothing
// decodes.
std::unique_ptr<Image> LoadImageFile(const std::string& path, bool lookForAlpha = true,
                                     const Image* alphaImage = nullptr);

// The decoders. Each opens path with OpenArchiveFile, closes it before returning and
// gives null, with nothing left allocated, when the file is refused or damaged.
std::unique_ptr<Image> LoadPngImage(const std::string& path);
std::unique_ptr<Image> LoadGifImage(const std::string& path);
std::unique_ptr<Image> LoadTgaImage(const std::string& path);
std::unique_ptr<Image> LoadJpegImage(const std::string& path);
std::unique_ptr<Image> LoadJpeg2000Image(const std::string& path);

// Reads one GIF data sub-block: its length byte (0 at the end of the file), then
// that many bytes into buffer (256 bytes). Returns the length; a sub-block cut
// short by the end of the file counts as the bytes that were there.
int ReadGifSubBlock(ArchiveFileHandle* file, uint8_t* buffer);

}  // namespace ImageLib
}  // namespace Tamo
