/*
 * Measures and draws text with the layers of a shared FontData that suit the font's point size and
 * tags. Changing size, scale or tags only marks the active layers as out of date; the next
 * measurement or drawing selects them again, makes scaled glyph strips where needed and derives
 * the line metrics. Measuring adds up the widest advance among the layers for each character.
 * Drawing first lays out the text as glyph records in order queues, then draws the queues from
 * lowest to highest, so a low-order layer lies beneath a higher one across the whole text.
 */
#include "framework/graphics/fonts/ImageFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/FontData.h"
#include "framework/graphics/fonts/FontRenderLock.h"
#include "framework/util/StringHelpers.h"

namespace Tamo {

namespace {

// Shared by every image font; touched only under FontRenderLock.
GlyphDrawCommand GlyphCommandPool[ImageFont::kGlyphPoolSize];
// Each bucket is a linked queue through the records' next pointers. The tail lets a glyph be
// appended without walking the queue, which keeps glyphs of equal order in the sequence they were
// laid out.
GlyphDrawCommand* GlyphOrderBucketHeads[ImageFont::kOrderBuckets];
GlyphDrawCommand* GlyphOrderBucketTails[ImageFont::kOrderBuckets];

// v times the layer ratio, truncated toward zero; kept inside an int.
int Scaled(double v, double ratio) {
    // Truncation works toward zero on both sides: 7 at ratio 1.5 gives 10 and -7 gives -10. The
    // NaN test and the clamp come before the cast because converting a double that an int cannot
    // hold is undefined.
    const double scaled = std::trunc(v * ratio);
    if (std::isnan(scaled))
        return 0;
    return static_cast<int>(std::clamp(scaled, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

int ClampToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The host a layer's scaled images belong to. A font built from an image has none in
// its description; its images go to the process-wide one.
ImageHost* ImageOwner(const FontLayerDef* layer) {
    if (layer != nullptr && layer->owner != nullptr && layer->owner->application != nullptr)
        return layer->owner->application;
    return CurrentImageHost();
}

}  // namespace

// An image borrowed from the description can be shared by both copies, but a scaled strip belongs
// to one font. It is duplicated and the pointer moved to the duplicate; otherwise the copy would
// point at a strip that dies with the original.
ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : layerDef(other.layerDef), image(other.image) {
    std::copy(std::begin(other.sourceRects), std::end(other.sourceRects), std::begin(sourceRects));
    if (other.ownedImage) {
        ownedImage.reset(DuplicateImage(other.ownedImage.get(), ImageOwner(layerDef)));
        image = ownedImage.get();
    }
}

ActiveFontLayer::~ActiveFontLayer() = default;

// Takes its reference before loading. The default point size is known only after the load and must
// be in place before layers are selected, since it decides which ones apply. After a failed load
// the font has no layers and measures 0.
ImageFont::ImageFont(ImageHost* host, const std::string& descriptionPath) : fontData(new FontData) {
    fontData->AddRef();
    fontData->LoadFromFile(host, descriptionPath);
    pointSize = fontData->defaultPointSize;
    EnsureActiveLayers();
}

ImageFont::ImageFont(Image* image, const std::string& metricsPath) : fontData(new FontData) {
    fontData->AddRef();
    fontData->BuildFromImage(image, metricsPath);
    // The layer built from a strip has no point size of its own and no upper limit, so size 0
    // selects it and only the scale changes its glyphs.
    pointSize = 0;
    EnsureActiveLayers();
}

// Shares the description but owns its active layers. Current layers are copied together with the
// metrics in the base, which saves selecting and scaling again; out-of-date ones are left for the
// copy to rebuild on first use.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      fontData(other.fontData),
      pointSize(other.pointSize),
      tags(other.tags),
      activeLayersValid(other.activeLayersValid),
      scale(other.scale),
      whiteGlyphs(other.whiteGlyphs) {
    fontData->AddRef();
    if (activeLayersValid) {
        for (const auto& layer : other.activeLayers)
            activeLayers.push_back(std::make_unique<ActiveFontLayer>(*layer));
    }
}

ImageFont::~ImageFont() {
    // Active layers point to records inside the FontData, so they go before the release that may
    // delete it.
    activeLayers.clear();
    fontData->Release();
}

bool ImageFont::IsLoaded() const {
    return fontData->loaded;
}

// A layer made for size 12 in a font of size 18 at scale 1 has ratio 1.5, so a glyph 10 wide
// becomes 15. A layer with point size 0 ignores the font's size and follows the scale alone.
double ImageFont::LayerRatio(const FontLayerDef& layer) const {
    if (layer.pointSize != 0)
        return (pointSize * scale) / layer.pointSize;
    return scale;
}

void ImageFont::SelectActiveLayers() {
    if (!fontData->loaded)
        return;
    activeLayers.clear();
    ascent = 0;
    ascentPadding = 0;
    height = 0;
    lineSpacingOffset = 0;
    bool first = true;

    for (const auto& layerPtr : fontData->layers) {
        FontLayerDef& layer = *layerPtr;
        if (layer.minPointSize > pointSize)
            continue;
        if (layer.maxPointSize != -1 && pointSize > layer.maxPointSize)
            continue;
        // A layer fits when the font has every tag it requires and none that it excludes. A layer
        // without tags fits any font.
        bool tagsFit = true;
        for (const std::string& required : layer.requiredTags)
            tagsFit = tagsFit && std::find(tags.begin(), tags.end(), required) != tags.end();
        for (const std::string& tag : tags) {
            tagsFit = tagsFit && std::find(layer.excludedTags.begin(), layer.excludedTags.end(),
                                           tag) == layer.excludedTags.end();
        }
        if (!tagsFit)
            continue;

        auto active = std::make_unique<ActiveFontLayer>();
        active->layerDef = &layer;
        const double ratio = LayerRatio(layer);
        // Glyphs used at their own size are cut straight from the shared image; only a change of
        // size costs a new strip.
        if (scale != 1.0 || (layer.pointSize != 0 && layer.pointSize != pointSize)) {
            auto scaledImage = std::make_unique<MemoryImage>(ImageOwner(&layer));
            int x = 0;
            int tallest = 0;
            // Lays the scaled glyphs in one row to find the strip's size before anything is drawn.
            // At ratio 1.5, widths 7 and 9 become 10 and 13, placed at x 0 and 10.
            for (int c = 0; c < 256; ++c) {
                const Rect& source = layer.glyphs[c].sourceRect;
                // A negative ratio would give negative sizes; such glyphs take no room.
                const int w = std::max(0, Scaled(source.width, ratio));
                const int h = std::max(0, Scaled(source.height, ratio));
                active->sourceRects[c] = Rect(x, 0, w, h);
                x = ClampToInt(int64_t(x) + w);
                tallest = std::max(tallest, h);
            }
            scaledImage->SetSize(x, tallest);
            if (Image* source = layer.image.GetImage()) {
                Graphics g(scaledImage.get());
                for (int c = 0; c < 256; ++c)
                    g.DrawImageStretched(source, active->sourceRects[c],
                                         layer.glyphs[c].sourceRect);
            }
            if (whiteGlyphs) {
                uint32_t* words = scaledImage->PixelData();
                const std::size_t count =
                    std::size_t(scaledImage->Width()) * std::size_t(scaledImage->Height());
                // Fills the low 24 bits of each pixel and leaves the top 8 as they are. It comes
                // before the palette conversion, so the palette is made from the changed pixels.
                for (std::size_t i = 0; words != nullptr && i < count; ++i)
                    words[i] |= 0xFFFFFF;
            }
            scaledImage->ConvertToPalette();
            active->image = scaledImage.get();
            active->ownedImage = std::move(scaledImage);
        } else {
            active->image = layer.image.GetImage();
            for (int c = 0; c < 256; ++c)
                active->sourceRects[c] = layer.glyphs[c].sourceRect;
        }
        activeLayers.push_back(std::move(active));

        const int layerAscent = Scaled(layer.ascent, ratio);
        const int layerHeight =
            Scaled(layer.height != 0 ? layer.height : layer.defaultHeight, ratio);
        const int layerPadding = Scaled(layer.ascentPadding, ratio);
        const int layerSpacing = Scaled(layer.lineSpacingOffset, ratio);
        ascent = std::max(ascent, layerAscent);
        height = std::max(height, layerHeight);
        // The smallest padding wins, so a tight layout takes away no more than every layer can
        // spare. The first layer sets the value directly: starting from 0, the minimum could never
        // rise above 0, and a negative line spacing offset would be lost to the maximum.
        ascentPadding = first ? layerPadding : std::min(ascentPadding, layerPadding);
        lineSpacingOffset = first ? layerSpacing : std::max(lineSpacingOffset, layerSpacing);
        first = false;
    }
}

void ImageFont::EnsureActiveLayers() {
    if (activeLayersValid)
        return;
    SelectActiveLayers();
    // Set even if nothing was loaded or no layer fits, so the selection is not repeated until
    // size, scale or tags change.
    activeLayersValid = true;
}

void ImageFont::EnsureActiveLayersForMeasure() const {
    // The only state a measurement changes is the cache of active layers and the
    // metrics derived with them; fonts are never defined const.
    const_cast<ImageFont*>(this)->EnsureActiveLayers();
}

// The widest layer decides, and the result is at least 0 however strong the kerning. Width and
// kerning with spacing are scaled and truncated separately: width 10, kerning -2 and spacing 1 at
// ratio 1.5 give 15 plus -1, so 14.
int ImageFont::CharAdvance(char c, char previous) const {
    EnsureActiveLayersForMeasure();
    const uint8_t mapped = fontData->charMap[static_cast<uint8_t>(c)];
    const uint8_t mappedPrevious =
        previous != 0 ? fontData->charMap[static_cast<uint8_t>(previous)] : 0;
    int best = 0;
    for (const auto& active : activeLayers) {
        const FontLayerDef& layer = *active->layerDef;
        const double ratio = LayerRatio(layer);
        int64_t advance = Scaled(layer.glyphs[mapped].width, ratio);
        // The kerning of the pair sits with the previous glyph, under this one's code.
        if (mappedPrevious != 0)
            advance +=
                Scaled(double(layer.glyphs[mappedPrevious].kerning[mapped]) + double(layer.spacing),
                       ratio);
        best = std::max(best, ClampToInt(advance));
    }
    return best;
}

int ImageFont::CharWidth(char c) const {
    return CharAdvance(c, 0);
}

// Passes each character with the one before it, so AV counts A alone and then V with the kerning
// of the pair. The characters go in unmapped, because CharAdvance applies the character map
// itself. The sum is kept in 64 bits and clamped once.
int ImageFont::StringWidth(const std::string& text) const {
    int64_t width = 0;
    char previous = 0;
    for (char c : text) {
        width += CharAdvance(c, previous);
        previous = c;
    }
    return ClampToInt(width);
}

void ImageFont::DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                           const Rect& clip) {
    RenderText(g, x, y, text, color, clip, nullptr, nullptr);
}

std::unique_ptr<Font> ImageFont::Duplicate() const {
    return std::make_unique<ImageFont>(*this);
}

// With a rectangle list it returns one entry for each queued glyph of each layer, in layout order
// and not in drawing order. The width is the distance the pen moved from x. Both outputs are
// optional and are reset when the font is not loaded.
void ImageFont::RenderText(Graphics& g, int x, int y, const std::string& text, const Color& color,
                           const Rect& /*clip*/, std::vector<Rect>* rectangles, int* widthOutput) {
    std::lock_guard<std::recursive_mutex> lock(FontRenderLock());
    // The pool records are reused from the start for each text, so queue ends left from the last
    // one would lead into records that now hold other glyphs.
    std::fill(std::begin(GlyphOrderBucketHeads), std::end(GlyphOrderBucketHeads), nullptr);
    std::fill(std::begin(GlyphOrderBucketTails), std::end(GlyphOrderBucketTails), nullptr);
    if (rectangles != nullptr)
        rectangles->clear();
    if (!fontData->loaded) {
        if (widthOutput != nullptr)
            *widthOutput = 0;
        return;
    }
    EnsureActiveLayers();
    const bool oldTint = g.GetTintImages();
    g.SetTintImages(true);

    int poolUsed = 0;
    int64_t pen = x;
    const int channels[4] = {color.red, color.green, color.blue, color.alpha};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const uint8_t mapped = fontData->charMap[static_cast<uint8_t>(text[i])];
        const uint8_t mappedNext =
            i + 1 < text.size() ? fontData->charMap[static_cast<uint8_t>(text[i + 1])] : 0;
        // All layers of a character start at the same pen position, and the furthest advance moves
        // it on. Starting from the pen means a negative advance never moves it back.
        int64_t end = pen;
        bool poolFull = false;
        for (const auto& active : activeLayers) {
            const FontLayerDef& layer = *active->layerDef;
            const GlyphInfo& glyph = layer.glyphs[mapped];
            const double ratio = LayerRatio(layer);
            const int gx =
                ClampToInt(pen + Scaled(double(glyph.offsetX) + double(layer.offsetX), ratio));
            // Turns the baseline into the glyph's top edge: y 100 with ascent 20 and a glyph
            // offset of 3 at ratio 1 gives 83. Positive offsets move the glyph down.
            const int gy =
                ClampToInt(int64_t(y) - Scaled(double(layer.ascent) - double(glyph.offsetY) -
                                                   double(layer.offsetY),
                                               ratio));
            // Rendering keeps the pair's kerning with this glyph, under the next code.
            int64_t advance = Scaled(glyph.width, ratio);
            if (mappedNext != 0)
                advance += Scaled(double(glyph.kerning[mappedNext]) + double(layer.spacing), ratio);

            // Clamped to 0..255 on both sides: a negative channel would corrupt the
            // packed colour. The multiplier itself may brighten.
            const int mult[4] = {layer.colorMult.red, layer.colorMult.green, layer.colorMult.blue,
                                 layer.colorMult.alpha};
            const int add[4] = {layer.colorAdd.red, layer.colorAdd.green, layer.colorAdd.blue,
                                layer.colorAdd.alpha};
            int tinted[4];
            for (int k = 0; k < 4; ++k) {
                // The division comes before the addition: multiplier 382 with channel 200 gives
                // 299, which with nothing added is limited to 255.
                const int64_t v = int64_t(mult[k]) * channels[k] / 255 + add[k];
                tinted[k] = static_cast<int>(std::clamp<int64_t>(v, 0, 255));
            }
            // Order 0 falls in the middle, bucket 128, and order sums from -128 to 127 each have
            // their own bucket. Sums beyond that share the first or last one.
            const int bucket = static_cast<int>(
                std::clamp<int64_t>(int64_t(glyph.order) + layer.baseOrder + 128, 0, 255));

            // Layout stops when the records run out. Glyphs queued so far are still drawn, and the
            // width covers only those.
            if (poolUsed == kGlyphPoolSize) {
                poolFull = true;
                break;
            }
            GlyphDrawCommand& command = GlyphCommandPool[poolUsed++];
            command.image = active->image;
            command.x = gx;
            command.y = gy;
            command.source = active->sourceRects[mapped];
            command.drawMode = layer.drawMode;
            command.color = Color(tinted[0], tinted[1], tinted[2], tinted[3]);
            command.next = nullptr;
            if (GlyphOrderBucketTails[bucket] != nullptr)
                GlyphOrderBucketTails[bucket]->next = &command;
            else
                GlyphOrderBucketHeads[bucket] = &command;
            GlyphOrderBucketTails[bucket] = &command;
            if (rectangles != nullptr)
                rectangles->push_back(Rect(gx, gy, command.source.width, command.source.height));
            end = std::max(end, pen + advance);
        }
        pen = end;
        if (poolFull)
            break;
    }
    if (widthOutput != nullptr)
        *widthOutput = ClampToInt(pen - x);

    const Color oldColor = g.GetColor();
    for (int bucket = 0; bucket < kOrderBuckets; ++bucket) {
        for (GlyphDrawCommand* command = GlyphOrderBucketHeads[bucket]; command != nullptr;
             command = command->next) {
            // The mode is saved and restored around each glyph, so a glyph whose layer keeps the
            // context's mode does not inherit the one set for the glyph before it.
            const int oldMode = g.GetDrawMode();
            if (command->drawMode != -1)
                g.SetDrawMode(command->drawMode);
            g.SetColor(command->color);
            // A layer without an image still took part in layout and moved the pen; it just leaves
            // nothing on the screen.
            if (command->image != nullptr)
                g.DrawImageRegion(command->image, command->x, command->y, command->source);
            g.SetDrawMode(oldMode);
        }
    }
    g.SetColor(oldColor);
    g.SetTintImages(oldTint);
}

// Only marks the layers as out of date, so several changes in a row cost one rebuild, at the next
// measurement or drawing.
void ImageFont::SetPointSize(int size) {
    pointSize = size;
    activeLayersValid = false;
}

int ImageFont::PointSize() const {
    return pointSize;
}

void ImageFont::SetScale(double newScale) {
    scale = newScale;
    activeLayersValid = false;
}

int ImageFont::DefaultPointSize() const {
    return fontData->defaultPointSize;
}

// Stored in upper case, as the layers' tags are, so case makes no difference. A tag already
// present returns false and keeps the current layers.
bool ImageFont::AddTag(const std::string& tag) {
    if (HasTag(tag))
        return false;
    tags.push_back(ToUpper(tag));
    activeLayersValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
    auto it = std::find(tags.begin(), tags.end(), ToUpper(tag));
    activeLayersValid = false;
    if (it == tags.end())
        return false;
    tags.erase(it);
    return true;
}

bool ImageFont::HasTag(const std::string& tag) const {
    return std::find(tags.begin(), tags.end(), ToUpper(tag)) != tags.end();
}

// Gives the define's value as text, or an empty string when the name is not defined.
std::string ImageFont::LookupDefine(const std::string& name) const {
    DataElement* define = fontData->FindDefine(name);
    return define != nullptr ? DescParser::ValueToText(*define) : std::string();
}

}  // namespace Tamo
