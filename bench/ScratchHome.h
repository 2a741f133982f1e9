#pragma once
// For benchmarks that run the application: the user's home and XDG folders point
// into one temporary folder, removed at exit, so that nothing a run stores (settings,
// the instance lock) touches the real user's folders; and the modules the application
// loads come from the build's program folder, not from beside the benchmark.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system/Module.h"

namespace TamoBench {

// False when the folder cannot be made.
inline bool UseScratchHome() {
    static const std::string home = [] {
        char pattern[] = "/tmp/tamo-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "");
    }();
    if (home.empty())
        return false;
    // Registered after the path exists, so it runs before the path goes.
    static const bool removeAtExit = std::atexit([] { std::filesystem::remove_all(home); }) == 0;
    (void)removeAtExit;
    const std::string runtime = home + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
    return true;
}

}  // namespace TamoBench
