#pragma once
// The program's side of the sound layer. The layer is a shared library, so it must
// not keep its own copy of the program's process state: this registers the built-in
// "dsound.dll" in the program's module table and gives the library the program's
// clock (a virtual clock then drives the null output) and diagnostic output.
namespace Platform::Audio {

// Idempotent; the sound manager calls it before it loads "dsound.dll".
void RegisterSoundModule();

}  // namespace Platform::Audio
