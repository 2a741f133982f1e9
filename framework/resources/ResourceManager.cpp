/*
 * Reads XML resource descriptions into image, sound and font records, loads them through the host
 * one group at a time, and hands the results out by id. Reading enters a record in the map of its
 * kind, which owns it, and in the list of its group. BeginGroupLoad goes to the start of one such
 * list, and LoadNextRecord loads one record per call from there. Releasing a group drops what its
 * records hold but keeps the records, so the group can be loaded again. Failures go to SetError,
 * which keeps the first one; the Require functions also throw.
 */
#include "framework/resources/ResourceManager.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <optional>

#include "framework/resources/ImageLib.h"
#include "framework/resources/XmlReader.h"
#include "framework/util/StringHelpers.h"

namespace Tamo {

namespace {

bool IsBlank(char c) {
    // The range from tab to carriage return also takes in newline, vertical tab and form feed, so
    // the set does not depend on the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Where the number's digits start, past leading blanks and a sign, as the C
// library's number reads skip them.
std::size_t SkipBlanksAndSign(const std::string& text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    negative = false;
    // One sign at most is taken, and blanks after it are not skipped: "- 5" leaves the index on a
    // blank, and the callers then find no digits.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    return i;
}

// "%d": leading blanks, a sign, digits; nothing when there are no digits. Too large
// a number gives the nearest int instead of undefined behaviour.
std::optional<int> ScanDecimal(const std::string& text) {
    bool negative = false;
    std::size_t i = SkipBlanksAndSign(text, negative);
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return std::nullopt;
    // The negative side reaches one further, so that "-2147483648" comes out exactly.
    const long long limit = static_cast<long long>(INT_MAX) + (negative ? 1 : 0);
    long long value = 0;
    // Clamping at each digit keeps value at or below 2^31, so the next multiplication by ten
    // cannot overflow a long long. Reading stops at the first character that is not a digit:
    // "12px" gives 12.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(limit, value * 10 + (text[i] - '0'));
    return static_cast<int>(negative ? -value : value);
}

// atoi: 0 when nothing is read.
int ReadDecimal(const std::string& text) {
    return ScanDecimal(text).value_or(0);
}

// "%x": leading blanks, a sign, an optional 0x, hexadecimal digits; saturates at
// 2^32 - 1. Nothing readable: nothing.
std::optional<uint32_t> ScanHex(const std::string& text) {
    bool negative = false;
    std::size_t i = SkipBlanksAndSign(text, negative);
    auto hexAt = [&](std::size_t at) {
        return at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]));
    };
    // The prefix is skipped only when a hexadecimal digit follows it. "0x" alone therefore reads
    // as the digit 0 and gives 0, not nothing.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexAt(i + 2))
        i += 2;
    if (!hexAt(i))
        return std::nullopt;
    uint64_t value = 0;
    for (; hexAt(i); ++i) {
        // Digits sort before letters, so the comparison with '9' tells the two apart once the
        // letter is lower case: 'f' gives 102 - 97 + 10 = 15.
        const int c = std::tolower(static_cast<unsigned char>(text[i]));
        value = std::min<uint64_t>(
            UINT32_MAX, value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10));
    }
    // As the C library does: a minus sign negates in unsigned arithmetic.
    const uint32_t result = static_cast<uint32_t>(value);
    // "-1" gives 0xFFFFFFFF.
    return negative ? 0u - result : result;
}

// "%lf": nothing readable, nothing; out-of-range values are strtod's.
std::optional<double> ScanDouble(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod leaves end at the start when it converted nothing, which tells unreadable text from a
    // real 0.
    if (end == start)
        return std::nullopt;
    return value;
}

// Null when the attribute is absent. The pointer leads into the element's own attributes, so it
// must not be used after the next ReadElement into the same element.
const std::string* FindAttribute(const XmlElement& element, const char* name) {
    auto it = element.attributes.find(name);
    return it == element.attributes.end() ? nullptr : &it->second;
}

bool HasAttribute(const XmlElement& element, const char* name) {
    return element.attributes.count(name) != 0;
}

