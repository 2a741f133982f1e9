// TGA files: only uncompressed true-colour pictures of 32 bits a pixel with eight
// alpha bits and rows stored from the top (descriptor 0x28), the form our tools
// write. Their pixels are blue, green, red, alpha already, as we keep them.
#include <cstdint>

#include "framework/resources/ImageFile.h"
#include "framework/resources/ImageLib.h"

namespace Tamo::ImageLib {

namespace {

constexpr int kTgaHeaderBytes = 18;
constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kTopLeftWithAlpha8 = 0x28;

uint16_t Little16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// Steps over count bytes by reading them: archive entries and disk files alike, and
// a file that ends early simply ends the skip.
void Skip(ArchiveFileHandle* file, std::size_t count) {
    uint8_t scratch[1024];
    while (count > 0) {
        std::size_t step = count < sizeof scratch ? count : sizeof scratch;
        if (ReadArchiveFile(scratch, 1, step, file) != step)
            return;
        count -= step;
    }
}

}  // namespace

std::unique_ptr<Image> LoadTgaImage(const std::string& path) {
    ImageFile file = OpenImageFile(path);
    if (!file)
        return nullptr;
    uint8_t header[kTgaHeaderBytes];
    if (ReadArchiveFile(header, 1, sizeof header, file.get()) != sizeof header)
        return nullptr;
    const uint8_t idLength = header[0];
    const uint8_t colourMapType = header[1];
    const uint8_t imageType = header[2];
    const uint16_t colourMapLength = Little16(header + 5);
    const uint8_t colourMapEntryBits = header[7];
    const int width = Little16(header + 12);
    const int height = Little16(header + 14);
    const uint8_t depth = header[16];
    const uint8_t descriptor = header[17];
    if (imageType != kTrueColour || depth != 32 || descriptor != kTopLeftWithAlpha8)
        return nullptr;

    Skip(file.get(), idLength);
    if (colourMapType == 1)
        Skip(file.get(), std::size_t{colourMapLength} * ((colourMapEntryBits + 7u) / 8u));

    // Bytes the file does not have stay 0, but a picture far larger than the file is
    // refused: a bare header would otherwise be gigabytes of zeros.
    PixelBuffer pixels = AllocatePixelsForFile(width, height, file.get());
    if (!pixels)
        return nullptr;
    // Read bytewise so that a last pixel cut short keeps what it has, from an archive
    // as from the disk.
    ReadArchiveFile(pixels.get(), 1, static_cast<std::size_t>(width) * height * 4, file.get());
    return std::make_unique<Image>(width, height, std::move(pixels));
}

}  // namespace Tamo::ImageLib
