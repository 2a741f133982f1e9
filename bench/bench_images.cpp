// Image decoding against the libraries' own whole-file readers: our GIF decoder
// against giflib's, our PNG loader (row by row into the final pixels) against
// png_read_png. Both sides read the same file from the disk. Pairs are named
// "<Name>/ours" and "<Name>/reference" for scripts/bench-ratio.
//
// Before timing, each side's pixels are checked against the picture the fixture
// wrote (as 0xAARRGGBB words); a mismatch is an error and the program exits 1.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "framework/resources/ImageLib.h"

namespace {

constexpr int kSide = 512;

// The process id keeps two runs at the same time from sharing files. It stays the same for the
// whole run, so main can rebuild the same paths to delete them.
std::string Fixture(const char* extension) {
    return "/tmp/tamo-bench-images-" + std::to_string(getpid()) + extension;
}

// A picture with smooth areas and noise, so that LZW and deflate both have work.
uint8_t IndexAt(int x, int y) {
    // The sum can pass 255 and wraps in the cast. At (100, 50): 12 ^ 6 is 10, times 7 is 70, plus
    // 5000 % 5 = 0, giving 70.
    return static_cast<uint8_t>(((x / 8) ^ (y / 8)) * 7 + ((x * y) % 5));
}

// Red equals the index, so all 256 entries differ and a wrongly decoded index shows up in the
// pixel check. Blue wraps: i = 100 gives (100, 155, 44).
GifColorType GifColour(int i) {
    return {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
            static_cast<GifByteType>(i * 3)};
}

// The words each file holds at (x, y).
uint32_t GifWord(int x, int y) {
    const GifColorType c = GifColour(IndexAt(x, y));
    return 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
}
uint32_t PngWord(int x, int y) {
    const uint32_t v = IndexAt(x, y);
    // With the index 70 at (100, 50) this gives alpha 185, red 70, green 100 and blue 50, the word
    // 0xB9466432. It must stay in step with the bytes PngFile writes.
    return (255 - v) << 24 | v << 16 | uint32_t(x & 0xFF) << 8 | uint32_t(y & 0xFF);
}

// Whether kSide x kSide pixels, `pitch` words a row, hold the words wordAt gives.
template <typename WordAt>
bool Holds(const uint32_t* pixels, size_t pitch, WordAt wordAt) {
    // Reads kSide full rows without knowing the buffer's size, so callers compare the dimensions
    // or the pixel count first.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (pixels[size_t(y) * pitch + size_t(x)] != wordAt(x, y))
                return false;
    return true;
}

const std::string& GifFile() {
    // The lambda runs once, on the first call, and later calls return the same path. Each
    // benchmark calls this before its loop, so writing the file is not timed.
    static const std::string path = [] {
        std::string p = Fixture(".gif");
        int error = 0;
        GifFileType* gif = EGifOpenFileName(p.c_str(), false, &error);
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = GifColour(i);
        ColorMapObject* map = GifMakeMapObject(256, colours);
        // giflib wants the screen descriptor first, then the image descriptor, then the rows. The
        // image gets no colour map of its own, so readers must fall back to the screen's.
        EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
        EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
        std::vector<GifPixelType> row(kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x)
                row[x] = IndexAt(x, y);
            EGifPutLine(gif, row.data(), kSide);
        }
        GifFreeMapObject(map);
        // Closing writes the end of the GIF stream, so the path is handed out only after this.
        EGifCloseFile(gif, &error);
        return p;
    }();
    return path;
}

