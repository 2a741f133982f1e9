// Memory images: construction, the derived forms and their upkeep, and the palette.
// The fills and lines are in MemoryImageLines.cpp, the image draws in
// MemoryImageDraw.cpp.
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/pixels/MemoryImageRows.h"

namespace Tamo {

namespace {

// Zero for an empty or negative size. The sides are widened before they are multiplied, so a large
// picture does not overflow int.
size_t PixelCount(int w, int h) {
    return w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0;
}

NativeLayout LayoutOf(const DisplayPixelFormat& f) {
    NativeLayout l;
    if (f.bitsPerPixel == 0)
        return l;  // no display yet: the 32-bit layout
    l.redMask = static_cast<uint32_t>(f.redMask);
    l.greenMask = static_cast<uint32_t>(f.greenMask);
    l.blueMask = static_cast<uint32_t>(f.blueMask);
    l.redBits = f.redBits;
    l.greenBits = f.greenBits;
    l.blueBits = f.blueBits;
    l.redShift = f.redShift;
    l.greenShift = f.greenShift;
    l.blueShift = f.blueShift;
    return l;
}

// The factor is alpha + 1, so alpha 255 multiplies by 256 and keeps an 8-bit channel exactly,
// while alpha 0 leaves no colour. In the default layout 0x80FF0000 gives 255 * 129 >> 8 = 128,
// that is 0x80800000. The alpha byte is kept as it is.
uint32_t Premultiply(uint32_t word, const NativeLayout& l) {
    uint32_t k = (word >> 24) + 1;
    uint32_t r = ((((word >> 16) & 0xFF) * k) >> (16 - l.redBits)) << l.redShift;
    uint32_t g = ((((word >> 8) & 0xFF) * k) >> (16 - l.greenBits)) << l.greenShift;
    uint32_t b = (((word & 0xFF) * k) >> (16 - l.blueBits)) << l.blueShift;
    return (word & 0xFF000000u) | (r & l.redMask) | (g & l.greenMask) | (b & l.blueMask);
}

// Reverses Premultiply as far as the rounding allows: 0x80800000 comes back with red 254 where 255
// went in. The layout must be the one the word was made with, or the masks pick the wrong bits.
uint32_t Unpremultiply(uint32_t t, const NativeLayout& l) {
    uint32_t u = (t >> 24) + 1;
    auto channel = [&](uint32_t mask, int shift, int bits) {
        return ((mask & ((mask & t) * 256 / u)) * 256) >> (shift + bits);
    };
    uint32_t r = channel(l.redMask, l.redShift, l.redBits) & 0xFF;
    uint32_t g = channel(l.greenMask, l.greenShift, l.greenBits) & 0xFF;
    uint32_t b = channel(l.blueMask, l.blueShift, l.blueBits) & 0xFF;
    return (t & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// Bytes counting the pixels left in each run of one class, capped at 255.
template <typename ClassOf>
void BuildRunTable(uint8_t* table, int w, int h, ClassOf classOf) {
    for (int y = 0; y < h; ++y) {
        size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
        int count = 0;
        int next = -1;
        // Going right to left makes each count one more than its right neighbour's: classes 0 0 1
        // 1 1 give 2 1 3 2 1. Since next starts at -1 in each row, no run crosses a row end. The
        // running count itself is not capped, so a run of 300 starts with 46 entries of 255 and
        // then falls to 1.
        for (int x = w - 1; x >= 0; --x) {
            int c = classOf(row + static_cast<size_t>(x));
            count = (c == next) ? count + 1 : 1;
            next = c;
            table[row + static_cast<size_t>(x)] = static_cast<uint8_t>(std::min(count, 255));
        }
    }
}

// 0 for fully transparent, 1 for opaque, 2 for anything between, so a run in the alpha table can
// be handled in one way over its length.
int AlphaClass(uint32_t word) {
    uint32_t a = word >> 24;
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

}  // namespace

MemoryImage::MemoryImage() : MemoryImage(CurrentImageHost()) {}

// The host is kept as a plain pointer and used again in the destructor, so it has to outlive the
// image.
MemoryImage::MemoryImage(ImageHost* owner) : host(owner) {
    if (host)
        host->AddLiveImage(this);
}

MemoryImage::~MemoryImage() {
    if (host)
        host->RemoveLiveImage(this);
}

const uint8_t* MemoryImage::SaturationTable() const {
    return host ? host->SaturationTableBytes() : BuiltInSaturationTable();
}

// A copy that exists is returned whatever format is asked for; after a change of layout
// DropNativeCopy has to come first. With a palette the result holds 256 premultiplied entries to
// be looked up through colorIndices, otherwise one word a pixel.
uint32_t* MemoryImage::NativePremultipliedCopy(const DisplayPixelFormat& format) {
    if (nativeCopy)
        return nativeCopy.get();
    ScanAlphaFlags();
    NativeLayout layout = LayoutOf(format);
    if (palette) {
        nativeCopy = std::make_unique<uint32_t[]>(256);
        for (int i = 0; i < 256; ++i)
            nativeCopy[static_cast<size_t>(i)] =
                Premultiply(palette[static_cast<size_t>(i)], layout);
    } else {
        const uint32_t* words = PixelData();
        size_t n = PixelCount(width, height);
        // PixelData may have made the copy itself from an older one; that one holds.
        if (nativeCopy)
            return nativeCopy.get();
        // An empty picture still gets one word, so that the pointer is not null and the copy
        // counts as made.
        nativeCopy =
            n ? std::make_unique_for_overwrite<uint32_t[]>(n) : std::make_unique<uint32_t[]>(1);
        for (size_t i = 0; i < n; ++i)
            nativeCopy[i] = Premultiply(words[i], layout);
    }
    // Kept for PixelData, which may have to turn the copy back into words after the display's
    // layout has changed.
    nativeLayout = layout;
    return nativeCopy.get();
}

bool MemoryImage::PixelsAreNative(const DisplayPixelFormat& format) {
    ScanAlphaFlags();
    if (!bits || palette || forcedMode || changed || hasAlpha || hasTransparency)
        return false;
    // An opaque word premultiplies to itself in the layout it is kept in (the
    // default one).
    return LayoutOf(format) == NativeLayout{};
}

uint8_t* MemoryImage::AlphaRunTable() {
    if (alphaRunTable)
        return alphaRunTable.get();
    ScanAlphaFlags();
    size_t n = PixelCount(width, height);
    const uint32_t* words = nullptr;
    // Either form will do, because premultiplying keeps the alpha byte. Taking the copy when there
    // is one avoids rebuilding released pixels.
    if (!palette)
        words = nativeCopy ? nativeCopy.get() : PixelData();
    alphaRunTable = std::make_unique<uint8_t[]>(std::max<size_t>(n, 1));
    BuildRunTable(alphaRunTable.get(), width, height, [&](size_t i) {
        return AlphaClass(palette ? palette[colorIndices[i]] : words[i]);
    });
    return alphaRunTable.get();
}

uint8_t* MemoryImage::AdditiveRunTable(const DisplayPixelFormat& format) {
    if (additiveRunTable)
        return additiveRunTable.get();
    const uint32_t* native = NativePremultipliedCopy(format);
    size_t n = PixelCount(width, height);
    additiveRunTable = std::make_unique<uint8_t[]>(std::max<size_t>(n, 1));
    const bool indexed = palette != nullptr;
    BuildRunTable(additiveRunTable.get(), width, height, [&](size_t i) {
        uint32_t word = indexed ? native[colorIndices[i]] : native[i];
        // Class 0 is a pixel that adds nothing: black, or with its colour lost in premultiplying.
        // In the default layout 0x00FFFFFF becomes 0 and so joins the black ones.
        return (word & 0xFFFFFF) == 0 ? 0 : 1;
    });
    return additiveRunTable.get();
}

// Frees the pixel words while some other form can still give them back. The wish is noted even
// when nothing is freed now, so that Rebuild tries again.
void MemoryImage::ReleasePixels() {
    purgeWish = true;
    if (host && host->Uses3D()) {
        // In 3-D the textures are what the pixels are read back from, so without them everything
        // is kept.
        if (!textureData)
            return;
        bits.reset();
        DropWhiteAddends();
        colorIndices.reset();
        palette.reset();
        return;
    }
    if (!bits && !colorIndices)
        return;
    const DisplayPixelFormat* format = host ? host->DisplayFormat() : nullptr;
    // Made before the words go, since PixelData rebuilds them from this copy. Partly transparent
    // pixels may come back slightly changed by the rounding.
    NativePremultipliedCopy(format ? *format : DefaultDisplayFormat());
    bits.reset();
    DropWhiteAddends();
    if (textureData) {
        colorIndices.reset();
        palette.reset();
    }
}

void MemoryImage::DropSoftwareTables() {
    // After ReleasePixels the native copy may be the sole form of the picture, so the words are
    // rebuilt before it is dropped.
    if (!bits && !colorIndices)
        PixelData();
    nativeCopy.reset();
    additiveRunTable.reset();
    alphaRunTable.reset();
    DropWhiteAddends();
}

void MemoryImage::DropTextures() {
    if (host)
        host->DropImageTextures(this);
}

void MemoryImage::DropDerivedData() {
    // Must come before the textures go: it may need to read the pixels back from them.
    DropSoftwareTables();
    DropTextures();
}

// Repeats the wished conversions, palette first: ConvertToPalette may call PixelData, which would
// bring back words that ReleasePixels had just let go.
void MemoryImage::Rebuild() {
    if (paletteWish)
        ConvertToPalette();
    if (purgeWish)
        ReleasePixels();
}

// To be called after any direct write to the words, or draws go on using stale copies. The native
// copy is dropped without being turned back, so the picture must already be in bits or in the
// palette form.
void MemoryImage::MarkPixelsChanged() {
    ++changeCounter;
    changed = true;
    nativeCopy.reset();
    alphaRunTable.reset();
    additiveRunTable.reset();
    DropWhiteAddends();
}

const uint32_t* MemoryImage::WhiteAddends() {
    if (!bits || palette)
        return nullptr;
    if (whiteAddends && whiteAddendsChange == changeCounter && whiteAddendsBits == bits.get())
        return whiteAddends.get();
    // The first request for these pixels just notes them. With changeCounter at 7, one call stores
    // 7 and returns null, the next builds the terms and later ones return them. DropWhiteAddends
    // resets both notes, so it has to run before they are set.
    if (whiteAddendsChange != changeCounter || whiteAddendsBits != bits.get()) {
        DropWhiteAddends();
        whiteAddendsChange = changeCounter;
        whiteAddendsBits = bits.get();
        return nullptr;
    }
    // The terms are what a white additive draw with alpha adds onto zero, made by
    // that very routine, so that adding them later gives the same words.
    const size_t n = PixelCount(width, height);
    whiteAddends = std::make_unique<uint32_t[]>(std::max<size_t>(n, 1));  // zeroed
    if (n) {
        const PixelRows::Block all{whiteAddends.get(), width, width, height};
        PixelRows::DrawAdditive(all, {bits.get(), nullptr, nullptr, width},
                                {true, true, 255, 255, 255}, BuiltInSaturationTable());
    }
    return whiteAddends.get();
}

void MemoryImage::DropWhiteAddends() {
    whiteAddends.reset();
    whiteAddendsChange = -1;
    whiteAddendsBits = nullptr;
}

// Does nothing while the flags are forced or the pixels unchanged. The flags are cleared first
// because look can only set them; words with alpha 0 and 128 together set both.
void MemoryImage::ScanAlphaFlags() {
    if (!changed || forcedMode)
        return;
    hasAlpha = false;
    auto look = [this](uint32_t word) {
        uint32_t a = word >> 24;
        if (a == 0)
            hasTransparency = true;
        else if (a != 255)
            hasAlpha = true;
    };
    if (bits) {
        hasTransparency = false;
        size_t n = PixelCount(width, height);
        for (size_t i = 0; i < n; ++i)
            look(bits[i]);
    } else if (palette) {
        hasTransparency = false;
        for (size_t i = 0; i < 256; ++i)
            look(palette[i]);
    } else {
        // With neither words nor palette to look at, the picture counts as transparent, as the
        // zeroed words of a new PixelData buffer would.
        hasTransparency = true;
    }
    changed = false;
}

// Unlike DropSoftwareTables this keeps the alpha run table, which does not depend on the display's
// layout.
void MemoryImage::DropNativeCopy() {
    if (!bits && !colorIndices)
        PixelData();
    nativeCopy.reset();
    additiveRunTable.reset();
    DropWhiteAddends();
}

void MemoryImage::ClearPixels() {
    // Also unpacks a palette picture, so the zeros go into the words that are drawn from
    // afterwards. The guard word is not touched.
    uint32_t* words = PixelData();
    if (!words)
        return;
    std::fill_n(words, PixelCount(width, height), 0u);
    MarkPixelsChanged();
}

void MemoryImage::CopyPixelsIn(const uint32_t* words, int newWidth, int newHeight, bool scan) {
    // Given its own words the image returns at once, with size, flags and change count as they
    // were.
    if (words != nullptr && words == bits.get())
        return;
    colorIndices.reset();
    palette.reset();
    size_t n = PixelCount(newWidth, newHeight);
    if (!bits || newWidth != width || newHeight != height) {
        // Words about to be copied over need no zeros first.
        bits = words && n ? std::make_unique_for_overwrite<uint32_t[]>(n + 1)
                          : std::make_unique<uint32_t[]>(n + 1);
        width = newWidth;
        height = newHeight;
    }
    // Null words leave a new buffer zeroed, but a buffer reused at the same size keeps its old
    // pixels.
    if (words && n)
        std::memcpy(bits.get(), words, n * sizeof(uint32_t));
    PixelsArrived(n, scan);
}

std::unique_ptr<uint32_t[]> MemoryImage::CopyOfPixels(const uint32_t* words, int width,
                                                      int height) {
    size_t n = PixelCount(width, height);
    // The extra last word stays unset until PixelsArrived writes the guard there.
    auto copy = std::make_unique_for_overwrite<uint32_t[]>(n + 1);
    if (n != 0)
        std::memcpy(copy.get(), words, n * sizeof(uint32_t));
    return copy;
}

// Takes ownership of words, which must not be null and must have room for one word more than the
// pixels.
void MemoryImage::AdoptPixels(std::unique_ptr<uint32_t[]> words, int newWidth, int newHeight,
                              bool scan) {
    colorIndices.reset();
    palette.reset();
    bits = std::move(words);
    width = newWidth;
    height = newHeight;
    PixelsArrived(PixelCount(newWidth, newHeight), scan);
}

void MemoryImage::PixelsArrived(size_t count, bool scan) {
    bits[count] = kPixelGuardWord;
    // Sets changed, without which the scan below would return at once. When scan is false the
    // flags wait for the next caller of ScanAlphaFlags.
    MarkPixelsChanged();
    if (scan)
        ScanAlphaFlags();
}

// Allocates nothing: the next PixelData makes zeroed words of the new size. Both flags are set as
// the cautious answer until a scan replaces them.
void MemoryImage::SetSize(int newWidth, int newHeight) {
    bits.reset();
    // Index bytes made for another size must never turn back into pixels.
    colorIndices.reset();
    palette.reset();
    paletteWish = false;
    hasTransparency = true;
    hasAlpha = true;
    width = newWidth;
    height = newHeight;
    MarkPixelsChanged();
    // Otherwise PixelData could read the old picture back from the textures at the new size.
    DropTextures();
}

// Returns the words, making them if needed from the palette, else the native copy, else the
// textures, else as zeros. The picture stays the same, so the change count is left alone. Even an
// empty picture gets a buffer, holding just the guard word.
uint32_t* MemoryImage::PixelData() {
    if (bits)
        return bits.get();
    size_t n = PixelCount(width, height);
    DropWhiteAddends();
    bits = std::make_unique<uint32_t[]>(n + 1);  // zeroed
    bits[n] = kPixelGuardWord;
    if (palette && colorIndices) {
        for (size_t i = 0; i < n; ++i)
            bits[i] = palette[colorIndices[i]];
        colorIndices.reset();
        palette.reset();
        // This copy holds 256 palette entries, not one word a pixel, and would be misread now that
        // the palette is gone.
        nativeCopy.reset();
    } else if (nativeCopy) {
        for (size_t i = 0; i < n; ++i)
            bits[i] = Unpremultiply(nativeCopy[i], nativeLayout);
    } else if (textureData && host) {
        // A failed read may leave part of a picture behind, so the pixels are cleared again.
        if (!host->ReadImageTexturesBack(this, bits.get()))
            std::fill_n(bits.get(), n, 0u);
        bits[n] = kPixelGuardWord;
    }
    return bits.get();
}

// Fixes the flags by hand; from here on ScanAlphaFlags leaves them alone, whatever the pixels
// hold.
void MemoryImage::ForceImageMode(bool transparency, bool alpha) {
    forcedMode = true;
    hasTransparency = transparency;
    hasAlpha = alpha;
}

void MemoryImage::SetVolatileFlag(bool on) {
    isVolatile = on;
}

// Succeeds for up to 256 distinct words and then drops the word form; at the 257th the image keeps
// its words and the wish is withdrawn. The native copy goes on success because it was one word a
// pixel, while a palette needs one of 256 entries.
bool MemoryImage::ConvertToPalette() {
    ScanAlphaFlags();
    if (palette)
        return true;
    const uint32_t* words = PixelData();
    if (!words)
        return false;
    size_t n = PixelCount(width, height);
    colorIndices = std::make_unique<uint8_t[]>(std::max<size_t>(n, 1));
    palette = std::make_unique<uint32_t[]>(256);
    if (BuildExactPalette(words, colorIndices.get(), width, height, palette.get())) {
        bits.reset();
        DropWhiteAddends();
        nativeCopy.reset();
        paletteWish = true;
        return true;
    }
    colorIndices.reset();
    palette.reset();
    paletteWish = false;
    return false;
}

bool BuildExactPalette(const uint32_t* words, uint8_t* indices, int w, int h, uint32_t* palette) {
    struct Entry {
        uint32_t word;
        uint8_t index;
    };
    // Sorted by word for the binary search, while index keeps the order of arrival. Words 9 4 9 7
    // give indices 0 1 0 2 and a palette starting 9 4 7; found then holds 4, 7, 9 with indices 1,
    // 2, 0.
    std::vector<Entry> found;
    found.reserve(256);
    size_t n = PixelCount(w, h);
    for (size_t i = 0; i < n; ++i) {
        uint32_t word = words[i];
        auto at = std::lower_bound(found.begin(), found.end(), word,
                                   [](const Entry& e, uint32_t v) { return e.word < v; });
        if (at != found.end() && at->word == word) {
            indices[i] = at->index;
            continue;
        }
        // Tested before a new entry is added, so the index fits a byte. On this return the outputs
        // are partly written and the caller has to discard them.
        if (found.size() == 256)
            return false;
        auto index = static_cast<uint8_t>(found.size());
        palette[found.size()] = word;
        found.insert(at, Entry{word, index});
        indices[i] = index;
    }
    // The scan over a palette looks at all 256 entries: repeating entry 0 keeps
    // unused ones from claiming transparency the picture does not have.
    uint32_t fill = found.empty() ? 0xFF000000u : palette[0];
    for (size_t k = found.size(); k < 256; ++k)
        palette[k] = fill;
    return true;
}

// SetSize empties image before the draw, so source has to be another image. The negative offset
// brings the corner of rect to the origin: for a rect at (10, 20) source pixel (10, 20) lands on
// (0, 0).
void CopyImageRectInto(MemoryImage& image, Image* source, const Rect& rect) {
    image.SetSize(rect.width, rect.height);
    Graphics g(&image);
    g.DrawImage(source, -rect.x, -rect.y);
    source->CopyCelsAndAnimationTo(image);
}

MemoryImage* DuplicateImage(Image* source, ImageHost* host) {
    if (host != nullptr)
        return host->DuplicateImage(source);
    // The null is passed on purpose: the default constructor would attach the copy to the current
    // host.
    auto* image = new MemoryImage(nullptr);
    CopyImageRectInto(*image, source, Rect(0, 0, source->Width(), source->Height()));
    return image;
}

}  // namespace Tamo
