/*
 * Shares one unowned host pointer across the whole process.
 */
#include "framework/widgets/WidgetHost.h"

namespace Tamo {

namespace {
WidgetHost* gCurrentWidgetHost = nullptr;
}  // namespace

WidgetHost* CurrentWidgetHost() {
    return gCurrentWidgetHost;
}

// The replaced host is not deleted; null clears the pointer.
void SetCurrentWidgetHost(WidgetHost* host) {
    gCurrentWidgetHost = host;
}

}  // namespace Tamo
