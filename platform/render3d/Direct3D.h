#pragma once
// The software Direct3D-7-style device: pre-transformed, coloured, textured
// triangles and lines drawn into the display layer's surfaces.
//
// Reaching it: DirectDraw::QueryInterface(InterfaceId::Direct3D7) gives a Direct3D
// object once RegisterDirect3DLayer() has run (Direct3D.cpp does it at start-up and
// DDInterface-style callers may call it again); its CreateDevice makes a device on a
// DDSCAPS_3DDEVICE surface.
//
// Drawing rules: pixel centres on whole coordinates and the top-left fill rule of
// the memory images' filler core (TriangleScan.h); u, v and the four diffuse
// channels are interpolated; rhw is taken as 1 and the specular colour is ignored.
// Stage 0 samples its texture (point or bilinear, clamped), combines it with the
// diffuse colour by COLOROP and ALPHAOP, and the result is blended into the target.
// Lines are one pixel wide and leave their end pixel unlit. Everything is clipped
// to viewport and target. Draws finish before the call returns. A state or value
// the device does not implement is refused, never ignored.
//
// Threads: a device is used by one thread (asserted).
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/display/DirectDraw.h"

namespace Platform::Render3D {

using Platform::Display::Result;

// Render states.
constexpr uint32_t D3DRENDERSTATE_ZENABLE = 7;
constexpr uint32_t D3DRENDERSTATE_ZWRITEENABLE = 14;
constexpr uint32_t D3DRENDERSTATE_SRCBLEND = 19;
constexpr uint32_t D3DRENDERSTATE_DESTBLEND = 20;
constexpr uint32_t D3DRENDERSTATE_CULLMODE = 22;
constexpr uint32_t D3DRENDERSTATE_DITHERENABLE = 26;
constexpr uint32_t D3DRENDERSTATE_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRENDERSTATE_SPECULARENABLE = 29;
constexpr uint32_t D3DRENDERSTATE_LIGHTING = 137;

constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DCULL_NONE = 1;

// Texture stage states.
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ADDRESSU = 13;
constexpr uint32_t D3DTSS_ADDRESSV = 14;
constexpr uint32_t D3DTSS_MAGFILTER = 16;
constexpr uint32_t D3DTSS_MINFILTER = 17;
constexpr uint32_t D3DTSS_MIPFILTER = 18;

constexpr uint32_t D3DTOP_SELECTARG1 = 2;  // the texture
constexpr uint32_t D3DTOP_SELECTARG2 = 3;  // the diffuse colour
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTFG_POINT = 1, D3DTFG_LINEAR = 2;
constexpr uint32_t D3DTFN_POINT = 1, D3DTFN_LINEAR = 2;
constexpr uint32_t D3DTFP_NONE = 1, D3DTFP_POINT = 2;

// Primitives and vertices.
constexpr uint32_t D3DPT_LINESTRIP = 3;
constexpr uint32_t D3DPT_TRIANGLELIST = 4;
constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;
constexpr uint32_t D3DPT_TRIANGLEFAN = 6;
// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1: the one format.
constexpr uint32_t D3DFVF_TLVERTEX = 0x1C4;
constexpr uint32_t D3DDP_WAIT = 1;
constexpr uint32_t D3DCLEAR_TARGET = 1;
constexpr uint32_t D3DPTEXTURECAPS_ALPHAPALETTE = 0x80;

// Enumeration callbacks answer one of these.
constexpr Result DDENUMRET_CANCEL = 0;
constexpr Result DDENUMRET_OK = 1;

// The device kind CreateDevice accepts.
enum class DeviceId { HAL };

struct TLVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0;  // ARGB
    uint32_t specular = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(TLVertex) == 32);

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

struct ClearRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// What GetCaps reports (the fields the program reads).
struct DeviceDesc {
    uint32_t textureCaps = 0;  // D3DPTEXTURECAPS_*
    uint32_t minTextureWidth = 0, minTextureHeight = 0;
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t maxTextureAspectRatio = 0;
};

using TextureFormatCallback = Result (*)(Platform::Display::PixelFormat* format, void* context);

