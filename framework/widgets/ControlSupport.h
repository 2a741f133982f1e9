#pragma once
// Small pieces the stock controls share: the application they draw for and the
// cursor they ask it for.
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

class ImageHost;
class TamoAppBase;

// The application of the tree a control is attached to; null while detached, which
// the system fonts read as the process-wide application.
inline TamoAppBase* ApplicationOf(const WidgetManager* manager) {
    return manager != nullptr ? manager->Application() : nullptr;
}

// The same application as the host of the fonts a control opens.
ImageHost* ImageHostOf(const WidgetManager* manager);

// Asks the application for a cursor kind; nothing while detached.
void RequestCursorKind(const WidgetManager* manager, int kind);

}  // namespace Tamo
