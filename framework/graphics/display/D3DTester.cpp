/*
 * Decides whether the graphics card can carry the 3-D renderer by drawing small blended textures
 * on an off-screen target and comparing the pixels read back. DDInterface::DecideOn3D starts
 * RunOrLoadTest, which calls SetupTest to identify the card, look for a cached outcome and create
 * the device, and then RunTests. Each test draws through BeginTest and DrawTestImage, copies the
 * target into readBack and judges that copy. A problem ends as text in failure or warning; these
 * two, with fresh, are what the decision reads. The outcome must be written to the settings store
 * before ReleaseTestObjects, which also closes access to the cache.
 */
#include "framework/graphics/display/D3DTester.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/graphics/DirectXErrors.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/display/DisplayHost.h"
#include "framework/util/StringHelpers.h"
#include "platform/display/Adapter.h"
#include "platform/files/Files.h"
#include "platform/files/SettingsStore.h"
#include "platform/system/Module.h"

namespace Tamo {

namespace Dd = Platform::Display;
namespace R3 = Platform::Render3D;

// Shared by the whole process. SetupTest sets it when it picks the pixel format of the test
// textures, and DrawTestPiece reads it to choose how to write texels, so it must match the
// surfaces that exist.
bool D3DTester::testTexturesAreA8R8G8B8 = true;

namespace {

const char kCacheKey[] = "Test3D";
// ReadCachedResult refuses a record with another version, so raising this number makes every card
// be tested again.
constexpr uint32_t kCacheVersion = 2;
// In bytes, including the terminating zero that WriteCachedResult stores with each text.
constexpr uint32_t kCacheTextCapacity = 4096;

// Takes the pointer by reference and nulls it, so releasing the same member again does nothing.
// ReleaseTestObjects depends on this, as it runs before a set-up, after a run and in the
// destructor.
template <typename T>
void ReleaseObject(T*& object) {
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// The cache key's path in the settings store.
std::string CachePath(const std::string& registryKey) {
    // A trailing separator is dropped first so that the path has no double one: the key Abc gives
    // SOFTWARE\Abc\Test3D.
    return "SOFTWARE\\" + StripTrailingSeparator(registryKey) + "\\" + kCacheKey;
}

}  // namespace

// ---- test image ----

void D3DTestImage::Resize(int newWidth, int newHeight) {
    // Clearing first means a zero or negative size leaves an empty pixel array rather than the old
    // pixels. Otherwise every pixel starts as 0, and both sides are widened before multiplying so
    // the product is not formed in int.
    pixels.clear();
    width = newWidth;
    height = newHeight;
    if (newWidth > 0 && newHeight > 0)
        pixels.assign(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight), 0);
}

// The start value is a pixel index, not a coordinate: at width 64, start 130 is column 2 of row 2.
// The bounds check covers only the array as a whole, so a rectangle wider than the rest of its row
// runs on into the next row.
void D3DTestImage::FillRect(int start, int rows, int columns, uint32_t value) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t i = static_cast<size_t>(start + r * width + c);
            if (i < pixels.size())
                pixels[i] = value;
        }
}

// Even columns become opaque black and odd ones opaque white, the pattern CountClipMismatches
// expects to find again.
void D3DTestImage::FillAlternatingColumns() {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y * width + x)] = (x % 2 == 0) ? 0xFF000000u : 0xFFFFFFFFu;
}

// ---- the Direct3D 8 probe ----

namespace {

// The probe's object and library are kept outside the function so that its early returns need no
// clean-up; GetDirect3D8AdapterInfo releases both whichever way the probe ends.
R3::Direct3D8* gProbeObject = nullptr;
std::unique_ptr<Platform::Module> gProbeLibrary;

// The three outputs are written only after every step has succeeded, so a false result leaves the
// caller's values as they were.
bool ProbeDirect3D8Adapter(uint8_t guid[16], std::string& driver, std::string& description) {
    R3::RegisterDirect3D8Module();
    gProbeLibrary = Platform::Module::Load("d3d8.dll");
    if (gProbeLibrary == nullptr)
        return false;
    auto create =
        reinterpret_cast<R3::Direct3DCreate8Function>(gProbeLibrary->Find("Direct3DCreate8"));
    if (create == nullptr)
        return false;
    gProbeObject = create(R3::D3D_SDK_VERSION_8);
    if (gProbeObject == nullptr)
        return false;
    Dd::DeviceIdentifier identifier;
    if (Dd::Failed(gProbeObject->GetAdapterIdentifier(0, R3::D3DENUM_NO_WHQL_LEVEL, &identifier)))
        return false;
    std::memcpy(guid, identifier.guid, 16);
    driver = identifier.driver;
    description = identifier.description;
    return true;
}

}  // namespace

