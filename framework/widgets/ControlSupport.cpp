#include "framework/widgets/ControlSupport.h"

#include "framework/app/TamoAppBase.h"

namespace Tamo {

void RequestCursorKind(const WidgetManager* manager, int kind) {
    if (TamoAppBase* app = ApplicationOf(manager))
        app->SetCursorKind(kind);
}

}  // namespace Tamo
