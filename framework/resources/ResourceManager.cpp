#include "framework/resources/ResourceManager.h"

namespace Tamo {

ResourceManager::ResourceManager(TamoAppBase* app) : application(app), currentResGroupPosition() {}

ResourceManager::~ResourceManager() {
    // The maps own their records.
    for (ResMap* map : {&imageMap, &soundMap, &fontMap}) {
        for (auto& [id, record] : *map) {
            record->DeleteResource();
            delete record;
        }
        map->clear();
    }
}

bool ResourceManager::SetError(const std::string& text) {
    errorText = text;
    hadError = true;
    return false;
}

}  // namespace Tamo
