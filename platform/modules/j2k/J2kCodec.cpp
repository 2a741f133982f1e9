// The JPEG 2000 codec library the image loader binds at run time: JP2 files and raw
// J2K codestreams, decoded with OpenJPEG into rows of blue, green, red and alpha.
//
// A stream is read whole into memory when it is opened (the caller's stream record
// has no length, and OpenJPEG wants to seek freely), so that nothing of the caller's
// file is touched after J2K_OpenCustom returns.
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/modules/j2k/J2kCodecApi.h"

// C linkage keeps the names unmangled and default visibility keeps them exported, so the loader
// can look them up by name at run time.
#define J2K_EXPORT extern "C" __attribute__((visibility("default")))

// Handle given to the caller by the open functions and owned by it until J2K_Close. It keeps the
// encoded stream rather than pixels: each J2K_Decode starts a new session over these bytes, so one
// handle can be decoded repeatedly at different levels.
struct J2K_Image {
    std::vector<uint8_t> bytes;
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    // Image area on the reference grid, x1 and y1 exclusive. The origin need not be zero, and it
    // is kept because reduced sizes depend on both edges, not just on their difference.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int components = 0;
    // Count of resolution levels, so valid levels run from 0 (full size) to resolutions - 1.
    int resolutions = 0;
};

namespace {

// Kept per thread, so a failure on one thread does not replace the code another is about to read.
// Successful calls that work on an image reset it to J2K_OK.
thread_local int tLastError = J2K_OK;

// Records the code and hands it back, so functions returning int can write "return Fail(...)";
// those returning a pointer call it and then return null.
int Fail(int code) {
    tLastError = code;
    return code;
}

// Indexed directly by error code, so the order must follow the J2K_ERR values; a missing entry at
// the end would leave a null text.
const char* const kErrorTexts[J2K_ERR_COUNT] = {
    "no error",
    "invalid argument",
    "out of memory",
    "the stream could not be read or is longer than 256 MiB",
    "not a JPEG 2000 file or codestream",
    "the JPEG 2000 header could not be decoded",
    "the JPEG 2000 image data could not be decoded",
    "unsupported components, sizes or bit depths",
    "unknown or malformed decode options",
    "the output buffer or its pitch is too small",
    "the image has no such resolution level",
};

// Which decoder a stream needs, by its first bytes: the JP2 signature box or the
// codestream's SOC and SIZ markers.
OPJ_CODEC_FORMAT FormatOf(const std::vector<uint8_t>& bytes) {
    static const uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                   0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    static const uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    // The size test comes first because memcmp would otherwise read past the end of a very short
    // stream.
    if (bytes.size() >= sizeof kJp2 && std::memcmp(bytes.data(), kJp2, sizeof kJp2) == 0)
        return OPJ_CODEC_JP2;
    if (bytes.size() >= sizeof kJ2k && std::memcmp(bytes.data(), kJ2k, sizeof kJ2k) == 0)
        return OPJ_CODEC_J2K;
    return OPJ_CODEC_UNKNOWN;
}

// A read cursor over bytes owned by the J2K_Image. The three callbacks below share it and keep
// position within 0..size.
struct MemoryStream {
    const uint8_t* data;
    OPJ_SIZE_T size;
    OPJ_SIZE_T position;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // OpenJPEG takes -1 as the end of the stream; returning 0 would not signal it. A request that
    // is only partly covered gets the bytes that remain.
    if (s->position >= s->size)
        return static_cast<OPJ_SIZE_T>(-1);
    OPJ_SIZE_T n = std::min(count, s->size - s->position);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    OPJ_OFF_T target = static_cast<OPJ_OFF_T>(s->position) + count;
    // Skips stop at either end of the data and the distance really moved is returned: with size
    // 100 and position 90, a skip of 20 ends at 100 and returns 10.
    target = std::clamp<OPJ_OFF_T>(target, 0, static_cast<OPJ_OFF_T>(s->size));
    OPJ_OFF_T moved = target - static_cast<OPJ_OFF_T>(s->position);
    s->position = static_cast<OPJ_SIZE_T>(target);
    return moved;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // An offset equal to the size is accepted; the next read then reports the end.
    if (offset < 0 || static_cast<OPJ_SIZE_T>(offset) > s->size)
        return OPJ_FALSE;
    s->position = static_cast<OPJ_SIZE_T>(offset);
    return OPJ_TRUE;
}

// Swallows OpenJPEG's messages; callers learn of failures through the error codes.
void Quiet(const char*, void*) {}

struct CodecDelete {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDelete {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDelete {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// One pass over an opened stream: a fresh codec, its stream and the header read.
struct Session {
    // The stream keeps a pointer to this member, so a Session must stay where it is once Begin has
    // run, and the source image's bytes must outlive it.
    MemoryStream memory{};
    std::unique_ptr<opj_codec_t, CodecDelete> codec;
    std::unique_ptr<opj_stream_t, StreamDelete> stream;
    std::unique_ptr<opj_image_t, ImageDelete> image;

