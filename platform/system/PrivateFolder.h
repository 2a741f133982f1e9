#pragma once
// Folders of the user's own that hold what others must not be able to plant or
// read: the one-instance lock and its socket, caches read back at the next start.
#include <string>

namespace Platform {

// A folder (not a link to one) owned by the user the process runs as.
bool IsOwnFolder(const std::string& path);

// `name` under the user's cache folder ($XDG_CACHE_HOME when absolute, else
// ~/.cache), made with any missing parents readable and writable by the user alone
// and kept so. Empty when there is no home to put it in, when it cannot be made, or
// when what stands under that name is not the user's own folder.
std::string PrivateCacheFolder(const std::string& name);

}  // namespace Platform
