// The software 3-D device as the renderer and the video-card test reach it: through
// the DirectDraw object's 3-D interface, on the display layer's surfaces.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/Adapter.h"
#include "platform/render3d/DeviceTesting.h"
#include "platform/render3d/Direct3D.h"
#include "tests/platform/display/DisplayFixture.h"

namespace DisplayTest {
namespace {

using namespace Platform::Render3D;
namespace DT = Platform::Display::Testing;
namespace RT = Platform::Render3D::Testing;

std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // and plain char may be signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Masks are passed in the order red, green, blue, alpha, whatever their place in the pixel. A
// format without alpha passes 0 for the last one and leaves out DDPF_ALPHAPIXELS.
PixelFormat Format(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    PixelFormat f;
    f.flags = flags;
    f.rgbBitCount = bits;
    f.redMask = r;
    f.greenMask = g;
    f.blueMask = b;
    f.alphaMask = a;
    return f;
}

const PixelFormat kA8R8G8B8 =
    Format(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
const PixelFormat kA4R4G4B4 = Format(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000);
const PixelFormat kR5G6B5 = Format(DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0);
const PixelFormat kPalette8 = Format(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0);

// Positions are target pixels, already transformed. Members not set here keep the values TLVertex
// gives them.
TLVertex V(float x, float y, uint32_t color, float u = 0, float v = 0) {
    TLVertex t;
    t.x = x;
    t.y = y;
    t.diffuse = color;
    t.u = u;
    t.v = v;
    return t;
}

// Holds one 3-D interface, target and device per test, plus the textures made through its helpers.
// Tests normally call Open, set states, draw with Quad and read pixels back with At or Lit. What
// is stored in the members is released by TearDown, so a test that releases one itself must also
// clear the member.
class DeviceTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        RegisterDirect3DLayer();
        Create();
    }

    // Objects go before the base fixture is torn down, and the null checks allow for tests that
    // never opened a device. Faults, adapter settings and primitive recording outlive a single
    // test's objects, so they are put back here for the next test.
    void TearDown() override {
        for (auto* t : textures_)
            t->Release();
        if (device_)
            device_->Release();
        if (target_)
            target_->Release();
        if (d3d_)
            d3d_->Release();
        DT::Reset();
        RT::RecordPrimitives(false);
        DisplayFixture::TearDown();
    }

    // Asks for the interface on first use and keeps that one reference for the rest of the test,
    // so callers must not release the result.
    Direct3D* D3D() {
        if (!d3d_) {
            void* raw = nullptr;
            EXPECT_EQ(dd_->QueryInterface(InterfaceId::Direct3D7, &raw), DD_OK);
            d3d_ = static_cast<Direct3D*>(raw);
        }
        return d3d_;
    }

    // DDSCAPS_3DDEVICE is what lets CreateDevice accept the surface. A null format leaves the
    // choice to PlainSurface.
    Surface* Target3D(uint32_t width, uint32_t height, const PixelFormat* format = nullptr) {
        return PlainSurface(width, height, DDSCAPS_3DDEVICE, format);
    }

    // A device on a new target, in a scene, with the renderer's frame states.
    Device* Open(uint32_t width = 32, uint32_t height = 32, const PixelFormat* format = nullptr) {
        // The members are overwritten without a release, so a second Open in one test needs the
        // previous device and target released and cleared first.
        target_ = Target3D(width, height, format);
        EXPECT_EQ(D3D()->CreateDevice(DeviceId::HAL, target_, &device_), DD_OK);
        EXPECT_EQ(device_->BeginScene(), DD_OK);
        EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), DD_OK);
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        // Multiplies texture alpha by vertex alpha, so both can make a quad translucent. The
        // colour operation is left at the device's own starting value.
        EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE), DD_OK);
        return device_;
    }

    // Setting a pair succeeds even when the device cannot draw it; the combination is judged at
    // DrawPrimitive.
    void Blend(uint32_t src, uint32_t dest) {
        EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, src), DD_OK);
        EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, dest), DD_OK);
    }

    // Hands the result back instead of checking it, so tests can expect a refusal. A surface that
    // was created is also put in textures_, which owns the reference; the caller must not release
    // it separately.
    Result MakeTexture(uint32_t width, uint32_t height, const PixelFormat& format, Surface** out) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = width;
        desc.height = height;
        desc.caps.caps = DDSCAPS_TEXTURE;
        desc.caps.caps2 = DDSCAPS2_D3DTEXTUREMANAGE;
        desc.pixelFormat = format;
        *out = nullptr;
        Result r = dd_->CreateSurface(desc, out, nullptr);
        if (*out)
            textures_.push_back(*out);
        return r;
    }

    // For tests that need the texture to exist. The pointer is borrowed from textures_, as with
    // MakeTexture.
    Surface* Texture(uint32_t width, uint32_t height, const PixelFormat& format) {
        Surface* t = nullptr;
        EXPECT_EQ(MakeTexture(width, height, format, &t), DD_OK);
        return t;
    }

    // A quad covering pixels x .. x + w - 1, y .. y + h - 1, the whole texture.
    Result Quad(float x, float y, float w, float h, uint32_t color) {
        // Pixel centres lie on whole coordinates, so the edges are moved half a pixel to fall
        // between them: x = 2, w = 4 spans 1.5 to 5.5 and takes in centres 2, 3, 4 and 5. The
        // strip order is top left, bottom left, top right, bottom right, with u and v running from
        // 0 to 1 across the quad.
        TLVertex v[4] = {V(x - 0.5f, y - 0.5f, color, 0, 0), V(x - 0.5f, y + h - 0.5f, color, 0, 1),
                         V(x + w - 0.5f, y - 0.5f, color, 1, 0),
                         V(x + w - 0.5f, y + h - 0.5f, color, 1, 1)};
        return device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, D3DDP_WAIT);
    }

    // Drops the top byte, so alpha or unused bits of a 32-bit target cannot upset a colour
    // comparison. The value is the raw pixel, which reads as RRGGBB only with that mask layout.
    uint32_t At(int x, int y) { return PixelAt(target_, x, y) & 0xFFFFFF; }

    // Lit pixels of the target: those not black.
    std::vector<std::pair<int, int>> Lit() {
        std::vector<std::pair<int, int>> lit;
        SurfaceDesc d;
        EXPECT_EQ(target_->GetSurfaceDesc(&d), DD_OK);
        // Rows are the outer loop, so for a filled rectangle front() is its top left pixel and
        // back() its bottom right one.
        for (int y = 0; y < static_cast<int>(d.height); ++y)
            for (int x = 0; x < static_cast<int>(d.width); ++x)
                if (At(x, y) != 0)
                    lit.emplace_back(x, y);
        return lit;
    }

    Direct3D* d3d_ = nullptr;
    Surface* target_ = nullptr;
    Device* device_ = nullptr;
    // One reference per entry. A test that releases them early must clear the vector too, or
    // TearDown would release them again.
    std::vector<Surface*> textures_;
};

