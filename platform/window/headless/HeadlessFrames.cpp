// Frames: what a present leaves in the window's client area, kept in memory, and
// written out as PNG.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "platform/window/headless/FrameScale.h"
#include "platform/window/headless/PngWriter.h"
#include "platform/window/headless/PretendDesktop.h"

namespace Platform::Window::Headless {

namespace {

// Uploads drop the unused top byte. Done 16 bytes a step where SSE2 is there (the
// x86-64 baseline): pixel by pixel, a whole frame costs several plain copies.
void CopyWithoutTopByte(const uint32_t* from, uint32_t* to, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 8 <= count; i += 8) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_and_si128(a, keep));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 4), _mm_and_si128(b, keep));
    }
#endif
    for (; i < count; ++i)
        to[i] = from[i] & 0x00FFFFFFu;
}

// The frame's size: the window's client area, or when it has none the destination's
// extent.
void FrameSize(WindowHandle handle, IntRect destination, int& width, int& height) {
    PretendWindow* w = Get(handle);
    width = w ? w->client.Width() : 0;
    height = w ? w->client.Height() : 0;
    if (width <= 0 || height <= 0) {
        width = std::max(destination.right, 0);
        height = std::max(destination.bottom, 0);
    }
}

// Redraws the frame's pixels inside `destination` that show any pixel of `area` of
// the texture; every other pixel keeps what it shows.
void RedrawFrame(IntRect destination, IntRect area) {
    PretendDesktop& s = S();
    ScaleIntoFrame(s.texture.data(), s.textureWidth, s.textureHeight, destination, area,
                   s.frame.pixels.data(), s.frame.width, s.frame.height);
}

// Whether the frame holds the whole texture pixel for pixel: shown unscaled and
// entirely inside the frame.
bool FrameHoldsTexture(int width, int height, IntRect destination) {
    const PretendDesktop& s = S();
    return destination.Width() == s.textureWidth && destination.Height() == s.textureHeight &&
           destination.left >= 0 && destination.top >= 0 && destination.right <= width &&
           destination.bottom <= height;
}

// Copies the dirty part of an upload into the rows of `to` (`stride` pixels apart,
// `to` at the upload's origin), dropping the top byte.
void CopyUpload(const uint32_t* pixels, int pitch, IntRect dirty, uint32_t* to, size_t stride) {
    for (int y = dirty.top; y < dirty.bottom; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
        CopyWithoutTopByte(row + dirty.left, to + static_cast<size_t>(y) * stride + dirty.left,
                           dirty.right - dirty.left);
    }
}

}  // namespace

// Takes an upload and shows the texture scaled into `destination` on black.
// Only a change of shape (the frame's size, the destination, the texture's size)
// redraws all of it; otherwise only what the dirty part reaches changes. While the
// frame holds the texture unscaled, the texture is kept there alone, so the dirty
// rows are copied once, straight into the frame; the separate texture is brought
// up to date only when the shape changes.
void Upload(WindowHandle handle, const uint32_t* pixels, int pitch, int width, int height,
            IntRect dirty, IntRect destination) {
    PretendDesktop& s = S();
    if (s.textureWidth != width || s.textureHeight != height) {
        // A new texture starts undefined, as SDL's does; black is our undefined.
        s.texture.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        s.textureWidth = width;
        s.textureHeight = height;
        s.frameCurrent = false;
        s.textureInFrame = false;
    }
    int frameWidth = 0, frameHeight = 0;
    FrameSize(handle, destination, frameWidth, frameHeight);
    ++s.frame.presentCount;
    const IntRect& was = s.frameDestination;
    const bool sameShape = s.frameCurrent && s.frame.width == frameWidth &&
                           s.frame.height == frameHeight && was == destination;
    const size_t stride = static_cast<size_t>(s.frame.width);
    if (sameShape && s.textureInFrame) {
        uint32_t* origin = s.frame.pixels.data() + static_cast<size_t>(destination.top) * stride +
                           static_cast<size_t>(destination.left);
        CopyUpload(pixels, pitch, dirty, origin, stride);
        return;
    }
    if (s.textureInFrame) {
        const uint32_t* origin = s.frame.pixels.data() + static_cast<size_t>(was.top) * stride +
                                 static_cast<size_t>(was.left);
        for (int y = 0; y < height; ++y)
            std::memcpy(s.texture.data() + static_cast<size_t>(y) * width,
                        origin + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(width) * sizeof(uint32_t));
        s.textureInFrame = false;
    }
    CopyUpload(pixels, pitch, dirty, s.texture.data(), static_cast<size_t>(width));
    if (sameShape) {
        RedrawFrame(destination, dirty);
        return;
    }
    s.frame.width = frameWidth;
    s.frame.height = frameHeight;
    s.frame.pixels.assign(static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight), 0);
    s.frameDestination = destination;
    s.frameCurrent = true;
    RedrawFrame(destination, {0, 0, width, height});
    s.textureInFrame = FrameHoldsTexture(frameWidth, frameHeight, destination);
}

Frame LastFrame() {
    Lock lock(S().mutex);
    return S().frame;
}

bool WriteLastFrame(const std::string& pngPath) {
    Frame frame = LastFrame();
    return WritePng(pngPath, frame.width, frame.height, frame.pixels.data());
}

}  // namespace Platform::Window::Headless
