/*
 * Points XCOMPOSECACHE at a private folder unless it is already set, DISPLAY is unset or the home
 * folder has its own cache.
 */
#include "platform/window/sdl/ComposeCache.h"

#include <cstdlib>
#include <string>

#include "platform/system/PrivateFolder.h"

namespace Platform::Window::Sdl {

void UseOwnComposeCache() {
    if (std::getenv("XCOMPOSECACHE") || !std::getenv("DISPLAY"))
        return;
    if (const char* home = std::getenv("HOME");
        home && *home == '/' && IsOwnFolder(std::string(home) + "/.compose-cache"))
        return;
    const std::string folder = PrivateCacheFolder("tamo-compose");
    // An empty name leaves the environment unchanged.
    if (!folder.empty())
        setenv("XCOMPOSECACHE", folder.c_str(), 1);
}

}  // namespace Platform::Window::Sdl