    // 0 or an error code.
    int Begin(const J2K_Image& source, int reduce) {
        memory = {source.bytes.data(), source.bytes.size(), 0};
        codec.reset(opj_create_decompress(source.format));
        stream.reset(opj_stream_create(64 * 1024, OPJ_TRUE));
        if (!codec || !stream)
            return J2K_ERR_MEMORY;
        opj_set_error_handler(codec.get(), Quiet, nullptr);
        opj_set_warning_handler(codec.get(), Quiet, nullptr);
        opj_set_info_handler(codec.get(), Quiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // The number of highest resolution levels to discard: 0 decodes at full size, and each
        // further step roughly halves both sides.
        parameters.cp_reduce = static_cast<OPJ_UINT32>(reduce);
        if (!opj_setup_decoder(codec.get(), &parameters))
            return J2K_ERR_HEADER;
        // No free function is passed, since the cursor belongs to the Session and not to the
        // stream.
        opj_stream_set_user_data(stream.get(), &memory, nullptr);
        // The callbacks cannot report a total length, so OpenJPEG has to be told how many bytes
        // there are.
        opj_stream_set_user_data_length(stream.get(), memory.size);
        opj_stream_set_read_function(stream.get(), StreamRead);
        opj_stream_set_skip_function(stream.get(), StreamSkip);
        opj_stream_set_seek_function(stream.get(), StreamSeek);
        opj_image_t* header = nullptr;
        if (!opj_read_header(stream.get(), codec.get(), &header)) {
            // The header is not yet held by the smart pointer here, so whatever the failed read
            // left has to be released by hand.
            opj_image_destroy(header);
            return J2K_ERR_HEADER;
        }
        image.reset(header);
        return J2K_OK;
    }
};

// Common end of both open functions: takes over the bytes, reads only the header and refuses
// pictures that the row converters cannot handle. No pixels are decoded, so damaged image data
// shows up later, in J2K_Decode.
J2K_Image* Open(std::vector<uint8_t> bytes) {
    OPJ_CODEC_FORMAT format = FormatOf(bytes);
    if (format == OPJ_CODEC_UNKNOWN) {
        Fail(J2K_ERR_FORMAT);
        return nullptr;
    }
    std::unique_ptr<J2K_Image> result(new (std::nothrow) J2K_Image);
    if (!result) {
        Fail(J2K_ERR_MEMORY);
        return nullptr;
    }
    // The bytes move into the result before the session starts, because the session reads them
    // from there. Being declared later, the session is also destroyed first on the early returns.
    result->bytes = std::move(bytes);
    result->format = format;

    Session session;
    if (int code = session.Begin(*result, 0)) {
        Fail(code);
        return nullptr;
    }
    const opj_image_t& header = *session.image;
    // The edges are unsigned in OpenJPEG and are stored as int below, hence the upper bound; empty
    // or reversed areas are refused too.
    if (header.x1 <= header.x0 || header.y1 <= header.y0 || header.x1 > 0x7FFFFFFF ||
        header.y1 > 0x7FFFFFFF) {
        Fail(J2K_ERR_UNSUPPORTED);
        return nullptr;
    }
    // One component is grey, three are colour and four are colour with alpha. Two are refused, as
    // no row converter covers them.
    if (header.numcomps != 1 && header.numcomps != 3 && header.numcomps != 4) {
        Fail(J2K_ERR_UNSUPPORTED);
        return nullptr;
    }
    for (OPJ_UINT32 i = 0; i < header.numcomps; ++i) {
        const opj_image_comp_t& c = header.comps[i];
        // A component with steps above 1 has fewer samples than the picture has pixels, while the
        // converters read the same x from every component. The 16-bit limit is checked again after
        // decoding.
        if (c.dx != 1 || c.dy != 1 || c.prec < 1 || c.prec > 16) {
            Fail(J2K_ERR_UNSUPPORTED);
            return nullptr;
        }
    }
    // Unknown and unspecified colour spaces pass and are later treated as grey or RGB by their
    // component count; only sYCC gets a colour conversion.
    if (header.color_space != OPJ_CLRSPC_UNKNOWN && header.color_space != OPJ_CLRSPC_UNSPECIFIED &&
        header.color_space != OPJ_CLRSPC_SRGB && header.color_space != OPJ_CLRSPC_GRAY &&
        header.color_space != OPJ_CLRSPC_SYCC) {
        Fail(J2K_ERR_UNSUPPORTED);
        return nullptr;
    }
    result->x0 = static_cast<int>(header.x0);
    result->y0 = static_cast<int>(header.y0);
    result->x1 = static_cast<int>(header.x1);
    result->y1 = static_cast<int>(header.y1);
    result->components = static_cast<int>(header.numcomps);
    // Without codestream information only level 0 is offered. Otherwise the first component's
    // count in the default tile settings stands for the whole picture.
    result->resolutions = 1;
    if (opj_codestream_info_v2_t* info = opj_get_cstr_info(session.codec.get())) {
        if (info->m_default_tile_info.tccp_info)
            result->resolutions =
                static_cast<int>(info->m_default_tile_info.tccp_info[0].numresolutions);
        opj_destroy_cstr_info(&info);
    }
    tLastError = J2K_OK;
    return result.release();
}

// ceil(value / 2^level) for the non-negative coordinates of the reference grid.
int64_t Reduced(int64_t value, int level) {
    // Each edge is rounded up on its own, so a size is the difference of two reduced edges: for x0
    // = 1 and x1 = 6 at level 1 that is 3 - 1 = 2, not the 3 that halving the width of 5 would
    // give.
    return (value + (int64_t{1} << level) - 1) >> level;
}

// Options are "key=value" pairs separated by ','. Only bpp=4 and rl=<level> exist.
bool ParseOptions(const char* options, int& level) {
    level = 0;
    if (!options)
        return true;
    std::string text(options);
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(at, end - at);
        // After the last item this lies beyond the text and ends the loop. After a trailing comma
        // it equals the size, which gives one more, empty item.
        at = end + 1;
        if (item.empty()) {
            // An empty item is tolerated only at the very end, so "bpp=4," passes while
            // "bpp=4,,rl=1" does not.
            if (end == text.size())
                break;
            return false;
        }
        std::size_t eq = item.find('=');
        if (eq == std::string::npos || eq + 1 == item.size())
            return false;
        std::string key = item.substr(0, eq);
        std::string value = item.substr(eq + 1);
        // At most two digits and nothing else, so stoi cannot throw and the level stays within
        // 0..99.
        if (value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos)
            return false;
        if (key == "bpp") {
            // Compared as text, so "04" is refused as well.
            if (value != "4")
                return false;
        } else if (key == "rl") {
            level = std::stoi(value);
        } else {
            return false;
        }
    }
    return true;
}

// A sample as 0..255: signed samples are moved up by half their range, wider ones
// scaled with rounding.
inline uint8_t ToByte(int64_t value, int precision) {
    const int64_t top = (int64_t{1} << precision) - 1;
    // Needed because the sYCC sums can fall below zero or above the range, and the cast to a byte
    // would wrap them.
    value = std::clamp<int64_t>(value, 0, top);
    if (precision == 8)
        return static_cast<uint8_t>(value);
    // Adding half the divisor rounds to nearest: a 4-bit 7 gives (1785 + 7) / 15 = 119, and the
    // top value 15 gives exactly 255.
    return static_cast<uint8_t>((value * 255 + top / 2) / top);
}

// One row of each decoded component, and how to bring its samples to 0..255.
struct RowSource {
    // Borrowed pointers into the decoded image, moved on for each row by J2K_Decode; offset and
    // precision stay fixed for the whole picture.
    const OPJ_INT32* samples[4] = {};
    // Makes signed samples non-negative.
    int64_t offset[4] = {};
    int precision[4] = {};