bool GetDirect3D8AdapterInfo(uint8_t guid[16], std::string& driver, std::string& description) {
    gProbeObject = nullptr;
    gProbeLibrary.reset();
    bool found = ProbeDirect3D8Adapter(guid, driver, description);
    // The object goes before the library, because its code lives in the module that reset unloads.
    ReleaseObject(gProbeObject);
    gProbeLibrary.reset();
    return found;
}

// ---- the tester ----

D3DTester::~D3DTester() {
    ReleaseTestObjects();
}

void D3DTester::SetVideoMemoryLimits(unsigned minimum, unsigned recommended) {
    minimumVideoMemory = minimum;
    recommendedVideoMemory = recommended;
}

// Returns false so that a step can record its reason and stop in one statement. Only one text is
// kept, and a later call replaces it.
bool D3DTester::SetFailure(const std::string& text) {
    failure = text;
    return false;
}

// Returns true because a warning does not stop the tests. As with failures, the last text wins.
bool D3DTester::SetWarning(const std::string& text) {
    warning = text;
    return true;
}

// Turns a failed result into a TestException naming the call and the error. SetupTest and the
// tests catch it and store its text as the failure, so it does not travel further up.
void D3DTester::ThrowOnDXError(const char* description, Dd::Result result) {
    if (Dd::Failed(result))
        throw TestException(std::string("DXError - ") + description + ": " +
                            DirectXErrorName(result));
}

void D3DTester::ReleaseTestObjects() {
    ReleaseObject(directDraw7);
    ReleaseObject(direct3D);
    ReleaseObject(testDevice);
    ReleaseObject(testTarget);
    ReleaseObject(testTexture1);
    ReleaseObject(testTexture2);
    // With the key marked closed, ReadCachedResult and WriteCachedResult do nothing until
    // SetupTest opens it again.
    keyOpen = false;
}

void D3DTester::RunOrLoadTest(Dd::DirectDraw* directDraw, Platform::Window::WindowHandle window,
                              DisplayHost* host) {
    // While a demo plays, the card is not tested at all; the outcome then comes from the host
    // calls at the end.
    const bool playing = host != nullptr && host->IsPlayingDemoForDisplay();
    registryKey = host != nullptr ? host->DisplaySettingsKey() : std::string();
    if (!playing) {
        // SetupTest raises this flag once it has decided not to use a cached outcome. If it is
        // still false afterwards, the set-up either stopped before that point or accepted a cached
        // pass.
        writeCache = false;
        if (SetupTest(window, directDraw)) {
            RunTests();
        } else if (useRegistry && !writeCache) {
            // The set-up stopped at or before the cache: fresh unless a cached
            // outcome exists.
            uint32_t size = 0, type = 0;
            // Asks only whether a FailureReason value exists, without reading it. After a cached
            // pass it does, so fresh becomes false.
            fresh = !(keyOpen && Platform::SettingsStore(StripTrailingSeparator(registryKey))
                                     .QueryValue(CachePath(registryKey), "FailureReason", nullptr,
                                                 size, type));
            writeCache = true;
        }
        // Must come before ReleaseTestObjects, which clears keyOpen and would turn the write into
        // nothing.
        if (writeCache)
            WriteCachedResult();
        ReleaseTestObjects();
    }
    // The outcome goes through the host whether or not a test ran, and what the host returns
    // replaces it. DecideOn3D therefore sees the host's version, not necessarily the one found
    // here.
    if (host != nullptr) {
        failure = host->SyncDisplayTextWithDemo(failure);
        warning = host->SyncDisplayTextWithDemo(warning);
        fresh = host->SyncDisplayFlagWithDemo(fresh);
    }
}

