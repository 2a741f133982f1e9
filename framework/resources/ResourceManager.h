#pragma once
// The catalogue of named resources. Resource descriptions ("Image", "Sound", "Font"
// and "SetDefaults" elements inside named groups) are read into one record per
// resource, keyed by id; a whole group is loaded or released at a time. Pictures,
// sounds and fonts are made by the host (the application), so the catalogue itself
// knows nothing of graphics or sound.
//
// One thread at a time uses a manager: the records, the group position and the error
// state are not locked. Debug builds assert it.
#include <atomic>
#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/resources/ResourceHost.h"

namespace Tamo {

class XmlReader;
struct XmlElement;

class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string text) : text(std::move(text)) {}
    const char* what() const noexcept override { return text.c_str(); }

    std::string text;
};

class ResourceManager {
public:
    enum ResType : int { ResType_Image = 0, ResType_Sound = 1, ResType_Font = 2 };

    // One described resource.
    struct BaseRes {
        ResType type = ResType_Image;
        std::string id;
        std::string resGroup;
        std::string path;
        std::map<std::string, std::string> xmlAttributes;
        bool fromProgram = false;

        virtual ~BaseRes() = default;
        // Releases what the record loaded.
        virtual void DeleteResource() {}
    };

    // What an Image element's attributes set; a redefinition starts again from
    // these defaults.
    struct ImageDefinition {
        std::string alphaImage;
        std::string alphaGridImage;
        std::string variant;
        bool noAlpha = false;
        bool palletize = true;
        bool a4r4g4b4 = false;
        bool a8r8g8b8 = false;
        bool ddSurface = false;
        bool releasePixels = false;
        bool minSubdivide = false;
        int rows = 1;
        int cols = 1;
        uint32_t alphaColor = 0xFFFFFF;
        ResourceAnimation animation;
    };
    struct ImageRes : BaseRes, ImageDefinition {
        using Definition = ImageDefinition;
        ImageRes() { type = ResType_Image; }
        std::unique_ptr<ResourceImage> image;
        void DeleteResource() override { image.reset(); }
    };

    struct SoundDefinition {
        double volume = -1.0;
        int pan = 0;
    };
    struct SoundRes : BaseRes, SoundDefinition {
        using Definition = SoundDefinition;
        explicit SoundRes(ResourceHost* host) : host(host) { type = ResType_Sound; }
        // -1 while not loaded.
        int soundId = -1;
        ResourceHost* host = nullptr;
        void DeleteResource() override;
    };

    struct FontDefinition {
        std::string imagePath;
        std::string tags;
        bool sysFont = false;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool shadow = false;
        int size = 0;
    };
    struct FontRes : BaseRes, FontDefinition {
        using Definition = FontDefinition;
        FontRes() { type = ResType_Font; }
        std::unique_ptr<ResourceFont> font;
        // The strip picture of a strip font; the font borrows it.
        std::unique_ptr<ResourceImage> image;
        void DeleteResource() override;
    };

    using ResMap = std::map<std::string, BaseRes*>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList>;

    explicit ResourceManager(ResourceHost* host);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The overridable operations, in their fixed order.
    virtual bool ReadResourceAttributes(XmlElement& element, BaseRes* res, ResMap& map);
    virtual bool ReadSoundElement(XmlElement& element);
    virtual bool ReadImageElement(XmlElement& element);
    virtual bool ReadFontElement(XmlElement& element);
    // Always true.
    virtual bool ReadDefaultsElement(XmlElement& element);
    // Reads up to the current group's end; the reader is attached and the group's
    // list selected.
    virtual bool ReadGroupElements();
    // The number of loaded-group entries removed (0 or 1).
    virtual int ReleaseGroup(const std::string& group);
    // Every record of the group, or of every group when group is empty.
    virtual void ReleaseGroupInMap(ResMap& map, const std::string& group);
    virtual bool LoadImageRecord(ImageRes* res);
    virtual bool LoadFontRecord(FontRes* res);
    virtual bool LoadSoundRecord(SoundRes* res);
    // Releases and deletes every record: images, then sounds, then fonts.
    virtual ~ResourceManager();
    virtual bool LoadNextRecord();
    virtual void RecordLoadedHook(BaseRes* res);
    virtual void BeginGroupLoad(const std::string& group);
    virtual bool LoadWholeGroup(const std::string& group);
    // A new hold on the image; empty for a from-program record that is not loaded
    // while missing program resources are allowed. Throws ResourceManagerException.
    virtual std::unique_ptr<ResourceImage> RequireImage(const std::string& id);
    // -1 allowed only under the same from-program rule.
    virtual int RequireSound(const std::string& id);
    // Null allowed only under the same from-program rule. The manager keeps the font.
    virtual ResourceFont* RequireFont(const std::string& id);

    // Reads a whole description: one "ResourceDescription" root holding "Group"
    // elements. The file is opened through the archives, so it may be an archive
    // entry or a disk file. False with the error recorded.
    bool ReadDescriptionFile(const std::string& path);
    // The same from a text in memory, reported under name.
    bool ReadDescriptionString(const std::string& text, const std::string& name);

    const std::string& GetErrorText() const { return errorText; }
    bool HadError() const { return hadError; }
    // Only the first error counts; the reader's line and file are appended. Always
    // false, so callers can return it.
    bool SetError(const std::string& text);

    // An empty text gives one 0.
    static void ReadIntList(std::vector<int>& list, const std::string& text);
    // Null when there is no such record or it is not loaded.
    ResourceFont* FindLoadedFont(const std::string& id);
    bool MergeAlphaImage(ResourceImage& image, ImageRes* res);
    bool MergeAlphaGrid(ImageRes* res, ResourceImage& image);

    void SetAllowMissingProgramResources(bool allow) { allowMissingProgramResources = allow; }
    void SetAllowRedefinition(bool allow) { allowAlreadyDefinedResources = allow; }

    ResourceHost* Host() const { return host; }

    std::set<std::string> loadedGroups;
    ResMap imageMap;
    ResMap soundMap;
    ResMap fontMap;
    XmlReader* xmlReader = nullptr;
    std::string errorText;
    bool hadError = false;
    ResourceHost* host = nullptr;
    std::string currentGroup;
    std::string defaultPath;
    std::string defaultIdPrefix;
    bool allowMissingProgramResources = false;
    bool allowAlreadyDefinedResources = false;
    bool hadAlreadyDefinedError = false;
    ResGroupMap resGroupMap;
    ResList* currentResGroup = nullptr;
    ResList::iterator currentResGroupPosition;

private:
    class UseCheck;
    bool ReadDescription(XmlReader& reader);
    // ReadResourceAttributes for a new record; an allowed redefinition goes on
    // with the record already defined (res then points to it).
    template <typename Res>
    bool StartRecord(XmlElement& element, Res*& res, ResMap& map);
    template <typename Res>
    Res* AdoptDefinition(Res* fresh, ResMap& map);
    void ClearError();

    // The thread inside an operation and how deep, for the one-thread check.
    std::atomic<std::thread::id> user{};
    int userDepth = 0;
};

}  // namespace Tamo
