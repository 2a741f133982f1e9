/*
 * Settles on a cache root from the environment or the password database, creates what is missing,
 * then checks who owns the final folder before touching its mode. Failure comes back as an empty
 * string, so a caller must test for it before appending a file name.
 */
#include "platform/system/PrivateFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace Platform {

namespace {

std::string TrimSlashes(std::string path) {
    // Stops at one character so that "/" stays the root.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool MakeDirectories(const std::string& path) {
    // Searching from 1 skips the leading slash: "/home/u/.cache" tries "/home", "/home/u", then
    // the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST also covers a plain file, hence this check; stat follows links, so a linked cache
    // root passes.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Never /tmp or another shared folder, where anyone could create our names first.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    if (passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

}  // namespace

bool IsOwnFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

std::string PrivateCacheFolder(const std::string& name) {
    std::string cache;
    const char* xdgCache = std::getenv("XDG_CACHE_HOME");
    if (xdgCache && *xdgCache == '/') {
        cache = TrimSlashes(xdgCache);
    } else {
        std::string home = HomeFolder();
        if (home.empty())
            return {};
        cache = TrimSlashes(home) + "/.cache";
    }
    if (!MakeDirectories(cache))
        return {};
    std::string folder = cache + "/" + name;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Must precede the chmod, which follows links and would change the target's mode.
    if (!IsOwnFolder(folder))
        return {};
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 && (st.st_mode & 0777) != 0700)
        chmod(folder.c_str(), 0700);
    return folder;
}

}  // namespace Platform