// Returns true only when the device, target and textures are ready for RunTests. False means
// either a failure, with its text set, or a cached pass that makes the tests needless.
bool D3DTester::SetupTest(Platform::Window::WindowHandle window, Dd::DirectDraw* directDraw) {
    try {
        ReleaseTestObjects();
        driverYear = 0;
        if (useRegistry && !registryKey.empty())
            keyOpen = Platform::SettingsStore(StripTrailingSeparator(registryKey))
                          .CreateKey(CachePath(registryKey));

        if (directDraw != nullptr) {
            // The extra reference lets ReleaseTestObjects release this object in the same way as
            // one created below, without taking the caller's own reference.
            directDraw->AddRef();
            directDraw7 = directDraw;
        } else {
            Dd::RegisterDisplayModule();
            std::unique_ptr<Platform::Module> library = Platform::Module::Load("ddraw.dll");
            auto createEx = library != nullptr ? reinterpret_cast<Dd::DirectDrawCreateExFunction>(
                                                     library->Find("DirectDrawCreateEx"))
                                               : nullptr;
            if (createEx == nullptr)
                return SetFailure("No DirectDrawCreateEx");
            void* made = nullptr;
            ThrowOnDXError("DirectDrawCreateEx",
                           createEx(nullptr, &made, Dd::InterfaceId::DirectDraw7, nullptr));
            directDraw7 = static_cast<Dd::DirectDraw*>(made);
        }

        // The Direct3D 8 identity is preferred and DirectDraw's is the fallback. The GUID ties the
        // cached outcome to this card, the driver name gives driverYear, and the description is
        // matched against the card lists.
        if (!GetDirect3D8AdapterInfo(displayGuid, driverName, description)) {
            Dd::DeviceIdentifier identifier;
            ThrowOnDXError("GetDeviceIdentifier", directDraw7->GetDeviceIdentifier(&identifier, 0));
            std::memcpy(displayGuid, identifier.guid, 16);
            driverName = identifier.driver;
            description = identifier.description;
        }

        // The screen's depth and size, and the adapter's memory.
        Dd::SurfaceDesc screen;
        directDraw7->GetDisplayMode(&screen);
        Dd::SurfaceCaps video;
        video.caps = Dd::DDSCAPS_VIDEOMEMORY;
        uint32_t total = 0, free = 0;
        Dd::Result memory = directDraw7->GetAvailableVidMem(video, &total, &free);
        if (Dd::Failed(memory)) {
            SetWarning(
                FormatString("GetAvailableVidMem failed: %s", DirectXErrorName(memory).c_str()));
        } else {
            // DirectDraw's total leaves out what the visible screen occupies, so that is added
            // back: 1024 x 768 at 32 bits is 4 * 768 * 1024 bytes, or 3 megabytes. The sum is made
            // in 64 bits so that it cannot wrap, and the shift by 20 rounds down to whole
            // megabytes.
            const uint64_t screenBytes = uint64_t{screen.pixelFormat.rgbBitCount / 8} *
                                         uint64_t{screen.height} * uint64_t{screen.width};
            const unsigned megabytes = static_cast<unsigned>((uint64_t{total} + screenBytes) >> 20);
            if (megabytes < minimumVideoMemory)
                return SetFailure("Not enough video memory.");
            if (megabytes < recommendedVideoMemory)
                SetWarning("Low video memory.");
        }

        // This needs the GUID and the memory limits, and comes before any device is created so
        // that a known good card costs little. A cached failure does not stop here: the card is
        // tested again, with fresh left false.
        if (useRegistry && ReadCachedResult())
            return false;
        writeCache = true;
        // From here on both texts hold only what the steps below report; a failure just read from
        // the cache is dropped.
        failure.clear();
        warning.clear();

        // Must be set before IsCardAllowed, which falls back on the driver's year.
        driverYear = Dd::DriverFileYear(driverName);
        if (!IsCardAllowed(description))
            SetWarning(FormatString("Unsupported video card: %s", description.c_str()));

        void* d3d = nullptr;
        ThrowOnDXError("QueryInterface IID_IDirect3D7",
                       directDraw7->QueryInterface(Dd::InterfaceId::Direct3D7, &d3d));
        direct3D = static_cast<R3::Direct3D*>(d3d);
        // DirectDraw requires a cooperative level before surfaces can be created. The normal level
        // leaves the display mode alone.
        ThrowOnDXError("SetCooperativeLevel",
                       directDraw7->SetCooperativeLevel(window, Dd::DDSCL_NORMAL));

        // The target is off-screen, so the tests are not seen, and has the 3-D device capability
        // so that the device can render to it. At 100 x 100 it holds a whole 64 x 64 texture
        // piece.
        Dd::SurfaceDesc target;
        target.flags = Dd::DDSD_CAPS | Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT;
        target.width = target.height = 100;
        target.caps.caps = Dd::DDSCAPS_3DDEVICE | Dd::DDSCAPS_OFFSCREENPLAIN;
        ThrowOnDXError("CreateSurface (Primary)",
                       directDraw7->CreateSurface(target, &testTarget, nullptr));
        // Must have the target's size, since ReadBackPixels takes its loop limits from this image
        // and not from the locked surface.
        readBack.Resize(100, 100);
        // Only a hardware device is asked for; a card without one ends here with a failure.
        ThrowOnDXError("CreateDevice",
                       direct3D->CreateDevice(R3::DeviceId::HAL, testTarget, &testDevice));

        // Each format the device offers adds its bit. The callback captures nothing, as it is
        // passed as a plain function pointer, and reaches this variable through the context
        // argument.
        int kinds = 0;
        ThrowOnDXError("EnumTextureFormats",
                       testDevice->EnumTextureFormats(
                           [](Dd::PixelFormat* format, void* context) -> Dd::Result {
                               *static_cast<int*>(context) |=
                                   D3DInterface::ClassifyTextureFormat(*format);
                               return R3::DDENUMRET_OK;
                           },
                           &kinds));
        if (!(kinds & TEXTURE_KIND_A8R8G8B8)) {
            // Lacking the 32-bit format alone is just a warning, since the tests can use A4R4G4B4.
            // Lacking both is a failure.
            SetWarning("A8R8G8B8 texture format not supported.");
            if (!(kinds & TEXTURE_KIND_A4R4G4B4))
                return SetFailure("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
        }
        testTexturesAreA8R8G8B8 = (kinds & TEXTURE_KIND_A8R8G8B8) != 0;

        Dd::SurfaceDesc texture;
        texture.flags = Dd::DDSD_CAPS | Dd::DDSD_WIDTH | Dd::DDSD_HEIGHT | Dd::DDSD_PIXELFORMAT;
        texture.width = texture.height = 64;
        texture.caps.caps = Dd::DDSCAPS_TEXTURE;
        texture.pixelFormat.flags = Dd::DDPF_RGB | Dd::DDPF_ALPHAPIXELS;
        if (testTexturesAreA8R8G8B8)
            texture.pixelFormat = {
                Dd::DDPF_RGB | Dd::DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
        else
            texture.pixelFormat = {
                Dd::DDPF_RGB | Dd::DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
        ThrowOnDXError("CreateSurface (TextureSurface1)",
                       directDraw7->CreateSurface(texture, &testTexture1, nullptr));
        ThrowOnDXError("CreateSurface (TextureSurfacd2)",
                       directDraw7->CreateSurface(texture, &testTexture2, nullptr));
        return true;
    } catch (const TestException& e) {
        failure = e.what();
        return false;
    }
}

// Returns true only for a cached pass that fits this card, these limits and this version. A
// fitting record with a failure text also clears fresh but returns false, so the caller tests
// again. A record that does not fit leaves fresh true and both texts untouched.
bool D3DTester::ReadCachedResult() {
    fresh = true;
    if (!keyOpen)
        return false;
    Platform::SettingsStore store(StripTrailingSeparator(registryKey));
    const std::string path = CachePath(registryKey);
    auto readInt = [&](const char* name, uint32_t& value) {
        uint32_t size = 4, type = 0;
        // The size goes in as the room available and comes back as the stored size, so a value of
        // another length is rejected.
        return store.QueryValue(path, name, &value, size, type) && size == 4;
    };
    uint32_t version = 0, minimum = 0, recommended = 0;
    if (!readInt("Version", version) || version != kCacheVersion)
        return false;
    if (!readInt("MinVidMemory", minimum) || minimum != minimumVideoMemory)
        return false;
    if (!readInt("RecVidMemory", recommended) || recommended != recommendedVideoMemory)
        return false;
    uint8_t guid[16] = {};
    uint32_t size = 16, type = 0;
    if (!store.QueryValue(path, "DisplayGUID", guid, size, type) || size != 16 ||
        std::memcmp(guid, displayGuid, 16) != 0)
        return false;
    // Each text is read into room for 4096 bytes and taken to its stored length.
    auto readText = [&](const char* name, std::string& text) {
        std::vector<char> room(kCacheTextCapacity, '\0');
        uint32_t stored = kCacheTextCapacity, storedType = 0;
        if (!store.QueryValue(path, name, room.data(), stored, storedType))
            return false;
        // Limited to the buffer, should the store report a larger length than was read.
        text.assign(room.data(), std::min(stored, kCacheTextCapacity));
        // WriteCachedResult stores the terminating zero as part of the text. Without this an empty
        // failure would come back one character long and count as a failure.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return true;
    };
    // Both texts are read into locals first, so a record with only one of them changes nothing.
    std::string cachedFailure, cachedWarning;
    if (!readText("FailureReason", cachedFailure) || !readText("Warning", cachedWarning))
        return false;
    failure = cachedFailure;
    warning = cachedWarning;
    fresh = false;
    return failure.empty();
}

// Writes everything that ReadCachedResult compares, together with both texts; a value added to one
// must be added to the other, with a new version number.
void D3DTester::WriteCachedResult() {
    if (!keyOpen)
        return;
    Platform::SettingsStore store(StripTrailingSeparator(registryKey));
    const std::string path = CachePath(registryKey);
    const uint32_t version = kCacheVersion;
    const uint32_t minimum = minimumVideoMemory, recommended = recommendedVideoMemory;
    store.SetValue(path, "Version", Platform::kRegDword, &version, 4);
    store.SetValue(path, "MinVidMemory", Platform::kRegDword, &minimum, 4);
    store.SetValue(path, "RecVidMemory", Platform::kRegDword, &recommended, 4);
    store.SetValue(path, "DisplayGUID", Platform::kRegBinary, displayGuid, 16);
    store.SetValue(path, "FailureReason", Platform::kRegSz, failure.c_str(),
                   static_cast<uint32_t>(failure.size() + 1));
    store.SetValue(path, "Warning", Platform::kRegSz, warning.c_str(),
                   static_cast<uint32_t>(warning.size() + 1));
}

// A line matches when it occurs anywhere in the description, ignoring case and surrounding spaces;
// blank lines are skipped. The optional flag lets the caller tell an absent list from one without
// a match.
bool D3DTester::ListFileMatches(const char* fileName, const std::string& description,
                                bool* opened) {
    std::FILE* file = Platform::Files::Open(fileName, "r");
    if (opened != nullptr)
        *opened = file != nullptr;
    if (file == nullptr)
        return false;
    bool matched = false;
    char line[4000];
    while (!matched && std::fgets(line, sizeof(line), file) != nullptr) {
        std::string entry = TrimSpaces(line);
        if (!entry.empty() && FindIgnoringCase(description, entry) >= 0)
            matched = true;
    }
    std::fclose(file);
    return matched;
}

// The refusal list is read first and overrides everything else. If the second list can be opened,
// it alone decides, even when it is empty. Only without it do the driver's year and the maker's
// name count. A refusal leads to a warning, not a failure.
bool D3DTester::IsCardAllowed(const std::string& card) {
    if (ListFileMatches("vhwb.dat", card, nullptr))
        return false;
    bool opened = false;
    bool listed = ListFileMatches("vhw.dat", card, &opened);
    if (opened)
        return listed;
    // The space after ati matters: without it the letters would also be found inside a word such
    // as compatible.
    return driverYear >= 2002 || FindIgnoringCase(card, "nvidia") >= 0 ||
           FindIgnoringCase(card, "radeon") >= 0 || FindIgnoringCase(card, "ati ") >= 0;
}

// ---- rendering and reading back ----

void D3DTester::DrawTestPiece(Dd::Surface* texture, D3DTestImage& image, int column, int row, int x,
                              int y, uint32_t color) {
    Dd::SurfaceDesc desc;
    ThrowOnDXError("Lock Texture",
                   texture->Lock(nullptr, &desc, Dd::DDLOCK_WAIT | Dd::DDLOCK_WRITEONLY, nullptr));
    const int columns = std::min(64, image.width - column);
    // A piece at the right or bottom edge may be smaller than the texture: at width 100 the piece
    // from column 64 has 36 columns.
    const int rows = std::min(64, image.height - row);
    auto* base = static_cast<uint8_t*>(desc.surface);
    // A partial piece does not overwrite the whole texture, so the texels left by the previous
    // piece are cleared to transparent black first.
    if (columns < 64 || rows < 64)
        std::memset(base, 0, static_cast<size_t>(desc.pitch) * desc.height);
    for (int r = 0; r < rows; ++r) {
        const uint32_t* from =
            image.pixels.data() + static_cast<size_t>((row + r) * image.width + column);
        // Rows are stepped by the surface's pitch, which may be larger than the row's own bytes.
        uint8_t* to = base + static_cast<ptrdiff_t>(r) * desc.pitch;
        if (testTexturesAreA8R8G8B8) {
            std::memcpy(to, from, static_cast<size_t>(columns) * 4);  // CopyToTexture32
        } else {
            for (int c = 0; c < columns; ++c) {  // CopyToTexture16
                const uint32_t d = from[c];
                // Keeps the top four bits of each channel and moves them together: 0x80FF0000
                // becomes 0x8F00.
                const uint16_t t =
                    static_cast<uint16_t>(((d >> 16) & 0xF000) | ((d >> 12) & 0xF00) |
                                          ((d >> 8) & 0xF0) | ((d >> 4) & 0xF));
                std::memcpy(to + c * 2, &t, 2);
            }
        }
    }
    // The lock must be ended before the device can draw with the texture.
    ThrowOnDXError("Texture Unlock", texture->Unlock(nullptr));

    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    R3::TLVertex v[4];
    // Direct3D 7 has pixel centres at whole coordinates, so moving the quad by half a pixel puts
    // each texel exactly on one pixel. Without it, filtering or rounding could blur or shift the
    // columns that the clip test compares.
    const float xs[4] = {fx - 0.5f, fx - 0.5f, fx + 63.5f, fx + 63.5f};
    const float ys[4] = {fy - 0.5f, fy + 63.5f, fy - 0.5f, fy + 63.5f};
    const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = 0;
        v[i].rhw = 1;
        v[i].diffuse = color;
        v[i].specular = 0;
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    ThrowOnDXError("SetTexture theTexture", testDevice->SetTexture(0, texture));
    ThrowOnDXError("DrawPrimitive",
                   testDevice->DrawPrimitive(R3::D3DPT_TRIANGLESTRIP, R3::D3DFVF_TLVERTEX, v, 4,
                                             R3::D3DDP_WAIT));
    // Unbinds the texture, as the next piece locks and refills the same surface.
    ThrowOnDXError("SetTexture NULL", testDevice->SetTexture(0, nullptr));
}

// Cuts the image into 64 x 64 pieces and draws them one after another through the same texture.
void D3DTester::DrawTestImage(Dd::Surface* texture, D3DTestImage& image, int x, int y,
                              uint32_t color) {
    for (int row = 0; row < image.height; row += 64)
        for (int column = 0; column < image.width; column += 64)
            DrawTestPiece(texture, image, column, row, x + column, y + row, color);
}

// Gives 10 for the green mask 0x07E0. The result is 0 both for bit 0 and for an empty mask.
int D3DTester::HighestSetBit(uint32_t x) {
    for (int bit = 31; bit >= 1; --bit)
        if (x & (1u << bit))
            return bit;
    return 0;
}

// Compares red, green and blue and ignores alpha. The checks accept up to 768, which is reached
// when all three channels are 16 off: 3 * 16 * 16.
int D3DTester::ColorDistanceSquared(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

namespace {

void ReadBackPixels(const Dd::SurfaceDesc& desc, D3DTestImage& image) {
    const uint32_t bytes = desc.pixelFormat.rgbBitCount / 8;
    const uint32_t masks[3] = {desc.pixelFormat.redMask, desc.pixelFormat.greenMask,
                               desc.pixelFormat.blueMask};
    // The highest bit of red, green and blue in the 32-bit result, in the order of the masks
    // above.
    const int tops[3] = {23, 15, 7};
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(desc.surface) + static_cast<ptrdiff_t>(y) * desc.pitch;
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = 0;
            // Copies only the pixel's own bytes into a zeroed word, so a 16-bit pixel does not
            // bring its neighbour along.
            std::memcpy(&p, row + x * bytes, bytes);
            uint32_t out = 0xFF000000u;
            for (int k = 0; k < 3; ++k) {
                // Lines up the top bit of the channel with its place in the result. For R5G6B5 red
                // this is 23 - 15 = 8, so 0xF800 becomes 0xF80000. The low bits stay zero: white
                // reads back as 0xF8FCF8, a squared distance of 49 + 9 + 49 = 107 from true white
                // and well within the tolerance.
                const int shift = tops[k] - D3DTester::HighestSetBit(masks[k]);
                const uint32_t channel = p & masks[k];
                out |= shift > 0 ? channel << shift
                                 : static_cast<uint32_t>(static_cast<int32_t>(channel) >> -shift);
            }
            image.pixels[static_cast<size_t>(y * image.width + x)] = out;
        }
    }
}

}  // namespace

// Copies the off-screen test target, not the visible screen, into readBack. A depth other than 16
// or 32 bits throws, which fails the running test.
void D3DTester::ReadBackPrimary() {
    Dd::SurfaceDesc desc;
    ThrowOnDXError("CopyPrimary Lock", testTarget->Lock(nullptr, &desc, Dd::DDLOCK_WAIT, nullptr));
    const uint32_t bits = desc.pixelFormat.rgbBitCount;
    if (bits == 32 || bits == 16) {
        ReadBackPixels(desc, readBack);  // ReadBackPixels32, ReadBackPixels16
        testTarget->Unlock(nullptr);
        return;
    }
    // Unlocked before throwing, so the target is not left locked.
    testTarget->Unlock(nullptr);
    throw TestException(bits == 24 ? "Can't test 24-bit mode." : "Invalid Color Depth");
}

// Counts the pixels of the top left 10 x 10 block that are too far from the expected colour. The
// uniform flag is stricter: every pixel must equal the first one exactly, so a dithered result can
// be close enough and still not uniform.
int D3DTester::CheckBlock(uint32_t expected, bool* uniform) const {
    int off = 0;
    bool same = true;
    const uint32_t first = readBack.pixels[0];
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = readBack.pixels[static_cast<size_t>(y * readBack.width + x)];
            if (ColorDistanceSquared(p, expected) > 768)
                ++off;
            if (p != first)
                same = false;
        }
    if (uniform != nullptr)
        *uniform = same;
    return off;
}

// The pattern is drawn 2 pixels up and to the left, so a 64-pixel piece reaches only to pixel 61.
// The shift is even, so even target columns must still be black and odd ones white.
int D3DTester::CountClipMismatches() const {
    int mismatches = 0;
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 62; ++x) {
            const uint32_t p = readBack.pixels[static_cast<size_t>(y * readBack.width + x)];
            if (ColorDistanceSquared(p, x % 2 == 0 ? 0x000000u : 0xFFFFFFu) > 768)
                ++mismatches;
        }
    return mismatches;
}