TEST_F(DeviceTest, TheDirectDrawObjectAnswersTheThreeDInterface) {
    void* again = nullptr;
    ASSERT_EQ(D3D()->QueryInterface(InterfaceId::Direct3D7, &again), DD_OK);
    EXPECT_EQ(again, d3d_);
    // QueryInterface returned the same object with a reference of its own, so this release
    // balances that call and leaves d3d_ valid.
    static_cast<Direct3D*>(again)->Release();

    // A device needs a 3-D target of 16, 24 or 32 bits.
    Surface* plain = Offscreen(8, 8);
    Device* device = nullptr;
    // An ordinary offscreen surface lacks DDSCAPS_3DDEVICE, and that is reported as a capability
    // error, not a format error.
    EXPECT_EQ(D3D()->CreateDevice(DeviceId::HAL, plain, &device), DDERR_INVALIDCAPS);
    plain->Release();
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.width = desc.height = 8;
    // With the 3-D capability present, the 8-bit format is the remaining reason for the refusal
    // checked below.
    desc.caps.caps = DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE;
    desc.pixelFormat = kPalette8;
    Surface* indexed = nullptr;
    ASSERT_EQ(dd_->CreateSurface(desc, &indexed, nullptr), DD_OK);
    EXPECT_EQ(D3D()->CreateDevice(DeviceId::HAL, indexed, &device), DDERR_INVALIDPIXELFORMAT);
    indexed->Release();

    DT::Faults faults;
    faults.failCreateDevice = DDERR_OUTOFVIDEOMEMORY;
    DT::SetFaults(faults);
    Surface* target = Target3D(8, 8);
    EXPECT_EQ(D3D()->CreateDevice(DeviceId::HAL, target, &device), DDERR_OUTOFVIDEOMEMORY);
    // The earlier attempts failed as well, so the pointer has stayed null through all three.
    EXPECT_EQ(device, nullptr);
    DT::SetFaults({});
    ASSERT_EQ(D3D()->CreateDevice(DeviceId::HAL, target, &device), DD_OK);
    // Four calls to CreateDevice were made and one succeeded; refused attempts do not count.
    EXPECT_EQ(DT::GetCounters().devices, 1);
    device->Release();
    target->Release();
}

TEST_F(DeviceTest, TheAdapterTellsTheSameIdentityThroughBothRoads) {
    DeviceIdentifier fromDirectDraw;
    ASSERT_EQ(dd_->GetDeviceIdentifier(&fromDirectDraw, 0), DD_OK);
    EXPECT_STREQ(fromDirectDraw.description, SoftwareDeviceDescription());
    EXPECT_EQ(std::string(fromDirectDraw.driver), Platform::ProgramPath());
    // The search is on lower-case text. The space at the end of the last entry keeps words that
    // merely contain those letters, such as "emulation", from matching.
    for (const char* card : {"nvidia", "radeon", "ati "})
        EXPECT_EQ(Lower(fromDirectDraw.description).find(card), std::string::npos);

    auto module = Platform::Module::Load("d3d8.dll");
    ASSERT_TRUE(module);
    auto create = reinterpret_cast<Direct3DCreate8Function>(module->Find("Direct3DCreate8"));
    ASSERT_TRUE(create);
    // The factory checks its argument: 219 yields null, while 220 yields an object.
    EXPECT_EQ(create(219), nullptr);
    Direct3D8* d3d8 = create(220);
    ASSERT_TRUE(d3d8);
    DeviceIdentifier fromProbe;
    // There is a single adapter, number 0, so index 1 is out of range.
    EXPECT_EQ(d3d8->GetAdapterIdentifier(1, D3DENUM_NO_WHQL_LEVEL, &fromProbe),
              DDERR_INVALIDPARAMS);
    ASSERT_EQ(d3d8->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &fromProbe), DD_OK);
    EXPECT_STREQ(fromProbe.description, fromDirectDraw.description);
    EXPECT_STREQ(fromProbe.driver, fromDirectDraw.driver);
    // The GUID is raw bytes, not a string, so all 16 are compared.
    EXPECT_EQ(std::memcmp(fromProbe.guid, fromDirectDraw.guid, 16), 0);
    d3d8->Release();

    // Tests give the adapter another name, driver and memory; the GUID follows the name.
    DT::Adapter adapter;
    adapter.description = "Reserved Test Card";
    adapter.driver = "/tmp/driver.so";
    adapter.videoMemory = 10u << 20;
    // Applies to the DirectDraw object that already exists: the next identifier query reports the
    // new values.
    DT::SetAdapter(adapter);
    DeviceIdentifier other;
    ASSERT_EQ(dd_->GetDeviceIdentifier(&other, 0), DD_OK);
    EXPECT_STREQ(other.description, "Reserved Test Card");
    EXPECT_STREQ(other.driver, "/tmp/driver.so");
    EXPECT_NE(std::memcmp(other.guid, fromDirectDraw.guid, 16), 0);
    SurfaceCaps video;
    video.caps = DDSCAPS_VIDEOMEMORY;
    uint32_t total = 0, free = 0;
    ASSERT_EQ(dd_->GetAvailableVidMem(video, &total, &free), DD_OK);
    // The total follows the adapter's setting, here 10 · 1048576 = 10485760 bytes.
    EXPECT_EQ(total, 10u << 20);
    SurfaceCaps system;
    system.caps = DDSCAPS_SYSTEMMEMORY;
    // Only the question about video memory is answered; system memory is refused as a capability.
    EXPECT_EQ(dd_->GetAvailableVidMem(system, &total, &free), DDERR_INVALIDCAPS);

    DT::Faults faults;
    faults.failGetAvailableVidMem = DDERR_NODIRECTDRAWHW;
    faults.hideDirect3D8 = true;
    DT::SetFaults(faults);
    EXPECT_EQ(dd_->GetAvailableVidMem(video, &total, &free), DDERR_NODIRECTDRAWHW);
    // The module was loaded before the fault was set, so hiding works at the lookup of the entry
    // point and not just at loading.
    EXPECT_FALSE(module->Find("Direct3DCreate8"));
    DT::Reset();
    ASSERT_EQ(dd_->GetAvailableVidMem(video, &total, &free), DD_OK);
    // Reset undoes the adapter settings as well as the faults: the total is back at 256 MB instead
    // of the 10 MB set above.
    EXPECT_EQ(total, 256u << 20);
}

