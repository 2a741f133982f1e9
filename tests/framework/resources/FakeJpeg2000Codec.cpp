// Just enough of a codec library to be found by name and loaded. Built twice: as it
// stands it lacks every entry point but the version; with TAMO_FAKE_ALL_EXPORTS it
// has all nine but reports a version below what the loader accepts.
#include <cstdlib>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef TAMO_FAKE_ALL_EXPORTS
FAKE_EXPORT int J2K_getVersion() {
    return 0x120000;
}
#else
FAKE_EXPORT int J2K_getVersion() {
    return 0x11FFFF;
}
// The loader must never get this far with a library too old for it.
FAKE_EXPORT void* J2K_OpenCustom(void*, const void*) {
    std::abort();
}
FAKE_EXPORT void* J2K_OpenFile(const char*) {
    std::abort();
}
FAKE_EXPORT int J2K_Close(void*) {
    std::abort();
}
FAKE_EXPORT int J2K_GetInfo(void*, int*, int*, int*) {
    std::abort();
}
FAKE_EXPORT int J2K_GetResolutionDimensions(void*, int, int*, int*) {
    std::abort();
}
FAKE_EXPORT int J2K_Decode(void*, unsigned char*, int, const char*, int) {
    std::abort();
}
FAKE_EXPORT int J2K_getLastError() {
    return 0;
}
FAKE_EXPORT const char* J2K_getErrorStr(int) {
    return "";
}
#endif
