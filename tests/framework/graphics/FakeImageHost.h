#pragma once
// A host for images and fonts with no application behind it: no display, no 3-D, no
// table of shared pictures, no error box. Tests override what they watch.
#include <cstdint>
#include <string>

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/util/Rect.h"

namespace Tamo {

class FakeImageHost : public ImageHost {
public:
    void AddLiveImage(MemoryImage*) override {}
    void RemoveLiveImage(MemoryImage*) override {}
    void DropImageTextures(Image*) override {}
    bool Uses3D() const override { return false; }
    const uint8_t* SaturationTableBytes() const override { return BuiltInSaturationTable(); }
    const DisplayPixelFormat* DisplayFormat() const override { return nullptr; }
    bool ReadImageTexturesBack(MemoryImage*, uint32_t*) override { return false; }
    void AcquireSharedImage(SharedImageHandle& handle, const std::string&, const std::string&,
                            bool* created) override {
        handle.Release();
        if (created != nullptr)
            *created = false;
    }
    void ShowErrorBox(const std::string&) override {}
    MemoryImage* DuplicateImage(Image* source) override {
        auto* image = new MemoryImage(this);
        CopyImageRectInto(*image, source, Rect(0, 0, source->Width(), source->Height()));
        return image;
    }
    bool IsScreenDestination(const Image*) const override { return false; }
};

}  // namespace Tamo
