#pragma once
// A bitmap font's description and the parser that reads it: layers of 256 glyphs
// cut from one shared image each, with their own metrics, colour, draw order and
// the point sizes and tags they apply to. One FontData is shared, counted, by every
// ImageFont made from it. The older form builds one layer from a strip image and a
// small metrics file.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/SharedImageHandle.h"
#include "framework/graphics/fonts/DescParser.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"

namespace Tamo {

class FontData;
class Image;
class ImageHost;

struct GlyphInfo {
    // In the layer image.
    Rect sourceRect;
    // Added to the glyph's drawing position.
    int offsetX = 0;
    int offsetY = 0;
    // Entry n is added to the advance when this character is followed by n.
    int8_t kerning[256] = {};
    // The advance of the character.
    int width = 0;
    // Added to the layer's base order to pick the drawing bucket.
    int order = 0;
};

class FontLayerDef {
public:
    explicit FontLayerDef(FontData* ownerData) : owner(ownerData) {}
    // Every field; the copy shares the image through its handle.
    FontLayerDef(const FontLayerDef& other) = default;
    FontLayerDef& operator=(const FontLayerDef& other) = default;

    FontData* owner;
    // Upper-cased.
    std::vector<std::string> requiredTags;
    std::vector<std::string> excludedTags;
    GlyphInfo glyphs[256];
    Color colorMult = Color(255, 255, 255, 255);
    Color colorAdd = Color(0, 0, 0, 0);
    SharedImageHandle image;
    // -1 keeps the drawing context's mode; else 0 normal or 1 additive.
    int drawMode = -1;
    int offsetX = 0;
    int offsetY = 0;
    // Added to the advance between two characters.
    int spacing = 0;
    int minPointSize = -1;
    // -1: no upper limit.
    int maxPointSize = -1;
    // 0: the glyphs are used at their own size.
    int pointSize = 0;
    int ascent = 0;
    int ascentPadding = 0;
    // 0: the default height (the tallest glyph rectangle plus its offset) is used.
    int height = 0;
    int defaultHeight = 0;
    int lineSpacingOffset = 0;
    int baseOrder = 0;
};

class FontData : public DescParser {
public:
    FontData();
    ~FontData() override;

    void AddRef();
    // Deletes the object when the last reference goes.
    void Release();

    // Reads a description. False when already loaded; otherwise the result is the
    // loaded flag.
    bool LoadFromFile(ImageHost* host, const std::string& path);
    // The older form: one layer, named by the empty text, over the given strip image
    // (borrowed, not owned), cut by the metrics file read from disk.
    bool BuildFromImage(Image* image, const std::string& metricsPath);

    // Every parser message goes to ReportError.
    bool SetError(const std::string& message) override;
    bool ExecuteCommand(ListDataElement& command) override;

    // Shows the message, with the file, line and command, in the application's
    // error box. Always false.
    bool ReportError(const std::string& message);
    // The layer named by the value's upper-cased text; reports "Undefined Layer".
    bool FindLayer(const DataElement& value, FontLayerDef*& out);
    // A list of four or more fractions (times 255, truncated, not clamped) or one
    // packed 0xAARRGGBB number whose alpha byte 0 means opaque.
    bool ReadColour(const DataElement& value, Color& out);

    bool loaded = false;
    int referenceCount = 0;
    // Shows the errors and loads the images; null until LoadFromFile.
    ImageHost* application = nullptr;
    int defaultPointSize = 0;
    // Every character drawn or measured is first replaced by its entry.
    uint8_t charMap[256];
    // In creation order; a record keeps its address for the life of the FontData.
    std::vector<std::unique_ptr<FontLayerDef>> layers;
    // Upper-cased name to layer.
    std::map<std::string, FontLayerDef*> layerMap;
    // Image names are resolved against this file's folder.
    std::string filePath;
    // "Font Descriptor Error in <path>\r\n".
    std::string errorPrefix;

private:
    FontLayerDef* AddLayer(const std::string& name, const FontLayerDef* copyFrom);
    bool ExecuteKnownCommand(int command, ListDataElement& list);
};

}  // namespace Tamo
