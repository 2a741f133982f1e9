/*
 * Answers without opening the file: a path counts as this program's only when its resolved form
 * equals ProgramPath() exactly, and only then is the compiled-in version returned.
 */
#include "platform/system/Version.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>

#include "platform/system/Module.h"

#ifndef TAMO_PRODUCT_VERSION
#error "TAMO_PRODUCT_VERSION must be defined by the build"
#endif

namespace Platform {

namespace {

std::string Resolve(const std::string& path) {
    char resolved[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), resolved))
        return {};
    return resolved;
}

}  // namespace

std::string CompiledProductVersion() {
    return TAMO_PRODUCT_VERSION;
}

std::string ProductVersion(const std::string& path) {
    std::string self = ProgramPath();
    if (self.empty())
        return {};
    std::string resolved = Resolve(path);
    // The path is tried as given first, since a backslash is a legal character in a POSIX file
    // name.
    if (resolved.empty() && path.find('\\') != std::string::npos) {
        // Callers may still spell the path the Windows way.
        std::string slashed = path;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        resolved = Resolve(slashed);
    }
    return resolved == self ? CompiledProductVersion() : std::string();
}

}  // namespace Platform
