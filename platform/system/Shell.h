#pragma once
// Opening a web address in the user's browser.
#include <functional>
#include <string>

namespace Platform {

// Only http:// and https:// addresses without control characters or blanks are
// accepted; the launcher then gets the address as its one argument (no shell).
// False when the address is refused or the launcher could not be started.
bool OpenWebAddress(const std::string& address);

// Replaces the launcher (default: xdg-open through posix_spawnp, reaped without
// blocking). Headless runs install a recorder; tests install fakes. An empty
// function restores the default.
using WebLauncher = std::function<bool(const std::string& address)>;
void SetWebLauncher(WebLauncher launcher);

// Whether an address would be accepted.
bool IsAcceptableWebAddress(const std::string& address);

}  // namespace Platform
