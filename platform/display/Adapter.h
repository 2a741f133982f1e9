#pragma once
// The display adapter as the 3-D side sees it: our software device, its identity,
// its video memory and its texture limits. Tests change each through
// DisplayTesting.h; the program sees the defaults.
#include <array>
#include <cstdint>
#include <string>

#include "platform/display/DirectDraw.h"

namespace Platform::Display {

// The description the software device gives, configured by the build (the card
// lists shipped beside the program name it).
const char* SoftwareDeviceDescription();

struct AdapterIdentity {
    std::string driver;       // the driver file: our program, unless a test sets one
    std::string description;  // SoftwareDeviceDescription() unless a test sets one
    std::array<uint8_t, 16> guid{};
    uint64_t videoMemory = 256ull << 20;  // bytes
};
AdapterIdentity CurrentAdapter();
// The identity in the layout GetDeviceIdentifier and "d3d8.dll" answer with.
void FillDeviceIdentifier(DeviceIdentifier* out);

// A fixed identifier that changes with the description (a different card is a
// different adapter to a cache keyed by it).
std::array<uint8_t, 16> GuidForDescription(const std::string& description);

// The year the driver file was last written (local time), 0 when it cannot be
// opened for reading. A path without a folder is looked up in the program folder,
// which stands where the system folder stood.
int DriverFileYear(const std::string& driver);

// Texture formats the device offers, as bits.
constexpr uint32_t TEXTURE_A8R8G8B8 = 1;
constexpr uint32_t TEXTURE_X8R8G8B8 = 2;
constexpr uint32_t TEXTURE_A4R4G4B4 = 4;
constexpr uint32_t TEXTURE_R5G6B5 = 8;
constexpr uint32_t TEXTURE_PALETTE8 = 16;

struct TextureLimits {
    uint32_t minWidth = 1, minHeight = 1;
    uint32_t maxWidth = 2048, maxHeight = 2048;  // 0: the device reports no maximum
    uint32_t maxAspect = 0;                      // 0: no limit
    bool alphaPalette = true;                    // D3DPTEXTURECAPS_ALPHAPALETTE
    uint32_t formats =
        TEXTURE_A8R8G8B8 | TEXTURE_X8R8G8B8 | TEXTURE_A4R4G4B4 | TEXTURE_R5G6B5 | TEXTURE_PALETTE8;
};
TextureLimits CurrentTextureLimits();

// The format bit of a texture layout, 0 for one the device does not know.
uint32_t TextureFormatOf(const PixelFormat& format);

}  // namespace Platform::Display
