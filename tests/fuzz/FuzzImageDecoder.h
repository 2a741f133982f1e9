#pragma once
// The body every image-decoder fuzz target shares. Image files come from archives
// and disk and may be damaged: decoding must never read or write out of bounds,
// leak, or hand back a picture of the wrong size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/resources/ImageLib.h"

namespace TamoFuzz {

using Decoder = std::unique_ptr<Tamo::ImageLib::Image> (*)(const std::string& path);

inline int FuzzImageDecoder(const uint8_t* data, size_t size, const char* extension,
                            Decoder decode) {
    static const std::string path = [extension] {
        // Headers may ask for 2 GiB of pixels; that is refused, not fuzzed.
        Tamo::ImageLib::SetMaxImagePixels(16 * 1024 * 1024);
        return "/tmp/tamo-fuzz-" + std::to_string(getpid()) + extension;
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::unique_ptr<Tamo::ImageLib::Image> image = decode(path);
    if (image) {
        if (image->PixelWidth() <= 0 || image->PixelHeight() <= 0 || !image->PixelData())
            std::abort();
        // Touch every pixel so that a short buffer shows.
        volatile uint32_t sum = 0;
        const uint32_t* bits = image->PixelData();
        for (size_t i = 0, n = size_t(image->PixelWidth()) * image->PixelHeight(); i < n; ++i)
            sum = sum + bits[i];
    }
    return 0;
}

}  // namespace TamoFuzz
