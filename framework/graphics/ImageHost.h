#pragma once
// What a memory image needs from the application that owns it: the live-image set,
// the additive saturation table, whether the display draws in 3-D, the display's
// pixel layout and the 3-D textures made from an image. The application implements
// it; with no host at all images still work alone (tests, tools).
#include <cstdint>

namespace Tamo {

class Image;
class MemoryImage;
struct DisplayPixelFormat;

class ImageHost {
public:
    virtual ~ImageHost() = default;

    // Called by every memory image when it is made and when it goes.
    virtual void AddLiveImage(MemoryImage* image) = 0;
    virtual void RemoveLiveImage(MemoryImage* image) = 0;
    // Has the display and its renderer delete the textures made from image.
    virtual void DropImageTextures(Image* image) = 0;
    virtual bool Uses3D() const = 0;
    // 512 bytes, entry i = min(i, 255).
    virtual const uint8_t* SaturationTableBytes() const = 0;
    // The display's layout after set-up; null before there is a display.
    virtual const DisplayPixelFormat* DisplayFormat() const = 0;
    // Reads the picture back from image's textures into width x height words;
    // false when there is nothing to read or the read fails.
    virtual bool ReadImageTexturesBack(MemoryImage* image, uint32_t* words) = 0;
};

// The host new images attach to; null while no application exists.
ImageHost* CurrentImageHost();
void SetCurrentImageHost(ImageHost* host);

// The saturation table images use when they have no host.
const uint8_t* BuiltInSaturationTable();
// 32-bit XRGB, the layout images assume when no display exists.
const DisplayPixelFormat& DefaultDisplayFormat();

}  // namespace Tamo