TEST_F(DeviceTest, TexturesArePowerOfTwoInTheOfferedFormatsWithinTheLimits) {
    struct Case {
        const char* what;
        DT::CapsProfile profile;
        uint32_t width, height;
        PixelFormat format;
        Result expected;
    };
    using P = DT::CapsProfile;
    // The colour masks of kA8R8G8B8 without alpha, so the top byte carries no meaning.
    const PixelFormat x8 = Format(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // Also 32 bits, but with red and blue exchanged. It is refused for its masks, which shows that
    // matching the bit count is not enough.
    const PixelFormat bgr = Format(DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0);
    const Case cases[] = {
        {"A8R8G8B8", P::Standard, 256, 64, kA8R8G8B8, DD_OK},
        {"X8R8G8B8", P::Standard, 1, 1, x8, DD_OK},
        {"A4R4G4B4", P::Standard, 32, 64, kA4R4G4B4, DD_OK},
        {"R5G6B5", P::Standard, 2048, 2048, kR5G6B5, DD_OK},
        {"palettised", P::Standard, 128, 128, kPalette8, DD_OK},
        {"not a power of two", P::Standard, 100, 64, kA8R8G8B8, DDERR_INVALIDPARAMS},
        {"above the maximum", P::Standard, 4096, 64, kA8R8G8B8, DDERR_INVALIDPARAMS},
        {"a layout not offered", P::Standard, 64, 64, bgr, DDERR_INVALIDPARAMS},
        {"R5G6B5 withdrawn", P::NoR5G6B5, 64, 64, kR5G6B5, DDERR_INVALIDPARAMS},
        {"only A4R4G4B4", P::A4R4G4B4Only, 64, 64, kA8R8G8B8, DDERR_INVALIDPARAMS},
        {"64 x 64 device, smaller", P::Small64, 32, 32, kA8R8G8B8, DDERR_INVALIDPARAMS},
        {"64 x 64 device, exact", P::Small64, 64, 64, kA8R8G8B8, DD_OK},
    };
    // The profile is replaced for each row and applies to the next CreateSurface. Accepted
    // textures stay alive across rows, so the counter after the loop covers the whole table.
    for (const Case& c : cases) {
        DT::Faults faults;
        faults.capsProfile = c.profile;
        DT::SetFaults(faults);
        Surface* t = nullptr;
        EXPECT_EQ(MakeTexture(c.width, c.height, c.format, &t), c.expected) << c.what;
    }
    // Six rows expect DD_OK: the five formats under the standard profile and the exact 64 x 64
    // size. Refused surfaces must leave no trace in the count.
    EXPECT_EQ(DT::GetCounters().liveTextures, 6);
    for (auto* t : textures_)
        t->Release();
    // The references are gone, so the entries must go too before TearDown walks the vector.
    textures_.clear();
    EXPECT_EQ(DT::GetCounters().liveTextures, 0);

    DT::Faults faults;
    // Selects the failing surfaces by capability: creation fails with the code below when the
    // texture bit is asked for.
    faults.failCreateSurfaceCaps = DDSCAPS_TEXTURE;
    faults.failCapsCode = DDERR_OUTOFVIDEOMEMORY;
    DT::SetFaults(faults);
    Surface* t = nullptr;
    EXPECT_EQ(MakeTexture(64, 64, kA8R8G8B8, &t), DDERR_OUTOFVIDEOMEMORY);
}

TEST_F(DeviceTest, CapsAndFormatsFollowTheProfile) {
    struct Case {
        DT::CapsProfile profile;
        // A maxSide of 0 is what the NoMaximum profile reports, not a limit of zero texels; an
        // aspect of 1 goes with square textures only.
        uint32_t minSide, maxSide, aspect, textureCaps;
        std::vector<uint32_t> bits;  // the offered formats' bit counts, in order
    };
    using P = DT::CapsProfile;
    const Case cases[] = {
        {P::Standard, 1, 2048, 0, D3DPTEXTURECAPS_ALPHAPALETTE, {32, 32, 16, 16, 8}},
        {P::NoMaximum, 1, 0, 0, D3DPTEXTURECAPS_ALPHAPALETTE, {32, 32, 16, 16, 8}},
        {P::MinimumZero, 0, 2048, 0, D3DPTEXTURECAPS_ALPHAPALETTE, {32, 32, 16, 16, 8}},
        {P::Small64, 64, 64, 1, D3DPTEXTURECAPS_ALPHAPALETTE, {32, 32, 16, 16, 8}},
        {P::NoAlphaPalette, 1, 2048, 0, 0, {32, 32, 16, 16, 8}},
        {P::A4R4G4B4Only, 1, 2048, 0, D3DPTEXTURECAPS_ALPHAPALETTE, {16}},
        {P::NoR5G6B5, 1, 2048, 0, D3DPTEXTURECAPS_ALPHAPALETTE, {32, 32, 16, 8}},
    };
    // One device serves all rows. Capabilities and formats are worked out when asked for, so a
    // changed profile shows without creating the device again.
    Open();
    for (const Case& c : cases) {
        DT::Faults faults;
        faults.capsProfile = c.profile;
        DT::SetFaults(faults);
        DeviceDesc caps;
        ASSERT_EQ(device_->GetCaps(&caps), DD_OK);
        EXPECT_EQ(caps.minTextureWidth, c.minSide);
        EXPECT_EQ(caps.maxTextureHeight, c.maxSide);
        EXPECT_EQ(caps.maxTextureAspectRatio, c.aspect);
        EXPECT_EQ(caps.textureCaps, c.textureCaps);
        std::vector<uint32_t> bits;
        // The callback is a plain function pointer and cannot capture, so the vector travels
        // through the context argument. Returning DDENUMRET_OK asks for the next format.
        device_->EnumTextureFormats(
            [](PixelFormat* f, void* context) -> Result {
                static_cast<std::vector<uint32_t>*>(context)->push_back(f->rgbBitCount);
                return DDENUMRET_OK;
            },
            &bits);
        // Order counts as well as content: NoR5G6B5 loses one of the two 16-bit entries and gives
        // 32, 32, 16, 8.
        EXPECT_EQ(bits, c.bits);
    }
    DT::SetFaults({});
    int calls = 0;
    device_->EnumTextureFormats(
        [](PixelFormat*, void* context) -> Result {
            ++*static_cast<int*>(context);
            return DDENUMRET_CANCEL;
        },
        &calls);
    // Several formats are on offer under the standard profile, so a count of one proves that
    // DDENUMRET_CANCEL stopped the enumeration.
    EXPECT_EQ(calls, 1);
    DT::Faults faults;
    faults.failGetCaps = DDERR_GENERIC;
    DT::SetFaults(faults);
    DeviceDesc caps;
    EXPECT_EQ(device_->GetCaps(&caps), DDERR_GENERIC);
}

TEST_F(DeviceTest, PalettesAreCountedAndKeepAlphaOnlyWhenAsked) {
    PaletteEntry entries[256];
    // Red repeats the index so an entry can be recognised when read back; the flags byte carries
    // the alpha, here 0x80.
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<uint8_t>(i), 2, 3, 0x80};
    Palette* withAlpha = nullptr;
    Palette* without = nullptr;
    ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries,
                                 &withAlpha, nullptr),
              DD_OK);
    ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &without, nullptr),
              DD_OK);
    EXPECT_EQ(DT::GetCounters().livePalettes, 2);
    PaletteEntry back[256];
    ASSERT_EQ(withAlpha->GetEntries(0, 0, 256, back), DD_OK);
    EXPECT_EQ(back[7].red, 7);
    EXPECT_EQ(back[7].flags, 0x80);
    ASSERT_EQ(without->GetEntries(0, 0, 256, back), DD_OK);
    // Without DDPCAPS_ALPHA the flags byte is dropped on creation and reads back as 0, although
    // the same entries were passed.
    EXPECT_EQ(back[7].flags, 0);

    Surface* indexed = Texture(8, 8, kPalette8);
    Surface* rgb = Texture(8, 8, kA8R8G8B8);
    // A palette belongs on an indexed surface; a direct-colour texture refuses it and takes no
    // reference, as the counts below confirm.
    EXPECT_EQ(rgb->SetPalette(withAlpha), DDERR_INVALIDPIXELFORMAT);
    ASSERT_EQ(indexed->SetPalette(withAlpha), DD_OK);
    EXPECT_EQ(withAlpha->Release(), 1u);  // the surface holds it now
    // Nothing else holds this palette, so the count reaches zero and the live number falls from
    // two to one.
    EXPECT_EQ(without->Release(), 0u);
    EXPECT_EQ(DT::GetCounters().livePalettes, 1);
    // Releasing the indexed texture gives up the last reference to the palette it holds, so the
    // palette goes with it.
    for (auto* t : textures_)
        t->Release();
    textures_.clear();
    EXPECT_EQ(DT::GetCounters().livePalettes, 0);

    DT::Faults faults;
    faults.failCreatePalette = DDERR_OUTOFMEMORY;
    DT::SetFaults(faults);
    Palette* refused = nullptr;
    EXPECT_EQ(dd_->CreatePalette(DDPCAPS_8BIT, entries, &refused, nullptr), DDERR_OUTOFMEMORY);
    // A failed creation must leave the caller's pointer null.
    EXPECT_EQ(refused, nullptr);
}

