#pragma once
// Where libX11 keeps what it parsed of the locale's compose table.

namespace Platform::Window::Sdl {

// Opening the input method (which SDL does as its video starts, for text input with
// dead and compose keys) has libX11 parse the locale's compose table: some 15 ms
// for UTF-8, on every start. libX11 keeps the parsed table in a cache only in a
// folder that already exists, $XCOMPOSECACHE or ~/.compose-cache, which nothing
// makes for a user. So, unless the user chose a folder or has that one, the
// variable names a private folder of ours under the user's cache folder. libX11
// checks what it finds there (owner, modes, newer than the table, at most a day
// old) and reads nothing of it for root. Changes the environment: call it before
// other threads start.
void UseOwnComposeCache();

}  // namespace Platform::Window::Sdl
