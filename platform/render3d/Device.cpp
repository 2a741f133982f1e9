/*
 * Draws Direct3D-style primitives in software into display surfaces. The state setters refuse
 * values the rasterizer does not carry out and keep the rest in one DeviceData per device.
 * DrawPrimitive, which needs an open scene, turns that state into a DrawContext, locks target and
 * texture, picks a pixel routine and scans triangles or lines through it. It then raises the
 * target's version and, for the front surface, reports the changed box. A process-wide record and
 * an optional report file let tests see what was drawn.
 */
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/display/Adapter.h"
#include "platform/display/DisplayState.h"
#include "platform/render3d/DeviceTesting.h"
#include "platform/render3d/Direct3D.h"
#include "platform/render3d/TriangleScan.h"

namespace Platform::Render3D {

using namespace Platform::Display;

namespace {

constexpr uint32_t D3DBLEND_ZERO = 1;

// ---- what tests read ----

// With TAMO_3D_REPORT naming a file, every scene appends a line to it:
// "scene <DrawPrimitive calls> <write locks of the target while it was open>
// <target width>x<target height>",
// and every bilinear primitive "linear <left> <top> <right> <bottom>". Runs of a
// whole program compare their frames with it.
std::FILE* ReportFile() {
    // The initialiser runs once, so the environment is read at the first use and later changes to
    // it have no effect. The result is null when the variable is unset or empty or the file cannot
    // be opened, and callers then skip reporting.
    static std::FILE* file = [] {
        const char* path = std::getenv("TAMO_3D_REPORT");
        return path != nullptr && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

// One record serves all devices, so its fields are touched under its mutex. Primitives are stored
// while on is set; linearBoxes fills regardless of on, until TakeLinearBoxes empties it.
struct Record {
    std::mutex mutex;
    bool on = false;
    std::vector<Testing::Primitive> primitives;
    std::vector<Rect> linearBoxes;
};

Record& TheRecord() {
    static Record record;
    return record;
}

// ---- pixel layouts ----

// A channel of a target: where it sits and how wide it is.
struct Channel {
    // A width of 0 stands for a channel the format does not have: it reads as 0 and writes no
    // bits.
    uint32_t shift = 0, bits = 0;
    uint32_t Read(uint32_t p) const {
        if (bits == 0)
            return 0;
        uint32_t v = (p >> shift) & ((1u << bits) - 1);
        if (bits >= 8)
            return v >> (bits - 8);
        // Bit replication, as the 16-bit layouts widen everywhere in this program.
        uint32_t wide = v << (8 - bits);
        // For a 5-bit value of 22, wide starts as 22 << 3 = 176 and the pass at have = 5 adds 176
        // >> 5 = 5, giving 181. Full scale 31 gives 248 + 7 = 255, so white stays white. Channels
        // narrower than 4 bits need more than one pass.
        for (uint32_t have = bits; have < 8; have += bits)
            wide |= v << (8 - bits) >> have;
        return wide & 0xFF;
    }
    // Takes a value from 0 to 255 and drops the low bits without rounding: 181 in a 5-bit channel
    // becomes 181 >> 3 = 22. For channels up to 8 bits wide, a value that came from Read therefore
    // goes back as the same bits, so reading and rewriting a pixel does not drift.
    uint32_t Write(uint32_t c) const {
        if (bits == 0)
            return 0;
        return bits >= 8 ? (c << (bits - 8)) << shift : (c >> (8 - bits)) << shift;
    }
};

// Expects one unbroken run of set bits. For 0x7E0 there are 5 zeros below and 21 above, so shift
// is 5 and bits is 32 - 21 - 5 = 6. The zero mask is handled first because the two builtins are
// undefined for 0.
Channel ChannelOf(uint32_t mask) {
    Channel c;
    if (mask == 0)
        return c;
    c.shift = static_cast<uint32_t>(__builtin_ctz(mask));
    c.bits = static_cast<uint32_t>(32 - __builtin_clz(mask)) - c.shift;
    return c;
}

// How to reach the colour channels of one pixel of a target. Clear and DrawPrimitive derive it
// again from the surface's format on each call, so it cannot go stale when the target changes.
struct TargetLayout {
    Channel r, g, b;
    uint32_t bytes = 4;
    bool plain = false;  // 32-bit 0xFF0000 / 0xFF00 / 0xFF
};

TargetLayout LayoutOf(const PixelFormat& f) {
    TargetLayout t;
    t.r = ChannelOf(f.redMask);
    t.g = ChannelOf(f.greenMask);
    t.b = ChannelOf(f.blueMask);
    t.bytes = f.rgbBitCount / 8;
    t.plain =
        f.rgbBitCount == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF;
    return t;
}

bool UsableTarget(const SurfaceState& s) {
    return (s.caps & DDSCAPS_3DDEVICE) != 0 && (s.format.flags & DDPF_RGB) &&
           (s.format.rgbBitCount == 16 || s.format.rgbBitCount == 24 || s.format.rgbBitCount == 32);
}

// A surface the device can draw into, and the viewport that covers it.
Result CheckTarget(Surface* target, Viewport* whole) {
    SurfaceState& s = target->State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Tested apart from UsableTarget, which includes the same test, so that a surface without the
    // 3-D capability gets its own error instead of the pixel format one.
    if (!(s.caps & DDSCAPS_3DDEVICE))
        return DDERR_INVALIDCAPS;
    if (!UsableTarget(s))
        return DDERR_INVALIDPIXELFORMAT;
    whole->width = s.width;
    whole->height = s.height;
    return DD_OK;
}

// The texture's texels as ARGB words, converted once per change of its pixels or
// palette and kept on the surface.
const uint32_t* TexelsOf(SurfaceState& t) {
    const uint32_t kind = TextureFormatOf(t.format);
    const size_t w = t.width, h = t.height;
    // Pixels already in the result's layout with no padding between rows are returned in place,
    // without a copy. Either way the pointer refers to memory of the surface, so the caller must
    // hold the texture's mutex for as long as it reads the texels; DrawPrimitive does.
    if (kind == TEXTURE_A8R8G8B8 && static_cast<size_t>(t.pitch) == w * 4)
        return reinterpret_cast<const uint32_t*>(t.pixels.data());
    uint64_t paletteVersion = 0;
    PaletteState* palette = t.palette ? &t.palette->State() : nullptr;
    // Read before the entries are copied below. A palette whose version rises in between is then
    // stored under the older number, and the next call converts again.
    if (palette)
        paletteVersion = palette->version.load();
    const uint64_t version = t.version.load();
    // The kept texels are good only if the pixels, the identity of the palette and the palette's
    // version are all unchanged. Identity matters because two different palettes can carry the
    // same version number.
    if (t.texelsValid && t.texelsVersion == version && t.texelsPalette == palette &&
        t.texelsPaletteVersion == paletteVersion)
        return t.texels.data();
    t.texels.resize(w * h);
    uint32_t lookup[256];
    if (kind == TEXTURE_PALETTE8) {
        PaletteEntry entries[256] = {};
        bool alpha = false;
        if (palette) {
            std::lock_guard<std::mutex> lock(palette->mutex);
            std::copy(palette->entries, palette->entries + 256, entries);
            alpha = (palette->caps & DDPCAPS_ALPHA) != 0;
        }
        for (int i = 0; i < 256; ++i) {
            const PaletteEntry& e = entries[i];
            // The flags byte of an entry serves as alpha only when the palette has DDPCAPS_ALPHA.
            // Otherwise, and when no palette is attached, the texels are opaque.
            uint32_t a = alpha ? e.flags : 0xFFu;
            lookup[i] = (a << 24) | (uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue;
        }
    }
    // The source rows are pitch bytes apart, while the result is packed at w words per row, which
    // is what the samplers are given as width.
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = t.pixels.data() + y * static_cast<size_t>(t.pitch);
        uint32_t* to = t.texels.data() + y * w;
        for (size_t x = 0; x < w; ++x) {
            uint32_t p = 0;
            switch (kind) {
                case TEXTURE_A8R8G8B8:
                    std::memcpy(&p, row + x * 4, 4);
                    break;
                case TEXTURE_X8R8G8B8:
                    std::memcpy(&p, row + x * 4, 4);
                    p |= 0xFF000000u;
                    break;
                case TEXTURE_A4R4G4B4: {
                    uint32_t q = ReadPixel(row + x * 2, 2);
                    // Multiplying a 4-bit value by 17 repeats its digit: 0xA becomes 170, or 0xAA,
                    // and 0xF becomes 255.
                    p = (((q >> 12) & 0xF) * 17 << 24) | (((q >> 8) & 0xF) * 17 << 16) |
                        (((q >> 4) & 0xF) * 17 << 8) | ((q & 0xF) * 17);
                    break;
                }
                case TEXTURE_R5G6B5:
                    p = Scan::Expand(static_cast<uint16_t>(ReadPixel(row + x * 2, 2)), true);
                    break;
                case TEXTURE_PALETTE8:
                    p = lookup[row[x]];
                    break;
                default:
                    // A format not listed above reads as opaque white instead of failing the draw.
                    p = 0xFFFFFFFFu;
            }
            to[x] = p;
        }
    }
    t.texelsValid = true;
    t.texelsVersion = version;
    t.texelsPalette = palette;
    t.texelsPaletteVersion = paletteVersion;
    return t.texels.data();
}

// Converts to 16.16 fixed point, rounding to the nearest step: 1.5 becomes 98304. The integer part
// has 16 bits with the sign, so v must lie from -32768 to just below 32768.
int32_t Fixed(float v) {
    return static_cast<int32_t>(std::lround(static_cast<double>(v) * 65536.0));
}

}  // namespace

// ---- state ----

struct DeviceData {
    // The thread that called CreateDevice; OwnThread compares against it.
    std::thread::id thread;
    Surface* target = nullptr;   // counted
    Surface* texture = nullptr;  // counted
    Viewport viewport;
    bool inScene = false;
    int sceneDraws = 0;
    // The target's write lock count when the scene opened or the target was last switched.
    // EndScene subtracts it to get the locks taken since.
    int reportedWriteLocks = 0;

    bool alphaBlend = false;
    uint32_t srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
    uint32_t colorOp = D3DTOP_MODULATE, alphaOp = D3DTOP_SELECTARG1;
    uint32_t magFilter = D3DTFG_POINT, minFilter = D3DTFN_POINT, mipFilter = D3DTFP_NONE;
    uint32_t addressU = D3DTADDRESS_CLAMP, addressV = D3DTADDRESS_CLAMP;
    uint32_t lighting = 1;

    // The device state has no lock of its own and relies on staying on one thread. This is an
    // assert, so builds with NDEBUG do not check it.
    void OwnThread() const { assert(thread == std::this_thread::get_id()); }
};

// ---- the 3-D interface ----

Result MakeDirect3D(DirectDraw* directDraw, void** out) {
    if (!out || !directDraw)
        return DDERR_INVALIDPARAMS;
    // This reference belongs to the new object, whose destructor gives it back.
    directDraw->AddRef();
    *out = new Direct3D(directDraw);
    return DD_OK;
}

void RegisterDirect3DLayer() {
    RegisterDirect3D(&MakeDirect3D);
}

namespace {
// The comma expression makes the registration happen during static initialisation; the constant
// exists just to carry the call. RegisterDirect3D therefore has to work that early.
const bool layerRegistered = (RegisterDirect3DLayer(), true);
}  // namespace

Direct3D::Direct3D(DirectDraw* owner) : owner_(owner) {}

Direct3D::~Direct3D() {
    owner_->Release();
}

Result Direct3D::QueryInterface(InterfaceId id, void** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The output was cleared above, so a refused query leaves null in it. A successful one adds a
    // reference that the caller has to release.
    if (id != InterfaceId::Direct3D7)
        return E_NOINTERFACE;
    AddRef();
    *out = this;
    return DD_OK;
}

Result Direct3D::CreateDevice(DeviceId /*id*/, Surface* target, Device** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // An injected fault wins over the checks of the target, so a test gets its chosen error
    // whatever surface it passes.
    if (Result fault = CurrentFaults().failCreateDevice; fault != 0)
        return fault;
    if (!target)
        return DDERR_INVALIDPARAMS;
    Viewport viewport;
    if (Result checked = CheckTarget(target, &viewport); checked != DD_OK)
        return checked;
    // The checks and this allocation come before the target's AddRef, so the early returns have no
    // reference to give back.
    auto* data = new (std::nothrow) DeviceData;
    if (!data)
        return DDERR_OUTOFMEMORY;
    data->thread = std::this_thread::get_id();
    target->AddRef();
    data->target = target;
    // A new device draws to the whole target until SetViewport narrows it.
    data->viewport = viewport;
    TheCounters().devices.fetch_add(1);
    *out = new Device(data);
    return DD_OK;
}

// ---- the device ----

Device::Device(DeviceData* data) : data_(data) {}

Device::~Device() {
    // Gives back the references taken by SetTexture, and by CreateDevice or SetRenderTarget. The
    // texture may be null; the target is set before the device exists.
    if (data_->texture)
        data_->texture->Release();
    if (data_->target)
        data_->target->Release();
    delete data_;
}

Result Device::GetCaps(DeviceDesc* out) {
    data_->OwnThread();
    if (!out)
        return DDERR_INVALIDPARAMS;
    if (Result fault = CurrentFaults().failGetCaps; fault != 0)
        return fault;
    TextureLimits limits = CurrentTextureLimits();
    *out = DeviceDesc{};
    // The limits come from the display settings of the moment, so two calls can differ if those
    // change. Fields not filled in here keep the defaults of DeviceDesc.
    out->textureCaps = limits.alphaPalette ? D3DPTEXTURECAPS_ALPHAPALETTE : 0;
    out->minTextureWidth = limits.minWidth;
    out->minTextureHeight = limits.minHeight;
    out->maxTextureWidth = limits.maxWidth;
    out->maxTextureHeight = limits.maxHeight;
    out->maxTextureAspectRatio = limits.maxAspect;
    return DD_OK;
}

Result Device::EnumTextureFormats(TextureFormatCallback callback, void* context) {
    data_->OwnThread();
    if (!callback)
        return DDERR_INVALIDPARAMS;
    // One format the device can sample, with the bit that stands for it in the limits' format
    // mask. The callback sees the formats in the order of the table, less those whose bit is
    // missing.
    struct Offer {
        uint32_t bit;
        PixelFormat format;
    };
    const Offer offers[] = {
        {TEXTURE_A8R8G8B8, {DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u}},
        {TEXTURE_X8R8G8B8, {DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0}},
        {TEXTURE_A4R4G4B4, {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000}},
        {TEXTURE_R5G6B5, {DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0}},
        {TEXTURE_PALETTE8, {DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0}},
    };
    const uint32_t formats = CurrentTextureLimits().formats;
    for (const Offer& offer : offers) {
        if (!(formats & offer.bit))
            continue;
        // The callback gets a copy that lasts just for this call, so it must copy what it wants to
        // keep, and changing it does not affect the table. Cancelling ends the list early but
        // still counts as success.
        PixelFormat f = offer.format;
        if (callback(&f, context) == DDENUMRET_CANCEL)
            break;
    }
    return DD_OK;
}

Result Device::SetViewport(const Viewport& viewport) {
    data_->OwnThread();
    // An empty viewport is refused. One whose width or height runs past the target is accepted,
    // since ClipBounds cuts it to the surface at each draw or clear.
    if (viewport.width == 0 || viewport.height == 0)
        return DDERR_INVALIDPARAMS;
    data_->viewport = viewport;
    return DD_OK;
}

Result Device::GetViewport(Viewport* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = data_->viewport;
    return DD_OK;
}

namespace {

// Viewport and target, as pixel bounds.
Scan::Bounds ClipBounds(const Viewport& v, const SurfaceState& s) {
    Scan::Bounds b;
    b.left = static_cast<int>(v.x);
    b.top = static_cast<int>(v.y);
    b.right = static_cast<int>(std::min<uint64_t>(uint64_t{v.x} + v.width, s.width));
    b.bottom = static_cast<int>(std::min<uint64_t>(uint64_t{v.y} + v.height, s.height));
    return b;
}

// Bounds are half-open, so equal edges hold no pixel. A viewport starting at x 700 on a target 640
// wide gives left 700 and right 640, which counts as empty too.
bool EmptyBounds(const Scan::Bounds& b) {
    return b.right <= b.left || b.bottom <= b.top;
}

}  // namespace

Result Device::Clear(uint32_t count, const ClearRect* rects, uint32_t flags, uint32_t color,
                     float /*z*/, uint32_t /*stencil*/) {
    data_->OwnThread();
    // Colour is the one thing that can be cleared, so a request that also names depth or stencil
    // is refused whole.
    if (flags != D3DCLEAR_TARGET || (count > 0 && !rects))
        return DDERR_INVALIDPARAMS;
    SurfaceState& s = data_->target->State();
    Rect changed{};
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Checked under the surface's mutex, before a single pixel is written, so a busy target is
        // left as it was.
        if (s.locked || s.lent)
            return DDERR_SURFACEBUSY;
        const TargetLayout layout = LayoutOf(s.format);
        const Scan::Rgba c = Scan::Split(color);
        // The alpha of the colour is dropped, and bits outside the three channels are written as
        // 0. Drawing differs here: ShadeAs keeps those bits.
        const uint32_t value = layout.r.Write(c.r) | layout.g.Write(c.g) | layout.b.Write(c.b);
        const Scan::Bounds whole = ClipBounds(data_->viewport, s);
        // Cuts its own copy of the rectangle to the viewport and target, fills it and widens
        // changed to include it. Rectangles may reach outside or have negative corners; what is
        // left empty is skipped.
        auto fill = [&](Scan::Bounds b) {
            b.left = std::max(b.left, whole.left);
            b.top = std::max(b.top, whole.top);
            b.right = std::min(b.right, whole.right);
            b.bottom = std::min(b.bottom, whole.bottom);
            if (EmptyBounds(b))
                return;
            for (int y = b.top; y < b.bottom; ++y) {
                uint8_t* row = s.pixels.data() + static_cast<size_t>(y) * s.pitch;
                for (int x = b.left; x < b.right; ++x)
                    WritePixel(row + static_cast<size_t>(x) * layout.bytes, layout.bytes, value);
            }
            changed = {std::min(changed.left, b.left), std::min(changed.top, b.top),
                       std::max(changed.right, b.right), std::max(changed.bottom, b.bottom)};
        };
        // An inside-out box is the neutral start for the min and max above: the first filled
        // rectangle replaces it. Rectangles spanning x 10 to 20 and 40 to 50 give 10 to 50, gap
        // included. If nothing is filled, right stays below left and no screen change is reported.
        changed = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        if (count == 0)
            fill(whole);
        for (uint32_t i = 0; i < count; ++i)
            fill({rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        // Raised while the mutex is held, so that TexelsOf converts again if this surface is later
        // used as a texture.
        s.version.fetch_add(1);
    }
    // Called after the block above has released the surface's mutex.
    if (s.isFront && changed.right > changed.left)
        ScreenChanged(changed);
    return DD_OK;
}

Result Device::SetRenderTarget(Surface* target, uint32_t /*flags*/) {
    data_->OwnThread();
    if (Result fault = CurrentFaults().failSetRenderTarget; fault != 0)
        return fault;
    if (!target)
        return DDERR_INVALIDPARAMS;
    Viewport viewport;
    if (Result checked = CheckTarget(target, &viewport); checked != DD_OK)
        return checked;
    // The new target is counted before the old one is released. Setting the same surface again
    // could otherwise drop its last reference.
    target->AddRef();
    data_->target->Release();
    // The count of the old surface means nothing for the new one, so a switch inside a scene
    // restarts the baseline. The locks reported for the scene are then those of the last target
    // since the switch.
    if (data_->inScene)
        data_->reportedWriteLocks = target->State().writeLocks.load();
    data_->target = target;
    // A viewport set earlier is lost here; callers that want a smaller one set it again after
    // changing the target.
    data_->viewport = viewport;
    return DD_OK;
}

Result Device::BeginScene() {
    data_->OwnThread();
    if (data_->inScene)
        return D3DERR_SCENE_IN_SCENE;
    data_->inScene = true;
    // Draw calls refused outside a scene also raise this counter, so it is reset at the start of
    // the scene.
    data_->sceneDraws = 0;
    data_->reportedWriteLocks = data_->target->State().writeLocks.load();
    TheCounters().scenes.fetch_add(1);
    CountScene();
    return DD_OK;
}

Result Device::EndScene() {
    data_->OwnThread();
    if (!data_->inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    data_->inScene = false;
    // Without a report file the scene just closes. With one, the line is flushed at once so that
    // it is not lost if the program ends abruptly.
    if (std::FILE* report = ReportFile()) {
        const SurfaceState& target = data_->target->State();
        const int locks = target.writeLocks.load();
        std::fprintf(report, "scene %d %d %ux%u\n", data_->sceneDraws,
                     locks - data_->reportedWriteLocks, target.width, target.height);
        std::fflush(report);
        data_->reportedWriteLocks = locks;
    }
    return DD_OK;
}

Result Device::SetRenderState(uint32_t state, uint32_t value) {
    data_->OwnThread();
    DeviceData& d = *data_;
    // Values are judged one at a time and a refused one leaves the stored state unchanged. Whether
    // the source and destination factors work together is decided in DrawPrimitive, because a
    // caller sets them in two calls and passes through mixed states.
    switch (state) {
        case D3DRENDERSTATE_ALPHABLENDENABLE:
            if (value > 1)
                return DDERR_INVALIDPARAMS;
            d.alphaBlend = value != 0;
            return DD_OK;
        case D3DRENDERSTATE_SRCBLEND:
            if (value != D3DBLEND_ONE && value != D3DBLEND_SRCALPHA)
                return DDERR_INVALIDPARAMS;
            d.srcBlend = value;
            return DD_OK;
        case D3DRENDERSTATE_DESTBLEND:
            if (value != D3DBLEND_ONE && value != D3DBLEND_INVSRCALPHA && value != D3DBLEND_ZERO)
                return DDERR_INVALIDPARAMS;
            d.destBlend = value;
            return DD_OK;
        case D3DRENDERSTATE_LIGHTING:
            // Pre-transformed vertices are never lit, so either value means the same.
            if (value > 1)
                return DDERR_INVALIDPARAMS;
            d.lighting = value;
            return DD_OK;
        case D3DRENDERSTATE_CULLMODE:
            return value == D3DCULL_NONE ? DD_OK : DDERR_INVALIDPARAMS;
        case D3DRENDERSTATE_DITHERENABLE:
        case D3DRENDERSTATE_SPECULARENABLE:
        case D3DRENDERSTATE_ZWRITEENABLE:
        case D3DRENDERSTATE_ZENABLE:
            // No dithering, no specular and no depth buffer: only "off" is honest.
            return value == 0 ? DD_OK : DDERR_INVALIDPARAMS;
        default:
            return DDERR_INVALIDPARAMS;
    }
}

Result Device::GetRenderState(uint32_t state, uint32_t* value) {
    if (!value)
        return DDERR_INVALIDPARAMS;
    const DeviceData& d = *data_;
    switch (state) {
        case D3DRENDERSTATE_ALPHABLENDENABLE:
            *value = d.alphaBlend ? 1 : 0;
            return DD_OK;
        case D3DRENDERSTATE_SRCBLEND:
            *value = d.srcBlend;
            return DD_OK;
        case D3DRENDERSTATE_DESTBLEND:
            *value = d.destBlend;
            return DD_OK;
        case D3DRENDERSTATE_LIGHTING:
            *value = d.lighting;
            return DD_OK;
        // Culling and the four states below are not stored. The answers are the single values that
        // SetRenderState accepts for them.
        case D3DRENDERSTATE_CULLMODE:
            *value = D3DCULL_NONE;
            return DD_OK;
        case D3DRENDERSTATE_DITHERENABLE:
        case D3DRENDERSTATE_SPECULARENABLE:
        case D3DRENDERSTATE_ZWRITEENABLE:
        case D3DRENDERSTATE_ZENABLE:
            *value = 0;
            return DD_OK;
        default:
            return DDERR_INVALIDPARAMS;
    }
}

Result Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    data_->OwnThread();
    if (stage != 0)
        return DDERR_INVALIDPARAMS;
    DeviceData& d = *data_;
    // The three operations that the combine step in ShadeAs knows. A new one has to be added in
    // both places, since that step treats whatever is neither modulate nor the first argument as
    // the second.
    auto op = [](uint32_t v) {
        return v == D3DTOP_MODULATE || v == D3DTOP_SELECTARG1 || v == D3DTOP_SELECTARG2;
    };
    switch (type) {
        case D3DTSS_COLOROP:
            if (!op(value))
                return D3DERR_UNSUPPORTEDCOLOROPERATION;
            d.colorOp = value;
            return DD_OK;
        case D3DTSS_ALPHAOP:
            if (!op(value))
                return D3DERR_UNSUPPORTEDALPHAOPERATION;
            d.alphaOp = value;
            return DD_OK;
        // The magnifying and minifying filters may disagree here, as they are set in separate
        // calls. DrawPrimitive refuses to draw until both are point or both are linear.
        case D3DTSS_MAGFILTER:
            if (value != D3DTFG_POINT && value != D3DTFG_LINEAR)
                return D3DERR_UNSUPPORTEDTEXTUREFILTER;
            d.magFilter = value;
            return DD_OK;
        case D3DTSS_MINFILTER:
            if (value != D3DTFN_POINT && value != D3DTFN_LINEAR)
                return D3DERR_UNSUPPORTEDTEXTUREFILTER;
            d.minFilter = value;
            return DD_OK;
        case D3DTSS_MIPFILTER:
            // Textures have one level, so a point mip filter samples that level.
            if (value != D3DTFP_NONE && value != D3DTFP_POINT)
                return D3DERR_UNSUPPORTEDTEXTUREFILTER;
            d.mipFilter = value;
            return DD_OK;
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV:
            // ShadeAs clamps texture coordinates unconditionally, so no other addressing mode can
            // be accepted.
            if (value != D3DTADDRESS_CLAMP)
                return DDERR_INVALIDPARAMS;
            (type == D3DTSS_ADDRESSU ? d.addressU : d.addressV) = value;
            return DD_OK;
        default:
            return DDERR_INVALIDPARAMS;
    }
}

Result Device::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) {
    // There is a single texture stage, number 0.
    if (stage != 0 || !value)
        return DDERR_INVALIDPARAMS;
    const DeviceData& d = *data_;
    switch (type) {
        case D3DTSS_COLOROP:
            *value = d.colorOp;
            return DD_OK;
        case D3DTSS_ALPHAOP:
            *value = d.alphaOp;
            return DD_OK;
        case D3DTSS_MAGFILTER:
            *value = d.magFilter;
            return DD_OK;
        case D3DTSS_MINFILTER:
            *value = d.minFilter;
            return DD_OK;
        case D3DTSS_MIPFILTER:
            *value = d.mipFilter;
            return DD_OK;
        case D3DTSS_ADDRESSU:
            *value = d.addressU;
            return DD_OK;
        case D3DTSS_ADDRESSV:
            *value = d.addressV;
            return DD_OK;
        default:
            return DDERR_INVALIDPARAMS;
    }
}

Result Device::SetTexture(uint32_t stage, Surface* texture) {
    data_->OwnThread();
    if (Result fault = TakeSetTextureFault(); fault != 0)
        return fault;
    if (stage != 0)
        return DDERR_INVALIDPARAMS;
    // A null texture is valid and makes the following draws untextured.
    if (texture) {
        SurfaceState& s = texture->State();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!(s.caps & DDSCAPS_TEXTURE))
            return DDERR_INVALIDPARAMS;
    }
    // Counting the new texture before releasing the old one keeps the surface alive when the same
    // texture is set twice.
    if (texture)
        texture->AddRef();
    if (data_->texture)
        data_->texture->Release();
    data_->texture = texture;
    return DD_OK;
}

namespace {

// The factor pairs DrawPrimitive accepts: Replace is one and zero, or blending switched off; Over
// is source alpha and inverse source alpha; AddAlpha is source alpha and one; Add is one and one.
enum class Blend { Replace, Over, AddAlpha, Add };

// Everything a draw needs, fixed for one DrawPrimitive.
struct DrawContext {
    SurfaceState* target = nullptr;
    TargetLayout layout;
    Scan::Bounds bounds;
    FillerTexture texture;
    bool textured = false;
    bool linear = false;
    uint32_t colorOp = D3DTOP_MODULATE, alphaOp = D3DTOP_SELECTARG1;
    Blend blend = Blend::Replace;
    // When set, ShadeAs stores the source colour as if there were no blending.
    bool wrong = false;              // the injected wrong blend result
    // The default of -1 matches no pixel of a target, so nothing is brightened.
    int offsetX = -1, offsetY = -1;  // the injected brighter pixel

