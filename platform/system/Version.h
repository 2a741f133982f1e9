#pragma once
#include <string>

namespace Platform {

// The product version compiled into this program.
std::string CompiledProductVersion();

// The product version of a file: ours for the program's own file (after resolving
// links), "" for any other file.
std::string ProductVersion(const std::string& path);

}  // namespace Platform