TEST_F(DeviceTest, CallsOutOfTurnAndUnknownStatesAreRefused) {
    Open();
    // Large enough to draw and valid in every other respect, so each refusal below comes from the
    // one thing that its call changes.
    TLVertex three[3] = {V(0, 0, ~0u), V(4, 0, ~0u), V(0, 4, ~0u)};
    EXPECT_EQ(device_->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0x144, three, 3, 0),
              D3DERR_INVALIDVERTEXFORMAT);
    // Two vertices cannot make a triangle, and one cannot make a line.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, three, 2, 0),
              DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, three, 1, 0),
              DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->DrawPrimitive(1 /* point list */, D3DFVF_TLVERTEX, three, 3, 0),
              D3DERR_INVALIDPRIMITIVETYPE);
    // Depth testing is not offered, and neither are the other states and values tried here; the
    // calls fail instead of being silently ignored.
    EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 1), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, 3), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->SetRenderState(99, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, 9), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 7),
              D3DERR_UNSUPPORTEDCOLOROPERATION);
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_ADDRESSU, 1), DDERR_INVALIDPARAMS);
    // Modulate is accepted on stage 0, so this refusal is about the stage number.
    EXPECT_EQ(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE),
              DDERR_INVALIDPARAMS);
    // The refused colour operation, and the one aimed at stage 1, must have left stage 0 as it
    // was.
    uint32_t op = 0;
    ASSERT_EQ(device_->GetTextureStageState(0, D3DTSS_COLOROP, &op), DD_OK);
    EXPECT_EQ(op, D3DTOP_MODULATE);
    // A blend pair the device does not draw is refused when it would be used.
    Blend(D3DBLEND_ONE, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, three, 3, 0),
              D3DERR_CONFLICTINGRENDERSTATE);
    // Restores a drawable pair, otherwise the conflict would hide the filter error checked next.
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    // Only magnification becomes linear. The state itself is accepted; the mismatch with the
    // minification filter is reported by the draw.
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR), DD_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, three, 3, 0),
              D3DERR_CONFLICTINGTEXTUREFILTER);
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT), DD_OK);

    // Into or from a busy surface.
    SurfaceDesc locked;
    ASSERT_EQ(target_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, three, 3, 0),
              DDERR_SURFACEBUSY);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), DDERR_SURFACEBUSY);
    // Unlocking before GetDC keeps the two kinds of use apart, so the next busy result is due to
    // the device context alone.
    target_->Unlock(nullptr);
    Platform::TextTarget text;
    ASSERT_EQ(target_->GetDC(&text), DD_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, three, 3, 0),
              DDERR_SURFACEBUSY);
    target_->ReleaseDC();
    Surface* texture = Texture(4, 4, kA8R8G8B8);
    ASSERT_EQ(device_->SetTexture(0, texture), DD_OK);
    // Locked after binding: the draw looks at the texture's state at that moment, and works again
    // after Unlock without binding it anew.
    ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, three, 3, 0),
              DDERR_SURFACEBUSY);
    texture->Unlock(nullptr);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, three, 3, 0), DD_OK);
    EXPECT_EQ(device_->SetTexture(0, target_), DDERR_INVALIDPARAMS);  // not a texture

    EXPECT_EQ(device_->EndScene(), DD_OK);
    EXPECT_EQ(device_->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, three, 3, 0),
              D3DERR_SCENE_NOT_IN_SCENE);
    // Binding is allowed outside a scene. Clearing stage 0 also ends the device's use of the
    // texture.
    EXPECT_EQ(device_->SetTexture(0, nullptr), DD_OK);
}

