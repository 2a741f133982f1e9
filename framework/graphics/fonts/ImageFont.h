#pragma once
// The bitmap font: glyphs are rectangles of images, described by a shared FontData.
// Per font it keeps a point size, a scale and tags; from them it picks the layers of
// the description that apply (the active layers), scales glyph images where the
// layer's size differs, measures with per-pair kerning and draws layer by layer in
// one global order of 256 buckets, tinted by the drawing colour.
//
// One font is used from one thread at a time: measuring may rebuild its layers.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/fonts/Font.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"

namespace Tamo {

class FontData;
class FontLayerDef;
class Graphics;
class Image;
class ImageHost;

class ActiveFontLayer {
public:
    ActiveFontLayer() = default;
    // An owned scaled image is duplicated through the application.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    // Owned by the description.
    FontLayerDef* layerDef = nullptr;
    // The layer's own image, or the scaled copy below.
    Image* image = nullptr;
    // Set for a scaled copy made for this font.
    std::unique_ptr<Image> ownedImage;
    // The glyph rectangles within image.
    Rect sourceRects[256];
};

// One queued glyph of a RenderText call.
struct GlyphDrawCommand {
    Image* image = nullptr;
    int x = 0;
    int y = 0;
    Rect source;
    // -1 keeps the drawing context's mode.
    int drawMode = -1;
    Color color;
    GlyphDrawCommand* next = nullptr;
};

class ImageFont : public Font {
public:
    // Glyphs queued per RenderText call, characters times active layers.
    static constexpr int kGlyphPoolSize = 4096;
    static constexpr int kOrderBuckets = 256;

    // Reads the description at path (through the archives). The creator tests
    // IsLoaded(): a font that did not load measures 0 and draws nothing.
    ImageFont(ImageHost* host, const std::string& descriptionPath);
    // The older form: a strip image (borrowed) and its metrics file on disk. Point
    // size 0.
    ImageFont(Image* image, const std::string& metricsPath);
    // Shares the description; copies the active layers when they are valid.
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    // The Font operations; measuring rebuilds stale layers first.
    int StringWidth(const std::string& text) const override;
    int CharWidth(char c) const override;
    int CharAdvance(char c, char previous) const override;
    // RenderText with no rectangle list and no width; the clip is not used here,
    // the Graphics clips each glyph.
    void DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    std::unique_ptr<Font> Duplicate() const override;

    // Image fonts' own operations.
    virtual void SelectActiveLayers();
    // y is the baseline. rectangles (when given) receive every queued glyph's
    // destination rectangle; widthOutput (when given) the pen's advance.
    virtual void RenderText(Graphics& g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clip, std::vector<Rect>* rectangles, int* widthOutput);
    virtual void SetPointSize(int size);
    virtual int PointSize() const;
    virtual void SetScale(double newScale);
    virtual int DefaultPointSize() const;
    // False when the tag (any letter case) is already there.
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag) const;
    // The define's value as text; empty when there is none.
    virtual std::string LookupDefine(const std::string& name) const;
    virtual void EnsureActiveLayers();

    // The shared description's loaded flag.
    bool IsLoaded() const;
    // (point size x scale) / the layer's point size, or the scale for size 0.
    double LayerRatio(const FontLayerDef& layer) const;

    // Shared and counted.
    FontData* fontData = nullptr;
    int pointSize = 0;
    // Upper-cased, no duplicates.
    std::vector<std::string> tags;
    bool activeLayersValid = false;
    std::vector<std::unique_ptr<ActiveFontLayer>> activeLayers;
    double scale = 1.0;
    // Scaled glyph images get white colour bits. Nothing here sets it.
    bool whiteGlyphs = false;

private:
    // Measuring is const in Font, yet must rebuild stale layers.
    void EnsureActiveLayersForMeasure() const;
};

}  // namespace Tamo
