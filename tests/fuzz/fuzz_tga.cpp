/*
 * Hands each fuzz input and the TGA loader to the harness fuzz_j2k.cpp also uses.
 */
#include "tests/fuzz/FuzzImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return TamoFuzz::FuzzImageDecoder(data, size, ".tga", Tamo::ImageLib::LoadTgaImage);
}
