#include "platform/system/Module.h"
#include "tests/fuzz/FuzzImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool codec = [] {
        // The codec library is built into the program folder beside this target.
        Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
        Tamo::LoadJpeg2000Codec();
        return Tamo::IsJpeg2000CodecLoaded();
    }();
    if (!codec)
        std::abort();
    return TamoFuzz::FuzzImageDecoder(data, size, ".j2k", Tamo::ImageLib::LoadJpeg2000Image);
}
