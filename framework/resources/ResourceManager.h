#pragma once
// The catalogue of named resources: images, sounds and fonts described in resource
// groups, loaded and released a group at a time.
//
// For now it only holds its (empty) catalogue and error state: no description is
// read and nothing is loaded.
#include <list>
#include <map>
#include <set>
#include <string>

namespace Tamo {

class TamoAppBase;
class XmlReader;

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

    using ResMap = std::map<std::string, BaseRes*>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList>;

    explicit ResourceManager(TamoAppBase* application);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    const std::string& GetErrorText() const { return errorText; }
    bool HadError() const { return hadError; }
    // Records the error; always false, so callers can return it.
    bool SetError(const std::string& text);

    TamoAppBase* Application() const { return application; }

    std::set<std::string> loadedGroups;
    ResMap imageMap;
    ResMap soundMap;
    ResMap fontMap;
    XmlReader* xmlReader = nullptr;
    std::string errorText;
    bool hadError = false;
    TamoAppBase* application = nullptr;
    std::string currentGroup;
    std::string defaultPath;
    std::string defaultIdPrefix;
    bool allowMissingProgramResources = false;
    bool allowAlreadyDefinedResources = false;
    bool hadAlreadyDefinedError = false;
    ResGroupMap resGroupMap;
    ResList* currentResGroup = nullptr;
    ResList::iterator currentResGroupPosition;
};

}  // namespace Tamo