// ---- the five tests ----

struct D3DTester::Blend {
    uint32_t src, dest;
    bool alphaModulated;
    // The texture colours of the two layers, the vertex colour of the second layer, and the colour
    // that must result. The first layer is drawn with an opaque white vertex colour.
    uint32_t first, second, secondVertex, expected;
    const char* failureText;
    const char* warningText;
};

// Opens the scene, which the caller must end, and clears the target to opaque black. The error
// texts distinguish only the blend factors that the tests here use.
void D3DTester::BeginTest(uint32_t src, uint32_t dest, bool alphaModulated) {
    testDevice->BeginScene();
    ThrowOnDXError("Clear",
                   testDevice->Clear(0, nullptr, R3::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0));
    ThrowOnDXError("D3DRENDERSTATE_ALPHABLENDENABLE, TRUE",
                   testDevice->SetRenderState(R3::D3DRENDERSTATE_ALPHABLENDENABLE, 1));
    ThrowOnDXError(src == R3::D3DBLEND_SRCALPHA ? "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA"
                                                : "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE",
                   testDevice->SetRenderState(R3::D3DRENDERSTATE_SRCBLEND, src));
    ThrowOnDXError(dest == R3::D3DBLEND_INVSRCALPHA
                       ? "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA"
                       : "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE",
                   testDevice->SetRenderState(R3::D3DRENDERSTATE_DESTBLEND, dest));
    ThrowOnDXError("D3DRENDERSTATE_CULLMODE, D3DCULL_NONE",
                   testDevice->SetRenderState(R3::D3DRENDERSTATE_CULLMODE, R3::D3DCULL_NONE));
    // Multiplies the texture's alpha by the vertex's. This is not undone for later tests; the clip
    // test that follows uses opaque white vertices, so the product is the texture's own alpha.
    if (alphaModulated)
        ThrowOnDXError(
            "D3DTSS_ALPHAOP, D3DTOP_MODULATE",
            testDevice->SetTextureStageState(0, R3::D3DTSS_ALPHAOP, R3::D3DTOP_MODULATE));
}

