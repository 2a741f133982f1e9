#pragma once
// Images wrapping surfaces of any RGB layout made straight on the display layer;
// the display object only supplies the pixel facts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayTesting.h"

namespace Tamo {

class WrappedSurfaceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Display::Testing::Reset();
        ASSERT_TRUE(Platform::Display::Succeeded(
            Platform::Display::DirectDrawCreate(nullptr, &dd, nullptr)));
    }
    void TearDown() override {
        images.clear();
        for (Platform::Display::Surface* s : surfaces)
            s->Release();
        if (dd)
            dd->Release();
        gMasksOrderedRGB = false;
    }

    // A zeroed w x h surface with the given masks, wrapped by a new image; the
    // display takes the same layout.
    DDImage* WrapLayout(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, int w, int h) {
        namespace Dd = Platform::Display;
        display.pixelFormat.SetFromMasks(static_cast<int>(bits), r, g, b);
        gMasksOrderedRGB = b < g && g < r;
        Dd::SurfaceDesc desc;
        desc.flags = Dd::DDSD_CAPS | Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT | Dd::DDSD_PIXELFORMAT;
        desc.width = static_cast<uint32_t>(w);
        desc.height = static_cast<uint32_t>(h);
        desc.caps.caps = Dd::DDSCAPS_SYSTEMMEMORY;
        desc.pixelFormat.flags = Dd::DDPF_RGB;
        desc.pixelFormat.rgbBitCount = bits;
        desc.pixelFormat.redMask = r;
        desc.pixelFormat.greenMask = g;
        desc.pixelFormat.blueMask = b;
        Dd::Surface* s = nullptr;
        EXPECT_TRUE(Dd::Succeeded(dd->CreateSurface(desc, &s, nullptr)));
        if (!s)
            return nullptr;
        surfaces.push_back(s);
        images.push_back(std::make_unique<DDImage>(&display));
        images.back()->WrapSurface(s);
        return images.back().get();
    }

    DDInterface display;
    Platform::Display::DirectDraw* dd = nullptr;
    std::vector<Platform::Display::Surface*> surfaces;
    std::vector<std::unique_ptr<DDImage>> images;
};

}  // namespace Tamo
