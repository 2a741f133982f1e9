#pragma once
// Small pieces the stock controls share: the host they draw for, the cursor they
// ask it for and the default font it gives them.
#include <memory>
#include <string>

#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

class Font;

// The host of the tree a control is attached to; null while detached.
inline WidgetHost* HostOf(const WidgetManager* manager) {
    return manager != nullptr ? manager->Host() : nullptr;
}

// Asks the host for a cursor kind; nothing while detached.
void RequestCursorKind(const WidgetManager* manager, int kind);

// The host's system font for a control; while detached, the same font drawn for
// no screen in particular.
std::unique_ptr<Font> CreateControlFont(const WidgetManager* manager, const std::string& faceName,
                                        int pointSize, int charSet);

}  // namespace Tamo
