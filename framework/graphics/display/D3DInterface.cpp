/*
 * Draws 2-D images, lines and polygons through a Direct3D 7 device, keeping each image as a grid
 * of texture pieces because the device limits texture sizes. AttachToDisplay must succeed first;
 * it creates the device and fills in the static limits and formats that every piece layout depends
 * on. A draw then opens the scene with BeginFrame, brings the image's pieces up to date with
 * PrepareImageTextures, sets blending and filtering, and sends one textured quad or clipped
 * polygon per piece crossed. Images that own pieces are listed in texturedImages under the
 * display's lock, so that ReleaseAll can free them before the device goes. Failures are collected
 * in Direct3DErrorText by ReportD3DError, which returns true on failure.
 */
#include "framework/graphics/display/D3DInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/DirectXErrors.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/display/DisplayHost.h"
#include "framework/util/CriticalSection.h"
#include "framework/util/Globals.h"

namespace Tamo {

namespace Dd = Platform::Display;
namespace R3 = Platform::Render3D;

// These limits are static, so all renderers share them and the latest AttachToDisplay decides
// them. Until then pieces are 64 by 64 squares.
int D3DInterface::minTextureWidth = 64;
int D3DInterface::minTextureHeight = 64;
int D3DInterface::maxTextureWidth = 64;
int D3DInterface::maxTextureHeight = 64;
int D3DInterface::maxTextureAspect = 1;
// A set of TEXTURE_KIND bits. AttachToDisplay fills it, and Build takes the palette bit out again
// if creating a palette fails.
int D3DInterface::supportedFormats = 0;
// The filter last set on the device, true for linear. SetTextureFilter skips its device calls when
// the wish equals this, so it must be kept in step with the real state.
bool D3DInterface::textureFilter = false;
// Holds the outcome of the last SetRenderTarget in BeginFrame, which copies it to the display as
// well.
bool D3DInterface::renderTargetFailed = false;

namespace {

// Rounds up by doubling from 1: 64 stays 64, 65 gives 128, and zero or less gives 1. The doubling
// would overflow for values above 2^30, so sizes must be bounded first, as ChoosePieceSize does
// with the texture maximum.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Clearing the lowest set bit leaves zero only when a single bit was set. Zero is rejected first,
// because it would pass that test too.
bool IsPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// Entry i: one power-of-two piece wasting at most 64 texels, or full pieces of a
// smaller power of two leaving a small or power-of-two remainder.
const int* PieceSizeTable() {
    // Built on the first call and kept. The length of 1024 matches the cap AttachToDisplay puts on
    // the texture maximum, so any size below that maximum has an entry.
    static int table[1024];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < 1024; ++i) {
            // Size 200 rounds to 256, wasting 56, and keeps 256. Size 300 would waste 212 in 512,
            // so it goes on to the search for smaller full pieces.
            int b = NextPowerOfTwo(std::max(i, 1));
            if (b - i <= 64) {
                table[i] = b;
                continue;
            }
            // Halves the piece until the remainder is cheap to hold. For 400, 256 leaves 144,
            // which is neither under 64 nor a power of two, so 128 is tried and leaves 16: the
            // entry is 128. The search stops at 64 at the latest, since any remainder of 64 is
            // below 64.
            int c = b / 2;
            while (c > 1 && !(i % c < 64 || IsPowerOfTwo(i % c)))
                c /= 2;
            table[i] = c;
        }
        built = true;
    }
    return table;
}

// Makes a vertex already in screen coordinates: rhw of 1 and z of 0 mean no perspective and no
// depth, so the device uses x and y as they are.
TexturedVertex Vertex(float x, float y, uint32_t color, float u, float v) {
    TexturedVertex t;
    t.x = x;
    t.y = y;
    t.z = 0;
    t.rhw = 1.0f;
    t.diffuse = color;
    t.specular = 0;
    t.u = u;
    t.v = v;
    return t;
}

// Gives null for a null image or one of another class. The drawing methods can use the result
// unchecked once PrepareImageTextures has returned true, since that made the same cast.
MemoryImage* AsMemoryImage(Image* image) {
    return dynamic_cast<MemoryImage*>(image);
}

// The display's lock around the set of textured images; none without a display.
class DisplayGuard {
public:
    // The section is taken from the display once, so the destructor leaves exactly the lock that
    // was entered. Copying is deleted because a copy would leave it twice.
    explicit DisplayGuard(DDInterface* display)
        : section(display != nullptr ? &display->lock : nullptr) {
        if (section != nullptr)
            section->Enter();
    }
    ~DisplayGuard() {
        if (section != nullptr)
            section->Leave();
    }
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

private:
    CriticalSection* section;
};

// The image's word at (x, y): its palette entry when it holds index bytes.
uint32_t SourceTexel(const MemoryImage* image, const uint32_t* bits, size_t i) {
    // With a palette, bits is not touched and may be null, which is how UploadTexturePiece calls
    // this for indexed images.
    if (image->palette && image->colorIndices)
        return image->palette[image->colorIndices[i]];
    return bits[i];
}

}  // namespace

// Gives the display's own renderer, or one shared unattached instance, so a caller always gets an
// object to call. With no device, BeginFrame fails and the draws return early.
D3DInterface* RendererOf(DDInterface* display) {
    if (display != nullptr && display->renderer != nullptr)
        return display->renderer.get();
    static D3DInterface idle;
    return &idle;
}

// ---- vertex lists ----

TexturedVertexList& TexturedVertexList::operator=(const TexturedVertexList& other) {
    // Without this check, the reset of count below would empty the list before it was copied.
    if (this == &other)
        return *this;
    count = 0;
    for (int i = 0; i < other.count; ++i)
        Add(other[i]);
    return *this;
}

// Appends, doubling the capacity when full. Growing moves the vertices, so a pointer taken from
// Data() earlier must be fetched again after an Add.
void TexturedVertexList::Add(const TexturedVertex& v) {
    if (count == capacity) {
        capacity *= 2;
        std::vector<TexturedVertex> grown(static_cast<size_t>(capacity));
        // The old vertices are copied out while Data() still refers to them; only then does the
        // larger block take their place.
        std::copy(Data(), Data() + count, grown.begin());
        heap.swap(grown);
    }
    Data()[count++] = v;
}

// Lets one clipping routine work on any axis by number: 0 and 1 are the screen x and y used for
// clip rectangles, 3 and 4 the texture u and v used for piece edges.
float TexturedVertexList::Coordinate(const TexturedVertex& v, int which) {
    switch (which) {
        case 0:
            return v.x;
        case 1:
            return v.y;
        case 2:
            return v.z;
        case 3:
            return v.u;
        case 4:
            return v.v;
        default:
            return 0.0f;
    }
}

// ---- piece sets ----

TexturePieceSet::~TexturePieceSet() {
    ReleasePieces();
}

// Drops the set's references to its surfaces and palette and empties the grid. The palette pointer
// is nulled so that Build, which calls this before a new layout, does not release it a second
// time. The kind and source size are left for the caller to rewrite.
void TexturePieceSet::ReleasePieces() {
    for (TexturePiece& piece : pieces)
        if (piece.surface != nullptr)
            piece.surface->Release();
    pieces.clear();
    if (palette != nullptr)
        palette->Release();
    palette = nullptr;
}

