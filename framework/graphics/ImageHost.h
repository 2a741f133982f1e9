#pragma once
// What images and fonts need from the application that owns them: the live-image
// set, the additive saturation table, whether the display draws in 3-D, the display's
// pixel layout, the 3-D textures made from an image, the shared-image table, the error
// box and which image the screen is drawn into. The application implements it; with no
// host at all images and fonts still work alone (tests, tools).
#include <cstdint>
#include <string>

#include "framework/graphics/pixels/PixelFormat.h"

namespace Tamo {

class Image;
class MemoryImage;
class SharedImageHandle;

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

    // Points handle at the table's entry for (fileName, variant), loading the picture
    // when the entry is new; created tells whether it was.
    virtual void AcquireSharedImage(SharedImageHandle& handle, const std::string& fileName,
                                    const std::string& variant, bool* created) = 0;
    virtual void ShowErrorBox(const std::string& text) = 0;
    // A new image of this host that the caller owns, holding all of source.
    virtual MemoryImage* DuplicateImage(Image* source) = 0;
    // Is image the one the screen's widgets are drawn into?
    virtual bool IsScreenDestination(const Image* image) const = 0;
};

// The host new images attach to; null while no application exists.
ImageHost* CurrentImageHost();
void SetCurrentImageHost(ImageHost* host);

// A copy of source that the caller owns: the host's kind of image, or a memory image
// of no host when host is null.
MemoryImage* DuplicateImage(Image* source, ImageHost* host);

}  // namespace Tamo