// The compose colour is process-wide and the application's own picture loads read
// it too, so it is set only for the shared-picture lookup and put back on every
// path out of it.
class AlphaComposeColorGuard {
public:
    // Exchanging stores the new colour and fetches the old one in one step.
    explicit AlphaComposeColorGuard(uint32_t color)
        : previous(gAlphaComposeColor.exchange(color)) {}
    ~AlphaComposeColorGuard() { gAlphaComposeColor.store(previous); }
    AlphaComposeColorGuard(const AlphaComposeColorGuard&) = delete;
    AlphaComposeColorGuard& operator=(const AlphaComposeColorGuard&) = delete;

private:
    uint32_t previous;
};

}  // namespace

// Nothing in the manager is locked, so a second thread entering while one is inside
// an operation is a fault of the caller; debug builds stop there.
class ResourceManager::UseCheck {
public:
    explicit UseCheck(ResourceManager& manager) : manager(manager) {
        // The default thread id stands for "nobody inside". When the exchange fails, expected
        // receives the id of the thread that is inside; if that is this thread, the call is a
        // nested one, as when LoadWholeGroup calls BeginGroupLoad, and is allowed.
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id expected{};
        if (!manager.user.compare_exchange_strong(expected, self))
            assert(expected == self && "a resource manager is used by two threads at once");
        ++manager.userDepth;
    }
    ~UseCheck() {
        // Only the outermost check gives the manager up; clearing the owner in a nested one would
        // let a second thread in while the outer operation still runs.
        if (--manager.userDepth == 0)
            manager.user.store(std::thread::id{});
    }
    UseCheck(const UseCheck&) = delete;
    UseCheck& operator=(const UseCheck&) = delete;

private:
    ResourceManager& manager;
};

// The id goes back to -1, the value LoadNextRecord takes as not loaded, so a second call does
// nothing and a later group load fetches the sound again.
void ResourceManager::SoundRes::DeleteResource() {
    if (soundId >= 0 && host != nullptr)
        host->UnloadSound(soundId);
    soundId = -1;
}

void ResourceManager::FontRes::DeleteResource() {
    // The font borrows the strip picture: it goes first.
    font.reset();
    image.reset();
}

// The list position has no meaning until BeginGroupLoad sets it. Reading a description changes the
// current group but not the position, so BeginGroupLoad must come before LoadNextRecord.
ResourceManager::ResourceManager(ResourceHost* resourceHost)
    : host(resourceHost), currentResGroupPosition() {}

ResourceManager::~ResourceManager() {
    // The maps own their records; a record is in one map and in one group list.
    for (ResMap* map : {&imageMap, &soundMap, &fontMap}) {
        for (auto& [id, record] : *map) {
            // Loaded sounds are unloaded through the host here, so the host must outlive the
            // manager.
            record->DeleteResource();
            delete record;
        }
        map->clear();
    }
}

// Keeps the first error and ignores later ones until ClearError, since what follows a failure is
// often only its consequence. The result is always false, so that callers can return it directly.
bool ResourceManager::SetError(const std::string& text) {
    if (!hadError) {
        hadError = true;
        errorText = text;
        if (xmlReader != nullptr) {
            if (xmlReader->LineNumber() > 0)
                errorText += " on Line " + std::to_string(xmlReader->LineNumber());
            if (!xmlReader->SourceName().empty())
                errorText += " in File '" + xmlReader->SourceName() + "'";
        }
    }
    return false;
}

void ResourceManager::ClearError() {
    errorText.clear();
    hadError = false;
}

