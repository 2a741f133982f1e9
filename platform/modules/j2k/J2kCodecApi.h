#pragma once
// The interface of the JPEG 2000 codec library (j2k-codec.so in the program
// folder), shared by the library and the image loader that binds it by name, so
// that the two cannot disagree about the stream record or the calls.
//
// All calls are plain C. Every call that can fail leaves a code for
// J2K_getLastError on the calling thread; J2K_getErrorStr turns it into a text.

#ifdef __cplusplus
extern "C" {
#endif

// The version this library reports. Loaders refuse anything below
// J2K_MIN_VERSION.
#define J2K_VERSION 0x120100
#define J2K_MIN_VERSION 0x120000

// The stream a caller hands to J2K_OpenCustom. The library calls seek only with
// offsets from the start, then reads until read returns 0, and calls close once
// before J2K_OpenCustom returns (the stream is read into memory; nothing of it is
// used afterwards).
typedef struct J2K_Callbacks {
    // 0 on success.
    int (*seek)(void* userData, int offset);
    // Bytes stored into buffer, at most size; 0 at the end.
    int (*read)(void* buffer, int size, void* userData);
    void (*close)(void* userData);
} J2K_Callbacks;

// At most this much of a stream is read; a longer one is an error.
#define J2K_MAX_STREAM_BYTES (256 * 1024 * 1024)

// Error codes.
enum {
    J2K_OK = 0,
    J2K_ERR_ARGUMENT = 1,     // a null or impossible argument
    J2K_ERR_MEMORY = 2,       // out of memory
    J2K_ERR_READ = 3,         // the stream could not be read, or is too long
    J2K_ERR_FORMAT = 4,       // neither a JP2 file nor a J2K codestream
    J2K_ERR_HEADER = 5,       // the header could not be decoded
    J2K_ERR_DECODE = 6,       // the image data could not be decoded
    J2K_ERR_UNSUPPORTED = 7,  // components, sizes or depths this library refuses
    J2K_ERR_OPTIONS = 8,      // an unknown or malformed option
    J2K_ERR_BUFFER = 9,       // the output buffer or pitch is too small
    J2K_ERR_RESOLUTION = 10,  // a resolution level the image does not have
    J2K_ERR_COUNT = 11
};

// An open image. Opaque.
typedef struct J2K_Image J2K_Image;

typedef int (*J2K_getVersion_t)(void);
// Reads the stream and its header. Null on failure.
typedef J2K_Image* (*J2K_OpenCustom_t)(void* userData, const J2K_Callbacks* callbacks);
typedef J2K_Image* (*J2K_OpenFile_t)(const char* path);
typedef int (*J2K_Close_t)(J2K_Image* image);
// Width and height at full resolution and the number of components; 0 on success.
typedef int (*J2K_GetInfo_t)(J2K_Image* image, int* width, int* height, int* components);
// Width and height at a resolution level (0 is full size); 0 on success.
typedef int (*J2K_GetResolutionDimensions_t)(J2K_Image* image, int level, int* width, int* height);
// Decodes into buffer with options "bpp=4,rl=N" (either may be left out; bpp must be
// 4): rows of blue, green, red, alpha bytes, pitch bytes apart, at resolution level
// N. Grey is copied into all three; alpha is 0xFF without an alpha component.
// 0 on success.
typedef int (*J2K_Decode_t)(J2K_Image* image, unsigned char* buffer, int bufferSize,
                            const char* options, int pitch);
typedef int (*J2K_getLastError_t)(void);
typedef const char* (*J2K_getErrorStr_t)(int code);

#ifdef __cplusplus
}
#endif
