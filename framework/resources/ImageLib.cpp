/*
 * Picks decoders for a path from a table and combines the colour picture with an optional alpha
 * picture. LoadImageFile decodes the colour first, then looks for a companion by calling itself
 * with the lookup turned off, and finally merges the two or builds a picture from the alpha alone.
 * The allocation functions bound a canvas before its memory is requested. The pixel limit and the
 * compose colour are process-wide atomics, read at the moment of use.
 */
#include "framework/resources/ImageLib.h"

#include <strings.h>
#include <climits>
#include <cstdio>
#include <cstring>

#include "framework/resources/PakInterface.h"

namespace Tamo {

std::atomic<uint32_t> gAlphaComposeColor{0xFFFFFF};

namespace ImageLib {

namespace {

// Starts equal to the fixed ceiling in AllocatePixels, so it has an effect only once lowered; a
// larger value lifts nothing.
std::atomic<int64_t> gMaxImagePixels{INT_MAX / 4};

struct Decoder {
    const char* extension;
    std::unique_ptr<Image> (*load)(const std::string& path);
};

// The order matters: a name without extension takes the first that decodes.
constexpr Decoder kDecoders[] = {
    {".png", LoadPngImage},  {".gif", LoadGifImage},      {".tga", LoadTgaImage},
    {".jpg", LoadJpegImage}, {".j2k", LoadJpeg2000Image}, {".jp2", LoadJpeg2000Image},
};

// The position of the last '\' or '/', or npos.
std::string::size_type LastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

// The extension is matched without regard to case, but the file is opened with the table's
// spelling: "a.PNG" opens "a.png". An extension not in the table gives null without opening
// anything.
std::unique_ptr<Image> LoadColourImage(const std::string& path) {
    std::string::size_type dot = path.rfind('.');
    std::string::size_type separator = LastSeparator(path);
    std::string extension;
    std::string base = path;
    // A dot inside a folder name is no extension: "v1.2/logo" keeps its whole path as base and
    // tries each decoder in turn.
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
        extension = path.substr(dot);
        base = path.substr(0, dot);
    }
    for (const Decoder& decoder : kDecoders) {
        if (!extension.empty() && strcasecmp(extension.c_str(), decoder.extension) != 0)
            continue;
        if (std::unique_ptr<Image> image = decoder.load(base + decoder.extension))
            return image;
    }
    return nullptr;
}

// For "img/a" this tries "img/_a", then "img/a_". Passing false for lookForAlpha keeps a companion
// from searching for its own companion, which would recurse without end.
std::unique_ptr<Image> FindAlphaCompanion(const std::string& path) {
    std::string::size_type separator = LastSeparator(path);
    std::string::size_type nameStart = separator == std::string::npos ? 0 : separator + 1;
    std::string before = path.substr(0, nameStart) + "_" + path.substr(nameStart);
    if (std::unique_ptr<Image> found = LoadImageFile(before, false, nullptr))
        return found;
    return LoadImageFile(path + "_", false, nullptr);
}

std::size_t PixelCount(const Image& image) {
    return static_cast<std::size_t>(image.PixelWidth()) *
           static_cast<std::size_t>(image.PixelHeight());
}

}  // namespace

PixelBuffer AllocatePixels(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    // Widened before multiplying, since 65536 x 65536 would overflow an int and slip past the
    // limit.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (pixels > INT_MAX / 4 || pixels > gMaxImagePixels.load(std::memory_order_relaxed))
        return nullptr;
    return PixelBuffer(static_cast<uint32_t*>(std::calloc(static_cast<std::size_t>(pixels), 4)));
}

// Measures the file by seeking to its end, then returns to where the decoder was reading. An
// 18-byte file allows 18 x 1024 = 18432 pixels, so 128 x 144 just passes.
PixelBuffer AllocatePixelsForFile(int width, int height, ArchiveFileHandle* file) {
    const int32_t position = TellArchiveFile(file);
    int64_t fileBytes = INT32_MAX;  // too long to tell: only AllocatePixels' limit holds
    if (position >= 0 && SeekArchiveFile(file, 0, SEEK_END) == 0) {
        const int32_t end = TellArchiveFile(file);
        if (end >= 0)
            fileBytes = end;
        SeekArchiveFile(file, position, SEEK_SET);
    }
    if (width > 0 && height > 0 &&
        static_cast<int64_t>(width) * height > fileBytes * kMaxPixelsPerFileByte)
        return nullptr;
    return AllocatePixels(width, height);
}

void SetMaxImagePixels(int64_t pixels) {
    gMaxImagePixels.store(pixels, std::memory_order_relaxed);
}

Image::Image(int width, int height, PixelBuffer bits)
    : mWidth(width), mHeight(height), mBits(std::move(bits)) {}

Image::~Image() = default;

void TakeAlphaFromBlue(uint32_t* bits, const uint32_t* alphaBits, std::size_t count) {
    // The shift drops all but the low byte: an alpha word 0xFF123480 contributes 0x80000000.
    for (std::size_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0x00FFFFFF) | (alphaBits[i] << 24);
}

std::unique_ptr<Image> LoadImageFile(const std::string& path, bool lookForAlpha,
                                     const Image* alphaImage) {
    std::unique_ptr<Image> colour = LoadColourImage(path);

    std::unique_ptr<Image> found;
    const Image* alpha = alphaImage;
    if (!alpha && lookForAlpha) {
        found = FindAlphaCompanion(path);
        alpha = found.get();
    }

    if (colour) {
        // Equal dimensions also keep the merge inside both arrays, as one count serves for both.
        if (alpha && alpha->PixelWidth() == colour->PixelWidth() &&
            alpha->PixelHeight() == colour->PixelHeight()) {
            TakeAlphaFromBlue(colour->PixelData(), alpha->PixelData(), PixelCount(*colour));
        }
        return colour;
    }
    if (!alpha)
        return nullptr;

    // The caller keeps an alpha image it gave us, so the result is always a new one.
    std::unique_ptr<Image> result = std::move(found);
    // A companion found here is ours and is rewritten in place; only the caller's image needs
    // copying.
    if (!result) {
        PixelBuffer bits = AllocatePixels(alpha->PixelWidth(), alpha->PixelHeight());
        if (!bits)
            return nullptr;
        std::memcpy(bits.get(), alpha->PixelData(), PixelCount(*alpha) * 4);
        result =
            std::make_unique<Image>(alpha->PixelWidth(), alpha->PixelHeight(), std::move(bits));
    }
    // Read once, so the whole picture gets one colour even if another thread changes it meanwhile.
    // With white, a blue byte of 0x40 becomes 0x40FFFFFF.
    const uint32_t fill = gAlphaComposeColor.load(std::memory_order_relaxed) & 0x00FFFFFF;
    uint32_t* bits = result->PixelData();
    for (std::size_t i = 0, n = PixelCount(*result); i < n; ++i)
        bits[i] = (bits[i] << 24) | fill;
    return result;
}

}  // namespace ImageLib
}  // namespace Tamo
