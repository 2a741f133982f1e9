#include "framework/graphics/fonts/SysFont.h"

#include <algorithm>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"
#include "platform/display/DirectDraw.h"
#include "platform/fonts/SystemFont.h"

namespace Tamo {

namespace {

std::unique_ptr<Platform::SystemFont> OpenFont(const std::string& faceName, int pointSize,
                                               int pixelsPerInch, bool bold, bool italic,
                                               bool underline, int charSet) {
    Platform::FontDescription d;
    d.faceName = faceName;
    // GDI is asked for the em height (a negative character height), not the cell's.
    d.emPixels = Platform::PointsToPixels(pointSize, pixelsPerInch);
    d.bold = bold;
    d.italic = italic;
    d.underline = underline;
    d.charSet = charSet;
    return Platform::SystemFont::Open(d);
}

uint32_t Rgb(const Color& c) {
    return (static_cast<uint32_t>(c.red & 0xFF) << 16) |
           (static_cast<uint32_t>(c.green & 0xFF) << 8) | static_cast<uint32_t>(c.blue & 0xFF);
}

// The same strokes onto a background in the order the text is layered: the black
// shadow first (twice with double draw), then the text (twice with double draw).
void DrawLayers(const Platform::SystemFont& font, Platform::TextTarget& target, int left, int top,
                const std::string& text, uint32_t rgb, bool shadow, bool doubleDraw) {
    if (shadow) {
        font.Draw(target, left + 1, top + 1, text, 0);
        if (doubleDraw) {
            font.Draw(target, left + 2, top + 1, text, 0);
        }
    }
    font.Draw(target, left, top, text, rgb);
    if (doubleDraw) {
        font.Draw(target, left + 1, top, text, rgb);
    }
}

// The surface path: the text goes through the text target the image's surface lends.
void DrawOnSurfaceImage(const SysFont& font, DDImage& image, const Graphics& g, int x, int y,
                        const std::string& text, const Color& color, const Rect& clip) {
    Platform::Display::Surface* surface = image.Surface();
    if (surface == nullptr) {
        return;
    }
    // The surface cannot lend its pixels while locked; a held lock is given up for
    // the drawing and taken again after, so the image's lock state is unchanged.
    const bool wasLocked = image.LockCount() > 0;
    if (wasLocked) {
        surface->Unlock(nullptr);
    }
    // Text on the screen goes over the open 3-D frame, not under its next present.
    DDInterface* display = image.display;
    if (display != nullptr && display->Is3D() && display->Renderer() != nullptr &&
        font.Host() != nullptr && font.Host()->IsScreenDestination(&image)) {
        display->Renderer()->EndFrameForText();
    }
    Platform::TextTarget target;
    if (Platform::Display::Succeeded(surface->GetDC(&target))) {
        font.DrawOnTextTarget(target, x, y, g.translateX, g.translateY, text, color, clip);
        surface->ReleaseDC();
        // The surface now holds the only pixels with the text.
        image.DropMemoryCopies();
    }
    if (wasLocked) {
        Platform::Display::SurfaceDesc desc{};
        if (Platform::Display::Succeeded(
                surface->Lock(nullptr, &desc, Platform::Display::DDLOCK_WAIT, nullptr))) {
            image.lockedDesc.pitch = desc.pitch;
            image.lockedDesc.pixels = static_cast<uint8_t*>(desc.surface);
        } else {
            // The software routines must not write into pixels no lock holds.
            image.lockedDesc.pixels = nullptr;
        }
    }
}

}  // namespace

uint32_t RecoverTextPixel(uint32_t w, uint32_t b) {
    w &= 0xFFFFFF;
    b &= 0xFFFFFF;
    if (w == b) {
        return 0xFF000000u | w;
    }
    if (w == 0xFFFFFF && b == 0) {
        return 0;
    }
    uint32_t result = 0;
    int alpha = 256;
    for (int shift : {16, 8, 0}) {
        int wc = static_cast<int>((w >> shift) & 0xFF);
        int bc = static_cast<int>((b >> shift) & 0xFF);
        int a = bc - wc + 255;
        // A channel that was white on white and black on black carries no coverage:
        // it yields 0 and has no say in the alpha, instead of dividing by zero.
        if (a <= 0) {
            continue;
        }
        // Only a channel lighter on black than on white goes past 255; no blend
        // makes one, but the alpha byte must not spill.
        a = std::min(a, 255);
        uint32_t value = std::min<uint32_t>(static_cast<uint32_t>(bc) * 255u / a, 255u);
        result |= value << shift;
        alpha = std::min(alpha, a);
    }
    if (alpha == 256) {
        return 0;
    }
    return (static_cast<uint32_t>(alpha) << 24) | result;
}

SysFont::SysFont(const std::string& faceName, int pointSize, bool bold, bool italic, bool underline)
    : host_(CurrentImageHost()) {
    font_ = OpenFont(faceName, pointSize, 96, bold, italic, underline, 0);
    ascent = font_->Metrics().ascent;
    height = font_->Metrics().height;
}

SysFont::SysFont(const std::string& faceName, ImageHost* host, int pointSize, int charSet)
    : host_(host) {
    font_ = OpenFont(faceName, pointSize, Platform::ScreenPixelsPerInch(), false, false, false,
                     charSet);
    ascent = font_->Metrics().ascent;
    height = font_->Metrics().height;
}

SysFont::SysFont(const SysFont& other)
    : Font(other),
      font_(Platform::SystemFont::Open(other.font_->Description())),
      host_(other.host_) {
    // The metrics come from the source, as a copy keeps what its source measured.
    ascent = other.ascent;
    height = other.height;
}

SysFont::~SysFont() = default;

int SysFont::StringWidth(const std::string& text) const {
    return font_->MeasureWidth(text);
}

std::unique_ptr<Font> SysFont::Duplicate() const {
    return std::make_unique<SysFont>(*this);
}

void SysFont::DrawOnTextTarget(Platform::TextTarget& target, int x, int y, float tx, float ty,
                               const std::string& text, const Color& color,
                               const Rect& clip) const {
    Platform::TextTarget t = target;
    t.clipLeft = std::max(t.clipLeft, clip.x);
    t.clipTop = std::max(t.clipTop, clip.y);
    t.clipRight = std::min(t.clipRight, clip.x + clip.width);
    t.clipBottom = std::min(t.clipBottom, clip.y + clip.height);
    int left = static_cast<int>(static_cast<float>(x) + tx);
    int top = static_cast<int>(static_cast<float>(y - ascent + 1) + ty);
    DrawLayers(*font_, t, left, top, text, Rgb(color), drawShadow, doubleDraw);
}

void SysFont::DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                         const Rect& clip) {
    Image* destination = g.GetDestination();
    if (destination == nullptr || destination == &PlaceholderImage) {
        return;
    }
    if (auto* surfaceImage = dynamic_cast<DDImage*>(destination)) {
        DrawOnSurfaceImage(*this, *surfaceImage, g, x, y, text, color, clip);
        return;
    }
    const int w = StringWidth(text);
    const int h = Height();
    if (w <= 0 || h <= 0) {
        return;
    }
    // The text on white and on black; the two together give back both colour and
    // coverage, which a single drawing on a transparent background cannot keep.
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint32_t> onWhite(count, 0x00FFFFFF);
    std::vector<uint32_t> onBlack(count, 0);
    const uint32_t rgb = Rgb(color);
    for (std::vector<uint32_t>* words : {&onWhite, &onBlack}) {
        Platform::TextTarget t;
        t.bits = words->data();
        t.width = w;
        t.height = h;
        t.pitch = w * 4;
        t.layout = Platform::PixelLayout::XRGB8888;
        DrawLayers(*font_, t, 0, 0, text, rgb, drawShadow, doubleDraw);
    }
    MemoryImage image;
    image.SetSize(w, h);
    uint32_t* pixels = image.PixelData();
    for (size_t i = 0; i < count; ++i) {
        pixels[i] = RecoverTextPixel(onWhite[i], onBlack[i]);
    }
    image.MarkPixelsChanged();
    g.DrawImage(&image, x, y - ascent);
}

}  // namespace Tamo