TEST_F(DeviceTest, InjectedFaultsHitTheNthCallAndTheTarget) {
    Open();
    DT::Faults faults;
    // The numbers count calls from one, and the fault hits that call alone: the second SetTexture
    // fails and the third succeeds.
    faults.failSetTextureNth = 2;
    faults.failSetTextureCode = DDERR_INVALIDOBJECT;
    faults.failDrawPrimitiveNth = 3;
    faults.failDrawPrimitiveCode = DDERR_SURFACELOST;
    faults.failSetRenderTarget = DDERR_WRONGMODE;
    faults.failTextureLock = DDERR_SURFACELOST;
    DT::SetFaults(faults);
    EXPECT_EQ(device_->SetTexture(0, nullptr), DD_OK);
    EXPECT_EQ(device_->SetTexture(0, nullptr), DDERR_INVALIDOBJECT);
    EXPECT_EQ(device_->SetTexture(0, nullptr), DD_OK);
    EXPECT_EQ(Quad(0, 0, 4, 4, ~0u), DD_OK);
    EXPECT_EQ(Quad(0, 0, 4, 4, ~0u), DD_OK);
    // Third draw of the test, matching failDrawPrimitiveNth. The same quad drawn once more goes
    // through.
    EXPECT_EQ(Quad(0, 0, 4, 4, ~0u), DDERR_SURFACELOST);
    EXPECT_EQ(Quad(0, 0, 4, 4, ~0u), DD_OK);
    EXPECT_EQ(device_->SetRenderTarget(target_, 0), DDERR_WRONGMODE);
    Surface* texture = Texture(4, 4, kA8R8G8B8);
    SurfaceDesc d;
    EXPECT_EQ(texture->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(target_->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);  // only textures
    target_->Unlock(nullptr);
    auto counters = DT::GetCounters();
    // The failed draw is counted along with the three successful ones; the single scene is the one
    // begun by Open.
    EXPECT_EQ(counters.drawPrimitive, 4);
    EXPECT_EQ(counters.scenes, 1);
}

TEST_F(DeviceTest, QuadsCoverPixelCentresByTheTopLeftRuleClippedToViewportAndTarget) {
    Open(40, 40);
    // Without blending, the vertex colour is written as it is, so white pixels mark the coverage
    // exactly.
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    // A 10 x 10 part at 5, 7 has its corners at 4.5, 6.5 and 14.5, 16.5.
    ASSERT_EQ(Quad(5, 7, 10, 10, 0xFFFFFFFF), DD_OK);
    std::vector<std::pair<int, int>> lit = Lit();
    // Centres 5 to 14 across and 7 to 16 down lie inside the edges, 10 · 10 = 100 pixels.
    ASSERT_EQ(lit.size(), 100u);
    EXPECT_EQ(lit.front(), std::make_pair(5, 7));
    EXPECT_EQ(lit.back(), std::make_pair(14, 16));

    // A viewport larger than the target (the letterboxed full screen) only clips.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
    Viewport large;
    large.width = 1400;
    large.height = 1050;
    ASSERT_EQ(device_->SetViewport(large), DD_OK);
    // The quad spans x from -20 to 79 and y from 30 to 129. The 40 x 40 target keeps all 40
    // columns but only rows 30 to 39.
    ASSERT_EQ(Quad(-20, 30, 100, 100, 0xFFFFFFFF), DD_OK);
    EXPECT_EQ(Lit().size(), 40u * 10u);
    // A smaller one clips too, Clear included.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1, 0);
    Viewport small;
    small.x = 2;
    small.y = 3;
    small.width = 4;
    small.height = 5;
    ASSERT_EQ(device_->SetViewport(small), DD_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0), DD_OK);
    // The clear blackens 4 · 5 = 20 pixels inside the viewport, leaving 1580 of the 1600 white.
    EXPECT_EQ(Lit().size(), 40u * 40u - 20u);
    // Clear is limited by the viewport, so the large one has to be in place to blacken the whole
    // target before the small one is tested with a quad.
    device_->SetViewport(large);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
    device_->SetViewport(small);
    ASSERT_EQ(Quad(0, 0, 40, 40, 0xFFFFFFFF), DD_OK);
    lit = Lit();
    ASSERT_EQ(lit.size(), 20u);
    EXPECT_EQ(lit.front(), std::make_pair(2, 3));
    // The last pixel is 2 + 4 - 1 = 5 across and 3 + 5 - 1 = 7 down.
    EXPECT_EQ(lit.back(), std::make_pair(5, 7));
}