class Device;

class Direct3D : public Platform::Display::RefCounted {
public:
    // Direct3D7 answers this object again.
    Result QueryInterface(Platform::Display::InterfaceId id, void** out);
    // A device drawing into target, which must be a DDSCAPS_3DDEVICE surface of 16,
    // 24 or 32 bits (DDERR_INVALIDCAPS / DDERR_INVALIDPIXELFORMAT).
    Result CreateDevice(DeviceId id, Platform::Display::Surface* target, Device** out);

private:
    friend Result MakeDirect3D(Platform::Display::DirectDraw*, void**);
    explicit Direct3D(Platform::Display::DirectDraw* owner);
    ~Direct3D() override;
    Platform::Display::DirectDraw* owner_;  // counted
};

struct DeviceData;

class Device : public Platform::Display::RefCounted {
public:
    Result GetCaps(DeviceDesc* out);
    // A8R8G8B8, X8R8G8B8, A4R4G4B4, R5G6B5 and 8-bit palettised, as the limits
    // allow; stops when the callback answers DDENUMRET_CANCEL.
    Result EnumTextureFormats(TextureFormatCallback callback, void* context);

    Result SetViewport(const Viewport& viewport);
    Result GetViewport(Viewport* out);
    // Only D3DCLEAR_TARGET; rects (count of them) or, with none, the viewport.
    Result Clear(uint32_t count, const ClearRect* rects, uint32_t flags, uint32_t color, float z,
                 uint32_t stencil);
    // A DDSCAPS_3DDEVICE surface of 16, 24 or 32 bits; the viewport becomes the
    // whole of it.
    Result SetRenderTarget(Platform::Display::Surface* target, uint32_t flags);

    Result BeginScene();  // D3DERR_SCENE_IN_SCENE when one is open
    Result EndScene();    // D3DERR_SCENE_NOT_IN_SCENE when none is

    Result SetRenderState(uint32_t state, uint32_t value);
    Result GetRenderState(uint32_t state, uint32_t* value);
    Result SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    Result GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value);
    // Stage 0 only; null: no texture (opaque white).
    Result SetTexture(uint32_t stage, Platform::Display::Surface* texture);

    // Only inside a scene (D3DERR_SCENE_NOT_IN_SCENE). Format D3DFVF_TLVERTEX only
    // (D3DERR_INVALIDVERTEXFORMAT); too few vertices DDERR_INVALIDPARAMS. Into or
    // from a locked or lent surface DDERR_SURFACEBUSY.
    Result DrawPrimitive(uint32_t type, uint32_t vertexFormat, const void* vertices, uint32_t count,
                         uint32_t flags);

    DeviceData& Data() { return *data_; }

private:
    friend class Direct3D;
    explicit Device(DeviceData* data);
    ~Device() override;
    DeviceData* data_;
};

// Makes DirectDraw::QueryInterface(Direct3D7) answer with this layer; idempotent.
void RegisterDirect3DLayer();

// The entry point the display layer calls.
Result MakeDirect3D(Platform::Display::DirectDraw* directDraw, void** out);

}  // namespace Platform::Render3D

namespace Platform::Render3D {

// ---- the built-in "d3d8.dll": only the adapter identifier ----

constexpr uint32_t D3D_SDK_VERSION_8 = 220;
constexpr uint32_t D3DENUM_NO_WHQL_LEVEL = 2;

class Direct3D8 : public Platform::Display::RefCounted {
public:
    // Adapter 0 only (DDERR_INVALIDPARAMS else); flags are ignored.
    Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                Platform::Display::DeviceIdentifier* out);

private:
    friend Direct3D8* Direct3DCreate8(uint32_t);
    Direct3D8() = default;
};

// Null unless sdkVersion is 220.
using Direct3DCreate8Function = Direct3D8* (*)(uint32_t sdkVersion);
Direct3D8* Direct3DCreate8(uint32_t sdkVersion);

// Registers "d3d8.dll" with Platform::Module; idempotent.
void RegisterDirect3D8Module();

}  // namespace Platform::Render3D