// Draws two layers over black, so the second must blend with the first to give the expected
// colour. A wrong colour is a failure, while a right but uneven one is only a warning.
bool D3DTester::RunBlendTest(const Blend& blend) {
    try {
        BeginTest(blend.src, blend.dest, blend.alphaModulated);
        D3DTestImage image;
        image.FillRect(0, 64, 64, blend.first);
        DrawTestImage(testTexture1, image, 0, 0, 0xFFFFFFFFu);
        image.FillRect(0, 64, 64, blend.second);
        DrawTestImage(testTexture1, image, 0, 0, blend.secondVertex);
        // The scene ends before the target is read, so that the drawing is complete.
        testDevice->EndScene();
        ReadBackPrimary();
    } catch (const TestException& e) {
        testDevice->EndScene();
        return SetFailure(e.what());
    }
    bool uniform = false;
    if (CheckBlock(blend.expected, &uniform) > 0)
        return SetFailure(blend.failureText);
    if (!uniform)
        SetWarning(blend.warningText);
    return true;
}

// Half-transparent red over blue: alpha 0x80 gives 255 * 128 / 255 = 128 red and leaves 255 * 127
// / 255 = 127 blue, one step from 0x7F007F. With four-bit alpha, 8 / 15 gives 136 and 119, a
// squared distance of 81 + 64 = 145, which still passes.
bool D3DTester::RunAlphaBlendTest() {
    return RunBlendTest({R3::D3DBLEND_SRCALPHA, R3::D3DBLEND_INVSRCALPHA, false, 0xFF0000FF,
                         0x80FF0000, 0xFFFFFFFF, 0x7F007F, "Alpha blend Not Supported",
                         "Alpha blend test not uniform."});
}