const std::string& PngFile() {
    static const std::string path = [] {
        std::string p = Fixture(".png");
        FILE* f = std::fopen(p.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(kSide * 4);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                uint8_t v = IndexAt(x, y);
                // libpng takes the bytes as R, G, B, A. The casts of x and y wrap at 256 just as
                // the masks in PngWord do.
                row[x * 4] = v;
                row[x * 4 + 1] = static_cast<png_byte>(x);
                row[x * 4 + 2] = static_cast<png_byte>(y);
                row[x * 4 + 3] = static_cast<png_byte>(255 - v);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        // The stream is closed last because libpng writes through it. fclose also flushes it, so
        // readers find the whole file.
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return p;
    }();
    return path;
}

bool CheckOurs(benchmark::State& state, const std::unique_ptr<Tamo::ImageLib::Image>& image,
               uint32_t (*wordAt)(int, int)) {
    // The order matters: a null image or one of another size must stop the test before Holds reads
    // the pixels.
    if (!image || image->PixelWidth() != kSide || image->PixelHeight() != kSide ||
        !Holds(image->PixelData(), kSide, wordAt)) {
        BenchCheck::Fail(state, "our decoder gave other pixels than the file holds");
        return false;
    }
    return true;
}

void GifDecodeOurs(benchmark::State& state) {
    const std::string& path = GifFile();
    if (!CheckOurs(state, Tamo::ImageLib::LoadGifImage(path), GifWord))
        return;
    for (auto _ : state) {
        // The image dies at the end of each pass, so the time covers reading the file, decoding,
        // and allocating and freeing the result.
        std::unique_ptr<Tamo::ImageLib::Image> image = Tamo::ImageLib::LoadGifImage(path);
        if (!image)
            BenchCheck::Fail(state, "our GIF decoder refused the file");
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(GifDecodeOurs)->Name("GifDecode/ours");

// giflib's slurp, then the same palette lookup into 32-bit pixels ours does.
void GifDecodeReference(benchmark::State& state) {
    const std::string& path = GifFile();
    // Limits the comparison to the first pass of each call, as later passes would only repeat it
    // at the cost of timed work.
    bool checked = false;
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) {
            BenchCheck::Fail(state, "giflib refused the file");
            break;
        }
        const SavedImage& frame = gif->SavedImages[0];
        const ColorMapObject* map =
            frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        // Raster indices are bytes, so 256 entries cover any of them without a range test. Entries
        // past ColorCount stay 0.
        uint32_t colours[256] = {};
        for (int i = 0; i < map->ColorCount; ++i) {
            const GifColorType& c = map->Colors[i];
            colours[i] = 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
        }
        const size_t count = size_t(frame.ImageDesc.Width) * frame.ImageDesc.Height;
        std::vector<uint32_t> pixels(count);
        for (size_t i = 0; i < count; ++i)
            pixels[i] = colours[frame.RasterBits[i]];
        benchmark::DoNotOptimize(pixels.data());
        if (!checked) {
            checked = true;
            // The count is tested first, since Holds would read past the end of a smaller vector.
            if (count != size_t(kSide) * kSide || !Holds(pixels.data(), kSide, GifWord)) {
                BenchCheck::Fail(state, "giflib gave other pixels than the file holds");
                DGifCloseFile(gif, &error);
                break;
            }
        }
        // frame and map point into gif, so it is closed only after their last use. The mismatch
        // branch above closes it itself because its break skips this line.
        DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(GifDecodeReference)->Name("GifDecode/reference");

void PngDecodeOurs(benchmark::State& state) {
    const std::string& path = PngFile();
    // One untimed load is checked here, which leaves the loop with nothing but a null test beside
    // the decoding.
    if (!CheckOurs(state, Tamo::ImageLib::LoadPngImage(path), PngWord))
        return;
    for (auto _ : state) {
        std::unique_ptr<Tamo::ImageLib::Image> image = Tamo::ImageLib::LoadPngImage(path);
        if (!image)
            BenchCheck::Fail(state, "our PNG loader refused the file");
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(PngDecodeOurs)->Name("PngDecode/ours");

void PngDecodeReference(benchmark::State& state) {
    const std::string& path = PngFile();
    bool checked = false;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by jumping back here, so this must come before the reading calls.
        // Each pass makes a new png struct with its own jump buffer and has to set it again.
        if (setjmp(png_jmpbuf(png))) {
            BenchCheck::Fail(state, "libpng refused the file");
            break;
        }
        png_init_io(png, f);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        // For this 8-bit RGBA fixture only the BGR transform changes anything, swapping red and
        // blue. The others, like the filler above, matter for files with a palette, grey, 16-bit
        // samples or no alpha.
        png_read_png(png, info,
                     PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_SCALE_16 | PNG_TRANSFORM_GRAY_TO_RGB |
                         PNG_TRANSFORM_BGR,
                     nullptr);
        // The rows belong to info and are freed with it, so the check has to finish before the
        // structs are destroyed.
        png_bytepp rows = png_get_rows(png, info);
        benchmark::DoNotOptimize(rows);
        if (!checked) {
            // BGRA bytes: on this little-endian machine each row reads as 0xAARRGGBB.
            checked = true;
            bool same =
                png_get_image_width(png, info) == kSide && png_get_image_height(png, info) == kSide;
            // A wrong size leaves same false, so no row is read, and the first wrong pixel ends
            // both loops.
            for (int y = 0; same && y < kSide; ++y) {
                std::vector<uint32_t> row(kSide);
                // At (100, 50) the bytes are 32 64 46 B9 in hex, which load as 0xB9466432, the
                // word PngWord gives.
                std::memcpy(row.data(), rows[y], kSide * 4);
                for (int x = 0; same && x < kSide; ++x)
                    same = row[size_t(x)] == PngWord(x, y);
            }
            if (!same) {
                BenchCheck::Fail(state, "libpng gave other pixels than the file holds");
                png_destroy_read_struct(&png, &info, nullptr);
                std::fclose(f);
                break;
            }
        }
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(PngDecodeReference)->Name("PngDecode/reference");

}  // namespace

int main(int argc, char** argv) {
    const int status = BenchCheck::Run(argc, argv);
    // Deleting waits until all benchmarks are done, because the static paths would not write a
    // file again. If a filter left a fixture unwritten, remove just fails and its result is
    // ignored.
    std::remove(Fixture(".gif").c_str());
    std::remove(Fixture(".png").c_str());
    return status;
}