// Plans the grid without creating surfaces. An image of 300 by 100, on a device allowing such
// sizes, gets 256 by 128 pieces in two columns and one row; the remaining 44 columns go in a piece
// 64 wide.
void TexturePieceSet::Layout(MemoryImage* image) {
    const int w = image->width, h = image->height;
    int pw = 0, ph = 0;
    D3DInterface::ChoosePieceSize(w, h, false, flags, pw, ph);
    // The last column, last row and corner start at the full piece size and are chosen anew only
    // for a remainder. An exact fit must skip this, because a remainder of 0 would ask for the
    // smallest piece where a full one is needed.
    int lw = pw, lh = ph, rw = pw, rh = ph, cw = 0, ch = 0;
    if (w % pw != 0)
        D3DInterface::ChoosePieceSize(w % pw, ph, true, flags, lw, lh);
    if (h % ph != 0)
        D3DInterface::ChoosePieceSize(pw, h % ph, true, flags, rw, rh);
    D3DInterface::ChoosePieceSize(lw, rh, true, flags, cw, ch);
    pieceWidth = pw;
    pieceHeight = ph;
    columns = (w + pw - 1) / pw;
    rows = (h + ph - 1) / ph;
    pieces.assign(static_cast<size_t>(columns * rows), TexturePiece{nullptr, pw, ph});
    // The order of these writes matters. The last row overwrites the bottom entry of the last
    // column, and the corner, which belongs to both, is written last with its own size.
    for (int r = 0; r < rows; ++r)
        pieces[static_cast<size_t>(r * columns + columns - 1)] = {nullptr, lw, lh};
    for (int c = 0; c < columns; ++c)
        pieces[static_cast<size_t>((rows - 1) * columns + c)] = {nullptr, rw, rh};
    if (!pieces.empty())
        pieces.back() = {nullptr, cw, ch};
    // Image size in units of one full piece: 300 over 256 is 1.171875. DrawPieceTriangles
    // multiplies u and v by these, so the whole part of the result names the column or row. At
    // most 1 in both directions means a single piece holds the image.
    uScale = static_cast<float>(w) / static_cast<float>(pw);
    vScale = static_cast<float>(h) / static_cast<float>(ph);
}

// Finds the piece holding image point (sx, sy). On entry w and h are the size wanted; on return
// they are cut to what this piece can give, with the matching texture coordinates. In a 300 wide
// image with 256 and 64 wide pieces, asking for 100 from x 200 gives 56, u from 0.78125 to 1.
// Asking again from 256 gives 44, u from 0 to 0.6875.
Dd::Surface* TexturePieceSet::PieceAt(int sx, int sy, int& w, int& h, float& left, float& top,
                                      float& right, float& bottom) const {
    const size_t index = static_cast<size_t>((sy / pieceHeight) * columns + (sx / pieceWidth));
    // A point past the last piece gives a zero size, which WalkParts takes as the signal to stop.
    if (index >= pieces.size()) {
        w = h = 0;
        return nullptr;
    }
    const TexturePiece& piece = pieces[index];
    const int ox = sx % pieceWidth, oy = sy % pieceHeight;
    const int r = std::min(ox + w, piece.width), b = std::min(oy + h, piece.height);
    w = r - ox;
    h = b - oy;
    // Divided by this piece's own size, not the grid's, since pieces in the last row and column
    // may be smaller.
    left = static_cast<float>(ox) / static_cast<float>(piece.width);
    top = static_cast<float>(oy) / static_cast<float>(piece.height);
    right = static_cast<float>(r) / static_cast<float>(piece.width);
    bottom = static_cast<float>(b) / static_cast<float>(piece.height);
    return piece.surface;
}

// ---- life ----

D3DInterface::D3DInterface() = default;

D3DInterface::~D3DInterface() {
    ReleaseAll();
}

// Returns true on failure, so callers can write it as the condition for giving up, or ignore the
// result and draw on. Success leaves an earlier error text in place; EndFrame is what clears it.
bool D3DInterface::ReportD3DError(const char* description, Result result) {
    if (Dd::Succeeded(result))
        return false;
    Direct3DErrorText = std::string(description) + ": " + DirectXErrorName(result);
    // The stored value would be the same: a loop failing on every primitive must not
    // rewrite the settings file each time.
    if (Direct3DErrorText != lastWrittenError) {
        lastWrittenError = Direct3DErrorText;
        if (display != nullptr && display->host != nullptr)
            display->host->WriteDisplaySetting("Test3D\\RuntimeError", Direct3DErrorText);
    }
    return true;
}