    // One pixel. The draw's fixed choices (texture, filter, blend, target layout)
    // are template arguments, so that the per-pixel work has no branch on them:
    // most of a 3-D frame's time is spent here.
    template <bool kTextured, bool kLinear, Blend kBlend, bool kPlain>
    void ShadeAs(int x, int y, int u, int v, const Scan::Rgba& diffuse) {
        // Without a texture the texel counts as opaque white, so an operation that selects the
        // first argument gives 255.
        Scan::Rgba t{255, 255, 255, 255};
        if constexpr (kTextured) {
            // Coordinates are 16.16 texels, and the upper limit is the last position inside the
            // last texel. At width 64, maxU is 63 * 65536 = 4128768 and the limit 4194303, whose
            // integer part is still 63.
            u = std::clamp(u, 0, texture.maxU + 0xFFFF);
            v = std::clamp(v, 0, texture.maxV + 0xFFFF);
            t = Scan::Split(kLinear ? Scan::Bilinear(texture, u, v) : Scan::Nearest(texture, u, v));
        }
        auto combine = [](uint32_t op, uint32_t tc, uint32_t dc) {
            return op == D3DTOP_MODULATE ? Scan::Modulate(tc, dc)
                                         : (op == D3DTOP_SELECTARG1 ? tc : dc);
        };
        Scan::Rgba s{combine(alphaOp, t.a, diffuse.a), combine(colorOp, t.r, diffuse.r),
                     combine(colorOp, t.g, diffuse.g), combine(colorOp, t.b, diffuse.b)};
        // With zero alpha both rules leave the target as it is, so the pixel is neither read nor
        // written. The injected changes further down do not reach such a pixel either.
        if constexpr (kBlend == Blend::Over || kBlend == Blend::AddAlpha)
            if (s.a == 0)
                return;
        uint8_t* at = target->pixels.data() + static_cast<size_t>(y) * target->pitch +
                      static_cast<size_t>(x) * layout.bytes;
        uint32_t p;
        if constexpr (kPlain)
            std::memcpy(&p, at, 4);
        else
            p = ReadPixel(at, layout.bytes);
        // The target's own alpha is not read; it counts as opaque in the over rule.
        Scan::Rgba d{255, layout.r.Read(p), layout.g.Read(p), layout.b.Read(p)};
        Scan::Rgba out = s;
        if (!wrong) {
            if constexpr (kBlend == Blend::Over) {
                // An opaque source replaces: the over rule's weights would
                // otherwise darken it by one step in 256.
                if (s.a < 255)
                    out = Scan::Split(Scan::Over(Scan::Join(d), s));
            } else if constexpr (kBlend == Blend::AddAlpha) {
                // The source is scaled by its alpha, rounded down, and the sum is capped. With 100
                // in the target, source 200 and alpha 128, 200 * 128 / 255 gives 100 and the
                // result is 200.
                out.r = std::min(255u, d.r + s.r * s.a / 255);
                out.g = std::min(255u, d.g + s.g * s.a / 255);
                out.b = std::min(255u, d.b + s.b * s.a / 255);
            } else if constexpr (kBlend == Blend::Add) {
                out.r = std::min(255u, d.r + s.r);
                out.g = std::min(255u, d.g + s.g);
                out.b = std::min(255u, d.b + s.b);
            }
        }
        // Applied after blending, so the difference shows in the stored pixel whichever rule was
        // used.
        if (x == offsetX && y == offsetY) {
            out.r = std::min(255u, out.r + 5);
            out.g = std::min(255u, out.g + 5);
            out.b = std::min(255u, out.b + 5);
        }
        if constexpr (kPlain) {
            // The top byte belongs to no colour channel and keeps what the target held.
            p = (p & 0xFF000000u) | (out.r << 16) | (out.g << 8) | out.b;
            std::memcpy(at, &p, 4);
            return;
        } else {
            // Writing 255 to all three channels gives the mask of the colour bits. The bits
            // outside it are carried over from the old pixel.
            const uint32_t colorBits =
                layout.r.Write(255) | layout.g.Write(255) | layout.b.Write(255);
            p = (p & ~colorBits) | layout.r.Write(out.r) | layout.g.Write(out.g) |
                layout.b.Write(out.b);
        }
        WritePixel(at, layout.bytes, p);
    }