    uint8_t Byte(int component, int64_t x) const {
        return ToByte(samples[component][x] + offset[component], precision[component]);
    }
};

// Each writes one row of width pixels as blue, green, red, alpha bytes; alpha is 0xFF
// where the picture has none.
void GreyRow(const RowSource& row, uint8_t* out, int64_t width) {
    for (int64_t x = 0; x < width; ++x, out += 4) {
        out[0] = out[1] = out[2] = row.Byte(0, x);
        out[3] = 0xFF;
    }
}

// Alpha is a template parameter, so the choice is settled at compile time instead of for each
// pixel. Components arrive as red, green, blue and are written in reverse.
template <bool kAlpha>
void RgbRow(const RowSource& row, uint8_t* out, int64_t width) {
    for (int64_t x = 0; x < width; ++x, out += 4) {
        out[0] = row.Byte(2, x);
        out[1] = row.Byte(1, x);
        out[2] = row.Byte(0, x);
        out[3] = kAlpha ? row.Byte(3, x) : 0xFF;
    }
}

// sYCC to RGB (ITU-R BT.601 full range), chroma centred on half the range; all
// three colours take the luma's precision.
template <bool kAlpha>
void SyccRow(const RowSource& row, uint8_t* out, int64_t width) {
    const int precision = row.precision[0];
    // The chroma value that means no colour, 128 for 8 bits. With luma 100, cb 128 and cr 178 the
    // centred values are 0 and 50, giving red 170, green 64 and blue 100 once the fractions are
    // cut.
    const int64_t half = int64_t{1} << (precision - 1);
    for (int64_t x = 0; x < width; ++x, out += 4) {
        const double luma = static_cast<double>(row.samples[0][x] + row.offset[0]);
        const double cb = static_cast<double>(row.samples[1][x] + row.offset[1] - half);
        const double cr = static_cast<double>(row.samples[2][x] + row.offset[2] - half);
        out[0] = ToByte(static_cast<int64_t>(luma + 1.772 * cb), precision);
        out[1] = ToByte(static_cast<int64_t>(luma - 0.344136 * cb - 0.714136 * cr), precision);
        out[2] = ToByte(static_cast<int64_t>(luma + 1.402 * cr), precision);
        out[3] = kAlpha ? row.Byte(3, x) : 0xFF;
    }
}

}  // namespace

J2K_EXPORT int J2K_getVersion(void) {
    return J2K_VERSION;
}

// Reads the caller's stream to its end and parses the copy. Once the callbacks have passed the
// check, close (which is optional) is called on success and failure alike; on an argument error it
// is not called.
J2K_EXPORT J2K_Image* J2K_OpenCustom(void* userData, const J2K_Callbacks* callbacks) {
    if (!callbacks || !callbacks->read || !callbacks->seek) {
        Fail(J2K_ERR_ARGUMENT);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    // The stream may have been handed over at any position, so it is rewound first; seek reports
    // success with 0.
    bool ok = callbacks->seek(userData, 0) == 0;
    while (ok) {
        const std::size_t chunk = 64 * 1024;
        std::size_t have = bytes.size();
        // Reading goes on until the limit is exceeded by at least one byte, so the later size test
        // can tell a stream of exactly the permitted length from a longer one.
        if (have >= static_cast<std::size_t>(J2K_MAX_STREAM_BYTES) + 1)
            break;
        try {
            bytes.resize(have + chunk);
        } catch (const std::bad_alloc&) {
            if (callbacks->close)
                callbacks->close(userData);
            Fail(J2K_ERR_MEMORY);
            return nullptr;
        }
        int got = callbacks->read(bytes.data() + have, static_cast<int>(chunk), userData);
        if (got < 0 || got > static_cast<int>(chunk))
            ok = false;
        // Cuts the buffer back to what arrived, so short reads leave no gaps and the next one
        // continues right after them. Zero bytes means the end.
        bytes.resize(have + static_cast<std::size_t>(std::max(got, 0)));
        if (got <= 0)
            break;
    }
    if (callbacks->close)
        callbacks->close(userData);
    if (!ok || bytes.size() > static_cast<std::size_t>(J2K_MAX_STREAM_BYTES)) {
        Fail(J2K_ERR_READ);
        return nullptr;
    }
    return Open(std::move(bytes));
}

J2K_EXPORT J2K_Image* J2K_OpenFile(const char* path) {
    if (!path) {
        Fail(J2K_ERR_ARGUMENT);
        return nullptr;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        Fail(J2K_ERR_READ);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[64 * 1024];
    std::size_t got;
    bool tooLong = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Tested before the insert, so the buffer never grows past the limit.
        if (bytes.size() + got > static_cast<std::size_t>(J2K_MAX_STREAM_BYTES)) {
            tooLong = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    // The error flag has to be fetched before fclose, after which the file may no longer be used.
    // It separates a read error from the normal end, as fread returns 0 for both.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLong || failed) {
        Fail(J2K_ERR_READ);
        return nullptr;
    }
    return Open(std::move(bytes));
}

J2K_EXPORT int J2K_Close(J2K_Image* image) {
    if (!image)
        return Fail(J2K_ERR_ARGUMENT);
    delete image;
    return tLastError = J2K_OK;
}

// Gives the full-size dimensions found at opening; each output pointer may be null if that value
// is not wanted.
J2K_EXPORT int J2K_GetInfo(J2K_Image* image, int* width, int* height, int* components) {
    if (!image)
        return Fail(J2K_ERR_ARGUMENT);
    if (width)
        *width = image->x1 - image->x0;
    if (height)
        *height = image->y1 - image->y0;
    if (components)
        *components = image->components;
    return tLastError = J2K_OK;
}

// Uses the same rounding as J2K_Decode, so a buffer sized from these results at four bytes per
// pixel fits a decode with the same rl level.
J2K_EXPORT int J2K_GetResolutionDimensions(J2K_Image* image, int level, int* width, int* height) {
    if (!image)
        return Fail(J2K_ERR_ARGUMENT);
    if (level < 0 || level >= image->resolutions)
        return Fail(J2K_ERR_RESOLUTION);
    if (width)
        *width = static_cast<int>(Reduced(image->x1, level) - Reduced(image->x0, level));
    if (height)
        *height = static_cast<int>(Reduced(image->y1, level) - Reduced(image->y0, level));
    return tLastError = J2K_OK;
}

// Decodes the picture at the chosen level into the caller's buffer, top row first. Padding between
// the end of a row and the next pitch is left untouched.
J2K_EXPORT int J2K_Decode(J2K_Image* image, unsigned char* buffer, int bufferSize,
                          const char* options, int pitch) {
    if (!image || !buffer || bufferSize < 0)
        return Fail(J2K_ERR_ARGUMENT);
    int level = 0;
    if (!ParseOptions(options, level))
        return Fail(J2K_ERR_OPTIONS);
    // Must come before the sizes are worked out, as it bounds the shift in Reduced; the parser
    // cannot yield a negative level.
    if (level >= image->resolutions)
        return Fail(J2K_ERR_RESOLUTION);
    // 64-bit, so the buffer test below cannot overflow. The last row needs no padding: 10 by 4
    // pixels with a pitch of 48 take 3 * 48 + 40 = 184 bytes.
    const int64_t width = Reduced(image->x1, level) - Reduced(image->x0, level);
    const int64_t height = Reduced(image->y1, level) - Reduced(image->y0, level);
    // Checked before decoding, so that a wrong buffer costs nothing.
    if (pitch < width * 4 || (height - 1) * pitch + width * 4 > bufferSize)
        return Fail(J2K_ERR_BUFFER);

    // The session used at opening is gone, so the header is read again, this time with the
    // reduction set.
    Session session;
    if (int code = session.Begin(*image, level))
        return Fail(code);
    if (!opj_decode(session.codec.get(), session.stream.get(), session.image.get()) ||
        !opj_end_decompress(session.codec.get(), session.stream.get()))
        return Fail(J2K_ERR_DECODE);

    const opj_image_t& decoded = *session.image;
    const int count = static_cast<int>(decoded.numcomps);
    if (count != image->components)
        return Fail(J2K_ERR_UNSUPPORTED);
    for (int i = 0; i < count; ++i) {
        const opj_image_comp_t& c = decoded.comps[i];
        // The row loop steps through the samples by width and trusts height, so each component
        // must have exactly the computed size; otherwise it would read outside its data.
        if (!c.data || c.w != static_cast<OPJ_UINT32>(width) ||
            c.h != static_cast<OPJ_UINT32>(height) || c.prec < 1 || c.prec > 16)
            return Fail(J2K_ERR_UNSUPPORTED);
    }
    const bool sycc = decoded.color_space == OPJ_CLRSPC_SYCC && count >= 3;

    RowSource row;
    for (int i = 0; i < count; ++i) {
        row.precision[i] = static_cast<int>(decoded.comps[i].prec);
        // Half the range for signed samples: for 8 bits 128 is added, taking -128..127 to 0..255.
        row.offset[i] = decoded.comps[i].sgnd ? int64_t{1} << (row.precision[i] - 1) : 0;
    }
    // The layout is the same for every row: pick its loop once.
    void (*convert)(const RowSource&, uint8_t*, int64_t) =
        count == 1 ? GreyRow
        : sycc     ? (count == 4 ? SyccRow<true> : SyccRow<false>)
                   : (count == 4 ? RgbRow<true> : RgbRow<false>);
    for (int64_t y = 0; y < height; ++y) {
        // Component rows are packed without padding, so row y starts at y * width, whereas the
        // output advances by pitch.
        for (int i = 0; i < count; ++i)
            row.samples[i] = decoded.comps[i].data + static_cast<std::size_t>(y * width);
        convert(row, buffer + y * pitch, width);
    }
    return tLastError = J2K_OK;
}

J2K_EXPORT int J2K_getLastError(void) {
    return tLastError;
}

// The texts are static, so the caller must not free them; a code outside the table gets a generic
// text instead of an out-of-range read.
J2K_EXPORT const char* J2K_getErrorStr(int code) {
    if (code < 0 || code >= J2K_ERR_COUNT)
        return "unknown error";
    return kErrorTexts[code];
}