// Adds 0x40 to 0x40 in each channel to reach 0x80. If the second layer merely replaced the first,
// the result would stay 0x404040, a squared distance of 3 * 64 * 64 = 12288, and fail.
bool D3DTester::RunAdditiveBlendTest() {
    return RunBlendTest({R3::D3DBLEND_ONE, R3::D3DBLEND_ONE, false, 0xFF404040, 0xFF404040,
                         0xFFFFFFFF, 0x808080, "Additive blend not supported.",
                         "Additive blend test not uniform."});
}

// The second layer is scaled by its alpha before it is added: 0x80 * 128 / 255 is about 0x40,
// which with the 0x40 already there gives 0x80.
bool D3DTester::RunAlphaAddBlendTest() {
    return RunBlendTest({R3::D3DBLEND_SRCALPHA, R3::D3DBLEND_ONE, false, 0xFF404040, 0x80808080,
                         0xFFFFFFFF, 0x808080, "AlphaAdd blend not supported.",
                         "AlphaAdd blend test not uniform."});
}

// Expects the same mix as the plain alpha test, but the half transparency comes from the vertex
// colour and the texture is opaque. If the device ignored vertex alpha, the result would be pure
// red.
bool D3DTester::RunAlphaModulatedBlendTest() {
    return RunBlendTest({R3::D3DBLEND_SRCALPHA, R3::D3DBLEND_INVSRCALPHA, true, 0xFF0000FF,
                         0xFFFF0000, 0x80FFFFFF, 0x7F007F, "AlphaModulated blend not supported.",
                         "AlphaModulated blend test not uniform."});
}

