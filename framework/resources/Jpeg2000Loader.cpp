// JPEG 2000 files (.j2k codestreams and .jp2 files) through the codec library in
// the program folder. The library is loaded once for the process; its entry points
// are bound on the first JPEG 2000 load and forgotten when it is freed. One lock
// covers loading, binding, decoding and freeing, so that the library can never be
// freed under a decode or bound twice.
#include <cstdio>
#include <mutex>

#include "framework/resources/ImageFile.h"
#include "framework/resources/ImageLib.h"
#include "platform/modules/j2k/J2kCodecApi.h"
#include "platform/system/Module.h"

namespace Tamo {

namespace {

struct Jpeg2000Entries {
    J2K_getVersion_t getVersion = nullptr;
    J2K_OpenCustom_t openCustom = nullptr;
    J2K_OpenFile_t openFile = nullptr;
    J2K_Close_t close = nullptr;
    J2K_GetInfo_t getInfo = nullptr;
    J2K_GetResolutionDimensions_t getResolutionDimensions = nullptr;
    J2K_Decode_t decode = nullptr;
    J2K_getLastError_t getLastError = nullptr;
    J2K_getErrorStr_t getErrorStr = nullptr;
};

std::mutex gCodecLock;
std::unique_ptr<Platform::Module> gJpeg2000Codec;
bool gNeedsBinding = true;
Jpeg2000Entries gEntries;

void UnloadLocked() {
    gJpeg2000Codec.reset();
    gNeedsBinding = true;
    gEntries = {};
}

template <typename Function>
bool Bind(const char* name, Function& into) {
    into = reinterpret_cast<Function>(gJpeg2000Codec->Find(name));
    return into != nullptr;
}

// True when every entry point is there and the library is recent enough.
bool BindLocked() {
    Jpeg2000Entries& e = gEntries;
    bool all = Bind("_J2K_getVersion@0", e.getVersion);
    all = Bind("_J2K_OpenCustom@8", e.openCustom) && all;
    all = Bind("_J2K_OpenFile@4", e.openFile) && all;
    all = Bind("_J2K_Close@4", e.close) && all;
    all = Bind("_J2K_GetInfo@16", e.getInfo) && all;
    all = Bind("_J2K_GetResolutionDimensions@16", e.getResolutionDimensions) && all;
    all = Bind("_J2K_Decode@20", e.decode) && all;
    all = Bind("_J2K_getLastError@0", e.getLastError) && all;
    all = Bind("_J2K_getErrorStr@4", e.getErrorStr) && all;
    return all && e.getVersion() >= J2K_MIN_VERSION;
}

int Jpeg2000SeekCallback(void* userData, int offset) {
    return SeekArchiveFile(static_cast<ArchiveFileHandle*>(userData), offset, SEEK_SET);
}

int Jpeg2000ReadCallback(void* buffer, int size, void* userData) {
    if (size <= 0)
        return 0;
    return static_cast<int>(ReadArchiveFile(buffer, 1, static_cast<std::size_t>(size),
                                            static_cast<ArchiveFileHandle*>(userData)));
}

// The file is closed by its owner, after the library is done with it.
void Jpeg2000CloseCallback(void*) {}

struct CodecImageClose {
    void operator()(J2K_Image* image) const { gEntries.close(image); }
};

}  // namespace

void LoadJpeg2000Codec() {
    std::lock_guard<std::mutex> guard(gCodecLock);
    if (gJpeg2000Codec)
        return;
    gJpeg2000Codec = Platform::Module::Load("j2k-codec.dll");
    gNeedsBinding = true;
}

void UnloadJpeg2000Codec() {
    std::lock_guard<std::mutex> guard(gCodecLock);
    UnloadLocked();
}

bool IsJpeg2000CodecLoaded() {
    std::lock_guard<std::mutex> guard(gCodecLock);
    return gJpeg2000Codec != nullptr;
}

namespace ImageLib {

std::unique_ptr<Image> LoadJpeg2000Image(const std::string& path) {
    std::lock_guard<std::mutex> guard(gCodecLock);
    if (!gJpeg2000Codec)
        return nullptr;
    ImageFile file = OpenImageFile(path);
    if (!file)
        return nullptr;
    if (gNeedsBinding) {
        gNeedsBinding = false;
        if (!BindLocked()) {
            // Not a library we can use: it stays unloaded for the rest of the run.
            UnloadLocked();
            return nullptr;
        }
    }

    static const J2K_Callbacks kStream = {Jpeg2000SeekCallback, Jpeg2000ReadCallback,
                                          Jpeg2000CloseCallback};
    std::unique_ptr<J2K_Image, CodecImageClose> image(gEntries.openCustom(file.get(), &kStream));
    if (!image)
        return nullptr;
    int width = 0, height = 0, components = 0;
    if (gEntries.getInfo(image.get(), &width, &height, &components) != 0)
        return nullptr;
    if (gEntries.getResolutionDimensions(image.get(), 0, &width, &height) != 0)
        return nullptr;
    // Refused before decoding: a flat picture of any size codes in about a hundred
    // bytes, and decoding a huge one takes seconds and a gigabyte.
    PixelBuffer pixels = AllocatePixelsForFile(width, height, file.get());
    if (!pixels)
        return nullptr;
    const int bytes = width * height * 4;
    if (gEntries.decode(image.get(), reinterpret_cast<unsigned char*>(pixels.get()), bytes,
                        "bpp=4,rl=0", width * 4) != 0)
        return nullptr;
    image.reset();
    uint32_t* bits = pixels.get();
    for (int i = 0, n = width * height; i < n; ++i)
        bits[i] |= 0xFF000000;
    return std::make_unique<Image>(width, height, std::move(pixels));
}

}  // namespace ImageLib
}  // namespace Tamo