    // Calls use(shade) with the pixel routine for this draw's choices.
    template <typename Use>
    void WithShade(Use&& use) {
        // These two lambdas turn the run-time choices into template arguments, one level at a
        // time. The result is a different callable type for each combination, which is why use has
        // to accept any type.
        auto pick = [&]<bool kTextured, bool kLinear, Blend kBlend>() {
            if (layout.plain)
                use([this](int x, int y, int u, int v, const Scan::Rgba& c) {
                    ShadeAs<kTextured, kLinear, kBlend, true>(x, y, u, v, c);
                });
            else
                use([this](int x, int y, int u, int v, const Scan::Rgba& c) {
                    ShadeAs<kTextured, kLinear, kBlend, false>(x, y, u, v, c);
                });
        };
        auto withBlend = [&]<bool kTextured, bool kLinear>() {
            switch (blend) {
                case Blend::Replace:
                    pick.template operator()<kTextured, kLinear, Blend::Replace>();
                    break;
                case Blend::Over:
                    pick.template operator()<kTextured, kLinear, Blend::Over>();
                    break;
                case Blend::AddAlpha:
                    pick.template operator()<kTextured, kLinear, Blend::AddAlpha>();
                    break;
                case Blend::Add:
                    pick.template operator()<kTextured, kLinear, Blend::Add>();
                    break;
            }
        };
        // The filter does not matter without a texture, so untextured draws share one case. That
        // leaves three texture cases, four blends and two layouts, or 24 pixel routines.
        if (!textured)
            withBlend.template operator()<false, false>();
        else if (linear)
            withBlend.template operator()<true, true>();
        else
            withBlend.template operator()<true, false>();
    }

