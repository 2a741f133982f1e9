/*
 * Writes small picture files for decoder tests and decodes files a second way, so that a loader's
 * pixels have something to be compared with. Pictures pass through as 32-bit pixels with alpha in
 * the top byte; the writers split them into a format's byte order, and two decoders rebuild them
 * from libpng rows or from the output of the convert tool. GIFs are put together from parts: a
 * code list is packed into sub-blocks, which BuildGif places after the headers and colour tables.
 */
#include "tests/framework/resources/ImageFixtures.h"

#include <png.h>
#include <stdio.h>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/TempHome.h"

namespace ImageTest {

// Red rises from left to right and green from top to bottom, while blue and alpha wrap at 256. In
// a 4 by 3 picture with alpha, the pixel at x 1, y 1 gets red 85, green 127, blue 100 and alpha
// 44, or 0x2C557F64.
Picture Pattern(int width, int height, bool withAlpha) {
    Picture p{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Dividing by width - 1 lets the last column reach exactly 255; a width of 1 divides
            // by 1 instead of 0.
            uint32_t r = (x * 255) / (width > 1 ? width - 1 : 1);
            uint32_t g = (y * 255) / (height > 1 ? height - 1 : 1);
            uint32_t b = ((x * 7 + y * 13) * 5) & 0xFF;
            uint32_t a = withAlpha ? ((x + y * 3) * 11) & 0xFF : 0xFF;
            p.pixels[static_cast<size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return p;
}

void WritePng(const std::string& path, const Picture& picture) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back here, so this comes before the calls that
    // write. png and info are set earlier and not changed in between, so this branch can still
    // free them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("libpng failed writing " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // On a little-endian machine 0x80112233 lies in memory as 33 22 11 80. Without this call
    // libpng would take the first byte for red, and red and blue would change places in the file.
    png_set_bgr(png);
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(
                               picture.pixels.data() + static_cast<size_t>(y) * picture.width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WriteTga(const std::string& path, const Picture& picture) {
    TamoTest::WriteTga(path, picture.width, picture.height, picture.pixels);
}

// Sizes are stored low byte first: a width of 300 becomes 0x2C, 0x01. The last byte, 0x28, joins
// the 8 alpha bits with the flag 0x20 for rows from the top.
std::vector<uint8_t> TgaHeader(int width, int height) {
    std::vector<uint8_t> h(18, 0);
    h[2] = 2;
    h[12] = static_cast<uint8_t>(width);
    h[13] = static_cast<uint8_t>(width >> 8);
    h[14] = static_cast<uint8_t>(height);
    h[15] = static_cast<uint8_t>(height >> 8);
    h[16] = 32;
    h[17] = 0x28;
    return h;
}

void WriteJpegWithRestarts(const std::string& path, const Picture& picture, int restartRows) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // The handler must be set before jpeg_create_compress, which may already report through it. On
    // a fatal error this standard one ends the process, so nothing below handles failure.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(picture.width);
    c.image_height = static_cast<JDIMENSION>(picture.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults are derived from the input colour space, so that is set first. This call also
    // resets the restart fields, so restartRows is stored after it; 0 writes no markers.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    c.restart_in_rows = restartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(picture.width) * 3);
    while (c.next_scanline < c.image_height) {
        const uint32_t* in =
            picture.pixels.data() + static_cast<size_t>(c.next_scanline) * picture.width;
        for (int x = 0; x < picture.width; ++x) {
            row[x * 3] = static_cast<JSAMPLE>(in[x] >> 16);
            row[x * 3 + 1] = static_cast<JSAMPLE>(in[x] >> 8);
            row[x * 3 + 2] = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Writes out what libjpeg still holds in its buffer, so it comes before the file is closed.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

namespace {
// The samples start right after the header's last newline. A picture 2 wide and 1 high has six
// bytes there in colour and two in grey.
void WritePnm(const std::string& path, const Picture& picture, bool grey) {
    std::string header = std::string(grey ? "P5\n" : "P6\n") + std::to_string(picture.width) + " " +
                         std::to_string(picture.height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (uint32_t p : picture.pixels) {
        if (grey) {
            bytes.push_back(static_cast<uint8_t>(p));
        } else {
            bytes.push_back(static_cast<uint8_t>(p >> 16));
            bytes.push_back(static_cast<uint8_t>(p >> 8));
            bytes.push_back(static_cast<uint8_t>(p));
        }
    }
    WriteBytes(path, bytes);
}

// Owns what one read needs, so that each return from ReferencePng releases it; members still null
// are skipped.
struct ReferenceRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    ~ReferenceRead() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

// Holds the calls that libpng may leave by a jump. The objects that own memory live in the
// caller's frame, so the jump back to setjmp skips no destructor, and false lets ReferencePng
// clean up as usual.
bool ReadReference(ReferenceRead& r, Picture& out) {
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_init_io(r.png, r.file);
    // Pixels without alpha get 0xFF as a fourth byte. This has to be set before png_read_png,
    // which reads the whole picture in one call.
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_read_png(r.png, r.info,
                 PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_SCALE_16 | PNG_TRANSFORM_GRAY_TO_RGB |
                     PNG_TRANSFORM_BGR,
                 nullptr);
    const int width = static_cast<int>(png_get_image_width(r.png, r.info));
    const int height = static_cast<int>(png_get_image_height(r.png, r.info));
    if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(width) * 4)
        return false;
    // The rows belong to the info structure and go away with r, so they are copied. The bytes 33
    // 22 11 80 become 0x80112233.
    png_bytepp rows = png_get_rows(r.png, r.info);
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const png_bytep row = rows[y];
        for (int x = 0; x < width; ++x) {
            out.pixels[static_cast<size_t>(y) * width + x] =
                uint32_t{row[x * 4]} | uint32_t{row[x * 4 + 1]} << 8 |
                uint32_t{row[x * 4 + 2]} << 16 | uint32_t{row[x * 4 + 3]} << 24;
        }
    }
    return true;
}
}  // namespace

void WritePgm(const std::string& path, const Picture& picture) {
    WritePnm(path, picture, true);
}
void WritePpm(const std::string& path, const Picture& picture) {
    WritePnm(path, picture, false);
}

std::optional<Picture> ReferencePng(const std::string& path) {
    ReferenceRead r;
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file)
        return std::nullopt;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    r.info = png_create_info_struct(r.png);
    Picture out;
    if (!ReadReference(r, out))
        return std::nullopt;
    return out;
}

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool HaveTool(const std::string& name) {
    return Run("command -v " + name);
}

// Runs convert twice, first for the size and then for the samples, because raw output carries no
// dimensions. A failed run or a short read gives nothing.
std::optional<Picture> ConvertDecode(const std::string& path) {
    std::string size = "convert '" + path + "[0]' -format '%w %h' info:-";
    FILE* p = popen(size.c_str(), "r");
    if (!p)
        return std::nullopt;
    Picture out;
    int got = std::fscanf(p, "%d %d", &out.width, &out.height);
    // pclose stands first so that the child is waited for even when the size could not be read.
    if (pclose(p) != 0 || got != 2)
        return std::nullopt;
    std::string decode = "convert '" + path + "[0]' -depth 8 rgba:-";
    p = popen(decode.c_str(), "r");
    if (!p)
        return std::nullopt;
    const size_t count = static_cast<size_t>(out.width) * out.height;
    std::vector<uint8_t> rgba(count * 4);
    size_t read = std::fread(rgba.data(), 1, rgba.size(), p);
    if (pclose(p) != 0 || read != rgba.size())
        return std::nullopt;
    out.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        out.pixels[i] = uint32_t{rgba[i * 4 + 3]} << 24 | uint32_t{rgba[i * 4]} << 16 |
                        uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2];
    }
    return out;
}

// A negative index means no transparency, since 0 is itself a valid transparent index.
std::vector<uint8_t> GraphicControl(int transparentIndex) {
    return {0x21,
            0xF9,
            4,
            static_cast<uint8_t>(transparentIndex >= 0 ? 1 : 0),
            0,
            0,
            static_cast<uint8_t>(transparentIndex >= 0 ? transparentIndex : 0),
            0};
}

namespace {
// Data in sub-blocks of at most 255 bytes, closed by an empty one.
void AppendSubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& data) {
    // 300 bytes become a block of 255, a block of 45 and the closing 0; empty data gives just the
    // closing 0.
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(at),
                   data.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
}
}  // namespace

std::vector<uint8_t> Extension(uint8_t label, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out = {0x21, label};
    AppendSubBlocks(out, data);
    return out;
}

// Counts the entries a decoder's table would have, without building it, since the count alone
// decides the code width. With a minimum size of 2, the codes 4 1 2 3 5 are clear, three literals
// and end. The first four take 3 bits each; the last literal brings next to 8, so end takes 4
// bits. The result is 02 8C 56 00.
std::vector<uint8_t> PackCodes(int minimumCodeSize, const std::vector<int>& codes) {
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    int codeSize = minimumCodeSize + 1;
    int next = clear + 2;
    bool havePrevious = false;
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int held = 0;
    for (int code : codes) {
        // Codes fill the bytes from the low bit up. At most 7 bits are held over here, so a 12-bit
        // code still fits easily. A code wider than codeSize would spill into the next one.
        bits |= static_cast<uint32_t>(code) << held;
        held += codeSize;
        while (held >= 8) {
            data.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            held -= 8;
        }
        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            next = clear + 2;
            havePrevious = false;
        } else if (code == end) {
            break;
        } else if (!havePrevious) {
            // The first code after a clear adds no table entry, because an entry needs a code
            // before it to extend.
            havePrevious = true;
        } else if (next < 4096) {
            ++next;
            // The width grows once the next free entry needs another bit, from 9 to 10 at 512. At
            // 4096 the table is full, and the width stays at 12 until a clear code.
            if (next == (1 << codeSize) && next < 4096)
                ++codeSize;
        }
    }
    if (held > 0)
        data.push_back(static_cast<uint8_t>(bits));
    std::vector<uint8_t> out;
    AppendSubBlocks(out, data);
    return out;
}

namespace {
void AppendTable(std::vector<uint8_t>& out, const std::vector<uint32_t>& table) {
    for (uint32_t rgb : table) {
        out.push_back(static_cast<uint8_t>(rgb >> 16));
        out.push_back(static_cast<uint8_t>(rgb >> 8));
        out.push_back(static_cast<uint8_t>(rgb));
    }
}
// Gives the GIF size field, where n means 2 << n entries: 2 give 0, 16 give 3 and 256 give 7.
// AppendTable adds no padding, so the count must be a power of two to match.
int TableBits(size_t entries) {
    int bits = 0;
    while ((size_t{2} << bits) < entries)
        ++bits;
    return bits;
}
void Append16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
}  // namespace

std::vector<uint8_t> BuildGif(const GifFile& gif) {
    std::vector<uint8_t> out(gif.signature.begin(), gif.signature.end());
    const GifImage& image = gif.image;
    Append16(out, image.width);
    Append16(out, image.height);
    out.push_back(gif.globalTable.empty()
                      ? 0
                      : static_cast<uint8_t>(0x80 | TableBits(gif.globalTable.size())));
    out.push_back(0);
    out.push_back(0);
    AppendTable(out, gif.globalTable);
    out.insert(out.end(), gif.beforeImage.begin(), gif.beforeImage.end());
    out.push_back(0x2C);
    Append16(out, 0);
    Append16(out, 0);
    Append16(out, image.width);
    Append16(out, image.height);
    uint8_t packed = image.interlaced ? 0x40 : 0;
    if (!image.localTable.empty())
        packed |= static_cast<uint8_t>(0x80 | TableBits(image.localTable.size()));
    out.push_back(packed);
    AppendTable(out, image.localTable);
    out.push_back(static_cast<uint8_t>(image.minimumCodeSize));
    // Explicit codes are packed as given; no clear or end code is added to them.
    std::vector<int> codes = image.codes;
    if (codes.empty()) {
        // Literals only, with a clear code often enough that the table never fills.
        const int clear = 1 << image.minimumCodeSize;
        // With a minimum size of 8, 200 literals after a clear add 199 entries, from 258 to 457.
        // That stays below 512, so the codes keep 9 bits.
        for (size_t i = 0; i < image.indices.size(); ++i) {
            if (i % 200 == 0)
                codes.push_back(clear);
            codes.push_back(image.indices[i]);
        }
        codes.push_back(clear + 1);
    }
    std::vector<uint8_t> data = PackCodes(image.minimumCodeSize, codes);
    out.insert(out.end(), data.begin(), data.end());
    if (gif.trailer)
        out.push_back(0x3B);
    return out;
}

}  // namespace ImageTest
