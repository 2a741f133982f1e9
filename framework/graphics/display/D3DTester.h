#pragma once
// The video-card test: before the display builds its surfaces for the first time it
// identifies the adapter, checks its video memory and the two card lists, renders
// five blend patterns on a small device and reads them back. The outcome (a
// failure text, a warning text, whether it was made now) is cached per adapter in
// the settings' "Test3D" key, so later starts need not test again.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/DirectDraw.h"
#include "platform/render3d/Direct3D.h"
#include "platform/window/Messages.h"

namespace Tamo {

class DisplayHost;

// A rectangle of 32-bit ARGB words.
class D3DTestImage {
public:
    D3DTestImage() { Resize(64, 64); }
    virtual ~D3DTestImage() = default;
    void Resize(int newWidth, int newHeight);
    void FillRect(int start, int rows, int columns, uint32_t value);
    // Even columns 0xFF000000, odd ones 0xFFFFFFFF.
    void FillAlternatingColumns();

    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

class D3DTester {
public:
    class TestException : public std::runtime_error {
    public:
        explicit TestException(const std::string& message) : std::runtime_error(message) {}
    };

    D3DTester() = default;
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void SetVideoMemoryLimits(unsigned minimum, unsigned recommended);
    // The whole test; host gives the settings, the demo and the window (null: no
    // cache and no demo).
    void RunOrLoadTest(Platform::Display::DirectDraw* directDraw,
                       Platform::Window::WindowHandle window, DisplayHost* host);

    // The steps, in the order they run.
    bool SetupTest(Platform::Window::WindowHandle window,
                   Platform::Display::DirectDraw* directDraw);
    bool RunTests();
    bool RunAlphaBlendTest();
    bool RunAdditiveBlendTest();
    bool RunAlphaAddBlendTest();
    bool RunAlphaModulatedBlendTest();
    bool RunClipTest();
    bool ReadCachedResult();
    void WriteCachedResult();
    bool IsCardAllowed(const std::string& description);
    static bool ListFileMatches(const char* fileName, const std::string& description, bool* opened);
    void ReadBackPrimary();
    void DrawTestImage(Platform::Display::Surface* texture, D3DTestImage& image, int x, int y,
                       uint32_t color);
    void DrawTestPiece(Platform::Display::Surface* texture, D3DTestImage& image, int column,
                       int row, int x, int y, uint32_t color);
    // How many of the top-left 10 x 10 are off the colour; uniform when all equal.
    int CheckBlock(uint32_t expected, bool* uniform) const;
    int CountClipMismatches() const;
    static void ThrowOnDXError(const char* description, Platform::Display::Result result);
    bool SetFailure(const std::string& text);
    bool SetWarning(const std::string& text);
    void ReleaseTestObjects();

    static int HighestSetBit(uint32_t x);
    static int ColorDistanceSquared(uint32_t a, uint32_t b);

    // Process-wide: A8R8G8B8 test textures (else A4R4G4B4).
    static bool testTexturesAreA8R8G8B8;

    Platform::Display::DirectDraw* directDraw7 = nullptr;
    Platform::Display::Surface* testTarget = nullptr;
    Platform::Display::Surface* testTexture1 = nullptr;
    Platform::Display::Surface* testTexture2 = nullptr;
    Platform::Render3D::Direct3D* direct3D = nullptr;
    Platform::Render3D::Device* testDevice = nullptr;
    // The settings' key for the cache; empty: none.
    std::string registryKey;
    bool keyOpen = false;
    uint8_t displayGuid[16] = {};
    std::string driverName;
    std::string description;
    D3DTestImage readBack;
    std::string failure;
    std::string warning;
    unsigned minimumVideoMemory = 0;
    unsigned recommendedVideoMemory = 0;
    bool useRegistry = true;
    bool writeCache = false;
    bool fresh = false;
    int driverYear = 0;

private:
    struct Blend;
    bool RunBlendTest(const Blend& blend);
    void BeginTest(uint32_t src, uint32_t dest, bool alphaModulated);
};

// The Direct3D 8 probe for the adapter's identity; false when "d3d8.dll" or its
// adapter identifier cannot be had.
bool GetDirect3D8AdapterInfo(uint8_t guid[16], std::string& driver, std::string& description);

}  // namespace Tamo