    FillerVertex Convert(const TLVertex& v) const {
        FillerVertex f;
        f.x = Fixed(v.x);
        f.y = Fixed(v.y);
        // Colours become 16.16 as well, so that the scan can interpolate them in fractions: 128 is
        // stored as 8388608.
        f.alpha = static_cast<int32_t>((v.diffuse >> 24) << 16);
        f.red = static_cast<int32_t>(((v.diffuse >> 16) & 0xFF) << 16);
        f.green = static_cast<int32_t>(((v.diffuse >> 8) & 0xFF) << 16);
        f.blue = static_cast<int32_t>((v.diffuse & 0xFF) << 16);
        if (textured) {
            // Texture coordinates arrive as fractions of the texture and leave as texels. 0.5 on a
            // texture 64 wide is 32 texels, stored as 2097152. Without a texture they are not
            // converted, as ShadeAs ignores them.
            f.u = Fixed(v.u * static_cast<float>(texture.width));
            f.v = Fixed(v.v * static_cast<float>(texture.height));
        }
        return f;
    }

    void Triangle(const TLVertex& a, const TLVertex& b, const TLVertex& c) {
        const FillerVertex fa = Convert(a), fb = Convert(b), fc = Convert(c);
        // The routine is chosen once for the triangle, outside the scan, and then called for each
        // fragment.
        WithShade([&](auto pixel) {
            // One colour at all three corners is a flat plane: the same values
            // without evaluating four planes per pixel.
            if (a.diffuse == b.diffuse && b.diffuse == c.diffuse) {
                const Scan::Rgba flat = Scan::Split(a.diffuse);
                auto shadeFlat = [&pixel, flat](const Scan::Fragment& f) {
                    pixel(f.x, f.y, f.u, f.v, flat);
                };
                // The second template argument is false because the colour was captured above and
                // the fragment's colour fields are not read. The first follows the texture, as
                // below.
                if (textured)
                    Scan::ScanTriangle<true, false>(fa, fb, fc, bounds, shadeFlat);
                else
                    Scan::ScanTriangle<false, false>(fa, fb, fc, bounds, shadeFlat);
                return;
            }
            auto shade = [&pixel](const Scan::Fragment& f) {
                pixel(f.x, f.y, f.u, f.v, Scan::Rgba{f.a, f.r, f.g, f.b});
            };
            if (textured)
                Scan::ScanTriangle<true, true>(fa, fb, fc, bounds, shade);
            else
                Scan::ScanTriangle<false, true>(fa, fb, fc, bounds, shade);
        });
    }

