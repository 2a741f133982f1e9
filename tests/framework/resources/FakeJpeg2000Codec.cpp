// Just enough of a codec library to be found by name and loaded.
extern "C" __attribute__((visibility("default"))) int J2K_getVersion() {
    return 0x120000;
}
