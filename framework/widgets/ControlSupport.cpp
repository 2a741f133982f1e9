/*
 * Routes cursor and font requests from controls to the host found through their manager; without a
 * host, a cursor request is dropped and a font is built directly as a SysFont.
 */
#include "framework/widgets/ControlSupport.h"

#include "framework/graphics/fonts/SysFont.h"

namespace Tamo {

void RequestCursorKind(const WidgetManager* manager, int kind) {
    if (WidgetHost* host = HostOf(manager))
        host->ChangeCursorKind(kind);
}

std::unique_ptr<Font> CreateControlFont(const WidgetManager* manager, const std::string& faceName,
                                        int pointSize, int charSet) {
    if (WidgetHost* host = HostOf(manager))
        return host->CreateControlFont(faceName, pointSize, charSet);
    return std::make_unique<SysFont>(faceName, nullptr, pointSize, charSet);
}

}  // namespace Tamo