    // One pixel wide; a pixel is lit when the segment leaves its diamond, so the
    // pixel of the end point stays unlit.
    void Line(const TLVertex& a, const TLVertex& b) {
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        // The loop steps one pixel at a time along the longer axis, so the other axis moves at
        // most one pixel per step and the line has no gaps.
        const bool xMajor = std::fabs(dx) >= std::fabs(dy);
        const double major = xMajor ? dx : dy;
        // Both differences are 0 here, so the segment has no length. Nothing is drawn, and the
        // division by major below is avoided.
        if (major == 0)
            return;
        const double start = xMajor ? a.x : a.y, end = xMajor ? b.x : b.y;
        // Pixel centres lie on whole coordinates, so this picks the nearest one. A segment from
        // 2.0 to 5.0 lights 2, 3 and 4; drawn the other way it lights 5, 4 and 3. In a strip the
        // joint is thus left to the next segment.
        const int first = static_cast<int>(std::floor(start + 0.5));
        const int last = static_cast<int>(std::floor(end + 0.5));
        const int step = major > 0 ? 1 : -1;
        const Scan::Rgba ca = Scan::Split(a.diffuse), cb = Scan::Split(b.diffuse);
        for (int i = first; i != last; i += step) {
            // The first centre can lie before the start: a start of 2.4 rounds to 2 and would give
            // a negative t. The clamp keeps colours and texture coordinates within the two end
            // values.
            const double t = std::clamp((i - start) / major, 0.0, 1.0);
            const double other = xMajor ? a.y + dy * t : a.x + dx * t;
            const int j = static_cast<int>(std::floor(other + 0.5));
            const int x = xMajor ? i : j, y = xMajor ? j : i;
            // Skips the pixel but goes on, because a line that starts outside the bounds can still
            // enter them.
            if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom)
                continue;
            auto mix = [t](uint32_t p, uint32_t q) {
                // The difference is taken in double because q may be smaller than p, which would
                // wrap in unsigned arithmetic. From 200 to 100 at t = 0.25 this gives 175.
                return static_cast<uint32_t>(p + (static_cast<double>(q) - p) * t);
            };
            const Scan::Rgba color{mix(ca.a, cb.a), mix(ca.r, cb.r), mix(ca.g, cb.g),
                                   mix(ca.b, cb.b)};
            int u = 0, v = 0;
            if (textured) {
                u = Fixed(static_cast<float>((a.u + (b.u - a.u) * t) * texture.width));
                v = Fixed(static_cast<float>((a.v + (b.v - a.v) * t) * texture.height));
            }
            WithShade([&](auto pixel) { pixel(x, y, u, v, color); });
        }
    }
};

// Needs at least one vertex, which DrawPrimitive's count check ensures. The box is half-open.
Rect BoxOf(const TLVertex* v, uint32_t count, const Scan::Bounds& b) {
    float minX = v[0].x, minY = v[0].y, maxX = v[0].x, maxY = v[0].y;
    for (uint32_t i = 1; i < count; ++i) {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxY = std::max(maxY, v[i].y);
    }
    // Takes the whole coordinates between the extremes: 10.2 to 19.8 gives left 11 and right 20,
    // so the last column is 19.
    Rect r{static_cast<int32_t>(std::ceil(minX)), static_cast<int32_t>(std::ceil(minY)),
           static_cast<int32_t>(std::floor(maxX)) + 1, static_cast<int32_t>(std::floor(maxY)) + 1};
    r.left = std::max(r.left, b.left);
    r.top = std::max(r.top, b.top);
    r.right = std::min(r.right, b.right);
    r.bottom = std::min(r.bottom, b.bottom);
    // Clipping a shape that lies wholly outside turns the box inside out. It is folded to zero
    // size so that widths and heights never come out negative.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

}  // namespace

Result Device::DrawPrimitive(uint32_t type, uint32_t vertexFormat, const void* vertices,
                             uint32_t count, uint32_t /*flags*/) {
    data_->OwnThread();
    TheCounters().drawPrimitive.fetch_add(1);
    // Both counters are raised before any check, so refused calls are counted as well.
    ++data_->sceneDraws;
    if (Result fault = TakeDrawPrimitiveFault(); fault != 0)
        return fault;
    DeviceData& d = *data_;
    if (!d.inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (vertexFormat != D3DFVF_TLVERTEX)
        return D3DERR_INVALIDVERTEXFORMAT;
    if (!vertices)
        return DDERR_INVALIDPARAMS;
    const uint32_t needed = type == D3DPT_LINESTRIP ? 2 : 3;
    if (type != D3DPT_LINESTRIP && type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP &&
        type != D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPRIMITIVETYPE;
    if (count < needed)
        return DDERR_INVALIDPARAMS;

    DrawContext c;
    c.colorOp = d.colorOp;
    c.alphaOp = d.alphaOp;
    // The two settings use different constants, so each is compared with its own. A draw has a
    // single linear flag and cannot honour a mixed pair; this is checked even when no texture is
    // set.
    if ((d.magFilter == D3DTFG_LINEAR) != (d.minFilter == D3DTFN_LINEAR))
        return D3DERR_CONFLICTINGTEXTUREFILTER;
    c.linear = d.magFilter == D3DTFG_LINEAR;
    // Reduces the blend state to one of the four rules. Pairs that SetRenderState let through
    // singly but that have no rule, such as source alpha with zero, are refused here.
    if (!d.alphaBlend || (d.srcBlend == D3DBLEND_ONE && d.destBlend == D3DBLEND_ZERO))
        c.blend = Blend::Replace;
    else if (d.srcBlend == D3DBLEND_SRCALPHA && d.destBlend == D3DBLEND_INVSRCALPHA)
        c.blend = Blend::Over;
    else if (d.srcBlend == D3DBLEND_SRCALPHA && d.destBlend == D3DBLEND_ONE)
        c.blend = Blend::AddAlpha;
    else if (d.srcBlend == D3DBLEND_ONE && d.destBlend == D3DBLEND_ONE)
        c.blend = Blend::Add;
    else
        return D3DERR_CONFLICTINGRENDERSTATE;
    const Display::Testing::Faults faults = CurrentFaults();
    using Display::Testing::WrongBlend;
    // The fault takes effect only if it names the rule this draw uses; Replace is not affected by
    // it.
    c.wrong = (faults.wrongBlend == WrongBlend::AlphaInvAlpha && c.blend == Blend::Over) ||
              (faults.wrongBlend == WrongBlend::AlphaOne && c.blend == Blend::AddAlpha) ||
              (faults.wrongBlend == WrongBlend::OneOne && c.blend == Blend::Add);
    // Scene 0 in the fault settings stands for every scene.
    if (faults.offsetPixelScene == 0 || faults.offsetPixelScene == CurrentScene()) {
        c.offsetX = faults.offsetPixelX;
        c.offsetY = faults.offsetPixelY;
    }

    SurfaceState& target = d.target->State();
    SurfaceState* texture = d.texture ? &d.texture->State() : nullptr;
    // A surface cannot be read and written in the same draw. Letting it through would also make
    // the code below lock one mutex twice.
    if (texture == &target)
        return DDERR_INVALIDPARAMS;
    const auto* v = static_cast<const TLVertex*>(vertices);
    {
        // Created unlocked so that std::lock can take both mutexes together. Two threads whose
        // draws use the same two surfaces in opposite roles then cannot deadlock.
        std::unique_lock<std::mutex> targetLock(target.mutex, std::defer_lock);
        std::unique_lock<std::mutex> textureLock;
        if (texture) {
            textureLock = std::unique_lock<std::mutex>(texture->mutex, std::defer_lock);
            std::lock(targetLock, textureLock);
        } else {
            targetLock.lock();
        }
        // Looked at once both mutexes are held, so that the answer still holds while the pixels
        // are drawn.
        if (target.locked || target.lent || (texture && (texture->locked || texture->lent)))
            return DDERR_SURFACEBUSY;
        c.target = &target;
        c.layout = LayoutOf(target.format);
        c.bounds = ClipBounds(d.viewport, target);
        if (texture) {
            c.textured = true;
            // This can convert the whole texture, but only after a change. The pointer is used
            // within this block, where textureLock is still held.
            c.texture.pixels = TexelsOf(*texture);
            c.texture.width = static_cast<int>(texture->width);
            c.texture.height = static_cast<int>(texture->height);
            c.texture.maxU = (c.texture.width - 1) << 16;
            c.texture.maxV = (c.texture.height - 1) << 16;
        }
        if (!EmptyBounds(c.bounds)) {
            switch (type) {
                case D3DPT_TRIANGLELIST:
                    // One or two vertices left over after the last full triple are ignored.
                    for (uint32_t i = 0; i + 2 < count; i += 3)
                        c.Triangle(v[i], v[i + 1], v[i + 2]);
                    break;
                case D3DPT_TRIANGLESTRIP:
                    // Each vertex from the third on adds a triangle with the two before it. Every
                    // second triangle winds the other way and is passed unswapped, so ScanTriangle
                    // has to take both windings.
                    for (uint32_t i = 0; i + 2 < count; ++i)
                        c.Triangle(v[i], v[i + 1], v[i + 2]);
                    break;
                case D3DPT_TRIANGLEFAN:
                    // All triangles share the first vertex; five vertices make three triangles.
                    for (uint32_t i = 1; i + 1 < count; ++i)
                        c.Triangle(v[0], v[i], v[i + 1]);
                    break;
                case D3DPT_LINESTRIP:
                    for (uint32_t i = 0; i + 1 < count; ++i)
                        c.Line(v[i], v[i + 1]);
                    break;
            }
        }
        // Raised even when the bounds were empty, which at worst costs a needless conversion of
        // the texels later.
        target.version.fetch_add(1);
    }

    const Rect box = EmptyBounds(c.bounds) ? Rect{} : BoxOf(v, count, c.bounds);
    Record& record = TheRecord();
    {
        std::lock_guard<std::mutex> lock(record.mutex);
        // The cap keeps the list from growing without end in a program that never calls
        // TakeLinearBoxes. The lines in the report file are not capped.
        if (c.textured && c.linear && record.linearBoxes.size() < 100000)
            record.linearBoxes.push_back(box);
        if (c.textured && c.linear)
            if (std::FILE* report = ReportFile())
                std::fprintf(report, "linear %d %d %d %d\n", box.left, box.top, box.right,
                             box.bottom);
        if (record.on) {
            Testing::Primitive p;
            p.type = type;
            // The vertices are copied because the caller may reuse its array once the draw
            // returns.
            p.vertices.assign(v, v + count);
            p.texture = d.texture;
            p.blending = d.alphaBlend;
            p.srcBlend = d.srcBlend;
            p.destBlend = d.destBlend;
            p.linear = c.textured && c.linear;
            p.box = box;
            record.primitives.push_back(std::move(p));
        }
    }
    // Comes after the surface and record mutexes are released, and is skipped when the clipped box
    // holds no pixel.
    if (target.isFront && box.right > box.left && box.bottom > box.top)
        ScreenChanged(box);
    return DD_OK;
}

// ---- tests ----

namespace Testing {

// Switching recording on or off empties the list, so results have to be fetched with
// RecordedPrimitives before it is switched off. The linear boxes are not touched.
void RecordPrimitives(bool on) {
    Record& record = TheRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.on = on;
    record.primitives.clear();
}

std::vector<Primitive> RecordedPrimitives() {
    Record& record = TheRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    // Returns a copy; the record keeps its primitives until the next RecordPrimitives.
    return record.primitives;
}

std::vector<Rect> TakeLinearBoxes() {
    Record& record = TheRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    std::vector<Rect> boxes;
    // The swap takes the boxes out under the lock, so the next call returns just those drawn
    // since, and the cap in DrawPrimitive starts afresh.
    boxes.swap(record.linearBoxes);
    return boxes;
}

}  // namespace Testing

}  // namespace Platform::Render3D
