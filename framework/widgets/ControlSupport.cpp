#include "framework/widgets/ControlSupport.h"

#include "framework/app/TamoAppBase.h"

namespace Tamo {

ImageHost* ImageHostOf(const WidgetManager* manager) {
    return ApplicationOf(manager);
}

void RequestCursorKind(const WidgetManager* manager, int kind) {
    if (TamoAppBase* app = ApplicationOf(manager))
        app->SetCursorKind(kind);
}

}  // namespace Tamo
