/*
 * Turns a font description, or a strip image with its metrics file, into the layer records that
 * image fonts measure and draw from. The inherited parser hands each command to ExecuteCommand,
 * which matches its word and element count against a table before ExecuteKnownCommand changes the
 * layers, defines or character map. Commands take effect at once and in order, so a layer must be
 * created before it is named and given its image before its image map. Failures go through
 * ReportError, which shows them and returns false. BuildFromImage bypasses the commands and fills
 * a single layer directly. Both ways in refuse an object already marked loaded.
 */
#include "framework/graphics/fonts/FontData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "framework/graphics/Image.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/util/StringHelpers.h"
#include "platform/files/Files.h"

namespace Tamo {

namespace {

// The order carries meaning: ExecuteKnownCommand treats every value from kLayerRequireTags on as a
// command whose first parameter names an existing layer. A command without such a parameter must
// therefore stand before kLayerRequireTags, as CreateLayer and CreateLayerFrom do.
enum Command {
    kDefine,
    kCreateHorzSpanRectList,
    kSetDefaultPointSize,
    kSetCharMap,
    kCreateLayer,
    kCreateLayerFrom,
    kLayerRequireTags,
    kLayerExcludeTags,
    kLayerPointRange,
    kLayerSetPointSize,
    kLayerSetHeight,
    kLayerSetImage,
    kLayerSetDrawMode,
    kLayerSetColorMult,
    kLayerSetColorAdd,
    kLayerSetAscent,
    kLayerSetAscentPadding,
    kLayerSetLineSpacingOffset,
    kLayerSetOffset,
    kLayerSetCharWidths,
    kLayerSetSpacing,
    kLayerSetImageMap,
    kLayerSetCharOffsets,
    kLayerSetKerningPairs,
    kLayerSetBaseOrder,
    kLayerSetCharOrders,
};

struct CommandEntry {
    const char* upperName;
    int command;
    // Elements of the command, its word included.
    int count;
};

// Compared with the upper-cased command word, so a name written here in lower case would never
// match. The count must fit exactly: LayerSetHeight Main 20 has three elements. A new command
// needs its enum value, a row here and a case in ExecuteKnownCommand.
constexpr CommandEntry kCommands[] = {
    {"DEFINE", kDefine, 3},
    {"CREATEHORZSPANRECTLIST", kCreateHorzSpanRectList, 4},
    {"SETDEFAULTPOINTSIZE", kSetDefaultPointSize, 2},
    {"SETCHARMAP", kSetCharMap, 3},
    {"CREATELAYER", kCreateLayer, 2},
    {"CREATELAYERFROM", kCreateLayerFrom, 3},
    {"LAYERREQUIRETAGS", kLayerRequireTags, 3},
    {"LAYEREXCLUDETAGS", kLayerExcludeTags, 3},
    {"LAYERPOINTRANGE", kLayerPointRange, 4},
    {"LAYERSETPOINTSIZE", kLayerSetPointSize, 3},
    {"LAYERSETHEIGHT", kLayerSetHeight, 3},
    {"LAYERSETIMAGE", kLayerSetImage, 3},
    {"LAYERSETDRAWMODE", kLayerSetDrawMode, 3},
    {"LAYERSETCOLORMULT", kLayerSetColorMult, 3},
    {"LAYERSETCOLORADD", kLayerSetColorAdd, 3},
    {"LAYERSETASCENT", kLayerSetAscent, 3},
    {"LAYERSETASCENTPADDING", kLayerSetAscentPadding, 3},
    {"LAYERSETLINESPACINGOFFSET", kLayerSetLineSpacingOffset, 3},
    {"LAYERSETOFFSET", kLayerSetOffset, 3},
    {"LAYERSETCHARWIDTHS", kLayerSetCharWidths, 4},
    {"LAYERSETSPACING", kLayerSetSpacing, 3},
    {"LAYERSETIMAGEMAP", kLayerSetImageMap, 4},
    {"LAYERSETCHAROFFSETS", kLayerSetCharOffsets, 4},
    {"LAYERSETKERNINGPAIRS", kLayerSetKerningPairs, 4},
    {"LAYERSETBASEORDER", kLayerSetBaseOrder, 3},
    {"LAYERSETCHARORDERS", kLayerSetCharOrders, 4},
};

const char kBadType[] = "Invalid Paramater Type";

// The cast is unchecked, so the value must be a single one; test isList before calling.
const std::string& TextOf(const DataElement& value) {
    return static_cast<const SingleDataElement&>(value).value;
}

// An "int" parameter: the value's own text, never a define.
bool ReadInt(const DataElement& value, int& out) {
    return !value.isList && ParseInt(TextOf(value), out);
}

// A multiplier above 1 brightens, so nothing is clamped to 0..255; the limit only
// keeps the product inside an int.
int ColourComponent(double fraction) {
    double v = 255.0 * fraction;
    v = std::clamp(v, -65535.0, 65535.0);
    // The cast drops the fraction: 0.5 gives 127.5 and so 127, while 1.5 gives 382.
    return static_cast<int>(v);
}

}  // namespace

// Starts with each character standing for itself, so just those named by SetCharMap, or folded to
// the other case by BuildFromImage, are drawn as something else.
FontData::FontData() {
    for (int i = 0; i < 256; ++i)
        charMap[i] = static_cast<uint8_t>(i);
}

FontData::~FontData() {
    // The defines first, then the layers (which let go of their images).
    defineMap.clear();
    // The map holds plain pointers into the records that the layers vector owns, so it is emptied
    // before they are destroyed.
    layerMap.clear();
    layers.clear();
}

// The count starts at 0 and not 1: whoever creates the object must call this too, before anything
// can call Release.
void FontData::AddRef() {
    ++referenceCount;
}

// The object may be gone when this returns, so a caller must not touch it afterwards. It has to
// live on the heap, since the last release deletes it.
void FontData::Release() {
    if (--referenceCount <= 0)
        delete this;
}

// The host, message prefix and path are set before LoadFile because commands run during the load
// use them: SetImage needs the host and the folder, and ReportError needs the prefix. When the
// load fails, loaded stays false but the layers already created remain.
bool FontData::LoadFromFile(ImageHost* host, const std::string& path) {
    if (loaded)
        return false;
    application = host;
    currentCommandText.clear();
    errorPrefix = "Font Descriptor Error in " + path + "\r\n";
    filePath = path;
    loaded = LoadFile(path);
    return loaded;
}

bool FontData::SetError(const std::string& message) {
    return ReportError(message);
}

// Returning false lets a command report and fail in one statement. The line number and command
// text are added only while there is a current command; without one the message has just the path.
// With no application, as after BuildFromImage, nothing is shown and only the false result tells
// of the failure.
bool FontData::ReportError(const std::string& message) {
    if (application != nullptr) {
        std::string text = errorPrefix + message;
        if (!currentCommandText.empty())
            text +=
                " on Line " + FormatString("%d:\r\n\r\n", currentLineNumber) + currentCommandText;
        application->ShowErrorBox(text);
    }
    return false;
}

// Sets the result to null first, so it is null after any failure. A list is refused without a
// message here, which leaves the report to the caller's type error.
bool FontData::FindLayer(const DataElement& value, FontLayerDef*& out) {
    out = nullptr;
    if (value.isList)
        return false;
    auto it = layerMap.find(ToUpper(TextOf(value)));
    if (it == layerMap.end())
        return ReportError("Undefined Layer");
    out = it->second;
    return true;
}

bool FontData::ReadColour(const DataElement& value, Color& out) {
    // Takes the parts in the order red, green, blue, alpha and ignores those after the fourth. The
    // fractions 1, 0.5, 0, 1 become 255, 127, 0, 255. The colour is left unchanged if the list is
    // too short or does not read as numbers.
    if (value.isList) {
        std::vector<double> parts;
        if (!GetDoubleList(value, parts) || parts.size() < 4)
            return false;
        out = Color(ColourComponent(parts[0]), ColourComponent(parts[1]), ColourComponent(parts[2]),
                    ColourComponent(parts[3]));
        return true;
    }
    int packed = 0;
    if (!ParseInt(TextOf(value), packed))
        return false;
    out = Color::FromArgb(static_cast<uint32_t>(packed));
    return true;
}

// A copy takes over everything the source holds at this moment, its glyphs, tags and image handle
// included; later commands on either layer leave the other's own fields alone. The record is
// allocated separately, so the pointers in layerMap stay valid when the vector grows.
FontLayerDef* FontData::AddLayer(const std::string& name, const FontLayerDef* copyFrom) {
    auto layer = copyFrom != nullptr ? std::make_unique<FontLayerDef>(*copyFrom)
                                     : std::make_unique<FontLayerDef>(this);
    layer->owner = this;
    FontLayerDef* added = layer.get();
    layers.push_back(std::move(layer));
    // A second layer of the same name still draws; the name keeps the first.
    if (!layerMap.emplace(name, added).second)
        ReportError("Layer Already Exists");
    return added;
}

// The word is compared without regard to case, then the element count is checked before any
// parameter is read, so the cases in ExecuteKnownCommand can index the list up to their table
// count.
bool FontData::ExecuteCommand(ListDataElement& list) {
    const std::string word = ToUpper(TextOf(list[0]));
    for (const CommandEntry& entry : kCommands) {
        if (word != entry.upperName)
            continue;
        if (static_cast<int>(list.Count()) != entry.count)
            return ReportError("Invalid Number of Parameters");
        return ExecuteKnownCommand(entry.command, list);
    }
    return ReportError("Unknown Command");
}

// Relies on ExecuteCommand for the element count and checks only the kinds of the values. A false
// result means failure; a command that works through a list may have applied some entries by then.
bool FontData::ExecuteKnownCommand(int command, ListDataElement& list) {
    auto badType = [this] { return ReportError(kBadType); };
    FontLayerDef* layer = nullptr;
    // Every Layer... command names its layer first.
    if (command >= kLayerRequireTags) {
        if (!FindLayer(list[1], layer))
            return badType();
    }

    switch (command) {
        case kDefine: {
            if (list[1].isList)
                return badType();
            const std::string name = ToUpper(TextOf(list[1]));
            if (IsImmediate(name))
                return badType();
            // The old value goes before the new one is read, so a define that names itself does
            // not find its former value. If resolving a list then fails, the name stays undefined.
            defineMap.erase(name);
            std::unique_ptr<DataElement> value;
            if (list[2].isList) {
                auto resolved = std::make_unique<ListDataElement>();
                if (!ResolveDefines(static_cast<ListDataElement&>(list[2]), *resolved))
                    return false;
                value = std::move(resolved);
            } else if (DataElement* existing = FindDefine(TextOf(list[2]))) {
                // Copies the other define's present value, so redefining that one later does not
                // change this one.
                value = existing->Clone();
            } else {
                value = list[2].Clone();
            }
            defineMap[name] = std::move(value);
            return true;
        }
        // Builds a list of rectangles that stand side by side, in the four-number form
        // LayerSetImageMap takes. Left edge, top and height come from the base rectangle and each
        // width from the list; the base's own width is not used. Base 10, 5, 0, 20 with widths 8
        // and 6 gives 10, 5, 8, 20 and 18, 5, 6, 20.
        case kCreateHorzSpanRectList: {
            if (list[1].isList)
                return badType();
            const std::string name = ToUpper(TextOf(list[1]));
            std::vector<int> base;
            std::vector<int> widths;
            if (!GetIntList(list[2], base) || base.size() != 4 || !GetIntList(list[3], widths))
                return badType();
            auto rects = std::make_unique<ListDataElement>();
            // Unsigned sums: a description may add up to anything without overflow.
            uint32_t x = static_cast<uint32_t>(base[0]);
            for (int w : widths) {
                auto rect = std::make_unique<ListDataElement>();
                rect->Append(
                    std::make_unique<SingleDataElement>(FormatString("%d", static_cast<int>(x))));
                rect->Append(std::make_unique<SingleDataElement>(FormatString("%d", base[1])));
                rect->Append(std::make_unique<SingleDataElement>(FormatString("%d", w)));
                rect->Append(std::make_unique<SingleDataElement>(FormatString("%d", base[3])));
                rects->Append(std::move(rect));
                x += static_cast<uint32_t>(w);
            }
            defineMap[name] = std::move(rects);
            return true;
        }
        case kSetDefaultPointSize:
            if (!ReadInt(list[1], defaultPointSize))
                return badType();
            return true;
        // The two lists pair up by position: the first character of one is replaced by the first
        // of the other. Entries that are not exactly one character are skipped while the good ones
        // still take effect, and the type error is reported once at the end.
        case kSetCharMap: {
            std::vector<std::string> from;
            std::vector<std::string> to;
            if (!GetStringList(list[1], from) || !GetStringList(list[2], to))
                return badType();
            if (from.size() != to.size())
                return ReportError("List Size Mismatch");
            bool allGood = true;
            for (std::size_t i = 0; i < from.size(); ++i) {
                if (from[i].size() != 1 || to[i].size() != 1) {
                    allGood = false;
                    continue;
                }
                charMap[static_cast<uint8_t>(from[i][0])] = static_cast<uint8_t>(to[i][0]);
            }
            return allGood || badType();
        }
        case kCreateLayer:
            if (list[1].isList)
                return badType();
            AddLayer(ToUpper(TextOf(list[1])), nullptr);
            return true;
        // The source must already exist, and it is looked up before the new layer is added, so a
        // layer cannot be copied from the name it is about to introduce.
        case kCreateLayerFrom: {
            if (list[1].isList)
                return badType();
            const std::string name = ToUpper(TextOf(list[1]));
            FontLayerDef* source = nullptr;
            if (!FindLayer(list[2], source))
                return badType();
            AddLayer(name, source);
            return true;
        }
        // Tags are added to those the layer already has, also to ones inherited through
        // CreateLayerFrom. They are upper-cased because ImageFont stores its own tags that way and
        // compares them exactly.
        case kLayerRequireTags:
        case kLayerExcludeTags: {
            std::vector<std::string> tags;
            if (!GetStringList(list[2], tags))
                return badType();
            auto& target = command == kLayerRequireTags ? layer->requiredTags : layer->excludedTags;
            for (const std::string& tag : tags)
                target.push_back(ToUpper(tag));
            return true;
        }
        // Both numbers are read before either is stored, so a bad second one does not leave half a
        // range. Both ends belong to the range: 10 to 14 admits 10 and 14.
        case kLayerPointRange: {
            int low = 0;
            int high = 0;
            if (!ReadInt(list[2], low) || !ReadInt(list[3], high))
                return badType();
            layer->minPointSize = low;
            layer->maxPointSize = high;
            return true;
        }
        case kLayerSetPointSize:
            return ReadInt(list[2], layer->pointSize) || badType();
        case kLayerSetHeight:
            return ReadInt(list[2], layer->height) || badType();
        case kLayerSetImage: {
            std::string fileName;
            if (!GetString(list[2], fileName))
                return badType();
            const std::string path = ResolvePath(fileName, GetFolderOf(filePath));
            SharedImageHandle handle;
            // Tells whether this call brought the image into being. An image that was already
            // shared is used as it stands, and only a new one is converted to a palette.
            bool created = false;
            if (application != nullptr)
                application->AcquireSharedImage(handle, path, "", &created);
            Image* image = handle.GetImage();
            if (image == nullptr)
                return ReportError("Failed to Load Image");
            if (created) {
                if (auto* memoryImage = dynamic_cast<MemoryImage*>(image))
                    memoryImage->ConvertToPalette();
            }
            layer->image = handle;
            return true;
        }
        // Accepts just 0 and 1. The initial -1, which leaves the drawing context's mode alone,
        // cannot be set again by a command.
        case kLayerSetDrawMode: {
            int mode = 0;
            if (!ReadInt(list[2], mode) || (mode != 0 && mode != 1))
                return badType();
            layer->drawMode = mode;
            return true;
        }
        case kLayerSetColorMult:
            return ReadColour(list[2], layer->colorMult) || badType();
        case kLayerSetColorAdd:
            return ReadColour(list[2], layer->colorAdd) || badType();
        case kLayerSetAscent:
            return ReadInt(list[2], layer->ascent) || badType();
        case kLayerSetAscentPadding:
            return ReadInt(list[2], layer->ascentPadding) || badType();
        case kLayerSetLineSpacingOffset:
            return ReadInt(list[2], layer->lineSpacingOffset) || badType();
        case kLayerSetOffset: {
            std::vector<int> offset;
            if (!GetIntList(list[2], offset) || offset.size() != 2)
                return badType();
            layer->offsetX = offset[0];
            layer->offsetY = offset[1];
            return true;
        }
        case kLayerSetSpacing:
            return ReadInt(list[2], layer->spacing) || badType();
        case kLayerSetBaseOrder:
            return ReadInt(list[2], layer->baseOrder) || badType();
        // Three commands share one shape, a list of keys and a list of numbers of equal length.
        // Widths and orders take one-character keys, kerning two-character ones. A key of the
        // wrong length is skipped, the rest are applied, and the command still fails at the end.
        case kLayerSetCharWidths:
        case kLayerSetCharOrders:
        case kLayerSetKerningPairs: {
            std::vector<std::string> keys;
            std::vector<int> numbers;
            if (!GetStringList(list[2], keys) || !GetIntList(list[3], numbers))
                return badType();
            if (keys.size() != numbers.size())
                return ReportError("List Size Mismatch");
            bool allGood = true;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const std::string& key = keys[i];
                // The pair is stored with its first character, under the code of the second: AV
                // with -2 puts -2 into the kerning table of A at the entry for V.
                if (command == kLayerSetKerningPairs) {
                    if (key.size() != 2) {
                        allGood = false;
                        continue;
                    }
                    // The low 8 bits as a signed amount: 200 is stored as -56.
                    layer->glyphs[static_cast<uint8_t>(key[0])]
                        .kerning[static_cast<uint8_t>(key[1])] =
                        static_cast<int8_t>(static_cast<uint8_t>(numbers[i] & 0xFF));
                    continue;
                }
                if (key.size() != 1) {
                    allGood = false;
                    continue;
                }
                GlyphInfo& glyph = layer->glyphs[static_cast<uint8_t>(key[0])];
                if (command == kLayerSetCharWidths)
                    glyph.width = numbers[i];
                else
                    glyph.order = numbers[i];
            }
            return allGood || badType();
        }
        // Each key goes with an inner list, four numbers for a rectangle or two for an offset.
        // Only the image map needs the layer's image, because its rectangles are checked against
        // the image size; offsets may be set before the image.
        case kLayerSetImageMap:
        case kLayerSetCharOffsets: {
            std::vector<std::string> keys;
            ListDataElement items;
            if (!GetStringList(list[2], keys) || !GetList(list[3], items))
                return badType();
            if (keys.size() != items.Count())
                return ReportError("List Size Mismatch");
            Image* image = layer->image.GetImage();
            if (command == kLayerSetImageMap && image == nullptr)
                return ReportError("Layer image not set");
            const std::size_t wanted = command == kLayerSetImageMap ? 4 : 2;
            bool allGood = true;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                std::vector<int> numbers;
                if (keys[i].size() != 1 || !GetIntList(items[i], numbers) ||
                    numbers.size() != wanted) {
                    allGood = false;
                    continue;
                }
                GlyphInfo& glyph = layer->glyphs[static_cast<uint8_t>(keys[i][0])];
                if (command == kLayerSetCharOffsets) {
                    glyph.offsetX = numbers[0];
                    glyph.offsetY = numbers[1];
                    continue;
                }
                // Sums in 64 bits: a rectangle far outside must not wrap back inside.
                // A negative size would give the scaled strip a negative size later.
                const int64_t x = numbers[0];
                const int64_t y = numbers[1];
                const int64_t w = numbers[2];
                const int64_t h = numbers[3];
                // Unlike a malformed entry, which is skipped, a rectangle outside the image ends
                // the command at once, and the entries before it keep their new rectangles.
                // Touching the edge is allowed: x 90 with width 10 fits an image 100 wide.
                if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > image->Width() ||
                    y + h > image->Height())
                    return ReportError("Image rectangle out of bounds");
                glyph.sourceRect = Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
            }
            if (command == kLayerSetImageMap) {
                // Works as a running maximum that starts at 0: heights 20 and 18 with offsets 0
                // and 3 give 20, then 21. All 256 glyphs are looked at, including those set by
                // earlier maps. Offsets count as they are now, so those that should affect the
                // default height must be set before the map.
                int tallest = 0;
                for (const GlyphInfo& glyph : layer->glyphs) {
                    const int64_t bottom = int64_t(glyph.sourceRect.height) + glyph.offsetY;
                    tallest = static_cast<int>(std::clamp<int64_t>(bottom, tallest, INT32_MAX));
                }
                layer->defaultHeight = tallest;
            }
            return allGood || badType();
        }
        default:
            return ReportError("Unknown Command");
    }
}

