// PNG files through libpng, read through the archive-aware file functions. Every
// colour type comes out as blue, green, red, alpha bytes: palettes, low depths and
// transparency chunks expanded, 16-bit samples scaled to 8, grey copied into all
// three colours and 0xFF as alpha where the file has none.
#include <png.h>

#include <csetjmp>
#include <string>

#include "framework/resources/ImageFile.h"
#include "framework/resources/ImageLib.h"
#include "platform/system/DebugOutput.h"

namespace Tamo::ImageLib {

void PngReadCallback(png_structp png, png_bytep buffer, png_size_t length) {
    auto* file = static_cast<ArchiveFileHandle*>(png_get_io_ptr(png));
    if (ReadArchiveFile(buffer, 1, length, file) != length)
        png_error(png, "Read Error");
}

namespace {

// libpng's own handlers write to stderr; its messages go to the debugger output
// instead, like the program's own, so that they are silenced with it.
void PngWarning(png_structp, png_const_charp message) {
    Platform::OutputDebugText(std::string("libpng warning: ") + message + "\r\n");
}

void PngError(png_structp png, png_const_charp message) {
    Platform::OutputDebugText(std::string("libpng error: ") + message + "\r\n");
    png_longjmp(png, 1);
}

// What a decode owns. It lives in the caller's frame, outside the function that
// arms the jump point, so that nothing here is left indeterminate by a longjmp.
struct PngDecode {
    ArchiveFileHandle* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PixelBuffer pixels;
    int width = 0;
    int height = 0;

    ~PngDecode() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// True when the whole picture was read into state.pixels.
bool DecodePng(PngDecode& state) {
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_structp png = state.png;
    png_infop info = state.info;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);

    png_set_expand(png);
    png_set_scale_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Every transform above must have led to four bytes a pixel; anything else would
    // write rows past the pixel array.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        return false;
    state.width = static_cast<int>(width);
    state.height = static_cast<int>(height);
    state.pixels = AllocatePixels(state.width, state.height);
    if (!state.pixels)
        return false;
    uint32_t* bits = state.pixels.get();
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < state.height; ++y) {
            png_read_row(
                png, reinterpret_cast<png_bytep>(bits + static_cast<std::size_t>(y) * state.width),
                nullptr);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::unique_ptr<Image> LoadPngImage(const std::string& path) {
    ImageFile file = OpenImageFile(path);
    if (!file)
        return nullptr;
    PngDecode state;
    state.file = file.get();
    // The version string must be the headers' own: libpng 1.6 refuses the old
    // "1.0.5" and every PNG would fail.
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!state.png)
        return nullptr;
    state.info = png_create_info_struct(state.png);
    if (!state.info)
        return nullptr;
    // libpng reads a text, calibration, suggested-palette or similar chunk whole
    // before it looks at it, so the length field of a damaged or hostile file has it
    // allocate up to 2 GiB before it finds the file too short; a cap set with
    // png_set_chunk_malloc_max only earns a warning when reading. None of those
    // chunks changes our pixels: every chunk but the header, palette, transparency,
    // data and end chunks (what a negative count means to libpng), unknown ones too,
    // is stepped over unread.
    png_set_keep_unknown_chunks(state.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_read_fn(state.png, state.file, PngReadCallback);
    if (!DecodePng(state))
        return nullptr;
    return std::make_unique<Image>(state.width, state.height, std::move(state.pixels));
}

}  // namespace Tamo::ImageLib
