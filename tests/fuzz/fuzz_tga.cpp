// Image files come from archives and disk and may be damaged: decoding must never
// read or write out of bounds, leak, or hand back a picture of the wrong size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/resources/ImageLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        // Headers may ask for 2 GiB of pixels; that is refused, not fuzzed.
        Tamo::ImageLib::SetMaxImagePixels(16 * 1024 * 1024);
        return "/tmp/tamo-fuzz-" + std::to_string(getpid()) + ".tga";
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::unique_ptr<Tamo::ImageLib::Image> image = Tamo::ImageLib::LoadTgaImage(path);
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