// The image must outlive its use by the layer, which only borrows it. If the metrics file cannot
// be opened, the layer has already been added but loaded stays false, and an ImageFont then
// measures nothing and draws nothing.
bool FontData::BuildFromImage(Image* image, const std::string& metricsPath) {
    if (loaded)
        return false;
    FontLayerDef* layer = AddLayer("", nullptr);
    layer->image.AssignImage(image);
    const int imageHeight = image != nullptr ? image->Height() : 0;
    layer->defaultHeight = imageHeight;
    // Without an ascent in the metrics file the whole strip height stands above the baseline.
    layer->ascent = imageHeight;

    // On disk, not through the archives; text mode drops the carriage returns.
    std::FILE* file = Platform::Files::Open(metricsPath, "r");
    if (file == nullptr)
        return false;
    filePath = metricsPath;

    int spaceWidth = 0;
    int ascent = 0;
    // The file begins with the width of the space and the ascent. The space needs this place of
    // its own because the character read below skips white space and so can never be a space.
    const int numbers = std::fscanf(file, "%d%d", &spaceWidth, &ascent);
    if (numbers >= 1)
        layer->glyphs[static_cast<unsigned char>(' ')].width = spaceWidth;
    if (numbers >= 2)
        layer->ascent = ascent;

    int64_t x = 0;
    // Each entry is a character and its width, and the glyphs lie in the strip in the same order.
    // A 10 B 12 cuts A at x 0 with width 10 and B at x 10 with width 12, both at full image
    // height. A character with no number after it gets width 0.
    while (!std::feof(file)) {
        char name[2] = {0, 0};
        int width = 0;
        if (std::fscanf(file, "%1s%d", name, &width) < 1)
            break;
        // A negative width would give the glyph a negative rectangle.
        if (width < 0 || x + width > INT32_MAX)
            break;
        GlyphInfo& glyph = layer->glyphs[static_cast<uint8_t>(name[0])];
        glyph.sourceRect = Rect(static_cast<int>(x), 0, width, imageHeight);
        glyph.width = width;
        x += width;
    }

    // Lets a strip with one case serve both. If only a has a width, A is mapped to a, and the
    // other way round; when both or neither have one, the mapping is unchanged.
    for (int c = 'A'; c <= 'Z'; ++c) {
        const int small = c - 'A' + 'a';
        if (layer->glyphs[c].width == 0 && layer->glyphs[small].width != 0)
            charMap[c] = static_cast<uint8_t>(small);
        if (layer->glyphs[small].width == 0 && layer->glyphs[c].width != 0)
            charMap[small] = static_cast<uint8_t>(c);
    }
    // Reaching this point is enough to count as loaded, even when the entries ended early or
    // stopped at a refused width. Characters without an entry keep an empty rectangle.
    loaded = true;
    std::fclose(file);
    return true;
}

}  // namespace Tamo