// Splits at commas and keeps empty places as 0: "10,20,,5" gives 10, 20, 0, 5. Empty text gives a
// list with a single 0, so the list is not empty afterwards.
void ResourceManager::ReadIntList(std::vector<int>& list, const std::string& text) {
    list.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        list.push_back(ReadDecimal(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

// ---- Reading ----

bool ResourceManager::ReadResourceAttributes(XmlElement& element, BaseRes* res, ResMap& map) {
    // StartRecord reads this flag to tell a repeated id from the other failures, so it must be
    // reset for each element.
    hadAlreadyDefinedError = false;
    const std::string* path = FindAttribute(element, "path");
    if (path == nullptr || path->empty())
        return SetError("No path specified.");

    res->xmlAttributes = element.attributes;
    // A path that starts with '!' is not a file below the default folder, so it is kept as
    // written. "!program" marks a resource the program supplies itself, which LoadNextRecord
    // passes over.
    if ((*path)[0] == '!') {
        res->path = *path;
        res->fromProgram = *path == "!program";
    } else {
        res->path = defaultPath + *path;
    }
    const std::string* id = FindAttribute(element, "id");
    // With the prefix "IMG_" and the id "LOGO" the record is found as "IMG_LOGO". Without an id
    // attribute the base name of the path takes its place.
    res->id = defaultIdPrefix + (id != nullptr ? *id : GetFileBaseName(res->path));
    res->resGroup = currentGroup;

    // An id that is already there leaves the map unchanged. The new record is then in neither the
    // map nor a group list, and the caller still owns it.
    auto [it, isNew] = map.try_emplace(res->id, res);
    if (!isNew) {
        hadAlreadyDefinedError = true;
        return SetError("Resource already defined.");
    }
    if (currentResGroup != nullptr)
        currentResGroup->push_back(res);
    return true;
}

template <typename Res>
Res* ResourceManager::AdoptDefinition(Res* fresh, ResMap& map) {
    // The second element replaces the first one's path and attributes; what the
    // first one's attributes set goes back to its defaults, so attributes that are
    // only looked at for being present do not linger.
    Res* existing = static_cast<Res*>(map[fresh->id]);
    // Group and list membership are not copied: a record defined again inside another group stays
    // in the group that defined it first.
    existing->path = fresh->path;
    existing->xmlAttributes = fresh->xmlAttributes;
    existing->fromProgram = fresh->fromProgram;
    static_cast<typename Res::Definition&>(*existing) = typename Res::Definition{};
    // The new record was not entered anywhere, so nothing else refers to it.
    delete fresh;
    return existing;
}

template <typename Res>
bool ResourceManager::StartRecord(XmlElement& element, Res*& res, ResMap& map) {
    // After true, the map owns the record and res points to it, whether it is the new one or the
    // earlier one brought up to date. After false, the new record is deleted and res is null.
    if (ReadResourceAttributes(element, res, map))
        return true;
    if (!(hadAlreadyDefinedError && allowAlreadyDefinedResources)) {
        delete res;
        res = nullptr;
        return false;
    }
    // The permitted repeat has already been recorded as an error. Left in place, it would hide the
    // next real error, because SetError keeps the first.
    ClearError();
    res = AdoptDefinition(res, map);
    return true;
}

bool ResourceManager::ReadSoundElement(XmlElement& element) {
    auto* res = new SoundRes(host);
    if (!StartRecord(element, res, soundMap))
        return false;
    // A value that cannot be read leaves the default in place, as if the attribute were absent;
    // the same holds for pan.
    if (const std::string* volume = FindAttribute(element, "volume"))
        res->volume = ScanDouble(*volume).value_or(res->volume);
    if (const std::string* pan = FindAttribute(element, "pan"))
        res->pan = ScanDecimal(*pan).value_or(res->pan);
    return true;
}

bool ResourceManager::ReadImageElement(XmlElement& element) {
    auto* res = new ImageRes;
    if (!StartRecord(element, res, imageMap))
        return false;

    // These switches count by being present, whatever their value: nopal="0" still turns the
    // palette off.
    res->palletize = !HasAttribute(element, "nopal");
    res->a4r4g4b4 = HasAttribute(element, "a4r4g4b4");
    res->a8r8g8b8 = HasAttribute(element, "a8r8g8b8");
    res->ddSurface = HasAttribute(element, "ddsurface");
    res->minSubdivide = HasAttribute(element, "minsubdivide");
    if (HasAttribute(element, "nobits")) {
        res->releasePixels = true;
    } else {
        // The display mode is asked for now, when the element is read, and not again when the
        // picture is loaded. Without a host the display counts as 2-D, so nobits2d applies.
        const bool uses3D = host != nullptr && host->Uses3D();
        res->releasePixels = (HasAttribute(element, "nobits3d") && uses3D) ||
                             (HasAttribute(element, "nobits2d") && !uses3D);
    }
    res->noAlpha = HasAttribute(element, "noalpha");
    if (const std::string* alpha = FindAttribute(element, "alphaimage"))
        res->alphaImage = defaultPath + *alpha;
    if (const std::string* color = FindAttribute(element, "alphacolor"))
        res->alphaColor = ScanHex(*color).value_or(res->alphaColor);
    if (const std::string* variant = FindAttribute(element, "variant"))
        res->variant = *variant;
    if (const std::string* grid = FindAttribute(element, "alphagrid"))
        res->alphaGridImage = defaultPath + *grid;
    // A grid of no rows or columns would have no cels at all (and divide by zero
    // when the grid's alpha is merged): it is one row or column.
    if (const std::string* rows = FindAttribute(element, "rows"))
        res->rows = std::max(1, ReadDecimal(*rows));
    if (const std::string* cols = FindAttribute(element, "cols"))
        res->cols = std::max(1, ReadDecimal(*cols));

    ResourceAnimation& animation = res->animation;
    if (const std::string* anim = FindAttribute(element, "anim")) {
        static const char* const kKinds[] = {"none", "once", "pingpong", "loop"};
        const std::string kind = ToLower(*anim);
        auto found = std::find(std::begin(kKinds), std::end(kKinds), kind);
        // By now the map owns the record, so a failure here leaves it there for the destructor to
        // delete.
        if (found == std::end(kKinds))
            return SetError("Invalid animation type.");
        // The position in the table is the kind number, so the order of the names must match the
        // numbering in ResourceAnimation.
        animation.kind = static_cast<int>(found - std::begin(kKinds));
    }
    // Without an animation the timing and frame attributes are not looked at.
    if (animation.kind == 0)
        return true;
    if (const std::string* delay = FindAttribute(element, "framedelay"))
        animation.frameDelay = ReadDecimal(*delay);
    if (const std::string* delay = FindAttribute(element, "begindelay"))
        animation.beginDelay = ReadDecimal(*delay);
    if (const std::string* delay = FindAttribute(element, "enddelay"))
        animation.endDelay = ReadDecimal(*delay);
    if (const std::string* list = FindAttribute(element, "perframedelay"))
        ReadIntList(animation.perFrameDelays, *list);
    if (const std::string* list = FindAttribute(element, "framemap"))
        ReadIntList(animation.frameMap, *list);
    // The longer side of the grid gives the count: 1 row by 8 columns and 4 rows by 8 columns both
    // give 8.
    animation.cels = std::max(res->rows, res->cols);
    return true;
}

bool ResourceManager::ReadFontElement(XmlElement& element) {
    auto* res = new FontRes;
    if (!StartRecord(element, res, fontMap))
        return false;

    // Unlike an Image element's alpha pictures, this path is taken as written, without the default
    // folder.
    if (const std::string* image = FindAttribute(element, "image"))
        res->imagePath = *image;
    if (const std::string* tags = FindAttribute(element, "tags"))
        res->tags = *tags;
    // A path such as "!sys:Face" names a system font; the five characters of the mark are cut off
    // and "Face" stays as the path. A "!ref:" path passes through here unchanged and is resolved
    // when the font is loaded.
    if (res->path.compare(0, 5, "!sys:") != 0) {
        res->sysFont = false;
        return true;
    }
    res->sysFont = true;
    res->path = res->path.substr(5);
    const std::string* size = FindAttribute(element, "size");
    res->size = size != nullptr ? ReadDecimal(*size) : 0;
    // A missing or unreadable size has become 0 and is refused here together with negative ones.
    if (res->size < 1)
        return SetError("SysFont needs point size");
    res->bold = HasAttribute(element, "bold");
    res->italic = HasAttribute(element, "italic");
    res->shadow = HasAttribute(element, "shadow");
    res->underline = HasAttribute(element, "underline");
    return true;
}

// The defaults apply to elements read after this one. They are not reset at the end of a group or
// a description, so they carry over until another SetDefaults replaces them.
bool ResourceManager::ReadDefaultsElement(XmlElement& element) {
    if (const std::string* path = FindAttribute(element, "path"))
        defaultPath = StripTrailingSeparator(*path) + "/";
    if (const std::string* prefix = FindAttribute(element, "idprefix"))
        defaultIdPrefix = StripTrailingSeparator(*prefix);
    return true;
}

// Reads the contents of one Group, up to and including its end tag. A false result without a
// recorded error means the input ended or the reader failed; ReadDescription then supplies the
// message.
bool ResourceManager::ReadGroupElements() {
    XmlElement element;
    while (xmlReader != nullptr && xmlReader->ReadElement(element)) {
        switch (element.kind) {
            case XmlElement::XMLKIND_START: {
                bool read = false;
                if (element.value == "Image")
                    read = ReadImageElement(element);
                else if (element.value == "Sound")
                    read = ReadSoundElement(element);
                else if (element.value == "Font")
                    read = ReadFontElement(element);
                else if (element.value == "SetDefaults")
                    read = ReadDefaultsElement(element);
                else
                    return SetError("Invalid Section '" + element.value + "'");
                if (!read)
                    return false;
                // The end tag must follow its start tag directly: text, a nested element or even a
                // comment between them is refused.
                if (!xmlReader->ReadElement(element))
                    return false;
                if (element.kind != XmlElement::XMLKIND_END)
                    return SetError("Unexpected element found.");
                break;
            }
            case XmlElement::XMLKIND_TEXT:
                return SetError("Element Not Expected '" + element.value + "'");
            // The end tags of the resource elements were taken above, so this one closes the
            // group.
            case XmlElement::XMLKIND_END:
                return true;
            // Comments and processing instructions between elements are passed over.
            default:
                break;
        }
    }
    return false;
}

bool ResourceManager::ReadDescriptionFile(const std::string& path) {
    UseCheck use(*this);
    XmlReader reader;
    // No reader is current yet, so this error gets no line or file ending; the path is part of the
    // message instead.
    if (!reader.OpenFile(path))
        return SetError("Failed to open description: " + path);
    return ReadDescription(reader);
}

bool ResourceManager::ReadDescriptionString(const std::string& text, const std::string& name) {
    UseCheck use(*this);
    XmlReader reader;
    reader.OpenString(text, name);
    return ReadDescription(reader);
}

bool ResourceManager::ReadDescription(XmlReader& reader) {
    xmlReader = &reader;
    bool inRoot = false;
    bool rootDone = false;
    bool ok = true;
    XmlElement element;
    // The reader's own failure, or the end of input where more was due.
    auto inputFailed = [&] {
        return SetError(reader.HasFailed() ? reader.GetErrorText() : "Unexpected End of File");
    };
    for (;;) {
        // Running out of input is the normal way to finish, but only once the root has been closed
        // and the reader reports no failure.
        if (!reader.ReadElement(element)) {
            if (reader.HasFailed() || !rootDone)
                ok = inputFailed();
            break;
        }
        if (element.kind == XmlElement::XMLKIND_INSTRUCTION ||
            element.kind == XmlElement::XMLKIND_COMMENT)
            continue;
        if (element.kind == XmlElement::XMLKIND_TEXT) {
            ok = SetError("Element Not Expected '" + element.value + "'");
            break;
        }
        // ReadGroupElements takes the end tag of each group it reads to the end, so the root's is
        // the one that arrives here.
        if (element.kind == XmlElement::XMLKIND_END) {
            // The reader has matched it with the open root.
            inRoot = false;
            rootDone = true;
            continue;
        }
        if (!inRoot) {
            // There is one root: a second one after the first has closed is refused like a wrong
            // name.
            if (rootDone || element.value != "ResourceDescription") {
                ok = SetError("Invalid Section '" + element.value + "'");
                break;
            }
            inRoot = true;
            continue;
        }
        if (element.value != "Group") {
            ok = SetError("Invalid Section '" + element.value + "'");
            break;
        }
        const std::string* name = FindAttribute(element, "name");
        if (name == nullptr || name->empty()) {
            ok = SetError("No group name specified.");
            break;
        }
        currentGroup = *name;
        // A group name met again continues the existing list, so a group can be spread over
        // several Group elements or descriptions.
        currentResGroup = &resGroupMap[currentGroup];
        if (!ReadGroupElements()) {
            ok = hadError ? false : inputFailed();
            break;
        }
    }
    // The reader belongs to the calling function and is about to go. A pointer left behind would
    // have SetError ask a dead reader for its line.
    xmlReader = nullptr;
    reader.Close();
    return ok;
}

// ---- Loading ----

void ResourceManager::BeginGroupLoad(const std::string& group) {
    UseCheck use(*this);
    ClearError();
    currentGroup = group;
    // An unknown name creates an empty group here. Loading it is not an error: there is simply
    // nothing to load.
    currentResGroup = &resGroupMap[group];
    currentResGroupPosition = currentResGroup->begin();
}

// Loads at most one record per call, so that a caller can do other work in between. False means
// either that the group is finished or that a load failed; hadError tells which.
bool ResourceManager::LoadNextRecord() {
    UseCheck use(*this);
    if (hadError || currentResGroup == nullptr)
        return false;
    while (currentResGroupPosition != currentResGroup->end()) {
        // The position moves on before the load, so it is already past this record whatever the
        // result. A new BeginGroupLoad starts over, and records that already hold their resource
        // are then skipped.
        BaseRes* res = *currentResGroupPosition++;
        if (res->fromProgram)
            continue;
        switch (res->type) {
            case ResType_Image: {
                auto* image = static_cast<ImageRes*>(res);
                if (image->image == nullptr)
                    return LoadImageRecord(image);
                break;
            }
            case ResType_Sound: {
                auto* sound = static_cast<SoundRes*>(res);
                if (sound->soundId == -1)
                    return LoadSoundRecord(sound);
                break;
            }
            case ResType_Font: {
                auto* font = static_cast<FontRes*>(res);
                if (font->font == nullptr)
                    return LoadFontRecord(font);
                break;
            }
        }
    }
    return false;
}

bool ResourceManager::LoadWholeGroup(const std::string& group) {
    UseCheck use(*this);
    ClearError();
    BeginGroupLoad(group);
    while (LoadNextRecord()) {
    }
    if (hadError)
        return false;
    // Entered only after every load succeeded. Stepping through a group with LoadNextRecord does
    // not mark it as loaded.
    loadedGroups.insert(group);
    return true;
}

// Called as the last step of each kind of load, when the record already holds its resource.
void ResourceManager::RecordLoadedHook(BaseRes*) {}

bool ResourceManager::LoadImageRecord(ImageRes* res) {
    if (host == nullptr)
        return SetError(FormatString("Failed to load image: %s", res->path.c_str()));
    bool created = false;
    std::unique_ptr<ResourceImage> image;
    {
        AlphaComposeColorGuard color(res->alphaColor);
        image = host->AcquireResourceImage(res->path, res->variant, created);
    }
    if (image == nullptr)
        return SetError(FormatString("Failed to load image: %s", res->path.c_str()));
    // The picture may be shared with other users, so the alpha is merged only by the call that
    // loaded it. This has to come before the set-up, which scans the alpha and may let go of the
    // pixels.
    if (created) {
        if (!res->alphaImage.empty() && !MergeAlphaImage(*image, res))
            return false;
        if (!res->alphaGridImage.empty() && !MergeAlphaGrid(res, *image))
            return false;
    }

    ResourceImageSetup setup;
    setup.releasePixels = res->releasePixels;
    setup.ddSurface = res->ddSurface;
    setup.palettize = res->palletize;
    // The bits add up: a8r8g8b8 together with minsubdivide gives 9.
    setup.flags = (res->a4r4g4b4 ? 4 : 0) | (res->a8r8g8b8 ? 8 : 0) | (res->minSubdivide ? 1 : 0);
    setup.rows = res->rows;
    setup.cols = res->cols;
    setup.animation = res->animation.kind != 0 ? &res->animation : nullptr;
    host->SetUpResourceImage(*image, setup);
    res->image = std::move(image);
    RecordLoadedHook(res);
    return true;
}

bool ResourceManager::MergeAlphaImage(ResourceImage& image, ImageRes* res) {
    std::unique_ptr<ImageLib::Image> alpha =
        ImageLib::LoadImageFile(res->alphaImage, true, nullptr);
    if (alpha == nullptr)
        return SetError(FormatString("Failed to load image: %s", res->alphaImage.c_str()));
    uint32_t* bits = image.Pixels();
    // The merge uses one count for both pixel arrays, so a mask of another size would be read past
    // its end. A picture without pixels in memory is reported with the same message.
    if (alpha->PixelWidth() != image.Width() || alpha->PixelHeight() != image.Height() ||
        bits == nullptr)
        return SetError(FormatString("AlphaImage size mismatch between %s and %s",
                                     res->path.c_str(), res->alphaImage.c_str()));
    ImageLib::TakeAlphaFromBlue(bits, alpha->PixelData(),
                                static_cast<std::size_t>(image.Width()) * image.Height());
    image.MarkPixelsChanged();
    return true;
}

// The grid picture covers a single cel, and its alpha is applied to every cel of the strip in
// turn.
bool ResourceManager::MergeAlphaGrid(ImageRes* res, ResourceImage& image) {
    std::unique_ptr<ImageLib::Image> grid =
        ImageLib::LoadImageFile(res->alphaGridImage, true, nullptr);
    if (grid == nullptr)
        return SetError(FormatString("Failed to load image: %s", res->alphaGridImage.c_str()));
    // Rows and columns are at least 1 once read.
    const int celWidth = image.Width() / res->cols;
    const int celHeight = image.Height() / res->rows;
    uint32_t* bits = image.Pixels();
    if (grid->PixelWidth() != celWidth || grid->PixelHeight() != celHeight || bits == nullptr)
        return SetError(FormatString("GridAlphaImage size mismatch between %s and %s",
                                     res->path.c_str(), res->alphaGridImage.c_str()));
    const uint32_t* gridBits = grid->PixelData();
    const int width = image.Width();
    for (int row = 0; row < res->rows; ++row)
        for (int col = 0; col < res->cols; ++col)
            for (int y = 0; y < celHeight; ++y) {
                uint32_t* line = bits + static_cast<std::size_t>(row * celHeight + y) * width +
                                 static_cast<std::size_t>(col) * celWidth;
                ImageLib::TakeAlphaFromBlue(line, gridBits + static_cast<std::size_t>(y) * celWidth,
                                            static_cast<std::size_t>(celWidth));
            }
    image.MarkPixelsChanged();
    return true;
}

bool ResourceManager::LoadSoundRecord(SoundRes* res) {
    const int id = host != nullptr ? host->FindVacantSoundId() : -1;
    if (id < 0)
        return SetError("Out of free sound ids");
    if (!host->LoadSoundFile(id, res->path))
        return SetError(FormatString("Failed to load sound: %s", res->path.c_str()));
    // A negative volume stands for none given, so the host is not told; 0 is passed on as a real
    // volume.
    if (res->volume >= 0)
        host->SetSoundVolumeFactor(id, res->volume);
    if (res->pan != 0)
        host->SetSoundPanOffset(id, res->pan);
    // Stored last, so that a failed load leaves the record marked as not loaded.
    res->soundId = id;
    RecordLoadedHook(res);
    return true;
}

bool ResourceManager::LoadFontRecord(FontRes* res) {
    if (host == nullptr)
        return SetError(FormatString("Failed to load font: %s", res->path.c_str()));
    std::unique_ptr<ResourceFont> font;
    if (res->sysFont) {
        // Windows 9x could not draw these fonts bold; there the text is drawn twice.
        const bool doubleDraw = res->bold && IsWindows9x();
        // For a system font the path holds the face name. Bold and double drawing are not both
        // asked for.
        font = host->MakeSystemFont(res->path, res->size, res->bold && !doubleDraw, res->italic,
                                    res->underline, doubleDraw, res->shadow);
    } else if (!res->imagePath.empty()) {
        // The record keeps the picture, because the font made from it below only borrows it.
        res->image = host->LoadResourceImage(res->imagePath);
        if (res->image == nullptr)
            return SetError(FormatString("Failed to load image: %s", res->imagePath.c_str()));
        font = host->MakeStripFont(*res->image, res->path);
    } else if (res->path.compare(0, 5, "!ref:") == 0) {
        const std::string refId = res->path.substr(5);
        // The referenced font must have been loaded already, from an earlier place in this group
        // or from another group; it is not loaded on demand. A referenced system font gives no
        // duplicate and fails in the check below.
        ResourceFont* referenced = FindLoadedFont(refId);
        if (referenced == nullptr)
            return SetError("Ref font not found: " + refId);
        font = referenced->Duplicate();
    } else {
        font = host->ReadDescribedFont(res->path);
    }

    if (font == nullptr || (font->IsImageFont() && !font->IsLoaded()))
        return SetError(FormatString("Failed to load font: %s", res->path.c_str()));
    if (font->IsImageFont() && !res->tags.empty()) {
        const std::string separators = ", \r\n\t";
        std::size_t start = 0;
        // Runs of separators count as one, so no empty tags arise: "big, red" adds "big" and
        // "red". After the last tag start becomes npos, and the next search ends the loop.
        while ((start = res->tags.find_first_not_of(separators, start)) != std::string::npos) {
            const std::size_t end = res->tags.find_first_of(separators, start);
            font->AddTag(res->tags.substr(start, end == std::string::npos ? end : end - start));
            start = end;
        }
        font->EnsureActiveLayers();
    }
    res->font = std::move(font);
    RecordLoadedHook(res);
    return true;
}

// ---- Releasing and lookups ----

void ResourceManager::ReleaseGroupInMap(ResMap& map, const std::string& group) {
    // An empty group name matches every record. The records themselves stay in the map with their
    // attributes, ready for another load.
    for (auto& [id, res] : map)
        if (group.empty() || res->resGroup == group)
            res->DeleteResource();
}

int ResourceManager::ReleaseGroup(const std::string& group) {
    UseCheck use(*this);
    ReleaseGroupInMap(imageMap, group);
    ReleaseGroupInMap(soundMap, group);
    ReleaseGroupInMap(fontMap, group);
    // 1 when the group had been marked by LoadWholeGroup, otherwise 0; the resources are dropped
    // in both cases.
    return static_cast<int>(loadedGroups.erase(group));
}

std::unique_ptr<ResourceImage> ResourceManager::RequireImage(const std::string& id) {
    UseCheck use(*this);
    auto it = imageMap.find(id);
    if (it != imageMap.end()) {
        auto* res = static_cast<ImageRes*>(it->second);
        // The caller gets a hold of its own, which does not depend on the record keeping its
        // picture after a ReleaseGroup.
        if (res->image != nullptr)
            return res->image->Share();
        // A picture the program should supply may be absent when that is allowed, so callers must
        // then expect null. A file record that is known but not loaded is treated like an unknown
        // id and throws.
        if (res->fromProgram && allowMissingProgramResources)
            return nullptr;
    }
    const std::string text = FormatString("Image resource not found: %s", id.c_str());
    // The error is recorded as well as thrown, so after catching the exception LoadNextRecord
    // returns false until the error is cleared.
    SetError(text);
    throw ResourceManagerException(text);
}

int ResourceManager::RequireSound(const std::string& id) {
    UseCheck use(*this);
    auto it = soundMap.find(id);
    if (it != soundMap.end()) {
        auto* res = static_cast<SoundRes*>(it->second);
        // Where a missing program sound is allowed, the result is the negative id of an unloaded
        // slot, so it must be checked before use.
        if (res->soundId >= 0 || (res->fromProgram && allowMissingProgramResources))
            return res->soundId;
    }
    const std::string text = FormatString("Sound resource not found: %s", id.c_str());
    SetError(text);
    throw ResourceManagerException(text);
}

ResourceFont* ResourceManager::RequireFont(const std::string& id) {
    UseCheck use(*this);
    auto it = fontMap.find(id);
    if (it != fontMap.end()) {
        auto* res = static_cast<FontRes*>(it->second);
        // The font stays the record's own: the pointer ends with the next release of its group and
        // must not be deleted by the caller. It is null for a permitted missing program font.
        if (res->font != nullptr || (res->fromProgram && allowMissingProgramResources))
            return res->font.get();
    }
    const std::string text = FormatString("Font resource not found: %s", id.c_str());
    SetError(text);
    throw ResourceManagerException(text);
}

// Null both for an unknown id and for a font not loaded yet. Unlike RequireFont it records no
// error and does not throw, which leaves the message to LoadFontRecord.
ResourceFont* ResourceManager::FindLoadedFont(const std::string& id) {
    auto it = fontMap.find(id);
    if (it == fontMap.end())
        return nullptr;
    return static_cast<FontRes*>(it->second)->font.get();
}

}  // namespace Tamo