TEST_F(DeviceTest, TexelsOfEveryFormatReachTheTarget) {
    struct Case {
        const char* what;
        PixelFormat format;
        uint32_t stored;    // the texel as stored
        uint32_t expected;  // the target pixel over black, drawn opaque
    };
    // Four-bit channels are multiplied by 17, so 1, A, 5 become 11, AA, 55. For 565 the high bits
    // are repeated below: a 5-bit 1 gives (1 << 3) | (1 >> 2) = 8 and a 6-bit 1 gives (1 << 2) |
    // (1 >> 4) = 4. The palettised texel 7 is looked up as entry 7, which holds 7, 2, 3.
    const Case cases[] = {
        {"A8R8G8B8", kA8R8G8B8, 0xFF123456, 0x123456},
        {"A4R4G4B4 nibbles times 17", kA4R4G4B4, 0xF1A5, 0x11AA55},
        {"R5G6B5 by bit replication", kR5G6B5, 0xF81F, 0xFF00FF},
        {"R5G6B5 low bits", kR5G6B5, (1 << 11) | (1 << 5) | 1, 0x080408},
        {"palettised", kPalette8, 7, 0x070203},
    };
    Open(8, 8);
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<uint8_t>(i), 2, 3, 0xFF};
    Palette* palette = nullptr;
    ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALPHA, entries, &palette, nullptr), DD_OK);
    for (const Case& c : cases) {
        Surface* t = Texture(1, 1, c.format);
        // SetPalette is refused by direct-colour textures, so it is called for the indexed row
        // alone.
        if (c.format.rgbBitCount == 8) {
            ASSERT_EQ(t->SetPalette(palette), DD_OK);
        }
        // A one-texel texture makes the sampled colour the same at each pixel, so reading one
        // target pixel is enough.
        SetPixel(t, 0, 0, c.stored);
        ASSERT_EQ(device_->SetTexture(0, t), DD_OK);
        ASSERT_EQ(Quad(0, 0, 8, 8, 0xFFFFFFFF), DD_OK) << c.what;
        EXPECT_EQ(At(3, 3), c.expected) << c.what;
    }
    // A palette change shows at the next draw.
    entries[7] = {9, 9, 9, 0xFF};
    // The palettised row comes last in the table, so its texture is still bound. The draw below
    // picks up the new entry without another SetPalette or SetTexture.
    palette->SetEntries(0, 7, 1, &entries[7]);
    ASSERT_EQ(Quad(0, 0, 8, 8, 0xFFFFFFFF), DD_OK);
    EXPECT_EQ(At(3, 3), 0x090909u);
    // Gives up the test's own reference; the texture still holds the palette.
    palette->Release();
    // No texture: opaque white, coloured by the vertices.
    device_->SetTexture(0, nullptr);
    ASSERT_EQ(Quad(0, 0, 8, 8, 0xFF336699), DD_OK);
    EXPECT_EQ(At(3, 3), 0x336699u);
}