// Checks that a piece lying partly outside the target is cut without its texels shifting. Wrong
// pixels give only a warning, whereas a failed call is a failure.
bool D3DTester::RunClipTest() {
    try {
        BeginTest(R3::D3DBLEND_SRCALPHA, R3::D3DBLEND_INVSRCALPHA, false);
        D3DTestImage image;
        image.FillAlternatingColumns();
        DrawTestImage(testTexture1, image, -2, -2, 0xFFFFFFFFu);
        testDevice->EndScene();
        ReadBackPrimary();
    } catch (const TestException& e) {
        testDevice->EndScene();
        return SetFailure(e.what());
    }
    if (CountClipMismatches() > 0)
        SetWarning("Clip problem detected.");
    return true;
}

// Stops at the first failure, whose text then remains in failure. Warnings do not stop the
// sequence.
bool D3DTester::RunTests() {
    return RunAlphaBlendTest() && RunAdditiveBlendTest() && RunAlphaAddBlendTest() &&
           RunAlphaModulatedBlendTest() && RunClipTest();
}

// ---- the decision ----

bool DDInterface::DecideOn3D(Platform::Window::WindowHandle newWindow) {
    // An existing tester means the decision has been made, so a display is tested at most once for
    // each tester it holds.
    if (tester != nullptr || host == nullptr)
        return false;
    const DisplayHost::VideoCardTestInputs inputs = host->VideoCardTestInputsForDisplay();
    if (!inputs.automatic3D && !inputs.test3D)
        return false;
    tester = new D3DTester;
    tester->SetVideoMemoryLimits(inputs.minimumVideoMemory, inputs.recommendedVideoMemory);
    tester->RunOrLoadTest(directDraw7, newWindow, host);
    const bool failed = !tester->failure.empty();
    const bool warned = !tester->warning.empty();
    // Only the automatic setting can turn 3-D on, and only with neither a failure nor a warning.
    // With the test setting alone, a pass leaves is3D as it was.
    if (inputs.automatic3D && !failed && !warned)
        is3D = true;
    if (failed)
        is3D = false;
    // A warning turns 3-D off only when the outcome is fresh. Once it has come from the cache,
    // is3D keeps its earlier value, so a choice made despite the warning holds.
    if (tester->fresh && (failed || warned))
        is3D = false;
    return true;
}

}  // namespace Tamo
