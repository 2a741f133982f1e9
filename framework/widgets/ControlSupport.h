#pragma once
// Small pieces the stock controls share: the application they draw for and the
// cursor they ask it for.
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

class TamoAppBase;

// The application of the tree a control is attached to; null while detached, which
// the system fonts read as the process-wide application.
inline TamoAppBase* ApplicationOf(const WidgetManager* manager) {
    return manager != nullptr ? manager->Application() : nullptr;
}

// Asks the application for a cursor kind; nothing while detached.
void RequestCursorKind(const WidgetManager* manager, int kind);

}  // namespace Tamo