TEST_F(DeviceTest, StagesAndBlendsComputeAsTheVideoCardTestExpects) {
    struct Case {
        const char* what;
        uint32_t colorOp, src, dest;
        // The colour already on the target, the single texel and the colour of all four vertices,
        // each as AARRGGBB.
        uint32_t below, texel, vertex;
        uint32_t expected;
    };
    // Additive: 40 + 40 = 80, and C0 + 80 = 140 is held at FF. Modulate: 128 · 127 / 255 is about
    // 63.7, giving 40 hex. Alpha add scales 80 by its alpha 80 to 40 before adding 40. In the
    // alpha modulated row, texel alpha FF times vertex alpha 80 gives the same result as a texel
    // alpha of 80 in the first row.
    const Case cases[] = {
        {"alpha over", D3DTOP_MODULATE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF,
         0x80FF0000, 0xFFFFFFFF, 0x7F007F},
        {"additive", D3DTOP_MODULATE, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF404040, 0xFF404040,
         0xFFFFFFFF, 0x808080},
        {"alpha add", D3DTOP_MODULATE, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF404040, 0x80808080,
         0xFFFFFFFF, 0x808080},
        {"alpha modulated", D3DTOP_MODULATE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF,
         0xFFFF0000, 0x80FFFFFF, 0x7F007F},
        {"additive saturates", D3DTOP_MODULATE, D3DBLEND_ONE, D3DBLEND_ONE, 0xFFC0C0C0, 0xFF808080,
         0xFFFFFFFF, 0xFFFFFF},
        {"modulate", D3DTOP_MODULATE, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF000000, 0xFF808080,
         0xFF7F3F00, 0x402000},
        {"select texture", D3DTOP_SELECTARG1, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF000000, 0xFF808080,
         0xFF102030, 0x808080},
        {"select diffuse", D3DTOP_SELECTARG2, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF000000, 0xFF808080,
         0xFF102030, 0x102030},
        {"transparent leaves the pixel", D3DTOP_MODULATE, D3DBLEND_SRCALPHA, D3DBLEND_ONE,
         0xFF102030, 0x00FFFFFF, 0xFFFFFFFF, 0x102030},
    };
    Open(8, 8);
    Surface* t = Texture(1, 1, kA8R8G8B8);
    for (const Case& c : cases) {
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp), DD_OK);
        device_->SetTexture(0, nullptr);
        // Adding to black leaves exactly the colour of the quad, so this lays down the background
        // whatever the row's own blend pair is.
        Blend(D3DBLEND_ONE, D3DBLEND_ONE);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        uint32_t keep = c.colorOp;
        // The background quad must pass through modulate. Under D3DTOP_SELECTARG1 it would take
        // the white that stands for no texture and ignore its vertex colour.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        ASSERT_EQ(Quad(0, 0, 8, 8, c.below), DD_OK);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, keep);
        // The same texture is reused, so the texel of the previous row is overwritten before
        // binding.
        SetPixel(t, 0, 0, c.texel);
        device_->SetTexture(0, t);
        Blend(c.src, c.dest);
        ASSERT_EQ(Quad(0, 0, 8, 8, c.vertex), DD_OK) << c.what;
        EXPECT_EQ(At(4, 4), c.expected) << c.what << std::hex << " got " << At(4, 4);
    }
}

TEST_F(DeviceTest, BilinearSamplesTheFourTexelsAroundTheCentreClampedAtTheEdges) {
    Open(4, 1);
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    Surface* t = Texture(2, 1, kA8R8G8B8);
    // Black on the left and white on the right, so each result shows directly how much weight the
    // right texel had.
    SetPixel(t, 0, 0, 0xFF000000);
    SetPixel(t, 1, 0, 0xFFFFFFFF);
    device_->SetTexture(0, t);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    // Both filters must be linear; setting one alone makes the draw fail with
    // D3DERR_CONFLICTINGTEXTUREFILTER.
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    // Taking the boxes empties the record, so the later count covers this draw alone.
    RT::TakeLinearBoxes();
    // Two texels over four pixels: u·w − 0.5 at the centres is −0.25, 0.25, 0.75, 1.25.
    ASSERT_EQ(Quad(0, 0, 4, 1, 0xFFFFFFFF), DD_OK);
    // At -0.25 the left neighbour is clamped to texel 0, giving pure black, and at 1.25 the right
    // one is clamped to texel 1, giving pure white. Between them the weight is 0.25 or 0.75: 255 ·
    // 0.25 = 63.75 becomes 3F and 255 · 0.75 = 191.25 becomes BF.
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(At(1, 0) & 0xFF, 0x3Fu);
    EXPECT_EQ(At(2, 0) & 0xFF, 0xBFu);
    EXPECT_EQ(At(3, 0), 0xFFFFFFu);
    auto boxes = RT::TakeLinearBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].left, 0);
    // The right edge is exclusive: the box runs over columns 0 to 3.
    EXPECT_EQ(boxes[0].right, 4);
    // Point sampling takes texel floor(u·w).
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    ASSERT_EQ(Quad(0, 0, 4, 1, 0xFFFFFFFF), DD_OK);
    // Here u·w at the centres is 0.25, 0.75, 1.25 and 1.75, so the colour jumps from texel 0 to
    // texel 1 between pixels 1 and 2.
    EXPECT_EQ(At(1, 0), 0u);
    EXPECT_EQ(At(2, 0), 0xFFFFFFu);
    EXPECT_TRUE(RT::TakeLinearBoxes().empty());
}

TEST_F(DeviceTest, LinesLeaveTheirEndPixelUnlit) {
    struct Case {
        const char* what;
        std::vector<TLVertex> strip;
        std::vector<std::pair<int, int>> lit;
    };
    const uint32_t w = 0xFFFFFFFF;
    // From (2, 2) to (6, 2) pixel 6 stays dark; the extra half-pixel segment starting there is
    // what lights it. Drawn backwards from 5 to 2, it is pixel 2 that is left out, so the rule
    // follows the direction of drawing.
    const Case cases[] = {
        {"across", {V(2, 2, w), V(6, 2, w)}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"with the renderer's end segment",
         {V(2, 2, w), V(6, 2, w), V(6.5f, 2.5f, w)},
         {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}},
        {"down", {V(1, 1, w), V(1, 4, w)}, {{1, 1}, {1, 2}, {1, 3}}},
        {"backwards", {V(5, 0, w), V(2, 0, w)}, {{3, 0}, {4, 0}, {5, 0}}},
        {"diagonal", {V(0, 0, w), V(3, 3, w)}, {{0, 0}, {1, 1}, {2, 2}}},
    };
    Open(8, 8);
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    for (const Case& c : cases) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, c.strip.data(),
                                         static_cast<uint32_t>(c.strip.size()), 0),
                  DD_OK);
        std::vector<std::pair<int, int>> lit = Lit();
        // Both lists are sorted by row and then column, so the comparison is about which pixels
        // are lit and not the order in which the table names them.
        std::sort(lit.begin(), lit.end(), [](auto a, auto b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        std::vector<std::pair<int, int>> expected = c.lit;
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        EXPECT_EQ(lit, expected) << c.what;
    }
}

