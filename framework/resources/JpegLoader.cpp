// JPEG files through libjpeg, read through the archive-aware file functions in
// blocks of 4096 bytes. Grey and colour pictures are taken; CMYK and other component
// counts are refused. A file cut short still loads: the source supplies an
// end-of-image marker and libjpeg finishes the picture from what it has.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <string>

#include "framework/resources/ImageFile.h"
#include "framework/resources/ImageLib.h"
#include "platform/system/DebugOutput.h"

namespace Tamo::ImageLib {

namespace {

constexpr std::size_t kJpegBlockBytes = 4096;

struct ArchiveSource {
    jpeg_source_mgr manager;
    ArchiveFileHandle* file;
    JOCTET* buffer;
    bool startOfFile;
};

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegTermSource(j_decompress_ptr) {}

}  // namespace

void JpegInitSource(j_decompress_ptr decompressor) {
    reinterpret_cast<ArchiveSource*>(decompressor->src)->startOfFile = true;
}

boolean JpegFillInputBuffer(j_decompress_ptr decompressor) {
    auto* source = reinterpret_cast<ArchiveSource*>(decompressor->src);
    std::size_t got = ReadArchiveFile(source->buffer, 1, kJpegBlockBytes, source->file);
    if (got == 0) {
        if (source->startOfFile)
            ERREXIT(decompressor, JERR_INPUT_EMPTY);
        WARNMS(decompressor, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = got;
    source->startOfFile = false;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr decompressor, long count) {
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<ArchiveSource*>(decompressor->src);
    while (count > static_cast<long>(source->manager.bytes_in_buffer)) {
        count -= static_cast<long>(source->manager.bytes_in_buffer);
        JpegFillInputBuffer(decompressor);
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void JpegUseArchiveSource(j_decompress_ptr decompressor, ArchiveFileHandle* file) {
    if (!decompressor->src) {
        auto* source = static_cast<ArchiveSource*>((*decompressor->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(ArchiveSource)));
        source->buffer = static_cast<JOCTET*>((*decompressor->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, kJpegBlockBytes));
        decompressor->src = &source->manager;
    }
    auto* source = reinterpret_cast<ArchiveSource*>(decompressor->src);
    source->manager.init_source = JpegInitSource;
    source->manager.fill_input_buffer = JpegFillInputBuffer;
    source->manager.skip_input_data = JpegSkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = JpegTermSource;
    source->file = file;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
}

namespace {

// libjpeg's messages (the warnings about damaged data, and the error before the
// jump) go to the debugger output like the program's own, not straight to stderr.
void JpegOutputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    Platform::OutputDebugText(std::string(text) + "\r\n");
}

}  // namespace

void JpegErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

namespace {

// What a decode owns; kept outside the function that arms the jump point.
struct JpegDecode {
    ArchiveFileHandle* file = nullptr;
    jpeg_decompress_struct decompressor{};
    JpegErrors errors{};
    bool created = false;
    PixelBuffer pixels;
    int width = 0;
    int height = 0;

    ~JpegDecode() {
        if (created)
            jpeg_destroy_decompress(&decompressor);
    }
};

bool DecodeJpeg(JpegDecode& state) {
    j_decompress_ptr cinfo = &state.decompressor;
    cinfo->err = jpeg_std_error(&state.errors.manager);
    state.errors.manager.error_exit = JpegErrorExit;
    state.errors.manager.output_message = JpegOutputMessage;
    if (setjmp(state.errors.jump))
        return false;
    jpeg_create_decompress(cinfo);
    state.created = true;
    JpegUseArchiveSource(cinfo, state.file);
    jpeg_read_header(cinfo, TRUE);
    // Only grey and YCbCr/RGB come out as one or three components; CMYK would be
    // read as three bytes a pixel of four-byte data.
    if (cinfo->out_color_space != JCS_GRAYSCALE && cinfo->out_color_space != JCS_RGB)
        return false;
    jpeg_start_decompress(cinfo);
    const int components = cinfo->output_components;
    if (components != 1 && components != 3)
        return false;
    if (cinfo->output_width > 0x7FFFFFFF || cinfo->output_height > 0x7FFFFFFF)
        return false;
    state.width = static_cast<int>(cinfo->output_width);
    state.height = static_cast<int>(cinfo->output_height);
    state.pixels = AllocatePixels(state.width, state.height);
    if (!state.pixels)
        return false;
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width * components, 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        uint32_t* out =
            state.pixels.get() + static_cast<std::size_t>(cinfo->output_scanline) * state.width;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1)
            return false;
        const JSAMPLE* in = row[0];
        if (components == 1) {
            for (int x = 0; x < state.width; ++x) {
                const uint32_t g = in[x];
                out[x] = 0xFF000000 | g << 16 | g << 8 | g;
            }
        } else {
            for (int x = 0; x < state.width; ++x, in += 3)
                out[x] = 0xFF000000 | uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

std::unique_ptr<Image> LoadJpegImage(const std::string& path) {
    ImageFile file = OpenImageFile(path);
    if (!file)
        return nullptr;
    JpegDecode state;
    state.file = file.get();
    if (!DecodeJpeg(state))
        return nullptr;
    return std::make_unique<Image>(state.width, state.height, std::move(state.pixels));
}

}  // namespace Tamo::ImageLib