// Acquires the surface, the Direct3D object and the device in that order, each from the one
// before. A failed step returns false and leaves what was already acquired in the members, where
// ReleaseAll releases it. The directDraw7 pointer is borrowed from the display and not released
// here.
bool D3DInterface::AttachToDisplay(DDInterface* newDisplay) {
    Direct3DErrorText.clear();
    display = newDisplay;
    window = newDisplay->window;
    directDraw7 = newDisplay->directDraw7;
    if (newDisplay->drawSurface == nullptr || directDraw7 == nullptr)
        return !ReportD3DError("Query DrawSurface", Dd::DDERR_INVALIDOBJECT);
    void* surface = nullptr;
    if (ReportD3DError("Query DrawSurface", newDisplay->drawSurface->QueryInterface(
                                                Dd::InterfaceId::Surface7, &surface)))
        return false;
    drawSurface = static_cast<Surface*>(surface);
    void* d3d = nullptr;
    if (ReportD3DError("QueryInterface IID_IDirect3D7",
                       directDraw7->QueryInterface(Dd::InterfaceId::Direct3D7, &d3d)))
        return false;
    direct3D = static_cast<R3::Direct3D*>(d3d);
    if (ReportD3DError("CreateDevice IID_IDirect3DHALDevice",
                       direct3D->CreateDevice(R3::DeviceId::HAL, drawSurface, &device)))
        return false;
    R3::DeviceDesc caps;
    if (ReportD3DError("", device->GetCaps(&caps)))
        return false;

    minTextureWidth = static_cast<int>(caps.minTextureWidth);
    minTextureHeight = static_cast<int>(caps.minTextureHeight);
    maxTextureWidth = static_cast<int>(caps.maxTextureWidth);
    maxTextureHeight = static_cast<int>(caps.maxTextureHeight);
    maxTextureAspect = static_cast<int>(caps.maxTextureAspectRatio);
    textureFilter = false;
    // A device that reports no maximum gets plain 64 by 64 textures. Otherwise the sides are
    // capped at 1024, the reach of the piece size table, and the minimum is raised to at least 1
    // so that doubling a side in ChoosePieceSize always makes progress.
    if (maxTextureWidth == 0) {
        minTextureWidth = minTextureHeight = maxTextureWidth = maxTextureHeight = 64;
        maxTextureAspect = 1;
    } else {
        maxTextureWidth = std::min(maxTextureWidth, 1024);
        maxTextureHeight = std::min(maxTextureHeight, 1024);
        minTextureWidth = std::max(minTextureWidth, 1);
        minTextureHeight = std::max(minTextureHeight, 1);
        // Zero is treated as no limit: 65536 is more than the 1024 to 1 that the capped sides can
        // reach.
        if (maxTextureAspect == 0)
            maxTextureAspect = 65536;
    }

    // Must be zeroed before the enumeration, because the callback only adds bits. Returning
    // DDENUMRET_OK asks for the next format.
    supportedFormats = 0;
    device->EnumTextureFormats(
        [](Dd::PixelFormat* format, void* context) -> Result {
            *static_cast<int*>(context) |= ClassifyTextureFormat(*format);
            return R3::DDENUMRET_OK;
        },
        &supportedFormats);
    // Build creates its palettes with alpha and puts each colour's alpha in the entry, so palette
    // textures are of use only where the device honours that.
    if (!(caps.textureCaps & R3::D3DPTEXTURECAPS_ALPHAPALETTE))
        supportedFormats &= ~TEXTURE_KIND_PALETTE8;

    Platform::Window::IntRect client = Platform::Window::GetClientRect(window);
    viewport = R3::Viewport{};
    // A negative client size becomes 0, since the conversion to unsigned would turn it into a huge
    // one.
    viewport.width = static_cast<uint32_t>(std::max(client.Width(), 0));
    viewport.height = static_cast<uint32_t>(std::max(client.Height(), 0));
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    device->SetViewport(viewport);
    device->Clear(0, nullptr, R3::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    return true;
}

// Opens the scene if needed, and every draw calls it first. Within an open scene it returns true
// at once and does not reset the states, so changes to blending and filtering stay until a draw
// sets them again. A minimised window refuses even then.
bool D3DInterface::BeginFrame() {
    if (display != nullptr && display->host != nullptr &&
        display->host->IsWindowMinimisedForDisplay())
        return false;
    if (sceneOpen)
        return true;
    if (device == nullptr)
        return false;
    // Done at each new scene, since this call can fail later though it worked before. The failure
    // is flagged for the renderer and its display, and the next success clears both flags.
    if (Dd::Failed(device->SetRenderTarget(drawSurface, 0))) {
        renderTargetFailed = true;
        if (display != nullptr)
            display->renderTargetFailed = true;
        return false;
    }
    renderTargetFailed = false;
    if (display != nullptr)
        display->renderTargetFailed = false;
    device->BeginScene();
    // Images are blended by their own alpha times the vertex alpha, which is why fading an image
    // only needs another colour alpha.
    device->SetRenderState(R3::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(R3::D3DRENDERSTATE_SRCBLEND, R3::D3DBLEND_SRCALPHA);
    device->SetRenderState(R3::D3DRENDERSTATE_DESTBLEND, R3::D3DBLEND_INVSRCALPHA);
    device->SetRenderState(R3::D3DRENDERSTATE_LIGHTING, 0);
    device->SetTextureStageState(0, R3::D3DTSS_MINFILTER, R3::D3DTFN_POINT);
    device->SetTextureStageState(0, R3::D3DTSS_MAGFILTER, R3::D3DTFG_POINT);
    device->SetTextureStageState(0, R3::D3DTSS_MIPFILTER, R3::D3DTFP_NONE);
    device->SetTextureStageState(0, R3::D3DTSS_ALPHAOP, R3::D3DTOP_MODULATE);
    // Clamping keeps a sample at a piece's edge from wrapping round to its opposite edge, which
    // would show as lines between pieces.
    device->SetTextureStageState(0, R3::D3DTSS_ADDRESSU, R3::D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, R3::D3DTSS_ADDRESSV, R3::D3DTADDRESS_CLAMP);
    device->SetRenderState(R3::D3DRENDERSTATE_DITHERENABLE, 0);
    device->SetRenderState(R3::D3DRENDERSTATE_SPECULARENABLE, 0);
    device->SetRenderState(R3::D3DRENDERSTATE_ZWRITEENABLE, 0);
    // With depth testing and depth writes off, later draws simply cover earlier ones.
    device->SetRenderState(R3::D3DRENDERSTATE_ZENABLE, 0);
    // A mirrored image has its corners in the opposite winding, so culling either side would make
    // some draws vanish.
    device->SetRenderState(R3::D3DRENDERSTATE_CULLMODE, R3::D3DCULL_NONE);
    sceneOpen = true;
    // Matches the point filters just set. If it kept true from the last scene, a request for
    // linear filtering would be skipped and the image drawn with point sampling.
    textureFilter = false;
    return true;
}

// Does nothing without an open scene, so an error reported outside one is kept. The next draw
// after this opens a new scene by itself.
void D3DInterface::EndFrame() {
    if (!sceneOpen)
        return;
    device->EndScene();
    sceneOpen = false;
    if (!endingForText)
        Direct3DErrorText.clear();
}

void D3DInterface::EndFrameForText() {
    // Text is drawn in the middle of a frame: clearing the error here would hide a
    // failed draw from the presentation, which would then never fall back to 2-D.
    endingForText = true;
    EndFrame();
    endingForText = false;
}

// Gives back everything AttachToDisplay acquired, textures first, since they belong to the device.
// Pointers are nulled on the way, so calling it again, as the destructor may, does nothing more.
void D3DInterface::ReleaseAll() {
    if (device != nullptr)
        EndFrame();
    std::set<Image*> images;
    {
        // The lock covers only the swap. The loop then works on a private set, without holding the
        // lock while textures are read back and freed.
        DisplayGuard guard(display);
        images.swap(texturedImages);
    }
    for (Image* image : images) {
        MemoryImage* memory = AsMemoryImage(image);
        if (memory == nullptr || memory->textureData == nullptr)
            continue;
        // A purged image has only its textures: take its pixels back before they go,
        // or a fall-back to 2-D or a new screen mode leaves it blank.
        if (!memory->bits && !memory->colorIndices && !memory->nativeCopy) {
            const size_t n = static_cast<size_t>(memory->width) * memory->height;
            // One word more than the pixels, for the guard word written behind the last one. If
            // the readback fails the buffer is dropped and bits stays null.
            auto words = std::make_unique<uint32_t[]>(n + 1);
            if (ReadTexturesBack(memory, words.get())) {
                words[n] = kPixelGuardWord;
                memory->bits = std::move(words);
            }
        }
        // Deleted directly and not through DropImageTextures, because the image has already left
        // texturedImages with the swap.
        delete memory->textureData;
        memory->textureData = nullptr;
    }
    if (device != nullptr)
        device->Release();
    device = nullptr;
    if (direct3D != nullptr)
        direct3D->Release();
    direct3D = nullptr;
    if (drawSurface != nullptr)
        drawSurface->Release();
    drawSurface = nullptr;
    sceneOpen = false;
}

// Normal drawing gives source times alpha plus screen times (1 - alpha); additive drawing keeps
// the whole screen value and so can only brighten. The device must exist, which a successful
// BeginFrame has checked.
void D3DInterface::ApplyDrawMode(DrawMode mode) {
    device->SetRenderState(R3::D3DRENDERSTATE_SRCBLEND, R3::D3DBLEND_SRCALPHA);
    device->SetRenderState(R3::D3DRENDERSTATE_DESTBLEND,
                           mode == DRAWMODE_ADDITIVE ? R3::D3DBLEND_ONE : R3::D3DBLEND_INVSRCALPHA);
}

// Switches between point and linear sampling only when the wish differs from textureFilter,
// sparing three device calls per image in a run with the same setting.
void D3DInterface::SetTextureFilter(bool linear) {
    if (linear == textureFilter || device == nullptr)
        return;
    const char* what = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    // One number serves the minifying and magnifying filter alike; only the mip filter needs its
    // own constants.
    const uint32_t filter = linear ? 2u : 1u;
    ReportD3DError(what, device->SetTextureStageState(0, R3::D3DTSS_MINFILTER, filter));
    ReportD3DError(what, device->SetTextureStageState(0, R3::D3DTSS_MAGFILTER, filter));
    ReportD3DError(what, device->SetTextureStageState(0, R3::D3DTSS_MIPFILTER,
                                                      linear ? R3::D3DTFP_POINT : R3::D3DTFP_NONE));
    textureFilter = linear;
}

// Only the low 8 bits of each channel count, so 256 becomes 0 and is not limited to 255. Alpha
// 255, red 16, green 32, blue 48 give 0xFF102030.
uint32_t D3DInterface::PackColor(const Color& c) {
    return (static_cast<uint32_t>(c.alpha & 0xFF) << 24) |
           (static_cast<uint32_t>(c.red & 0xFF) << 16) |
           (static_cast<uint32_t>(c.green & 0xFF) << 8) | static_cast<uint32_t>(c.blue & 0xFF);
}

// ---- formats and pieces ----

Dd::PixelFormat D3DInterface::FormatOfKind(int kind) {
    // The masks run red, green, blue, alpha. CreateTextureSurface and ClassifyTextureFormat both
    // use this table, so a format counted as supported is exactly the one later asked for. An
    // unknown kind gives the default format.
    Dd::PixelFormat f;
    switch (kind) {
        case TEXTURE_KIND_A8R8G8B8:
            f = {Dd::DDPF_RGB | Dd::DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
            break;
        case TEXTURE_KIND_A4R4G4B4:
            f = {Dd::DDPF_RGB | Dd::DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000};
            break;
        case TEXTURE_KIND_R5G6B5:
            f = {Dd::DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0};
            break;
        case TEXTURE_KIND_PALETTE8:
            f = {Dd::DDPF_RGB | Dd::DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0};
            break;
        default:
            break;
    }
    return f;
}

// Needs an exact match of flags, depth and masks, so a format with the same depth but another
// channel order counts as none.
int D3DInterface::ClassifyTextureFormat(const Dd::PixelFormat& format) {
    for (int kind : {TEXTURE_KIND_A8R8G8B8, TEXTURE_KIND_A4R4G4B4, TEXTURE_KIND_R5G6B5,
                     TEXTURE_KIND_PALETTE8}) {
        const Dd::PixelFormat k = FormatOfKind(kind);
        if (format.flags != k.flags || format.rgbBitCount != k.rgbBitCount)
            continue;
        // Indexed formats have no channel masks to compare; flags and depth settle the match.
        if (kind == TEXTURE_KIND_PALETTE8)
            return kind;
        if (format.redMask == k.redMask && format.greenMask == k.greenMask &&
            format.blueMask == k.blueMask && format.alphaMask == k.alphaMask)
            return kind;
    }
    return TEXTURE_KIND_NONE;
}

// Picks a piece size for an area. With powerOfTwo set, as Layout does for remainders, each side is
// rounded up to hold the whole rest; without it the table may choose a smaller size to be
// repeated.
void D3DInterface::ChoosePieceSize(int width, int height, bool powerOfTwo, int flags,
                                   int& pieceWidth, int& pieceHeight) {
    // This flag forces small squares and skips the device limits and aspect check below.
    if (flags & 2) {
        pieceWidth = pieceHeight = 64;
        return;
    }
    const int* table = PieceSizeTable();
    auto side = [&](int size, int maximum) {
        // An area at or over the maximum takes the largest piece, and Layout deals with the rest:
        // 1500 wide with a maximum of 1024 leaves 476, which gets a piece of 512.
        if (size >= maximum)
            return maximum;
        if (powerOfTwo || (flags & 1))
            return NextPowerOfTwo(std::max(size, 1));
        return table[std::clamp(size, 0, 1023)];
    };
    pieceWidth = std::max(side(width, maxTextureWidth), minTextureWidth);
    pieceHeight = std::max(side(height, maxTextureHeight), minTextureHeight);
    // The shorter side is doubled until the device's ratio holds. With a limit of 4, 256 by 32
    // becomes 256 by 64. The product is 64 bits wide so that a large reported ratio cannot
    // overflow.
    const int64_t aspect = maxTextureAspect;
    if (pieceHeight < pieceWidth)
        while (aspect * pieceHeight < pieceWidth)
            pieceHeight *= 2;
    if (pieceWidth < pieceHeight)
        while (aspect * pieceWidth < pieceHeight)
            pieceWidth *= 2;
}

// The caller gets the surface with its one reference and must release it; in Build it goes into
// the piece, and ReleasePieces lets it go. Null means failure.
Dd::Surface* D3DInterface::CreateTextureSurface(int width, int height, int kind) {
    if (ReportD3DError("SetTexture NULL", device->SetTexture(0, nullptr)))
        return nullptr;
    Dd::SurfaceDesc desc;
    desc.flags = Dd::DDSD_CAPS | Dd::DDSD_HEIGHT | Dd::DDSD_WIDTH | Dd::DDSD_PIXELFORMAT;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    desc.caps.caps = Dd::DDSCAPS_TEXTURE;
    // Leaves it to Direct3D to move the texture in and out of video memory.
    desc.caps.caps2 = Dd::DDSCAPS2_D3DTEXTUREMANAGE;
    desc.pixelFormat = FormatOfKind(kind);
    Surface* surface = nullptr;
    if (Dd::Failed(directDraw7->CreateSurface(desc, &surface, nullptr)))
        return nullptr;
    return surface;
}

// Fills one piece with the image area starting at (x, y), converting to the piece's format. The
// piece may reach past the image, so just the overlapping part is read.
void D3DInterface::UploadTexturePiece(MemoryImage* image, Surface* piece, int x, int y, int width,
                                      int height, int kind) {
    if (piece == nullptr)
        return;
    Dd::SurfaceDesc desc;
    if (ReportD3DError(
            "Lock Texture",
            piece->Lock(nullptr, &desc, Dd::DDLOCK_WAIT | Dd::DDLOCK_WRITEONLY, nullptr)))
        return;
    // The second piece of a 300 wide image starts at 256 and is 64 wide, so w is 44.
    const int w = std::min(width, image->width - x), h = std::min(height, image->height - y);
    const bool indexed = image->palette && image->colorIndices;
    // Pixel words are asked for only when the image has no palette to look its colours up in.
    const uint32_t* bits = indexed ? nullptr : image->PixelData();
    auto* base = static_cast<uint8_t*>(desc.surface);
    const int bytes = kind == TEXTURE_KIND_A8R8G8B8 ? 4 : (kind == TEXTURE_KIND_PALETTE8 ? 1 : 2);
    if (w > 0 && h > 0 && (indexed || bits != nullptr)) {
        for (int row = 0; row < h; ++row) {
            // The pitch is in bytes and may be larger than the width times the texel size, so rows
            // are stepped by it.
            uint8_t* to = base + static_cast<ptrdiff_t>(row) * desc.pitch;
            const size_t from = static_cast<size_t>(y + row) * image->width + x;
            auto put = [&](int column, size_t i) {
                uint8_t* at = to + column * bytes;
                if (kind == TEXTURE_KIND_PALETTE8) {
                    *at = image->colorIndices[i];
                    return;
                }
                const uint32_t d = SourceTexel(image, bits, i);
                if (kind == TEXTURE_KIND_A8R8G8B8) {
                    std::memcpy(at, &d, 4);
                    return;
                }
                // Each channel keeps its top bits. 0x80FF4020 becomes 0x8F42 with four bits per
                // channel, or 0xFA04 as 5-6-5, which drops the alpha.
                uint16_t t =
                    kind == TEXTURE_KIND_A4R4G4B4
                        ? static_cast<uint16_t>(((d >> 16) & 0xF000) | ((d >> 12) & 0xF00) |
                                                ((d >> 8) & 0xF0) | ((d >> 4) & 0xF))
                        : static_cast<uint16_t>(((d >> 8) & 0xF800) | ((d >> 5) & 0x7E0) |
                                                ((d >> 3) & 0x1F));
                std::memcpy(at, &t, 2);
            };
            for (int column = 0; column < w; ++column)
                put(column, from + static_cast<size_t>(column));
            // Repeats the last column once beyond the image. Linear filtering blends with the
            // neighbouring texel, and without this the right edge would pick up whatever the
            // unused part of the texture holds.
            if (w < width)
                put(w, from + static_cast<size_t>(w - 1));
        }
        // The same border below the image. Copying the whole row takes the repeated column with
        // it, so the corner is covered too.
        if (h < height)
            std::memcpy(base + static_cast<ptrdiff_t>(h) * desc.pitch,
                        base + static_cast<ptrdiff_t>(h - 1) * desc.pitch,
                        static_cast<size_t>(desc.pitch));
    }
    ReportD3DError("Texture Unlock", piece->Unlock(nullptr));
}

// Called by each image draw before it touches the pieces. True guarantees a MemoryImage whose
// textureData exists and has been built; false means there is nothing to draw.
bool D3DInterface::PrepareImageTextures(Image* image) {
    MemoryImage* memory = AsMemoryImage(image);
    if (memory == nullptr || device == nullptr)
        return false;
    bool created = false;
    if (memory->textureData == nullptr) {
        memory->textureData = new TexturePieceSet;
        DisplayGuard guard(display);
        // Registered so that ReleaseAll can find the image. DropImageTextures is the counterpart
        // that takes it out.
        texturedImages.insert(image);
        created = true;
    }
    const bool purge = memory->purgeWish;
    BuildIfStale(memory, *memory->textureData);
    // The pixels can go only after the build, which reads them. From then on the textures hold the
    // image, and ReadTexturesBack is the way to get it back.
    if (created && purge)
        memory->ReleasePixels();
    return memory->textureData->kind != TEXTURE_KIND_NONE;
}

// Compares what the set was built from with the image as it is now: size, change counter and
// flags. A set marked TEXTURE_KIND_NONE counts as stale, so a failed build is tried again at the
// next draw.
bool D3DInterface::BuildIfStale(MemoryImage* image, TexturePieceSet& set) {
    if (set.kind == TEXTURE_KIND_NONE || set.sourceWidth != image->width ||
        set.sourceHeight != image->height || set.changeCount != image->changeCounter ||
        set.flags != image->textureFlags)
        return Build(image, set);
    return true;
}

// Chooses a format, lays out the grid if it no longer fits, and uploads every piece. When only the
// pixels changed, the surfaces are kept and just refilled.
bool D3DInterface::Build(MemoryImage* image, TexturePieceSet& set) {
    image->DropSoftwareTables();
    // Comes before the choice of format, which reads hasAlpha and hasTransparency.
    image->ScanAlphaFlags();
    if (image->width <= 0 || image->height <= 0) {
        set.kind = TEXTURE_KIND_NONE;
        return false;
    }
    const int flags = image->textureFlags;
    // The choice narrows in steps. Full 32 bits is the start, an opaque image can take 5-6-5
    // unless flag 8 forbids it, and a palette beats both. What is still 32 bits drops to four bits
    // per channel if the device lacks it or flag 4 asks for less.
    int kind = TEXTURE_KIND_A8R8G8B8;
    if (!image->hasAlpha && !image->hasTransparency && (supportedFormats & TEXTURE_KIND_R5G6B5) &&
        !(flags & 8))
        kind = TEXTURE_KIND_R5G6B5;
    Dd::Palette* palette = nullptr;
    if (image->palette && image->colorIndices && (supportedFormats & TEXTURE_KIND_PALETTE8)) {
        Dd::PaletteEntry entries[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t w = image->palette[i];
            // Palette words hold alpha in the top byte. It goes in the entry's flags field, where
            // ReadTexturesBack also looks for it.
            entries[i] = {static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                          static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 24)};
        }
        if (Dd::Succeeded(directDraw7->CreatePalette(
                Dd::DDPCAPS_8BIT | Dd::DDPCAPS_ALLOW256 | Dd::DDPCAPS_ALPHA, entries, &palette,
                nullptr)))
            kind = TEXTURE_KIND_PALETTE8;
        else
            supportedFormats &= ~TEXTURE_KIND_PALETTE8;
    }
    if (kind == TEXTURE_KIND_A8R8G8B8 &&
        (!(supportedFormats & TEXTURE_KIND_A8R8G8B8) ||
         ((flags & 4) && (supportedFormats & TEXTURE_KIND_A4R4G4B4))))
        kind = TEXTURE_KIND_A4R4G4B4;

    // A new size, kind or flag value can change the grid or the surface format, so the old
    // surfaces cannot be reused.
    const bool relayout = image->width != set.sourceWidth || image->height != set.sourceHeight ||
                          kind != set.kind || flags != set.flags || set.pieces.empty();
    if (relayout) {
        set.ReleasePieces();
        set.kind = kind;
        set.flags = flags;
        set.Layout(image);
    }
    // A rebuild that keeps the pieces gives the kept ones the new palette too, so the
    // new colours show at once; the old palette goes when no piece holds it.
    if (set.palette != nullptr)
        set.palette->Release();
    // The set takes over the reference from CreatePalette. Without a palette this stores null,
    // which is right for the other kinds.
    set.palette = palette;

    for (int r = 0; r < set.rows; ++r) {
        for (int c = 0; c < set.columns; ++c) {
            TexturePiece& piece = set.pieces[static_cast<size_t>(r * set.columns + c)];
            // Surfaces are missing after a new layout and present when the pieces were kept.
            if (piece.surface == nullptr) {
                piece.surface = CreateTextureSurface(piece.width, piece.height, kind);
                if (piece.surface == nullptr) {
                    // The pieces made so far stay in the set. As this value differs from the kinds
                    // chosen above, the next attempt lays out anew and releases them first.
                    set.kind = TEXTURE_KIND_NONE;
                    return false;
                }
            }
            if (palette != nullptr)
                piece.surface->SetPalette(palette);
            // The position in the image comes from the grid's step, the extent from the piece
            // itself, which differs in the last row and column.
            UploadTexturePiece(image, piece.surface, c * set.pieceWidth, r * set.pieceHeight,
                               piece.width, piece.height, kind);
        }
    }
    // Recorded only once every piece is filled, so that BuildIfStale does not take a half-built
    // set for a current one.
    set.sourceWidth = image->width;
    set.sourceHeight = image->height;
    set.changeCount = image->changeCounter;
    set.kind = kind;
    return true;
}

// Rebuilds the image's words from its textures; words must have room for width times height of
// them. A false result may leave part of them written. Colours come back with the precision of the
// texture format, not of the original.
bool D3DInterface::ReadTexturesBack(Image* image, uint32_t* words) {
    MemoryImage* memory = AsMemoryImage(image);
    if (memory == nullptr || memory->textureData == nullptr || words == nullptr)
        return false;
    TexturePieceSet& set = *memory->textureData;
    // Textures older than the image's last change would bring back outdated pixels, so they are
    // refused.
    if (set.changeCount != memory->changeCounter || set.kind == TEXTURE_KIND_NONE)
        return false;
    Dd::PaletteEntry entries[256] = {};
    if (set.kind == TEXTURE_KIND_PALETTE8 && set.palette != nullptr)
        set.palette->GetEntries(0, 0, 256, entries);
    for (int r = 0; r < set.rows; ++r) {
        for (int c = 0; c < set.columns; ++c) {
            const TexturePiece& piece = set.pieces[static_cast<size_t>(r * set.columns + c)];
            if (piece.surface == nullptr)
                return false;
            Dd::SurfaceDesc desc;
            if (ReportD3DError("Lock Texture",
                               piece.surface->Lock(nullptr, &desc,
                                                   Dd::DDLOCK_WAIT | Dd::DDLOCK_READONLY, nullptr)))
                return false;
            const int x = c * set.pieceWidth, y = r * set.pieceHeight;
            // Stops at the image's edge, leaving out the repeated border column and row that
            // UploadTexturePiece adds.
            const int w = std::min(piece.width, memory->width - x);
            const int h = std::min(piece.height, memory->height - y);
            for (int row = 0; row < h; ++row) {
                const uint8_t* from = static_cast<const uint8_t*>(desc.surface) +
                                      static_cast<ptrdiff_t>(row) * desc.pitch;
                uint32_t* to = words + static_cast<size_t>(y + row) * memory->width + x;
                for (int column = 0; column < w; ++column) {
                    uint32_t p = 0;
                    switch (set.kind) {
                        case TEXTURE_KIND_A8R8G8B8:
                            std::memcpy(&p, from + column * 4, 4);
                            break;
                        case TEXTURE_KIND_A4R4G4B4: {
                            uint16_t t = 0;
                            std::memcpy(&t, from + column * 2, 2);
                            // Alpha keeps its nibble (times 17): a purged translucent
                            // image must come back translucent.
                            p = ((static_cast<uint32_t>(t >> 12) & 0xF) * 17u << 24) |
                                ((static_cast<uint32_t>(t >> 8) & 0xF) << 20) |
                                ((static_cast<uint32_t>(t >> 4) & 0xF) << 12) |
                                ((static_cast<uint32_t>(t) & 0xF) << 4);
                            break;
                        }
                        case TEXTURE_KIND_R5G6B5: {
                            uint16_t t = 0;
                            std::memcpy(&t, from + column * 2, 2);
                            // This format has no alpha, so the pixel is made opaque. The low bits
                            // come back as zero, and white returns as 0xFFF8FCF8.
                            p = 0xFF000000u | ((static_cast<uint32_t>(t >> 11) & 0x1F) << 19) |
                                ((static_cast<uint32_t>(t >> 5) & 0x3F) << 10) |
                                ((static_cast<uint32_t>(t) & 0x1F) << 3);
                            break;
                        }
                        case TEXTURE_KIND_PALETTE8: {
                            const Dd::PaletteEntry& e = entries[from[column]];
                            p = (static_cast<uint32_t>(e.flags) << 24) |
                                (static_cast<uint32_t>(e.red) << 16) |
                                (static_cast<uint32_t>(e.green) << 8) | e.blue;
                            break;
                        }
                        default:
                            break;
                    }
                    to[column] = p;
                }
            }
            ReportD3DError("Texture Unlock", piece.surface->Unlock(nullptr));
        }
    }
    return true;
}

// Frees the pieces without saving any pixels, unlike ReleaseAll. The image leaves texturedImages
// too, or ReleaseAll would later visit an image that may be gone.
void D3DInterface::DropImageTextures(Image* image) {
    MemoryImage* memory = AsMemoryImage(image);
    if (memory == nullptr || memory->textureData == nullptr)
        return;
    delete memory->textureData;
    memory->textureData = nullptr;
    DisplayGuard guard(display);
    texturedImages.erase(image);
}

// ---- piece drawing ----

namespace {

// The source rectangle in parts, one per piece it crosses: rows from the top, parts
// from the left. part(surface, offset x, offset y, width, height, u/v corners) gets
// each part's offset from the rectangle's corner.
template <typename Part>
void WalkParts(const TexturePieceSet& set, const Rect& source, Part part) {
    float dy = 0;
    for (int sy = source.y; sy < source.y + source.height;) {
        int partHeight = 0;
        float dx = 0;
        for (int sx = source.x; sx < source.x + source.width;) {
            // Asks for all that is left of the rectangle; PieceAt cuts it down to the current
            // piece. A width of 100 from x 200 over 256 wide pieces comes out as parts of 56 and
            // 44.
            int w = source.x + source.width - sx, h = source.y + source.height - sy;
            float l = 0, t = 0, r = 0, b = 0;
            Dd::Surface* surface = set.PieceAt(sx, sy, w, h, l, t, r, b);
            // Past the grid there is nothing to advance by, so the walk ends here rather than loop
            // for ever.
            if (w <= 0 || h <= 0)
                return;
            part(surface, dx, dy, static_cast<float>(w), static_cast<float>(h), l, t, r, b);
            sx += w;
            dx += static_cast<float>(w);
            // The parts of a row lie in the same row of pieces, so the last one's height serves
            // for the step down.
            partHeight = h;
        }
        sy += partHeight;
        dy += static_cast<float>(partHeight);
    }
}

}  // namespace

// Draws unscaled and upright, one quad per part. Neighbouring parts share their edge coordinates,
// so no gap opens between them.
void D3DInterface::DrawPieces(TexturePieceSet& set, float x, float y, const Rect& source,
                              uint32_t color) {
    WalkParts(set, source,
              [&](Surface* surface, float ox, float oy, float fw, float fh, float l, float t,
                  float r, float b) {
                  const float dx = x + ox, dy = y + oy;
                  // Corners go top left, bottom left, top right, bottom right, as a strip needs.
                  // Moving them by half a pixel lines texels up with pixel centres, so an unscaled
                  // image stays sharp.
                  TexturedVertex v[4] = {Vertex(dx - 0.5f, dy - 0.5f, color, l, t),
                                         Vertex(dx - 0.5f, dy - 0.5f + fh, color, l, b),
                                         Vertex(dx - 0.5f + fw, dy - 0.5f, color, r, t),
                                         Vertex(dx - 0.5f + fw, dy - 0.5f + fh, color, r, b)};
                  ReportD3DError("SetTexture gTexture", device->SetTexture(0, surface));
                  ReportD3DError("DrawPrimitive (Tri) 1",
                                 device->DrawPrimitive(R3::D3DPT_TRIANGLESTRIP, R3::D3DFVF_TLVERTEX,
                                                       v, 4, R3::D3DDP_WAIT));
              });
}

// Like DrawPieces, but each corner goes through the matrix, so parts may be turned, scaled or
// mirrored. The clip rectangle is in screen coordinates and applies after the transform.
void D3DInterface::DrawPiecesTransformed(TexturePieceSet& set, const Matrix3& m, const Rect* clip,
                                         const Rect& source, uint32_t color, float x, float y,
                                         bool centred) {
    float lx0 = 0, ly0 = 0, offset = 0.5f;
    // Puts the middle of the source at the matrix's origin, so (x, y) is where the centre lands
    // and not the corner. The half pixel shift is then left out.
    if (centred) {
        lx0 = -static_cast<float>(source.width) / 2;
        ly0 = -static_cast<float>(source.height) / 2;
        offset = 0;
    }
    WalkParts(
        set, source,
        [&](Surface* surface, float ox, float oy, float fw, float fh, float l, float t, float r,
            float b) {
            const float lx = lx0 + ox, ly = ly0 + oy;
            const float cx[4] = {lx, lx, lx + fw, lx + fw};
            const float cy[4] = {ly, ly + fh, ly, ly + fh};
            const float us[4] = {l, l, r, r}, vs[4] = {t, b, t, b};
            TexturedVertex v[4];
            bool inside = true;
            for (int i = 0; i < 4; ++i) {
                Vector2 p = m.TransformPoint(cx[i], cy[i]);
                v[i] = Vertex(p.x + (x - offset), p.y + (y - offset), color, us[i], vs[i]);
                // The right and bottom edges are outside, as in ClipPolygonToMax. If all four
                // corners are inside, so is the whole quad, and the clipping work is skipped.
                if (clip != nullptr && !(clip->x <= v[i].x && v[i].x < clip->x + clip->width &&
                                         clip->y <= v[i].y && v[i].y < clip->y + clip->height))
                    inside = false;
            }
            ReportD3DError("SetTexture gTexture", device->SetTexture(0, surface));
            if (clip == nullptr || inside) {
                ReportD3DError("DrawPrimitive (Tri) 3",
                               device->DrawPrimitive(R3::D3DPT_TRIANGLESTRIP, R3::D3DFVF_TLVERTEX,
                                                     v, 4, R3::D3DDP_WAIT));
                return;
            }
            TexturedVertexList polygon;
            // Strip order zigzags between the sides, while clipping and fans need the corners in
            // turn round the outline; hence 3 before 2.
            polygon.Add(v[0]);
            polygon.Add(v[1]);
            polygon.Add(v[3]);
            polygon.Add(v[2]);
            DrawClippedPolygon(*clip, polygon);
        });
}

// Takes count triangles as three vertices each, with u and v running from 0 to 1 over the whole
// image. A vertex colour of 0 means the colour of the draw.
void D3DInterface::DrawPieceTriangles(TexturePieceSet& set, const TriangleVertex* triangles,
                                      int count, uint32_t color, float offsetX, float offsetY) {
    std::vector<TexturedVertex> all(static_cast<size_t>(count) * 3);
    for (size_t i = 0; i < all.size(); ++i) {
        const TriangleVertex& t = triangles[i];
        all[i] = Vertex(t.x + offsetX, t.y + offsetY, t.color != 0 ? t.color : color,
                        t.u * set.uScale, t.v * set.vScale);
    }
    // The whole image lies in one piece, so the scaled coordinates are already that piece's own.
    // The triangles go out in batches of at most 100, or 300 vertices.
    if (set.uScale <= 1.0f && set.vScale <= 1.0f) {
        ReportD3DError("SetTexture gTexture", device->SetTexture(0, set.pieces[0].surface));
        for (int first = 0; first < count; first += 100) {
            const int batch = std::min(100, count - first);
            ReportD3DError("DrawPrimitive (TriList)",
                           device->DrawPrimitive(R3::D3DPT_TRIANGLELIST, R3::D3DFVF_TLVERTEX,
                                                 all.data() + first * 3,
                                                 static_cast<uint32_t>(batch * 3), R3::D3DDP_WAIT));
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const TexturedVertex* tri = all.data() + i * 3;
        float minU = tri[0].u, maxU = tri[0].u, minV = tri[0].v, maxV = tri[0].v;
        for (int k = 1; k < 3; ++k) {
            minU = std::min(minU, tri[k].u);
            maxU = std::max(maxU, tri[k].u);
            minV = std::min(minV, tri[k].v);
            maxV = std::max(maxV, tri[k].v);
        }
        // The range of columns and rows the triangle can touch, kept inside the grid. With u from
        // 0.9 to 1.1 these are columns 0 and 1; a maximum of exactly 1.0 gives column 0 alone,
        // since the next piece would only be touched at its edge.
        const int c0 = std::max(0, static_cast<int>(std::floor(minU)));
        const int c1 = std::min(set.columns - 1, static_cast<int>(std::ceil(maxU)) - 1);
        const int r0 = std::max(0, static_cast<int>(std::floor(minV)));
        const int r1 = std::min(set.rows - 1, static_cast<int>(std::ceil(maxV)) - 1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const TexturePiece& piece = set.pieces[static_cast<size_t>(r * set.columns + c)];
                TexturedVertexList list;
                for (int k = 0; k < 3; ++k) {
                    TexturedVertex v = tri[k];
                    // Moves the coordinates to this piece's own range, 0 to 1. The end pieces may
                    // be smaller than the grid step and need rescaling: the right edge of a 300
                    // wide image is 1.171875 - 1 = 0.171875, times 256 / 64 gives 0.6875, which is
                    // texel 44 of 64.
                    v.u -= static_cast<float>(c);
                    v.v -= static_cast<float>(r);
                    if (r == set.rows - 1)
                        v.v *=
                            static_cast<float>(set.pieceHeight) / static_cast<float>(piece.height);
                    if (c == set.columns - 1)
                        v.u *= static_cast<float>(set.pieceWidth) / static_cast<float>(piece.width);
                    list.Add(v);
                }
                // Cuts off what belongs to other pieces. Screen positions are interpolated with
                // the coordinates, so the pieces' polygons together make up the triangle.
                ClipToTextureRange(list);
                if (list.Count() < 3)
                    continue;
                ReportD3DError("SetTexture gTexture", device->SetTexture(0, piece.surface));
                ReportD3DError(
                    "DrawPrimitive (Tri) 4",
                    device->DrawPrimitive(R3::D3DPT_TRIANGLEFAN, R3::D3DFVF_TLVERTEX, list.Data(),
                                          static_cast<uint32_t>(list.Count()), R3::D3DDP_WAIT));
            }
        }
    }
}

// ---- image draws ----

void D3DInterface::DrawImage(Image* image, float x, float y, const Rect& source, const Color& color,
                             DrawMode mode, bool linear) {
    // With a transform in force the position becomes a matrix and the general routine does the
    // work; it samples linearly there, whatever this call's linear argument says.
    if (!transformStack.empty()) {
        Matrix3 m;
        m.Translate(x, y);
        DrawImageTransformed(image, nullptr, color, mode, source, m, true, 0, 0, false);
        return;
    }
    if (!BeginFrame() || !PrepareImageTextures(image))
        return;
    ApplyDrawMode(mode);
    SetTextureFilter(linear);
    DrawPieces(*AsMemoryImage(image)->textureData, x, y, source, PackColor(color));
}

void D3DInterface::DrawImageMirrored(Image* image, float x, float y, const Rect& source,
                                     const Color& color, DrawMode mode) {
    // Matrix steps apply in the order they are called. For a source 40 wide, column 0 moves to -40
    // and flips to 40, while column 40 ends at 0, so the image turns over in place before it moves
    // to (x, y).
    Matrix3 m;
    m.Translate(-static_cast<float>(source.width), 0);
    m.Scale(-1, 1);
    m.Translate(x, y);
    DrawImageTransformed(image, nullptr, color, mode, source, m, false, 0, 0, false);
}

void D3DInterface::DrawImageClipped(Image* image, float x, float y, const Rect& source,
                                    const Rect& clip, const Color& color, DrawMode mode) {
    Matrix3 m;
    m.Translate(x, y);
    DrawImageTransformed(image, &clip, color, mode, source, m, true, 0, 0, false);
}

// Scales source to dest through the matrix. The fast argument chooses point sampling, unless a
// transform is in force.
void D3DInterface::DrawImageStretched(Image* image, const Rect& dest, const Rect& source,
                                      const Rect* clip, const Color& color, DrawMode mode,
                                      bool fast, bool mirrored) {
    // The scale factors below divide by these sizes.
    if (source.width == 0 || source.height == 0)
        return;
    Matrix3 m;
    const float sx = static_cast<float>(dest.width) / static_cast<float>(source.width);
    const float sy = static_cast<float>(dest.height) / static_cast<float>(source.height);
    // The shift is in source pixels, as it comes before the scaling. From 40 wide to 80 wide at x
    // 10, column 0 goes to -40, then 80, then 90, and column 40 ends at 10.
    if (mirrored)
        m.Translate(-static_cast<float>(source.width), 0);
    m.Scale(mirrored ? -sx : sx, sy);
    m.Translate(static_cast<float>(dest.x), static_cast<float>(dest.y));
    DrawImageTransformed(image, clip, color, mode, source, m, !fast, 0, 0, false);
}

void D3DInterface::DrawImageRotated(Image* image, float x, float y, const Rect& source,
                                    const Color& color, DrawMode mode, float centerX, float centerY,
                                    const Rect* clip, double angle) {
    Matrix3 m;
    // The centre is moved to the origin, turned about, and put back together with the position. It
    // is given relative to the image's corner, not the screen.
    m.Translate(-centerX, -centerY);
    m.Rotate(static_cast<float>(angle));
    m.Translate(centerX + x, centerY + y);
    DrawImageTransformed(image, clip, color, mode, source, m, true, 0, 0, false);
}

// The common end of the drawing variants that use a matrix. With an empty transformStack the
// arguments go straight through; otherwise the position, the image's matrix and the top of the
// stack are folded into one.
void D3DInterface::DrawImageTransformed(Image* image, const Rect* clip, const Color& color,
                                        DrawMode mode, const Rect& source, const Matrix3& transform,
                                        bool linear, float x, float y, bool centred) {
    if (!BeginFrame() || !PrepareImageTextures(image))
        return;
    ApplyDrawMode(mode);
    TexturePieceSet& set = *AsMemoryImage(image)->textureData;
    if (transformStack.empty()) {
        SetTextureFilter(linear);
        DrawPiecesTransformed(set, transform, clip, source, PackColor(color), x, y, centred);
        return;
    }
    // The stack's transform can turn or scale the image, so linear sampling is used here
    // regardless of the argument.
    SetTextureFilter(true);
    const Matrix3& top = transformStack.back();
    Matrix3 m;
    if (x == 0 && y == 0) {
        m.Assign(transform);
    } else {
        if (centred)
            m.Translate(-static_cast<float>(source.width) / 2,
                        -static_cast<float>(source.height) / 2);
        float combined[3][3];
        m.Multiply(transform, combined);
        m.Assign(combined);
        m.Translate(x, y);
    }
    // The image's own transform comes first and the stack's after it. The product goes to a
    // separate array because m is still being read while it is formed.
    float withTop[3][3];
    m.Multiply(top, withTop);
    m.Assign(withTop);
    DrawPiecesTransformed(set, m, clip, source, PackColor(color), 0, 0, false);
}

// Places the triangles by the offset alone; transformStack plays no part here.
void D3DInterface::DrawTexturedTriangles(Image* image, const TriangleVertex* triangles, int count,
                                         const Color& color, DrawMode mode, float offsetX,
                                         float offsetY, bool linear) {
    if (count <= 0 || !BeginFrame() || !PrepareImageTextures(image))
        return;
    ApplyDrawMode(mode);
    SetTextureFilter(linear);
    DrawPieceTriangles(*AsMemoryImage(image)->textureData, triangles, count, PackColor(color),
                       offsetX, offsetY);
}

// ---- untextured drawing ----

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                            DrawMode mode) {
    if (!BeginFrame())
        return;
    ApplyDrawMode(mode);
    // Takes the last image off the device, or the line would be coloured by its texels. The other
    // untextured draws do the same.
    ReportD3DError("SetTexture NULL", device->SetTexture(0, nullptr));
    float ax = static_cast<float>(x1), ay = static_cast<float>(y1);
    float bx = static_cast<float>(x2), by = static_cast<float>(y2);
    if (!transformStack.empty()) {
        Vector2 a = transformStack.back().TransformPoint(ax, ay);
        Vector2 b = transformStack.back().TransformPoint(bx, by);
        ax = a.x, ay = a.y, bx = b.x, by = b.y;
    }
    const uint32_t c = PackColor(color);
    // Direct3D leaves out the last pixel of a line. The extra half pixel segment past the end gets
    // the end point itself drawn.
    TexturedVertex v[3] = {Vertex(ax, ay, c, 0, 0), Vertex(bx, by, c, 0, 0),
                           Vertex(bx + 0.5f, by + 0.5f, c, 0, 0)};
    ReportD3DError(
        "DrawPrimitive (Line)",
        device->DrawPrimitive(R3::D3DPT_LINESTRIP, R3::D3DFVF_TLVERTEX, v, 3, R3::D3DDP_WAIT));
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, DrawMode mode) {
    if (!BeginFrame())
        return;
    ApplyDrawMode(mode);
    ReportD3DError("SetTexture NULL", device->SetTexture(0, nullptr));
    const float x = static_cast<float>(rect.x), y = static_cast<float>(rect.y);
    const float w = static_cast<float>(rect.width), h = static_cast<float>(rect.height);
    // Strip order again: down the left side, then down the right.
    const float cx[4] = {x, x, x + w, x + w}, cy[4] = {y, y + h, y, y + h};
    const uint32_t c = PackColor(color);
    TexturedVertex v[4];
    for (int i = 0; i < 4; ++i) {
        float px = cx[i] - 0.5f, py = cy[i] - 0.5f;
        if (!transformStack.empty()) {
            Vector2 p = transformStack.back().TransformPoint(px, py);
            px = p.x - 0.5f;
            py = p.y - 0.5f;
        }
        v[i] = Vertex(px, py, c, 0, 0);
    }
    ReportD3DError(
        "DrawPrimitive (Rect)",
        device->DrawPrimitive(R3::D3DPT_TRIANGLESTRIP, R3::D3DFVF_TLVERTEX, v, 4, R3::D3DDP_WAIT));
}

// Fills the outline as a fan from its first point, n points giving n - 2 triangles. That is right
// for convex outlines; a dent would be partly filled over. The clip rectangle applies after the
// transform.
void D3DInterface::FillPolygon(const Point* points, int count, const Rect* clip, const Color& color,
                               DrawMode mode, int offsetX, int offsetY) {
    if (count < 3 || !BeginFrame())
        return;
    ApplyDrawMode(mode);
    ReportD3DError("SetTexture NULL", device->SetTexture(0, nullptr));
    const uint32_t c = PackColor(color);
    TexturedVertexList list;
    for (int i = 0; i < count; ++i) {
        float px = static_cast<float>(points[i].x + offsetX);
        float py = static_cast<float>(points[i].y + offsetY);
        if (!transformStack.empty()) {
            Vector2 p = transformStack.back().TransformPoint(px, py);
            px = p.x;
            py = p.y;
        }
        list.Add(Vertex(px, py, c, 0, 0));
    }
    if (clip == nullptr)
        ReportD3DError(
            "DrawPrimitive (FillPoly)",
            device->DrawPrimitive(R3::D3DPT_TRIANGLEFAN, R3::D3DFVF_TLVERTEX, list.Data(),
                                  static_cast<uint32_t>(list.Count()), R3::D3DDP_WAIT));
    else
        DrawClippedPolygon(*clip, list);
}

// ---- polygon clipping ----

TexturedVertex D3DInterface::InterpolateVertex(const TexturedVertex& a, const TexturedVertex& b,
                                               float t) {
    // Starting from a copy gives z, rhw and specular the values of the first vertex; they are
    // equal in vertices made by Vertex().
    TexturedVertex v = a;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    if (a.diffuse != b.diffuse) {
        uint32_t out = 0;
        // Each byte is blended by itself so that nothing carries into the next channel. Fractions
        // are cut off: halfway from 0 to 255 is 127.
        for (int shift = 0; shift < 32; shift += 8) {
            const float ca = static_cast<float>((a.diffuse >> shift) & 0xFF);
            const float cb = static_cast<float>((b.diffuse >> shift) & 0xFF);
            out |= (static_cast<uint32_t>(static_cast<int>(ca + (cb - ca) * t)) & 0xFF) << shift;
        }
        v.diffuse = out;
    }
    return v;
}

namespace {

// Clips a polygon against one line by walking its edges. The result is appended, so output must
// start empty and must be another list than input.
template <typename Inside>
void ClipPolygon(const TexturedVertexList& input, int coordinate, float bound,
                 TexturedVertexList& output, Inside inside) {
    if (input.Count() < 2)
        return;
    // Starts with the last vertex as the previous one, so the closing edge is handled like the
    // rest.
    const TexturedVertex* p = &input[input.Count() - 1];
    for (int i = 0; i < input.Count(); ++i) {
        const TexturedVertex& c = input[i];
        const float pc = TexturedVertexList::Coordinate(*p, coordinate);
        const float cc = TexturedVertexList::Coordinate(c, coordinate);
        const bool pin = inside(pc), cin = inside(cc);
        if (pin && cin) {
            output.Add(c);
        } else if (pin || cin) {
            // The edge crosses the line, and the crossing point is added. From 10 to 20 with the
            // bound at 15, t is 0.5. One end is inside and the other not, so the two values differ
            // and the division is by something other than zero.
            output.Add(D3DInterface::InterpolateVertex(*p, c, (bound - pc) / (cc - pc)));
            if (cin)
                output.Add(c);
        }
        p = &c;
    }
}

}  // namespace

// Keeps the part at or above the bound; a vertex exactly on it stays.
void D3DInterface::ClipPolygonToMin(const TexturedVertexList& input, int coordinate, float bound,
                                    TexturedVertexList& output) {
    ClipPolygon(input, coordinate, bound, output, [bound](float v) { return v >= bound; });
}

// Keeps the part below the bound. A vertex exactly on it counts as outside, yet an edge reaching
// it from inside still yields a point there, so the area is not reduced.
void D3DInterface::ClipPolygonToMax(const TexturedVertexList& input, int coordinate, float bound,
                                    TexturedVertexList& output) {
    ClipPolygon(input, coordinate, bound, output, [bound](float v) { return v < bound; });
}

// Cuts by the left, top, right and bottom edges in turn, passing the result between two lists.
// Each is cleared before it is written again, because the clip functions append. A convex polygon
// can gain a vertex at each edge, so a quad may end with eight.
void D3DInterface::DrawClippedPolygon(const Rect& clip, const TexturedVertexList& vertices) {
    TexturedVertexList a = vertices, b;
    ClipPolygonToMin(a, 0, static_cast<float>(clip.x), b);
    a.Clear();
    ClipPolygonToMin(b, 1, static_cast<float>(clip.y), a);
    b.Clear();
    ClipPolygonToMax(a, 0, static_cast<float>(clip.x + clip.width), b);
    a.Clear();
    ClipPolygonToMax(b, 1, static_cast<float>(clip.y + clip.height), a);
    // Fewer than three vertices means the polygon lay outside the rectangle, or merely touched it.
    if (a.Count() > 2)
        ReportD3DError("DrawPrimitive (Tri) 2",
                       device->DrawPrimitive(R3::D3DPT_TRIANGLEFAN, R3::D3DFVF_TLVERTEX, a.Data(),
                                             static_cast<uint32_t>(a.Count()), R3::D3DDP_WAIT));
}

// Clips in place to u and v from 0 to 1, the extent of one piece. Four passes bring the result
// back into the list it came from; it can be empty, which DrawPieceTriangles checks.
void D3DInterface::ClipToTextureRange(TexturedVertexList& vertices) {
    TexturedVertexList b;
    ClipPolygonToMin(vertices, 3, 0.0f, b);
    vertices.Clear();
    ClipPolygonToMin(b, 4, 0.0f, vertices);
    b.Clear();
    ClipPolygonToMax(vertices, 3, 1.0f, b);
    vertices.Clear();
    ClipPolygonToMax(b, 4, 1.0f, vertices);
}

}  // namespace Tamo