TEST_F(DeviceTest, EveryTargetLayoutGetsTheSameColours) {
    struct Case {
        const char* what;
        PixelFormat format;
        uint32_t expected;  // the raw pixel of 0xFF8040 over black
    };
    // The narrow layouts keep the high bits of each channel. In 565, FF >> 3 = 1F, 80 >> 2 = 20
    // and 40 >> 3 = 08; in 555 green has one bit fewer, so 80 >> 3 = 10. XBGR holds the same
    // colour with its bytes exchanged.
    const Case cases[] = {
        {"XRGB", Rgb(32, 0xFF0000, 0xFF00, 0xFF), 0xFF8040},
        {"XBGR", Rgb(32, 0xFF, 0xFF00, 0xFF0000), 0x4080FF},
        {"24-bit", Rgb(24, 0xFF0000, 0xFF00, 0xFF), 0xFF8040},
        {"565", Rgb(16, 0xF800, 0x7E0, 0x1F), (0x1Fu << 11) | (0x20u << 5) | 0x08},
        {"555", Rgb(16, 0x7C00, 0x3E0, 0x1F), (0x1Fu << 10) | (0x10u << 5) | 0x08},
    };
    for (const Case& c : cases) {
        // Each row needs a target of its own layout, hence a new device as well.
        Open(4, 4, &c.format);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0), DD_OK);
        ASSERT_EQ(Quad(0, 0, 4, 4, 0xFFFF8040), DD_OK) << c.what;
        // The raw pixel is compared, limited to the colour masks so that unused bits, such as the
        // top one of 555, do not matter.
        EXPECT_EQ(
            PixelAt(target_, 2, 2) & (c.format.redMask | c.format.greenMask | c.format.blueMask),
            c.expected)
            << c.what;
        device_->Release();
        // Cleared after release so that TearDown does not release it again if a later check ends
        // the test early.
        device_ = nullptr;
        target_->Release();
        target_ = nullptr;
    }
}

TEST_F(DeviceTest, InjectedBlendFaultsGiveWrongOrUnevenResults) {
    Open(8, 8);
    DT::Faults faults;
    faults.wrongBlend = DT::WrongBlend::OneOne;
    faults.offsetPixelX = 3;
    faults.offsetPixelY = 2;
    DT::SetFaults(faults);
    Blend(D3DBLEND_ONE, D3DBLEND_ONE);
    // The first quad falls on black, where a correct and a faulty sum look alike. It takes the
    // second to tell them apart: 80 when the destination is added, 40 when it is ignored.
    ASSERT_EQ(Quad(0, 0, 8, 8, 0xFF404040), DD_OK);
    ASSERT_EQ(Quad(0, 0, 8, 8, 0xFF404040), DD_OK);
    EXPECT_EQ(At(0, 0), 0x404040u);  // the destination was ignored
    // The offset shows as five more per channel, 40 + 5 = 45 hex.
    EXPECT_EQ(At(3, 2), 0x454545u);  // the one offset pixel
    faults.wrongBlend = DT::WrongBlend::None;
    // No pixel has this column, so the offset no longer applies anywhere.
    faults.offsetPixelX = -1;
    DT::SetFaults(faults);
    ASSERT_EQ(Quad(0, 0, 8, 8, 0xFF404040), DD_OK);
    // The pixel still held 40 from the faulty draws, and a correct addition now brings it to 80.
    EXPECT_EQ(At(0, 0), 0x808080u);
}

TEST_F(DeviceTest, RecordedPrimitivesKeepWhatTheCallerSent) {
    Open(16, 16);
    // Recording is off by default in these tests, so it is switched on before the draw; TearDown
    // switches it off.
    RT::RecordPrimitives(true);
    Surface* t = Texture(4, 4, kA8R8G8B8);
    device_->SetTexture(0, t);
    ASSERT_EQ(Quad(2, 3, 4, 4, 0xFF00FF00), DD_OK);
    auto recorded = RT::RecordedPrimitives();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].type, D3DPT_TRIANGLESTRIP);
    ASSERT_EQ(recorded[0].vertices.size(), 4u);
    // Vertices are kept as sent, half-pixel shift included: 2 - 0.5 = 1.5 for the first x and 3 +
    // 4 - 0.5 = 6.5 for the last y.
    EXPECT_FLOAT_EQ(recorded[0].vertices[0].x, 1.5f);
    EXPECT_FLOAT_EQ(recorded[0].vertices[3].y, 6.5f);
    EXPECT_EQ(recorded[0].texture, t);
    // The blend state was not passed with the draw; it is the device's state at that time, as set
    // by Open.
    EXPECT_TRUE(recorded[0].blending);
    EXPECT_EQ(recorded[0].srcBlend, D3DBLEND_SRCALPHA);
    EXPECT_EQ(recorded[0].destBlend, D3DBLEND_INVSRCALPHA);
    EXPECT_FALSE(recorded[0].linear);
    EXPECT_EQ(recorded[0].box.left, 2);
    // The box is in whole pixels with an exclusive bottom: rows 3 to 6 are covered, so it ends at
    // 3 + 4 = 7.
    EXPECT_EQ(recorded[0].box.bottom, 7);
}

}  // namespace
}  // namespace DisplayTest
